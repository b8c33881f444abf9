// Every window that takes a customer's money, opened while the register was still closed and
// confirmed after it was opened, on a PC whose clock reads hours behind the database server:
// the payment belongs to the session that took it, so that session's closing expects it.
#include "core/data/conexao/relogioServidor.h"
#include "core/session/uVariaveisGlobais.h"
#include "finance/caixas/funcaoCaixas.h"
#include "finance/caixas/funcaoCaixasFechamento.h"
#include "finance/fiados/funcaoFiados.h"
#include "finance/fiados/windows/uFiados.h"
#include "finance/fiados/windows/uSaldoPessoaFormulario.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/lancamentos/funcaoQuitarVarios.h"
#include "finance/lancamentos/windows/uLancamentosFormulario.h"
#include "finance/lancamentos/windows/uLancamentosQuitacao.h"
#include "finance/lancamentos/windows/uQuitarVarios.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/ganchos.h"
#include "support/bancoTeste.h"
#include "support/fusoEstacao.h"
#include "support/janelasTeste.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

// The test lives on one order of steps: seed a closed register, show the window, open the
// register, take the payment, read the balance. A window that fixed its time or session while
// being shown would put the payment outside the session, and the expected cash would lack the
// 45,00.
class RecebimentosNaSessao : public EstacaoAtrasadaFixture<BancoModeloFixture>
{
protected:
    void SetUp() override
    {
        // The base goes first because the inserts below need its database. A fatal failure inside
        // it leaves only that function, so the check keeps this one from running on without a
        // working fixture.
        EstacaoAtrasadaFixture<BancoModeloFixture>::SetUp();
        if (HasFatalFailure()) return;
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = "U1";
        SessaoGlobal.usuarioNome = "ANA";
        SessaoGlobal.empresaId = "E1";
        SessaoGlobal.empresaNome = "MODAS";
        executarSQL(banco(), "INSERT INTO \"empresas\" (\"id\", \"nome\", \"status\") VALUES ('E1', 'MODAS', 1)");
        executarSQL(banco(), "INSERT INTO \"pessoas\" (\"id\", \"nome\", \"status\") VALUES ('U1', 'ANA', 1)");
        executarSQL(banco(), "INSERT INTO \"pessoas\" (\"id\", \"nome\", \"status\") VALUES ('P1', 'JOÃO DA SILVA', 1)");
    }
    void TearDown() override
    {
        limparGanchos();
        EstacaoAtrasadaFixture<BancoModeloFixture>::TearDown();
    }
    // A closed register of its own and a receivable of 45,00 the customer bought on credit.
    void prepararCaixaEConta(const QString& caixa, const QString& conta)
    {
        executarSQL(banco(),
                    "INSERT INTO \"caixas\" (\"id\", \"empresaid\", \"tipo\", \"nome\", \"status\") VALUES (?, 'E1', '1', ?, ?)",
                    {caixa, "CAIXA " + caixa, kStatusCaixaFechado});
        // Dated a day back by the server's clock, with the PC's as fallback, so the purchase on
        // credit lies before the session that is about to open.
        const QDateTime ontem = horaDoServidor(banco()).value_or(QDateTime::currentDateTime()).addDays(-1);
        executarSQL(banco(),
                    "INSERT INTO \"lancamentos\" (\"id\", \"empresaid\", \"operacao\", \"categoria\", \"emissao\", "
                    "\"vencimento\", \"valor\", \"comissao\", \"formadepagamento\", \"caixaid\", \"pessoaid\", "
                    "\"funcionarioid\", \"status\", \"parcela\", \"documento\", \"descricao\") "
                    "VALUES (?, 'E1', 2, ?, ?, ?, 45, 0, 'PRAZO', ?, 'P1', 'U1', 1, '1/1', '*', 'CAMISA P AZUL')",
                    {conta, QString::fromLatin1(kCategoriaCompraFiado), ontem, ontem.date(), caixa});
        // Set before the window is built: two rows of the table copy this value into the window's
        // caixaid.
        SessaoGlobal.caixaId = caixa;
    }
    // An ASSERT in a helper leaves the helper, not the test. If the opening is refused the caller
    // still presses the payment key, so read this failure first when several are reported.
    void abrirCaixa(const QString& caixa)
    {
        PedidoOperacaoCaixa p;
        p.caixaId = caixa;
        p.valorInformado = 359.60;
        p.abrir = true;
        QString erro;
        ASSERT_EQ(abrirFecharCaixa(p, nullptr, &erro), FalhaOperacaoCaixa::Nenhuma) << erro.toStdString();
    }
    // What the closing of the register's session expects in the drawer.
    double dinheiroEsperado(const QString& caixa)
    {
        // The balance is asked for up to the server's present moment, because the PC's clock reads
        // hours behind it. EXPECT is used since ASSERT cannot stand in a function that returns a
        // value; a balance that fails to load is reported and the calculation goes on with what b
        // holds.
        BalancoCaixa b;
        QString erro;
        EXPECT_TRUE(carregarBalancoCaixa(banco(), caixa, AgrupamentoBalanco::FormaPagamento,
                                         horaDoServidor(banco()).value_or(QDateTime()), &b, &erro))
            << erro.toStdString();
        // The opening amount must equal valorInformado in abrirCaixa. Changing one means changing
        // the other, and the 404.60 in the test as well.
        return calcularValoresEsperados(359.60, b.linhas).dinheiro;
    }
};

// A window shown with the register closed; receber types the payment and presses its key.
struct JanelaRecebimento
{
    const char* nome;
    // Hands over a bare pointer that the loop takes into a unique_ptr, so the lambdas must create
    // the window without a parent or another owner.
    std::function<QWidget*(const QString& conta)> abrir;
    // Casts the widget back with static_cast, which checks nothing at run time: both lambdas of a
    // row must name the same class.
    std::function<void(QWidget*)> receber;
};
}

