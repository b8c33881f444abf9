/*
 * Reads one sale from the database and lays it out as fixed-width text, either a receipt or a
 * production ticket. Both public loaders fill a DadosCupom through the same carregarDados. A
 * receipt then passes all its lines to gerarTextoCupom, while a ticket takes a place from
 * locaisProducaoComercio and narrows the lines with itensDoLocal first. gerarTextoCupom collects
 * the text in a Texto and adds the margin last. Once a ticket has been printed,
 * marcarItensImpressos takes its lines out of later "novos" runs. The SQL fragments for a line's
 * place are shared, so the loader and the list of places agree on where a line is made.
 */
#include "sales/impressao/funcaoCupomTexto.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/uBanco.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/funcaoQuebraLinha.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>

namespace {
// Texto::juntar joins with this and aplicarMargemTexto splits on it again, so a line end of
// another form inside a text would be missed and that line would get no margin.
const QString kFimLinha = QStringLiteral("\r\n");

// Document types whose lines are valued at cost.
bool valoresDeCompra(int tipo) { return tipo == 1 || tipo == 3 || tipo == 5; }

// Needs a query already standing on a row. Keys are lowered because the lookups below use lower
// case. When two columns share a name the later one in the SELECT wins, even if it is null.
QVariantMap linhaMapa(const QSqlQuery& q)
{
    QVariantMap m;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i) m.insert(r.fieldName(i).toLower(), q.value(i));
    return m;
}

// Values are bound by position, so their order must follow the question marks in the statement. On
// success the query stands before the first row and the caller still has to call next(). erro is
// touched only on failure and may be null.
bool consultar(QSqlQuery& q, const QString& sql, const QVariantList& valores, QString* erro)
{
    q.prepare(sql);
    for (const QVariant& v : valores) q.addBindValue(v);
    if (q.exec()) return true;
    if (erro) *erro = q.lastError().text();
    return false;
}

// In these three a missing column reads the same as a null one: empty text, 0 or 0.0. Code that
// must tell them apart cannot use them.
QString texto(const QVariantMap& m, const char* campo) { return m.value(QLatin1String(campo)).toString(); }
double numero(const QVariantMap& m, const char* campo) { return m.value(QLatin1String(campo)).toDouble(); }
int inteiro(const QVariantMap& m, const char* campo) { return m.value(QLatin1String(campo)).toInt(); }

// An empty id and an id without a row both give an empty name with achou false and no error. erro
// is written only when the query itself fails, which lets several calls share one error string.
QString nomePessoa(const QSqlDatabase& db, const QString& id, bool* achou, QString* erro)
{
    *achou = false;
    if (id.isEmpty()) return {};
    QSqlQuery q(db);
    if (!consultar(q, QStringLiteral("SELECT \"nome\" FROM \"pessoas\" WHERE \"id\" = ?"), {id}, erro)) return {};
    if (!q.next()) return {};
    *achou = true;
    return q.value(0).toString();
}

// The text being built, line by line. Text wraps at blanks; an amount is never split nor
// glued to its label.
class Texto
{
public:
    explicit Texto(int largura) : W(largura) {}
    const int W;
    // One entry may hold several lines, as a wrapped or custom text does, so the size of m_partes
    // is not the number of printed lines.
    void linha(const QString& t) { m_partes << t; }
    void quebrada(const QString& t) { linha(quebrarLinhaPalavras(W, t)); }
    // Each wrapped line centred on its own.
    void centrada(const QString& t) { linha(centralizarLinhas(W, quebrarLinhaPalavras(W, t))); }
    void tracos() { linha(repetirTexto(W, QStringLiteral("-"))); }
    // A label and a value that ends in column W, with a blank at least between them; a label
    // too long for that wraps and the value stands right-aligned on a line of its own.
    void valor(const QString& rotulo, const QString& v)
    {
        // The extra 1 is the blank between the two. With W 32, "TOTAL:" (6) and "R$ 1.234,50" (11)
        // need 18 columns, so the value is padded to the remaining 26. An empty label or value has
        // nothing to collide with and takes this way at any length.
        if (rotulo.size() + v.size() + 1 <= W || v.isEmpty() || rotulo.isEmpty()) {
            linha(rotulo + completarEspacos(W - int(rotulo.size()), v, false));
            return;
        }
        quebrada(rotulo);
        linha(completarEspacos(W, v, false));
    }
    // An item: as many words of the text as fit before the price (which ends in column W),
    // the rest wrapped below. When not even the first word fits there, the text wraps on its
    // own and the price follows on a line of its own.
    void item(const QString& t, const QString& preco)
    {
        // Columns left for text once the price and one blank are set aside: W 32 and "R$ 25,00"
        // (8) leave 23. The floor of 0 covers a price wider than the paper.
        const int espaco = std::max(0, W - int(preco.trimmed().size()) - 1);
        QString primeira = t, resto;
        if (t.size() > espaco) {
            // The search starts at index espaco itself, because a blank there has exactly espaco
            // characters before it, which still fit. Non-breaking blanks do not match, so text
            // held together by them is never cut here.
            qsizetype corte = t.lastIndexOf(u' ', espaco);
            // A cut with nothing but blanks before it would put the price beside an empty text, so
            // it counts as no cut at all.
            if (corte > 0 && t.left(corte).trimmed().isEmpty()) corte = -1;
            if (corte <= 0) {
                quebrada(t);
                if (!preco.isEmpty()) linha(completarEspacos(W, preco, false));
                return;
            }
            primeira = t.left(corte);
            while (primeira.endsWith(u' ')) primeira.chop(1);
            resto = t.mid(corte).trimmed();
        }
        // Only after the cut is chosen may non-breaking blanks become plain ones; done earlier,
        // they would turn into places to cut. The swap is one for one, so the length used for the
        // padding below stays right.
        primeira.replace(QChar(0x00A0), u' ');
        linha(primeira + completarEspacos(W - int(primeira.size()), preco, false));
        if (!resto.isEmpty()) quebrada(resto);
    }
    // Line ends go between entries only, so the text has none after its last line.
    QString juntar() const { return m_partes.join(kFimLinha); }

private:
    QStringList m_partes;
};

