/*
 * Imports people with addresses, or items with price and stock count, from tab-separated text
 * pasted out of a spreadsheet. Each importer checks the user's right, splits the text into lines,
 * turns down lines with the wrong number of columns and writes each remaining one in its own
 * transaction, so lines already stored stay when a later one fails. The header lists serve both
 * the blank model sheet and the column counts, so sheet and reader must change together. Warnings
 * and successes gather in a ResultadoColagem: a database error ends the people import, while the
 * item import notes it and moves on to the next line.
 */
#include "sync/importacoes/funcaoImportarColadas.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/conexao/tiposColuna.h"
#include "core/data/funcaoTamanhoColunas.h"
#include "core/reports/funcaoExportarRelatorio.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/codigos/funcaoMD5.h"
#include "core/text/funcaoSoNumeros.h"
#include "core/text/codigos/funcaoUUID.h"
#include "registers/direitosCadastros.h"
#include "registers/itens/funcaoItens.h"
#include "registers/estoque/funcaoMovimentarEstoque.h"
#include "registers/pessoas/funcaoPessoas.h"

#include <QDate>
#include <QSqlQuery>

namespace {
const QString kPessoas = QStringLiteral("pessoas");
const QString kEnderecos = QStringLiteral("enderecos");

// The pasted text's lines: a spreadsheet copies CR LF.
QStringList linhasColadas(const QString& texto)
{
    // A line break at the very end yields one more, empty line, which then fails the importers'
    // column count and is reported like any other short line.
    QString t = texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t.split(QLatin1Char('\n'));
}

// A row of the main database read by one statement; empty map when there is none.
bool lerPrimeira(const QSqlDatabase& db, const QString& sql, const QVariantList& valores, QVariantMap* linha,
                 QString* erro)
{
    // Cleared first, so a map used for several lookups, as achada is in gravarItemColado, holds
    // nothing from the one before.
    linha->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // False stands for a failed statement only. Finding no row returns true with an empty map, so
    // callers check the result and then isEmpty().
    if (!executarSQL(q, sql, valores, erro)) return false;
    if (!q.next()) return true;
    const QStringList nomes = camposDaConsulta(q);
    // Keys are lower-cased, so callers ask for "id" or "nome" whatever case the driver reports.
    for (int i = 0; i < nomes.size(); ++i) linha->insert(nomes.at(i).toLower(), q.value(i));
    return true;
}

// How a cell is cleaned before it is stored. Data is only trimmed by converter and parsed later,
// and Nenhuma is left as typed apart from the trimming and the cut.
enum class Conversao { Digitos, Maiusculas, Minusculas, Nenhuma, Data };
// One column of the people sheet: its heading, where its value goes and how it is prepared.
struct ColunaPessoa
{
    const char* cabecalho;
    const char* tabela; // empty: not imported
    const char* coluna;
    Conversao conversao;
    // Longest text kept, in characters; 0 means no cut.
    int limite;
};

// The position in this array is the position of the column in the pasted line, and the headings of
// the model sheet come from it too. Inserting, removing or moving an entry changes the layout the
// import accepts, so sheets filled in on the older layout would be refused or read into the wrong
// columns.
const ColunaPessoa kColunasPessoa[] = {
    {"CPF/CNPJ", "pessoas", "docfin", Conversao::Digitos, 19},
    {"Nome", "pessoas", "nome", Conversao::Maiusculas, 100},
    {"Apelido/Nome Fantasia", "pessoas", "apelido", Conversao::Maiusculas, 100},
    {"RG/IE", "pessoas", "docid", Conversao::Maiusculas, 25},
    {"Dt. Nascimento", "pessoas", "nascimento", Conversao::Data, 0},
    {"Telefone 1", "pessoas", "fone1", Conversao::Digitos, 50},
    {"Telefone 2", "pessoas", "fone2", Conversao::Digitos, 50},
    {"Telefone 3", "pessoas", "fone3", Conversao::Digitos, 50},
    {"E-mail", "pessoas", "email", Conversao::Minusculas, 100},
    {"Sexo", "pessoas", "sexo", Conversao::Maiusculas, 15},
    {"Estado Civil", "pessoas", "estadocivil", Conversao::Maiusculas, 25},
    {"Nome da Mãe", "pessoas", "nomedamae", Conversao::Maiusculas, 100},
    {"Nome do Pai", "pessoas", "nomedopai", Conversao::Maiusculas, 100},
    {"Nome do Cônjuge", "pessoas", "nomedoconjuge", Conversao::Maiusculas, 100},
    {"Nacionalidade", "pessoas", "nacionalidade", Conversao::Maiusculas, 100},
    {"Naturalidade", "pessoas", "naturalidade", Conversao::Maiusculas, 100},
    // The password column stays in the layout so that spreadsheets keep their shape, but its
    // value is never stored.
    {"Senha", "", "senha", Conversao::Nenhuma, 50},
    {"Código", "pessoas", "codigo", Conversao::Maiusculas, 50},
    {"Logradouro", "enderecos", "logradouro", Conversao::Maiusculas, 100},
    {"Número", "enderecos", "numero", Conversao::Maiusculas, 15},
    {"Complemento", "enderecos", "complemento", Conversao::Maiusculas, 25},
    {"Bairro", "enderecos", "bairro", Conversao::Maiusculas, 100},
    {"CEP", "enderecos", "cep", Conversao::Digitos, 11},
    {"País", "enderecos", "pais", Conversao::Maiusculas, 50},
    {"UF", "enderecos", "uf", Conversao::Maiusculas, 2},
    {"Município", "enderecos", "municipio", Conversao::Maiusculas, 100},
};
// Taken from the array, so the column check follows any change to it.
constexpr int kTotalColunasPessoa = static_cast<int>(std::size(kColunasPessoa));

// Trims, converts and only then cuts, so punctuation dropped from a number does not use up the
// limit: "123.456.789-09" is 14 characters as typed but 11 once reduced to digits.
QString converter(const QString& bruto, Conversao c, int limite)
{
    QString v = bruto.trimmed();
    switch (c) {
    case Conversao::Digitos: v = soNumeros(v); break;
    // Upper-cased by the locale, accents included: " são paulo " is stored as "SÃO PAULO".
    case Conversao::Maiusculas: v = localeBR().toUpper(v); break;
    case Conversao::Minusculas: v = localeBR().toLower(v); break;
    case Conversao::Nenhuma:
    case Conversao::Data: break;
    }
    return limite > 0 ? v.left(limite) : v;
}

QDate lerDataCurta(const QString& texto)
{
    // The locale's own short format is tried first and the fixed day/month/year pattern second.
    // When neither fits, the returned date is invalid and the caller must test it.
    QDate d = localeBR().toDate(texto, QLocale::ShortFormat);
    if (!d.isValid()) d = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
    return d;
}
}

