// Orders sent from the waiters' catalogue: the tab's sale, its lines and totals, and what is
// refused without writing anything.
#include "sales/ganchosVendas.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/codigos/funcaoUUID.h"
#include "registers/imoveis/funcaoComodos.h"
#include "sales/documento/funcaoComercioDivisao.h"
#include "sales/impressao/funcaoImpressoraCupom.h"
#include "sales/balcao/funcaoRoboPDV.h"
#include "core/data/conexao/transacaoBanco.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "servers/velmora/funcaoMovelReceber.h"
#include "servers/velmora/pedidoMovel.h"
#include "servers/zambrel/pedidos/pedidoZambrel.h"
#include "support/peers/peerImpressora.h"
#include "../filaDesligada.h"
#include "velmoraFixture.h"
#include "../multidaoCorpos.h"

#include "registers/estoque/funcaoMovimentarEstoque.h"
#include "support/bancoTeste.h"
#include "support/esperarAte.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QUrl>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <utility>

class PedidoVelmora : public VelmoraFixture
{
protected:
    void SetUp() override
    {
        VelmoraFixture::SetUp();
        if (HasFatalFailure()) return;
        const QString c = categoria("LANCHES");
        xsalada = preco(item(c, "X-SALADA"), "", 20);
        suco = preco(item(c, "SUCO"), "", 7.5);
    }
    // An order as the cart page posts it: four header fields, five per line, then the
    // session's form token and the cart's order token (a new cart unless one is given).
    static std::string pedido(const std::string& token, const std::string& comanda, const std::vector<std::array<std::string, 3>>& linhas,
                              const std::string& identificacao = "MESA 2", const std::string& tokenPedido = novoId().toStdString())
    {
        auto campo = [](const std::string& nome, const std::string& valor) {
            return QUrl::toPercentEncoding(QString::fromStdString(nome)).toStdString() + "="
                   + QUrl::toPercentEncoding(QString::fromStdString(valor)).toStdString();
        };
        std::string s = campo("idfuncionario", "aafff-123123-fff") + "&" + campo("comandanumero", comanda) + "&"
                        + campo("identificacao", identificacao) + "&" + campo("xxxx", "123");
        for (const auto& [precoId, descricao, quantidade] : linhas)
            s += "&" + campo("produtoid[]", "x") + "&" + campo("precoid[]", precoId) + "&" + campo("descricao[]", descricao) + "&"
                 + campo("quantidade[]", quantidade) + "&" + campo("agrupamento[]", "g1");
        return s + "&" + campo("token", token) + "&" + campo("pedidotoken", tokenPedido);
    }
    int contar(const QString& sql)
    {
        QSqlQuery q(banco());
        EXPECT_TRUE(q.exec(sql) && q.next()) << q.lastError().text().toStdString();
        const int n = q.value(0).toInt();
        q.finish();
        return n;
    }
    // Sends the order from a phone of its own, on a thread of its own; aguardarEnvios joins
    // them and answers their pages.
    void enviarDeOutroTelefone(const std::string& cookie, const std::string& corpo)
    {
        envios.emplace_back([this, cookie, corpo] {
            Telefone f(velmora->porta());
            f.cookie = cookie;
            auto r = f.postFormulario("/salvarpedido", corpo);
            std::lock_guard l(travaRespostas);
            respostas.push_back(r ? r->body : std::string());
        });
    }
    std::vector<std::string> aguardarEnvios()
    {
        for (auto& f : envios) f.join();
        envios.clear();
        return std::exchange(respostas, {});
    }
    static int comTexto(const std::vector<std::string>& paginas, const std::string& texto = "Pedido Recebido com Sucesso!")
    {
        return int(std::count_if(paginas.cbegin(), paginas.cend(), [&](const std::string& p) { return contem(p, texto); }));
    }
    // A pastry made in a kitchen that prints on the queue fila; nome: its item's name (a new
    // one each call, so a ticket is known by it).
    QString pastelDaCozinha(const QString& fila, QString* nome)
    {
        const QString local = linha("locais", {{"empresaid", kEmpresa}, {"nome", "COZINHA"}, {"entrega", 1}, {"status", 1}});
        EXPECT_TRUE(gravarImpressoraLocal(local, 7, fila));
        *nome = "PASTEL " + novoId().left(8).toUpper();
        return preco(linha("itens", {{"empresaid", kEmpresa}, {"categoriaid", categoria("PASTEIS")}, {"nome", *nome}, {"status", 1},
                                     {"controlarentrega", 1}, {"localid", local}}),
                     "", 9);
    }
    QString xsalada, suco;
    std::vector<std::thread> envios;
    std::mutex travaRespostas;
    std::vector<std::string> respostas;
};

TEST_F(PedidoVelmora, AnOrderGoesIntoTheTabsOpenSaleWithItsTotal)
{
    auto t = garcom();
    const std::string tk = tokenDaPagina(t->corpo("/produtos?c=1"));
    ASSERT_FALSE(tk.empty());
    const std::string x = xsalada.toStdString(), s = suco.toStdString();
    // Two equal cart lines are two lines.
    auto r = t->postFormulario("/salvarpedido", pedido(tk, "5", {{x, "X SALADA (sem cebola)", "1"}, {x, "X SALADA (sem cebola)", "1"}, {s, "SUCO", "1.5"}}));
    ASSERT_TRUE(r);
    EXPECT_TRUE(contem(r->body, "Pedido Recebido com Sucesso!")) << r->body;
    // A second order of the same tab joins the same sale; "1,5" reads as "1.5".
    r = t->postFormulario("/salvarpedido", pedido(tk, "5", {{s, "SUCO", "1,5"}}, "MESA 3"));
    ASSERT_TRUE(r);
    EXPECT_TRUE(contem(r->body, "Pedido Recebido com Sucesso!"));

    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("SELECT \"id\", \"total\", \"identificacao\", \"origem\", \"comanda\" FROM \"comercios\" WHERE \"status\" = 0"));
    ASSERT_TRUE(q.next());
    const QString venda = q.value(0).toString();
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 2 * 20 + 1.5 * 7.5 * 2);
    EXPECT_EQ(q.value(2).toString(), "MESA 3");
    EXPECT_EQ(q.value(3).toString(), "MOVEL");
    EXPECT_EQ(q.value(4).toInt(), 5);
    EXPECT_FALSE(q.next());
    q.finish();
    ASSERT_TRUE(q.exec("SELECT \"descricao\", \"quantidade\", \"vendatotal\", \"entrega\", \"agrupamento\", \"comercioid\" FROM \"comerciositens\" "
                       "ORDER BY \"vendatotal\" DESC"));
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), "X SALADA (sem cebola)");
        EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 20);
        EXPECT_EQ(q.value(3).toString(), "SOLICITADO");
        EXPECT_EQ(q.value(4).toString(), "g1");
        EXPECT_EQ(q.value(5).toString(), venda);
    }
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(q.next());
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 1.5);
        EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 11.25);
    }
    EXPECT_FALSE(q.next());
}

