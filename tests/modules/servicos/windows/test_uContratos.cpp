/*
 * Drives the contract and project windows from an empty form to stored rows, printed reports and
 * deletion. Finance and sales windows are reached through hooks, and the fixture registers small
 * test windows there that note the parameters they were given or insert the row the real window
 * would leave; the billing test puts the real finance windows back. Control goes from a button to
 * a hook, then to a row in the database and back to the form's own list, which the tests count.
 * Messages and modal scripts must be set up before the click that needs them.
 */
#include "core/ganchos.h"
#include "core/records/ganchosCadastros.h"
#include "sales/ganchosVendas.h"
#include "core/records/modeloConsulta.h"
#include "core/records/modeloFiltroMemoria.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/comandos/escolherRegistrada.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"
#include "modules/servicos/contratos/funcaoContratos.h"
#include "modules/servicos/windows/campoVinculo.h"
#include "modules/servicos/windows/janelasServicos.h"
#include "modules/servicos/contratos/windows/uContratosFormulario.h"
#include "modules/servicos/contratos/windows/uContratosPesquisa.h"
#include "modules/servicos/os/windows/uOsFormulario.h"
#include "modules/servicos/contratos/windows/uProjetosFormulario.h"
#include "modules/servicos/contratos/windows/uProjetosPesquisa.h"
#include "registers/categorias/windows/uGruposFuncao.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"
#include "modules/janelaDeTeste.h"
#include "finance/lancamentos/windows/uLancamentosFormulario.h"
#include "finance/lancamentos/windows/uLancamentosGerar.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/caixas/funcaoCaixas.h"
#include "finance/windows/janelasFinanceiro.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

