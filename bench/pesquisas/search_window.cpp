// The category search over 50,000 rows on a server connection: the first load (window shown
// with its first rows) and one filter step, as the user sees them. The rest of the list is
// read while the event loop is idle; that time is printed too.
//
// Typing: a text typed key by key into the search box, filtered in SQL on a pool thread after
// the pause in typing, or at the key when it reads few rows (time from the last key to the rows
// shown, and the longest stall of the GUI thread meanwhile, seen by a 1 ms timer), and an
// in-memory filter over 100,000 loaded rows (the slowest of 200 keystrokes and their 99th
// percentile).
//
// Messages go to stderr, so that --benchmark_format=json stays valid JSON.
//
// Run with the test server: QV_TESTE_PASTA_SERVIDOR=<build>/servidor-firebird-testes. The
// categories are written once and kept in the temporary folder for the next run
// (Servidor::usarBancoGuardado).
#include "platform/inicioProcesso.h"
#include "medidorBloqueio.h"

#include "core/records/modeloConsulta.h"
#include "core/records/modeloFiltroMemoria.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "registers/categorias/windows/uCategoriasPesquisa.h"
#include "schema/derivados/funcaoBuscaTexto.h"
#include "schema/funcaoCriarIndices.h"
#include "schema/tabelas/funcaoVerificarTabelas.h"
#include "servidorBench.h"
#include "support/fixtures.h"
#include "bancoDoPrograma.h"
#include "tamanhoEnsaio.h"

#include <QApplication>
#include <QDialog>
#include <QVBoxLayout>
#include <QTimer>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
const int kCategorias = tamanhoEnsaio(50000, 2000);

void verificar(QSqlDatabase db)
{
    criarBancoDoPrograma(db); // the trigrams written with each row among the rest
    // A kept database may hold the index an earlier run added (indiceDaOrdem): the runs with
    // the schema's indexes alone come first.
    QSqlQuery(db).exec("DROP INDEX \"idx_categorias_ordem_nome\"");
}

