// Two stations working one register at the same time, each thread with its own connection
// (its own attachment and transactions), meeting at a barrier so that their operations overlap.
#include "finance/caixasDeTeste.h"
#include "core/data/conexao/arquivoBanco.h"
#include "finance/caixas/funcaoCaixas.h"
#include "finance/caixas/funcaoCaixasFechamento.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/lancamentos/funcaoLancamentosCaixa.h"
#include "finance/lancamentos/funcaoLancamentosGerar.h"
#include "finance/caixas/funcaoCaixasTrava.h"
#include "finance/fiados/funcaoFiados.h"
#include "finance/lancamentos/funcaoLancamentosQuitacao.h"
#include "finance/lancamentos/funcaoQuitarVarios.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/funcaoCarimbo.h"
#include "core/access/uLoginFuncionarioLogica.h"
#include "core/text/codigos/funcaoUUID.h"
#include "platform/firebird/servidorFirebird.h"
#include "support/tabelasDeTeste.h"
#include "support/duasEstacoes.h"
#include "support/portaLivre.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <thread>

namespace {
class CaixasConcorrencia : public CaixasFixture
{
protected:
    void SetUp() override
    {
        CaixasFixture::SetUp();
        administrador();
        caixa("GERAL", kStatusCaixaAberto);
        caixa("C1", kStatusCaixaFechado, "GERAL");
        ASSERT_EQ(operar("C1", true, 0), FalhaOperacaoCaixa::Nenhuma);
    }
    void TearDown() override
    {
        definirDesvioRelogioEstacao(0);
        CaixasFixture::TearDown();
    }
    static FalhaOperacaoCaixa operar(const QString& caixa, bool abrir, double valor, QString* erro = nullptr)
    {
        PedidoOperacaoCaixa p;
        p.caixaId = caixa;
        p.valorInformado = valor;
        p.abrir = abrir;
        return abrirFecharCaixa(p, nullptr, erro);
    }
    // A cash sale booked now on the register.
    static bool vender(const QString& caixa, double valor, QString* erro = nullptr)
    {
        const QVariantMap e{{"id", novoId()},
                            {"empresaid", "E1"},
                            {"operacao", kOperacaoCredito},
                            {"categoria", "VENDAS DINHEIRO"},
                            {"emissao", QDateTime::currentDateTime()},
                            {"valor", valor},
                            {"formadepagamento", "DINHEIRO"},
                            {"descricao", "Venda"},
                            {"caixaid", caixa},
                            {"funcionarioid", "U1"},
                            {"status", kStatusLancamentoAtivo}};
        return gravarLancamentos({e}, erro, EmissaoLancamento::Agora);
    }
    // The register's openings and closings in the order they were written.
    QStringList operacoes(const QString& caixa)
    {
        QSqlQuery q(banco());
        q.prepare("SELECT \"categoria\" FROM \"lancamentos\" WHERE \"caixaid\" = ? AND \"operacao\" = 3 "
                  "ORDER BY \"emissao\"");
        q.addBindValue(caixa);
        q.exec();
        QStringList r;
        while (q.next()) r << q.value(0).toString();
        return r;
    }
    double soma(const QString& where, const QVariantList& valores = {})
    {
        return valor("SELECT COALESCE(SUM(\"valor\"), 0) FROM \"lancamentos\" WHERE " + where, valores).toDouble();
    }
};
}

// Both stations confirm the closing of one register at once, a hundred times: one closing
// each time, the other refused; never a second closing, nor the second turned into an opening.
TEST_F(CaixasConcorrencia, DoisFechamentosSimultaneosGravamUmSo)
{
    constexpr int kRodadas = 100;
    std::barrier encontro(2);
    std::atomic<int> fechou{0}, recusou{0}, outraFalha{0}, avisada{0};
    auto estacao = [&](bool reabre) {
        for (int i = 0; i < kRodadas; ++i) {
            // A cash sale in each period, so each closing has cash to move.
            if (reabre && !vender("C1", 1)) ++outraFalha;
            encontro.arrive_and_wait();
            QString erro;
            switch (operar("C1", false, 10, &erro)) {
            case FalhaOperacaoCaixa::Nenhuma: ++fechou; break;
            case FalhaOperacaoCaixa::Inconsistente:
                ++recusou;
                // The loser is told what happened.
                if (erro == "O caixa CAIXA C1 acabou de ser fechado por outra estação: nada foi gravado por esta.") ++avisada;
                break;
            case FalhaOperacaoCaixa::Banco: ++outraFalha; break;
            }
            encontro.arrive_and_wait();
            // One of them opens it again for the next round.
            if (reabre && operar("C1", true, 10) != FalhaOperacaoCaixa::Nenhuma) ++outraFalha;
        }
    };
    std::thread a([&] { estacao(true); });
    std::thread b([&] { estacao(false); });
    a.join();
    b.join();
    EXPECT_EQ(fechou, kRodadas);
    EXPECT_EQ(recusou, kRodadas);
    EXPECT_EQ(avisada, kRodadas);
    EXPECT_EQ(outraFalha, 0);
    const QStringList ops = operacoes("C1");
    ASSERT_EQ(ops.size(), 2 * kRodadas + 1);
    for (int i = 0; i < ops.size(); ++i)
        ASSERT_EQ(ops[i], QString::fromLatin1(i % 2 == 0 ? kCategoriaAberturaCaixa : kCategoriaFechamentoCaixa)) << i;
    // Each closing moves its period's cash once: the sale of 1 plus what the register was opened
    // with (0 the first time, 10 after).
    EXPECT_DOUBLE_EQ(soma("\"caixaid\" = 'GERAL' AND \"operacao\" = 0"), 1.0 + 11.0 * (kRodadas - 1));
    EXPECT_EQ(contar("\"caixaid\" = 'GERAL' AND \"operacao\" = 0"), kRodadas);
    EXPECT_EQ(statusCaixa("C1"), kStatusCaixaAberto);
}

