// The order-tab server under load on loopback, measured with wrk (Debian): 50 connections on
// the item table (2,000 items) and on the open sales, and a web-app file served by Zambrel
// against a bare cpp-httplib server serving the same folder, both running in this process.
//
// The table routes are asked as the phones' browsers ask them, accepting gzip; the static file
// as it is on both servers (the bare one would compress it per request, Zambrel sends it whole).
// Counters: p99_ms_tabelas (the worse 99th percentile of the two table routes), p50 and the
// worst answer (max) of each table route, kb_itens and kb_itens_gzip (one item answer as it is
// and as sent compressed), razao_estatico (Zambrel's requests per second over the bare
// server's), and req_s_estilo and p99_ms_estilo (the web app's largest style sheet asked with
// gzip, as every browser asks it).
// Run with the test server: QV_TESTE_PASTA_SERVIDOR=<build>/servidor-firebird-testes.
#include "platform/inicioProcesso.h"
#include "cargaWrk.h"
#include "servidorBench.h"

#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "platform/pastaPrograma.h"
#include "servers/comum/servidorHttp.h"
#include "servers/comum/tokensServidor.h"
#include "servers/zambrel/rotasZambrel.h"
#include "support/pastasTeste.h"
#include "support/tabelasDeTeste.h"
#include "bancoDoPrograma.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <cstdio>
#include <thread>

