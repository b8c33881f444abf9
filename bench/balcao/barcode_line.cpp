// A code scanned into the sale window's barcode box, to the line written and the totals on
// screen, over a register of 100,000 items with 100,000 barcodes on a server connection: a
// plain EAN-13 and a scale price label (two lookups: the label's product, then its price).
// The counter ms_leitura_ate_linha is the slower kind's mean.
//
// Messages go to stderr, so that --benchmark_format=json stays valid JSON.
//
// Run with the test server: QV_TESTE_PASTA_SERVIDOR=<build>/servidor-firebird-testes.
#include "platform/inicioProcesso.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "sales/windows/abridoresVendas.h"
#include "sales/documento/windows/uComerciosFormulario.h"
#include "schema/funcaoCriarIndices.h"
#include "schema/tabelas/funcaoVerificarTabelas.h"
#include "sales/documento/entrada/funcaoBuscarItemCodigo.h"
#include "servidorBench.h"
#include "bancoDoPrograma.h"
#include "tamanhoEnsaio.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
const int kItens = tamanhoEnsaio(100000, 2000);
constexpr int kEtiquetados = 1000; // the first items are weighed and carry a 6-digit scale code
const QString kVenda = QStringLiteral("0123456789abcdef0123456789abcdef");

bool executar(QSqlQuery& q, const QString& sql)
{
    if (q.exec(sql)) return true;
    std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
    return false;
}

bool povoar(QSqlDatabase db)
{
    if (!criarBancoDoPrograma(db)) return false;
    QSqlQuery q(db);
    // Rows made by the server itself: 200,000 single inserts from here would take minutes.
    if (!executar(q, QStringLiteral(
                         "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
                         "INSERT INTO \"itens\" (\"id\", \"empresaid\", \"tipo\", \"barras\", \"nome\", \"unidade\", "
                         "\"status\", \"controlarestoque\", \"comissao\") VALUES (LPAD(CAST(:i AS VARCHAR(12)), 32, '0'), "
                         "IIF(MOD(:i, 3) = 0, NULL, 'E1'), 0, '789' || LPAD(CAST(:i AS VARCHAR(12)), 9, '0') || '3', 'PRODUTO ' || CAST(:i AS VARCHAR(12)), "
                         "IIF(:i < 1000, 'KG', 'UNID'), 1, 1, 0); "
                         "INSERT INTO \"itensprecos\" (\"id\", \"itemid\", \"nome\", \"compra\", \"venda\", \"status\", "
                         "\"barras\") VALUES ('p' || LPAD(CAST(:i AS VARCHAR(12)), 31, '0'), LPAD(CAST(:i AS VARCHAR(12)), 32, '0'), 'UNIDADE', 2, 20, 1, "
                         "IIF(:i < 1000, LPAD(CAST(:i AS VARCHAR(12)), 6, '0'), NULL)); "
                         "i = i + 1; END END").arg(kItens)))
        return false;
    return executar(q, QStringLiteral("INSERT INTO \"imoveis\" (\"id\", \"empresaid\", \"nome\", \"status\") "
                                      "VALUES ('M1', 'E1', 'LOJA', 1)")) &&
           executar(q, QStringLiteral("INSERT INTO \"comercios\" (\"id\", \"empresaid\", \"tipo\", \"status\", "
                                      "\"imovelid\", \"comanda\", \"desconto\", \"acrescimo\", \"servico\", \"frete\", "
                                      "\"subtotal\", \"total\", \"abertura\") VALUES ('") +
                                kVenda + QStringLiteral("', 'E1', 0, 0, 'M1', 0, 0, 0, 0, 0, 0, 0, CURRENT_TIMESTAMP)"));
}

// Enter on the box with that code: the time to the line in the grid and the total shown.
double lerCodigo(TformComerciosFormulario* janela, const QString& codigo, benchmark::State& estado)
{
    const int antes = janela->GridItens->modelo()->linhas();
    const QString totalAntes = janela->edTotal->text();
    janela->edBarras->setText(codigo);
    QElapsedTimer t;
    t.start();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(janela->edBarras, &enter);
    const double ms = t.nsecsElapsed() / 1e6;
    if (janela->GridItens->modelo()->linhas() != antes + 1 || janela->edTotal->text() == totalAntes)
        estado.SkipWithError(qPrintable("linha não incluída: " + codigo + " " + janela->edBarras->text()));
    return ms;
}

void BM_LerCodigo(benchmark::State& estado)
{
    TformComerciosFormulario* janela = janelaComercios();
    janela->id = kVenda;
    janela->tipo = 0;
    janela->show();
    QCoreApplication::processEvents();
    janela->checkIncluirAutomaticamente->setChecked(true);
    double soma[2] = {0, 0}, pior[2] = {0, 0};
    int n[2] = {0, 0};
    int i = 0;
    for (auto _ : estado) {
        // Items spread over the register; every other reading a scale label of 5.00 (a
        // quarter of a kilo at 20.00) of one of the weighed items.
        const bool etiqueta = i % 2 == 1;
        const int item = etiqueta ? (i * 37) % kEtiquetados : kEtiquetados + (i * 7919) % (kItens - kEtiquetados);
        const QString codigo = etiqueta ? QLatin1Char('2') + QStringLiteral("%1").arg(item, 6, 10, QChar('0')) + QStringLiteral("005000")
                                        : QStringLiteral("789%1").arg(item, 9, 10, QChar('0')) + QLatin1Char('3');
        const double ms = lerCodigo(janela, codigo, estado);
        estado.SetIterationTime(ms / 1e3);
        soma[etiqueta] += ms;
        pior[etiqueta] = std::max(pior[etiqueta], ms);
        ++n[etiqueta];
        ++i;
    }
    const double simples = n[0] ? soma[0] / n[0] : 0;
    const double balanca = n[1] ? soma[1] / n[1] : 0;
    estado.counters["ms_leitura_ate_linha"] = std::max(simples, balanca);
    estado.counters["ms_ean13"] = simples;
    estado.counters["ms_ean13_pior"] = pior[0];
    estado.counters["ms_etiqueta"] = balanca;
    estado.counters["ms_etiqueta_pior"] = pior[1];
    estado.counters["linhas"] = janela->GridItens->modelo()->linhas();
    janela->reject();
    QCoreApplication::processEvents();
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
    SessaoGlobal.imovelId = QStringLiteral("M1");
    QElapsedTimer t;
    t.start();
    if (!povoar(servidor.db())) return 1;
    std::fprintf(stderr, "%d itens com %d códigos de barras gravados em %.1f s\n", kItens, kItens, t.elapsed() / 1e3);
    std::fprintf(stderr, "plano da busca: %s\n", qPrintable(formBanco().planoPreparada(sqlItemPorCodigo(true))));
    benchmark::RegisterBenchmark("LerCodigo/100000_itens", BM_LerCodigo)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(tamanhoEnsaio(60, 1));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    servidor.encerrar();
    return 0;
}
