#include "sales/comercioDeTeste.h"
#include "sales/documento/entrada/funcaoBalancaEtiqueta.h"
#include "sales/documento/funcaoComercioItens.h"
#include "sales/balcao/funcaoRoboPDV.h"

#include "support/fixtures.h"

#include <QFile>

#include <cmath>
#include <limits>

namespace {
using T = LeituraBalanca::Tipo;
constexpr int kModelo = 2;

class RoboPDV : public ComercioFixture
{
protected:
    void SetUp() override
    {
        ComercioFixture::SetUp();
        criarTabelasTeste(banco(), {"comandas"});
        etiquetaBalanca() = EtiquetaBalanca{};
        produtoKg("kg", "E1", "PRATO KG", 59.90, "");
        produtoKg("un", "E1", "SUCO", 6.50, "789001");
        produtoKg("ou", "E2", "DE OUTRA LOJA", 10, "");
        executar("INSERT INTO \"comandas\" (\"id\", \"empresaid\", \"numero\", \"barras\", \"status\") VALUES "
                 "('C7', 'E1', 7, 'CARD7', 1)");
        ASSERT_TRUE(roboLerProduto("pkg", true, &estacao.balanca1));
        estacao.empresaid = "E1";
        estacao.opcoes.ordem = kOrdemQualquer;
        estacao.tocarSom = [this](const QString& s) { sons << s; };
        estacao.imprimirPedido = [this](const QString& id) { pedidos << id; };
        estacao.imprimirCupom = [this](const QString& id) { cupons << id; };
        estacao.iniciar();
    }
    void produtoKg(const QString& x, const QString& empresa, const QString& nome, double venda, const QString& barras)
    {
        executar("INSERT INTO \"itens\" (\"id\", \"empresaid\", \"nome\", \"status\", \"tipo\", \"unidade\", \"barras\") "
                 "VALUES (?, ?, ?, 1, 0, 'KG', ?)",
                 {"i" + x, empresa, nome, barras});
        preco("p" + x, "i" + x, 20, venda);
    }
    void pesar(double kg, int balanca = 1) { estacao.receberPeso(balanca, {T::Peso, kg}, kModelo); }
    // The station after a closed tab, ready for the next customer.
    void liberar()
    {
        estacao.TimerRetirarBalanca.stop();
        estacao.TimerDelayNovaLeitura.stop();
        estacao.rearmar();
    }
    int contar(const QString& sql, const QVariantList& v = {}) { return valor(sql, v).toInt(); }

    EstacaoAutoatendimento estacao;
    QStringList sons, pedidos, cupons;
};
}

// A weighed plate and a card read make one product line in the tab's open sale, with the
// station's employee and the weighed quantity and value; "Somente Peso" prints that sale only;
// the plate must come off before the next customer.
TEST_F(RoboPDV, PratoPesadoCartaoEImpressao)
{
    // Another tab with an unprinted line: it is not this station's ticket to print.
    documento("OUTRA", 0);
    executar("UPDATE \"comercios\" SET \"comanda\" = 8 WHERE \"id\" = 'OUTRA'");
    linhaDoc("L0", "OUTRA", "pun", 1, 6.5);
    estacao.opcoes.imprimirComanda = true;
    estacao.opcoes.impressao = kImpressaoSomentePeso;

    pesar(0.024); // the empty pan
    EXPECT_TRUE(estacao.carrinho.isEmpty());
    pesar(0.512);
    ASSERT_EQ(estacao.carrinho.size(), 1);
    EXPECT_DOUBLE_EQ(estacao.carrinho.first().valortotal, 30.67);
    EXPECT_TRUE(sons.contains("comandaleitor"));
    pesar(0.700); // the same scale is ignored until re-armed
    EXPECT_EQ(estacao.carrinho.size(), 1);

    estacao.lerCodigo(" CARD7 ");
    EXPECT_TRUE(estacao.carrinho.isEmpty());
    EXPECT_TRUE(estacao.comanda.isEmpty());
    EXPECT_EQ(estacao.ultimaComanda, "7");
    EXPECT_EQ(sons.last(), "obrigado");
    EXPECT_EQ(estacao.textoStatus(), "Aguardando Leitor/Pesagem");
    const QString venda = valor("SELECT \"id\" FROM \"comercios\" WHERE \"comanda\" = 7").toString();
    ASSERT_FALSE(venda.isEmpty());
    const QVariantMap c = doc(venda);
    EXPECT_EQ(c.value("identificacao").toString(), "AUTO-ATENDIMENTO");
    EXPECT_EQ(c.value("origem").toString(), "AUTO");
    EXPECT_EQ(c.value("status").toInt(), 0);
    EXPECT_DOUBLE_EQ(c.value("total").toDouble(), 30.67);
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("SELECT \"tipo\", \"funcionarioid\", \"quantidade\", \"vendaunitario\", \"vendatotal\", \"entrega\", "
                       "\"impresso\" FROM \"comerciositens\" WHERE \"comercioid\" = '" + venda + "'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), kTipoLinhaProduto);
    EXPECT_EQ(q.value(1).toString(), "U1");
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 0.512);
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 59.90);
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 30.67);
    EXPECT_EQ(q.value(5).toString(), "SOLICITADO");
    EXPECT_EQ(q.value(6).toInt(), 0);
    EXPECT_FALSE(q.next());
    EXPECT_EQ(pedidos, QStringList{venda});
    EXPECT_TRUE(cupons.isEmpty());

    // Removal wait: reads are dropped while the plate is still there.
    ASSERT_TRUE(estacao.TimerRetirarBalanca.isActive());
    estacao.lerCodigo("CARD7");
    LeituraBalanca naBalanca{T::Peso, 0.512};
    estacao.lerBalanca1 = [&] { return naBalanca; };
    estacao.TempoDoSom.stop(); // the thank-you's quiet time is over
    estacao.verificarRetirada();
    EXPECT_EQ(estacao.textoStatus(), "Último Peso: 0,512kg");
    EXPECT_TRUE(sons.endsWith("retirabalanca"));
    naBalanca = {T::Peso, 0};
    estacao.verificarRetirada();
    EXPECT_FALSE(estacao.TimerRetirarBalanca.isActive());
    EXPECT_EQ(estacao.textoStatus(), "Balança Liberada: Aguardando Leitor/Pesagem");

    // The next weighing of the same tab goes into the same sale, and a product barcode too.
    liberar();
    pesar(0.300);
    estacao.lerCodigo("789001");
    EXPECT_EQ(estacao.carrinho.size(), 2);
    estacao.lerCodigo("CARD7");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comercios\" WHERE \"comanda\" = 7"), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"comercioid\" = ?", {venda}), 3);
    EXPECT_NEAR(doc(venda).value("total").toDouble(), 55.14, 0.001);
    EXPECT_EQ(pedidos, (QStringList{venda, venda}));
}

