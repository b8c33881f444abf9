/*
 * Holds the rules, queries and in-memory state behind the editing of an item. The free functions
 * give the values, tabs and SQL that depend on the item type, while CadastroItem keeps the item
 * row with its prices, ingredients and complement group links in buffers. abrir or abrirDetalhes
 * fills those buffers, the edit methods change them without writing to the database, and gravar
 * hands the pending ones to a single master-detail save. Ingredients and group links are taken out
 * by a status change, so their rows remain. removerMovimentoEstoque stands apart: it updates its
 * row at once.
 */
#include "registers/itens/funcaoItens.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/funcaoCarimbo.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/funcaoRemoverAcentos.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/records/statusRegistro.h"
#include "registers/direitosCadastros.h"
#include "registers/estoque/funcaoEstoqueManutencao.h"
#include "registers/estoque/funcaoMovimentarEstoque.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {
QString texto(const QVariant& v) { return v.toString(); }

// Binds the values in the order of the "?" marks and leaves q before its first row, so callers
// must call next(). Forward-only means a row can't be revisited. On failure the driver's text goes
// to erro when one is given.
bool consultar(QSqlQuery& q, const QString& sql, const QVariantList& valores, QString* erro)
{
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    for (const QVariant& v : valores) q.addBindValue(v);
    // exec is skipped after a failed prepare, so lastError still tells why the prepare failed.
    ok = ok && q.exec();
    if (!ok && erro) *erro = q.lastError().text();
    return ok;
}

// A new row counts even when untouched, because it must be inserted; a row being edited counts
// once something in it changed.
bool pendente(const RegistroBuffer& r)
{
    return r.estado() == RegistroBuffer::Estado::Inserindo || (r.estado() == RegistroBuffer::Estado::Editando && r.alterado());
}
}

// A type without a case of its own falls back to products, as it does in tituloCategoriaDoItem, so
// list and title agree.
QString tipoCategoriaDoItem(int tipo)
{
    switch (tipo) {
    case kTipoItemComplemento: return QStringLiteral("complementos");
    case kTipoItemInsumo: return QStringLiteral("insumos");
    case kTipoItemServico: return QStringLiteral("servicos");
    case kTipoItemPatrimonial: return QStringLiteral("itenspatrimoniais");
    default: return QStringLiteral("produtos");
    }
}

QString tituloCategoriaDoItem(int tipo)
{
    switch (tipo) {
    case kTipoItemComplemento: return QStringLiteral("Categorias de Complementos");
    case kTipoItemInsumo: return QStringLiteral("Categorias de Insumos");
    case kTipoItemServico: return QStringLiteral("Categorias de Serviços");
    case kTipoItemPatrimonial: return QStringLiteral("Categorias de Itens Patrimoniais");
    default: return QStringLiteral("Categorias de Produtos");
    }
}

// An item not stored yet keeps the defaults of AbasItem, whatever its type. For a stored service
// the first assignment opens four tabs and the last one closes two of them, which leaves precos
// and fiscal; a patrimonial item has those four plus financeiro.
AbasItem abasDoItem(int tipo, bool gravado)
{
    AbasItem a;
    if (!gravado) return a;
    a.precos = a.insumos = a.estoque = a.fiscal = true;
    a.complementos = tipo == kTipoItemProduto;
    a.financeiro = tipo == kTipoItemPatrimonial;
    if (tipo == kTipoItemServico) a.insumos = a.estoque = a.financeiro = false;
    return a;
}

QString limparNomeItem(const QString& nome, bool tirarAcentos)
{
    QString r = nome;
    r.remove(QLatin1Char('"')).remove(QLatin1Char('\''));
    if (tirarAcentos) r = removerAcentos(r);
    // Trimming comes last because removing a quote can expose a space: a name typed as quote,
    // space, Suco, quote ends as Suco.
    return r.trimmed();
}

QVariantMap valoresNovoItem(int tipo, const QString& categoriaId, const QString& empresaId)
{
    QVariantMap v{
        {"empresaid", empresaId},
        {"tipo", tipo},
        {"controlarentrega", 0},
        {"controlarestoque", 0},
        {"comissao", 0},
        {"unidade", "UNID"},
        {"minestoque", 0},
        {"insumobaixa", 0},
        {"status", kStatusAtivo},
        {"online", 1},
    };
    // Without a category the key is left out of the map instead of being set to an empty id.
    if (!categoriaId.isEmpty()) v.insert("categoriaid", categoriaId);
    return v;
}

