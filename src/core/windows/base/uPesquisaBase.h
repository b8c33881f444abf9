#pragma once
#include "core/data/filtroSQL.h"
#include "core/windows/base/uDialogoBase.h"
#include "core/windows/base/uFormularioBase.h"

#include <QFutureWatcher>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class ModeloConsulta;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TGradeConsulta;

// The rights of a register, named once by its search window and checked by the base: pesquisar
// when the window opens (a "no" closes it), cadastrar before the record window opens for a new
// or the current row, excluir by the removal. An empty right is not checked.
struct DireitosCadastro
{
    QString pesquisar;
    QString cadastrar;
    QString excluir;
    // Registering and editing only for the administrator (the account owner), told with this text.
    QString somenteAdministrador;
};

// How the standard text filter narrows the rows.
enum class ModoFiltro {
    SQL,     // the window's query takes the text (textoPesquisa()) and runs again, off the GUI thread, after a pause in typing (at the key when it is cheap: filtroSemPausa)
    Memoria, // the loaded rows are narrowed in memory at each keystroke; the query ignores the text
};

// The frame of every search window Tform<Name>Pesquisa: a filter panel the window fills, the
// grid ExibeDados over the window's query, and the buttons "Cadastrar", "Editar", "Excluir",
// "Selecionar", print and "Fechar Janela".
//
// A window is told what to do by overriding: consulta() (the query of the current filters,
// values bound), cadastrar(), editar(), excluir() and, optionally, aoMostrar() (checks such as
// the permission; false leaves the window closing) and tituloRelatorio().
//
// Picker mode: the caller sets modoPesquisa = 1 before showing; "Selecionar", F3 and a double
// click then put the current row's id in itemSelecionado and close; closing otherwise leaves
// it empty. The window's rows stay readable afterwards (valorSelecionado).
//
// Keys: Esc closes, F2 "Cadastrar", F3 select or open, Up and Down move the current row also
// while typing in a filter box. Placement and grid layout are restored on show and saved on
// close; a title click sorts the rows.
//
// Conventions a window only configures:
// - direitos: the register's rights, checked here;
// - criarFormulario: the record window; "Cadastrar" (F2) opens it for a new id, "Editar" (F3,
//   double click) for the current row, and the list then lands on the saved row;
// - tabela: the table whose current row "Excluir" removes. On a list of active rows removal
//   makes the row inactive; on the inactive list it marks the row removed;
// - criarFiltroTexto / criarFiltroStatus: the standard text box and status choice, in the
//   filter panel; a picker lists active rows only;
// - tituloCadastro: the window title ".:: <company>: <title> - Pesquisa ::." and the report's
//   "<COMPANY> - RELATÓRIO DE <TITLE>", kept up to date with the selected company;
// - definirModo: sets modoPesquisa (and the like) before the base applies the mode.
class TformPesquisaBase : public TformDialogoBase
{
    Q_OBJECT
public:
    int modoPesquisa = 0;  // 1: the window is a picker
    int modoTroca = 0;     // 1: picking switches the program's selection (company, property)
    bool semFerramentas = false; // a picker shown without the register's own buttons (new, edit)
    QString itemSelecionado;

    ModeloConsulta* modelo() const { return m_modelo; }
    TGradeConsulta* grade() const { return m_grade; }
    // The field of the current row (of the picked row after a pick).
    QVariant valorSelecionado(const QString& campo) const;
    QString idAtual() const;
    int linhaAtual() const;
    bool temLinhas() const;

    // Runs the query of the current filters; the row with manterId (else the same row number)
    // stays current. A failure is shown and leaves the grid empty. A window whose rows are not
    // one query's reads them its own way here.
    virtual void filtrar(const QString& manterId = QString());
    // Picker: the current row becomes itemSelecionado and the window closes.
    void selecionar();
    // F3 and double click: selecionar in picker mode, else editar.
    void abrirOuSelecionar();
    // The generic report of the grid.
    void imprimir();
    // The row above or below the current one.
    void moverLinha(int passo);
    // The query again, on a pool thread; the grid keeps its rows until the new ones arrive and
    // the current row stays. Several calls in a row: only the last one's rows are shown.
    void filtrarEmSegundoPlano();

