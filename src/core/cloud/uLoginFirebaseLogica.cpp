/*
 * Carries out login, account creation and password reset against the cloud identity service, and
 * saves an accepted account on this computer. The three public methods check the typed fields,
 * send one request and turn known error codes into a message and a field to focus. When login or
 * sign-up yields an id token, concluirComToken fetches the account data and either sends the
 * verification mail or hands over to salvarLogin. Exceptions raised in those helpers end in the
 * catch of the method that started the attempt, which shows them. salvarLogin depends on its
 * order: encrypt, copy the old account, write the file, fill SessaoGlobal, connect, and undo file
 * and session when connecting fails.
 */
#include "core/cloud/uLoginFirebaseLogica.h"

#include "core/settings/funcaoConfigINI.h"
#include "core/cloud/funcaoLoginFirebase.h"
#include "core/funcaoLog.h"
#include "core/cloud/ganchosNuvem.h"
#include "core/mensagens.h"
#include "core/settings/uCriptografia.h"
#include "core/session/uVariaveisGlobais.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString kArquivo = kArquivoConfigLocal;
const QString kSecao = QStringLiteral("Quorvel");
// Shared by the catch blocks of entrar, criarConta and recuperarSenha, which put the technical
// detail of the exception next to it.
const QString kAvisoConexao =
    QStringLiteral("Verifique a sua conexão com a Internet, para este procedimento é necessário está conectado!");

// Reads the session at each call, so a message shows the address held at that moment.
QString site() { return lerSessao(&TSessaoGlobal::sistemaSite); }

QString detalheErro(const std::exception& e)
{
    // ErroHttp stores its text as UTF-8 through toStdString, and fromStdString reads UTF-8 back,
    // so accented letters survive the trip through what().
    return QStringLiteral("Dados técnicos do erro: \r") + QString::fromStdString(e.what());
}

