/*
 * Opens the account's Firebird database at startup and prepares what that needs. ConectarBanco
 * takes the account's uid from config-local.ini or the cloud login, makes sure the file named
 * after it exists, connects, and on failure either starts the local server and tries again or
 * leads an administrator to the connection settings. Windows, logging and shutdown are reached
 * through the optional hooks of ganchos().conexao, so each is tested before it is called. The
 * account and company in use live in SessaoGlobal, which is written here under travaSessao().
 */
#include "core/uConectarBanco.h"

#include "core/funcaoConfigINI.h"
#include "core/formatoRegional.h"
#include "core/ganchos.h"
#include "core/mensagens.h"
#include "core/uBanco.h"
#include "core/uVariaveisGlobais.h"
#include "platform/pastaPrograma.h"
#include "platform/processos.h"
#include "platform/servidorFirebird.h"
#include "platform/sistema.h"

#include <QDateTime>
#include <QFile>

namespace {
Ganchos::Conexao& conexao() { return ganchos().conexao; }

void log(const QString& texto)
{
    if (conexao().log) conexao().log(linhaLog(texto));
}

// Asks the application to close but does not stop the caller: the hook may be unset or return, so
// a function that gives up must still return false itself.
void encerrar()
{
    if (conexao().encerrarAplicacao) conexao().encerrarAplicacao();
}

const QString kMensagemConta = QStringLiteral("Para começar a utilizar o sistema é necessário criar uma conta simples, com e-mail e senha!");
}

// Nothing separates the time from texto, so the texts logged here begin with their own " - ".
QString linhaLog(const QString& texto)
{
    const QDateTime agora = QDateTime::currentDateTime();
    return localeBR().toString(agora.date(), QLocale::ShortFormat) + " " + localeBR().toString(agora.time(), QLocale::LongFormat) + texto;
}

QString mensagemFalhaConexaoRemota(const QString& host, const QString& erro)
{
    return "Não foi possível conectar ao IP: " + host + "\r" + "\rVerifique se este é realmente o IP atual do Computador Servidor."
           + "\r\r" + "Verifique se os dois computadores estão conectados no mesmo roteador." + "\r\r"
           + "Dica: Configure um IP Fixo no seu roteador, para que o servidor sempre matenha o mesmo número de IP." + "\r\r"
           + "Dados Técnicos: " + erro;
}

// The fields are set under a single hold of the lock, so code taking the same lock sees either the
// old set or the new one, not a mixture. A key absent from the file leaves its field empty.
void carregarVariaveisLocais()
{
    ArquivoINI ini("config-local.ini");
    QMutexLocker l(&travaSessao());
    SessaoGlobal.empresaId = ini.lerString("Quorvel", "empresaselecionadaid", "");
    SessaoGlobal.empresaNome = ini.lerString("Quorvel", "empresaselecionadanome", "");
    SessaoGlobal.imovelId = ini.lerString("Quorvel", "imovel_selecionado_id", "");
    SessaoGlobal.imovelNome = ini.lerString("Quorvel", "imovel_selecionado_nome", "");
    SessaoGlobal.firebaseLocalId = ini.lerString("Quorvel", "FirebaseLocalId", "");
    SessaoGlobal.firebaseLocalUID = ini.lerString("Quorvel", "FirebaseLocalUID", "");
    SessaoGlobal.firebaseEmail = ini.lerString("Quorvel", "FirebaseEmail", "");
}

QString hostBancoConfigurado()
{
    QString host = lerINIString("Banco_Dados", "HostName", "config-local.ini", "127.0.0.1");
    // Only this exact spelling is replaced by the IPv4 loopback address; any other host goes on as
    // written.
    if (host == "localhost") host = "127.0.0.1";
    return host;
}

int portaBancoConfigurada()
{
    const int p = lerINIInteger("Banco_Dados", "Porta", "config-local.ini", 3053);
    // iniciarServicoFirebird narrows this to 16 bits and relies on the range kept here: 70000
    // would wrap to 4464, but falls back to 3053 instead.
    return (p > 0 && p < 65536) ? p : 3053;
}

QString arquivoBancoConta(const QString& uidConta) { return caminhoPrograma(uidConta + ".fdb"); }

// An account's existing database is left untouched; modelo.fdb is copied only when there is none.
// After a failure the user has been told and the shutdown asked for, so the caller need only
// return.
bool criarBancoFirebird(const QString& uidConta)
{
    const QString destino = arquivoBancoConta(uidConta);
    if (QFile::exists(destino)) return true;
    const QString modelo = caminhoPrograma("modelo.fdb");
    if (!QFile::exists(modelo)) {
        mensagens().erro("Erro: Não foi encontrado o arquivo \"modelo.fdb\" refaça sua instalação para corrigir o problema, "
                         "persistindo o erro, entre em contato com o suporte!");
        encerrar();
        return false;
    }
    // Copy aside and rename, so a half-written file never stands as the account's database.
    const QString temporario = destino + ".copiando";
    // A copy left by an interrupted run must go first, because QFile::copy does not overwrite an
    // existing file.
    QFile::remove(temporario);
    if (!QFile::copy(modelo, temporario) || !QFile::rename(temporario, destino)) {
        QFile::remove(temporario);
        mensagens().erro("Erro: Não foi possível criar o banco de dados da conta a partir do arquivo \"modelo.fdb\". "
                         "Verifique o espaço em disco e as permissões da pasta do programa.");
        encerrar();
        return false;
    }
    return true;
}