// Separates three cases: an empty box is 0, text that can't be read is nullopt, and a negative
// number is raised to 0. A caller must therefore test for nullopt before using the value.
std::optional<double> lerValorCaixa(const QString& t, bool quantidade)
{
    const QString s = t.trimmed();
    if (s.isEmpty()) return 0.0;
    const std::optional<double> v = quantidade ? quantidadeDigitada(s) : moedaDigitada(s);
    if (!v) return std::nullopt;
    return std::max(0.0, *v);
}

ConsultaSQL consultaCategoriasDoItem(int tipo, const QString& empresaId)
{
    FiltroSQL f;
    f.igual("tipo", tipoCategoriaDoItem(tipo)).igual("status", kStatusAtivo).igualOuVazio("empresaid", empresaId);
    return f.montar(QStringLiteral("SELECT \"id\", \"nome\" FROM \"categorias\""), QStringLiteral(" ORDER BY \"nome\""));
}

ConsultaSQL consultaLocaisEntrega(const QString& empresaId)
{
    FiltroSQL f;
    f.igual("status", kStatusAtivo).igual("entrega", 1).igual("empresaid", empresaId);
    return f.montar(QStringLiteral("SELECT \"id\", \"nome\" FROM \"locais\""), QStringLiteral(" ORDER BY \"nome\""));
}

// Both joins are inner, so a movement is listed only while its price is active and its "imoveis"
// row exists. The newest comes first.
ConsultaSQL consultaMovimentosDoPreco(const QString& precoId)
{
    FiltroSQL f;
    f.igual("e.precoid", precoId).igual("e.status", kStatusMovimentoAtivo).igual("p.status", kStatusAtivo);
    return f.montar(QStringLiteral("SELECT e.*, m.\"nome\" AS \"imovelnome\" FROM \"estoques\" e "
                                   "JOIN \"itensprecos\" p ON p.\"id\" = e.\"precoid\" "
                                   "JOIN \"imoveis\" m ON m.\"id\" = e.\"imovelid\""),
                    QStringLiteral(" ORDER BY e.\"datahora\" DESC"));
}

// "valorquitado" adds up the active entries whose "quitacaoid" points at this one: settlements of
// 30 and 20 give 50, and none gives 0 through COALESCE. The left join keeps entries that have no
// person.
ConsultaSQL consultaLancamentosDoItem(const QString& itemId)
{
    FiltroSQL f;
    f.igual("l.itemid", itemId).maior("l.status", 0);
    return f.montar(
        QStringLiteral("SELECT l.*, CAST(CASE l.\"operacao\" WHEN -2 THEN 'Contas a Pagar' WHEN -1 THEN 'Débito' "
                       "WHEN 0 THEN 'Transferência' WHEN 1 THEN 'Crédito' WHEN 2 THEN 'Contas a Receber' "
                       "WHEN 3 THEN 'Fechamento' ELSE 'Desconhecido' END AS VARCHAR(20)) AS \"operacaonome\", "
                       "(SELECT COALESCE(SUM(q.\"valor\"), 0) FROM \"lancamentos\" q WHERE q.\"quitacaoid\" = l.\"id\" "
                       "AND q.\"status\" = 1) AS \"valorquitado\", pe.\"nome\" AS \"pessoanome\" "
                       "FROM \"lancamentos\" l LEFT JOIN \"pessoas\" pe ON pe.\"id\" = l.\"pessoaid\""));
}

// The "complementos" table holds two kinds of row: a group's own complements, with "precoid" set,
// and the links from a product price to a group that vincularGrupo writes with "precoid" NULL. The
// inner join on "precoid" leaves the links out of this list.
ConsultaSQL consultaComplementosDoGrupo(const QString& grupoId)
{
    FiltroSQL f;
    f.igual("l.categoriaid", grupoId).igual("l.status", 1).igual("p.status", 1).igual("i.status", 1);
    return f.montar(QStringLiteral("SELECT l.*, i.\"nome\" AS \"itemnome\", p.\"venda\" AS \"venda\" "
                                   "FROM \"complementos\" l JOIN \"itensprecos\" p ON p.\"id\" = l.\"precoid\" "
                                   "JOIN \"itens\" i ON i.\"id\" = p.\"itemid\""),
                    QStringLiteral(" ORDER BY i.\"nome\""));
}

ConsultaSQL consultaVariacoesDoItem(const QString& itemId)
{
    FiltroSQL f;
    f.igual("itemid", itemId).igual("status", kStatusAtivo);
    return f.montar(QStringLiteral("SELECT \"id\", \"nome\" FROM \"itensprecos\""), QStringLiteral(" ORDER BY \"nome\""));
}