// Holds the owner's session, two people and the registered test windows. What a form passes to
// another window ends up in the lists at the bottom, so a test can check the hand-over as well as
// its result.
class ContratosJanelas : public BancoModeloFixture
{
protected:
    void SetUp() override
    {
        BancoModeloFixture::SetUp();
        // Both ids are equal, which makes the user the account owner, so no test here has to grant
        // rights.
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = "dono";
        SessaoGlobal.empresaId = "E1";
        SessaoGlobal.empresaNome = "LOJA";
        for (const auto& [id, nome] : {std::pair{"p1", "ANA"}, {"p2", "BRUNO"}})
            executarSQL(banco(), "INSERT INTO \"pessoas\" (\"id\", \"nome\", \"status\") VALUES (?, ?, 1)", {id, nome});
        // Reads the member at the time of the call; an empty text stands for a picker closed
        // without a choice.
        ganchosCadastros().escolherPessoa = [this](QWidget*) { return pessoaEscolhida; };
        // The generator writes three receivables of a third of the total for the contract's
        // provider, as the instalment generator does.
        ganchosVendas().gerarParcelas = [this](QWidget*, const QVariantMap& c) {
            // Keeps the parameters the contract form sent, so the test can check the total and the
            // two people.
            geracoes << c;
            // Writes parc1 to parc3, numbered "1/3" to "3/3" and due one to three months from now.
            // The value 500 is fixed, so the sum fits a contract of 1500 and no other, and a
            // second call would reuse the same ids. The person is whoever the form passed as
            // "pessoaid".
            for (int n = 1; n <= 3; ++n)
                executarSQL(banco(),
                            "INSERT INTO \"lancamentos\" (\"id\", \"empresaid\", \"contratoid\", \"pessoaid\", "
                            "\"operacao\", \"valor\", \"parcela\", \"status\", \"emissao\", \"vencimento\") "
                            "VALUES (?, 'E1', ?, ?, 2, 500, ?, 1, ?, ?)",
                            {QStringLiteral("parc%1").arg(n), c.value("contratoid"), c.value("pessoaid"),
                             QStringLiteral("%1/3").arg(n), QDateTime::currentDateTime(),
                             QDate::currentDate().addMonths(n)});
        };
        // The settlement pays the whole entry.
        ganchosMenu().registrarJanela("TformLancamentosQuitacao", [this](QWidget*, const QVariantMap& p, QWidget*) -> QWidget* {
            // The parameters are captured by value, so the callback does not depend on the
            // caller's map.
            return new JanelaDeTeste([this, p] {
                // Settling adds a second entry, for example "q-parc1", with operation 1 and
                // "quitacaoid" pointing at the entry it pays. It carries no contract id, which
                // keeps it out of the contract's list.
                executarSQL(banco(),
                            "INSERT INTO \"lancamentos\" (\"id\", \"operacao\", \"valor\", \"quitacaoid\", \"status\") "
                            "VALUES (?, 1, ?, ?, 1)",
                            {"q-" + p.value("id").toString(), p.value("valor"), p.value("id")});
            });
        });
        // Notes which entry was asked for and does nothing else; the test reads the id from the
        // list.
        ganchosMenu().registrarJanela("TformLancamentosFormulario", [this](QWidget*, const QVariantMap& p, QWidget*) -> QWidget* {
            lancamentosAbertos << p;
            return new JanelaDeTeste([] {});
        });
        // Notes the selection sent for the booklets. The size of the list also tells whether the
        // window was opened at all.
        ganchosMenu().registrarJanela("TformCarnes", [this](QWidget*, const QVariantMap& p, QWidget*) -> QWidget* {
            carnes << p;
            return new JanelaDeTeste([] {});
        });
        ganchosMenu().registrarJanela("TformComerciosFormulario", [this](QWidget*, const QVariantMap& p, QWidget*) -> QWidget* {
            // The fixture owns this window and get() just lends it, unlike the others, which are
            // returned straight from new.
            venda = std::make_unique<JanelaDeTeste>([this, p] {
                // Type, contract and project come from the parameters, so the row shows up in the
                // contract's list only if the form passed its own id along.
                executarSQL(banco(),
                            "INSERT INTO \"comercios\" (\"id\", \"tipo\", \"contratoid\", \"projetoid\", \"status\", "
                            "\"abertura\", \"total\") VALUES (?, ?, ?, ?, 0, ?, 80)",
                            {p.value("id"), p.value("tipo"), p.value("contratoid"), p.value("projetoid"),
                             QDateTime::currentDateTime()});
            });
            return venda.get();
        });
    }
    void TearDown() override
    {
        // The hooks and registered windows hold callbacks that capture this fixture, so they are
        // cleared before it goes away.
        limparGanchos();
        BancoModeloFixture::TearDown();
    }
    // Reads one column of one row. Table and column are joined into the text because SQL cannot
    // bind identifiers, while the id is bound. A missing row gives an invalid value.
    QVariant coluna(const QString& tabela, const QString& id, const QString& c)
    {
        return valorSQL(banco(), "SELECT \"" + c + "\" FROM \"" + tabela + "\" WHERE \"id\" = ?", {id});
    }
    QString pessoaEscolhida = "p1";
    // Parameter maps in the order the windows were asked for; a list that did not grow shows that
    // its window stayed closed.
    QList<QVariantMap> geracoes, lancamentosAbertos, carnes;
    // Keeps the sale window alive after its hook has returned.
    std::unique_ptr<JanelaDeTeste> venda;
};
}

