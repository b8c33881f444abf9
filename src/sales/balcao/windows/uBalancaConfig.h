#pragma once
#include "core/windows/base/uDialogoBase.h"
#include "devices/leitorBalanca.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The settings of one scale (a section of balancas.ini, "PDVBalanca1" or "PDVBalanca2") and a
// try-out of the scale with them: "Ativar" opens the port with what the boxes say (not what
// is stored), "Ler Peso" asks once, the answer and its meaning are shown. "Salvar [F4]" stores
// the boxes; closing always closes the port.
class TformBalancaConfig : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformBalancaConfig(QWidget* pai = nullptr);
    ~TformBalancaConfig() override;

    QString balancaid = QStringLiteral("PDVBalanca1");

    // The 40 model names, in the order their number is stored.
    static QStringList nomesModelos();

    bool btnAtivarClick();
    void btnDesativarClick();
    void btnLerPesoClick();
    void checkMonitorarClick();
    bool btnSalvarClick();
    // "..." beside "Arq.Log:".
    bool btnAbrirLogClick();
    void receberLeitura(const LeituraBalanca& l);
    LeitorBalanca* balanca() { return &m_balanca; }

    QWidget* painelConfig;
    QComboBox* cmbBalanca;
    QComboBox* cmbHandShaking;
    QComboBox* cmbParity;
    QComboBox* cmbStopBits;
    QComboBox* cmbDataBits;
    QComboBox* cmbBaudRate;
    QComboBox* cmbPortaSerial;
    QCheckBox* checkPesoManual;
    QLineEdit* edArqLog;
    QPushButton* btnAbrirLog;
    QPushButton* btnAtivar;
    QPushButton* btnDesativar;
    QPushButton* btnLerPeso;
    QCheckBox* checkMonitorar;
    QLineEdit* edTimeOut;
    QLabel* lbUltimoPeso;
    QLabel* lbUltimaResposta;
    QPlainTextEdit* memoMensagem;
    QPushButton* btnSalvar;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void estadoAtivo(bool ativo);

    LeitorBalanca m_balanca;
};