// nullopt means either a failed query or no such price; erro is written only in the first case. A
// price whose item row is gone still gives a result, with an empty name.
std::optional<ItemDoPreco> itemDoPreco(const QSqlDatabase& db, const QString& precoId, QString* erro)
{
    QSqlQuery q(db);
    if (!consultar(q,
                   QStringLiteral("SELECT p.\"itemid\", it.\"nome\" FROM \"itensprecos\" p "
                                  "LEFT JOIN \"itens\" it ON it.\"id\" = p.\"itemid\" WHERE p.\"id\" = ?"),
                   {precoId}, erro) ||
        !q.next())
        return std::nullopt;
    return ItemDoPreco{q.value(0).toString(), q.value(1).toString()};
}

// The movement is cancelled by its status and its row stays. A stock count is refused before
// anything is written, and a missing row is told apart from a database error.
RemocaoMovimento removerMovimentoEstoque(const QSqlDatabase& db, const QString& movimentoId, QString* erro)
{
    QSqlQuery q(db);
    if (!consultar(q, QStringLiteral("SELECT \"operacao\" FROM \"estoques\" WHERE \"id\" = ?"), {movimentoId}, erro))
        return RemocaoMovimento::Falhou;
    if (!q.next()) return RemocaoMovimento::NaoEncontrado;
    if (q.value(0).toInt() == kOperacaoContagem) return RemocaoMovimento::Contagem;
    // Ends the read before the same connection is used for the update.
    q.finish();
    return atualizarLinha(db, QStringLiteral("estoques"), movimentoId, {{"status", kStatusMovimentoCancelado}}, erro)
               ? RemocaoMovimento::Removido
               : RemocaoMovimento::Falhou;
}

CadastroItem::CadastroItem()
    : m_itemProprio(QStringLiteral("itens"))
    , m_item(&m_itemProprio)
{
}

// Works on the caller's buffer through a pointer, so that buffer must outlive this object, and
// abrir and gravar change it directly.
CadastroItem::CadastroItem(RegistroBuffer& item)
    : m_itemProprio(QStringLiteral("itens"))
    , m_item(&item)
{
}

// Browsing or editing means the row is already in the table; a row still being inserted is not.
// gravar relies on this to tell a new item from a change.
bool CadastroItem::gravado() const
{
    return m_item->estado() == RegistroBuffer::Estado::Navegando || m_item->estado() == RegistroBuffer::Estado::Editando;
}

bool CadastroItem::abrir(const QSqlDatabase& db, const QString& id, int tipo, const QString& categoriaId,
                         const QString& empresaId, QString* erro)
{
    *m_item = RegistroBuffer(QStringLiteral("itens"));
    // The defaults of a new item go along with the id, and the details are read only after the
    // item opened, since they are looked up by its id.
    return m_item->abrirParaEdicao(db, id, valoresNovoItem(tipo, categoriaId, empresaId), erro) && abrirDetalhes(db, erro);
}

// Can also be called by itself once the item buffer has its id. It discards unsaved changes to
// prices, ingredients and links, and a failure midway leaves the lists partly filled.
bool CadastroItem::abrirDetalhes(const QSqlDatabase& db, QString* erro)
{
    m_precos.clear();
    m_insumos.clear();
    m_grupos.clear();
    const QString id = m_item->id();
    QSqlQuery q(db);
    // No filter on the status: inactive prices are loaded too, and precos() decides whether to
    // show them.
    if (!consultar(q, QStringLiteral("SELECT \"id\" FROM \"itensprecos\" WHERE \"itemid\" = ? ORDER BY \"nome\", \"id\""),
                   {id}, erro))
        return false;
    QStringList ids;
    while (q.next()) ids << q.value(0).toString();
    // The ids are collected and the query closed first, because loading each row runs further
    // queries on the same connection.
    q.finish();
    for (const QString& p : ids) {
        auto f = std::make_unique<RegistroFilho>(QStringLiteral("itensprecos"), QStringLiteral("itemid"));
        if (!f->registro().carregar(db, p, erro)) return false;
        f->registro().editar();
        // The row lives behind a unique_ptr, so its address stays the same when the list grows.
        // The pointers handed out by precos() and preco() depend on that.
        m_precos.push_back(std::move(f));
    }
    return lerInsumos(db, erro) && lerGrupos(db, erro);
}

// Fills the parts of an ingredient that its own row doesn't store. "insumoid" is the id of a price
// in "itensprecos", not of an item, and the cost is that price's current purchase value, so a
// recipe follows later price changes.
bool CadastroItem::detalhesInsumo(const QSqlDatabase& db, Insumo& i, QString* erro) const
{
    QSqlQuery q(db);
    if (!consultar(q,
                   QStringLiteral("SELECT p.\"nome\", p.\"compra\", it.\"nome\" FROM \"itensprecos\" p "
                                  "LEFT JOIN \"itens\" it ON it.\"id\" = p.\"itemid\" WHERE p.\"id\" = ?"),
                   {i.linha->registro().valor("insumoid")}, erro))
        return false;
    // An ingredient price that no longer exists costs nothing.
    if (q.next()) {
        i.nomePreco = q.value(0).toString();
        i.compra = q.value(1).toDouble();
        i.nomeItem = q.value(2).toString();
    } else {
        i.nomePreco.clear();
        i.nomeItem.clear();
        i.compra = 0;
    }
    return true;
}

