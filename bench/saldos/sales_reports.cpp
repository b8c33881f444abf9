// The sales search for one month and the ranking of items sold for one year, over 200,000
// sales with 1,000,000 lines (five years of a busy shop, two companies) on a server
// connection: the query run and every row read, as the windows load them.
//
// The fixture is written by the server itself in one transaction (EXECUTE BLOCK), and the
// schema's indexes and the sales summary are built after it, as an old database gets them at
// its next start. The ranking folds in the summary's pending rows first, as its window does.
// Messages go to stderr, so that --benchmark_format=json stays valid JSON.
//
// Run with the test server: QV_TESTE_PASTA_SERVIDOR=<build>/servidor-firebird-testes.
#include "platform/inicioProcesso.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "sales/documento/funcaoComerciosPesquisa.h"
#include "sales/relatorios/funcaoItensMaisNegociados.h"
#include "schema/funcaoCriarIndices.h"
#include "schema/derivados/funcaoResumoVendas.h"
#include "schema/tabelas/funcaoVerificarTabelas.h"
#include "servidorBench.h"
#include "bancoDoPrograma.h"
#include "tamanhoEnsaio.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
const int kVendas = tamanhoEnsaio(200000, 2000);
constexpr int kLinhasPorVenda = 5;
constexpr int kPrecos = 2000;

bool executar(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (q.exec(sql)) return true;
    std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
    return false;
}

bool povoar(QSqlDatabase db)
{
    verificarTabelas(db);
    QElapsedTimer t;
    t.start();
    if (!db.transaction()) return false;
    // A sale every 13 minutes from 2021 on: about 40,000 a year, 3,300 a month; one in ten of
    // the second company, one in twenty cancelled.
    const bool ok =
        executar(db, QStringLiteral(
                         "EXECUTE BLOCK AS "
                         "DECLARE i INTEGER = 0; DECLARE j INTEGER; DECLARE d TIMESTAMP; DECLARE c VARCHAR(32); "
                         "BEGIN "
                         "  INSERT INTO \"categorias\" (\"id\", \"nome\", \"tipo\", \"status\") VALUES ('CAT', 'GERAL', 'produtos', 1); "
                         "  WHILE (i < %1) DO BEGIN "
                         "    INSERT INTO \"itens\" (\"id\", \"empresaid\", \"nome\", \"status\", \"categoriaid\", \"tipo\", \"barras\") "
                         "    VALUES ('i' || :i, 'E1', 'ITEM ' || :i, 1, 'CAT', 0, '789' || :i); "
                         "    INSERT INTO \"itensprecos\" (\"id\", \"itemid\", \"nome\", \"compra\", \"venda\", \"status\") "
                         "    VALUES ('p' || :i, 'i' || :i, 'UN', 2, 5, 1); "
                         "    i = i + 1; "
                         "  END "
                         "  i = 0; "
                         "  WHILE (i < 1000) DO BEGIN "
                         "    INSERT INTO \"pessoas\" (\"id\", \"nome\", \"status\") VALUES ('P' || :i, 'CLIENTE ' || :i, 1); "
                         "    i = i + 1; "
                         "  END "
                         "  i = 0; "
                         "  WHILE (i < %2) DO BEGIN "
                         "    c = LPAD(i, 32, '0'); "
                         "    d = DATEADD(MINUTE, i * 13, TIMESTAMP '2021-01-01 08:00:00'); "
                         "    INSERT INTO \"comercios\" (\"id\", \"empresaid\", \"imovelid\", \"tipo\", \"subtipo\", \"status\", "
                         "      \"comanda\", \"identificacao\", \"pessoaid\", \"funcionarioid\", \"abertura\", \"fechamento\", "
                         "      \"subtotal\", \"desconto\", \"acrescimo\", \"servico\", \"frete\", \"total\", \"entregastatus\", "
                         "      \"entregatipo\") "
                         "    VALUES (:c, IIF(MOD(:i, 10) = 0, 'E2', 'E1'), 'M1', 0, 0, IIF(MOD(:i, 20) = 7, -1, 1), "
                         "      MOD(:i, 50), 'VENDA ' || :i, 'P' || MOD(:i, 1000), 'P' || MOD(:i, 7), :d, "
                         "      DATEADD(MINUTE, 10, :d), 50, 0, 0, 0, 0, 50, 0, 2); "
                         "    j = 0; "
                         "    WHILE (j < %3) DO BEGIN "
                         "      INSERT INTO \"comerciositens\" (\"id\", \"empresaid\", \"comercioid\", \"precoid\", \"quantidade\", "
                         "        \"status\", \"tipo\", \"descricao\", \"vendaunitario\", \"vendatotal\", \"compratotal\", "
                         "        \"datainclusao\", \"dataupdate\") "
                         "      VALUES (:c || :j, 'E1', :c, 'p' || MOD(:i * 7 + :j * 131, %1), 1 + MOD(:j, 3), 1, 0, 'ITEM', "
                         "        10, 10, 4, :d, :d); "
                         "      j = j + 1; "
                         "    END "
                         "    i = i + 1; "
                         "  END "
                         "END")
                         .arg(kPrecos)
                         .arg(kVendas)
                         .arg(kLinhasPorVenda));
    if (!ok || !db.commit()) {
        db.rollback();
        return false;
    }
    std::fprintf(stderr, "%d vendas e %d linhas gravadas em %.1f s\n", kVendas, kVendas * kLinhasPorVenda,
                 t.nsecsElapsed() / 1e9);
    t.restart();
    verificarIndices(db);
    std::fprintf(stderr, "índices criados em %.1f s\n", t.nsecsElapsed() / 1e9);
    t.restart();
    // The rest of the program's start on that database, the summary's build among it.
    if (!criarBancoDoPrograma(db)) return false;
    if (!resumoVendasDisponivel(db)) {
        std::fprintf(stderr, "o resumo de vendas não foi construído\n");
        return false;
    }
    std::fprintf(stderr, "resumo de vendas (com os demais passes do início) construído em %.1f s\n", t.nsecsElapsed() / 1e9);
    return true;
}

