/*
 * Turns plain text lists into database rows and reads or writes the text files that hold them.
 * File bytes pass through encoding detection and decoding to become one QString, which the import
 * functions split into lines and, for the lists with several columns, at TABs. Rights are checked
 * before an import's first write, and the outcomes of the lines are gathered in a ResultadoLista
 * while a rejected line normally lets the run go on. Item lists go through one more stage: a
 * layout from a fixed table says which column holds what, validation must accept the whole text
 * under it, and only then are items and prices inserted.
 */
#include "sync/importacoes/funcaoImportarListas.h"

#include "core/access/funcaoPermissoes.h"
#include "registers/direitosCadastros.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/uBanco.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/funcaoSoNumeros.h"
#include "core/text/codigos/funcaoUUID.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "registers/itens/funcaoItens.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QSqlQuery>
#include <QStringDecoder>

namespace {
// The lines of a list as a memo holds them: a final line break opens no further line.
QStringList linhasDaLista(const QString& texto)
{
    QString t = texto;
    // The pair CR LF has to be replaced before the lone CR, otherwise one Windows line break would
    // become two and add an empty line. "A\r\nB\r\n" becomes "A\nB\n", splits into "A", "B" and
    // "", and loses the last entry. Just one trailing empty entry is removed, so "A\n\n" still
    // yields "A" and an empty line, and empty text yields no lines at all.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList l = t.split(QLatin1Char('\n'));
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    return l;
}
}

// Tries the byte order marks first, then strict UTF-8, and falls back to a single-byte encoding
// only when the bytes are not valid UTF-8. Plain ASCII and an empty file therefore report Utf8.
CodificacaoTexto detectarCodificacao(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) return CodificacaoTexto::Utf8ComBom;
    if (bytes.startsWith("\xFF\xFE")) return CodificacaoTexto::Utf16LE;
    if (bytes.startsWith("\xFE\xFF")) return CodificacaoTexto::Utf16BE;
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The decoder converts lazily: storing the result in a QString is what runs the conversion and
    // sets the error state read by hasError(). The text itself is not needed, but removing this
    // variable would make the test below meaningless.
    const QString decodificado = utf8.decode(bytes);
    if (!utf8.hasError()) return CodificacaoTexto::Utf8;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes 0x80 to 0x9F are control codes in Latin-1 but mostly printable in Windows-1252,
        // such as 0x80 for the euro sign, so one of them decides for Windows-1252. Without any,
        // both encodings read the bytes alike.
        if (b >= 0x80 && b <= 0x9F) return CodificacaoTexto::Windows1252;
    }
    return CodificacaoTexto::Latin1;
}

// The encoding must be the one detectarCodificacao found for these same bytes: the BOM cases drop
// the first three or two bytes without looking at them, so a wrong value would cut real text.
QString decodificarTexto(const QByteArray& bytes, CodificacaoTexto codificacao)
{
    switch (codificacao) {
    case CodificacaoTexto::Utf8ComBom: return QString::fromUtf8(bytes.mid(3));
    case CodificacaoTexto::Utf8: return QString::fromUtf8(bytes);
    case CodificacaoTexto::Utf16LE: {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return d.decode(bytes.mid(2));
    }
    case CodificacaoTexto::Utf16BE: {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return d.decode(bytes.mid(2));
    }
    case CodificacaoTexto::Windows1252: return deWindows1252(bytes);
    case CodificacaoTexto::Latin1: return QString::fromLatin1(bytes);
    }
    return {};
}

// Both texto and erro must point to a string, while codificacao may be null when the caller does
// not want to know the encoding. On failure only erro is written.
bool lerArquivoLista(const QString& caminho, QString* texto, QString* erro, CodificacaoTexto* codificacao)
{
    if (!QFileInfo::exists(caminho)) {
        *erro = QStringLiteral("Erro: O caminho: %1 não existe no seu computador!").arg(caminho);
        return false;
    }
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        *erro = QStringLiteral("Erro: caminho: %1 %2").arg(caminho, f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    const CodificacaoTexto c = detectarCodificacao(bytes);
    if (codificacao) *codificacao = c;
    *texto = decodificarTexto(bytes, c);
    return true;
}

bool salvarArquivoLista(const QString& caminho, const QString& texto, QString* erro)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // open or write leaves the previous file as it was. The text is saved as UTF-8 without a BOM,
    // which detectarCodificacao recognises again as Utf8.
    QSaveFile f(caminho);
    if (f.open(QIODevice::WriteOnly) && f.write(texto.toUtf8()) >= 0 && f.commit()) return true;
    *erro = QStringLiteral("Erro ao salvar: caminho: %1 %2").arg(caminho, f.errorString());
    return false;
}

