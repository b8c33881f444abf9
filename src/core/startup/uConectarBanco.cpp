/*
 * Opens the account's database and deals with the ways this can fail. ConectarBanco drops the old
 * connection, takes the account keys from config-local.ini into the session, asks for a login when
 * there is none, makes sure the file exists and connects. A failed connection is tried against a
 * damaged file first, then a disk problem, then a stopped local server or a wrong remote address.
 * Asking the program to end goes through a hook that may be empty, so the code after encerrar()
 * must still return by itself.
 */
#include "core/startup/uConectarBanco.h"

#include "core/settings/funcaoConfigINI.h"
#include "core/funcaoLog.h"
#include "core/data/servidor/funcaoServidorBanco.h"
#include "core/text/formato/formatoRegional.h"
#include "core/startup/ganchosInicio.h"
#include "core/mensagens.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/conexao/reconexaoBanco.h"
#include "core/data/conexao/arquivoBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "platform/arquivos.h"
#include "platform/pastaPrograma.h"
#include "platform/processos/processos.h"
#include "platform/firebird/servidorFirebird.h"
#include "platform/sistema.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {
GanchosConexao& conexao() { return ganchosConexao(); }

void log(const QString& texto)
{
    if (conexao().log) conexao().log(linhaLog(texto));
}

void encerrar()
{
    if (conexao().encerrarAplicacao) conexao().encerrarAplicacao();
}

// NaoPrecisou leaves the first connection error standing, Refeito allows another attempt, and
// Falhou means the user has already been told, so no second message should follow.
enum class Refazer { NaoPrecisou, Refeito, Falhou };

// A database file the server cannot open as a database (an empty or cut copy that a power
// loss left, or something else under that name) would fail every start. It is moved aside
// under a dated name, never deleted, and the model is copied afresh.
Refazer refazerBancoDanificado(const ParametrosBanco& p, const QString& uid)
{
    // On a client PC the file lies on the server PC; only the PC that holds it may move it.
    if (!hostEhLocal(p.host)) return Refazer::NaoPrecisou;
    QString detalhe;
    // Only a file diagnosed as no database is moved. Any other state, such as a server that gives
    // no answer, leaves it where it is.
    if (diagnosticarArquivoBanco(p, &detalhe) != EstadoArquivoBanco::NaoEhBanco) return Refazer::NaoPrecisou;

    const QString arquivo = arquivoBancoConta(uid);
    const QString base = caminhoPrograma(uid + "_danificado_" + QDateTime::currentDateTime().toString("yyyy-MM-dd_HH-mm-ss"));
    QString aparte = base + ".fdb";
    // A second copy within the same second gets "_2" before the extension, then "_3". A free name
    // is needed because QFile::rename does not overwrite an existing file.
    for (int n = 2; QFileInfo::exists(aparte); ++n) aparte = base + "_" + QString::number(n) + ".fdb";
    QFile f(arquivo);
    if (!f.rename(aparte)) {
        mensagens().erro(comDetalheTecnico("O banco de dados desta conta está danificado e não pôde ser guardado à parte para "
                                           "criar um novo. Verifique as permissões da pasta do programa ou entre em contato com o suporte.",
                                           f.errorString()));
        encerrar();
        return Refazer::Falhou;
    }
    sincronizarPasta(pastaPrograma());
    gravarLog("Banco de dados danificado guardado como " + aparte + "\r\nDados Técnicos: " + detalhe, "banco_danificado", "\\");
    // Works only after the rename: while the damaged file still held the account's name, this call
    // would find it and answer true without copying the model.
    if (!criarBancoFirebird(uid)) return Refazer::Falhou;
    mensagens().avisar("O banco de dados desta conta estava danificado e não pôde ser aberto.\r\r"
                       "Ele foi guardado como \"" + QFileInfo(aparte).fileName() + "\" e um banco novo foi criado.\r\r"
                       "Se havia informações nele, entre em contato com o suporte.");
    return Refazer::Refeito;
}

const QString kMensagemConta = QStringLiteral("Para começar a utilizar o sistema é necessário criar uma conta simples, com e-mail e senha!");
}

// Puts no separator between the time and the text, which is why the texts passed to log() start
// with a space.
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