// A window that showed an open register confirms its closing after another station closed it:
// refused, and the register is not opened with the counted cash.
TEST_F(CaixasConcorrencia, ConfirmarDeNovoNaoAbreOCaixaFechado)
{
    ASSERT_EQ(operar("C1", false, 0), FalhaOperacaoCaixa::Nenhuma);
    QString erro;
    EXPECT_EQ(operar("C1", false, 55, &erro), FalhaOperacaoCaixa::Inconsistente);
    EXPECT_EQ(erro, "O caixa CAIXA C1 acabou de ser fechado por outra estação: nada foi gravado por esta.");
    EXPECT_EQ(statusCaixa("C1"), kStatusCaixaFechado);
    EXPECT_EQ(contar("\"valor\" = 55"), 0);
    // And the other way round.
    ASSERT_EQ(operar("C1", true, 0), FalhaOperacaoCaixa::Nenhuma);
    EXPECT_EQ(operar("C1", true, 55, &erro), FalhaOperacaoCaixa::Inconsistente);
    EXPECT_EQ(erro, "O caixa CAIXA C1 acabou de ser aberto por outra estação: nada foi gravado por esta.");
    EXPECT_EQ(statusCaixa("C1"), kStatusCaixaAberto);
}

// One station sells without pause while the other closes and opens the register again fifty
// times: every cent sold reaches the general register through exactly one closing, and no
// sale lands between a closing and the next opening.
TEST_F(CaixasConcorrencia, VendasDuranteFechamentosCaemTodasNumPeriodo)
{
    std::atomic<bool> parar{false};
    std::atomic<int> vendas{0};
    std::atomic<qint64> centavos{0};
    std::atomic<int> falhasFechamento{0};
    std::thread balcao([&] {
        int n = 0;
        while (!parar) {
            const qint64 c = 100 + (n++ % 37) * 7; // 1,00 .. 3,52
            if (vender("C1", c / 100.0)) {
                ++vendas;
                centavos += c;
            }
        }
    });
    std::thread gerente([&] {
        for (int i = 0; i < 50; ++i) {
            // Each cycle waits for a sale of its own, so the two really overlap.
            const int antes = vendas;
            while (vendas == antes) std::this_thread::yield();
            if (operar("C1", false, 0) != FalhaOperacaoCaixa::Nenhuma) ++falhasFechamento;
            if (operar("C1", true, 0) != FalhaOperacaoCaixa::Nenhuma) ++falhasFechamento;
        }
        parar = true;
    });
    gerente.join();
    balcao.join();
    ASSERT_EQ(operar("C1", false, 0), FalhaOperacaoCaixa::Nenhuma);
    EXPECT_EQ(falhasFechamento, 0);
    EXPECT_GE(vendas, 50);
    EXPECT_EQ(qRound64(soma("\"caixaid\" = 'GERAL' AND \"operacao\" = 0") * 100), centavos.load());
    EXPECT_EQ(qRound64(soma("\"caixaid\" = 'C1' AND \"operacao\" = 1") * 100), centavos.load());
    // Every sale comes after an opening and before the closing that follows it.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"lancamentos\" v WHERE v.\"caixaid\" = 'C1' AND v.\"operacao\" = 1 AND "
                    "(SELECT FIRST 1 o.\"categoria\" FROM \"lancamentos\" o WHERE o.\"caixaid\" = 'C1' AND "
                    "o.\"operacao\" = 3 AND o.\"emissao\" < v.\"emissao\" ORDER BY o.\"emissao\" DESC) <> ?",
                    {kCategoriaAberturaCaixa})
                  .toInt(),
              0);
}

