/*
 * Exercises the start of the program up to a working database connection, plus the exit backup and
 * the company checks that need a live database. The connection tests write the account, host and
 * port to config-local.ini, replace the global hooks for windows, log and program end, queue the
 * messages they expect, and then call ConectarBanco. Settings, hooks and expected messages must
 * therefore be in place before that call. The outcome is read from the connection, from the files
 * left in the test folder and from the variables the hooks changed.
 */
#include "core/data/servidor/funcaoBackup.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/startup/funcaoEmpresaImovel.h"
#include "core/ganchos.h"
#include "core/startup/ganchosInicio.h"
#include "core/data/conexao/uBanco.h"
#include "core/startup/uConectarBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "platform/firebird/servidorFirebird.h"
#include "schema/passesSchema.h"
#include "support/fixtures.h"
#include "support/portaLivre.h"

#include <QDate>
#include <QDir>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QThread>

namespace {
// The account key. It names the database file, as kUid.fdb, and a session user with this same id
// counts as the administrator.
const QString kUid = QStringLiteral("0123456789abcdef0123456789abcdef");

// Base for the connection tests: a test folder with an account already configured and no hooks
// set. The model and a separate server are added by the tests that need them.
class Inicio : public PastaTesteFixture
{
protected:
    void SetUp() override
    {
        PastaTesteFixture::SetUp();
        // The hooks are global and the tests fill them with lambdas that capture local variables
        // by reference. Clearing them before and after each test keeps a later call from reaching
        // variables that no longer exist.
        limparGanchos();
        gravarINIString("Quorvel", "FirebaseLocalId", "conta-local", "config-local.ini");
        gravarINIString("Quorvel", "FirebaseLocalUID", kUid, "config-local.ini");
    }
    void TearDown() override
    {
        limparGanchos();
        // The folder is filled in by usarServidorProprioParado, so an empty one means this test
        // has no server to stop. The server's folder lies inside the test folder, hence the stop
        // before the base class tears down.
        if (!m_servidor.pasta.isEmpty()) ServidorFirebird::parar(m_servidor);
        PastaTesteFixture::TearDown();
    }
    // QFile::copy does not overwrite, so a second call in the same test would fail.
    void copiarModelo() { ASSERT_TRUE(QFile::copy(caminhoBinario("modelo.fdb"), caminho("modelo.fdb"))); }
    // The program's own server of this test, on a free port, not running yet.
    void usarServidorProprioParado()
    {
        m_servidor.pasta = caminho("firebird30");
        m_servidor.porta = portaLivre();
        // The start-up code takes the port and server folder from the INI file, so both must match
        // what TearDown later uses to stop the server.
        gravarINIInteger("Banco_Dados", "Porta", m_servidor.porta, "config-local.ini");
        gravarINIString("Banco_Dados", "PastaServidor", m_servidor.pasta, "config-local.ini");
    }
    ConfigServidorFirebird m_servidor;
};
}

// This PC is the database server and nobody answers on its port: the program's own server is
// started with the installation's password and the connection goes on.
TEST_F(Inicio, SemServidorLocalOServicoEIniciadoEConecta)
{
    copiarModelo();
    usarServidorProprioParado();
    QStringList linhas;
    GanchosConexao& g = ganchosConexao();
    g.log = [&](const QString& l) { linhas << l; };

    // The first attempt has to fail before the server is started, so this warning is expected even
    // though the call ends in success.
    msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "Falha ao conectar ao Banco de Dados");
    ASSERT_TRUE(ConectarBanco());
    EXPECT_TRUE(formBanco().conectado());
    EXPECT_TRUE(ServidorFirebird::respondendo(m_servidor.porta));
    EXPECT_EQ(formBanco().parametros().arquivo, caminho(kUid + ".fdb"));
    // The last log line shows that the start went on past the Firebird connection to the step
    // after it.
    EXPECT_TRUE(linhas.last().endsWith(" - ConectarBanco(): => Busca por Base SQLite!"));
    QSqlQuery q(formBanco().Banco());
    EXPECT_TRUE(q.exec("SELECT COUNT(*) FROM \"empresas\"")); // the model's schema came along
    EXPECT_TRUE(QDir(pasta()).entryList({kUid + "_danificado_*"}).isEmpty()) << "a server that is down says nothing about the file";
}

