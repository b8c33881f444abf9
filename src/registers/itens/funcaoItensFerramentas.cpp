/*
 * Changes many items or prices in one go and builds the fiscal table of items joined to their
 * prices. Each batch edit hands its loop to ferramentaEmTransacao, which checks the user's right
 * before the loop starts, collects the written ids and drops them when anything fails, so a batch
 * is kept whole or not at all. The validar functions are not called by the edits: a caller runs
 * them on the typed text beforehand. The fiscal table takes its columns from the schema, and the
 * same list feeds both the SELECT and the header labels, which keeps the two in step.
 */
#include "registers/itens/funcaoItensFerramentas.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/records/modeloConsulta.h"
#include "registers/direitosCadastros.h"
#include "registers/itens/funcaoItensLote.h"
#include "schema/tabelas/tabelasSchema.h"

#include <QSqlError>
#include <QSqlQuery>

// An empty answer means accepted, and so does an empty code, which stands for none. Only the
// length is tested, so the caller passes bare digits: "1234.56.78" has 10 characters and is
// refused although it holds 8 digits.
QString validarNCM(const QString& digitos)
{
    if (digitos.isEmpty() || digitos.size() == 8) return {};
    return QStringLiteral("NCM Inválido!\r\rO NCM (Nomenclatura Comum do Mercosul) é um código que deve ter 8 dígitos."
                          "\r\rCaso não queira cadastrar um NCM agora, deixe o campo em branco!");
}

// Same contract as validarNCM with a length of 7.
QString validarCEST(const QString& digitos)
{
    if (digitos.isEmpty() || digitos.size() == 7) return {};
    return QStringLiteral(
        "CEST Inválido!\r\rO CEST é composto por 7 (sete) dígitos. Os dois primeiros dígitos correspondem ao segmento "
        "da mercadoria. Do terceiro ao quinto refere-se ao item de um segmento de mercadoria ou bem. Por fim, os dois "
        "últimos dígitos correspondem às especificações.\r\rCaso não queira cadastrar um codigo CEST agora, deixe o "
        "campo em branco!");
}

// Same contract as validarNCM with a length of 3; the value is not looked up in the list of
// existing codes.
QString validarCSOSNLote(const QString& digitos)
{
    if (digitos.isEmpty() || digitos.size() == 3) return {};
    return QStringLiteral(
        "CSOSN Inválido!\r\rCódigo de Situação da Operação do Simples Nacional é um código que deve ter 3 dígitos."
        "\r\rtrata-se de uma lista enumerada de operações de uma empresa, que estabelece critérios tributários para "
        "cada situação, quando esta é classificada no regime do Simples Nacional.");
}

QString validarOrigem(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty()) return {};
    bool ok = false;
    // toInt gives 0 for a text that is no number, and 0 is a valid origin, so ok has to be tested
    // along with the range. "x", "-1" and "9" are refused, " 3 " passes after the trim.
    const int n = t.toInt(&ok);
    if (ok && n >= 0 && n <= 8) return {};
    return QStringLiteral(
        "A origem precisa ser um número de 0 até 8...\r\r\r0. Nacional, exceto as indicadas nos códigos 3, 4, 5 e 8\r1. "
        "Estrangeira. Importação direta, exceto a indicada no código 6\r2. Estrangeira. Adquirida no mercado interno, "
        "exceto a indicada no código 7\r3. Nacional, mercadoria ou bem com Conteúdo de Importação superior a 40% "
        "(quarenta por cento) e inferior ou igual a 70% (setenta por cento)\r4. Nacional, cuja produção tenha sido "
        "feita em conformidade com os processos produtivos básicos de que tratam o Decreto-Lei no 288/67, e as Leis "
        "nos 8.248/91, 8.387/91, 10.176/01 e 11.484/07\r5. Nacional, mercadoria ou bem com Conteúdo de Importação "
        "inferior ou igual a 40% (quarenta por cento)\r6. Estrangeira. Importação direta, sem similar nacional, "
        "constante em lista de Resolução CAMEX e gás natural\r7. Estrangeira. Adquirida no mercado interno, sem "
        "similar nacional, constante em lista de Resolução CAMEX e gás natural\r8. Nacional, mercadoria ou bem com "
        "Conteúdo de Importação superior a 70% (setenta por cento)");
}

