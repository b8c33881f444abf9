#include "core/data/funcaoConfiguracoes.h"
#include "core/data/statusComercio.h"
#include "core/session/uVariaveisGlobais.h"
#include "sales/comercioDeTeste.h"
#include "sales/documento/funcaoComercioBotoes.h"
#include "sales/documento/funcaoComercioMesclar.h"
#include "sales/documento/funcaoComercioTaxaServico.h"
#include "sales/documento/funcaoDocumentoVenda.h"
#include "sales/balcao/funcaoPDV.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/settings/funcaoConfigINI.h"
#include "registers/estoque/funcaoMovimentarEstoque.h"

#include <QSqlQuery>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

class Mesclar : public ComercioFixture
{
protected:
    void SetUp() override
    {
        ComercioFixture::SetUp();
        produto("1");
        executar("UPDATE \"itens\" SET \"controlarentrega\" = 1 WHERE \"id\" = 'i1'");
        produto("2"); // production not followed
    }
    // id:comercioid:status:entrega:impresso of the document's lines, by description.
    QStringList linhasDe(const QString& doc)
    {
        QSqlQuery q(banco());
        q.prepare("SELECT \"descricao\", \"status\", \"entrega\", \"impresso\", \"sincronizado\" FROM \"comerciositens\" "
                  "WHERE \"comercioid\" = ? ORDER BY \"descricao\"");
        q.addBindValue(doc);
        EXPECT_TRUE(q.exec());
        QStringList r;
        while (q.next())
            r << QString("%1 %2 %3 %4 s%5")
                     .arg(q.value(0).toString())
                     .arg(q.value(1).toInt())
                     .arg(q.value(2).toString())
                     .arg(q.value(3).toInt())
                     .arg(q.value(4).toInt());
        return r;
    }
    QStringList lancamentosDe(const QString& doc)
    {
        QSqlQuery q(banco());
        q.prepare("SELECT \"id\", \"status\", \"sincronizado\" FROM \"lancamentos\" WHERE \"comercioid\" = ? ORDER BY \"id\"");
        q.addBindValue(doc);
        EXPECT_TRUE(q.exec());
        QStringList r;
        while (q.next()) r << QString("%1 %2 s%3").arg(q.value(0).toString()).arg(q.value(1).toInt()).arg(q.value(2).toInt());
        return r;
    }
    void marcar(const QString& linha, const QString& entrega, int impresso)
    {
        executar("UPDATE \"comerciositens\" SET \"entrega\" = ?, \"impresso\" = ?, \"sincronizado\" = 1 WHERE \"id\" = ?",
                 {entrega, impresso, linha});
    }
};
}

// Two open sales with lines and entries: every line and entry of the source, cancelled ones
// too, moves with its status and is stamped; the source is cancelled; the target's own rows
// stay as they were.
TEST_F(Mesclar, MesclaDuasVendasComLancamentos)
{
    documento("alvo", kTipoComercioVenda);
    documento("fonte", kTipoComercioVenda);
    linhaDoc("a1", "alvo", "p1", 1, 10);
    linhaDoc("f1", "fonte", "p1", 2, 20);
    linhaDoc("f2", "fonte", "p2", 1, 5, 0, -1);
    lancamento("la", "alvo", kOperacaoCredito, 10);
    lancamento("lf1", "fonte", kOperacaoCredito, 20);
    lancamento("lf2", "fonte", kOperacaoCredito, 5, -1);
    executar("UPDATE \"comerciositens\" SET \"sincronizado\" = 1");
    executar("UPDATE \"lancamentos\" SET \"sincronizado\" = 1");

    QString erro;
    ASSERT_TRUE(comercioMesclar("fonte", "alvo", &erro)) << erro.toStdString();
    EXPECT_EQ(linhasDe("alvo"), QStringList({"LINHA a1 1  0 s1", "LINHA f1 1  0 s0", "LINHA f2 -1  0 s0"}));
    EXPECT_EQ(lancamentosDe("alvo"), QStringList({"la 1 s1", "lf1 1 s0", "lf2 -1 s0"}));
    EXPECT_TRUE(linhasDe("fonte").isEmpty());
    EXPECT_TRUE(lancamentosDe("fonte").isEmpty());
    EXPECT_EQ(doc("fonte")["status"].toInt(), kStatusComercioCancelado);
    EXPECT_EQ(doc("fonte")["sincronizado"].toInt(), 0);
    EXPECT_EQ(doc("alvo")["status"].toInt(), kStatusComercioAberto);
    // Its totals follow the lines it received (the cancelled one does not count), stamped.
    EXPECT_DOUBLE_EQ(doc("alvo")["subtotal"].toDouble(), 30);
    EXPECT_EQ(doc("alvo")["sincronizado"].toInt(), 0);
}

