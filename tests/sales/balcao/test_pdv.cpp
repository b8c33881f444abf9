#include "support/casosPagamento.h"
#include "core/ganchos.h"
#include "sales/ganchosVendas.h"
#include "sales/comercioDeTeste.h"
#include "sales/documento/pagamento/funcaoComercioPagamentos.h"
#include "sales/documento/funcaoComercioStatus.h"
#include "sales/balcao/funcaoPDV.h"
#include "sales/balcao/funcaoVendaRapida.h"
#include "support/mensagensRoteirizadas.h"

#include <gtest/gtest.h>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

class PDV : public ComercioFixture
{
protected:
    void SetUp() override
    {
        ComercioFixture::SetUp();
        criarTabelasTeste(banco(), {"caixas", "itensinsumos"});
        executar("INSERT INTO \"imoveis\" (\"id\", \"empresaid\", \"nome\", \"status\") VALUES ('M1', 'E1', 'LOJA', 1)");
        SessaoGlobal.caixaId = "C1";
    }
    void TearDown() override
    {
        limparGanchos();
        ComercioFixture::TearDown();
    }
    int contar(const QString& tabela, const QString& where = "1 = 1")
    {
        return valor("SELECT COUNT(*) FROM \"" + tabela + "\" WHERE " + where).toInt();
    }
};
}

// The header of a new sale as the counter writes it; a write the database refuses is reported
// (the screen then stays free) instead of passing for a new sale.
TEST_F(PDV, NovaVendaGravaCabecalhoOuDizPorQueNao)
{
    QString erro;
    ASSERT_TRUE(pdvNovaVenda("v1", &erro)) << erro.toStdString();
    const QVariantMap d = doc("v1");
    EXPECT_EQ(d["identificacao"].toString(), "VENDA PDV");
    EXPECT_EQ(d["origem"].toString(), "DESKTOP-PDV");
    EXPECT_EQ(d["status"].toInt(), 0);
    EXPECT_EQ(d["imovelid"].toString(), "M1");
    EXPECT_EQ(d["funcionarioid"].toString(), "U1");
    EXPECT_EQ(d["sincronizado"].toInt(), 0);

    EXPECT_FALSE(pdvNovaVenda("v1", &erro)); // the same id again: the key refuses it
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_FALSE(pdvNovaVenda("", &erro));
    EXPECT_EQ(contar("comercios"), 1);
}

// The money from the lines and entries; with gravar the open sale's amounts are stored and
// the sale marked for sending, but amounts stored as they are already are not written again.
TEST_F(PDV, TotaisGravadosSoQuandoMudam)
{
    produto("1");
    documento("v1", kTipoComercioVenda);
    linhaDoc("l1", "v1", "p1", 2, 10.5);
    linhaDoc("l2", "v1", "p1", 1, 4.25);
    lancamento("pg", "v1", kOperacaoCredito, 6);
    TotaisPDV t = pdvCalcularTotais("v1");
    EXPECT_TRUE(t.existe);
    EXPECT_DOUBLE_EQ(t.subtotal, 14.75);
    EXPECT_DOUBLE_EQ(t.total, 14.75);
    EXPECT_DOUBLE_EQ(t.totallancado, 6);
    EXPECT_EQ(t.linhas, 2);
    EXPECT_DOUBLE_EQ(doc("v1")["total"].toDouble(), 14.75);
    EXPECT_EQ(doc("v1")["sincronizado"].toInt(), 0);

    executar("UPDATE \"comercios\" SET \"sincronizado\" = 1 WHERE \"id\" = 'v1'");
    t = pdvCalcularTotais("v1");
    EXPECT_DOUBLE_EQ(t.total, 14.75);
    EXPECT_EQ(doc("v1")["sincronizado"].toInt(), 1);

    // Without gravar nothing is stored, whatever changed.
    linhaDoc("l3", "v1", "p1", 1, 1);
    EXPECT_DOUBLE_EQ(pdvCalcularTotais("v1", false).total, 15.75);
    EXPECT_DOUBLE_EQ(doc("v1")["total"].toDouble(), 14.75);
    EXPECT_DOUBLE_EQ(pdvCalcularTotais("v1").total, 15.75);
    EXPECT_DOUBLE_EQ(doc("v1")["total"].toDouble(), 15.75);
    EXPECT_EQ(doc("v1")["sincronizado"].toInt(), 0);
}

