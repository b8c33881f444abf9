#pragma once
#include "core/data/filtroSQL.h"
#include "core/records/modeloConsulta.h"

#include <QTableView>

#include <functional>

class ModeloFiltroMemoria;
class QMenu;

// The grid of query rows every search window and every sub-grid of a record window shows: a
// read-only table of whole rows over its own ModeloConsulta, design widths, the layout saved
// per window (order, titles, widths, hidden columns), title clicks that sort, an optional title
// menu of columns, and a reload that keeps the current row.
//
// Row numbers in this interface are rows of modelo(), whatever the grid shows in between.
// The layout is stored under the name of the window the grid sits in (window()) and the
// grid's own name.
class TGradeConsulta : public QTableView
{
    Q_OBJECT
public:
    TGradeConsulta(const QString& nome, QWidget* pai);

    ModeloConsulta* modelo() const { return m_modelo; }
    // Columns shown, with their design widths applied.
    void definirColunas(const QList<ColunaGrade>& colunas);
    // The design widths again (after a window set the model's columns itself).
    void aplicarLarguras();

    // The field that identifies a row when reloading ("id").
    QString campoChave = QStringLiteral("id");

    // The current row: the one with the cursor, else the first; -1 without rows.
    int linhaAtual() const;
    void definirLinhaAtual(int linha);
    bool temLinhas() const { return m_modelo->linhas() > 0; }
    QVariant valorAtual(const QString& campo) const { return m_modelo->valor(linhaAtual(), campo); }
    QString chaveAtual() const { return valorAtual(campoChave).toString(); }
    // The row above or below the current one (reading further rows at the end).
    void moverLinha(int passo);

    // Runs the query on this thread's main connection. The row whose key is manterChave stays
    // current, else the same row number, in the same column. False with the database's text in
    // erro; the grid is then empty.
    bool recarregar(const ConsultaSQL& consulta, const QString& manterChave = QString(), QString* erro = nullptr);
    // The same with every row read before it returns (ModeloConsulta::abrirCompleta): the
    // rows of one record in a record window.
    bool recarregarCompleta(const ConsultaSQL& consulta, const QString& manterChave = QString(), QString* erro = nullptr);
    // The same with every row fetched at once (a report's grid); a failure is told to the user
    // as falha, with the database's text as its detail.
    bool recarregarTodas(const ConsultaSQL& consulta, const QString& falha);

    // The same on a pool thread (ModeloConsulta::abrirEmSegundoPlano): the grid keeps its rows
    // until the new ones arrive, then the row current at the call stays current; recarregada
    // tells the end. With rows in batches (EmLotes) a key row not among the first rows becomes
    // current when it arrives, unless the user moved meanwhile.
    void recarregarEmSegundoPlano(const ConsultaSQL& consulta,
                                  ModeloConsulta::Entrega entrega = ModeloConsulta::Entrega::Inteira);

    // Shows the rows through an in-memory filter (ModeloFiltroMemoria), before the layout is
    // applied; filtrarEmMemoria narrows them to those containing the text.
    void usarFiltroEmMemoria();
    void filtrarEmMemoria(const QString& texto);
    // The same for a keystroke: the rows are narrowed in slices of the event loop
    // (ModeloFiltroMemoria::filtrarEmEtapas), the newest text winning; the row current at the
    // key stays current once the rows are there.
    void filtrarEmMemoriaEmEtapas(const QString& texto);
    ModeloFiltroMemoria* filtroMemoria() const { return m_filtro; }

    // Whether a record window keeps this grid's layout; false for a grid whose columns the window
    // sets for each row it shows (by the row's kind).
    bool guardarLayout = true;
    // The saved layout of this grid in its window, on show; false when there was none usable.
    bool carregarLayout();
    // On close; false when it could not be written (nothing is shown).
    bool salvarLayout();
    // A title menu (right click on the titles) to show and hide columns; obrigatorios lists
    // the fields that cannot be hidden ("emissao, valor").
    QMenu* oferecerMenuColunas(const QString& obrigatorios = QString());
    // A right click on the rows makes the row under the mouse current, runs antes (which may
    // ready the menu's commands for that row) and opens menu there.
    void oferecerMenuLinha(QMenu* menu, std::function<void()> antes = {});
    // A double click on a row makes it current, then runs acao.
    void aoDuploCliqueLinha(std::function<void()> acao);

signals:
    void recarregada(bool ok, const QString& erro);

protected:
    // Runs abrir (which fills the model), then keeps the row current before it as recarregar says.
    bool recarregarCom(const std::function<bool()>& abrir, const QString& manterChave);
    // After the rows changed: the row to keep, by key or by number.
    void manterLinha(const QString& chave, int linhaAnterior, int colunaAnterior);
    // The same while rows are still arriving: only the rows there are searched, never waited for.
    void manterLinhaQuandoChegar(const QString& chave, int linhaAnterior, int colunaAnterior);

private:
    ModeloConsulta* m_modelo;
    ModeloFiltroMemoria* m_filtro = nullptr;
    QString m_chaveDoFiltro; // current when the keystroke being filtered came
    int m_colunaDoFiltro = 0;
    QString m_chavePendente;
    int m_linhaPendente = 0;
    int m_colunaPendente = 0;
    // The key row still to come, and the row set meanwhile (a move of the user's drops the wait).
    QString m_chaveAguardada;
    QPersistentModelIndex m_indiceProvisorio;
};
