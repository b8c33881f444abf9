// The counter's hot path on the point-of-sale screen over a server connection: 1,000 sales of
// five scanned lines each (a register of 10,000 items), each paid in cash with change and
// finished, the register freed for the next. Counters: sales per second over the whole run
// and the slowest scan (Enter on the code box to the line in the grid and the total shown).
//
// The second run scans through the line dialog, as the whole program does (200 sales): each
// scan opens it and it confirms by itself after its 50 ms timer. Its scan time holds that
// wait; ms_pior_bloqueio is the longest the GUI thread was held at once during a scan (the
// dialog's loading, or its confirmation with the line's write up to the scan's return and the
// screen's repaint that follows; the mean of each scan's longest is ms_bloqueio_medio, the
// run's first scan alone ms_bloqueio_primeira) and ms_pior_confirmacao the longest
// confirmation alone (the timer's firing to the dialog closed).
//
// Each run's first scan comes a second after the screen was shown, which the screen spends
// readying itself (the line dialog made and readied); ms_pior_bloqueio_preparo is the longest
// hold of that second, the screen's own first paint included.
//
// Messages go to stderr, so that --benchmark_format=json stays valid JSON.
//
// Run with the test server: QV_TESTE_PASTA_SERVIDOR=<build>/servidor-firebird-testes.
#include "platform/inicioProcesso.h"
#include "core/records/modeloConsulta.h"
#include "sales/ganchosVendas.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "sales/documento/pagamento/funcaoComercioPagamentos.h"
#include "sales/documento/funcaoComercioStatus.h"
#include "sales/balcao/windows/uPDVTela.h"
#include "sales/documento/windows/uComerciosPreco.h"
#include "sales/windows/janelasVendas.h"
#include "schema/funcaoCriarIndices.h"
#include "schema/tabelas/funcaoVerificarTabelas.h"
#include "medidorBloqueio.h"
#include "servidorBench.h"
#include "bancoDoPrograma.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <cstdio>

namespace {
constexpr int kItens = 10000;
constexpr int kVendas = 1000;
constexpr int kVendasDialogo = 200;
constexpr int kLinhasPorVenda = 5;
constexpr int kEsperaPrimeiraLeitura = 1000; // ms from the screen shown to the first scan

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
    return executar(q, QStringLiteral(
                           "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 10000) DO BEGIN "
                           "INSERT INTO \"itens\" (\"id\", \"empresaid\", \"tipo\", \"barras\", \"nome\", \"unidade\", "
                           "\"status\", \"controlarestoque\", \"comissao\") VALUES (LPAD(CAST(:i AS VARCHAR(12)), 32, '0'), "
                           "'E1', 0, '789' || LPAD(CAST(:i AS VARCHAR(12)), 9, '0') || '3', 'PRODUTO ' || CAST(:i AS VARCHAR(12)), "
                           "'UNID', 1, 1, 0); "
                           "INSERT INTO \"itensprecos\" (\"id\", \"itemid\", \"nome\", \"compra\", \"venda\", \"status\") "
                           "VALUES ('p' || LPAD(CAST(:i AS VARCHAR(12)), 31, '0'), LPAD(CAST(:i AS VARCHAR(12)), 32, '0'), "
                           "'UNIDADE', 2, 7.35, 1); "
                           "i = i + 1; END END")) &&
           executar(q, QStringLiteral("INSERT INTO \"imoveis\" (\"id\", \"empresaid\", \"nome\", \"status\") "
                                      "VALUES ('M1', 'E1', 'LOJA', 1)")) &&
           executar(q, QStringLiteral("INSERT INTO \"caixas\" (\"id\", \"empresaid\", \"tipo\", \"nome\", \"status\") "
                                      "VALUES ('C1', 'E1', '1', 'CAIXA 1', 0)"));
}

// The line dialog's self-confirmation: from its timer's firing to the dialog accepted.
class MedidorConfirmacao : public QObject
{
public:
    MedidorConfirmacao()
    {
        TformComerciosPreco* dialogo = formComerciosPreco();
        dialogo->TimerBarras->installEventFilter(this);
        connect(dialogo, &QDialog::accepted, this, [this] {
            if (!m_relogio.isValid()) return;
            const double ms = m_relogio.nsecsElapsed() / 1e6;
            m_pior = std::max(m_pior, ms);
            m_soma += ms;
            ++m_vezes;
            m_relogio.invalidate();
        });
    }
    double pior() const { return m_pior; }
    double media() const { return m_vezes ? m_soma / m_vezes : 0; }

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override
    {
        if (e->type() == QEvent::Timer) m_relogio.start();
        return QObject::eventFilter(alvo, e);
    }

private:
    QElapsedTimer m_relogio;
    double m_pior = 0;
    double m_soma = 0;
    int m_vezes = 0;
};

// Enter on the code box: the time to the line in the grid.
double lerCodigo(TformPDVTela* tela, const QString& codigo, benchmark::State& estado)
{
    const int antes = tela->GridItens->modelo()->linhas();
    tela->edPesquisa->setText(codigo);
    QElapsedTimer t;
    t.start();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(tela->edPesquisa, &enter);
    const double ms = t.nsecsElapsed() / 1e6;
    if (tela->GridItens->modelo()->linhas() != antes + 1) {
        std::fprintf(stderr, "linha não incluída: %s %s\n", qPrintable(codigo), qPrintable(tela->edPesquisa->text()));
        estado.SkipWithError("linha não incluída");
    }
    return ms;
}

