// Cloud sync against the document store's emulator of the machine image: the push of 10,000
// pending rows of the bench's items and of people (whose writes keep their search trigrams),
// the pull of those into a second installation of the account, and the push and the pull again
// with a relay that adds 50 ms to every request (a shop's internet link).
//
// Run with the test server: QV_TESTE_PASTA_SERVIDOR=<build>/servidor-firebird-testes.
#include "platform/inicioProcesso.h"
#include "sync/syncNuvemFixture.h"

#include "sync/funcaoSyncEnvia.h"
#include "sync/funcaoSyncRecebe.h"
#include "tamanhoEnsaio.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
const int kLinhas = tamanhoEnsaio(10000, 100);

class Conta final : public SyncNuvemFixture
{
public:
    void TestBody() override {}
    void preparar() { SetUp(); }
    void encerrar() { TearDown(); }
    using SyncNuvemFixture::a;
    using SyncNuvemFixture::consulta;
    using SyncNuvemFixture::identidade;
    using SyncNuvemFixture::instalacao;
};
Conta* g_conta = nullptr;

// kLinhas pending rows of the table, made on the server in one statement.
bool povoar(const QSqlDatabase& db, const QString& tabela, const QString& prefixo)
{
    const QString valores = tabela == QLatin1String("pessoas")
        ? QStringLiteral("INSERT INTO \"pessoas\" (\"id\", \"empresaid\", \"nome\", \"apelido\", \"docfin\", \"fone1\", "
                         "\"email\", \"status\", \"dataupdate\", \"sincronizado\") VALUES ('%1' || :i, 'E1', "
                         "'CLIENTE ' || :i || ' DA SILVA', 'APELIDO ' || :i, LPAD(:i, 11, '0'), '(11) 9' || LPAD(:i, 8, '0'), "
                         "'cliente' || :i || '@exemplo.com.br', 1, DATEADD(:i MILLISECOND TO TIMESTAMP '2024-01-01 00:00:00'), 0);")
        : QStringLiteral("INSERT INTO \"itens\" (\"id\", \"empresaid\", \"nome\", \"tipo\", \"status\", \"unidade\", "
                         "\"dataupdate\", \"sincronizado\") VALUES ('%1' || :i, 'E1', 'ITEM ' || :i, 0, 1, 'UNID', "
                         "DATEADD(:i MILLISECOND TO TIMESTAMP '2024-01-01 00:00:00'), 0);");
    QSqlQuery q(db);
    const bool ok = q.exec(QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN %2 i = i + 1; END END")
                               .arg(kLinhas)
                               .arg(valores.arg(prefixo)));
    if (!ok) std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
    return ok;
}

// A relay in front of the store that delays every request (the queries go to the store's own
// run-query, so they pass it too).
bool comAtraso(PeerConsulta& relay, ContextoSync& c, int atrasoMs, benchmark::State& estado)
{
    if (atrasoMs <= 0) return true;
    QString erro;
    if (!relay.iniciar(g_conta->identidade, EmuladorFirestore::compartilhado().url(), kProjetoTeste, atrasoMs, &erro)) {
        estado.SkipWithError(qPrintable(erro));
        return false;
    }
    c.urlDocumentos = relay.url();
    return true;
}

void envio(benchmark::State& estado, const QString& tabela, const QString& prefixo, int atrasoMs)
{
    ContextoSync c = g_conta->a;
    PeerConsulta relay;
    if (!comAtraso(relay, c, atrasoMs, estado)) return;
    double segundos = 0;
    int enviadas = 0;
    for (auto _ : estado) {
        estado.PauseTiming();
        if (!povoar(c.db, tabela, prefixo)) {
            estado.SkipWithError("povoar");
            return;
        }
        estado.ResumeTiming();
        QElapsedTimer t;
        t.start();
        enviadas = syncEnviarTabela(c, tabela);
        segundos += t.nsecsElapsed() / 1e9;
    }
    if (enviadas != kLinhas) std::fprintf(stderr, "%s: enviadas %d de %d\n", qPrintable(tabela), enviadas, kLinhas);
    estado.counters["linhas"] = enviadas;
    estado.counters["linhas_por_segundo_envio"] = enviadas / segundos;
}

// A new installation of the account pulls the table (every row new to it).
void recebimento(benchmark::State& estado, const QString& tabela, const QString& instalacao, int atrasoMs)
{
    ContextoSync b = g_conta->instalacao(instalacao);
    PeerConsulta relay;
    if (!comAtraso(relay, b, atrasoMs, estado)) return;
    double segundos = 0;
    int recebidas = 0;
    for (auto _ : estado) {
        QElapsedTimer t;
        t.start();
        recebidas = SyncRecebe(b, tabela);
        segundos += t.nsecsElapsed() / 1e9;
    }
    if (recebidas != kLinhas) std::fprintf(stderr, "%s: recebidas %d de %d\n", qPrintable(tabela), recebidas, kLinhas);
    estado.counters["linhas"] = recebidas;
    estado.counters[atrasoMs > 0 ? "linhas_por_segundo_recebimento_atraso" : "linhas_por_segundo_recebimento"] = recebidas / segundos;
}

void BM_Envio(benchmark::State& estado) { envio(estado, "itens", "e", 0); }
void BM_Recebimento(benchmark::State& estado) { recebimento(estado, "itens", "bench-b", 0); }
void BM_EnvioPessoas(benchmark::State& estado) { envio(estado, "pessoas", "p", 0); }
void BM_RecebimentoPessoas(benchmark::State& estado) { recebimento(estado, "pessoas", "bench-c", 0); }
void BM_EnvioComAtraso50ms(benchmark::State& estado) { envio(estado, "itens", "r", 50); }
void BM_RecebimentoComAtraso50ms(benchmark::State& estado) { recebimento(estado, "itens", "bench-d", 50); }
}

BENCHMARK(BM_Envio)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Recebimento)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EnvioPessoas)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RecebimentoPessoas)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EnvioComAtraso50ms)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RecebimentoComAtraso50ms)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
int main(int argc, char** argv)
{
    prepararProcesso(); // as the programs run
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Conta conta;
    conta.preparar();
    if (::testing::Test::HasFatalFailure()) return 1;
    g_conta = &conta;
    {
        // The emulator's first writes and queries warm its JVM: a few hundred rows first.
        QSqlQuery q(conta.a.db);
        q.exec("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 800) DO BEGIN INSERT INTO \"categorias\" "
               "(\"id\", \"nome\", \"status\", \"dataupdate\", \"sincronizado\") VALUES ('aq' || :i, 'AQUECER', 1, "
               "TIMESTAMP '2023-01-01 00:00:00', 0); i = i + 1; END END");
        syncEnviarTabela(conta.a, "categorias");
        SyncRecebe(conta.a, "categorias");
    }
    benchmark::RunSpecifiedBenchmarks();
    conta.encerrar();
    EmuladorFirestore::compartilhado().parar();
    return 0;
}
