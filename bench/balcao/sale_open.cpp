// Opening the kept sale window for an existing sale of 200 lines on a server connection: the
// first opening (window made, document, lines and entries read, totals computed, shown) and
// every later opening of the same window, as the counter staff sees them. The longest stall of
// the GUI thread during an opening is printed too.
//
// Messages go to stderr, so that --benchmark_format=json stays valid JSON.
//
// Run with the test server: QV_TESTE_PASTA_SERVIDOR=<build>/servidor-firebird-testes.
#include "platform/inicioProcesso.h"
#include "medidorBloqueio.h"

#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "sales/windows/abridoresVendas.h"
#include "sales/documento/windows/uComerciosFormulario.h"
#include "schema/funcaoCriarIndices.h"
#include "schema/tabelas/funcaoVerificarTabelas.h"
#include "servidorBench.h"
#include "support/fixtures.h"
#include "bancoDoPrograma.h"
#include "tamanhoEnsaio.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
// The total checked in BM_AbrirVenda is written out as text, so it holds only for this count: 200
// lines of 7.50 make 1500.00. The benchmark's registered name also carries the 200.
constexpr int kLinhas = 200;
const QString kVenda = QStringLiteral("0123456789abcdef0123456789abcdef");

// Runs a query already prepared and bound. On failure the server's message goes to stderr and the
// caller gets false, which povoar passes up so that main ends with 1.
bool executar(QSqlQuery& q)
{
    if (q.exec()) return true;
    std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
    return false;
}

// Creates the tables first, then writes every row in one transaction, committed only at the end. A
// failed insert returns before the commit, and main then stops without measuring. The ids written
// here (E1, M1) are the ones main puts in the session.
bool povoar(QSqlDatabase db)
{
    if (!criarBancoDoPrograma(db)) return false;
    db.transaction();
    QSqlQuery q(db);
    q.prepare("INSERT INTO \"pessoas\" (\"id\", \"nome\", \"limite\", \"status\") VALUES ('P1', 'CLIENTE', 500, 1)");
    if (!executar(q)) return false;
    q.prepare("INSERT INTO \"imoveis\" (\"id\", \"empresaid\", \"nome\", \"status\") VALUES ('M1', 'E1', 'LOJA', 1)");
    if (!executar(q)) return false;
    // Discount, surcharge, service and freight are all zero, so the sale's total is the plain sum
    // of its lines.
    q.prepare("INSERT INTO \"comercios\" (\"id\", \"empresaid\", \"tipo\", \"status\", \"pessoaid\", \"imovelid\", "
              "\"comanda\", \"desconto\", \"acrescimo\", \"servico\", \"frete\", \"abertura\") "
              "VALUES (?, 'E1', 0, 0, 'P1', 'M1', 0, 0, 0, 0, 0, CURRENT_TIMESTAMP)");
    q.addBindValue(kVenda);
    if (!executar(q)) return false;
    q.prepare("INSERT INTO \"comerciositens\" (\"id\", \"comercioid\", \"tipo\", \"descricao\", \"quantidade\", "
              "\"vendaunitario\", \"vendatotal\", \"compratotal\", \"status\", \"entrega\", \"datainclusao\") "
              "VALUES (?, ?, 0, ?, 1, 7.5, 7.5, 3, 1, 'ENTREGUE', CURRENT_TIMESTAMP)");
    for (int i = 0; i < kLinhas; ++i) {
        q.addBindValue(QString("%1").arg(i, 32, 10, QChar('0')));
        q.addBindValue(kVenda);
        q.addBindValue(QString("PRODUTO DE TESTE %1").arg(i));
        if (!executar(q)) return false;
    }
    q.prepare("INSERT INTO \"lancamentos\" (\"id\", \"empresaid\", \"comercioid\", \"operacao\", \"valor\", \"status\", "
              "\"formadepagamento\", \"emissao\", \"pessoaid\") VALUES (?, 'E1', ?, ?, ?, 1, 'DINHEIRO', CURRENT_TIMESTAMP, 'P1')");
    for (int i = 0; i < 3; ++i) {
        q.addBindValue(QString("l%1").arg(i));
        q.addBindValue(kVenda);
        // Three entries of 100.00 each: the first two with operacao 1, the last with 2, so the
        // opening reads both kinds.
        q.addBindValue(i == 2 ? 2 : 1);
        q.addBindValue(100.0);
        if (!executar(q)) return false;
    }
    return db.commit();
}