// After a power loss the server is down and the account's file is empty: once the server runs,
// the file is seen as damaged, moved aside and made again.
TEST_F(Inicio, SemServidorEBancoVazioRefazODepoisDeIniciar)
{
    copiarModelo();
    usarServidorProprioParado();
    QFile vazio(caminho(kUid + ".fdb"));
    // Opening for writing and closing at once leaves a file of zero bytes.
    ASSERT_TRUE(vazio.open(QIODevice::WriteOnly));
    vazio.close();

    msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "Falha ao conectar ao Banco de Dados");
    // Two warnings are due: the server did not answer, and then, with the server up, the file
    // turned out to be damaged.
    msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "estava danificado");
    ASSERT_TRUE(ConectarBanco());
    msgs->verificarConsumidas();
    EXPECT_EQ(QDir(pasta()).entryList({kUid + "_danificado_*.fdb"}).size(), 1);
    EXPECT_EQ(QFileInfo(caminho(kUid + ".fdb")).size(), QFileInfo(caminho("modelo.fdb")).size());
}

// A client PC whose server address is wrong: the administrator gets the host window, where a
// working address connects; an employee is refused and the program ends.
TEST_F(Inicio, ClienteComHostErradoLevaAJanelaDeHost)
{
    QString erro;
    // The shared test server must be running and its port configured, so that the host name is the
    // one thing wrong here.
    ASSERT_TRUE(garantirServidorTeste(&erro)) << erro.toStdString();
    copiarModelo();
    const ParametrosBanco teste = parametrosServidorTeste({});
    gravarINIInteger("Banco_Dados", "Porta", teste.porta, "config-local.ini");
    // The .invalid ending is reserved and does not resolve, so the failure does not depend on the
    // network.
    gravarINIString("Banco_Dados", "HostName", "servidor-que-nao-existe.invalid", "config-local.ini");

    bool encerrou = false, janela = false;
    GanchosConexao& g = ganchosConexao();
    g.encerrarAplicacao = [&] { encerrou = true; };
    // Plays the administrator in the host window: it corrects the address and connects.
    // ConectarBanco must notice that connection after the hook returns and report success.
    g.mostrarConfigBanco = [&] {
        janela = true;
        ParametrosBanco p = formBanco().parametros();
        p.host = "127.0.0.1";
        formBanco().configurar(p);
        formBanco().conectar();
    };

    // An id different from the account key makes this user an employee, who gets the refusal and
    // never sees the window.
    SessaoGlobal.usuarioId = "funcionario";
    msgs->esperar(MensagensRoteirizadas::Tipo::Erro, "Não foi possível conectar ao IP: servidor-que-nao-existe.invalid");
    msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "Essa configuração é exclusiva para o Administrador!");
    EXPECT_FALSE(ConectarBanco());
    EXPECT_TRUE(encerrou);
    EXPECT_FALSE(janela);
    msgs->verificarConsumidas();

    // Both runs share the same hooks and variables, so the flag left by the employee's run is
    // reset before the administrator's.
    encerrou = false;
    SessaoGlobal.usuarioId = kUid;
    msgs->esperar(MensagensRoteirizadas::Tipo::Erro, "Não foi possível conectar ao IP:");
    EXPECT_TRUE(ConectarBanco());
    EXPECT_TRUE(janela);
    EXPECT_FALSE(encerrou);
}

