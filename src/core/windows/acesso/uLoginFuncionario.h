#pragma once
#include "core/windows/base/uDialogoBase.h"

#include <functional>

class QCheckBox;
class QCommandLinkButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The employee login window: says who works at this computer (see uLoginFuncionarioLogica.h).
// The caller creates it, shows it modally, frees it and then reads SessaoGlobal.usuarioId.
// Leaving it with nobody logged in ends the program; a failed attempt keeps the user who was
// already working, so leaving it then just returns to the work.
class TformLoginFuncionario : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformLoginFuncionario(QWidget* parent = nullptr);

    // The menu hiding, the administrator's cloud login (modal) and how the program ends
    // (default: quit once the event loop runs) are the hooks ganchosLoginFuncionario().

public slots:
    void bntEntrarClick();
    void Button2Click();
    void Image2Click();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void done(int resultado) override;

private:
    void carregarLoginLembrado();
    void loginAdministrador();
    void fecharDepois();

    QLabel* Image1 = nullptr;
    QLabel* lbtitulo = nullptr;
    QToolButton* Image2 = nullptr;
    QLineEdit* edLogin = nullptr;
    QLineEdit* edSenha = nullptr;
    QCheckBox* checkLembrarLogin = nullptr;
    QPushButton* bntEntrar = nullptr;
    QCommandLinkButton* Button2 = nullptr;
    bool m_mostrada = false;
    bool m_fechando = false;
    // An attempt in this window failed and none succeeded since: whoever worked before is
    // no longer vouched for, so leaving asks whether to end the program.
    bool m_tentativaFalhou = false;
};
