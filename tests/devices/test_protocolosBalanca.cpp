#include "devices/leitorBalanca.h"
#include "support/peers/peerBalanca.h"

#include <gtest/gtest.h>

namespace {
using balancafalsa::Estado;
using balancafalsa::Familia;
using T = LeituraBalanca::Tipo;

// The stand-in's wire format for each family of the reader.
Familia falsa(FamiliaBalanca f)
{
    switch (f) {
    case FamiliaBalanca::PalavrasEstado: return Familia::Estado;
    case FamiliaBalanca::LinhaTexto: return Familia::Texto;
    case FamiliaBalanca::ScannerBalanca: return Familia::Scanner;
    case FamiliaBalanca::QuadroCurto: break;
    }
    return Familia::Curto;
}

// A model of each family.
constexpr int kModelos[] = {1, 3, 21, 9};

QByteArray bytes(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }

struct Aberto
{
    BalancaFalsa balanca;
    LeitorBalanca leitor;
    bool abrir(int modelo)
    {
        ConfiguracaoBalanca c;
        c.modelo = modelo;
        c.porta = balanca.nome();
        c.controleFluxo = 0;
        balanca.familia(falsa(familiaModeloBalanca(modelo)));
        QString erro;
        const bool ok = leitor.ativar(c, &erro, 0);
        EXPECT_TRUE(ok) << erro.toStdString();
        return ok;
    }
};
}

// Each family asks in its own way and reads every state its scale reports; a mute scale is a
// time-out.
TEST(ProtocolosBalanca, CadaFamiliaLeCadaEstado)
{
    const struct
    {
        Estado estado;
        double kg;
        T tipo;
        double peso;
    } casos[] = {
        {Estado::Peso, 1.25, T::Peso, 1.25},          {Estado::Peso, 0.025, T::Peso, 0.025},
        {Estado::Peso, 0, T::Peso, 0},                {Estado::Instavel, 0, T::Instavel, 0},
        {Estado::Negativo, 0, T::Negativo, 0},        {Estado::Sobrecarga, 0, T::Sobrecarga, 0},
        {Estado::Mudo, 0, T::SemResposta, 0},
    };
    for (const int modelo : kModelos) {
        Aberto a;
        ASSERT_TRUE(a.balanca.valida());
        ASSERT_TRUE(a.abrir(modelo));
        for (const auto& c : casos) {
            SCOPED_TRACE(testing::Message() << "modelo " << modelo << " estado " << int(c.estado) << " " << c.kg);
            a.balanca.definir(c.estado, c.kg);
            const LeituraBalanca l = a.leitor.lerPeso(c.estado == Estado::Mudo ? 300 : 5000);
            EXPECT_EQ(l.tipo, c.tipo);
            EXPECT_NEAR(l.peso, c.peso, 1e-9);
            EXPECT_DOUBLE_EQ(a.leitor.ultimoValor(), valorLeituraBalanca(l));
            if (c.tipo != T::SemResposta) {
                EXPECT_FALSE(a.leitor.ultimaResposta().isEmpty());
            }
        }
    }
}

// A frame that arrives in two pieces is read whole; a frame cut short by the next one, or
// damaged, is dropped and the next whole frame read.
TEST(ProtocolosBalanca, QuadroPartidoOuDanificado)
{
    for (const int modelo : kModelos) {
        SCOPED_TRACE(testing::Message() << "modelo " << modelo);
        Aberto a;
        ASSERT_TRUE(a.balanca.valida());
        ASSERT_TRUE(a.abrir(modelo));
        const Familia f = a.balanca.familia();
        const QByteArray inteiro = bytes(balancafalsa::resposta(Estado::Peso, 1.25, f));
        const QByteArray outro = bytes(balancafalsa::resposta(Estado::Peso, 7.5, f));

        a.balanca.responderEmPartes(inteiro.left(inteiro.size() / 2), inteiro.mid(inteiro.size() / 2));
        LeituraBalanca l = a.leitor.lerPeso(5000);
        EXPECT_EQ(l.tipo, T::Peso);
        EXPECT_DOUBLE_EQ(l.peso, 1.25);
        EXPECT_EQ(a.leitor.ultimaResposta(), inteiro);

        a.balanca.responder(outro.left(outro.size() / 2) + inteiro);
        l = a.leitor.lerPeso(5000);
        EXPECT_EQ(l.tipo, T::Peso);
        EXPECT_DOUBLE_EQ(l.peso, 1.25);

        // Noise before the frame and an unstable answer after a torn one.
        a.balanca.responder("\xff\x10" + inteiro.left(3) + bytes(balancafalsa::resposta(Estado::Instavel, 0, f)));
        l = a.leitor.lerPeso(5000);
        EXPECT_EQ(l.tipo, T::Instavel);
    }

    // The status-word frame carries a checksum: a frame that fails it is not a weight.
    Aberto a;
    ASSERT_TRUE(a.abrir(3));
    QByteArray ruim = bytes(balancafalsa::resposta(Estado::Peso, 7.5, Familia::Estado));
    ruim[6] = '9';
    a.balanca.responder(ruim + bytes(balancafalsa::resposta(Estado::Peso, 1.25, Familia::Estado)));
    const LeituraBalanca l = a.leitor.lerPeso(5000);
    EXPECT_EQ(l.tipo, T::Peso);
    EXPECT_DOUBLE_EQ(l.peso, 1.25);
}

// Every model of the settings list reads a weight in its family's format.
TEST(ProtocolosBalanca, CadaModeloComSuaFamilia)
{
    Aberto a;
    ASSERT_TRUE(a.balanca.valida());
    for (int modelo = 1; modelo < 40; ++modelo) {
        SCOPED_TRACE(modelo);
        ASSERT_TRUE(a.abrir(modelo));
        a.balanca.peso(0.35 + modelo / 1000.0);
        const LeituraBalanca l = a.leitor.lerPeso(5000);
        EXPECT_EQ(l.tipo, T::Peso);
        EXPECT_NEAR(l.peso, 0.35 + modelo / 1000.0, 1e-9);
    }
    EXPECT_EQ(familiaModeloBalanca(9), FamiliaBalanca::ScannerBalanca);
    EXPECT_EQ(familiaModeloBalanca(3), FamiliaBalanca::PalavrasEstado);
    EXPECT_EQ(familiaModeloBalanca(21), FamiliaBalanca::LinhaTexto);
    EXPECT_EQ(familiaModeloBalanca(2), FamiliaBalanca::QuadroCurto);
}