// Inserts one person per non-blank line, using the same text as name and nickname. The outcome of
// a line, whether inserted, duplicate or failed, goes to sucessos in list order, so that list is a
// log and not a count of insertions.
ResultadoLista importarListaPessoas(const QString& texto, const QString& tabela)
{
    ResultadoLista r;
    const QStringList linhas = linhasDaLista(texto);
    if (texto.trimmed().isEmpty()) {
        r.erro = QStringLiteral("A lista está vazia, copie cole no espaço ao lado a lista de nomes.");
        return r;
    }
    // The only table the window offers; any other name is refused rather than put in SQL.
    if (tabela != QLatin1String("pessoas")) {
        r.erro = QStringLiteral("Escolha uma tabela para salvar a lista de nomes.");
        return r;
    }
    if (!verificarPermissao(Permissao::CadastrarPessoas, true)) {
        r.erro = QStringLiteral("Você não tem permissão para cadastrar pessoas.");
        return r;
    }
    QSqlDatabase db = formBanco().Banco();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const QString sql = QStringLiteral("SELECT \"nome\", \"apelido\" FROM \"pessoas\"");
    QString erro;
    if (!executarSQL(q, sql, {}, &erro)) {
        r.erro = comDetalheTecnico(erro, sql);
        return r;
    }
    // Names and nicknames are upper-cased in memory because the pasted names are too, which makes
    // the comparison ignore case. The query has no status filter, so inactive people also block a
    // name.
    QSet<QString> nomes, apelidos;
    while (q.next()) {
        nomes.insert(localeBR().toUpper(q.value(0).toString()));
        apelidos.insert(localeBR().toUpper(q.value(1).toString()));
    }
    q.finish();
    // The count shown includes blank lines, which the loop later skips. Declining returns with
    // erro empty and executado not set, which is how a caller can tell a cancelled run from a
    // refused one.
    if (!mensagens().confirmar(QStringLiteral("Tem certeza que deseja inserir %1 cadastros na tabela %2\r\r"
                                              "Certifique-se de que é uma lista válida!")
                                   .arg(linhas.size())
                                   .arg(tabela)))
        return r;
    r.executado = true;
    for (const QString& linha : linhas) {
        // The cut to 99 characters comes before the duplicate test, so two longer names that
        // differ only after that point count as the same person.
        const QString nome = localeBR().toUpper(linha.trimmed().left(99));
        if (nome.isEmpty()) continue;
        if (nomes.contains(nome)) {
            r.sucessos << QStringLiteral("Já existe um nome = %1").arg(nome);
            continue;
        }
        if (apelidos.contains(nome)) {
            r.sucessos << QStringLiteral("Já existe um apelido = %1").arg(nome);
            continue;
        }
        if (inserirLinha(db, QStringLiteral("pessoas"), {{"nome", nome}, {"apelido", nome}, {"status", 1}}, &erro)
                .isEmpty()) {
            r.sucessos << QStringLiteral("ERRO: #%1 %2").arg(nome, erro);
            continue;
        }
        // Adding the new name to both sets makes a repetition further down the list be reported as
        // existing, without another query. It happens only after a successful insert, so a name
        // that failed may be tried again.
        nomes.insert(nome);
        apelidos.insert(nome);
        r.sucessos << QStringLiteral("%1 foi inserido com sucesso!").arg(nome);
    }
    return r;
}

