/*
 * Drives the ticket and appointment windows end to end: a test seeds rows, opens a window, works
 * its widgets and then reads both the window and the database. Expected messages are queued in
 * msgs before the action that raises them, and a modal window gets its script through
 * quandoAbrirModal before the click that opens it, because that click returns after the modal has
 * closed. SessaoGlobal is shared state that decides whose rights apply: the fixture starts as the
 * owner, and the two search tests switch to an employee halfway. Status numbers carry the life of
 * a row, with -1 for cancelled and -2 for removed from the lists.
 */
#include "core/access/funcaoPermissoes.h"
#include "core/ganchos.h"
#include "core/records/ganchosCadastros.h"
#include "sales/ganchosVendas.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "modules/servicos/windows/campoVinculo.h"
#include "modules/servicos/agenda/windows/uAgendaFormulario.h"
#include "modules/servicos/agenda/windows/uAgendaPesquisa.h"
#include "modules/servicos/atendimentos/windows/uChamadosFormulario.h"
#include "modules/servicos/atendimentos/windows/uChamadosPesquisa.h"
#include "modules/servicos/os/windows/uOsFormulario.h"
#include "modules/servicos/tarefas/windows/uTarefasFormulario.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"

#include <QAction>
#include <QHash>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QDateTimeEdit>
#include <QTabWidget>
#include <QTest>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

