/*
 * Turns a pizza menu of sizes, flavours, crusts and borders into rows of itens, itensprecos,
 * categorias and complementos, and reads such a menu back. A write enters through gerarPizzas,
 * which checks the prices, opens the transaction and hands it to a GeracaoPizzas that walks sizes,
 * then flavours, then crusts and borders. Each flavour goes before its crusts and borders, because
 * the id of its price is part of the link that offers them. Writer and loader meet through ids
 * hashed from the same keys in the same order. The functions at the end work alone on the
 * half-and-half limits and the production places.
 */
#include "registers/assistentes/funcaoPizzasAssistente.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/uBanco.h"
#include "core/text/codigos/funcaoMD5.h"
#include "core/text/formato/funcaoMoeda.h"
#include "registers/assistentes/funcaoAssistentesItens.h"
#include "registers/direitosCadastros.h"
#include "registers/itens/funcaoItensLote.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantMap>

namespace {
// Empty text columns are written as an empty text, not NULL.
const QString kVazio = QStringLiteral("");

// The derived ids of both writer and loader come through here, so another text form of the hash
// would stop stored rows from being found by id.
QString md5(const QString& texto) { return gerarMD5(texto, 1); }

// A blank text is replaced by a general one, so a failure reported here never looks like an empty
// error. A null erro is accepted and nothing is written.
void definir(QString* erro, const QString& texto)
{
    if (erro) *erro = texto.trimmed().isEmpty() ? QStringLiteral("Erro desconhecido no banco de dados.") : texto;
}

// The name as the database lists it, without the first "PIZZA DE", then the first "PIZZA".
QString saborDoNome(QString nome)
{
    // The longer text must go first: "PIZZA DE CALABRESA" becomes " CALABRESA", while taking
    // "PIZZA" out first would leave " DE CALABRESA". The space in front stays.
    for (const QString& palavra : {QStringLiteral("PIZZA DE"), QStringLiteral("PIZZA")}) {
        const qsizetype i = nome.indexOf(palavra, 0, Qt::CaseInsensitive);
        if (i >= 0) nome.remove(i, palavra.size());
    }
    return nome;
}

// Rows of the fiscal codes a new price needs, kept where the row already has them.
void codigosFiscaisPadrao(const QVariantMap& atual, QVariantMap& campos)
{
    // For a new row atual is empty, value() gives an invalid variant that reads as empty text, and
    // all four codes go in. For a stored row just the blank columns enter campos, so a code
    // already filled in is left out of the update.
    const QList<QPair<QString, QString>> padroes{
        {QStringLiteral("ncm"), QStringLiteral("21069090")},
        {QStringLiteral("icmsorigem"), QStringLiteral("0")},
        {QStringLiteral("icmscsosn"), QStringLiteral("102")},
        {QStringLiteral("icmscst"), QStringLiteral("00")}};
    for (const auto& [coluna, valor] : padroes)
        if (atual.value(coluna).toString().trimmed().isEmpty()) campos.insert(coluna, valor);
}

// The map comes by value, so the id enters a copy: an insert needs it as a column, while an update
// names the row apart.
QVariantMap comId(QVariantMap campos, const QString& id)
{
    campos.insert(QStringLiteral("id"), id);
    return campos;
}

// One run of the writer. It keeps references to the connection, the input and the log, so these
// must outlive it. What it remembers of written rows and products holds for that run alone, which
// is why each run needs a new object.
class GeracaoPizzas
{
public:
    GeracaoPizzas(QSqlDatabase& db, const EntradaPizzas& e, QStringList& log) : m_db(db), m_e(e), m_log(log) {}

    // The right a write of items refused, for the user; empty when none was.
    QString recusa() const { return m_direitos.ultimaRecusa(); }