// A new contract: picking its client names it and stores it; the provider and the value are
// stored; three instalments generated for the provider show under the default view; one is
// settled and leaves the pending view; a settled one opens for editing; the booklets and the
// finance print receive the contract's rows; a sale document carries the contract.
TEST_F(ContratosJanelas, ContratoComVinculosLancamentosQuitadosImpresso)
{
    TformContratosFormulario f;
    f.id = "C1";
    ativarJanela(&f);
    EXPECT_EQ(f.edContratante->text(), "** Nenhum **");
    EXPECT_EQ(f.grupoStatus->checkedId(), 0);
    // Continuing without a name stops at the warning, and the count below shows that no
    // half-filled row is left behind.
    msgs->esperar(Tipo::Avisar, "Informe o \"Nome do Contrato\"");
    f.btnContinuar->click();
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"contratos\"").toInt(), 0);

    // The number has to be there before the client is picked, because the suggested name is built
    // from both: "CONTRATO N°12/2025 COM ANA".
    f.edNumero->setText("12/2025");
    f.lbHoje->click();
    // Picking the client is enough to store the contract; no save button is pressed before the row
    // is read.
    f.edContratante->aoEscolher();
    EXPECT_EQ(f.edNome->text(), "CONTRATO N°12/2025 COM ANA");
    EXPECT_EQ(coluna("contratos", "C1", "nome").toString(), "CONTRATO N°12/2025 COM ANA");
    EXPECT_EQ(coluna("contratos", "C1", "empresaid").toString(), "E1");
    // The provider is a second pick through the same person hook. It must not change the name,
    // which was built from the client.
    pessoaEscolhida = "p2";
    f.edContratado->aoEscolher();
    EXPECT_EQ(f.edNome->text(), "CONTRATO N°12/2025 COM ANA");
    f.edValor->setText("1.500,00");
    pessoaEscolhida.clear();
    f.edImovel->setText("x");
    EXPECT_EQ(coluna("contratos", "C1", "contratadoid").toString(), "p2");

    f.btnGerar->click();
    ASSERT_EQ(geracoes.size(), 1);
    // The total travels as the text typed, while the column checked below holds the number 1500.
    EXPECT_EQ(geracoes[0].value("edValorTotal").toString(), "1.500,00");
    // The client goes along for receivables and the provider separately for payables, so the
    // generator can choose by operation.
    EXPECT_EQ(geracoes[0].value("pessoaid").toString(), "p1");
    EXPECT_EQ(geracoes[0].value("pessoaidPagar").toString(), "p2");
    EXPECT_DOUBLE_EQ(coluna("contratos", "C1", "valor").toDouble(), 1500);
    EXPECT_EQ(f.lancamentosVisiveis(), 3);

    // The settle button works on the current row, so the instalment is looked up by id first.
    f.GridFinanceiro->definirLinhaAtual(f.GridFinanceiro->modelo()->localizar("id", "parc1"));
    f.btnQuitar->click();
    // The default view shows settled and pending entries alike, so the count stays at 3.
    EXPECT_EQ(f.lancamentosVisiveis(), 3);
    // The second option shows pending entries: 3 minus the one just settled. The third shows the
    // settled one.
    f.grupoQuitacao->button(1)->click();
    EXPECT_EQ(f.lancamentosVisiveis(), 2);
    f.grupoQuitacao->button(2)->click();
    EXPECT_EQ(f.lancamentosVisiveis(), 1);
    f.checkCreditos->click();
    EXPECT_EQ(f.lancamentosVisiveis(), 1); // the settling credit is not the contract's
    // The view has changed since the last selection, so the row is looked up again before it is
    // opened.
    f.GridFinanceiro->definirLinhaAtual(f.GridFinanceiro->modelo()->localizar("id", "parc1"));
    f.abrirLancamentoAtual();
    ASSERT_EQ(lancamentosAbertos.size(), 1);
    EXPECT_EQ(lancamentosAbertos[0].value("id").toString(), "parc1");

    f.btnCarnes->click();
    ASSERT_EQ(carnes.size(), 1);
    // The booklets are asked for by contract, so the contract's id has to be among the values
    // sent.
    EXPECT_TRUE(carnes[0].value("valores").toList().contains("C1"));
    quandoAbrirModal<TformRelatorioGenerico>([](TformRelatorioGenerico* r) {
        EXPECT_EQ(r->titulorelatorio, "LOJA - Relatório Financeiro do Contrato: CONTRATO N°12/2025 COM ANA");
        // The screen shows one settled entry at this point, yet the report receives three: the
        // print does not follow the settlement filter.
        EXPECT_EQ(r->queryRecebida->linhas(), 3);
    });
    f.btnImprimirFinanceiro->click();

    // The buttons are keyed by document type; the one for type 2 must produce a row of that type
    // in the contract's list.
    f.botoesNegociacao.value(2)->click();
    ASSERT_EQ(f.GridNegociacoes->modelo()->linhas(), 1);
    EXPECT_EQ(f.GridNegociacoes->valorAtual("tipo").toInt(), 2);

    // Settled entries with the receivables switched off leave nothing to show, since the
    // instalments are receivables.
    f.grupoQuitacao->button(2)->click();
    f.checkReceber->click();
    EXPECT_EQ(f.lancamentosVisiveis(), 0);
    // With an empty list the form gives this message instead of opening the booklets, so the
    // recorded count stays at 1.
    msgs->esperar(Tipo::Informar, "Nenhum lançamento disponível para emissão de carnê!");
    f.btnCarnes->click();
    EXPECT_EQ(carnes.size(), 1);

    // Esc with a typed change asks; "no" closes without it.
    f.edNumero->setText("13/2025");
    msgs->esperar(Tipo::Confirmar, "As alterações deste contrato ainda não foram salvas", false);
    teclaEvento(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    // The "no" discards the typed number, and the stored one is still the first.
    EXPECT_EQ(coluna("contratos", "C1", "numero").toString(), "12/2025");
    msgs->verificarConsumidas();
}