// One transaction: when cancelling the source fails, no line or entry has moved; a source
// closed meanwhile (another workstation finalised it) is refused and left alone.
TEST_F(Mesclar, MesclagemInteiraOuNada)
{
    documento("alvo", kTipoComercioVenda);
    documento("fonte", kTipoComercioVenda);
    linhaDoc("f1", "fonte", "p1", 1, 10);
    lancamento("lf1", "fonte", kOperacaoCredito, 10);
    executar("CREATE EXCEPTION sem_cancelar 'cancelamento recusado'");
    executar("CREATE TRIGGER recusar_cancelamento FOR \"comercios\" BEFORE UPDATE AS BEGIN "
             "IF (NEW.\"status\" = -1) THEN EXCEPTION sem_cancelar; END");
    QString erro;
    bool recusado = true;
    EXPECT_FALSE(comercioMesclar("fonte", "alvo", &erro, &recusado));
    EXPECT_FALSE(recusado);
    EXPECT_TRUE(erro.contains("cancelamento recusado")) << erro.toStdString();
    EXPECT_EQ(linhasDe("fonte").size(), 1);
    EXPECT_EQ(lancamentosDe("fonte").size(), 1);
    EXPECT_EQ(doc("fonte")["status"].toInt(), kStatusComercioAberto);
    executar("DROP TRIGGER recusar_cancelamento");

    executar("UPDATE \"comercios\" SET \"status\" = 1 WHERE \"id\" = 'fonte'");
    EXPECT_FALSE(comercioMesclar("fonte", "alvo", &erro, &recusado));
    EXPECT_TRUE(recusado);
    EXPECT_EQ(erro, "O pedido #FONTE não está mais aberto: nada foi alterado.");
    EXPECT_EQ(linhasDe("fonte").size(), 1);
    EXPECT_FALSE(comercioMesclar("alvo", "alvo", &erro, &recusado));
    EXPECT_TRUE(recusado);
}

// Copying a quote: cancelled lines stay behind; the copies are new lines, not printed, and a
// line whose production is followed is requested again (so it reaches the kitchen); a line
// without production keeps its state, an ingredient line stays "USADO" and points to the copy
// of its product line. The quote is not changed.
TEST_F(Mesclar, CopiaDeOrcamento)
{
    documento("venda", kTipoComercioVenda);
    documento("orc", kTipoComercioOrcamento);
    linhaDoc("q1", "orc", "p1", 2, 10);
    linhaDoc("q2", "orc", "p2", 1, 5);
    linhaDoc("q3", "orc", "p1", 1, 5, 0, -1);
    linhaDoc("q4", "orc", "p2", 0.2, 0, 0, 1, kTipoLinhaInsumo);
    marcar("q1", "PRODUZIDO", 1);
    marcar("q2", "ENTREGUE", 1);
    marcar("q3", "SOLICITADO", 0);
    marcar("q4", "USADO", 0);
    executar("UPDATE \"comerciositens\" SET \"linhaorigemid\" = 'q1', \"divisao\" = 'PAGO' WHERE \"id\" = 'q4'");

    QString erro;
    ASSERT_EQ(comercioCopiarItens("orc", "venda", &erro), 3) << erro.toStdString();
    EXPECT_EQ(linhasDe("venda"), QStringList({"LINHA q1 1 SOLICITADO 0 s0", "LINHA q2 1 ENTREGUE 0 s0",
                                               "LINHA q4 1 USADO 0 s0"}));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"comercioid\" = 'venda' AND \"id\" IN "
                    "('q1', 'q2', 'q4')")
                  .toInt(),
              0);
    EXPECT_EQ(valor("SELECT i.\"linhaorigemid\" FROM \"comerciositens\" i WHERE i.\"comercioid\" = 'venda' AND "
                    "i.\"descricao\" = 'LINHA q4'"),
              valor("SELECT \"id\" FROM \"comerciositens\" WHERE \"comercioid\" = 'venda' AND \"descricao\" = 'LINHA q1'"));
    EXPECT_TRUE(valor("SELECT \"divisao\" FROM \"comerciositens\" WHERE \"comercioid\" = 'venda' AND "
                      "\"descricao\" = 'LINHA q4'")
                    .isNull());
    EXPECT_EQ(valor("SELECT SUM(\"quantidade\") FROM \"comerciositens\" WHERE \"comercioid\" = 'venda'").toDouble(), 3.2);
    EXPECT_DOUBLE_EQ(doc("venda")["subtotal"].toDouble(), 15); // the copies' totals, stored with them
    EXPECT_EQ(linhasDe("orc"), QStringList({"LINHA q1 1 PRODUZIDO 1 s1", "LINHA q2 1 ENTREGUE 1 s1",
                                             "LINHA q3 -1 SOLICITADO 0 s1", "LINHA q4 1 USADO 0 s1"}));
    EXPECT_EQ(doc("orc")["status"].toInt(), kStatusComercioAberto);

    // Into a closed sale nothing is copied.
    executar("UPDATE \"comercios\" SET \"status\" = 1 WHERE \"id\" = 'venda'");
    bool recusado = false;
    EXPECT_EQ(comercioCopiarItens("orc", "venda", &erro, &recusado), -1);
    EXPECT_TRUE(recusado);
    EXPECT_EQ(linhasDe("venda").size(), 3);
}