// The answer as a short excerpt for the log, without the values of any token it carries.
QString trechoResposta(const RespostaHttp& r)
{
    // Masking works on the whole body and the cut comes last: a body cut first would no longer
    // parse as JSON and its token fields could not be found.
    const QJsonDocument doc = QJsonDocument::fromJson(r.corpo);
    if (!doc.isObject()) return trechoCorpoHttp(r.corpo);
    QJsonObject o = doc.object();
    // Only a field holding non-empty text is replaced. A null or absent token reads as an empty
    // string and stays as it is, so the log still shows that the service sent none.
    for (const char* token : {"idToken", "refreshToken", "id_token", "refresh_token", "access_token"})
        if (!o.value(QLatin1String(token)).toString().isEmpty())
            o.insert(QLatin1String(token), QStringLiteral("(omitido)"));
    // The compact form spends the excerpt's default 300 characters on content instead of
    // indentation.
    return trechoCorpoHttp(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// What a message may say of an answer it did not expect: the service's error code and the
// HTTP status, never the answer itself (which the log keeps while it is switched on).
QString detalheResposta(const RespostaHttp& r)
{
    // Building the detail also writes the log entry, so call this once per failed answer. The
    // status is filled in before the body is joined on, so a "%1" inside the body is never taken
    // for a placeholder.
    gravarLog(QStringLiteral("HTTP %1\r\n").arg(r.status) + trechoResposta(r), QStringLiteral("loginNuvem"),
              QStringLiteral("\\"));
    // The code is cut to 100 characters to keep the dialog short. Status 400 with EMAIL_EXISTS
    // reads "Resposta HTTP 400 do serviço: EMAIL_EXISTS."; with no code it reads "Resposta HTTP
    // 400 do serviço."
    const QString codigo = codigoErroNuvem(r).left(100);
    return QStringLiteral("Resposta HTTP %1 do serviço").arg(r.status) +
           (codigo.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + codigo + QStringLiteral("."));
}

QString mensagemMuitasTentativas()
{
    return QStringLiteral("Houve várias tentativas de login inválido com este email.\r\rCaso tenha esquecido a sua "
                          "senha, clique em \"Recuperar Senha\"!\r\rQualquer dúvida entre em contato com o "
                          "Suporte!\r\r")
        + site();
}

enum class Tipo { Aviso, Erro };
// The one message an attempt will show. The checks on an answer overwrite it instead of opening
// dialogs themselves, so several matching codes still give a single dialog. Initialising it with
// text alone leaves tipo at Aviso.
struct Escolha
{
    QString texto;
    Tipo tipo = Tipo::Aviso;
    void mostrar() const
    {
        // Empty text means no code matched, which lets callers call this unconditionally after a
        // successful login too.
        if (texto.isEmpty()) return;
        if (tipo == Tipo::Erro) mensagens().erro(texto);
        else mensagens().avisar(texto);
    }
};
}

LoginFirebaseLogica::Resultado LoginFirebaseLogica::entrar(const QString& emailDigitado, const QString& senha)
{
    // Starts with fechar false and no focus, so a path that leaves early or throws keeps the
    // window open unless it says otherwise.
    Resultado res;
    res.email = emailDigitado.trimmed();
    if (res.email.isEmpty()) {
        mensagens().avisar(QStringLiteral("Informe o email..."));
        res.foco = Campo::Email;
        return res;
    }
    // The password is taken as typed: blanks may belong to it.
    if (senha.isEmpty()) {
        mensagens().avisar(QStringLiteral("Informe a senha..."));
        res.foco = Campo::Senha;
        return res;
    }

    try {
        const RespostaHttp r = enviarIdentidade(
            QStringLiteral("v1/accounts:signInWithPassword"),
            QJsonObject{{"email", res.email}, {"password", senha}, {"returnSecureToken", true}});
        // The answer stays here until the account is saved: a refused or unverified log in
        // leaves the running session with the account it has.
        const DadosLoginNuvem d = lerDadosLogin(objetoResposta(r));

        // The codes are looked for in the raw answer; a later match replaces an earlier one.
        Escolha escolha;
        // These are independent tests, not an else chain, so their order sets the priority. A body
        // with both TOO_MANY_ATTEMPTS_TRY_LATER and INVALID_PASSWORD ends with the wrong-password
        // message, because that test runs later. Put a new code after those it must override.
        if (r.corpo.contains("TOO_MANY_ATTEMPTS_TRY_LATER")) {
            escolha = {mensagemMuitasTentativas()};
            res.foco = Campo::Email;
        }
        if (r.corpo.contains("EMAIL_NOT_FOUND")) {
            escolha = {"O email " + res.email + " não está cadastrado ainda!\r\rSe você digitou o email errado, "
                       "corrija o email e tente novamente...\r\rSe ainda não fez seu cadastro, clique \"Criar "
                       "Conta\" que sua conta será criada agora!"};
            res.foco = Campo::Email;
        }
        if (r.corpo.contains("INVALID_PASSWORD")) {
            escolha = {"O e-mail " + res.email + " está cadastrado, porém a senha digitada não está correta.\r\r"
                       "Clique em \"Recuperar Senha\" que será enviado um link para você recuperar sua senha!"};
            res.foco = Campo::Email;
        }
        // A project that hides which e-mails have an account answers this one code for both
        // an unknown e-mail and a wrong password.
        if (r.corpo.contains("INVALID_LOGIN_CREDENTIALS")) {
            escolha = {"O e-mail " + res.email + " não está cadastrado ou a senha digitada não está correta.\r\r"
                       "Se você digitou o email errado, corrija o email e tente novamente...\r\r"
                       "Caso tenha esquecido a sua senha, clique em \"Recuperar Senha\" que será enviado um link "
                       "para você recuperar sua senha!\r\r"
                       "Se ainda não fez seu cadastro, clique \"Criar Conta\" que sua conta será criada agora!"};
            res.foco = Campo::Email;
        }
        if (r.corpo.contains("INVALID_EMAIL")) {
            escolha = {QStringLiteral("O email digitado não é um e-mail válido!")};
            res.foco = Campo::Email;
        }
        if (r.corpo.contains("USER_DISABLED")) {
            escolha = {"A conta do e-mail " + res.email + " está desativada e não pode efetuar o login.\r\r"
                       "Qualquer dúvida entre em contato com o Suporte!\r\r"
                       + site()};
            res.foco = Campo::Email;
        }
        // An answer without a token ("idToken": null included) and no known code.
        if (d.idToken.isEmpty() && escolha.texto.isEmpty()) {
            // Reached only when no test above set a text, so a known code keeps its own message.
            // detalheResposta runs only on this path, and so does its log entry.
            escolha = {comDetalheTecnico(QStringLiteral("Ocorreu um erro desconhecido. Verifique se está conectado "
                                                        "à Internet. \r\rQualquer dúvida entre em contato com o "
                                                        "Suporte!\r\r")
                                             + site(),
                                         detalheResposta(r)),
                       Tipo::Erro};
        }

        // Completion runs before the collected message is shown. If it throws, fechar stays false,
        // the message is skipped and the catch below reports the failure instead. The true asks
        // for the token's expiry to be set when the login is saved.
        if (!d.idToken.isEmpty()) res.fechar = concluirComToken(d, true, senha);
        escolha.mostrar();
    } catch (const std::exception& e) {
        mensagens().erro(comDetalheTecnico(
            QStringLiteral("Ocorreu um erro ao tentar efetuar o login de ADMINISTRADOR.\r\r") + kAvisoConexao,
            detalheErro(e)));
    }
    // Runs after a saved login, a refusal and a caught exception alike, but not after the early
    // returns for an empty field, where nothing was sent.
    ganchosLoginNuvem().ocultarMenus();
    return res;
}

LoginFirebaseLogica::Resultado LoginFirebaseLogica::criarConta(const QString& emailDigitado, const QString& senha)
{
    Resultado res;
    res.email = emailDigitado.trimmed();
    if (res.email.isEmpty()) {
        mensagens().avisar(QStringLiteral("Informe o e-mail que deseja usar na criação da conta..."));
        res.foco = Campo::Email;
        return res;
    }
    // Spaces count towards the six characters, since the password is not trimmed: "abc 12" passes
    // and "abc12" does not. A password that passes here can still be refused by the service, which
    // the WEAK_PASSWORD test below handles.
    if (senha.size() < 6) {
        mensagens().avisar(QStringLiteral("Informe uma senha com pelo menos 6 caracteres..."));
        res.foco = Campo::Senha;
        return res;
    }

    try {
        const RespostaHttp r = enviarIdentidade(
            QStringLiteral("v1/accounts:signUp"),
            QJsonObject{{"email", res.email}, {"password", senha}, {"returnSecureToken", true}});
        // No expiry once saved: the first guarded cloud request refreshes the new token.
        const DadosLoginNuvem d = lerDadosLogin(objetoResposta(r));

        Escolha escolha;
        if (r.corpo.contains("INVALID_EMAIL")) {
            escolha = {QStringLiteral("O email digitado não é um e-mail válido!")};
            res.foco = Campo::Email;
        }
        if (r.corpo.contains("EMAIL_EXISTS")) {
            escolha = {"Olha que bom! Verificamos que você já possui um cadastro com o e-mail \"" + res.email
                       + "\".\r\rVocê só precisa Efetuar o Login, digitando sua senha.\r\rCaso tenha esquecido sua "
                         "senha, clique em \"Recuperar Senha\".\r\rUm link para recuperação da senha será enviado "
                         "para seu e-mail."};
            // The e-mail is right and already has an account, so the focus goes to the password,
            // the only thing left to type for a login.
            res.foco = Campo::Senha;
        }
        if (r.corpo.contains("WEAK_PASSWORD")) {
            escolha = {QStringLiteral("A senha digitada é fraca demais para criar a conta.\r\rInforme uma senha mais "
                                      "forte, com pelo menos 6 caracteres, e tente novamente...")};
            res.foco = Campo::Senha;
        }
        if (d.idToken.isEmpty() && escolha.texto.isEmpty()) {
            escolha = {comDetalheTecnico(QStringLiteral("Ocorreu um erro desconhecido. Verifique se está conectado "
                                                        "à Internet. Qualquer dúvida entre em contato com o Suporte"),
                                         detalheResposta(r)),
                       Tipo::Erro};
        }

        // A new account whose e-mail is not yet verified gets the verification mail here and
        // fechar stays false. Nothing is saved until a later login finds the address verified.
        if (!d.idToken.isEmpty()) res.fechar = concluirComToken(d, false, senha);
        escolha.mostrar();
    } catch (const std::exception& e) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Ocorreu um erro ao tentar criar sua conta.\r\r") + kAvisoConexao,
                                           detalheErro(e))
                         + QStringLiteral("\r\rQualquer dúvida entre em contato com nosso suporte\r\r") + site());
    }
    return res;
}

