/*
 * Connects the settings in the local INI file, the Firebird server run through ServidorFirebird
 * and the connection parameters held by formBanco(). Nothing is cached: each question reads the
 * settings again, so a change counts as soon as it is saved. A password change goes to the server
 * first, then to the setting, and last to the connections, so that no connection logs in with a
 * password the server has not accepted. A role change goes the other way, setting first, because
 * configServidorLocal builds the server's configuration from the settings. protegerServidorDaRede
 * combines both paths.
 */
#include "core/data/servidor/funcaoServidorBanco.h"

#include "core/settings/funcaoConfigINI.h"
#include "core/mensagens.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/conexao/arquivoBanco.h"
#include "platform/pastaPrograma.h"

namespace {
void definirErro(QString* erro, const QString& texto)
{
    if (erro) *erro = texto;
}

// Banco's next connections (every thread's) log in with the new password.
void usarSenhaNoBanco(const QString& senha)
{
    ParametrosBanco p = formBanco().parametros();
    // configurar makes every thread drop its connection and open a new one, so an unchanged
    // password stops here and disturbs nobody.
    if (p.senha == senha) return;
    p.senha = senha;
    formBanco().configurar(p);
}

// Reads the password back after saving it: the setting is stored encrypted, and
// senhaAdministradorBanco answers with the built-in password when it cannot make out the stored
// text. A write that does not read back as the same password counts as failed.
bool gravarSenhaConferida(const QString& senha)
{
    return gravarSenhaAdministradorBanco(senha) && senhaAdministradorBanco() == senha;
}
}

bool servidorDaRedeConfigurado() { return lerINIBoolean("Banco_Dados", "ServidorRede", kArquivoConfigLocal, false); }

ConfigServidorFirebird configServidorLocal()
{
    ConfigServidorFirebird c;
    c.pasta = lerINIString("Banco_Dados", "PastaServidor", kArquivoConfigLocal, caminhoPrograma("firebird30"));
    // The cast loses nothing, since portaBancoConfigurada returns only 1 to 65535.
    c.porta = static_cast<quint16>(portaBancoConfigurada());
    c.senhaSysdba = senhaAdministradorBanco();
    c.enderecoEscuta = servidorDaRedeConfigurado() && !senhaAdministradorPadraoEmUso() ? QString() : QStringLiteral("127.0.0.1");
    c.pastasBancos = {pastaPrograma()};
    return c;
}

bool senhaAdministradorPadraoEmUso() { return senhaAdministradorBanco() == QLatin1String(kSenhaAdministradorPadrao); }

bool definirServidorDaRede(bool servidor, QString* erro)
{
    if (servidor && senhaAdministradorPadraoEmUso()) {
        definirErro(erro, "O servidor de banco de dados ainda usa a senha de fábrica: defina uma senha própria antes de "
                          "servir os outros computadores da rede.");
        return false;
    }
    if (!gravarINIBoolean("Banco_Dados", "ServidorRede", servidor, kArquivoConfigLocal)) {
        definirErro(erro, "Não foi possível gravar a configuração \"" + kArquivoConfigLocal + "\" na pasta do programa.");
        return false;
    }
    // Read only after the role is saved, because the listening address comes from it; a
    // configuration taken earlier would restart the server on the old address.
    const ConfigServidorFirebird c = configServidorLocal();
    if (servidor) return ServidorFirebird::reiniciar(c, erro);
    ServidorFirebird::parar(c);
    return true;
}

bool alterarSenhaAdministradorBanco(const QString& novaSenha, QString* erro)
{
    const ParametrosBanco p = formBanco().parametros();
    // An empty host means the file is opened without a server, so there is no server login whose
    // password could change.
    if (p.host.isEmpty()) {
        definirErro(erro, "A conexão com o banco de dados não usa um servidor.");
        return false;
    }
    const quint16 porta = static_cast<quint16>(p.porta);
    // Taken before the setting is overwritten: it is the login for the change and also the
    // password to put back if saving fails.
    const QString atual = senhaAdministradorBanco();
    if (!ServidorFirebird::alterarSenha(porta, atual, novaSenha, erro, p.host)) return false;
    if (!gravarSenhaConferida(novaSenha)) {
        QString erroVolta;
        // The server already has the new password here, so the way back logs in with the new one
        // and sets the old one. Its error goes to a text of its own, to be quoted inside the final
        // message.
        if (ServidorFirebird::alterarSenha(porta, novaSenha, atual, &erroVolta, p.host))
            definirErro(erro, "Não foi possível gravar a nova senha na configuração deste computador; o servidor de banco de "
                              "dados continua com a senha anterior.");
        else
            definirErro(erro, "Não foi possível gravar a nova senha na configuração deste computador, nem devolver a senha "
                              "anterior ao servidor de banco de dados. (" + erroVolta + ")");
        return false;
    }
    usarSenhaNoBanco(novaSenha);
    return true;
}