bool CadastroItem::lerInsumos(const QSqlDatabase& db, QString* erro)
{
    QSqlQuery q(db);
    // Removed ingredients (status other than 1) are not loaded, unlike group links; adding the
    // same ingredient again makes a new row.
    if (!consultar(q,
                   QStringLiteral("SELECT ii.\"id\" FROM \"itensinsumos\" ii JOIN \"itensprecos\" p ON p.\"id\" = ii.\"precoid\" "
                                  "WHERE p.\"itemid\" = ? AND ii.\"status\" = 1 ORDER BY ii.\"id\""),
                   {m_item->id()}, erro))
        return false;
    QStringList ids;
    while (q.next()) ids << q.value(0).toString();
    q.finish();
    for (const QString& id : ids) {
        Insumo i;
        i.linha = std::make_unique<RegistroFilho>(QStringLiteral("itensinsumos"), QString());
        if (!i.linha->registro().carregar(db, id, erro)) return false;
        i.linha->registro().editar();
        if (!detalhesInsumo(db, i, erro)) return false;
        m_insumos.push_back(std::move(i));
    }
    return true;
}

bool CadastroItem::lerGrupos(const QSqlDatabase& db, QString* erro)
{
    // Every link of the prices, whatever its status: a group linked again reuses its row.
    QSqlQuery q(db);
    if (!consultar(q,
                   QStringLiteral("SELECT l.\"id\", c.\"nome\", c.\"descricao\", c.\"ordem\", c.\"status\" FROM \"complementos\" l "
                                  "JOIN \"itensprecos\" p ON p.\"id\" = l.\"produtoprecoid\" "
                                  "LEFT JOIN \"categorias\" c ON c.\"id\" = l.\"categoriaid\" "
                                  "WHERE p.\"itemid\" = ? ORDER BY l.\"id\""),
                   {m_item->id()}, erro))
        return false;
    struct Lido
    {
        QString id, nome, descricao;
        int ordem, status;
    };
    QList<Lido> lidos;
    // The rows are copied out so the query can be closed before the links are loaded. A link whose
    // category is gone has a NULL status here and is taken as inactive, which makes grupos() hide
    // it.
    while (q.next())
        lidos << Lido{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt(),
                      q.value(4).isNull() ? kStatusInativo : q.value(4).toInt()};
    q.finish();
    for (const Lido& l : lidos) {
        Grupo g;
        g.linha = std::make_unique<RegistroFilho>(QStringLiteral("complementos"), QString());
        if (!g.linha->registro().carregar(db, l.id, erro)) return false;
        g.linha->registro().editar();
        g.nome = l.nome;
        g.descricao = l.descricao;
        g.ordem = l.ordem;
        g.statusGrupo = l.status;
        m_grupos.push_back(std::move(g));
    }
    return true;
}

// Returns pointers into this object's own rows, so changing one changes what gravar stores. They
// stay valid until the details are read again or the price is dropped after a failed save. The
// stable sort keeps prices of equal name in their list order.
QList<RegistroBuffer*> CadastroItem::precos(bool inativos) const
{
    QList<RegistroBuffer*> r;
    for (const auto& p : m_precos)
        if (inativos || p->registro().valor("status").toInt() == kStatusAtivo) r << &p->registro();
    std::stable_sort(r.begin(), r.end(), [](RegistroBuffer* a, RegistroBuffer* b) {
        return texto(a->valor("nome")) < texto(b->valor("nome"));
    });
    return r;
}

RegistroBuffer* CadastroItem::preco(const QString& precoId) const
{
    for (const auto& p : m_precos)
        if (p->registro().id() == precoId) return &p->registro();
    return nullptr;
}

// The price is only prepared here; it joins the item when guardarPreco receives it, so abandoning
// it needs no undoing.
RegistroBuffer CadastroItem::novoPreco(const QSqlDatabase& db) const
{
    RegistroBuffer p(QStringLiteral("itensprecos"));
    const QString id = novoId();
    // The columns left NULL are not written, so the table's defaults (purchase unit, tax
    // codes) apply when the row is stored.
    const QVariantMap v{{"itemid", m_item->id()}, {"status", kStatusAtivo}};
    p.abrirParaEdicao(db, id, v);
    return p;
}