// A sale to a register that is closed is refused inside the write, with the register's name.
TEST_F(CaixasConcorrencia, VendaNumCaixaFechadoRecusada)
{
    ASSERT_EQ(operar("C1", false, 0), FalhaOperacaoCaixa::Nenhuma);
    QString erro;
    EXPECT_FALSE(vender("C1", 5, &erro));
    EXPECT_TRUE(erro.contains("CAIXA C1")) << erro.toStdString();
    EXPECT_EQ(contar("\"operacao\" = 1"), 0);
}

// A station whose clock is 30 s behind the server: its sale still belongs to the period open
// when it commits and the closing moves it. Its login is warned only beyond a minute.
TEST_F(CaixasConcorrencia, RelogioDaEstacaoAtrasadoNaoTiraAVendaDoPeriodo)
{
    definirDesvioRelogioEstacao(-30000);
    formBanco().configurar(formBanco().parametros()); // the station connects with its clock
    const std::optional<qint64> desvio = diferencaRelogioServidorMs();
    ASSERT_TRUE(desvio.has_value());
    EXPECT_NEAR(static_cast<double>(*desvio), 30000.0, 5000.0);
    EXPECT_TRUE(mensagemRelogioDivergente(*desvio).isEmpty());
    EXPECT_TRUE(mensagemRelogioDivergente(61500).contains("61 segundos atrasado"));
    EXPECT_TRUE(mensagemRelogioDivergente(-90000).contains("90 segundos adiantado"));
    EXPECT_NEAR(static_cast<double>(QDateTime::currentDateTime().msecsTo(agoraDoBanco())), 0.0, 5000.0);

    ASSERT_TRUE(vender("C1", 12.5));
    const QDateTime emissao = valor("SELECT \"emissao\" FROM \"lancamentos\" WHERE \"operacao\" = 1").toDateTime();
    EXPECT_LE(std::abs(emissao.msecsTo(QDateTime::currentDateTime())), 5000);
    ASSERT_EQ(operar("C1", false, 0), FalhaOperacaoCaixa::Nenhuma);
    EXPECT_DOUBLE_EQ(soma("\"caixaid\" = 'GERAL' AND \"operacao\" = 0"), 12.5);
    const QDateTime fechamento =
        valor("SELECT MAX(\"emissao\") FROM \"lancamentos\" WHERE \"operacao\" = 3").toDateTime();
    EXPECT_LE(std::abs(fechamento.msecsTo(QDateTime::currentDateTime())), 5000);
}

// A series of cash instalments made now from a station whose clock is 30 s behind the server,
// the emission box left alone or set to today (the station's time in it): it belongs to the
// period open when it commits and the closing moves it, each instalment on its own due date. A
// series with another day typed keeps that time.
TEST_F(CaixasConcorrencia, SerieFeitaAgoraComRelogioAtrasadoCaiNoFechamento)
{
    definirDesvioRelogioEstacao(-30000);
    formBanco().configurar(formBanco().parametros());
    SerieParcelas s;
    s.empresaid = "E1";
    s.operacao = kOperacaoCredito;
    s.caixaid = "C1";
    s.funcionarioid = "U1";
    s.categoria = "MENSALIDADE";
    s.formadepagamento = "DINHEIRO";
    s.descricao = "Mensalidades";
    s.primeiroVencimento = QDate::currentDate();
    s.ciclo = CicloPagamento::Mensal;
    s.ultimaParcela = 3;
    s.total = 30;
    const struct Caso
    {
        const char* nome;
        bool tocada;
    } casos[] = {{"caixa de emissão intocada", false}, {"hoje digitado na caixa de emissão", true}};
    int fechados = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (fechados > 0) ASSERT_EQ(operar("C1", true, 0), FalhaOperacaoCaixa::Nenhuma);
        const QDateTime abertura = valor("SELECT MAX(\"emissao\") FROM \"lancamentos\" WHERE \"operacao\" IN (0, 3)").toDateTime();
        s.origemid = novoId();
        s.emissao = c.tocada ? agoraEstacao() : QDateTime();
        QString erro;
        ASSERT_TRUE(gerarParcelas(s, nullptr, &erro)) << erro.toStdString();
        QSqlQuery q(banco());
        q.prepare("SELECT \"emissao\", \"vencimento\" FROM \"lancamentos\" WHERE \"origemid\" = ? ORDER BY \"vencimento\"");
        q.addBindValue(s.origemid);
        ASSERT_TRUE(q.exec());
        for (int n = 1; n <= 3; ++n) {
            ASSERT_TRUE(q.next());
            EXPECT_GT(q.value(0).toDateTime(), abertura) << n;
            EXPECT_EQ(q.value(1).toDate(), vencimentoParcela(s.primeiroVencimento, CicloPagamento::Mensal, n)) << n;
        }
        ASSERT_EQ(operar("C1", false, 0), FalhaOperacaoCaixa::Nenhuma);
        EXPECT_DOUBLE_EQ(soma("\"caixaid\" = 'GERAL' AND \"operacao\" = 0"), 30.0 * ++fechados);
    }

    ASSERT_EQ(operar("C1", true, 0), FalhaOperacaoCaixa::Nenhuma);
    s.origemid = novoId();
    s.emissao = QDateTime(QDate(2025, 3, 1), QTime(9, 0));
    QString erro;
    ASSERT_TRUE(gerarParcelas(s, nullptr, &erro)) << erro.toStdString();
    EXPECT_EQ(contar("\"origemid\" = ? AND \"emissao\" = ?", {s.origemid, s.emissao}), 3);
}

