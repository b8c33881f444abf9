/*
 * Drives the service order and task windows, with their searches, through real clicks and keys and
 * compares the outcome with the database. The sale, entry and statement windows that an order
 * opens are replaced through ganchosMenu by small test windows that record their parameters or
 * write the rows such a window would leave. An order therefore goes its whole way here: tasks and
 * a sale are attached, closing is refused while either is open, and then it is closed. Messages
 * and modal windows are scripted before the action that raises them, and rights are tested by
 * switching the session from the owner to an employee.
 */
#include "core/access/funcaoPermissoes.h"
#include "core/ganchos.h"
#include "core/records/ganchosCadastros.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "modules/servicos/windows/campoVinculo.h"
#include "modules/servicos/os/windows/uOsFormulario.h"
#include "modules/servicos/os/windows/uOsPesquisa.h"
#include "modules/servicos/tarefas/windows/uTarefasFormulario.h"
#include "modules/servicos/tarefas/windows/uTarefasPesquisa.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"
#include "modules/janelaDeTeste.h"

#include <QDateTimeEdit>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QDateEdit>
#include <QDialog>
#include <functional>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

// Besides the stored people, the fixture keeps what the order windows asked of the windows they
// opened: aberturasVenda and extratos hold the parameters of each opening, and statusVenda decides
// how a sale is left.
class ServicosJanelas : public BancoModeloFixture
{
protected:
    void SetUp() override
    {
        BancoModeloFixture::SetUp();
        // The account owner holds every right.
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = "dono";
        SessaoGlobal.usuarioNome = "DONO";
        SessaoGlobal.empresaId = "E1";
        SessaoGlobal.empresaNome = "LOJA";
        // "func" is stored as a person too, because tests log in under this id and expect the name
        // FÁBIO as the responsible of a task.
        for (const auto& [id, nome] : {std::pair{"p1", "ANA"}, {"p2", "BRUNO"}, {"func", "FÁBIO"}})
            executarSQL(banco(), "INSERT INTO \"pessoas\" (\"id\", \"nome\", \"status\") VALUES (?, ?, 1)", {id, nome});
        ganchosCadastros().escolherPessoa = [this](QWidget*) { return pessoaEscolhida; };
        // The sale window stores the document it was opened for (with one line and one paid
        // entry the first time) in the status the test asks.
        ganchosMenu().registrarJanela("TformComerciosFormulario",
                                       [this](QWidget*, const QVariantMap& p, QWidget*) -> QWidget* {
                                           // Kept in opening order, so a test can check both the
                                           // parameters and how many times the sale was opened.
                                           aberturasVenda << p;
                                           // The map is copied into the action, which therefore
                                           // does not depend on the caller's reference. Assigning
                                           // to venda destroys the window of the previous opening,
                                           // and the fixture owns the new one while the caller
                                           // only gets a pointer.
                                           venda = std::make_unique<JanelaDeTeste>([this, p] { gravarVenda(p); });
                                           return venda.get();
                                       });
        ganchosMenu().registrarJanela("TformLancamentosFormulario",
                                       [this](QWidget*, const QVariantMap& p, QWidget*) -> QWidget* {
                                           // The entry is tied to the order by osid alone, unlike
                                           // the sale's payment, which is tied by comercioid. The
                                           // order has to find both kinds.
                                           return new JanelaDeTeste([this, p] {
                                               executarSQL(banco(),
                                                           "INSERT INTO \"lancamentos\" (\"id\", \"osid\", \"operacao\", "
                                                           "\"valor\", \"status\") VALUES (?, ?, 2, 70, 1)",
                                                           {p.value("id"), p.value("osid")});
                                           });
                                       });
        ganchosMenu().registrarJanela("TformLancamentosPesquisa",
                                       [this](QWidget*, const QVariantMap& p, QWidget*) -> QWidget* {
                                           // Only the parameters matter here, so the window itself
                                           // does nothing.
                                           extratos << p;
                                           return new JanelaDeTeste([] {});
                                       });
    }
    void TearDown() override
    {
        // The hooks hold a pointer to this fixture and must be gone before it is.
        limparGanchos();
        BancoModeloFixture::TearDown();
    }
    void entrarComoFuncionario(const QString& id, const QStringList& direitos)
    {
        // The session name becomes FÁBIO whatever the id; it is the name that signs the task
        // history. An empty list of rights gives a user who may do nothing, and repeated calls for
        // the same id add rights.
        SessaoGlobal.usuarioId = id;
        SessaoGlobal.usuarioNome = "FÁBIO";
        for (const QString& d : direitos) ASSERT_TRUE(gravarPermissao(id, d, true));
    }
    // Adds a task the way a user does: the callback is registered first, then the order's button
    // opens the modal window and the callback runs inside that click. The action text is saved
    // with its own button before the window closes.
    void novaTarefaPelaOrdem(TformOsFormulario& f, const QString& descricao)
    {
        quandoAbrirModal<TformTarefasFormulario>([descricao](TformTarefasFormulario* t) {
            t->edDescricao->setPlainText(descricao);
            t->obsagora->setPlainText("Começado");
            t->btnSalvarAcoes->click();
            t->btnFechar->click();
        });
        f.btnAdicionarTarefa->click();
    }
    // Returns the QVariant untouched, so that callers can tell three cases apart: no order OS1
    // (not valid), an empty column (null) and a value.
    QVariant colunaOs(const QString& c)
    {
        return valorSQL(banco(), "SELECT \"" + c + "\" FROM \"os\" WHERE \"id\" = 'OS1'");
    }
    // Stores a pending task that belongs to no order. Its osid repeats its own id, which is also
    // what the task window writes for a task opened by itself. The company can be changed to test
    // the search's company filter.
    void tarefa(const QString& id, const QString& responsavel, const QVariant& empresa = "E1")
    {
        executarSQL(banco(),
                    "INSERT INTO \"tarefas\" (\"id\", \"osid\", \"empresaid\", \"inicio\", \"descricao\", \"status\", "
                    "\"responsavelid\") VALUES (?, ?, ?, ?, 'Limpeza', 0, ?)",
                    {id, id, empresa, QDateTime::currentDateTime(), responsavel});
    }
    // Stores an order of company E1 opened now for client p2; status 0 is an open order.
    void os(const QString& id, const QString& funcionario, int status = 0)
    {
        executarSQL(banco(),
                    "INSERT INTO \"os\" (\"id\", \"empresaid\", \"abertura\", \"status\", \"pessoaid\", "
                    "\"funcionarioid\", \"descricao\") VALUES (?, 'E1', ?, ?, 'p2', ?, 'Revisão')",
                    {id, QDateTime::currentDateTime(), status, funcionario});
    }
    // Plays what the sale window leaves behind. The first opening inserts the sale, a line and a
    // payment; a later one with the same id only updates the status, so the line and payment are
    // not doubled. Both have fixed ids, which fits one sale per test.
    void gravarVenda(const QVariantMap& p)
    {
        const QString id = p.value("id").toString();
        if (valorSQL(banco(), "SELECT COUNT(*) FROM \"comercios\" WHERE \"id\" = ?", {id}).toInt() > 0) {
            executarSQL(banco(), "UPDATE \"comercios\" SET \"status\" = ? WHERE \"id\" = ?", {statusVenda, id});
            return;
        }
        // The type and client are taken from the parameters, so what the order passed on is what
        // ends up in the sale.
        executarSQL(banco(), "INSERT INTO \"comercios\" (\"id\", \"tipo\", \"pessoaid\", \"status\") VALUES (?, ?, ?, ?)",
                    {id, p.value("tipo"), p.value("pessoaid"), statusVenda});
        executarSQL(banco(),
                    "INSERT INTO \"comerciositens\" (\"id\", \"comercioid\", \"descricao\", \"quantidade\", "
                    "\"vendaunitario\", \"vendatotal\", \"status\") VALUES ('L1', ?, 'FILTRO', 1, 30, 30, 1)",
                    {id});
        // No osid is given: the order's statement can reach this entry only through the sale.
        executarSQL(banco(), "INSERT INTO \"lancamentos\" (\"id\", \"comercioid\", \"operacao\", \"valor\", \"status\") "
                             "VALUES ('pgVenda', ?, 1, 30, 1)",
                    {id});
    }
    QString pessoaEscolhida = "p2";
    // Read when the sale is written, so a test sets it before the click that opens the window. 0
    // leaves the sale open and 1 finalises it.
    int statusVenda = 0;
    QList<QVariantMap> aberturasVenda;
    QList<QVariantMap> extratos;
    std::unique_ptr<JanelaDeTeste> venda;
};
}

