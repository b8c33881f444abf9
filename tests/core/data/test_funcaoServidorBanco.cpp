#include "core/settings/funcaoConfigINI.h"
#include "core/data/servidor/funcaoServidorBanco.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/conexao/arquivoBanco.h"
#include "core/startup/uConectarBanco.h"
#include "platform/firebird/servidorFirebird.h"
#include "platform/sistema.h"
#include "support/fixtures.h"
#include "support/portaLivre.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QProcess>
#include <QTcpServer>
#include <QtEndian>

#include <cstring>

namespace {
// The addresses the kernel has a listening TCP socket on for this port, read from /proc: each
// 32-bit word of an address is printed in the machine's byte order (little-endian here).
QList<QHostAddress> enderecosEscutando(quint16 porta)
{
    QList<QHostAddress> r;
    for (const char* arquivo : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly)) continue;
        f.readLine();
        while (!f.atEnd()) {
            const QList<QByteArray> c = f.readLine().simplified().split(' ');
            if (c.size() < 4 || c[3] != "0A") continue; // 0A: listening
            const QList<QByteArray> ponta = c[1].split(':');
            if (ponta.size() != 2 || ponta[1].toUShort(nullptr, 16) != porta) continue;
            const QByteArray hex = QByteArray::fromHex(ponta[0]);
            QByteArray bytes;
            for (int i = 0; i + 4 <= hex.size(); i += 4)
                for (int j = 3; j >= 0; --j) bytes.append(hex[i + j]);
            if (bytes.size() == 4) {
                r << QHostAddress(qFromBigEndian<quint32>(bytes.constData()));
            } else if (bytes.size() == 16) {
                Q_IPV6ADDR a;
                std::memcpy(&a, bytes.constData(), 16);
                r << QHostAddress(a);
            }
        }
    }
    return r;
}

// This machine's IPv4 addresses other than loopback (a container may have none).
QList<QHostAddress> enderecosDaRede()
{
    QList<QHostAddress> r;
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) r << a;
    return r;
}

class ServidorBanco : public PastaTesteFixture
{
protected:
    void TearDown() override
    {
        for (const ConfigServidorFirebird& c : m_iniciados) ServidorFirebird::parar(c);
        PastaTesteFixture::TearDown();
    }
    // A server of its own for the test, on a free port.
    ConfigServidorFirebird iniciarServidor(const QStringList& pastasBancos)
    {
        ConfigServidorFirebird c;
        c.pasta = caminho("firebird30");
        c.porta = portaLivre();
        c.senhaSysdba = QString::fromLatin1(kSenhaAdministradorPadrao);
        c.pastasBancos = pastasBancos;
        QString erro;
        m_iniciados << c;
        EXPECT_TRUE(ServidorFirebird::iniciar(c, &erro)) << erro.toStdString();
        return c;
    }
    ParametrosBanco noServidor(const ConfigServidorFirebird& c, const QString& arquivo)
    {
        ParametrosBanco p;
        p.host = "127.0.0.1";
        p.porta = c.porta;
        p.arquivo = arquivo;
        p.senha = c.senhaSysdba;
        return p;
    }
    QList<ConfigServidorFirebird> m_iniciados;
};
}

