/*
 * Tests cash registers against a real database: the balance of a period, opening and closing, the
 * transfers a closing sends to the general register, and their review and confirmation. A period
 * starts at the register's latest opening or closing entry, so the times of entries matter as much
 * as their amounts. Most tests insert registers and entries directly, call one operation, then
 * read back the balance, the status or the rows. The session's user, rights and links decide what
 * is allowed, and replies to questions are queued in msgs before the call that asks them.
 */
#include "core/settings/funcaoConfigINI.h"
#include "finance/caixasDeTeste.h"
#include "finance/caixas/funcaoCaixas.h"
#include "finance/caixas/funcaoCaixasFechamento.h"
#include "finance/caixas/funcaoCaixasFechamentoConsulta.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/lancamentos/funcaoLancamentosCaixa.h"
#include "finance/caixas/funcaoCaixasTrava.h"
#include "platform/sistema.h"

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

// Returns a pointer into the balance passed in, so it is valid only while that balance lives;
// within one expression a temporary is fine. Null means the group does not exist, which the tests
// tell apart from a group whose sums are zero.
const LinhaBalancoCaixa* grupo(const BalancoCaixa& b, const QString& nome)
{
    for (const LinhaBalancoCaixa& l : b.linhas)
        if (l.grupo == nome) return &l;
    return nullptr;
}

// Runs a query built elsewhere, binding its values in order, and keeps the order of the rows so
// that tests can check sorting too. A query that fails yields one element with the database's
// message, which then shows up in the failed comparison.
QStringList ids(const ConsultaSQL& c)
{
    QSqlQuery q(formBanco().Banco());
    q.prepare(c.texto);
    for (const QVariant& v : c.valores) q.addBindValue(v);
    QStringList r;
    if (!q.exec()) return {"erro: " + q.lastError().text()};
    while (q.next()) r << q.value("id").toString();
    return r;
}

// Adds to the shared register fixture the three steps these tests repeat: load a balance up to
// now, open or close a register, and sum the transfers sent to a general register.
class Caixas : public CaixasFixture
{
protected:
    BalancoCaixa balanco(const QString& caixa, AgrupamentoBalanco a = AgrupamentoBalanco::FormaPagamento)
    {
        BalancoCaixa b;
        QString erro;
        EXPECT_TRUE(carregarBalancoCaixa(banco(), caixa, a, QDateTime::currentDateTime(), &b, &erro))
            << erro.toStdString();
        return b;
    }
    // The request does not say whether to open or to close: the register's present state decides,
    // and r.abertura tells which one happened. Calling it twice on a closed register therefore
    // opens it and then closes it.
    ResultadoOperacaoCaixa operar(const QString& caixa, double valorInformado)
    {
        ResultadoOperacaoCaixa r;
        QString erro;
        PedidoOperacaoCaixa p;
        p.caixaId = caixa;
        p.valorInformado = valorInformado;
        EXPECT_EQ(abrirFecharCaixa(p, &r, &erro), FalhaOperacaoCaixa::Nenhuma) << erro.toStdString();
        // Periods are cut by time, so the pause keeps whatever is written next strictly later than
        // this operation's entry.
        QThread::msleep(15);
        return r;
    }
    // Transfers written by the operations into the general register, by payment form.
    QMap<QString, double> transferenciasPara(const QString& geral, int status = kStatusLancamentoPendente)
    {
        // Amounts add up by payment form: cash transfers of 6 and 4 from two registers appear as
        // DINHEIRO 10.
        QMap<QString, double> r;
        QSqlQuery q(banco());
        q.prepare("SELECT \"formadepagamento\", \"valor\" FROM \"lancamentos\" WHERE \"caixaid\" = ? AND "
                  "\"operacao\" = 0 AND \"status\" = ?");
        q.addBindValue(geral);
        q.addBindValue(status);
        q.exec();
        while (q.next()) r[q.value(0).toString()] += q.value(1).toDouble();
        return r;
    }
};
}