    // Stops at the first step that fails and undoes nothing itself: the rows written so far are
    // left to the transaction opened by gerarPizzas.
    bool executar(QString* erro)
    {
        for (const TamanhoPizza& t : m_e.tamanhos) {
            // A size without flavours is skipped whole, its crusts and borders too.
            // conferirPrecosPizzas skips the same sizes, and the two tests must stay alike.
            if (t.sabores.nomes.isEmpty()) continue;
            m_log << QStringLiteral("Cadastrar Tamanho: ") + t.nome;
            for (int i = 0; i < t.sabores.linhas(); ++i) {
                const QString sabor = t.sabores.nomes.at(i);
                m_log << QStringLiteral("Cadastrando => PIZZA ") + t.nome + u' ' + sabor;
                // The price list may be shorter than the names: value(i) then gives an empty text
                // where at(i) would be out of range. A price that does not read becomes 0, which
                // criarSabor takes as no price to write.
                const double preco = lerPrecoAssistente(t.sabores.precos.value(i)).value_or(0);
                // Stays empty when criarSabor skips a flavour without a name, and criarMassaBorda
                // then writes nothing for it.
                QString precoSabor;
                if (!criarSabor(t.nome, sabor, preco, &precoSabor, erro)) return false;
                for (int m = 0; m < t.massas.linhas(); ++m) {
                    const QString massa = t.massas.nomes.at(m);
                    m_log << QStringLiteral("Cadastrando MASSAS => #") + massa + QStringLiteral(" PIZZA ") + t.nome + u' ' +
                                 sabor;
                    // Runs again for every flavour of the size, though gravar writes the shared
                    // rows once. Three flavours and two different crusts make six calls, but two
                    // crust items and three offers, one for each flavour price.
                    if (!criarMassaBorda(t.nome, sabor, massa, QString(), precoComplemento(t.massas, m), precoSabor, erro))
                        return false;
                }
                for (int b = 0; b < t.bordas.linhas(); ++b) {
                    const QString borda = t.bordas.nomes.at(b);
                    m_log << QStringLiteral("Cadastrando BORDAS=> #") + borda + QStringLiteral(" PIZZA ") + t.nome + u' ' +
                                 sabor;
                    if (!criarMassaBorda(t.nome, sabor, QString(), borda, precoComplemento(t.bordas, b), precoSabor, erro))
                        return false;
                }
            }
        }
        return true;
    }

private:
    // gerarPizzas refuses a run with an extra price that does not read, so a run started there
    // does not reach the 0.
    static double precoComplemento(const ListaPizza& l, int i) { return lerPrecoAssistente(l.precos.value(i)).value_or(0); }

    // The row with that id into atual (empty when there is none). False on a database error.
    bool lerLinha(const QString& tabela, const QString& id, QVariantMap* atual, bool* achou, QString* erro)
    {
        QSqlQuery q(m_db);
        // A placeholder can stand for a value but not for a table, so the table name is joined
        // into the text. It comes from the fixed names in criarMassaBorda, and the id is bound.
        q.prepare("SELECT * FROM \"" + tabela + "\" WHERE \"id\" = ?");
        *achou = false;
        atual->clear();
        if (!executarSQL(q, {id}, erro)) return false;
        // A missing row is an ordinary answer, told apart from a database error by achou.
        if (!q.next()) return true;
        *achou = true;
        const QSqlRecord rec = q.record();
        // Keys are lower-cased so that a lookup such as "ncm" works whatever case the driver
        // reports.
        for (int c = 0; c < rec.count(); ++c) atual->insert(rec.fieldName(c).toLower(), q.value(c));
        return true;
    }

