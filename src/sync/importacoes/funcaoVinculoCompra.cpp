/*
 * Links the lines of a purchase invoice to registered prices and works out their sale quantities,
 * costs and prices. A link copies columns of a price and its item into the line, either for the
 * whole invoice by name, digest and barcode or for one line by a chosen price id. recalcularLinha
 * then derives the sale columns from the purchase columns, the conversion factor and the
 * incidences, so it has to follow a change to any of these. validarLinhasCompra tells whether the
 * lines are complete. The database is only read here; results stay in the LinhaCompra objects.
 */
#include "sync/importacoes/funcaoVinculoCompra.h"

#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/codigos/funcaoMD5.h"
#include "core/text/formato/funcaoMoeda.h"
#include "schema/tabelas/tabelasSchema.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QLocale>
#include <cmath>
#include <QSqlQuery>

namespace {
void definirErro(QString* erro, const QString& texto)
{
    if (erro) *erro = texto;
}

// What a link copies from the price and its item.
struct Candidato
{
    QString precoId;
    int tipo = 0;
    QString categoriaId, icmscsosn, icmsorigem, unidade, nome;
    QVariant conversao;
    double venda = 0, compra = 0;
};

// The order is a contract: lerCandidato reads positions 0 to 9, and the search rules point at 7
// and at 10 to 13. A new column belongs at the end, or those numbers must change with it.
const QString kColunasCandidatos = QStringLiteral(
    "SELECT p.\"id\", i.\"tipo\", i.\"categoriaid\", p.\"icmscsosn\", p.\"icmsorigem\", p.\"compraconversao\", "
    "i.\"unidade\", i.\"nome\", p.\"venda\", p.\"compra\", i.\"compradescricaomd5\", i.\"barras\", p.\"barras\", "
    "p.\"comprabarras\"");
// A price without an item has NULL in the i columns; kAtivos turns that status into 0 and drops
// the row, so the outer join lets no half-filled candidate through.
const QString kPrecosComItens =
    QStringLiteral(" FROM \"itensprecos\" p LEFT JOIN \"itens\" i ON i.\"id\" = p.\"itemid\"");
const QString kItensComPrecos =
    QStringLiteral(" FROM \"itens\" i LEFT JOIN \"itensprecos\" p ON p.\"itemid\" = i.\"id\"");
// Active price of an active item. Written so that no index of the status columns can serve
// it: nearly every row is active, and an optimizer that trusts an index's stale statistics
// would otherwise walk the whole catalogue through it.
const QString kAtivos = QStringLiteral(" WHERE COALESCE(p.\"status\", 0) = 1 AND COALESCE(i.\"status\", 0) = 1");

// The query must already stand on a row selected with kColunasCandidatos.
Candidato lerCandidato(const QSqlQuery& q)
{
    Candidato c;
    c.precoId = q.value(0).toString();
    c.tipo = q.value(1).toInt();
    c.categoriaId = q.value(2).toString();
    c.icmscsosn = q.value(3).toString();
    c.icmsorigem = q.value(4).toString();
    // Kept as a QVariant so that a NULL factor can still be told from a stored 0 in
    // aplicarCandidato.
    c.conversao = q.value(5);
    c.unidade = q.value(6).toString();
    c.nome = q.value(7).toString();
    c.venda = q.value(8).toDouble();
    c.compra = q.value(9).toDouble();
    return c;
}

// Overwrites the line's link columns, including a unit or factor set before. It computes nothing:
// quantities and totals still belong to the earlier state when it returns.
void aplicarCandidato(LinhaCompra& l, const Candidato& c, BasePreco base)
{
    l.definir("precoid", c.precoId);
    l.definir("tipo", c.tipo);
    l.definir("categoriaid", c.categoriaId);
    l.definir("icmscsosn", c.icmscsosn);
    l.definir("icmsorigem", c.icmsorigem);
    // A price with no conversion leaves the line's factor null rather than inventing one;
    // aplicarUnidadeCompra can later fill in 1.
    l.definir("conversaofator", c.conversao.isNull() ? QVariant() : QVariant(c.conversao.toDouble()));
    l.definir("vendaunidade", c.unidade);
    l.definir("itemnome", c.nome);
    l.definir("vendavatual", c.venda);
    l.definir("compravatual", c.compra);
    // Under the other two bases the sale price depends on the cost or the purchase price and the
    // margin, and is left for recalcularLinha.
    if (base == BasePreco::Manter) l.definir("vendavunitario", c.venda);
}

// "SEM GTIN" is what an NF-e carries for a product without a barcode. Taken as a key, it could
// link unrelated products to one price that holds the same text.
bool semCodigoBarras(const QString& barras)
{
    const QString b = barras.trimmed();
    return b.isEmpty() || b.compare(QLatin1String("SEM GTIN"), Qt::CaseInsensitive) == 0;
}

// One rule of the automatic link: the column a line's key is looked up in and its place in
// the candidates' columns. The table of that column comes first in the join (an outer join
// keeps that order whatever the statistics say), so each key is one lookup of its index and
// then of the joined rows by their own.
struct BuscaCandidatos
{
    const char* tabela;
    const char* coluna;
    const char* expressao;
    // Index of the same column in kColunasCandidatos that expressao names; if the two disagree,
    // rows are filed under the wrong value and the lines do not find them.
    int posicao;
    // A reference and not a copy, so it must name a constant that lives as long as the rule, as
    // the two joins above do.
    const QString& juncao;
};
const BuscaCandidatos kBuscaNome{"itens", "nome", "i.\"nome\"", 7, kItensComPrecos};
const BuscaCandidatos kBuscaDigest{"itens", "compradescricaomd5", "i.\"compradescricaomd5\"", 10, kItensComPrecos};
// The order is a priority: a barcode found in the item wins over one in the price's barras, and
// that one over comprabarras, because a key already held is not replaced.
const BuscaCandidatos kBuscasBarras[] = {
    {"itens", "barras", "i.\"barras\"", 11, kItensComPrecos},
    {"itensprecos", "barras", "p.\"barras\"", 12, kPrecosComItens},
    {"itensprecos", "comprabarras", "p.\"comprabarras\"", 13, kPrecosComItens},
};
// Keys per statement: every statement of a rule has this many markers, the last batch filled
// up with its first key again, so that it is prepared once for the whole invoice.
constexpr int kChavesPorConsulta = 50;

// The candidates of the keys, each by the value of the rule's column; a key already held
// keeps the price first read for it. Keys that are empty or longer than the column can never
// equal a stored value and are not sent: the server refuses a value longer than the column it
// is compared with, which would fail the whole search for one long description.
bool lerCandidatosPorChave(const QSqlDatabase& db, const BuscaCandidatos& busca, const QStringList& chaves,
                           QHash<QString, Candidato>& candidatos, QString* erro)
{
    // The limit comes from the schema; a result of 0 or less is taken as no known limit and lets
    // keys of any length through.
    const int tamanho = tamanhoColunaSchema(QLatin1String(busca.tabela), QLatin1String(busca.coluna));
    QStringList procuradas;
    QSet<QString> vistas;
    for (const QString& c : chaves) {
        if (c.isEmpty() || candidatos.contains(c) || vistas.contains(c)) continue;
        // size() counts UTF-16 units and toUcs4() whole characters. With a limit of 60, a text of
        // 61 units holding one surrogate pair has 60 characters and is still sent. The cheap count
        // goes first so that few keys are converted.
        if (tamanho > 0 && c.size() > tamanho && c.toUcs4().size() > tamanho) continue;
        vistas.insert(c);
        procuradas << c;
    }
    if (procuradas.isEmpty()) return true;
    const QString sql = kColunasCandidatos + busca.juncao + kAtivos + QStringLiteral(" AND ") + QLatin1String(busca.expressao) +
                        QStringLiteral(" IN (") + marcasLista(kChavesPorConsulta) + ")";
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QString motivo;
    if (!q.prepare(sql)) {
        definirErro(erro, QStringLiteral("Erro #430 ao vincular item. ") + q.lastError().text() + "\n" + sql);
        return false;
    }
    // With 120 keys the batches start at 0, 50 and 100; the last holds 20 keys and 30 repeats of
    // key 100. Repeats inside IN do not bring back more rows.
    for (qsizetype inicio = 0; inicio < procuradas.size(); inicio += kChavesPorConsulta) {
        QVariantList valores;
        valores.reserve(kChavesPorConsulta);
        for (qsizetype i = inicio; i < inicio + kChavesPorConsulta; ++i)
            valores << procuradas.at(i < procuradas.size() ? i : inicio);
        if (!executarSQL(q, valores, &motivo)) {
            definirErro(erro, QStringLiteral("Erro #430 ao vincular item. ") + motivo + "\n" + sql);
            return false;
        }
        while (q.next()) {
            const QString chave = q.value(busca.posicao).toString();
            // The map is keyed by the stored text, and later lookups need it to be exactly equal.
            // The query has no ORDER BY, so among prices sharing a key the first row the server
            // returns is kept.
            if (!candidatos.contains(chave)) candidatos.insert(chave, lerCandidato(q));
        }
        // Releases the result so that the same prepared statement can be run again with the next
        // batch.
        q.finish();
    }
    return true;
}
}