TEST_F(Inicio, SemContaPedeLoginEEncerra)
{
    // Overwrites the key stored by SetUp; an empty one counts as having no account.
    gravarINIString("Quorvel", "FirebaseLocalUID", "", "config-local.ini");
    gravarINIString("Quorvel", "Firebaseemail", "dono@loja.com.br", "config-local.ini");
    QString emailNaJanela;
    int encerrar = 0;
    GanchosConexao& g = ganchosConexao();
    // The login hook receives the stored e-mail but signs nobody in, so the start still has no
    // account and must end.
    g.mostrarLoginNuvem = [&](const QString& e) { emailNaJanela = e; };
    g.encerrarAplicacao = [&] { ++encerrar; };
    msgs->esperar(MensagensRoteirizadas::Tipo::Informar, "criar uma conta simples");
    msgs->esperar(MensagensRoteirizadas::Tipo::Informar, "necessário está conectado à Internet");
    EXPECT_FALSE(ConectarBanco());
    EXPECT_EQ(emailNaJanela, "dono@loja.com.br");
    // The end may be requested more than once on the way out; at least one request is required.
    EXPECT_GE(encerrar, 1);
}

TEST_F(Inicio, ModeloCopiadoUmaVezENuncaPorCima)
{
    bool encerrou = false;
    GanchosConexao& g = ganchosConexao();
    g.encerrarAplicacao = [&] { encerrou = true; };
    // Without modelo.fdb in the folder there is nothing to copy: the user gets an error and the
    // program is told to end.
    msgs->esperar(MensagensRoteirizadas::Tipo::Erro, "Não foi encontrado o arquivo \"modelo.fdb\"");
    EXPECT_FALSE(criarBancoFirebird(kUid));
    EXPECT_TRUE(encerrou);

    copiarModelo();
    ASSERT_TRUE(criarBancoFirebird(kUid));
    const QString banco = caminho(kUid + ".fdb");
    EXPECT_EQ(QFileInfo(banco).size(), QFileInfo(caminho("modelo.fdb")).size());
    // No file with the .copiando ending may remain beside the finished database.
    EXPECT_FALSE(QFile::exists(banco + ".copiando"));
    QFile f(banco);
    // Append keeps the content. The extra byte makes the file one byte larger than the model, so a
    // second copy over it would show as a change of size.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
    f.write("x");
    f.close();
    const qint64 tamanho = QFileInfo(banco).size();
    EXPECT_TRUE(criarBancoFirebird(kUid));
    EXPECT_EQ(QFileInfo(banco).size(), tamanho);
}

// A database file the server cannot open as a database (an empty or cut copy left by a power
// loss, or a file of zeros) is moved aside under a dated name, never deleted, and the model is
// copied afresh, with a message; a file that opens is left as it is.
TEST_F(Inicio, BancoDanificadoGuardadoAParteERefeitoDoModelo)
{
    QString erro;
    ASSERT_TRUE(garantirServidorTeste(&erro)) << erro.toStdString();
    copiarModelo();
    gravarINIInteger("Banco_Dados", "Porta", parametrosServidorTeste({}).porta, "config-local.ini");
    QFile m(caminho("modelo.fdb"));
    ASSERT_TRUE(m.open(QIODevice::ReadOnly));
    const QByteArray modelo = m.readAll();
    // Each content is written as the account's database and must later be found unchanged in the
    // file set aside.
    const struct { const char* caso; QByteArray conteudo; } casos[] = {
        {"vazio", {}},
        {"cortado no cabeçalho", modelo.left(3000)},
        {"cortado ao meio", modelo.left(modelo.size() / 2)},
        {"só zeros", QByteArray(modelo.size(), '\0')},
    };
    const QString banco = caminho(kUid + ".fdb");
    // The loop reads the damage record back from the logs folder, so logging is switched on first.
    logAtivo = 1;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The previous pass ended connected to this same file, so the connection is dropped before
        // the file is replaced.
        formBanco().desconectar();
        QFile::remove(banco);
        // Files set aside by earlier passes are removed, otherwise the check for exactly one would
        // fail from the second case on.
        for (const QString& velho : QDir(pasta()).entryList({kUid + "_danificado_*"})) QFile::remove(caminho(velho));
        QFile f(banco);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.conteudo);
        f.close();

        msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "estava danificado");
        ASSERT_TRUE(ConectarBanco());
        msgs->verificarConsumidas();
        const QStringList aparte = QDir(pasta()).entryList({kUid + "_danificado_*.fdb"});
        ASSERT_EQ(aparte.size(), 1);
        // The name carries date and time to the second, for example kUid followed by
        // _danificado_2026-12-31_10-20-30.fdb.
        EXPECT_TRUE(QRegularExpression("^" + kUid + "_danificado_\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2}\\.fdb$").match(aparte.first()).hasMatch())
            << aparte.first().toStdString();
        QFile guardado(caminho(aparte.first()));
        ASSERT_TRUE(guardado.open(QIODevice::ReadOnly));
        EXPECT_EQ(guardado.readAll(), c.conteudo) << "the damaged file must be kept as it was";
        EXPECT_TRUE(msgs->houve(aparte.first()));
        const QStringList logs = QDir(caminho("logs")).entryList({"banco_danificado_idLog_*.txt"});
        ASSERT_FALSE(logs.isEmpty());
        QFile log(caminho("logs/" + logs.last()));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(log.readAll().contains(aparte.first().toUtf8()));
        // Cleared so that the next pass cannot take this case's log for its own.
        QDir(caminho("logs")).removeRecursively();
        QSqlQuery q(formBanco().Banco());
        EXPECT_TRUE(q.exec("SELECT COUNT(*) FROM \"empresas\"")); // the fresh copy of the model
    }

    // The fresh database opens: the next start keeps it and moves nothing.
    formBanco().desconectar();
    ASSERT_TRUE(ConectarBanco());
    // The one file still there is from the last case of the loop; a second would mean the good
    // database had been moved too.
    EXPECT_EQ(QDir(pasta()).entryList({kUid + "_danificado_*"}).size(), 1);
}

