/*
 * Lists open sales for delivery, builds the deliverer reports and gathers the data of a delivery
 * note. consultaEntregas supplies the list's SQL, and prepararNotaEntrega reuses its columns and
 * joins for a single sale. relatorioEntregador reads the deliverer's open sales, picks one of the
 * two text layouts, wraps it to the configured width and sends it to the print hook. Amounts are
 * rounded with arredondarDinheiro when read and again after being summed.
 */
#include "sales/entregas/funcaoEntregas.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "finance/ganchosFinanceiro.h"
#include "core/mensagens.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/funcaoQuebraLinha.h"
#include "sales/documento/funcaoComercioTotais.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

QString textoStatusEntrega(int status)
{
    switch (status) {
    case 0: return QStringLiteral("- Sem Entrega");
    case 1: return QStringLiteral("Aguardando");
    case 2: return QStringLiteral("Em Trânsito");
    case 3: return QStringLiteral("Concluída");
    default: return QStringLiteral("Desconhecido");
    }
}

QString textoTipoEntrega(int tipo)
{
    switch (tipo) {
    case 0: return QStringLiteral("Endereço");
    case 1: return QStringLiteral("Retirada");
    case 2: return QStringLiteral("Consumo");
    default: return QStringLiteral("Desconhecido");
    }
}

ConsultaSQL consultaEntregas(const QString& empresaId, bool comComandas)
{
    ConsultaSQL c;
    // MAX keeps each name subquery to a single value, null when the person is missing. The address
    // is joined through one chosen id, so a sale with several addresses still gives one row.
    // prepararNotaEntrega cuts this text at the outer WHERE on c."status", so that fragment must
    // keep its exact wording and stay the first of its kind.
    c.texto = QStringLiteral(
        "SELECT c.*, UPPER(SUBSTRING(c.\"id\" FROM 1 FOR 5)) AS \"pedidoCodigo\", "
        "(SELECT MAX(p.\"nome\") FROM \"pessoas\" p WHERE p.\"id\" = c.\"pessoaid\") AS \"pessoanome\", "
        "(SELECT MAX(p.\"nome\") FROM \"pessoas\" p WHERE p.\"id\" = c.\"entregadorid\") AS \"entregadornome\", "
        "(SELECT MAX(p.\"nome\") FROM \"pessoas\" p WHERE p.\"id\" = c.\"funcionarioid\") AS \"funcionarionome\", "
        "e.\"logradouro\", e.\"numero\" AS \"endereconumero\", e.\"complemento\", e.\"bairro\", e.\"cep\", "
        "e.\"municipio\", e.\"uf\", e.\"link\" "
        "FROM \"comercios\" c LEFT JOIN \"enderecos\" e ON e.\"id\" = (SELECT FIRST 1 x.\"id\" FROM \"enderecos\" x "
        "WHERE x.\"origemid\" = c.\"id\" ORDER BY CASE WHEN x.\"id\" = c.\"id\" THEN 0 ELSE 1 END, x.\"id\") "
        "WHERE c.\"status\" = ? AND c.\"tipo\" = ? AND c.\"empresaid\" = ?");
    // These values follow the order of the question marks; the optional comanda condition adds its
    // marker and its value together, after them.
    c.valores = {kStatusComercioAberto, kTipoComercioVenda, empresaId};
    if (!comComandas) {
        // COALESCE makes a null comanda count as 0, so such sales stay in the list when tab sales
        // are left out.
        c.texto += QStringLiteral(" AND COALESCE(c.\"comanda\", 0) = ?");
        c.valores << 0;
    }
    c.texto += QStringLiteral(" ORDER BY c.\"entregastatus\", c.\"abertura\", c.\"id\"");
    return c;
}

bool entregaDefinirStatus(const QSqlDatabase& db, const QString& comercioId, int status, QString* erro)
{
    return atualizarLinha(db, QStringLiteral("comercios"), comercioId, {{"entregastatus", status}}, erro);
}

