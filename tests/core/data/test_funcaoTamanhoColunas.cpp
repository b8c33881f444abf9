#include "schema/tabelas/tabelasSchema.h"
#include "core/data/funcaoTamanhoColunas.h"

#include <QDate>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

// A value bound for a number column fits once rounded to the column's places, or is refused
// with a message naming the field: past the range, not finite, or a text that is no number.
TEST(FaixaColunas, ValorCabeNaColunaOuEhRecusado)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    enum Resultado { Cabe, Fora, Invalido };
    const struct
    {
        const char* tipo;
        QVariant valor;
        Resultado esperado;
    } casos[] = {
        {"decimal(15,2)", 9999999999999.99, Cabe},
        {"decimal(15,2)", -9999999999999.99, Cabe},
        {"decimal(15,2)", 9999999999999.996, Fora}, // rounds up to 10^13
        {"decimal(15,2)", 1e13, Fora},
        {"decimal(15,2)", 1e17, Fora},
        {"decimal(15,2)", -1e17, Fora},
        {"decimal(15,2) DEFAULT 0", 12.5, Cabe},
        {"decimal(15,2)", nan, Invalido},
        {"decimal(15,2)", inf, Invalido},
        {"decimal(15,2)", -inf, Invalido},
        {"decimal(15,2)", QString("12345678901234567890123456"), Fora},
        {"decimal(15,2)", QString("12.5"), Cabe},
        {"decimal(15,2)", QString("abc"), Invalido},
        {"decimal(15,2)", QString("12,50"), Invalido},
        {"decimal(15,2)", QString(""), Invalido},
        {"decimal(15,2)", qlonglong(10000000000000), Fora},
        {"decimal(15,3)", 999999999999.999, Cabe},
        {"decimal(15,3)", 1e16, Fora},
        {"decimal(9,6)", 999.999999, Cabe},
        {"decimal(9,6)", 1000.0, Fora},
        {"integer", 2147483647, Cabe},
        {"integer DEFAULT 0", 2147483648.0, Fora},
        {"integer", -2147483649.0, Fora},
        {"integer", nan, Invalido},
        {"smallint", 40000, Fora},
        {"bigint", 1e18, Cabe},
        {"decimal(15,2)", QVariant(), Cabe},
        {"decimal(15,2)", QVariant(QMetaType::fromType<double>()), Cabe},
        // other types are not numbers to check
        {"varchar(10)", QString("abc"), Cabe},
        {"timestamp", 1e300, Cabe},
    };
    for (const auto& c : casos) {
        const QString p = problemaValorTipo(c.tipo, c.valor, "Preço");
        SCOPED_TRACE(std::string(c.tipo) + " " + c.valor.toString().toStdString() + ": " + p.toStdString());
        switch (c.esperado) {
        case Cabe: EXPECT_TRUE(p.isEmpty()); break;
        case Fora: EXPECT_TRUE(p.contains(u"fora do limite") && p.contains(u"\"Preço\"")); break;
        case Invalido: EXPECT_TRUE(p.contains(u"não é um número válido") && p.contains(u"\"Preço\"")); break;
        }
    }
    EXPECT_TRUE(problemaValorTipo("decimal(15,2)", 1e17, "Valor").contains(u"9.999.999.999.999,99"));
}

// The row check finds the column's type through the lookup given at start-up (or the one
// passed), names the column, and passes columns it does not know.
TEST(FaixaColunas, LinhaPelaFonteDeTipos)
{
    const FonteTiposColunas tipos = [](const QString& t, const QString& c) {
        return t == "itens" && c == "preco" ? QStringLiteral("decimal(15,2)") : QString();
    };
    EXPECT_TRUE(problemaValoresLinha("itens", {{"preco", 10.0}, {"outra", 1e300}}, tipos).isEmpty());
    EXPECT_TRUE(problemaValoresLinha("itens", {{"preco", 1e17}}, tipos).contains(u"\"preco\""));
    definirFonteTiposColunas({});
    EXPECT_TRUE(problemaValoresLinha("itens", {{"preco", 1e17}}).isEmpty());
    definirFonteTiposColunas(tipos);
    EXPECT_FALSE(problemaValorColuna("itens", "preco", 1e17).isEmpty());
    registrarTamanhoColunasSchema(); // the schema's lookups back for the tests that follow
}

TEST(FaixaColunas, DatasDeLancamento)
{
    for (const QDate& d : {QDate(1900, 1, 1), QDate(2026, 12, 17), QDate(2100, 12, 31)}) EXPECT_TRUE(dataNaFaixa(d));
    for (const QDate& d : {QDate(1899, 12, 31), QDate(2101, 1, 1), QDate(26, 12, 17), QDate(20261, 1, 1), QDate()})
        EXPECT_FALSE(dataNaFaixa(d)) << d.toString().toStdString();
}