// A new order: two tasks, a sale with its line and payment, an entry of the order; closing is
// refused while a task is pending and while the sale is open (the sale window opens again),
// then the order is closed and the window closes.
TEST_F(ServicosJanelas, OrdemComTarefasVendaELancamentoEncerrada)
{
    TformOsFormulario f;
    f.id = "OS1";
    ativarJanela(&f);
    EXPECT_EQ(f.lbstatus->text(), "ABERTA");
    EXPECT_EQ(f.abas->currentIndex(), 0);
    f.edDescricao->setPlainText("Manutenção do ar");
    novaTarefaPelaOrdem(f, "Limpar filtros");
    novaTarefaPelaOrdem(f, "Trocar gás");
    ASSERT_EQ(f.gridTarefas->modelo()->linhas(), 2);
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"tarefas\" WHERE \"osid\" = 'OS1' AND \"obs\" LIKE '%Começado%'")
                  .toInt(),
              2);

    // Calls the field's pick action directly. The client is in the table straight afterwards,
    // without a save.
    f.edCliente->aoEscolher();
    EXPECT_EQ(f.edCliente->text(), "BRUNO");
    EXPECT_EQ(colunaOs("pessoaid").toString(), "p2");

    // The order chooses the sale's id, stores it in vendaid and hands the same id to the window;
    // comparing the two proves the link.
    f.botoesDocumentos.value(DocumentoOs::Venda)->click();
    ASSERT_EQ(aberturasVenda.size(), 1);
    EXPECT_EQ(aberturasVenda[0].value("id").toString(), colunaOs("vendaid").toString());
    EXPECT_EQ(aberturasVenda[0].value("tipo").toInt(), 0);
    EXPECT_EQ(aberturasVenda[0].value("pessoaid").toString(), "p2");
    EXPECT_EQ(f.gradesDocumentos.value(DocumentoOs::Venda)->modelo()->linhas(), 1);
    f.btnAdicionarLancamento->click();
    // Two entries from two routes: the payment of 30 through the sale and the entry of 70 through
    // the order.
    EXPECT_EQ(f.gridExtrato->modelo()->linhas(), 2);
    f.btnExtrato->click();
    ASSERT_EQ(extratos.size(), 1);
    EXPECT_EQ(extratos[0].value("osid").toString(), "OS1");
    // The statement needs the ids of the documents besides the order's own, since the sale's
    // payment does not carry osid.
    EXPECT_TRUE(extratos[0].value("documentos").toStringList().contains(colunaOs("vendaid").toString()));
    EXPECT_TRUE(extratos[0].value("checkPagar").toBool());

    // Leaves the first tab on purpose, so that finding it current after the refused close shows
    // that the window went back to the pending tasks.
    f.abas->setCurrentIndex(1);
    // The save keys save the order; closing it is the button's alone.
    for (const int tecla : {Qt::Key_F4, Qt::Key_F5}) teclaJanela(&f, tecla);
    EXPECT_EQ(colunaOs("status").toInt(), 0);
    EXPECT_TRUE(f.isVisible());
    msgs->esperar(Tipo::Avisar, "não pode existir tarefas pendentes!");
    f.btnEncerrar->click();
    EXPECT_EQ(f.abas->currentIndex(), 0);
    // Goes by row number, which works because a finished task stays in the grid: if it left, there
    // would be no row 1 on the second pass.
    for (int linha = 0; linha < 2; ++linha) {
        f.gridTarefas->definirLinhaAtual(linha);
        f.btnConcluida->click();
    }
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"tarefas\" WHERE \"status\" = 1 AND \"conclusaoefetiva\" IS NOT NULL")
                  .toInt(),
              2);

    // The close finds the sale open, tells so and opens it again. That second opening takes the
    // update path of gravarVenda and finalises the sale, yet the same click still leaves the order
    // open; the close has to be asked for again.
    statusVenda = 1; // finalised in the window that opens again
    msgs->esperar(Tipo::Avisar, "Existe 1 Venda aberta para esta Ordem de Serviço.");
    f.btnEncerrar->click();
    EXPECT_EQ(aberturasVenda.size(), 2);
    EXPECT_EQ(colunaOs("status").toInt(), 0);
    EXPECT_TRUE(f.isVisible());

    // Forces the flag to 1, so that reading 0 after the close proves that closing marked the order
    // for synchronisation again.
    executarSQL(banco(), "UPDATE \"os\" SET \"sincronizado\" = 1");
    msgs->esperar(Tipo::Informar, "Ordem de Serviço finalizada com Sucesso!");
    f.btnEncerrar->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(colunaOs("status").toInt(), 1);
    EXPECT_EQ(colunaOs("sincronizado").toInt(), 0);
    EXPECT_EQ(colunaOs("descricao").toString(), "Manutenção do ar");
    msgs->verificarConsumidas();
}

