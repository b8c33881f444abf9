#include "core/reports/funcaoGerarGrafico.h"
#include "core/windows/relatorios/uGraficosGerar.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"

#include <QDesktopServices>
#include <QFile>
#include <QJsonArray>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>

namespace {
// Stands in for the system's browser: records the pages it was given.
class Navegador : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void abrir(const QUrl& url) { urls << url; }
};

class GraficosGerar : public PastaTesteFixture
{
protected:
    void SetUp() override
    {
        PastaTesteFixture::SetUp();
        QDesktopServices::setUrlHandler("file", &navegador, "abrir");
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler("file");
        PastaTesteFixture::TearDown();
    }
    Navegador navegador;
};
}

// The chooser starts at the type remembered for its summary, writes the page of the chosen
// type, hands it to the browser, closes and remembers the choice.
TEST_F(GraficosGerar, GeraAbreELembraOTipo)
{
    ASSERT_TRUE(gravarIndiceGrafico("caixa", 2));
    TformGraficosGerar g;
    g.idgrafico = "caixa";
    g.data = QJsonObject{{"labels", QJsonArray{"DINHEIRO"}},
                         {"datasets", QJsonArray{QJsonObject{{"label", "Crédito"}, {"data", QJsonArray{10.5}}}}}};
    ativarJanela(&g);
    EXPECT_EQ(g.windowTitle(), ".:: Escolha do tipo de Gráfico ::.");
    ASSERT_EQ(g.listaTipos->count(), 8);
    EXPECT_EQ(g.listaTipos->currentItem()->text(), "Pizza");
    g.listaTipos->setCurrentRow(3);
    g.btnGerar->click();

    EXPECT_FALSE(g.isVisible());
    ASSERT_EQ(navegador.urls.size(), 1);
    EXPECT_EQ(navegador.urls[0].toLocalFile(), caminho(kPaginaGrafico));
    QFile f(caminho(kPaginaGrafico));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString pagina = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(pagina.contains("id=\"tipoGrafico\">\"line\"</script>")) << pagina.toStdString();
    EXPECT_TRUE(pagina.contains("\"DINHEIRO\""));
    EXPECT_EQ(lerIndiceGrafico("caixa"), 3);

    // Another summary starts at "Barra"; closing without a chart opens nothing.
    TformGraficosGerar outro;
    outro.idgrafico = "outro";
    ativarJanela(&outro);
    EXPECT_EQ(outro.listaTipos->currentItem()->text(), "Barra");
    outro.reject();
    EXPECT_EQ(navegador.urls.size(), 1);
}

#include "test_uGraficosGerar.moc"
