#include "core/text/funcaoContemTexto.h"

#include <QRandomGenerator>
#include <QString>

#include <gtest/gtest.h>

TEST(ContemTexto, Exemplos)
{
    const struct
    {
        const char16_t* texto;
        const char16_t* trecho;
        bool contem;
    } casos[] = {
        {u"", u"", true},
        {u"abc", u"", true},
        {u"", u"a", false},
        {u"ab", u"abc", false},
        {u"padaria pao quente", u"pao q", true},
        {u"padaria pao quente", u"pao  q", false},
        {u"padaria pao quente", u"quente", true},   // at the very end
        {u"padaria pao quente", u"padaria", true},  // at the very start
        {u"padaria pao quente", u"quentes", false},
        {u"aaaaaaaaaaaaaaaaaaab", u"aab", true},    // the first and last letters everywhere
        {u"aaaaaaaaaaaaaaaaaaaa", u"aab", false},
        {u"abcdefghijklmnopqrstuvwxyz", u"pq", true}, // across two blocks of eight
        {u"pão", u"ao", false},                    // not folded here
        {u"cafe \U0001F600 com", u"\U0001F600 c", true},
        {u"cafe \U0001F600 com", u"\xD83D", true}, // half of a pair is still a code unit
        {u"nome\x1F" u"descricao", u"e\x1F" u"d", true},
    };
    for (const auto& c : casos) {
        const QString texto = QString::fromUtf16(c.texto);
        const QString trecho = QString::fromUtf16(c.trecho);
        EXPECT_EQ(contemTexto(texto, trecho), c.contem) << texto.toStdString() << " / " << trecho.toStdString();
    }
}

// Against the library's own search, over every length around the vector width and places at
// the edges: a small alphabet makes near misses common.
TEST(ContemTexto, IgualAoContainsDaBiblioteca)
{
    QRandomGenerator gerador(20241218);
    const QString letras = QStringLiteral("abã");
    auto sortear = [&](int tamanho) {
        QString s;
        for (int i = 0; i < tamanho; ++i) s += letras[static_cast<int>(gerador.bounded(letras.size()))];
        return s;
    };
    for (int n = 0; n <= 40; ++n)
        for (int k = 1; k <= 6; ++k)
            for (int vez = 0; vez < 30; ++vez) {
                const QString texto = sortear(n);
                const QString trecho = sortear(k);
                ASSERT_EQ(contemTexto(texto, trecho), QStringView(texto).contains(trecho))
                    << texto.toStdString() << " / " << trecho.toStdString();
                // A view into a longer text must not be read past its end.
                const QString maior = texto + trecho;
                ASSERT_EQ(contemTexto(QStringView(maior).left(n), trecho), QStringView(texto).contains(trecho));
            }
}