TEST_F(Inicio, HostConfigurado)
{
    // A null value means the key is not written at all. That case has to come first, because each
    // later write stays in the file. Only the exact lower-case localhost is translated; an empty
    // host is returned empty and does not fall back to the default.
    const struct { const char* valor; const char* esperado; } casos[] = {
        {nullptr, "127.0.0.1"}, {"localhost", "127.0.0.1"}, {"Localhost", "Localhost"}, {"", ""}, {"192.168.0.10", "192.168.0.10"}};
    for (const auto& c : casos) {
        if (c.valor) gravarINIString("Banco_Dados", "HostName", c.valor, "config-local.ini");
        EXPECT_EQ(hostBancoConfigurado(), c.esperado) << (c.valor ? c.valor : "(ausente)");
    }
}

// The exit backup's script backs the database up through the server with gbak; the backup
// restores, and a failed backup leaves a line in the log instead of vanishing.
class BackupSaida : public BancoServidorFixture {};

TEST_F(BackupSaida, BackupRestauraEFalhaFicaRegistrada)
{
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("CREATE TABLE \"t\" (\"id\" varchar(32) NOT NULL PRIMARY KEY, \"nome\" varchar(50))"));
    ASSERT_TRUE(q.exec("INSERT INTO \"t\" VALUES ('1', 'Pão de Açúcar')"));
    const ParametrosBanco p = formBanco().parametros();
    // The date decides the path: this day gives backups/2026/2026-12, and the day after, used for
    // the failing backup, falls in the next year.
    const QDate dia(2026, 12, 31);

    // Runs a script with the login in ISC_USER and ISC_PASSWORD, which the Firebird tools read
    // from the environment. It is true only if the script ends within 60 seconds with exit code 0.
    auto rodar = [&](const QString& script) {
        QProcess proc;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ISC_USER", "SYSDBA");
        env.insert("ISC_PASSWORD", p.senha);
        proc.setProcessEnvironment(env);
        proc.start("/bin/sh", {script});
        return proc.waitForFinished(60000) && proc.exitCode() == 0;
    };
    const QString script = escreverScriptBackup(dia, p.host, p.porta, p.arquivo, kUid, true, {});
    ASSERT_FALSE(script.isEmpty());
    EXPECT_TRUE(QFileInfo(script).fileName() == "comando.sh");
    ASSERT_TRUE(rodar(script));
    const QString arquivo = arquivoBackup(dia, kUid);
    EXPECT_EQ(arquivo, caminho("backups/2026/2026-12/backup_2026_12_31_" + kUid + ".qvfbak"));
    ASSERT_TRUE(QFile::exists(arquivo));
    EXPECT_FALSE(QFile::exists(script)); // outside production it deletes itself, nothing else

    QProcess restaura;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ISC_USER", "SYSDBA");
    env.insert("ISC_PASSWORD", p.senha);
    restaura.setProcessEnvironment(env);
    const QString restaurado = caminho("restaurado.fdb");
    // The -c option creates a new database from the backup. The target is written as
    // host/port:path, so the server itself creates the file.
    restaura.start("gbak", {"-c", arquivo, p.host + "/" + QString::number(p.porta) + ":" + restaurado});
    ASSERT_TRUE(restaura.waitForFinished(60000));
    ASSERT_EQ(restaura.exitCode(), 0) << restaura.readAllStandardError().toStdString();
    // Same server and login, with only the file changed, so the query below reads the restored
    // copy and not the source.
    ParametrosBanco r = p;
    r.arquivo = restaurado;
    formBanco().configurar(r);
    QSqlQuery q2(formBanco().Banco());
    ASSERT_TRUE(q2.exec("SELECT \"nome\" FROM \"t\""));
    ASSERT_TRUE(q2.next());
    EXPECT_EQ(q2.value(0).toString(), "Pão de Açúcar");

    const QString ruim = escreverScriptBackup(dia.addDays(1), p.host, p.porta, caminho("nao-existe.fdb"), kUid, false, {});
    // The result is ignored here; what counts is the line the failed run leaves in the log.
    rodar(ruim);
    QFile falhas(caminho("logs/backup_falhas.txt"));
    ASSERT_TRUE(falhas.open(QIODevice::ReadOnly));
    EXPECT_TRUE(falhas.readAll().contains("Falha no backup"));
    EXPECT_TRUE(QFile::exists(ruim)); // in production the script stays
}

