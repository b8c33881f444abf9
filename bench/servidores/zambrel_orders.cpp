// Orders posted to the order-tab server under load, on loopback against the test database
// server: 20 phones post 100 orders each at once, 5 lines per order (a half-and-half with its
// complement, a drink whose price consumes an ingredient, two more products), two phones per
// tab, so two orders on one tab meet at the same moment all the time.
//
// One order in ten is posted a second time right after its answer, as a phone does when it lost
// the answer and sends the same cart again.
//
// Counters: media_ms_pedido, p50_ms_pedido, p99_ms_pedido and pior_ms_pedido (the answer times of the orders,
// re-posts included), pedidos_por_segundo, and the checks that hold the figures: orders answered
// other than 200, lines missing from the database, orders written twice (pedidos_gravados_duas_vezes,
// 0), and tabs whose stored total differs from their lines; and what the database did for each
// order: transacoes_por_pedido, paginas_gravadas_por_pedido.
// Run with the test server: QV_TESTE_PASTA_SERVIDOR=<build>/servidor-firebird-testes.
// QV_BENCH_LENTOS runs a crowd of slow clients beside the run (multidaoLenta.h has its counters).
#include "platform/inicioProcesso.h"
#include "multidaoLenta.h"
#include "servidorBench.h"
#include "cardapioZambrel.h"
#include "telefones.h"

#include "core/data/conexao/uBanco.h"
#include "core/text/codigos/funcaoUUID.h"
#include "servers/comum/inicioServidor.h"
#include "servers/comum/servidorHttp.h"
#include "core/access/funcaoPermissoes.h"
#include "servers/comum/tokensServidor.h"
#include "servers/zambrel/rotasZambrel.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <numeric>
#include <thread>

