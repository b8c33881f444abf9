/*
 * Provides the item list with its query and its in-memory search, and the batch updates that run
 * on the listed items. For the search, CondicaoItens::definir prepares the filter and indexar
 * prepares the rows, both folded the same way, so that aceita only has to compare; both must run
 * before it. The batch updates share percorrerItens, which reads each item afresh, applies the
 * company rule and commits all the changes together. The last functions reset the synchronisation
 * marks of the item tables.
 */
#include "registers/funcaoItensPesquisa.h"

#include "core/data/funcaoCarimbo.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/records/modeloConsulta.h"
#include "core/records/modeloFiltroMemoria.h"
#include "registers/funcaoEstoqueManutencao.h"
#include "registers/funcaoItens.h"
#include "registers/funcaoItensLote.h"

#include <QSqlError>
#include <QSqlQuery>

// The left joins keep items without a category or location, and an item without an active price
// shows 0 instead of NULL. The values follow the order of the question marks: price status 1
// twice, then item status above -1.
ConsultaSQL consultaItensPesquisa()
{
    // Each price column is one look-up through the prices' item index; a grouped derived table
    // would be read again for every item. No ORDER BY: the server would sort whole rows, long
    // texts included (gigabytes for 100,000 items); the list is sorted by name in memory.
    return {QStringLiteral(
                "SELECT i.*, c.\"nome\" AS \"categorianome\", "
                "COALESCE((SELECT MAX(p.\"compra\") FROM \"itensprecos\" p WHERE p.\"itemid\" = i.\"id\" "
                "AND p.\"status\" = ?), 0) AS \"compra\", "
                "COALESCE((SELECT MAX(p.\"venda\") FROM \"itensprecos\" p WHERE p.\"itemid\" = i.\"id\" "
                "AND p.\"status\" = ?), 0) AS \"venda\", "
                "l.\"nome\" AS \"localnome\" "
                "FROM \"itens\" i "
                "LEFT JOIN \"categorias\" c ON c.\"id\" = i.\"categoriaid\" "
                "LEFT JOIN \"locais\" l ON l.\"id\" = i.\"localid\" "
                "WHERE i.\"status\" > ?"),
            {1, 1, -1}};
}

// With partial search, " coca lata " becomes "coca*lata", two pieces that may stand apart; without
// it, "coca lata" stays one piece. An asterisk typed by the user separates pieces in both modes.
QString padraoPesquisaItens(const QString& texto, bool buscaParcial)
{
    QString t = texto.trimmed();
    if (!buscaParcial) return t;
    for (int passo = 0; passo < 2; ++passo) t.replace(QStringLiteral("  "), QString());
    t.replace(QLatin1Char(' '), QLatin1Char('*'));
    return t;
}

namespace {
QStringList pedacos(const QString& padrao)
{
    // Empty pieces are dropped, so asterisks at the ends or side by side change nothing:
    // "*coca**lata*" gives coca and lata.
    return ModeloFiltroMemoria::dobrar(padrao).split(QLatin1Char('*'), Qt::SkipEmptyParts);
}
}

// Pieces must appear in the given order without overlapping. In "coca lata 350", coca is found at
// 0 and 350 at 10, so coca*350 passes; 350*coca fails, since the search for coca starts at 13. No
// pieces at all gives true.
bool contemPadrao(const QString& textoDobrado, const QStringList& pedacosDobrados)
{
    qsizetype de = 0;
    for (const QString& p : pedacosDobrados) {
        const qsizetype i = textoDobrado.indexOf(p, de);
        if (i < 0) return false;
        de = i + p.size();
    }
    return true;
}

// Does the splitting and folding once per filter, so that it is not repeated for every row tested.
void CondicaoItens::definir(const FiltroItens& filtro)
{
    m_filtro = filtro;
    m_tipos = QSet<int>(filtro.tipos.cbegin(), filtro.tipos.cend());
    const QString padrao = padraoPesquisaItens(filtro.texto, filtro.buscaParcial);
    m_texto = pedacos(padrao);
    // The id is compared whole and is not folded in indexar, so the typed text is put in lower
    // case to meet it.
    m_idTexto = padrao.toLower();
    m_categoria = pedacos(filtro.categoria.trimmed());
    m_fabricante = pedacos(filtro.fabricante.trimmed());
}