// A tab that cannot be written leaves no sale and no line, and the customer is told; an empty
// tab number and an unreadable quantity are refused the same way.
TEST_F(RoboPDV, ErroNaoGravaNada)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* caso;
        QString comanda;
        LinhaCarrinho linha;
    } casos[] = {
        {"sem comanda", "", {"a", "pkg", 0.5, "PRATO KG", 59.9, 29.95}},
        {"comanda em branco", "  ", {"a", "pkg", 0.5, "PRATO KG", 59.9, 29.95}},
        {"quantidade ilegível", "7", {"a", "pkg", nan, "PRATO KG", 59.9, nan}},
        {"quantidade zero", "7", {"a", "pkg", 0.0004, "PRATO KG", 59.9, 0}},
        {"produto de outra empresa", "7", {"a", "pou", 1, "DE OUTRA LOJA", 10, 10}},
        {"preço inexistente", "7", {"a", "naoexiste", 1, "X", 10, 10}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QString erro;
        EXPECT_TRUE(roboIncluirItens(c.comanda, {{"b", "pkg", 0.2, "PRATO KG", 59.9, 11.98}, c.linha}, &erro).isEmpty());
        EXPECT_FALSE(erro.isEmpty());
        EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comercios\""), 0);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\""), 0);
    }

    // Through the station: the customer is sent to an attendant, the cart is dropped.
    estacao.carrinho.append({"x", "pou", 1, "DE OUTRA LOJA", 10, 10, std::nullopt});
    estacao.lerCodigo("CARD7");
    EXPECT_TRUE(estacao.textoStatus().contains("chame um atendente")) << estacao.textoStatus().toStdString();
    EXPECT_TRUE(estacao.carrinho.isEmpty());
    EXPECT_TRUE(estacao.comanda.isEmpty());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comercios\""), 0);
    EXPECT_TRUE(pedidos.isEmpty());
}

// The order of actions, repeated weights and cards, unknown codes, F12.
TEST_F(RoboPDV, OrdemEBloqueios)
{
    estacao.opcoes.ordem = kOrdemComandaPrimeiro;
    pesar(0.512);
    EXPECT_TRUE(estacao.carrinho.isEmpty());
    EXPECT_EQ(estacao.textoStatus(), "Faça a leitura do código de barras da comanda...");

    estacao.opcoes.ordem = kOrdemPesoPrimeiro;
    estacao.lerCodigo("CARD7");
    EXPECT_EQ(estacao.textoStatus(), "Coloque primeiro o produto na balança.");
    EXPECT_TRUE(estacao.comanda.isEmpty());

    estacao.lerCodigo("999");
    EXPECT_EQ(estacao.textoStatus(), QStringLiteral("*** CÓDIGO: 999 NÃO CADASTRADO ***")) << estacao.textoStatus().toStdString();

    // F12 drops the cart without writing.
    pesar(0.512);
    ASSERT_EQ(estacao.carrinho.size(), 1);
    estacao.esquecer();
    EXPECT_TRUE(estacao.carrinho.isEmpty());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comercios\""), 0);

    // The same weight twice in a row, with the option, is refused even after a re-arm.
    estacao.opcoes.bloquearPesosIguais = true;
    estacao.rearmar();
    pesar(0.512);
    EXPECT_TRUE(estacao.carrinho.isEmpty());
    EXPECT_TRUE(estacao.textoStatus().startsWith("Peso Repetido"));
    pesar(0.515);
    EXPECT_EQ(estacao.carrinho.size(), 1);

    // The same card twice in a row, with the option.
    estacao.opcoes.bloquearComandaRepetida = true;
    estacao.lerCodigo("CARD7");
    liberar();
    pesar(0.600);
    estacao.lerCodigo("CARD7");
    EXPECT_EQ(estacao.textoStatus(), "O registro comanda #7 já foi feito!");
    EXPECT_EQ(estacao.carrinho.size(), 1);
}