bool lerPendentesEntregador(const QSqlDatabase& db, const QString& empresaId, const QString& entregadorId,
                            const QDate& inicio, const QDate& fim, QList<VendaEntregador>* vendas, QString* erro)
{
    // Cleared before the query runs, so after a failure the caller holds an empty list and not the
    // rows of an earlier call.
    vendas->clear();
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "SELECT c.\"id\", (SELECT MAX(p.\"nome\") FROM \"pessoas\" p WHERE p.\"id\" = c.\"pessoaid\"), c.\"identificacao\", "
        "c.\"total\", c.\"frete\", (SELECT SUM(l.\"valor\") FROM \"lancamentos\" l WHERE l.\"comercioid\" = c.\"id\" "
        "AND l.\"status\" = 1 AND l.\"operacao\" IN (1, 2)) FROM \"comercios\" c WHERE c.\"status\" = ? "
        "AND c.\"empresaid\" = ? AND c.\"entregadorid\" = ? AND c.\"abertura\" BETWEEN ? AND ? ORDER BY c.\"abertura\", c.\"id\""));
    q.addBindValue(kStatusComercioAberto);
    q.addBindValue(empresaId);
    q.addBindValue(entregadorId);
    // The bounds take in both days whole: from 1 to 3 March runs from 00:00:00 on the 1st to
    // 23:59:59.999 on the 3rd.
    q.addBindValue(valorDataHora(db, QDateTime(inicio, QTime(0, 0, 0))));
    q.addBindValue(valorDataHora(db, QDateTime(fim, QTime(23, 59, 59, 999))));
    if (!q.exec()) {
        if (erro) *erro = q.lastError().text();
        return false;
    }
    while (q.next()) {
        VendaEntregador v;
        v.id = q.value(0).toString();
        v.pessoanome = q.value(1).toString().trimmed();
        v.identificacao = q.value(2).toString().trimmed();
        v.total = arredondarDinheiro(q.value(3).toDouble());
        v.frete = arredondarDinheiro(q.value(4).toDouble());
        v.pago = arredondarDinheiro(q.value(5).toDouble());
        *vendas << v;
    }
    return true;
}