bool adotarSenhaServidorBanco(const QString& host, const QString& senha, QString* erro)
{
    // The host comes from the caller but the port from this computer's settings. Only the password
    // is stored afterwards; the host is not.
    if (!ServidorFirebird::verificar(static_cast<quint16>(portaBancoConfigurada()), senha, erro, host)) return false;
    if (!gravarSenhaConferida(senha)) {
        definirErro(erro, "Não foi possível gravar a senha na configuração deste computador.");
        return false;
    }
    usarSenhaNoBanco(senha);
    return true;
}

QString hostBancoConfigurado()
{
    QString host = lerINIString("Banco_Dados", "HostName", kArquivoConfigLocal, "127.0.0.1");
    if (host == "localhost") host = "127.0.0.1";
    return host;
}

int portaBancoConfigurada()
{
    const int p = lerINIInteger("Banco_Dados", "Porta", kArquivoConfigLocal, 3053);
    // Anything outside 1 to 65535 becomes 3053. Without this, 70000 would be cut to 4464 by the
    // quint16 casts of the callers.
    return (p > 0 && p < 65536) ? p : 3053;
}

// Only asks and compares; storing the password is the caller's work. Giving up at either question
// returns nothing without a message, while an empty or differing password is told to the user.
std::optional<QString> pedirNovaSenhaBanco(const QString& pergunta)
{
    const QString titulo = QStringLiteral("Senha do Banco de Dados");
    QString nova, repetida;
    if (!mensagens().perguntarTexto(titulo, pergunta, nova, true)) return std::nullopt;
    if (nova.isEmpty()) {
        mensagens().avisar("Informe a nova senha. Nada foi alterado.");
        return std::nullopt;
    }
    if (!mensagens().perguntarTexto(titulo, "Repita a nova senha:", repetida, true)) return std::nullopt;
    if (repetida != nova) {
        mensagens().avisar("As duas senhas digitadas não são iguais. Nada foi alterado.");
        return std::nullopt;
    }
    return nova;
}

namespace {
// The server restarted with the settings as they are now, and Banco on it again.
bool reiniciarServidorLocal(QString* erro)
{
    // The settings are read at this moment, so callers save the role or the password before
    // calling.
    if (!ServidorFirebird::reiniciar(configServidorLocal(), erro)) return false;
    formBanco().configurar(formBanco().parametros()); // every thread's connection reopens
    // Opens this thread's connection at once, so that a failure reaches the caller now; other
    // threads reopen at their next Banco().
    return formBanco().conectar(erro);
}
}

ProtecaoServidorRede protegerServidorDaRede()
{
    if (!servidorDaRedeConfigurado() || !senhaAdministradorPadraoEmUso()) return ProtecaoServidorRede::NadaAFazer;
    const std::optional<QString> nova = pedirNovaSenhaBanco(
        "Este computador serve o banco de dados aos outros computadores da rede e ainda usa a senha de fábrica, "
        "que qualquer um conhece.\r\rDefina uma senha própria para o administrador (SYSDBA) do banco de dados; sem ela, "
        "ele volta a atender somente a este computador.\r\rNova senha:");
    QString erro;
    // Giving up, an empty or differing password and a refused change all end in the same place:
    // the code below, which turns the role off. Only a changed password returns from inside this
    // block, even when the restart after it fails.
    if (nova) {
        if (alterarSenhaAdministradorBanco(*nova, &erro)) {
            if (!reiniciarServidorLocal(&erro)) {
                mensagens().erro(comDetalheTecnico("A senha do banco de dados foi alterada, mas não foi possível reiniciar o "
                                                   "servidor de banco de dados deste computador.",
                                                   erro));
                return ProtecaoServidorRede::Falhou;
            }
            mensagens().informar("Senha do banco de dados alterada.\r\rNos outros computadores da rede, informe a nova "
                                 "senha em Configuração do Banco de Dados.");
            return ProtecaoServidorRede::SenhaDefinida;
        }
        mensagens().erro(comDetalheTecnico("Não foi possível alterar a senha do banco de dados.", erro));
    }
    // The restart runs only if the role was saved as off, since it takes its listening address
    // from that setting.
    if (!gravarINIBoolean("Banco_Dados", "ServidorRede", false, kArquivoConfigLocal) || !reiniciarServidorLocal(&erro)) {
        mensagens().erro(comDetalheTecnico("Não foi possível fazer o servidor de banco de dados deste computador voltar a "
                                           "atender somente a ele.",
                                           erro));
        return ProtecaoServidorRede::Falhou;
    }
    mensagens().avisar("Por segurança, o servidor de banco de dados deste computador voltou a atender somente a este "
                       "computador: os outros computadores da rede não o alcançam mais.\r\rPara servir a rede de novo, "
                       "defina uma senha própria em Configuração do Banco de Dados e escolha este computador como servidor.");
    return ProtecaoServidorRede::VoltouAoLocal;
}
