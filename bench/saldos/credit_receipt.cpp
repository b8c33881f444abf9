// A credit receipt of R$ 15,00 from a customer with 200 and with 2,000 open receivables of
// R$ 10,00 on an open register, on a server connection: each receipt settles the oldest ones
// (one and a half), reading every open receivable of the customer as it does.
//
// Run with the test server: QV_TESTE_PASTA_SERVIDOR=<build>/servidor-firebird-testes.
#include "platform/inicioProcesso.h"
#include "core/session/uVariaveisGlobais.h"
#include "finance/fiados/funcaoFiados.h"
#include "medidaIteracoes.h"
#include "schema/funcaoCriarIndices.h"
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

#include <cstdio>

namespace {
// Runs one statement and reports success as a bool, so that the && and || chains in povoar and
// main stop at the first one that fails, with the server's error already on stderr.
bool executar(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    // The text goes straight to exec, not through prepare: there Qt would take the :i variables of
    // povoar's block for named placeholders to bind.
    if (q.exec(sql)) return true;
    std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
    return false;
}

// Customer P<n> with n receivables, one day apart, generated on the server in one statement.
bool povoar(QSqlDatabase db, int n)
{
    // arg(n) fills every %1, so n is the loop bound and part of each id: 200 gives customer P200
    // with R200-0 to R200-199, due from 2020-01-01 to 2020-07-18. The ids of the 200 and 2,000
    // sets therefore never clash.
    return executar(db, QStringLiteral("INSERT INTO \"pessoas\" (\"id\", \"empresaid\", \"nome\", \"status\") "
                                       "VALUES ('P%1', 'E1', 'CLIENTE %1', 1)")
                            .arg(n)) &&
           executar(db, QStringLiteral(
                            "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
                            "INSERT INTO \"lancamentos\" (\"id\", \"empresaid\", \"operacao\", \"categoria\", \"descricao\", "
                            "\"emissao\", \"vencimento\", \"valor\", \"formadepagamento\", \"caixaid\", \"pessoaid\", "
                            "\"funcionarioid\", \"status\", \"parcela\", \"documento\") VALUES ('R%1-' || :i, 'E1', 2, "
                            "'VENDAS A PRAZO', 'VENDA ' || :i, DATEADD(:i DAY TO TIMESTAMP '2020-01-01 10:00:00'), "
                            "DATEADD(:i DAY TO DATE '2020-01-01'), 10, 'A PRAZO', 'C1', 'P%1', 'U1', 1, '1/1', '*'); "
                            "i = i + 1; END END")
                            .arg(n));
}

// The receipts of a run build on one another, as nothing is restored between iterations: each one
// finds R$ 15,00 less owed than the one before.
void BM_RecebimentoFiado(benchmark::State& estado)
{
    // The benchmark's argument must be an n already given to povoar, as it names the customer.
    const QString pessoa = QStringLiteral("P%1").arg(estado.range(0));
    MedidaIteracoes medida;
    for (auto _ : estado) {
        QElapsedTimer t;
        t.start();
        QString erro;
        // A failed receipt ends the run here, before medida.contar, so no mean over part of the
        // iterations is published.
        if (!quitarFiadosPessoa(pessoa, 2, {}, 15.0, {}, &erro)) {
            estado.SkipWithError(qPrintable(erro));
            return;
        }
        // One reading serves both results: 12 ms goes to medida as 12 and to SetIterationTime,
        // which takes seconds, as 0.012.
        const double ms = t.nsecsElapsed() / 1e6;
        medida.somar(ms);
        estado.SetIterationTime(ms / 1e3);
    }
    medida.contar(estado, "ms_recebimento");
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
    // These ids match the funcionarioid, empresaid and caixaid that povoar writes in the
    // receivables.
    SessaoGlobal.usuarioId = QStringLiteral("U1");
    SessaoGlobal.empresaId = QStringLiteral("E1");
    SessaoGlobal.caixaId = QStringLiteral("C1");
    if (!criarBancoDoPrograma(servidor.db())) return 1;
    if (!executar(servidor.db(), "INSERT INTO \"caixas\" (\"id\", \"empresaid\", \"tipo\", \"nome\", \"status\") "
                                 "VALUES ('C1', 'E1', '1', 'CAIXA 1', 0)") ||
        !povoar(servidor.db(), 200) || !povoar(servidor.db(), 2000))
        return 1;

    // The iteration count is fixed because receipts use up the data: P200 owes 200 x 10 = R$
    // 2.000,00, which 133 receipts of 15 would all but clear, while 20 take only 300.
    benchmark::RegisterBenchmark("RecebimentoFiado/contas_abertas", BM_RecebimentoFiado)
        ->Arg(200)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(tamanhoEnsaio(20, 1));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    servidor.encerrar();
    return 0;
}
