/*
 * Checks that abrirLinkWeb passes on a web address without its surrounding spaces, and answers
 * local paths, a mail address and blank text with a warning and false.
 */
#include "core/windows/comandos/abrirLink.h"
#include "support/fixtures.h"
#include "support/urlsAbertas.h"

#include <QUrl>

namespace {
class AbrirLink : public PastaTesteFixture
{
protected:
    // Non-web schemes are listed too, so a refused link that opened anyway would raise the final
    // count above 1.
    UrlsAbertas abertos{{"http", "https", "file", "ftp", "mailto"}};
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