const QStringList& cabecalhoPessoasEnderecos()
{
    // Built on the first call and kept, so the returned reference stays valid for the rest of the
    // program.
    static const QStringList c = [] {
        QStringList r;
        for (const ColunaPessoa& col : kColunasPessoa) r << QString::fromUtf8(col.cabecalho);
        return r;
    }();
    return c;
}

// Headings of the item sheet. gravarItemColado reads its cells by fixed index, such as 0 for the
// ID, 4 for the name, 9 and 10 for the prices and 19 for the stock, so moving a heading here means
// changing those indexes as well.
const QStringList& cabecalhoItensCompleto()
{
    static const QStringList c{"ID",          "Categoria",          "Tipo",          "Cód. De Barras",  "Nome do Item",
                               "Descrição",   "Fabricante",         "Unidade",       "Comissão",        "Preço de Compra",
                               "Preço de Venda", "NCM",             "CEST",          "Um. De Compra",   "Fator de Conversão",
                               "Cód. Barras", "ICMS Origem",        "CSOSN",         "CST",             "Estoque Atual"};
    return c;
}

// Joined by tabs, the separator the importers split on.
QString textoCabecalho(const QStringList& cabecalho) { return cabecalho.join(QLatin1Char('\t')); }

bool gravarPlanilhaModelo(const QString& caminho, const QStringList& cabecalho, QString* erro)
{
    // The writer may be unset, so it is tested before being called. On this path erro may be null.
    if (!gravadorPlanilhaRelatorio()) {
        if (erro) *erro = QStringLiteral("Não há um gravador de planilhas disponível.");
        return false;
    }
    // The model sheet holds a single row, the headings.
    return gravadorPlanilhaRelatorio()(caminho, QStringLiteral("Planilha1"), QList<QStringList>{cabecalho}, erro);
}

