#pragma once
#include "core/windows/base/uFormularioBase.h"

#include <functional>

class CampoVinculo;
class QAction;
class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TGradeConsulta;

// The record of one support ticket: when it was opened and closed, who asked, who or which
// department answers it, its history of notes, and the service orders and tasks made from it.
// There is no save button: the first note, or an order or task made from the ticket, stores a
// new ticket; closing the window stores a stored one (with the note typed, if any), and a new
// ticket no action stored is dropped. A note is only ever added, with the requester,
// responsible and department of its moment, and reopens the ticket. "Encerrar Chamado" closes
// the ticket and the window; "Cancelar Chamado..." cancels it. The opener sets id.
class TformChamadosFormulario : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformChamadosFormulario(QWidget* pai = nullptr);

    QDateTimeEdit* edAbertura;
    QDateTimeEdit* edFechamento;
    QPushButton* lbAbertura;
    QPushButton* lbFechamento;
    CampoVinculo* edSolicitante;
    CampoVinculo* edResponsavel;
    CampoVinculo* edDepartamento;
    QLineEdit* edStatus;
    QTabWidget* abas;
    QPlainTextEdit* memoHistorico;
    QPlainTextEdit* edNota;
    QPushButton* btnSalvarNota;
    QPushButton* btnNovaOs;
    TGradeConsulta* gridOs;
    QPushButton* btnNovaTarefa;
    TGradeConsulta* gridTarefas;
    QPushButton* btnEncerrar;
    QPushButton* btnFechar;
    QAction* acCancelar;
    QAction* acReabrir;

    // Checks and stores the ticket (nothing is written when nothing changed); false when
    // refused (the user was told).
    bool salvarChamado();
    // "Salvar" of the history tab: the typed note, with the ticket.
    bool salvarNota();
    void encerrar();
    void cancelarChamado();
    void reabrir();
    void novaOs();
    void novaTarefa();
    bool armazenado() const;

    // The pickers (tests replace them); each answers the id, empty when closed without a pick.
    std::function<QString(QWidget*)> escolherPessoa;
    std::function<QString(QWidget*)> escolherDepartamento;

public:
    void done(int resultado) override;

protected:
    QVariantMap valoresNovo() const override;
    QString permissao() const override;
    bool aoMostrar() override;
    void aoCarregar() override;
    bool validar() override;
    // The window has no plain save: F4 and F5 do nothing.
    bool salvar() override { return false; }
    bool gravarRegistro(QString* erro) override;

private:
    QString coluna(const QString& nome) const;
    void escolher(CampoVinculo* campo, const QString& coluna, const std::function<QString(QWidget*)>& picker,
                  const QString& tabela);
    void mostrarNomes();
    void carregarHistorico();
    void carregarListas();
    void reler();
    void abrirOs();
    void abrirTarefa();
    void preencherAgora(const QString& coluna);
    bool gravarComNota(bool reabrirComNota);

    QString m_nota;     // the note the current save stores with the ticket
    bool m_reabrirComNota = true;
    bool m_fechado = false; // closed or cancelled by its own action: nothing more to store
};
