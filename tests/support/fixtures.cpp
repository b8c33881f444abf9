/*
 * Builds and takes down the surroundings of a database test: a temporary program folder, a
 * database file in it, then the shared connection formBanco() pointed at that file. The derived
 * fixtures run the base SetUp first because their paths come from its folder. They differ in
 * whether the database is created empty or copied from the model, and whether it is opened
 * embedded or through the test server. Session, log switch, program folder and connection are
 * shared by the tests of a process, so they are reset around each one.
 */
#include "support/fixtures.h"
#include "core/data/conexao/arquivoBanco.h"

#include "core/session/uVariaveisGlobais.h"
#include "platform/pastaPrograma.h"
#include "platform/firebird/servidorFirebird.h"

#include <QDir>
#include <QFile>
#include <QMutex>

void PastaTesteFixture::SetUp()
{
    m_pasta = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/quorvel-teste-XXXXXX");
    ASSERT_TRUE(m_pasta->isValid());
    definirPastaPrograma(m_pasta->path());
    SessaoGlobal.limpar();
    logAtivo = 0;
    msgs = std::make_unique<MensagensRoteirizadas>();
}

void PastaTesteFixture::TearDown()
{
    // msgs is null when SetUp stopped at the folder check, and TearDown still runs then.
    if (msgs) msgs->verificarConsumidas();
    msgs.reset();
    // The connection is closed before m_pasta is reset, because that reset deletes the folder
    // holding the database file.
    formBanco().desconectar();
    formBanco().definirArquivoNF(QString());
    definirPastaPrograma(QString());
    m_pasta.reset();
}

QString PastaTesteFixture::pasta() const { return m_pasta->path() + "/"; }

void BancoEmbutidoFixture::SetUp()
{
    PastaTesteFixture::SetUp();
    arquivoBanco = caminho("teste.fdb");
    ParametrosBanco p;
    p.arquivo = arquivoBanco;
    p.senha = kSenhaAdministradorPadrao;
    QString erro;
    ASSERT_TRUE(criarBancoFirebirdVazio(p, &erro)) << erro.toStdString();
    // Test databases are thrown away: no flush to disk at every commit.
    definirEscritaForcada(p, false);
    formBanco().configurar(p);
    formBanco().definirArquivoNF(caminho("nfdados.db"));
    ASSERT_TRUE(formBanco().conectar(&erro)) << erro.toStdString();
}

void BancoEmbutidoFixture::TearDown() { PastaTesteFixture::TearDown(); }

void BancoModeloFixture::SetUp()
{
    PastaTesteFixture::SetUp();
    arquivoBanco = caminho("modelo-teste.fdb");
    ASSERT_TRUE(QFile::copy(caminhoBinario("modelo.fdb"), arquivoBanco)) << "modelo.fdb não foi gerado pela compilação";
    // QFile::copy carries the source's permissions over, so a read-only model would give a copy
    // the test could not write to.
    QFile::setPermissions(arquivoBanco, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString erro;
    ParametrosBanco p;
    if (pelaRede) {
        ASSERT_TRUE(garantirServidorTeste(&erro)) << erro.toStdString();
        p = parametrosServidorTeste(arquivoBanco);
    } else {
        p.arquivo = arquivoBanco;
        p.senha = kSenhaAdministradorPadrao;
        definirEscritaForcada(p, false);
    }
    formBanco().configurar(p);
    formBanco().definirArquivoNF(caminho("nfdados.db"));
    ASSERT_TRUE(formBanco().conectar(&erro)) << erro.toStdString();
}

QString caminhoBinario(const QString& nome) { return QStringLiteral(QV_PASTA_BINARIOS) + "/" + nome; }

ParametrosBanco parametrosServidorTeste(const QString& arquivo)
{
    ParametrosBanco p;
    p.host = QStringLiteral("127.0.0.1");
    p.porta = qEnvironmentVariableIntValue("QV_TESTE_PORTA_FIREBIRD");
    // An unset or non-numeric variable reads as 0 and so gives 3053, while 4000 stays 4000.
    if (p.porta <= 0) p.porta = 3053;
    p.senha = qEnvironmentVariable("QV_TESTE_SENHA_FIREBIRD", QString::fromLatin1(kSenhaAdministradorPadrao));
    p.arquivo = arquivo;
    return p;
}

bool garantirServidorTeste(QString* erro)
{
    // One lock for the whole process: threads asking at once take turns, so the second checks only
    // after the first call has returned.
    static QMutex trava;
    QMutexLocker l(&trava);
    // The file name is left empty since only the port and password are taken from these
    // parameters.
    const ParametrosBanco p = parametrosServidorTeste({});
    ConfigServidorFirebird c;
    c.porta = static_cast<quint16>(p.porta);
    c.senhaSysdba = p.senha;
    c.pasta = qEnvironmentVariable("QV_TESTE_PASTA_SERVIDOR",
                                   QStringLiteral(QV_PASTA_BINARIOS) + "/../servidor-firebird-testes");
    // Every test's program folder lies in the temporary folder (scripts/test gives the same).
    c.pastasBancos = {QDir::tempPath()};
    return ServidorFirebird::garantir(c, erro);
}

void BancoServidorFixture::SetUp()
{
    PastaTesteFixture::SetUp();
    QString erro;
    ASSERT_TRUE(garantirServidorTeste(&erro)) << erro.toStdString();
    arquivoBanco = caminho("servidor.fdb");
    const ParametrosBanco p = parametrosServidorTeste(arquivoBanco);
    ASSERT_TRUE(criarBancoFirebirdVazio(p, &erro)) << erro.toStdString();
    formBanco().configurar(p);
    formBanco().definirArquivoNF(caminho("nfdados.db"));
    ASSERT_TRUE(formBanco().conectar(&erro)) << erro.toStdString();
}

void BancoServidorFixture::TearDown() { PastaTesteFixture::TearDown(); }
