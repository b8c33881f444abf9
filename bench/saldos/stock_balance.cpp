// Stock balances on a server connection: the balance of one price with 100,000 movements and
// several counts among them, as the counter reads it, and the stock position list of a
// property with 20,000 prices. The balance is read from the rows the database keeps per price
// and company (built from the movements once they are in, as an upgrade does); it is measured
// with the last count 1,000 and 10,000 movements before the end, where the summed balance
// walked every movement since the count.
//
// Run with the test server: QV_TESTE_PASTA_SERVIDOR=<build>/servidor-firebird-testes.
#include "platform/inicioProcesso.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "registers/estoque/funcaoEstoquePosicao.h"
#include "registers/estoque/funcaoMovimentarEstoque.h"
#include "schema/funcaoCriarIndices.h"
#include "schema/derivados/funcaoSaldosEstoque.h"
#include "schema/tabelas/funcaoVerificarTabelas.h"
#include "servidorBench.h"
#include "support/fixtures.h"
#include "bancoDoPrograma.h"
#include "tamanhoEnsaio.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace {
const int kMovimentos = tamanhoEnsaio(100000, 2000);
const int kPrecos = tamanhoEnsaio(20000, 20);

bool executar(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (q.exec(sql)) return true;
    std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
    return false;
}

// A price with 100,000 movements one second apart: a count of 500 every 12,000 movements from
// the 6,000th on, the rest two entries for each exit. With ultimaRecente a further count
// 1,000 movements before the end, as a recent stock-taking or optimisation leaves it; without
// it the last count is 10,000 movements back. Generated on the server in one statement.
bool historia(QSqlDatabase db, const QString& nome, bool ultimaRecente)
{
    return executar(db, QStringLiteral(
                            "EXECUTE BLOCK AS DECLARE i INTEGER = 0; DECLARE c INTEGER; BEGIN "
                            "INSERT INTO \"itens\" (\"id\", \"empresaid\", \"nome\", \"status\", \"controlarestoque\", "
                            "\"categoriaid\", \"tipo\") VALUES ('i%1', 'E1', 'ITEM %1', 1, 1, 'cat', 0); "
                            "INSERT INTO \"itensprecos\" (\"id\", \"itemid\", \"nome\", \"compra\", \"venda\", \"status\") "
                            "VALUES ('p%1', 'i%1', 'UNIDADE', 2, 5, 1); "
                            "WHILE (i < %2) DO BEGIN "
                            "c = IIF(MOD(:i, 12000) = 6000 OR (%3 = 1 AND :i = %2 - 1000), 1, 0); "
                            "INSERT INTO \"estoques\" (\"id\", \"empresaid\", \"imovelid\", \"precoid\", \"operacao\", "
                            "\"datahora\", \"quantidade\", \"valor\", \"status\", \"sincronizado\") VALUES ("
                            "'%1' || :i, 'E1', 'M1', 'p%1', IIF(:c = 1, 0, IIF(MOD(:i, 3) = 0, -1, 1)), "
                            "DATEADD(:i SECOND TO TIMESTAMP '2024-01-01 00:00:00'), IIF(:c = 1, 500, 1), 0, 1, 0); "
                            "i = i + 1; END END")
                            .arg(nome)
                            .arg(kMovimentos)
                            .arg(ultimaRecente ? 1 : 0));
}

// Rows are generated on the server: one statement per table instead of 300,000 round trips.
bool povoar(QSqlDatabase db)
{
    verificarTabelas(db);
    verificarIndices(db);
    return executar(db, "INSERT INTO \"categorias\" (\"id\", \"empresaid\", \"tipo\", \"nome\", \"status\") "
                        "VALUES ('cat', 'E1', 'produtos', 'BEBIDAS', 1)") &&
           historia(db, "curta", true) && historia(db, "longa", false) &&
           // The shop's other prices: each a count and four movements at the property.
           executar(db, QStringLiteral(
                            "EXECUTE BLOCK AS DECLARE i INTEGER = 0; DECLARE p VARCHAR(32); BEGIN "
                            "WHILE (i < %1) DO BEGIN p = 'p' || :i; "
                            "INSERT INTO \"itens\" (\"id\", \"empresaid\", \"nome\", \"status\", \"controlarestoque\", "
                            "\"categoriaid\", \"tipo\", \"minestoque\") VALUES ('i' || :i, IIF(MOD(:i, 4) = 0, '', 'E1'), "
                            "'ITEM ' || :i, 1, MOD(:i, 2), 'cat', MOD(:i, 2), 3); "
                            "INSERT INTO \"itensprecos\" (\"id\", \"itemid\", \"nome\", \"compra\", \"venda\", \"status\") "
                            "VALUES (:p, 'i' || :i, 'PRECO ' || :i, 1.5, 4, 1); "
                            "INSERT INTO \"estoques\" (\"id\", \"empresaid\", \"imovelid\", \"precoid\", \"operacao\", "
                            "\"datahora\", \"quantidade\", \"status\") VALUES ('c' || :i, 'E1', 'M1', :p, 0, "
                            "TIMESTAMP '2024-02-01 00:00:00', 10, 1); "
                            "INSERT INTO \"estoques\" (\"id\", \"empresaid\", \"imovelid\", \"precoid\", \"operacao\", "
                            "\"datahora\", \"quantidade\", \"status\") VALUES ('e' || :i, 'E1', 'M1', :p, 1, "
                            "TIMESTAMP '2024-02-02 00:00:00', 3, 1); "
                            "INSERT INTO \"estoques\" (\"id\", \"empresaid\", \"imovelid\", \"precoid\", \"operacao\", "
                            "\"datahora\", \"quantidade\", \"status\") VALUES ('s' || :i, 'E1', 'M1', :p, -1, "
                            "TIMESTAMP '2024-02-03 00:00:00', MOD(:i, 15), 1); "
                            "INSERT INTO \"estoques\" (\"id\", \"empresaid\", \"imovelid\", \"precoid\", \"operacao\", "
                            "\"datahora\", \"quantidade\", \"status\") VALUES ('a' || :i, 'E1', 'M1', :p, 1, "
                            "TIMESTAMP '2024-01-15 00:00:00', 7, 1); "
                            "INSERT INTO \"estoques\" (\"id\", \"empresaid\", \"imovelid\", \"precoid\", \"operacao\", "
                            "\"datahora\", \"quantidade\", \"status\") VALUES ('x' || :i, 'E1', 'M2', :p, 1, "
                            "TIMESTAMP '2024-02-02 00:00:00', 1, 1); "
                            "i = i + 1; END END")
                            .arg(kPrecos));
}