    // The flavour's product and its price of the size; precoId answers the price written.
    bool criarSabor(const QString& tamanho, const QString& sabor, double preco, QString* precoId, QString* erro)
    {
        // The key takes the flavour as typed, not as cleaned: "Calabresa" and "CALABRESA" give two
        // ids, and it is the search by name below that brings the second one to the product of the
        // first.
        const QString idProduto = md5(m_e.categoriaId + sabor);
        const QString idPreco = md5(m_e.categoriaId + sabor + tamanho);
        const QString limpo = limparSaborPizza(sabor, m_e.prefixo);
        // Nothing is left of a flavour that was only the prefix or quotes: it names no pizza,
        // and as a text contained in every name it would take over any product of the category.
        if (limpo.isEmpty()) {
            m_log << QStringLiteral("Sabor sem nome ignorado: ") + sabor;
            return true;
        }
        // With the prefix "PIZZA DE", the flavour "pizza de calabresa" is cleaned to "CALABRESA"
        // and named "PIZZA DE CALABRESA", so a prefix typed into the flavour is not doubled.
        const QString nome = m_e.prefixo.trimmed() + u' ' + limpo;

        // The product: by its derived id, by the purchase-description id, or by a name of the
        // category containing the flavour; an exact match comes before a containing name, and
        // a product this run already wrote for another flavour is never taken for this one.
        QSqlQuery q(m_db);
        // One statement brings the candidates of all the routes and the loop ranks them. There is
        // no ORDER BY, so between two rows of equal rank the first one read wins.
        q.prepare(QStringLiteral("SELECT \"id\", \"nome\", \"compradescricaomd5\", \"categoriaid\" FROM \"itens\" "
                                 "WHERE \"id\" = ? OR \"compradescricaomd5\" = ? OR \"categoriaid\" = ?"));
        if (!executarSQL(q, {idProduto, idProduto, m_e.categoriaId}, erro)) return false;
        QString porId, porMd5, porNome, contendo;
        while (q.next()) {
            const QString id = q.value(0).toString();
            const QString nomeAtual = q.value(1).toString();
            // A row fills at most one slot, tested from the strongest match down. For the name
            // slots, a product not yet written in this run gives the default limpo and passes,
            // while one written for another flavour is passed over. Names are compared with case,
            // and limpo is upper case: "CALABRESA" finds a stored "PIZZA GRANDE CALABRESA" but not
            // "Pizza Calabresa".
            if (id == idProduto) porId = id;
            else if (q.value(2).toString() == idProduto && porMd5.isEmpty()) porMd5 = id;
            else if (q.value(3).toString() == m_e.categoriaId && m_saborDoProduto.value(id, limpo) == limpo) {
                if (nomeAtual == nome && porNome.isEmpty()) porNome = id;
                else if (nomeAtual.contains(limpo) && contendo.isEmpty()) contendo = id;
            }
        }
        QString produto = !porId.isEmpty() ? porId : !porMd5.isEmpty() ? porMd5 : !porNome.isEmpty() ? porNome : contendo;
        const bool existe = !produto.isEmpty();
        // A new product takes the derived id, so the next run finds it by id at once. A product
        // found by another route keeps the id it has, since other rows may point to it.
        if (!existe) produto = idProduto;
        // The same columns serve insert and update, so a product found by name is renamed, stays
        // in the category and gets status 1 again. The loader lists products by tipo 0 and status
        // 1.
        QVariantMap campos{{"empresaid", m_e.empresaId},
                           {"tipo", 0},
                           {"nome", nome},
                           {"categoriaid", m_e.categoriaId},
                           {"unidade", QStringLiteral("UND")},
                           {"controlarentrega", m_e.controlarEntrega ? 1 : 0},
                           {"status", 1}};
        // Left out when empty, so an update keeps the place already stored.
        if (!m_e.localId.isEmpty()) campos.insert("localid", m_e.localId);
        // Asked after the search, because the right needed depends on whether the product exists.
        if (!m_direitos.permiteItem(existe, erro)) return false;
        // The two writers answer differently: atualizarLinha gives false on failure, inserirLinha
        // an empty text.
        if (existe ? !atualizarLinha(m_db, "itens", produto, campos, erro)
                   : inserirLinha(m_db, "itens", comId(campos, produto), erro).isEmpty())
            return false;
        // Lets the same flavour in a later size find this product again, while a different flavour
        // whose name is contained in this one can no longer take it.
        m_saborDoProduto.insert(produto, limpo);

        // Its price of the size: by derived id, else the product's price of that name.
        const QString nomeTamanho = tamanho.trimmed();
        QSqlQuery p(m_db);
        // The search by name is tied to the product, as every flavour has a price called by the
        // size. It finds a price whose id was not derived from these keys.
        p.prepare(QStringLiteral("SELECT \"id\", \"ncm\", \"icmsorigem\", \"icmscsosn\", \"icmscst\" FROM \"itensprecos\" "
                                 "WHERE \"id\" = ? OR (\"nome\" = ? AND \"itemid\" = ?)"));
        if (!executarSQL(p, {idPreco, nomeTamanho, produto}, erro)) return false;
        QString precoAchado;
        QVariantMap atual;
        while (p.next()) {
            const QString id = p.value(0).toString();
            // The derived id wins over another price of the same name.
            if (precoAchado.isEmpty() || id == idPreco) {
                // atual moves together with the chosen row, so the fiscal codes are judged on the
                // very row that will be rewritten.
                precoAchado = id;
                atual = {{"ncm", p.value(1)}, {"icmsorigem", p.value(2)}, {"icmscsosn", p.value(3)}, {"icmscst", p.value(4)}};
            }
            // Nothing read later can outrank the derived id.
            if (id == idPreco) break;
        }
        QVariantMap cp{{"itemid", produto}, {"nome", nomeTamanho}, {"status", 1}};
        // Without a positive price the column is left out: a stored price keeps its value, and a
        // new row is inserted without one.
        if (preco > 0) cp.insert("venda", arredondarDinheiro(preco));
        codigosFiscaisPadrao(atual, cp);
        // Asked again for the price, because the two answers can differ: a new size for a stored
        // flavour edits the product but adds a price.
        if (!m_direitos.permiteItem(!precoAchado.isEmpty(), erro)) return false;
        if (!precoAchado.isEmpty()) {
            if (!atualizarLinha(m_db, "itensprecos", precoAchado, cp, erro)) return false;
        } else {
            // Set before the insert, so that precoId answers the id of the written row on both
            // paths.
            precoAchado = idPreco;
            if (inserirLinha(m_db, "itensprecos", comId(cp, precoAchado), erro).isEmpty()) return false;
        }
        *precoId = precoAchado;
        return true;
    }