// Besides checking, it tidies the row: an empty purchase or sale value becomes 0 and the barcode
// loses its outer spaces. An empty result means the price is valid. A blank name passes only when
// descricaoEmBranco allows it.
QString CadastroItem::validarPreco(RegistroBuffer& p, bool descricaoEmBranco)
{
    if (texto(p.valor("nome")).trimmed().isEmpty() && !descricaoEmBranco)
        return QStringLiteral("Informe a descrição da variação de Preço.");
    // Runs before the sign checks, so an empty box is stored as 0 instead of NULL.
    for (const char* c : {"compra", "venda"})
        if (p.valor(c).isNull() || texto(p.valor(c)).trimmed().isEmpty()) p.definir(c, 0);
    if (p.valor("compra").toDouble() < 0) return QStringLiteral("O preço de compra não pode ser um valor negativo!");
    if (p.valor("venda").toDouble() < 0) return QStringLiteral("O preço de venda não pode ser um valor negativo!");
    const QString barras = texto(p.valor("barras"));
    if (barras != barras.trimmed()) p.definir("barras", barras.trimmed());
    return {};
}

// The id decides: a known price is overwritten in place, so pointers to it remain good, and an
// unknown one is appended at the end, where gravar picks it up with back().
void CadastroItem::guardarPreco(const RegistroBuffer& preco)
{
    if (RegistroBuffer* atual = this->preco(preco.id())) {
        *atual = preco;
        return;
    }
    auto f = std::make_unique<RegistroFilho>(QStringLiteral("itensprecos"), QStringLiteral("itemid"));
    f->registro() = preco;
    m_precos.push_back(std::move(f));
}

bool CadastroItem::precosPendentes() const
{
    for (const auto& p : m_precos) {
        const RegistroBuffer& r = p->registro();
        if (r.estado() == RegistroBuffer::Estado::Inserindo || r.alterado()) return true;
    }
    return false;
}

// Lists the active ingredients of one price with their cost and share of the total. Costs of 10
// and 30 give a total of 40 and a base of 0.4, hence shares of 25 and 75.
QList<LinhaInsumo> CadastroItem::insumos(const QString& precoId) const
{
    QList<LinhaInsumo> r;
    const double total = custoInsumos(precoId);
    const double base = floatLimitarCasas(3, total) / 100;
    for (const Insumo& i : m_insumos) {
        const RegistroBuffer& b = i.linha->registro();
        if (texto(b.valor("precoid")) != precoId || b.valor("status").toInt() != kStatusAtivo) continue;
        LinhaInsumo l;
        l.id = b.id();
        l.insumoId = texto(b.valor("insumoid"));
        l.quantidade = b.valor("quantidade").toDouble();
        l.nomeItem = i.nomeItem;
        l.nomePreco = i.nomePreco;
        // Rounded per line exactly as in custoInsumos, so the costs shown add up to the total.
        l.custo = arredondarDinheiro(i.compra * l.quantidade);
        // A zero total would make the base zero, so the share is set to 0 instead of dividing.
        l.porcentagem = dinheiroZero(total) ? 0 : l.custo / base;
        r << l;
    }
    return r;
}

bool FonteInsumos::temCampo(const QString& campo) const
{
    static const QStringList campos{"quantidade", "nomeitem", "nomepreco", "compra", "porcentagemcusto"};
    return campos.contains(campo);
}

// A row out of range or an unknown field gives an invalid QVariant, which texto turns into an
// empty string. "compra" is the cost of the whole line, unit price times quantity, not the unit
// price.
QVariant FonteInsumos::valor(int linha, const QString& campo) const
{
    if (linha < 0 || linha >= m_linhas.size()) return {};
    const LinhaInsumo& l = m_linhas[linha];
    if (campo == QLatin1String("quantidade")) return l.quantidade;
    if (campo == QLatin1String("nomeitem")) return l.nomeItem;
    if (campo == QLatin1String("nomepreco")) return l.nomePreco;
    if (campo == QLatin1String("compra")) return l.custo;
    if (campo == QLatin1String("porcentagemcusto")) return l.porcentagem;
    return {};
}

QString FonteInsumos::texto(int linha, const QString& campo) const
{
    const QVariant v = valor(linha, campo);
    if (!v.isValid()) return {};
    if (campo == QLatin1String("quantidade")) return textoQuantidadeEstoque(v.toDouble());
    if (campo == QLatin1String("compra")) return floatParaMoeda(v.toDouble());
    if (campo == QLatin1String("porcentagemcusto")) return localeBR().toString(v.toDouble(), 'f', 1) + u'%';
    return v.toString();
}

