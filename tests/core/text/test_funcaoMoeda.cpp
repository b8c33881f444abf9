#include "core/erros.h"
#include "core/text/formato/formatoEdicao.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/formato/funcaoExibicaoCampos.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/funcaoQuebraLinha.h"

#include <QLocale>

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

TEST(FormatoRegional, BrasileiroQualquerQueSejaOLocaleDaMaquina)
{
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(localeBR().decimalPoint(), u",");
    EXPECT_EQ(localeBR().groupSeparator(), u".");
    EXPECT_EQ(localeBR().toString(QDate(2024, 3, 1), QLocale::ShortFormat), u"01/03/2024");
    EXPECT_EQ(simboloMoeda(), u"R$");
    EXPECT_EQ(floatParaMoeda(1234.5), u"R$ 1234,50");
    QLocale::setDefault(antes);
}

TEST(FloatParaMoeda, Exemplos)
{
    struct Caso { double valor; const char* texto; };
    const Caso casos[] = {
        {1234.5, "R$ 1234,50"},
        {0, "R$ 0,00"},
        {-5, "R$ -5,00"},
        {1000000, "R$ 1000000,00"},
        {-1234567.891, "R$ -1234567,89"},
        // halves: the exact double decides; a true half goes away from zero
        {0.125, "R$ 0,13"},
        {-0.125, "R$ -0,13"},
        {2.675, "R$ 2,67"},
        {1.005, "R$ 1,00"},
        {0.005, "R$ 0,01"},
        // 15 significant digits first: noise below them does not reach the cents
        {0.1 + 0.2, "R$ 0,30"},
        {0.12499999999999999, "R$ 0,13"},
        {-0.001, "R$ 0,00"},
        {-0.0, "R$ 0,00"},
        {1e20, "R$ 100000000000000000000,00"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(floatParaMoeda(c.valor), QLatin1String(c.texto)) << c.valor;
}

// A label shows a dash (or the caller's text) where a value has no money text, never throws.
TEST(FloatParaMoeda, ParaExibirSemTexto)
{
    EXPECT_EQ(moedaParaExibir(12.5), u"R$ 12,50");
    EXPECT_EQ(moedaParaExibir(std::numeric_limits<double>::infinity()), u"-");
    EXPECT_EQ(moedaParaExibir(std::nan(""), QString()), u"");
}

TEST(MoedaParaFloat, LeDinheiroENumerosDigitados)
{
    struct Caso { const char* texto; double valor; };
    const Caso casos[] = {
        {"", 0},
        {"R$ 12.50", 12.5},
        {"12,50", 12.5},
        {"r$12.5", 12.5},
        {"  R$ 1234,50 ", 1234.5},
        {"R$ -5,00", -5},
        {"-0,125", -0.125},
        {"7", 7},
        // the symbol after the amount, a sign before it, a bare mark, no integer digits
        {"12,50 R$", 12.5},
        {"-R$5,00", -5},
        {"$12", 12},
        {"+5", 5},
        {",5", 0.5},
    };
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(moedaParaFloat(QString::fromUtf8(c.texto)), c.valor) << c.texto;
    // Every output of floatParaMoeda reads back.
    for (double v : {1234.5, -5.0, 0.13, 1e6})
        EXPECT_DOUBLE_EQ(moedaParaFloat(floatParaMoeda(v)), v);
}

// Every text a money display writes reads back as its value, grouped or not: the boxes show
// amounts with these and read what the user leaves in them with the one reading routine.
TEST(MoedaParaFloat, TextoDeCadaExibicaoEhLidoDeVolta)
{
    const std::pair<const char*, std::function<QString(double)>> exibicoes[] = {
        {"floatParaMoeda", [](double v) { return floatParaMoeda(v); }},
        {"textoMoedaRegional", [](double v) { return textoMoedaRegional(v); }},
        {"numeroMoedaRegional", [](double v) { return numeroMoedaRegional(v); }},
        {"textoDoValor", [](double v) { return textoDoValor(FormatoEdicao::Moeda, Mascara::Nenhuma, v); }},
        {"regional", [](double v) { return localeBR().toString(v, 'f', 2); }},
    };
    for (const double v : {0.01, 0.1, 1.0, 9.99, 999.99, 1000.0, 2400.0, 12345.67, 100000.0, 999999.99, -1234.5}) {
        for (const auto& [nome, exibir] : exibicoes) {
            const QString t = exibir(v);
            SCOPED_TRACE(std::string(nome) + " " + t.toStdString());
            EXPECT_DOUBLE_EQ(moedaParaFloat(t), v);
            ASSERT_TRUE(moedaDigitada(t).has_value());
            EXPECT_DOUBLE_EQ(*moedaDigitada(t), v);
            EXPECT_DOUBLE_EQ(valorDoTexto(FormatoEdicao::Moeda, Mascara::Nenhuma, t)->toDouble(), v);
        }
    }
    // With no comma, a point before exactly three digits groups thousands; any other single
    // point is the keypad's comma. A quantity keeps a single point as its decimal point.
    struct Caso
    {
        const char* texto;
        double moeda, quantidade;
    };
    const Caso casos[] = {
        {"2.500", 2500, 2.5},         {"2.400", 2400, 2.4},   {"R$ 2.500", 2500, 2.5},
        {"-2.500", -2500, -2.5},      {"1.234.567", 1234567, 1234567},
        {"2.50", 2.5, 2.5},           {"2.5", 2.5, 2.5},      {"0.500", 0.5, 0.5},
        {"12.5000", 12.5, 12.5},      {"2.500,00", 2500, 2500},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_DOUBLE_EQ(moedaParaFloat(c.texto), c.moeda);
        EXPECT_DOUBLE_EQ(valorDoTexto(FormatoEdicao::Moeda, Mascara::Nenhuma, c.texto)->toDouble(), c.moeda);
        EXPECT_DOUBLE_EQ(quantidadeParaFloat(c.texto), c.quantidade);
        EXPECT_DOUBLE_EQ(valorDoTexto(FormatoEdicao::Quantidade, Mascara::Nenhuma, c.texto)->toDouble(), c.quantidade);
    }
    EXPECT_FALSE(moedaDigitada("1e5").has_value());
    EXPECT_FALSE(quantidadeDigitada("1e5").has_value());
}

TEST(MoedaParaFloat, TextoQueNaoEhNumeroLevantaErro)
{
    for (const char* t : {"abc", "R$", "12,5,0", "nan", "inf", "1e999", "12 50",
                          // thousands grouped three by three, before the comma only
                          "1.23,4", "12.34,5", "1.2345,00", "1,234.56", "12,5.0", "1.234.5", ".1.234,00",
                          // a mark inside the amount does not join its digits
                          "12r50", "1R$2", "12R,5",
                          // no exponent: "1e5" is not an amount anyone types
                          "1e5", "1E5", "1,5e3", "2e-2"}) {
        try {
            const double v = moedaParaFloat(QString::fromLatin1(t));
            ADD_FAILURE() << "aceitou " << t << " como " << v;
        } catch (const ErroConversao& e) {
            EXPECT_TRUE(e.mensagem().contains(QLatin1String(t))) << e.what();
        }
    }
}

// What a person typed rounds on the digits typed: every amount of three decimals ending in a
// half goes up a cent, though for about half of them the nearest double lies below the half.
TEST(MoedaDigitada, MeioCentavoDigitadoSobeNosDigitos)
{
    int baixos = 0;
    for (int milesimos = 5; milesimos < 107500; milesimos += 10) {
        const QString t = QStringLiteral("%1,%2").arg(milesimos / 1000).arg(milesimos % 1000, 3, 10, QLatin1Char('0'));
        const qint64 esperado = (milesimos + 5) / 10;
        const std::optional<double> v = moedaDigitada(t), n = moedaDigitada(u'-' + t);
        ASSERT_TRUE(v && n) << t.toStdString();
        if (centavos(*v) != esperado || centavos(*n) != -esperado) ++baixos;
        // The box of a record window stores the same.
        if (milesimos % 1000 == 5)
            EXPECT_EQ(centavos(valorDoTexto(FormatoEdicao::Moeda, Mascara::Nenhuma, t)->toDouble()), esperado);
    }
    EXPECT_EQ(baixos, 0);
    struct Caso { const char* texto; double moeda, quantidade; };
    const Caso casos[] = {
        {"2,675", 2.68, 2.675},  {"1,005", 1.01, 1.005},   {"0,125", 0.13, 0.125},  {"2,674999", 2.67, 2.675},
        {"9,995", 10, 9.995},    {"99,9995", 100, 100},    {"1,0005", 1, 1.001},    {"-1,005", -1.01, -1.005},
        {"1.234,565", 1234.57, 1234.565}, {"2.500", 2500, 2.5}, {"1.500", 1500, 1.5}, {",005", 0.01, 0.005},
        {"12", 12, 12},          {"", 0, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        ASSERT_TRUE(moedaDigitada(c.texto) && quantidadeDigitada(c.texto));
        EXPECT_DOUBLE_EQ(*moedaDigitada(c.texto), c.moeda);
        EXPECT_DOUBLE_EQ(*quantidadeDigitada(c.texto), c.quantidade);
    }
    // A number as typed keeps its places (a unit price, a percentage).
    for (const auto& [t, v] : {std::pair{"1,125", 1.125}, {"33,333", 33.333}, {"2.500", 2500.0}}) {
        ASSERT_TRUE(numeroDigitado(t)) << t;
        EXPECT_DOUBLE_EQ(*numeroDigitado(t), v) << t;
    }
    EXPECT_FALSE(numeroDigitado("-0"));
    // A sign with nothing but zeros is a slip, also where the digits would round to zero.
    for (const char* t : {"-0", "-0,00", "-R$ 0,00"}) EXPECT_FALSE(moedaDigitada(t)) << t;
    EXPECT_TRUE(moedaDigitada("-0,001"));
}

// The regional currency text, as the pt-BR format prints it: the sign before the symbol and a
// blank (a no-break one) after it.
TEST(MoedaDigitada, FormaNegativaRegional)
{
    const QString semQuebra = QString(QChar(0x00A0));
    const struct { QString texto; double valor; } casos[] = {
        {QStringLiteral("-R$ 3,00"), -3},
        {QStringLiteral("-R$") + semQuebra + QStringLiteral("3,00"), -3},
        {QStringLiteral("-R$") + semQuebra + QStringLiteral("1.234,56"), -1234.56},
        {QStringLiteral("R$") + semQuebra + QStringLiteral("3,00"), 3},
        {QStringLiteral("- 3,00"), -3},
        {localeBR().toCurrencyString(-1234.5), -1234.5},
        {localeBR().toCurrencyString(2.5), 2.5},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        EXPECT_DOUBLE_EQ(moedaParaFloat(c.texto), c.valor);
        ASSERT_TRUE(moedaDigitada(c.texto));
        EXPECT_DOUBLE_EQ(*moedaDigitada(c.texto), c.valor);
    }
    for (const char* t : {"-R$ -3,00", "--3", "- R$ 3 ,00"}) EXPECT_FALSE(moedaDigitada(t)) << t;
}

// A browser's number field: the point is the decimal separator and never groups.
TEST(NumeroDeFormulario, PontoDecimalSemAgrupamento)
{
    const struct { const char* texto; int casas; std::optional<double> valor; } casos[] = {
        {"2.500", 2, 2.5},   {"2500", 2, 2500},  {"2.5", 2, 2.5},     {"2,50", 2, 2.5},   {" 50 ", 2, 50},
        {"2.675", 2, 2.68},  {"1.005", 2, 1.01}, {"1.0005", 3, 1.001}, {".5", 2, 0.5},    {"-3.1", 2, -3.1},
        {"", 2, std::nullopt}, {"1.234,56", 2, std::nullopt}, {"1.234.567", 2, std::nullopt},
        {"R$ 2", 2, std::nullopt}, {"1e3", 2, std::nullopt}, {"inf", 2, std::nullopt}, {"nan", 2, std::nullopt},
        {"2.5.0", 2, std::nullopt}, {"abc", 2, std::nullopt},
    };
    for (const auto& c : casos) EXPECT_EQ(numeroDeFormulario(c.texto, c.casas), c.valor) << c.texto;
}

TEST(FloatParaMoeda, ValorSemTextoDeDinheiroLevantaErro)
{
    constexpr double maior = std::numeric_limits<double>::max();
    // The largest double rounds past itself when cut to 15 digits.
    for (double v : {maior, -maior, std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()}) {
        try {
            const QString t = floatParaMoeda(v);
            ADD_FAILURE() << v << " escrito como " << t.toStdString();
        } catch (const ErroConversao& e) {
            EXPECT_TRUE(e.mensagem().endsWith(u"' is not a valid floating point value")) << e.what();
        }
    }
    try {
        floatParaMoeda(maior);
    } catch (const ErroConversao& e) {
        EXPECT_EQ(e.mensagem(), u"'1,79769313486232E308' is not a valid floating point value");
    }
    // The largest value whose cut still is a double prints, and reads back.
    const QString t = floatParaMoeda(1.79769313486231e308);
    EXPECT_TRUE(t.startsWith(u"R$ 17976931348623") && t.endsWith(u",00")) << t.toStdString();
    EXPECT_EQ(moedaParaFloat(t), 1.79769313486231e308);
}

TEST(FloatParaTextoSQL, PontoDecimalQuinzeDigitosSemZerosNoFim)
{
    struct Caso { double valor; const char* texto; };
    const Caso casos[] = {
        {1234.5, "1234.5"},
        {3, "3"},
        {10, "10"},
        {0.125, "0.125"},
        {-0.125, "-0.125"},
        {0, "0"},
        {0.1 + 0.2, "0.3"},
        {123456789012.345, "123456789012.345"},
        {999999999999999, "999999999999999"},
        {0.00001, "0.00001"},
        {0.000001, "1E-6"},
        {-0.0000025, "-2.5E-6"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {1.5e20, "1.5E20"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(floatParaTextoSQL(c.valor), QLatin1String(c.texto)) << c.valor;
}

TEST(FloatLimitarCasas, ArredondaOValorExatoComMetadeParaLongeDoZero)
{
    struct Caso { int casas; double valor; double esperado; };
    const Caso casos[] = {
        {2, 10.5, 10.5},
        {2, 0.125, 0.13},
        {2, -0.125, -0.13},
        {2, 2.675, 2.67},
        {2, 1.005, 1.0},
        {3, 1.23456, 1.235},
        {3, 0.0005, 0.001},
        {3, -2.0004999, -2.0},
        {0, 2.5, 3},
        {0, -2.5, -3},
        {0, 0.4999999999999999, 0},
        {9, 0.1234567895, 0.123456789},  // just below the half in binary
        {2, 1e300, 1e300},
        {2, 123456789.125, 123456789.13},
        {-1, 2.5, 3},  // below 0 counts as 0
    };
    for (const Caso& c : casos)
        EXPECT_EQ(floatLimitarCasas(c.casas, c.valor), c.esperado) << c.casas << " " << c.valor;
    EXPECT_TRUE(std::isnan(floatLimitarCasas(2, std::numeric_limits<double>::quiet_NaN())));
    EXPECT_FALSE(std::signbit(floatLimitarCasas(2, -0.001)));

    EXPECT_EQ(floatLimitarCasasTexto(3, 1.23456), u"1.235");
    EXPECT_EQ(floatLimitarCasasTexto(2, 10.5), u"10.5");
    EXPECT_EQ(arredondarDinheiro(0.125), 0.13);
    EXPECT_EQ(arredondarQuantidade(1.23456), 1.235);
    // What is stored compares equal to what is typed.
    EXPECT_EQ(arredondarDinheiro(0.1 + 0.2), moedaParaFloat(QStringLiteral("0,30")));
}

// Comparisons to the cent and to the thousandth go through the same rounding as storing.
TEST(ComparacaoMoeda, IgualdadeEZeroAoCentavoEAoMilesimo)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Caso { double a, b; bool igual; };
    const Caso dinheiro[] = {
        {0.1 + 0.2, 0.3, true},
        {0.125, 0.13, true},     // a true half goes up
        {0.124, 0.125, false},
        {2.675, 2.67, true},     // stored just below the half
        {-0.125, -0.13, true},
        {-0.125, 0.125, false},
        {-0.004, 0, true},
        {1e6 + 0.004, 1e6, true},
        {1e6 + 0.006, 1e6, false},
        {nan, nan, false},
    };
    for (const Caso& c : dinheiro) EXPECT_EQ(dinheiroIgual(c.a, c.b), c.igual) << c.a << " " << c.b;
    const Caso quantidade[] = {
        {0.1 * 3, 0.3, true},
        {0.0005, 0.001, true},
        {1.2344, 1.2346, false},
        {2.0004, 2, true},
        {-0.0004, 0, true},
    };
    for (const Caso& c : quantidade) EXPECT_EQ(quantidadeIgual(c.a, c.b), c.igual) << c.a << " " << c.b;

    struct Zero { double valor; bool dinheiro, quantidade; };
    const Zero zeros[] = {
        {0, true, true}, {-0.0, true, true}, {0.004, true, false}, {-0.004, true, false},
        {0.005, false, false}, {0.0004, true, true}, {0.0005, true, false}, {nan, false, false},
    };
    for (const Zero& z : zeros) {
        EXPECT_EQ(dinheiroZero(z.valor), z.dinheiro) << z.valor;
        EXPECT_EQ(quantidadeZero(z.valor), z.quantidade) << z.valor;
    }

    // Ten rounded dimes make one real, though their raw sum is not 1.0.
    double soma = 0;
    for (int i = 0; i < 10; ++i) soma += arredondarDinheiro(0.1);
    EXPECT_NE(soma, 1.0);
    EXPECT_TRUE(dinheiroIgual(soma, 1.0));
    // Three rounded thirds of R$ 10,00 are R$ 9,99: a sum of rounded values is not forced
    // to meet the unrounded total.
    const double terco = arredondarDinheiro(10.0 / 3);
    EXPECT_TRUE(dinheiroIgual(terco * 3, 9.99));
    EXPECT_FALSE(dinheiroIgual(terco * 3, 10));
}

// What counts as paid: short of the total by at most the tolerance, to the cent, whatever
// noise the subtraction left; and amounts in whole cents, rounded first.
TEST(ToleranciaQuitacao, DentroAteOCentavoDaToleranciaECentavosArredondados)
{
    struct Caso { double diferenca, tolerancia; bool dentro; };
    const Caso casos[] = {
        {0, kToleranciaQuitacaoBalcao, true},
        {-5, kToleranciaQuitacaoBalcao, true},           // paid more than the total
        {0.10, kToleranciaQuitacaoBalcao, true},
        {10.30 - 10.20, kToleranciaQuitacaoBalcao, true}, // 0.1000000000000014
        {0.104, kToleranciaQuitacaoBalcao, true},        // the same cent
        {0.11, kToleranciaQuitacaoBalcao, false},
        {0.05, kToleranciaQuitacaoDocumento, true},
        {0.06, kToleranciaQuitacaoDocumento, false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(dentroDaTolerancia(c.diferenca, c.tolerancia), c.dentro) << c.diferenca << " " << c.tolerancia;

    EXPECT_EQ(centavos(12.5), 1250);
    EXPECT_EQ(centavos(0.125), 13);   // a true half goes up
    EXPECT_EQ(centavos(2.675), 267);  // stored just below the half
    EXPECT_EQ(centavos(-0.125), -13);
    EXPECT_EQ(centavos(0.1 + 0.2), 30);
}

TEST(QuebrarLinha, CorteFixoPorModo)
{
    struct Caso { int largura; const char* texto; int modo; const char* esperado; };
    const Caso casos[] = {
        {4, "abcdefghij", 0, "abcd\r\nefgh\r\nij"},
        {4, "abcdefghij", 1, "\r\nefgh\r\nij"},
        {4, "abcdefghij", 2, "abcd"},
        {4, "abcdefgh", 0, "abcd\r\nefgh"},
        {4, "abc", 0, "abc"},
        {4, "abc", 1, ""},
        {4, "", 0, ""},
        {4, "ab cd ef", 0, "ab c\r\nd ef"},
        {0, "abc", 0, "a\r\nb\r\nc"},
        {-3, "ab", 2, "a"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(quebrarLinha(c.largura, QString::fromLatin1(c.texto), c.modo), QLatin1String(c.esperado))
            << c.largura << " '" << c.texto << "' " << c.modo;
    // An accented letter counts as one column.
    EXPECT_EQ(quebrarLinha(3, QStringLiteral("AÇÃOPÃO")), u"AÇÃ\r\nOPÃ\r\nO");
}

TEST(QuebrarLinhasLista, CadaBlocoSeguidoDeCrLf)
{
    EXPECT_EQ(quebrarLinhasLista(4, {}), QString());
    EXPECT_EQ(quebrarLinhasLista(4, {QStringLiteral("abcdef"), QString(), QStringLiteral("xy")}),
              u"abcd\r\nef\r\n\r\nxy\r\n");
}

TEST(Layout, CompletarCentralizarRepetir)
{
    EXPECT_EQ(completarEspacos(5, QStringLiteral("ab"), true), u"ab   ");
    EXPECT_EQ(completarEspacos(5, QStringLiteral("ab"), false), u"   ab");
    EXPECT_EQ(completarEspacos(2, QStringLiteral("abc"), true), u"abc");
    EXPECT_EQ(completarEspacos(2, QStringLiteral("abc"), false), u"abc");
    EXPECT_EQ(completarEspacos(3, QStringLiteral("abc"), false), u"abc");
    EXPECT_EQ(completarEspacos(-1, QString(), true), QString());
    EXPECT_EQ(completarEspacos(4, QStringLiteral("Ção"), false), u" Ção");

    EXPECT_EQ(centralizarTexto(10, QStringLiteral("abcd"), QStringLiteral("-")), u"---abcd---");
    EXPECT_EQ(centralizarTexto(10, QStringLiteral("abc"), QStringLiteral(" ")), u"   abc   ");
    EXPECT_EQ(centralizarTexto(3, QStringLiteral("abcd"), QStringLiteral("-")), u"abcd");
    EXPECT_EQ(centralizarTexto(4, QStringLiteral("abcd"), QStringLiteral("-")), u"abcd");
    EXPECT_EQ(centralizarTexto(8, QStringLiteral("ab"), QStringLiteral("*-")), u"*-*-*-ab*-*-*-");

    EXPECT_EQ(repetirTexto(32, QStringLiteral("-")), QString(32, u'-'));
    EXPECT_EQ(repetirTexto(3, QStringLiteral("ab")), u"ababab");
    EXPECT_EQ(repetirTexto(0, QStringLiteral("-")), QString());
    EXPECT_EQ(repetirTexto(-2, QStringLiteral("-")), QString());
}