// Imports one person and one address per line. A line with bad content is warned about and
// skipped, but a database error ends the run with erro set and concluido false; the lines before
// it are already stored and remain listed in sucessos.
ResultadoColagem importarPessoasEnderecos(const QString& texto, bool substituir)
{
    ResultadoColagem r;
    if (texto.trimmed().isEmpty()) {
        r.erro = QStringLiteral("Antes de começar cole os dados no espaço acima!");
        return r;
    }
    if (!verificarPermissao(Permissao::CadastrarPessoas, true)) {
        r.erro = QStringLiteral("Você não tem permissão para cadastrar pessoas.");
        return r;
    }
    QSqlDatabase db = formBanco().Banco();
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    DireitosCadastros direitos;
    const QStringList linhas = linhasColadas(texto);
    // Counted from 1, so the numbers in the warnings match the pasted lines.
    for (int n = 1; n <= linhas.size(); ++n) {
        const QStringList partes = linhas.at(n - 1).split(QLatin1Char('\t'));
        // Lines with too many columns are turned down as well, since a stray tab would shift the
        // values into the wrong fields.
        if (partes.size() != kTotalColunasPessoa) {
            r.avisos << QStringLiteral("Linha #%1 inválida colunas insuficientes...").arg(n);
            continue;
        }
        QVariantMap pessoa, endereco;
        QString nascimento;
        for (int i = 0; i < kTotalColunasPessoa; ++i) {
            const ColunaPessoa& c = kColunasPessoa[i];
            const QString v = converter(partes.at(i), c.conversao, c.limite);
            // Kept aside as text, so that a blank or unreadable date is not written over the one a
            // replaced person already has.
            if (c.conversao == Conversao::Data) nascimento = v;
            else if (QLatin1String(c.tabela) == QLatin1String("pessoas")) pessoa.insert(QLatin1String(c.coluna), v);
            else if (QLatin1String(c.tabela) == QLatin1String("enderecos")) endereco.insert(QLatin1String(c.coluna), v);
        }
        const QString nome = pessoa.value("nome").toString();
        const QString doc = pessoa.value("docfin").toString();
        // The name is upper-cased by now, so the test for "NOME" is what skips a heading row
        // pasted along with the data. Names of one or two characters are turned down too.
        if (nome.isEmpty() || nome == QLatin1String("NOME") || nome.size() <= 2) {
            r.avisos << QStringLiteral("Linha #%1 nome (%2) inválido ou vazio...").arg(n).arg(nome);
            continue;
        }
        // The document identifies the person, or the name when there is none. The new id is
        // derived from it, so pasting the same person again leads to the same id.
        const QString chave = doc.isEmpty() ? nome : doc;
        const QString idNovo = gerarMD5(chave, 1);
        QVariantMap achada;
        QString erro;
        // Matches on the document or name, or on the derived id, which still finds a person
        // imported earlier whose document or name was changed since. Only status 1 counts here.
        const QString sql = doc.isEmpty()
                                ? QStringLiteral("SELECT FIRST 1 \"id\", \"nome\", \"docfin\" FROM \"pessoas\" WHERE "
                                                 "\"status\" = 1 AND (\"nome\" = ? OR \"id\" = ?)")
                                : QStringLiteral("SELECT FIRST 1 \"id\", \"nome\", \"docfin\" FROM \"pessoas\" WHERE "
                                                 "\"status\" = 1 AND (\"docfin\" = ? OR \"id\" = ?)");
        if (!lerPrimeira(db, sql, {chave, idNovo}, &achada, &erro)) {
            r.erro = erro;
            return r;
        }
        if (!achada.isEmpty() && !substituir) {
            r.avisos << QStringLiteral("Pessoa #%1 / %2 (%3 / %4) já existe!")
                            .arg(nome, achada.value("nome").toString(), doc, achada.value("docfin").toString());
            continue;
        }
        // A person found by document or name may have an id of another origin; that id is kept, so
        // the row is replaced and not doubled.
        const QString id = achada.isEmpty() ? idNovo : achada.value("id").toString();
        if (!achada.isEmpty()) {
            // Replacing has a right of its own, asked for each person. A refusal skips this line
            // only.
            if (const QString recusa = direitos.recusaPessoa(id); !recusa.isEmpty()) {
                r.avisos << QStringLiteral("Linha #%1 pessoa %2 não foi substituída: %3").arg(n).arg(nome, recusa);
                continue;
            }
        } else {
            // Not active: a row under the same id is an inactive person, which this import
            // does not bring back.
            QVariantMap inativa;
            // Without this check the write below would reach the inactive person's row, because
            // both use the same id.
            if (!lerPrimeira(db, QStringLiteral("SELECT \"nome\", \"status\" FROM \"pessoas\" WHERE \"id\" = ?"), {id},
                             &inativa, &erro)) {
                r.erro = erro;
                return r;
            }
            if (!inativa.isEmpty()) {
                r.avisos << QStringLiteral("Linha #%1 pessoa %2 (%3) já está cadastrada como inativa: reative o cadastro "
                                           "antes de importar.")
                                .arg(n)
                                .arg(inativa.value("nome").toString(), chave);
                continue;
            }
        }
        // What the sheet does not carry is set for a new person only: a replaced one keeps its
        // company, category, credit limit, note, salary and the rest.
        if (achada.isEmpty()) {
            pessoa.insert("empresaid", empresa);
            pessoa.insert("categoriaid", QString());
            pessoa.insert("limite", 0);
            pessoa.insert("tipodecasa", QString());
            pessoa.insert("profissao", QString());
            pessoa.insert("empresa", QString());
            pessoa.insert("obs", QString());
            pessoa.insert("salario", 0);
            pessoa.insert("status", 1);
            pessoa.insert("indiedest", 9);
        }
        if (!nascimento.isEmpty()) {
            const QDate d = lerDataCurta(nascimento);
            // An unreadable date costs only the date: the warning is given and the rest of the
            // line is still stored.
            if (d.isValid()) pessoa.insert("nascimento", d);
            else r.avisos << QStringLiteral("Linha #%1 Data de Nascimento Inválida!").arg(n);
        }
        // The address is stored under the person's id, so each imported person has one address row
        // of this kind and a replacement lands on it again.
        endereco.insert("origemid", id);
        endereco.insert("origemtabela", kPessoas);
        endereco.insert("nome", QStringLiteral("PRINCIPAL"));
        endereco.insert("status", 1);
        // Person and address go in together, so a failed address does not leave a person without
        // one.
        const bool ok = Transacao{.tentativas = 1}.executar(db, [&](QSqlDatabase& t, QString* motivo) {
            return gravarLinha(t, kPessoas, id, pessoa, motivo) && gravarLinha(t, kEnderecos, id, endereco, motivo);
        }, &erro);
        if (!ok) {
            r.erro = erro;
            return r;
        }
        r.sucessos << QStringLiteral("Pessoa: %1 (%2) importado com sucesso!").arg(nome, doc);
    }
    // Says that the text was read to its end, not that every line was stored; the skipped ones are
    // in avisos.
    r.concluido = true;
    return r;
}