// A station stopped in the middle of a payment holds the register's row: another station's cash
// payment on it is told in a few seconds that the register is busy (never the database's text),
// writes nothing, and goes through once the first station lets go.
TEST_F(CaixasConcorrencia, CaixaPresoNumPagamentoAvisaEmPoucosSegundos)
{
    std::atomic<bool> tomou{false}, soltar{false};
    std::thread parada([&] {
        QString erro;
        Transacao{}.executar(formBanco().Banco(), [&](QSqlDatabase& db, QString* motivo) {
            if (!travarCaixa(db, "C1", motivo)) return false;
            tomou = true;
            while (!soltar) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return true;
        }, &erro);
    });
    while (!tomou) std::this_thread::yield();
    QElapsedTimer espera;
    espera.start();
    QString erro;
    EXPECT_FALSE(vender("C1", 7, &erro));
    const qint64 ms = espera.elapsed();
    EXPECT_GE(ms, kEsperaLinhaOcupadaMs - 1500); // the server counts its wait in whole seconds
    EXPECT_LT(ms, kEsperaLinhaOcupadaMs + 20000); // a few seconds, with room for a loaded machine
    EXPECT_TRUE(erro.contains("O caixa CAIXA C1 está ocupado por outra estação")) << erro.toStdString();
    EXPECT_EQ(contar("\"valor\" = 7"), 0);
    soltar = true;
    parada.join();
    ASSERT_TRUE(vender("C1", 7, &erro)) << erro.toStdString();
    ASSERT_TRUE(vender("C1", 8, &erro)) << erro.toStdString();
    EXPECT_EQ(contar("\"valor\" = 7 OR \"valor\" = 8"), 2);
}

// Two stations making one closed register open at once: an opening on one, and on the other
// each path that makes it open (another opening, a repair of the status decided on an earlier
// read). A third station holds the register's row until both have come to it: the register
// ends with one opening, its status open, and a second opening is refused with the register's
// message.
TEST_F(CaixasConcorrencia, CaixaComUmaSoAberturaContraUmaSegundaEstacao)
{
    const struct
    {
        const char* caminho;
        std::function<bool(QString*)> escrever;
        bool recusaOutra; // the second opening is refused once the other went first
    } casos[] = {
        {"outra abertura", [](QString* erro) { return operar("C1", true, 5, erro) == FalhaOperacaoCaixa::Nenhuma; }, true},
        {"status reparado pelo que foi lido antes",
         [](QString*) { return caixaAlterarStatus("C1", kStatusCaixaAberto, kStatusCaixaFechado); }, false},
    };
    for (int volta = 0; volta < 3; ++volta)
    for (const auto& k : casos) {
        SCOPED_TRACE(std::string(k.caminho) + ", vez " + std::to_string(volta + 1));
        ASSERT_EQ(operar("C1", false, 0), FalhaOperacaoCaixa::Nenhuma);
        const int aberturasAntes = contar("\"caixaid\" = 'C1' AND \"categoria\" = ?", {kCategoriaAberturaCaixa});
        bool ra = false, rb = false;
        QString ea, eb;
        ASSERT_TRUE(duasEstacoesAoMesmoTempo(
            [](QSqlDatabase& db, QString* e) { return atualizarLinha(db, "caixas", "C1", {{"nome", "CAIXA C1"}}, e); },
            [&] { ra = operar("C1", true, 5, &ea) == FalhaOperacaoCaixa::Nenhuma; }, [&] { rb = k.escrever(&eb); }));
        EXPECT_EQ(contar("\"caixaid\" = 'C1' AND \"categoria\" = ?", {kCategoriaAberturaCaixa}), aberturasAntes + 1);
        EXPECT_EQ(statusCaixa("C1"), kStatusCaixaAberto);
        QString erro;
        const auto ultima = caixaUltimaOperacaoLancamento("C1", &erro);
        ASSERT_TRUE(ultima.has_value()) << erro.toStdString();
        EXPECT_TRUE(ultima->abertura());
        if (k.recusaOutra) {
            EXPECT_NE(ra, rb) << ea.toStdString() << " / " << eb.toStdString();
            EXPECT_EQ(ra ? eb : ea, "O caixa CAIXA C1 acabou de ser aberto por outra estação: nada foi gravado por esta.");
        } else {
            EXPECT_TRUE(ra) << ea.toStdString();
        }
    }
}

