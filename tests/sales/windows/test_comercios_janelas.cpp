/*
 * Drives the sales document window as a user would, with keys, menus and modal choosers, and
 * checks both what the window shows and what the database then holds. Expected messages and modal
 * answers are scripted before the action that raises them, because they are consumed while that
 * action is still running. Most tests store a document, open it by id, act on it and read the row
 * back. Status 0 is an open document, 1 a finalised one and -1 a cancelled one.
 */
#include "core/text/funcaoUUID.h"
#include "core/ganchos.h"
#include "core/records/modeloConsulta.h"
#include "core/windows/base/uGradeConsulta.h"
#include "registers/windows/uPessoasPesquisa.h"
#include "sales/comercioDeTeste.h"
#include "sales/funcaoComercioStatus.h"
#include "sales/windows/janelasVendas.h"
#include "sales/windows/uComerciosFormulario.h"
#include "support/janelasTeste.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

// Holds the one document window that janelaComercios() hands out and keeps between openings.
// Because it is reused, a test must leave it closed, and closing must clear the previous
// document's state.
class ComerciosJanelas : public ComercioFixture
{
protected:
    // The base fixture comes first because the inserts need its database. M1 is the property that
    // a new sale is expected to carry in imovelid.
    void SetUp() override
    {
        ComercioFixture::SetUp();
        executar("INSERT INTO \"imoveis\" (\"id\", \"empresaid\", \"nome\", \"status\") VALUES ('M1', 'E1', 'LOJA', 1)");
        produto("1");
        janela = janelaComercios();
    }
    // Closes a window that a failed or unfinished test left open, before the hooks and the
    // database under it go away.
    void TearDown() override
    {
        if (janela && janela->isVisible()) janela->reject();
        limparGanchos();
        ComercioFixture::TearDown();
    }
    // The id and kind are set before the window is shown, since opening loads the document from
    // them. The kind matters for a new id; for a stored document the row's own kind replaces it.
    void abrir(const QString& id, int tipo = kTipoComercioVenda)
    {
        janela->id = id;
        janela->tipo = tipo;
        ativarJanela(janela);
    }
    TformComerciosFormulario* janela = nullptr;
};
}

// A new sale: nothing is stored until the customer is chosen; the customer's phone comes
// along; closing stores the row, and opening it again shows it as stored.
TEST_F(ComerciosJanelas, NovaVendaComClienteGravaEReabre)
{
    pessoa("P1", 0, "11 5555-0000");
    const QString id = novoId();
    abrir(id);
    // The visible order code is the first five characters of the id, in upper case.
    EXPECT_EQ(janela->edPedidoCodigo->text(), id.left(5).toUpper());
    EXPECT_EQ(janela->btnBuscarPessoa->text(), "Cliente [F9]");
    EXPECT_EQ(janela->GrupoInfo->title(), "Venda*");
    EXPECT_TRUE(doc(id).isEmpty());

    // The handler must be registered before F9, because the key press does not return until the
    // modal search has closed.
    quandoAbrirModal<TformPessoasPesquisa>([](TformPessoasPesquisa* p) { p->selecionar(); });
    teclaJanela(janela, Qt::Key_F9);
    EXPECT_EQ(janela->edPessoa->text(), "PESSOA P1");
    EXPECT_EQ(janela->edContatos->text(), "11 5555-0000");
    QVariantMap d = doc(id);
    EXPECT_EQ(d["pessoaid"].toString(), "P1");
    EXPECT_EQ(d["status"].toInt(), 0);
    EXPECT_EQ(d["origem"].toString(), "DESKTOP");
    EXPECT_EQ(d["imovelid"].toString(), "M1");
    EXPECT_EQ(d["funcionarioid"].toString(), "U1");
    EXPECT_EQ(d["sincronizado"].toInt(), 0);

    janela->edIdentificacao->setText("MESA 4");
    // setText does not emit editingFinished, so the signal that makes the window save the field is
    // sent by hand.
    emit janela->edIdentificacao->editingFinished();
    EXPECT_EQ(doc(id)["identificacao"].toString(), "MESA 4");
    teclaJanela(janela, Qt::Key_Escape);
    EXPECT_FALSE(janela->isVisible());
    // The window object outlives the closing, so the customer must be cleared or the next new sale
    // would start with this one.
    EXPECT_TRUE(janela->pessoaid.isEmpty());

    abrir(id);
    EXPECT_EQ(janela->edPessoa->text(), "PESSOA P1");
    EXPECT_EQ(janela->edIdentificacao->text(), "MESA 4");
    EXPECT_TRUE(janela->PanelAdicionar->isVisible());
    EXPECT_FALSE(janela->MenuReabrir->isVisible());
}