// The pages' two named steps: a price's values (zeros for an unknown id), and a tab's open sale
// made once and found again by its number, its identification following the order.
TEST_F(PedidoVelmora, APricesValuesAndATabsSaleByTheirNames)
{
    QString erro;
    const std::optional<PrecoPedido> p = movelPrecoItem(banco(), xsalada, &erro);
    ASSERT_TRUE(p) << erro.toStdString();
    EXPECT_DOUBLE_EQ(p->venda, 20);
    EXPECT_NEAR(p->compra, 20.0 / 3, 0.01);
    EXPECT_EQ(p->tipo, 0);
    const std::optional<PrecoPedido> nenhum = movelPrecoItem(banco(), novoId(), &erro);
    ASSERT_TRUE(nenhum) << erro.toStdString();
    EXPECT_DOUBLE_EQ(nenhum->venda, 0);
    EXPECT_DOUBLE_EQ(nenhum->compra, 0);

    QString primeira, segunda;
    BaseTotaisComercio base;
    ASSERT_TRUE(Transacao{}.executar(banco(), [&](QSqlDatabase& db, QString* e) {
        return movelAbrirVendaComanda(db, 7, "MESA 7", {}, &primeira, &base, e) &&
               movelAbrirVendaComanda(db, 7, "MESA SETE", {}, &segunda, &base, e);
    }, &erro)) << erro.toStdString();
    EXPECT_FALSE(primeira.isEmpty());
    EXPECT_EQ(segunda, primeira);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comercios\" WHERE \"comanda\" = 7 AND \"identificacao\" = 'MESA SETE'"), 1);
}

TEST_F(PedidoVelmora, WhatIsRefusedWritesNothing)
{
    auto t = garcom();
    const std::string tk = tokenDaPagina(t->corpo("/produtos?c=1"));
    ASSERT_FALSE(tk.empty());
    const std::string x = xsalada.toStdString();
    struct Caso
    {
        std::string campos;
        const char* mensagem;
    };
    const Caso casos[] = {
        {pedido(tk, "", {{x, "X", "1"}}), "Informe o número da comanda"},
        {pedido(tk, "0", {{x, "X", "1"}}), "Informe o número da comanda"},
        {pedido(tk, "00", {{x, "X", "1"}}), "Informe o número da comanda"},
        {pedido(tk, "abc", {{x, "X", "1"}}), "Informe o número da comanda"},
        {pedido(tk, "4", {}), "Inclua itens no carrinho antes de enviar o pedido."},
        {pedido(tk, "4", {{x, "X", "1"}, {"naoexiste00000000000000000000000", "Y", "1"}}), "um dos itens do carrinho não está mais cadastrado"},
        {pedido(tk, "4", {{x, "X", "0"}}), "X: "},
        {pedido(tk, "4", {{x, "X", "dois"}}), "Quantidade inválida."},
        // Not from a cart page of this session: no token, or another one.
        {pedido("", "4", {{x, "X", "1"}}), "A página expirou."},
        {pedido("0123456789abcdef0123456789abcdef", "4", {{x, "X", "1"}}), "A página expirou."},
        {pedido(tk, "4", {{x, "X", "1"}}, "MESA 2", ""), "A página expirou."},
    };
    for (const Caso& c : casos) {
        auto r = t->postFormulario("/salvarpedido", c.campos);
        ASSERT_TRUE(r);
        EXPECT_TRUE(contem(r->body, c.mensagem)) << c.mensagem << "\n" << r->body;
        EXPECT_FALSE(contem(r->body, "Pedido Recebido com Sucesso!"));
    }
    // Without the right to send orders.
    funcionario("SEM DIREITO", "sem@loja.com", "abc123");
    auto s = telefone();
    ASSERT_TRUE(s->entrar("sem@loja.com", "abc123"));
    EXPECT_TRUE(contem(s->postFormulario("/salvarpedido", pedido(tokenDaPagina(s->corpo("/produtos?c=4")), "4", {{x, "X", "1"}}))->body, "Seu login não permite Enviar Pedidos."));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comercios\""), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\""), 0);
}

// An order reads its waiter's access with what it writes, from a cart page read before the
// change: set inactive, her password changed or every phone right gone, it writes nothing and
// the session ends with the reason; only the right to send orders taken, she is told so and the
// session goes on.
TEST_F(PedidoVelmora, AnOrderMeetsItsLoginsAccessInItsOwnWrite)
{
    garcom();
    const QString id = valorSQL(banco(), "SELECT \"id\" FROM \"pessoas\" WHERE \"email\" = 'garcom@loja.com'").toString();
    ASSERT_FALSE(id.isEmpty());
    const auto status = [&](int s) { executarSQL(banco(), "UPDATE \"pessoas\" SET \"status\" = ? WHERE \"id\" = ?", {s, id}); };
    const auto senha = [&](const QString& s) {
        executarSQL(banco(), "UPDATE \"pessoas\" SET \"senha\" = ? WHERE \"id\" = ?", {gerarHashSenha(s), id});
    };
    const auto direito = [&](const char* d, bool sim) { ASSERT_TRUE(gravarPermissao(id, d, sim)); };
    struct Caso
    {
        const char* nome;
        std::function<void()> mudar, desfazer;
        const char* mensagem;
        bool encerra;
    };
    const std::vector<Caso> casos{
        {"inativa", [&] { status(0); }, [&] { status(1); }, "Seu acesso foi encerrado", true},
        {"senha trocada", [&] { senha("nova#123"); }, [&] { senha("mesa123"); }, "Sua senha foi alterada depois deste login.", true},
        {"sem direito do móvel", [&] { direito("Enviar Pedido do Móvel", false); }, [&] { direito("Enviar Pedido do Móvel", true); },
         "Seu login não tem acesso às comandas.", true},
        {"sem o direito de enviar", [&] { direito("Cancelar Negociação", true), direito("Enviar Pedido do Móvel", false); },
         [&] { direito("Enviar Pedido do Móvel", true); }, "Seu login não permite Enviar Pedidos.", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto t = telefone();
        ASSERT_TRUE(t->entrar("garcom@loja.com", "mesa123"));
        const std::string tk = tokenDaPagina(t->corpo("/produtos?c=4"));
        ASSERT_FALSE(tk.empty());
        c.mudar();
        auto r = t->postFormulario("/salvarpedido", pedido(tk, "4", {{xsalada.toStdString(), "X", "1"}}));
        ASSERT_TRUE(r);
        EXPECT_TRUE(contem(r->body, c.mensagem)) << r->body;
        EXPECT_FALSE(contem(r->body, "Pedido Recebido com Sucesso!"));
        EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\""), 0);
        EXPECT_EQ(contem(t->corpo("/"), "name=\"senha\""), c.encerra) << "a sessão depois da recusa";
        c.desfazer();
    }
    // An order once the access is back.
    auto t = telefone();
    ASSERT_TRUE(t->entrar("garcom@loja.com", "mesa123"));
    EXPECT_TRUE(contem(t->postFormulario("/salvarpedido", pedido(tokenDaPagina(t->corpo("/produtos?c=4")), "4", {{xsalada.toStdString(), "X", "1"}}))->body,
                       "Pedido Recebido com Sucesso!"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\""), 1);
}

TEST_F(PedidoVelmora, PhonesSendingForOneTabAtOnceEndInOneSale)
{
    auto t = garcom();
    const std::string tk = tokenDaPagina(t->corpo("/produtos?c=1"));
    ASSERT_FALSE(tk.empty());
    const std::string x = xsalada.toStdString();
    std::vector<std::thread> fios;
    std::atomic<int> gravados{0};
    for (int i = 0; i < 6; ++i)
        fios.emplace_back([&, cookie = t->cookie] {
            Telefone f(velmora->porta());
            f.cookie = cookie;
            for (int k = 0; k < 3; ++k) {
                auto r = f.postFormulario("/salvarpedido", pedido(tk, "9", {{x, "X", "1"}}));
                if (r && contem(r->body, "Pedido Recebido com Sucesso!")) ++gravados;
            }
        });
    for (auto& f : fios) f.join();
    EXPECT_EQ(gravados.load(), 18);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comercios\" WHERE \"comanda\" = 9"), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\""), 18);
    EXPECT_EQ(contar("SELECT CAST(\"total\" AS INTEGER) FROM \"comercios\""), 18 * 20);
}