// A contract's billing, through the generator and the entry window themselves: a receivable
// series goes to the client (first person), the generator's links page shows the contract; a
// payable goes to the provider; a person picked in the generator stays whatever the operation.
TEST_F(ContratosJanelas, CobrancaDoContratoVaiParaOCliente)
{
    // Client p1 and provider p2 differ, so the person on a generated entry tells which side was
    // billed. The value 4200 divides evenly by twelve.
    executarSQL(banco(), "INSERT INTO \"contratos\" (\"id\", \"empresaid\", \"nome\", \"datainicial\", \"status\", "
                         "\"valor\", \"contratanteid\", \"contratadoid\") VALUES ('C1', 'E1', 'MANUTENÇÃO AURORA', ?, 1, "
                         "4200, 'p1', 'p2')",
                {QDate::currentDate()});
    // The one open register, taken by the generator without its list.
    executarSQL(banco(), "INSERT INTO \"caixas\" (\"id\", \"empresaid\", \"tipo\", \"nome\", \"status\") "
                         "VALUES ('CX', 'E1', '1', 'CAIXA', 0)");
    // The entry that opens the register, dated an hour back so that it comes before anything
    // generated here.
    executarSQL(banco(), "INSERT INTO \"lancamentos\" (\"id\", \"empresaid\", \"caixaid\", \"operacao\", \"valor\", "
                         "\"status\", \"emissao\", \"categoria\") VALUES ('AB', 'E1', 'CX', 3, 0, 1, ?, ?)",
                {QDateTime::currentDateTime().addSecs(-3600), QString::fromLatin1(kCategoriaAberturaCaixa)});
    // Puts the real finance windows in place of the fixture's recorders; the last part of this
    // test waits for the real entry window.
    registrarJanelasFinanceiro();
    // Replaces the fixture's fixed instalments with the real generator, called with the parameters
    // the contract form sends.
    ganchosVendas().gerarParcelas = [](QWidget* pai, const QVariantMap& c) { abrirGeradorParcelas(pai, c); };
    TformContratosFormulario f;
    f.id = "C1";
    ativarJanela(&f);
    // A receivable bills the client, a payable the provider, and a payable with a person picked by
    // hand keeps that person.
    const struct
    {
        int operacao; // the option clicked, in the window's order: Receber, Pagar
        bool escolher; // a person picked in the links page
        const char* pessoa;
        const char* nome;
    } casos[] = {{0, false, "p1", "ANA"}, {1, false, "p2", "BRUNO"}, {1, true, "p1", "ANA"}};
    for (const auto& c : casos) {
        // Gives each case its own trace number: 0, 10 and 11.
        SCOPED_TRACE(c.operacao * 10 + c.escolher);
        // Clears the entries of the previous case, so the count of 12 and the sum of 4200 describe
        // a single run.
        executarSQL(banco(), "DELETE FROM \"lancamentos\" WHERE \"contratoid\" = 'C1'");
        quandoAbrirModal<TformLancamentosGerar>([&](TformLancamentosGerar* g) {
            EXPECT_EQ(g->edPessoa->text(), "ANA"); // no operation yet: the client
            // Clicks the opposite option first, so the person has to follow a real change of
            // operation and not just the first choice.
            g->grupoOperacao->button(1 - c.operacao)->click();
            g->grupoOperacao->button(c.operacao)->click();
            g->edCategoria->setCurrentText("CONTRATOS");
            // Twelve monthly instalments of a 4200 total come to 350 each.
            g->edQuantidade->setText("12");
            g->edCiclo->setCurrentIndex(4); // Mensal
            g->edDescricao->setPlainText("Manutenção mensal");
            g->btnContinuar->click();
            EXPECT_EQ(g->edContrato->text(), "MANUTENÇÃO AURORA");
            // In the third case the field still shows the provider here, because nobody has been
            // picked yet; c.nome is the name expected at the end.
            EXPECT_EQ(g->edPessoa->text(), c.escolher ? "BRUNO" : c.nome);
            if (c.escolher) {
                // Sets the id and then emits the signal by hand, which is how the window learns
                // that a user made the choice.
                g->edPessoa->definirId("p1");
                emit g->edPessoa->idEscolhido("p1");
                // Switching the operation to and fro would bring the provider back if the window
                // did not remember the manual pick.
                g->grupoOperacao->button(0)->click();
                g->grupoOperacao->button(1)->click();
            }
            EXPECT_EQ(g->edPessoa->text(), c.nome);
            EXPECT_TRUE(g->confirmarGeracao());
        });
        f.btnGerar->click();
        // Counts active entries of the expected person, so instalments written for the other side
        // would make this fall short of 12.
        EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"lancamentos\" WHERE \"contratoid\" = 'C1' AND \"pessoaid\" = ? "
                                    "AND \"status\" = 1",
                           {c.pessoa})
                      .toInt(),
                  12);
        // The sum filters by neither person nor status, so extra entries of the contract would
        // push it above 4200.
        EXPECT_DOUBLE_EQ(valorSQL(banco(), "SELECT SUM(\"valor\") FROM \"lancamentos\" WHERE \"contratoid\" = 'C1'").toDouble(),
                         4200);
    }
    // A single entry of the contract: the client for a receivable, the provider for a payable.
    quandoAbrirModal<TformLancamentosFormulario>([](TformLancamentosFormulario* l) {
        const QString pessoas[] = {"p1", "p2", "p1"};
        // Receivable, payable and receivable again: the person must change both ways, not just
        // away from the first value.
        for (int i = 0; i < 3; ++i) {
            // The button is found through the form's own list of operations, so the check does not
            // depend on their order on the screen.
            l->grupo("operacao")->button(operacoesDoFormulario().indexOf(i == 1 ? kOperacaoPagar : kOperacaoReceber))->click();
            EXPECT_EQ(l->registro().valor("pessoaid").toString(), pessoas[i]) << i;
        }
    });
    f.btnAdicionar->click();
    msgs->verificarConsumidas();
}

