// The invoice of a sale of 100 lines with every tax group (own ICMS with a reduced base, ST,
// DIFAL to a consumer in another state, PIS, COFINS, IBS, CBS, a card and a cash payment),
// built from the database on the server connection; and taking the next number with its
// attempt record. The program prepares the assembly's statements at start-up: the loop runs
// after that warm-up, and a second one times the first document of a fresh connection each
// time, its warm-up apart (ms_preparo).
//
// Run with the test server: QV_TESTE_PASTA_SERVIDOR=<build>/servidor-firebird-testes.
#include "platform/inicioProcesso.h"
#include "core/data/funcaoCarimbo.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/session/uVariaveisGlobais.h"
#include "fiscal/cadastros/funcaoEmitente.h"
#include "fiscal/documento/documentoFiscal.h"
#include "fiscal/documento/numeracaoFiscal.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "schema/funcaoCriarIndices.h"
#include "schema/funcaoNumeracaoFiscal.h"
#include "schema/tabelas/funcaoVerificarTabelas.h"
#include "medidaIteracoes.h"
#include "servidorBench.h"
#include "bancoDoPrograma.h"
#include "tamanhoEnsaio.h"

#include <algorithm>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
// The sale's subtotal and total follow this count, but the two payments in povoar are fixed
// amounts that fit 100 lines: another value here needs them changed too, and the counter name
// ms_ini_100_linhas with them.
constexpr int kLinhas = 100;

// An empty return from inserirLinha is taken as the failure; the table's name goes to stderr with
// the reason, so that a failed povoar tells which row stopped it.
bool inserir(QSqlDatabase db, const QString& tabela, const QVariantMap& campos)
{
    QString erro;
    if (!inserirLinha(db, tabela, campos, &erro).isEmpty()) return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(tabela), qPrintable(erro));
    return false;
}

