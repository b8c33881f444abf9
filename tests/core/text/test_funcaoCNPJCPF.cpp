#include "core/text/funcaoCNPJCPF.h"

#include <gtest/gtest.h>

// Valid numbers, the same with one digit changed (either check digit or a body digit), masks,
// a repeated digit, letters and wrong lengths.
TEST(CNPJCPF, DigitosVerificadores)
{
    const struct
    {
        const char* texto;
        bool cpf, cnpj;
    } casos[] = {
        {"52998224725", true, false},
        {"11144477735", true, false},
        {"00000000191", true, false}, // leading zeros are digits like any other
        {"52998224726", false, false},
        {"52998224735", false, false},
        {"52998225725", false, false},
        {"11222333000181", false, true},
        {"11444777000161", false, true},
        {"11222333000182", false, false},
        {"11222333000191", false, false},
        {"11222334000181", false, false},
        {"529.982.247-25", false, false}, // the mask is removed by the caller first
        {"11.222.333/0001-81", false, false},
        {"00000000000", false, false},
        {"11111111111", false, false},
        {"99999999999", false, false},
        {"00000000000000", false, false},
        {"55555555555555", false, false},
        {"5299822472A", false, false},
        {"1122233300018A", false, false},
        {"5299822472", false, false},
        {"529982247250", false, false},
        {"1122233300018", false, false},
        {"112223330001810", false, false},
        {"", false, false},
        // alphanumeric: letters weigh their code - 48; the check digits stay digits
        {"12ABC34501DE35", false, true},
        {"12ABC34501DE36", false, false},
        {"12ABD34501DE35", false, false},
        {"12abc34501de35", false, false}, // capitals only: the caller raises them
        {"12ABC34501D3E5", false, false},
        {"\u0665\u0662\u0669\u0669\u0668\u0662\u0662\u0664\u0667\u0662\u0665", false, false}, // other digit script
    };
    for (const auto& c : casos) {
        const QString t = QString::fromUtf8(c.texto);
        EXPECT_EQ(validarCPF(t), c.cpf) << c.texto;
        EXPECT_EQ(validarCNPJ(t), c.cnpj) << c.texto;
    }
}

TEST(CNPJCPF, Mascara)
{
    const struct
    {
        const char *entrada, *saida;
    } casos[] = {
        {"11222333000181", "11.222.333/0001-81"},
        {"11.222.333/0001-81", "11.222.333/0001-81"},
        {"52998224725", "529.982.247-25"},
        {"529.982.247-25", "529.982.247-25"},
        {"11222333000182", "11.222.333/0001-82"}, // the mask does not check
        {"1234", "1234"},
        {"A1B2", "A1B2"}, // letters are never dropped
        {"12ABC34501DE35", "12.ABC.345/01DE-35"},
        {"12.abc.345/01de-35", "12.ABC.345/01DE-35"},
        {"", ""},
        {"1122233300018", "1122233300018"},
    };
    for (const auto& c : casos) EXPECT_EQ(formatarCNPJCPF(c.entrada), QString(c.saida)) << c.entrada;
}

// What a typed field holds: the mask's own characters are allowed, anything else is not.
TEST(CNPJCPF, TipoDoDocumentoDigitado)
{
    const struct
    {
        const char* texto;
        TipoDocumento tipo;
    } casos[] = {
        {"", TipoDocumento::Vazio},
        {"   ", TipoDocumento::Vazio},
        {"529.982.247-25", TipoDocumento::CPF},
        {" 52998224725 ", TipoDocumento::CPF},
        {"11.222.333/0001-81", TipoDocumento::CNPJ},
        {"11222333000181", TipoDocumento::CNPJ},
        {"123", TipoDocumento::Invalido},
        {"529982247251", TipoDocumento::Invalido},
        {"111.111.111-11", TipoDocumento::Invalido},
        {"529.982.247-26", TipoDocumento::Invalido},
        {"529x982.247-25", TipoDocumento::Invalido},
        {"CPF 52998224725", TipoDocumento::Invalido},
        {"12.ABC.345/01DE-35", TipoDocumento::CNPJ},
        {"12abc34501de35", TipoDocumento::CNPJ},
        {"12.ABC.345/01DE-53", TipoDocumento::Invalido},
        {"5299822472B", TipoDocumento::Invalido},
    };
    for (const auto& c : casos) EXPECT_EQ(tipoDocumento(c.texto), c.tipo) << c.texto;
}
