/*
 * Checks the wording of amounts in Portuguese, from zero through cents, thousands and millions up
 * to the largest amount accepted. One test walks a table of amounts and texts, the other takes the
 * upper limit and a negative amount.
 */
#include "finance/documentos/funcaoMoedaExtenso.h"

#include <gtest/gtest.h>

TEST(MoedaExtenso, ValoresDeUmCentavoAteQuaseUmBilhao)
{
    // The table covers the joining rules. "e" comes before a last group that is below 100 or an
    // exact hundred (1001, 1500) but not before 234 in 1234; "de" comes before "reais" only when
    // nothing follows the millions (1000000, not 1000001). In the last row 2.675 gives 67 cents
    // because the nearest double lies just below it, while 0.125 is exact and rounds up to 13.
    const std::pair<double, const char*> casos[] = {
        {0, "zero"},
        {0.01, "um centavo"},
        {0.5, "cinquenta centavos"},
        {0.25, "vinte e cinco centavos"},
        {1, "um real"},
        {1.05, "um real e cinco centavos"},
        {2, "dois reais"},
        {2.5, "dois reais e cinquenta centavos"},
        {15.99, "quinze reais e noventa e nove centavos"},
        {100, "cem reais"},
        {101, "cento e um reais"},
        {110, "cento e dez reais"},
        {345, "trezentos e quarenta e cinco reais"},
        {999, "novecentos e noventa e nove reais"},
        {1000, "mil reais"},
        {1001, "mil e um reais"},
        {1100, "mil e cem reais"},
        {1200.5, "mil e duzentos reais e cinquenta centavos"},
        {1234, "mil duzentos e trinta e quatro reais"},
        {1500, "mil e quinhentos reais"},
        {2000, "dois mil reais"},
        {10050, "dez mil e cinquenta reais"},
        {21000, "vinte e um mil reais"},
        {100000, "cem mil reais"},
        {101000, "cento e um mil reais"},
        {999999.99, "novecentos e noventa e nove mil novecentos e noventa e nove reais e noventa e nove centavos"},
        {1000000, "um milhão de reais"},
        {1000000.5, "um milhão de reais e cinquenta centavos"},
        {1000001, "um milhão e um reais"},
        {1001000, "um milhão e mil reais"},
        {1234567, "um milhão, duzentos e trinta e quatro mil quinhentos e sessenta e sete reais"},
        {2500000, "dois milhões e quinhentos mil reais"},
        {10000000, "dez milhões de reais"},
        {999999999.99, "novecentos e noventa e nove milhões, novecentos e noventa e nove mil novecentos e noventa e "
                       "nove reais e noventa e nove centavos"},
        {1000000000, "um bilhão de reais"},
        // Cents by the money rounding: halves away from zero on the exact value.
        {0.125, "treze centavos"},
        {2.675, "dois reais e sessenta e sete centavos"},
    };
    for (const auto& [valor, esperado] : casos) {
        // Names the amount in a failure message, since the loop checks them all on one line.
        SCOPED_TRACE(valor);
        EXPECT_EQ(funcaoMoedaExtenso(valor).toStdString(), esperado);
    }
}

TEST(MoedaExtenso, ForaDaFaixa)
{
    EXPECT_EQ(funcaoMoedaExtenso(999999999999999.0).toStdString(),
              "novecentos e noventa e nove trilhões, novecentos e noventa e nove bilhões, novecentos e noventa e nove "
              "milhões, novecentos e noventa e nove mil novecentos e noventa e nove reais");
    // From 10^15 on, the function returns an error text in place of the words.
    EXPECT_EQ(funcaoMoedaExtenso(1000000000000000.0).toStdString(), "Erro: valor superior a 999 trilhões.");
    EXPECT_EQ(funcaoMoedaExtenso(-3).toStdString(), "menos três reais");
}