// The orders that queue for a tab while it is being written go in together, in the order they
// came: a cart sent twice among them is written once, the identification is the last order's,
// the total counts each line once.
TEST_F(PedidoVelmora, OrdersQueuedForATabAreWrittenTogetherInTheirOrder)
{
    auto t = garcom();
    const std::string tk = tokenDaPagina(t->corpo("/produtos?c=1"));
    ASSERT_FALSE(tk.empty());
    const std::string x = xsalada.toStdString(), s = suco.toStdString();
    const auto esperarNaFila = [](int n) { return esperarAte([n] { return pedidosNaComandaMovel(kEmpresa, 8) >= n; }); };
    const auto enviar = [&](const std::string& corpo) { enviarDeOutroTelefone(t->cookie, corpo); };
    const std::string b = pedido(tk, "8", {{s, "SUCO", "2"}}, "MESA 2", "0123456789abcdef0123456789abcdef");
    {
        // The tab is held (as a payment holds it): the first order waits as its writer, the
        // others queue behind it, one at a time so that their order is known.
        TravaComandaMovel trava(kEmpresa, 8);
        enviar(pedido(tk, "8", {{x, "X", "1"}}, "MESA 1"));
        EXPECT_TRUE(esperarNaFila(1));
        enviar(b);
        EXPECT_TRUE(esperarNaFila(2));
        enviar(b);
        EXPECT_TRUE(esperarNaFila(3));
        enviar(pedido(tk, "8", {{x, "X", "2"}, {s, "SUCO", "1"}}, "MESA 9"));
        EXPECT_TRUE(esperarNaFila(4));
    }
    EXPECT_EQ(comTexto(aguardarEnvios()), 4);
    EXPECT_EQ(pedidosNaComandaMovel(kEmpresa, 8), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comercios\" WHERE \"comanda\" = 8"), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\""), 4);
    EXPECT_EQ(contar("SELECT CAST(\"total\" * 100 AS INTEGER) FROM \"comercios\""), (20 + 2 * 7.5 + 2 * 20 + 7.5) * 100);
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("SELECT \"identificacao\" FROM \"comercios\"") && q.next());
    EXPECT_EQ(q.value(0).toString(), "MESA 9");
}

// With every writer busy, the orders queued meanwhile go in with the next writer's, of several
// tabs at once: each tab gets its own lines, total and identification, and an order refused
// among them (an unknown price, a login without the right) is refused alone.
TEST_F(PedidoVelmora, OrdersQueuedForSeveralTabsGoInTogetherEachIntoItsOwnSale)
{
    auto t = garcom();
    const std::string tk = tokenDaPagina(t->corpo("/produtos?c=1"));
    ASSERT_FALSE(tk.empty());
    const std::string x = xsalada.toStdString(), s = suco.toStdString();
    const auto naFila = [](int comanda, int n) {
        return esperarAte([=] { return pedidosNaComandaMovel(kEmpresa, comanda) >= n; });
    };
    const auto enviar = [&](const std::string& corpo) { enviarDeOutroTelefone(t->cookie, corpo); };
    // Every writer waits on a tab held as a payment holds it.
    std::vector<std::unique_ptr<TravaComandaMovel>> travas;
    for (int c = 21; c < 21 + kEscritoresPedidosMovel; ++c) {
        travas.push_back(std::make_unique<TravaComandaMovel>(kEmpresa, c));
        enviar(pedido(tk, std::to_string(c), {{x, "X", "1"}}));
        ASSERT_TRUE(naFila(c, 1));
    }
    enviar(pedido(tk, "31", {{x, "X", "1"}}, "MESA A"));
    ASSERT_TRUE(naFila(31, 1));
    enviar(pedido(tk, "32", {{"e0000000000000000000000000000099", "SUMIU", "1"}}));
    ASSERT_TRUE(naFila(32, 1));
    enviar(pedido(tk, "31", {{s, "SUCO", "2"}}, "MESA B"));
    ASSERT_TRUE(naFila(31, 2));
    enviar(pedido(tk, "21", {{s, "SUCO", "1"}}));
    ASSERT_TRUE(naFila(21, 2));
    // A login without the right to send orders, among them.
    funcionario("SEM DIREITO", "sem@loja.com", "abc123");
    auto semDireito = telefone();
    ASSERT_TRUE(semDireito->entrar("sem@loja.com", "abc123"));
    enviarDeOutroTelefone(semDireito->cookie, pedido(tokenDaPagina(semDireito->corpo("/produtos?c=31")), "31", {{x, "X", "5"}}));
    ASSERT_TRUE(naFila(31, 3));
    // The first tab's writer ends; the next takes the five queued, of three tabs.
    travas.front().reset();
    EXPECT_TRUE(esperarAte([] { return pedidosNaComandaMovel(kEmpresa, 31) == 0 && pedidosNaComandaMovel(kEmpresa, 21) == 0; }));
    travas.clear();
    const std::vector<std::string> paginas = aguardarEnvios();
    EXPECT_EQ(comTexto(paginas), kEscritoresPedidosMovel + 3);
    EXPECT_EQ(comTexto(paginas, "não está mais cadastrado"), 1);
    EXPECT_EQ(comTexto(paginas, "Seu login não permite Enviar Pedidos."), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comercios\" WHERE \"comanda\" = 32"), 0);
    const auto venda = [&](int comanda) {
        QSqlQuery q(banco());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT CAST(c.\"total\" * 100 AS INTEGER), c.\"identificacao\", COUNT(*) FROM \"comercios\" c "
                                          "JOIN \"comerciositens\" i ON i.\"comercioid\" = c.\"id\" WHERE c.\"comanda\" = %1 "
                                          "GROUP BY 1, 2").arg(comanda)) && q.next());
        return std::make_tuple(q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt());
    };
    EXPECT_EQ(venda(31), std::make_tuple(3500, QStringLiteral("MESA B"), 2));
    EXPECT_EQ(venda(21), std::make_tuple(2750, QStringLiteral("MESA 2"), 2));
    EXPECT_EQ(venda(22), std::make_tuple(2000, QStringLiteral("MESA 2"), 1));
}