// One opening of the kept window; answers the time to the window shown with its rows.
double abrirUmaVez(TformComerciosFormulario* janela, double* bloqueio)
{
    // The stall meter starts before the clock and stops after it is read, so its own start and
    // stop stay out of the returned time.
    MedidorBloqueio medidor;
    medidor.iniciar();
    QElapsedTimer t;
    t.start();
    // The sale is chosen before show(), so the window already holds its id when the opening
    // begins.
    janela->id = kVenda;
    janela->tipo = 0;
    janela->show();
    // show() leaves events queued, painting among them; handling them here keeps that work inside
    // the measured time.
    QCoreApplication::processEvents();
    const double ms = t.nsecsElapsed() / 1e6;
    *bloqueio = std::max(*bloqueio, medidor.parar());
    return ms;
}

// Closes the window and drains the events this leaves behind, so that they are not handled inside
// the next opening's time.
void fechar(TformComerciosFormulario* janela)
{
    janela->reject();
    QCoreApplication::processEvents();
}

// Times one opening apart and then the repeated ones in the loop. Only the loop feeds the mean,
// the worst time and the longest stall.
void BM_AbrirVenda(benchmark::State& estado)
{
    double primeira = 0;
    double pior = 0;
    double soma = 0;
    double bloqueio = 0;
    int aberturas = 0;
    int linhas = 0;
    {
        // This clock starts before janelaComercios(), so the cost of making the window counts,
        // which the time returned by abrirUmaVez would leave out. The stall goes to a local that
        // is dropped, keeping ms_maior_bloqueio to the later openings.
        QElapsedTimer t;
        t.start();
        TformComerciosFormulario* janela = janelaComercios();
        double b = 0;
        abrirUmaVez(janela, &b);
        primeira = t.nsecsElapsed() / 1e6;
        fechar(janela);
    }
    for (auto _ : estado) {
        TformComerciosFormulario* janela = janelaComercios();
        const double ms = abrirUmaVez(janela, &bloqueio);
        // The library takes seconds: an opening of 40 ms is handed over as 0.04. Checking and
        // closing the window come after the clock was read.
        estado.SetIterationTime(ms / 1e3);
        soma += ms;
        pior = std::max(pior, ms);
        ++aberturas;
        linhas = janela->GridItens->modelo()->linhas();
        // Proves that the opening read all the lines and computed the total: 200 × 7.50, with a
        // decimal comma and no thousands separator. SkipWithError only marks the run as failed;
        // the window is still closed below.
        if (janela->edTotal->text() != QStringLiteral("R$ 1500,00"))
            estado.SkipWithError(qPrintable("total inesperado: " + janela->edTotal->text()));
        fechar(janela);
    }
    estado.counters["linhas"] = linhas;
    estado.counters["ms_primeira_abertura"] = primeira;
    // The mean is zero when no opening was counted, which avoids a division by zero.
    estado.counters["ms_reabrir"] = aberturas ? soma / aberturas : 0;
    estado.counters["ms_reabrir_pior"] = pior;
    estado.counters["ms_maior_bloqueio"] = bloqueio;
}
}

int main(int argc, char** argv)
{
    prepararProcesso(); // as the programs run
    // The platform is picked while QApplication is built, so the variable must be set before it. A
    // value already in the environment wins, which lets the window be seen on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Each of the two takes its own options out of argc and argv, QApplication first, the
    // benchmark library next.
    benchmark::Initialize(&argc, argv);
    Servidor servidor;
    servidor.preparar();
    if (!servidor.db().isOpen()) return 1;
    // The session is filled before any window is made, with the company and shop that povoar
    // writes to the sale.
    SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = QStringLiteral("dono");
    SessaoGlobal.empresaId = QStringLiteral("E1");
    SessaoGlobal.empresaNome = QStringLiteral("LOJA");
    SessaoGlobal.imovelId = QStringLiteral("M1");
    if (!povoar(servidor.db())) return 1;
    std::fprintf(stderr, "venda com %d linhas gravada\n", kLinhas);
    // With manual time the report uses only what SetIterationTime was given, so closing the window
    // between openings does not count.
    benchmark::RegisterBenchmark("AbrirVenda/200_linhas", BM_AbrirVenda)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(tamanhoEnsaio(20, 1));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    servidor.encerrar();
    return 0;
}