TEST_F(ComerciosJanelas, NovaVendaFechadaSemNadaNaoGrava)
{
    const QString id = novoId();
    abrir(id);
    janela->reject();
    EXPECT_TRUE(doc(id).isEmpty());
}

// Without a working cash register and without a chooser, an employee's new document closes
// with the message and stores nothing.
TEST_F(ComerciosJanelas, SemCaixaNaoCriaDocumento)
{
    SessaoGlobal.usuarioId = "FUNC";
    const QString id = novoId();
    msgs->esperar(Tipo::Avisar, "Você precisa escolher um Caixa");
    abrir(id);
    // Polls while events are processed, as the window may close itself only after the opening call
    // has returned.
    QTRY_VERIFY(!janela->isVisible());
    EXPECT_TRUE(doc(id).isEmpty());
}

// Finalising from the keyboard closes the window with the sale finalised and its stock moved;
// opening it again shows the closed state. Unpaid, it switches to the entries instead.
TEST_F(ComerciosJanelas, FinalizarEReabrirPeloTeclado)
{
    documento("c1", kTipoComercioVenda);
    linhaDoc("l1", "c1", "p1", 2, 30);
    abrir("c1");
    // The 30 given to linhaDoc is the line's total, not a unit price: two units still make 30, not
    // 60.
    EXPECT_EQ(janela->edTotal->text(), "R$ 30,00");
    EXPECT_EQ(janela->edTotalRestante->text(), "R$ 30,00");
    msgs->esperar(Tipo::Avisar, "concluir os lançamentos");
    teclaJanela(janela, (Qt::CTRL | Qt::Key_X).toCombined());
    // Fails if the scripted warning never appeared, which the state checks below would not reveal
    // by themselves.
    msgs->verificarConsumidas();
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(janela->abas->currentIndex(), 1);
    EXPECT_EQ(doc("c1")["status"].toInt(), 0);
    // The refused attempt still writes the computed total to the document, while the status stays
    // 0.
    EXPECT_DOUBLE_EQ(doc("c1")["total"].toDouble(), 30);

    // The payment goes straight into the database, so the window is closed and opened again to
    // load it. It equals the total of 30, which lets the same shortcut finalise this time.
    lancamento("f1", "c1", kOperacaoCredito, 30);
    janela->reject();
    abrir("c1");
    EXPECT_EQ(janela->edTotalFinanceiro->text(), "R$ 30,00");
    teclaJanela(janela, (Qt::CTRL | Qt::Key_X).toCombined());
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(doc("c1")["status"].toInt(), 1);
    EXPECT_EQ(linhas("\"id\" = 'l1' AND \"status\" = 1"), 1);

    abrir("c1");
    EXPECT_TRUE(janela->MenuReabrir->isVisible());
    EXPECT_FALSE(janela->PanelAdicionar->isVisible());
    EXPECT_FALSE(janela->GrupoInfo->isEnabled());
    EXPECT_FALSE(janela->btnFinalizar->isEnabled());
    // The true is the scripted answer "Yes". Reopening happens in place: the window stays open and
    // its editing controls come back without another load by the test.
    msgs->esperar(Tipo::Confirmar, "reabrir", true).esperar(Tipo::Informar, "Pedido reaberto com sucesso!");
    janela->MenuReabrir->trigger();
    EXPECT_EQ(doc("c1")["status"].toInt(), 0);
    EXPECT_TRUE(janela->PanelAdicionar->isVisible());
    EXPECT_TRUE(janela->btnFinalizar->isEnabled());
}

// Alt+Del asks; "No" keeps the window and the sale, "Yes" cancels it and its movement.
TEST_F(ComerciosJanelas, CancelarPeloTeclado)
{
    documento("c1", kTipoComercioVenda);
    linhaDoc("l1", "c1", "p1", 1, 10);
    lancamento("f1", "c1", kOperacaoCredito, 10);
    // An ASSERT, because cancelling a sale that was never finalised would test another path.
    ASSERT_EQ(finalizarComercio("c1"), ResultadoComercio::Concluido);
    abrir("c1");
    msgs->esperar(Tipo::Confirmar, "Tem certeza cancelar", false);
    teclaJanela(janela, (Qt::ALT | Qt::Key_Delete).toCombined());
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(doc("c1")["status"].toInt(), 1);
    msgs->esperar(Tipo::Confirmar, "Tem certeza cancelar", true).esperar(Tipo::Informar, "cancelado com sucesso");
    teclaJanela(janela, (Qt::ALT | Qt::Key_Delete).toCombined());
    msgs->verificarConsumidas();
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(doc("c1")["status"].toInt(), -1);
    // Cancelling reaches the lines too: l1 goes to -1 along with its document.
    EXPECT_EQ(linhas("\"id\" = 'l1' AND \"status\" = -1"), 1);
}

