#include "core/data/statusComercio.h"
#include "core/text/formato/funcaoDatas.h"
#include "registers/estoqueDeTeste.h"
#include "registers/estoque/funcaoMovimentarEstoque.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "support/bancoTeste.h"

#include <limits>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

struct Mov
{
    int operacao;
    double quantidade;
    QDateTime quando;
    QString empresa = "E1";
    int status = 1;
    QString id = {};
    QString imovel = "M1";
};

class Estoque : public EstoqueFixture
{
protected:
    double saldo(const QString& preco)
    {
        QString erro;
        const auto s = obterSaldoEstoque(preco, &erro);
        EXPECT_TRUE(s.has_value()) << erro.toStdString();
        return s.value_or(-999);
    }
    QVariantMap linha(const QString& id) { return linhaSQL(banco(), "estoques", id); }
    void documento(const QString& id, int tipo, const QString& empresa = "E1", const QString& imovel = "M1")
    {
        executar("INSERT INTO \"comercios\" (\"id\", \"empresaid\", \"imovelid\", \"tipo\", \"status\") VALUES (?, ?, ?, ?, 0)",
                 {id, empresa, imovel, tipo});
    }
    void linhaDoc(const QString& id, const QString& doc, const QString& preco, double qtd, int status = 1, int tipo = 0,
                  double compratotal = 4)
    {
        executar("INSERT INTO \"comerciositens\" (\"id\", \"comercioid\", \"precoid\", \"quantidade\", \"status\", \"tipo\", "
                 "\"descricao\", \"compratotal\") VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                 {id, doc, preco, qtd, status, tipo, "LINHA " + id, compratotal});
    }
};
}

// Each case is one price with its own movements; the balance is the last count plus entries
// minus exits since it, in the selected company's scope (its rows and those of no company).
TEST_F(Estoque, SaldoDaContagemEntradasESaidas)
{
    const struct Caso
    {
        const char* nome;
        QList<Mov> movs;
        double saldo;
    } casos[] = {
        {"sem nada", {}, 0},
        {"entradas e saídas sem contagem", {{1, 10, as(8)}, {-1, 2.5, as(9)}, {1, 0.25, as(10)}}, 7.75},
        {"só antes de 2020 sem contagem", {{1, 10, QDateTime(QDate(2019, 12, 31), QTime(23, 59))}}, 0},
        {"contagem às 10h: entrada anterior fora, saída no mesmo instante dentro",
         {{0, 5, as(10)}, {-1, 2, as(10)}, {1, 3, as(9)}}, 3},
        {"a última contagem vale", {{0, 100, as(8)}, {1, 1, as(9)}, {0, 4, as(11)}, {1, 1, as(12)}}, 5},
        {"contagem zero e saída dão negativo", {{0, 0, as(8)}, {-1, 2, as(9)}}, -2},
        {"cancelados não contam", {{0, 5, as(8)}, {0, 50, as(9), "E1", -1}, {1, 3, as(10), "E1", -1}}, 5},
        {"outra empresa não conta, nem sua contagem",
         {{0, 5, as(8)}, {0, 90, as(9), "E2"}, {1, 7, as(10), "E2"}, {-1, 1, as(10), "E2"}}, 5},
        {"linhas sem empresa contam", {{0, 5, as(8), ""}, {1, 2, as(9), ""}}, 7},
        {"todas as propriedades", {{1, 2, as(8), "E1", 1, {}, "M1"}, {1, 3, as(8), "E1", 1, {}, "M2"}}, 5},
        // Two counts at the same instant: the one with the greatest id, never both.
        {"duas contagens no mesmo instante", {{0, 5, as(10), "E1", 1, "a"}, {0, 7, as(10), "E1", 1, "b"}, {1, 1, as(11)}}, 8},
    };
    int n = 0;
    for (const Caso& c : casos) {
        const QString x = QString::number(++n);
        produto(x);
        int m = 0;
        for (const Mov& mv : c.movs)
            movimento(mv.id.isEmpty() ? x + "-" + QString::number(++m) : x + mv.id, "p" + x, mv.operacao, mv.quantidade,
                      mv.quando, mv.empresa, mv.imovel, mv.status);
        EXPECT_DOUBLE_EQ(saldo("p" + x), c.saldo) << c.nome;
    }
}