// Common ground for the tests below: a seeded database, an owner's session and a person picker
// that answers without a window. The helpers write rows straight into the tables, so a test can
// start from a state that the windows would need several steps to reach.
class AtendimentoJanelas : public BancoModeloFixture
{
protected:
    // The base fixture is set up before the seeds, which go through banco(). The ids written here
    // are the ones the tests compare against, so renaming one means changing the expectations too.
    void SetUp() override
    {
        BancoModeloFixture::SetUp();
        // The account owner holds every right.
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = "dono";
        // Same text as the seeded name of the person "dono", which the windows show for the
        // requester and the professional.
        SessaoGlobal.usuarioNome = "DONO";
        // chamado() and agendamento() write this same company id into their rows; the searches are
        // expected to find them under it.
        SessaoGlobal.empresaId = "E1";
        SessaoGlobal.empresaNome = "LOJA";
        // Spelling out std::pair once fixes the element type of the list; the other braces have no
        // type of their own. "func" is seeded for the tests that log in as an employee.
        for (const auto& [id, nome] : {std::pair{"dono", "DONO"}, {"p1", "ANA"}, {"p2", "BRUNO"}, {"func", "FÁBIO"}})
            executarSQL(banco(), "INSERT INTO \"pessoas\" (\"id\", \"nome\", \"status\") VALUES (?, ?, 1)", {id, nome});
        // The department that the tests pick by its id "d1" and expect to read back as "SUPORTE".
        executarSQL(banco(), "INSERT INTO \"grupos\" (\"id\", \"nome\", \"tipo\", \"status\") VALUES ('d1', 'SUPORTE', 1, 1)");
        // The member is read when the picker is called, not now, so a test chooses the next person
        // by assigning pessoaEscolhida beforehand.
        ganchosCadastros().escolherPessoa = [this](QWidget*) { return pessoaEscolhida; };
    }
    void TearDown() override
    {
        // The person picker captures this fixture, so the hooks are cleared while the fixture
        // still exists.
        limparGanchos();
        BancoModeloFixture::TearDown();
    }
    // Changes the user but leaves firebaseLocalUID at "dono", so the two ids no longer match as
    // they do for the owner. The name is fixed, which means the id passed should be "func" to
    // agree with the seeded person.
    void entrarComoFuncionario(const QString& id, const QStringList& direitos)
    {
        SessaoGlobal.usuarioId = id;
        SessaoGlobal.usuarioNome = "FÁBIO";
        // ASSERT_TRUE leaves this helper, not the calling test: a failed grant marks the test as
        // failed, but its remaining steps still run.
        for (const QString& d : direitos) ASSERT_TRUE(gravarPermissao(id, d, true));
    }
    // Reads one column of ticket C1. With no such row the result is an invalid QVariant, which the
    // tests use as proof that nothing was stored. The column name is joined into the text because
    // SQL cannot bind an identifier.
    QVariant colunaChamado(const QString& c)
    {
        return valorSQL(banco(), "SELECT \"" + c + "\" FROM \"chamados\" WHERE \"id\" = 'C1'");
    }
    // The text has to come first: the save button is disabled while the note is blank, and click()
    // on a disabled button does nothing.
    void escreverNota(TformChamadosFormulario& f, const QString& texto)
    {
        f.edNota->setPlainText(texto);
        f.btnSalvarNota->click();
    }
    // Stores a ticket requested by BRUNO (p2). The responsible person and the department are
    // QVariants so that either can be kNulo. Status 0 is open and 1 is closed.
    void chamado(const QString& id, const QVariant& responsavel, const QVariant& departamento, int status = 0)
    {
        executarSQL(banco(),
                    "INSERT INTO \"chamados\" (\"id\", \"empresaid\", \"abertura\", \"solicitanteid\", "
                    "\"responsavelid\", \"departamentoid\", \"status\") VALUES (?, 'E1', ?, 'p2', ?, ?, ?)",
                    {id, QDateTime::currentDateTime(), responsavel, departamento, status});
    }
    // Stores a half-hour appointment (1800 seconds) starting now, with BRUNO as the person
    // attended. The default status 0 is the unconfirmed one; confirming turns it into 1.
    void agendamento(const QString& id, const QString& responsavel, int status = 0)
    {
        executarSQL(banco(),
                    "INSERT INTO \"agendamentos\" (\"id\", \"empresaid\", \"responsavelid\", \"usuarioid\", "
                    "\"datainicial\", \"datafinal\", \"descricao\", \"status\") VALUES (?, 'E1', ?, 'p2', ?, ?, "
                    "'Consulta', ?)",
                    {id, responsavel, QDateTime::currentDateTime(), QDateTime::currentDateTime().addSecs(1800), status});
    }
    // The rows the appointment's links pick, and the farm module's animal picker.
    void vinculosAgendamento()
    {
        // Services and equipment share the table "itens"; nothing but the id tells s1 from e1 in
        // these seeds.
        executarSQL(banco(), "INSERT INTO \"itens\" (\"id\", \"nome\", \"status\") VALUES ('s1', 'BANHO', 1)");
        executarSQL(banco(), "INSERT INTO \"itens\" (\"id\", \"nome\", \"status\") VALUES ('e1', 'SECADOR', 1)");
        executarSQL(banco(), "INSERT INTO \"animais\" (\"id\", \"nome\", \"status\") VALUES ('a1', 'REX', 1)");
        executarSQL(banco(), "INSERT INTO \"locais\" (\"id\", \"nome\", \"status\") VALUES ('l1', 'SALA 2', 1)");
        // The number is seeded because the contract field shows it after the name right after a
        // pick: "PLANO - 17".
        executarSQL(banco(),
                    "INSERT INTO \"contratos\" (\"id\", \"nome\", \"numero\", \"status\") VALUES ('k1', 'PLANO', '17', 1)");
        executarSQL(banco(), "INSERT INTO \"imoveis\" (\"id\", \"nome\", \"status\") VALUES ('i1', 'LOJA CENTRO', 1)");
        ganchosVendas().escolherAnimal = [](QWidget*, QString*) { return QString("a1"); };
    }
    QVariant valor(const QString& sql) { return valorSQL(banco(), sql); }
    // The id the person picker hands back. It starts as ANA, and a test reassigns it to get
    // somebody else from the next pick.
    QString pessoaEscolhida = "p1";
};