// A stand-alone PC's server answers on loopback only; taking the server role of the host
// window makes it listen on the network (never with the built-in password), and the client
// role stops it.
TEST_F(ServidorBanco, EscutaNaRedeSoQuandoEServidorDeOutrosPCs)
{
    const quint16 porta = portaLivre();
    ASSERT_TRUE(gravarINIInteger("Banco_Dados", "Porta", porta, "config-local.ini"));
    QString erro;
    EXPECT_TRUE(senhaAdministradorPadraoEmUso());
    EXPECT_FALSE(definirServidorDaRede(true, &erro));
    EXPECT_TRUE(erro.contains("senha de fábrica")) << erro.toStdString();
    EXPECT_FALSE(servidorDaRedeConfigurado());
    ASSERT_TRUE(gravarSenhaAdministradorBanco("Loja#Rede1"));
    EXPECT_FALSE(senhaAdministradorPadraoEmUso());
    m_iniciados << configServidorLocal();
    ASSERT_TRUE(iniciarServicoFirebird(&erro)) << erro.toStdString();

    QList<QHostAddress> escuta = enderecosEscutando(porta);
    ASSERT_FALSE(escuta.isEmpty());
    for (const QHostAddress& a : escuta) EXPECT_TRUE(a.isLoopback()) << a.toString().toStdString();
    for (const QHostAddress& a : enderecosDaRede())
        EXPECT_FALSE(portaResponde(a.toString(), porta)) << a.toString().toStdString();

    ASSERT_TRUE(definirServidorDaRede(true, &erro)) << erro.toStdString();
    EXPECT_TRUE(servidorDaRedeConfigurado());
    escuta = enderecosEscutando(porta);
    EXPECT_TRUE(escuta.contains(QHostAddress(QHostAddress::AnyIPv4)) || escuta.contains(QHostAddress(QHostAddress::AnyIPv6)));
    for (const QHostAddress& a : enderecosDaRede()) EXPECT_TRUE(portaResponde(a.toString(), porta)) << a.toString().toStdString();
    EXPECT_TRUE(ServidorFirebird::verificar(porta, "Loja#Rede1", &erro)) << erro.toStdString();

    ASSERT_TRUE(definirServidorDaRede(false, &erro)) << erro.toStdString();
    EXPECT_FALSE(servidorDaRedeConfigurado());
    EXPECT_TRUE(enderecosEscutando(porta).isEmpty());
}

namespace {
bool soLoopback(const QList<QHostAddress>& escuta)
{
    if (escuta.isEmpty()) return false;
    for (const QHostAddress& a : escuta)
        if (!a.isLoopback()) return false;
    return true;
}
}

// A PC given the server role before the built-in password was refused for it still has the role
// in its settings with that password: whichever door starts its server, it answers on loopback
// only until a password of its own is set.
TEST_F(ServidorBanco, ServidorDaRedeComASenhaDeFabricaSoEscutaNoLoopback)
{
    const quint16 porta = portaLivre();
    ASSERT_TRUE(gravarINIInteger("Banco_Dados", "Porta", porta, "config-local.ini"));
    ASSERT_TRUE(gravarINIBoolean("Banco_Dados", "ServidorRede", true, "config-local.ini")); // as an older version left it
    ASSERT_TRUE(senhaAdministradorPadraoEmUso());
    QString erro;
    m_iniciados << configServidorLocal();
    ASSERT_TRUE(iniciarServicoFirebird(&erro)) << erro.toStdString();
    EXPECT_TRUE(soLoopback(enderecosEscutando(porta)));
    for (const QHostAddress& a : enderecosDaRede())
        EXPECT_FALSE(portaResponde(a.toString(), porta)) << a.toString().toStdString();
}

// At start such a PC, whose server may still be listening on every address with the built-in
// password, asks for a password of its own: given, the server takes it and serves the network
// with it; refused, the PC goes back to serving only itself, and says so.
TEST_F(ServidorBanco, ServidorDaRedeComASenhaDeFabricaPedeSenhaNovaAoIniciar)
{
    using Tipo = MensagensRoteirizadas::Tipo;
    const QString padrao = QString::fromLatin1(kSenhaAdministradorPadrao);
    for (const bool definir : {true, false}) {
        SCOPED_TRACE(definir ? "senha nova" : "recusada");
        const quint16 porta = portaLivre();
        ASSERT_TRUE(gravarINIInteger("Banco_Dados", "Porta", porta, "config-local.ini"));
        ASSERT_TRUE(gravarINIBoolean("Banco_Dados", "ServidorRede", true, "config-local.ini"));
        ASSERT_TRUE(gravarSenhaAdministradorBanco(padrao));
        // The server as an older version started it: on every address, with the built-in password.
        ConfigServidorFirebird antigo = configServidorLocal();
        antigo.pasta = caminho(definir ? "firebird-a" : "firebird-b");
        antigo.enderecoEscuta.clear();
        ASSERT_TRUE(gravarINIString("Banco_Dados", "PastaServidor", antigo.pasta, "config-local.ini"));
        m_iniciados << antigo;
        QString erro;
        ASSERT_TRUE(ServidorFirebird::iniciar(antigo, &erro)) << erro.toStdString();
        ASSERT_FALSE(soLoopback(enderecosEscutando(porta)));
        ParametrosBanco p = noServidor(antigo, caminho(definir ? "conta-a.fdb" : "conta-b.fdb"));
        ASSERT_TRUE(criarBancoFirebirdVazio(p, &erro)) << erro.toStdString();
        formBanco().configurar(p);
        ASSERT_TRUE(formBanco().conectar(&erro)) << erro.toStdString();

        if (definir) {
            msgs->esperar(Tipo::PerguntarTexto, "senha de fábrica", true, "Loja#Rede2");
            msgs->esperar(Tipo::PerguntarTexto, "Repita", true, "Loja#Rede2");
            msgs->esperar(Tipo::Informar, "Senha do banco de dados alterada");
        } else {
            msgs->esperar(Tipo::PerguntarTexto, "senha de fábrica", false);
            msgs->esperar(Tipo::Avisar, "voltou a atender somente a este computador");
        }
        EXPECT_EQ(protegerServidorDaRede(),
                  definir ? ProtecaoServidorRede::SenhaDefinida : ProtecaoServidorRede::VoltouAoLocal);
        msgs->verificarConsumidas();
        EXPECT_EQ(servidorDaRedeConfigurado(), definir);
        EXPECT_EQ(senhaAdministradorPadraoEmUso(), !definir);
        EXPECT_TRUE(ServidorFirebird::verificar(porta, definir ? "Loja#Rede2" : padrao, &erro)) << erro.toStdString();
        EXPECT_EQ(soLoopback(enderecosEscutando(porta)), !definir);
        EXPECT_TRUE(formBanco().conectado());
        // Nothing is asked again once it holds.
        EXPECT_EQ(protegerServidorDaRede(), ProtecaoServidorRede::NadaAFazer);
        formBanco().desconectar();
        ServidorFirebird::parar(antigo);
    }
}