namespace {
// A customer's purchases on the tab, and the cash paid on them at the counter (quitarFiadosPessoa).
class FiadosConcorrencia : public CaixasConcorrencia
{
protected:
    void SetUp() override
    {
        CaixasConcorrencia::SetUp();
        SessaoGlobal.caixaId = "C1";
        executar("INSERT INTO \"pessoas\" (\"id\", \"nome\") VALUES ('P1', 'MARIA')");
        const QDateTime ontem = QDateTime::currentDateTime().addDays(-1);
        executar("INSERT INTO \"lancamentos\" (\"id\", \"empresaid\", \"operacao\", \"categoria\", \"emissao\", "
                 "\"vencimento\", \"valor\", \"formadepagamento\", \"caixaid\", \"pessoaid\", \"status\", \"funcionarioid\", "
                 "\"descricao\") VALUES ('F1', 'E1', ?, 'VENDAS RECEBIMENTO', ?, ?, 100000, 'PRAZO', 'GERAL', 'P1', 1, 'U1', 'FIADO')",
                 {kOperacaoReceber, ontem, ontem.date()});
    }
    void TearDown() override
    {
        SessaoGlobal.caixaId.clear();
        CaixasConcorrencia::TearDown();
    }
    // A refusal the user can read: the register's own message, never the database's English.
    static bool recusaLegivel(const QString& erro)
    {
        return erro.contains("CAIXA C1") && !erro.contains("deadlock") && !erro.contains("conflict");
    }
};
}

// A station whose clock is 30 s behind the server: the receipt belongs to the period open when
// it commits, and the closing moves it.
TEST_F(FiadosConcorrencia, RecebimentoComRelogioAtrasadoCaiNoFechamento)
{
    definirDesvioRelogioEstacao(-30000);
    formBanco().configurar(formBanco().parametros());
    QString erro;
    ASSERT_TRUE(quitarFiadosPessoa("P1", 2, {}, 10, {}, &erro)) << erro.toStdString();
    ASSERT_EQ(operar("C1", false, 0), FalhaOperacaoCaixa::Nenhuma);
    EXPECT_DOUBLE_EQ(soma("\"caixaid\" = 'GERAL' AND \"operacao\" = 0"), 10.0);
}

// Receipts beside sales on the same register, and during closings and openings: every receipt
// is stored (or, while the register is closed, refused with the register's message), and each
// stored one reaches the general register through exactly one closing.
TEST_F(FiadosConcorrencia, RecebimentosAoLadoDeVendasEFechamentos)
{
    std::atomic<int> recebidos{0}, vendidos{0};
    std::vector<std::string> ilegiveis;
    std::thread balcao([&] {
        for (int i = 0; i < 40; ++i) vendidos += vender("C1", 1) ? 1 : 0;
    });
    std::thread fiados([&] {
        for (int i = 0; i < 40; ++i) {
            QString erro;
            if (quitarFiadosPessoa("P1", 2, {}, 1, {}, &erro)) ++recebidos;
            else ilegiveis.push_back(erro.toStdString());
        }
    });
    balcao.join();
    fiados.join();
    EXPECT_EQ(recebidos, 40);
    EXPECT_EQ(vendidos, 40);
    EXPECT_TRUE(ilegiveis.empty()) << ilegiveis.front();

    std::atomic<bool> parar{false};
    std::atomic<qint64> centavosRecebidos{4000};
    std::vector<std::string> recusas;
    std::thread caixa([&] {
        int n = 0;
        while (!parar) {
            QString erro;
            if (quitarFiadosPessoa("P1", 2, {}, 1 + (n++ % 5), {}, &erro)) {
                centavosRecebidos += 100 * (1 + ((n - 1) % 5));
                ++recebidos;
            } else if (!recusaLegivel(erro)) {
                recusas.push_back(erro.toStdString());
            }
        }
    });
    std::thread gerente([&] {
        for (int i = 0; i < 10; ++i) {
            const int antes = recebidos;
            while (recebidos == antes) std::this_thread::yield();
            EXPECT_EQ(operar("C1", false, 0), FalhaOperacaoCaixa::Nenhuma);
            EXPECT_EQ(operar("C1", true, 0), FalhaOperacaoCaixa::Nenhuma);
        }
        parar = true;
    });
    gerente.join();
    caixa.join();
    EXPECT_TRUE(recusas.empty()) << recusas.front();
    ASSERT_EQ(operar("C1", false, 0), FalhaOperacaoCaixa::Nenhuma);
    const qint64 recebidoNoCaixa = qRound64(soma("\"caixaid\" = 'C1' AND \"operacao\" = 1 AND \"pessoaid\" = 'P1'") * 100);
    EXPECT_EQ(recebidoNoCaixa, centavosRecebidos.load());
    // Sales and receipts alike, every cent once through a closing.
    EXPECT_EQ(qRound64(soma("\"caixaid\" = 'GERAL' AND \"operacao\" = 0") * 100), recebidoNoCaixa + 4000);
}