// Gives each kind of entry its own payment form, so that each one forms its own group and its
// effect on the balance can be read alone.
TEST_F(Caixas, EfeitoDeCadaOperacaoNoSaldo)
{
    caixa("C1", kStatusCaixaAberto);
    caixa("OUTRO", kStatusCaixaAberto);
    const QDateTime abertura = QDateTime::currentDateTime().addSecs(-3600);
    // This entry starts the period; its 100 is the opening cash, which is passed separately to
    // calcularValoresEsperados further down.
    lancamento("AB", "C1", kOperacaoFechamento, 100, "DINHEIRO", abertura, 1, QVariant(), kCategoriaAberturaCaixa);
    // Before the opening: outside the period.
    lancamento("ANTES", "C1", kOperacaoCredito, 999, "DINHEIRO", abertura.addSecs(-60));
    // The first six fields describe the entry to insert; the last six are the sums expected in its
    // group for register C1.
    struct Caso
    {
        const char* forma;
        const char* caixaId;
        int operacao;
        double v;
        int status;
        const char* origem;
        double credito, debito, receber, pagar, transferencia, liquido;
    };
    const Caso casos[] = {
        {"CREDITO", "C1", kOperacaoCredito, 10, 1, nullptr, 10, 0, 0, 0, 0, 10},
        {"CREDITO_REMOVIDO", "C1", kOperacaoCredito, 10, -1, nullptr, 0, 0, 0, 0, 0, 0},
        {"DEBITO", "C1", kOperacaoDebito, 4, 1, nullptr, 0, 4, 0, 0, 0, -4},
        {"RECEBER", "C1", kOperacaoReceber, 7, 1, nullptr, 0, 0, 7, 0, 0, 0},
        {"PAGAR", "C1", kOperacaoPagar, 8, 1, nullptr, 0, 0, 0, 8, 0, 0},
        {"ENTRA", "C1", kOperacaoTransferencia, 5, 1, "OUTRO", 0, 0, 0, 0, 5, 5},
        {"ENTRA_PENDENTE", "C1", kOperacaoTransferencia, 5, 0, "OUTRO", 0, 0, 0, 0, 0, 0},
        {"SAI", "OUTRO", kOperacaoTransferencia, 6, 1, "C1", 0, 0, 0, 0, -6, -6},
        {"SAI_PENDENTE", "OUTRO", kOperacaoTransferencia, 6, 0, "C1", 0, 0, 0, 0, 0, 0},
        {"FECHAMENTO_OUTRO", "OUTRO", kOperacaoFechamento, 50, 1, nullptr, 0, 0, 0, 0, 0, 0},
        // A prepaid recharge is money the customer handed over.
        {"RECARGA", "C1", kOperacaoRecargaSaldo, 9, 1, nullptr, 9, 0, 0, 0, 0, 9},
        {"DE_OUTRO_CAIXA", "OUTRO", kOperacaoCredito, 70, 1, nullptr, 0, 0, 0, 0, 0, 0},
        {"ENTRE_OUTROS", "OUTRO", kOperacaoTransferencia, 3, 1, "GERAL", 0, 0, 0, 0, 0, 0},
    };
    int n = 0;
    for (const Caso& c : casos)
        lancamento(QStringLiteral("L%1").arg(++n), c.caixaId, c.operacao, c.v, c.forma, abertura.addSecs(60 + n), c.status,
                   c.origem ? QVariant(c.origem) : QVariant());
    // Two equal sales are two entries.
    lancamento("IGUAL1", "C1", kOperacaoCredito, 10, "IGUAIS", abertura.addSecs(100));
    lancamento("IGUAL2", "C1", kOperacaoCredito, 10, "IGUAIS", abertura.addSecs(100));
    const BalancoCaixa b = balanco("C1");
    EXPECT_EQ(b.inicio.toSecsSinceEpoch(), abertura.toSecsSinceEpoch());
    ASSERT_NE(grupo(b, "IGUAIS"), nullptr);
    EXPECT_DOUBLE_EQ(grupo(b, "IGUAIS")->credito, 20);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.forma);
        const LinhaBalancoCaixa* l = grupo(b, c.forma);
        // Groups come from the register's own entries and transfers: a removed entry and other
        // registers' entries bring none.
        const bool proprio = QString(c.caixaId) == "C1" && c.status >= 0;
        // The two sides treat a pending transfer differently. One coming into C1 brings its group
        // with a zero sum, as ENTRA_PENDENTE does, while one going out brings no group until it is
        // confirmed, as SAI_PENDENTE shows.
        const bool enviado = c.origem && QString(c.origem) == "C1" && c.status == 1;
        if (!proprio && !enviado) {
            EXPECT_EQ(l, nullptr);
            continue;
        }
        ASSERT_NE(l, nullptr);
        EXPECT_DOUBLE_EQ(l->credito, c.credito);
        EXPECT_DOUBLE_EQ(l->debito, c.debito);
        EXPECT_DOUBLE_EQ(l->receber, c.receber);
        EXPECT_DOUBLE_EQ(l->pagar, c.pagar);
        EXPECT_DOUBLE_EQ(l->transferencia, c.transferencia);
        EXPECT_DOUBLE_EQ(l->liquido(), c.liquido);
    }
    // The opening itself is in no group's sums; the entry before it is not in the period.
    const LinhaBalancoCaixa* dinheiro = grupo(b, "DINHEIRO");
    EXPECT_TRUE(dinheiro == nullptr || dinheiro->liquido() == 0);
    const ValoresEsperados e = calcularValoresEsperados(100, b.linhas);
    // Opening 100, credit 10, debit 4, transfer in 5, transfer out 6, the two equal sales 20 and
    // the recharge 9 give 134. The receivable of 7 and the payable of 8 stay out, since no money
    // has moved.
    EXPECT_DOUBLE_EQ(e.total, 100 + 10 - 4 + 5 - 6 + 20 + 9);
    // No cash moved in the period, so the expected cash is just the opening amount.
    EXPECT_DOUBLE_EQ(e.dinheiro, 100);
}

