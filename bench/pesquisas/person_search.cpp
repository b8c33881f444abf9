// The person search over 100,000 people on a server connection, as the user sees it:
// - ms_primeira_carga: window created and shown until its first rows are on screen;
// - ms_filtro: a name typed key by key (80 ms apart), from the last key to the rows shown (the
//   mean; ms_filtro_pior the slowest);
// - ms_maior_bloqueio: the longest stall of the GUI thread during the first load (until its
//   first rows are on screen) and during the typing; ms_maior_bloqueio_ate_ultima: the same
//   until the last of the 100,000 rows is in the grid.
//
// Messages go to stderr, so that --benchmark_format=json stays valid JSON.
//
// Run with the test server: QV_TESTE_PASTA_SERVIDOR=<build>/servidor-firebird-testes. The
// 100,000 people take minutes to write: the database is kept in the temporary folder for the
// next run (Servidor::usarBancoGuardado).
#include "platform/inicioProcesso.h"
#include "medidorBloqueio.h"

#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "registers/pessoas/windows/uPessoasPesquisa.h"
#include "schema/derivados/funcaoBuscaTexto.h"
#include "schema/funcaoCriarIndices.h"
#include "schema/tabelas/funcaoVerificarTabelas.h"
#include "servidorBench.h"
#include "support/fixtures.h"
#include "bancoDoPrograma.h"
#include "tamanhoEnsaio.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
const int kPessoas = tamanhoEnsaio(100000, 500);

const char* const kNomes[] = {"MARIA", "JOSÉ", "ANA", "JOÃO", "ANTÔNIO", "FRANCISCA", "CARLOS", "PAULO", "LUCAS", "JULIANA"};
const char* const kSobrenomes[] = {"SILVA", "SANTOS", "OLIVEIRA", "SOUZA", "RODRIGUES", "FERREIRA", "ALVES", "PEREIRA"};

void verificar(QSqlDatabase db)
{
    criarBancoDoPrograma(db); // the trigrams written with each row among the rest
}

bool povoar(QSqlDatabase db)
{
    db.transaction();
    QSqlQuery q(db);
    q.prepare("INSERT INTO \"pessoas\" (\"id\", \"nome\", \"apelido\", \"docfin\", \"fone1\", \"email\", \"nascimento\", "
              "\"status\") VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < kPessoas; ++i) {
        q.addBindValue(QString("%1").arg(i, 32, 10, QChar('0')));
        q.addBindValue(QString::fromUtf8(kNomes[i % 10]) + ' ' + QString::fromUtf8(kSobrenomes[(i / 10) % 8]) + ' '
                       + QString::number(i));
        q.addBindValue(QString("CLIENTE %1").arg(i));
        q.addBindValue(QString("%1").arg(10000000000LL + i * 7919LL, 11, 10, QChar('0')));
        q.addBindValue(QString("119%1").arg(i, 8, 10, QChar('0')));
        q.addBindValue(QString("pessoa%1@loja.com").arg(i));
        q.addBindValue(QDate(1950 + i % 60, 1 + i % 12, 1 + i % 28));
        q.addBindValue(i % 20 == 0 ? 0 : 1);
        if (!q.exec()) {
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return db.commit();
}

void esperarAbertura(bool& mostrado)
{
    while (!mostrado) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    QCoreApplication::processEvents(); // the rows painted
}

void BM_PrimeiraCarga(benchmark::State& estado)
{
    // The program has painted its main window before any search opens: the first widgets'
    // one-time costs (fonts, style) are paid here, outside the measure.
    {
        TformPessoasPesquisa aquecimento;
        aquecimento.show();
        aquecimento.esperarPrimeirasLinhas();
        QCoreApplication::processEvents();
        aquecimento.reject();
    }
    MedidorBloqueio medidor;
    double bloqueio = 0, bloqueioAteUltima = 0, soma = 0;
    int linhas = 0, n = 0;
    for (auto _ : estado) {
        medidor.iniciar();
        QElapsedTimer t;
        t.start();
        TformPessoasPesquisa p;
        p.show();
        // The rights and rows are read on pool threads: the first rows in the model, then painted.
        while (!p.modelo()->aberto() && t.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QCoreApplication::processEvents();
        estado.SetIterationTime(t.nsecsElapsed() / 1e9);
        soma += t.nsecsElapsed() / 1e6;
        ++n;
        bloqueio = std::max(bloqueio, medidor.parar());
        medidor.continuar();
        while (!p.modelo()->completo() && t.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        bloqueioAteUltima = std::max(bloqueioAteUltima, medidor.parar());
        linhas = p.modelo()->linhas();
        p.reject();
    }
    estado.counters["linhas"] = linhas;
    estado.counters["ms_primeira_carga"] = n ? soma / n : 0;
    estado.counters["ms_maior_bloqueio"] = bloqueio;
    estado.counters["ms_maior_bloqueio_ate_ultima"] = bloqueioAteUltima;
}

void BM_Digitacao(benchmark::State& estado)
{
    TformPessoasPesquisa p;
    p.show();
    // The show's own load (rights, then the rows) ends here: left on its way, its rows would
    // arrive during the first typing and count as that filter's.
    p.esperarPrimeirasLinhas();
    while (p.modelo()->carregando() || !p.modelo()->completo()) QCoreApplication::processEvents();
    MedidorBloqueio medidor;
    double bloqueio = 0, soma = 0, pior = 0;
    int i = 0;
    for (auto _ : estado) {
        p.edPesquisa->clear();
        p.filtrar();
        while (!p.modelo()->completo()) QCoreApplication::processEvents();
        const QString texto = QString("maria silva %1").arg(80 * (i++ + 3));
        bool mostrado = false;
        auto conexao = QObject::connect(p.modelo(), &ModeloConsulta::aberturaConcluida, [&] { mostrado = true; });
        medidor.iniciar();
        for (int n = 1; n <= texto.size(); ++n) {
            p.edPesquisa->setText(texto.left(n));
            if (n < texto.size()) esperarMs(80);
        }
        // The rows of a text typed before the last key do not count (a filter cheap enough runs
        // as the text is typed): from here, only the whole text's rows are shown.
        mostrado = false;
        QElapsedTimer t;
        t.start();
        esperarAbertura(mostrado);
        estado.SetIterationTime(t.nsecsElapsed() / 1e9);
        soma += t.nsecsElapsed() / 1e6;
        pior = std::max(pior, t.nsecsElapsed() / 1e6);
        bloqueio = std::max(bloqueio, medidor.parar());
        QObject::disconnect(conexao);
    }
    estado.counters["linhas"] = p.modelo()->linhas();
    estado.counters["ms_filtro"] = i ? soma / i : 0;
    estado.counters["ms_filtro_pior"] = pior;
    estado.counters["ms_maior_bloqueio"] = bloqueio;
    p.reject();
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
    QElapsedTimer t;
    t.start();
    if (!servidor.usarBancoGuardado(QStringLiteral("pessoas-%1").arg(kPessoas), QStringLiteral("pessoas"), kPessoas, verificar, povoar))
        return 1;
    std::fprintf(stderr, "%d pessoas prontas em %lld ms\n", kPessoas, t.elapsed());

    benchmark::RegisterBenchmark("PessoasPesquisa/primeira_carga_100000", BM_PrimeiraCarga)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(tamanhoEnsaio(5, 1));
    benchmark::RegisterBenchmark("PessoasPesquisa/digitacao_100000", BM_Digitacao)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(tamanhoEnsaio(5, 1));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    servidor.encerrar();
    return 0;
}