// Turns a typed percentage into a fraction: "30" gives 0.3, which recalcularLinha multiplies by
// the cost. Empty or unreadable text gives 0, that is, no margin.
double margemDigitada(const QString& texto)
{
    bool ok = false;
    const double v = localeBR().toDouble(texto.trimmed(), &ok);
    return ok ? v / 100 : 0;
}

// All the searches finish before the first line is changed, so a database error leaves linhas as
// they were. Lines that match no rule are left alone and still count as success.
bool vincularAutomaticamente(const QSqlDatabase& db, QList<LinhaCompra>& linhas, BasePreco base, QString* erro)
{
    if (linhas.isEmpty()) return true;
    // What each line looks for, by rule.
    QStringList nomes, digests, barras;
    nomes.reserve(linhas.size());
    digests.reserve(linhas.size());
    barras.reserve(linhas.size());
    // Each line adds one entry to each list, an empty one where there is no barcode, so index i
    // means the same line in all three. semPreco and the last loop depend on that.
    for (const LinhaCompra& l : linhas) {
        const QString descricao = l.texto("descricao");
        nomes << descricaoStaging(descricao);
        // The digest is taken from the description as it stands in the line, while the name key
        // first goes through descricaoStaging; the two keys cannot be swapped.
        digests << gerarMD5(descricao, 1);
        const QString b = l.texto("barras");
        barras << (semCodigoBarras(b) ? QString() : b);
    }
    // Only the prices whose keys the invoice holds are read, each rule through its column's
    // index, instead of the whole catalogue for every import; a rule looks only for the lines
    // the rules before it left without a price.
    QHash<QString, Candidato> porNome, porDigest, porBarras;
    // Reads the maps as they are when it is called: for the digests it leaves out lines found by
    // name, for the barcodes those found by name or digest.
    auto semPreco = [&](const QStringList& chaves) {
        QStringList r;
        for (int i = 0; i < linhas.size(); ++i)
            if (!porNome.contains(nomes.at(i)) && !porDigest.contains(digests.at(i))) r << chaves.at(i);
        return r;
    };
    // The order inside this condition matters: || runs the name search first, so porNome is filled
    // before semPreco(digests) looks at it, and a failure skips the second search.
    if (!lerCandidatosPorChave(db, kBuscaNome, nomes, porNome, erro) ||
        !lerCandidatosPorChave(db, kBuscaDigest, semPreco(digests), porDigest, erro))
        return false;
    const QStringList barrasSemPreco = semPreco(barras);
    for (const BuscaCandidatos& busca : kBuscasBarras)
        if (!lerCandidatosPorChave(db, busca, barrasSemPreco, porBarras, erro)) return false;
    for (int i = 0; i < linhas.size(); ++i) {
        const Candidato* c = nullptr;
        // Name goes before digest and digest before barcode, the same order as the searches. The
        // pointer into the map stays valid because the maps no longer change.
        if (const auto n = porNome.constFind(nomes.at(i)); n != porNome.cend()) c = &*n;
        else if (const auto d = porDigest.constFind(digests.at(i)); d != porDigest.cend()) c = &*d;
        else if (const auto b = porBarras.constFind(barras.at(i)); b != porBarras.cend()) c = &*b;
        if (!c) continue;
        LinhaCompra& l = linhas[i];
        aplicarCandidato(l, *c, base);
        // Needs the factor that aplicarCandidato has just written: 3 boxes with a factor of 12
        // give 36. The product is not rounded here; recalcularLinha does that.
        l.definir("vendaquantidade", l.numero("compraquantidade") * l.numero("conversaofator"));
    }
    return true;
}

