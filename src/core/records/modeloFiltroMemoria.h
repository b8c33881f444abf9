#pragma once
#include <QAbstractProxyModel>
#include <QStringList>
#include <QVector>

#include <functional>

class ModeloConsulta;

// The rows of a ModeloConsulta narrowed in memory to those that contain a typed text, for
// lists that are loaded whole and filtered while the user types (no query runs).
//
// Each row's searched texts (the texts the grid shows for the fields searched) are folded
// once, when the row is read: accents removed and case folded, so "pão", "pao", "PAO" and
// "Pão" all find "PADARIA PÃO QUENTE". A keystroke then only compares folded texts; a text
// that extends the previous one looks only at the rows already shown. A match never spans
// two fields. The columns are the source's; sorting, reading further rows and a new query in
// the source are followed.
class ModeloFiltroMemoria : public QAbstractProxyModel
{
    Q_OBJECT
public:
    explicit ModeloFiltroMemoria(QObject* pai = nullptr);

    void definirFonte(ModeloConsulta* fonte);
    ModeloConsulta* fonte() const { return m_fonte; }
    // Fields searched; empty (the default): the fields of the grid's columns.
    void definirCampos(const QStringList& campos);
    // Shows the rows that contain the text (all rows for a blank text).
    void filtrar(const QString& texto);
    QString texto() const { return m_texto; }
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

private:
    void refazer();
    void linhasNovas(int primeira, int ultima);
    QString textoDobrado(int linha) const;
    bool aceita(int linhaFonte) const;
    void refazerInverso();

    ModeloConsulta* m_fonte = nullptr;
    QStringList m_campos;
    QString m_texto;       // as given
    QString m_dobrado;     // folded, trimmed
    void dobrarTextos();

    Condicao m_condicao;
    // Folded only once a text is typed: a list filtered by its condition alone never pays for it.
    bool m_textosProntos = false;
    QVector<QString> m_textos; // folded texts per source row
    QVector<int> m_linhas;     // shown row -> source row
    QVector<int> m_inverso;    // source row -> shown row, -1 when filtered out
};