// Turns the type cell into its number, from a word or from the number itself: "Serviço" gives 4,
// "3" stays 3, and text that is neither gives 0. The later tests override the earlier ones, so
// "Complemento de produto" first becomes 0 and ends as 1. Changing their order changes the result
// for such texts.
int tipoItemColado(const QString& texto)
{
    const QString t = texto.toLower();
    QString r = texto;
    if (t.contains(QLatin1String("produto"))) r = QStringLiteral("0");
    if (t.contains(QLatin1String("complemento"))) r = QStringLiteral("1");
    // Cut before the ç, so "serviço" and "servico" both match.
    if (t.contains(QLatin1String("servi"))) r = QStringLiteral("4");
    if (t.contains(QLatin1String("insumo"))) r = QStringLiteral("3");
    if (t.contains(QLatin1String("patrim"))) r = QStringLiteral("5");
    bool ok = false;
    const int v = r.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Reads an amount typed with a decimal dot or comma, with or without the currency sign: "R$ 12.50"
// becomes "12,50" and then 12.5. On failure, an empty text included, *valor is left untouched, so
// the result must be checked first.
bool lerDinheiroColado(const QString& texto, double* valor)
{
    QString t = texto;
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    t.remove(QLatin1Char('R'));
    t.remove(QLatin1Char('$'));
    bool ok = false;
    const double v = localeBR().toDouble(t.trimmed(), &ok);
    if (ok) *valor = v;
    return ok;
}

namespace {
// Same reading as lerDinheiroColado but without removing a currency sign, so "R$ 2" is not
// accepted as a factor. *valor is likewise left alone on failure.
bool lerFatorColado(const QString& texto, double* valor)
{
    QString t = texto;
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    bool ok = false;
    const double v = localeBR().toDouble(t.trimmed(), &ok);
    if (ok) *valor = v;
    return ok;
}

// Unlike the two readers above, it leaves dots as they are for the locale to interpret, and it
// sets *valor to 0 on failure, so a caller may ignore the returned result.
bool lerQuantidadeColada(const QString& texto, double* valor)
{
    bool ok = false;
    const double v = localeBR().toDouble(texto.trimmed(), &ok);
    *valor = ok ? v : 0;
    return ok;
}

// One item line, inside its transaction. False with the database's reason or the right refused;
// *existente when the item was there and is not to be replaced (the category written stays).
// Replacing a stored item needs "Editar Itens"; its count "Alterar Estoque", without which the
// item is written uncounted and the line says so.
bool gravarItemColado(QSqlDatabase& db, const QStringList& c, bool substituir, int n, ResultadoColagem& r,
                      DireitosCadastros& direitos, bool* existente, QString* motivo)
{
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    const QString imovel = lerSessao(&TSessaoGlobal::imovelId);
    // A cell holding just "0" counts as blank. The index is not checked here: the caller has made
    // sure that the line has all its columns.
    auto zeroVazio = [&](int i) {
        const QString v = c.at(i).trimmed();
        return v == QLatin1String("0") ? QString() : v;
    };
    const QString idInformado = zeroVazio(0);
    const QString categoriaNome = localeBR().toUpper(zeroVazio(1));
    const int tipo = tipoItemColado(c.at(2).trimmed());
    const QString tipoCategoria = tipoCategoriaDoItem(tipo);
    const QString nome = localeBR().toUpper(zeroVazio(4));

    QVariantMap achada;
    // A category is told apart by name and type together, so the same name under another type does
    // not match and a new category is created.
    if (!lerPrimeira(db,
                     QStringLiteral("SELECT FIRST 1 \"id\" FROM \"categorias\" WHERE \"status\" = 1 AND \"nome\" = ? "
                                    "AND \"tipo\" = ?"),
                     {categoriaNome, tipoCategoria}, &achada, motivo))
        return false;
    QString categoriaId = achada.value("id").toString();
    if (categoriaId.isEmpty()) {
        // Created in the line's own transaction, so its id can be used by the item written below.
        categoriaId = inserirLinha(db, QStringLiteral("categorias"),
                                   {{"empresaid", empresa},
                                    {"tipo", tipoCategoria},
                                    {"nome", categoriaNome},
                                    {"status", 1},
                                    {"obs", QString()},
                                    {"meionome", QString()},
                                    {"descricao", QString()},
                                    {"meiominimo", 0},
                                    {"meiomaximo", 0},
                                    {"ordem", 0},
                                    {"online", 1}},
                                   motivo);
        if (categoriaId.isEmpty()) return false;
    }

    // An ID from the sheet is looked up through its hash and in any status; without one, the
    // upper-cased name is searched among items of status 1. The same hash becomes the id of a new
    // item further down, which is how a second paste of that ID finds it.
    if (!idInformado.isEmpty()) {
        if (!lerPrimeira(db, QStringLiteral("SELECT \"id\" FROM \"itens\" WHERE \"id\" = ?"), {gerarMD5(idInformado, 1)},
                         &achada, motivo))
            return false;
    } else if (!lerPrimeira(db, QStringLiteral("SELECT FIRST 1 \"id\" FROM \"itens\" WHERE \"status\" = 1 AND \"nome\" = ?"),
                            {nome}, &achada, motivo)) {
        return false;
    }
    // Returns true, since this is no failure; the caller tells it from a stored item by
    // *existente.
    if (!achada.isEmpty() && !substituir) {
        *existente = true;
        return true;
    }
    // The right asked for depends on the lookup: replacing when the item was found, creating when
    // it was not.
    if (const QString recusa = direitos.recusaItem(!achada.isEmpty()); !recusa.isEmpty()) {
        *motivo = recusa;
        return false;
    }
    const QString itemId = !achada.isEmpty() ? achada.value("id").toString()
                           : idInformado.isEmpty() ? novoId()
                                                   : gerarMD5(idInformado, 1);
    QVariantMap item{{"empresaid", empresa},
                     {"tipo", tipo},
                     {"barras", zeroVazio(3)},
                     {"nome", nome},
                     {"descricao", c.at(5).trimmed()},
                     {"fabricante", localeBR().toUpper(zeroVazio(6))},
                     {"categoriaid", categoriaId},
                     {"unidade", localeBR().toUpper(zeroVazio(7))},
                     {"imovelid", imovel},
                     {"online", 1},
                     {"status", 1}};
    // A blank commission is left out of the row and not sent as 0. An unreadable one is left out
    // as well, with a warning, and the line goes on.
    if (const QString comissao = c.at(8).trimmed(); !comissao.isEmpty()) {
        double v = 0;
        if (lerDinheiroColado(comissao, &v)) item.insert("comissao", v);
        else r.avisos << QStringLiteral("Comissão: %1 não é válido!!!").arg(comissao);
    }
    // A number its column cannot keep is told by the sheet's own column, before anything of
    // the line is written.
    {
        // These values serve the column check only; the price and the count are parsed again when
        // their rows are built. A cell that cannot be read goes in as an empty QVariant.
        double compra = 0, venda = 0, fator = 0, estoque = 0;
        const struct
        {
            const char* tabela;
            const char* coluna;
            int indice;
            QVariant valor;
        } numeros[] = {
            {"itens", "comissao", 8, item.value("comissao")},
            {"itensprecos", "compra", 9, lerDinheiroColado(c.at(9).trimmed(), &compra) ? QVariant(compra) : QVariant()},
            {"itensprecos", "venda", 10, lerDinheiroColado(c.at(10).trimmed(), &venda) ? QVariant(venda) : QVariant()},
            {"itensprecos", "compraconversao", 14, lerFatorColado(zeroVazio(14), &fator) ? QVariant(fator) : QVariant()},
            {"estoques", "quantidade", 19, lerQuantidadeColada(c.at(19), &estoque) ? QVariant(estoque) : QVariant()},
        };
        // The first problem found ends the line, and its message carries the sheet's heading taken
        // from the index.
        for (const auto& n : numeros)
            if (const QString p = problemaValorColuna(QString::fromLatin1(n.tabela), QString::fromLatin1(n.coluna), n.valor,
                                                      cabecalhoItensCompleto().at(n.indice));
                !p.isEmpty()) {
                *motivo = p;
                return false;
            }
    }
    if (!gravarLinha(db, QStringLiteral("itens"), itemId, item, motivo)) return false;

    // The price is stored under the item's own id, so a second import of the item reaches the same
    // price row.
    QVariantMap preco{{"itemid", itemId},
                      {"nome", QString()},
                      {"status", 1},
                      {"ncm", zeroVazio(11)},
                      {"cest", zeroVazio(12)},
                      {"compraunidade", zeroVazio(13)},
                      {"comprabarras", zeroVazio(15)},
                      {"icmsorigem", c.at(16).trimmed()},
                      {"icmscsosn", zeroVazio(17)},
                      {"icmscst", c.at(18).trimmed()}};
    // Reused by the three reads below. Each insert depends on its own successful read, so a value
    // left from the cell before is not stored under the wrong column.
    double v = 0;
    if (lerDinheiroColado(c.at(9).trimmed(), &v)) preco.insert("compra", v);
    if (lerDinheiroColado(c.at(10).trimmed(), &v)) preco.insert("venda", v);
    if (lerFatorColado(zeroVazio(14), &v)) preco.insert("compraconversao", v);
    if (!gravarLinha(db, QStringLiteral("itensprecos"), itemId, preco, motivo)) return false;

    QVariantMap compra;
    // Read back and not taken from the sheet: when the cost cell was blank or unreadable, the
    // count must be valued at whatever cost the row holds.
    if (!lerPrimeira(db, QStringLiteral("SELECT \"compra\" FROM \"itensprecos\" WHERE \"id\" = ?"), {itemId}, &compra,
                     motivo))
        return false;
    const QString estoqueTexto = c.at(19).trimmed().isEmpty() ? QStringLiteral("0") : c.at(19).trimmed();
    // Without the right the item and price still stand, so this returns true. The warning is given
    // only when the sheet brought a count other than 0, as otherwise nothing was lost.
    if (!direitos.recusaContagem().isEmpty()) {
        double contada = 0;
        if (lerQuantidadeColada(estoqueTexto, &contada) && !quantidadeIgual(contada, 0))
            r.avisos << QStringLiteral("Linha %1: estoque não importado, falta a permissão \"Alterar Estoque\".").arg(n);
        return true;
    }
    MovimentoEstoque m;
    // Derived from the item's id, so importing the item again produces the same movement id and
    // not a new one each time.
    m.id = gerarMD5(QStringLiteral("contagem") + itemId, 1);
    m.empresaId = empresa;
    m.imovelId = imovel;
    m.precoId = itemId;
    m.operacao = kOperacaoContagem;
    // The result is ignored on purpose: an unreadable count leaves the quantity at 0.
    lerQuantidadeColada(estoqueTexto, &m.quantidade);
    m.valor = compra.value("compra").toDouble();
    m.descricao = QStringLiteral("Contagem Inicial de %1 em estoque.").arg(estoqueTexto);
    return gravarMovimentoEstoque(db, m, motivo);
}
}

// Imports one item per line, each in its own transaction. A failed line, database errors included,
// becomes a warning and the loop goes on, so erro is set only by the checks made before the first
// line.
ResultadoColagem importarItensCompleto(const QString& texto, bool substituir)
{
    ResultadoColagem r;
    if (texto.trimmed().isEmpty()) {
        r.erro = QStringLiteral("Antes de começar cole os dados no espaço acima!");
        return r;
    }
    if (!verificarPermissao(Permissao::CadastrarItens, true)) {
        r.erro = QStringLiteral("Você não tem permissão para cadastrar itens.");
        return r;
    }
    const int total = static_cast<int>(cabecalhoItensCompleto().size());
    DireitosCadastros direitos;
    const QStringList linhas = linhasColadas(texto);
    for (int n = 1; n <= linhas.size(); ++n) {
        const QStringList c = linhas.at(n - 1).split(QLatin1Char('\t'));
        // gravarItemColado reads cells up to index 19 without checking, so a line of any other
        // size must stop here.
        if (c.size() != total) {
            r.avisos << QStringLiteral("Linha %1 inválida. A linha deveria ser exatamente 20 colunas e tem %2")
                            .arg(n)
                            .arg(c.size());
            continue;
        }
        // Follows the same rule as zeroVazio, "0" read as blank, so the messages show the name as
        // it is stored.
        const QString nome = localeBR().toUpper(c.at(4).trimmed() == QLatin1String("0") ? QString() : c.at(4).trimmed());
        bool existente = false;
        QString erro;
        // Run once per line: a repeated run would add the line's warnings to r a second time, as
        // they are not part of what the transaction undoes.
        const bool ok = Transacao{.tentativas = 1}.executar(formBanco().Banco(), [&](QSqlDatabase& db, QString* motivo) {
            return gravarItemColado(db, c, substituir, n, r, direitos, &existente, motivo);
        }, &erro);
        // The order matters: existente means something only when the transaction succeeded, and an
        // item left as it was is reported as a warning, not a success.
        if (!ok) r.avisos << QStringLiteral("Linha %1 Erro: %2").arg(n).arg(erro);
        else if (existente) r.avisos << QStringLiteral("Item #%1 já existe...").arg(nome);
        else r.sucessos << QStringLiteral("Item #%1 cadastro com sucesso!").arg(nome);
    }
    // Set whenever the loop reaches the end, even if every line ended as a warning.
    r.concluido = true;
    return r;
}