// The balance on this thread's connection (statements kept prepared, groups sent back as one
// row) and on a second connection (groups read as rows) agree, in order, for ordinary groups
// and for so many long ones that the one-row text would not fit; the plans use the indexes.
TEST_F(Caixas, SaldoPreparadoIgualAoLidoEmLinhasEPlanoPorIndice)
{
    caixa("C1", kStatusCaixaAberto);
    caixa("OUTRO", kStatusCaixaAberto);
    const QDateTime abertura = QDateTime::currentDateTime().addSecs(-7200);
    lancamento("AB", "C1", kOperacaoFechamento, 100, "DINHEIRO", abertura, 1, QVariant(), kCategoriaAberturaCaixa);
    int n = 0;
    // Inserts directly so that the payment form can be empty or null and the category can vary.
    // Each entry falls one second after the previous one and is active.
    const auto junto = [&](int operacao, double v, const QVariant& forma, const QString& categoria,
                           const QString& caixaId = "C1", const QVariant& origem = QVariant()) {
        ++n;
        executar("INSERT INTO \"lancamentos\" (\"id\", \"empresaid\", \"operacao\", \"categoria\", \"emissao\", "
                 "\"vencimento\", \"valor\", \"formadepagamento\", \"caixaid\", \"caixaorigemid\", \"status\") "
                 "VALUES (?, 'E1', ?, ?, ?, ?, ?, ?, ?, ?, 1)",
                 {QStringLiteral("J%1").arg(n), operacao, categoria, abertura.addSecs(n), abertura.date(), v, forma,
                  caixaId, origem});
    };
    junto(kOperacaoCredito, 10.25, "DINHEIRO", "VENDAS");
    junto(kOperacaoDebito, 3.1, "DINHEIRO", "DESPESAS");
    // Names that differ only by an accent, and below them an empty and a null payment form, are
    // where two ways of reading the groups could disagree on grouping or order.
    junto(kOperacaoCredito, 7, "ÁGUA", "VENDAS");
    junto(kOperacaoCredito, 8, "AGUA", "VENDAS");
    junto(kOperacaoReceber, 5, "", "A RECEBER");
    junto(kOperacaoPagar, 2.5, QVariant(QMetaType(QMetaType::QString)), "A PAGAR");
    junto(kOperacaoTransferencia, 4, "PIX", "TRANSFERÊNCIA PIX", "OUTRO", "C1");
    junto(kOperacaoTransferencia, 1.5, "PIX", "TRANSFERÊNCIA PIX", "C1", "OUTRO");
    junto(kOperacaoCredito, -0.01, "PIX", "AJUSTE");

    // A clone copies the connection's settings but not its open state, so it has to be opened on
    // its own.
    QSqlDatabase outra = QSqlDatabase::cloneDatabase(banco(), "balanco-em-linhas");
    ASSERT_TRUE(outra.open()) << outra.lastError().text().toStdString();
    // Both loads get the same end time, so they cover exactly the same period. Groups are compared
    // by position, which makes a difference in order fail as well as a difference in amount.
    const auto comparar = [&](AgrupamentoBalanco a) {
        const QDateTime agora = QDateTime::currentDateTime();
        BalancoCaixa preparado, emLinhas;
        QString erro;
        ASSERT_TRUE(carregarBalancoCaixa(banco(), "C1", a, agora, &preparado, &erro)) << erro.toStdString();
        ASSERT_TRUE(carregarBalancoCaixa(outra, "C1", a, agora, &emLinhas, &erro)) << erro.toStdString();
        EXPECT_EQ(preparado.inicio, emLinhas.inicio);
        // A fatal check, because the loop below indexes both lists with the size of the first.
        ASSERT_EQ(preparado.linhas.size(), emLinhas.linhas.size());
        for (qsizetype i = 0; i < preparado.linhas.size(); ++i) {
            const LinhaBalancoCaixa &p = preparado.linhas[i], &l = emLinhas.linhas[i];
            SCOPED_TRACE(l.grupo.toStdString());
            EXPECT_EQ(p.grupo, l.grupo);
            EXPECT_DOUBLE_EQ(p.credito, l.credito);
            EXPECT_DOUBLE_EQ(p.debito, l.debito);
            EXPECT_DOUBLE_EQ(p.receber, l.receber);
            EXPECT_DOUBLE_EQ(p.pagar, l.pagar);
            EXPECT_DOUBLE_EQ(p.transferencia, l.transferencia);
        }
    };
    comparar(AgrupamentoBalanco::FormaPagamento);
    comparar(AgrupamentoBalanco::Categoria);
    const BalancoCaixa b = balanco("C1");
    ASSERT_NE(grupo(b, "DINHEIRO"), nullptr);
    // 10.25 of credit less 3.1 of debit; the opening's 100 is in the same payment form but is not
    // part of the group's sums.
    EXPECT_DOUBLE_EQ(grupo(b, "DINHEIRO")->liquido(), 7.15);
    ASSERT_NE(grupo(b, "PIX"), nullptr);
    // The adjustment of -0.01, plus 1.5 received from OUTRO, less 4 sent to it: -2.51.
    EXPECT_DOUBLE_EQ(grupo(b, "PIX")->liquido(), -0.01 + 1.5 - 4);
    // 150 categories of 90 characters: the groups no longer fit one row of text.
    for (int i = 0; i < 150; ++i)
        junto(kOperacaoCredito, i + 0.5, "CARTÃO", QStringLiteral("CATEGORIA %1 ").arg(i, 3, 10, QChar('0')).leftJustified(90, 'X'));
    comparar(AgrupamentoBalanco::Categoria);
    // More than 150, because the groups of the earlier entries are still in the period next to the
    // new ones.
    EXPECT_GT(balanco("C1", AgrupamentoBalanco::Categoria).linhas.size(), 150);

    QString erro;
    for (AgrupamentoBalanco a : {AgrupamentoBalanco::FormaPagamento, AgrupamentoBalanco::Categoria}) {
        // The three index names have to appear in the plan of both groupings. NATURAL is the
        // plan's word for reading a whole table row by row, which would slow the balance down as
        // entries accumulate.
        const QString plano = planoBalancoCaixa(a, &erro);
        EXPECT_TRUE(plano.contains("IDX_LANC_CAIXA_OPER_EMISSAO")) << plano.toStdString() << erro.toStdString();
        EXPECT_TRUE(plano.contains("IDX_LANCAMENTOS_CAIXAID_EMISSAO")) << plano.toStdString();
        EXPECT_TRUE(plano.contains("IDX_LANC_CAIXAORIGEM_EMISSAO")) << plano.toStdString();
        EXPECT_FALSE(plano.contains("NATURAL")) << plano.toStdString();
    }
    outra.close();
}

// Follows one register through a full cycle. Each step depends on the entries left by the one
// before, so the order of the blocks cannot change.
TEST_F(Caixas, AbrirVenderRetirarFecharEReabrir)
{
    administrador();
    caixa("C1", kStatusCaixaFechado, "GERAL");
    caixa("GERAL", kStatusCaixaAberto);
    caixa("COFRE", kStatusCaixaFechado, QVariant(), "E1", kTipoCaixaRetirada);

    ResultadoOperacaoCaixa abertura = operar("C1", 100);
    EXPECT_TRUE(abertura.abertura);
    EXPECT_EQ(statusCaixa("C1"), kStatusCaixaAberto);
    EXPECT_EQ(contar("\"caixaid\" = 'C1' AND \"operacao\" = 3 AND \"categoria\" = 'ABERTURA DE CAIXA' AND "
                     "\"valor\" = 100"),
              1);
    // Nothing was sold before this first opening, so there is nothing to send to the general
    // register.
    EXPECT_EQ(abertura.transferencias, 0);

    // Sales and a debit written directly, as the sale windows write them.
    const QDateTime t = agoraDepois();
    lancamento("V1", "C1", kOperacaoCredito, 50, "DINHEIRO", t);
    lancamento("V2", "C1", kOperacaoCredito, 30, "PIX", t);
    lancamento("V3", "C1", kOperacaoReceber, 40, "A PRAZO", t);
    lancamento("D1", "C1", kOperacaoDebito, 10, "DINHEIRO", t);
    // A withdrawal to the safe through the entry rules.
    EXPECT_EQ(validarDestinoRetirada("C1", "C1").isEmpty(), false);
    // The function returns the reason for a refusal, so an empty text means the destination is
    // accepted; the register itself, tried just above, is refused.
    EXPECT_TRUE(validarDestinoRetirada("C1", "COFRE").isEmpty());
    QString erro;
    ASSERT_TRUE(gravarLancamento({{"id", "RET"}, {"operacao", kOperacaoTransferencia}, {"caixaorigemid", "C1"},
                                  {"caixaid", "COFRE"}, {"emissao", agoraDepois()}, {"funcionarioid", "U1"},
                                  {"categoria", "RETIRADA"}, {"valor", 20}, {"formadepagamento", "DINHEIRO"},
                                  {"descricao", "Retirada / Transferência de valores do caixa CAIXA C1"}},
                                 &erro))
        << erro.toStdString();

    const BalancoCaixa b = balanco("C1");
    ASSERT_NE(grupo(b, "DINHEIRO"), nullptr);
    // Sales of 50 less the debit of 10 and the withdrawal of 20 leave 20. The withdrawal counts
    // against C1 because C1 is its caixaorigemid.
    EXPECT_DOUBLE_EQ(grupo(b, "DINHEIRO")->liquido(), 50 - 10 - 20);
    const ValoresEsperados e = calcularValoresEsperados(100, b.linhas);
    // The opening 100 plus those 20 is the expected cash; the Pix 30 brings the total to 150. The
    // 40 sold on credit is in neither, being still receivable.
    EXPECT_DOUBLE_EQ(e.dinheiro, 120);
    EXPECT_DOUBLE_EQ(e.total, 150);

    // The counted 118 differs from the expected 120 on purpose, so that the transfer checked below
    // shows which of the two is moved.
    const ResultadoOperacaoCaixa fechamento = operar("C1", 118);
    EXPECT_FALSE(fechamento.abertura);
    EXPECT_EQ(statusCaixa("C1"), kStatusCaixaFechado);
    // The closing entry keeps the printed report as its description, which allows it to be read
    // again later.
    EXPECT_EQ(valor("SELECT \"descricao\" FROM \"lancamentos\" WHERE \"id\" = ?", {fechamento.lancamentoId}).toString(),
              fechamento.relatorio);
    // By default the expected cash goes to the general register, with the Pix takings.
    EXPECT_EQ(transferenciasPara("GERAL"), (QMap<QString, double>{{"DINHEIRO", 120}, {"PIX", 30}}));
    EXPECT_EQ(contar("\"caixaid\" = 'GERAL' AND \"origemid\" = 'C1' AND \"caixaorigemid\" = 'C1' AND "
                     "\"categoria\" = 'TRANSFERÊNCIA DINHEIRO' AND \"status\" = 0"),
              1);

    // A late sale between the closing and the next opening.
    lancamento("V4", "C1", kOperacaoCredito, 5, "PIX", agoraDepois());
    const ResultadoOperacaoCaixa reabertura = operar("C1", 118);
    EXPECT_TRUE(reabertura.abertura);
    EXPECT_EQ(statusCaixa("C1"), kStatusCaixaAberto);
    // Only the late sale moves; the cash of the closing went to the general register already.
    EXPECT_EQ(transferenciasPara("GERAL"), (QMap<QString, double>{{"DINHEIRO", 120}, {"PIX", 35}}));
    // One transfer of 5 in Pix, which raises the pending Pix from 30 to 35 while the cash stays at
    // 120.
    EXPECT_EQ(reabertura.transferencias, 1);
    // The new period starts empty: the closing's own transfers belong to the period they emptied.
    const BalancoCaixa novo = balanco("C1");
    // Groups may still be listed, but none may carry an amount; otherwise money already sent would
    // be sent again at the next closing.
    for (const LinhaBalancoCaixa& l : novo.linhas) EXPECT_DOUBLE_EQ(l.liquido(), 0) << l.grupo.toStdString();
}

