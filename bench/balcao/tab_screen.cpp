// The order-tab service screen's refresh with 300 open tabs on a server connection, among
// 20,000 closed sales of the company and of another one, 300 people and 300 cards:
// - ms_atualizacao: one refresh (the same the 5 s timer runs) from its start until the cards
//   are in the screen's model;
// - ms_maior_bloqueio: the longest stall of the GUI thread during a refresh (the query runs on
//   a pool thread).
//
// Messages go to stderr, so that --benchmark_format=json stays valid JSON.
//
// Run with the test server: QV_TESTE_PASTA_SERVIDOR=<build>/servidor-firebird-testes.
#include "platform/inicioProcesso.h"
#include "medidorBloqueio.h"

#include "core/records/modeloConsulta.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "sales/comandas/funcaoComandasAtendimento.h"
#include "sales/comandas/windows/uComandasAtendimento.h"
#include "schema/funcaoCriarIndices.h"
#include "schema/tabelas/funcaoVerificarTabelas.h"
#include "servidorBench.h"
#include "support/fixtures.h"
#include "bancoDoPrograma.h"
#include "tamanhoEnsaio.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
// Open tabs, and also the number of people and of cards, so each open tab gets a card and a
// customer of its own. The 300 in the benchmarks' names is typed by hand and does not follow this
// value.
constexpr int kAbertas = 300;
const int kFechadas = tamanhoEnsaio(20000, 100);

// Runs a prepared query with its bound values; a failure is printed to stderr and answered with
// false, which ends the seeding.
bool executar(QSqlQuery& q)
{
    if (q.exec()) return true;
    std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
    return false;
}

// Tables first, then people, cards and sales in a single transaction. Any failed insert returns
// before the commit, and main gives up without measuring.
bool povoar(QSqlDatabase db)
{
    if (!criarBancoDoPrograma(db)) return false;
    db.transaction();
    QSqlQuery p(db);
    p.prepare("INSERT INTO \"pessoas\" (\"id\", \"nome\", \"status\") VALUES (?, ?, 1)");
    for (int i = 0; i < kAbertas; ++i) {
        // A letter and 31 padded digits make ids of 32 characters. The sales below build the same
        // text to point at these people.
        p.addBindValue(QString("P%1").arg(i, 31, 10, QChar('0')));
        p.addBindValue(QString("CLIENTE %1").arg(i));
        if (!executar(p)) return false;
    }
    QSqlQuery k(db);
    k.prepare("INSERT INTO \"comandas\" (\"id\", \"empresaid\", \"numero\", \"barras\", \"status\") VALUES (?, 'E1', ?, ?, 1)");
    // Cards count from 1, unlike the people, because an open sale i takes the number i + 1. The
    // barcode is that number in three digits: card 7 has 007.
    for (int i = 1; i <= kAbertas; ++i) {
        k.addBindValue(QString("K%1").arg(i, 31, 10, QChar('0')));
        k.addBindValue(i);
        k.addBindValue(QString("%1").arg(i, 3, 10, QChar('0')));
        if (!executar(k)) return false;
    }
    QSqlQuery c(db);
    c.prepare("INSERT INTO \"comercios\" (\"id\", \"empresaid\", \"tipo\", \"status\", \"comanda\", \"abertura\", \"total\", "
              "\"pessoaid\", \"funcionarioid\", \"identificacao\") VALUES (?, ?, 0, ?, ?, ?, 25.5, ?, ?, ?)");
    // Read once, so that every opening time below is counted back from the same instant.
    const QDateTime agora = QDateTime::currentDateTime();
    for (int i = 0; i < kAbertas + kFechadas; ++i) {
        // The first 300 rows are the open tabs; all the later ones are closed sales that the query
        // has to leave out.
        const bool aberta = i < kAbertas;
        c.addBindValue(QString("C%1").arg(i, 31, 10, QChar('0')));
        // Only closed sales go to the other company, so E1 keeps all 300 open tabs. For example,
        // row 301 is a multiple of 7 and closed, so it goes to E2, while row 7 is open and stays
        // in E1.
        c.addBindValue(i % 7 == 0 && !aberta ? "E2" : "E1");
        // Open tabs have status 0. Of the closed rows, every tenth gets -1 and the others 1: row
        // 310 gets -1, row 311 gets 1.
        c.addBindValue(aberta ? 0 : (i % 10 == 0 ? -1 : 1));
        // Closed sales reuse numbers 0 to 299, so the number alone does not tell an open tab: row
        // 0 is open on number 1, and row 301 is closed with the same number.
        c.addBindValue(aberta ? i + 1 : i % 300);
        // Openings spread one minute apart over ten hours and then repeat: row 599 opened 599
        // minutes ago, row 600 now.
        c.addBindValue(agora.addSecs(-60 * (i % 600)));
        c.addBindValue(QString("P%1").arg(i % kAbertas, 31, 10, QChar('0')));
        // The employee is the person after the customer, wrapping at the end: row 299 has customer
        // 299 and employee 0. The two columns thus never point at the same person in a row.
        c.addBindValue(QString("P%1").arg((i + 1) % kAbertas, 31, 10, QChar('0')));
        c.addBindValue(QString("MESA %1").arg(i));
        if (!executar(c)) return false;
    }
    return db.commit();
}

