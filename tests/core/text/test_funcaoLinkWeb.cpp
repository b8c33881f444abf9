/*
 * Runs a table of typed texts through urlWeb and compares each resulting QUrl with the row's
 * expected text, or requires an invalid QUrl where the row expects a refusal.
 */
#include "core/text/codigos/funcaoLinkWeb.h"

#include <gtest/gtest.h>

// Web addresses pass (a bare host reads as http); files, programs and other schemes never do.
TEST(LinkWeb, SoEnderecosDaInternet)
{
    const struct
    {
        const char* texto;
        const char* url; // empty: refused
    } casos[] = {
        {"https://maps.google.com/?q=-23.5,-46.6", "https://maps.google.com/?q=-23.5,-46.6"},
        {"  http://exemplo.com.br/mapa  ", "http://exemplo.com.br/mapa"},
        {"HTTPS://EXEMPLO.COM", "https://exemplo.com"},
        {"www.exemplo.com.br/mapa", "http://www.exemplo.com.br/mapa"},
        {"", ""},
        {"   ", ""},
        {"file:///etc/passwd", ""},
        {"/bin/sh", ""},
        {"/usr/bin/xterm -e rm -rf ~", ""},
        {"C:\\Windows\\System32\\calc.exe", ""},
        {"\\\\servidor\\pasta\\programa.exe", ""},
        {"javascript:alert(1)", ""},
        {"mailto:dono@loja.com", ""},
        {"ftp://exemplo.com/arquivo", ""},
        {"smb://servidor/pasta", ""},
        {"http://", ""},
        {"https:///caminho", ""},
        {"~/.bashrc", ""},
        {"./script.sh", ""},
    };
    for (const auto& c : casos) {
        const QUrl u = urlWeb(QString::fromUtf8(c.texto));
        if (*c.url) {
            // A failed ASSERT returns from the test, so the rows after it go unchecked; the EXPECT
            // checks let the loop go on.
            ASSERT_TRUE(u.isValid()) << c.texto;
            EXPECT_EQ(u.toString(), QString::fromUtf8(c.url)) << c.texto;
        } else {
            EXPECT_FALSE(u.isValid()) << c.texto << " -> " << u.toString().toStdString();
        }
    }
}
