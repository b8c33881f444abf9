// What an order from a phone reads before it writes, for both order servers.
#include "sales/comandas/funcaoPedidoComanda.h"
#include "sales/balcao/funcaoRoboPDV.h"
#include "sales/comandas/funcaoComandasAtendimento.h"
#include "sales/comandas/funcaoPedidosOnline.h"
#include "sales/comercioDeTeste.h"
#include "core/data/funcaoCarimbo.h"
#include "core/text/codigos/funcaoUUID.h"
#include "support/bancoTeste.h"
#include "support/duasEstacoes.h"
#include "support/esperarAte.h"

#include <QSqlQuery>

#include <atomic>
#include <functional>
#include <thread>

namespace {
// Each line the order writes as a plain product line at its price, as a server builds one.
bool montarLinhasSimples(QSqlDatabase& t, PedidoDaComanda& p, const ContextoPedidoComanda& c, QList<LinhaDocumento>* novas,
                         QString*)
{
    for (qsizetype n = 0; n < p.linhas.size(); ++n) {
        if (!p.destinos[n].escrever) continue;
        ValoresLinhaComercio v;
        v.id = p.destinos[n].id;
        v.comercioId = p.venda;
        v.precoId = p.linhas[n].precoId;
        v.descricao = "PEDIDO";
        v.quantidade = p.destinos[n].quantidade;
        v.vendaUnitario = c.precos[v.precoId].venda;
        novas->append(LinhaDocumento{montarLinhaComercio(t, v)});
    }
    return true;
}

class PedidoComanda : public ComercioFixture
{
protected:
    void venda(const QString& id, int tipo, int comanda, const QString& abertura, int status = 0, const QString& empresa = "E1")
    {
        executar("INSERT INTO \"comercios\" (\"id\", \"empresaid\", \"tipo\", \"status\", \"comanda\", \"abertura\", \"subtotal\", "
                 "\"desconto\", \"acrescimo\", \"servico\", \"frete\", \"total\") VALUES (?, ?, ?, ?, ?, ?, 12.5, 1, 0, 0, 0, 11.5)",
                 {id, empresa, tipo, status, comanda, QDateTime::fromString(abertura, Qt::ISODate)});
    }
};
}

// The tab's open sale is the first opened of the company's open ones; the waiters' pages take
// any type, the web app's only a sale. Its amounts come with it, as the order's totals start
// from them.
TEST_F(PedidoComanda, VendaAbertaDaComandaComOuSemTipo)
{
    venda("orcamento", kTipoComercioOrcamento, 4, "2026-01-01T10:00:00");
    venda("venda", kTipoComercioVenda, 4, "2026-01-01T11:00:00");
    venda("posterior", kTipoComercioVenda, 4, "2026-01-01T12:00:00");
    venda("fechada", kTipoComercioVenda, 4, "2026-01-01T09:00:00", kStatusComercioFinalizado);
    venda("outra", kTipoComercioVenda, 4, "2026-01-01T08:00:00", 0, "E2");
    const struct
    {
        std::optional<int> tipo;
        qint64 comanda;
        const char* id;
    } casos[] = {{std::nullopt, 4, "orcamento"}, {kTipoComercioVenda, 4, "venda"}, {std::nullopt, 5, ""}};
    for (const auto& c : casos) {
        VendaPedido v;
        ASSERT_TRUE(lerVendaAbertaDaComanda(banco(), "E1", c.comanda, c.tipo, &v));
        EXPECT_EQ(v.id, c.id);
        EXPECT_EQ(v.existe, !QString(c.id).isEmpty());
        if (v.existe) {
            EXPECT_EQ(v.comanda, 4);
            EXPECT_DOUBLE_EQ(v.base.subtotal.value_or(-1), 12.5);
            EXPECT_DOUBLE_EQ(v.base.desconto, 1);
        }
    }
    VendaPedido v;
    ASSERT_TRUE(lerVendaPedido(banco(), "fechada", &v));
    EXPECT_TRUE(v.existe);
    EXPECT_EQ(v.status, kStatusComercioFinalizado);
}