// The same half-and-half (half at R$ 44,00, half at R$ 56,00, size G) costs the same in the
// desktop's line dialog, on Zambrel's tab and on Velmora's tab, with "Considerar Maior Valor"
// ticked or not; Velmora's cart page carries the rule its cart prices by.
TEST_F(PedidoVelmora, AHalfAndHalfCostsWhatTheDesktopAndZambrelCharge)
{
    const QString pizzas = categoria("PIZZAS", 2);
    const QString calabresa = preco(item(pizzas, "CALABRESA"), "G", 44);
    const QString frango = preco(item(pizzas, "FRANGO"), "G", 56);
    auto t = garcom();
    const QString garcomId = valorSQL(banco(), "SELECT \"id\" FROM \"pessoas\" WHERE \"email\" = 'garcom@loja.com'").toString();
    const DadosToken funcionario{kContaId, garcomId, QStringLiteral("funcionario"), QDateTime::currentDateTimeUtc().addSecs(3600)};
    const struct Caso
    {
        bool maiorValor;
        double preco;
        const char* marca;
    } casos[] = {{false, 50, "data-meiomaiorvalor=\"0\""}, {true, 56, "data-meiomaiorvalor=\"1\""}};
    int comanda = 40;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.maiorValor ? "maior valor" : "media");
        ASSERT_TRUE(gravarINIBoolean("ConfigsCheckboxs", "checkMeioAMeioMaiorValor", c.maiorValor, kArquivoConfigLocal));

        DivisaoItens d;
        ASSERT_TRUE(d.abrir());
        ASSERT_EQ(d.carregarCandidatos(pizzas, false), 2);
        for (const CandidatoDivisao& k : d.candidatosVisiveis("G", false)) d.incluir(k.id, c.maiorValor);
        double desktop = 0;
        for (const FracaoDivisao& f : d.fracoes()) desktop += f.vendatotal;
        EXPECT_DOUBLE_EQ(desktop, c.preco);

        const QString ref = novoId();
        const QJsonObject linhaZambrel{{"document", QJsonObject{{"fields", QJsonObject{
            {"id", QJsonObject{{"stringValue", ref}}}, {"precoid", QJsonObject{{"stringValue", calabresa}}},
            {"quantidade", QJsonObject{{"doubleValue", 1}}}, {"agrupamento", QJsonObject{{"stringValue", ref}}},
            {"sabores", QJsonObject{{"arrayValue", QJsonObject{{"values", QJsonArray{QJsonObject{{"stringValue", calabresa}},
                                                                                    QJsonObject{{"stringValue", frango}}}}}}}}}}}}};
        const RespostaPedido z = gravarPedidoZambrel(
            QJsonObject{{"comercio", QJsonObject{{"id", QJsonObject{{"stringValue", ""}}},
                                                {"comanda", QJsonObject{{"integerValue", QString::number(comanda++)}}}}},
                        {"comerciositens", QJsonArray{linhaZambrel}}},
            funcionario);
        ASSERT_EQ(z.code, 200) << z.mensagem.toStdString();
        EXPECT_DOUBLE_EQ(valorSQL(banco(), "SELECT \"total\" FROM \"comercios\" WHERE \"id\" = ?", {z.comercioid}).toDouble(), c.preco);

        const std::string pagina = t->corpo("/produtos?c=1");
        EXPECT_TRUE(contem(pagina, c.marca));
        const std::string numero = std::to_string(comanda++);
        auto r = t->postFormulario("/salvarpedido", pedido(tokenDaPagina(pagina), numero, {{calabresa.toStdString(), "1/2 CALABRESA G", "0.500"},
                                                                                           {frango.toStdString(), "1/2 FRANGO G", "0.500"}}));
        ASSERT_TRUE(r && contem(r->body, "Pedido Recebido com Sucesso!"));
        const QString venda = valorSQL(banco(), "SELECT \"id\" FROM \"comercios\" WHERE \"comanda\" = ?", {std::stoi(numero)}).toString();
        EXPECT_DOUBLE_EQ(valorSQL(banco(), "SELECT \"total\" FROM \"comercios\" WHERE \"id\" = ?", {venda}).toDouble(), c.preco);
        // Each flavour its share of the unit at the desktop's prices; the unit's cost the mean of
        // the flavours' costs.
        EXPECT_DOUBLE_EQ(valorSQL(banco(), "SELECT SUM(\"vendatotal\") FROM \"comerciositens\" WHERE \"comercioid\" = ?", {venda}).toDouble(), c.preco);
        EXPECT_DOUBLE_EQ(valorSQL(banco(), "SELECT SUM(\"compratotal\") FROM \"comerciositens\" WHERE \"comercioid\" = ?", {venda}).toDouble(),
                         arredondarDinheiro((44 + 56) / 3.0 / 2));
        EXPECT_DOUBLE_EQ(valorSQL(banco(), "SELECT MIN(\"vendaunitario\") FROM \"comerciositens\" WHERE \"comercioid\" = ?", {venda}).toDouble(),
                         c.maiorValor ? 56 : 44);
    }
    // A half on its own is no divided unit: it is sold at its price.
    auto r = t->postFormulario("/salvarpedido", pedido(tokenDaPagina(t->corpo("/produtos?c=1")), "50", {{frango.toStdString(), "1/2 FRANGO G", "0.500"}}));
    ASSERT_TRUE(r && contem(r->body, "Pedido Recebido com Sucesso!"));
    EXPECT_DOUBLE_EQ(valorSQL(banco(), "SELECT \"total\" FROM \"comercios\" WHERE \"comanda\" = 50").toDouble(), 28);
}

// Every line of a cart arrives requested: a paid complement of a place of its own prints on that
// place's ticket under its pizza; one without a place prints on no ticket.
// A complement without a place of its own prints under its line on that line's ticket.
TEST_F(PedidoVelmora, EveryComplementPrintsUnderItsLineOnItsOwnPlacesTicketOrItsLines)
{
    const QString pizzas = categoria("PIZZAS");
    const QString cozinha = linha("locais", {{"empresaid", kEmpresa}, {"nome", "COZINHA"}, {"tipo", 1}, {"entrega", 1}, {"status", 1}});
    const auto itemDe = [&](const QString& nome, int tipo, const QString& local, int controlarEntrega) {
        return linha("itens", {{"empresaid", kEmpresa}, {"categoriaid", pizzas}, {"nome", nome}, {"tipo", tipo}, {"status", 1},
                               {"controlarentrega", controlarEntrega}, {"localid", local}});
    };
    const QString pizza = preco(itemDe("PORTUGUESA", 0, cozinha, 1), "G", 50);
    const QString catupiry = preco(itemDe("BORDA DE CATUPIRY", 1, cozinha, 0), "", 8);
    const QString sache = preco(itemDe("SACHE DE KETCHUP", 1, {}, 0), "", 1);
    for (const QString& c : {catupiry, sache}) linha("complementos", {{"categoriaid", pizzas}, {"precoid", c}, {"status", 1}});
    auto t = garcom();
    auto r = t->postFormulario("/salvarpedido", pedido(tokenDaPagina(t->corpo("/produtos?c=1")), "21",
                                                       {{pizza.toStdString(), "PORTUGUESA G", "1"},
                                                        {catupiry.toStdString(), "BORDA DE CATUPIRY", "1"},
                                                        {sache.toStdString(), "SACHE DE KETCHUP", "1"}}));
    ASSERT_TRUE(r && contem(r->body, "Pedido Recebido com Sucesso!"));
    const QString venda = valorSQL(banco(), "SELECT \"id\" FROM \"comercios\" WHERE \"comanda\" = 21").toString();
    EXPECT_EQ(linhasDoTicket(banco(), venda, cozinha), (QStringList{"PORTUGUESA G", "BORDA DE CATUPIRY", "SACHE DE KETCHUP"}));
}