// One login to the server opens or creates database files only inside the database folder.
TEST_F(ServidorBanco, AbreECriaBancosSoDentroDaPastaDosBancos)
{
    ASSERT_TRUE(QDir().mkpath(caminho("bancos/sub")) && QDir().mkpath(caminho("fora")));
    // Made without the server, outside its folder: the server must not open it either.
    ParametrosBanco embutido;
    embutido.arquivo = caminho("fora/existente.fdb");
    embutido.senha = kSenhaAdministradorPadrao;
    QString erro;
    ASSERT_TRUE(criarBancoFirebirdVazio(embutido, &erro)) << erro.toStdString();

    const ConfigServidorFirebird c = iniciarServidor({caminho("bancos")});
    const struct
    {
        const char* arquivo;
        bool cria;
    } casos[] = {
        {"bancos/conta.fdb", true},
        {"bancos/sub/conta.fdb", true},
        {"fora/nova.fdb", false},
        {"bancos/../fora/subindo.fdb", false},
        {"bancosx/vizinha.fdb", false},
    };
    QDir().mkpath(caminho("bancosx"));
    for (const auto& caso : casos) {
        const ParametrosBanco p = noServidor(c, caminho(caso.arquivo));
        EXPECT_EQ(criarBancoFirebirdVazio(p, &erro), caso.cria) << caso.arquivo << ": " << erro.toStdString();
        EXPECT_EQ(QFile::exists(p.arquivo), caso.cria) << caso.arquivo;
        // Opening an existing file (forced writes need an attachment) follows the same rule.
        EXPECT_EQ(definirEscritaForcada(p, false), caso.cria) << caso.arquivo;
    }
    EXPECT_FALSE(definirEscritaForcada(noServidor(c, embutido.arquivo), false, &erro));
    EXPECT_TRUE(erro.contains("not allowed")) << erro.toStdString();

    // A folder the configuration cannot hold is refused rather than written into it.
    ConfigServidorFirebird ruim = c;
    ruim.pasta = caminho("outro-servidor");
    ruim.porta = portaLivre();
    ruim.pastasBancos = {caminho("a;/")};
    EXPECT_FALSE(ServidorFirebird::iniciar(ruim, &erro));
    EXPECT_TRUE(erro.contains("não aceita")) << erro.toStdString();
}