    // Writes the row with that id (looked up, then updated or inserted) once per run.
    bool gravar(const QString& tabela, const QString& id, const QVariantMap& campos, const QString& avisoExistente,
                QString* erro)
    {
        // The table is part of the key because one id serves two tables: criarMassaBorda uses
        // idItem for the item and for its price. With the id alone, the price would pass for
        // written and be skipped.
        const QString chave = tabela + u'/' + id;
        // A repeated row ends here without any statement or question of rights, and is logged with
        // the same notice as a row stored before the run.
        if (m_escritos.contains(chave)) {
            if (!avisoExistente.isEmpty()) m_log << avisoExistente;
            return true;
        }
        bool achou = false;
        QVariantMap atual;
        if (!lerLinha(tabela, id, &atual, &achou, erro)) return false;
        // Works on a copy, as the fiscal codes or the id may be added below.
        QVariantMap c = campos;
        const bool deItens = tabela == QLatin1String("itens") || tabela == QLatin1String("itensprecos");
        if (deItens && !m_direitos.permiteItem(achou, erro)) return false;
        // Needs the row read above: for a stored price just its blank codes are filled.
        if (tabela == QLatin1String("itensprecos")) codigosFiscaisPadrao(atual, c);
        if (achou) {
            if (!avisoExistente.isEmpty()) m_log << avisoExistente;
            if (!atualizarLinha(m_db, tabela, id, c, erro)) return false;
        } else {
            c.insert("id", id);
            if (inserirLinha(m_db, tabela, c, erro).isEmpty()) return false;
        }
        // Marked after the write succeeded, so a row that failed never counts as written.
        m_escritos.insert(chave);
        return true;
    }

