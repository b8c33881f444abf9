/*
 * Drives the appointment windows through their widgets against a test database and checks both
 * what they show and which rows they leave. The fixture seeds one record for each kind of link and
 * signs in a global session, which the windows then work under. One test follows an appointment
 * from its form into a service order and a task, and the other narrows the search window to a
 * single professional. Expected messages and handlers for modal windows are registered before the
 * click that triggers them, since the click runs the whole exchange before it returns.
 */
#include "core/access/funcaoPermissoes.h"
#include "core/ganchos.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "modules/servicos/windows/campoVinculo.h"
#include "modules/servicos/windows/uAgendaFormulario.h"
#include "modules/servicos/windows/uAgendaPesquisa.h"
#include "modules/servicos/windows/uOsFormulario.h"
#include "modules/servicos/windows/uTarefasFormulario.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"

#include <QButtonGroup>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

// Rebuilds the same starting state for each test: user "dono" in company E1, four people, and one
// service, equipment, animal, place, contract and property. The short ids inserted here (p1, s1,
// k1 and so on) are the ones the tests expect to find in the columns, so changing one means
// changing the expectations too.
class AgendaJanelas : public BancoModeloFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the inserts below need banco().
        BancoModeloFixture::SetUp();
        // The session is global and a test may switch the user, as the search test does, so it is
        // assigned again before every test.
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = "dono";
        SessaoGlobal.usuarioNome = "DONO";
        SessaoGlobal.empresaId = "E1";
        SessaoGlobal.empresaNome = "LOJA";
        // Only the first element spells out std::pair; the braced ones after it take their type
        // from it.
        for (const auto& [id, nome] : {std::pair{"dono", "DONO"}, {"p1", "ANA"}, {"p2", "BRUNO"}, {"func", "FÁBIO"}})
            executarSQL(banco(), "INSERT INTO \"pessoas\" (\"id\", \"nome\", \"status\") VALUES (?, ?, 1)", {id, nome});
        executarSQL(banco(), "INSERT INTO \"itens\" (\"id\", \"nome\", \"status\") VALUES ('s1', 'BANHO', 1)");
        executarSQL(banco(), "INSERT INTO \"itens\" (\"id\", \"nome\", \"status\") VALUES ('e1', 'SECADOR', 1)");
        executarSQL(banco(), "INSERT INTO \"animais\" (\"id\", \"nome\", \"status\") VALUES ('a1', 'REX', 1)");
        executarSQL(banco(), "INSERT INTO \"locais\" (\"id\", \"nome\", \"status\") VALUES ('l1', 'SALA 2', 1)");
        executarSQL(banco(), "INSERT INTO \"contratos\" (\"id\", \"nome\", \"numero\", \"status\") VALUES ('k1', 'PLANO', '17', 1)");
        executarSQL(banco(), "INSERT INTO \"imoveis\" (\"id\", \"nome\", \"status\") VALUES ('i1', 'LOJA CENTRO', 1)");
        // Fixed answers stand in for the person and animal pickers, so no selection window has to
        // be operated.
        ganchos().cadastros.escolherPessoa = [](QWidget*) { return QString("p1"); };
        ganchos().vendas.escolherAnimal = [](QWidget*, QString*) { return QString("a1"); };
    }
    void TearDown() override
    {
        limparGanchos();
        BancoModeloFixture::TearDown();
    }
    // Inserts an appointment directly, without the form. The client is always p2, the company E1,
    // and the period runs from now to 1800 seconds (30 minutes) later; only the id, the
    // professional and the status vary.
    void agendamento(const QString& id, const QString& responsavel, int status = 0)
    {
        executarSQL(banco(),
                    "INSERT INTO \"agendamentos\" (\"id\", \"empresaid\", \"responsavelid\", \"usuarioid\", "
                    "\"datainicial\", \"datafinal\", \"descricao\", \"status\") VALUES (?, 'E1', ?, 'p2', ?, ?, "
                    "'Consulta', ?)",
                    {id, responsavel, QDateTime::currentDateTime(), QDateTime::currentDateTime().addSecs(1800), status});
    }
    // Reads a single value. The tests also use an invalid result to mean that no row matched.
    QVariant valor(const QString& sql) { return valorSQL(banco(), sql); }
};
}