// Copied into a sale whose stock moved already (reopened), the copies move theirs in the same
// write, as a line added there by any channel does; into a sale that moved none, nothing moves.
TEST_F(Mesclar, CopiaParaVendaReabertaMoveOEstoqueDasCopias)
{
    documento("venda", kTipoComercioVenda);
    documento("nova", kTipoComercioVenda);
    documento("orc", kTipoComercioOrcamento);
    linhaDoc("v1", "venda", "p1", 1, 5);
    ASSERT_TRUE(processarEstoque("venda", kStatusMovimentoAtivo));
    linhaDoc("q1", "orc", "p2", 2, 10);
    const auto movidas = [&](const QString& doc) {
        return valor("SELECT COUNT(*) FROM \"estoques\" e JOIN \"comerciositens\" l ON l.\"id\" = e.\"id\" "
                     "WHERE l.\"comercioid\" = ? AND e.\"status\" = 1",
                     {doc})
            .toInt();
    };
    QString erro;
    ASSERT_EQ(comercioCopiarItens("orc", "venda", &erro), 1) << erro.toStdString();
    EXPECT_EQ(movidas("venda"), 2);
    ASSERT_EQ(comercioCopiarItens("orc", "nova", &erro), 1) << erro.toStdString();
    EXPECT_EQ(movidas("nova"), 0);
}

// Which documents the merge window offers, by action and type.
TEST_F(Mesclar, Candidatos)
{
    struct Caso
    {
        QString acao;
        int tipo;
        std::optional<int> candidatos;
    };
    const Caso casos[] = {{kAcaoMesclar, kTipoComercioVenda, kTipoComercioVenda},
                          {kAcaoMesclar, kTipoComercioCompra, kTipoComercioCompra},
                          {kAcaoCopiar, kTipoComercioVenda, kTipoComercioOrcamento},
                          {kAcaoCopiar, kTipoComercioCompra, kTipoComercioPedidoCompra},
                          {kAcaoCopiar, kTipoComercioConsumo, std::nullopt}};
    for (const Caso& c : casos)
        EXPECT_EQ(tipoCandidatosMesclar(c.acao, c.tipo), c.candidatos) << c.acao.toStdString() << " " << c.tipo;

    documento("atual", kTipoComercioVenda);
    documento("outra", kTipoComercioVenda);
    documento("fechada", kTipoComercioVenda, 1);
    documento("orc", kTipoComercioOrcamento);
    executar("INSERT INTO \"comercios\" (\"id\", \"empresaid\", \"tipo\", \"status\") VALUES ('alheia', 'E2', 0, 0)");
    const auto ids = [&](const QString& acao, int tipo) {
        const ConsultaSQL c = consultaCandidatosMesclar(acao, "atual", tipo, "E1");
        QSqlQuery q(banco());
        q.prepare(c.texto);
        for (const QVariant& v : c.valores) q.addBindValue(v);
        EXPECT_TRUE(q.exec());
        QStringList r;
        while (q.next()) r << q.value("id").toString() + "/" + q.value("pedido").toString();
        r.sort();
        return r;
    };
    EXPECT_EQ(ids(kAcaoMesclar, kTipoComercioVenda), QStringList({"outra/OUTRA"}));
    EXPECT_EQ(ids(kAcaoCopiar, kTipoComercioVenda), QStringList({"orc/ORC"}));
    EXPECT_EQ(ids(kAcaoCopiar, kTipoComercioProducao), QStringList({"orc/ORC", "outra/OUTRA"}));
}