LoginFirebaseLogica::Resultado LoginFirebaseLogica::recuperarSenha(const QString& emailDigitado)
{
    Resultado res;
    res.email = emailDigitado.trimmed();
    if (res.email.isEmpty()) {
        mensagens().avisar(QStringLiteral("Informe o e-mail que deseja recuperar a senha..."));
        res.foco = Campo::Email;
        return res;
    }
    try {
        const RespostaHttp r = enviarIdentidade(QStringLiteral("v1/accounts:sendOobCode"),
                                                QJsonObject{{"requestType", "PASSWORD_RESET"}, {"email", res.email}});
        // Throwing here leads to this method's own catch, so a lost connection and a refusal share
        // one message, with the reason as its technical detail.
        if (!r.respondeu()) throw ErroHttp(r.erro);
        // An e-mail without an account gets the same answer as one with it, so that the
        // window does not tell who has an account. Any other refusal is not a mail sent.
        const QString codigo = codigoErroNuvem(r);
        // A 400 with EMAIL_NOT_FOUND passes on to the "sent" message, a 400 with another code
        // throws that code, and a 500 without a code throws "Resposta HTTP 500 do serviço."
        if (!r.sucesso() && codigo != QLatin1String("EMAIL_NOT_FOUND"))
            throw ErroHttp(codigo.isEmpty() ? QStringLiteral("Resposta HTTP %1 do serviço.").arg(r.status) : codigo);
        mensagens().informar(
            "Um email contendo um link para recuperação da senha foi enviado para o email \"" + res.email
            + "\".\r\rVerifique agora seu email, lembre-se de verificar também a pasta de Spam ou Lixo Eletrônico, "
              "pois se não tiver nosso contato salvo, a mensagem pode ir para estas pastas!\r\rQualquer dúvida, "
              "entre em contato com o nosso suporte!\r\r"
            + site());
        // Set only once the request was accepted; after a failure the button stays usable for
        // another try.
        res.desabilitarRecuperarSenha = true;
    } catch (const std::exception& e) {
        mensagens().erro(comDetalheTecnico(
            QStringLiteral("Ocorreu um erro ao tentar enviar o link de recuperação de senha.\r\r") + kAvisoConexao,
            detalheErro(e)));
    }
    return res;
}