// Opens the query and reads every row; answers the milliseconds and the row count.
double carregar(QSqlDatabase db, const ConsultaSQL& c, int* linhas, benchmark::State& estado)
{
    ModeloConsulta m;
    m.definirLeituraEmSegundoPlano(false);
    QElapsedTimer t;
    t.start();
    QString erro;
    if (!m.abrir(db, c, &erro)) {
        estado.SkipWithError(qPrintable(erro));
        return 0;
    }
    m.buscarTodas();
    const double ms = t.nsecsElapsed() / 1e6;
    *linhas = m.linhas();
    return ms;
}

void BM_PesquisaMes(benchmark::State& estado, QSqlDatabase db)
{
    FiltroComercios f;
    f.tipo = 0;
    f.inicio = QDate(2024, 6, 1);
    f.fim = QDate(2024, 6, 30);
    f.empresaId = QStringLiteral("E1");
    f.status = 1;
    const ConsultaSQL c = consultaComercios(f);
    double soma = 0;
    int n = 0, linhas = 0;
    for (auto _ : estado) {
        const double ms = carregar(db, c, &linhas, estado);
        estado.SetIterationTime(ms / 1e3);
        soma += ms;
        ++n;
    }
    estado.counters["linhas"] = linhas;
    estado.counters["ms_pesquisa_mes"] = n ? soma / n : 0;
}

void BM_MaisVendidosAno(benchmark::State& estado, QSqlDatabase db)
{
    FiltroItensMaisNegociados f;
    f.inicio = QDate(2024, 1, 1);
    f.fim = QDate(2024, 12, 31);
    f.empresaId = QStringLiteral("E1");
    double soma = 0, somaPreparo = 0;
    int n = 0, linhas = 0;
    for (auto _ : estado) {
        QElapsedTimer t;
        t.start();
        f.usarResumo = prepararResumoMaisNegociados(db);
        const double preparo = t.nsecsElapsed() / 1e6;
        const double ms = preparo + carregar(db, consultaItensMaisNegociados(f), &linhas, estado);
        estado.SetIterationTime(ms / 1e3);
        soma += ms;
        somaPreparo += preparo;
        ++n;
    }
    estado.counters["linhas"] = linhas;
    estado.counters["ms_mais_vendidos_ano"] = n ? soma / n : 0;
    estado.counters["ms_preparo_resumo"] = n ? somaPreparo / n : 0;
}

// What the first ranking after a month without one pays: a month of sales finalised again
// (each of their lines pending twice, out and in) folded into the summary.
void medirCompactacaoMes(QSqlDatabase db)
{
    const QString mes = QStringLiteral("\"abertura\" >= '2025-03-01' AND \"abertura\" < '2025-04-01' AND \"status\" = 1");
    if (!executar(db, "UPDATE \"comercios\" SET \"status\" = 0 WHERE " + mes) ||
        !executar(db, QStringLiteral("UPDATE \"comercios\" SET \"status\" = 1 WHERE \"abertura\" >= '2025-03-01' "
                                     "AND \"abertura\" < '2025-04-01' AND \"status\" = 0")))
        return;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT COUNT(*) FROM \"resumovendaspendentes\""));
    const int pendentes = q.next() ? q.value(0).toInt() : 0;
    QElapsedTimer t;
    t.start();
    QString erro;
    if (!compactarResumoVendas(db, &erro)) {
        std::fprintf(stderr, "%s\n", qPrintable(erro));
        return;
    }
    std::fprintf(stderr, "%d linhas pendentes (um mês de vendas) compactadas em %.0f ms\n", pendentes,
                 t.nsecsElapsed() / 1e6);
}
}

int main(int argc, char** argv)
{
    prepararProcesso(); // as the programs run
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Servidor servidor;
    servidor.preparar();
    if (!servidor.db().isOpen()) return 1;
    SessaoGlobal.empresaId = QStringLiteral("E1");
    if (!povoar(servidor.db())) return 1;
    QSqlDatabase db = servidor.db();
    benchmark::RegisterBenchmark("PesquisaVendas/um_mes", BM_PesquisaMes, db)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(tamanhoEnsaio(10, 1));
    benchmark::RegisterBenchmark("ItensMaisVendidos/um_ano", BM_MaisVendidosAno, db)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(tamanhoEnsaio(10, 1));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    medirCompactacaoMes(db);
    servidor.encerrar();
    return 0;
}