// The button checks of the two finishes, at the edges of the tolerance.
TEST_F(PDV, RecusasDosBotoesDeFinalizar)
{
    struct Caso
    {
        double total, pago;
        int linhas;
        QString chave;
        QString finalizar, nfce;
    } casos[] = {
        // The finish lets off the counter's ten cents; the invoice's check holds them to the cent.
        {50, 50, 1, {}, {}, {}},
        {50, 49.90, 1, {}, {}, "lançamentos financeiros"},
        {50, 49.89, 1, {}, "lançamentos financeiros", "lançamentos financeiros"},
        {50, 50.10, 1, {}, {}, "não podem ser maiores"},
        {50, 50.11, 1, {}, {}, "não podem ser maiores"},
        {50, 50.11, 1, "CHAVE", {}, {}},
        {50, 50, 0, {}, {}, "Não existem itens"},
    };
    for (const Caso& c : casos) {
        TotaisPDV t;
        t.total = c.total;
        t.totallancado = c.pago;
        t.linhas = c.linhas;
        t.chavenfe = c.chave;
        const QString f = pdvRecusaFinalizar(t), n = pdvRecusaNFCe(t);
        EXPECT_EQ(f.isEmpty(), c.finalizar.isEmpty()) << c.total << " " << c.pago;
        if (!c.finalizar.isEmpty()) EXPECT_TRUE(f.contains(c.finalizar));
        EXPECT_EQ(n.isEmpty(), c.nfce.isEmpty()) << c.total << " " << c.pago << " " << c.linhas;
        if (!c.nfce.isEmpty()) EXPECT_TRUE(n.contains(c.nfce)) << n.toStdString();
    }
}

// The invoice is asked for only once the finish went through; a refused finish (here: no
// property and none picked) leaves the sale open without stock movements and calls nothing.
// Without the fiscal documents nothing is finished at all.
TEST_F(PDV, NFCeSoDepoisDeFinalizar)
{
    produto("1");
    documento("v1", kTipoComercioVenda, 0, QVariant(QMetaType(QMetaType::QString)));
    linhaDoc("l1", "v1", "p1", 2, 10);
    lancamento("pg", "v1", kOperacaoCredito, 10);

    msgs->esperar(Tipo::Avisar, "documentos fiscais não estão disponíveis");
    EXPECT_FALSE(pdvFinalizarNFCe(nullptr, "v1"));

    QStringList emitidas;
    ganchosVendas().emitirNotaFiscal = [&](QWidget*, const QString& id, int modelo) {
        emitidas << QString("%1 %2 %3").arg(id).arg(modelo).arg(doc(id)["status"].toInt());
        executar("UPDATE \"comercios\" SET \"chavenfe\" = 'CHAVE' WHERE \"id\" = ?", {id});
        return true;
    };
    // Fiscal checks that refuse leave the sale open.
    ganchosVendas().prepararNotaFiscal = [](QWidget*, const QString&, int) { return false; };
    EXPECT_FALSE(pdvFinalizarNFCe(nullptr, "v1"));
    EXPECT_EQ(doc("v1")["status"].toInt(), 0);
    ganchosVendas().prepararNotaFiscal.limpar();
    msgs->esperar(Tipo::Avisar, "imóvel onde os itens");
    EXPECT_FALSE(pdvFinalizarNFCe(nullptr, "v1", {.escolherImovel = [] { return QString(); }}));
    msgs->verificarConsumidas();
    EXPECT_TRUE(emitidas.isEmpty());
    EXPECT_EQ(doc("v1")["status"].toInt(), 0);
    EXPECT_EQ(contar("estoques"), 0);

    executar("UPDATE \"comercios\" SET \"imovelid\" = 'M1' WHERE \"id\" = 'v1'");
    EXPECT_TRUE(pdvFinalizarNFCe(nullptr, "v1"));
    EXPECT_EQ(emitidas, QStringList({"v1 65 1"}));
    EXPECT_EQ(contar("estoques", "\"status\" = 1"), 1);
}

