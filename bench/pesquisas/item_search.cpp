// The item search and picker over 100,000 items on a server connection, as a sale uses it:
// - ms_primeira_carga: the kept window made and shown until its first screen is listed and it
//   takes keys (the whole list may still be on its way);
// - ms_lista_completa: the same until the whole list is in and listed;
// - the _pior counters: the worst iteration of those two;
// - ms_maior_bloqueio_carga: the longest stall of the GUI thread from the making of the window
//   until the whole list is in;
// - ms_reabrir: the kept window shown again (as every sale's picker does) until it is on screen;
// - ms_tecla: one more key typed in the search box until the narrowed list is there;
// - ms_maior_bloqueio: the longest stall of the GUI thread while reopening and typing.
//
// Messages go to stderr, so that --benchmark_format=json stays valid JSON.
//
// Run with the test server: QV_TESTE_PASTA_SERVIDOR=<build>/servidor-firebird-testes.
#include "platform/inicioProcesso.h"
#include "medidorBloqueio.h"

#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "registers/itens/windows/uItensPesquisa.h"
#include "schema/funcaoCriarIndices.h"
#include "schema/tabelas/funcaoVerificarTabelas.h"
#include "servidorBench.h"
#include "support/fixtures.h"
#include "bancoDoPrograma.h"
#include "tamanhoEnsaio.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
const int kItens = tamanhoEnsaio(100000, 500);

const char* const kProdutos[] = {"PÃO", "COCA-COLA", "CERVEJA", "PIZZA", "AÇAÍ", "SUCO", "BOLO", "CAFÉ", "ÁGUA", "SALGADO"};
const char* const kVariantes[] = {"GRANDE", "MÉDIO", "PEQUENO", "LATA", "GARRAFA", "FATIA", "COPO", "KG"};