// Change given back follows the cash it was given from: the entry of the same payment (same
// form and time) or else the last entry of that form before it. Otherwise the order stays.
QList<QVariantMap> trocoAposDinheiro(const QList<QVariantMap>& lancamentos)
{
    const auto ehTroco = [](const QVariantMap& l) { return l.value("categoria").toString() == QLatin1String("TROCO"); };
    QList<QVariantMap> r;
    QList<QVariantMap> trocos;
    // Both lists keep the incoming order; the changes are then put back one at a time.
    for (const QVariantMap& l : lancamentos) (ehTroco(l) ? trocos : r) << l;
    for (const QVariantMap& t : trocos) {
        const QString forma = t.value("formadepagamento").toString();
        const QDateTime quando = t.value("emissao").toDateTime();
        // -1 stands for no entry of that form found. The search runs anew for each change because
        // earlier inserts have shifted the positions.
        qsizetype dinheiro = -1;
        for (qsizetype i = 0; i < r.size(); ++i) {
            if (ehTroco(r[i]) || r[i].value("formadepagamento").toString() != forma) continue;
            const QDateTime d = r[i].value("emissao").toDateTime();
            // An equal time means the same payment and ends the search, whatever follows.
            if (d == quando) {
                dinheiro = i;
                break;
            }
            // Later matches overwrite earlier ones, so the last fitting entry in the list wins:
            // with cash at 10:00 and 10:05, a change of 10:04 goes behind the 10:00 one. If just
            // one of the two times is missing, the entry still counts as a candidate.
            if (!quando.isValid() || !d.isValid() || d <= quando) dinheiro = i;
        }
        if (dinheiro < 0) {
            r << t;
            continue;
        }
        // After that cash entry and any change already put behind it.
        qsizetype depois = dinheiro + 1;
        while (depois < r.size() && ehTroco(r[depois])) ++depois;
        // Going behind the changes already placed keeps several changes of one cash entry in their
        // original order.
        r.insert(depois, t);
    }
    return r;
}

// A custom text as typed or read from its file: its own line ends made CR LF, trailing blanks
// and line ends removed.
QString semFimDireita(QString t)
{
    // CR LF is reduced to LF first; otherwise its CR and LF would each become a line end and every
    // line would be followed by an empty one. Leading blanks are left alone, so alignment typed by
    // hand survives.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n').replace('\n', kFimLinha);
    int n = int(t.size());
    while (n > 0 && t.at(n - 1).isSpace()) --n;
    return t.left(n);
}

// The shortest decimal form with the regional separator: 2, 1,5, 0,333.
QString textoQuantidade(double q)
{
    // Fixed at three decimals, so the text always has a point where the removal of zeros stops: 10
    // goes "10.000", "10.", "10" and keeps its own zero, while 1.5 ends as "1,5".
    QString t = QString::number(q, 'f', 3);
    while (t.endsWith('0')) t.chop(1);
    if (t.endsWith('.')) t.chop(1);
    // A tiny negative such as -0.0004 rounds to "-0.000" and would otherwise print with a minus
    // sign.
    if (t == QLatin1String("-0")) t = QStringLiteral("0");
    return t.replace('.', localeBR().decimalPoint());
}

// Works on the text made by textoQuantidade, comma included, and not on the number: 0.3333 arrives
// as "0,333 " and leaves as " 1/3 ". A zero becomes empty, and what is not in the table comes back
// unchanged with its trailing blank, which separates it from the description.
QString fracao(const QString& quantidade)
{
    static const QList<QPair<QString, QString>> tabela = {
        {"0,5", " 1/2 "},   {"0,333", " 1/3 "}, {"0,25", " 1/4 "},  {"0,2", " 1/5 "},  {"0,166", " 1/6 "},
        {"0,142", " 1/7 "}, {"0,125", " 1/8 "}, {"0,111", " 1/9 "}, {"0,1", " 1/10 "},
    };
    const QString t = quantidade.trimmed();
    for (const auto& [de, para] : tabela)
        if (t == de) return para;
    if (t == QLatin1String("0")) return {};
    return quantidade;
}

QString dataHoraCurta(const QDateTime& d) { return localeBR().toString(d, QStringLiteral("dd/MM/yyyy hh:mm:ss")); }

// The separator brings its own blanks. The final trim removes the blank that remains when there is
// no complement.
QString enderecoLinha(const QVariantMap& e, const QString& separadorNumero)
{
    return (texto(e, "logradouro") + separadorNumero + texto(e, "numero") + " " + texto(e, "complemento")).trimmed();
}
}