// The invoice's checks hold the payments to the cent, as the assembly holds them against vNF:
// a sale they pass is finished and issued, never refused after the fiscal preparation ran; one
// short by a cent is refused by the checks before it, still open.
TEST_F(PDV, NFCePagaAoCentavoAntesDeFinalizar)
{
    produto("1");
    const struct Caso
    {
        const char* id;
        double pago;
        const char* aviso; // nullptr: finished and issued
    } casos[] = {
        {"v1", 100, nullptr},
        {"v2", 99.99, "Você ainda não fez todos os lançamentos financeiros."},
        {"v3", 99.90, "Você ainda não fez todos os lançamentos financeiros."},
    };
    QStringList preparadas, emitidas;
    ganchosVendas().prepararNotaFiscal = [&](QWidget*, const QString& id, int) {
        preparadas << id;
        return true;
    };
    ganchosVendas().emitirNotaFiscal = [&](QWidget*, const QString& id, int) {
        emitidas << id;
        executar("UPDATE \"comercios\" SET \"chavenfe\" = 'CHAVE' WHERE \"id\" = ?", {id});
        return true;
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.id);
        documento(c.id, kTipoComercioVenda);
        linhaDoc(QString(c.id) + "l", c.id, "p1", 1, 100);
        lancamento(QString(c.id) + "p", c.id, kOperacaoCredito, c.pago);
        if (c.aviso) msgs->esperar(Tipo::Avisar, c.aviso);
        EXPECT_EQ(pdvFinalizarNFCe(nullptr, c.id), c.aviso == nullptr);
        msgs->verificarConsumidas();
        EXPECT_EQ(doc(c.id)["status"].toInt(), c.aviso ? 0 : 1);
        EXPECT_EQ(preparadas.contains(c.id), c.aviso == nullptr);
        EXPECT_EQ(emitidas.contains(c.id), c.aviso == nullptr);
    }
}