// A null value that still carries the string type, bound by chamado() to leave the responsible
// person or the department empty.
const QVariant kNulo{QMetaType(QMetaType::QString)};
}

// A new ticket closed untouched is dropped. Then: the first note asks for a responsible person
// (the picker opens by itself), three notes each keep the responsible of their moment and the
// history shows names; "Encerrar Chamado" with a note typed stores it and closes the ticket; the
// ticket is reopened from "Extras"; a cancellation answered no changes nothing, yes cancels.
TEST_F(AtendimentoJanelas, ChamadoComTresNotasEncerradoEReaberto)
{
    {
        // The id is set before the window opens, here and in the other form tests, so the row to
        // look for afterwards is known in advance.
        TformChamadosFormulario f;
        f.id = "C1";
        ativarJanela(&f);
        EXPECT_EQ(f.edSolicitante->text(), "DONO");
        teclaEvento(&f, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
    }
    // An invalid value means there is no row at all, not a row with an empty id.
    EXPECT_FALSE(colunaChamado("id").isValid());

    TformChamadosFormulario f;
    f.id = "C1";
    ativarJanela(&f);
    EXPECT_EQ(f.edStatus->text(), "ABERTO");
    EXPECT_EQ(f.abas->currentIndex(), 0);
    EXPECT_EQ(f.memoHistorico->toPlainText(), "- Sem históricos anteriores!");
    EXPECT_FALSE(f.btnSalvarNota->isEnabled());
    // Blanks alone do not count as a note, so the button stays disabled.
    f.edNota->setPlainText("   ");
    EXPECT_FALSE(f.btnSalvarNota->isEnabled());
    // Calls the method behind the button directly, since a click would stop at the disabled
    // button; the method has to refuse a blank note by itself.
    f.salvarNota();
    EXPECT_FALSE(colunaChamado("id").isValid());

    // The first attempt warns, opens the picker and fills in ANA, but stores nothing yet. The note
    // stays in the box, and the second click on the button is what writes the ticket.
    msgs->esperar(Tipo::Avisar, "Você deve informar a Pessoa Responsável ou Departamento Responsável");
    escreverNota(f, "Impressora sem papel");
    EXPECT_FALSE(colunaChamado("id").isValid());
    EXPECT_EQ(f.edResponsavel->text(), "ANA");
    f.btnSalvarNota->click();
    EXPECT_EQ(colunaChamado("responsavelid").toString(), "p1");
    EXPECT_EQ(colunaChamado("solicitanteid").toString(), "dono");
    EXPECT_EQ(colunaChamado("empresaid").toString(), "E1");
    // The emptied box shows that the note was taken, so another click cannot store it twice.
    EXPECT_TRUE(f.edNota->toPlainText().isEmpty());

    pessoaEscolhida = "p2";
    // Runs the field's picking action without a mouse. The ticket moves from ANA to BRUNO and
    // gains a department before the second note is written.
    f.edResponsavel->aoEscolher();
    f.escolherDepartamento = [](QWidget*) { return QString("d1"); };
    f.edDepartamento->aoEscolher();
    EXPECT_EQ(f.edDepartamento->text(), "SUPORTE");
    escreverNota(f, "Repassado");
    EXPECT_EQ(colunaChamado("responsavelid").toString(), "p2");
    // Each note is headed by the people of its own moment: the second shows BRUNO and SUPORTE,
    // while the first still shows ANA and a blank department after the change.
    EXPECT_TRUE(f.memoHistorico->toPlainText().contains("| Solicitante: DONO | Responsável: BRUNO | Departamento: SUPORTE\nRepassado"));
    EXPECT_TRUE(f.memoHistorico->toPlainText().contains("| Solicitante: DONO | Responsável: ANA | Departamento: \n"
                                                        "Impressora sem papel"));

    // The note is typed but not saved; the closing button has to store it before it ends the
    // ticket.
    f.edNota->setPlainText("Papel trocado");
    msgs->esperar(Tipo::Informar, "Chamado Encerrado com Sucesso!");
    f.btnEncerrar->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(colunaChamado("status").toInt(), 1);
    // Three rows: the two notes saved by the button and the one stored by the closing itself.
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"chamadoshistoricos\" WHERE \"chamadoid\" = 'C1'").toInt(), 3);
    // The ticket now belongs to p2, yet the history row of the first note must still hold p1, so
    // the history keeps its own copy of the responsible person.
    EXPECT_EQ(valorSQL(banco(), "SELECT \"responsavelid\" FROM \"chamadoshistoricos\" WHERE \"descricao\" = "
                                "'Impressora sem papel'")
                  .toString(),
              "p1");

    {
        TformChamadosFormulario r;
        r.id = "C1";
        ativarJanela(&r);
        EXPECT_EQ(r.edStatus->text(), "ENCERRADO");
        // A history entry opens with its date in day/month/year form, ahead of the names.
        EXPECT_TRUE(r.memoHistorico->toPlainText().startsWith(QDateTime::currentDateTime().toString("dd/MM/yyyy")));
        msgs->esperar(Tipo::Informar, "Chamado reaberto com sucesso!");
        r.acReabrir->trigger();
        EXPECT_TRUE(r.isVisible());
        // Reopening is held in the window at first: the database still says closed (1) after the
        // message, and turns to open (0) once the window is closed.
        EXPECT_EQ(colunaChamado("status").toInt(), 1);
        r.btnFechar->click();
        EXPECT_FALSE(r.isVisible());
    }
    EXPECT_EQ(colunaChamado("status").toInt(), 0);

    TformChamadosFormulario c;
    c.id = "C1";
    ativarJanela(&c);
    // The last argument is the scripted answer, here a "no". The text asks about "excluir", though
    // a "yes" sets the status to cancelled (-1).
    msgs->esperar(Tipo::Confirmar, "Tem certeza que deseja excluir Chamado?", false);
    c.acCancelar->trigger();
    EXPECT_TRUE(c.isVisible());
    EXPECT_EQ(colunaChamado("status").toInt(), 0);
    // A "yes" raises two messages in a row, so both are queued before the single trigger.
    msgs->esperar(Tipo::Confirmar, "Tem certeza que deseja excluir Chamado?", true);
    msgs->esperar(Tipo::Informar, "Chamado Cancelado com Sucesso!");
    c.acCancelar->trigger();
    EXPECT_FALSE(c.isVisible());
    EXPECT_EQ(colunaChamado("status").toInt(), -1);
    // Fails the test if a queued message never appeared, which the other checks would not notice.
    msgs->verificarConsumidas();
}

