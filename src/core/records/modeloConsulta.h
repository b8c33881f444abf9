#pragma once
#include "core/data/filtroSQL.h"
#include "core/text/formato/funcaoExibicaoCampos.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <QVector>

#include <memory>

class QSqlQuery;

// A column of a grid: the query field it shows, its title, width in pixels, display format
// and alignment.
struct ColunaGrade
{
    QString campo;
    QString titulo;
    int largura = 100;
    FormatoCampo formato = FormatoCampo::Padrao;
    Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
    // Coded values shown as their texts ({"1", "Ativa"}), keyed by the value as text; a value
    // the map lacks shows in the column's format.
    QHash<QString, QString> textos = {};
};

// What a grid or a report shows for the value in that column: its text from the column's
// map, else the value in the column's format.
QString textoColuna(const ColunaGrade& coluna, const QVariant& valor);

// The threads the models read their rows on (the search windows read their rights and the cost
// of a typed text there too, and the line dialog makes its work file). Apart from Qt's global
// pool: the raster painter splits large fills over that one and waits for them, so a long
// query there would hold up the next repaint of every window.
QThreadPool* poolConsultas();
// Opens the main connection of a thread of poolConsultas ahead of a query (a search window does
// it at the first key of a text): opening one takes tens of milliseconds, which the query
// after the pause in typing would otherwise wait for.
void abrirConexaoConsultas();

// The rows of a search query behind a grid. The grid shows the columns given to
// definirColunas; every field of the query stays readable by name (valor), as callers of a
// picker read further columns of the picked row.
//
// Rows arrive in batches: abrir reads the first batch, the view asks for more as it scrolls,
// and the rest is read in small steps while the event loop is idle, so a long list shows at
// once and the query (with its transaction) is released soon after. Sorting, searching a row
// and printing read what is missing first.
class ModeloConsulta : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ModeloConsulta(QObject* pai = nullptr);
    ~ModeloConsulta() override;

    void definirColunas(const QList<ColunaGrade>& colunas);
    const QList<ColunaGrade>& colunas() const { return m_colunas; }
    // The grid column showing that field, -1 when none does.
    int colunaDoCampo(const QString& campo) const;

    // Runs the query. False, with the database's text in erro, when it fails; the model is
    // then empty and closed.
    bool abrir(const QSqlDatabase& db, const ConsultaSQL& consulta, QString* erro = nullptr);
    // Runs the query on this thread's main connection and reads every row before it returns:
    // the rows of one record (a document's lines), a few hundred at most. On Firebird its
    // statement stays prepared on the connection and runs in the kept read of
    // TformBanco::linhasPreparadas, so a window opened again and again costs the server no
    // prepare and no transaction of its own, each time. A query that reading does not take
    // (another dialect, a blob column) runs as abrir runs it, read to its end; a failure is
    // told as abrir tells it.
    bool abrirCompleta(const ConsultaSQL& consulta, QString* erro = nullptr);
    // Empties the model and releases the query.
    void fechar();
    bool aberto() const { return m_aberto; }
    // Every row of the query has been read.
    bool completo() const { return m_completo; }
    void buscarTodas();
    // Reading of the rest in the background (on by default).
    void definirLeituraEmSegundoPlano(bool ligada);

    // Runs the query on a pool thread, on that thread's own main connection
    // (formBanco().Banco()), so the caller's thread never waits for the database. The rows
    // are read whole there and replace the model's in one step on this object's thread;
    // aberturaConcluida tells the end. Until then the model keeps its rows. A later abrir,
    // abrirEmSegundoPlano or fechar makes the pending result stale: it is dropped and its
    // reading stops early.
    //
    // EmLotes: the first rows replace the model's as soon as they are read (aberturaConcluida
    // then, with completo() still false), the rest is appended as the pool thread reads it and
    // leituraConcluida tells the end, as after abrir. Sorting, localizar, buscarTodas and
    // printing wait for what is still on its way; the view never does.
    enum class Entrega { Inteira, EmLotes };
    void abrirEmSegundoPlano(const ConsultaSQL& consulta, Entrega entrega = Entrega::Inteira);
    bool carregando() const { return m_pendente; }
    // A pending batched open (EmLotes): waits until its first rows (or its failure) are in the
    // model. Nothing happens without one.
    void esperarAbertura();
    // Drops a pending result and stops rows still on their way; the rows there stay, and are
    // then all there is (completo).
    void cancelarSegundoPlano() { iniciarGeracao(); }

    // Rows read elsewhere (a list merged from several queries), shown whole: the model is then
    // open and complete, as after abrir and buscarTodas, and a pending background result is
    // dropped. Each row holds one value per field. campoOrdenado: the rows are already sorted
    // ascending by that field (ordenarLinhas), as after ordenar.
    void definirLinhas(const QStringList& campos, QList<QVector<QVariant>> linhas,
                       const QString& campoOrdenado = QString());
    // The order of ordenar, on rows outside a model (any thread): by the field at that index.
    static void ordenarLinhas(QList<QVector<QVariant>>& linhas, int indiceCampo, Qt::SortOrder ordem = Qt::AscendingOrder);

    int linhas() const { return static_cast<int>(m_linhas.size()); }
    QStringList campos() const { return m_campos; }
    int indiceCampo(const QString& campo) const;
    QVariant valor(int linha, const QString& campo) const;
    QVariant valor(int linha, int indiceCampo) const;
    // The text the grid shows for the field (the column's format; Padrao for fields the grid
    // does not show).
    QString texto(int linha, const QString& campo) const;
    // The first row whose field equals the value, reading further rows as needed; -1 if none.
    int localizar(const QString& campo, const QVariant& valor);

    // Sorts the rows by the field: ascending, or the other way round when already sorted by
    // it. Works on the rows in memory (reading the rest first); no query runs. Nothing happens
    // when the model is closed or empty.
    void ordenar(const QString& campo);
    QString campoOrdenado() const { return m_campoOrdem; }
    Qt::SortOrder ordem() const { return m_ordem; }

    int rowCount(const QModelIndex& pai = QModelIndex()) const override;
    int columnCount(const QModelIndex& pai = QModelIndex()) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;
    bool canFetchMore(const QModelIndex& pai) const override;
    void fetchMore(const QModelIndex& pai) override;

