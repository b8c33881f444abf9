#pragma once
#include "core/cloud/uLoginFirebaseLogica.h"

#include "core/windows/base/uDialogoBase.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The owner's cloud account login: log in, create the account, password-reset mail. A
// verified log in saves the account on this computer, opens its database and closes the
// window. Shown modally; a caller may preset edEmail, then reads the session afterwards
// (firebaseLocalUID is set when an account was saved).
class TformLoginFirebase : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformLoginFirebase(QWidget* parent = nullptr);

    QLabel* Image1() const { return m_image1; }
    QLineEdit* edEmail() const { return m_edEmail; }
    QLineEdit* edSenha() const { return m_edSenha; }
    QPushButton* bntEntrar() const { return m_bntEntrar; }
    QPushButton* btnCriarConta() const { return m_btnCriarConta; }
    QPushButton* btnRecuperarSenha() const { return m_btnRecuperarSenha; }

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void bntEntrarClick();
    void btnCriarContaClick();
    void btnRecuperarSenhaClick();
    void aplicar(const LoginFirebaseLogica::Resultado& resultado);

    QLabel* m_image1;
    QLineEdit* m_edEmail;
    QLineEdit* m_edSenha;
    QPushButton* m_bntEntrar;
    QPushButton* m_btnCriarConta;
    QPushButton* m_btnRecuperarSenha;
    LoginFirebaseLogica m_logica;
};