    // The standard filters (nullptr until created).
    QLineEdit* edPesquisa = nullptr;
    QGroupBox* grupoStatus = nullptr;
    QRadioButton* rbAtivo = nullptr;
    QRadioButton* rbInativo = nullptr;
    QRadioButton* rbExcluido = nullptr;
    // The text typed in the standard text filter, trimmed.
    QString textoPesquisa() const;
    // The status the status filter shows (active without one).
    int statusFiltrado() const;

    ModoFiltro modoFiltro = ModoFiltro::SQL;
    // False: a window kept for the whole run shows again with the rows it holds (it reads them
    // again itself when they change); only its first showing runs the query.
    bool recarregarAoMostrar = true;
    // Pause in typing before an SQL filter runs: keys typed closer together than this run one
    // query for the last of them. Each query's rows replace the grid's only if no later text
    // was typed meanwhile (filtrarEmSegundoPlano), so a short pause costs no wrong rows.
    int esperaDigitacaoMs = 100;
    // The show's reads off the GUI thread: the rights of the show are read on a pool thread
    // (aoMostrar and the check of "pesquisar" run when they arrive), then the first load and
    // the typed filter read their rows there in batches (ModeloConsulta::Entrega::EmLotes).
    // The window shows at once and the grid fills as rows arrive; an action on the rows made
    // before the first ones are there waits for them.
    bool carregarEmSegundoPlano = false;
    // What the show still reads (rights, then the first rows): waits for it. Nothing happens
    // when nothing is on its way.
    void esperarPrimeirasLinhas() const;
    // A typed filter still waiting for the pause in typing to end.
    bool filtroAguardandoDigitacao() const { return m_espera.isActive(); }
    // A filter that sorts at most this many rows before its first one comes costs the server
    // a few milliseconds: it runs as the text is typed, without waiting for the pause.
    static constexpr int kLinhasSemPausa = 2000;

protected:
    TformPesquisaBase(const QString& nome, QWidget* pai);

    virtual ConsultaSQL consulta() = 0;
    // Before the mode is applied on show: a window sets modoPesquisa from its own options.
    virtual void definirModo() {}
    virtual bool aoMostrar() { return true; }
    // The record window of the register (new and edit); nullptr: none.
    virtual std::unique_ptr<TformFormularioBase> criarFormulario(bool novo)
    {
        Q_UNUSED(novo);
        return nullptr;
    }
    // Before a pick closes the window: false keeps it open (the window told the user why).
    virtual bool aoSelecionar() { return true; }
    virtual void cadastrar();
    virtual void editar();
    virtual void excluir();
    virtual QString tituloRelatorio() const;
    // F3: abrirOuSelecionar; a window whose F3 does something else says so here (one key,
    // one action: two shortcuts on a key would both stay silent).
    virtual void teclaF3() { abrirOuSelecionar(); }
    // The filter of the text typed so far, built on a pool thread at each key (so that what it
    // asks the database to build itself holds nothing up): custo, a query of one number, the
    // rows the filter reads and sorts before its first one comes, counted at least up to past
    // kLinhasSemPausa; consulta, the filter's query as consulta() builds it. At kLinhasSemPausa
    // or fewer that query runs at once. No task (as by default), or an empty custo (the cost is
    // not known beforehand): the filter waits for the pause.
    struct FiltroSemPausa
    {
        ConsultaSQL custo;
        ConsultaSQL consulta;
    };
    virtual std::function<FiltroSemPausa()> filtroSemPausa() { return {}; }
    // The task of a filter held as a value: its cost and its query by the register's routines.
    template <class Filtro>
    static std::function<FiltroSemPausa()> filtroSemPausaDe(Filtro filtro, ConsultaSQL (*custo)(const Filtro&, int),
                                                            ConsultaSQL (*consulta)(const Filtro&))
    {
        return [filtro = std::move(filtro), custo, consulta] {
            FiltroSemPausa r;
            r.custo = custo(filtro, kLinhasSemPausa);
            if (!r.custo.texto.isEmpty()) r.consulta = consulta(filtro);
            return r;
        };
    }
    // The text of a failed query, before the database's message.
    virtual QString mensagemErroConsulta() const { return QStringLiteral("Erro ao carregar dados"); }

