#pragma once
#include "finance/pagamentos/windows/uConfigMaquininha.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The Stone Connect settings: the account's secret key (checked against the core API and
// stored encrypted), the instalment rules and the order mode, and the three webhook values
// to paste into the merchant panel.
class TformStoneConfig : public TformConfigMaquininha
{
    Q_OBJECT
public:
    explicit TformStoneConfig(QWidget* pai = nullptr);

    QLineEdit* edWebhookUsuario;
    QLineEdit* edWebhookSenha;
    QLineEdit* edWebhookUrl;
    QLabel* lbSecretKey;
    QLineEdit* edSecretKey;
    QCheckBox* chkParcelamentoPermitir;
    QLineEdit* edQtdMaxParcelas;
    QRadioButton* rbLojista;
    QRadioButton* rbEmissor;
    QCheckBox* chkParcelamentoEditar;
    QComboBox* cbTipoPedidos;
    QPushButton* btnSalvar;
    QPushButton* btnVincular;
    QPushButton* btnPedidos;
    QPushButton* btnCancelar;

    // Shows or hides the key typed in the box (it starts masked; the stored key is never in
    // it, so only what was just typed can be shown).
    void alternarMascara();

protected:
    void exibirConfiguracoes() override;
    QString gravarConfiguracoes(QString* erro) override;
};