// Esc on a stored contract with a typed change saves it on a "yes"; "Fechar Janela [ESC]"
// saves without asking; an untouched new contract closes without a word and stores nothing.
TEST_F(ContratosJanelas, FecharNuncaPerdeEdicoes)
{
    // Stored without a number, which lets the next block tell whether its typed "7" was saved.
    executarSQL(banco(), "INSERT INTO \"contratos\" (\"id\", \"empresaid\", \"nome\", \"datainicial\", \"status\", \"valor\") "
                         "VALUES ('C2', 'E1', 'ALUGUEL', ?, 1, 300)",
                {QDate::currentDate()});
    {
        TformContratosFormulario f;
        f.id = "C2";
        ativarJanela(&f);
        EXPECT_EQ(f.edValor->text(), "300,00");
        f.edNome->setText("ALUGUEL SALA 2");
        // The scripted answer is "yes", so closing saves the new name first.
        msgs->esperar(Tipo::Confirmar, "As alterações deste contrato ainda não foram salvas", true);
        teclaEvento(&f, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(coluna("contratos", "C2", "nome").toString(), "ALUGUEL SALA 2");
        // Zero marks the row as still to be uploaded, so a save made while closing is not left out
        // of the next synchronisation.
        EXPECT_EQ(coluna("contratos", "C2", "sincronizado").toInt(), 0);
    }
    {
        TformContratosFormulario f;
        f.id = "C2";
        ativarJanela(&f);
        // A value that is no amount is told and stops the close: nothing stored, nothing lost.
        f.edValor->setText("abc");
        // A valid change next to the invalid value: the refused close must not store this one on
        // its own.
        f.edNumero->setText("7");
        msgs->esperar(Tipo::Avisar, "O valor de \"Valor\" não é um número válido.");
        f.btnFechar->click();
        // Checked here as well as at the end, to tie the warning to the first close and not to the
        // one that follows.
        msgs->verificarConsumidas();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.edValor->text(), "abc");
        EXPECT_NE(coluna("contratos", "C2", "numero").toString(), "7");
        EXPECT_DOUBLE_EQ(coluna("contratos", "C2", "valor").toDouble(), 300);
        // The point separates thousands, so "2.500" is stored as 2500 and shown again as
        // "2.500,00".
        f.edValor->setText("2.500");
        f.btnFechar->click();
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(coluna("contratos", "C2", "numero").toString(), "7");
        EXPECT_DOUBLE_EQ(coluna("contratos", "C2", "valor").toDouble(), 2500);
        EXPECT_EQ(f.edValor->text(), "2.500,00");
    }
    {
        TformContratosFormulario f;
        f.id = "C3";
        ativarJanela(&f);
        // No message is queued, since an untouched new contract has nothing to ask about.
        teclaEvento(&f, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"contratos\" WHERE \"id\" = 'C3'").toInt(), 0);
    }
    msgs->verificarConsumidas();
}