namespace {
class TaxaServico : public ComercioFixture
{
protected:
    void SetUp() override
    {
        ComercioFixture::SetUp();
        criarTabelasTeste(banco(), {"configuracoes"});
    }
};
}

// Saving writes the three settings of the company and the session holds them at once; a fee
// that is not a number writes nothing; an empty cover charge is "0"; a cover charge that is
// not a number is stored as typed and counts as none.
TEST_F(TaxaServico, GravaERefrescaASessao)
{
    struct Caso
    {
        bool fixo, comandas;
        QString valor, couvert;
        QString tipoGravado, couvertGravado;
        double valorSessao, couvertSessao;
    };
    const Caso casos[] = {{false, true, "10", "", "porcentagemcomandas", "0", 10, 0},
                          {true, false, "2,5", "3,75", "fixo", "3,75", 2.5, 3.75},
                          {true, true, "7", ",", "fixocomandas", ",", 7, 0},
                          {false, false, "12,125", "0", "porcentagem", "0", 12.125, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipoGravado.toStdString());
        ASSERT_TRUE(gravarTaxaServico({c.fixo, c.comandas, c.valor, c.couvert}));
        EXPECT_EQ(lerConfiguracao(kChaveTaxaServicoTipo, "E1", ""), c.tipoGravado);
        EXPECT_EQ(lerConfiguracao(kChaveTaxaServicoValor, "E1", ""), c.valor);
        EXPECT_EQ(lerConfiguracao(kChaveTaxaServicoCouvert, "E1", ""), c.couvertGravado);
        EXPECT_EQ(SessaoGlobal.taxaServicoTipo, c.tipoGravado);
        EXPECT_DOUBLE_EQ(SessaoGlobal.taxaServicoValor, c.valorSessao);
        EXPECT_DOUBLE_EQ(SessaoGlobal.taxaServicoCouvert, c.couvertSessao);
        const TaxaServicoGravada lida = lerTaxaServico();
        EXPECT_EQ(lida.fixo, std::optional<bool>(c.fixo));
        EXPECT_EQ(lida.comandas, c.comandas);
    }
    for (const QString& ruim : {QString(), QString(","), QString("abc")}) {
        msgs->esperar(Tipo::Avisar, "Informe um valor válido.");
        EXPECT_FALSE(gravarTaxaServico({true, false, ruim, "1"}));
        msgs->verificarConsumidas();
    }
    EXPECT_EQ(lerConfiguracao(kChaveTaxaServicoValor, "E1", ""), "12,125");
    EXPECT_EQ(SessaoGlobal.taxaServicoTipo, "porcentagem");
}