// Orders sent for one tab at the same moment: one of them refused (an item no longer
// registered) is refused alone, and every other is written once, with the tab's total.
TEST_F(PedidoVelmora, AnOrderRefusedAmongOthersForItsTabIsRefusedAlone)
{
    auto t = garcom();
    const std::string tk = tokenDaPagina(t->corpo("/produtos?c=1"));
    ASSERT_FALSE(tk.empty());
    constexpr int kFones = 8, kPedidos = 4;
    std::mutex m;
    std::condition_variable cv;
    int prontos = 0;
    std::atomic<int> gravados{0}, recusados{0};
    std::vector<std::thread> fios;
    for (int i = 0; i < kFones; ++i)
        fios.emplace_back([&, i, cookie = t->cookie] {
            Telefone f(velmora->porta());
            f.cookie = cookie;
            {
                std::unique_lock l(m);
                ++prontos;
                cv.notify_all();
                cv.wait(l, [&] { return prontos == kFones; });
            }
            for (int k = 0; k < kPedidos; ++k) {
                const bool ruim = i == 0 && k == 1;
                auto r = f.postFormulario("/salvarpedido", pedido(tk, "7", {{xsalada.toStdString(), "X", "1"},
                                                                            {ruim ? novoId().toStdString() : suco.toStdString(), "S", "2"}}));
                if (r && contem(r->body, "Pedido Recebido com Sucesso!")) ++gravados;
                if (r && contem(r->body, "não está mais cadastrado")) ++recusados;
            }
        });
    for (auto& f : fios) f.join();
    EXPECT_EQ(gravados.load(), kFones * kPedidos - 1);
    EXPECT_EQ(recusados.load(), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comercios\" WHERE \"comanda\" = 7"), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\""), 2 * (kFones * kPedidos - 1));
    EXPECT_EQ(contar("SELECT CAST(\"total\" * 100 AS INTEGER) FROM \"comercios\""), (kFones * kPedidos - 1) * 3500);
}

// A tab whose stock already moved (a sale reopened) moves the stock of every order it takes,
// as the other channels do; a tab whose stock never moved moves none.
TEST_F(PedidoVelmora, AReopenedTabMovesTheStockOfItsNewOrders)
{
    const QString limao = linha("itens", {{"empresaid", kEmpresa}, {"nome", "LIMAO"}, {"tipo", 2}, {"status", 1}, {"controlarestoque", 1}});
    const QString precoLimao = preco(limao, "", 0.5);
    linha("itensinsumos", {{"precoid", suco}, {"insumoid", precoLimao}, {"quantidade", 2}, {"status", 1}});
    auto t = garcom();
    const std::string tk = tokenDaPagina(t->corpo("/produtos?c=1"));
    ASSERT_FALSE(tk.empty());
    const auto postarNaComanda = [&](const std::string& comanda) {
        auto r = t->postFormulario("/salvarpedido", pedido(tk, comanda, {{suco.toStdString(), "SUCO", "1"}}));
        EXPECT_TRUE(r && contem(r->body, "Pedido Recebido com Sucesso!"));
        return valorSQL(banco(), "SELECT \"id\" FROM \"comercios\" WHERE \"status\" = 0 AND \"comanda\" = ?", {std::stoi(comanda)}).toString();
    };
    const auto movimentos = [&](const QString& venda) {
        return valorSQL(banco(), "SELECT COUNT(*) FROM \"estoques\" e JOIN \"comerciositens\" l ON l.\"id\" = e.\"id\" WHERE l.\"comercioid\" = ?",
                        {venda})
            .toInt();
    };
    const QString reaberta = postarNaComanda("31");
    QString erro;
    ASSERT_TRUE(processarEstoque(reaberta, kStatusMovimentoAtivo, &erro)) << erro.toStdString();
    ASSERT_EQ(movimentos(reaberta), 1); // the lemon of the first juice
    EXPECT_EQ(postarNaComanda("31"), reaberta);
    EXPECT_EQ(movimentos(reaberta), 2);

    // A line that moves no stock (its item keeps none, nor any ingredient) leaves them as they are.
    ASSERT_TRUE(contem(t->postFormulario("/salvarpedido", pedido(tk, "31", {{xsalada.toStdString(), "X", "1"}}))->body,
                       "Pedido Recebido com Sucesso!"));
    EXPECT_EQ(movimentos(reaberta), 2);

    const QString nova = postarNaComanda("32");
    EXPECT_EQ(postarNaComanda("32"), nova);
    EXPECT_EQ(movimentos(nova), 0);
}

// A line whose total the column cannot keep (the price at its largest, the quantity at the
// counter's limit) is refused with the reason, and nothing of the order is stored.
TEST_F(PedidoVelmora, ATotalTheColumnCannotKeepIsRefused)
{
    const QString caro = preco(item(categoria("CAROS"), "RELOGIO"), "", 9999999999999.99);
    auto t = garcom();
    const std::string tk = tokenDaPagina(t->corpo("/produtos?c=1"));
    ASSERT_FALSE(tk.empty());
    auto r = t->postFormulario("/salvarpedido", pedido(tk, "6", {{suco.toStdString(), "SUCO", "1"}, {caro.toStdString(), "RELOGIO", "999999"}}));
    ASSERT_TRUE(r);
    EXPECT_TRUE(contem(r->body, "RELOGIO: O valor de")) << r->body;
    EXPECT_TRUE(contem(r->body, "fora do limite permitido")) << r->body;
    for (const char* q : {"1e17", "NaN", "inf", "12345678901234567890123456"}) {
        r = t->postFormulario("/salvarpedido", pedido(tk, "6", {{suco.toStdString(), "SUCO", q}}));
        ASSERT_TRUE(r);
        EXPECT_FALSE(contem(r->body, "Pedido Recebido com Sucesso!")) << q;
        EXPECT_TRUE(contem(r->body, "SUCO: ")) << q << r->body;
    }
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comercios\""), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\""), 0);
}

// A tab a phone opens carries the property the counter selected, also after the server started.
TEST_F(PedidoVelmora, ATabOpenedFromAPhoneCarriesTheStationsProperty)
{
    const QString imovel = linha("imoveis", {{"empresaid", kEmpresa}, {"nome", "LOJA CENTRO"}, {"status", 1}});
    ASSERT_TRUE(gravarINIValores("Quorvel", {{"imovel_selecionado_id", imovel}}, kArquivoConfigLocal));
    auto t = garcom();
    auto r = t->postFormulario("/salvarpedido", pedido(tokenDaPagina(t->corpo("/produtos?c=1")), "3", {{suco.toStdString(), "SUCO", "1"}}));
    ASSERT_TRUE(r && contem(r->body, "Pedido Recebido com Sucesso!"));
    EXPECT_EQ(valorSQL(banco(), "SELECT \"imovelid\" FROM \"comercios\" WHERE \"comanda\" = 3").toString(), imovel);
}

// A drink that needs one spirit: the order holds the complement chooser's limits, says what the
// chooser says, and writes only the order within them.
TEST_F(PedidoVelmora, AComplementGroupsLimitsHoldAndAreSaidAsTheChooserSaysThem)
{
    const QString drinks = categoria("DRINKS");
    const QString doses = linha("categorias", {{"empresaid", kEmpresa}, {"tipo", "complementos"}, {"nome", "DOSES"}, {"status", 1},
                                               {"minimo", 1}, {"maximo", 1}});
    const QString caipirinha = preco(item(drinks, "CAIPIRINHA"), "", 22);
    const QString vodka = preco(item(doses, "VODKA", 1), "", 0);
    const QString saque = preco(item(doses, "SAQUE", 1), "", 3);
    for (const QString& d : {vodka, saque})
        linha("complementos", {{"categoriaid", doses}, {"precoid", d}, {"produtoprecoid", caipirinha}, {"status", 1}});
    auto t = garcom();
    const std::string tk = tokenDaPagina(t->corpo("/produtos?c=1"));
    struct Caso
    {
        std::vector<std::array<std::string, 3>> linhas;
        const char* trecho;
    };
    const std::array<std::string, 3> drink{caipirinha.toStdString(), "CAIPIRINHA", "1"};
    const Caso casos[] = {
        {{drink}, "CAIPIRINHA: Ainda falta escolher algumas opções:\r *** DOSES *** \rMínimo: #1"},
        {{drink, {vodka.toStdString(), "VODKA", "1"}, {saque.toStdString(), "SAQUE", "1"}}, "CAIPIRINHA: Você pode escolher no máximo 1 opções..."},
        {{drink, {saque.toStdString(), "SAQUE", "1"}}, "Pedido Recebido com Sucesso!"},
    };
    for (const Caso& c : casos) {
        auto r = t->postFormulario("/salvarpedido", pedido(tk, "4", c.linhas));
        ASSERT_TRUE(r);
        EXPECT_TRUE(contem(r->body, c.trecho)) << c.trecho << "\n" << r->body;
    }
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\""), 2);
    EXPECT_EQ(contar("SELECT CAST(\"total\" AS INTEGER) FROM \"comercios\""), 25);
}