// Inserts one category per non-blank line for the logged company. The tipo text is used as
// received, both in the search and in the new row.
ResultadoLista cadastrarListaCategorias(const QString& texto, const QString& tipo)
{
    ResultadoLista r;
    if (!verificarPermissao(Permissao::CadastrarItens, true)) {
        r.erro = QStringLiteral("Você não tem permissão para cadastrar itens.");
        return r;
    }
    r.executado = true;
    QSqlDatabase db = formBanco().Banco();
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    for (const QString& linha : linhasDaLista(texto)) {
        const QString nome = localeBR().toUpper(linha.trimmed());
        if (nome.isEmpty()) continue;
        QSqlQuery q(db);
        QString erro;
        // A duplicate must match in company, name and type and be active, so the same name under
        // another type, or an inactive category, does not prevent the insert. Querying per line
        // also finds names inserted earlier in this same run.
        if (!executarSQL(q,
                         QStringLiteral("SELECT FIRST 1 \"id\" FROM \"categorias\" WHERE \"status\" = 1 AND \"empresaid\" = ? "
                                        "AND \"nome\" = ? AND \"tipo\" = ?"),
                         {empresa, nome, tipo}, &erro)) {
            r.avisos << QStringLiteral("Erro 142: ") + erro;
            continue;
        }
        if (q.next()) {
            r.avisos << QStringLiteral("Categoria #%1 já está cadastrada.").arg(nome);
            continue;
        }
        q.finish();
        if (inserirLinha(db, QStringLiteral("categorias"),
                         {{"empresaid", empresa},
                          {"tipo", tipo},
                          {"nome", nome},
                          {"status", 1},
                          {"obs", QString()},
                          {"meiominimo", 0},
                          {"meiomaximo", 0},
                          {"meionome", QString()},
                          {"descricao", QString()},
                          {"ordem", 0},
                          {"online", 1}},
                         &erro)
                .isEmpty()) {
            r.avisos << QStringLiteral("Erro 142: ") + erro;
            continue;
        }
        r.sucessos << QStringLiteral("Categoria #%1 inserida com sucesso!").arg(nome);
    }
    return r;
}

// Reads two columns per line, category then item, and points the stored item at the stored
// category. Neither is created here: a name that is not found gives a warning and the line changes
// nothing.
ResultadoLista associarListaCategorias(const QString& texto)
{
    ResultadoLista r;
    // It moves stored items to another category: the right to edit them.
    if (r.erro = DireitosCadastros().recusaItem(true); !r.erro.isEmpty()) return r;
    r.executado = true;
    QSqlDatabase db = formBanco().Banco();
    for (const QString& linha : linhasDaLista(texto)) {
        const QStringList c = linha.split(QLatin1Char('\t'));
        // value() yields an empty string for a column that is absent, so a line without a TAB, or
        // a blank one, ends in the warning below instead of an out-of-range access. Names are only
        // trimmed here, not upper-cased as cadastrarListaCategorias does before storing.
        const QString categoria = c.value(0).trimmed();
        const QString item = c.value(1).trimmed();
        if (item.isEmpty()) {
            r.avisos << QStringLiteral("Categoria #%1 sem item: cole 2 colunas, CATEGORIA e ITEM.").arg(categoria);
            continue;
        }
        QString erro;
        QSqlQuery qi(db), qc(db);
        // Only the item must be active. The category is searched by name alone, with no filter on
        // status, type or company.
        if (!executarSQL(qi, QStringLiteral("SELECT FIRST 1 \"id\" FROM \"itens\" WHERE \"status\" = 1 AND \"nome\" = ?"),
                         {item}, &erro) ||
            !executarSQL(qc, QStringLiteral("SELECT FIRST 1 \"id\" FROM \"categorias\" WHERE \"nome\" = ?"), {categoria},
                         &erro)) {
            mensagens().erro(QStringLiteral("Erro: ") + erro);
            continue;
        }
        if (!qi.next()) {
            r.avisos << QStringLiteral("Item #%1 não está cadastrado!").arg(item);
            continue;
        }
        if (!qc.next()) {
            r.avisos << QStringLiteral("Categoria #%1 não está cadastrado! Item #%2.").arg(categoria, item);
            continue;
        }
        const QString itemId = qi.value(0).toString(), categoriaId = qc.value(0).toString();
        // Both cursors are closed before the update; the ids were copied out first because the
        // queries no longer hold a row afterwards.
        qi.finish();
        qc.finish();
        if (!atualizarLinha(db, QStringLiteral("itens"), itemId, {{"categoriaid", categoriaId}}, &erro)) {
            mensagens().erro(QStringLiteral("Erro: ") + erro);
            continue;
        }
        r.sucessos << QStringLiteral("Item #%1 atualizado com a categoria #%2.").arg(item, categoria);
    }
    return r;
}