// The search cancels an active contract, then removes it; the contract search and the project
// search are the pickers other modules reach by their registered names.
TEST_F(ContratosJanelas, PesquisaExcluiEEscolhe)
{
    // Active (1) and with ANA as client, whose name the search column and the typed filter below
    // rely on.
    executarSQL(banco(), "INSERT INTO \"contratos\" (\"id\", \"empresaid\", \"nome\", \"datainicial\", \"status\", "
                         "\"contratanteid\") VALUES ('C1', 'E1', 'LIMPEZA', ?, 1, 'p1')",
                {QDate::currentDate()});
    executarSQL(banco(), "INSERT INTO \"projetos\" (\"id\", \"empresaid\", \"nome\", \"categoria\", \"datainicial\", "
                         "\"status\") VALUES ('P1', 'E1', 'Obra', 'REFORMA', ?, 0)",
                {QDate::currentDate()});
    // The pickers are looked up by name, so the windows have to be registered before the first
    // lookup.
    registrarJanelasServicos();
    // Runs while the lookup below is waiting. A failed ASSERT would leave this callback before
    // selecionar(), so the window would get no choice from here.
    quandoAbrirModal<TformContratosPesquisa>([](TformContratosPesquisa* p) {
        ASSERT_EQ(p->modelo()->linhas(), 1);
        EXPECT_EQ(p->valorSelecionado("contrantante").toString(), "ANA");
        // Takes the current row and ends the modal; its id becomes the result of the lookup.
        p->selecionar();
    });
    EXPECT_EQ(escolherNaJanelaRegistrada(nullptr, "TformContratosPesquisa"), "C1");
    quandoAbrirModal<TformProjetosPesquisa>([](TformProjetosPesquisa* p) { p->selecionar(); });
    EXPECT_EQ(escolherNaJanelaRegistrada(nullptr, "TformProjetosPesquisa"), "P1");

    TformContratosPesquisa p;
    ativarJanela(&p);
    EXPECT_EQ(p.windowTitle(), ".:: LOJA: Contratos - Pesquisa ::.");
    p.edContratante->setFocus();
    // The letters turn into capitals as they are typed. BRUNO is not this contract's client, so
    // the filter hides the one row.
    digitarTexto(p.edContratante, "bru");
    EXPECT_EQ(p.edContratante->text(), "BRU");
    // The count is taken from the in-memory filter that sits on the grid, because typing narrows
    // what is shown.
    EXPECT_EQ(p.grade()->filtroMemoria()->rowCount(), 0);
    p.edContratante->clear();
    // "an" finds "ANA": part of the name is enough.
    digitarTexto(p.edContratante, "an");
    EXPECT_EQ(p.grade()->filtroMemoria()->rowCount(), 1);
    // The first deletion cancels (-1) and the second, made from the cancelled list, removes (-2).
    // The two questions differ in wording, so the queued texts also prove which step was taken.
    msgs->esperar(Tipo::Confirmar, "Tem certeza que deseja cancelar Contrato?", true);
    p.findChild<QPushButton*>("btnExcluir")->click();
    EXPECT_EQ(coluna("contratos", "C1", "status").toInt(), -1);
    p.grupoStatus->button(3)->click();
    ASSERT_EQ(p.modelo()->linhas(), 1);
    msgs->esperar(Tipo::Confirmar, "Tem certeza que deseja excluir Contrato?", true);
    p.findChild<QPushButton*>("btnExcluir")->click();
    EXPECT_EQ(coluna("contratos", "C1", "status").toInt(), -2);
    // Back at the first option, the removed contract must be absent there as well.
    p.grupoStatus->button(0)->click();
    EXPECT_EQ(p.modelo()->linhas(), 0);
    msgs->verificarConsumidas();
}