// Port and password come from the same functions ConectarBanco uses for its own parameters, so the
// server is asked for where the second connection attempt will look for it.
bool iniciarServicoFirebird(QString* erro)
{
    ConfigServidorFirebird c;
    c.pasta = lerINIString("Banco_Dados", "PastaServidor", "config-local.ini", caminhoPrograma("firebird30"));
    c.porta = static_cast<quint16>(portaBancoConfigurada());
    c.senhaSysdba = senhaAdministradorBanco();
    return ServidorFirebird::garantir(c, erro);
}

bool ConectarBanco()
{
    log(" - Começando no Conecta Banco()...");
    TformBanco& banco = formBanco();
    // Starting disconnected means that a connection found further down was made during this call,
    // not left from an earlier account.
    banco.desconectar();

    {
        ArquivoINI ini("config-local.ini");
        const QString id = ini.lerString("Quorvel", "FirebaseLocalId", "");
        const QString uid = ini.lerString("Quorvel", "FirebaseLocalUID", "");
        // The file is read before the lock is taken, and the braces release it before the session
        // is read again and the login window opens.
        QMutexLocker l(&travaSessao());
        SessaoGlobal.firebaseLocalId = id;
        SessaoGlobal.firebaseLocalUID = uid;
    }

    if (lerSessao(&TSessaoGlobal::firebaseLocalUID).isEmpty()) {
        if (conexao().mostrarLoginNuvem) conexao().mostrarLoginNuvem(lerINIString("Quorvel", "Firebaseemail", "config-local.ini", ""));
        // Read again because the login window may have filled it in the meantime.
        if (lerSessao(&TSessaoGlobal::firebaseLocalUID).isEmpty()) {
            mensagens().informar(kMensagemConta);
            encerrar();
        }
    }
    const QString uid = lerSessao(&TSessaoGlobal::firebaseLocalUID);
    if (uid.isEmpty()) {
        mensagens().informar(kMensagemConta + "\r\rPara isso é necessário está conectado à Internet!");
        encerrar();
        return false;
    }
    // The login window's save step may have connected already (a nested run).
    if (banco.conectado() && banco.parametros().arquivo == arquivoBancoConta(uid)) return true;

    // The file must be in place before connecting, since the parameters below name it as the
    // database to open.
    if (!criarBancoFirebird(uid)) return false;

    ParametrosBanco p;
    p.arquivo = arquivoBancoConta(uid);
    p.host = hostBancoConfigurado();
    p.usuario = QStringLiteral("SYSDBA");
    p.senha = senhaAdministradorBanco();
    p.porta = portaBancoConfigurada();
    banco.configurar(p);

    log(" - ConectarBanco(): => .Connected:=true; ");
    QString erro;
    if (!banco.conectar(&erro)) {
        if (hostEhLocal(p.host)) {
            mensagens().avisar(
                "Falha ao conectar ao Banco de Dados, vamos tentar instalar/iniciar automaticamente os Serviços necessários!\r\r"
                "Normalmente isso vai resolver o problema, caso não resolva tente os seguintes procedimentos:\r\r"
                "- Reinicie o computador...\r- Persistindo o problema, reinstale o programa...\r"
                "- Persistindo o problema, entre em contato com o Suporte...\r\rDados Técnicos:\r"
                + erro);
            QString erroServico;
            // Our server starts in place; connecting again does what the restarted program would do.
            if (!iniciarServicoFirebird(&erroServico) || !banco.conectar(&erro)) {
                mensagens().erro(comDetalheTecnico("Não foi possível iniciar o servidor de Banco de Dados do Sistema.",
                                                   erroServico.isEmpty() ? erro : erroServico));
                encerrar();
                return false;
            }
        } else {
            mensagens().erro(mensagemFalhaConexaoRemota(p.host, erro));
            if (!SessaoGlobal.usuarioEhAdministrador() && conexao().loginAdministrador) conexao().loginAdministrador();
            // Tested a second time because the login may have been cancelled, or its hook not set.
            if (!SessaoGlobal.usuarioEhAdministrador()) {
                mensagens().avisar("Essa configuração é exclusiva para o Administrador!");
                if (conexao().encerrarCopias) conexao().encerrarCopias();
                encerrar();
                return false;
            }
            if (conexao().mostrarConfigBanco) conexao().mostrarConfigBanco();
        }
        // After the settings window no further attempt is made here: only a connection already
        // open by then lets the function go on.
        if (!banco.conectado()) return false;
    }

    log(" - ConectarBanco(): => CONECTADO COM SUCESSO!");
    log(" - ConectarBanco(): => Busca por Base SQLite!");
    // These last hooks run only with the database open. When a nested run made the connection, the
    // early return above keeps this call from running them again.
    if (conexao().converterBancoLegado) conexao().converterBancoLegado();
    if (conexao().definirTitulo)
        conexao().definirTitulo(".:: " + lerSessao(&TSessaoGlobal::sistemaTitulo) + " :: " + lerSessao(&TSessaoGlobal::empresaNome) + " ::.");
    return true;
}