// A note on a closed ticket reopens it; an order and a task made from the ticket are linked to
// it and listed, the order for the requester, the task for the responsible person.
TEST_F(AtendimentoJanelas, ChamadoCriaOrdemETarefa)
{
    // Starts closed, with ANA responsible and BRUNO as requester, so the order and the task below
    // can be told apart by the person they receive.
    chamado("C1", "p1", kNulo, 1);
    TformChamadosFormulario f;
    f.id = "C1";
    ativarJanela(&f);
    // No warning is queued: the ticket already has a responsible person, so the note is stored at
    // the first click.
    escreverNota(f, "Voltou a falhar");
    EXPECT_EQ(colunaChamado("status").toInt(), 0);

    // The script has to close the window it is given, otherwise the click on the new-order button
    // would not return.
    quandoAbrirModal<TformOsFormulario>([](TformOsFormulario* os) {
        EXPECT_EQ(os->edCliente->text(), "BRUNO");
        os->edDescricao->setPlainText("Troca do cabeçote");
        EXPECT_TRUE(os->salvarOs());
        os->btnFechar->click();
    });
    f.btnNovaOs->click();
    // The count is read without reopening the ticket, so the form must refresh its own list after
    // the modal closes.
    EXPECT_EQ(f.gridOs->modelo()->linhas(), 1);
    EXPECT_EQ(valorSQL(banco(), "SELECT \"pessoaid\" FROM \"os\" WHERE \"chamadoid\" = 'C1'").toString(), "p2");

    // The script names nobody as responsible; the p1 found in the database below comes from the
    // ticket.
    quandoAbrirModal<TformTarefasFormulario>([](TformTarefasFormulario* t) {
        t->edDescricao->setPlainText("Buscar peça");
        EXPECT_TRUE(t->btnSalvarClick());
        t->btnFechar->click();
    });
    f.btnNovaTarefa->click();
    EXPECT_EQ(f.gridTarefas->modelo()->linhas(), 1);
    // Joins two columns to check both in one query. The task's "osid" holds C1, the ticket's own
    // id, and a null in either column would make the joined value null and fail the comparison.
    EXPECT_EQ(valorSQL(banco(), "SELECT \"osid\" || '/' || \"responsavelid\" FROM \"tarefas\" WHERE \"chamadoid\" = 'C1'")
                  .toString(),
              "C1/p1");
    f.btnFechar->click();
    EXPECT_FALSE(f.isVisible());
    msgs->verificarConsumidas();
}

