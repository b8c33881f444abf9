#pragma once
#include <QString>

// What the cloud login window does with the owner's account, without widgets: log in,
// create the account, the verification and password-reset mails, the account information
// and saving the account on this computer. Messages go through mensagens(); the window
// applies the returned focus, e-mail text and closing.
// After the save it opens the account's database through ganchosLoginNuvem().conectarBanco,
// and after every attempt it hides menus through ganchosLoginNuvem().ocultarMenus.
//
// The running session keeps its account, ids and tokens until a new login has been verified,
// saved and its database opened: a refused, unverified or unopenable login leaves the session,
// config-local.ini and the open database as they were.
#include "core/cloud/funcaoLoginFirebase.h"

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
    struct InformacoesConta
    {
        QString email;
        QString verificado; // "true" or "false"
    };
    // After a log in or sign-up with an id token: account information, then the verification
    // mail (not verified yet) or the save. True when the account was saved.
    bool concluirComToken(const DadosLoginNuvem& dados, bool definirValidade, const QString& senha);
    InformacoesConta obterInformacoes(const QString& idToken);
    void enviarVerificacaoEmail(const QString& idToken);
    // Writes the saved-login keys, puts the account in the session, logs the administrator in
    // and opens the database. When the keys cannot be written or the database does not open,
    // the previous keys and session come back (and the previous database is opened again);
    // false then.
    bool salvarLogin(const DadosLoginNuvem& dados, bool definirValidade, const InformacoesConta& conta,
                     const QString& senha);
};
