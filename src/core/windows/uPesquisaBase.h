#pragma once
#include "core/filtroSQL.h"
#include "core/windows/uDialogoBase.h"

#include <QString>

class ModeloConsulta;
class QGroupBox;
class QHBoxLayout;
class QPushButton;
class TGradeConsulta;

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
class TformPesquisaBase : public TformDialogoBase
{
    Q_OBJECT
public:
    int modoPesquisa = 0;  // 1: the window is a picker
    int modoTroca = 0;     // 1: picking switches the program's selection (company, property)
    QString itemSelecionado;

    ModeloConsulta* modelo() const { return m_modelo; }
    TGradeConsulta* grade() const { return m_grade; }
    // The field of the current row (of the picked row after a pick).
    QVariant valorSelecionado(const QString& campo) const;
    QString idAtual() const;
    int linhaAtual() const;
    bool temLinhas() const;

    // Runs the query of the current filters; the row with manterId (else the same row number)
    // stays current. A failure is shown and leaves the grid empty.
    void filtrar(const QString& manterId = QString());
    // Picker: the current row becomes itemSelecionado and the window closes.
    void selecionar();
    // F3 and double click: selecionar in picker mode, else editar.
    void abrirOuSelecionar();
    // The generic report of the grid.
    void imprimir();
    // The row above or below the current one.
    void moverLinha(int passo);

protected:
    TformPesquisaBase(const QString& nome, QWidget* pai);

    virtual ConsultaSQL consulta() = 0;
    virtual bool aoMostrar() { return true; }
    // Before a pick closes the window: false keeps it open (the window told the user why).
    virtual bool aoSelecionar() { return true; }
    virtual void cadastrar() {}
    virtual void editar() {}
    virtual void excluir() {}
    virtual QString tituloRelatorio() const { return windowTitle(); }
    // The text of a failed query, before the database's message.
    virtual QString mensagemErroConsulta() const { return QStringLiteral("Erro ao carregar dados"); }

    // Soft delete of the current row through excluirLinha; refreshes the grid when it changed.
    bool excluirAtual(const QString& tabela, const QString& permissao, const QString& rotulo, int novoStatus,
                      const QString& verbo = QStringLiteral("excluir"), int confirmar = 1);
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

    ModeloConsulta* m_modelo;
    TGradeConsulta* m_grade;
    QGroupBox* m_painelFiltros;
    QHBoxLayout* m_layoutFiltros;
    bool m_preparado = false;
};