// The lines an earlier send wrote, with their sale's tab; prices by id, all of them or only
// those for sale in the selected company.
TEST_F(PedidoComanda, LinhasGravadasEPrecos)
{
    venda("v4", kTipoComercioVenda, 4, "2026-01-01T10:00:00");
    linhaDoc("l1", "v4", "p1", 1, 5);
    QHash<QString, LinhaGravadaPedido> gravadas;
    ASSERT_TRUE(lerLinhasGravadasPedido(banco(), {"l1", "l2"}, &gravadas));
    ASSERT_EQ(gravadas.size(), 1);
    EXPECT_EQ(gravadas.value("l1").venda, "v4");
    EXPECT_EQ(gravadas.value("l1").comanda, 4);

    produto("1");
    produto("2", "E2");
    produto("3", "E1", 0);
    for (const bool somenteAVenda : {false, true}) {
        QHash<QString, PrecoPedido> precos;
        ASSERT_TRUE(lerPrecosPedido(banco(), {"p1", "p2", "p3", "p9"}, somenteAVenda, &precos));
        EXPECT_EQ(precos.size(), somenteAVenda ? 1 : 3) << somenteAVenda;
        EXPECT_EQ(precos.value("p1").itemId, "i1");
        EXPECT_DOUBLE_EQ(precos.value("p1").venda, 5);
        EXPECT_TRUE(precos.value("p1").controlaEstoque);
    }
}

// Several orders in one call, as a batching server writes them: the orders of one tab land in
// the sale it has, a cart line sent again with more units writes the units added (the earlier
// order of the same call counts), a tab without a sale gets one, and each sale's totals hold
// its lines. A refused order says why and which line.
TEST_F(PedidoComanda, UmaChamadaEscreveOsPedidosDeVariasComandas)
{
    criarTabelasTeste(banco(), {"itensinsumos", "complementos", "configuracoes"});
    produto("1");
    venda("v4", kTipoComercioVenda, 4, "2026-01-01T10:00:00");
    const QString linhaA = novoId(), linhaB = novoId();
    const auto pedido = [](qint64 comanda, const QString& id, const QString& preco, double quantidade) {
        PedidoDaComanda p;
        p.cabecalho.comanda = comanda;
        p.comandaCarrinho = comanda;
        LinhaCarrinhoComanda l;
        l.id = id;
        l.precoId = preco;
        l.quantidade = quantidade;
        p.linhas << l;
        return p;
    };
    OpcoesPedidoComanda o;
    o.montar = montarLinhasSimples;
    const auto gravar = [&](QList<PedidoDaComanda*> pedidos, QString* erro) {
        return Transacao{}.executar(banco(), [&](QSqlDatabase& t, QString* e) { return gravarPedidosComanda(t, pedidos, o, e); },
                                    erro);
    };
    PedidoDaComanda a = pedido(4, linhaA, "p1", 1), b = pedido(4, linhaA, "p1", 3), c = pedido(5, linhaB, "p1", 1);
    QString erro;
    ASSERT_TRUE(gravar({&a, &b, &c}, &erro)) << erro.toStdString();
    EXPECT_EQ(a.venda, "v4");
    EXPECT_EQ(b.venda, "v4");
    EXPECT_EQ(b.destinos.value(0).id, idAcrescimoPedido(linhaA, 1));
    EXPECT_DOUBLE_EQ(b.destinos.value(0).quantidade, 2);
    EXPECT_FALSE(c.venda.isEmpty());
    EXPECT_NE(c.venda, "v4");
    const auto subtotal = [&](const QString& venda) {
        QSqlQuery q(banco());
        q.prepare("SELECT \"subtotal\" FROM \"comercios\" WHERE \"id\" = ?");
        q.addBindValue(venda);
        return q.exec() && q.next() ? q.value(0).toDouble() : -1;
    };
    EXPECT_DOUBLE_EQ(subtotal("v4"), 12.5 + 3 * 5);
    EXPECT_DOUBLE_EQ(subtotal(c.venda), 5);

    // Sent again as it is: nothing is written and the order names the sale it went to.
    PedidoDaComanda denovo = pedido(4, linhaA, "p1", 3);
    ASSERT_TRUE(gravar({&denovo}, &erro)) << erro.toStdString();
    EXPECT_TRUE(denovo.jaGravado);
    EXPECT_EQ(denovo.venda, "v4");

    const struct
    {
        PedidoDaComanda pedido;
        RecusaPedidoComanda recusa;
        CarrinhoPedido carrinho;
    } recusados[] = {
        {pedido(4, linhaA, "p1", 2), RecusaPedidoComanda::Carrinho, CarrinhoPedido::Diminuido},
        {pedido(6, linhaA, "p1", 3), RecusaPedidoComanda::Carrinho, CarrinhoPedido::OutraComanda},
        {pedido(4, novoId(), "p9", 1), RecusaPedidoComanda::PrecoDesconhecido, CarrinhoPedido::Aceito},
    };
    for (auto r : recusados) {
        EXPECT_FALSE(gravar({&r.pedido}, &erro));
        EXPECT_EQ(r.pedido.recusa, r.recusa);
        EXPECT_EQ(r.pedido.carrinho, r.carrinho);
        EXPECT_EQ(r.pedido.linhaRecusada, 0);
    }
    EXPECT_DOUBLE_EQ(subtotal("v4"), 12.5 + 3 * 5);
}

