// A point-of-sale sale of 5 lines paid in cash and finished with an NFC-e, against the emitter
// stand-in answering at once: the time from the finish to the authorised invoice stored on the
// sale, and the time to assemble the document (sale read to INI written, its number taken).
// The emitter's fixed schedule of checks only bounds the waits: an answer is read the moment
// it is written.
//
// Run with the test server: QV_TESTE_PASTA_SERVIDOR=<build>/servidor-firebird-testes.
#include "platform/inicioProcesso.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "sales/ganchosVendas.h"
#include "core/session/uVariaveisGlobais.h"
#include "fiscal/documento/documentoFiscal.h"
#include "fiscal/documento/emissaoFiscal.h"
#include "fiscal/documento/pendenciasFiscais.h"
#include "fiscal/documento/prerequisitosEmissao.h"
#include "sales/balcao/funcaoPDV.h"
#include "sales/documento/pagamento/funcaoComercioPagamentos.h"
#include "schema/funcaoCriarIndices.h"
#include "schema/funcaoNumeracaoFiscal.h"
#include "schema/tabelas/funcaoVerificarTabelas.h"
#include "medidaIteracoes.h"
#include "servidorBench.h"
#include "support/bancoTeste.h"
#include "support/peers/peerEmissor.h"
#include "fiscal/cenarioEmissao.h"
#include "bancoDoPrograma.h"
#include "tamanhoEnsaio.h"

#include <algorithm>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
constexpr int kLinhas = 5;
int g_vendas = 0;
CenarioFiscal g_cenario;

// A sale of 5 lines on the register, paid in cash, still open as the POS leaves it.
QString novaVenda(int status)
{
    const QString id = QStringLiteral("venda%1").arg(++g_vendas, 5, 10, QChar('0'));
    vendaNFCeTeste(g_cenario, id, kLinhas, status);
    atualizarLinha(g_cenario.db, "comercios", id, {{"imovelid", "M1"}});
    PagamentoComercio p;
    p.comercioid = id;
    p.operacao = 1;
    p.categoria = QStringLiteral("VENDAS DINHEIRO");
    p.formadepagamento = QStringLiteral("DINHEIRO");
    p.caixaid = QStringLiteral("C1");
    p.descricao = QStringLiteral("Venda ") + id;
    p.valor = 10.0 * kLinhas;
    QString erro;
    if (status == 0 && !gravarPagamento(p, &erro)) std::fprintf(stderr, "pagamento: %s\n", qPrintable(erro));
    return id;
}

OpcoesEmissaoFiscal opcoes()
{
    OpcoesEmissaoFiscal o;
    o.iniciarEmissor = [] {};
    return o;
}

void BM_VendaAteAutorizada(benchmark::State& estado)
{
    MedidaIteracoes medida;
    for (auto _ : estado) {
        estado.PauseTiming();
        const QString id = novaVenda(0);
        estado.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const bool emitida = pdvFinalizarNFCe(nullptr, id);
        const double ms = t.nsecsElapsed() / 1e6;
        if (!emitida || linhaSQL(formBanco().Banco(), "comercios", id).value("chavenfe").toString().size() != 44) {
            estado.SkipWithError("NFC-e não autorizada");
            return;
        }
        medida.somar(ms);
        estado.SetIterationTime(ms / 1e3);
    }
    medida.contar(estado, "ms_venda_ate_autorizada");
}

void BM_Montagem(benchmark::State& estado)
{
    MedidaIteracoes medida;
    for (auto _ : estado) {
        estado.PauseTiming();
        const QString id = novaVenda(1);
        estado.ResumeTiming();
        QElapsedTimer t;
        t.start();
        PedidoDocumentoFiscal p;
        p.comercioid = id;
        p.modelo = 65;
        DocumentoFiscal d;
        QString erro;
        if (!montarDocumentoFiscal(formBanco().Banco(), p, &d, &erro)) {
            estado.SkipWithError(qPrintable(erro));
            return;
        }
        const double ms = t.nsecsElapsed() / 1e6;
        medida.somar(ms);
        estado.SetIterationTime(ms / 1e3);
    }
    medida.contar(estado, "ms_montagem");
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
    if (!criarBancoDoPrograma(servidor.db())) return 1;
    g_cenario.db = servidor.db();
    SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = QStringLiteral("dono");
    SessaoGlobal.usuarioNome = QStringLiteral("DONO");
    SessaoGlobal.empresaId = QStringLiteral("E1");
    SessaoGlobal.imovelId = QStringLiteral("M1");
    SessaoGlobal.caixaId = QStringLiteral("C1");
    prepararEmissorTeste();
    operacaoNFCeTeste(g_cenario);
    g_cenario.inserir("imoveis", {{"id", "M1"}, {"empresaid", "E1"}, {"nome", "LOJA"}, {"status", 1}});
    g_cenario.inserir("caixas", {{"id", "C1"}, {"empresaid", "E1"}, {"tipo", "1"}, {"nome", "CAIXA 1"}, {"status", 0}});
    PeerEmissor emissor;
    QString erro;
    if (!emissor.iniciar(pastasEmissor().emissor, &erro)) {
        std::fprintf(stderr, "%s\n", qPrintable(erro));
        return 1;
    }
    // The POS's NFC-e as the program wires it, without the windows: the checks with the shop's
    // one operation, then the emission to its end.
    ganchosVendas().prepararNotaFiscal = [](QWidget*, const QString& id, int) {
        return verificarPrerequisitosNFCe(formBanco().Banco(), id, QStringLiteral("op65")).ok();
    };
    ganchosVendas().conferirMontagemNotaFiscal = recusaMontagemNotaFiscalNaTransacao;
    ganchosVendas().marcarNotaPendente = [](QSqlDatabase& db, const QString& id, int modelo, QString* erro) {
        return marcarNotaPendente(db, id, modelo, {}, erro);
    };
    ganchosVendas().emitirNotaFiscal = [](QWidget*, const QString& id, int modelo) {
        marcarNotaPendente(formBanco().Banco(), id, modelo);
        return emitirNotaFiscalSemJanela(id, modelo, opcoes());
    };
    benchmark::RegisterBenchmark("BM_VendaAteAutorizada", BM_VendaAteAutorizada)->UseManualTime()->Iterations(tamanhoEnsaio(30, 1));
    benchmark::RegisterBenchmark("BM_Montagem", BM_Montagem)->UseManualTime()->Iterations(tamanhoEnsaio(50, 1));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    emissor.parar();
    servidor.encerrar();
    return 0;
}