// The price qualifies only through an active item of the selected company or of none.
TEST_F(Estoque, SaldoDoItemQueNaoQualifica)
{
    produto("ativo", "");
    produto("inativo", "E1", 0);
    produto("outra", "E2");
    for (const char* x : {"ativo", "inativo", "outra"}) movimento(QString("m") + x, QString("p") + x, 1, 4, as(9), "");
    movimento("orfao", "semitem", 1, 4, as(9));
    EXPECT_DOUBLE_EQ(saldo("pativo"), 4);
    EXPECT_DOUBLE_EQ(saldo("pinativo"), 0);
    EXPECT_DOUBLE_EQ(saldo("poutra"), 0);
    EXPECT_DOUBLE_EQ(saldo("semitem"), 0);
    SessaoGlobal.empresaId = "E2";
    EXPECT_DOUBLE_EQ(saldo("poutra"), 4);
}

// A movement is written under its id: rewriting it (a cancellation) keeps one row and stamps
// it again, so an uploaded movement is waiting for upload once more.
TEST_F(Estoque, MovimentoReescritoPeloIdComCarimbo)
{
    produto("a");
    const QDateTime antes = agoraUTC().addSecs(-1);
    ASSERT_TRUE(movimentarEstoque("mov1", "pa", kOperacaoEntrada, 2.0004, 10.5, "Entrada d'água", "*", 1));
    QVariantMap l = linha("mov1");
    EXPECT_EQ(l.value("imovelid").toString(), "M1");
    EXPECT_EQ(l.value("empresaid").toString(), "E1");
    EXPECT_EQ(l.value("funcionarioid").toString(), "U1");
    EXPECT_EQ(l.value("descricao").toString(), "Entrada d'água");
    EXPECT_DOUBLE_EQ(l.value("quantidade").toDouble(), 2);
    EXPECT_DOUBLE_EQ(l.value("valor").toDouble(), 10.5);
    EXPECT_EQ(l.value("sincronizado").toInt(), 0);
    EXPECT_GE(l.value("dataupdate").toDateTime().toString(Qt::ISODate), antes.toString(Qt::ISODate));
    EXPECT_DOUBLE_EQ(saldo("pa"), 2);

    executar("UPDATE \"estoques\" SET \"sincronizado\" = 1, \"dataupdate\" = ? WHERE \"id\" = 'mov1'",
             {QDateTime(QDate(2021, 1, 1), QTime(0, 0))});
    ASSERT_TRUE(movimentarEstoque("mov1", "pa", kOperacaoEntrada, 2, 10.5, "Entrada d'água", "M2", kStatusMovimentoCancelado));
    EXPECT_EQ(linhas(), 1);
    l = linha("mov1");
    EXPECT_EQ(l.value("status").toInt(), -1);
    EXPECT_EQ(l.value("imovelid").toString(), "M2");
    EXPECT_EQ(l.value("sincronizado").toInt(), 0);
    EXPECT_GE(l.value("dataupdate").toDateTime().toString(Qt::ISODate), antes.toString(Qt::ISODate));
    EXPECT_DOUBLE_EQ(saldo("pa"), 0);

    // An empty id is a new movement.
    ASSERT_TRUE(movimentarEstoque("", "pa", kOperacaoSaida, 1, 0, "x", "M1", 1));
    EXPECT_EQ(linhas(), 2);
}

TEST_F(Estoque, FalhaAoMovimentarEAvisada)
{
    produto("a");
    msgs->esperar(Tipo::Erro, "Ocorreu o seguinte erro ao movimentar o estoque.");
    // An id longer than the column refuses the write.
    EXPECT_FALSE(movimentarEstoque(QString(60, 'x'), "pa", kOperacaoEntrada, 1, 0, "x", "M1", 1));
    EXPECT_EQ(linhas(), 0);
}

