#include "core/text/funcaoQuebraLinha.h"

#include <gtest/gtest.h>

// Receipts wrap at blanks: a word, a postal code or an amount never splits unless it alone is
// wider than the line.
TEST(QuebrarLinhaPalavras, QuebraNosBrancos)
{
    struct Caso
    {
        int largura;
        QString texto, esperado;
    };
    const QString nbsp(QChar(0x00A0));
    const QList<Caso> casos = {
        {10, "abc def", "abc def"},
        {10, "Bairro: Jardins - CEP: 04000-000", "Bairro:\r\nJardins -\r\nCEP:\r\n04000-000"},
        {7, "abc defgh", "abc\r\ndefgh"},
        {7, "abcdefghijk", "abcdefg\r\nhijk"},
        {7, "ab  cd   efghijklm", "ab  cd\r\nefghijk\r\nlm"},
        {8, " + BACON EXTRA", " + BACON\r\nEXTRA"},
        {8, "        x", "        \r\nx"},
        {11, "Pago: R$" + nbsp + "1.234,56", "Pago:\r\nR$ 1.234,56"},
        {12, "linha um\r\ndois tres quatro", "linha um\r\ndois tres\r\nquatro"},
        {0, "ab", "a\r\nb"},
        {5, "", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(quebrarLinhaPalavras(c.largura, c.texto).toStdString(), c.esperado.toStdString())
            << c.largura << " '" << c.texto.toStdString() << "'";
    EXPECT_EQ(semQuebra("R$ 1,00"), "R$" + nbsp + "1,00");
}
