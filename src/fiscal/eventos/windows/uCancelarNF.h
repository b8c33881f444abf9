#pragma once
#include "core/windows/base/uDialogoBase.h"
#include "fiscal/eventos/cancelamentoNFe.h"

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The cancellation of an issued invoice: the justification, the command, then the emitter's
// log and the consultations until the situation of the key settles the outcome, which the
// window tells. It writes no database row; confirmado() says whether the tax authority
// confirmed the cancellation, for the caller to act on.
class TformCancelarNF : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformCancelarNF(QWidget* pai = nullptr);

    QString comercioid; // kept for the caller
    QString chavenfe;
    // Run as soon as the tax authority confirmed the cancellation, before it is told and while
    // the window is open: what follows the document (the sale's own cancellation) is not left
    // waiting for the operator to close the window.
    std::function<void()> aoConfirmar;
    QString cnpj; // the issuer's, read on show

    QPlainTextEdit* justificativa;
    QPlainTextEdit* log;
    QLabel* lbchave;
    QPushButton* btnSalvar;
    QPushButton* btnFecharJanela;

    CancelamentoNFe& cancelamento() { return *m_cancelamento; }
    bool confirmado() const { return m_cancelamento->resultado() == ResultadoCancelamento::Confirmado; }

    // "Cancelar Nota Fiscal".
    void cancelarNota();

    void done(int resultado) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    CancelamentoNFe* m_cancelamento;
};