// Each round works on a register and a receivable of its own, C1 with R1 up to C5 with R5, so a
// payment from one window cannot make up for one that another window lost.
TEST_F(RecebimentosNaSessao, APaymentTakenInAWindowOpenedBeforeTheOpeningCountsInThatSession)
{
    const QList<JanelaRecebimento> janelas = {
        {"Contas a Receber por Cliente",
         [](const QString&) -> QWidget* {
             // When this row runs, R1 is the one receivable the test has inserted for P1, and the
             // 45 typed below equals it. Later rounds add more for the same customer, so moving
             // the row would change what the window has to settle.
             auto* q = new TformQuitarVarios;
             q->operacaodestino = kQuitarReceber;
             q->pessoaid = "P1";
             return q;
         },
         [this](QWidget* w) {
             auto* q = static_cast<TformQuitarVarios*>(w);
             // The success message is scripted before F4 is pressed, because the window shows it
             // while the key is being handled.
             q->edValorRecebido->setText("45");
             q->edForma->setCurrentText("DINHEIRO");
             msgs->esperar(Tipo::Informar, "Quitação registrada com sucesso!");
             teclaJanela(q, Qt::Key_F4);
         }},
        {"Quitação de uma conta",
         [](const QString& conta) -> QWidget* {
             // The one row that uses the conta argument: this window settles a single entry,
             // chosen by its id.
             auto* q = new TformLancamentosQuitacao;
             q->id = conta;
             return q;
         },
         [](QWidget* w) {
             auto* q = static_cast<TformLancamentosQuitacao*>(w);
             q->edValor->setText("45");
             q->edForma->setCurrentText("DINHEIRO");
             teclaJanela(q, Qt::Key_F4);
         }},
        {"Fiados: pagamento",
         [](const QString&) -> QWidget* {
             auto* f = new TformFiados;
             f->pessoaid = "P1";
             return f;
         },
         [](QWidget* w) {
             auto* f = static_cast<TformFiados*>(w);
             // Two keys are needed here: F2 goes before the fields are filled and F5 after them.
             teclaJanela(f, Qt::Key_F2);
             f->edDescricao->setCurrentText("PAGAMENTO");
             f->edCredito->setText("45");
             teclaJanela(f, Qt::Key_F5);
         }},
        {"Saldo do cliente: recarga",
         [](const QString&) -> QWidget* {
             auto* s = new TformSaldoPessoaFormulario;
             s->pessoaid = "P1";
             s->operacao = kOperacaoRecargaSaldo;
             s->funcaoForm = TfuncaoForm::tpRecarregar;
             s->lancamentoid = novoId();
             // The register's id is copied while it is still closed and stays the same after the
             // opening. What the window must not settle at this point is the time or session of
             // the payment.
             s->caixaid = SessaoGlobal.caixaId;
             s->edDescricao->setPlainText("Recarga de saldo do cliente: JOÃO DA SILVA");
             return s;
         },
         [](QWidget* w) {
             auto* s = static_cast<TformSaldoPessoaFormulario*>(w);
             s->edValor->setText("45");
             s->edFormaPagamento->setCurrentText("DINHEIRO");
             teclaJanela(s, Qt::Key_F4);
         }},
        {"Lançamento novo (\"Outros\", \"Novo\" de um extrato)",
         [](const QString&) -> QWidget* {
             auto* l = new TformLancamentosFormulario;
             l->id = novoId();
             // The entry comes filled in except for its amount, which receber types into the field
             // found by the name "valor".
             l->operacao = kOperacaoCredito;
             l->caixaid = SessaoGlobal.caixaId;
             l->pessoaid = "P1";
             l->categoria = "RECEBIMENTO A PRAZO";
             l->formadepagamento = "DINHEIRO";
             l->descricao = "Pagamento de JOÃO DA SILVA";
             return l;
         },
         [](QWidget* w) {
             auto* l = static_cast<TformLancamentosFormulario*>(w);
             l->controle<QLineEdit>("valor")->setText("45");
             teclaJanela(l, Qt::Key_F4);
         }},
    };
    int n = 0;
    for (const JanelaRecebimento& j : janelas) {
        SCOPED_TRACE(j.nome);
        // The increment is complete before the second name is built, so the first round gives C1
        // and R1, not C1 and R0.
        const QString caixa = QStringLiteral("C%1").arg(++n), conta = QStringLiteral("R%1").arg(n);
        prepararCaixaEConta(caixa, conta);
        std::unique_ptr<QWidget> janela(j.abrir(conta));
        // Showing the window before abrirCaixa is the point of the test; with these two calls
        // swapped it would pass even for a window that keeps the time it was opened.
        ativarJanela(janela.get());
        abrirCaixa(caixa);
        j.receber(janela.get());
        msgs->verificarConsumidas();
        // The seeded receivable has operacao 2 and stays out of this count. One means the payment
        // was recorded in this register exactly once; a key handled twice would give 2.
        EXPECT_EQ(valorSQL(banco(),
                           "SELECT COUNT(*) FROM \"lancamentos\" WHERE \"caixaid\" = ? AND \"operacao\" IN (1, 6) "
                           "AND \"status\" = 1",
                           {caixa})
                      .toInt(),
                  1);
        // 359.60 at the opening plus the 45.00 received makes 404.60. A payment left out of the
        // session would give 359.60. The tolerance absorbs binary rounding of the cents.
        EXPECT_NEAR(dinheiroEsperado(caixa), 404.60, 0.001);
    }
}