// Checks the calculation of the automatic transfers alone, without a database, and then the
// setting that chooses between expected and counted cash.
TEST_F(Caixas, SaldoConferidoMoveOValorContado)
{
    // After the name come credit, debit, receivable, payable and transfer. The net values are
    // therefore CARTÃO 40, DINHEIRO 40 and PIX -5.
    const QList<LinhaBalancoCaixa> linhas{{"CARTÃO", 40, 0, 0, 0, 0}, {"DINHEIRO", 50, 10, 0, 0, 0}, {"PIX", 0, 5, 0, 0, 0}};
    struct Caso
    {
        bool abertura, conferido;
        double contado;
        QMap<QString, double> esperado;
    };
    // At a closing, cash moves as the opening 100 plus the net 40, or as the counted 95 when the
    // setting is on. At an opening only the net 40 moves and the count is ignored. PIX, being
    // negative, produces no transfer in any case.
    const Caso casos[] = {
        {false, false, 95, {{"CARTÃO", 40}, {"DINHEIRO", 140}}}, // expected cash: 100 + 40
        {false, true, 95, {{"CARTÃO", 40}, {"DINHEIRO", 95}}},
        {false, true, 0, {{"CARTÃO", 40}}}, // nothing counted moves nothing
        {true, false, 95, {{"CARTÃO", 40}, {"DINHEIRO", 40}}},
        {true, true, 95, {{"CARTÃO", 40}, {"DINHEIRO", 40}}},
    };
    for (const Caso& c : casos) {
        QMap<QString, double> r;
        for (const TransferenciaAutomatica& t : calcularTransferenciasAutomaticas(c.abertura, linhas, c.contado, 100,
                                                                                 c.conferido))
            r[t.formaPagamento] = t.valor;
        EXPECT_EQ(r, c.esperado) << c.abertura << c.conferido << c.contado;
    }

    // The setting, through the review, needs a right.
    EXPECT_FALSE(saldoConferidoAtivo());
    QString erro;
    // The refused change must leave the setting off, which the check two lines below confirms.
    EXPECT_FALSE(alterarSaldoConferido(true, &erro));
    EXPECT_TRUE(erro.contains("Cadastrar Caixas"));
    EXPECT_FALSE(saldoConferidoAtivo());
    conceder(kPermissaoCadastrarCaixas);
    EXPECT_TRUE(alterarSaldoConferido(true, &erro));
    EXPECT_TRUE(saldoConferidoAtivo());
    // The setting is kept as text in the local configuration file.
    EXPECT_EQ(lerINIString("caixageral", "saldoconferido", "config-local.ini", ""), "true");
}

