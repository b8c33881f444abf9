// The cancellation of a sale's invoice killed at every point, from whichever window: the sale
// window (the sale cancelled once the authority confirmed) and the invoices' explorer (the sale
// kept and marked for a new document). Each run is a child process that dies right after its
// nth file event (the command in place, the answer read, each consultation ...) up to the sale's
// own part; the next start settles what it left by the invoice's situation at the authority.
// A sale never keeps a document the authority cancelled without knowing it.
#include "core/data/conexao/uBanco.h"
#include "core/data/funcaoCarimbo.h"
#include "core/session/uVariaveisGlobais.h"
#include "fiscal/documento/numeracaoFiscal.h"
#include "fiscal/documento/pendenciasFiscais.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "fiscal/emissor/consultaNFe.h"
#include "fiscal/emissor/filaEmissor.h"
#include "fiscal/eventos/cancelamentoNFe.h"
#include "fiscal/notasDeTeste.h"
#include "platform/pastaPrograma.h"
#include "sales/documento/funcaoComercioStatus.h"
#include "schema/funcaoNumeracaoFiscal.h"
#include "support/bancoTeste.h"
#include "support/esperarAte.h"
#include "support/fixtures.h"
#include "support/mensagensRoteirizadas.h"
#include "support/morteContada.h"
#include "support/peers/peerEmissor.h"
#include "support/tabelasDeTeste.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlQuery>

#include <cstdio>

namespace {
// The sale side's steps as the program wires them, without the window: the cancellation run
// to its outcome, the situation asked of the authority, the unlinking for a new document.
void ligarCancelamentoSemJanela()
{
    // Blocks until the cancellation has an outcome, as the caller expects a situation in return.
    // aoConfirmar runs inside the concluido signal, so the sale's own part is done before this
    // hook returns. The capture by reference holds because c lives no longer than this call.
    ganchosVendas().cancelarNotaFiscal = [](const QString&, const QString& chave, const std::function<void()>& aoConfirmar) {
        CancelamentoNFe c;
        c.definirIntervaloMs(20);
        QObject::connect(&c, &CancelamentoNFe::concluido, [&](ResultadoCancelamento r, const QString&) {
            if (r == ResultadoCancelamento::Confirmado && aoConfirmar) aoConfirmar();
        });
        // When enviar declines, the invoice is reported as still authorised.
        if (!c.enviar(chave, QStringLiteral("CLIENTE DESISTIU DA COMPRA"))) return SituacaoNotaVenda::Autorizada;
        // Both conditions matter: an outcome may be known while a consultation is still running,
        // and c must not be destroyed in the middle of one.
        esperarAte([&] { return c.resultado() != ResultadoCancelamento::Pendente && !c.consultando(); });
        if (c.resultado() == ResultadoCancelamento::Confirmado) return SituacaoNotaVenda::Cancelada;
        // An outcome that is neither confirmed nor refused, one still pending included, is
        // reported as uncertain instead of being taken for a refusal.
        return c.resultado() == ResultadoCancelamento::Recusado ? SituacaoNotaVenda::Autorizada : SituacaoNotaVenda::Incerta;
    };
    // Without consultar the authority is not asked and the invoice counts as authorised. Otherwise
    // the lack of an answer is tested first, since cStat says nothing then, and a status that is
    // neither cancelled nor authorised stays uncertain.
    ganchosVendas().situacaoNotaFiscal = [](const QString& chave, bool consultar) {
        if (!consultar) return SituacaoNotaVenda::Autorizada;
        const SituacaoNFe s = consultarSituacaoNFe(chave, 20000);
        return !s.respondida ? SituacaoNotaVenda::Incerta
               : cStatCancelada(s.cStat) ? SituacaoNotaVenda::Cancelada
               : s.autorizada() ? SituacaoNotaVenda::Autorizada
                                : SituacaoNotaVenda::Incerta;
    };
    // The name inside the lambda is the free function, not the hook being assigned.
    ganchosVendas().desvincularNotaCancelada = [](QSqlDatabase& db, const QString& id, int modelo, QString* erro) {
        return desvincularNotaCancelada(db, id, modelo, erro);
    };
}

// Called by the fixture and by the child, as each process has its own session globals. E1 is also
// the empresaid of the sales inserted below.
void donoDaConta()
{
    SessaoGlobal.firebaseLocalUID = "dono";
    SessaoGlobal.usuarioId = "dono";
    SessaoGlobal.empresaId = "E1";
}
}

