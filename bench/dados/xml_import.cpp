// The purchase import of a supplier's NF-e of 500 lines against a catalogue of 20,000 items on
// a server connection, as "Começar Importação" runs it: the file read, its lines staged in the
// work file and linked to the shop's prices.
// - ms_xml_500_linhas: read, staged and linked, from the file's bytes to the linked lines.
//
// Messages go to stderr, so that --benchmark_format=json stays valid JSON.
//
// Run with the test server: QV_TESTE_PASTA_SERVIDOR=<build>/servidor-firebird-testes.
#include "platform/inicioProcesso.h"
#include "core/session/uVariaveisGlobais.h"
#include "schema/funcaoCriarIndices.h"
#include "schema/tabelas/funcaoVerificarTabelas.h"
#include "medidaIteracoes.h"
#include "servidorBench.h"
#include "support/fixtures.h"
#include "sync/importacoes/funcaoComprasItens.h"
#include "sync/importacoes/funcaoNotaCompraXML.h"
#include "sync/importacoes/funcaoVinculoCompra.h"
#include "sync/importacoes/notaDeTeste.h"
#include "bancoDoPrograma.h"
#include "tamanhoEnsaio.h"

#include <algorithm>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
const int kItens = tamanhoEnsaio(20000, 600);
constexpr int kLinhas = 500;

// Every fourth line of the invoice is in the catalogue by name, every fourth by barcode.
bool povoar(QSqlDatabase db)
{
    if (!criarBancoDoPrograma(db)) return false;
    db.transaction();
    QSqlQuery q(db), p(db);
    q.prepare("INSERT INTO \"itens\" (\"id\", \"empresaid\", \"tipo\", \"nome\", \"barras\", \"unidade\", \"status\") "
              "VALUES (?, 'E1', 0, ?, ?, 'UNID', 1)");
    p.prepare("INSERT INTO \"itensprecos\" (\"id\", \"itemid\", \"nome\", \"compra\", \"venda\", \"compraconversao\", "
              "\"status\") VALUES (?, ?, 'UNICO', 2, 5, 12, 1)");
    for (int i = 0; i < kItens; ++i) {
        const QString id = QString("%1").arg(i, 32, 10, QChar('0'));
        QString nome = QString("PRODUTO %1").arg(i);
        QString barras;
        if (i < kLinhas && i % 4 == 0) nome = QString::fromUtf8("CAFé TORRADO DOURO %1").arg(i + 1);
        if (i < kLinhas && i % 4 == 1) barras = QString("78900%1").arg(i + 1, 8, 10, QChar('0'));
        q.addBindValue(id);
        q.addBindValue(nome);
        q.addBindValue(barras);
        p.addBindValue(id);
        p.addBindValue(id);
        if (!q.exec() || !p.exec()) return false;
    }
    return db.commit();
}

void BM_ImportarXML(benchmark::State& estado, QSqlDatabase db, const QString& pasta)
{
    const QByteArray xml = notaComLinhas(kLinhas);
    MedidaIteracoes medida;
    int vinculadas = 0;
    StagingCompras staging(pasta + "/temp_xml.db");
    for (auto _ : estado) {
        QElapsedTimer t;
        t.start();
        NotaCompraXML nota;
        QString erro;
        if (!lerNotaCompraXML(xml, &nota, &erro)) {
            estado.SkipWithError(qPrintable(erro));
            return;
        }
        QList<LinhaCompra> linhas = linhasDaNota(nota, {});
        if (!vincularAutomaticamente(db, linhas, BasePreco::Custo, &erro) || !staging.recriar(&erro) ||
            !staging.inserir(linhas, &erro)) {
            estado.SkipWithError(qPrintable(erro));
            return;
        }
        const double ms = t.nsecsElapsed() / 1e6;
        estado.SetIterationTime(ms / 1000);
        medida.somar(ms);
        vinculadas = 0;
        for (const LinhaCompra& l : linhas) vinculadas += l.vazio("precoid") ? 0 : 1;
    }
    medida.contar(estado, "ms_xml_500_linhas");
    estado.counters["linhas_vinculadas"] = vinculadas;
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
    SessaoGlobal.imovelId = QStringLiteral("M1");
    QElapsedTimer t;
    t.start();
    if (!povoar(servidor.db())) return 1;
    std::fprintf(stderr, "%d itens gravados em %lld ms\n", kItens, static_cast<long long>(t.elapsed()));
    QTemporaryDir pasta;
    benchmark::RegisterBenchmark("ImportarXML/500_linhas/20000_itens", BM_ImportarXML, servidor.db(), pasta.path())
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(tamanhoEnsaio(10, 1));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    servidor.encerrar();
    return 0;
}