bool LoginFirebaseLogica::concluirComToken(const DadosLoginNuvem& dados, bool definirValidade, const QString& senha)
{
    // Uses the token from the answer just received, not the session's, which still belongs to the
    // previous account. The e-mail saved later is the one this call returns, not the text typed.
    const InformacoesConta conta = obterInformacoes(dados.idToken);
    if (conta.verificado != QLatin1String("true")) {
        enviarVerificacaoEmail(dados.idToken);
        return false;
    }
    return salvarLogin(dados, definirValidade, conta, senha);
}

LoginFirebaseLogica::InformacoesConta LoginFirebaseLogica::obterInformacoes(const QString& idToken)
{
    // accounts:update with the id token alone changes nothing and returns the account.
    const RespostaHttp r = enviarIdentidade(QStringLiteral("v1/accounts:update"), QJsonObject{{"idToken", idToken}});
    const QJsonObject o = objetoResposta(r);
    // A refusal gives no account data.
    if (!r.sucesso()) {
        const QString codigo = codigoErroNuvem(r);
        throw ErroHttp(codigo.isEmpty() ? QStringLiteral("Resposta HTTP %1 do serviço.").arg(r.status) : codigo);
    }
    const QJsonValue verificado = o.value("emailVerified");
    // Accepts the flag as a JSON boolean or as the text "true". Anything else, a missing field
    // included, counts as not verified, so an unclear answer leads to the verification mail and
    // not to a save.
    const bool sim = verificado.isBool() ? verificado.toBool() : verificado.toString() == QLatin1String("true");
    return {o.value("email").toString(), sim ? QStringLiteral("true") : QStringLiteral("false")};
}