bool povoar(QSqlDatabase db)
{
    if (!criarBancoDoPrograma(db)) return false;
    db.transaction();
    QSqlQuery c(db);
    c.prepare("INSERT INTO \"categorias\" (\"id\", \"nome\", \"tipo\", \"status\") VALUES (?, ?, 'produtos', 1)");
    for (int i = 0; i < 10; ++i) {
        c.addBindValue(QString("CAT%1").arg(i));
        c.addBindValue(QString("CATEGORIA %1").arg(i));
        if (!c.exec()) return false;
    }
    QSqlQuery q(db);
    q.prepare("INSERT INTO \"itens\" (\"id\", \"empresaid\", \"tipo\", \"nome\", \"categoriaid\", \"barras\", \"fabricante\", "
              "\"status\") VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    QSqlQuery p(db);
    p.prepare("INSERT INTO \"itensprecos\" (\"id\", \"itemid\", \"nome\", \"compra\", \"venda\", \"status\") "
              "VALUES (?, ?, 'UNICO', ?, ?, 1)");
    for (int i = 0; i < kItens; ++i) {
        const QString id = QString("%1").arg(i, 32, 10, QChar('0'));
        q.addBindValue(id);
        q.addBindValue(i % 7 == 0 ? QString() : QString("E1"));
        q.addBindValue(i % 10 == 9 ? 1 : 0);
        q.addBindValue(QString::fromUtf8(kProdutos[i % 10]) + ' ' + QString::fromUtf8(kVariantes[(i / 10) % 8]) + ' '
                       + QString::number(i));
        q.addBindValue(QString("CAT%1").arg(i % 10));
        q.addBindValue(QString("789%1").arg(i, 10, 10, QChar('0')));
        q.addBindValue(QString("FABRICANTE %1").arg(i % 50));
        q.addBindValue(i % 20 == 0 ? 0 : 1);
        p.addBindValue(QString("p%1").arg(i, 31, 10, QChar('0')));
        p.addBindValue(id);
        p.addBindValue(1.5 + i % 10);
        p.addBindValue(3.5 + i % 10);
        if (!q.exec() || !p.exec()) {
            std::fprintf(stderr, "%s %s\n", qPrintable(q.lastError().text()), qPrintable(p.lastError().text()));
            return false;
        }
    }
    return db.commit();
}

// Lets the event loop run until the window's first screen, the rights and categories of its
// showing (all read on pool threads) and its filter pass (a long list is filtered in slices)
// are in.
void esperarFiltro(TformItensPesquisa* p)
{
    QCoreApplication::processEvents();
    while (p->abrindo() || p->filtrando()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// Shows the kept window as a sale's picker does, without waiting for it to close.
void abrirComoSeletor(TformItensPesquisa* p)
{
    p->limparFiltros();
    p->modoPesquisa = 1;
    p->comerciotipo = 0;
    p->CheckProdutos->setChecked(true);
    p->show();
    esperarFiltro(p);
}

void BM_ItensPesquisa(benchmark::State& estado)
{
    MedidorBloqueio medidor;
    double primeira = 0, primeiraPior = 0, completa = 0, completaPior = 0, reabrir = 0, tecla = 0, bloqueio = 0, bloqueioCarga = 0;
    int n = 0, linhas = 0, listadas = 0;
    for (auto _ : estado) {
        liberarFormItensPesquisa();
        QCoreApplication::processEvents();
        medidor.iniciar();
        QElapsedTimer t;
        t.start();
        TformItensPesquisa* p = formItensPesquisa();
        abrirComoSeletor(p);
        primeira += t.nsecsElapsed() / 1e6;
        primeiraPior = std::max(primeiraPior, t.nsecsElapsed() / 1e6);
        while (p->carregandoLista() && t.elapsed() < 120000) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        completa += t.nsecsElapsed() / 1e6;
        completaPior = std::max(completaPior, t.nsecsElapsed() / 1e6);
        bloqueioCarga = std::max(bloqueioCarga, medidor.parar());
        if (p->carregandoLista()) std::fprintf(stderr, "a lista inteira não chegou em 120 s\n");
        linhas = p->modelo()->linhas();
        p->hide();
        QCoreApplication::processEvents();

        medidor.iniciar();
        t.restart();
        abrirComoSeletor(p);
        reabrir += t.nsecsElapsed() / 1e6;
        p->edPesquisa->setText("CAFE GRAN");
        esperarFiltro(p);
        t.restart();
        p->edPesquisa->setText("CAFE GRAND");
        esperarFiltro(p);
        const double ms = t.nsecsElapsed() / 1e6;
        tecla += ms;
        estado.SetIterationTime(ms / 1e3);
        bloqueio = std::max(bloqueio, medidor.parar());
        listadas = p->totalListado();
        p->hide();
        ++n;
    }
    estado.counters["linhas"] = linhas;
    estado.counters["listadas"] = listadas;
    estado.counters["ms_primeira_carga"] = n ? primeira / n : 0;
    estado.counters["ms_primeira_carga_pior"] = primeiraPior;
    estado.counters["ms_lista_completa"] = n ? completa / n : 0;
    estado.counters["ms_lista_completa_pior"] = completaPior;
    estado.counters["ms_maior_bloqueio_carga"] = bloqueioCarga;
    estado.counters["ms_reabrir"] = n ? reabrir / n : 0;
    estado.counters["ms_tecla"] = n ? tecla / n : 0;
    estado.counters["ms_maior_bloqueio"] = bloqueio;
    liberarFormItensPesquisa();
}
}

int main(int argc, char** argv)
{
    prepararProcesso(); // as the programs run
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Servidor servidor;
    servidor.preparar();
    if (!servidor.db().isOpen()) return 1;
    SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = QStringLiteral("dono");
    SessaoGlobal.empresaId = QStringLiteral("E1");
    SessaoGlobal.empresaNome = QStringLiteral("LOJA");
    QElapsedTimer t;
    t.start();
    if (!povoar(servidor.db())) return 1;
    std::fprintf(stderr, "%d itens gravados em %lld ms\n", kItens, t.elapsed());
    {
        // The program's main window is on screen before any picker opens: a grid shown first
        // pays the process's one-time font and style set-up, as that window does.
        QTableView principal;
        principal.show();
        QCoreApplication::processEvents();
    }

    benchmark::RegisterBenchmark("ItensPesquisa/seletor_100000", BM_ItensPesquisa)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(tamanhoEnsaio(2, 1));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    servidor.encerrar();
    return 0;
}