// Links one line to a price chosen by id. There is no test of status, so an inactive price can be
// linked this way, unlike in the automatic search. vendaquantidade is not updated; recalcularLinha
// sets it. On failure the line is unchanged.
bool vincularPreco(const QSqlDatabase& db, LinhaCompra& linha, const QString& precoId, BasePreco base, QString* erro)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!executarSQL(q, kColunasCandidatos +
                         QStringLiteral(" FROM \"itensprecos\" p JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" WHERE p.\"id\" = ?"),
                     {precoId}, erro))
        return false;
    // The inner join also lands here when the price exists but its item does not.
    if (!q.next()) {
        definirErro(erro, QStringLiteral("O preço escolhido não foi encontrado."));
        return false;
    }
    aplicarCandidato(linha, lerCandidato(q), base);
    return true;
}

// Example: 2 boxes at 60 (compravunitario and compracunitario), factor 12, incidences of 10% and
// 0.50, margin 0.3. qVenda is 24, convUnitario 5 and custo 5 * 1.1 + 0.50 = 6.00. The price is
// 7.80 on Custo and 6.50 on Compra; at 7.80 the line totals 187.20.
void recalcularLinha(LinhaCompra& l, double margem, BasePreco base)
{
    const double f = l.numero("conversaofator");
    // Without a factor nothing can be divided, so the line keeps its former values, which may be
    // out of date; validarLinhasCompra refuses such a line.
    if (f == 0) return;
    const double qCompra = l.numero("compraquantidade");
    const double qVenda = arredondarQuantidade(qCompra * f);
    l.definir("vendaquantidade", qVenda);
    const double convUnitario = floatLimitarCasas(9, l.numero("compravunitario") / f);
    l.definir("conversaovunitario", convUnitario);
    l.definir("conversaovtotal", floatLimitarCasas(9, l.numero("compravtotal") / f));
    // Spreads an amount of the whole line over its sale units: 24.00 on 2 boxes with a factor of
    // 12 is 24 / 2 / 12 = 1.00. A purchase quantity of 0 gives 0 instead of a division by zero.
    auto porUnidade = [&](const char* coluna) {
        return qCompra != 0 ? floatLimitarCasas(9, l.numero(QLatin1String(coluna)) / qCompra / f) : 0.0;
    };
    l.definir("vendavimpostos", porUnidade("compravimpostos"));
    l.definir("vendavacrescimos", porUnidade("compravacrescimos"));
    l.definir("vendavdescontos", porUnidade("compravdescontos"));
    // The percentage acts on the converted unit cost and the fixed amount is added afterwards, so
    // the fixed amount is not itself raised by the percentage.
    const double custo = floatLimitarCasas(
        9, l.numero("compracunitario") / f * (l.numero("vendapincidencia") / 100 + 1) + l.numero("vendavincidencia"));
    l.definir("vendacunitario", custo);
    l.definir("vendactotal", floatLimitarCasas(9, qVenda * custo));
    double preco = 0;
    switch (base) {
    case BasePreco::Custo: preco = arredondarDinheiro(custo * margem + custo); break;
    case BasePreco::Compra: preco = arredondarDinheiro(convUnitario * margem + convUnitario); break;
    // Takes the registered price that the link stored in vendavatual; margin and cost play no
    // part.
    case BasePreco::Manter: preco = l.numero("vendavatual"); break;
    }
    // Replaces a price entered through definirPrecoVenda unless the result is the same, so a typed
    // price has to be set after the last recalculation.
    l.definir("vendavunitario", preco);
    l.definir("vendavtotal", arredondarDinheiro(qVenda * preco));
}