namespace {
constexpr int kItens = 2000;
const QString kEmpresa = QStringLiteral("e0000000000000000000000000000001");

CargaWrk medir(const QString& url, const QString& token)
{
    if (token.isEmpty()) return medirComWrk(url, 50, {});
    return medirComWrk(url, 50, {"Authorization: Bearer " + token, "Accept-Encoding: gzip, deflate"});
}

void BM_ZambrelHttp(benchmark::State& estado)
{
    if (QStandardPaths::findExecutable("wrk").isEmpty()) {
        estado.SkipWithError("wrk ausente (scripts/setup instala)");
        return;
    }
    Servidor s;
    s.preparar();
    QSqlDatabase db = s.db();
    criarBancoDoPrograma(db);
    // The rows with bound values in one transaction (":i" inside a statement text would be
    // taken for a placeholder, and the rows would never be written).
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO \"itens\" (\"id\", \"empresaid\", \"nome\", \"tipo\", \"status\", \"unidade\", \"dataupdate\", "
                             "\"sincronizado\") VALUES (?, ?, ?, 0, 1, 'UNID', CURRENT_TIMESTAMP, 0)"));
    QSqlQuery v(db);
    v.prepare(QStringLiteral("INSERT INTO \"comercios\" (\"id\", \"empresaid\", \"tipo\", \"status\", \"comanda\", \"total\", "
                             "\"dataupdate\") VALUES (?, ?, 0, 0, ?, 10, CURRENT_TIMESTAMP)"));
    bool gravou = true;
    for (int i = 0; i < kItens && gravou; ++i) {
        q.addBindValue(QString::number(i).rightJustified(32, '0'));
        q.addBindValue(kEmpresa);
        q.addBindValue("ITEM " + QString::number(i));
        gravou = q.exec();
        if (gravou && i % 40 == 0) {
            v.addBindValue(QString::number(i).rightJustified(32, 'c'));
            v.addBindValue(kEmpresa);
            v.addBindValue(i);
            gravou = v.exec();
        }
    }
    if (!gravou || !db.commit()) {
        estado.SkipWithError(qPrintable(q.lastError().text() + v.lastError().text()));
        s.encerrar();
        return;
    }
    SessaoGlobal.empresaId = kEmpresa;
    SessaoGlobal.firebaseLocalId = QStringLiteral("contaBench");
    const QString token = gerarTokenLogin({"contaBench", "admin1", "admin", QDateTime::currentDateTimeUtc().addSecs(3600)});
    copiarPastaDoBuild(QStringLiteral(QV_PASTA_BINARIOS) + "/comandas", caminhoPrograma("comandas/"));

    ServidorHttp zambrel(montarRoteadorZambrel());
    // The same pool as Zambrel's, so that the two differ only in what Zambrel adds.
    httplib::Server bare;
    bare.new_task_queue = [] { return new httplib::ThreadPool(size_t(OpcoesServidorHttp{}.threads)); };
    bare.set_tcp_nodelay(true);
    bare.set_mount_point("/", caminhoPrograma("comandas").toStdString());
    const int portaBare = bare.bind_to_any_port("127.0.0.1");
    std::thread escutaBare([&bare] { bare.listen_after_bind(); });
    QString erro;
    if (!zambrel.iniciar("127.0.0.1", 0, &erro) || portaBare <= 0) {
        estado.SkipWithError(qPrintable(erro));
    } else {
        const QString base = "http://127.0.0.1:" + QString::number(zambrel.porta());
        // Every pool thread opens its database connection at its first request: a first round
        // takes that out of the measure.
        medir(base + "/tbl_comercios?perfil=admin&pid=admin1", token);
        // The answer measured must hold the items: a kept answer that lost them would be fast.
        httplib::Client c("127.0.0.1", zambrel.porta());
        const auto r = c.Get("/tbl_itens", {{"Authorization", "Bearer " + token.toStdString()}});
        const qsizetype documentos = r ? QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).array().size() : -1;
        c.set_decompress(false);
        const auto comprimida = c.Get("/tbl_itens", {{"Authorization", "Bearer " + token.toStdString()}, {"Accept-Encoding", "gzip"}});
        if (documentos != kItens) std::fprintf(stderr, "/tbl_itens respondeu %lld documentos\n", static_cast<long long>(documentos));
        for (auto _ : estado) {
            const CargaWrk itens = medir(base + "/tbl_itens", token);
            const CargaWrk vendas = medir(base + "/tbl_comercios?perfil=admin&pid=admin1", token);
            const CargaWrk estatico = medir(base + "/comandasapp.js", {});
            const CargaWrk puro = medir("http://127.0.0.1:" + QString::number(portaBare) + "/comandasapp.js", {});
            const CargaWrk estilo = medir(base + "/bootstrap/bootstrap.min.css", {});
            if (!itens.ok || !vendas.ok || !estatico.ok || !puro.ok || !estilo.ok) {
                estado.SkipWithError("wrk não mediu todas as rotas (veja a saída de erro)");
                break;
            }
            estado.counters["documentos_itens"] = double(documentos);
            estado.counters["p50_ms_itens"] = itens.p50ms;
            estado.counters["p99_ms_itens"] = itens.p99ms;
            estado.counters["max_ms_itens"] = itens.maxms;
            estado.counters["p50_ms_comercios"] = vendas.p50ms;
            estado.counters["p99_ms_comercios"] = vendas.p99ms;
            estado.counters["max_ms_comercios"] = vendas.maxms;
            estado.counters["kb_itens"] = r ? double(r->body.size()) / 1024 : 0;
            estado.counters["kb_itens_gzip"] = comprimida ? double(comprimida->body.size()) / 1024 : 0;
            estado.counters["p99_ms_tabelas"] = std::max(itens.p99ms, vendas.p99ms);
            estado.counters["req_s_estatico"] = estatico.porSegundo;
            estado.counters["req_s_estatico_puro"] = puro.porSegundo;
            estado.counters["razao_estatico"] = estatico.porSegundo / puro.porSegundo;
            estado.counters["req_s_estilo"] = estilo.porSegundo;
            estado.counters["p99_ms_estilo"] = estilo.p99ms;
        }
    }
    zambrel.parar();
    bare.stop();
    escutaBare.join();
    s.encerrar();
}
BENCHMARK(BM_ZambrelHttp)->Iterations(1)->Unit(benchmark::kMillisecond);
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
