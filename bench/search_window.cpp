// The category search over 50,000 rows on a server connection: the first load (window shown
// with its first rows) and one filter step, as the user sees them. The rest of the list is
// read while the event loop is idle; that time is printed too.
//
// Run with the test server: QV_TESTE_PASTA_SERVIDOR=<build>/servidor-firebird-testes.
#include "core/modeloConsulta.h"
#include "core/uVariaveisGlobais.h"
#include "registers/windows/uCategoriasPesquisa.h"
#include "schema/funcaoCriarIndices.h"
#include "schema/funcaoVerificarTabelas.h"
#include "support/fixtures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
constexpr int kCategorias = 50000;

class Servidor final : public BancoServidorFixture
{
public:
    void TestBody() override {}
    void preparar() { SetUp(); }
    void encerrar() { TearDown(); }
    QSqlDatabase db() { return banco(); }
};

bool povoar(QSqlDatabase db)
{
    verificarTabelas(db);
    verificarIndices(db);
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

}

int main(int argc, char** argv)
{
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
    std::printf("%d categorias gravadas em %lld ms (índices do schema)\n", kCategorias, t.elapsed());

    // First with the schema's indexes, then with idx_categorias_ordem_nome.
    for (int indice : {0, 1}) {
        const char* nome = indice ? "/com_idx_categorias_ordem_nome" : "/indices_do_schema";
        benchmark::RegisterBenchmark((std::string("PrimeiraCarga") + nome).c_str(), BM_PrimeiraCarga)
            ->Arg(indice)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
        benchmark::RegisterBenchmark((std::string("PassoDeFiltro") + nome).c_str(), BM_PassoDeFiltro)
            ->Arg(indice)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    servidor.encerrar();
    return 0;
}
