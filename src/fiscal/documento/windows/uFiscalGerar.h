#pragma once
#include "core/windows/base/uDialogoBase.h"
#include "fiscal/documento/emissaoFiscal.h"

#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

// The emission window of one sale's invoice (NF-e 55 or NFC-e 65): it runs the emission by
// itself from the start, logging every step, and closes once the document is printed. When a
// step fails it stays open so the operator can generate or send again, or close. While a wait
// for the emitter runs it cannot be closed (button, Esc or window menu).
class TformFiscalGerar : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformFiscalGerar(QWidget* pai = nullptr);
    ~TformFiscalGerar() override;

    // Set by the opener before showing.
    QString comercioid;
    int modelonfe = 65;
    // Tests shorten the emitter's schedules and replace the emitter start.
    // The window closes by itself once printed: a print the emitter refused is told here.
    OpcoesEmissaoFiscal opcoes{.avisarFalhaImpressao = true};

    QPlainTextEdit* log;
    QPushButton* btnFecharJanela;
    QPushButton* btnGerarXML;
    QPushButton* btnEnviarXML;
    QPushButton* btmImprimirDANFE;
    QLabel* Label1;
    QTimer* Timer1;
    QTimer* TimerLiberaTela;

    EmissaoFiscal* emissao() const { return m_emissao.get(); }
    void done(int resultado) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Timer1Timer();
    void atualizarBotoes();
    void verXML();
    std::unique_ptr<EmissaoFiscal> m_emissao;
};

// The checks and choices before a sale's invoice (model 65 an NFC-e, else an NF-e): true when
// it may be emitted.
bool prepararNotaDoComercio(QWidget* pai, const QString& comercioid, int modelo);
// Emits the sale's invoice in the generation window, marked pending until it is done: true once
// the sale holds its access key.
bool emitirNotaDoComercio(QWidget* pai, const QString& comercioid, int modelo);