// A double tap or a resend after a lost answer posts the same cart with the same order token:
// whether one after the other or at the same moment from two connections, the cart is written
// once, the tab's total counts it once, and every answer is the first one's.
TEST_F(PedidoVelmora, OneCartIsWrittenOnceHoweverOftenItIsSent)
{
    auto t = garcom();
    const std::string pagina = t->corpo("/produtos?c=1");
    const std::string tk = tokenDaPagina(pagina);
    const auto tokenPedidoDa = [](const std::string& p) {
        const std::string marca = "name=\"pedidotoken\" value=\"";
        const size_t i = p.find(marca);
        return i == std::string::npos ? std::string() : p.substr(i + marca.size(), 32);
    };
    // Every cart page is a new cart.
    ASSERT_EQ(tokenPedidoDa(pagina).size(), 32u);
    EXPECT_NE(tokenPedidoDa(pagina), tokenPedidoDa(t->corpo("/produtos?c=1")));
    const std::string x = xsalada.toStdString(), s = suco.toStdString();
    const std::string umCarrinho = pedido(tk, "6", {{x, "X", "1"}, {s, "SUCO", "2"}});
    for (int i = 0; i < 2; ++i) {
        auto r = t->postFormulario("/salvarpedido", umCarrinho);
        ASSERT_TRUE(r);
        EXPECT_TRUE(contem(r->body, "Pedido Recebido com Sucesso!")) << i << r->body;
    }
    const std::string outroCarrinho = pedido(tk, "6", {{x, "X", "1"}});
    for (int i = 0; i < 2; ++i) enviarDeOutroTelefone(t->cookie, outroCarrinho);
    EXPECT_EQ(comTexto(aguardarEnvios()), 2);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comercios\" WHERE \"comanda\" = 6"), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\""), 3);
    EXPECT_EQ(contar("SELECT CAST(\"total\" AS INTEGER) FROM \"comercios\""), 20 + 2 * 7.5 + 20);
}

// A cart sent again after its answer was lost is known line by line: the drink the waiter added
// before sending again is written and the rest is not written twice; the same cart sent for
// another tab is refused with a message and writes nothing there.
TEST_F(PedidoVelmora, ACartSentAgainWritesOnlyItsNewLinesAndNeverGoesToAnotherTab)
{
    auto t = garcom();
    const std::string tk = tokenDaPagina(t->corpo("/produtos?c=1"));
    const std::string x = xsalada.toStdString(), s = suco.toStdString(), carrinho = novoId().toStdString();
    const struct
    {
        std::string comanda;
        std::vector<std::array<std::string, 3>> linhas;
        const char* resposta;
        int linhas6, linhas7;
    } casos[] = {
        {"6", {{x, "X", "1"}, {x, "X", "1"}}, "Pedido Recebido com Sucesso!", 2, 0},
        {"6", {{x, "X", "1"}, {x, "X", "1"}, {s, "SUCO", "1"}}, "Pedido Recebido com Sucesso!", 3, 0},
        {"6", {{x, "X", "1"}, {x, "X", "1"}, {s, "SUCO", "1"}}, "Pedido Recebido com Sucesso!", 3, 0},
        {"7", {{x, "X", "1"}, {s, "SUCO", "1"}}, "já foi enviado para a comanda 6", 3, 0},
    };
    for (const auto& c : casos) {
        auto r = t->postFormulario("/salvarpedido", pedido(tk, c.comanda, c.linhas, "MESA", carrinho));
        ASSERT_TRUE(r);
        EXPECT_TRUE(contem(r->body, c.resposta)) << r->body;
        EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\" l JOIN \"comercios\" c ON c.\"id\" = l.\"comercioid\" "
                         "WHERE c.\"comanda\" = 6"),
                  c.linhas6);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\" l JOIN \"comercios\" c ON c.\"id\" = l.\"comercioid\" "
                         "WHERE c.\"comanda\" = 7"),
                  c.linhas7);
    }
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comercios\" WHERE \"comanda\" = 7"), 0);
    EXPECT_EQ(contar("SELECT CAST(\"subtotal\" * 10 AS INTEGER) FROM \"comercios\" WHERE \"comanda\" = 6"), (2 * 20 + 7.5) * 10);
}

// The tab holds what the phone's cart holds: the waiter raised a line before sending the cart
// again and only the units added are written, a line of their own for the kitchen's ticket; as
// many writes nothing, fewer or another tab is refused with a message and writes nothing.
TEST_F(PedidoVelmora, ACartLineSentAgainLeavesTheTabWithWhatTheCartHolds)
{
    auto t = garcom();
    const std::string tk = tokenDaPagina(t->corpo("/produtos?c=1"));
    const std::string x = xsalada.toStdString(), carrinho = novoId().toStdString();
    const struct
    {
        std::string comanda, quantidade;
        const char* resposta;
        int unidades, linhas;
    } envios[] = {
        {"6", "1", "Pedido Recebido com Sucesso!", 1, 1},
        {"6", "2", "Pedido Recebido com Sucesso!", 2, 2},
        {"6", "2", "Pedido Recebido com Sucesso!", 2, 2},
        {"6", "1", "já foram enviadas 2 unidades", 2, 2},
        {"7", "2", "já foi enviado para a comanda 6", 2, 2},
    };
    for (const auto& e : envios) {
        SCOPED_TRACE(e.quantidade);
        auto r = t->postFormulario("/salvarpedido", pedido(tk, e.comanda, {{x, "X", e.quantidade}}, "MESA", carrinho));
        ASSERT_TRUE(r);
        EXPECT_TRUE(contem(r->body, e.resposta)) << r->body;
        EXPECT_EQ(contar("SELECT CAST(SUM(l.\"quantidade\") AS INTEGER) FROM \"comerciositens\" l JOIN \"comercios\" c "
                         "ON c.\"id\" = l.\"comercioid\" WHERE c.\"comanda\" = 6"),
                  e.unidades);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\""), e.linhas);
        EXPECT_EQ(contar("SELECT CAST(\"total\" AS INTEGER) FROM \"comercios\" WHERE \"comanda\" = 6"), 20 * e.unidades);
    }
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comercios\" WHERE \"comanda\" = 7"), 0);
}