void LoginFirebaseLogica::enviarVerificacaoEmail(const QString& idToken)
{
    const RespostaHttp r = enviarIdentidade(QStringLiteral("v1/accounts:sendOobCode"),
                                            QJsonObject{{"requestType", "VERIFY_EMAIL"}, {"idToken", idToken}});
    const QJsonObject o = objetoResposta(r);
    // An "email" field in the answer is what marks the mail as sent. Refusals are shown here and
    // not thrown, so concluirComToken simply returns false afterwards.
    if (o.contains("email")) {
        mensagens().informar("Falta Pouco!\r\rUma mensagem foi enviada para o e-mail " + o.value("email").toString()
                             + ".\r\rAbra seu e-mail e clique no link para verificação.\r\rEste procedimento é "
                               "necessário para garantir que está informando um e-mail válido e também para "
                               "recuperar sua senha, caso venha esquecê-la no futuro!");
    } else if (r.corpo.contains("TOO_MANY_ATTEMPTS_TRY_LATER")) {
        mensagens().avisar(mensagemMuitasTentativas());
    } else {
        mensagens().erro(QStringLiteral("Erro desconhecio ao enviar link de confirmação, confira sua Conexão!"));
    }
}

namespace {
// Drives both the copy of the old values and their restoration in salvarLogin. A key that
// salvarLogin writes must be listed here too, or a failed connection would leave the new account's
// value in the file.
const QStringList kChavesConta = {QStringLiteral("FirebaseLocalId"), QStringLiteral("FirebaseLocalUID"),
                                  QStringLiteral("Firebaseemail"), QStringLiteral("FirebaseEmailVerified"),
                                  QStringLiteral("SenhaAdministrador"), QStringLiteral("FirebaseRefreshToken")};

// The account part of the session, to put back when a new account cannot be opened.
struct ContaSessao
{
    // ler fills these by position, so their order must match its return list. Nine of them are
    // QString, and a swap would compile without complaint.
    QString idToken, refreshToken, localId, uid, email, verificado, usuarioId, usuarioNome, usuarioSenha;
    QDateTime validade;

    static ContaSessao ler()
    {
        // The lock is held until every field has been copied, so the copy cannot mix two accounts
        // written under the same lock.
        QMutexLocker l(&travaSessao());
        const TSessaoGlobal& s = SessaoGlobal;
        return {s.firebaseIdToken, s.firebaseRefreshToken, s.firebaseLocalId, s.firebaseLocalUID, s.firebaseEmail,
                s.firebaseEmailVerificado, s.usuarioId, s.usuarioNome, s.usuarioSenha, s.firebaseTokenValidade};
    }
    void gravar() const
    {
        // Both locks stay held to the end, the renewal lock taken first. Code that takes both must
        // keep this order, or two threads could each wait for the other.
        QMutexLocker renovacao(&travaRenovacaoToken());
        QMutexLocker l(&travaSessao());
        TSessaoGlobal& s = SessaoGlobal;
        s.firebaseIdToken = idToken;
        s.firebaseRefreshToken = refreshToken;
        s.firebaseLocalId = localId;
        s.firebaseLocalUID = uid;
        s.firebaseEmail = email;
        s.firebaseEmailVerificado = verificado;
        s.usuarioId = usuarioId;
        s.usuarioNome = usuarioNome;
        s.usuarioSenha = usuarioSenha;
        s.firebaseTokenValidade = validade;
    }
};
}

