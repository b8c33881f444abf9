// A register's balance on a server connection: 200,000 entries over four registers that share
// the payment forms, each register opened and closed every 2,000 of its entries, and the
// balance of one register since its latest opening, as the closing window reads it on show,
// from the rows the database keeps per register (built once the entries are in, as an
// upgrade does).
//
// Run with the test server: QV_TESTE_PASTA_SERVIDOR=<build>/servidor-firebird-testes.
#include "platform/inicioProcesso.h"
#include "core/session/uVariaveisGlobais.h"
#include "finance/caixas/funcaoCaixasFechamento.h"
#include "schema/funcaoCriarIndices.h"
#include "schema/derivados/funcaoSaldosCaixa.h"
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
const int kLancamentos = tamanhoEnsaio(200000, 8000);

bool executar(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (q.exec(sql)) return true;
    std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
    return false;
}

// Entry i goes to register MOD(i, 4), one second apart; every 2,000th entry of a register is
// its opening or closing in turn, and the last 1,500 entries of each register follow an
// opening. Sales by cash, card and Pix, a debit in every ten, a withdrawal in every fifty.
// Generated on the server in one statement.
bool povoar(QSqlDatabase db)
{
    verificarTabelas(db);
    verificarIndices(db);
    return executar(db, "INSERT INTO \"caixas\" (\"id\", \"empresaid\", \"tipo\", \"nome\", \"status\") "
                        "SELECT 'C' || r, 'E1', '1', 'CAIXA ' || r, 0 FROM (SELECT 0 AS r FROM RDB$DATABASE "
                        "UNION ALL SELECT 1 FROM RDB$DATABASE UNION ALL SELECT 2 FROM RDB$DATABASE "
                        "UNION ALL SELECT 3 FROM RDB$DATABASE)") &&
           executar(db, QStringLiteral(
                            "EXECUTE BLOCK AS DECLARE i INTEGER = 0; DECLARE n INTEGER; DECLARE c INTEGER; "
                            "DECLARE op INTEGER; DECLARE cat VARCHAR(100); BEGIN "
                            "WHILE (i < %1) DO BEGIN "
                            "c = MOD(:i, 4); n = :i / 4; "
                            "IF (MOD(:n, 2000) = 0 OR :n = %1 / 4 - 1500) THEN BEGIN op = 3; "
                            "cat = IIF(:n = %1 / 4 - 1500 OR MOD(:n / 2000, 2) = 0, 'ABERTURA DE CAIXA', "
                            "'FECHAMENTO DE CAIXA'); END "
                            "ELSE BEGIN op = IIF(MOD(:n, 50) = 7, 0, IIF(MOD(:n, 10) = 3, -1, 1)); cat = 'VENDAS'; END "
                            "INSERT INTO \"lancamentos\" (\"id\", \"empresaid\", \"operacao\", \"categoria\", "
                            "\"emissao\", \"vencimento\", \"valor\", \"formadepagamento\", \"caixaid\", "
                            "\"caixaorigemid\", \"funcionarioid\", \"status\", \"sincronizado\") VALUES ("
                            "'L' || :i, 'E1', :op, :cat, DATEADD(:i SECOND TO TIMESTAMP '2024-01-01 00:00:00'), "
                            "DATE '2024-01-01', MOD(:i, 97) + 0.5, "
                            "IIF(:op = 3, 'DINHEIRO', IIF(MOD(:i, 3) = 0, 'DINHEIRO', IIF(MOD(:i, 3) = 1, 'PIX', "
                            "'CARTÃO DE CRÉDITO'))), IIF(:op = 0, 'COFRE', 'C' || :c), IIF(:op = 0, 'C' || :c, NULL), "
                            "'U1', 1, 0); "
                            "i = i + 1; END END")
                            .arg(kLancamentos));
}

void BM_SaldoDoCaixa(benchmark::State& estado)
{
    double totalMs = 0, piorMs = 0, liquido = 0;
    int grupos = 0;
    for (auto _ : estado) {
        QElapsedTimer t;
        t.start();
        BalancoCaixa b;
        QString erro;
        if (!carregarBalancoCaixa(formBanco().Banco(), QStringLiteral("C1"), AgrupamentoBalanco::FormaPagamento,
                                  QDateTime::currentDateTime(), &b, &erro)) {
            estado.SkipWithError(qPrintable(erro));
            return;
        }
        const double ms = t.nsecsElapsed() / 1e6;
        grupos = b.linhas.size();
        liquido = 0;
        for (const LinhaBalancoCaixa& l : b.linhas) liquido += l.liquido();
        totalMs += ms;
        piorMs = std::max(piorMs, ms);
        estado.SetIterationTime(ms / 1e3);
    }
    estado.counters["ms_saldo_caixa"] = totalMs / double(estado.iterations());
    estado.counters["ms_saldo_caixa_pior"] = piorMs;
    estado.counters["grupos"] = grupos;
    estado.counters["liquido"] = liquido;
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
    QElapsedTimer t;
    t.start();
    if (!povoar(servidor.db())) return 1;
    std::fprintf(stderr, "%d lançamentos em 4 caixas gravados em %lld ms\n", kLancamentos,
                 static_cast<long long>(t.elapsed()));
    // The rows went in before the kept balances existed, as in a database being upgraded: the
    // program's next start builds them.
    t.restart();
    if (!criarBancoDoPrograma(servidor.db())) return 1;
    std::fprintf(stderr, "Saldos mantidos construídos em %lld ms: %s\n", static_cast<long long>(t.elapsed()),
                 saldosCaixaDisponiveis(servidor.db()) ? "sim" : "não");
    QString erroSaldos;
    if (!saldosCaixaDisponiveis(servidor.db()) && !repararSaldosCaixa(servidor.db(), &erroSaldos))
        std::fprintf(stderr, "%s\n", qPrintable(erroSaldos));

    benchmark::RegisterBenchmark("SaldoDoCaixa/200000_lancamentos/1500_desde_a_abertura", BM_SaldoDoCaixa)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(tamanhoEnsaio(100, 1));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    servidor.encerrar();
    return 0;
}