// gerarTextoCupom does not ask this function: there, every type other than kImpressaoCupom is laid
// out as a ticket.
bool ehImpressaoProducao(const QString& t)
{
    return t == kImpressaoEntregaTodos || t == kImpressaoEntregaNovos || t == kImpressaoValeTodos ||
           t == kImpressaoValeNovos;
}

// The amount is rounded by arredondarDinheiro before it is formatted, so that function decides how
// a half cent falls and the formatter only writes the result.
QString moedaCupom(double valor, const QString& simbolo)
{
    return simbolo + " " + localeBR().toString(arredondarDinheiro(valor), 'f', 2);
}

QString quebrarLinhasAsterisco(const QString& t, int largura)
{
    const QStringList pedacos = t.split('*');
    QStringList linhas;
    // Only the first piece goes without an asterisk, since split() took it away from the others. A
    // text with no asterisk is a single piece and is just wrapped.
    for (int i = 0; i < pedacos.size(); ++i)
        linhas << quebrarLinhaPalavras(largura, i == 0 ? pedacos[i].trimmed() : " *" + pedacos[i].trimmed());
    return linhas.join(kFimLinha);
}

// The blanks come on top of the text's width: lines of 32 columns with margin 2 become 36, so the
// paper must have room for both sides. Empty lines are widened too, and a margin above 5 counts as
// 5.
QString aplicarMargemTexto(const QString& t, int margem)
{
    if (margem <= 0) return t;
    const QString m(std::min(margem, 5), ' ');
    QStringList linhas = t.split(kFimLinha);
    for (QString& l : linhas) l = m + l + m;
    return linhas.join(kFimLinha);
}

namespace {
// Declared ahead because the two public loaders below call it before its body appears.
bool carregarDados(const QSqlDatabase& db, const QString& comercioId, bool agrupar, bool soNovos, VarianteCupom variante,
                   DadosCupom* d, QString* erro);

// A sale's lines (ci) with their item (i) and, for a complement or fraction, the line it belongs
// to (o) with that line's item (oi): a complement or fraction follows its line, however close in
// time two lines were added.
const QString kLinhasComLocal = QStringLiteral(
    "FROM \"comerciositens\" ci "
    "LEFT JOIN \"itensprecos\" p ON p.\"id\" = ci.\"precoid\" "
    "LEFT JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" "
    "LEFT JOIN \"comerciositens\" o ON o.\"id\" = ci.\"linhaorigemid\" "
    "AND o.\"comercioid\" = ci.\"comercioid\" AND COALESCE(ci.\"tipo\", 0) <> 0 "
    "LEFT JOIN \"itensprecos\" op ON op.\"id\" = o.\"precoid\" "
    "LEFT JOIN \"itens\" oi ON oi.\"id\" = op.\"itemid\" ");
// A complement whose item has no production place of its own is made where its line is: it
// goes on that place's ticket, under its line, or the kitchen never hears of a paid extra.
const QString kSemLocalProprio = QStringLiteral(
    "(o.\"id\" IS NOT NULL AND COALESCE(ci.\"tipo\", 0) = 1 "
    "AND (COALESCE(i.\"controlarentrega\", 0) <> 1 OR COALESCE(i.\"localid\", '') = ''))");
// Valid only in a statement built on kLinhasComLocal, whose aliases ci, i, o and oi it uses. A
// bacon complement without a place, added to a burger made in the kitchen, gets the burger's place
// here.
const QString kLocalLinha = "CASE WHEN " + kSemLocalProprio + " THEN oi.\"localid\" ELSE i.\"localid\" END";
// Tests the same condition as kLocalLinha, so the place and the flag that controls it come from
// the same item.
const QString kControlaEntregaLinha =
    "CASE WHEN " + kSemLocalProprio + " THEN oi.\"controlarentrega\" ELSE i.\"controlarentrega\" END";
}

// With agrupar the rows carry no "entregalocalid", so itensDoLocal finds nothing in them; tickets
// need the ungrouped form.
bool carregarDadosCupom(const QSqlDatabase& db, const QString& comercioId, bool agrupar, VarianteCupom variante,
                        DadosCupom* d, QString* erro)
{
    return carregarDados(db, comercioId, agrupar, false, variante, d, erro);
}

// The variant passed on has no effect here, because it only chooses the payments statement and
// that is skipped for new lines.
bool carregarDadosProducaoNovos(const QSqlDatabase& db, const QString& comercioId, DadosCupom* d, QString* erro)
{
    return carregarDados(db, comercioId, false, true, VarianteCupom::Desktop, d, erro);
}