bool LoginFirebaseLogica::salvarLogin(const DadosLoginNuvem& dados, bool definirValidade, const InformacoesConta& conta,
                                      const QString& senha)
{
    const QString uid = uidDaConta(dados.localId);
    const QString senhaCifrada = criptografar(senha);
    const QString refreshCifrado = dados.refreshToken.isEmpty() ? QString() : criptografar(dados.refreshToken);
    // An empty cipher text for a non-empty value is treated as failure. A login without a refresh
    // token is accepted and just leaves that key out. The check comes before the file or session
    // is touched, so returning here needs no undoing.
    if (senhaCifrada.isEmpty() || (!dados.refreshToken.isEmpty() && refreshCifrado.isEmpty())) {
        mensagens().erro(QStringLiteral("Não foi possível proteger a senha da conta neste computador, por isso o "
                                        "login não foi salvo.\r\rVerifique as permissões da pasta do programa."));
        return false;
    }

    // What this computer held before, to put back when the new account cannot be opened.
    QList<QPair<QString, QString>> anteriores;
    {
        // The inner block ends the reader's life before the file is written below. Only keys that
        // exist are recorded.
        const ArquivoINI ini(kArquivo);
        for (const QString& chave : kChavesConta)
            if (ini.existe(kSecao, chave)) anteriores.append({chave, ini.lerString(kSecao, chave, QString())});
    }
    const ContaSessao sessaoAnterior = ContaSessao::ler();

    QList<QPair<QString, QString>> chaves = {
        {QStringLiteral("FirebaseLocalId"), dados.localId},
        {QStringLiteral("FirebaseLocalUID"), uid},
        {QStringLiteral("Firebaseemail"), conta.email},
        {QStringLiteral("FirebaseEmailVerified"), conta.verificado},
        {QStringLiteral("SenhaAdministrador"), senhaCifrada},
    };
    if (!refreshCifrado.isEmpty()) chaves.append({QStringLiteral("FirebaseRefreshToken"), refreshCifrado});
    // One locked write: the other programs read the account whole or not at all.
    if (!gravarINIValores(kSecao, chaves, kArquivo)) {
        mensagens().erro(QStringLiteral("Não foi possível gravar o login neste computador (") + kArquivoConfigLocal +
                         QStringLiteral(").\r\rVerifique as permissões da pasta do programa."));
        return false;
    }

    aplicarLoginNaSessao(dados, definirValidade);
    {
        QMutexLocker l(&travaSessao());
        SessaoGlobal.firebaseEmail = conta.email;
        SessaoGlobal.firebaseEmailVerificado = conta.verificado;
        SessaoGlobal.usuarioId = idAdministrador(uid);
        SessaoGlobal.usuarioNome = QStringLiteral("ADMINISTRADOR");
        SessaoGlobal.usuarioSenha.clear();
    }
    // Without a database to open (the servers) the saved account is all there is.
    const auto conectar = ganchosLoginNuvem().conectarBanco.funcao();
    // With no hook set the save counts as complete. Otherwise the hook must succeed, and it runs
    // after the file and session already hold the new account.
    if (!conectar || conectar()) return true;

    // The new account's database did not open (the connection told why): this computer goes
    // on with the account it had, on its database.
    QList<QPair<QString, QString>> restaurar;
    // Walks the full key list, not just the recorded values, so a key that did not exist before is
    // written back empty instead of keeping the new account's value. If only FirebaseLocalId
    // existed, the other five are written empty.
    for (const QString& chave : kChavesConta) {
        QString valor;
        for (const auto& [c, v] : anteriores)
            if (c == chave) valor = v;
        restaurar.append({chave, valor});
    }
    gravarINIValores(kSecao, restaurar, kArquivo);
    sessaoAnterior.gravar();
    // The hook takes no argument, so the file and session are put back before it runs again. With
    // no earlier uid there is no account to reconnect. Its result does not matter here: the new
    // login failed either way.
    if (!sessaoAnterior.uid.isEmpty()) conectar();
    return false;
}