// A task whose description was typed is kept however its window closes (its button, Esc, with
// the description still focused or not), and the order then refuses to close while it is pending.
TEST_F(ServicosJanelas, TarefaDigitadaFicaEPrendeAOrdem)
{
    // One row for each way of leaving the task window. focoNaDescricao says whether the typed
    // field still has the focus at that moment, because the text must be kept even if the field
    // never lost it.
    const struct
    {
        const char* nome;
        bool focoNaDescricao;
        std::function<void(TformTarefasFormulario*)> fechar;
    } casos[] = {
        {"botão", true, [](TformTarefasFormulario* t) { QTest::mouseClick(t->btnFechar, Qt::LeftButton); }},
        {"Esc", true, [](TformTarefasFormulario* t) { teclaEvento(t->edDescricao, Qt::Key_Escape); }},
        {"Esc fora", false, [](TformTarefasFormulario* t) { teclaEvento(t, Qt::Key_Escape); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The order id is reused in each case, so both tables are emptied; otherwise the counts
        // would include the tasks of the case before.
        executarSQL(banco(), "DELETE FROM \"os\"");
        executarSQL(banco(), "DELETE FROM \"tarefas\"");
        TformOsFormulario f;
        f.id = "OS1";
        ativarJanela(&f);
        // With a description in place the order itself has nothing missing, which leaves the
        // pending task as the reason for the refused close and lets btnFechar leave at the end.
        f.edDescricao->setPlainText("Conserto da TV");
        quandoAbrirModal<TformTarefasFormulario>([&c](TformTarefasFormulario* t) {
            t->edDescricao->setFocus();
            digitarTexto(t->edDescricao, "Trocar capacitor");
            // Moves the focus away before closing. The Esc of this case goes to the window and not
            // to the description field.
            if (!c.focoNaDescricao) t->obsagora->setFocus();
            c.fechar(t);
            // Polls instead of checking once, because the window may hide only after pending
            // events have run.
            QTRY_VERIFY(!t->isVisible());
        });
        f.btnAdicionarTarefa->click();
        EXPECT_EQ(f.gridTarefas->modelo()->linhas(), 1);
        EXPECT_EQ(valorSQL(banco(), "SELECT \"descricao\" FROM \"tarefas\" WHERE \"osid\" = 'OS1' AND \"status\" = 0")
                      .toString(),
                  "Trocar capacitor");
        msgs->esperar(Tipo::Avisar, "não pode existir tarefas pendentes!");
        f.btnEncerrar->click();
        EXPECT_EQ(colunaOs("status").toInt(), 0);
        EXPECT_TRUE(f.isVisible());
        msgs->verificarConsumidas();
        f.btnFechar->click();
    }
    // A task left without a description is still dropped.
    TformOsFormulario f;
    // Order and task of the last case are still stored, so the grid starts with one row. Finding
    // one again means that the empty task was not kept.
    f.id = "OS1";
    ativarJanela(&f);
    quandoAbrirModal<TformTarefasFormulario>([](TformTarefasFormulario* t) { t->btnFechar->click(); });
    f.btnAdicionarTarefa->click();
    EXPECT_EQ(f.gridTarefas->modelo()->linhas(), 1);
}

// A closed order says when it closed: "Encerrar O.S." fills an empty "Fechamento" with the
// moment it closes, keeps one typed, and the order opened again shows it.
TEST_F(ServicosJanelas, OrdemEncerradaMostraOFechamento)
{
    // A fixed moment that is clearly not the time of the run, so a typed value cannot be confused
    // with one filled in on closing.
    const QDateTime digitado(QDate(2026, 12, 20), QTime(17, 30));
    for (const bool comFechamento : {false, true}) {
        SCOPED_TRACE(comFechamento);
        executarSQL(banco(), "DELETE FROM \"os\"");
        // The order is written directly with its required data, and without a typed closing a null
        // QVariant of date type is bound as SQL NULL.
        executarSQL(banco(),
                    "INSERT INTO \"os\" (\"id\", \"empresaid\", \"pessoaid\", \"abertura\", \"fechamento\", "
                    "\"descricao\", \"status\") VALUES ('OS1', 'E1', 'p1', ?, ?, 'Troca de tela', 0)",
                    {QDateTime(QDate(2026, 12, 20), QTime(9, 0)),
                     comFechamento ? QVariant(digitado) : QVariant(QMetaType(QMetaType::QDateTime))});
        // One second of slack on each side, so that a stored time with less precision than the
        // clock still falls inside the interval.
        const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
        {
            // The inner scope destroys this window before the order is opened again, so the second
            // one has to show what was stored.
            TformOsFormulario f;
            f.id = "OS1";
            ativarJanela(&f);
            msgs->esperar(Tipo::Informar, "Ordem de Serviço finalizada com Sucesso!");
            f.btnEncerrar->click();
            EXPECT_FALSE(f.isVisible());
        }
        EXPECT_EQ(colunaOs("status").toInt(), 1);
        const QDateTime gravado = colunaOs("fechamento").toDateTime();
        if (comFechamento) EXPECT_EQ(gravado, digitado);
        else EXPECT_TRUE(gravado >= antes && gravado <= QDateTime::currentDateTime().addSecs(1)) << gravado.toString().toStdString();
        TformOsFormulario reaberta;
        reaberta.id = "OS1";
        ativarJanela(&reaberta);
        // Compared down to the minute. The text is checked as well, so the date is not just held
        // by the field but visible in it.
        EXPECT_EQ(reaberta.edFechamento->dateTime().toString("dd/MM/yyyy hh:mm"), gravado.toString("dd/MM/yyyy hh:mm"));
        EXPECT_FALSE(reaberta.edFechamento->text().trimmed().isEmpty());
        reaberta.reject();
    }
}

// A new order closed untouched is not stored; closing a new one is checked like a save; the
// client pick stores it at once, and closing it afterwards demands the description.
TEST_F(ServicosJanelas, OrdemNovaNaoArmazenadaEValidada)
{
    {
        // Opened and left with Esc without a change, so no message is expected. The scope ends
        // this window before another one uses the same id.
        TformOsFormulario f;
        f.id = "OS1";
        ativarJanela(&f);
        teclaEvento(&f, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
    }
    // Not valid means that there is no row at all; further down, isNull() on pessoaid means a row
    // whose client is empty.
    EXPECT_FALSE(colunaOs("id").isValid());
    TformOsFormulario f;
    f.id = "OS1";
    ativarJanela(&f);
    msgs->esperar(Tipo::Avisar, "Informe a descrição.");
    // Closing runs the same checks as saving, and a failed check stores nothing.
    f.btnEncerrar->click();
    EXPECT_FALSE(colunaOs("id").isValid());
    // Even a cancelled pick stores the order: the row now exists with status 0 and without a
    // client.
    pessoaEscolhida.clear();
    f.escolherCliente();
    EXPECT_EQ(colunaOs("status").toInt(), 0);
    EXPECT_TRUE(colunaOs("pessoaid").isNull());
    // The order is no longer untouched, so leaving it is treated as a save and the missing
    // description holds the window open. The Esc at the top met no such check.
    msgs->esperar(Tipo::Avisar, "Informe a descrição.");
    f.btnFechar->click();
    EXPECT_TRUE(f.isVisible());
    f.edDescricao->setPlainText("Visita");
    f.btnFechar->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(colunaOs("descricao").toString(), "Visita");
    msgs->verificarConsumidas();
}

// An action typed and then a pick records the action once; the person list refuses a person
// already linked; an employee without the right to everybody's tasks gets a new task as his own
// whatever the opener named.
TEST_F(ServicosJanelas, TarefaHistoricoEPessoas)
{
    entrarComoFuncionario("func", {"Cadastrar Tarefas"});
    TformTarefasFormulario t;
    t.id = "T1";
    // The opener names p1, but this employee has only the right to register tasks, so the field
    // shows FÁBIO instead.
    t.responsavelid = "p1";
    t.descricao = "Conserto";
    ativarJanela(&t);
    EXPECT_EQ(t.edPessoaNome->text(), "FÁBIO");
    // The button follows the text: disabled while there is no action to record, enabled as soon as
    // something is typed.
    EXPECT_FALSE(t.btnSalvarAcoes->isEnabled());
    t.obsagora->setPlainText("Peça encomendada");
    EXPECT_TRUE(t.btnSalvarAcoes->isEnabled());
    pessoaEscolhida = "p2";
    // Picking a person first records the action still waiting in obsagora, so the text moves to
    // the history and the field is emptied. The single row in tarefashistoricos at the end shows
    // that closing the window did not record it again.
    t.edPessoaNome->aoEscolher();
    EXPECT_EQ(t.edPessoaNome->text(), "BRUNO");
    EXPECT_TRUE(t.obsagora->toPlainText().isEmpty());
    EXPECT_TRUE(t.memoHistorico->toPlainText().contains("| FÁBIO\nPeça encomendada\n--\n"));

    // The picker still answers p2. The first click links that person, although p2 is also the
    // responsible, and the second finds the link and refuses.
    t.btnAdicionarPessoa->click();
    msgs->esperar(Tipo::Avisar, "Esta pessoa já está adicionada na lista.");
    t.btnAdicionarPessoa->click();
    EXPECT_EQ(t.gridPessoas->modelo()->linhas(), 1);
    // The link is written with its update date and as not yet synchronised.
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"tarefasvinculos\" WHERE \"sincronizado\" = 0 AND "
                                "\"dataupdate\" IS NOT NULL")
                  .toInt(),
              1);
    t.btnFechar->click();
    EXPECT_FALSE(t.isVisible());
    // The person picked by hand replaces the one set on opening.
    EXPECT_EQ(valorSQL(banco(), "SELECT \"responsavelid\" FROM \"tarefas\" WHERE \"id\" = 'T1'").toString(), "p2");
    EXPECT_EQ(valorSQL(banco(), "SELECT \"osid\" FROM \"tarefas\" WHERE \"id\" = 'T1'").toString(), "T1");
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"tarefashistoricos\" WHERE \"tarefaid\" = 'T1'").toInt(), 1);
    msgs->verificarConsumidas();
}

