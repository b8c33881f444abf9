// Cloud sync against the document store's emulator of the machine image: the push of 10,000
// pending items, the pull of those 10,000 into a second installation of the account, and the
// push again with a relay that adds 50 ms to every request (a shop's internet link).
//
// Run with the test server: QV_TESTE_PASTA_SERVIDOR=<build>/servidor-firebird-testes.
#include "platform/alocador.h"
#include "sync/syncNuvemFixture.h"

#include "sync/funcaoSyncEnvia.h"
#include "sync/funcaoSyncRecebe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
// Both the rows seeded for each push and the count the push is checked against, so the two can't
// drift apart.
constexpr int kLinhas = 10000;

// Borrows the test fixture outside the test runner: main calls SetUp and TearDown by hand through
// preparar and encerrar, and the using lines open to the benchmarks the members they need.
class Conta final : public SyncNuvemFixture
{
public:
    // Pure virtual in the test base class; without a body here Conta couldn't be instantiated.
    void TestBody() override {}
    void preparar() { SetUp(); }
    void encerrar() { TearDown(); }
    using SyncNuvemFixture::a;
    using SyncNuvemFixture::consulta;
    using SyncNuvemFixture::identidade;
    using SyncNuvemFixture::instalacao;
};
// Points to main's local Conta, set once its setup has succeeded; the benchmarks, being plain
// functions, reach the account through it.
Conta* g_conta = nullptr;

// kLinhas pending items, made on the server in one statement.
bool povoar(const QSqlDatabase& db, const QString& prefixo)
{
    QSqlQuery q(db);
    // Ids are the prefix and the index (e0 to e9999), so pushes with different prefixes don't
    // share an id. Each row's dataupdate is 1 ms after the one before: row 9999 gets 00:00:09.999.
    const bool ok = q.exec(QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
                                          "INSERT INTO \"itens\" (\"id\", \"empresaid\", \"nome\", \"tipo\", \"status\", "
                                          "\"unidade\", \"dataupdate\", \"sincronizado\") VALUES ('%2' || :i, 'E1', "
                                          "'ITEM ' || :i, 0, 1, 'UNID', DATEADD(:i MILLISECOND TO TIMESTAMP "
                                          "'2024-01-01 00:00:00'), 0); i = i + 1; END END")
                               .arg(kLinhas)
                               .arg(prefixo));
    if (!ok) std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
    return ok;
}

void envio(benchmark::State& estado, const QString& prefixo, int atrasoMs)
{
    // A copy, so pointing it at the relay below leaves the shared context on its own address.
    ContextoSync c = g_conta->a;
    // Declared outside the if because the pushes in the loop still go through it.
    PeerConsulta relay;
    if (atrasoMs > 0) {
        QString erro;
        if (!relay.iniciar(g_conta->identidade, EmuladorFirestore::compartilhado().url(), kProjetoTeste, atrasoMs, &erro)) {
            estado.SkipWithError(qPrintable(erro));
            return;
        }
        c.urlDocumentos = relay.url();
    }
    double segundos = 0;
    int enviadas = 0;
    for (auto _ : estado) {
        // Seeding stays out of the benchmark's time; the separate timer below starts after it for
        // the same reason.
        estado.PauseTiming();
        if (!povoar(c.db, prefixo)) {
            estado.SkipWithError("povoar");
            return;
        }
        estado.ResumeTiming();
        QElapsedTimer t;
        t.start();
        enviadas = syncEnviarTabela(c, "itens");
        segundos += t.nsecsElapsed() / 1e9;
    }
    // A short push is only reported here; the run goes on, and the counter shows the real number.
    if (enviadas != kLinhas) std::fprintf(stderr, "enviadas %d de %d\n", enviadas, kLinhas);
    estado.counters["linhas"] = enviadas;
    estado.counters["linhas_por_segundo_envio"] = enviadas / segundos;
}

void BM_Envio(benchmark::State& estado) { envio(estado, "e", 0); }
void BM_EnvioComAtraso50ms(benchmark::State& estado) { envio(estado, "r", 50); }

void BM_Recebimento(benchmark::State& estado)
{
    ContextoSync b = g_conta->instalacao("bench-b");
    double segundos = 0;
    int recebidas = 0;
    for (auto _ : estado) {
        QElapsedTimer t;
        t.start();
        recebidas = SyncRecebe(b, "itens");
        segundos += t.nsecsElapsed() / 1e9;
    }
    estado.counters["linhas"] = recebidas;
    estado.counters["linhas_por_segundo_recebimento"] = recebidas / segundos;
}
}

// The registration order matters: the pull needs the rows BM_Envio pushed, and comes before the
// delayed push adds 10,000 more. Real time is used because CPU time would miss the waits on the
// network and the database.
BENCHMARK(BM_Envio)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Recebimento)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EnvioComAtraso50ms)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    ajustarAlocadorMemoria(); // as the programs run
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Conta conta;
    conta.preparar();
    // A fatal assertion in SetUp only returns from the function it is in, so main has to ask
    // whether one failed.
    if (::testing::Test::HasFatalFailure()) return 1;
    g_conta = &conta;
    {
        // The emulator's first writes and queries warm its JVM: a few hundred rows first.
        QSqlQuery q(conta.a.db);
        // Another table than the measured one, so these 800 rows don't enter the counts of items.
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