signals:
    // The last row has been read.
    void leituraConcluida();
    // The result of abrirEmSegundoPlano is in the model (ok), or the query failed (the model
    // is then empty and closed, the database's text in erro).
    void aberturaConcluida(bool ok, const QString& erro);

private:
    // Reads up to maximo rows (all when negative), stopping once limiteNs have passed (never
    // when negative); announces them to the views unless inside a reset.
    void lerLinhas(int maximo, bool anunciar, qint64 limiteNs = -1);
    void encerrarConsulta();
    // Empties m_linhas, freeing the old rows where they were made (see the source).
    void descartarLinhas();
    void lerEmSegundoPlano();
    void receberLinhas(quint64 geracao, bool ok, const QString& erro, const QStringList& campos,
                       QList<QVector<QVariant>> linhas);
    void iniciarGeracao();
    // daThread: the rows were made on this thread (freed here in slices, see descartarLinhas).
    void trocarLinhas(bool ok, const QStringList& campos, QList<QVector<QVariant>> linhas, bool completo = true,
                      bool daThread = false);
    // Takes the rows a pool task has read in batches (EmLotes): none waits for nothing,
    // Proxima for the next rows (or the end), Fim for the end.
    enum class Espera { Nenhuma, Proxima, Fim };
    void tomarDoFluxo(Espera espera);
    // Reads up to maximo more rows from wherever they come (the open query or the pool task),
    // waiting for a pool task's next rows when esperar.
    void lerMais(int maximo, bool esperar);

    struct Compartilhado; // what a pool task shares with the model
    struct Fluxo;         // the rows of one batched background open, read and not yet taken

    QList<ColunaGrade> m_colunas;
    QVector<int> m_campoDaColuna; // grid column -> field index, -1 when the query lacks it
    QStringList m_campos;
    QList<QVector<QVariant>> m_linhas;
    std::unique_ptr<QSqlQuery> m_consulta;
    bool m_linhasDestaThread = false; // read by abrir on this thread, not handed over by a pool task
    QTimer m_temporizador;
    bool m_aberto = false;
    bool m_completo = true;
    bool m_segundoPlano = true;
    QString m_campoOrdem;
    Qt::SortOrder m_ordem = Qt::AscendingOrder;
    std::shared_ptr<Compartilhado> m_entrega;
    std::shared_ptr<Fluxo> m_fluxo;
    bool m_pendente = false;
};

// The fields and rows of the model as tab-separated text for a spreadsheet: a header line of
// every field name each followed by a TAB, one CR, then one line per row, each field's text
// followed by a TAB and the line ended by CR LF. Line breaks inside values become the two
// characters "\n". Reads every row first.
QString dataSetParaTextoTab(ModeloConsulta& modelo);