// The child's side of the test, found by name through a gtest filter. It takes its database,
// folder, sale, key and destination from the environment, and skips itself in an ordinary run,
// where the database variable is not set.
TEST(CancelamentoInterrompidoFilho, Filho)
{
    const QString arquivo = qEnvironmentVariable("QV_CANCELAMENTO_BANCO");
    if (arquivo.isEmpty()) GTEST_SKIP() << "run by MortoEmCadaEventoAVendaSabe";
    definirPastaPrograma(qEnvironmentVariable("QV_CANCELAMENTO_PASTA"));
    MensagensRoteirizadas msgs;
    msgs.tolerarTudo();
    donoDaConta();
    formBanco().configurar(parametrosServidorTeste(arquivo));
    QString erro;
    ASSERT_TRUE(formBanco().conectar(&erro)) << erro.toStdString();
    // The same limit the fixture sets, repeated because this process has a FilaEmissor of its own.
    FilaEmissor::daPasta(pastasEmissor().emissor).definirPrazoTomadaMs(20000);
    ligarCancelamentoSemJanela();
    const auto destino = DestinoNotaCancelada(qEnvironmentVariableIntValue("QV_CANCELAMENTO_DESTINO"));
    bool seguiu = false;
    // Armed after the connection and the hooks are ready, so that the numbered events belong to
    // the cancellation and not to the preparation.
    armarMorteContada();
    cancelarNotaFiscalDaVenda(qEnvironmentVariable("QV_CANCELAMENTO_VENDA"), qEnvironmentVariable("QV_CANCELAMENTO_CHAVE"),
                              destino, false, &seguiu, &erro);
    // Reached when the process was not killed. The parent looks for "FIM 1", which also needs
    // seguiu to be true.
    std::fprintf(stdout, "FIM %d\n", int(seguiu));
    std::fflush(stdout);
}

class CancelamentoInterrompido : public BancoServidorFixture
{
protected:
    void SetUp() override
    {
        BancoServidorFixture::SetUp();
        criarTabelasTeste(banco(), {"comercios", "comerciositens", "estoques", "itens", "itensprecos", "lancamentos",
                                    "permissoes", "imoveis", "categorias"});
        verificarNumeracaoFiscal(banco());
        donoDaConta();
        p = pastasEmissor();
        QDir().mkpath(p.logs());
        FilaEmissor::daPasta(p.emissor).definirPrazoTomadaMs(20000);
        QString erro;
        ASSERT_TRUE(peer.iniciar(p.emissor, &erro)) << erro.toStdString();
        ligarCancelamentoSemJanela();
    }
    // The hooks are global and would stay wired for later tests if they were not cleared here.
    void TearDown() override
    {
        peer.parar();
        ganchosVendas().limpar();
        BancoServidorFixture::TearDown();
    }
    // First column of the first row; an invalid QVariant when the query fails or finds nothing.
    QVariant valor(const QString& sql, const QVariantList& valores)
    {
        QSqlQuery q(banco());
        q.prepare(sql);
        for (const QVariant& v : valores) q.addBindValue(v);
        return q.exec() && q.next() ? q.value(0) : QVariant();
    }
    PastasEmissor p;
    PeerEmissor peer;
};

