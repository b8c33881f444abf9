// The window of the waiters' pages server: its start, the start and stop button, the report
// and the keys.
#include "../velmoraFixture.h"
#include "servers/velmora/paginaMovel.h"
#include "servers/velmora/windows/uStatusMovel.h"
#include "support/portaLivre.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {
QPushButton* botao(QWidget& w, const QString& texto)
{
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == texto) return b;
    return nullptr;
}
}

class StatusMovel : public VelmoraFixture
{
protected:
    void SetUp() override
    {
        VelmoraFixture::SetUp();
        if (HasFatalFailure()) return;
        velmora.reset(); // the window starts its own
        gravarINIString("formStatusServidor", "portaservidor", QString::number(portaLivre()), kArquivoConfigLocal);
    }
};

TEST_F(StatusMovel, StartsStopsAndShowsTheReportOnDemand)
{
    TformStatusMovel janela(false);
    janela.show();
    QString endereco;
    QObject::connect(&janela, &TformStatusMovel::servicoIniciado, [&](const QString& e) { endereco = e; });
    janela.iniciarServico();
    ASSERT_TRUE(janela.servidor().ativo());
    EXPECT_TRUE(endereco.endsWith(":" + QString::number(janela.servidor().porta()))) << endereco.toStdString();
    ASSERT_NE(botao(janela, "Parar Servidor"), nullptr);

    // The requests' lines wait until the report is double-clicked.
    registrarLogUsuario("linha de um pedido");
    EXPECT_FALSE(janela.relatorio().contains("linha de um pedido"));
    auto* memo = janela.findChild<QPlainTextEdit*>();
    ASSERT_NE(memo, nullptr);
    QTest::mouseDClick(memo->viewport(), Qt::LeftButton);
    EXPECT_TRUE(janela.relatorio().contains("linha de um pedido"));
    EXPECT_TRUE(janela.relatorio().contains("Servidor Iniciado."));

    // The address's QR code, drawn here, shows while the server runs.
    auto* qr = janela.findChild<QLabel*>("Image1");
    ASSERT_NE(qr, nullptr);
    EXPECT_TRUE(qr->isVisible());
    EXPECT_FALSE(qr->pixmap().isNull());
    // The autostart box writes the user's entry and removes it.
    auto* autostart = janela.findChild<QCheckBox*>("checkInicioAutomatico");
    ASSERT_NE(autostart, nullptr);
    const QString entrada = qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart/Velmora do Quorvel.desktop";
    autostart->click();
    EXPECT_TRUE(QFile::exists(entrada));
    autostart->click();
    EXPECT_FALSE(QFile::exists(entrada));

    botao(janela, "Parar Servidor")->click();
    EXPECT_FALSE(janela.servidor().ativo());
    EXPECT_FALSE(qr->isVisible());
    ASSERT_NE(botao(janela, "Iniciar Servidor"), nullptr);
    botao(janela, "Iniciar Servidor")->click();
    EXPECT_TRUE(janela.servidor().ativo());

    // Esc and closing only hide it: the server goes on.
    QTest::keyClick(&janela, Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
    janela.mostrarJanela();
    EXPECT_TRUE(janela.isVisible());
    janela.close();
    EXPECT_FALSE(janela.isVisible());
    EXPECT_TRUE(janela.servidor().ativo());
}

TEST_F(StatusMovel, WithoutACompanyTheReportSaysSoAndNothingListens)
{
    gravarINIString("Quorvel", "empresaselecionadaid", "", kArquivoConfigLocal);
    TformStatusMovel janela(false);
    janela.iniciarServico();
    EXPECT_FALSE(janela.servidor().ativo());
    EXPECT_TRUE(janela.relatorio().contains("AVISO: Nenhuma empresa padrão selecionada, entre no Quorvel."));
}