// The orders of one call take their tokens and read what their carts wrote together: a token
// the phone was told "not arrived" for refuses its order and the call writes nothing; each
// order's lines come back under its own prefix, a removed one only when asked.
TEST_F(PedidoComanda, OneCallsOrdersTakeTheirTokensAndReadTheirLinesTogether)
{
    criarTabelasTeste(banco(), {"itensinsumos", "complementos", "configuracoes"});
    produto("1");
    const auto prefixo = [] { return novoId().left(kTamanhoPrefixoPedido); };
    const QString a = prefixo(), b = prefixo(), vazio = prefixo(), recusado = prefixo();
    QString erro;
    ChegadaPedido chegada = ChegadaPedido::Chegou;
    QList<LinhaDoPedido> nenhuma;
    ASSERT_TRUE(conferirChegadaPedido(banco(), recusado, &chegada, &nenhuma, &erro)) << erro.toStdString();
    ASSERT_EQ(chegada, ChegadaPedido::NaoChegou);
    const auto pedido = [](const QString& prefixo, qint64 comanda, int linhas) {
        PedidoDaComanda p;
        p.cabecalho.comanda = comanda;
        p.comandaCarrinho = comanda;
        p.prefixo = prefixo;
        for (int n = 0; n < linhas; ++n) {
            LinhaCarrinhoComanda l;
            l.id = idLinhaDoPedido(prefixo, QString::number(n));
            l.precoId = "p1";
            l.quantidade = 1;
            p.linhas << l;
        }
        return p;
    };
    OpcoesPedidoComanda o;
    o.montar = montarLinhasSimples;
    const auto gravar = [&](QList<PedidoDaComanda*> pedidos) {
        return Transacao{}.executar(banco(), [&](QSqlDatabase& t, QString* e) { return gravarPedidosComanda(t, pedidos, o, e); }, &erro);
    };
    PedidoDaComanda pa = pedido(a, 4, 2), pr = pedido(recusado, 5, 1), pb = pedido(b, 5, 1);
    EXPECT_FALSE(gravar({&pa, &pr, &pb}));
    EXPECT_EQ(pr.recusa, RecusaPedidoComanda::NaoChegou);
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"comerciositens\"").toInt(), 0);
    // Without it (and with a second send of the first in the same call) both are written.
    PedidoDaComanda pa2 = pedido(a, 4, 2);
    ASSERT_TRUE(gravar({&pa, &pb, &pa2})) << erro.toStdString();
    EXPECT_TRUE(pa2.jaGravado);

    const QString removida = idLinhaDoPedido(a, "0");
    executar("UPDATE \"comerciositens\" SET \"status\" = ? WHERE \"id\" = ?", {kStatusLinhaRemovida, removida});
    for (const bool removidas : {false, true}) {
        QHash<QString, QList<LinhaDoPedido>> lidas;
        ASSERT_TRUE(lerLinhasDosPedidos(banco(), {a, b, vazio, a, "curto"}, &lidas, &erro, removidas)) << erro.toStdString();
        QStringList deA;
        for (const LinhaDoPedido& l : lidas.value(a)) deA << l.id;
        EXPECT_EQ(deA.contains(removida), removidas);
        EXPECT_EQ(deA.size(), removidas ? 2 : 1);
        ASSERT_EQ(lidas.value(b).size(), 1);
        EXPECT_EQ(lidas.value(b).first().comanda, 5);
        EXPECT_EQ(lidas.value(b).first().venda, pb.venda);
        EXPECT_FALSE(lidas.contains(vazio));
    }
    // Taken together, each token answers as it stands: the refused one still refused.
    QSet<QString> naoChegaram;
    ASSERT_TRUE(Transacao{}.executar(banco(), [&](QSqlDatabase& t, QString* e) {
        return tomarTokensPedido(t, {a, recusado, vazio, a}, &naoChegaram, e);
    }, &erro)) << erro.toStdString();
    EXPECT_EQ(naoChegaram, QSet<QString>{recusado});
}