void carregarVariaveisLocais()
{
    ArquivoINI ini(kArquivoConfigLocal);
    // One lock covers all the fields, so a thread that takes the same lock never sees a new
    // company beside an old account.
    QMutexLocker l(&travaSessao());
    SessaoGlobal.empresaId = ini.lerString("Quorvel", "empresaselecionadaid", "");
    SessaoGlobal.empresaNome = ini.lerString("Quorvel", "empresaselecionadanome", "");
    SessaoGlobal.imovelId = ini.lerString("Quorvel", "imovel_selecionado_id", "");
    SessaoGlobal.imovelNome = ini.lerString("Quorvel", "imovel_selecionado_nome", "");
    SessaoGlobal.firebaseLocalId = ini.lerString("Quorvel", "FirebaseLocalId", "");
    SessaoGlobal.firebaseLocalUID = ini.lerString("Quorvel", "FirebaseLocalUID", "");
    SessaoGlobal.firebaseEmail = ini.lerString("Quorvel", "FirebaseEmail", "");
}

// The name depends on the account key alone, so each account has its own file, and ConectarBanco
// can compare this path with the open connection to see whether it already serves the account.
QString arquivoBancoConta(const QString& uidConta) { return caminhoPrograma(uidConta + ".fdb"); }

bool criarBancoFirebird(const QString& uidConta)
{
    const QString destino = arquivoBancoConta(uidConta);
    // An existing file is accepted without a look inside; damage only shows when the connection
    // fails.
    if (QFile::exists(destino)) return true;
    const QString modelo = caminhoPrograma("modelo.fdb");
    if (!QFile::exists(modelo)) {
        mensagens().erro("Erro: Não foi encontrado o arquivo \"modelo.fdb\" refaça sua instalação para corrigir o problema, "
                         "persistindo o erro, entre em contato com o suporte!");
        encerrar();
        return false;
    }
    // Flushed before it takes the account's name, so a power loss never leaves a half copy there.
    QString erro;
    if (!copiarArquivoDuravel(modelo, destino, &erro)) {
        mensagens().erro(comDetalheTecnico("Erro: Não foi possível criar o banco de dados da conta a partir do arquivo \"modelo.fdb\". "
                                           "Verifique o espaço em disco e as permissões da pasta do programa.",
                                           erro));
        encerrar();
        return false;
    }
    return true;
}

bool iniciarServicoFirebird(QString* erro)
{
    return ServidorFirebird::garantir(configServidorLocal(), erro);
}