    // Writes all the rows that one crust or border needs for one flavour of a size. The calls in
    // executar leave either the crust or the border empty, and the rest relies on that: the kind
    // is chosen by the border, and names and keys join the two texts directly.
    bool criarMassaBorda(const QString& tamanho, const QString& saborListado, const QString& massaListada,
                         const QString& bordaListada, double preco, const QString& precoSabor, QString* erro)
    {
        m_log << QString() << QStringLiteral("Criando: ") + tamanho + QStringLiteral(", ") + saborListado +
                                  QStringLiteral(", ") + massaListada + QStringLiteral(", ") + bordaListada;
        // Trimmed and upper-cased before hashing, so "catupiry " and "CATUPIRY" give the same ids
        // and end as one item.
        const QString sabor = saborListado.trimmed().toUpper();
        const QString massa = massaListada.trimmed().toUpper();
        const QString borda = bordaListada.trimmed().toUpper();
        // The price the flavour step wrote for this size offers the group.
        if (precoSabor.isEmpty()) {
            m_log << QStringLiteral("Nenhum preço encontrado para a PIZZA ") + tamanho + QStringLiteral(" com sabor ") + sabor +
                         QStringLiteral(": Massa: ") + massa + QStringLiteral(" - Borda: ") + borda;
            // Answers success: a flavour without a name loses its complements but does not undo
            // the run.
            return true;
        }
        const bool ehBorda = !borda.isEmpty();
        const QString tipo = ehBorda ? kTipoBorda : kTipoMassa;
        const QString chamada = ehBorda ? QStringLiteral("Escolha Sua Borda...") : QStringLiteral("Escolha Sua Massa...");
        const QString cat = m_e.categoriaId;
        const QString idCategoria = idCategoriaComplementosPizza(cat, tamanho, tipo);
        const QString idGrupo = idGrupoPizza(cat, tamanho, tipo);
        // The kind is in the key, so a crust and a border of the same name in one size remain two
        // items.
        const QString idItem = md5(QStringLiteral("grupo") + cat + tipo + tamanho + massa + borda);
        const QString idMembro = md5(cat + tamanho + tipo + massa + borda + idItem);
        // No crust or border name enters this key: the offer links a flavour price to the group,
        // so one row serves however many members the group has.
        const QString idOferta = md5(idGrupo + precoSabor + tipo);

        // For the size "GRANDE" and the kind "BORDA" the name becomes "BORDAS DA PIZZA GRANDE".
        QVariantMap categoria{{"empresaid", m_e.empresaId},
                              {"tipo", QStringLiteral("complementos")},
                              {"nome", (tipo + QStringLiteral("S DA PIZZA ") + tamanho).trimmed()},
                              {"status", 1},
                              {"meiominimo", 0},
                              {"meiomaximo", 0},
                              {"meionome", kVazio},
                              {"descricao", kVazio},
                              {"ordem", 0},
                              {"online", 1},
                              {"minimo", 1},
                              {"maximo", 1},
                              {"diversos", 0}};
        // The group begins as a copy of the category, which keeps name and limits equal. meionome
        // is taken out, so an update does not touch that column of the group.
        QVariantMap grupo = categoria;
        grupo.insert("tipo", QStringLiteral("gruposdecomplementos"));
        grupo.insert("descricao", chamada);
        grupo.remove("meionome");
        // For example "BORDA CATUPIRY DA PIZZA GRANDE". Type 1 sets complements apart from the
        // pizzas, which have type 0, and both loaders filter on it.
        QVariantMap item{{"empresaid", m_e.empresaId},
                         {"tipo", 1},
                         {"nome", (tipo + u' ' + massa + borda + QStringLiteral(" DA PIZZA ") + tamanho).trimmed()},
                         {"categoriaid", idCategoria},
                         {"unidade", QStringLiteral("UND")},
                         {"controlarentrega", m_e.controlarEntrega ? 1 : 0},
                         {"status", 1}};
        if (!m_e.localId.isEmpty()) item.insert("localid", m_e.localId);
        // The complement has no barcode of its own: NULL, never the empty one an empty scan would find.
        const QVariantMap precoItem{{"itemid", idItem},   {"compra", 0},
                                    {"venda", arredondarDinheiro(preco)}, {"nome", kVazio},
                                    {"status", 1},        {"cest", kVazio}};
        // A group has two sorts of rows in complementos. A member fills precoid with the price of
        // the complement, which shares the id of its item; an offer fills produtoprecoid with the
        // price of the flavour. carregarComplementosPizza joins on precoid to list the members.
        const QVariantMap membro{{"categoriaid", idGrupo}, {"produtoprecoid", kVazio}, {"precoid", idItem},
                                 {"preconovo", 0},         {"nomenovo", (massa + borda).trimmed()},
                                 {"quantidade", 1},        {"status", 1}};
        const QVariantMap oferta{{"categoriaid", idGrupo}, {"produtoprecoid", precoSabor}, {"precoid", kVazio},
                                 {"preconovo", 0},         {"nomenovo", kVazio},
                                 {"quantidade", 1},        {"status", 1}};
        // The order runs from the rows pointed to towards the rows that point: categories, item,
        // price, then links. The chain stops at the first failure, so erro holds the message of
        // that write. The two categories give no notice and are rewritten without a log line.
        return gravar("categorias", idCategoria, categoria, {}, erro) && gravar("categorias", idGrupo, grupo, {}, erro) &&
               gravar("itens", idItem, item, QStringLiteral("Complemento Item #") + idItem + QStringLiteral(" já existe!"), erro) &&
               gravar("itensprecos", idItem, precoItem,
                      QStringLiteral("Complemento ItemPreço #") + idItem + QStringLiteral(" já existe!"), erro) &&
               gravar("complementos", idMembro, membro,
                      QStringLiteral("Complemento Vínculo Grupo #") + idMembro + QStringLiteral(" já existe!"), erro) &&
               gravar("complementos", idOferta, oferta,
                      QStringLiteral("Complemento Vínculo Produto #") + idOferta + QStringLiteral(" já existe!"), erro);
    }