// The ticket search: the owner sees every ticket of the status; an employee without the right
// to everybody's sees only those he is responsible for (not those naming only a department) and
// cannot change that filter; removal from the cancelled list takes the ticket off all lists.
TEST_F(AtendimentoJanelas, PesquisaDeChamados)
{
    // One ticket for the employee, one for somebody else and one that names just a department.
    chamado("dele", "func", kNulo);
    chamado("dela", "p1", kNulo);
    chamado("depto", kNulo, "d1");
    {
        // The inner scope ends the owner's window before the session changes to the employee.
        TformChamadosPesquisa p;
        ativarJanela(&p);
        EXPECT_EQ(p.windowTitle(), ".:: LOJA: Consulta de Chamados ::.");
        EXPECT_EQ(p.modelo()->linhas(), 3);
        // Filtering by d1 leaves the ticket "depto" alone out of the three.
        p.escolherDepartamento = [](QWidget*) { return QString("d1"); };
        p.edDepartamento->aoEscolher();
        ASSERT_EQ(p.modelo()->linhas(), 1);
        EXPECT_EQ(p.edDepartamento->text(), "SUPORTE");
        // An empty id from the picker removes the filter, and the three tickets come back.
        p.escolherDepartamento = [](QWidget*) { return QString(); };
        p.edDepartamento->aoEscolher();
        EXPECT_EQ(p.edDepartamento->text(), "* Nenhum *");
        EXPECT_EQ(p.modelo()->linhas(), 3);
        // The delete button acts on the current row, so the row is found by its id first.
        p.grade()->definirLinhaAtual(p.modelo()->localizar("id", "dela"));
        msgs->esperar(Tipo::Confirmar, "Tem certeza que deseja excluir Chamado?", true);
        p.findChild<QPushButton*>("btnExcluir")->click();
        // The first deletion cancelled the ticket, which is why it appears under this option.
        // Deleting it again from here writes -2.
        p.rgStatus->button(2)->click();
        ASSERT_EQ(p.modelo()->linhas(), 1);
        msgs->esperar(Tipo::Confirmar, "Tem certeza que deseja excluir Chamado?", true);
        p.findChild<QPushButton*>("btnExcluir")->click();
        EXPECT_EQ(valorSQL(banco(), "SELECT \"status\" FROM \"chamados\" WHERE \"id\" = 'dela'").toInt(), -2);
        EXPECT_EQ(p.modelo()->linhas(), 0);
    }
    // Grants the plain search right but not the one for everybody's tickets, which is what locks
    // the filter.
    entrarComoFuncionario("func", {"Consultar Chamados"});
    TformChamadosPesquisa p;
    ativarJanela(&p);
    // "dela" was removed above, so the row kept out at this point is "depto", which has no
    // responsible person.
    ASSERT_EQ(p.modelo()->linhas(), 1);
    EXPECT_EQ(p.idAtual(), "dele");
    EXPECT_EQ(p.edResponsavel->text(), "FÁBIO");
    // The picker would answer p1. The filter staying at "func" shows that the refusal comes before
    // any pick is applied.
    msgs->esperar(Tipo::Avisar, "Você não tem permissão para \"Consultar Chamados de Todos Profissionais\"");
    p.edResponsavel->aoEscolher();
    EXPECT_EQ(p.responsavelid, "func");
    msgs->verificarConsumidas();
}