// The eight pickers store their ids and show the names (the contract with its number); a
// picker closed without a pick clears its column, the user showing "* Nenhum *" and the others
// "* Todos *". Confirming without a description opens nothing; with one, the appointment is
// stored confirmed together with its service order and task under its own id, and the order
// opens; a second confirmation through the task reaches the same rows.
TEST_F(AgendaJanelas, AgendamentoConfirmadoEmOrdemDeServico)
{
    // Serves twice: as the answer the picker gives for a column and as the value then expected in
    // the record.
    const QHash<QString, QString> ids = {{"responsavelid", "p1"}, {"usuarioid", "p2"},  {"servicoid", "s1"},
                                         {"equipamentoid", "e1"}, {"animalid", "a1"},   {"localid", "l1"},
                                         {"contratoid", "k1"},    {"imovelid", "i1"}};
    TformAgendaFormulario f;
    f.id = "A1";
    QString coluna;
    f.escolherVinculo = [&](const QString& c) {
        coluna = c;
        return ids.value(c);
    };
    ativarJanela(&f);
    // Before any pick, a new appointment already names the session's user as its professional.
    EXPECT_EQ(f.edPrestador->text(), "DONO");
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
        // The answering picker is copied because the next line overwrites it. The empty pick comes
        // first, so each column ends the round filled, and the confirmation further down relies on
        // those values.
        const auto escolher = f.escolherVinculo;
        f.escolherVinculo = [](const QString&) { return QString(); };
        c.campo->aoEscolher();
        EXPECT_EQ(c.campo->text(), c.semEscolha);
        // A cleared link must be null, not an empty string.
        EXPECT_TRUE(f.registro().valor(c.coluna).isNull());
        f.escolherVinculo = escolher;
        c.campo->aoEscolher();
        EXPECT_EQ(coluna, c.coluna);
        EXPECT_EQ(c.campo->text(), c.texto);
        EXPECT_EQ(f.registro().valor(c.coluna).toString(), ids.value(c.coluna));
    }
    // Any letter typed into the service opens its picker.
    f.edServico->setFocus();
    // The loop left "imovelid" here; clearing it proves that the key press itself called the
    // picker.
    coluna.clear();
    teclaEvento(f.edServico, Qt::Key_B, "b");
    EXPECT_EQ(coluna, "servicoid");

    // Starts on the second tab so that the return to tab 0 after the refusal can be observed.
    f.abas->setCurrentIndex(1);
    msgs->esperar(Tipo::Avisar, "Informe a descrição deste agendamento.");
    f.btnAcessarOs->click();
    EXPECT_EQ(f.abas->currentIndex(), 0);
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(valor("SELECT \"id\" FROM \"os\" WHERE \"id\" = 'A1'").isValid());
    EXPECT_FALSE(valor("SELECT \"id\" FROM \"agendamentos\" WHERE \"id\" = 'A1'").isValid());

    f.edDescricao->setPlainText("Banho e tosa");
    f.lbDataInicial->click();
    f.lbDataFinal->click();
    // The handler must close the order, because the click below returns only once the modal window
    // has ended.
    quandoAbrirModal<TformOsFormulario>([](TformOsFormulario* os) {
        EXPECT_EQ(os->id, "A1");
        EXPECT_EQ(os->edCliente->text(), "BRUNO");
        EXPECT_EQ(os->edDescricao->toPlainText(), "Banho e tosa");
        os->btnFechar->click();
    });
    f.btnAcessarOs->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(valor("SELECT \"status\" FROM \"agendamentos\" WHERE \"id\" = 'A1'").toInt(), 1);
    // Joining with || checks two columns at once: k1 and a1 give "k1a1", and a null in either
    // would make the whole result null.
    EXPECT_EQ(valor("SELECT \"contratoid\" || \"animalid\" FROM \"agendamentos\" WHERE \"id\" = 'A1'").toString(), "k1a1");
    // The appointment's user, p2, becomes the order's client, while the professional, p1, goes to
    // the task.
    EXPECT_EQ(valor("SELECT \"pessoaid\" FROM \"os\" WHERE \"id\" = 'A1'").toString(), "p2");
    EXPECT_EQ(valor("SELECT \"osid\" || '/' || \"responsavelid\" FROM \"tarefas\" WHERE \"id\" = 'A1'").toString(), "A1/p1");

    TformAgendaFormulario g;
    g.id = "A1";
    ativarJanela(&g);
    // Loaded from the stored row, the contract shows only its name; right after a pick it read
    // "PLANO - 17".
    EXPECT_EQ(g.edContrato->text(), "PLANO");
    EXPECT_EQ(g.grupoStatus->checkedButton()->text(), "Confirmado");
    quandoAbrirModal<TformTarefasFormulario>([](TformTarefasFormulario* t) {
        EXPECT_EQ(t->id, "A1");
        EXPECT_EQ(t->edDescricao->toPlainText(), "Banho e tosa");
        t->btnFechar->click();
    });
    g.btnCriarTarefa->click();
    EXPECT_FALSE(g.isVisible());
    // Still one order and one task: the second confirmation found the rows with id A1 and added
    // none.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"os\"").toInt(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"tarefas\"").toInt(), 1);
    msgs->verificarConsumidas();
}