// The lines of each kind of document: direction, prefix and which lines move at all.
// A quantity or value past its column, or not finite, is not written: the price's balance
// stays readable (1e16 in one row made the sum overflow).
TEST_F(Estoque, QuantidadeForaDaColunaNaoEhGravada)
{
    produto("a");
    movimento("m0", "pa", kOperacaoEntrada, 5, as(8));
    const struct
    {
        double quantidade, valor;
        const char* campo;
    } casos[] = {
        {1e16, 0, "quantidade"},
        {1e12, 0, "quantidade"},
        {std::numeric_limits<double>::quiet_NaN(), 0, "quantidade"},
        {-std::numeric_limits<double>::infinity(), 0, "quantidade"},
        {1, 1e17, "valor"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.quantidade);
        MovimentoEstoque m;
        m.precoId = "pa";
        m.quantidade = c.quantidade;
        m.valor = c.valor;
        QString erro;
        EXPECT_FALSE(gravarMovimentoEstoque(banco(), m, &erro));
        EXPECT_TRUE(erro.contains(QString("\"%1\"").arg(c.campo))) << erro.toStdString();
    }
    EXPECT_EQ(linhas(), 1);
    EXPECT_DOUBLE_EQ(saldo("pa"), 5);
    MovimentoEstoque m;
    m.precoId = "pa";
    m.quantidade = 999999999999.999;
    QString erro;
    EXPECT_TRUE(gravarMovimentoEstoque(banco(), m, &erro)) << erro.toStdString();
}

TEST_F(Estoque, ProcessarPorTipoDeDocumento)
{
    produto("a");
    produto("sem", "E1", 1, 0);
    produto("nulo", "E1", 1, QVariant());
    const struct
    {
        int tipo;
        int operacao; // 99: no movement
        const char* prefixo;
    } casos[] = {
        {kTipoComercioVenda, -1, "Venda de 2 x LINHA "},
        {kTipoComercioCompra, 1, "Compra de 2 x LINHA "},
        {kTipoComercioConsumo, -1, "Consumo / Descarte de 2 x LINHA "},
        {kTipoComercioProducao, 1, "Produção / Fabricação de 2 x LINHA "},
        {kTipoComercioOrcamento, 99, ""},
        {kTipoComercioPedidoCompra, 99, ""},
    };
    for (const auto& c : casos) {
        const QString d = "d" + QString::number(c.tipo);
        documento(d, c.tipo);
        linhaDoc(d + "-a", d, "pa", 2);
        linhaDoc(d + "-insumo", d, "pa", 1.5, 1, 3);
        linhaDoc(d + "-cancelada", d, "pa", 9, -1);
        linhaDoc(d + "-sem", d, "psem", 1);
        linhaDoc(d + "-nulo", d, "pnulo", 1);
        linhaDoc(d + "-orfa", d, "naoexiste", 1);
        ASSERT_TRUE(processarEstoque(d, 1)) << c.tipo;
        if (c.operacao == 99) {
            EXPECT_EQ(linhas("\"id\" STARTING WITH ?", {d}), 0) << c.tipo;
            continue;
        }
        EXPECT_EQ(linhas("\"id\" STARTING WITH ?", {d}), 3) << c.tipo;
        const QVariantMap a = linha(d + "-a");
        EXPECT_EQ(a.value("operacao").toInt(), c.operacao) << c.tipo;
        EXPECT_EQ(a.value("descricao").toString(), QString(c.prefixo) + d + "-a") << c.tipo;
        EXPECT_DOUBLE_EQ(a.value("valor").toDouble(), 4);
        EXPECT_EQ(a.value("precoid").toString(), "pa");
        // An ingredient line subtracts whatever the document.
        const QVariantMap ins = linha(d + "-insumo");
        EXPECT_EQ(ins.value("operacao").toInt(), -1) << c.tipo;
        EXPECT_EQ(ins.value("descricao").toString(), "Gasto do Insumo 1,5 x LINHA " + d + "-insumo");
        EXPECT_EQ(linha(d + "-cancelada").value("status").toInt(), -1);
    }
}