bool ConectarBanco()
{
    log(" - Começando no Conecta Banco()...");
    TformBanco& banco = formBanco();
    // Starts from a closed connection, so a later conectado() that answers true speaks of a
    // connection made during this run.
    banco.desconectar();

    {
        ArquivoINI ini(kArquivoConfigLocal);
        const QString id = ini.lerString("Quorvel", "FirebaseLocalId", "");
        const QString uid = ini.lerString("Quorvel", "FirebaseLocalUID", "");
        // The inner block releases the lock before the login hook below, so it is not held while a
        // window waits for the user.
        QMutexLocker l(&travaSessao());
        SessaoGlobal.firebaseLocalId = id;
        SessaoGlobal.firebaseLocalUID = uid;
    }

    if (lerSessao(&TSessaoGlobal::firebaseLocalUID).isEmpty()) {
        if (conexao().mostrarLoginNuvem) conexao().mostrarLoginNuvem(lerINIString("Quorvel", "Firebaseemail", kArquivoConfigLocal, ""));
        // The hook returns nothing; the session is read again to learn whether somebody logged in.
        if (lerSessao(&TSessaoGlobal::firebaseLocalUID).isEmpty()) {
            mensagens().informar(kMensagemConta);
            encerrar();
        }
    }
    const QString uid = lerSessao(&TSessaoGlobal::firebaseLocalUID);
    // Stops the step when encerrar() above came back. Going on with an empty key would give every
    // such installation a database file named just ".fdb".
    if (uid.isEmpty()) {
        mensagens().informar(kMensagemConta + "\r\rPara isso é necessário está conectado à Internet!");
        encerrar();
        return false;
    }
    // The login window's save step may have connected already (a nested run).
    if (banco.conectado() && banco.parametros().arquivo == arquivoBancoConta(uid)) return true;

    if (!criarBancoFirebird(uid)) return false;

    ParametrosBanco p;
    p.arquivo = arquivoBancoConta(uid);
    p.host = hostBancoConfigurado();
    p.usuario = QStringLiteral("SYSDBA");
    p.senha = senhaAdministradorBanco();
    p.porta = portaBancoConfigurada();
    banco.configurar(p);

    log(" - ConectarBanco(): => .Connected:=true; ");
    bool falhouRefazer = false;
    // One attempt, plus a second on a fresh database when the file had to be replaced.
    // falhouRefazer separates a failed replacement, already reported, from an ordinary connection
    // error that the caller still has to handle.
    auto conectar = [&](QString* erro) {
        if (banco.conectar(erro)) return true;
        switch (refazerBancoDanificado(p, uid)) {
        case Refazer::NaoPrecisou: return false;
        case Refazer::Falhou: falhouRefazer = true; return false;
        case Refazer::Refeito: return banco.conectar(erro);
        }
        return false;
    };
    QString erro;
    const bool conectou = conectar(&erro);
    if (falhouRefazer) return false;
    if (!conectou) {
        // A database file the server cannot write (read-only, no permission, a full disk):
        // starting the services again would not help; what would is said.
        if (const QString disco = mensagemFalhaDiscoBanco(tipoFalhaBanco(QSqlError(QString(), erro)), erro, true);
            !disco.isEmpty()) {
            mensagens().erro(disco);
            encerrar();
            return false;
        }
        // A local server can be started from here; for a remote one the only remedy on this PC is
        // another address, which only the administrator may set.
        if (hostEhLocal(p.host)) {
            mensagens().avisar(
                "Falha ao conectar ao Banco de Dados, vamos tentar instalar/iniciar automaticamente os Serviços necessários!\r\r"
                "Normalmente isso vai resolver o problema, caso não resolva tente os seguintes procedimentos:\r\r"
                "- Reinicie o computador...\r- Persistindo o problema, reinstale o programa...\r"
                "- Persistindo o problema, entre em contato com o Suporte...\r\rDados Técnicos:\r"
                + erro);
            QString erroServico;
            // Our server starts in place; connecting again does what the restarted program would do.
            if (!iniciarServicoFirebird(&erroServico) || !conectar(&erro)) {
                // The second attempt can be the one that finds the damaged file, for instance when
                // the server was stopped during the first.
                if (falhouRefazer) return false;
                // The service's own reason comes first; when it is empty, the connection error is
                // shown instead.
                mensagens().erro(comDetalheTecnico("Não foi possível iniciar o servidor de Banco de Dados do Sistema.",
                                                   erroServico.isEmpty() ? erro : erroServico));
                encerrar();
                return false;
            }
        } else {
            mensagens().erro(mensagemFalhaConexaoRemota(p.host, erro));
            if (!SessaoGlobal.usuarioEhAdministrador() && conexao().loginAdministrador) conexao().loginAdministrador();
            // Asked again because the login hook gives no answer; the session shows whether an
            // administrator came in.
            if (!SessaoGlobal.usuarioEhAdministrador()) {
                mensagens().avisar("Essa configuração é exclusiva para o Administrador!");
                if (conexao().encerrarCopias) conexao().encerrarCopias();
                encerrar();
                return false;
            }
            if (conexao().mostrarConfigBanco) conexao().mostrarConfigBanco();
        }
        // The host window gives no result either, so the connection itself decides whether the
        // step goes on.
        if (!banco.conectado()) return false;
    }

    // A PC made the network's server before its built-in password was refused for that role.
    if (hostEhLocal(p.host) && protegerServidorDaRede() == ProtecaoServidorRede::Falhou && !banco.conectado()) {
        // Reached only when the protection failed and the connection is gone too; a failure that
        // leaves the connection open does not stop the start.
        encerrar();
        return false;
    }

    log(" - ConectarBanco(): => CONECTADO COM SUCESSO!");
    log(" - ConectarBanco(): => Busca por Base SQLite!");
    if (conexao().converterBancoLegado) conexao().converterBancoLegado();
    // Only the account keys were reloaded above, so the company name in the caption is whatever
    // the session holds by now.
    if (conexao().definirTitulo)
        conexao().definirTitulo(".:: " + lerSessao(&TSessaoGlobal::sistemaTitulo) + " :: " + lerSessao(&TSessaoGlobal::empresaNome) + " ::.");
    return true;
}
