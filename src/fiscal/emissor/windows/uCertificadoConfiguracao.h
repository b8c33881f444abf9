#pragma once
#include "core/windows/base/uDialogoBase.h"
#include "fiscal/emissor/certificadoDigital.h"

#include <QFutureWatcher>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// Puts the shop's A1 certificate into the emitter's settings and proves it by asking the tax
// authority's service status through the emitter; only then the CSC and printing settings.
class TformCertificadoConfiguracao : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformCertificadoConfiguracao(QWidget* pai = nullptr);

    QLineEdit *edArquivoPFX, *edSenha, *edCSC, *edVersaoCSC, *edLargura;
    QLabel* lbCertificado; // holder, CNPJ and validity of the certificate read
    QPushButton *btnContinuar, *btnSalvar, *btnFechar, *btnDesinstalar;
    QProgressBar* ProgressBar1;
    QGroupBox *gbNFCe, *gbImpressao;
    QComboBox *cbImpressoraNFCe, *cbImpressoraNFe;
    // How long the service test waits for the emitter's answer.
    int prazoTesteMs = kPrazoStatusServicoMs;

    void continuar();
    void salvar();
    // "Aplicar Configurações"; false when nothing or not all was written.
    bool aplicarConfiguracoes();
    void desinstalar();
    // The test under way (tests wait on it).
    QFutureWatcher<ResultadoStatusServico>& teste() { return m_teste; }

    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void mostrarConfiguracoes(bool visiveis);
    void terminarTeste();
    void julgarTeste();
    QFutureWatcher<ResultadoStatusServico> m_teste;
};