namespace {
// Short code shown for a sale: the id "a1b2c3d4" becomes "#A1B2C". It matches the five characters
// that consultaEntregas selects as pedidoCodigo.
QString codigo(const QString& id) { return QStringLiteral("#") + id.left(5).toUpper(); }
QString dataHora(const QDateTime& agora) { return agora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")); }
}

// Writes a code and amounts line per sale, then the customer line if there is one, then a blank
// line. With two sales of 50,00 and 30,00, 20,00 paid on the first and 5,00 freight on it, the
// footer gives total 80,00, pending 60,00 and freight 5,00.
QStringList textoEntregadorPendentes(const QString& entregador, const QList<VendaEntregador>& vendas,
                                     const QDateTime& agora)
{
    QStringList l{QStringLiteral("VENDAS PENDENTES"), QStringLiteral("Entregador: ") + entregador, QStringLiteral("--")};
    double total = 0, pago = 0, fretes = 0;
    for (const VendaEntregador& v : vendas) {
        QString linha = codigo(v.id) + QStringLiteral(" T.") + floatParaMoeda(v.total);
        // Paid and freight amounts are printed when above zero, which keeps the line short for
        // narrow paper.
        if (v.pago > 0 && !dinheiroZero(v.pago)) linha += QStringLiteral(" PG.") + floatParaMoeda(v.pago);
        if (v.frete > 0 && !dinheiroZero(v.frete)) linha += QStringLiteral(" F.") + floatParaMoeda(v.frete);
        l << linha;
        // The name "Ana" with the identification "Mesa 4" prints "Ana (Mesa 4)"; with one of them
        // empty the other stands alone, and with both empty no line is added.
        if (!v.pessoanome.isEmpty())
            l << (v.identificacao.isEmpty() ? v.pessoanome : v.pessoanome + QStringLiteral(" (") + v.identificacao + ')');
        else if (!v.identificacao.isEmpty())
            l << v.identificacao;
        l << QString();
        total += v.total;
        pago += v.pago;
        fretes += v.frete;
    }
    // The sums are rounded here, after the loop, to drop the binary fractions that adding doubles
    // leaves behind. Pending is the total less the paid amount, and freight is shown apart without
    // entering that subtraction.
    l << QStringLiteral("--") << QStringLiteral("Total: ") + floatParaMoeda(arredondarDinheiro(total))
      << QStringLiteral("Pendente: ") + floatParaMoeda(arredondarDinheiro(total - pago))
      << QStringLiteral("Fretes: ") + floatParaMoeda(arredondarDinheiro(fretes)) << QStringLiteral("--") << dataHora(agora);
    return l;
}

QStringList textoEntregadorFretes(const QString& entregador, const QList<VendaEntregador>& vendas, const QDateTime& agora)
{
    QStringList l{QStringLiteral("RELATÓRIO DE ENTREGAS"), QStringLiteral("Entregador: ") + entregador,
                  QStringLiteral("--")};
    double fretes = 0;
    for (const VendaEntregador& v : vendas) {
        l << codigo(v.id) + QStringLiteral(" Frete: ") + floatParaMoeda(v.frete);
        l << (v.pessoanome.isEmpty() ? v.identificacao : v.pessoanome + '(' + v.identificacao + ')');
        l << QString();
        fretes += v.frete;
    }
    l << QStringLiteral("--") << QStringLiteral("Fretes: ") + floatParaMoeda(arredondarDinheiro(fretes))
      << QStringLiteral("--") << dataHora(agora);
    return l;
}

int larguraRelatorioEntregador(const QString& origem)
{
    // Each report origin has its own config.ini section, named by appending the origin to the
    // prefix, so the two reports can have different widths.
    const int largura = lerINIInteger(QStringLiteral("ImpressoraTermicaPadrao") + origem, QStringLiteral("TamanhoColuna"),
                                      QStringLiteral("config.ini"), 20);
    // A zero or negative setting also falls back to 20, so the wrapping is given a positive width.
    return largura > 0 ? largura : 20;
}

QString relatorioEntregador(const QString& entregadorId, const QList<VendaEntregador>& vendas, const QDate& inicio,
                            const QDate& fim)
{
    const QString nome = obterNomeID(QStringLiteral("pessoas"), QStringLiteral("nome"), entregadorId, QString());
    QList<VendaEntregador> pendentes;
    QString erro;
    // Open sales are looked up first because they take precedence: when there are any, the sales
    // passed in vendas are not printed at all.
    if (!lerPendentesEntregador(formBanco().Banco(), lerSessao(&TSessaoGlobal::empresaId), entregadorId, inicio, fim,
                                &pendentes, &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível ler as vendas do entregador."), erro));
        // An empty answer covers this read failure as well as the case with nothing to print; in
        // both the user has already had a message.
        return QString();
    }
    QStringList linhas;
    QString origem;
    if (!pendentes.isEmpty()) {
        mensagens().avisar(QStringLiteral("*** ENTREGADOR COM VENDAS PENDENTES ***"));
        linhas = textoEntregadorPendentes(nome, pendentes, QDateTime::currentDateTime());
        origem = kOrigemEntregadorPendentes;
    } else if (vendas.isEmpty()) {
        mensagens().avisar(QStringLiteral(
            "*** NÃO EXISTE VENDAS CONCLUÍDAS NO INTERVALO DE DATAS ESCOLHIDO PARA ESTE ENTREGADOR ***"));
        return QString();
    } else {
        linhas = textoEntregadorFretes(nome, vendas, QDateTime::currentDateTime());
        origem = kOrigemEntregadorFretes;
    }
    // The origin does double duty: it selects the wrap width and goes with the text to the print
    // hook, so it has to match the layout chosen above.
    ganchosFinanceiro().imprimirTexto(nullptr,
                                       quebrarLinhasLista(larguraRelatorioEntregador(origem), linhas), origem);
    return origem;
}

namespace {
// The first row of the query as a map of lower-case field names.
bool lerLinha(QSqlQuery& q, QVariantMap* linha)
{
    if (!q.next()) return false;
    // Lower-casing the names lets callers look columns up without regard to the case used in the
    // SQL. If two columns share a name, the later one replaces the earlier.
    for (int i = 0; i < q.record().count(); ++i) linha->insert(q.record().fieldName(i).toLower(), q.value(i));
    return true;
}

// Joins the parts that are not blank, trimmed, so a missing one leaves no stray separator: "Rua
// A", "" and "Casa 2" with ", " give "Rua A, Casa 2".
QString juntar(const QStringList& partes, const QString& separador)
{
    QStringList cheias;
    for (const QString& p : partes)
        if (!p.trimmed().isEmpty()) cheias << p.trimmed();
    return cheias.join(separador);
}

QString textoQuantidade(double q)
{
    // Three fixed decimals guarantee a point, which stops the zero stripping before the whole
    // part: 10 goes "10.000", "10.", "10", and 1.5 goes "1.500", "1.5", "1,5".
    QString t = QString::number(arredondarQuantidade(q), 'f', 3);
    while (t.endsWith('0')) t.chop(1);
    if (t.endsWith('.')) t.chop(1);
    return t.replace('.', ',');
}
}

// Fills the note in print order: sale variables, company variables, item rows, heading, payment
// rows. The note is reset first, but a failure partway leaves what was gathered so far, so its
// content counts only when the answer is true.
bool prepararNotaEntrega(const QSqlDatabase& db, const QString& comercioId, NotaEntrega* nota, QString* erro)
{
    *nota = NotaEntrega();
    // Answers false in every case, so a failed query can store its error and leave the function in
    // one statement.
    const auto falha = [&](const QSqlQuery& q) {
        if (erro) *erro = q.lastError().text();
        return false;
    };
    // The arguments do not matter here: the conditions and their values are dropped, and the sale
    // id is the one value bound.
    ConsultaSQL c = consultaEntregas(QString(), true);
    // The same row as the list's, for this sale whatever its company or tab.
    c.texto = c.texto.left(c.texto.indexOf(QStringLiteral(" WHERE c.\"status\""))) + QStringLiteral(" WHERE c.\"id\" = ?");
    QSqlQuery q(db);
    q.prepare(c.texto);
    q.addBindValue(comercioId);
    if (!q.exec()) return falha(q);
    QVariantMap venda;
    if (!lerLinha(q, &venda)) {
        if (erro) *erro = QStringLiteral("Venda não localizada.");
        return false;
    }
    QMap<QString, QString>& v = nota->variaveis;
    // Every column of the sale first becomes a variable under its lower-case name, as raw text.
    // The inserts that follow add derived ones and replace some of these, so this loop has to run
    // before them.
    for (auto it = venda.cbegin(); it != venda.cend(); ++it) v.insert(it.key(), it.value().toString().trimmed());
    // The key is lower case because lerLinha stored it so; the variable is then inserted again
    // under the mixed-case name.
    const QString codigo = venda.value("pedidocodigo").toString();
    const int comanda = venda.value("comanda").toInt();
    v.insert("pedidoCodigo", codigo);
    // A sale outside a tab reads "Pedido #A1B2C"; one on tab 7 reads "Pedido #A1B2C | Comanda 7".
    v.insert("pedido", comanda == 0 ? QStringLiteral("Pedido #") + codigo
                                     : QStringLiteral("Pedido #%1 | Comanda %2").arg(codigo).arg(comanda));
    v.insert("tiponome", textoTipoEntrega(venda.value("entregatipo").toInt()));
    v.insert("statusnome", textoStatusEntrega(venda.value("entregastatus").toInt()));
    v.insert("cliente", juntar({venda.value("pessoanome").toString(), venda.value("identificacao").toString()}, " "));
    v.insert("endereco_linha1", juntar({venda.value("logradouro").toString(), venda.value("endereconumero").toString(),
                                        venda.value("complemento").toString()},
                                       ", "));
    v.insert("endereco_linha2", juntar({venda.value("bairro").toString(), venda.value("cep").toString()}, " - "));
    v.insert("endereco_linha3", juntar({venda.value("municipio").toString(), venda.value("uf").toString()}, "/"));
    // Replaces the raw numbers copied above with money text under the same names.
    for (const char* campo : {"subtotal", "desconto", "acrescimo", "servico", "frete", "total"})
        v.insert(QLatin1String(campo), floatParaMoeda(arredondarDinheiro(venda.value(campo).toDouble())));
    nota->link = venda.value("link").toString().trimmed();

    QSqlQuery empresa(db);
    empresa.prepare(QStringLiteral("SELECT e.\"nome\", e.\"docfin\", d.\"logradouro\", d.\"numero\", d.\"bairro\", "
                                   "d.\"municipio\", d.\"uf\", d.\"cep\" FROM \"empresas\" e LEFT JOIN \"enderecos\" d ON "
                                   "d.\"id\" = (SELECT FIRST 1 x.\"id\" FROM \"enderecos\" x WHERE x.\"origemid\" = e.\"id\" "
                                   "ORDER BY x.\"id\") WHERE e.\"id\" = ?"));
    empresa.addBindValue(venda.value("empresaid"));
    if (!empresa.exec()) return falha(empresa);
    // When the sale's company is not found, the note goes on without the empresa_ variables
    // instead of failing.
    if (empresa.next()) {
        v.insert("empresa_nome", empresa.value(0).toString().trimmed());
        const QString docfin = empresa.value(1).toString().trimmed();
        // The label is added just when there is a number, so the note does not show a bare "CNPJ:
        // ".
        v.insert("empresa_cnpj", docfin.isEmpty() ? QString() : QStringLiteral("CNPJ: ") + docfin);
        // Street with number and town with state are joined on their own first; a pair that comes
        // out empty is then dropped by the outer join along with its dash.
        v.insert("empresa_endereco",
                 juntar({juntar({empresa.value(2).toString(), empresa.value(3).toString()}, ", "),
                         empresa.value(4).toString(), juntar({empresa.value(5).toString(), empresa.value(6).toString()}, "/"),
                         empresa.value(7).toString()},
                        " - "));
    }

    // A band of the note: a line per row of the sale's, its text from descricao, its amount the
    // row's last column.
    const auto secao = [&](const char* nome, const QString& sql,
                           const std::function<QString(const QSqlQuery&)>& descricao) {
        QSqlQuery linhas(db);
        linhas.prepare(sql);
        linhas.addBindValue(comercioId);
        if (!linhas.exec()) return falha(linhas);
        // The amount is taken from the last column, so a query passed here must select it last:
        // index 2 for the items, index 1 for the payments.
        const int valor = linhas.record().count() - 1;
        while (linhas.next())
            nota->linhas << QVariantMap{{"secao", nome},
                                        {"descricao", descricao(linhas)},
                                        {"valor", floatParaMoeda(arredondarDinheiro(linhas.value(valor).toDouble()))}};
        return true;
    };
    if (!secao("item",
               QStringLiteral("SELECT \"quantidade\", \"descricao\", \"vendatotal\" FROM \"comerciositens\" WHERE "
                              "\"status\" = 1 AND \"comercioid\" = ? ORDER BY \"datainclusao\", \"id\""),
               [](const QSqlQuery& l) {
                   return textoQuantidade(l.value(0).toDouble()) + QStringLiteral("x ") +
                          l.value(1).toString().trimmed();
               }))
        return false;
    // The heading is added even when the sale has no payments; it sits between the two sections
    // because the order of linhas is the order of the note.
    nota->linhas << QVariantMap{{"secao", "titulo"}, {"descricao", QStringLiteral("Pagamentos Efetuados")}, {"valor", ""}};
    // The outcome of this last section is the outcome of the whole function.
    return secao("pagamento",
                 QStringLiteral("SELECT \"formadepagamento\", \"valor\" FROM \"lancamentos\" WHERE \"status\" = 1 "
                                "AND \"comercioid\" = ? ORDER BY \"emissao\", \"id\""),
                 [](const QSqlQuery& l) { return l.value(0).toString().trimmed(); });
}
