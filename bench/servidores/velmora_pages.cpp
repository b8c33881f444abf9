// The waiters' catalogue page under load on loopback, measured with wrk (Debian): 20 phones
// asking for /produtos of a shop with 2,000 items, each page assembled from the cached blocks
// with the complements and the cart of the logged waiter.
//
// The phones' browsers accept gzip, and so does the load.
// Counters: p99_ms_catalogo (wrk's 99th percentile), p50_ms_catalogo, max_ms_catalogo (the
// worst answer),
// kb_pagina and kb_pagina_gzip (the size of one page as it is and as sent compressed).
// Run with the test server: QV_TESTE_PASTA_SERVIDOR=<build>/servidor-firebird-testes.
#include "platform/inicioProcesso.h"
#include "cargaWrk.h"
#include "servidorBench.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/funcaoSenha.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "platform/pastaPrograma.h"
#include "servers/velmora/inicioVelmora.h"
#include "support/pastasTeste.h"
#include "support/tabelasDeTeste.h"
#include "bancoDoPrograma.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <cstdio>

namespace {
constexpr int kItens = 2000;
const QString kEmpresa = QStringLiteral("e0000000000000000000000000000001");

CargaWrk medir(const QString& url, const QString& cookie)
{
    return medirComWrk(url, 20, {"Cookie: " + cookie, "Accept-Encoding: gzip, deflate"});
}

bool executar(QSqlQuery& q, const QString& sql)
{
    if (q.exec(sql)) return true;
    std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
    return false;
}

void BM_VelmoraPaginas(benchmark::State& estado)
{
    if (QStandardPaths::findExecutable("wrk").isEmpty()) {
        estado.SkipWithError("wrk ausente (scripts/setup instala)");
        return;
    }
    Servidor s;
    s.preparar();
    QSqlDatabase db = s.db();
    criarBancoDoPrograma(db);
    QSqlQuery q(db);
    // Ten categories (one of them half-and-half with its notes), 2,000 items with a price each,
    // and a complement per category.
    const bool ok =
        executar(q, QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 10) DO BEGIN "
                                   "INSERT INTO \"categorias\" (\"id\", \"empresaid\", \"tipo\", \"nome\", \"status\", \"obs\", \"meiominimo\", "
                                   "\"meiomaximo\", \"ordem\", \"online\", \"dataupdate\") VALUES (LPAD(:i, 32, 'c'), '%1', 'produtos', "
                                   "'CATEGORIA ' || :i, 1, IIF(:i = 0, 'sem cebola, bem passada', ''), IIF(:i = 0, 2, 0), IIF(:i = 0, 2, 0), :i, 1, "
                                   "CURRENT_TIMESTAMP); i = i + 1; END END")
                            .arg(kEmpresa))
        && executar(q, QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
                                      "INSERT INTO \"itens\" (\"id\", \"empresaid\", \"categoriaid\", \"nome\", \"tipo\", \"status\", \"online\", "
                                      "\"dataupdate\") VALUES (LPAD(:i, 32, '0'), '%2', LPAD(MOD(:i, 10), 32, 'c'), 'ITEM ' || :i, 0, 1, 1, "
                                      "CURRENT_TIMESTAMP); "
                                      "INSERT INTO \"itensprecos\" (\"id\", \"itemid\", \"nome\", \"venda\", \"compra\", \"status\", \"dataupdate\") "
                                      "VALUES (LPAD(:i, 32, 'p'), LPAD(:i, 32, '0'), IIF(MOD(:i, 2) = 0, 'GRANDE', 'MEDIA'), 10 + MOD(:i, 50), 3, 1, "
                                      "CURRENT_TIMESTAMP); "
                                      "IF (:i < 10) THEN INSERT INTO \"complementos\" (\"id\", \"categoriaid\", \"precoid\", \"status\", \"dataupdate\") "
                                      "VALUES (LPAD(:i, 32, 'x'), LPAD(:i, 32, 'c'), LPAD(:i + 100, 32, 'p'), 1, CURRENT_TIMESTAMP); "
                                      "i = i + 1; END END")
                               .arg(kItens)
                               .arg(kEmpresa));
    if (!ok) {
        estado.SkipWithError("o cadastro do ensaio não foi gravado");
        s.encerrar();
        return;
    }
    q.finish();
    // A read ends the insert's transaction for good: the server's threads must see the rows.
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM \"itens\"")) || !q.next() || q.value(0).toInt() != kItens) {
        estado.SkipWithError("o cadastro do ensaio não foi gravado");
        s.encerrar();
        return;
    }
    q.finish();
    usarCustoMinimoSenhaEmTestes(true);
    const QString garcom = QStringLiteral("9000000000000000000000000000000a");
    QSqlQuery p(db);
    p.prepare(QStringLiteral("INSERT INTO \"pessoas\" (\"id\", \"nome\", \"email\", \"senha\", \"status\", \"dataupdate\") VALUES (?, ?, ?, ?, 1, CURRENT_TIMESTAMP)"));
    p.addBindValue(garcom);
    p.addBindValue(QStringLiteral("GARCOM"));
    p.addBindValue(QStringLiteral("garcom@loja.com"));
    p.addBindValue(gerarHashSenha(QStringLiteral("mesa123")));
    if (!p.exec()) std::fprintf(stderr, "%s\n", qPrintable(p.lastError().text()));
    p.finish();
    SessaoGlobal.empresaId = kEmpresa;
    gravarPermissao(garcom, QStringLiteral("Enviar Pedido do Móvel"), true);
    copiarPastaDoBuild(QStringLiteral(QV_PASTA_BINARIOS) + "/movel", caminhoPrograma("movel/"));

    ServidorVelmora velmora;
    velmora.carregarArquivos();
    velmora.reconstruirCatalogo();
    QString erro;
    if (!velmora.escutar("127.0.0.1", 0, &erro)) {
        estado.SkipWithError(qPrintable(erro));
        s.encerrar();
        return;
    }
    httplib::Client cliente("127.0.0.1", velmora.porta());
    cliente.set_decompress(false);
    auto login = cliente.Post("/efetuarlogin", httplib::Params{{"login", "garcom@loja.com"}, {"senha", "mesa123"}});
    const std::string setCookie = login ? login->get_header_value("Set-Cookie") : std::string();
    const QString cookie = QString::fromStdString(setCookie.substr(0, setCookie.find(';')));
    auto pagina = cliente.Get("/produtos", {{"Cookie", cookie.toStdString()}});
    auto comprimida = cliente.Get("/produtos", {{"Cookie", cookie.toStdString()}, {"Accept-Encoding", "gzip"}});
    if (cookie.isEmpty() || !pagina || pagina->body.find("ITEM 1999") == std::string::npos) {
        estado.SkipWithError("o login ou o catálogo do ensaio falhou");
    } else {
        const QString url = "http://127.0.0.1:" + QString::number(velmora.porta()) + "/produtos?c=5";
        // Every pool thread opens its database connection at its first request: a first round
        // takes that out of the measure.
        medir(url, cookie);
        for (auto _ : estado) {
            const CargaWrk c = medir(url, cookie);
            if (!c.ok) {
                estado.SkipWithError("wrk não mediu a rota (veja a saída de erro)");
                break;
            }
            estado.counters["p50_ms_catalogo"] = c.p50ms;
            estado.counters["p99_ms_catalogo"] = c.p99ms;
            estado.counters["max_ms_catalogo"] = c.maxms;
            estado.counters["kb_pagina"] = double(pagina->body.size()) / 1024;
            estado.counters["kb_pagina_gzip"] = comprimida ? double(comprimida->body.size()) / 1024 : 0;
        }
    }
    velmora.parar();
    usarCustoMinimoSenhaEmTestes(false);
    s.encerrar();
}
BENCHMARK(BM_VelmoraPaginas)->Iterations(1)->Unit(benchmark::kMillisecond);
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