// The eight pickers store their ids and show the names (the contract with its number); a
// picker closed without a pick clears its column, the user showing "* Nenhum *" and the others
// "* Todos *". Confirming without a description opens nothing; with one, the appointment is
// stored confirmed together with its service order and task under its own id, and the order
// opens; a second confirmation through the task reaches the same rows.
TEST_F(AtendimentoJanelas, AgendamentoConfirmadoEmOrdemDeServico)
{
    // Maps each link column to the id its picker returns; the loop reads the expected stored value
    // from the same table.
    const QHash<QString, QString> ids = {{"responsavelid", "p1"}, {"usuarioid", "p2"},  {"servicoid", "s1"},
                                         {"equipamentoid", "e1"}, {"animalid", "a1"},   {"localid", "l1"},
                                         {"contratoid", "k1"},    {"imovelid", "i1"}};
    vinculosAgendamento();
    TformAgendaFormulario f;
    f.id = "A1";
    QString coluna;
    // Answers in place of the real pickers and notes which column was asked for, so the test can
    // tell that each field opens its own picker.
    f.escolherVinculo = [&](const QString& c) {
        coluna = c;
        return ids.value(c);
    };
    ativarJanela(&f);
    EXPECT_EQ(f.edPrestador->text(), "DONO");
    // Per field: the widget, the column it writes, the text after a pick and the text after a
    // picker closed without one.
    const struct
    {
        CampoVinculo* campo;
        const char* coluna;
        const char* texto;
        const char* semEscolha;
    } casos[] = {{f.edPrestador, "responsavelid", "ANA", "* Todos *"},
                 {f.edUsuario, "usuarioid", "BRUNO", "* Nenhum *"},
                 {f.edServico, "servicoid", "BANHO", "* Todos *"},
                 {f.edEquipamento, "equipamentoid", "SECADOR", "* Todos *"},
                 {f.edAnimal, "animalid", "REX", "* Todos *"},
                 {f.edComodo, "localid", "SALA 2", "* Todos *"},
                 {f.edContrato, "contratoid", "PLANO - 17", "* Todos *"},
                 {f.edImovel, "imovelid", "LOJA CENTRO", "* Todos *"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.coluna);
        // Keeps the recording picker aside while an empty one takes its place. The empty pick
        // comes first, so the real pick that follows starts from a cleared column.
        const auto escolher = f.escolherVinculo;
        f.escolherVinculo = [](const QString&) { return QString(); };
        c.campo->aoEscolher();
        EXPECT_EQ(c.campo->text(), c.semEscolha);
        // A cleared link has to be null in the record; the placeholder text exists just on the
        // screen.
        EXPECT_TRUE(f.registro().valor(c.coluna).isNull());
        f.escolherVinculo = escolher;
        c.campo->aoEscolher();
        EXPECT_EQ(coluna, c.coluna);
        EXPECT_EQ(c.campo->text(), c.texto);
        EXPECT_EQ(f.registro().valor(c.coluna).toString(), ids.value(c.coluna));
    }
    // Any letter typed into the service opens its picker.
    f.edServico->setFocus();
    // The loop leaves the last column asked for in here, so it is emptied to make sure that the
    // key press itself opens the service picker.
    coluna.clear();
    teclaEvento(f.edServico, Qt::Key_B, "b");
    EXPECT_EQ(coluna, "servicoid");

    // Moves to the second page first, so that landing on page 0 afterwards proves the refusal
    // brings the user back to the missing description.
    f.abas->setCurrentIndex(1);
    msgs->esperar(Tipo::Avisar, "Informe a descrição deste agendamento.");
    f.btnAcessarOs->click();
    EXPECT_EQ(f.abas->currentIndex(), 0);
    EXPECT_TRUE(f.isVisible());
    // The refusal must come before either row is written; otherwise an unconfirmed appointment
    // could leave an order behind.
    EXPECT_FALSE(valor("SELECT \"id\" FROM \"os\" WHERE \"id\" = 'A1'").isValid());
    EXPECT_FALSE(valor("SELECT \"id\" FROM \"agendamentos\" WHERE \"id\" = 'A1'").isValid());

    f.edDescricao->setPlainText("Banho e tosa");
    f.lbDataInicial->click();
    f.lbDataFinal->click();
    // The order takes over the appointment's id, its "usuarioid" (p2, BRUNO) as client and its
    // description.
    quandoAbrirModal<TformOsFormulario>([](TformOsFormulario* os) {
        EXPECT_EQ(os->id, "A1");
        EXPECT_EQ(os->edCliente->text(), "BRUNO");
        EXPECT_EQ(os->edDescricao->toPlainText(), "Banho e tosa");
        os->btnFechar->click();
    });
    f.btnAcessarOs->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(valor("SELECT \"status\" FROM \"agendamentos\" WHERE \"id\" = 'A1'").toInt(), 1);
    // Two of the links picked in the loop, joined into one value: contract k1 followed by animal
    // a1.
    EXPECT_EQ(valor("SELECT \"contratoid\" || \"animalid\" FROM \"agendamentos\" WHERE \"id\" = 'A1'").toString(), "k1a1");
    EXPECT_EQ(valor("SELECT \"pessoaid\" FROM \"os\" WHERE \"id\" = 'A1'").toString(), "p2");
    // The task points at the order A1 and belongs to p1, the professional picked in the loop, not
    // to DONO, who was the default.
    EXPECT_EQ(valor("SELECT \"osid\" || '/' || \"responsavelid\" FROM \"tarefas\" WHERE \"id\" = 'A1'").toString(), "A1/p1");

    // A second window on the stored row, so what it shows comes from the database.
    TformAgendaFormulario g;
    g.id = "A1";
    ativarJanela(&g);
    // Read back from storage, the contract shows its name alone; the number was added by the pick.
    EXPECT_EQ(g.edContrato->text(), "PLANO");
    EXPECT_EQ(g.grupoStatus->checkedButton()->text(), "Confirmado");
    quandoAbrirModal<TformTarefasFormulario>([](TformTarefasFormulario* t) {
        EXPECT_EQ(t->id, "A1");
        EXPECT_EQ(t->edDescricao->toPlainText(), "Banho e tosa");
        t->btnFechar->click();
    });
    // Goes in through the task button although the order button created the rows. The counts of
    // one below show that the shared id A1 leads back to them rather than to new ones.
    g.btnCriarTarefa->click();
    EXPECT_FALSE(g.isVisible());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"os\"").toInt(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"tarefas\"").toInt(), 1);
    msgs->verificarConsumidas();
}