// Rounds every line before adding: 3 units at 0.333 count as 1.00, not 0.999. Ingredients of other
// prices and removed ones are skipped.
double CadastroItem::custoInsumos(const QString& precoId) const
{
    double total = 0;
    for (const Insumo& i : m_insumos) {
        const RegistroBuffer& b = i.linha->registro();
        if (texto(b.valor("precoid")) == precoId && b.valor("status").toInt() == kStatusAtivo)
            total += arredondarDinheiro(i.compra * b.valor("quantidade").toDouble());
    }
    return total;
}

// Carries the ingredient cost over to the price's purchase value in the buffer. A total of 0
// leaves the typed value alone, so a price without ingredients keeps it, and an equal amount is
// not written again. The total is returned even when the price is not found.
double CadastroItem::aplicarCustoInsumos(const QString& precoId)
{
    const double total = custoInsumos(precoId);
    RegistroBuffer* p = preco(precoId);
    if (p && total > 0 && !dinheiroIgual(p->valor("compra").toDouble(), total)) p->definir("compra", arredondarDinheiro(total));
    return total;
}

// Changes the ingredient with that id or, when none is held, starts a new row under it; an empty
// id gets a fresh one. Returns an empty text on success, otherwise the message to show. The
// database is only read here; gravar writes the row.
QString CadastroItem::guardarInsumo(const QSqlDatabase& db, const QString& insumoId, const QString& precoId,
                                    const QString& insumoPrecoId, double quantidade)
{
    if (const QString falha = validarInsumo(insumoPrecoId, quantidade); !falha.isEmpty()) return falha;
    Insumo* alvo = nullptr;
    for (Insumo& i : m_insumos)
        if (i.linha->registro().id() == insumoId) alvo = &i;
    if (!alvo) {
        Insumo novo;
        novo.linha = std::make_unique<RegistroFilho>(QStringLiteral("itensinsumos"), QString());
        QString erro;
        if (!novo.linha->registro().abrirParaEdicao(db, insumoId.isEmpty() ? novoId() : insumoId,
                                                    {{"precoid", precoId}, {"status", kStatusAtivo}}, &erro))
            return "Erro ao incluir o insumo: " + erro;
        m_insumos.push_back(std::move(novo));
        // Taken after push_back, since growing the list may move its elements and leave an older
        // pointer dangling.
        alvo = &m_insumos.back();
    }
    RegistroBuffer& b = alvo->linha->registro();
    b.definir("precoid", precoId);
    b.definir("insumoid", insumoPrecoId);
    b.definir("quantidade", arredondarQuantidade(quantidade));
    b.definir("status", kStatusAtivo);
    QString erro;
    // The name and cost held so far may belong to another ingredient price, so they are read again
    // for the one just set.
    if (!detalhesInsumo(db, *alvo, &erro)) return "Erro ao ler o preço do insumo: " + erro;
    return {};
}

QString CadastroItem::validarInsumo(const QString& insumoPrecoId, double quantidade)
{
    if (insumoPrecoId.isEmpty()) return QStringLiteral("Você deve escolher 1 preço/variação.");
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    // quantidadeZero also turns away amounts above 0 that are too small to count.
    if (!(quantidade > 0) || quantidadeZero(quantidade)) return QStringLiteral("Informe um valor maior que zero.");
    return {};
}

// The row must stay in the list: filhos() picks it up as changed and the save stores the removed
// status. From here on insumos() and custoInsumos() leave it out. An unknown id does nothing.
void CadastroItem::removerInsumo(const QString& insumoId)
{
    for (Insumo& i : m_insumos)
        if (i.linha->registro().id() == insumoId) i.linha->registro().definir("status", kStatusVinculoRemovido);
}

QList<LinhaGrupo> CadastroItem::grupos(const QString& precoId) const
{
    QList<LinhaGrupo> r;
    for (const Grupo& g : m_grupos) {
        const RegistroBuffer& b = g.linha->registro();
        // Both ends must be active, the link itself and the group it points to; a group made
        // inactive disappears here while its link remains stored.
        if (texto(b.valor("produtoprecoid")) != precoId || b.valor("status").toInt() != kStatusAtivo ||
            g.statusGrupo != kStatusAtivo)
            continue;
        r << LinhaGrupo{b.id(), texto(b.valor("categoriaid")), g.ordem, g.nome, g.descricao};
    }
    std::stable_sort(r.begin(), r.end(), [](const LinhaGrupo& a, const LinhaGrupo& b) {
        // Order number first, name for ties: a group with order 1 named Molhos precedes one with
        // order 2 named Bebidas.
        return a.ordem != b.ordem ? a.ordem < b.ordem : a.nome < b.nome;
    });
    return r;
}