void BM_Atualizacao(benchmark::State& estado)
{
    TformComandasAtendimento tela;
    // One refresh before the loop, outside the measurement, so the screen's first load does not
    // weigh on the mean.
    tela.atualizarAgora();
    MedidorBloqueio medidor;
    double soma = 0, bloqueio = 0;
    int n = 0;
    for (auto _ : estado) {
        medidor.iniciar();
        QElapsedTimer t;
        t.start();
        if (!tela.atualizarAgora()) {
            estado.SkipWithError("a atualização falhou");
            break;
        }
        // The time is handed over in seconds and summed in milliseconds. The meter is stopped only
        // afterwards, so stopping it is not part of the refresh.
        estado.SetIterationTime(t.nsecsElapsed() / 1e9);
        soma += t.nsecsElapsed() / 1e6;
        ++n;
        bloqueio = std::max(bloqueio, medidor.parar());
    }
    // Read from the screen's own model after the last refresh; with the rows povoar writes, the
    // open tabs of E1 are 300.
    estado.counters["comandas"] = tela.modelo()->linhas();
    estado.counters["ms_atualizacao"] = n ? soma / n : 0;
    estado.counters["ms_maior_bloqueio"] = bloqueio;
}

// The query alone on the GUI thread's connection, every row read: what the pool thread spends.
void BM_Consulta(benchmark::State& estado)
{
    double soma = 0;
    int n = 0, linhas = 0;
    for (auto _ : estado) {
        QElapsedTimer t;
        t.start();
        // A new model each time, made inside the clock, so every iteration runs the query again.
        // It is destroyed at the end of the iteration, after the time was taken.
        ModeloConsulta m;
        QString erro;
        if (!m.abrir(formBanco().Banco(), consultaComandasAbertas("E1", OrdemComandas::Comanda), &erro)) {
            estado.SkipWithError(qPrintable(erro));
            break;
        }
        // The rows are all brought over before the clock is read and before they are counted;
        // otherwise the time could cover only the opening of the query.
        m.buscarTodas();
        linhas = m.linhas();
        estado.SetIterationTime(t.nsecsElapsed() / 1e9);
        soma += t.nsecsElapsed() / 1e6;
        ++n;
    }
    estado.counters["comandas"] = linhas;
    estado.counters["ms_consulta"] = n ? soma / n : 0;
}
}

int main(int argc, char** argv)
{
    prepararProcesso(); // as the programs run
    // Must come before QApplication, which picks its platform as it is built; a platform already
    // chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Servidor servidor;
    servidor.preparar();
    if (!servidor.db().isOpen()) return 1;
    SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = QStringLiteral("dono");
    // The same company as the open tabs and as the one BM_Consulta passes to its query.
    SessaoGlobal.empresaId = QStringLiteral("E1");
    QElapsedTimer t;
    t.start();
    if (!povoar(servidor.db())) return 1;
    // This time includes creating the tables, not just the inserts. In a full run the count is 300
    // + 20,000 = 20,300 sales.
    std::fprintf(stderr, "%d vendas gravadas em %lld ms\n", kAbertas + kFechadas, t.elapsed());

    benchmark::RegisterBenchmark("ComandasAtendimento/atualizacao_300", BM_Atualizacao)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(tamanhoEnsaio(20, 1));
    // Runs over the same seeded rows as the refresh, so the two means can be compared: the
    // difference is what the screen adds to the query.
    benchmark::RegisterBenchmark("ComandasAtendimento/consulta_300", BM_Consulta)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(tamanhoEnsaio(20, 1));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The server is stopped last, once no benchmark can still be using its connection.
    servidor.encerrar();
    return 0;
}