// Two stations taking the whole of one customer's debt at the same instant, on the same
// register, through the settling windows: one is booked, the other is refused with what is
// open now, and the debt is settled once.
TEST_F(FiadosConcorrencia, DuasEstacoesQuitamADividaUmaVezSo)
{
    const auto porCliente = [](const QString& pessoa, QString* erro) {
        PedidoQuitarVarios p{pessoa, kQuitarReceber, 45, "DINHEIRO", "RECEBIMENTO A PRAZO", "", "C1"};
        return !quitarVarios(p, erro).isEmpty();
    };
    const auto daConta = [](const QString& pessoa, QString* erro) {
        return !gravarQuitacao("R" + pessoa, 45, "DINHEIRO", "C1", erro).isEmpty();
    };
    const struct
    {
        const char* nome;
        std::function<bool(const QString&, QString*)> primeira, segunda;
    } casos[] = {{"Contas a Receber por Cliente nas duas", porCliente, porCliente},
                 {"Quitação da conta e Contas a Receber por Cliente", daConta, porCliente}};
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString pessoa = QStringLiteral("Q%1").arg(++n);
        executar("INSERT INTO \"pessoas\" (\"id\", \"nome\") VALUES (?, 'JOÃO')", {pessoa});
        const QDateTime ontem = QDateTime::currentDateTime().addDays(-1);
        executar("INSERT INTO \"lancamentos\" (\"id\", \"empresaid\", \"operacao\", \"categoria\", \"emissao\", "
                 "\"vencimento\", \"valor\", \"formadepagamento\", \"caixaid\", \"pessoaid\", \"status\", "
                 "\"funcionarioid\", \"descricao\") VALUES (?, 'E1', ?, 'VENDAS RECEBIMENTO', ?, ?, 45, 'PRAZO', 'GERAL', ?, 1, "
                 "'U1', 'CAMISA')",
                 {"R" + pessoa, kOperacaoReceber, ontem, ontem.date(), pessoa});
        bool ra = false, rb = false;
        QString ea, eb;
        ASSERT_TRUE(duasEstacoesAoMesmoTempo(
            [](QSqlDatabase& db, QString* e) { return atualizarLinha(db, "caixas", "C1", {{"nome", "CAIXA C1"}}, e); },
            [&] { ra = c.primeira(pessoa, &ea); }, [&] { rb = c.segunda(pessoa, &eb); }));
        EXPECT_NE(ra, rb) << ea.toStdString() << " / " << eb.toStdString();
        EXPECT_DOUBLE_EQ(soma("\"quitacaoid\" = 'R" + pessoa + "' AND \"status\" = 1"), 45.0);
        const QString recusa = ra ? eb : ea;
        EXPECT_TRUE(recusa == "Pessoa sem saldo devedor!" || recusa == "Este lançamento foi dado baixa em seu valor total.")
            << recusa.toStdString();
    }
}