    QSqlDatabase& m_db;
    const EntradaPizzas& m_e;
    QStringList& m_log;
    // Table and id of the rows gravar has finished. The products and prices that criarSabor writes
    // are not entered here.
    QSet<QString> m_escritos;
    // A new product or price needs "Cadastrar Itens", rewriting a stored one "Editar Itens".
    DireitosCadastros m_direitos;
    // The flavour each product was written for in this run.
    QHash<QString, QString> m_saborDoProduto;
};
}

// Writer and loader both call this, so a change to the key or its order would make the stored
// groups unreachable. The leading word sets it apart from the category id below, made of the same
// three parts.
QString idGrupoPizza(const QString& categoriaId, const QString& tamanho, const QString& tipo)
{
    return md5(QStringLiteral("grupo") + categoriaId + tamanho + tipo);
}

// Category and group are both rows of categorias, so their ids must differ for the same size and
// kind.
QString idCategoriaComplementosPizza(const QString& categoriaId, const QString& tamanho, const QString& tipo)
{
    return md5(QStringLiteral("categoriacpl") + categoriaId + tamanho + tipo);
}

// Unlike saborDoNome, this takes out every occurrence, not just the first. The longer "PIZZA DE"
// goes before "PIZZA", or a lone "DE" would stay in the flavour. With the prefix "PIZZA DE", the
// text "Pizza de 'Calabresa'" gives "CALABRESA".
QString limparSaborPizza(const QString& sabor, const QString& prefixo)
{
    QString s = sabor;
    if (!prefixo.isEmpty()) s.remove(prefixo, Qt::CaseInsensitive);
    s.remove(QStringLiteral("PIZZA DE"), Qt::CaseInsensitive);
    s.remove(QStringLiteral("PIZZA"), Qt::CaseInsensitive);
    s.remove(u'\'');
    s.remove(u'"');
    return s.trimmed().toUpper();
}