    // Soft delete of the current row through excluirLinha; refreshes the grid when it changed.
    bool excluirAtual(const QString& tabela, const QString& permissao, const QString& rotulo, int novoStatus,
                      const QString& verbo = QStringLiteral("excluir"), int confirmar = 1);
    // The standard text box, added to the filter panel with that stretch.
    QLineEdit* criarFiltroTexto(const QString& dica, int esticar = 1);
    // The status choice ("Status": Ativo, Inativo and, when asked, Excluído), active first;
    // a change filters again.
    QGroupBox* criarFiltroStatus(bool comExcluidos = false);
    // The right to register and edit: true when granted (a "no" was told to the user).
    bool podeCadastrar();
    // Whether the logged user holds the right, for aoMostrar: the rights of direitos and
    // direitosAoMostrar are read together once per show (the first call, or the base's own
    // check after aoMostrar), a right outside them joins a read of its own. No message.
    bool temDireito(const QString& permissao);
    QStringList direitosAoMostrar;

    DireitosCadastro direitos;
    QString tabela;
    QString tituloCadastro;
    QString rotuloRegistro; // the record kind in the removal question; empty: "Registro"

    QGroupBox* painelFiltros() const { return m_painelFiltros; }
    QHBoxLayout* layoutFiltros() const { return m_layoutFiltros; }
    QPushButton* btnCadastrar;
    QPushButton* btnEditar;
    QPushButton* btnExcluir;
    QPushButton* btnSelecionar;
    QPushButton* btnImprimir;
    QPushButton* btnFechar;

    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

public:
    void done(int resultado) override;

private:
    void aplicarModoPesquisa();
    void abrirFormulario(bool novo);
    void textoDigitado();
    void atualizarTitulo();
    // The show after the rights are known: aoMostrar, the check of "pesquisar", the rows.
    void concluirExibicao();
    void lerDireitosEmSegundoPlano();
    void receberDireitos();

    struct DireitosLidos
    {
        QStringList pedidos;
        QSet<QString> concedidas;
        bool lido = false;  // as permissoesConcedidas tells
        bool feito = false; // false: the pool thread had no connection, the GUI thread reads them
    };
    QFutureWatcher<DireitosLidos> m_vigiaDireitos;
    // The cost of the text typed last (filtroSemPausa), numbered: an answer for an earlier
    // key is not this text's.
    struct FiltroBarato
    {
        quint64 pedido = 0; // 0: not cheap, or not known
        ConsultaSQL consulta;
    };
    QFutureWatcher<FiltroBarato> m_vigiaCusto;
    quint64 m_pedidoCusto = 0;
    void receberCusto();
    void filtrarEmSegundoPlano(const ConsultaSQL& consulta);
    bool m_direitosPendentes = false;
    // The list was read again since the window was shown (a save or a filter while the rights
    // were still on their way): the showing's own reading must not replace it.
    bool m_lidoNestaExibicao = false;

    ModeloConsulta* m_modelo;
    TGradeConsulta* m_grade;
    QGroupBox* m_painelFiltros;
    QHBoxLayout* m_layoutFiltros;
    bool m_preparado = false;
    QTimer m_espera;
    // The rights read for the current show and their answers.
    QStringList m_direitosPedidos;
    QSet<QString> m_direitosConcedidos;
    bool m_direitosLidos = false;
};