namespace {
// The result is emptied first and then filled step by step, so after a false return it may hold
// part of a sale and must not be printed. d must not be null, while erro may be.
bool carregarDados(const QSqlDatabase& db, const QString& comercioId, bool agrupar, bool soNovos, VarianteCupom variante,
                   DadosCupom* d, QString* erro)
{
    *d = DadosCupom{};
    QSqlQuery q(db);
    if (!consultar(q, QStringLiteral("SELECT * FROM \"comercios\" WHERE \"id\" = ?"), {comercioId}, erro)) return false;
    // A missing sale ends here with true: callers have to look at encontrado as well as at the
    // return value.
    if (!q.next()) return true;
    d->encontrado = true;
    d->comercio = linhaMapa(q);

    // A line typed without a register entry has no price: it still belongs on the paper.
    const QString sqlItens = agrupar
        ? QStringLiteral("SELECT ci.\"descricao\", SUM(ci.\"quantidade\") AS \"quantidade\", "
                         "AVG(ci.\"vendaunitario\") AS \"vendaunitario\", SUM(ci.\"vendatotal\") AS \"vendatotal\", "
                         "AVG(ci.\"compraunitario\") AS \"compraunitario\", SUM(ci.\"compratotal\") AS \"compratotal\", "
                         "MAX(ci.\"tipo\") AS \"tipo\", MAX(ci.\"agrupamento\") AS \"agrupamento\" "
                         "FROM \"comerciositens\" ci WHERE ci.\"comercioid\" = ? AND ci.\"status\" = 1 "
                         "AND COALESCE(ci.\"tipo\", 0) <> 3 GROUP BY ci.\"descricao\" ORDER BY ci.\"descricao\"")
        : "SELECT ci.*, " + kLocalLinha + " AS \"entregalocalid\", f.\"nome\" AS \"funcionarionome\", "
              // A ticket some program is sending or a print system holds carries the line already.
              "CASE WHEN EXISTS (SELECT 1 FROM \"impressoesproducao\" ip WHERE ip.\"id\" = ci.\"id\" AND "
              "(ip.\"trabalho\" > 0 OR ip.\"falha\" = '')) THEN 1 ELSE 0 END AS \"producaoretida\" "
              + kLinhasComLocal
              + QStringLiteral("LEFT JOIN \"pessoas\" f ON f.\"id\" = ci.\"funcionarioid\" "
                               "WHERE ci.\"comercioid\" = ? AND ci.\"status\" = 1 AND COALESCE(ci.\"tipo\", 0) <> 3 ")
          + QString::fromLatin1(soNovos ? "AND ci.\"entrega\" = ? AND COALESCE(ci.\"impresso\", 0) = 0 " : "")
          + QStringLiteral("ORDER BY COALESCE(o.\"datainclusao\", ci.\"datainclusao\"), COALESCE(o.\"tipo\", ci.\"tipo\"), "
                         "COALESCE(o.\"id\", ci.\"id\"), CASE WHEN o.\"id\" IS NULL THEN 0 ELSE 1 END, ci.\"datainclusao\", "
                         "ci.\"tipo\"");
    // The second value belongs to the "entrega" condition, which only the ungrouped statement can
    // contain. agrupar and soNovos must therefore never be set together, and neither public loader
    // does so.
    if (!consultar(q, sqlItens, soNovos ? QVariantList{comercioId, kEntregaSolicitado} : QVariantList{comercioId}, erro)) return false;
    while (q.next()) d->itens << linhaMapa(q);

    // The new lines' tickets hold no payments.
    if (!soNovos) {
        // The desktop also reads entries of status 0, which gerarTextoCupom prints as PENDENTE,
        // and puts them after those of status 1. The order by "emissao" matters to
        // trocoAposDinheiro, which takes the last fitting entry by its position in the list.
        const QString sqlLancamentos = variante == VarianteCupom::Paginas
            ? QStringLiteral("SELECT * FROM \"lancamentos\" WHERE \"comercioid\" = ? AND \"status\" = 1")
            : QStringLiteral("SELECT * FROM \"lancamentos\" WHERE \"comercioid\" = ? AND \"status\" IN (1, 0) "
                             "ORDER BY \"status\" DESC, \"emissao\", \"vencimento\", \"id\"");
        if (!consultar(q, sqlLancamentos, {comercioId}, erro)) return false;
        while (q.next()) d->lancamentos << linhaMapa(q);
    }

    if (!consultar(q, QStringLiteral("SELECT * FROM \"enderecos\" WHERE \"origemtabela\" = ? AND \"origemid\" = ?"),
                   {QStringLiteral("comercios"), comercioId}, erro))
        return false;
    if (q.next()) d->endereco = linhaMapa(q);

    // Only the customer's flag is kept; for employee and courier the found flag is received and
    // ignored. One falha serves all three calls, since a successful one leaves it as it was, and a
    // single check afterwards is enough.
    bool achou = false;
    QString falha;
    d->clienteNome = nomePessoa(db, texto(d->comercio, "pessoaid"), &d->temCliente, &falha);
    d->funcionarioNome = nomePessoa(db, texto(d->comercio, "funcionarioid"), &achou, &falha);
    d->entregadorNome = nomePessoa(db, texto(d->comercio, "entregadorid"), &achou, &falha);
    if (!falha.isEmpty()) {
        if (erro) *erro = falha;
        return false;
    }

    // The address columns stand after e.* so that linhaMapa lets them replace company columns of
    // the same name. The left join keeps a company without an address, and the address id is not
    // selected, so "id" remains the company's.
    if (!consultar(q,
                   QStringLiteral("SELECT e.*, d.\"logradouro\", d.\"numero\", d.\"complemento\", d.\"bairro\", "
                                  "d.\"cep\", d.\"municipio\", d.\"uf\" FROM \"empresas\" e "
                                  "LEFT JOIN \"enderecos\" d ON d.\"origemid\" = e.\"id\" WHERE e.\"id\" = ?"),
                   {texto(d->comercio, "empresaid")}, erro))
        return false;
    if (q.next()) d->empresa = linhaMapa(q);
    return true;
}

}