bool carregarComplementosPizza(const QSqlDatabase& db, const QString& categoriaId, const QString& tamanho,
                               const QString& tipo, ListaPizza* lista, QString* erro)
{
    *lista = ListaPizza();
    QSqlQuery q(db);
    // The name comes from the member row and the price from the complement's own price row. Link,
    // price and item must all be active, so switching off one of the three hides the line.
    q.prepare(QStringLiteral(
        "SELECT c.\"nomenovo\", p.\"venda\" FROM \"complementos\" c "
        "JOIN \"itensprecos\" p ON p.\"id\" = c.\"precoid\" JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" "
        "WHERE c.\"categoriaid\" = ? AND c.\"status\" = 1 AND p.\"status\" = 1 AND i.\"tipo\" = 1 AND i.\"status\" = 1 "
        "ORDER BY c.\"nomenovo\""));
    if (!executarSQL(q, {idGrupoPizza(categoriaId, tamanho, tipo)}, erro)) return false;
    while (q.next()) {
        // Name and price are added together, which keeps both lists equal in length and matched by
        // line.
        lista->nomes << q.value(0).toString().trimmed();
        lista->precos << floatParaMoeda(q.value(1).toDouble());
    }
    return true;
}

// Reads the sizes first, then runs three statements for each one: flavours, crusts and borders.
// Ten sizes take 31 statements, of which consultas receives the 11 for sizes and flavours. After a
// failure tamanhos may hold the sizes read so far, so it counts just when the answer is true.
bool carregarPizzasDoBanco(const QSqlDatabase& db, const QString& categoriaId, QList<TamanhoPizza>* tamanhos,
                           QStringList* consultas, QString* erro)
{
    tamanhos->clear();
    const QString sqlTamanhos = QStringLiteral(
        "SELECT DISTINCT p.\"nome\" FROM \"itensprecos\" p JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" "
        "WHERE i.\"categoriaid\" = ? AND i.\"tipo\" = 0 AND i.\"status\" = 1 AND p.\"status\" = 1 ORDER BY p.\"nome\"");
    if (consultas) *consultas << sqlTamanhos;
    QSqlQuery q(db);
    q.prepare(sqlTamanhos);
    if (!executarSQL(q, {categoriaId}, erro)) return false;
    QStringList nomes;
    while (q.next()) {
        const QString nome = q.value(0).toString();
        // The trimmed text is used for the blank test alone. The name is kept as stored, because
        // the next statement compares it by equality and the group id is hashed from it.
        if (!nome.trimmed().isEmpty() && nomes.size() < kMaximoTamanhosPizza) nomes << nome;
    }
    // Products of the same name fall into one line: with prices of 40 and 45 for the size, the
    // line shows 45.
    const QString sqlSabores = QStringLiteral(
        "SELECT i.\"nome\", MAX(p.\"venda\") FROM \"itens\" i JOIN \"itensprecos\" p ON p.\"itemid\" = i.\"id\" "
        "WHERE i.\"categoriaid\" = ? AND i.\"tipo\" = 0 AND i.\"status\" = 1 AND p.\"status\" = 1 AND p.\"nome\" = ? "
        "GROUP BY i.\"nome\" ORDER BY i.\"nome\"");
    for (const QString& nome : std::as_const(nomes)) {
        TamanhoPizza t;
        t.nome = nome;
        if (consultas) *consultas << sqlSabores;
        QSqlQuery s(db);
        s.prepare(sqlSabores);
        if (!executarSQL(s, {categoriaId, nome}, erro)) return false;
        while (s.next()) {
            t.sabores.nomes << saborDoNome(s.value(0).toString());
            t.sabores.precos << floatParaMoeda(s.value(1).toDouble());
        }
        if (!carregarComplementosPizza(db, categoriaId, nome, kTipoMassa, &t.massas, erro) ||
            !carregarComplementosPizza(db, categoriaId, nome, kTipoBorda, &t.bordas, erro))
            return false;
        // Added once its three lists are read, so a size in the result is complete.
        tamanhos->append(t);
    }
    return true;
}

