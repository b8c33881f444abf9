#pragma once
#include "core/windows/base/uDialogoBase.h"

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

// The invalidation of skipped invoice numbers: the issuer's CNPJ, year, model, series, range
// and justification, one command to the emitter and its answer. Needs the right "Emitir
// Eventos Fiscais"; changes neither the database nor the numbering.
class TformFiscalInutilizarNFe : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformFiscalInutilizarNFe(QWidget* pai = nullptr);

    QLineEdit* edCNPJ;
    QLineEdit* edAno;
    QGroupBox* GrupoModelo;
    QRadioButton* modelo55;
    QRadioButton* modelo65;
    QLineEdit* edSerie;
    QLineEdit* edNumeroInicial;
    QLineEdit* edNumeroFinal;
    QPlainTextEdit* edJustificativa;
    QPlainTextEdit* edComando; // hidden: the command line written
    QGroupBox* GrupoRetorno;
    QPlainTextEdit* edRetorno;
    QPushButton* btnSalvar;
    QPushButton* btnCancelar;
    QTimer* Timer1;

    // The longest wait for the answer right after the command (the emitter's 100, 200, 300 and
    // 5000 ms); tests shorten it.
    int esperaRespostaMs = 5600;

    // "Confirmar Inutilização [F4]". The answer is awaited on a task of the pool: the window
    // stays free and can be closed, confirming waits for the answer (here and in any other
    // voiding window: a second voiding's answer would be taken for the first's), and the answer
    // is shown and told when it comes, also after the window was closed.
    void confirmar();
    // One tick of Timer1.
    void mostrarResposta();

    void done(int resultado) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void marcarAguardandoResposta(bool aguardando);
    bool m_aguardandoResposta = false;
};