// The appointment search: an employee without the right to everybody's appointments sees his
// own, with his name in "Profissional", and is refused another professional; a new appointment
// from there is his; removal from the cancelled list takes it off every list.
TEST_F(AtendimentoJanelas, PesquisaSoDoProprioProfissional)
{
    // Two appointments belong to the employee, one of them cancelled, and one belongs to ANA.
    agendamento("meu", "func");
    agendamento("dela", "p1");
    agendamento("cancelado", "func", -1);
    {
        TformAgendaPesquisa p;
        ativarJanela(&p);
        EXPECT_EQ(p.windowTitle(), ".:: LOJA: Agendamento de Serviços Profissionais ::.");
        // The view the search opens with includes the cancelled appointment.
        EXPECT_EQ(p.modelo()->linhas(), 3);
    }
    entrarComoFuncionario("func", {"Consultar Agendamentos", "Cadastrar Agendamentos", "Excluir Agendamentos"});
    TformAgendaPesquisa p;
    ativarJanela(&p);
    EXPECT_EQ(p.edResponsavel->text(), "FÁBIO");
    // "meu" and "cancelado" remain; ANA's is left out.
    EXPECT_EQ(p.modelo()->linhas(), 2);
    msgs->esperar(Tipo::Avisar, "Você não tem permissão para \"Consultar Agendamentos de Todos Profissionais\"");
    p.edResponsavel->aoEscolher();
    EXPECT_EQ(p.responsavelid, "func");

    // Cancelling the new appointment must store nothing, which the final count of one depends on.
    quandoAbrirModal<TformAgendaFormulario>([](TformAgendaFormulario* a) {
        EXPECT_EQ(a->edPrestador->text(), "FÁBIO");
        a->btnCancelar->click();
    });
    p.findChild<QPushButton*>("btnCadastrar")->click();

    // This option lists the cancelled appointments, where a deletion means removal (-2).
    p.rgStatus->button(4)->click();
    ASSERT_EQ(p.modelo()->linhas(), 1);
    msgs->esperar(Tipo::Confirmar, "Tem certeza que deseja excluir Agendamento?", true);
    p.findChild<QPushButton*>("btnExcluir")->click();
    EXPECT_EQ(valor("SELECT \"status\" FROM \"agendamentos\" WHERE \"id\" = 'cancelado'").toInt(), -2);
    p.rgStatus->button(0)->click();
    // Just "meu" is left: the removed appointment is gone, and the abandoned new one left no row.
    EXPECT_EQ(p.modelo()->linhas(), 1);
    msgs->verificarConsumidas();
}