namespace {
void definirErro(QString* erro, const QString& texto)
{
    // A blank database text is replaced so that a failure reaches the user with some message. erro
    // may be null when the caller does not want the text.
    if (erro) *erro = texto.trimmed().isEmpty() ? QStringLiteral("Erro desconhecido no banco de dados.") : texto;
}

// Ids answered by the query (first column).
bool lerIds(const QSqlDatabase& db, const QString& sql, const QVariantList& valores, QStringList* ids, QString* erro)
{
    // Values are bound by position, so valores must follow the order of the ? marks in sql. Found
    // ids are appended to the list, which is not cleared first.
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : valores) q.addBindValue(v);
    if (!q.exec()) {
        definirErro(erro, q.lastError().text());
        return false;
    }
    while (q.next()) ids->append(q.value(0).toString());
    return true;
}

// The prices of one listed item of the company (statusAtivo: active ones only, else any).
bool precosDoItem(const QSqlDatabase& db, const QString& item, const QString& empresaId, bool soAtivos,
                  QStringList* ids, QString* erro)
{
    // The item is bound before the company values because its ? comes first in the text;
    // condicaoEmpresaItem and valoresEmpresaItem must be given the same empresaId to match.
    QVariantList v{item};
    v += valoresEmpresaItem(empresaId);
    return lerIds(db,
                  QStringLiteral("SELECT p.\"id\" FROM \"itensprecos\" p JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" "
                                 "WHERE p.\"itemid\" = ? AND i.\"status\" > -1 AND ")
                      + condicaoEmpresaItem(empresaId) + (soAtivos ? QStringLiteral(" AND p.\"status\" = 1") : QString()),
                  v, ids, erro);
}

// Runs passo in one transaction; its ids are those written.
template <typename Passo>
ResultadoFerramenta ferramentaEmTransacao(const QSqlDatabase& db, Passo passo)
{
    ResultadoFerramenta r;
    // A single attempt: passo appends to r.alterados as it goes, so running it again would list
    // the ids of the earlier try a second time.
    r.ok = Transacao{.tentativas = 1}.executar(db, [&](QSqlDatabase& banco, QString* motivo) {
        // The refusal stays in r.recusa as well as in the error text, which lets the caller tell a
        // missing right from a database failure. No row has been touched at this point.
        if (r.recusa = DireitosCadastros().recusaItem(true); !r.recusa.isEmpty()) {
            *motivo = r.recusa;
            return false;
        }
        return passo(banco, r.alterados, motivo);
    }, &r.erro);
    // After a failure none of the collected ids was really changed, so the list must not report
    // them.
    if (!r.ok) r.alterados.clear();
    return r;
}

// Empties a text column of the row when it holds something.
bool esvaziar(QSqlDatabase& db, const QString& tabela, const QString& id, const QString& coluna, const QVariant& atual,
              QStringList& alterados, QString* erro)
{
    // A null value reads as empty too. Such a row is neither written nor listed, and the answer is
    // still true because there was nothing to do.
    if (atual.toString().isEmpty()) return true;
    if (!atualizarLinha(db, tabela, id, {{coluna, QString()}}, erro)) return false;
    alterados << id;
    return true;
}

// The name goes into the SQL text as an identifier, which cannot be bound; it comes from these two
// constants, not from typed text.
QString colunaCodigo(CodigoPreco c) { return c == CodigoPreco::NCM ? QStringLiteral("ncm") : QStringLiteral("icmscsosn"); }

// The part from FROM onwards, shared by the count and the change so that both pick the same
// prices. The code is bound first, then the company values.
QString sqlPrecosComCodigo(CodigoPreco c, const QString& empresaId)
{
    return QStringLiteral("FROM \"itensprecos\" p JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" WHERE p.\"status\" = 1 AND p.\"")
           + colunaCodigo(c) + QStringLiteral("\" = ? AND ") + condicaoEmpresaItem(empresaId);
}
}

// Runs one query per item. An item whose read fails adds nothing: items with 3 and 2 active prices
// give 5, or 3 when the second read fails. An item listed twice is counted twice.
int contarPrecosAtivos(const QSqlDatabase& db, const QStringList& itens, const QString& empresaId)
{
    int n = 0;
    for (const QString& item : itens) {
        QStringList ids;
        if (precosDoItem(db, item, empresaId, true, &ids, nullptr)) n += ids.size();
    }
    return n;
}