// A tab's stored total is the sum of its lines whichever channel wrote them: the self-service
// station's cart meets another station's update held on the tab's row, is told so in a few
// seconds with nothing written, and goes in whole once it is let go; a waiter's order then adds
// to what is stored.
TEST_F(PedidoVelmora, ASelfServiceCartAndAPhoneOrderKeepTheTabsTotalOnItsLines)
{
    auto t = garcom();
    const std::string tk = tokenDaPagina(t->corpo("/produtos?c=1"));
    const std::string x = xsalada.toStdString(), s = suco.toStdString();
    auto r = t->postFormulario("/salvarpedido", pedido(tk, "9", {{x, "X", "1"}}));
    ASSERT_TRUE(r && contem(r->body, "Pedido Recebido com Sucesso!"));
    const auto soma = [&] {
        return valorSQL(banco(), "SELECT SUM(l.\"vendatotal\") FROM \"comerciositens\" l JOIN \"comercios\" c ON c.\"id\" = "
                                 "l.\"comercioid\" WHERE c.\"comanda\" = 9 AND c.\"status\" = 0 AND l.\"status\" = 1 AND l.\"tipo\" <> 3")
            .toDouble();
    };
    const auto subtotal = [&] {
        return valorSQL(banco(), "SELECT \"subtotal\" FROM \"comercios\" WHERE \"comanda\" = 9 AND \"status\" = 0").toDouble();
    };

    const ParametrosBanco p = formBanco().parametros();
    const auto conectar = [&](const QString& nome) {
        QSqlDatabase db = QSqlDatabase::addDatabase(kDriverFirebird, nome);
        db.setDatabaseName(p.arquivo);
        db.setUserName(p.usuario);
        db.setPassword(p.senha);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        return db;
    };
    {
        QSqlDatabase outra = conectar("outra-estacao");
        ASSERT_TRUE(outra.transaction());
        QSqlQuery trava(outra);
        ASSERT_TRUE(trava.exec("UPDATE \"comercios\" SET \"identificacao\" = \"identificacao\" WHERE \"comanda\" = 9 AND \"status\" = 0"));
        // Held past the limit: the station is told in a few seconds and writes nothing.
        QString venda, erro;
        QElapsedTimer espera;
        espera.start();
        std::thread estacao([&] { venda = roboIncluirItens("9", {{"", suco, 2, "SUCO", 7.5, 15}}, &erro); });
        estacao.join();
        EXPECT_TRUE(venda.isEmpty());
        EXPECT_TRUE(erro.contains(mensagemVendaOcupada())) << erro.toStdString();
        EXPECT_LT(espera.elapsed(), kEsperaLinhaOcupadaMs + 20000);
        EXPECT_DOUBLE_EQ(soma(), 20);
        // Let go, the same cart goes in whole with its totals.
        ASSERT_TRUE(outra.commit());
        std::thread outraVez([&] { venda = roboIncluirItens("9", {{"", suco, 2, "SUCO", 7.5, 15}}, &erro); });
        outraVez.join();
        EXPECT_FALSE(venda.isEmpty()) << erro.toStdString();
        outra.close();
    }
    QSqlDatabase::removeDatabase("outra-estacao");
    EXPECT_DOUBLE_EQ(soma(), 20 + 15);
    EXPECT_DOUBLE_EQ(subtotal(), soma());

    r = t->postFormulario("/salvarpedido", pedido(tk, "9", {{s, "SUCO", "1"}}));
    ASSERT_TRUE(r && contem(r->body, "Pedido Recebido com Sucesso!"));
    EXPECT_DOUBLE_EQ(soma(), 20 + 15 + 7.5);
    EXPECT_DOUBLE_EQ(subtotal(), soma());
}

// The answer goes out once the order is committed; the new lines' ticket follows on Velmora's
// own print queue, off the request: a printer that takes its time delays no waiter past the
// answer's bound, and the answer says the ticket is still being tried.
TEST_F(PedidoVelmora, TheTicketGoesToItsOwnQueueAndTheAnswerDoesNotWaitForIt)
{
    if (filasImpressaoTeste().isEmpty()) GTEST_SKIP() << "sem o servidor de impressão de scripts/test";
    QString nome;
    const QString pastel = pastelDaCozinha("termica-bar", &nome);
    std::mutex trava;
    std::condition_variable sinal;
    bool liberar = false;
    QStringList paginas;
    ganchosVendas().imprimirTextoPagina = [&](const QString&, const QString&, const QString& texto, const QString&, QString*, int*) {
        std::unique_lock l(trava);
        sinal.wait(l, [&] { return liberar; }); // the printer answers only once the waiter has the answer
        paginas << texto;
        return true;
    };
    filaImpressaoMovel().definirEsperaResposta(std::chrono::milliseconds(100));
    auto t = garcom();
    auto r = t->postFormulario("/salvarpedido", pedido(tokenDaPagina(t->corpo("/produtos?c=1")), "8", {{pastel.toStdString(), nome.toStdString(), "2"}}));
    filaImpressaoMovel().definirEsperaResposta(std::chrono::seconds(2));
    ASSERT_TRUE(r);
    EXPECT_TRUE(contem(r->body, "Pedido enviado, mas a impressão no local COZINHA ainda não saiu")) << r->body;
    {
        std::lock_guard l(trava);
        liberar = true;
    }
    sinal.notify_all();
    EXPECT_TRUE(filaImpressaoMovel().aguardarVazia(std::chrono::minutes(1)));
    ganchosVendas().imprimirTextoPagina = {};
    ASSERT_EQ(paginas.size(), 1);
    EXPECT_TRUE(paginas[0].contains("2 " + nome)) << paginas[0].toStdString();
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"impresso\" = 1"), 1);
}

// The kitchen gets a ticket for the units a cart sent again added, and only for them.
TEST_F(PedidoVelmora, ACartLineRaisedAndSentAgainPrintsTheUnitsAdded)
{
    if (filasImpressaoTeste().isEmpty()) GTEST_SKIP() << "sem o servidor de impressão de scripts/test";
    QString nome;
    const QString pastel = pastelDaCozinha("termica-bar", &nome);
    std::mutex trava;
    QStringList paginas;
    ganchosVendas().imprimirTextoPagina = [&](const QString&, const QString&, const QString& texto, const QString&, QString*, int*) {
        std::lock_guard l(trava);
        paginas << texto;
        return true;
    };
    auto t = garcom();
    const std::string tk = tokenDaPagina(t->corpo("/produtos?c=1")), carrinho = novoId().toStdString();
    for (const char* quantidade : {"1", "3"}) {
        auto r = t->postFormulario("/salvarpedido", pedido(tk, "8", {{pastel.toStdString(), nome.toStdString(), quantidade}}, "MESA", carrinho));
        ASSERT_TRUE(r);
        EXPECT_TRUE(filaImpressaoMovel().aguardarVazia(std::chrono::minutes(1)));
    }
    ganchosVendas().imprimirTextoPagina = {};
    std::lock_guard l(trava);
    ASSERT_EQ(paginas.size(), 2);
    EXPECT_TRUE(paginas[0].contains("1 " + nome)) << paginas[0].toStdString();
    EXPECT_TRUE(paginas[1].contains("2 " + nome)) << paginas[1].toStdString();
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"impresso\" = 1"), 2);
}