// Collects a warning for every flavour price that fails but keeps just the first error. Nothing is
// read from the database or written.
ConferenciaPizzas conferirPrecosPizzas(const EntradaPizzas& entrada)
{
    ConferenciaPizzas c;
    for (const TamanhoPizza& t : entrada.tamanhos) {
        if (t.sabores.nomes.isEmpty()) continue;
        for (int i = 0; i < t.sabores.linhas(); ++i)
            if (!lerPrecoAssistente(t.sabores.precos.value(i)))
                c.avisos << QStringLiteral("O preço da PIZZA ") + t.nome + QStringLiteral(" DE ") + t.sabores.nomes.at(i) +
                                QStringLiteral(" não é válido!");
        // The first bad price ends this loop and those of the later sizes at once, while the
        // flavour warnings go on being collected.
        for (const ListaPizza* l : {&t.massas, &t.bordas})
            for (int i = 0; i < l->linhas() && c.erro.isEmpty(); ++i)
                if (!lerPrecoAssistente(l->precos.value(i)))
                    c.erro = QStringLiteral("'%1' não é um preço válido (%2, PIZZA %3). Nenhum cadastro foi gravado.")
                                 .arg(l->precos.value(i), l->nomes.at(i), t.nome);
    }
    return c;
}

ResultadoPizzas gerarPizzas(const QSqlDatabase& db, const EntradaPizzas& entrada)
{
    ResultadoPizzas r;
    // Just the error is used here. The warnings do not enter the result, so a caller that wants to
    // show them calls conferirPrecosPizzas itself.
    const ConferenciaPizzas c = conferirPrecosPizzas(entrada);
    if (!c.erro.isEmpty()) {
        r.erro = c.erro;
        return r;
    }
    // The lambda adds to r.log without emptying it, so running it a second time would list the
    // steps twice.
    r.ok = Transacao{.tentativas = 1}.executar(db, [&](QSqlDatabase& banco, QString* motivo) {
        GeracaoPizzas g(banco, entrada, r.log);
        const bool ok = g.executar(motivo);
        // Taken whether the run worked or not, as g ends with the lambda.
        r.recusa = g.recusa();
        return ok;
    }, &r.erro);
    if (r.ok) r.recusa.clear();
    return r;
}

bool marcarMeioAMeioPizza(const QSqlDatabase& db, const QString& categoriaId, bool dividir, QString* erro)
{
    CategoriaAssistente c;
    if (!lerCategoriaAssistente(db, categoriaId, &c, erro)) return false;
    // The read worked but found no category, which shows as an empty id; the error text has to be
    // set here.
    if (c.id.isEmpty()) {
        definir(erro, QStringLiteral("Categoria não localizada no banco de dados..."));
        return false;
    }
    // The stored maximum is why the category is read first: 4 stays 4, while 0 or 1 becomes 2.
    const QVariantMap campos = dividir ? QVariantMap{{"meiominimo", 2}, {"meiomaximo", qMax(2, c.meiomaximo)}}
                                       : QVariantMap{{"meiominimo", 1}, {"meiomaximo", 1}};
    return atualizarLinha(db, "categorias", categoriaId, campos, erro);
}

bool gravarLimitesMeioAMeio(const QSqlDatabase& db, const QString& categoriaId, int* minimo, int* maximo, QString* erro)
{
    // Changed before the write, so the caller sees the adjusted maximum even if the write fails: 3
    // and 2 become 3 and 3.
    if (*maximo < *minimo) *maximo = *minimo;
    return atualizarLinha(db, "categorias", categoriaId, {{"meiominimo", *minimo}, {"meiomaximo", *maximo}}, erro);
}

// The list is empty both when no place fits and when the statement fails; the answer tells the two
// apart.
bool lerLocaisProducaoPizza(const QSqlDatabase& db, const QString& empresaId, QList<LocalProducao>* locais, QString* erro)
{
    locais->clear();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT \"id\", \"nome\" FROM \"locais\" WHERE \"status\" = 1 AND \"tipo\" = 1 AND \"empresaid\" = ?"));
    if (!executarSQL(q, {empresaId}, erro)) return false;
    while (q.next()) locais->append({q.value(0).toString(), q.value(1).toString()});
    return true;
}