// Two stations, each with a connection of its own, opening a sale on a tab that has none at
// once: a phone's first order on one, and on the other each path that opens a tab's sale (the
// other server's first order, the tab screen's "start every card", the self-service station,
// the counter accepting a customer's order that waited on the tab).
// A third holds the tab's row until both wait for it, so that both have read "no sale"
// before either opens one. The tab ends with one open sale, holding what both wrote.
TEST_F(PedidoComanda, DuasEstacoesNaComandaSemVendaAbremUmaSo)
{
    criarTabelasTeste(banco(), {"itensinsumos", "complementos", "configuracoes", "comandas"});
    produto("1");
    executar("INSERT INTO \"empresas\" (\"id\", \"nome\") VALUES ('E1', 'LOJA')");
    executar("INSERT INTO \"comandas\" (\"id\", \"empresaid\", \"numero\", \"status\") VALUES ('k9', 'E1', 9, 1)");
    OpcoesPedidoComanda o;
    o.montar = montarLinhasSimples;
    const auto pedido = [&](QString* erro) {
        PedidoDaComanda p;
        p.cabecalho.comanda = 9;
        p.comandaCarrinho = 9;
        LinhaCarrinhoComanda l;
        l.id = novoId();
        l.precoId = "p1";
        l.quantidade = 1;
        p.linhas << l;
        return Transacao{}.executar(formBanco().Banco(), [&](QSqlDatabase& t, QString* m) {
            return gravarPedidosComanda(t, {&p}, o, m);
        }, erro);
    };
    using Escrita = std::function<bool(QString*)>;
    const struct
    {
        const char* caminho;
        Escrita escrever;
        int linhas; // on the tab's sale afterwards, the phone's order included
        bool comPedidoAguardando = false;
    } casos[] = {
        {"primeiro pedido do outro servidor", pedido, 2},
        {"iniciar todas as comandas", [](QString* erro) {
             return iniciarTodasComandas(formBanco().Banco(), "E1", "U1", "M1", erro) >= 0;
         }, 1},
        {"auto-atendimento", [](QString* erro) {
             LinhaCarrinho l;
             l.id = novoId();
             l.precoid = "p1";
             l.quantidade = 1;
             l.descricao = "ITEM 1";
             return !roboIncluirItens("9", {l}, erro).isEmpty();
         }, 2},
        {"pedido do cliente aceito", [](QString* erro) {
             return decidirPedidoOnline(formBanco().Banco(), "aguarda", kStatusComercioAberto, nullptr, erro) ==
                    DecisaoPedido::Gravada;
         }, 2, true},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caminho);
        executar("DELETE FROM \"comerciositens\"");
        executar("DELETE FROM \"comercios\"");
        if (k.comPedidoAguardando) {
            venda("aguarda", kTipoComercioVenda, 9, "2026-12-25T10:00:00", kStatusComercioAguardando);
            executar("INSERT INTO \"comerciositens\" (\"id\", \"comercioid\", \"precoid\", \"quantidade\", \"status\", "
                     "\"tipo\", \"descricao\", \"vendatotal\", \"compratotal\", \"datainclusao\") "
                     "VALUES ('la', 'aguarda', 'p1', 1, 1, 0, 'DO CLIENTE', 5, 2, CURRENT_TIMESTAMP)");
        }
        struct Estacao
        {
            bool ok = false;
            QString erro;
        } estacoes[2];
        ASSERT_TRUE(duasEstacoesAoMesmoTempo(
            [](QSqlDatabase& db, QString* e) {
                QString livre;
                return outraVendaNaComanda(db, "E1", 9, {}, &livre, e);
            },
            [&] { estacoes[0].ok = pedido(&estacoes[0].erro); }, [&] { estacoes[1].ok = k.escrever(&estacoes[1].erro); },
            "comandastravas"));
        for (const Estacao& e : estacoes) EXPECT_TRUE(e.ok) << e.erro.toStdString();
        EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"comercios\" WHERE \"comanda\" = 9 AND \"status\" = 0").toInt(), 1);
        EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"comerciositens\" i JOIN \"comercios\" c ON c.\"id\" = "
                                    "i.\"comercioid\" WHERE c.\"comanda\" = 9 AND i.\"tipo\" = 0").toInt(),
                  k.linhas);
    }
}