// With the kitchen's and the bar's printers off, the waiter's answer names both places, not the
// kitchen alone.
TEST_F(PedidoVelmora, EveryPlaceWhoseTicketIsHeldIsNamed)
{
    if (filasImpressaoTeste().isEmpty()) GTEST_SKIP() << "sem o servidor de impressão de scripts/test";
    FilaDesligada cozinha, bar;
    std::vector<std::array<std::string, 3>> linhas;
    for (const auto& [nome, fila] : {std::pair{QStringLiteral("COZINHA QUENTE"), cozinha.nome}, std::pair{QStringLiteral("BAR DA PISCINA"), bar.nome}}) {
        ConfigFilaTermica c;
        c.escPos = true;
        ASSERT_TRUE(gravarFilaTermica(fila, c));
        const QString local = linha("locais", {{"empresaid", kEmpresa}, {"nome", nome}, {"entrega", 1}, {"status", 1}});
        ASSERT_TRUE(gravarImpressoraLocal(local, 7, fila));
        const QString item = "ITEM " + novoId().left(6).toUpper();
        linhas.push_back({preco(linha("itens", {{"empresaid", kEmpresa}, {"categoriaid", categoria("PASTEIS")}, {"nome", item},
                                                {"status", 1}, {"controlarentrega", 1}, {"localid", local}}),
                                "", 9)
                              .toStdString(),
                          item.toStdString(), "1"});
    }
    auto t = garcom();
    auto r = t->postFormulario("/salvarpedido", pedido(tokenDaPagina(t->corpo("/produtos?c=1")), "8", linhas));
    filaImpressaoMovel().parar(); // no retry outlives the test
    ASSERT_TRUE(r);
    EXPECT_TRUE(contem(r->body, "COZINHA QUENTE") && contem(r->body, "BAR DA PISCINA")) << r->body;
    EXPECT_TRUE(contem(r->body, "id=\"pedidogravado\"")) << r->body;
}

// A ticket that fails (its printer stopped) is said in the answer of the very order, in the words
// of Zambrel's web app; the order is saved with its line left to print.
TEST_F(PedidoVelmora, AFailedTicketIsSaidInItsOwnOrdersAnswer)
{
    if (filasImpressaoTeste().isEmpty()) GTEST_SKIP() << "sem o servidor de impressão de scripts/test";
    const QString local = linha("locais", {{"empresaid", kEmpresa}, {"nome", "COZINHA"}, {"entrega", 1}, {"status", 1}});
    ASSERT_TRUE(gravarImpressoraLocal(local, 7, "termica-parada"));
    ConfigFilaTermica c;
    c.escPos = true;
    ASSERT_TRUE(gravarFilaTermica("termica-parada", c));
    const QString pastel = preco(linha("itens", {{"empresaid", kEmpresa}, {"categoriaid", categoria("PASTEIS")}, {"nome", "PASTEL"},
                                                 {"status", 1}, {"controlarentrega", 1}, {"localid", local}}),
                                 "", 9);
    auto t = garcom();
    auto r = t->postFormulario("/salvarpedido", pedido(tokenDaPagina(t->corpo("/produtos?c=1")), "8", {{pastel.toStdString(), "PASTEL", "1"}}));
    filaImpressaoMovel().parar(); // no retry outlives the test
    ASSERT_TRUE(r);
    EXPECT_TRUE(contem(r->body, "Pedido enviado, mas a impressão não saiu no local COZINHA: ")) << r->body;
    EXPECT_FALSE(contem(r->body, "Pedido Recebido com Sucesso!"));
    // The warning stays until "Continuar"; the page says the order is stored, so the phone
    // forgets the cart it sent.
    EXPECT_FALSE(contem(r->body, "http-equiv=\"refresh\"")) << r->body;
    EXPECT_TRUE(contem(r->body, "id=\"pedidogravado\"")) << r->body;
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"impresso\" = 0"), 1);
}

// A tab opened from a phone without an identification is named as the other channels name it:
// its card says "COMANDA n" and so does its kitchen ticket; a later order without one keeps the
// name, one with an identification gives its own.
TEST_F(PedidoVelmora, ATabOpenedWithoutAnIdentificationIsNamedByItsNumber)
{
    linha("comandas", {{"empresaid", kEmpresa}, {"numero", 5}, {"status", 1}});
    auto t = garcom();
    const std::string tk = tokenDaPagina(t->corpo("/produtos?c=5"));
    ASSERT_FALSE(tk.empty());
    const std::string x = xsalada.toStdString();
    ASSERT_TRUE(contem(t->postFormulario("/salvarpedido", pedido(tk, "5", {{x, "X", "1"}}, ""))->body, "Pedido Recebido com Sucesso!"));
    const auto nome = [&] {
        QSqlQuery q(banco());
        EXPECT_TRUE(q.exec("SELECT \"identificacao\", \"id\" FROM \"comercios\" WHERE \"comanda\" = 5") && q.next());
        return std::make_pair(q.value(0).toString(), q.value(1).toString());
    };
    EXPECT_EQ(nome().first, "COMANDA 5");
    EXPECT_TRUE(contem(t->corpo("/"), "COMANDA 5"));
    DadosCupom d;
    ASSERT_TRUE(carregarDadosProducaoNovos(banco(), nome().second, &d));
    OpcoesCupom ticket;
    ticket.tipodeimpressao = kImpressaoEntregaNovos;
    EXPECT_TRUE(gerarTextoCupom(d, d.itens, ticket).contains("#COMANDA 5")) << gerarTextoCupom(d, d.itens, ticket).toStdString();
    ASSERT_TRUE(contem(t->postFormulario("/salvarpedido", pedido(tk, "5", {{x, "X", "1"}}, " "))->body, "Pedido Recebido com Sucesso!"));
    EXPECT_EQ(nome().first, "COMANDA 5");
    ASSERT_TRUE(contem(t->postFormulario("/salvarpedido", pedido(tk, "5", {{x, "X", "1"}}, "MESA DO FUNDO"))->body, "Pedido Recebido com Sucesso!"));
    EXPECT_EQ(nome().first, "MESA DO FUNDO");
}

// Strangers at their share of the bodies' room and fillers from twenty more addresses keep it
// full: a waiter's ten-line cart whose body comes in two segments still finds room, each one
// received and written.
TEST_F(PedidoVelmora, TenLineCartsInTwoSegmentsFindRoomWhileStrangersFillTheBodiesRoom)
{
    auto t = garcom();
    const std::string tk = tokenDaPagina(t->corpo("/produtos?c=1"));
    ASSERT_FALSE(tk.empty());
    MultidaoCorpos multidao(velmora->porta());
    ASSERT_TRUE(esperarAte([&] { return multidao.cheio(); }));
    std::vector<std::array<std::string, 3>> linhas;
    for (int i = 0; i < 10; ++i) linhas.push_back({(i % 2 ? suco : xsalada).toStdString(), i % 2 ? "SUCO" : "X SALADA (sem cebola)", "1"});
    constexpr int kCarrinhos = 12;
    int recebidos = 0;
    for (int i = 0; i < kCarrinhos; ++i) {
        const std::string origem = "127.0.3." + std::to_string(2 + i);
        const auto r = postEmDoisSegmentosDe(origem.c_str(), velmora->porta(), "/salvarpedido", pedido(tk, "5", linhas),
                                             "application/x-www-form-urlencoded", "Cookie: " + t->cookie + "\r\n");
        EXPECT_TRUE(contem(r.corpo, "Pedido Recebido com Sucesso!")) << i << " " << r.status << " " << r.corpo.substr(0, 300);
        recebidos += contem(r.corpo, "Pedido Recebido com Sucesso!");
    }
    EXPECT_EQ(recebidos, kCarrinhos);
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM \"comerciositens\" i JOIN \"comercios\" c ON c.\"id\" = i.\"comercioid\" WHERE c.\"comanda\" = 5"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 10 * recebidos);
}