ResultadoFerramenta alterarCodigosFiscais(const QSqlDatabase& db, const QStringList& itens, const QString& empresaId,
                                          const CodigosFiscais& codigos)
{
    QVariantMap campos;
    // A blank code leaves its column as it is, so this edit cannot empty one. With only ncm filled
    // in, campos holds that single column and the other four keep their values.
    auto poe = [&](const char* coluna, const QString& valor) {
        if (!valor.trimmed().isEmpty()) campos.insert(QString::fromLatin1(coluna), valor.trimmed());
    };
    poe("ncm", codigos.ncm);
    poe("cest", codigos.cest);
    poe("compraunidade", codigos.compraunidade);
    poe("icmsorigem", codigos.icmsorigem);
    poe("icmscsosn", codigos.icmscsosn);
    return ferramentaEmTransacao(db, [&](QSqlDatabase& banco, QStringList& alterados, QString* erro) {
        for (const QString& item : itens) {
            QStringList precos;
            // Inactive prices keep their codes.
            if (!precosDoItem(banco, item, empresaId, true, &precos, erro)) return false;
            for (const QString& p : precos) {
                if (!atualizarLinha(banco, QStringLiteral("itensprecos"), p, campos, erro)) return false;
                // These are price ids, not item ids, and a price is listed even when it already
                // had the same codes, as nothing is compared.
                alterados << p;
            }
        }
        return true;
    });
}

ResultadoFerramenta alterarCategoria(const QSqlDatabase& db, const QStringList& itens, const QString& empresaId,
                                     const QString& categoriaId)
{
    return ferramentaEmTransacao(db, [&](QSqlDatabase& banco, QStringList& alterados, QString* erro) {
        for (const QString& item : itens) {
            QVariantMap atual;
            if (!lerItemDaEmpresa(banco, item, empresaId, &atual, erro)) return false;
            // An item not found for the company is skipped, not treated as an error, and one
            // already in the category is not written. Of three items with one already there,
            // alterados gets two.
            if (atual.isEmpty() || atual.value(QStringLiteral("categoriaid")).toString() == categoriaId) continue;
            if (!atualizarLinha(banco, QStringLiteral("itens"), item, {{QStringLiteral("categoriaid"), categoriaId}}, erro))
                return false;
            alterados << item;
        }
        return true;
    });
}

ResultadoFerramenta removerCodigoBarras(const QSqlDatabase& db, const QStringList& itens, const QString& empresaId)
{
    return ferramentaEmTransacao(db, [&](QSqlDatabase& banco, QStringList& alterados, QString* erro) {
        for (const QString& item : itens) {
            QVariantMap atual;
            if (!lerItemDaEmpresa(banco, item, empresaId, &atual, erro)) return false;
            if (atual.isEmpty()) continue;
            // The item's own barcode and those of its prices are separate columns, so both are
            // emptied. alterados then mixes ids of the two tables: an item with a barcode and two
            // prices with one give three ids.
            if (!esvaziar(banco, QStringLiteral("itens"), item, QStringLiteral("barras"), atual.value(QStringLiteral("barras")),
                          alterados, erro))
                return false;
            QSqlQuery q(banco);
            // Prices of any status are read, unlike in precosDoItem. The company needs no
            // condition here because lerItemDaEmpresa has already answered for this item.
            q.prepare(QStringLiteral("SELECT \"id\", \"barras\" FROM \"itensprecos\" WHERE \"itemid\" = ?"));
            q.addBindValue(item);
            if (!q.exec()) {
                definirErro(erro, q.lastError().text());
                return false;
            }
            QList<QPair<QString, QVariant>> precos;
            while (q.next()) precos.append({q.value(0).toString(), q.value(1)});
            // The rows are copied out and the query closed before the updates, so no read is still
            // open on the connection while the same table is written.
            q.finish();
            for (const auto& [id, barras] : precos)
                if (!esvaziar(banco, QStringLiteral("itensprecos"), id, QStringLiteral("barras"), barras, alterados, erro))
                    return false;
        }
        return true;
    });
}

ResultadoFerramenta removerFabricante(const QSqlDatabase& db, const QStringList& itens, const QString& empresaId)
{
    return ferramentaEmTransacao(db, [&](QSqlDatabase& banco, QStringList& alterados, QString* erro) {
        for (const QString& item : itens) {
            QVariantMap atual;
            if (!lerItemDaEmpresa(banco, item, empresaId, &atual, erro)) return false;
            if (atual.isEmpty()) continue;
            // The manufacturer is emptied on the item row alone; the prices are left untouched.
            if (!esvaziar(banco, QStringLiteral("itens"), item, QStringLiteral("fabricante"),
                          atual.value(QStringLiteral("fabricante")), alterados, erro))
                return false;
        }
        return true;
    });
}

