#include "core/settings/funcaoConfigINI.h"
#include "devices/funcaoBalancaPesar.h"
#include "support/fixtures.h"
#include "support/peers/peerBalanca.h"

namespace {
using balancafalsa::Estado;

class BalancaPesar : public PastaTesteFixture
{
protected:
    void SetUp() override
    {
        PastaTesteFixture::SetUp();
        // The state outlives a test, so a weight or flag left by the previous one would otherwise
        // leak into this one.
        estadoBalanca() = EstadoBalanca{};
    }
    void secao(const QString& porta, bool manual)
    {
        ASSERT_TRUE(gravarINIValores("PDVBalanca1", {{"cmbBalanca", "2"}, {"cmbPortaSerial", porta}, {"cmbBaudRate", "9600"},
                                                     {"cmbDataBits", "8"}, {"cmbHandShaking", "0"},
                                                     {"balancaPesoManual", manual ? "1" : "0"}},
                                     "balancas.ini"));
    }
};
}

// A section without a model configures nothing; manual weighing leaves the port closed and
// only balancaLerPeso opens it.
TEST_F(BalancaPesar, ConfigurarSecao)
{
    BalancaFalsa balanca;
    ASSERT_TRUE(balanca.valida());
    LeitorBalanca leitor;
    estadoBalanca().pesoManualBalanca = true;
    EXPECT_FALSE(balancaConfigurar(leitor, "PDVBalanca1"));
    EXPECT_TRUE(estadoBalanca().pesoManualBalanca); // untouched without a scale
    // A section that exists but holds model "0" counts as no scale, just like a section that is
    // absent.
    ASSERT_TRUE(gravarINIValores("PDVBalanca1", {{"cmbBalanca", "0"}}, "balancas.ini"));
    EXPECT_FALSE(balancaConfigurar(leitor, "PDVBalanca1"));
    EXPECT_FALSE(leitor.ativo());

    secao(balanca.nome(), false);
    EXPECT_TRUE(balancaConfigurar(leitor, "PDVBalanca1"));
    EXPECT_FALSE(estadoBalanca().pesoManualBalanca);
    EXPECT_TRUE(leitor.ativo());
    EXPECT_TRUE(leitor.monitorando());

    secao(balanca.nome(), true);
    // The same reader is configured again while its port is open from the step above; switching to
    // manual has to close it and still keep the configuration.
    EXPECT_TRUE(balancaConfigurar(leitor, "PDVBalanca1"));
    EXPECT_TRUE(estadoBalanca().pesoManualBalanca);
    EXPECT_FALSE(leitor.ativo());
    EXPECT_TRUE(leitor.configurada());
}

// Every answer of the scale becomes pesoBalanca: the weight, or the code of a failed reading;
// the port is closed after each reading.
TEST_F(BalancaPesar, LerPesoCadaResposta)
{
    BalancaFalsa balanca;
    ASSERT_TRUE(balanca.valida());
    secao(balanca.nome(), true);
    LeitorBalanca leitor;
    ASSERT_TRUE(balancaConfigurar(leitor, "PDVBalanca1"));
    const struct
    {
        Estado estado;
        double kg;
        double esperado;
    } casos[] = {
        {Estado::Peso, 0.350, 0.35},       {Estado::Peso, 12.5, 12.5},           {Estado::Instavel, 0, kCodigoInstavel},
        {Estado::Negativo, 0, kCodigoNegativo}, {Estado::Sobrecarga, 0, kCodigoSobrecarga}, {Estado::Mudo, 0, kCodigoSemResposta},
    };
    // One reader serves all the cases, so each pass also shows that the port can be opened again
    // after the previous reading closed it.
    for (const auto& c : casos) {
        SCOPED_TRACE(int(c.estado));
        balanca.definir(c.estado, c.kg);
        QString erro;
        // The time-out the routine uses; a machine under load may still answer in time.
        EXPECT_TRUE(balancaLerPeso(leitor, &erro)) << erro.toStdString();
        EXPECT_DOUBLE_EQ(estadoBalanca().pesoBalanca, c.esperado);
        EXPECT_FALSE(leitor.ativo());
        // Storing the last weight after the port is closed must repeat the same result, error
        // codes included, and not fall back to zero.
        balancaGuardarUltimoPeso(leitor);
        EXPECT_DOUBLE_EQ(estadoBalanca().pesoBalanca, c.esperado);
    }
}

TEST_F(BalancaPesar, PortaQueNaoAbreEMarcaDeLeitura)
{
    secao(caminho("sem-porta"), true);
    LeitorBalanca leitor;
    // Configuring succeeds even though the port does not exist, because manual weighing does not
    // open it; the failure appears at the reading.
    ASSERT_TRUE(balancaConfigurar(leitor, "PDVBalanca1"));
    QString erro;
    EXPECT_FALSE(balancaLerPeso(leitor, &erro));
    EXPECT_TRUE(erro.contains("balança")) << erro.toStdString();
    EXPECT_FALSE(leitor.ativo());
    EXPECT_DOUBLE_EQ(estadoBalanca().pesoBalanca, 0);

    estadoBalanca().leituraBalanca = true;
    estadoBalanca().pesoBalanca = 1.5;
    // Clears the reading mark and leaves the weight: 1.5 is still there afterwards.
    balancaLimparLeitura();
    EXPECT_FALSE(estadoBalanca().leituraBalanca);
    EXPECT_DOUBLE_EQ(estadoBalanca().pesoBalanca, 1.5);
}

TEST(RespostaLegivel, CaracteresDeControleEAspas)
{
    EXPECT_EQ(respostaLegivel("P1\r"), "P 1 #13 ");
    // Each character is followed by a space and control bytes become # plus their decimal code.
    // The literal is split because "\x0200350" would be read as one long hex escape.
    EXPECT_EQ(respostaLegivel("\x02" "00350\x03"), "#2 0 0 3 5 0 #3 ");
    EXPECT_EQ(respostaLegivel("a\"'`~\x7f"), "a #34 #39 #96 ~ #127 ");
}

// "Arq.Log:" names a log file inside the program folder, never a path elsewhere or a program.
TEST_F(BalancaPesar, ArquivoDeLogSomenteNaPastaDoPrograma)
{
    QString erro;
    EXPECT_EQ(caminhoLogBalanca("BalLog.txt"), QDir::cleanPath(caminho("BalLog.txt")));
    EXPECT_EQ(caminhoLogBalanca("logs\\bal.log"), QDir::cleanPath(caminho("logs/bal.log")));
    // The refused names are an empty one, an absolute path, two that climb out of the folder (one
    // through a subfolder), one with a drive letter and two with extensions that are not accepted.
    for (const char* nome : {"", "/etc/passwd.txt", "../fora.txt", "logs/../../fora.txt", "C:\\x.txt", "script.sh",
                             "quorvel.desktop"}) {
        SCOPED_TRACE(nome);
        EXPECT_TRUE(caminhoLogBalanca(nome, &erro).isEmpty());
        EXPECT_FALSE(erro.isEmpty());
    }
}