namespace {
// QV_BENCH_FONES and QV_BENCH_PEDIDOS change the load (a single phone shows one order's own time).
const int kFones = qEnvironmentVariableIntValue("QV_BENCH_FONES") > 0 ? qEnvironmentVariableIntValue("QV_BENCH_FONES") : 20;
const int kPedidos = qEnvironmentVariableIntValue("QV_BENCH_PEDIDOS") > 0 ? qEnvironmentVariableIntValue("QV_BENCH_PEDIDOS") : 100;
// QV_BENCH_FUNCIONARIO=1: the phones order with a waiter's token (a person holding the right to
// send orders) instead of the administrator's, so each order also asks whether she is active.
const bool kFuncionario = qEnvironmentVariableIntValue("QV_BENCH_FUNCIONARIO") == 1;
using namespace cardapio_zambrel;

// One order of the phone: 5 product lines' worth (the pizza, its complement, three drinks).
std::string pedido(const Cardapio& c, int comanda)
{
    const QString p = novoId();
    const QJsonArray linhas{linha(p, c.calabresa, 1, {}, {c.calabresa, c.mussarela}), linha(novoId(), c.borda, 1, p),
                            linha(novoId(), c.caipirinha, 2), linha(novoId(), c.agua, 1), linha(novoId(), c.suco, 3)};
    const QJsonObject corpo{{"comercio", QJsonObject{{"id", QJsonObject{{"stringValue", ""}}},
                                                     {"comanda", QJsonObject{{"integerValue", QString::number(comanda)}}}}},
                            {"comerciositens", linhas}};
    return QJsonDocument(corpo).toJson(QJsonDocument::Compact).toStdString();
}

void BM_ZambrelPedidos(benchmark::State& estado)
{
    Servidor s;
    s.preparar();
    QSqlDatabase db = s.db();
    const Cardapio cardapio = prepararLoja(db);
    QString pessoa = QStringLiteral("admin1"), perfil = QStringLiteral("admin");
    if (kFuncionario) {
        pessoa = inserir(db, "pessoas", {{"nome", "GARCOM DO BENCH"}, {"status", 1}, {"empresaid", kEmpresa}});
        perfil = QStringLiteral("funcionario");
        QString erro;
        if (!gravarPermissao(pessoa, QStringLiteral("Enviar Pedido do Móvel"), true, &erro)) {
            estado.SkipWithError(qPrintable(erro));
            s.encerrar();
            return;
        }
    }
    const std::string token =
        "Bearer " + gerarTokenLogin({"contaBench", pessoa, perfil, QDateTime::currentDateTimeUtc().addSecs(3600)}).toStdString();

    ServidorHttp zambrel(montarRoteadorZambrel(), opcoesServidorComBanco());
    QString erro;
    if (!zambrel.iniciar("127.0.0.1", 0, &erro)) {
        estado.SkipWithError(qPrintable(erro));
        s.encerrar();
        return;
    }
    auto multidao = MultidaoLenta::doAmbiente(zambrel.porta(), "/utils_servidor.js");
    for (auto _ : estado) {
        const Servidor::Contagem antes = s.contagem();
        std::vector<double> tempos;
        std::mutex travaTempos;
        std::atomic<int> recusados{0};
        const auto inicio = std::chrono::steady_clock::now();
        std::vector<std::thread> fones;
        for (int f = 0; f < kFones; ++f)
            fones.emplace_back([&, f] {
                telefoneForaDoComputadorDaLoja();
                httplib::Client c("127.0.0.1", zambrel.porta());
                c.set_read_timeout(60, 0);
                // A connection per order: a kept-alive connection that the server closes as idle
                // just when the next order leaves loses that order on the client's side (it was
                // never received), which would be counted here as a refusal.
                c.set_keep_alive(false);
                // As browsers send: no wait for the ACK between the headers and the body.
                c.set_tcp_nodelay(true);
                std::vector<double> meus;
                for (int p = 0; p < kPedidos; ++p) {
                    // Two phones per tab.
                    const std::string corpo = pedido(cardapio, 1 + f / 2);
                    for (int vez = 0; vez < (p % 10 == 9 ? 2 : 1); ++vez) {
                        const auto t0 = std::chrono::steady_clock::now();
                        auto r = c.Post("/set_pedido", {{"Authorization", token}}, corpo, "application/json");
                        meus.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
                        if (!r || r->status != 200) {
                            if (recusados++ < 5)
                                std::fprintf(stderr, "pedido recusado: %s\n",
                                             r ? r->body.c_str() : ("sem resposta: " + httplib::to_string(r.error())).c_str());
                        }
                    }
                }
                std::lock_guard l(travaTempos);
                tempos.insert(tempos.end(), meus.begin(), meus.end());
            });
        for (std::thread& t : fones) t.join();
        const double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        const Servidor::Contagem depois = s.contagem();
        std::sort(tempos.begin(), tempos.end());
        const int total = kFones * kPedidos;
        // 5 posted lines each, plus the ingredient line of the drink.
        const int linhas = contar(db, "SELECT COUNT(*) FROM \"comerciositens\" WHERE \"status\" = 1");
        const int tabsErradas = comandasComTotalErrado(db, "0");
        const int vendasAbertas = contar(db, "SELECT COUNT(*) FROM \"comercios\" WHERE \"status\" = 0");
        estado.counters["media_ms_pedido"] = std::accumulate(tempos.begin(), tempos.end(), 0.0) / double(tempos.size());
        estado.counters["p50_ms_pedido"] = tempos[tempos.size() / 2];
        estado.counters["p99_ms_pedido"] = tempos[size_t(tempos.size() * 0.99)];
        estado.counters["pior_ms_pedido"] = tempos.back();
        estado.counters["pedidos_por_segundo"] = total / segundos;
        estado.counters["pedidos_recusados"] = recusados.load();
        estado.counters["linhas_faltando"] = std::max(0, total * 6 - linhas);
        // Each order is 6 rows: a re-post written again shows as 6 rows too many.
        estado.counters["pedidos_gravados_duas_vezes"] = std::max(0, linhas - total * 6) / 6;
        estado.counters["comandas_total_errado"] = tabsErradas;
        estado.counters["vendas_abertas"] = vendasAbertas; // one per tab
        depois.contarPorPedido(estado, antes, tempos.size());
    }
    if (multidao) multidao->contar(estado);
    multidao.reset();
    zambrel.parar();
    s.encerrar();
}
BENCHMARK(BM_ZambrelPedidos)->Iterations(1)->Unit(benchmark::kMillisecond);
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