// Two registers feed the same general register, so each review has to pick out its own transfers
// among those of both.
TEST_F(Caixas, DoisCaixasComTransferenciasEARevisao)
{
    caixa("C1", kStatusCaixaFechado, "GERAL");
    caixa("C2", kStatusCaixaFechado, "GERAL");
    caixa("GERAL", kStatusCaixaAberto);
    administrador();
    // The opening's id is kept because a review can start from the opening entry as well as from
    // the closing one.
    const QString aberturaC1 = operar("C1", 0).lancamentoId;
    operar("C2", 0);
    const QDateTime t = agoraDepois();
    lancamento("A1", "C1", kOperacaoCredito, 10, "DINHEIRO", t);
    lancamento("A2", "C2", kOperacaoCredito, 7, "PIX", t);
    // Money sent from C1 to C2 counts in both, once confirmed.
    lancamento("T12", "C2", kOperacaoTransferencia, 4, "DINHEIRO", t, 1, "C1");
    // C1 took 10 and sent 4, leaving 6; C2 has those 4 in cash, and its sale of 7 is in the PIX
    // group.
    EXPECT_DOUBLE_EQ(grupo(balanco("C1"), "DINHEIRO")->liquido(), 6);
    EXPECT_DOUBLE_EQ(grupo(balanco("C2"), "DINHEIRO")->liquido(), 4);
    const QString fechamentoC1 = operar("C1", 6).lancamentoId;
    const QString fechamentoC2 = operar("C2", 4).lancamentoId;
    // Cash is 6 from C1 plus 4 from C2; the 7 in Pix is C2's alone.
    EXPECT_EQ(transferenciasPara("GERAL"), (QMap<QString, double>{{"DINHEIRO", 10}, {"PIX", 7}}));

    // Each review lists only its register's transfers; the opening's too, though C2's
    // closing fell inside its period.
    const auto rf1 = carregarFechamentoRevisao(fechamentoC1);
    const auto ra1 = carregarFechamentoRevisao(aberturaC1);
    const auto rf2 = carregarFechamentoRevisao(fechamentoC2);
    ASSERT_TRUE(rf1 && ra1 && rf2);
    EXPECT_EQ(rf1->caixaGeralId, "GERAL");
    EXPECT_EQ(rf1->caixaGeralNome, "CAIXA GERAL");
    EXPECT_EQ(rf1->funcionarioNome, "ANA");
    // C1 had only cash to send, so one transfer; C2 had cash and Pix, so two.
    EXPECT_EQ(ids(consultaTransferenciasFechamento(*rf1)).size(), 1);
    EXPECT_EQ(ids(consultaTransferenciasFechamento(*ra1)), ids(consultaTransferenciasFechamento(*rf1)));
    EXPECT_EQ(ids(consultaTransferenciasFechamento(*rf2)).size(), 2);
    EXPECT_NE(ids(consultaTransferenciasFechamento(*rf2)), ids(consultaTransferenciasFechamento(*rf1)));

    // Only a person linked to the general register confirms.
    SessaoGlobal.firebaseLocalUID = "DONO";
    QString erro;
    // The result is the number of transfers confirmed; 0 means none was pending and -1 means
    // refusal, with the reason in erro.
    EXPECT_EQ(confirmarTransferenciasFechamento(*ra1, {}, &erro), -1);
    EXPECT_EQ(erro, "Você não tem permissões para modificar o caixa geral.");
    vincular("U1", "GERAL", "outra-tabela");
    // Still refused: the link just made has the right id but belongs to another table.
    EXPECT_EQ(confirmarTransferenciasFechamento(*ra1, {}, &erro), -1);
    vincular("U1", "GERAL");
    // An empty list of ids confirms everything pending in the review, here the single transfer of
    // C1. The closing's review covers that same transfer, which is why it then finds nothing left.
    EXPECT_EQ(confirmarTransferenciasFechamento(*ra1, {}, &erro), 1);
    // Nothing left to confirm: the window says so instead of "all confirmed".
    EXPECT_EQ(confirmarTransferenciasFechamento(*rf1, {}, &erro), 0);
    EXPECT_EQ(transferenciasPara("GERAL", 1), (QMap<QString, double>{{"DINHEIRO", 6}}));
    // An id outside the reviewed entry's window is not confirmed through it.
    const QStringList deC2 = ids(consultaTransferenciasFechamento(*rf2));
    // The ids are real and pending, but they belong to C2, so C1's review confirms none of them;
    // C2's own review then confirms both.
    EXPECT_EQ(confirmarTransferenciasFechamento(*rf1, deC2, &erro), 0);
    EXPECT_EQ(confirmarTransferenciasFechamento(*rf2, deC2, &erro), 2);
    // Confirmed, they count in the general register.
    EXPECT_DOUBLE_EQ(grupo(balanco("GERAL"), "DINHEIRO")->liquido(), 10);
    // Only C2 sent Pix, so the general register holds its 7; the cash checked above is 6 plus 4.
    EXPECT_DOUBLE_EQ(grupo(balanco("GERAL"), "PIX")->liquido(), 7);
}

// Compares the whole report character by character, so a change in a label, a blank line or a line
// ending fails here. The fixed date, host and name keep the text the same on any machine.
TEST_F(Caixas, RelatorioDeFechamento)
{
    DadosRelatorioFechamento d;
    d.valorInformado = 118;
    // Amounts from a thousand on carry the thousands point, as every other money text.
    d.linhas = {{"CARTÃO", 0, 0, 0, 0, 0}, {"DINHEIRO", 50, 10, 40, 0, -20}, {"PIX", 1830, 0, 0, 0, 0}};
    // Cash is 100 plus 50 less 10 less 20, or 120; adding Pix 1830 gives the total of 1950. The 40
    // receivable has its own line, and CARTÃO is left out of the report because its net value is
    // zero.
    d.esperados = calcularValoresEsperados(100, d.linhas);
    d.responsavel = "ANA";
    d.computador = "CAIXA01";
    d.quando = QDateTime(QDate(2024, 3, 10), QTime(18, 5, 9));
    d.site = "www.quorvel.com.br";
    EXPECT_EQ(textoRelatorioFechamento(d).toStdString(),
              "*** FECHAMENTO DE CAIXA ***\r\n"
              "\r\n"
              "DINHEIRO\r\n\r\r\nR$ 20,00\r\n"
              "PIX\r\n\r\r\nR$ 1.830,00\r\n"
              "----------------\r\n"
              "SALDO ESPERADO DINHEIRO: \r\n\r\r\n * R$ 120,00\r\n"
              "SALDO TOTAL: \r\n\r\r\n * R$ 1.950,00\r\n"
              "SALDO CONFERIDO DINHEIRO: \r\n\r\r\n * R$ 118,00\r\n"
              "TOTAL A RECEBER: \r\n\r\r\n * R$ 40,00\r\n"
              "\r\n"
              "Responsável:\r\nANA\r\nPC: CAIXA01.\r\n10/03/2024 18:05:09\r\nwww.quorvel.com.br");

    // Without the right to see the values, the printed report keeps only the counted cash.
    d.verValores = false;
    // The amounts by payment form, the expected cash, the total and the receivables all disappear;
    // what the operator counted stays, since that person typed it.
    EXPECT_EQ(textoRelatorioFechamento(d).toStdString(),
              "*** FECHAMENTO DE CAIXA ***\r\n"
              "\r\n"
              "----------------\r\n"
              "SALDO CONFERIDO DINHEIRO: \r\n\r\r\n * R$ 118,00\r\n"
              "\r\n"
              "Responsável:\r\nANA\r\nPC: CAIXA01.\r\n10/03/2024 18:05:09\r\nwww.quorvel.com.br");

    // Reuses the data of the closing with no movement lines: an opening reports just its initial
    // amount and the signature block.
    DadosRelatorioFechamento a = d;
    a.abertura = true;
    a.verValores = true;
    a.linhas.clear();
    a.valorInformado = 100;
    EXPECT_EQ(textoRelatorioFechamento(a).toStdString(),
              "*** ABERTURA DE CAIXA ***\r\n SALDO INICIAL: R$ 100,00\r\n"
              "Responsável:\r\nANA\r\nPC: CAIXA01.\r\n10/03/2024 18:05:09\r\nwww.quorvel.com.br");

    // The report a closing stores, without the right to see values.
    administrador();
    caixa("C1", kStatusCaixaAberto);
    lancamento("AB", "C1", kOperacaoFechamento, 10, "DINHEIRO", QDateTime::currentDateTime().addSecs(-60), 1,
               QVariant(), kCategoriaAberturaCaixa);
    lancamento("V1", "C1", kOperacaoCredito, 25, "DINHEIRO", agoraDepois());
    PedidoOperacaoCaixa p;
    p.caixaId = "C1";
    // The opening 10 plus the sale of 25, so the counted cash equals the expected cash.
    p.valorInformado = 35;
    p.verValores = false;
    ResultadoOperacaoCaixa r;
    ASSERT_EQ(abrirFecharCaixa(p, &r), FalhaOperacaoCaixa::Nenhuma);
    // The sale's own amount must not leak into the stored text, while the counted 35 must be
    // there.
    EXPECT_FALSE(r.relatorio.contains("R$ 25,00"));
    EXPECT_TRUE(r.relatorio.contains(" * R$ 35,00"));
    EXPECT_TRUE(r.relatorio.contains("PC: " + obterNomeHost() + "."));
}