void venderPDV(benchmark::State& estado, bool comDialogo)
{
    if (comDialogo) registrarDialogoLinha();
    MedidorBloqueio bloqueio;
    double piorBloqueio = 0;
    double somaBloqueio = 0;
    double primeiroBloqueio = -1;
    TformPDVTela* tela = janelaPDV();
    tela->comercioid.clear();
    tela->show();
    // The first scan comes a moment after the screen opened, which it readies itself in.
    bloqueio.iniciar();
    esperarMs(kEsperaPrimeiraLeitura);
    const double bloqueioPreparo = bloqueio.parar();
    const std::unique_ptr<MedidorConfirmacao> confirmacao(comDialogo ? new MedidorConfirmacao : nullptr);
    tela->CheckformComerciosFormularioAutoClose->setChecked(true);
    double piorLeitura = 0;
    double somaLeitura = 0;
    int leituras = 0;
    int vendas = 0;
    int i = 0;
    QElapsedTimer total;
    total.start();
    for (auto _ : estado) {
        QElapsedTimer t;
        t.start();
        for (int l = 0; l < kLinhasPorVenda; ++l, ++i) {
            const int item = (i * 7919) % kItens;
            bloqueio.iniciar();
            const double ms = lerCodigo(tela, QStringLiteral("789%1").arg(item, 9, 10, QChar('0')) + QLatin1Char('3'), estado);
            // What the scan left for the loop (the screen's repaint with the new line and the
            // new subtotal) is its own hold, as in the program, not the next scan's dialog's.
            if (comDialogo) esvaziarLaco();
            const double retida = bloqueio.pararNoFim();
            if (primeiroBloqueio < 0) primeiroBloqueio = retida;
            piorBloqueio = std::max(piorBloqueio, retida);
            somaBloqueio += retida;
            piorLeitura = std::max(piorLeitura, ms);
            somaLeitura += ms;
            ++leituras;
        }
        // Cash: notes rounded up to the next ten, the change handed back, as the payment
        // dialog writes them.
        tela->calcularTotais();
        PagamentoComercio p;
        p.comercioid = tela->comercioid;
        p.operacao = 1;
        p.categoria = QStringLiteral("VENDAS DINHEIRO");
        p.formadepagamento = QString::fromLatin1(kFormaDinheiro);
        p.caixaid = QStringLiteral("C1");
        p.descricao = descricaoPagamento(p.formadepagamento, p.comercioid, QStringLiteral("BANCADA"));
        p.valor = tela->total - tela->totallancado;
        p.notas = std::ceil(p.valor / 10.0) * 10.0;
        QString erro;
        if (!gravarPagamento(p, &erro)) {
            std::fprintf(stderr, "pagamento recusado: %s\n", qPrintable(erro));
            estado.SkipWithError("pagamento recusado");
            break;
        }
        tela->calcularTotais();
        if (finalizarComercio(tela->comercioid) != ResultadoComercio::Concluido) {
            std::fprintf(stderr, "venda %d não finalizada: total %.2f, pago %.2f, linhas %d\n", vendas, tela->total,
                         tela->totallancado, tela->GridItens->modelo()->linhas());
            estado.SkipWithError("venda não finalizada");
            break;
        }
        tela->comercioid.clear();
        tela->pdvCaixaLivre();
        estado.SetIterationTime(t.nsecsElapsed() / 1e9);
        ++vendas;
    }
    const double segundos = total.nsecsElapsed() / 1e9;
    estado.counters["vendas_por_segundo"] = segundos > 0 ? vendas / segundos : 0;
    estado.counters["ms_pior_leitura"] = piorLeitura;
    estado.counters["ms_leitura_media"] = leituras ? somaLeitura / leituras : 0;
    if (comDialogo) {
        estado.counters["ms_pior_bloqueio"] = piorBloqueio;
        estado.counters["ms_bloqueio_medio"] = leituras ? somaBloqueio / leituras : 0;
        estado.counters["ms_bloqueio_primeira"] = std::max(primeiroBloqueio, 0.0);
        estado.counters["ms_pior_bloqueio_preparo"] = bloqueioPreparo;
        estado.counters["ms_pior_confirmacao"] = confirmacao->pior();
        estado.counters["ms_confirmacao_media"] = confirmacao->media();
    }
    tela->reject();
    QCoreApplication::processEvents();
    if (comDialogo) {
        ganchosVendas().abrirDialogoLinha.limpar();
        ganchosVendas().prepararDialogoLinha.limpar();
    }
}

void BM_VendaPDV(benchmark::State& estado) { venderPDV(estado, false); }
void BM_VendaPDVDialogo(benchmark::State& estado) { venderPDV(estado, true); }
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
    SessaoGlobal.usuarioNome = QStringLiteral("DONO");
    SessaoGlobal.empresaId = QStringLiteral("E1");
    SessaoGlobal.empresaNome = QStringLiteral("LOJA");
    SessaoGlobal.imovelId = QStringLiteral("M1");
    SessaoGlobal.caixaId = QStringLiteral("C1");
    QElapsedTimer t;
    t.start();
    if (!povoar(servidor.db())) return 1;
    std::fprintf(stderr, "%d itens gravados em %.1f s\n", kItens, t.elapsed() / 1e3);
    const int vendas = qEnvironmentVariableIntValue("QV_BENCH_VENDAS");
    benchmark::RegisterBenchmark("VendaPDV/5_linhas_dinheiro", BM_VendaPDV)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(vendas > 0 ? vendas : kVendas);
    benchmark::RegisterBenchmark("VendaPDV/5_linhas_dinheiro_dialogo", BM_VendaPDVDialogo)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(vendas > 0 ? std::min(vendas, kVendasDialogo) : kVendasDialogo);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    servidor.encerrar();
    return 0;
}