// The fee is one figure on every page: the automatic fee rounds on the decimal (10 % of 225,75
// is 22,58); when the rule changes the open sales whose fee followed it store the new one at
// once, as the payment reads it; a fee typed at the counter stays through the next phone order
// and the change; a finished sale keeps its amounts. A fee the rule made follows it still after
// a line written at the counter, and one stored a cent off (rounded on the binary figure) too.
TEST_F(TaxaServico, TaxaDaRegraEmTodaPaginaEDigitadaFica)
{
    criarTabelasTeste(banco(), {"itensinsumos"});
    produto("1");
    // What the payment page charges: the lines with the fee by the rule as it stands.
    const auto cobrado = [&](const QString& id) {
        EntradaTotaisComercio e;
        EXPECT_TRUE(lerTotaisComercio(banco(), id, &e));
        EXPECT_TRUE(aplicarTaxaServicoAtual(banco(), &e));
        return arredondarDinheiro(calcularTotaisComercio(e).total);
    };
    ASSERT_TRUE(gravarTaxaServico({false, false, "10", ""}));
    for (const char* id : {"auto", "digitada", "fechada", "balcao", "antiga"}) {
        documento(id, kTipoComercioVenda);
        executar("UPDATE \"comercios\" SET \"comanda\" = 5 WHERE \"id\" = ?", {id});
        pedidoDoCelular(id, 225.75);
    }
    EXPECT_DOUBLE_EQ(doc("auto")["servico"].toDouble(), 22.58);
    EXPECT_DOUBLE_EQ(doc("auto")["total"].toDouble(), 248.33);
    QString erro;
    ASSERT_TRUE(pdvGravarAjustes("digitada", 0, 0, 0, 0, &erro)) << erro.toStdString();
    pedidoDoCelular("digitada", 10);
    EXPECT_DOUBLE_EQ(doc("digitada")["servico"].toDouble(), 0);
    EXPECT_DOUBLE_EQ(doc("digitada")["total"].toDouble(), 235.75);
    executar("UPDATE \"comercios\" SET \"status\" = 1 WHERE \"id\" = 'fechada'");
    pedidoDoCelular("balcao", 10, "p1", false);
    EXPECT_DOUBLE_EQ(doc("balcao")["servico"].toDouble(), 23.58);
    pedidoDoCelular("balcao", 4.25);
    EXPECT_DOUBLE_EQ(doc("balcao")["servico"].toDouble(), 24);
    executar("UPDATE \"comercios\" SET \"servico\" = 22.57, \"total\" = 248.32 WHERE \"id\" = 'antiga'");

    ASSERT_TRUE(gravarTaxaServico({false, false, "12,5", ""}));
    const struct Caso
    {
        const char* id;
        double servico, total;
    } casos[] = {{"auto", 28.22, 253.97}, {"digitada", 0, 235.75}, {"fechada", 22.58, 248.33},
                   {"balcao", 30, 270}, {"antiga", 28.22, 253.97}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.id);
        const QVariantMap d = doc(c.id);
        EXPECT_DOUBLE_EQ(d["servico"].toDouble(), c.servico);
        EXPECT_DOUBLE_EQ(d["total"].toDouble(), c.total);
        if (d["status"].toInt() == kStatusComercioAberto) EXPECT_DOUBLE_EQ(cobrado(c.id), c.total);
    }
}

namespace {
class BotoesPrincipais : public PastaTesteFixture
{
};
}

// The editor's list of actions per type and the stored buttons.
TEST_F(BotoesPrincipais, AcoesEGravacao)
{
    EXPECT_EQ(acoesBotoesPrincipais(kTipoComercioVenda).size(), 12);
    const QList<AcaoBotaoPrincipal> compra = acoesBotoesPrincipais(kTipoComercioCompra);
    EXPECT_EQ(compra.size(), 10);
    for (const AcaoBotaoPrincipal& a : compra) EXPECT_FALSE(a.nome.contains("NF")) << a.nome.toStdString();
    EXPECT_TRUE(acoesBotoesPrincipais(kTipoComercioVenda).first().nome.isEmpty());

    EXPECT_EQ(botoesPrincipaisParaEdicao(1), QStringList({"btnImprimir", "btnFinalizarImprimirNaoFiscal", "", ""}));
    EXPECT_EQ(lerBotoesPrincipais(1), QStringList({"", "", "", ""}));
    ASSERT_TRUE(gravarBotoesPrincipais(1, {"btnFinalizar", "", "MenuRelatorioA4", ""}));
    EXPECT_EQ(lerINIString("Comercio1Botoes", "B3", "botoes.ini", "?"), "MenuRelatorioA4");
    EXPECT_EQ(lerINIString("Comercio1Botoes", "B2", "botoes.ini", "?"), "");
    EXPECT_EQ(botoesPrincipaisParaEdicao(1), QStringList({"btnFinalizar", "", "MenuRelatorioA4", ""}));
    EXPECT_EQ(lerBotoesPrincipais(0), QStringList({"", "", "", ""}));
}
