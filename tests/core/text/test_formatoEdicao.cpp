#include "schema/tabelas/tabelasSchema.h"
#include "core/text/formato/formatoEdicao.h"
#include "core/data/funcaoTamanhoColunas.h"

#include <QDate>
#include <gtest/gtest.h>

// Masks fill as far as there are digits, drop what is not a digit and what is beyond the mask
// (a CNPJ keeps its letters, in capitals); CPF or CNPJ switches at the 12th character or the
// first letter, the phone at the 11th digit.
TEST(FormatoEdicao, MascarasBrasileiras)
{
    const struct
    {
        Mascara mascara;
        const char* entrada;
        const char* esperado;
    } casos[] = {
        {Mascara::CPF, "12345678901", "123.456.789-01"},
        {Mascara::CPF, "1234", "123.4"},
        {Mascara::CPF, "123.456.789-0199", "123.456.789-01"},
        {Mascara::CNPJ, "11222333000144", "11.222.333/0001-44"},
        {Mascara::CPFouCNPJ, "12345678901", "123.456.789-01"},
        {Mascara::CPFouCNPJ, "112223330001", "11.222.333/0001"},
        {Mascara::CPFouCNPJ, "12abc34501de35", "12.ABC.345/01DE-35"},
        {Mascara::CPFouCNPJ, "12A", "12.A"},
        {Mascara::CNPJ, "12.ABC.345/01DE-35", "12.ABC.345/01DE-35"},
        {Mascara::CPF, "5299822472A", "529.982.247-2"},
        {Mascara::CEP, "12.345-678", "12345-678"},
        {Mascara::CEP, "a1b2", "12"},
        {Mascara::Telefone, "1133334444", "(11) 3333-4444"},
        {Mascara::Telefone, "11987654321", "(11) 98765-4321"},
        {Mascara::Telefone, "", ""},
        {Mascara::Nenhuma, "a.b", "a.b"},
    };
    for (const auto& c : casos) EXPECT_EQ(aplicarMascara(c.mascara, c.entrada), c.esperado) << c.entrada;
    // Masked fields store the digits.
    EXPECT_EQ(valorDoTexto(FormatoEdicao::Texto, Mascara::CEP, "12345-678")->toString(), "12345678");
    EXPECT_EQ(valorDoTexto(FormatoEdicao::Texto, Mascara::CPFouCNPJ, "12.abc.345/01de-35")->toString(), "12ABC34501DE35");
    EXPECT_EQ(textoDoValor(FormatoEdicao::Texto, Mascara::CPFouCNPJ, "12ABC34501DE35"), "12.ABC.345/01DE-35");
}

// Stored values in the fields and typed texts back: money and quantities rounded once to their
// places with the regional comma, empty numbers 0, a text that is no number refused.
TEST(FormatoEdicao, TextosEValores)
{
    EXPECT_EQ(textoDoValor(FormatoEdicao::Moeda, Mascara::Nenhuma, 1234.5), "1234,50");
    EXPECT_EQ(textoDoValor(FormatoEdicao::Quantidade, Mascara::Nenhuma, 2.0), "2,000");
    EXPECT_EQ(textoDoValor(FormatoEdicao::Inteiro, Mascara::Nenhuma, 7), "7");
    EXPECT_EQ(textoDoValor(FormatoEdicao::Moeda, Mascara::Nenhuma, QVariant()), "");
    EXPECT_EQ(textoDoValor(FormatoEdicao::Data, Mascara::Nenhuma, QDate(2026, 3, 9)), "09/03/2026");
    EXPECT_EQ(textoDoValor(FormatoEdicao::Texto, Mascara::CPF, "12345678901"), "123.456.789-01");

    EXPECT_DOUBLE_EQ(valorDoTexto(FormatoEdicao::Moeda, Mascara::Nenhuma, "12,345")->toDouble(), 12.35);
    EXPECT_DOUBLE_EQ(valorDoTexto(FormatoEdicao::Quantidade, Mascara::Nenhuma, "0.0005")->toDouble(), 0.001);
    EXPECT_DOUBLE_EQ(valorDoTexto(FormatoEdicao::Moeda, Mascara::Nenhuma, "")->toDouble(), 0.0);
    EXPECT_FALSE(valorDoTexto(FormatoEdicao::Moeda, Mascara::Nenhuma, "-").has_value());
    EXPECT_EQ(valorDoTexto(FormatoEdicao::Inteiro, Mascara::Nenhuma, "-")->toInt(), 0);
    EXPECT_EQ(valorDoTexto(FormatoEdicao::Maiusculas, Mascara::Nenhuma, "pão")->toString(), "PÃO");
    EXPECT_EQ(valorDoTexto(FormatoEdicao::Minusculas, Mascara::Nenhuma, "A@B.COM")->toString(), "a@b.com");
}

// Without a lookup every column is unlimited; a negative answer counts as none.
TEST(FormatoEdicao, TamanhoDasColunasPelaFonte)
{
    definirFonteTamanhoColunas({});
    EXPECT_EQ(tamanhoColuna("empresas", "nome"), 0);
    definirFonteTamanhoColunas([](const QString& t, const QString& c) { return t == "x" && c == "y" ? 12 : -1; });
    EXPECT_EQ(tamanhoColuna("x", "y"), 12);
    EXPECT_EQ(tamanhoColuna("x", "z"), 0);
    registrarTamanhoColunasSchema(); // the schema's lookups back for the tests that follow
}