// An empty list means either no place or a failed query; only erro tells them apart.
QStringList locaisProducaoComercio(const QSqlDatabase& db, const QString& comercioId, const QString& tipo,
                                   VarianteCupom variante, QString* erro)
{
    QString sql;
    QVariantList valores;
    if (variante == VarianteCupom::Desktop && (tipo == kImpressaoEntregaNovos || tipo == kImpressaoValeNovos)) {
        const ConsultaSQL novas = linhasProducaoNovasSQL();
        sql = "SELECT DISTINCT " + kLocalLinha + " " + novas.texto + " AND ci.\"comercioid\" = ?";
        // These values come first because their placeholder stands in the shared piece, ahead of
        // the sale's condition.
        valores = novas.valores;
    } else
        sql = "SELECT DISTINCT " + kLocalLinha + " " + kLinhasComLocal + "WHERE ci.\"status\" = 1 AND " + kControlaEntregaLinha
              + " = 1 AND COALESCE(ci.\"tipo\", 0) <> 3 AND ci.\"comercioid\" = ?";
    // In both branches the sale's id is the last placeholder, so it is appended after whatever is
    // there.
    valores << comercioId;
    // The 1 is the position of the only selected column, which saves repeating the whole CASE
    // expression.
    sql += QStringLiteral(" ORDER BY 1");
    QSqlQuery q(db);
    // The wider statement does not leave out lines without a place, so an empty id can be among
    // the results; itensDoLocal answers it with no lines.
    QStringList r;
    if (!consultar(q, sql, valores, erro)) return r;
    while (q.next()) r << q.value(0).toString();
    return r;
}

ConsultaSQL linhasProducaoNovasSQL()
{
    // The conditions are joined by AND alone, with the inner OR in parentheses, so a caller can
    // append " AND ..." directly. The single placeholder is the requested state.
    return {kLinhasComLocal + "WHERE ci.\"status\" = 1 AND COALESCE(ci.\"tipo\", 0) <> 3 AND ci.\"entrega\" = ? "
                                "AND COALESCE(ci.\"impresso\", 0) = 0 AND " + kControlaEntregaLinha + " = 1 AND COALESCE("
                + kLocalLinha + ", '') <> ''",
            {kEntregaSolicitado}};
}

// The item's production flag is not checked here; locaisProducaoComercio does that when it selects
// the places.
QList<QVariantMap> itensDoLocal(const QList<QVariantMap>& itens, const QString& localId, const QString& tipo)
{
    QList<QVariantMap> r;
    if (localId.isEmpty()) return r;
    const bool novos = tipo == kImpressaoEntregaNovos || tipo == kImpressaoValeNovos;
    for (const QVariantMap& i : itens) {
        if (texto(i, "entregalocalid").compare(localId, Qt::CaseInsensitive) != 0) continue;
        if (texto(i, "entrega").compare(kEntregaSolicitado, Qt::CaseInsensitive) != 0) continue;
        // A line whose ticket is already being sent or held is skipped too, or it would be printed
        // twice. locaisProducaoComercio does not look at held tickets, so a place it returns may
        // end up with no lines here.
        if (novos && (inteiro(i, "impresso") != 0 || inteiro(i, "producaoretida") != 0)) continue;
        r << i;
    }
    return r;
}

// A failed query and an unknown place both give an empty name, with no error reported.
QString nomeLocal(const QSqlDatabase& db, const QString& localId)
{
    QSqlQuery q(db);
    if (!consultar(q, QStringLiteral("SELECT \"nome\" FROM \"locais\" WHERE \"id\" = ?"), {localId}, nullptr) ||
        !q.next())
        return {};
    return q.value(0).toString();
}

