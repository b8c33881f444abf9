#pragma once
#include <QAbstractProxyModel>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

class ModeloConsulta;

// The rows of a ModeloConsulta narrowed in memory to those that contain a typed text, for
// lists that are loaded whole and filtered while the user types (no query runs).
//
// Each row's searched texts (the texts the grid shows for the fields searched) are folded
// once: accents removed and case folded, so "pão", "pao", "PAO" and "Pão" all find "PADARIA
// PÃO QUENTE". Rows are folded in short slices while the event loop is idle, as soon as they
// arrive, so that a keystroke only compares folded texts; a text that extends the previous one
// looks only at the rows already shown. A keystroke over many rows compares them in blocks
// shared between free pool threads and this one. A match never spans two fields. The columns
// are the source's; sorting, reading further rows and a new query in the source are followed.
class ModeloFiltroMemoria : public QAbstractProxyModel
{
    Q_OBJECT
public:
    explicit ModeloFiltroMemoria(QObject* pai = nullptr);
    ~ModeloFiltroMemoria() override;

    void definirFonte(ModeloConsulta* fonte);
    ModeloConsulta* fonte() const { return m_fonte; }
    // Fields searched; empty (the default): the fields of the grid's columns.
    void definirCampos(const QStringList& campos);
    // Shows the rows that contain the text (all rows for a blank text), before returning.
    void filtrar(const QString& texto);
    // The same for a keystroke: the rows are looked at in slices of a few milliseconds of the
    // event loop, so the window never waits for a long list; the rows shown stay until the
    // pass ends and filtroConcluido tells it (within this call when one slice was enough). A
    // newer text, filtrar or a change of condition replaces a pass under way: the newest wins.
    void filtrarEmEtapas(const QString& texto);
    bool filtrando() const { return m_passo.ativo; }
    // The latest text given (shown, or still being filtered).
    QString texto() const { return m_texto; }
    // Every row read so far has its folded text (nothing left for a keystroke to fold).
    bool textosProntos() const;
    // A further condition of the window's own over the source rows (structured filters such as
    // kind or status), joined to the text with AND; empty: none. reaplicar runs both again
    // after the condition's terms changed. Rows read later are checked as they arrive.
    using Condicao = std::function<bool(int linhaFonte)>;
    void definirCondicao(Condicao condicao);
    void reaplicar();
    // reaplicar over the rows shown now and the source rows in extras only, in the source's
    // order: for a condition that can only have narrowed, save rows it names (a keystroke
    // that lengthens a search text), without walking every row.
    void reaplicarSobreListadas(const QVector<int>& extras = {});
    // Those two in slices of the event loop, as filtrarEmEtapas does for a text: the rows shown
    // stay until the pass ends (filtroConcluido, within the call when one slice was enough), and
    // a newer pass of any kind replaces it.
    void reaplicarEmEtapas();
    void reaplicarSobreListadasEmEtapas(const QVector<int>& extras = {});
    // Ends a pass under way at once (a pick or a change that must see the rows it leaves).
    void concluirPasso();
    // The source rows that pass the condition after the source's next reset, found where the
    // rows were read (a pool thread), ascending: the reset shows them instead of looking at
    // every row. Not taken while a text narrows the rows, nor when one is out of range.
    void definirLinhasDaTroca(QVector<int> linhas);
    // Rows are folded ahead in idle slices (the default), so that a first keystroke finds them
    // ready. A list narrowed only through the window's condition turns that off; a text given
    // anyway folds the rows it needs when it comes.
    void definirDobraAntecipada(bool ligada);

    // The folded form both sides are compared in.
    static QString dobrar(const QString& texto);

    QModelIndex mapToSource(const QModelIndex& indice) const override;
    QModelIndex mapFromSource(const QModelIndex& indiceFonte) const override;
    QModelIndex index(int linha, int coluna, const QModelIndex& pai = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& indice) const override;
    int rowCount(const QModelIndex& pai = QModelIndex()) const override;
    int columnCount(const QModelIndex& pai = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& pai) const override;
    void fetchMore(const QModelIndex& pai) override;

signals:
    // A pass of filtrarEmEtapas ended: its rows are the ones shown.
    void filtroConcluido();

private:
    // A searched field: its index in the source's rows and the grid column that formats it
    // (-1: none, the plain text).
    struct CampoBusca
    {
        int indice;
        int coluna;
    };
    QVector<CampoBusca> camposBusca() const;
    QString textoDobrado(int linha, const QVector<CampoBusca>& campos) const;
    // Folds the rows not yet folded up to (not including) ate.
    void dobrarAte(int ate);
    // Folds the first row not yet folded.
    void dobrarProxima(const QVector<CampoBusca>& campos);
    bool aceitaDobrado(int linhaFonte, const QString& dobrado) const;
    bool aceita(int linhaFonte) const { return aceitaDobrado(linhaFonte, m_dobrado); }
    void refazer();
    void linhasNovas(int primeira, int ultima);
    void refazerInverso();
    // fonteMudou: the source's rows are new (a new query or a sort), the view is told so.
    void mostrar(QVector<int> linhas, bool fonteMudou = false);
    void prepararEmFatias();
    // The rows shown and those of extras not shown, in the source's order.
    QVector<int> listadasComExtras(const QVector<int>& extras) const;
    // Looks at rows of the pass for up to limiteNs (to the end when negative).
    void etapa(qint64 limiteNs);
    void iniciarPasso(const QString& dobrado, bool sobreListadas, const QVector<int>& extras);
    void reiniciarPasso();
    // Drops the pass under way (its pool threads stop at their next block).
    void descartarPasso();

    ModeloConsulta* m_fonte = nullptr;
    QStringList m_campos;
    QString m_texto;       // as given
    QString m_dobrado;     // of the rows shown: folded, trimmed

    Condicao m_condicao;
    // Folded texts of the first source rows, in order, one after another in one block (a pass
    // reads them in order, not from one allocation to the next), and where each one ends.
    struct Textos
    {
        QString juntos;
        QVector<qsizetype> fins;
        int size() const { return static_cast<int>(fins.size()); }
        QStringView operator[](int linha) const
        {
            const qsizetype inicio = linha ? fins[linha - 1] : 0;
            return QStringView(juntos).mid(inicio, fins[linha] - inicio);
        }
        void acrescentar(const QString& texto)
        {
            juntos += texto;
            fins << juntos.size();
        }
        void clear()
        {
            juntos.clear();
            fins.clear();
        }
    };
    // Rows are folded in idle slices, or when a filter needs them first.
    Textos m_textos;
    QVector<int> m_linhas;     // shown row -> source row
    QVector<int> m_inverso;    // source row -> shown row, -1 when filtered out
    QTimer m_preparo;
    bool m_dobraAntecipada = true;
    std::optional<QVector<int>> m_linhasDaTroca;

    // The text of many folded rows compared in blocks by pool threads and this one.
    struct Varredura;
    // The pass of filtrarEmEtapas under way.
    struct Passo
    {
        bool ativo = false;
        QString dobrado;
        bool sobreListadas = false; // only the rows in candidatas (the text lengthened)
        QVector<int> candidatas;
        int proxima = 0;
        QVector<int> aceitas;
        // Rows from proxima on being compared; once done they move to casadas, rows that
        // hold the text and are still to pass the condition.
        std::shared_ptr<Varredura> varredura;
        QVector<int> casadas;
        int proximaCasada = 0;
    };
    Passo m_passo;
    QTimer m_temporizadorPasso;
};