namespace {
// A database server of this test alone, stopped and started again under the counter.
class CaixaServidorProprio : public PastaTesteFixture
{
protected:
    void SetUp() override
    {
        PastaTesteFixture::SetUp();
        servidor.porta = portaLivre();
        servidor.pasta = caminho("servidor");
        servidor.senhaSysdba = senhaAdministradorBanco();
        servidor.pastasBancos = {pasta()};
        QString erro;
        ASSERT_TRUE(ServidorFirebird::iniciar(servidor, &erro)) << erro.toStdString();
        ParametrosBanco p;
        p.host = QStringLiteral("127.0.0.1");
        p.porta = servidor.porta;
        p.arquivo = pastaDoBanco() + "loja.fdb";
        p.senha = servidor.senhaSysdba;
        ASSERT_TRUE(criarBancoFirebirdVazio(p, &erro)) << erro.toStdString();
        formBanco().configurar(p);
        formBanco().definirArquivoNF(caminho("nfdados.db"));
        ASSERT_TRUE(formBanco().conectar(&erro)) << erro.toStdString();
        criarTabelasTeste(formBanco().Banco(), {"lancamentos", "caixas"});
        for (const IndiceSchema& i : indicesSchema())
            if (i.tabela == QLatin1String("lancamentos")) {
                QSqlQuery q(formBanco().Banco());
                ASSERT_TRUE(q.exec(comandoCriarIndice(i))) << q.lastError().text().toStdString();
            }
        SessaoGlobal.usuarioId = "U1";
        SessaoGlobal.empresaId = "E1";
        SessaoGlobal.firebaseLocalUID = "U1";
        QSqlQuery q(formBanco().Banco());
        ASSERT_TRUE(q.exec("INSERT INTO \"caixas\" (\"id\", \"empresaid\", \"tipo\", \"nome\", \"status\") "
                           "VALUES ('C1', 'E1', '1', 'CAIXA C1', 1)"));
        PedidoOperacaoCaixa abrir;
        abrir.caixaId = "C1";
        abrir.abrir = true;
        ASSERT_EQ(abrirFecharCaixa(abrir, nullptr, &erro), FalhaOperacaoCaixa::Nenhuma) << erro.toStdString();
    }
    void TearDown() override
    {
        formBanco().desconectar();
        ServidorFirebird::parar(servidor);
        aoParar();
        PastaTesteFixture::TearDown();
    }
    // Where the database file lies (ends with '/'), and what to undo once the server stopped.
    virtual QString pastaDoBanco() { return pasta(); }
    virtual void aoParar() {}
    static bool vender(int n, QString* erro)
    {
        const QVariantMap e{{"id", QStringLiteral("venda%1").arg(n)},
                            {"empresaid", "E1"},
                            {"operacao", kOperacaoCredito},
                            {"categoria", "VENDAS DINHEIRO"},
                            {"emissao", QDateTime::currentDateTime()},
                            {"valor", 2.5},
                            {"formadepagamento", "DINHEIRO"},
                            {"descricao", "Venda"},
                            {"caixaid", "C1"},
                            {"funcionarioid", "U1"},
                            {"status", kStatusLancamentoAtivo}};
        return gravarLancamentos({e}, erro, EmissaoLancamento::Agora);
    }
    ConfigServidorFirebird servidor;
};
}

// The server stops under a sales loop and starts again: while it is away the sale says the
// server cannot be reached (never that the register is gone), and the counter sells again
// soon after it is back, on the same program, with every sale made stored once.
TEST_F(CaixaServidorProprio, VendasVoltamQuandoOServidorVolta)
{
    int n = 0, vendidas = 0;
    QString erro;
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(vender(++n, &erro)) << erro.toStdString();
    vendidas = 5;
    for (int ciclo = 0; ciclo < 2; ++ciclo) {
        SCOPED_TRACE(ciclo);
        ASSERT_TRUE(ServidorFirebird::parar(servidor));
        // The port is let go once the stopped server has gone.
        QElapsedTimer desdeAParada;
        desdeAParada.start();
        while (ServidorFirebird::respondendo(servidor.porta) && desdeAParada.elapsed() < 10000) QThread::msleep(50);
        ASSERT_FALSE(ServidorFirebird::respondendo(servidor.porta));
        erro.clear();
        EXPECT_FALSE(vender(++n, &erro));
        EXPECT_EQ(erro, mensagemServidorInacessivel());
        EXPECT_FALSE(caixaPodeReceberLancamentos("C1", &erro));
        EXPECT_EQ(erro, mensagemServidorInacessivel());
        ASSERT_TRUE(ServidorFirebird::iniciar(servidor, &erro)) << erro.toStdString();
        QElapsedTimer desdeAVolta;
        desdeAVolta.start();
        bool voltou = false;
        while (!voltou && desdeAVolta.elapsed() < 30000) {
            voltou = vender(++n, &erro);
            if (!voltou) QThread::msleep(50);
        }
        ASSERT_TRUE(voltou) << erro.toStdString();
        ++vendidas;
        // Meant to be well under 5 s; the bound leaves room for a loaded machine.
        EXPECT_LT(desdeAVolta.elapsed(), 8000);
        for (int i = 0; i < 3; ++i, ++vendidas) ASSERT_TRUE(vender(++n, &erro)) << erro.toStdString();
    }
    QSqlQuery q(formBanco().Banco());
    ASSERT_TRUE(q.exec("SELECT COUNT(*), SUM(\"valor\") FROM \"lancamentos\" WHERE \"operacao\" = 1") && q.next());
    EXPECT_EQ(q.value(0).toInt(), vendidas);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 2.5 * vendidas);
}