bool povoar(QSqlDatabase db)
{
    db.transaction();
    QSqlQuery q(db);
    q.prepare("INSERT INTO \"categorias\" (\"id\", \"empresaid\", \"tipo\", \"nome\", \"descricao\", \"status\", \"ordem\") "
              "VALUES (?, ?, 'produtos', ?, ?, ?, ?)");
    for (int i = 0; i < kCategorias; ++i) {
        q.addBindValue(QString("%1").arg(i, 32, 10, QChar('0')));
        q.addBindValue(i % 3 == 0 ? QString() : QStringLiteral("E1"));
        q.addBindValue(QString("CATEGORIA %1").arg(i));
        q.addBindValue(QString("Descrição da categoria número %1").arg(i));
        q.addBindValue(i % 10 == 0 ? 0 : 1);
        q.addBindValue(i % 7);
        if (!q.exec()) {
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return db.commit();
}

// Argument 1: the same list with an index that serves its order (ordem, nome), which the
// schema does not create.
void indiceDaOrdem(benchmark::State& estado)
{
    static bool criado = false;
    if (estado.range(0) != 1 || criado) return;
    QSqlQuery q(formBanco().Banco());
    criado = q.exec("CREATE INDEX \"idx_categorias_ordem_nome\" ON \"categorias\" (\"ordem\", \"nome\")");
    if (!criado) estado.SkipWithError(qPrintable(q.lastError().text()));
}

void prepararJanela(TformCategoriasPesquisa& p)
{
    p.tipodecategoria = QStringLiteral("produtos");
    p.titulo = QStringLiteral("Categorias de Produtos");
}

void esperarLeitura(ModeloConsulta* m)
{
    while (!m->completo()) QCoreApplication::processEvents();
}

// Window created and shown: its first rows are on screen.
void BM_PrimeiraCarga(benchmark::State& estado)
{
    indiceDaOrdem(estado);
    int linhas = 0;
    double completo = 0;
    for (auto _ : estado) {
        QElapsedTimer t;
        t.start();
        TformCategoriasPesquisa p;
        prepararJanela(p);
        p.show();
        QCoreApplication::processEvents();
        estado.SetIterationTime(t.nsecsElapsed() / 1e9);
        esperarLeitura(p.modelo());
        completo = t.nsecsElapsed() / 1e6;
        linhas = p.modelo()->linhas();
        p.reject();
    }
    estado.counters["linhas"] = linhas;
    estado.counters["ms_lista_completa"] = completo;
}

// A text typed and "Pesquisar..." pressed.
void BM_PassoDeFiltro(benchmark::State& estado)
{
    indiceDaOrdem(estado);
    TformCategoriasPesquisa p;
    prepararJanela(p);
    p.show();
    esperarLeitura(p.modelo());
    int i = 0;
    for (auto _ : estado) {
        p.edPesquisa->setText(QString("CATEGORIA %1").arg(1234 + i++));
        QElapsedTimer t;
        t.start();
        p.filtrar();
        QCoreApplication::processEvents();
        estado.SetIterationTime(t.nsecsElapsed() / 1e9);
        esperarLeitura(p.modelo());
    }
    estado.counters["linhas"] = p.modelo()->linhas();
    p.reject();
}


// A text typed key by key, 80 ms apart, as a quick typist does; the SQL filter runs after the
// pause in typing, or at the key when it is cheap. Time from the last key to the rows shown:
// the mean and the slowest.
void BM_DigitacaoFiltroSQL(benchmark::State& estado)
{
    TformCategoriasPesquisa p;
    prepararJanela(p);
    p.show();
    esperarLeitura(p.modelo());
    MedidorBloqueio medidor;
    double maiorBloqueio = 0;
    double somaMs = 0, piorMs = 0;
    int i = 0;
    for (auto _ : estado) {
        p.edPesquisa->clear();
        p.filtrar();
        esperarLeitura(p.modelo());
        const QString texto = QString("categoria %1").arg(1234 + 1000 * i++);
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
        while (!mostrado) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QCoreApplication::processEvents(); // the rows painted
        estado.SetIterationTime(t.nsecsElapsed() / 1e9);
        somaMs += t.nsecsElapsed() / 1e6;
        piorMs = std::max(piorMs, t.nsecsElapsed() / 1e6);
        maiorBloqueio = std::max(maiorBloqueio, medidor.parar());
        QObject::disconnect(conexao);
    }
    estado.counters["linhas"] = p.modelo()->linhas();
    estado.counters["ms_filtro_sql"] = i ? somaMs / i : 0;
    estado.counters["ms_filtro_sql_pior"] = piorMs;
    estado.counters["ms_maior_bloqueio"] = maiorBloqueio;
    estado.counters["ms_espera_digitacao"] = p.esperaDigitacaoMs;
    p.reject();
}

// 100,000 loaded rows narrowed in memory while a text is typed, as the search window does at
// each key (in slices of the event loop): 200 keystrokes, each timed from the key to its rows
// painted; the worst and the 99th percentile, and the longest stall of the GUI thread meanwhile.
// The first key of a text looks at every row, the next ones only at the rows still shown. The
// rows' texts are folded in idle slices once they are read (ms_preparo_textos), before typing.
void BM_TeclaFiltroMemoria(benchmark::State& estado)
{
    QSqlDatabase lite = QSqlDatabase::addDatabase("QSQLITE", "bench-memoria");
    lite.setDatabaseName(":memory:");
    lite.open();
    QDialog janela;
    janela.setObjectName("formBenchMemoria");
    auto* grade = new TGradeConsulta("ExibeDados", &janela);
    (new QVBoxLayout(&janela))->addWidget(grade);
    grade->usarFiltroEmMemoria();
    grade->definirColunas({{"nome", "Nome", 250}, {"descricao", "Descrição", 300}, {"status", "Status", 60}});
    grade->modelo()->definirLeituraEmSegundoPlano(false);
    const bool ok = grade->modelo()->abrir(
        lite, {"WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999) "
               "SELECT printf('%032d', i) AS id, 'PRODUTO ' || i || CASE i % 50 WHEN 0 THEN ' PÃO DE QUEIJO' ELSE ' BISCOITO' END AS nome, "
               "'Descrição do item número ' || i AS descricao, i % 2 AS status FROM n",
               {}});
    if (!ok) {
        estado.SkipWithError("consulta");
        return;
    }
    ModeloFiltroMemoria* filtro = grade->filtroMemoria();
    QElapsedTimer preparo;
    preparo.start();
    grade->modelo()->buscarTodas();
    janela.show();
    while (!filtro->textosProntos()) QCoreApplication::processEvents();
    const double msPreparo = preparo.nsecsElapsed() / 1e6;
    auto esperarFiltro = [&] {
        while (filtro->filtrando()) QCoreApplication::processEvents();
        QCoreApplication::processEvents(); // the rows painted
    };
    // Eight keys each: 25 texts make the 200 keystrokes.
    const QStringList textos = {QStringLiteral("pao de q"), QStringLiteral("biscoito"), QStringLiteral("duto 123"),
                                QStringLiteral("numero 9"), QStringLiteral("descrica")};
    MedidorBloqueio medidor;
    std::vector<double> teclas;
    double bloqueio = 0;
    int i = 0;
    for (auto _ : estado) {
        const QString texto = textos[i++ % textos.size()];
        grade->filtrarEmMemoriaEmEtapas(QString());
        esperarFiltro();
        medidor.iniciar();
        double soma = 0;
        for (int n = 1; n <= texto.size(); ++n) {
            QElapsedTimer t;
            t.start();
            grade->filtrarEmMemoriaEmEtapas(texto.left(n));
            esperarFiltro();
            const double ms = t.nsecsElapsed() / 1e6;
            soma += ms;
            teclas.push_back(ms);
        }
        bloqueio = std::max(bloqueio, medidor.parar());
        estado.SetIterationTime(soma / texto.size() / 1e3);
    }
    std::sort(teclas.begin(), teclas.end());
    const auto percentil = [&](double p) {
        return teclas.empty() ? 0.0 : teclas[std::min(teclas.size() - 1, static_cast<size_t>(p * teclas.size()))];
    };
    estado.counters["linhas_carregadas"] = grade->modelo()->linhas();
    estado.counters["linhas_mostradas"] = grade->model()->rowCount();
    estado.counters["teclas"] = static_cast<double>(teclas.size());
    estado.counters["ms_tecla_memoria"] = teclas.empty() ? 0 : teclas.back();
    estado.counters["ms_tecla_memoria_p99"] = percentil(0.99);
    estado.counters["ms_maior_bloqueio_memoria"] = bloqueio;
    estado.counters["ms_preparo_textos"] = msPreparo;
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
    if (!servidor.usarBancoGuardado(QStringLiteral("categorias-%1").arg(kCategorias), QStringLiteral("categorias"),
                                    kCategorias, verificar, povoar))
        return 1;
    std::fprintf(stderr, "%d categorias prontas em %lld ms (índices do schema)\n", kCategorias, t.elapsed());

    // First with the schema's indexes, then with idx_categorias_ordem_nome.
    for (int indice : {0, 1}) {
        const char* nome = indice ? "/com_idx_categorias_ordem_nome" : "/indices_do_schema";
        benchmark::RegisterBenchmark((std::string("PrimeiraCarga") + nome).c_str(), BM_PrimeiraCarga)
            ->Arg(indice)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(tamanhoEnsaio(5, 1));
        benchmark::RegisterBenchmark((std::string("PassoDeFiltro") + nome).c_str(), BM_PassoDeFiltro)
            ->Arg(indice)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(tamanhoEnsaio(5, 1));
    }
    benchmark::RegisterBenchmark("FiltroSQL/digitacao_50000", BM_DigitacaoFiltroSQL)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(tamanhoEnsaio(5, 1));
    benchmark::RegisterBenchmark("FiltroMemoria/tecla_100000", BM_TeclaFiltroMemoria)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(tamanhoEnsaio(25, 1));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    servidor.encerrar();
    return 0;
}
