#pragma once
#include "finance/pagamentos/windows/uConfigMaquininha.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The Mercado Pago Point settings: the account's access token (checked against the API and
// stored encrypted), the terminal picked from the account's list, and the webhook address to
// paste into the developer panel.
class TformMercadoPagoConfig : public TformConfigMaquininha
{
    Q_OBJECT
public:
    explicit TformMercadoPagoConfig(QWidget* pai = nullptr);

    QLineEdit* edAccessToken;
    QLineEdit* edWebhookURL;
    QLabel* lbTerminal;
    QLabel* lbCopiar;
    QLabel* lbLinkAplicacao;
    QLabel* lbLinkPainel;
    QPushButton* btnSalvar;
    QPushButton* btnVincular;
    QPushButton* btnCancelar;

    bool validarToken(const QString& token);
    // The token typed, or the stored one when the box was left empty.
    QString tokenInformado() const;
    void vincular();
    void atualizarTerminal();
    void copiarWebhook();

protected:
    void exibirConfiguracoes() override;
    QString gravarConfiguracoes(QString* erro) override;
    // The webhook address is selected whole when it takes the focus.
    bool eventFilter(QObject* o, QEvent* e) override;
};

// The account's terminals; "OK" after setting the state's TerminalId to the chosen row.
class QTableWidget;
class TformMercadoPagoMaquininhas : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformMercadoPagoMaquininhas(QWidget* pai = nullptr);

    QTableWidget* lista;
    QPushButton* btnAtualizar;
    QPushButton* btnSelecionar;
    QPushButton* btnFechar;

    void carregar();
    void selecionar();

protected:
    void showEvent(QShowEvent* e) override;
};