// Prepares rows from primeira on, and resize keeps the earlier ones. Rows added at the end
// therefore cost only themselves, but when existing rows change the call has to start from the
// first of them.
void CondicaoItens::indexar(const ModeloConsulta& modelo, int primeira)
{
    const int n = modelo.linhas();
    m_linhas.resize(n);
    const int tipo = modelo.indiceCampo(QStringLiteral("tipo")), status = modelo.indiceCampo(QStringLiteral("status")),
              estoque = modelo.indiceCampo(QStringLiteral("controlarestoque")),
              entrega = modelo.indiceCampo(QStringLiteral("controlarentrega")),
              empresa = modelo.indiceCampo(QStringLiteral("empresaid")), id = modelo.indiceCampo(QStringLiteral("id")),
              nome = modelo.indiceCampo(QStringLiteral("nome")), barras = modelo.indiceCampo(QStringLiteral("barras")),
              descricao = modelo.indiceCampo(QStringLiteral("descricao")), obs = modelo.indiceCampo(QStringLiteral("obs")),
              categoria = modelo.indiceCampo(QStringLiteral("categorianome")),
              fabricante = modelo.indiceCampo(QStringLiteral("fabricante"));
    // A text field absent from the query is treated as empty instead of being read with a negative
    // index.
    auto texto = [&](int l, int campo) { return campo < 0 ? QString() : modelo.valor(l, campo).toString(); };
    for (int l = std::max(0, primeira); l < n; ++l) {
        Linha& r = m_linhas[l];
        r.tipo = modelo.valor(l, tipo).toInt();
        r.status = modelo.valor(l, status).toInt();
        // NULL flags pass no "1" or "0" condition.
        const QVariant e = modelo.valor(l, estoque), d = modelo.valor(l, entrega);
        // Going through toInt gives "1" or "0" whether the driver returns a number, a boolean or
        // text, which is the form the filter compares with.
        r.controlarestoque = e.isNull() ? QString() : QString::number(e.toInt());
        r.controlarentrega = d.isNull() ? QString() : QString::number(d.toInt());
        r.empresaid = texto(l, empresa);
        r.id = texto(l, id);
        r.nome = ModeloFiltroMemoria::dobrar(texto(l, nome));
        r.barras = ModeloFiltroMemoria::dobrar(texto(l, barras));
        r.descricao = ModeloFiltroMemoria::dobrar(texto(l, descricao));
        r.obs = ModeloFiltroMemoria::dobrar(texto(l, obs));
        r.categoria = ModeloFiltroMemoria::dobrar(texto(l, categoria));
        r.fabricante = ModeloFiltroMemoria::dobrar(texto(l, fabricante));
    }
}

// The short comparisons come first and the text search last, so most of the work is spared for a
// row that an exact condition already rejects. A row not yet indexed is refused.
bool CondicaoItens::aceita(int linha) const
{
    if (linha < 0 || linha >= m_linhas.size()) return false;
    const Linha& r = m_linhas[linha];
    if (r.status != m_filtro.status) return false;
    // No types chosen means any type.
    if (!m_tipos.isEmpty() && !m_tipos.contains(r.tipo)) return false;
    if (!m_filtro.controlarestoque.isEmpty() && r.controlarestoque != m_filtro.controlarestoque) return false;
    if (!m_filtro.controlarentrega.isEmpty() && r.controlarentrega != m_filtro.controlarentrega) return false;
    // An item without a company belongs to all of them, so it passes for whichever company is
    // filtered.
    if (!m_filtro.empresaId.isEmpty() && !r.empresaid.isEmpty() && r.empresaid != m_filtro.empresaId) return false;
    if (!m_categoria.isEmpty() && !contemPadrao(r.categoria, m_categoria)) return false;
    if (!m_fabricante.isEmpty() && !contemPadrao(r.fabricante, m_fabricante)) return false;
    if (m_texto.isEmpty()) return true;
    // One column must hold all the pieces by itself: for coca*lata, coca in the name and lata in
    // the description is no match.
    return contemPadrao(r.nome, m_texto) || contemPadrao(r.barras, m_texto) || r.id == m_idTexto
           || contemPadrao(r.descricao, m_texto) || contemPadrao(r.obs, m_texto);
}

// --- Batch updates

