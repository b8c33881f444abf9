// The slot generator's largest run on a server connection: every weekday, every half hour and
// ten vacancies, 3,360 free slots of one board written in one transaction, as "Salvar Horas
// Marcadas no Quadro" writes them. Each iteration fills a new board of a table that keeps the
// earlier boards' slots.
//
// Run with the test server: QV_TESTE_PASTA_SERVIDOR=<build>/servidor-firebird-testes.
#include "platform/inicioProcesso.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/codigos/funcaoUUID.h"
#include "modules/servicos/atendimentos/funcaoHorariosGerar.h"
#include "schema/funcaoCriarIndices.h"
#include "schema/tabelas/funcaoVerificarTabelas.h"
#include "servidorBench.h"
#include "support/fixtures.h"
#include "bancoDoPrograma.h"
#include "tamanhoEnsaio.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace {
void BM_GerarQuadro(benchmark::State& estado)
{
    double totalMs = 0, piorMs = 0;
    int gravados = 0;
    for (auto _ : estado) {
        GeracaoHorarios g{novoId(), QStringLiteral("E1"), {1, 2, 3, 4, 5, 6, 7}, horasDoGerador(), kVagasMaximas};
        QElapsedTimer t;
        t.start();
        QString erro;
        gravados = gerarHorarios(formBanco().Banco(), g, &erro);
        const double ms = t.nsecsElapsed() / 1e6;
        if (gravados < 0) {
            estado.SkipWithError(qPrintable(erro));
            return;
        }
        totalMs += ms;
        piorMs = std::max(piorMs, ms);
        estado.SetIterationTime(ms / 1e3);
    }
    estado.counters["ms_gerar_quadro"] = totalMs / double(estado.iterations());
    estado.counters["ms_gerar_quadro_pior"] = piorMs;
    estado.counters["horarios"] = gravados;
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
    if (!criarBancoDoPrograma(servidor.db())) return 1;
    std::fprintf(stderr, "banco do programa pronto em %lld ms\n", static_cast<long long>(t.elapsed()));

    benchmark::RegisterBenchmark("GerarQuadro/7_dias/48_horas/10_vagas", BM_GerarQuadro)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(tamanhoEnsaio(10, 1));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    servidor.encerrar();
    return 0;
}