// Writes the issuer and its number sequence to the settings file, then the sale and what it refers
// to in the database. Each insert hangs on ok, so the first failure skips the rest and makes the
// result false.
bool povoar(QSqlDatabase db)
{
    const QString a = QLatin1String(kArquivoEmitente);
    gravarINIValores("Emitente", {{"CRT", "3"}, {"CNPJCPF", "11222333000181"}, {"xNome", "LOJA"}, {"cUF", "35"}, {"UF", "SP"},
                                  {"cMun", "3550308"}, {"cMunFG", "3550308"}},
                     a);
    gravarINIValores("SequenciaNF", {{"serie", "1"}, {"nNF", "0"}}, a);
    bool ok = inserir(db, "fiscaloperacoes",
                      {{"id", "op"}, {"nome", "VENDA INTERESTADUAL"}, {"tipo", 1}, {"nfe", 1}, {"iddest", 2}, {"tributada", 1},
                       {"icmsaliquota", 18}, {"icmsaliquotaexterno", 12}, {"icmsstaliquota", 18}, {"pisaliquota", 1.65},
                       {"cofinsaliquota", 7.6}, {"status", 1}});
    // One rule for each CST that the items below cycle through, so that no line of the sale is
    // left without a rule for its own.
    for (const char* cst : {"00", "10", "20", "60"})
        ok = ok && inserir(db, "fiscalregrascfops", {{"id", QStringLiteral("r") + cst}, {"operacaoid", "op"}, {"interno", 0},
                                                    {"cst", cst}, {"csosn", ""}, {"cfop", "6102"}, {"status", 1}});
    // The buyer's address is in this state and the issuer is in SP, which makes the sale
    // interstate.
    ok = ok && inserir(db, "fiscalicms", {{"id", "rj"}, {"tipo", 0}, {"uf", "RJ"}, {"aliquotainterna", 20}, {"status", 1}});
    ok = ok && inserir(db, "pessoas", {{"id", "cliente"}, {"nome", "CLIENTE"}, {"docfin", "12345678909"}, {"indiedest", 9},
                                       {"status", 1}});
    ok = ok && inserir(db, "enderecos", {{"id", "end"}, {"origemid", "cliente"}, {"logradouro", "RUA A"}, {"numero", "10"},
                                         {"bairro", "CENTRO"}, {"uf", "RJ"}, {"municipio", "Rio de Janeiro"}, {"status", 1}});
    // The total is the subtotal less the discount, plus freight and surcharge: 1000 - 10 + 15 + 5
    // = 1010, written as 10 * kLinhas + 10.
    ok = ok && inserir(db, "comercios", {{"id", "venda"}, {"operacaoid", "op"}, {"pessoaid", "cliente"}, {"tipo", 0},
                                         {"subtotal", 10 * kLinhas}, {"desconto", 10}, {"frete", 15}, {"servico", 0},
                                         {"acrescimo", 5}, {"total", 10 * kLinhas + 10}, {"status", 1}});
    const char* csts[] = {"00", "10", "20", "60"};
    // The CST goes by i % 4, which gives 25 lines to each of the four. Only the CST 20 lines (i =
    // 2, 6, 10...) get a base reduction.
    for (int i = 0; ok && i < kLinhas; ++i) {
        // The letter and 31 zero-padded digits make an id of 32 characters; the item takes the
        // same digits after an "i", so a price and its item pair up by number.
        const QString p = QStringLiteral("p%1").arg(i, 31, 10, QChar('0'));
        ok = inserir(db, "itens", {{"id", "i" + p.mid(1)}, {"nome", "ITEM"}, {"barras", "7891234567895"}, {"status", 1}}) &&
             inserir(db, "itensprecos", {{"id", p}, {"itemid", "i" + p.mid(1)}, {"ncm", "22021000"}, {"icmsorigem", "0"},
                                         {"icmscst", csts[i % 4]}, {"icmscsosn", "102"}, {"icmsreducao", i % 4 == 2 ? 8 : 0},
                                         {"icmspmvast", 40}, {"icmsexterno", 12}, {"status", 1}}) &&
             inserir(db, "comerciositens", {{"id", QStringLiteral("l%1").arg(i, 4, 10, QChar('0'))}, {"comercioid", "venda"},
                                            {"precoid", p}, {"descricao", QStringLiteral("ITEM %1").arg(i)}, {"quantidade", 2},
                                            {"vendaunitario", 5}, {"vendatotal", 10}, {"tipo", 0}, {"status", 1}});
    }
    // The buyer pays the document's total: the sale's 1.010,00 and the 33,50 of ST on the CST 10 lines.
    ok = ok && inserir(db, "lancamentos", {{"id", "l1"}, {"comercioid", "venda"}, {"operacao", 1}, {"formadepagamento", "DINHEIRO"},
                                           {"valor", 500}, {"status", 1}});
    // With the 500 in cash, 543,50 by card closes the 1.043,50 of the document.
    ok = ok && inserir(db, "lancamentos", {{"id", "l2"}, {"comercioid", "venda"}, {"operacao", 1},
                                           {"formadepagamento", "CARTAO DE CREDITO"}, {"valor", 543.5}, {"status", 1},
                                           {"detalhepagamento", "visa"}, {"cnpjcredenciadora", "12345678000195"}});
    return ok;
}

// One document's INI, timed; 0 when it could not be built.
double tempoINI(benchmark::State& estado, int* secoes)
{
    QElapsedTimer t;
    t.start();
    PedidoDocumentoFiscal p;
    p.comercioid = QStringLiteral("venda");
    p.modelo = 55;
    DocumentoFiscal d;
    QString erro;
    if (!montarDocumentoFiscalSemNumero(formBanco().Banco(), p, &d, &erro)) {
        estado.SkipWithError(qPrintable(erro));
        return 0;
    }
    // Turning the INI into bytes is part of the measured time, and DoNotOptimize keeps the
    // compiler from dropping a result nobody reads.
    const QByteArray bytes = d.ini.bytes();
    benchmark::DoNotOptimize(bytes);
    // Taken before the sections are counted, so that the count stays out of the time.
    const double ms = t.nsecsElapsed() / 1e6;
    *secoes = int(d.ini.secoes().size());
    return ms;
}

// Prepares the assembly's statements on formBanco's current connection, so it has to run again
// after a reconnection. On failure it has already marked the benchmark as skipped, and the caller
// only returns.
bool preparar(benchmark::State& estado)
{
    QString erro;
    if (prepararMontagemDocumentoFiscal(formBanco().Banco(), &erro)) return true;
    estado.SkipWithError(qPrintable(erro));
    return false;
}