// Prints the lines in itens and never reads d.itens, so a ticket must be given the lines already
// narrowed to its place. Two choices steer each block: receipt or ticket, and desktop or order
// pages.
QString gerarTextoCupom(const DadosCupom& d, const QList<QVariantMap>& itens, const OpcoesCupom& o)
{
    const bool paginas = o.variante == VarianteCupom::Paginas;
    const bool cupom = o.tipodeimpressao == kImpressaoCupom;
    const bool producao = !cupom;
    const int W = o.qtdcolunas;
    const QString simbolo = paginas ? QStringLiteral("R$") : simboloMoeda();
    const QVariantMap& c = d.comercio;
    const int tipo = inteiro(c, "tipo");
    // Taken once, so the elapsed time and the printing time on the same paper agree.
    const QDateTime agora = o.agora.isValid() ? o.agora : QDateTime::currentDateTime();
    // A custom header replaces more than the company block: the titles, the voucher words and the
    // non-fiscal notice below are left out as well.
    const bool cabecalhoProprio = !o.personalizadocabecalho.trimmed().isEmpty();
    const bool rodapeProprio = !o.personalizadorodape.trimmed().isEmpty();
    Texto t(W);

    // Header.
    if (cabecalhoProprio) {
        // Put in as typed, neither wrapped nor centred, so its lines must already fit W columns.
        // No dashes follow it.
        t.linha(semFimDireita(o.personalizadocabecalho));
    } else if (!d.empresa.isEmpty()) {
        const QVariantMap& e = d.empresa;
        if (cupom) {
            t.centrada(texto(e, paginas ? "nome" : "apelido"));
            if (!texto(e, "logradouro").isEmpty()) t.centrada(enderecoLinha(e, QStringLiteral(" N° ")));
            if (!texto(e, "bairro").isEmpty())
                t.centrada("Bairro: " + texto(e, "bairro") +
                           (texto(e, "cep").isEmpty() ? QString() : " - CEP: " + texto(e, "cep")));
            if (!texto(e, "municipio").isEmpty()) t.centrada(texto(e, "municipio") + "/" + texto(e, "uf"));
            if (!texto(e, "fone1").isEmpty()) t.centrada("Telefone: " + texto(e, "fone1"));
            // The position in this list is the sale's tipo, so the order must not change: 1, 3 and
            // 5 are the types valoresDeCompra values at cost. A type outside the list prints no
            // title.
            static const QStringList titulos = {"RELATÓRIO DE VENDA", "RELATÓRIO DE COMPRA", "ORÇAMENTO",
                                                "SOLICITAÇÃO DE COMPRA", "REGISTRO DE SAÍDA", "REGISTRO DE PRODUÇÃO"};
            if (tipo >= 0 && tipo < titulos.size()) t.centrada(titulos[tipo]);
        } else {
            t.linha(QString());
            t.centrada(QStringLiteral("ITENS SOLICITADOS"));
        }
        if (paginas && (o.tipodeimpressao == kImpressaoValeTodos || o.tipodeimpressao == kImpressaoValeNovos)) {
            t.linha(QString());
            t.centrada(QStringLiteral("VALE ITENS - RETIRADA"));
            t.linha(QString());
            t.centrada(QStringLiteral("*** Validade Temporária ***"));
        }
        t.tracos();
    }

    // Order.
    if (!cabecalhoProprio && cupom) {
        if (paginas) {
            t.centrada(QStringLiteral("*** NAO É DOCUMENTO FISCAL ***"));
            t.linha(QString());
        } else {
            t.centrada(QStringLiteral("*** CUPOM NÃO FISCAL ***"));
        }
    }
    if (!paginas && o.mostrarDataAbertura) {
        // A ticket carries the time of the order it prints (its newest line), not the time the
        // tab was opened hours before.
        QDateTime quando = c.value("abertura").toDateTime();
        if (producao) {
            QDateTime pedido;
            for (const QVariantMap& i : itens)
                if (const QDateTime d = i.value("datainclusao").toDateTime(); d.isValid() && (!pedido.isValid() || d > pedido)) pedido = d;
            // Without a valid time on any line the opening time stays. For lines added at 20:10
            // and 20:12 the ticket shows 20:12.
            if (pedido.isValid()) quando = pedido;
        }
        t.centrada(dataHoraCurta(quando));
    }
    if (d.temCliente && !d.clienteNome.isEmpty()) t.centrada(d.clienteNome);
    if (inteiro(c, "entregastatus") > 0) {
        const QString contatos = texto(c, "entregacontatos").trimmed();
        if (!contatos.isEmpty()) t.centrada("Contatos: " + contatos);
        static const QStringList formas = {"Entregar no Endereço", "Aguardar Retirada", "Consumo no Local"};
        // Used as the position in formas. A null column reads as 0 and so prints the first text,
        // while a number outside the list prints none.
        const int entregatipo = inteiro(c, "entregatipo");
        if (entregatipo >= 0 && entregatipo < formas.size()) t.centrada(formas[entregatipo]);
        const QVariantMap& e = d.endereco;
        if (!e.isEmpty()) {
            if (!texto(e, "logradouro").isEmpty()) t.centrada(enderecoLinha(e, QStringLiteral(" N° ")));
            QString bairro = texto(e, "bairro").isEmpty() ? QString() : "Bairro: " + texto(e, "bairro");
            if (!texto(e, "cep").isEmpty()) bairro += " - CEP: " + texto(e, "cep");
            if (!bairro.isEmpty()) t.centrada(bairro);
            if (!texto(e, "municipio").isEmpty()) t.centrada(texto(e, "municipio") + "/" + texto(e, "uf"));
        }
        t.linha(QString());
    }
    const int comanda = inteiro(c, "comanda");
    // For an id starting "a1b2c3" and comanda 12 this gives "(Pedido #A1B2C | Comanda 12)"; a
    // comanda of 0 is left out.
    t.centrada("(Pedido #" + texto(c, "id").left(5).toUpper() +
               (comanda > 0 ? " | Comanda " + QString::number(comanda) : QString()) + ")");
    if (!texto(c, "identificacao").trimmed().isEmpty()) t.centrada("#" + texto(c, "identificacao").trimmed());

    // Items.
    t.tracos();
    if (!itens.isEmpty()) {
        // 13 is the length of "Item e Valor:", so with W 32 the word "Total" is padded to 19
        // columns and ends above the prices.
        if (cupom) t.quebrada("Item e Valor:" + completarEspacos(W - 13, QStringLiteral("Total"), false));
        else t.linha(QStringLiteral("Item:"));
    }
    const bool compra = valoresDeCompra(tipo);
    for (const QVariantMap& i : itens) {
        const int tipoLinha = inteiro(i, "tipo");
        const double unitario = numero(i, compra ? "compraunitario" : "vendaunitario");
        const double totalLinha = numero(i, compra ? "compratotal" : "vendatotal");
        // An empty price makes item() print the description alone. This covers tickets and, on the
        // desktop, lines worth zero; the order pages print the zero amount.
        const QString preco = producao || (!paginas && dinheiroZero(totalLinha)) ? QString() : moedaCupom(totalLinha, simbolo);
        const double q = numero(i, "quantidade");
        QString quantidade = textoQuantidade(q) + " ";
        // The order pages show every quantity, a zero and a complement's single unit too.
        const bool complementoUnico = tipoLinha == 1 && (quantidadeIgual(q, 1) || quantidadeZero(q));
        // Cleared together with its blank, so the description starts right away.
        if (tipoLinha == 4 || (!paginas && complementoUnico)) quantidade.clear();
        // fracao would turn a zero into nothing, so the order pages skip it for a zero quantity
        // and keep "0 ".
        if (!paginas || !quantidadeZero(q)) quantidade = fracao(quantidade);
        QString linha = quantidade + texto(i, "descricao");
        // Added after the quantity so that the mark leads: two bacons read " + 2 Bacon" on the
        // desktop and "(+)2 Bacon" on the order pages.
        if (tipoLinha == 1) linha = (paginas ? QStringLiteral("(+)") : QStringLiteral(" + ")) + linha;
        if (producao && o.quebrarLinhasAsterisco && !paginas) {
            t.linha(quebrarLinhasAsterisco(linha, W).trimmed());
            continue;
        }
        // When the unit price equals the line's total, as with a quantity of 1, showing it would
        // only repeat the amount.
        if (cupom && (paginas || o.mostrarValorUnitario) && !dinheiroIgual(unitario, totalLinha))
            linha += " " + semQuebra("(" + moedaCupom(unitario, simbolo) + ")");
        // Two burgers at 12,50 with symbol R$ and W 32: "2 X-Burger (R$ 12,50)" has 21 characters,
        // within the 23 left by "R$ 25,00", so both share a line with three blanks between them.
        t.item(linha, preco);
    }
    t.tracos();

    // Payments.
    if (cupom) {
        const double subtotal = numero(c, "subtotal"), total = numero(c, "total");
        // The order pages show only amounts that are positive after rounding; the desktop shows
        // whatever does not count as zero, so a negative one can appear there.
        const auto mostrar = [paginas](double v) { return paginas ? arredondarDinheiro(v) > 0 : !dinheiroZero(v); };
        if (!dinheiroIgual(subtotal, total)) t.valor(QStringLiteral("SUB-TOTAL:"), moedaCupom(subtotal, simbolo));
        if (mostrar(numero(c, "desconto")))
            t.valor(QStringLiteral("(-) DESCONTOS:"), moedaCupom(numero(c, "desconto"), simbolo));
        if (mostrar(numero(c, "acrescimo")))
            t.valor(QStringLiteral("(+) ACRESCIMOS:"), moedaCupom(numero(c, "acrescimo"), simbolo));
        if (mostrar(numero(c, "frete"))) t.valor(QStringLiteral("(+) FRETE:"), moedaCupom(numero(c, "frete"), simbolo));
        if (mostrar(numero(c, "servico")))
            t.valor(QStringLiteral("(+) TAXA DE SERVIÇO:"), moedaCupom(numero(c, "servico"), simbolo));
        // On the order pages this label stands for the full total. The desktop keeps the same
        // words for the amount still open, printed after the payments.
        if (arredondarDinheiro(total) > 0)
            t.valor(paginas ? QStringLiteral("TOTAL A PAGAR:") : QStringLiteral("TOTAL:"), moedaCupom(total, simbolo));
        t.linha(QString());
        bool parcial = false;
        for (const QVariantMap& l : trocoAposDinheiro(d.lancamentos)) {
            const int operacao = inteiro(l, "operacao");
            const bool troco = texto(l, "categoria") == QLatin1String("TROCO");
            QString rotulo;
            // The tests run in order: the order pages name the payment form even for change, and
            // on the desktop change is recognised before an operacao of 2 or -2 would turn it into
            // a due date and instalment.
            if (paginas) rotulo = texto(l, "formadepagamento");
            else if (troco) rotulo = QStringLiteral("TROCO");
            else if (operacao == -2 || operacao == 2)
                rotulo = localeBR().toString(l.value("vencimento").toDate(), QStringLiteral("dd/MM/yyyy")) + " * " +
                         texto(l, "parcela");
            else rotulo = texto(l, "formadepagamento") + " " + texto(l, "detalhepagamento");
            // Change takes a minus whatever its operacao is. The sign stands before the symbol, as
            // in "-R$ 5,00", and an operacao of 0 has none.
            const QString sinal = troco || operacao < 0 ? QStringLiteral("-") : operacao > 0 ? QStringLiteral("+") : QString();
            const QString valor = !paginas && inteiro(l, "status") != 1 ? QStringLiteral("PENDENTE")
                                                                        : sinal + moedaCupom(numero(l, "valor"), simbolo);
            t.valor(rotulo, valor);
            // Only 2 sets the notice; -2 shares its label form but does not.
            if (operacao == 2) parcial = true;
        }
        if (parcial) t.centrada(QStringLiteral("* PAGO PARCIALMENTE *"));
        if (paginas) {
            // Uses the total given by the opener, where the desktop branch uses the sale's own. A
            // rest of up to 0.05 is ignored: 100,00 against 99,97 prints nothing.
            const double resta = arredondarDinheiro(o.total - o.totallancado);
            if (resta > 0.05) t.valor(QStringLiteral("TOTAL RESTANTE:"), moedaCupom(resta, simbolo));
            if (!d.lancamentos.isEmpty()) t.tracos();
        } else {
            const double resta = arredondarDinheiro(total - o.totallancado);
            // Only types 0 and 1 show an open amount: a total of 80,00 with 50,00 entered leaves
            // 30,00.
            if ((tipo == 0 || tipo == 1) && resta > 0.05)
                t.valor(QStringLiteral("TOTAL A PAGAR:"), moedaCupom(resta, simbolo));
            t.tracos();
        }
    }

    // Employee.
    if (o.ocultarfuncionario != 1) {
        // ocultarfuncionario set to 1 removes the elapsed time and the courier too, since both
        // stand inside this block.
        if (paginas || o.mostrarFuncionario) {
            QString nome = d.funcionarioNome;
            if (producao) {
                // A ticket names whoever ordered its lines: lines left from another waiter's
                // order go out under that waiter's name, not the last one's.
                QStringList nomes;
                for (const QVariantMap& i : itens)
                    if (const QString n = texto(i, "funcionarionome").trimmed(); !texto(i, "funcionarioid").isEmpty() && !nomes.contains(n))
                        nomes << n;
                // If no line has an employee id, the sale's own employee remains.
                if (!nomes.isEmpty()) nome = nomes.join(QStringLiteral(", "));
            }
            t.quebrada("Funcionário: " + nome);
        }
        if (cupom && (paginas || o.mostrarTempo)) {
            const QDateTime abertura = c.value("abertura").toDateTime();
            const QDateTime fechamento = c.value("fechamento").toDateTime();
            // A closing time that is missing or not after the opening is ignored, and the time
            // runs up to now.
            const QDateTime fim = fechamento.isValid() && fechamento > abertura ? fechamento : agora;
            // The floor of 0 covers an opening later than the end, as when clocks differ; a
            // missing opening also counts as 0. 95 minutes print as 01:35.
            const qint64 minutos = abertura.isValid() ? std::max<qint64>(0, abertura.secsTo(fim) / 60) : 0;
            t.quebrada("Tempo: " + QStringLiteral("%1:%2")
                                       .arg((minutos / 60) % 24, 2, 10, QLatin1Char('0'))
                                       .arg(minutos % 60, 2, 10, QLatin1Char('0')));
        }
        if (!texto(c, "entregadorid").isEmpty()) t.quebrada("Entregador: " + d.entregadorNome);
    }

    // Footer.
    const QString impressoCurto = "IMPRESSO EM " + localeBR().toString(agora, QStringLiteral("dd/MM/yy hh:mm"));
    const QString impressoLongo = "IMPRESSO EM " + dataHoraCurta(agora);
    if (!paginas && !texto(c, "obs").trimmed().isEmpty()) {
        // Notes go on desktop receipts and tickets alike; the order pages never print them.
        t.linha(QStringLiteral("Observações:"));
        t.quebrada(texto(c, "obs").trimmed());
        t.tracos();
    }
    if (producao) {
        if (paginas) {
            t.quebrada(impressoLongo);
            t.linha(QString());
        } else if (o.mostrarDataImpressao) {
            t.quebrada(impressoCurto);
        }
    } else {
        if (rodapeProprio) {
            // Replaces the thank-you lines, the site line at the end and, on the order pages, the
            // signature space; the printing time still follows. Like the custom header, it is not
            // wrapped.
            t.linha(semFimDireita(o.personalizadorodape));
        } else {
            if (paginas) {
                // Room to sign: a blank line, then the word centred below it.
                t.tracos();
                t.linha(QString());
                t.linha(QString());
                t.centrada(QStringLiteral("Assinatura"));
            }
            t.centrada(QStringLiteral("* Obrigado pela Preferência *"));
            t.centrada(QStringLiteral("Volte Sempre!"));
            t.tracos();
        }
        if (paginas) t.quebrada(impressoLongo);
        else if (o.mostrarDataImpressao) t.quebrada(impressoCurto);
        if (!rodapeProprio) t.centrada(o.sistemaSite);
    }
    // The margin comes last because every alignment above was reckoned on W; added to all lines
    // alike, it leaves the columns in step.
    return aplicarMargemTexto(t.juntar(), o.margem);
}

bool marcarItensImpressos(const QSqlDatabase& db, const QStringList& ids, QString* erro)
{
    // Nothing to mark counts as success, without opening a transaction.
    if (ids.isEmpty()) return true;
    // A printed line's ticket is no longer on its way: the line and its ticket's row change
    // together, so no other sender reads the line unprinted or the ticket still held.
    return Transacao{}.executar(
        db,
        [&](QSqlDatabase& t, QString* e) {
            for (const QString& id : ids) {
                // Once impresso is 1, linhasProducaoNovasSQL and itensDoLocal leave the line out
                // of "novos" tickets, so marking before the paper is out could lose an order.
                if (!atualizarLinha(t, QStringLiteral("comerciositens"), id, {{QStringLiteral("impresso"), 1}}, e)) return false;
                QSqlQuery q(t);
                // The ticket's row has the same id as the line, the link carregarDados relies on
                // for "producaoretida". A line without such a row deletes nothing, which is no
                // error.
                if (!executarSQL(q, QStringLiteral("DELETE FROM \"impressoesproducao\" WHERE \"id\" = ?"), {id}, e))
                    return false;
            }
            return true;
        },
        erro);
}