// "Data/Hora Inicial" keeps what is typed: digits alone into the empty box, the written form
// into the filled box after a click; the record holds the moment typed, and Tab goes on.
TEST_F(AtendimentoJanelas, DataHoraDigitadaNoAgendamento)
{
    TformAgendaFormulario f;
    f.id = "A1";
    ativarJanela(&f);
    QDateTimeEdit* caixa = f.edDataInicial;
    // The twelve digits read as day, month, year, hour and minute: 24 12 2026 14 00. The second
    // case types the same parts with their separators.
    const struct
    {
        const char* digitado;
        QDateTime esperado;
    } casos[] = {{"241220261400", QDateTime(QDate(2026, 12, 24), QTime(14, 0))},
                 {"25/12/2026 09:30", QDateTime(QDate(2026, 12, 25), QTime(9, 30))}};
    // Both passes use the same window, so the second one types over the moment left by the first.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        // A third of the way across falls within the text, clear of the arrows at the edge, so the
        // caret starts wherever the click puts it and not at the beginning.
        QTest::mouseClick(caixa, Qt::LeftButton, {}, QPoint(caixa->width() / 3, caixa->height() / 2));
        ASSERT_TRUE(caixa->hasFocus());
        QTest::keyClicks(caixa, QString::fromLatin1(c.digitado));
        // The record is read after Tab, when the box has lost the focus and its value has been
        // handed over.
        QTest::keyClick(caixa, Qt::Key_Tab);
        EXPECT_FALSE(caixa->hasFocus());
        EXPECT_EQ(f.registro().valor("datainicial").toDateTime(), c.esperado) << caixa->text().toStdString();
    }
}