// A new project: refused without a category; members added (a cancelled function window adds
// nobody, a person twice is refused), one removed and stamped for upload; a contract and a
// service order created from it carry the project; closing with a typed change asks.
TEST_F(ContratosJanelas, ProjetoComMembrosContratoEOrdem)
{
    TformProjetosFormulario f;
    f.id = "P1";
    ativarJanela(&f);
    EXPECT_EQ(f.grupoStatus->checkedId(), 0);
    EXPECT_EQ(f.datainicial->date(), QDate::currentDate());
    // The fields are checked one at a time, category before name, so each click raises a single
    // warning.
    msgs->esperar(Tipo::Avisar, "Informe a categoria do projeto antes de continuar...");
    f.btnContinuar->click();
    f.edCategoria->setText("REFORMA");
    msgs->esperar(Tipo::Avisar, "Informe o nome do projeto antes de continuar...");
    f.btnContinuar->click();
    f.edNome->setText("Casa Azul");
    // With both filled in, this click stores the project and moves on to the second page, where
    // the lists are.
    f.btnContinuar->click();
    EXPECT_EQ(f.abas->currentIndex(), 1);
    EXPECT_EQ(coluna("projetos", "P1", "empresaid").toString(), "E1");

    // The person has been picked by now, but rejecting the function window has to drop that pick.
    quandoAbrirModal<TformGruposFuncao>([](TformGruposFuncao* g) { g->reject(); });
    f.btnAdicionarMembro->click();
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"pessoasgrupos\"").toInt(), 0);
    // isHidden() asks about the widget's own state; isVisible() would also be false just because a
    // parent or page is not shown.
    EXPECT_TRUE(f.gridMembros->isHidden());
    quandoAbrirModal<TformGruposFuncao>([](TformGruposFuncao* g) { g->confirmar(); });
    f.btnAdicionarMembro->click();
    ASSERT_EQ(f.gridMembros->modelo()->linhas(), 1);
    EXPECT_EQ(f.gridMembros->valorAtual("pessoanome").toString(), "ANA");
    EXPECT_FALSE(f.gridMembros->isHidden());
    // The picker still answers ANA, so the repeat is refused with a warning and no function window
    // is scripted.
    msgs->esperar(Tipo::Avisar, "Esta pessoa já está adicionada na lista");
    f.btnAdicionarMembro->click();
    // The key is read before the removal, since the grid has no row to ask afterwards.
    const QString membro = f.gridMembros->chaveAtual();
    // Marks the member as already uploaded, so the zero found below can come from nothing but the
    // removal.
    executarSQL(banco(), "UPDATE \"pessoasgrupos\" SET \"sincronizado\" = 1");
    f.btnRemoverMembro->click();
    // Removing a member keeps the row and sets its status to 0, so the change can still be sent
    // on.
    EXPECT_EQ(coluna("pessoasgrupos", membro, "status").toInt(), 0);
    EXPECT_EQ(coluna("pessoasgrupos", membro, "sincronizado").toInt(), 0);
    EXPECT_EQ(f.gridMembros->modelo()->linhas(), 0);

    // The script does not touch the project; the new contract must get P1 from the window that
    // opened it.
    quandoAbrirModal<TformContratosFormulario>([](TformContratosFormulario* c) {
        c->edNome->setText("EMPREITADA");
        c->lbHoje->click();
        c->btnContinuar->click();
        c->btnFechar->click();
    });
    f.btnAdicionarContrato->click();
    ASSERT_EQ(f.gridContratos->modelo()->linhas(), 1);
    EXPECT_EQ(f.gridContratos->valorAtual("projetoid").toString(), "P1");

    // The client comes from the person hook. Nothing is saved explicitly, so closing the order has
    // to store it.
    quandoAbrirModal<TformOsFormulario>([](TformOsFormulario* o) {
        o->edDescricao->setPlainText("Pintura da fachada");
        o->edCliente->aoEscolher();
        o->btnFechar->click();
    });
    f.btnNovaOs->click();
    ASSERT_EQ(f.gridOs->modelo()->linhas(), 1);
    EXPECT_EQ(f.gridOs->valorAtual("projetoid").toString(), "P1");

    // The top print runs the lists that have rows, one report after the other.
    QStringList titulos;
    // Each report needs its own script, so the callback sets up the next one while the current
    // window is open. It is a std::function because it has to refer to itself, and it stops after
    // two titles.
    std::function<void()> armar = [&] {
        quandoAbrirModal<TformRelatorioGenerico>([&](TformRelatorioGenerico* r) {
            titulos << r->titulorelatorio;
            if (titulos.size() < 2) armar();
        });
    };
    armar();
    f.btnImprimir->click();
    // The list order is part of the check: contracts first, then orders. The member list is empty
    // after the removal, so no report is expected for it.
    EXPECT_EQ(titulos, (QStringList{"LOJA - Relatório de Contratos do Projeto: Casa Azul",
                                    "LOJA - Relatório de Ordens de Serviço do Projeto: Casa Azul"}));

    f.edDescricao->setPlainText("Pintura");
    // The close button of a project asks before saving, while that of a contract saves without a
    // question. The answer here is "yes", so the description must be stored.
    msgs->esperar(Tipo::Confirmar, "As alterações deste projeto ainda não foram salvas", true);
    f.btnFechar->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(coluna("projetos", "P1", "descricao").toString(), "Pintura");
    msgs->verificarConsumidas();
}