// One state's keys, as the counter's keyboard works them.
TEST(PDVTeclas, MapaDeTeclas)
{
    struct Caso
    {
        int tecla;
        const char* estado;
        double total, pago;
        bool linhas;
        QList<AcaoPDV> acoes;
    } casos[] = {
        {Qt::Key_Escape, kCaixaLivre, 0, 0, false, {}},
        {Qt::Key_Escape, kCaixaOcupado, 10, 0, true, {AcaoPDV::FecharTela}},
        {Qt::Key_Escape, kCaixaFechando, 10, 0, true, {AcaoPDV::Voltar}},
        {Qt::Key_F1, kCaixaOcupado, 10, 0, true, {AcaoPDV::AlternarAuto}},
        {Qt::Key_F1, kCaixaFechando, 10, 0, true, {AcaoPDV::Dinheiro}},
        {Qt::Key_F1, kCaixaFechando, 10, 10, true, {}},
        {Qt::Key_F2, kCaixaLivre, 0, 0, false, {AcaoPDV::CarregarVenda, AcaoPDV::AdicionarItem}},
        {Qt::Key_F2, kCaixaOcupado, 10, 0, true, {AcaoPDV::AdicionarItem}},
        {Qt::Key_F2, kCaixaFechando, 10, 0, true, {AcaoPDV::Pix}},
        {Qt::Key_F3, kCaixaLivre, 0, 0, false, {AcaoPDV::FocarCodigo}},
        {Qt::Key_F3, kCaixaFechando, 10, 0, true, {AcaoPDV::Credito}},
        {Qt::Key_F4, kCaixaOcupado, 10, 0, true, {AcaoPDV::Receber, AcaoPDV::Debito}},
        {Qt::Key_F4, kCaixaOcupado, 10, 10, true, {AcaoPDV::Receber}},
        {Qt::Key_F4, kCaixaOcupado, 0, 0, false, {AcaoPDV::Receber}},
        {Qt::Key_F4, kCaixaFechando, 10, 0, true, {AcaoPDV::Debito}},
        {Qt::Key_F5, kCaixaOcupado, 10, 10, true, {AcaoPDV::Receber}},
        {Qt::Key_F5, kCaixaFechando, 10, 10, true, {AcaoPDV::FinalizarNFCe}},
        {Qt::Key_F5, kCaixaFechando, 10, 9.95, true, {}},
        {Qt::Key_F5, kCaixaLivre, 0, 0, false, {}},
        {Qt::Key_F6, kCaixaOcupado, 10, 10, true, {AcaoPDV::Finalizar}},
        {Qt::Key_F6, kCaixaFechando, 10, 12, true, {AcaoPDV::Finalizar}},
        {Qt::Key_F6, kCaixaFechando, 0, 0, true, {}},
        {Qt::Key_F7, kCaixaOcupado, 10, 0, true, {}},
        {Qt::Key_F7, kCaixaFechando, 10, 0, true, {AcaoPDV::POS}},
        {Qt::Key_F8, kCaixaFechando, 10, 0, true, {AcaoPDV::TEF}},
        {Qt::Key_F11, kCaixaFechando, 10, 0, true, {AcaoPDV::Parcelas}},
        {Qt::Key_F11, kCaixaOcupado, 10, 0, true, {}},
        {Qt::Key_F9, kCaixaFechando, 10, 0, true, {AcaoPDV::EscolherCliente}},
        {Qt::Key_F9, kCaixaFechando, 10, 10, true, {AcaoPDV::EscolherCliente}},
        {Qt::Key_F9, kCaixaOcupado, 10, 0, true, {}},
        {Qt::Key_F12, kCaixaOcupado, 10, 0, true, {}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(pdvAcoesTecla(c.tecla, QString::fromLatin1(c.estado), c.total, c.pago, c.linhas), c.acoes)
            << std::hex << c.tecla << std::dec << " " << c.estado << " " << c.total << "/" << c.pago;
}

namespace {
class VendaRapidaTeste : public PDV
{
protected:
    void SetUp() override
    {
        PDV::SetUp();
        // The open register the payments go into.
        executar("INSERT INTO \"caixas\" (\"id\", \"empresaid\", \"tipo\", \"nome\", \"status\") VALUES ('C1', 'E1', '1', "
                 "'CAIXA 1', 0)");
        produto("1");                                        // 5,00, stock-controlled
        produto("2");                                        // with an ingredient
        produto("3", "E1", 1, 1);                            // the ingredient
        executar("UPDATE \"itens\" SET \"comissao\" = 10 WHERE \"id\" = 'i1'");
        executar("INSERT INTO \"itensinsumos\" (\"id\", \"precoid\", \"insumoid\", \"quantidade\", \"status\") "
                 "VALUES ('ins', 'p2', 'p3', 0.5, 1)");
    }
    VendaRapida venda(const QString& forma, std::optional<double> recebido)
    {
        return {.comercioId = "vr1", .abertura = QDateTime::currentDateTime(), .pessoaId = {}, .formaPagamento = forma,
                .recebido = recebido, .caixaId = "C1"};
    }
    QStringList entradas()
    {
        QSqlQuery q(banco());
        q.exec("SELECT \"operacao\", \"categoria\", \"valor\" FROM \"lancamentos\" WHERE \"comercioid\" = 'vr1' "
               "ORDER BY \"valor\" DESC");
        QStringList r;
        while (q.next())
            r << QString("%1 %2 %3").arg(q.value(0).toInt()).arg(q.value(1).toString(),
                                                                QString::number(q.value(2).toDouble(), 'f', 2));
        return r;
    }
    CarrinhoVendaRapida carrinho;
};
}

// The cart: one line per price with summed quantities at current prices; a unit off a line of
// 3 leaves 2, a line of half a unit goes.
TEST_F(VendaRapidaTeste, Carrinho)
{
    ASSERT_TRUE(carrinho.recriar());
    ASSERT_TRUE(carrinho.adicionar("p1", 1));
    executar("UPDATE \"itensprecos\" SET \"venda\" = 6 WHERE \"id\" = 'p1'");
    ASSERT_TRUE(carrinho.adicionar("p1", 2));
    ASSERT_TRUE(carrinho.adicionar("p2", 0.5));
    QList<LinhaVendaRapida> l = carrinho.linhas();
    ASSERT_EQ(l.size(), 2);
    EXPECT_DOUBLE_EQ(l[0].quantidade, 3);
    EXPECT_DOUBLE_EQ(l[0].vendatotal, 18);
    EXPECT_DOUBLE_EQ(carrinho.total(), 20.5);
    ASSERT_TRUE(carrinho.removerUma(l[0].id));
    ASSERT_TRUE(carrinho.removerUma(l[1].id));
    l = carrinho.linhas();
    ASSERT_EQ(l.size(), 1);
    EXPECT_DOUBLE_EQ(l[0].quantidade, 2);
    EXPECT_DOUBLE_EQ(l[0].vendatotal, 12);
    QString erro;
    EXPECT_FALSE(carrinho.adicionar("nenhum", 1, &erro));
    ASSERT_TRUE(carrinho.recriar());
    EXPECT_TRUE(carrinho.linhas().isEmpty());
}

// The confirmation's checks at the tolerance's edge, and an empty order.
TEST_F(VendaRapidaTeste, RecusasDaConfirmacao)
{
    EXPECT_TRUE(recusaVendaRapida(venda("DINHEIRO", std::nullopt), 20, 1).contains("não foi informado"));
    EXPECT_TRUE(recusaVendaRapida(venda("DINHEIRO", 19.90), 20, 1).isEmpty());
    EXPECT_TRUE(recusaVendaRapida(venda("DINHEIRO", 19.89), 20, 1).contains("igual ou maior"));
    EXPECT_TRUE(recusaVendaRapida(venda("DINHEIRO", 0), 0, 0).contains("Nenhum item adicionado"));
}

// A cash sale paid with 50 for 20,50: the finished sale, its lines with commission and the
// ingredient line, the stock movements, and the sale settled by its total: the notes and the
// change handed back, so the register holds the total and nothing is overpaid.
TEST_F(VendaRapidaTeste, GravaVendaInteiraComTroco)
{
    ASSERT_TRUE(carrinho.recriar());
    ASSERT_TRUE(carrinho.adicionar("p1", 3));
    ASSERT_TRUE(carrinho.adicionar("p2", 1.1));
    QString erro;
    ASSERT_TRUE(gravarVendaRapida(venda("DINHEIRO", 50), carrinho.linhas(), &erro)) << erro.toStdString();
    const QVariantMap d = doc("vr1");
    EXPECT_EQ(d["status"].toInt(), 1);
    EXPECT_EQ(d["identificacao"].toString(), "VENDA-RAPIDA");
    EXPECT_DOUBLE_EQ(d["total"].toDouble(), 20.5);
    EXPECT_EQ(entradas(), QStringList({"1 VENDAS DINHEIRO 50.00", "-1 TROCO 29.50"}));
    EXPECT_DOUBLE_EQ(valor("SELECT \"comissao\" FROM \"comerciositens\" WHERE \"precoid\" = 'p1'").toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(valor("SELECT \"quantidade\" FROM \"comerciositens\" WHERE \"tipo\" = 3 AND \"precoid\" = 'p3'")
                         .toDouble(),
                     0.55);
    EXPECT_EQ(contar("estoques", "\"status\" = 1"), 3);
    EXPECT_EQ(valor("SELECT \"documento\" FROM \"lancamentos\" WHERE \"categoria\" = 'VENDAS DINHEIRO'").toString(),
              codigoPedido("vr1"));
}

// What was received is what the register gets: a few cents short of the total within the
// tolerance are the sale's discount, whatever the form, so the register never expects money
// that never came in.
TEST_F(VendaRapidaTeste, LancaOValorRecebidoEAbateOsCentavos)
{
    const struct
    {
        const char* forma;
        double recebido;
        const char* entrada;
        double total, desconto;
    } casos[] = {
        {"DINHEIRO", 19.90, "1 VENDAS DINHEIRO 19.90", 19.90, 0.10},
        {"CARTÃO DE DÉBITO", 19.95, "1 VENDAS CARTÃO DE DÉBITO 19.95", 19.95, 0.05},
        {"DINHEIRO", 20, "1 VENDAS DINHEIRO 20.00", 20, 0},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(QString("%1 %2").arg(QString::fromUtf8(k.forma)).arg(k.recebido).toStdString());
        for (const char* t : {"estoques", "lancamentos", "comerciositens", "comercios"}) executar(QString("DELETE FROM \"%1\"").arg(t));
        ASSERT_TRUE(carrinho.recriar());
        ASSERT_TRUE(carrinho.adicionar("p1", 4));
        QString erro;
        ASSERT_TRUE(gravarVendaRapida(venda(QString::fromUtf8(k.forma), k.recebido), carrinho.linhas(), &erro))
            << erro.toStdString();
        EXPECT_EQ(entradas(), QStringList({QString::fromUtf8(k.entrada)}));
        const QVariantMap d = doc("vr1");
        EXPECT_EQ(d["status"].toInt(), 1);
        EXPECT_DOUBLE_EQ(d["total"].toDouble(), k.total);
        EXPECT_DOUBLE_EQ(d["desconto"].toDouble(), k.desconto);
    }
}

// "RECEBER" books the total as a receivable whatever was typed; an item whose ingredients are
// consumed elsewhere (insumobaixa 1) writes none.
TEST_F(VendaRapidaTeste, FormasSemTroco)
{
    executar("UPDATE \"itens\" SET \"insumobaixa\" = 1 WHERE \"id\" = 'i2'");
    ASSERT_TRUE(carrinho.recriar());
    ASSERT_TRUE(carrinho.adicionar("p2", 2));
    ASSERT_TRUE(gravarVendaRapida(venda("RECEBER", 30), carrinho.linhas()));
    EXPECT_EQ(entradas(), QStringList({"2 VENDAS RECEBER 10.00"}));
    EXPECT_EQ(contar("comerciositens", "\"tipo\" = 3"), 0);
}

// A write that fails half-way leaves nothing behind: no sale, no entry, no line, no stock.
TEST_F(VendaRapidaTeste, FalhaNaoDeixaNada)
{
    executar("CREATE EXCEPTION linha_recusada 'linha recusada'");
    executar("CREATE TRIGGER recusar_linha FOR \"comerciositens\" BEFORE INSERT AS BEGIN "
             "IF (NEW.\"tipo\" = 3) THEN EXCEPTION linha_recusada; END");
    ASSERT_TRUE(carrinho.recriar());
    ASSERT_TRUE(carrinho.adicionar("p1", 1));
    ASSERT_TRUE(carrinho.adicionar("p2", 1));
    QString erro;
    EXPECT_FALSE(gravarVendaRapida(venda("DINHEIRO", 10), carrinho.linhas(), &erro));
    EXPECT_TRUE(erro.contains("linha recusada")) << erro.toStdString();
    for (const char* t : {"comercios", "lancamentos", "comerciositens", "estoques"}) EXPECT_EQ(contar(t), 0) << t;
    EXPECT_EQ(carrinho.linhas().size(), 2);
}

// The one payment rule at the quick sale: cash above the total is the total with its change,
// any other form above it is refused before anything is written (the sale stays to be paid).
TEST_F(VendaRapidaTeste, CadaFormaAcimaDoTotalSegueARegraUnica)
{
    for (const CasoPagamento& c : kCasosPagamento) {
        if (c.parcial) continue;
        SCOPED_TRACE(c.nome);
        for (const char* t : {"estoques", "lancamentos", "comerciositens", "comercios"}) executar(QString("DELETE FROM \"%1\"").arg(t));
        executar("UPDATE \"itensprecos\" SET \"venda\" = ? WHERE \"id\" = 'p1'", {c.devido});
        ASSERT_TRUE(carrinho.recriar());
        ASSERT_TRUE(carrinho.adicionar("p1", 1));
        const VendaRapida v = venda(QString::fromUtf8(c.forma), c.pago);
        const QString recusa = recusaVendaRapida(v, c.devido, 1);
        QString erro;
        EXPECT_EQ(gravarVendaRapida(v, carrinho.linhas(), &erro), c.aceito) << erro.toStdString();
        if (!c.aceito) {
            EXPECT_TRUE(recusa.contains("O valor restante é R$ 50,00")) << recusa.toStdString();
            EXPECT_TRUE(erro.contains("O valor restante é R$ 50,00")) << erro.toStdString();
            EXPECT_EQ(contar("comercios"), 0);
            EXPECT_EQ(contar("lancamentos"), 0);
            continue;
        }
        EXPECT_TRUE(recusa.isEmpty()) << recusa.toStdString();
        QStringList esperadas{QString("1 VENDAS %1 %2").arg(QString::fromUtf8(c.forma), QString::number(c.entrada, 'f', 2))};
        if (c.troco > 0) esperadas << QString("-1 TROCO %1").arg(QString::number(c.troco, 'f', 2));
        EXPECT_EQ(entradas(), esperadas);
        EXPECT_EQ(doc("vr1")["status"].toInt(), 1);
    }
}