// Has three outcomes for a valid group: an active link is reported as JaAssociado with no query, a
// removed link is made active again in its own row, and otherwise a new row is started. The change
// reaches the database with gravar.
VinculoGrupo CadastroItem::vincularGrupo(const QSqlDatabase& db, const QString& precoId, const QString& grupoId,
                                         QString* erro)
{
    Grupo* alvo = nullptr;
    for (Grupo& g : m_grupos) {
        const RegistroBuffer& b = g.linha->registro();
        if (texto(b.valor("produtoprecoid")) == precoId && texto(b.valor("categoriaid")) == grupoId) alvo = &g;
    }
    if (alvo && alvo->linha->registro().valor("status").toInt() == kStatusAtivo) return VinculoGrupo::JaAssociado;
    QSqlQuery q(db);
    if (!consultar(q, QStringLiteral("SELECT \"nome\", \"descricao\", \"ordem\", \"status\" FROM \"categorias\" WHERE \"id\" = ?"),
                   {grupoId}, erro))
        return VinculoGrupo::Falhou;
    const bool achou = q.next();
    if (!alvo) {
        Grupo novo;
        novo.linha = std::make_unique<RegistroFilho>(QStringLiteral("complementos"), QString());
        if (!novo.linha->registro().abrirParaEdicao(db, novoId(), {}, erro)) return VinculoGrupo::Falhou;
        m_grupos.push_back(std::move(novo));
        alvo = &m_grupos.back();
    }
    // The query is still open here on purpose, as its row fills the group's cached name, order and
    // status. When the group isn't found, these keep what they had.
    if (achou) {
        alvo->nome = q.value(0).toString();
        alvo->descricao = q.value(1).toString();
        alvo->ordem = q.value(2).toInt();
        alvo->statusGrupo = q.value(3).toInt();
    }
    RegistroBuffer& b = alvo->linha->registro();
    b.definir("categoriaid", grupoId);
    b.definir("produtoprecoid", precoId);
    // NULL marks the row as a link to a group; with a price here, consultaComplementosDoGrupo
    // could list it as one of the group's complements.
    b.definir("precoid", QVariant());
    b.definir("status", kStatusAtivo);
    return VinculoGrupo::Vinculado;
}

// Keeps the row with the removed status, so the save stores the removal and vincularGrupo can find
// and reuse it later.
void CadastroItem::desvincularGrupo(const QString& vinculoId)
{
    for (Grupo& g : m_grupos)
        if (g.linha->registro().id() == vinculoId) g.linha->registro().definir("status", kStatusVinculoRemovido);
}

// Refreshes the cached group data in every link to that group, for use after the group was edited
// elsewhere. The link rows themselves aren't touched, so this alone leaves nothing to save.
bool CadastroItem::atualizarGrupo(const QSqlDatabase& db, const QString& grupoId, QString* erro)
{
    QSqlQuery q(db);
    if (!consultar(q, QStringLiteral("SELECT \"nome\", \"descricao\", \"ordem\", \"status\" FROM \"categorias\" WHERE \"id\" = ?"),
                   {grupoId}, erro))
        return false;
    const bool achou = q.next();
    for (Grupo& g : m_grupos) {
        if (texto(g.linha->registro().valor("categoriaid")) != grupoId) continue;
        // A group that no longer exists is treated as inactive, which hides its links in grupos().
        if (!achou) {
            g.statusGrupo = kStatusInativo;
            continue;
        }
        g.nome = q.value(0).toString();
        g.descricao = q.value(1).toString();
        g.ordem = q.value(2).toInt();
        g.statusGrupo = q.value(3).isNull() ? kStatusInativo : q.value(3).toInt();
    }
    return true;
}

QString CadastroItem::textoQuantidade(bool inativos) const
{
    const QList<RegistroBuffer*> lista = precos(inativos);
    // One box can't show several balances, so two or more prices give the fixed text instead of a
    // sum.
    if (lista.size() > 1) return textoVariados();
    // No price yet: the box holds the quantity of the first count, nothing is counted so far.
    if (lista.isEmpty() || lista.first()->estado() == RegistroBuffer::Estado::Inserindo) return QStringLiteral("0");
    const std::optional<double> saldo = obterSaldoEstoque(lista.first()->id());
    // A balance that can't be obtained is shown as 0.
    return textoQuantidadeEstoque(saldo.value_or(0));
}

// Gathers what gravar passes to the master-detail save. Prices are listed before the ingredients
// and links that carry their ids. The pointers belong to this object and must not be kept past a
// change to its lists.
QList<RegistroFilho*> CadastroItem::filhos() const
{
    QList<RegistroFilho*> r;
    // Only rows with something to store: an untouched price keeps its stamp.
    for (const auto& p : m_precos)
        if (pendente(p->registro())) r << p.get();
    for (const Insumo& i : m_insumos)
        if (pendente(i.linha->registro())) r << i.linha.get();
    for (const Grupo& g : m_grupos)
        if (pendente(g.linha->registro())) r << g.linha.get();
    return r;
}