// Finalising, reopening and finalising again rewrites the same rows; cancelling takes the
// document out of the balance, and the movements belong to the document's company and
// property whatever is selected.
TEST_F(Estoque, DocumentoFinalizadoReabertoECancelado)
{
    produto("a", "");
    movimento("contagem", "pa", 0, 10, as(8), "E2", "M9");
    documento("v1", kTipoComercioVenda, "E2", "M9");
    linhaDoc("l1", "v1", "pa", 3);
    SessaoGlobal.empresaId = "E1";
    SessaoGlobal.imovelId = "M1";
    ASSERT_TRUE(processarEstoque("v1", 1));
    QVariantMap l = linha("l1");
    EXPECT_EQ(l.value("empresaid").toString(), "E2");
    EXPECT_EQ(l.value("imovelid").toString(), "M9");

    SessaoGlobal.empresaId = "E2";
    EXPECT_DOUBLE_EQ(saldo("pa"), 7);
    executar("UPDATE \"comerciositens\" SET \"quantidade\" = 4 WHERE \"id\" = 'l1'");
    ASSERT_TRUE(processarEstoque("v1", 1));
    ASSERT_TRUE(processarEstoque("v1", 1));
    EXPECT_EQ(linhas("\"precoid\" = 'pa' AND \"operacao\" = -1"), 1);
    EXPECT_DOUBLE_EQ(saldo("pa"), 6);

    executar("UPDATE \"estoques\" SET \"sincronizado\" = 1");
    ASSERT_TRUE(processarEstoque("v1", kStatusMovimentoCancelado));
    EXPECT_DOUBLE_EQ(saldo("pa"), 10);
    EXPECT_EQ(linha("l1").value("sincronizado").toInt(), 0);
    EXPECT_EQ(linha("l1").value("status").toInt(), -1);
}

// The third line fails: none of the document's movements stays, and the caller hears of it.
TEST_F(Estoque, DocumentoComLinhaQueFalhaNaoDeixaNada)
{
    produto("a");
    documento("v1", kTipoComercioVenda);
    for (const char* id : {"l1", "l2", "l3", "l4"}) linhaDoc(id, "v1", "pa", 1);
    executar("ALTER TABLE \"estoques\" ADD CONSTRAINT ck_teste_estoque CHECK (\"id\" <> 'l3')");
    msgs->esperar(Tipo::Erro, "Ocorreu o seguinte erro ao movimentar o estoque.");
    QString erro;
    EXPECT_FALSE(processarEstoque("v1", 1, &erro));
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_EQ(linhas(), 0);
    // The connection is usable afterwards: a later run of another document commits.
    documento("v2", kTipoComercioCompra);
    linhaDoc("m1", "v2", "pa", 2);
    EXPECT_TRUE(processarEstoque("v2", 1));
    EXPECT_EQ(linhas(), 1);
}

TEST_F(Estoque, DocumentoInexistente)
{
    msgs->esperar(Tipo::Erro, "Negociação: ../naoexiste não localizada!");
    EXPECT_FALSE(processarEstoque("../naoexiste", 1));
    EXPECT_EQ(linhas(), 0);
}

// The balance at the counter walks the stock index, never the whole table.
TEST_F(Estoque, SaldoUsaOIndice)
{
    QString erro;
    const QString plano = planoSaldoEstoque(&erro);
    EXPECT_TRUE(plano.contains("IDX_ESTOQUES_PRECO_OPER_DATA")) << plano.toStdString() << erro.toStdString();
    EXPECT_FALSE(plano.contains("NATURAL")) << plano.toStdString();
}

// Another station counted 100 units; this station, its clock 30 s behind, then sells two:
// the movements are stamped with the server's time, after the count.
TEST_F(Estoque, EstacaoComRelogioAtrasadoVendeDepoisDaContagem)
{
    produto("1");
    movimento("CONTAGEM", "p1", kOperacaoContagem, 100, QDateTime::currentDateTime().addSecs(-2));
    struct RelogioAtrasado
    {
        RelogioAtrasado() { definirDesvioRelogioEstacao(-30000); }
        ~RelogioAtrasado() { definirDesvioRelogioEstacao(0); }
    } relogio;
    formBanco().configurar(formBanco().parametros());
    for (const char* id : {"V1", "V2"}) {
        MovimentoEstoque m;
        m.id = id;
        m.precoId = "p1";
        m.operacao = kOperacaoSaida;
        m.quantidade = 1;
        QString erro;
        EXPECT_TRUE(gravarMovimentoEstoque(banco(), m, &erro)) << erro.toStdString();
    }
    EXPECT_DOUBLE_EQ(saldo("p1"), 98);
}