// The administrator password changes on the server and in the setting together; a server that
// refuses leaves the setting, a setting that cannot be written puts the server back.
TEST_F(ServidorBanco, SenhaDoAdministradorMudaNoServidorENaConfiguracaoJuntas)
{
    const QString padrao = QString::fromLatin1(kSenhaAdministradorPadrao);
    const ConfigServidorFirebird c = iniciarServidor({pasta()});
    QString erro;
    const ParametrosBanco p = noServidor(c, caminho("conta.fdb"));
    ASSERT_TRUE(criarBancoFirebirdVazio(p, &erro)) << erro.toStdString();
    formBanco().configurar(p);
    ASSERT_TRUE(formBanco().conectar(&erro)) << erro.toStdString();

    // The setting cannot be written (its file is a folder): the server keeps the old password.
    ASSERT_TRUE(QDir().mkdir(caminho("config-local.ini")));
    EXPECT_FALSE(alterarSenhaAdministradorBanco("Nova;Senha'1", &erro));
    EXPECT_TRUE(erro.contains("continua com a senha anterior")) << erro.toStdString();
    EXPECT_TRUE(ServidorFirebird::verificar(c.porta, padrao, &erro)) << erro.toStdString();
    EXPECT_FALSE(ServidorFirebird::verificar(c.porta, "Nova;Senha'1"));
    ASSERT_TRUE(QDir().rmdir(caminho("config-local.ini")));

    ASSERT_TRUE(alterarSenhaAdministradorBanco("Nova;Senha'1", &erro)) << erro.toStdString();
    EXPECT_EQ(senhaAdministradorBanco(), "Nova;Senha'1");
    EXPECT_TRUE(ServidorFirebird::verificar(c.porta, "Nova;Senha'1"));
    EXPECT_FALSE(ServidorFirebird::verificar(c.porta, padrao));
    EXPECT_EQ(formBanco().parametros().senha, "Nova;Senha'1");
    EXPECT_TRUE(formBanco().conectar(&erro)) << erro.toStdString();

    // The setting no longer matches the server: the server refuses and nothing changes.
    ASSERT_TRUE(gravarSenhaAdministradorBanco("desencontrada"));
    EXPECT_FALSE(alterarSenhaAdministradorBanco("Terceira", &erro));
    EXPECT_TRUE(erro.contains("não aceitou a senha")) << erro.toStdString();
    EXPECT_EQ(senhaAdministradorBanco(), "desencontrada");
    EXPECT_TRUE(ServidorFirebird::verificar(c.porta, "Nova;Senha'1"));

    // Another PC adopts the server's password only once the server accepts it.
    EXPECT_FALSE(adotarSenhaServidorBanco("127.0.0.1", "Terceira", &erro));
    EXPECT_EQ(senhaAdministradorBanco(), "desencontrada");
    ASSERT_TRUE(gravarINIInteger("Banco_Dados", "Porta", c.porta, "config-local.ini"));
    EXPECT_TRUE(adotarSenhaServidorBanco("127.0.0.1", "Nova;Senha'1", &erro)) << erro.toStdString();
    EXPECT_EQ(senhaAdministradorBanco(), "Nova;Senha'1");
}

// quorvel-banco garantir takes a listener on the port only when it is a Firebird server that
// answers our password; anything else is said on stderr with a non-zero exit.
TEST_F(PastaTesteFixture, GarantirSoAceitaUmServidorFirebirdComANossaSenha)
{
    QString erro;
    ASSERT_TRUE(garantirServidorTeste(&erro)) << erro.toStdString();
    const ParametrosBanco teste = parametrosServidorTeste({});
    QTcpServer outro; // accepts connections (the kernel does) but never answers
    ASSERT_TRUE(outro.listen(QHostAddress::LocalHost, 0));

    const struct
    {
        quint16 porta;
        QString senha;
        int saida;
        const char* mensagem;
    } casos[] = {
        {static_cast<quint16>(teste.porta), teste.senha, 0, ""},
        {static_cast<quint16>(teste.porta), "nao-e-a-senha", 1, "não aceitou a senha"},
        {outro.serverPort(), teste.senha, 1, "não é o servidor de banco de dados"},
    };
    for (const auto& caso : casos) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUORVEL_SENHA_SYSDBA", caso.senha);
        env.insert("QUORVEL_PASTA", pasta());
        p.setProcessEnvironment(env);
        p.start(caminhoBinario("quorvel-banco"),
                {"garantir", "--pasta", caminho("servidor"), "--porta", QString::number(caso.porta)});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString saida = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), caso.saida) << caso.porta << ": " << saida.toStdString();
        EXPECT_TRUE(saida.contains(QString::fromUtf8(caso.mensagem))) << saida.toStdString();
    }
    EXPECT_FALSE(QFile::exists(caminho("servidor/firebird.conf"))); // nothing was started
}