// Automatic numbering: every weighing closes a tab at once, numbered after the highest open
// tab of the company; "Peso e Valor" prints the sale's receipt.
TEST_F(RoboPDV, ComandasAutomaticas)
{
    documento("ABERTA", 0);
    executar("UPDATE \"comercios\" SET \"comanda\" = 41 WHERE \"id\" = 'ABERTA'");
    estacao.opcoes.comandaAutomatica = true;
    estacao.opcoes.imprimirComanda = true;
    estacao.opcoes.impressao = kImpressaoPesoValor;
    estacao.iniciar();
    EXPECT_EQ(estacao.comandaautomatica, 42);
    pesar(0.250);
    EXPECT_TRUE(estacao.carrinho.isEmpty());
    liberar();
    estacao.lerCodigo("789001");
    const QString v42 = valor("SELECT \"id\" FROM \"comercios\" WHERE \"comanda\" = 42").toString();
    const QString v43 = valor("SELECT \"id\" FROM \"comercios\" WHERE \"comanda\" = 43").toString();
    ASSERT_FALSE(v42.isEmpty());
    ASSERT_FALSE(v43.isEmpty());
    EXPECT_EQ(cupons, (QStringList{v42, v43}));
    EXPECT_TRUE(pedidos.isEmpty());
}

TEST(RoboPDVMensagens, CodigosDaBalanca)
{
    EXPECT_EQ(mensagemLeituraBalanca(0.5), "Leitura OK !");
    EXPECT_EQ(mensagemLeituraBalanca(-10), "Sobrepeso !");
    EXPECT_EQ(mensagemLeituraBalanca(-2), "Peso Negativo !");
    EXPECT_EQ(mensagemLeituraBalanca(-1), "Peso Instavel !\nTente Nova Leitura");
    EXPECT_EQ(mensagemLeituraBalanca(0), "TimeOut !\nColoque o produto sobre a Balança!");
    EXPECT_EQ(mensagemLeituraBalanca(-5), "");
}

// A price label read at the station sells for the label's price with its weight to the gram
// (2000123045672: 45,67 of a cheese at 199,90 the kilo, 0,228 kg), in the cart and in the tab.
TEST_F(RoboPDV, EtiquetaDePrecoCobraOPrecoDaEtiqueta)
{
    produtoKg("qj", "E1", "QUEIJO", 199.90, "000123");
    estacao.lerCodigo("2000123045672");
    ASSERT_EQ(estacao.carrinho.size(), 1);
    EXPECT_DOUBLE_EQ(estacao.carrinho.last().quantidade, 0.228);
    EXPECT_DOUBLE_EQ(estacao.carrinho.last().valortotal, 45.67);
    estacao.lerCodigo("CARD7");
    const QString venda = valor("SELECT \"id\" FROM \"comercios\" WHERE \"comanda\" = 7").toString();
    ASSERT_FALSE(venda.isEmpty());
    EXPECT_DOUBLE_EQ(valor("SELECT \"vendatotal\" FROM \"comerciositens\" WHERE \"comercioid\" = ?", {venda}).toDouble(),
                     45.67);
    EXPECT_DOUBLE_EQ(valor("SELECT \"quantidade\" FROM \"comerciositens\" WHERE \"comercioid\" = ?", {venda}).toDouble(),
                     0.228);
    EXPECT_DOUBLE_EQ(doc(venda)["total"].toDouble(), 45.67);
}

// Every prompt the station plays is a sound file beside the programs: speech where the build
// had the voice, a tone otherwise; a missing or empty one would leave the customer unprompted.
TEST(RoboPDVSons, CadaAvisoTemSeuArquivoDeSom)
{
    for (const char* nome : {"comandaleitor", "obrigado", "primeirobalanca", "retirabalanca", "produtonabalanca",
                             "produtonabalancabarras"}) {
        QFile f(caminhoBinario(QStringLiteral("sounds/%1.wav").arg(QLatin1String(nome))));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
        const QByteArray cabecalho = f.read(12);
        EXPECT_TRUE(cabecalho.startsWith("RIFF") && cabecalho.endsWith("WAVE")) << nome;
        EXPECT_GT(f.size(), 1000) << nome;
    }
}