int contarPrecosComCodigo(const QSqlDatabase& db, CodigoPreco coluna, const QString& valor, const QString& empresaId)
{
    QSqlQuery q(db);
    q.prepare("SELECT COUNT(*) " + sqlPrecosComCodigo(coluna, empresaId));
    q.addBindValue(valor.trimmed());
    for (const QVariant& v : valoresEmpresaItem(empresaId)) q.addBindValue(v);
    // A failed read also gives 0, so 0 does not prove that no price has the code.
    if (!q.exec() || !q.next()) return 0;
    return q.value(0).toInt();
}

ResultadoFerramenta aplicarCodigoPorCodigo(const QSqlDatabase& db, CodigoPreco onde, const QString& valor,
                                           const QString& novo, const QString& empresaId)
{
    // onde names the column searched and the other one is written. With onde NCM, valor "12345678"
    // and novo "102", active prices whose ncm is 12345678 get icmscsosn 102.
    const QString alvo = onde == CodigoPreco::NCM ? colunaCodigo(CodigoPreco::CSOSN) : colunaCodigo(CodigoPreco::NCM);
    return ferramentaEmTransacao(db, [&](QSqlDatabase& banco, QStringList& alterados, QString* erro) {
        QStringList precos;
        QVariantList v{valor.trimmed()};
        v += valoresEmpresaItem(empresaId);
        // The ids are gathered before the first update. The trim of valor matches the one in
        // contarPrecosComCodigo, so a count made beforehand looks for the same text.
        if (!lerIds(banco, "SELECT p.\"id\" " + sqlPrecosComCodigo(onde, empresaId), v, &precos, erro)) return false;
        for (const QString& p : precos) {
            if (!atualizarLinha(banco, QStringLiteral("itensprecos"), p, {{alvo, novo.trimmed()}}, erro)) return false;
            alterados << p;
        }
        return true;
    });
}

namespace {
// tabela holds the alias used in the query, i or p, not the table's name; rotulo is the name of
// the column in the result.
struct ColunaFiscal
{
    QString tabela, coluna, rotulo;
};

QList<ColunaFiscal> colunasFiscais()
{
    QList<ColunaFiscal> r;
    QSet<QString> usados;
    for (const QString& t : {QStringLiteral("itens"), QStringLiteral("itensprecos")}) {
        for (const QString& c : colunasTabelaSchema(t)) {
            QString rotulo = c;
            // A column name found in both tables needs two labels: id of the item stays "id", id
            // of the price becomes "id_1". One suffix is enough for two tables; a third would need
            // another.
            if (usados.contains(rotulo)) rotulo += QStringLiteral("_1");
            usados.insert(rotulo);
            r.append({t == QLatin1String("itens") ? QStringLiteral("i") : QStringLiteral("p"), c, rotulo});
        }
    }
    return r;
}
}

QStringList colunasRelatorioFiscal()
{
    QStringList r;
    for (const ColunaFiscal& c : colunasFiscais()) r << c.rotulo;
    return r;
}

ConsultaSQL consultaRelatorioFiscal()
{
    QStringList campos;
    for (const ColunaFiscal& c : colunasFiscais()) campos << c.tabela + ".\"" + c.coluna + "\" AS \"" + c.rotulo + "\"";
    return {"SELECT " + campos.join(QStringLiteral(", "))
                + QStringLiteral(" FROM \"itens\" i LEFT JOIN \"itensprecos\" p ON p.\"itemid\" = i.\"id\" "
                                 "WHERE i.\"status\" = ? AND p.\"status\" = ?"),
            {1, 1}};
}

QList<QStringList> linhasTabelaFiscal(ModeloConsulta& modelo)
{
    // Has to come before the loop, which goes by linhas(), so that the table covers the whole
    // result.
    modelo.buscarTodas();
    QList<QStringList> r;
    // The first row holds the column names, so an empty result still gives one row.
    r.append(modelo.campos());
    for (int l = 0; l < modelo.linhas(); ++l) {
        QStringList linha;
        for (int c = 0; c < modelo.campos().size(); ++c) linha << modelo.texto(l, modelo.campos().at(c));
        r.append(linha);
    }
    return r;
}

QString textoTabelaFiscal(ModeloConsulta& modelo)
{
    QString r;
    // Each row is taken as a copy because its cells are changed. CR LF is replaced before the
    // single characters so that one break becomes one space: "a\r\nb" gives "a b", not two spaces.
    for (QStringList linha : linhasTabelaFiscal(modelo)) {
        // A break typed on this system is a lone LF; it would split the row as well.
        for (QString& v : linha)
            v.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        // Cells are parted by tabs and every row, the last included, ends in CR LF.
        r += linha.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return r;
}
