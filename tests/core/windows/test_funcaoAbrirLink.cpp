#include "core/windows/funcaoAbrirLink.h"
#include "support/fixtures.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

namespace {
// Stands in for the desktop's handlers: records what would have been opened.
class Abertos : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void abrir(const QUrl& url) { urls << url; }
};

class AbrirLink : public PastaTesteFixture
{
protected:
    void SetUp() override
    {
        PastaTesteFixture::SetUp();
        for (const char* esquema : {"http", "https", "file", "ftp", "mailto"})
            QDesktopServices::setUrlHandler(esquema, &abertos, "abrir");
    }
    void TearDown() override
    {
        for (const char* esquema : {"http", "https", "file", "ftp", "mailto"}) QDesktopServices::unsetUrlHandler(esquema);
        PastaTesteFixture::TearDown();
    }
    Abertos abertos;
};
}

TEST_F(AbrirLink, AbreSoEnderecoWeb)
{
    EXPECT_TRUE(abrirLinkWeb(" https://maps.google.com/?q=1 "));
    ASSERT_EQ(abertos.urls.size(), 1);
    EXPECT_EQ(abertos.urls[0], QUrl("https://maps.google.com/?q=1"));

    using Tipo = MensagensRoteirizadas::Tipo;
    for (const char* texto : {"file:///etc/passwd", "/bin/sh", "mailto:a@b.com"}) {
        msgs->esperar(Tipo::Avisar, "não é um endereço da internet");
        EXPECT_FALSE(abrirLinkWeb(texto)) << texto;
    }
    msgs->esperar(Tipo::Avisar, "Nenhum link informado");
    EXPECT_FALSE(abrirLinkWeb("  "));
    EXPECT_EQ(abertos.urls.size(), 1);
}

#include "test_funcaoAbrirLink.moc"