// The position in this list is the leiaute number the other functions receive, so inserting or
// reordering entries changes what a given number means.
const QList<LeiauteLista>& leiautesListaItens()
{
    // After the title come the number of TABs a line must have and the zero-based columns of name,
    // purchase price and sale price, where -1 means the list has no such column. In the fourth
    // entry 3, 1, 2, 3 means three TABs, name in column 1, purchase in 2 and sale in 3, leaving
    // column 0 for the barcode. The last text is the matching header, so its TABs must agree with
    // the count.
    static const QList<LeiauteLista> l{
        {"Somente Nome (Preços Zerados)", 0, 0, -1, -1, false, false, "NOME"},
        {"Nome e Preço de Venda", 1, 0, -1, 1, false, false, "NOME\tPREÇO DE VENDA"},
        {"Nome, Preço de Compra e Preço de Venda", 2, 0, 1, 2, false, false, "NOME\tPREÇO DE COMPRA\tPREÇO DE VENDA"},
        {"Código Barras, Nome, Preço de Compra, Preço de Venda", 3, 1, 2, 3, true, false,
         "CÓDIGO BARRAS\tNOME\tPREÇO DE COMPRA\tPREÇO DE VENDA"},
        {"Código de Barras, Nome, Preço de Compra, Preço de Venda,NCM,CEST,CSOSN", 6, 1, 2, 3, true, true,
         "CÓDIGO DE BARRAS\tNOME\tPREÇO DE COMPRA\tPREÇO DE VENDA\tNCM\tCEST\tCSOSN"},
    };
    return l;
}

// Removes currency letters, the dollar sign and spaces, and turns points into commas, so "R$
// 12.50" reaches the regional parser as "12,50". On failure valor keeps what it held, so callers
// start it at 0.
bool lerPrecoLista(const QString& texto, double* valor)
{
    QString t;
    for (const QChar c : texto) {
        if (c == u'R' || c == u'r' || c == u'S' || c == u's' || c == u'$' || c.isSpace()) continue;
        t += c == u'.' ? QChar(u',') : c;
    }
    bool ok = false;
    const double v = localeBR().toDouble(t, &ok);
    if (ok) *valor = v;
    return ok;
}

namespace {
// One pasted line split into fields. Prices stay as text so that validation can report an
// unreadable one and the import can convert it later.
struct ItemDaLista
{
    QString nome, barras, compra, venda, ncm, cest, csosn;
};

// Shared by validation and import so both see the same fields for the same line. The barcode is
// taken from column 0 and the fiscal codes from columns 4 to 6 whatever the layout's other
// columns, so a new layout using those flags must keep these positions.
ItemDaLista lerItemDaLista(const QString& linha, const LeiauteLista& l)
{
    const QStringList c = linha.split(QLatin1Char('\t'));
    ItemDaLista i;
    i.nome = c.value(l.colunaNome);
    // A layout without the price column supplies "0", which passes the price check and is stored
    // as zero. A column that exists but is empty stays empty and goes to the parser as such.
    i.compra = l.colunaCompra < 0 ? QStringLiteral("0") : c.value(l.colunaCompra);
    i.venda = l.colunaVenda < 0 ? QStringLiteral("0") : c.value(l.colunaVenda);
    if (l.barras) i.barras = c.value(0).trimmed();
    if (l.fiscal) {
        i.ncm = soNumeros(c.value(4));
        i.cest = soNumeros(c.value(5));
        i.csosn = soNumeros(c.value(6));
    }
    return i;
}
}

