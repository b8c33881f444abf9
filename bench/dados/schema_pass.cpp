// The schema passes run at every start of every program. This measures the whole pass (tables,
// columns, indexes) on an up-to-date database over the server connection, and reports how many
// statements it sends: on a complete database that must stay a handful of catalogue reads, not
// one query per column.
#include "platform/inicioProcesso.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/conexao/arquivoBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "platform/pastaPrograma.h"
#include "schema/tabelas/dialetoSchema.h"
#include "schema/passesSchema.h"
#include "support/fixtures.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
QString g_erroPreparo;

bool prepararBanco(const QString& pasta)
{
    definirPastaPrograma(pasta);
    if (!garantirServidorTeste(&g_erroPreparo)) return false;
    const ParametrosBanco p = parametrosServidorTeste(pasta + "/schema_pass.fdb");
    if (!criarBancoFirebirdVazio(p, &g_erroPreparo)) return false;
    formBanco().configurar(p);
    if (!formBanco().conectar(&g_erroPreparo)) return false;
    // The first pass builds the schema; the measured ones find it complete.
    return executarPassesSchema(formBanco().Banco(), {}, &g_erroPreparo);
}

void BM_PassesSchemaBancoAtualizado(benchmark::State& state)
{
    if (!g_erroPreparo.isEmpty()) {
        state.SkipWithError(qPrintable(g_erroPreparo));
        return;
    }
    QSqlDatabase db = formBanco().Banco();
    quint64 comandos = 0;
    for (auto _ : state) {
        zerarComandosSchema();
        QString erro;
        if (!executarPassesSchema(db, {}, &erro)) {
            state.SkipWithError(qPrintable(erro));
            return;
        }
        comandos = comandosSchemaEnviados();
    }
    state.counters["statements"] = benchmark::Counter(static_cast<double>(comandos));
}
BENCHMARK(BM_PassesSchemaBancoAtualizado)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    prepararProcesso(); // as the programs run
    QCoreApplication app(argc, argv);
    QTemporaryDir pasta;
    if (!pasta.isValid() || !prepararBanco(pasta.path())) {
        if (g_erroPreparo.isEmpty()) g_erroPreparo = QStringLiteral("pasta temporária indisponível");
        std::fprintf(stderr, "preparo: %s\n", qUtf8Printable(g_erroPreparo));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    formBanco().desconectar();
    return g_erroPreparo.isEmpty() ? 0 : 1;
}