// The task search: the owner lists the company's tasks of everybody; an employee without the
// right to everybody's lists his own and cannot change the responsible filter; without
// "Consultar Tarefas" the window closes.
TEST_F(ServicosJanelas, PesquisaDeTarefasComESemDireitos)
{
    // Three tasks separate the two filters: two people within company E1, and one task in E2 that
    // the owner's search must leave out, giving 2 rows.
    tarefa("minha", "func");
    tarefa("dela", "p1");
    tarefa("outraEmpresa", "p1", "E2");
    {
        TformTarefasPesquisa p;
        ativarJanela(&p);
        EXPECT_EQ(p.modelo()->linhas(), 2);
        p.grade()->definirLinhaAtual(p.modelo()->localizar("id", "dela"));
        msgs->esperar(Tipo::Confirmar, "Tem certeza que deseja excluir Tarefa?", true);
        p.findChild<QPushButton*>("btnExcluir")->click();
        // Removal marks the task with -1, and the search stops listing it.
        EXPECT_EQ(valorSQL(banco(), "SELECT \"status\" FROM \"tarefas\" WHERE \"id\" = 'dela'").toInt(), -1);
        EXPECT_EQ(p.modelo()->linhas(), 1);
    }
    entrarComoFuncionario("func", {"Consultar Tarefas"});
    {
        TformTarefasPesquisa p;
        ativarJanela(&p);
        ASSERT_EQ(p.modelo()->linhas(), 1);
        EXPECT_EQ(p.idAtual(), "minha");
        EXPECT_EQ(p.edResponsavel->text(), "FÁBIO");
        msgs->esperar(Tipo::Avisar, "Você não tem permissão para \"Consultar Tarefas de Todos Profissionais\"");
        // The refusal comes before the picker's answer is used: p2 would have been returned, but
        // the filter stays on "func".
        p.edResponsavel->aoEscolher();
        EXPECT_EQ(p.responsavelid, "func");
    }
    entrarComoFuncionario("outro", {});
    TformTarefasPesquisa p;
    // Queued before activation, since the window refuses while opening and may close only once
    // pending events run.
    msgs->esperar(Tipo::Avisar, "Você não tem permissão para \"Consultar Tarefas\"");
    ativarJanela(&p);
    QCoreApplication::processEvents();
    EXPECT_FALSE(p.isVisible());
    msgs->verificarConsumidas();
}

