#pragma once
#include "core/data/filtroSQL.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>

class ModeloConsulta;

// The item search reads every item not removed, of every company, once; each narrowing (kind,
// text, category, manufacturer, status, stock and production flags, company) is a condition
// over those rows in memory, so typing filters without a database round trip. Nothing typed
// ever becomes query text.

// The list: every item whose status is above -1 (active and inactive), every column of
// "itens", with its category's name ("categorianome"), the highest purchase and sale price of
// its active prices ("compra", "venda"; 0 without one) and its delivery place's name
// ("localnome"), sorted by name as the grid sorts (ModeloConsulta::ordenarLinhas).
//
// It is read in parts and joined here: the items without their two long texts (a row's
// declared size on the wire sets how many rows come per round trip), and at the same time on
// pool threads the highest prices in one grouped pass (a look-up per item walked the whole
// status index each time), the names of the categories and places, and the long texts of the
// items that have any. Each part reads on its thread's own connection (formBanco().Banco()).
// False, with the database's text in erro, when a part failed; the list is then empty.
//
// cancelada: another thread may set it to make the read stop early (it then fails, erro left
// alone).
struct ListaItens
{
    QStringList campos;
    QList<QVector<QVariant>> linhas;
};
bool lerListaItens(ListaItens* lista, QString* erro = nullptr, const std::atomic_bool* cancelada = nullptr);
// The first screen of that list in one statement: the first quantas items by name (through the
// name index), with the same fields and joined values, sorted as the list is. completa: these
// are all the items (fewer came back), so they are the whole list. Names whose first letter
// sorts apart in the database (an accented capital) may lie beyond these and come with the
// whole list. At most 1500 rows.
bool lerInicioListaItens(ListaItens* lista, int quantas, bool* completa, QString* erro = nullptr);
// The fields of that list, for a list with no rows yet.
QStringList camposListaItens();

// The names of the active categories of those kinds ("produtos", "servicos" ...; none: no
// names) of the company or shared (empty company: of every company), in their order, then by
// name. False with the database's text in erro. Any thread, on its own connection.
bool lerCategoriasItens(const QSqlDatabase& db, const QStringList& tipos, const QString& empresaId, QStringList* nomes,
                        QString* erro = nullptr);

// The narrowing of the list, as the window's boxes hold it.
struct FiltroItens
{
    QList<int> tipos;         // kinds checked; empty: every kind
    QString texto;            // the search box, as typed
    bool buscaParcial = false; // words in order with anything between them
    QString categoria;        // the category box: part of the category's name
    QString fabricante;       // the manufacturer box: part of the manufacturer
    int status = 1;           // 1 active, 0 inactive
    QString controlarestoque; // empty: either; "1" or "0"
    QString controlarentrega; // empty: either; "1" or "0"
    QString empresaId;        // the selected company; empty: every company

    bool operator==(const FiltroItens&) const = default;
};

// The search text as a pattern: trimmed; with buscaParcial, double blanks are dropped twice
// over (so two blanks join the words) and each blank left becomes '*'. A '*' stands for any
// run of characters.
QString padraoPesquisaItens(const QString& texto, bool buscaParcial);
// The folded text contains the folded pattern ('*' = anything between its pieces); a blank
// pattern matches every text.
bool contemPadrao(const QString& textoDobrado, const QStringList& pedacosDobrados);

// The conditions of FiltroItens over the rows of a loaded list. indexar folds each row's
// searched texts once (after the list was read, and for rows read later); aceita then compares
// folded texts only. The rows an index replaces are freed on a pool thread, so a new list never
// waits for the old one to be let go. A row passes when it is of a checked kind, of the status, of the flags, of
// the company or shared (empresaid empty or NULL), its category's and manufacturer's names
// contain those boxes, and the search text is in its name, barcode, description or notes, or
// equals its id.
class CondicaoItens
{
public:
    void definir(const FiltroItens& filtro);
    const FiltroItens& filtro() const { return m_filtro; }
    // All rows of the model again (after a new query), or its rows from primeira on.
    void indexar(const ModeloConsulta& modelo, int primeira = 0);
    // The rows of a list not yet in a model (on any thread).
    void indexar(const ListaItens& lista);
    // Takes the rows another object indexed (indexar on a pool thread), keeping this filter.
    void adotarIndice(CondicaoItens&& indexada);
    bool aceita(int linha) const;
    // The rows that pass, first to last (on any thread, as indexar).
    QVector<int> aceitas() const;
    // Every row that passes now passed the conditions of anterior, save the row whose id
    // equals the search text (linhaDoIdTexto): only the search text grew, each of its pieces
    // holding the earlier one. A pass then need only look at the rows listed and that one.
    bool estreitaDe(const FiltroItens& anterior) const;
    // The row whose id equals the search text in lower case; -1 when none.
    int linhaDoIdTexto() const { return m_linhaDoId.value(m_idTexto, -1); }
    // The row of that id; -1 when none.
    int linhaDoId(const QString& id) const { return m_linhaDoId.value(id, -1); }

private:
    template <typename Indice, typename Valor>
    void indexarLinhas(int n, int primeira, Indice indiceCampo, Valor valor);

    struct Linha
    {
        int tipo = 0, status = 0;
        QString controlarestoque, controlarentrega;
        QString empresaid, id;
        QString nome, barras, descricao, obs, categoria, fabricante; // folded
    };
    FiltroItens m_filtro;
    QSet<int> m_tipos;
    QStringList m_texto, m_categoria, m_fabricante; // folded pieces
    QString m_idTexto;
    QVector<Linha> m_linhas;
    QHash<QString, int> m_linhaDoId;
};

// --- Batch updates of the listed items. Each runs in one transaction: all items change or
// none; an item of another company than the selected one (not shared) is never touched. They
// rewrite stored items: without the right to edit them (DireitosCadastros, asked inside the
// transaction) nothing is written and recusa says why.
struct ResultadoLote
{
    bool ok = false;
    int alterados = 0;
    QString erro;            // the database's text when nothing was written
    QString recusa;          // the refusal for the user's rights when nothing was written
    QStringList avisos;      // stock counts that failed after the change was stored
};

// "controlarestoque" 1 on the items, then the count 0 at the property for their prices that
// have none there (a failing count is a warning; the flag stays).
ResultadoLote loteControlarEstoque(const QSqlDatabase& db, const QStringList& itens, const QString& empresaId,
                                   const QString& imovelId);
// "controlarestoque" 0.
ResultadoLote loteNaoControlarEstoque(const QSqlDatabase& db, const QStringList& itens, const QString& empresaId);
// "controlarentrega" 1 and the place, or 0 and no place when localId is empty.
ResultadoLote loteLocalEntrega(const QSqlDatabase& db, const QStringList& itens, const QString& empresaId,
                               const QString& localId);
// Each name as the record window stores it without accents (limparNomeItem); every item is
// written again, changed or not, so all of them are uploaded.
ResultadoLote loteRemoverAcentos(const QSqlDatabase& db, const QStringList& itens, const QString& empresaId);

// The pull watermarks the cloud refresh resets, so the next pull reads these tables whole.
QStringList tabelasAtualizacaoItens();
inline constexpr const char* kMarcaSincronizacaoInicial = "2000-01-01T01:00:00.123Z";
// Writes the initial mark for each table in sync.ini beside the program, section "sync" + uid.
bool reiniciarMarcasSincronizacaoItens(const QString& uid);
