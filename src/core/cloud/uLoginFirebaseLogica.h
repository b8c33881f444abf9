#pragma once
#include <QString>

// What the cloud login window does with the owner's account, without widgets: log in,
// create the account, the verification and password-reset mails, the account information
// and saving the account on this computer. Messages go through mensagens(); the window
// applies the returned focus, e-mail text and closing.
// After the save it opens the account's database through ganchos().loginNuvem.conectarBanco,
// and after every attempt it hides menus through ganchos().loginNuvem.ocultarMenus.

class LoginFirebaseLogica
{
public:
    enum class Campo { Nenhum, Email, Senha };
    struct Resultado
    {
        Campo foco = Campo::Nenhum;
        // The e-mail as it should now read in its edit (trimmed).
        QString email;
        // The account was saved: the window closes.
        bool fechar = false;
        // "Recuperar Senha?" stays disabled until the window closes.
        bool desabilitarRecuperarSenha = false;
    };

    Resultado entrar(const QString& email, const QString& senha);
    Resultado criarConta(const QString& email, const QString& senha);
    Resultado recuperarSenha(const QString& email);

private:
    // After a log in or sign-up with an id token: account information, then the verification
    // mail (not verified yet) or the save. True when the account was saved.
    bool concluirComToken(const QString& senha);
    void obterInformacoes();
    void enviarVerificacaoEmail();
    // Writes the saved-login keys, logs the administrator in and opens the database; false
    // (with its message) when the keys could not be written.
    bool salvarLogin(const QString& senha);
};