namespace {
// Walks the listed items of the company in one transaction; mudar gives the columns to write
// for an item's current row (empty: leave it). Any failure undoes the whole walk.
template <typename Mudar>
ResultadoLote percorrerItens(const QSqlDatabase& db, const QStringList& itens, const QString& empresaId, Mudar mudar)
{
    ResultadoLote r;
    // A copy of a QSqlDatabase refers to the same connection; it is needed because the transaction
    // takes a reference that is not const. It is declared before t so that it is still there when
    // t's destructor rolls back.
    QSqlDatabase banco = db;
    TransacaoLote t(banco);
    if (!t.iniciar(&r.erro)) return r;
    for (const QString& id : itens) {
        QVariantMap atual;
        // Returning here or below leaves without concluir, so t undoes the items already written.
        if (!lerItemDaEmpresa(banco, id, empresaId, &atual, &r.erro)) return r;
        if (atual.isEmpty()) continue; // removed meanwhile, or another company's
        const QVariantMap campos = mudar(atual);
        if (campos.isEmpty()) continue;
        if (!atualizarLinha(banco, QStringLiteral("itens"), id, campos, &r.erro)) return r;
        ++r.alterados;
    }
    r.ok = t.concluir(&r.erro);
    // A commit that failed stored nothing, so no item counts as changed.
    if (!r.ok) r.alterados = 0;
    return r;
}
}

// Works in two stages: the flags are committed together first, then each item gets its opening
// balance of 0. A balance that fails becomes a warning and does not undo the flags.
ResultadoLote loteControlarEstoque(const QSqlDatabase& db, const QStringList& itens, const QString& empresaId,
                                   const QString& imovelId)
{
    QStringList alterados;
    ResultadoLote r = percorrerItens(db, itens, empresaId, [&](const QVariantMap& atual) {
        // Collects only the items that passed the company rule, so no balance is started for an
        // item that was skipped.
        alterados << atual.value(QStringLiteral("id")).toString();
        return QVariantMap{{QStringLiteral("controlarestoque"), 1}};
    });
    // The list may already hold items whose change was rolled back, so the balances must not be
    // started after a failure.
    if (!r.ok) return r;
    // Each item's counts are all or none; the flag is stored either way, as the user asked.
    for (const QString& id : alterados) {
        QString erro;
        if (!estoqueSaldoInicialItem(QStringLiteral("0"), id, imovelId, &erro)) r.avisos << erro;
    }
    return r;
}

ResultadoLote loteNaoControlarEstoque(const QSqlDatabase& db, const QStringList& itens, const QString& empresaId)
{
    // Touches the flag alone; balances and movements are left as they are.
    return percorrerItens(db, itens, empresaId,
                          [](const QVariantMap&) { return QVariantMap{{QStringLiteral("controlarestoque"), 0}}; });
}

ResultadoLote loteLocalEntrega(const QSqlDatabase& db, const QStringList& itens, const QString& empresaId,
                               const QString& localId)
{
    // The location decides both columns, so they stay in step: an empty localId turns delivery
    // control off and clears the location, any other turns it on and stores it.
    return percorrerItens(db, itens, empresaId, [&](const QVariantMap&) {
        return QVariantMap{{QStringLiteral("controlarentrega"), localId.isEmpty() ? 0 : 1},
                           {QStringLiteral("localid"), localId.isEmpty() ? QVariant(QString()) : QVariant(localId)}};
    });
}

ResultadoLote loteRemoverAcentos(const QSqlDatabase& db, const QStringList& itens, const QString& empresaId)
{
    // Cleans the name as read inside the transaction, not as listed. Each item found is written,
    // so alterados also counts names that were already clean.
    return percorrerItens(db, itens, empresaId, [](const QVariantMap& atual) {
        return QVariantMap{{QStringLiteral("nome"), limparNomeItem(atual.value(QStringLiteral("nome")).toString(), true)}};
    });
}

QStringList tabelasAtualizacaoItens()
{
    return {QStringLiteral("itens"), QStringLiteral("itensprecos"), QStringLiteral("itensinsumos"),
            QStringLiteral("categorias"), QStringLiteral("complementos")};
}

bool reiniciarMarcasSincronizacaoItens(const QString& uid)
{
    bool ok = true;
    // The write stands before && ok so that it runs for every table even after one has failed; the
    // other way round, the first failure would skip the rest. The result is true only if all were
    // written.
    for (const QString& t : tabelasAtualizacaoItens())
        ok = gravarINIString(QStringLiteral("sync") + uid, QStringLiteral("ultimosync_") + t,
                             QString::fromLatin1(kMarcaSincronizacaoInicial), QStringLiteral("sync.ini"))
             && ok;
    return ok;
}