// Builds the same sale's document over and over on one connection, with the warm-up done once
// before the loop and left out of the figures.
void BM_INI100Linhas(benchmark::State& estado)
{
    if (!preparar(estado)) return;
    MedidaIteracoes medida;
    int secoes = 0;
    for (auto _ : estado) {
        const double ms = tempoINI(estado, &secoes);
        // tempoINI has already reported the error; leaving here also skips the counters, so no
        // mean is told from a partial run.
        if (ms <= 0) return;
        medida.somar(ms);
        // The library takes seconds, while MedidaIteracoes keeps milliseconds.
        estado.SetIterationTime(ms / 1e3);
    }
    medida.contar(estado, "ms_ini_100_linhas");
    estado.counters["secoes"] = secoes;
}

// The first document of a connection opened again (as the program starts), after its warm-up.
void BM_PrimeiraINIDaConexao(benchmark::State& estado)
{
    MedidaIteracoes medida, preparo;
    int secoes = 0;
    for (auto _ : estado) {
        estado.PauseTiming();
        // Copied before the disconnection, so that the connection is opened again with the
        // settings it had.
        const ParametrosBanco parametros = formBanco().parametros();
        formBanco().desconectar();
        formBanco().configurar(parametros);
        QString erro;
        if (!formBanco().conectar(&erro)) {
            estado.SkipWithError(qPrintable(erro));
            return;
        }
        QElapsedTimer t;
        t.start();
        if (!preparar(estado)) return;
        // The warm-up has its own clock and its own counter: its cost shows beside the first
        // document's time, not inside it.
        preparo.somar(t.nsecsElapsed() / 1e6);
        estado.ResumeTiming();
        const double ms = tempoINI(estado, &secoes);
        if (ms <= 0) return;
        medida.somar(ms);
        estado.SetIterationTime(ms / 1e3);
    }
    medida.contar(estado, "ms_ini_primeira_da_conexao");
    preparo.contar(estado, "ms_preparo");
}

// Times the reservation alone: the key's data are filled in before the clock starts.
void BM_Numero(benchmark::State& estado)
{
    MedidaIteracoes medida;
    int n = 0;
    for (auto _ : estado) {
        DadosChaveNFe c;
        c.cUF = QStringLiteral("35");
        c.cnpj = QStringLiteral("11222333000181");
        c.modelo = 55;
        c.emissao = QDateTime::currentDateTime();
        QElapsedTimer t;
        t.start();
        NumeroFiscal numero;
        QString erro;
        // Each iteration reserves for a sale id of its own (venda1, venda2...), and none of them
        // is the "venda" that povoar wrote.
        if (!reservarNumeroFiscal(formBanco().Banco(), QStringLiteral("venda%1").arg(++n), c, 0, &numero, &erro)) {
            estado.SkipWithError(qPrintable(erro));
            return;
        }
        const double ms = t.nsecsElapsed() / 1e6;
        medida.somar(ms);
        estado.SetIterationTime(ms / 1e3);
    }
    medida.contar(estado, "ms_numero");
}
}

// The schema must exist before povoar inserts, and the rows before a benchmark runs. A failure in
// either ends the program with 1 and no benchmark run.
int main(int argc, char** argv)
{
    prepararProcesso(); // as the programs run
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Servidor servidor;
    servidor.preparar();
    if (!servidor.db().isOpen()) return 1;
    if (!criarBancoDoPrograma(servidor.db())) return 1;
    if (!povoar(servidor.db())) return 1;
    benchmark::RegisterBenchmark("BM_INI100Linhas", BM_INI100Linhas)->UseManualTime()->Iterations(tamanhoEnsaio(50, 1));
    benchmark::RegisterBenchmark("BM_PrimeiraINIDaConexao", BM_PrimeiraINIDaConexao)->UseManualTime()->Iterations(tamanhoEnsaio(20, 1));
    // Runs last, in the order of registration, so without a filter it works on the connection that
    // BM_PrimeiraINIDaConexao opened in its last iteration. That is why the benchmarks ask
    // formBanco() for the database at each use and hold no handle across a reconnection.
    benchmark::RegisterBenchmark("BM_Numero", BM_Numero)->UseManualTime()->Iterations(tamanhoEnsaio(200, 1));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    servidor.encerrar();
    return 0;
}