// Tab keys by document kind: a stock issue has no entries tab, so F4 stays on the lines.
TEST_F(ComerciosJanelas, TeclasDasAbas)
{
    documento("c1", kTipoComercioVenda);
    abrir("c1");
    teclaJanela(janela, Qt::Key_F4);
    EXPECT_EQ(janela->abas->currentIndex(), 1);
    teclaJanela(janela, Qt::Key_Home);
    EXPECT_EQ(janela->abas->currentIndex(), 0);
    // Goes back to the entries tab first, so that F11 has to change the tab as well as move the
    // focus.
    teclaJanela(janela, Qt::Key_F4);
    teclaJanela(janela, Qt::Key_F11);
    EXPECT_EQ(janela->abas->currentIndex(), 0);
    EXPECT_TRUE(janela->edBarras->hasFocus());
    teclaJanela(janela, Qt::Key_F10);
    EXPECT_TRUE(janela->edIdentificacao->hasFocus());
    janela->reject();

    documento("s1", kTipoComercioConsumo);
    abrir("s1", kTipoComercioVenda); // the stored type wins
    EXPECT_EQ(janela->tipo, kTipoComercioConsumo);
    EXPECT_EQ(janela->btnBuscarPessoa->text(), "Reponsável [F9]");
    EXPECT_FALSE(janela->GrupoEdicao->isVisible());
    teclaJanela(janela, Qt::Key_F4);
    EXPECT_EQ(janela->abas->currentIndex(), 0);
}

// A quote turned into a sale keeps its id and lines and shows the sale's menus.
TEST_F(ComerciosJanelas, TransformarOrcamento)
{
    documento("o1", kTipoComercioOrcamento);
    linhaDoc("l1", "o1", "p1", 1, 10);
    abrir("o1");
    EXPECT_TRUE(janela->TransformarEmNegociacao->isVisible());
    // abrir passed the sale kind by default, yet the entries tab is hidden: the stored quote kind
    // decided.
    EXPECT_FALSE(janela->abas->isTabVisible(1));
    msgs->esperar(Tipo::Confirmar, "transformar este Orçamento em uma Venda", true);
    janela->TransformarEmNegociacao->trigger();
    EXPECT_EQ(janela->tipo, kTipoComercioVenda);
    EXPECT_TRUE(janela->abas->isTabVisible(1));
    EXPECT_FALSE(janela->TransformarEmNegociacao->isVisible());
    // The line is still in the grid after the change of kind, without the window being opened
    // again.
    EXPECT_EQ(janela->GridItens->modelo()->linhas(), 1);
    EXPECT_EQ(doc("o1")["tipo"].toInt(), kTipoComercioVenda);
}

// The menu's commands open the kept window with a new id and their kind.
TEST_F(ComerciosJanelas, ComandoDoMenu)
{
    // Fills the menu hook that the next line looks up; TearDown clears it again for the other
    // tests.
    registrarJanelasVendas();
    const auto criar = ganchos().menu.janela("TformComerciosFormulario");
    ASSERT_TRUE(criar);
    QWidget* w = criar(nullptr, {{"novoId", true}, {"tipo", 2}, {"comanda", 0}}, nullptr);
    EXPECT_EQ(w, janela);
    EXPECT_EQ(janela->tipo, 2);
    // The novoId flag makes the command create an id of 32 characters, as long as the schema's
    // varchar(32) id columns.
    EXPECT_EQ(janela->id.size(), 32);
    const QString primeiro = janela->id;
    // Hands the window in as the one already there; the same object is reused, but it must get a
    // fresh id or the new sale would overwrite the first.
    criar(nullptr, {{"novoId", true}, {"tipo", 0}}, w);
    EXPECT_NE(janela->id, primeiro);
}

// comercioAbrir shows the document and stamps it afterwards.
TEST_F(ComerciosJanelas, ComercioAbrirMarcaParaEnvio)
{
    documento("c1", kTipoComercioVenda);
    // comercioAbrir runs the window modally, so the handler that closes it has to be in place
    // before the call.
    quandoAbrirModal<TformComerciosFormulario>([](TformComerciosFormulario* j) { j->reject(); });
    comercioAbrir("c1");
    EXPECT_EQ(doc("c1")["sincronizado"].toInt(), 0);
}
