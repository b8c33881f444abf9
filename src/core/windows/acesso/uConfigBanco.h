#pragma once
#include "core/windows/base/uDialogoBase.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Whether this computer is the database server or a client, and which server a client uses.
// It closes only with an open connection; "Cancelar [ESC]" without one ends the program.
class TformConfigBanco : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformConfigBanco(QWidget* parent = nullptr);

    QRadioButton* servidor() const { return m_servidor; }
    QRadioButton* cliente() const { return m_cliente; }
    QLineEdit* ipservidor() const { return m_ip; }
    QPushButton* btnSalvar() const { return m_salvar; }
    QPushButton* btnCancelar() const { return m_cancelar; }
    QPushButton* btnSenhaBanco() const { return m_senhaBanco; }
    QLabel* ipEsteComputador() const { return m_ipEste; }

    void btnSalvarClick();
    void btnCancelarClick();
    // Server role: a new SYSDBA password for this PC's server and its setting, both or neither.
    // Client role: the password the server at the typed address takes, stored once it is accepted.
    void btnSenhaBancoClick();

    // What a successful save does at the end (restart of the program); tests replace it.
    static void definirReinicio(std::function<void()> reiniciar);
    // Asks the program to end (Cancel without a connection); tests replace it.
    static void definirEncerramento(std::function<void()> encerrar);

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void aplicarPapel();
    QLabel* m_ipEste;
    QLabel* m_host;
    QRadioButton* m_servidor;
    QRadioButton* m_cliente;
    QLabel* m_lbIp;
    QLineEdit* m_ip;
    QPushButton* m_salvar;
    QPushButton* m_cancelar;
    QPushButton* m_senhaBanco;
    bool m_primeiroShow = true;
};