// The checks run before any buffer is changed, so a refusal leaves the state as it was. A refusal
// is told in mensagem and a database failure in erro; ok is set only after the save went through.
CadastroItem::Resultado CadastroItem::gravar(const QSqlDatabase& db, const QString& compraTexto, const QString& vendaTexto,
                                             const QString& quantidadeTexto, const QString& imovelId, bool inativos)
{
    Resultado r;
    if (m_item->valor("tipo").isNull() || texto(m_item->valor("tipo")).isEmpty()) {
        r.mensagem = QStringLiteral("Informe o tipo de item");
        return r;
    }
    if (texto(m_item->valor("nome")).trimmed().isEmpty()) {
        r.mensagem = QStringLiteral("Informe a descrição do item");
        return r;
    }
    DireitosCadastros direitos;
    if (const QString recusa = direitos.recusaItem(gravado()); !recusa.isEmpty()) {
        r.mensagem = recusa;
        return r;
    }
    const std::optional<double> compra = lerValorCaixa(compraTexto);
    const std::optional<double> venda = lerValorCaixa(vendaTexto);
    if (!compra || !venda) {
        // Quotes the box that failed, the purchase one when both did.
        r.mensagem = "\"" + (compra ? vendaTexto : compraTexto).trimmed() + "\" não é um valor válido.";
        return r;
    }
    const QString barras = texto(m_item->valor("barras")).trimmed();
    // Copies to go back to when the transaction fails: the first price added here is dropped.
    const size_t precosAntes = m_precos.size();
    QList<RegistroBuffer*> lista = precos(inativos);
    // Happens for a new item, and also when all prices are inactive and inativos is false. The
    // item then gets a price to carry the values typed in the main boxes.
    if (lista.isEmpty()) {
        RegistroBuffer p = novoPreco(db);
        p.definir("nome", QStringLiteral(" "));
        guardarPreco(p);
        lista = {&m_precos.back()->registro()};
    }
    std::optional<RegistroBuffer> unicoAntes;
    // The typed barcode, purchase and sale values belong to the price only when there is exactly
    // one; with several, each keeps its own.
    if (lista.size() == 1) {
        RegistroBuffer* p = lista.first();
        unicoAntes = *p;
        p->definir("barras", barras);
        p->definir("compra", arredondarDinheiro(*compra));
        p->definir("venda", arredondarDinheiro(*venda));
    }
    if (texto(m_item->valor("barras")) != barras) m_item->definir("barras", barras);
    // Must be read before the save, after which a new item counts as stored.
    const bool itemNovo = !gravado();
    // The item row is stamped at every save, changed or not.
    if (m_item->estado() == RegistroBuffer::Estado::Navegando) m_item->editar();
    const bool contar = direitos.recusaContagem().isEmpty();
    // Each price gets its first count with the save that makes it: the item and what was
    // typed as its stock are stored together or not at all.
    const QList<RegistroBuffer*> contados = contar ? precos(inativos) : QList<RegistroBuffer*>{};
    // Runs inside the save, on the connection it is given, and stops at the first price that
    // fails. The purchase value passed is the one in the buffer, which already includes what was
    // typed.
    const auto contagens = [&](QSqlDatabase& t, QString* e) {
        for (RegistroBuffer* p : contados)
            if (!estoqueSaldoInicialEm(t, quantidadeTexto, p->id(), imovelId, p->valor("compra").toDouble(), e))
                return false;
        return true;
    };
    if (!gravarMestreDetalhe(db, *m_item, filhos(), &r.erro, contagens)) {
        // A price added by this call is dropped whole, which leaves the pointer in lista dangling;
        // that is why the copy is put back only in the other case, where the price existed before.
        if (m_precos.size() > precosAntes) m_precos.resize(precosAntes);
        else if (unicoAntes) *lista.first() = *unicoAntes;
        return r;
    }
    r.ok = true;
    // The item was saved but its stock was not counted, for lack of the right. The notice appears
    // only for a new item with a quantity other than 0 typed, as otherwise nothing the user
    // entered was left out.
    if (!contar && itemNovo) {
        const std::optional<double> qtd = lerValorCaixa(quantidadeTexto, true);
        if (qtd && !quantidadeIgual(*qtd, 0)) avisarSemPermissao(QStringLiteral("Alterar Estoque"));
    }
    // Puts every row back into editing, so the same object can be changed and saved again without
    // being reopened.
    m_item->editar();
    for (const auto& p : m_precos) p->registro().editar();
    for (const Insumo& i : m_insumos) i.linha->registro().editar();
    for (const Grupo& g : m_grupos) g.linha->registro().editar();
    return r;
}