// Covers the two ways an operation stops: refused before writing because the register's data
// disagree, and undone after a failure halfway through.
TEST_F(Caixas, OperacaoInconsistenteOuFalhaNaoGravaNada)
{
    administrador();
    caixa("C1", kStatusCaixaAberto, "GERAL");
    caixa("GERAL", kStatusCaixaAberto);
    // Open by its status, but its latest entry is a closing: nothing is written.
    lancamento("F0", "C1", kOperacaoFechamento, 0, "DINHEIRO", QDateTime::currentDateTime().addSecs(-60), 1, QVariant(),
               kCategoriaFechamentoCaixa);
    PedidoOperacaoCaixa p;
    p.caixaId = "C1";
    p.valorInformado = 10;
    QString erro;
    EXPECT_EQ(abrirFecharCaixa(p, nullptr, &erro), FalhaOperacaoCaixa::Inconsistente);
    EXPECT_EQ(erro, "Houve um problema ao realizar essa operação, tente novamente...");
    // The condition matches every row, so this counts the whole table: only F0, the entry inserted
    // by the test, exists.
    EXPECT_EQ(contar("1 = 1"), 1);

    // A transfer that cannot be written undoes the closing entry and the status change.
    executar("UPDATE \"lancamentos\" SET \"categoria\" = 'ABERTURA DE CAIXA' WHERE \"id\" = 'F0'");
    // This Pix sale gives the closing something to transfer; without it the trigger below would
    // have nothing to refuse.
    lancamento("V1", "C1", kOperacaoCredito, 25, "PIX", agoraDepois());
    executar("CREATE EXCEPTION transferencia_recusada 'recusada'");
    // Refuses only operation 0, the transfers. The closing entry is operation 3 and passes the
    // trigger, so its absence afterwards proves that the transaction was rolled back.
    executar("CREATE TRIGGER recusar_transferencia FOR \"lancamentos\" BEFORE INSERT AS BEGIN "
             "IF (NEW.\"operacao\" = 0) THEN EXCEPTION transferencia_recusada; END");
    EXPECT_EQ(abrirFecharCaixa(p, nullptr, &erro), FalhaOperacaoCaixa::Banco);
    EXPECT_TRUE(erro.contains("recusada")) << erro.toStdString();
    // The one remaining entry of operation 3 is F0, turned into an opening above.
    EXPECT_EQ(contar("\"operacao\" = 3"), 1);
    EXPECT_EQ(statusCaixa("C1"), kStatusCaixaAberto);
}

// Each register's id tells its stored status and what its latest entry says, so the table of
// expected results can be read directly against the setup.
TEST_F(Caixas, StatusReconciliadoComOUltimoLancamento)
{
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-60);
    caixa("ABERTO_SEM_LANC", kStatusCaixaAberto);
    caixa("ABERTO_FECHADO", kStatusCaixaAberto);
    caixa("FECHADO_ABERTO", kStatusCaixaFechado);
    caixa("ABERTO_OK", kStatusCaixaAberto);
    caixa("SEM_EMPRESA", kStatusCaixaAberto, QVariant(), "");
    caixa("OUTRA_EMPRESA", kStatusCaixaAberto, QVariant(), "E2");
    lancamento("L1", "ABERTO_FECHADO", 3, 0, "DINHEIRO", antes, 1, QVariant(), kCategoriaFechamentoCaixa);
    lancamento("L2", "FECHADO_ABERTO", 3, 0, "DINHEIRO", antes, 1, QVariant(), kCategoriaAberturaCaixa);
    // A closing and a later opening: the later one decides, so the register stays open although a
    // closing exists.
    lancamento("L3", "ABERTO_OK", 3, 0, "DINHEIRO", antes.addSecs(-10), 1, QVariant(), kCategoriaFechamentoCaixa);
    lancamento("L4", "ABERTO_OK", 3, 0, "DINHEIRO", antes, 1, QVariant(), kCategoriaAberturaCaixa);
    // A removed closing after the opening does not count.
    lancamento("L5", "ABERTO_OK", 3, 0, "DINHEIRO", antes.addSecs(5), -1, QVariant(), kCategoriaFechamentoCaixa);
    validarStatusCaixas();
    // A register with no opening or closing entry ends up closed. The last two rows have no
    // entries either but stay open, because registers without a company or of another company are
    // not touched.
    const std::pair<const char*, int> esperado[] = {
        {"ABERTO_SEM_LANC", kStatusCaixaFechado}, {"ABERTO_FECHADO", kStatusCaixaFechado},
        {"FECHADO_ABERTO", kStatusCaixaAberto},   {"ABERTO_OK", kStatusCaixaAberto},
        {"SEM_EMPRESA", kStatusCaixaAberto},      {"OUTRA_EMPRESA", kStatusCaixaAberto},
    };
    for (auto [id, status] : esperado) EXPECT_EQ(statusCaixa(id), status) << id;

    // Asks whether the latest entry agrees with the given status. With no entries at all the
    // register counts as closed, as the last two checks show.
    EXPECT_TRUE(caixaUltimaOperacao("ABERTO_OK", kStatusCaixaAberto));
    EXPECT_FALSE(caixaUltimaOperacao("ABERTO_OK", kStatusCaixaFechado));
    EXPECT_FALSE(caixaUltimaOperacao("ABERTO_SEM_LANC", kStatusCaixaAberto));
    EXPECT_TRUE(caixaUltimaOperacao("ABERTO_SEM_LANC", kStatusCaixaFechado));

    // The list's offer to keep a register open whose closing is missing.
    executar("UPDATE \"caixas\" SET \"status\" = 1 WHERE \"id\" = 'ABERTO_OK'");
    // The stored status now says closed while the latest entry is still an opening. Answering yes
    // puts the status back to open, and the false result tells the caller that the closing does
    // not stand.
    msgs->esperar(Tipo::Confirmar, "Deseja mantê-lo aberto?", true);
    EXPECT_FALSE(validarCaixaFechamento("ABERTO_OK", kStatusCaixaFechado));
    EXPECT_EQ(statusCaixa("ABERTO_OK"), kStatusCaixaAberto);
    // Status and latest entry agree again, so no question is queued for this call.
    EXPECT_TRUE(validarCaixaFechamento("ABERTO_OK", kStatusCaixaAberto));
}