// Adds to the percentage already there instead of replacing it: 5 and then 3 make 8, and a
// negative number takes some back. Unreadable text returns false and changes nothing. Cost and
// price change only with the next recalcularLinha.
bool somarIncidencia(LinhaCompra& linha, const QString& digitado)
{
    bool ok = false;
    const double v = localeBR().toDouble(digitado.trimmed(), &ok);
    if (!ok) return false;
    linha.definir("vendapincidencia", linha.numero("vendapincidencia") + v);
    return true;
}

// Stores the price as given and rounds just the total, using the current vendaquantidade; a later
// change of quantity or factor needs the total worked out again.
void definirPrecoVenda(LinhaCompra& linha, double preco)
{
    linha.definir("vendavunitario", preco);
    linha.definir("vendavtotal", arredondarDinheiro(linha.numero("vendaquantidade") * preco));
}

void aplicarIncidenciasDaPrimeira(QList<LinhaCompra>& linhas, double margem, BasePreco base)
{
    if (linhas.isEmpty()) return;
    // Both values are copied before the loop, which rewrites the first line too. The other lines
    // lose their own incidences; one whose factor is 0 receives the values but is not
    // recalculated.
    const QVariant fixa = linhas.first().valor("vendavincidencia");
    const QVariant percentual = linhas.first().valor("vendapincidencia");
    for (LinhaCompra& l : linhas) {
        l.definir("vendavincidencia", fixa);
        l.definir("vendapincidencia", percentual);
        recalcularLinha(l, margem, base);
    }
}