// The order search: everybody's orders for the owner, an employee's own without "Consultar OS
// de Todos Profissionais", everybody's again with it; removal cancels an open order and removes
// a cancelled one.
TEST_F(ServicosJanelas, PesquisaDeOrdensComESemDireitos)
{
    // Two open orders with different employees, so the number of rows tells whose orders a search
    // shows.
    os("minha", "func");
    os("dele", "dono");
    {
        TformOsPesquisa p;
        ativarJanela(&p);
        EXPECT_EQ(p.windowTitle(), ".:: LOJA: Controle de Processos e Ordens de Serviço ::.");
        EXPECT_EQ(p.modelo()->linhas(), 2);
        p.grade()->definirLinhaAtual(p.modelo()->localizar("id", "dele"));
        msgs->esperar(Tipo::Confirmar, "Tem certeza que deseja excluir Ordem de Serviço?", true);
        p.findChild<QPushButton*>("btnExcluir")->click();
        EXPECT_EQ(valorSQL(banco(), "SELECT \"status\" FROM \"os\" WHERE \"id\" = 'dele'").toInt(), -1);
        // Removal takes two steps. The first turns the open order into a cancelled one, status -1,
        // which this filter lists; removing it from there gives -2.
        p.rgStatus->button(2)->click();
        ASSERT_EQ(p.modelo()->linhas(), 1);
        msgs->esperar(Tipo::Confirmar, "Tem certeza que deseja excluir Ordem de Serviço?", true);
        p.findChild<QPushButton*>("btnExcluir")->click();
        EXPECT_EQ(valorSQL(banco(), "SELECT \"status\" FROM \"os\" WHERE \"id\" = 'dele'").toInt(), -2);
        // This filter shows both orders, the open one and the one now at -2.
        p.rgStatus->button(3)->click();
        EXPECT_EQ(p.modelo()->linhas(), 2);
    }
    // Opens both orders again, so that the counts below depend on the rights alone.
    executarSQL(banco(), "UPDATE \"os\" SET \"status\" = 0");
    entrarComoFuncionario("func", {"Consultar Ordens de Serviços"});
    {
        TformOsPesquisa p;
        ativarJanela(&p);
        ASSERT_EQ(p.modelo()->linhas(), 1);
        EXPECT_EQ(p.idAtual(), "minha");
    }
    // Granted to the user already logged in, and a new window is opened so that its search runs
    // with the added right.
    ASSERT_TRUE(gravarPermissao("func", "Consultar OS de Todos Profissionais", true));
    TformOsPesquisa p;
    ativarJanela(&p);
    EXPECT_EQ(p.modelo()->linhas(), 2);
    msgs->verificarConsumidas();
}