// Company and property checks on a database with the schema.
class ChecagensInicio : public BancoModeloFixture {};

TEST_F(ChecagensInicio, EmpresaImovelEAdministrador)
{
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("INSERT INTO \"empresas\" (\"id\", \"nome\", \"status\") VALUES ('ativa', 'Loja', 1)"));
    ASSERT_TRUE(q.exec("INSERT INTO \"empresas\" (\"id\", \"nome\", \"status\") VALUES ('inativa', 'Velha', 0)"));
    EXPECT_TRUE(empresaValida("ativa"));
    EXPECT_FALSE(empresaValida("inativa"));
    EXPECT_FALSE(empresaValida(""));
    // The whole text is compared as an id. If its quote ended the literal, the OR would match a
    // row and the company would pass as valid.
    EXPECT_FALSE(empresaValida("x' OR '1'='1"));

    // Status 0 marks the property as inactive, so the check must clear both its id and its name
    // from the session.
    ASSERT_TRUE(q.exec("INSERT INTO \"imoveis\" (\"id\", \"nome\", \"status\") VALUES ('casa', 'Casa', 0)"));
    SessaoGlobal.imovelId = "casa";
    SessaoGlobal.imovelNome = "Casa";
    validarImovelSelecionado();
    EXPECT_TRUE(SessaoGlobal.imovelId.isEmpty());
    EXPECT_TRUE(SessaoGlobal.imovelNome.isEmpty());

    SessaoGlobal.firebaseLocalUID = kUid;
    ASSERT_TRUE(cadastrarAdministradorAgora());
    ASSERT_TRUE(cadastrarAdministradorAgora()); // a second run inserts nothing
    // One group with a count of 1 shows that the second call added no other administrator.
    ASSERT_TRUE(q.exec("SELECT \"nome\", \"sincronizado\", COUNT(*) FROM \"pessoas\" GROUP BY \"nome\", \"sincronizado\""));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "ADMINISTRADOR");
    EXPECT_EQ(q.value(1).toInt(), 1);
    EXPECT_EQ(q.value(2).toInt(), 1);
}