// Openings of different tabs do not wait for each other: while a station holds tab 9's row in
// the middle of its opening, a phone's first order on tab 10 opens its sale.
TEST_F(PedidoComanda, AberturaDeOutraComandaNaoEspera)
{
    criarTabelasTeste(banco(), {"itensinsumos", "complementos", "configuracoes"});
    produto("1");
    std::atomic<bool> tomou{false}, soltar{false};
    std::thread guarda([&] {
        Transacao{.tentativas = 1}.executar(formBanco().Banco(), [&](QSqlDatabase& db, QString* e) {
            QString livre;
            if (!outraVendaNaComanda(db, "E1", 9, {}, &livre, e)) return false;
            tomou = true;
            esperarAte([&] { return soltar.load(); });
            return false;
        });
    });
    ASSERT_TRUE(esperarAte([&] { return tomou.load(); }));
    CabecalhoPedido c;
    c.comanda = 10;
    VendaPedido v;
    QString erro;
    const bool ok = Transacao{}.executar(banco(), [&](QSqlDatabase& t, QString* e) {
        return vendaDaComandaPedido(t, c, &v, e);
    }, &erro);
    soltar = true;
    guarda.join();
    EXPECT_TRUE(ok) << erro.toStdString();
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"comercios\" WHERE \"comanda\" = 10 AND \"status\" = 0").toInt(), 1);
}

// Whether an order arrived is decided on its token's row, between two stations (two server
// processes, or one restarted): a question while another station's send holds the token waits
// for that send and answers what it left; a token told "not arrived" refuses every later send.
TEST_F(PedidoComanda, TheQuestionOfArrivalMeetsTheSendOnTheTokensRow)
{
    for (const bool gravou : {true, false}) {
        SCOPED_TRACE(gravou ? "the send commits" : "the send is undone");
        const QString prefixo = novoId().left(kTamanhoPrefixoPedido);
        std::atomic<bool> tomou{false}, soltar{false};
        std::thread envio([&] {
            Transacao{.tentativas = 1}.executar(formBanco().Banco(), [&](QSqlDatabase& t, QString* e) {
                bool naoChegou = false;
                if (!tomarTokenPedido(t, prefixo, &naoChegou, e) || naoChegou) return false;
                tomou = true;
                esperarAte([&] { return soltar.load(); });
                return gravou;
            });
        });
        ASSERT_TRUE(esperarAte([&] { return tomou.load(); }));
        ChegadaPedido chegada = ChegadaPedido::Gravando;
        std::atomic<bool> respondida{false};
        QString erro;
        std::thread pergunta([&] {
            QList<LinhaDoPedido> linhas;
            if (!conferirChegadaPedido(formBanco().Banco(), prefixo, &chegada, &linhas, &erro)) chegada = ChegadaPedido::Gravando;
            respondida = true;
        });
        // The question waits for the send (it is not answered before the send ends).
        ASSERT_TRUE(esperarAte([&] { return respondida || esperandoLinha(banco(), "pedidostokens") >= 1; }));
        EXPECT_FALSE(respondida.load());
        soltar = true;
        envio.join();
        pergunta.join();
        EXPECT_TRUE(erro.isEmpty()) << erro.toStdString();
        EXPECT_EQ(chegada, gravou ? ChegadaPedido::Chegou : ChegadaPedido::NaoChegou);
        // A send after the answer meets it.
        bool naoChegou = false;
        ASSERT_TRUE(Transacao{}.executar(banco(), [&](QSqlDatabase& t, QString* e) { return tomarTokenPedido(t, prefixo, &naoChegou, e); }, &erro))
            << erro.toStdString();
        EXPECT_EQ(naoChegou, !gravou);
    }
    // A server's start drops the tokens of past days, and only those.
    const int todos = valorSQL(banco(), "SELECT COUNT(*) FROM \"pedidostokens\"").toInt();
    ASSERT_GE(todos, 2);
    executar("UPDATE \"pedidostokens\" SET \"datahora\" = CURRENT_TIMESTAMP - 2 WHERE \"id\" = (SELECT MIN(\"id\") FROM \"pedidostokens\")");
    QString erro;
    ASSERT_TRUE(descartarTokensPedidoAntigos(banco(), &erro)) << erro.toStdString();
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"pedidostokens\"").toInt(), todos - 1);
}
