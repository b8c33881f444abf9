// Zambrel's start: the port setting, the company it needs, a port another program holds.
#include "servers/comum/logServidor.h"
#include "core/data/funcaoConfiguracoes.h"
#include "servers/zambrel/inicioZambrel.h"
#include "zambrelFixture.h"

using InicioZambrel = ZambrelFixture;

TEST_F(InicioZambrel, PortSettingKeepsAnyPortAndRefusesText)
{
    // With nothing written yet the read falls back to the default, so this check has to come
    // before the first write.
    EXPECT_EQ(lerPortaServidor(), kPortaZambrelPadrao);
    QString erro;
    EXPECT_TRUE(gravarPortaServidor(" 9090 ", &erro));
    EXPECT_EQ(lerPortaServidor(), 9090);
    // 0 and 65536 sit just outside the accepted 1 to 65535, and "80a" must be refused whole, not
    // read as 80.
    for (const char* ruim : {"abc", "", "0", "65536", "80a"}) {
        EXPECT_FALSE(gravarPortaServidor(ruim, &erro)) << ruim;
        EXPECT_EQ(erro, "Informe a porta do servidor como um número de 1 a 65535.");
    }
    // The five refused values left the stored port alone, and " 9090 " was written without its
    // blanks.
    EXPECT_EQ(lerINIString("formZambrel", "portaservidor", kArquivoConfigLocal, ""), "9090");

    // A value typed into the file by hand does not stop the start: the default serves.
    gravarINIString("formZambrel", "portaservidor", "noventa", kArquivoConfigLocal);
    QString aviso;
    EXPECT_EQ(lerPortaServidor(&aviso), kPortaZambrelPadrao);
    EXPECT_TRUE(aviso.contains("\"noventa\""));
}

TEST_F(InicioZambrel, NothingStartsWithoutASelectedCompany)
{
    gravarINIString("Quorvel", "empresaselecionadaid", "", kArquivoConfigLocal);
    ZambrelIniciado z;
    QString erro;
    EXPECT_FALSE(iniciarZambrel(z, &erro, "127.0.0.1"));
    EXPECT_EQ(erro, "AVISO: Empresa ainda não configurada, acesse o programa Quorvel para configurar a empresa.");
    // A refused start leaves no server object behind in z.
    EXPECT_FALSE(z.servidor);
}

TEST_F(InicioZambrel, APortInUseIsLoggedAndReported)
{
    // The fixture's own server is already listening on this port, so the second start cannot take
    // it.
    gravarPortaServidor(QString::number(servidor->porta()), nullptr);
    QStringList log;
    definirSaidaLogServidor([&log](const QString& l) { log << l; });
    ZambrelIniciado z;
    QString erro;
    const bool iniciou = iniciarZambrel(z, &erro, "127.0.0.1");
    // The output lambda holds log by reference, so it is removed before log goes out of scope.
    definirSaidaLogServidor({});
    EXPECT_FALSE(iniciou);
    EXPECT_TRUE(erro.contains(QString::number(servidor->porta()))) << erro.toStdString();
    EXPECT_TRUE(log.filter("Data Local: ").size() == 1) << log.join('\n').toStdString();
    // The database of the account named in the settings is the one connected.
    EXPECT_TRUE(formBanco().parametros().arquivo.endsWith(kContaUid + ".fdb"));
}

TEST_F(InicioZambrel, FeeSettingsThatAreNotNumbersGiveZero)
{
    ASSERT_TRUE(gravarConfiguracao("comercio_taxaservicovalor", "abc", "*"));
    // A decimal comma is accepted: "12,5" loads as 12.5, while "abc" above becomes 0 without an
    // error.
    ASSERT_TRUE(gravarConfiguracao("comercio_taxaservicocouvert", "12,5", "*"));
    ASSERT_TRUE(gravarConfiguracao("comercio_taxaservicotipo", "porcentagem", "*"));
    // The session fields are filled from the stored settings here, so the three writes must come
    // first.
    carregarTaxaServico();
    EXPECT_EQ(SessaoGlobal.taxaServicoValor, 0.0);
    EXPECT_EQ(SessaoGlobal.taxaServicoCouvert, 12.5);
    EXPECT_EQ(SessaoGlobal.taxaServicoTipo, "porcentagem");
}