namespace {
// The same register on a disk of its own, small and full at will: a file system of a few
// megabytes in memory, mounted in the test's folder (only root may mount one).
class CaixaDiscoPequeno : public CaixaServidorProprio
{
protected:
    void SetUp() override
    {
        if (geteuid() != 0) GTEST_SKIP() << "montar um disco pequeno pede o usuário root";
        CaixaServidorProprio::SetUp();
    }
    QString pastaDoBanco() override
    {
        disco = caminho("disco");
        QDir().mkpath(disco);
        EXPECT_EQ(montar("mount", {"-t", "tmpfs", "-o", "size=6m", "tmpfs", disco}), 0);
        montado = true;
        return disco + "/";
    }
    void aoParar() override
    {
        if (montado) montar("umount", {disco});
    }
    static int montar(const QString& programa, const QStringList& argumentos)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(programa, argumentos);
        return p.waitForFinished(-1) ? p.exitCode() : -1;
    }
    // Fills what is left of the disk with a file of its own.
    void encher()
    {
        QFile f(disco + "/enchimento");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray bloco(64 * 1024, 'x');
        while (f.write(bloco) == bloco.size() && f.flush()) {}
        f.close();
    }
    QString disco;
    bool montado = false;
};
}

// A full disk is told as a full disk, never as a server out of reach: the sale and the closing
// it refuses write nothing, and the counter sells again once there is room. A database file
// on a disk that cannot be written is told so when the program opens it.
TEST_F(CaixaDiscoPequeno, DiscoCheioESomenteLeituraDitosComoTais)
{
    const QString cheio = QStringLiteral("Não foi possível gravar no banco de dados: o disco do servidor está cheio");
    int n = 0, vendidas = 0;
    QString erro;
    ASSERT_TRUE(vender(++n, &erro)) << erro.toStdString();
    ++vendidas;
    encher();
    // The database's free pages take a few sales; the first refused one says why.
    bool recusada = false;
    for (int i = 0; i < 5000 && !recusada; ++i) {
        erro.clear();
        if (vender(++n, &erro)) ++vendidas;
        else recusada = true;
    }
    ASSERT_TRUE(recusada);
    EXPECT_TRUE(erro.startsWith(cheio)) << erro.toStdString();
    EXPECT_FALSE(erro.contains(mensagemServidorInacessivel()));
    for (int i = 0; i < 3; ++i) {
        erro.clear();
        EXPECT_FALSE(vender(++n, &erro));
        EXPECT_TRUE(erro.startsWith(cheio)) << erro.toStdString();
    }
    PedidoOperacaoCaixa fechar;
    fechar.caixaId = "C1";
    fechar.abrir = false;
    erro.clear();
    const FalhaOperacaoCaixa f = abrirFecharCaixa(fechar, nullptr, &erro);
    if (f != FalhaOperacaoCaixa::Nenhuma) EXPECT_TRUE(erro.startsWith(cheio)) << erro.toStdString();

    ASSERT_TRUE(QFile::remove(disco + "/enchimento"));
    if (f != FalhaOperacaoCaixa::Nenhuma) {
        ASSERT_TRUE(vender(++n, &erro)) << erro.toStdString();
        ++vendidas;
    }
    QSqlQuery q(formBanco().Banco());
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM \"lancamentos\" WHERE \"operacao\" = 1 AND \"caixaid\" = 'C1'") && q.next());
    EXPECT_EQ(q.value(0).toInt(), vendidas);

    // The same file on the disk made read-only, at the next start of the server.
    formBanco().desconectar();
    ASSERT_TRUE(ServidorFirebird::parar(servidor));
    ASSERT_EQ(montar("mount", {"-o", "remount,ro", disco}), 0);
    ASSERT_TRUE(ServidorFirebird::iniciar(servidor, &erro)) << erro.toStdString();
    ParametrosBanco p;
    p.host = QStringLiteral("127.0.0.1");
    p.porta = servidor.porta;
    p.arquivo = disco + "/loja.fdb";
    p.senha = servidor.senhaSysdba;
    formBanco().configurar(p);
    erro.clear();
    EXPECT_FALSE(formBanco().conectar(&erro));
    EXPECT_EQ(tipoFalhaBanco(QSqlError(QString(), erro)), FalhaBanco::SemGravacao) << erro.toStdString();
}