// Checks which registers a user may see and pick. The choice depends on links, on the company and
// on the register's type, so the setup has one register for each situation.
TEST_F(Caixas, VinculoEEscolhaDoCaixaDeTrabalho)
{
    SessaoGlobal.firebaseLocalUID = "DONO";
    caixa("C1", kStatusCaixaAberto);
    caixa("C2", kStatusCaixaFechado);
    caixa("C3", kStatusCaixaAberto);
    caixa("SAQUE", kStatusCaixaFechado, QVariant(), "E1", kTipoCaixaRetirada);
    caixa("COMUM", kStatusCaixaAberto, QVariant(), QVariant());
    caixa("E2", kStatusCaixaAberto, QVariant(), "E2");
    // E2 is linked as well, yet it belongs to another company; its absence from the lists below
    // shows that a link alone is not enough. COMUM has no company and is listed.
    for (const char* c : {"C1", "C2", "SAQUE", "COMUM", "E2"}) vincular("U1", c);
    // A link of another table to the same id is no link to the register.
    vincular("U1", "C3", "imoveis");
    vincular("U2", "C3");
    EXPECT_TRUE(caixaVerificarPermissao("C1", "U1"));
    EXPECT_FALSE(caixaVerificarPermissao("C3", "U1"));
    // The argument decides whether withdrawal registers are offered: SAQUE appears only with true.
    // C3 is missing from both lists, since U1 has no valid link to it.
    EXPECT_EQ(ids(consultaCaixasEscolha(false)), (QStringList{"C1", "C2", "COMUM"}));
    EXPECT_EQ(ids(consultaCaixasEscolha(true)), (QStringList{"C1", "C2", "COMUM", "SAQUE"}));
    EXPECT_EQ(ids(consultaCaixas(false)), (QStringList{"C1", "C2", "COMUM", "SAQUE"}));
    // With true the list no longer depends on links, so C3 appears; E2 is still left out by its
    // company.
    EXPECT_EQ(ids(consultaCaixas(true)), (QStringList{"C1", "C2", "C3", "COMUM", "SAQUE"}));

    // A lookup picks any register and leaves the working register alone.
    SessaoGlobal.caixaId = "C1";
    // The last argument marks a lookup: even the closed C2 is accepted, and the session's register
    // does not change.
    EXPECT_EQ(confirmarEscolhaCaixa("C2", kStatusCaixaFechado, true), EscolhaCaixa::Escolhido);
    EXPECT_EQ(confirmarEscolhaCaixa("COMUM", kStatusCaixaAberto, true), EscolhaCaixa::Escolhido);
    EXPECT_EQ(SessaoGlobal.caixaId, "C1");
    // To book, only an open register becomes it.
    EXPECT_EQ(confirmarEscolhaCaixa("C2", kStatusCaixaFechado, false), EscolhaCaixa::PrecisaAbrir);
    EXPECT_EQ(SessaoGlobal.caixaId, "C1");
    // C2 is still closed in the database, so the empty result says it was not chosen. The update
    // that follows stands for the opening, after which the same call returns the id and changes
    // the session.
    EXPECT_TRUE(escolherCaixaAposAbertura("C2").isEmpty());
    executar("UPDATE \"caixas\" SET \"status\" = 0 WHERE \"id\" = 'C2'");
    EXPECT_EQ(escolherCaixaAposAbertura("C2"), "C2");
    EXPECT_EQ(SessaoGlobal.caixaId, "C2");
    EXPECT_EQ(confirmarEscolhaCaixa("COMUM", kStatusCaixaAberto, false), EscolhaCaixa::Escolhido);
    EXPECT_EQ(SessaoGlobal.caixaId, "COMUM");

    // An empty type is repaired into the one shown as "Carteira".
    executar("UPDATE \"caixas\" SET \"tipo\" = '' WHERE \"id\" = 'C1'");
    repararTiposCaixas();
    EXPECT_EQ(nomeTipoCaixa(valor("SELECT \"tipo\" FROM \"caixas\" WHERE \"id\" = 'C1'").toString()), "Carteira");
}

TEST_F(Caixas, VendasAbertasAntesDoFechamento)
{
    // With no open sale nothing is asked and the closing may go on.
    EXPECT_EQ(verificarVendasAbertasCaixa(), VendasPendentes::Seguir);
    executar("INSERT INTO \"comercios\" (\"id\", \"empresaid\", \"tipo\", \"status\") VALUES ('V', 'E1', 0, 0)");
    // Answering yes leads to the list of sales; answering no leads to a halt or to going on,
    // depending on the right granted further down.
    msgs->esperar(Tipo::Confirmar, "Deseja verificar as vendas pendentes agora?", true);
    EXPECT_EQ(verificarVendasAbertasCaixa(), VendasPendentes::VerVendas);
    msgs->esperar(Tipo::Confirmar, "Existem vendas pendentes", false);
    EXPECT_EQ(verificarVendasAbertasCaixa(), VendasPendentes::Abortar);
    conceder(kPermissaoFecharComVendasPendentes);
    msgs->esperar(Tipo::Confirmar, "Existem vendas pendentes", false);
    // The same answer as before, but with the right to close with pending sales it now lets the
    // closing proceed.
    EXPECT_EQ(verificarVendasAbertasCaixa(), VendasPendentes::Seguir);
}