// Examines the whole text and reports what is wrong per line, numbered from 1, without touching
// the database. One bad line makes the list invalid, and importarListaItens then writes nothing.
ValidacaoLista validarListaItens(const QString& texto, int leiaute)
{
    ValidacaoLista v;
    if (leiaute < 0 || leiaute >= leiautesListaItens().size()) {
        v.avisos << QStringLiteral("Informe o tipo de tabulação da sua importação...");
        return v;
    }
    const LeiauteLista& l = leiautesListaItens().at(leiaute);
    v.avisos << QStringLiteral("Iniciando a validação...");
    const QStringList linhas = linhasDaLista(texto);
    // An empty text has no lines, so it is neither examined nor valid and gets no final verdict in
    // the warnings.
    v.examinada = !linhas.isEmpty();
    v.valida = v.examinada;
    for (int n = 1; n <= linhas.size(); ++n) {
        // Trimming also removes TABs at both ends, so a line whose first or last column is empty
        // counts fewer TABs than it was pasted with. "PIZZA\t10\t" has one TAB left and is
        // reported under the layout that expects two.
        const QString linha = linhas.at(n - 1).trimmed();
        const int tabs = static_cast<int>(linha.count(QLatin1Char('\t')));
        if (tabs != l.tabulacoes) {
            v.avisos << QStringLiteral("Erro na linha #%1 | %2 tabulações encontradas!").arg(n).arg(tabs);
            v.valida = false;
            // With the wrong number of columns the fields would be read from the wrong places, so
            // the price and name checks are skipped. A line with the right count can collect
            // several warnings.
            continue;
        }
        const ItemDaLista i = lerItemDaLista(linha, l);
        double preco = 0;
        if (!lerPrecoLista(i.compra, &preco)) {
            v.avisos << QStringLiteral("Erro no preço de compra do item da linha #%1").arg(n);
            v.valida = false;
        }
        if (!lerPrecoLista(i.venda, &preco)) {
            v.avisos << QStringLiteral("Erro no preço de venda do item da linha #%1").arg(n);
            v.valida = false;
        }
        if (i.nome.size() < 3) {
            v.avisos << QStringLiteral("Erro no nome do item da linha #%1 - Menos de 3 caracteres.").arg(n);
            v.valida = false;
        }
    }
    if (v.examinada)
        v.avisos << (v.valida ? QStringLiteral("Validação dos Dados... OK")
                              : QStringLiteral("Resultado Final: Foram encontrados erros na validação!"));
    return v;
}

// The order here is tied to the array in tipoItemDaLista: both must be changed together.
const QStringList& tiposListaItens()
{
    static const QStringList t{"PRODUTOS", "COMPLEMENTOS", "INSUMOS", "SERVIÇOS", "ITENS_PATRIMONIAIS"};
    return t;
}

// Matches the text exactly, including case and accents, and uses its position to pick the code:
// "SERVIÇOS" is at index 3, which gives kTipoItemServico. Any other text gives -1, which callers
// must test before using the result.
int tipoItemDaLista(const QString& texto)
{
    static const int tipos[] = {kTipoItemProduto, kTipoItemComplemento, kTipoItemInsumo, kTipoItemServico,
                                kTipoItemPatrimonial};
    const qsizetype i = tiposListaItens().indexOf(texto);
    return i < 0 ? -1 : tipos[i];
}

// Lists category names for a type, inactive ones included since status is not filtered. An unknown
// type and a failed query both give an empty list.
QStringList categoriasDoTipoLista(const QString& tipoTexto)
{
    const int tipo = tipoItemDaLista(tipoTexto);
    if (tipo < 0) return {};
    QSqlQuery q(formBanco().Banco());
    q.setForwardOnly(true);
    QStringList r;
    if (!executarSQL(q, QStringLiteral("SELECT \"nome\" FROM \"categorias\" WHERE \"tipo\" = ?"), {tipoCategoriaDoItem(tipo)}))
        return r;
    while (q.next()) r << q.value(0).toString();
    return r;
}