// The appointment search: an employee without the right to everybody's appointments sees his
// own, with his name in "Profissional", and is refused another professional; a new appointment
// from there is his; removal from the cancelled list takes it off every list.
TEST_F(AgendaJanelas, PesquisaSoDoProprioProfissional)
{
    agendamento("meu", "func");
    agendamento("dela", "p1");
    agendamento("cancelado", "func", -1);
    {
        // The block destroys the owner's window before the session changes user. The owner sees
        // all three appointments, the cancelled one included.
        TformAgendaPesquisa p;
        ativarJanela(&p);
        EXPECT_EQ(p.windowTitle(), ".:: LOJA: Agendamento de Serviços Profissionais ::.");
        EXPECT_EQ(p.modelo()->linhas(), 3);
    }
    SessaoGlobal.usuarioId = "func";
    SessaoGlobal.usuarioNome = "FÁBIO";
    // Grants consulting, registering and deleting, but not the right over all professionals, which
    // the refusal below depends on.
    for (const char* d : {"Consultar Agendamentos", "Cadastrar Agendamentos", "Excluir Agendamentos"})
        ASSERT_TRUE(gravarPermissao("func", d, true));
    TformAgendaPesquisa p;
    ativarJanela(&p);
    EXPECT_EQ(p.edResponsavel->text(), "FÁBIO");
    // "meu" and "cancelado" belong to func; "dela" belongs to p1 and stays out.
    EXPECT_EQ(p.modelo()->linhas(), 2);
    msgs->esperar(Tipo::Avisar, "Você não tem permissão para \"Consultar Agendamentos de Todos Profissionais\"");
    p.edResponsavel->aoEscolher();
    EXPECT_EQ(p.responsavelid, "func");

    // Cancelling the form keeps a new appointment from being stored, which would upset the counts
    // below.
    quandoAbrirModal<TformAgendaFormulario>([](TformAgendaFormulario* a) {
        EXPECT_EQ(a->edPrestador->text(), "FÁBIO");
        a->btnCancelar->click();
    });
    p.findChild<QPushButton*>("btnCadastrar")->click();

    p.rgStatus->button(4)->click();
    ASSERT_EQ(p.modelo()->linhas(), 1);
    msgs->esperar(Tipo::Confirmar, "Tem certeza que deseja excluir Agendamento?", true);
    p.findChild<QPushButton*>("btnExcluir")->click();
    // Removal keeps the row and changes its status from -1 to -2.
    EXPECT_EQ(valor("SELECT \"status\" FROM \"agendamentos\" WHERE \"id\" = 'cancelado'").toInt(), -2);
    // Of the two rows listed at first, only "meu" is left.
    p.rgStatus->button(0)->click();
    EXPECT_EQ(p.modelo()->linhas(), 1);
    msgs->verificarConsumidas();
}