// Fills gaps only: a factor other than 0 and a unit already present are kept. Nothing is
// recalculated, so the sale columns of a line that gets a factor here still have to be derived.
void aplicarUnidadeCompra(QList<LinhaCompra>& linhas)
{
    for (LinhaCompra& l : linhas) {
        if (l.numero("conversaofator") == 0) l.definir("conversaofator", 1.0);
        if (l.vazio("vendaunidade")) l.definir("vendaunidade", l.texto("compraunidade"));
    }
}

// Unlike aplicarUnidadeCompra, this overwrites factors already set, linked lines included: one
// purchase unit becomes one sale unit.
void redefinirConversao(QList<LinhaCompra>& linhas, double margem, BasePreco base)
{
    for (LinhaCompra& l : linhas) {
        l.definir("conversaofator", 1.0);
        recalcularLinha(l, margem, base);
    }
}

// Marks lines without a price so that they pass the link test of validarLinhasCompra. Lines that
// have one are skipped, and a mark they already carry is not removed.
void marcarNaoVinculados(QList<LinhaCompra>& linhas)
{
    for (LinhaCompra& l : linhas)
        if (l.vazio("precoid")) l.definir("cadastrar", 1);
}

// Stops at the first line with a problem and gives its index, so the caller can lead the user to
// it. Within a line the order is unit, factor, link and then price.
ValidacaoCompra validarLinhasCompra(const QList<LinhaCompra>& linhas)
{
    ValidacaoCompra v;
    for (int i = 0; i < linhas.size(); ++i) {
        const LinhaCompra& l = linhas.at(i);
        QString mensagem;
        if (l.texto("vendaunidade").trimmed().isEmpty())
            mensagem = QStringLiteral("Você deve informar a unidade de venda de cada produto.");
        else if (l.numero("conversaofator") == 0)
            mensagem = QStringLiteral("O fator de conversão do produto não pode ser zero.");
        else if (l.vazio("precoid") && l.valor("cadastrar").toInt() != 1)
            mensagem = QStringLiteral("Você deve vincular um produto ou escolher a opção \"Cadastrar\" para os produtos "
                                      "ainda não vinculados no Sistema.");
        if (!mensagem.isEmpty()) {
            v = {false, i, mensagem, QStringLiteral("Erro de validação no produto: ") + l.texto("descricao")};
            return v;
        }
        // Written as a negation so that a NaN price is refused along with zero and negative ones:
        // a comparison with NaN is false.
        if (!(l.numero("vendavunitario") > 0)) {
            v = {false, i, QStringLiteral("Você informar o preço de venda de cada produto!"), {}};
            return v;
        }
    }
    return v;
}

// Adds without rounding, and gives 0 for an empty list; rounding to cents is left to
// textoSomaDasLinhas.
double somaDasLinhas(const QList<LinhaCompra>& linhas, const QString& coluna)
{
    double soma = 0;
    for (const LinhaCompra& l : linhas) soma += l.numero(coluna);
    return soma;
}

QString textoSomaDasLinhas(double soma)
{
    QLocale l = localeBR();
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    // Rounded to cents first, then written with the fewest digits that express the value: 1234.50
    // loses its last zero, and a whole amount shows no decimals.
    return l.toString(std::round(soma * 100) / 100, 'f', QLocale::FloatingPointShortest);
}

// An empty list can mean no matching category or a failed query; the two are told apart by erro.
// The four types are fixed in the statement's values, so a new one needs another marker as well.
QList<QPair<QString, QString>> categoriasPrecificacao(const QSqlDatabase& db, const QString& empresaId, QString* erro)
{
    QList<QPair<QString, QString>> r;
    QSqlQuery q(db);
    if (!executarSQL(q,
                     QStringLiteral("SELECT \"id\", \"nome\" FROM \"categorias\" WHERE \"status\" = ? AND \"empresaid\" = ? "
                                    "AND \"tipo\" IN (?, ?, ?, ?) ORDER BY \"ordem\", \"nome\""),
                     {1, empresaId, QStringLiteral("produtos"), QStringLiteral("complementos"), QStringLiteral("insumos"),
                      QStringLiteral("itenspatrimoniais")},
                     erro))
        return r;
    while (q.next()) r.append({q.value(0).toString(), q.value(1).toString()});
    return r;
}

// The address can be replaced in the local settings file, under the section and key named here;
// the literal is passed along as the default.
QString enderecoConsultaNFeOnline()
{
    return lerINIString(QStringLiteral("ImportarXML"), QStringLiteral("EnderecoConsultaOnline"), kArquivoConfigLocal,
                        QStringLiteral("https://www.nfe.fazenda.gov.br/portal/consultaRecaptcha.aspx?tipoConsulta=resumo"
                                       "&tipoConteudo=7PhJ+gAVw2g="));
}
