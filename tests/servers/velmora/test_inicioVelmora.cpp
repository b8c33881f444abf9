// The start of the waiters' pages server: the company it needs, the port setting, a page file
// that is missing.
#include "platform/pastaPrograma.h"
#include "velmoraFixture.h"

#include <QFile>

using InicioVelmora = VelmoraFixture;

TEST_F(InicioVelmora, PortSetting)
{
    EXPECT_EQ(lerPortaVelmora(), kPortaVelmoraPadrao);
    QString erro;
    EXPECT_TRUE(gravarPortaVelmora(" 9091 ", &erro));
    EXPECT_EQ(lerPortaVelmora(), 9091);
    EXPECT_TRUE(gravarPortaVelmora("  ", &erro)); // an emptied box stores the default
    // The fallback here is empty, so a key that was never written would fail the comparison; 8081
    // has to be in the file itself.
    EXPECT_EQ(lerINIString("formStatusServidor", "portaservidor", kArquivoConfigLocal, ""), "8081");
    // 65536 is one past the highest TCP port, and "80a" must be refused whole, not read as 80.
    for (const char* ruim : {"abc", "0", "65536", "80a"}) EXPECT_FALSE(gravarPortaVelmora(ruim, &erro)) << ruim;
    // Written straight to the INI because gravarPortaVelmora refuses such text; reading it yields
    // the default port and a warning quoting the bad value.
    gravarINIString("formStatusServidor", "portaservidor", "oitenta", kArquivoConfigLocal);
    QString aviso;
    EXPECT_EQ(lerPortaVelmora(&aviso), kPortaVelmoraPadrao);
    EXPECT_TRUE(aviso.contains("\"oitenta\""));
}

TEST_F(InicioVelmora, NothingStartsWithoutASelectedCompany)
{
    gravarINIString("Quorvel", "empresaselecionadaid", "", kArquivoConfigLocal);
    ServidorVelmora v;
    QString erro;
    EXPECT_FALSE(v.iniciar(&erro, "127.0.0.1", 0));
    EXPECT_EQ(erro, "AVISO: Nenhuma empresa padrão selecionada, entre no Quorvel.");
    EXPECT_FALSE(v.ativo());
}

TEST_F(InicioVelmora, AMissingPageFileIsToldAndTheServerStillListens)
{
    velmora.reset();
    ASSERT_TRUE(QFile::remove(caminhoPrograma("movel/movel.js")));
    ServidorVelmora v;
    QString erro;
    // Port 0 lets the system pick a free one, which porta() reports below. The missing file lands
    // in avisos() and does not make iniciar fail.
    ASSERT_TRUE(v.iniciar(&erro, "127.0.0.1", 0)) << erro.toStdString();
    EXPECT_TRUE(v.ativo());
    EXPECT_TRUE(v.avisos().join('\n').contains("Arquivo das páginas não encontrado: movel/movel.js")) << v.avisos().join('\n').toStdString();
    Telefone t(v.porta());
    EXPECT_TRUE(contem(t.corpo("/"), "<h1>Comandas Móvel</h1>"));
}