// Checks type, right and the full validation, in that order, before writing. After that each line
// stands alone: a duplicate or failed insert is reported and the next line is tried.
ResultadoLista importarListaItens(const QString& texto, int leiaute, const QString& tipoTexto,
                                  const QString& categoriaNome)
{
    ResultadoLista r;
    const int tipo = tipoItemDaLista(tipoTexto);
    if (tipo < 0) {
        r.erro = QStringLiteral("Informe o tipo de item que você está importando...");
        return r;
    }
    if (!verificarPermissao(Permissao::CadastrarItens, true)) {
        r.erro = QStringLiteral("Você não tem permissão para cadastrar itens.");
        return r;
    }
    // This also guards the layout number: an index outside the list comes back as not valid, so
    // the later at(leiaute) is reached only with a number in range.
    const ValidacaoLista v = validarListaItens(texto, leiaute);
    r.avisos = v.avisos;
    if (!v.valida) return r;
    r.executado = true;
    QSqlDatabase db = formBanco().Banco();
    QString erro;
    QString categoriaId;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // When the name is empty, is not found among active categories, or the query fails,
    // categoriaId stays empty and the items are inserted with that empty value.
    if (!categoriaNome.isEmpty()) {
        if (executarSQL(q, QStringLiteral("SELECT FIRST 1 \"id\" FROM \"categorias\" WHERE \"status\" = 1 AND \"nome\" = ?"),
                        {categoriaNome}, &erro) &&
            q.next())
            categoriaId = q.value(0).toString();
        q.finish();
    }
    // The names taken, read once: the list is checked against them and against its own lines.
    QSet<QString> nomes;
    if (!executarSQL(q, QStringLiteral("SELECT \"nome\" FROM \"itens\""), {}, &erro)) {
        r.avisos << QStringLiteral("Erro ao inserir item: ") + erro;
        return r;
    }
    while (q.next()) nomes.insert(q.value(0).toString());
    q.finish();
    const LeiauteLista& l = leiautesListaItens().at(leiaute);
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    for (const QString& linha : linhasDaLista(texto)) {
        const ItemDaLista i = lerItemDaLista(linha.trimmed(), l);
        const QString nome = localeBR().toUpper(i.nome.trimmed());
        // Validation measures the name before trimming, so one made of three spaces between TABs
        // passes there and is caught here. The break ends the run: later lines are not imported,
        // while items already inserted stay and the closing message is still added.
        if (nome.isEmpty()) {
            r.avisos << QStringLiteral("ERRO: Item com Nome em Vazio!");
            break;
        }
        double compra = 0, venda = 0;
        // The results are not tested because validation has already parsed these same texts
        // successfully.
        lerPrecoLista(i.compra, &compra);
        lerPrecoLista(i.venda, &venda);
        if (nomes.contains(nome)) {
            r.avisos << QStringLiteral("AVISO: O \"%1\" NÃO foi inserido, pois já existe outro item cadastrado com o "
                                       "mesmo nome!")
                            .arg(i.nome);
            continue;
        }
        // The id is created before the transaction because the price row needs it to refer to its
        // item.
        const QString itemId = novoId();
        // Item and price row are written in one transaction, so that an item does not remain
        // without its price. A false return marks the line as failed, with motivo saying which of
        // the two inserts it was.
        const bool ok = Transacao{.tentativas = 1}.executar(db, [&](QSqlDatabase& t, QString* motivo) {
            const QVariantMap item{{"id", itemId},          {"tipo", tipo},       {"empresaid", empresa},
                                   {"barras", i.barras},    {"nome", nome},       {"categoriaid", categoriaId},
                                   {"unidade", "UN"},       {"comissao", 0},      {"status", 1},
                                   {"minestoque", 1},       {"controlarestoque", 1}, {"controlarentrega", 1},
                                   {"insumobaixa", 1}};
            QString e;
            if (inserirLinha(t, QStringLiteral("itens"), item, &e).isEmpty()) {
                *motivo = QStringLiteral("Erro ao inserir item: ") + e;
                return false;
            }
            QVariantMap preco{{"itemid", itemId}, {"compra", compra}, {"venda", venda},
                              {"nome", QStringLiteral("PADRÃO")}, {"status", 1}};
            // The fiscal codes belong to the price row, not the item, and layouts without them
            // leave those columns out of the insert.
            if (l.fiscal) {
                preco.insert("ncm", i.ncm);
                preco.insert("cest", i.cest);
                preco.insert("icmscsosn", i.csosn);
            }
            if (inserirLinha(t, QStringLiteral("itensprecos"), preco, &e).isEmpty()) {
                *motivo = QStringLiteral("Erro ao inserir preço: ") + e;
                return false;
            }
            return true;
        }, &erro);
        if (!ok) {
            r.avisos << erro;
            continue;
        }
        // Recorded only after success, so a repeated name later in the list is skipped, while one
        // whose insert failed can still be tried again.
        nomes.insert(nome);
        r.sucessos << QStringLiteral("Item #%1 inserido com sucesso!").arg(nome);
    }
    r.avisos << QStringLiteral(">>> PROCESSO DE IMPORTAÇÃO FINALIZADO <<<");
    return r;
}