// What the counter reads when an item is opened or a line is added.
void BM_SaldoDeUmPreco(benchmark::State& estado, const char* preco)
{
    double saldo = 0, totalMs = 0, piorMs = 0;
    for (auto _ : estado) {
        QElapsedTimer t;
        t.start();
        QString erro;
        const auto s = obterSaldoEstoque(QString::fromLatin1(preco), &erro);
        const double ms = t.nsecsElapsed() / 1e6;
        if (!s) {
            estado.SkipWithError(qPrintable(erro));
            return;
        }
        saldo = *s;
        totalMs += ms;
        piorMs = std::max(piorMs, ms);
        estado.SetIterationTime(ms / 1e3);
    }
    estado.counters["ms_saldo"] = totalMs / double(estado.iterations());
    estado.counters["ms_saldo_pior"] = piorMs;
    estado.counters["saldo"] = saldo;
}

// The whole list of the stock position window, every row read.
void BM_PosicaoDoImovel(benchmark::State& estado)
{
    int linhas = 0;
    double totalMs = 0;
    for (auto _ : estado) {
        QElapsedTimer t;
        t.start();
        ModeloConsulta m;
        m.definirLeituraEmSegundoPlano(false);
        QString erro;
        if (!m.abrir(formBanco().Banco(), consultaPosicaoEstoque(QStringLiteral("M1"), TipoItemEstoque::Todos,
                                                                 QStringLiteral("E1")),
                     &erro)) {
            estado.SkipWithError(qPrintable(erro));
            return;
        }
        m.buscarTodas();
        const double ms = t.nsecsElapsed() / 1e6;
        linhas = m.linhas();
        totalMs += ms;
        estado.SetIterationTime(ms / 1e3);
    }
    estado.counters["linhas"] = linhas;
    estado.counters["ms_posicao"] = totalMs / double(estado.iterations());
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
    SessaoGlobal.usuarioId = QStringLiteral("U1");
    SessaoGlobal.empresaId = QStringLiteral("E1");
    SessaoGlobal.imovelId = QStringLiteral("M1");
    QElapsedTimer t;
    t.start();
    if (!povoar(servidor.db())) return 1;
    std::fprintf(stderr, "2 preços com %d movimentos e %d preços com 5 movimentos cada gravados em %lld ms\n",
                 kMovimentos, kPrecos, static_cast<long long>(t.elapsed()));
    // The rows went in before the kept balances existed, as in a database being upgraded: the
    // program's next start builds them.
    t.restart();
    if (!criarBancoDoPrograma(servidor.db())) return 1;
    std::fprintf(stderr, "Saldos mantidos construídos em %lld ms: %s\n", static_cast<long long>(t.elapsed()),
                 saldosEstoqueDisponiveis(servidor.db()) ? "sim" : "não");
    QString erroSaldos;
    if (!saldosEstoqueDisponiveis(servidor.db()) && !repararSaldosEstoque(servidor.db(), &erroSaldos))
        std::fprintf(stderr, "%s\n", qPrintable(erroSaldos));

    std::fprintf(stderr, "Plano do saldo: %s\n", qPrintable(planoSaldoEstoque().replace('\n', QStringLiteral(" | "))));
    benchmark::RegisterBenchmark("SaldoDeUmPreco/100000_movimentos/1000_desde_a_contagem", BM_SaldoDeUmPreco, "pcurta")
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(tamanhoEnsaio(200, 1));
    benchmark::RegisterBenchmark("SaldoDeUmPreco/100000_movimentos/10000_desde_a_contagem", BM_SaldoDeUmPreco, "plonga")
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(tamanhoEnsaio(100, 1));
    benchmark::RegisterBenchmark("PosicaoDoImovel/20000_precos", BM_PosicaoDoImovel)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(tamanhoEnsaio(5, 1));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    servidor.encerrar();
    return 0;
}