// "Excluir" marks a closed register removed and never open; an open register, or one that
// changed meanwhile, stays as it is; without "Cadastrar Caixas" nothing is written.
TEST_F(Caixas, ExcluirCaixaSoFechadoEComODireito)
{
    caixa("FECHADO", kStatusCaixaFechado);
    caixa("ABERTO", kStatusCaixaAberto);
    // A register without a company can be removed too, so it must not be skipped by a filter on
    // the company.
    caixa("SEM_EMPRESA", kStatusCaixaFechado, QVariant(), QVariant());

    // Only the warning is queued: the right is checked before the confirmation is asked.
    msgs->esperar(Tipo::Avisar, "Você não tem permissão para \"Cadastrar Caixas\"");
    EXPECT_FALSE(excluirCaixa("FECHADO"));
    EXPECT_EQ(statusCaixa("FECHADO"), kStatusCaixaFechado);

    conceder(kPermissaoCadastrarCaixas);
    struct Caso
    {
        const char* id;
        bool confirmar;
        bool removido;
        int statusFinal;
    };
    // The open register gets a warning in place of the question, so confirmar also selects which
    // message is queued for the case.
    const Caso casos[] = {
        {"FECHADO", true, true, kStatusCaixaRemovido},
        {"SEM_EMPRESA", true, true, kStatusCaixaRemovido},
        {"ABERTO", false, false, kStatusCaixaAberto},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.id);
        if (c.confirmar)
            msgs->esperar(Tipo::Confirmar, "Tem certeza que deseja excluir Caixa?", true);
        else
            msgs->esperar(Tipo::Avisar, "está aberto e não pode ser excluído");
        EXPECT_EQ(excluirCaixa(c.id), c.removido);
        EXPECT_EQ(statusCaixa(c.id), c.statusFinal);
    }
    // A message that was queued but not shown would otherwise go unnoticed, because the results
    // alone do not prove that the user was asked.
    msgs->verificarConsumidas();
    // Removed registers leave every list and cannot take money.
    administrador();
    EXPECT_EQ(ids(consultaCaixasEscolha(true)), QStringList{"ABERTO"});
    EXPECT_FALSE(caixaPodeReceberLancamentos("FECHADO"));
}

// Cancelling a cash payment cancels the change handed back with it, and nothing else.
TEST_F(Caixas, CancelarPagamentoCancelaOTrocoDele)
{
    caixa("C1", kStatusCaixaAberto);
    const QDateTime t = QDateTime::currentDateTime().addSecs(-30);
    const QDateTime outro = t.addSecs(5);
    // Inserts one active cash entry with a chosen sale and time, the two values that tie change to
    // its payment in the cases below.
    auto pagamento = [&](const QString& id, int operacao, double v, const QString& categoria, const QDateTime& quando,
                         const QString& comercio = "V1") {
        executar("INSERT INTO \"lancamentos\" (\"id\", \"empresaid\", \"operacao\", \"categoria\", \"emissao\", "
                 "\"valor\", \"formadepagamento\", \"caixaid\", \"comercioid\", \"status\") "
                 "VALUES (?, 'E1', ?, ?, ?, ?, 'DINHEIRO', 'C1', ?, 1)",
                 {id, operacao, categoria, quando, v, comercio});
    };
    pagamento("PAGO", kOperacaoCredito, 100, "VENDAS DINHEIRO", t);
    pagamento("TROCO", kOperacaoDebito, 20, "TROCO", t);
    // Same sale but five seconds later, so it belongs to another payment; the next row has the
    // same time but another sale. Each differs from PAGO in one value only, which shows that both
    // have to match.
    pagamento("OUTRO_TROCO", kOperacaoDebito, 5, "TROCO", outro);      // another payment's
    pagamento("TROCO_OUTRA_VENDA", kOperacaoDebito, 7, "TROCO", t, "V2");
    QString erro;
    // A single attempt, so that a failure is reported at once. The payment and its change are
    // altered within the same transaction.
    ASSERT_TRUE(Transacao{.tentativas = 1}.executar(banco(), [](QSqlDatabase& db, QString* e) {
        return alterarStatusLancamento(db, "PAGO", kStatusLancamentoRemovido, e);
    }, &erro)) << erro.toStdString();
    const auto status = [&](const char* id) {
        return valor("SELECT \"status\" FROM \"lancamentos\" WHERE \"id\" = ?", {id}).toInt();
    };
    EXPECT_EQ(status("PAGO"), kStatusLancamentoRemovido);
    EXPECT_EQ(status("TROCO"), kStatusLancamentoRemovido);
    EXPECT_EQ(status("OUTRO_TROCO"), kStatusLancamentoAtivo);
    EXPECT_EQ(status("TROCO_OUTRA_VENDA"), kStatusLancamentoAtivo);
    // The register's cash: only the untouched change rows are left.
    const BalancoCaixa b = balanco("C1");
    ASSERT_NE(grupo(b, "DINHEIRO"), nullptr);
    // The payment of 100 and its change of 20 no longer count; the two other change rows, 5 and 7,
    // leave -12.
    EXPECT_DOUBLE_EQ(grupo(b, "DINHEIRO")->liquido(), -12);
}

// A receivable removed after credit paid it: that credit is the customer's again.
TEST_F(Caixas, ReceberRemovidoDevolveOCreditoAoCliente)
{
    // R1 is a receivable of 50, and Q1 a payment of 30 tied to it through quitacaoid. Removing R1
    // would leave that payment pointing at a debt that no longer exists.
    caixa("C1", kStatusCaixaAberto);
    executar("INSERT INTO \"lancamentos\" (\"id\", \"empresaid\", \"operacao\", \"categoria\", \"emissao\", \"valor\", "
             "\"formadepagamento\", \"caixaid\", \"pessoaid\", \"status\") "
             "VALUES ('R1', 'E1', 2, 'A PRAZO', ?, 50, 'A PRAZO', 'C1', 'P1', 1)",
             {QDateTime::currentDateTime()});
    executar("INSERT INTO \"lancamentos\" (\"id\", \"empresaid\", \"operacao\", \"categoria\", \"emissao\", \"valor\", "
             "\"formadepagamento\", \"caixaid\", \"pessoaid\", \"quitacaoid\", \"status\") "
             "VALUES ('Q1', 'E1', 1, 'RECEBIMENTO A PRAZO', ?, 30, 'DINHEIRO', 'C1', 'P1', 'R1', 1)",
             {QDateTime::currentDateTime()});
    QString erro;
    ASSERT_TRUE(Transacao{.tentativas = 1}.executar(banco(), [](QSqlDatabase& db, QString* e) {
        return alterarStatusLancamento(db, "R1", kStatusLancamentoRemovido, e);
    }, &erro)) << erro.toStdString();
    // The payment's link is replaced by the mark for customer credit.
    EXPECT_EQ(valor("SELECT \"quitacaoid\" FROM \"lancamentos\" WHERE \"id\" = 'Q1'").toString(), kQuitacaoCreditoFiados);
    // The payment itself stays active, because the money did come in; only what it pays for has
    // changed.
    EXPECT_EQ(valor("SELECT \"status\" FROM \"lancamentos\" WHERE \"id\" = 'Q1'").toInt(), kStatusLancamentoAtivo);
}
