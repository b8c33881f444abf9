// Orders from the waiters' phones under load on loopback: 50 waiters, each sending its orders
// one after another (two lines each) to 10 tabs for 60 seconds, with the program's order
// printing in place (Velmora's print queue reads and prints each order's new lines on its own
// thread; the items have a production place). One cart in ten is sent a second time with the
// same order token, as a double tap or a resend after a lost answer does. Afterwards no line may
// be missing or written twice and every tab's total must equal its lines.
//
// Counters: media_ms_salvar, p99_ms_salvar and max_ms_salvar (the time of one order as the phone
// sees it, resends included), pedidos_s, sem_resposta (orders unanswered or not confirmed, 0),
// linhas_perdidas, pedidos_gravados_duas_vezes and comandas_erradas (all 0), and what the
// database did for each order: transacoes_por_pedido, paginas_gravadas_por_pedido.
// QV_BENCH_SEGUNDOS and QV_BENCH_GARCONS change the run (60 s, 50 waiters by default).
// Run with the test server: QV_TESTE_PASTA_SERVIDOR=<build>/servidor-firebird-testes.
// QV_BENCH_LENTOS runs a crowd of slow clients beside the run (multidaoLenta.h has its counters).
#include "platform/inicioProcesso.h"
#include "multidaoLenta.h"
#include "servidorBench.h"
#include "telefones.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/funcaoSenha.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/codigos/funcaoUUID.h"
#include "platform/pastaPrograma.h"
#include "schema/funcaoCriarIndices.h"
#include "servers/velmora/inicioVelmora.h"
#include "support/tabelasDeTeste.h"
#include "bancoDoPrograma.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <numeric>
#include <thread>

