#include "core/settings/funcaoConfigINI.h"
#include "devices/leitorBalanca.h"
#include "support/fixtures.h"
#include "support/peers/peerBalanca.h"

#include <QEventLoop>
#include <QTimer>

namespace {
class Balanca : public PastaTesteFixture
{
protected:
    // The first reading after activation, waiting at most three seconds.
    std::optional<LeituraBalanca> primeiraLeitura(LeitorBalanca& leitor)
    {
        // Stays empty if the timer ends the loop first, so the caller can tell silence from a
        // reading.
        std::optional<LeituraBalanca> r;
        QEventLoop laco;
        // The loop is the connection's context object: when it is destroyed on return the
        // connection goes too, and the lambda cannot run later with dangling references to r and
        // laco.
        QObject::connect(&leitor, &LeitorBalanca::leitura, &laco, [&](const LeituraBalanca& l) {
            r = l;
            laco.quit();
        });
        QTimer::singleShot(3000, &laco, &QEventLoop::quit);
        laco.exec();
        return r;
    }
};
}

// The scale is configured from its section of balancas.ini, opened on the configured port and
// polled; each answer becomes one reading.
TEST_F(Balanca, LeiturasDaBalanca)
{
    BalancaFalsa balanca;
    ASSERT_FALSE(balanca.nome().isEmpty());
    ASSERT_TRUE(gravarINIValores("PDVBalanca1", {{"cmbBalanca", "2"}, {"cmbPortaSerial", balanca.nome()},
                                                 {"cmbBaudRate", "9600"}, {"cmbDataBits", "8"}, {"cmbHandShaking", "0"}},
                                 "balancas.ini"));
    const ConfiguracaoBalanca c = lerConfiguracaoBalanca("PDVBalanca1");
    EXPECT_EQ(c.modelo, 2);
    EXPECT_EQ(c.porta, balanca.nome());

    using T = LeituraBalanca::Tipo;
    // The five digits between the frame's start and end bytes are thousandths: 01250 gives 1.25
    // and 00025 gives 0.025. Repeated letters in their place report a state instead of a weight.
    const struct
    {
        QByteArray resposta;
        T tipo;
        double peso;
    } casos[] = {
        {"\x02" "01250\x03", T::Peso, 1.25},
        {"\x02" "00025\x03", T::Peso, 0.025},
        {"\x02IIIII\x03", T::Instavel, 0},
        {"\x02NNNNN\x03", T::Negativo, 0},
        {"\x02SSSSS\x03", T::Sobrecarga, 0},
        {"", T::SemResposta, 0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.resposta.toStdString());
        balanca.responder(caso.resposta);
        LeitorBalanca leitor;
        QString erro;
        // A polling interval long enough that a loaded machine still answers within it; an
        // unanswered question is reported at the next poll.
        ASSERT_TRUE(leitor.ativar(c, &erro, 400)) << erro.toStdString();
        const auto l = primeiraLeitura(leitor);
        ASSERT_TRUE(l.has_value());
        EXPECT_EQ(l->tipo, caso.tipo);
        EXPECT_DOUBLE_EQ(l->peso, caso.peso);
        if (caso.tipo == T::Peso) EXPECT_DOUBLE_EQ(leitor.ultimoPeso(), caso.peso);
        leitor.desativar();
        EXPECT_FALSE(leitor.ativo());
    }
    // At least one question for each of the six cases; polling may add more before the reader is
    // stopped, so the count has no upper bound.
    EXPECT_GE(balanca.perguntas, 6);
}

TEST_F(Balanca, SemBalancaOuPortaInexistente)
{
    LeitorBalanca leitor;
    QString erro;
    EXPECT_FALSE(leitor.ativar(lerConfiguracaoBalanca("PDVBalanca1"), &erro)); // no file: no scale
    EXPECT_FALSE(leitor.configurada());
    ConfiguracaoBalanca c;
    c.modelo = 1;
    c.porta = caminho("naoexiste");
    // A model is set here, so the refusal comes from the missing device and carries a message.
    EXPECT_FALSE(leitor.ativar(c, &erro));
    EXPECT_TRUE(erro.contains("balança")) << erro.toStdString();

    // COM numbers start at one and ttyS numbers at zero, so COM3 becomes /dev/ttyS2, whatever the
    // letter case. Other names pass through unchanged.
    EXPECT_EQ(dispositivoPortaSerial("COM1"), "/dev/ttyS0");
    EXPECT_EQ(dispositivoPortaSerial("com3"), "/dev/ttyS2");
    EXPECT_EQ(dispositivoPortaSerial("ttyUSB0"), "ttyUSB0");
    EXPECT_EQ(dispositivoPortaSerial("/dev/pts/4"), "/dev/pts/4");
}