// For each window, one run to the end counts the file events, then one run per event dies right
// after it. With 5 events that makes 6 runs, each with its own sale and invoice.
TEST_F(CancelamentoInterrompido, MortoEmCadaEventoAVendaSabe)
{
    const struct
    {
        const char* janela;
        DestinoNotaCancelada destino;
    } janelas[] = {{"venda", DestinoNotaCancelada::CancelarVenda}, {"explorador de notas", DestinoNotaCancelada::NovaNota}};
    // Shared by both windows, so sale ids and invoice numbers don't repeat: the first run uses
    // venda001 and number 1.
    int n = 0;
    for (const auto& j : janelas) {
        // The run killed after its evento-th file event (0: never); what its next start leaves.
        const auto rodar = [&](int evento, int* eventos) {
            ++n;
            const QString venda = QStringLiteral("venda%1").arg(n, 3, 10, QChar('0'));
            // A document of its own for each run: the authority cancels a key once.
            const QString chave = montarChaveNFe({.cUF = "35", .emissao = QDateTime(QDate(2026, 12, 17), QTime(10, 0)),
                                                  .cnpj = "12345678000195", .modelo = 55, .numero = n,
                                                  .codigo = sortearCodigoNumericoNFe(n)});
            // A filled cStat makes the file carry its protocol, so the run starts from an invoice
            // already authorised.
            gravarNotaDeTeste(p.logs(), {.chave = chave, .cStat = "100", .xMotivo = "Autorizado o uso da NF-e"});
            QString erro;
            // EXPECT and not ASSERT, because this lambda returns a value and ASSERT can only leave
            // a void function.
            EXPECT_FALSE(inserirLinha(banco(), "comercios",
                                      {{"id", venda}, {"empresaid", "E1"}, {"imovelid", "M1"}, {"tipo", 0}, {"status", 1},
                                       {"chavenfe", chave}, {"total", 10}},
                                      &erro)
                             .isEmpty())
                << erro.toStdString();
            QProcess filho;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // The child works on the same database file, so what it leaves behind is what the
            // parent settles and checks.
            env.insert("QV_CANCELAMENTO_BANCO", arquivoBanco);
            env.insert("QV_CANCELAMENTO_PASTA", pastaPrograma());
            env.insert("QV_CANCELAMENTO_VENDA", venda);
            env.insert("QV_CANCELAMENTO_CHAVE", chave);
            env.insert("QV_CANCELAMENTO_DESTINO", QString::number(int(j.destino)));
            prepararMorteContada(env, evento);
            filho.setProcessEnvironment(env);
            // Starts this same test program again, limited to the child's test.
            filho.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=CancelamentoInterrompidoFilho.Filho"});
            EXPECT_TRUE(filho.waitForStarted());
            EXPECT_TRUE(filho.waitForFinished(kGuardaEsperaMs));
            const QByteArray saida = filho.readAllStandardOutput();
            if (eventos) *eventos = eventosContados(filho.readAllStandardError());
            // The next start: the marks settled by each invoice's situation.
            concluirCancelamentosComNota();
            // The authority's own answer picks the expectations below, since a kill may fall
            // before or after the cancellation took effect there.
            const SituacaoNFe s = consultarSituacaoNFe(chave, 20000);
            EXPECT_TRUE(s.respondida) << s.erro.toStdString();
            const bool cancelada = cStatCancelada(s.cStat);
            const QVariantMap v = linhaSQL(banco(), "comercios", venda);
            // Whatever the situation, no mark may be left once the next start has settled it.
            EXPECT_EQ(valor("SELECT COUNT(*) FROM \"fiscalcancelamentos\" WHERE \"comercioid\" = ?", {venda}).toInt(), 0);
            if (!cancelada) {
                // Not cancelled: the sale must be as it was inserted, with its key and no new
                // document pending.
                EXPECT_EQ(v.value("status").toInt(), 1);
                EXPECT_EQ(v.value("chavenfe").toString().trimmed(), chave);
                EXPECT_EQ(modeloNotaPendente(banco(), venda), 0);
            } else if (j.destino == DestinoNotaCancelada::CancelarVenda) {
                EXPECT_EQ(v.value("status").toInt(), -1);
            } else {
                // Cancelled from the explorer: the sale stays active, loses its key and waits for
                // a new document of model 55, the model of the cancelled one.
                EXPECT_EQ(v.value("status").toInt(), 1);
                EXPECT_TRUE(v.value("chavenfe").toString().trimmed().isEmpty());
                EXPECT_EQ(modeloNotaPendente(banco(), venda), 55);
            }
            // First, whether the child reached its end with seguiu true; second, whether the
            // authority shows the invoice as cancelled.
            return std::pair{saida.contains("FIM 1"), cancelada};
        };
        SCOPED_TRACE(j.janela);
        int eventos = 0;
        const auto [seguiu, cancelada] = rodar(0, &eventos);
        ASSERT_TRUE(seguiu);
        ASSERT_TRUE(cancelada);
        // Too few events would leave the loop below almost nothing to interrupt, and the test
        // would pass without proving much.
        ASSERT_GE(eventos, 3);
        int canceladas = 0;
        // Includes the last event, where the child dies with all its counted file work done.
        for (int evento = 1; evento <= eventos; ++evento) {
            SCOPED_TRACE("morto após o evento " + std::to_string(evento) + " de " + std::to_string(eventos));
            canceladas += rodar(evento, nullptr).second;
        }
        // Reported and not asserted: how many runs end cancelled depends on where each kill falls.
        std::fprintf(stderr, "cancelamento pela janela %s: morto após cada um dos %d eventos, %d com a nota cancelada\n",
                     j.janela, eventos, canceladas);
    }
}