namespace {
const QString kEmpresa = QStringLiteral("e0000000000000000000000000000001");
const int kTelefones = qEnvironmentVariableIntValue("QV_BENCH_GARCONS") > 0 ? qEnvironmentVariableIntValue("QV_BENCH_GARCONS") : 50;
constexpr int kComandas = 10;

std::string corpoPedido(int comanda, const QString& precoA, const QString& precoB, const std::string& token, const QString& tokenPedido)
{
    auto campo = [](const char* nome, const QString& valor) {
        return QUrl::toPercentEncoding(QString::fromLatin1(nome)).toStdString() + "=" + QUrl::toPercentEncoding(valor).toStdString();
    };
    std::string s = campo("idfuncionario", "aafff-123123-fff") + "&" + campo("comandanumero", QString::number(comanda)) + "&"
                    + campo("identificacao", "MESA") + "&" + campo("xxxx", "123");
    for (const QString& p : {precoA, precoB})
        s += "&" + campo("produtoid[]", "x") + "&" + campo("precoid[]", p) + "&" + campo("descricao[]", "ITEM") + "&"
             + campo("quantidade[]", "1") + "&" + campo("agrupamento[]", "g");
    return s + "&" + campo("token", QString::fromStdString(token)) + "&" + campo("pedidotoken", tokenPedido);
}

void BM_VelmoraPedidos(benchmark::State& estado)
{
    const int segundosCarga = qEnvironmentVariableIntValue("QV_BENCH_SEGUNDOS") > 0 ? qEnvironmentVariableIntValue("QV_BENCH_SEGUNDOS") : 60;
    Servidor s;
    s.preparar();
    QSqlDatabase db = s.db();
    criarBancoDoPrograma(db);
    QSqlQuery q(db);
    const bool ok = q.exec(QStringLiteral("INSERT INTO \"itens\" (\"id\", \"empresaid\", \"nome\", \"tipo\", \"status\", \"comissao\", \"controlarentrega\", "
                                          "\"localid\", \"dataupdate\") VALUES ('i1', '%1', 'X-SALADA', 0, 1, 0, 1, 'l1', CURRENT_TIMESTAMP)").arg(kEmpresa))
                    && q.exec(QStringLiteral("INSERT INTO \"itensprecos\" (\"id\", \"itemid\", \"nome\", \"venda\", \"compra\", \"status\", \"dataupdate\") "
                                             "VALUES ('p1', 'i1', '', 20, 5, 1, CURRENT_TIMESTAMP)"))
                    && q.exec(QStringLiteral("INSERT INTO \"itensprecos\" (\"id\", \"itemid\", \"nome\", \"venda\", \"compra\", \"status\", \"dataupdate\") "
                                             "VALUES ('p2', 'i1', 'DUPLO', 7.35, 2, 1, CURRENT_TIMESTAMP)"));
    if (!ok) std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
    q.finish();
    usarCustoMinimoSenhaEmTestes(true);
    const QString garcom = QStringLiteral("9000000000000000000000000000000a");
    QSqlQuery p(db);
    p.prepare(QStringLiteral("INSERT INTO \"pessoas\" (\"id\", \"nome\", \"email\", \"senha\", \"status\", \"dataupdate\") VALUES (?, 'GARCOM', 'garcom@loja.com', ?, 1, CURRENT_TIMESTAMP)"));
    p.addBindValue(garcom);
    p.addBindValue(gerarHashSenha(QStringLiteral("mesa123")));
    p.exec();
    p.finish();
    SessaoGlobal.empresaId = kEmpresa;
    gravarPermissao(garcom, QStringLiteral("Enviar Pedido do Móvel"), true);
    if (q.exec(QStringLiteral("SELECT COUNT(*) FROM \"itensprecos\"")) && q.next()) q.finish();

    ServidorVelmora velmora;
    QString erro;
    if (!ok || !velmora.escutar("127.0.0.1", 0, &erro)) {
        estado.SkipWithError("o ensaio não pôde ser preparado");
        s.encerrar();
        return;
    }
    httplib::Client login("127.0.0.1", velmora.porta());
    auto r = login.Post("/efetuarlogin", httplib::Params{{"login", "garcom@loja.com"}, {"senha", "mesa123"}});
    const std::string setCookie = r ? r->get_header_value("Set-Cookie") : std::string();
    const std::string cookie = setCookie.substr(0, setCookie.find(';'));
    // The session's form token, as the cart page carries it.
    std::string token;
    if (auto p = login.Get("/produtos?c=1", {{"Cookie", cookie}})) {
        const std::string marca = "name=\"token\" value=\"";
        const size_t i = p->body.find(marca);
        if (i != std::string::npos) token = p->body.substr(i + marca.size(), p->body.find('"', i + marca.size()) - i - marca.size());
    }

    auto multidao = MultidaoLenta::doAmbiente(velmora.porta(), "/");
    for (auto _ : estado) {
        const Servidor::Contagem antes = s.contagem();
        std::vector<std::vector<double>> tempos(kTelefones);
        std::atomic<int> recusados{0};
        QElapsedTimer total;
        total.start();
        std::atomic<int> carrinhos{0};
        std::vector<std::thread> fios;
        for (int t = 0; t < kTelefones; ++t)
            fios.emplace_back([&, t] {
                telefoneForaDoComputadorDaLoja();
                httplib::Client c("127.0.0.1", velmora.porta());
                c.set_read_timeout(30, 0);
                for (int i = 0; total.elapsed() < segundosCarga * 1000; ++i) {
                    const std::string corpo = corpoPedido(1 + (t + i) % kComandas, "p1", "p2", token, novoId());
                    ++carrinhos;
                    for (int vez = 0; vez < (i % 10 == 9 ? 2 : 1); ++vez) {
                        QElapsedTimer um;
                        um.start();
                        auto res = c.Post("/salvarpedido", {{"Cookie", cookie}}, corpo, "application/x-www-form-urlencoded");
                        tempos[size_t(t)].push_back(double(um.nsecsElapsed()) / 1e6);
                        if (!res || res->body.find("Pedido Recebido com Sucesso!") == std::string::npos) {
                            if (recusados++ < 5)
                                std::fprintf(stderr, "pedido recusado: %s\n",
                                             res ? res->body.substr(std::min(res->body.find("alert"), res->body.size()), 400).c_str()
                                                 : ("sem resposta: " + httplib::to_string(res.error())).c_str());
                        }
                    }
                }
            });
        for (auto& f : fios) f.join();
        const double segundos = double(total.elapsed()) / 1000;
        const Servidor::Contagem depois = s.contagem();
        std::vector<double> todos;
        for (const auto& v : tempos) todos.insert(todos.end(), v.begin(), v.end());
        std::sort(todos.begin(), todos.end());

        int linhas = 0, comandasErradas = 0;
        QSqlQuery c(db);
        if (c.exec(QStringLiteral("SELECT COUNT(*) FROM \"comerciositens\"")) && c.next()) linhas = c.value(0).toInt();
        c.finish();
        if (c.exec(QStringLiteral("SELECT v.\"total\", (SELECT SUM(l.\"vendatotal\") FROM \"comerciositens\" l WHERE l.\"comercioid\" = v.\"id\" "
                                  "AND l.\"status\" = 1) FROM \"comercios\" v")))
            while (c.next())
                if (qAbs(c.value(0).toDouble() - c.value(1).toDouble()) > 0.001) ++comandasErradas;
        c.finish();
        int vendas = 0;
        if (c.exec(QStringLiteral("SELECT COUNT(*) FROM \"comercios\"")) && c.next()) vendas = c.value(0).toInt();
        c.finish();
        estado.counters["media_ms_salvar"] = todos.empty() ? 0 : std::accumulate(todos.begin(), todos.end(), 0.0) / double(todos.size());
        estado.counters["p99_ms_salvar"] = todos.empty() ? 0 : todos[size_t(double(todos.size() - 1) * 0.99)];
        estado.counters["max_ms_salvar"] = todos.empty() ? 0 : todos.back();
        estado.counters["pedidos_s"] = double(todos.size()) / segundos;
        estado.counters["linhas_perdidas"] = double(std::max(0, carrinhos.load() * 2 - linhas));
        // Each cart is 2 lines: a resend written again shows as 2 lines too many.
        estado.counters["pedidos_gravados_duas_vezes"] = double(std::max(0, linhas - carrinhos.load() * 2) / 2);
        estado.counters["comandas_erradas"] = double(comandasErradas + (vendas == kComandas ? 0 : 1));
        estado.counters["sem_resposta"] = recusados.load();
        depois.contarPorPedido(estado, antes, todos.size());
    }
    if (multidao) multidao->contar(estado);
    multidao.reset();
    velmora.parar();
    usarCustoMinimoSenhaEmTestes(false);
    s.encerrar();
}
BENCHMARK(BM_VelmoraPedidos)->Iterations(1)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    prepararProcesso(); // as the programs run
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
