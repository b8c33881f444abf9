/*
 * Drives the timetable windows through their real widgets: the weekly board, its generator, the
 * form for one slot, the board search and the form for one board. The fixture logs in as the
 * owner, stores three people and board Q1, and answers the person picker from a member that a test
 * may change between clicks. Anything that would block is prepared before the click that raises
 * it: msgs->esperar queues a message with its answer, and quandoAbrirModal registers what to do
 * inside the next modal window. After the click, the tests compare the grid with the rows in the
 * database.
 */
#include "core/access/funcaoPermissoes.h"
#include "core/ganchos.h"
#include "core/records/ganchosCadastros.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"
#include "modules/servicos/atendimentos/funcaoHorarios.h"
#include "modules/servicos/windows/janelasServicos.h"
#include "modules/servicos/atendimentos/windows/uHorarios.h"
#include "modules/servicos/atendimentos/windows/uHorariosFormulario.h"
#include "modules/servicos/atendimentos/windows/uHorariosGerar.h"
#include "modules/servicos/atendimentos/windows/uHorariosPesquisa.h"
#include "modules/servicos/atendimentos/windows/uHorariosQuadros.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;
// Five refusals in DireitosRecusados wait for this text. The right's name stands in quotes inside
// it, so it differs from the message for the right to look.
const QString kSemPermissaoCadastrar = "Você não tem permissão para \"Cadastrar Quadro de Horários\"";

// The picker hook reads and writes members of this fixture, so a test steers the next pick by
// assigning pessoaEscolhida and reads in escolhas how often the picker was reached.
class HorariosJanelas : public BancoModeloFixture
{
protected:
    void SetUp() override
    {
        // The base goes first because the inserts below already write through banco().
        BancoModeloFixture::SetUp();
        // The account owner holds every right.
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = "dono";
        SessaoGlobal.empresaId = "E1";
        SessaoGlobal.empresaNome = "LOJA";
        // Only the first entry spells out std::pair: the element type is deduced from it, and the
        // braced entries after it convert to that type.
        for (const auto& [id, nome] : {std::pair{"p1", "ANA"}, {"p2", "BRUNO"}, {"p3", "CARLA"}})
            executarSQL(banco(), "INSERT INTO \"pessoas\" (\"id\", \"nome\", \"status\") VALUES (?, ?, 1)", {id, nome});
        // Q1 belongs to "dono", so a search limited to an employee's own boards must leave it out.
        quadro("Q1", "SALA DE INFORMÁTICA", "dono");
        ganchosCadastros().escolherPessoa = [this](QWidget*) {
            ++escolhas;
            return pessoaEscolhida;
        };
    }
    void TearDown() override
    {
        // The hook captured this fixture, so it is dropped before the base is torn down and the
        // object goes away.
        limparGanchos();
        BancoModeloFixture::TearDown();
    }
    // Stores an active board of company E1, valid from yesterday until 30 days from now, so that
    // today lies inside its range whenever the test runs.
    void quadro(const QString& id, const QString& nome, const QString& funcionario)
    {
        executarSQL(banco(),
                    "INSERT INTO \"horariosquadros\" (\"id\", \"empresaid\", \"funcionarioid\", \"nome\", \"descricao\", "
                    "\"datainicial\", \"datafinal\", \"status\") VALUES (?, 'E1', ?, ?, 'Computadores por hora', ?, ?, 1)",
                    {id, funcionario, nome, QDate::currentDate().addDays(-1), QDate::currentDate().addDays(30)});
    }
    // Stores an active slot on board Q1. An empty usuario becomes a typed null QVariant, hence SQL
    // NULL and not an empty string, which is how a free slot looks in the table.
    void horario(const QString& id, const QString& dia, const QString& hora, const QString& usuario = QString())
    {
        executarSQL(banco(),
                    "INSERT INTO \"horarios\" (\"id\", \"quadroid\", \"empresaid\", \"semanadia\", \"hora\", \"status\", "
                    "\"usuarioid\") VALUES (?, 'Q1', 'E1', ?, ?, 1, ?)",
                    {id, dia, hora, usuario.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(usuario)});
    }
    // Reads one column of one slot as text. The column name is pasted into the SQL, since a name
    // cannot be bound, while the id is bound. NULL comes back as an empty string, so a test that
    // must see NULL asks valorSQL directly and calls isNull().
    QString coluna(const QString& id, const QString& c)
    {
        return valorSQL(banco(), "SELECT \"" + c + "\" FROM \"horarios\" WHERE \"id\" = ?", {id}).toString();
    }
    // The condition is pasted in as SQL. Without one the whole table is counted, including slots
    // whose status is -1, so a result of 0 means that no row exists at all.
    int contar(const QString& condicao = "1 = 1")
    {
        return valorSQL(banco(), "SELECT COUNT(*) FROM \"horarios\" WHERE " + condicao).toInt();
    }
    // Changes only usuarioId. firebaseLocalUID stays "dono", so the user is no longer the account
    // owner and has just the rights stored for him. Rights add up when the same id enters twice. A
    // failed ASSERT_TRUE leaves this helper, not the calling test.
    void entrarComoFuncionario(const QString& id, const QStringList& direitos)
    {
        SessaoGlobal.usuarioId = id;
        for (const QString& d : direitos) ASSERT_TRUE(gravarPermissao(id, d, true));
    }
    // Monday, morning.
    void segundaDeManha(TformHorarios& h)
    {
        // Button ids count from 0 while stored weekdays count from 1: button 1 is Monday, which
        // the table holds as '2'.
        h.grupoDiaSemana->button(1)->click();
        h.grupoTurno->button(static_cast<int>(Turno::Manha))->click();
    }
    // The id the picker returns next; an empty one plays a cancelled pick.
    QString pessoaEscolhida = "p1";
    // Shows whether a refusal came before the picker was opened or after it.
    int escolhas = 0;
};
}

// The board opens on today and the current shift; a run of the generator fills Monday morning;
// a free slot gets a person, then a professional; with both, the person is replaced only after
// a yes; a cancelled pick changes nothing; a booked slot is not deleted, a freed one is, and the
// success is told only when it was deleted.
TEST_F(HorariosJanelas, QuadroGeradoMarcadoLiberadoExcluido)
{
    TformHorarios h;
    h.quadroid = "Q1";
    h.edQuadro->setText("SALA DE INFORMÁTICA");
    ativarJanela(&h);
    EXPECT_EQ(h.grupoDiaSemana->checkedId(), indiceDiaDaSemana(QDate::currentDate()));
    EXPECT_EQ(h.turnoSelecionado(), turnoDaHora(QTime::currentTime()));
    // Fixes day and shift, so that the remaining checks do not depend on when the test runs.
    segundaDeManha(h);
    EXPECT_EQ(h.ExibeDados->modelo()->linhas(), 0);
    // The grid is empty, so there is no slot to book and the click ends at the message without
    // reaching the picker.
    msgs->esperar(Tipo::Informar, "Não existe nenhum horário selecionado.");
    h.bntMarcar->click();

    // Registered before bntGerar is clicked, because that click returns only when the modal
    // generator has closed; the steps below run while it is open.
    quandoAbrirModal<TformHorariosGerar>([this](TformHorariosGerar* g) {
        g->findChild<QCheckBox*>("Segunda")->setChecked(true);
        g->findChild<QCheckBox*>("h_0800")->setChecked(true);
        g->findChild<QCheckBox*>("h_0830")->setChecked(true);
        // An hour outside the morning, chosen to show that the board lists only the slots of the
        // shift in view.
        g->findChild<QCheckBox*>("h_1900")->setChecked(true);
        // Index 0 is "01", so index 1 asks for two places in each chosen hour.
        g->ed_vagas->setCurrentIndex(1);
        msgs->esperar(Tipo::Informar, "Parabéns! Seu quadro de horários foi montado com sucesso.");
        g->bntSalvar->click();
        EXPECT_FALSE(g->isVisible());
    });
    h.bntGerar->click();
    // One day with three hours and two places gives 1 x 3 x 2 = 6 rows. The morning shows four of
    // them: 08:00 in rows 0 and 1, 08:30 in rows 2 and 3.
    EXPECT_EQ(contar("\"quadroid\" = 'Q1' AND \"semanadia\" = '2' AND \"empresaid\" = 'E1'"), 6);
    ModeloConsulta* m = h.ExibeDados->modelo();
    ASSERT_EQ(m->linhas(), 4); // 19:00 is the night's
    EXPECT_EQ(m->valor(0, "hora").toString(), "08:00");
    EXPECT_EQ(m->valor(2, "hora").toString(), "08:30");

    // Row 1 is the second 08:00 place. Its key is kept because booking reloads the data, and the
    // selection must come back to this slot and not to its twin at the same hour.
    h.ExibeDados->definirLinhaAtual(1);
    const QString id = h.ExibeDados->chaveAtual();
    h.bntMarcar->click();
    // The person's place is now taken by p1, so the second click on the same button fills the
    // professional's with p2.
    pessoaEscolhida = "p2";
    h.bntMarcar->click();
    EXPECT_EQ(h.ExibeDados->chaveAtual(), id);
    EXPECT_EQ(h.ExibeDados->valorAtual("usuarionome").toString(), "ANA");
    EXPECT_EQ(h.ExibeDados->valorAtual("prestadornome").toString(), "BRUNO");
    EXPECT_EQ(coluna(id, "sincronizado"), "0");

    // With both places filled the button asks first. The answer no ends the click before the
    // picker, which is why escolhas stays at the two earlier picks.
    msgs->esperar(Tipo::Confirmar, "A pessoa \"ANA\" já está marcado neste horário, deseja continuar?", false);
    h.bntMarcar->click();
    EXPECT_EQ(escolhas, 2);
    pessoaEscolhida = "p3";
    msgs->esperar(Tipo::Confirmar, "ATENÇÃO: Se continuar a pessoa será substituido", true);
    h.bntMarcar->click();
    EXPECT_EQ(coluna(id, "usuarioid"), "p3");
    EXPECT_EQ(coluna(id, "prestadorid"), "p2");
    // The question now names CARLA, so the replacement has reached the grid. The yes does open the
    // picker, but the empty id it returns leaves p3 in place.
    pessoaEscolhida.clear();
    msgs->esperar(Tipo::Confirmar, "A pessoa \"CARLA\"", true);
    h.bntMarcar->click();
    EXPECT_EQ(coluna(id, "usuarioid"), "p3");

    // The slot still holds p3 and p2, so deletion stops at the warning. bntLivre then empties both
    // columns, and only after that does bntApagar get as far as its question.
    msgs->esperar(Tipo::Avisar, "Para que você exclua este horário deve estar livre.");
    h.bntApagar->click();
    h.bntLivre->click();
    // Asked through valorSQL because coluna would give the same empty text for NULL and for an
    // empty string.
    EXPECT_TRUE(valorSQL(banco(), "SELECT \"usuarioid\" FROM \"horarios\" WHERE \"id\" = ?", {id}).isNull());
    EXPECT_TRUE(valorSQL(banco(), "SELECT \"prestadorid\" FROM \"horarios\" WHERE \"id\" = ?", {id}).isNull());

    msgs->esperar(Tipo::Confirmar, "Tem certeza que deseja excluir Horário?", false);
    h.bntApagar->click();
    EXPECT_EQ(m->linhas(), 4);
    // After the yes the row leaves the grid, four becoming three, but stays in the table with
    // status -1.
    msgs->esperar(Tipo::Confirmar, "Tem certeza que deseja excluir Horário?", true);
    msgs->esperar(Tipo::Informar, "Horário excluído com sucesso!");
    h.bntApagar->click();
    EXPECT_EQ(m->linhas(), 3);
    EXPECT_EQ(coluna(id, "status"), "-1");

    // The title is put together from the company name and the day and shift in view, and the
    // report receives the three slots still listed.
    quandoAbrirModal<TformRelatorioGenerico>([](TformRelatorioGenerico* r) {
        EXPECT_EQ(r->titulorelatorio, "LOJA - Relatório de Horários: Segunda - Manhã (das 00:00 às 12:00)");
        EXPECT_EQ(r->queryRecebida->linhas(), 3);
    });
    h.acImprimir->trigger();
    msgs->verificarConsumidas();
}

// An employee who may only look: booking, freeing, deleting, generating and the slot window are
// refused with the right's message and nothing changes; without the right to look the search
// does not stay open.
TEST_F(HorariosJanelas, DireitosRecusados)
{
    // One free and one booked slot, so that each button meets the state it is meant for: deleting
    // is tried on the free one, where the warning about booked slots cannot step in. The grid is
    // ordered by hour, so "livre" is row 0 and "ocupado" row 1.
    horario("livre", "2", "08:00");
    horario("ocupado", "2", "09:00", "p1");
    entrarComoFuncionario("func", {"Consultar Quadro de Horários"});
    TformHorarios h;
    h.quadroid = "Q1";
    ativarJanela(&h);
    segundaDeManha(h);
    ASSERT_EQ(h.ExibeDados->modelo()->linhas(), 2);

    h.ExibeDados->definirLinhaAtual(0);
    msgs->esperar(Tipo::Avisar, kSemPermissaoCadastrar);
    h.bntMarcar->click();
    msgs->esperar(Tipo::Avisar, kSemPermissaoCadastrar);
    h.bntApagar->click();
    h.ExibeDados->definirLinhaAtual(1);
    msgs->esperar(Tipo::Avisar, kSemPermissaoCadastrar);
    h.bntLivre->click();
    msgs->esperar(Tipo::Avisar, kSemPermissaoCadastrar);
    h.bntGerar->click(); // the generator closes itself
    // The picker was never opened, so the right was checked before a person was asked for.
    EXPECT_EQ(escolhas, 0);
    EXPECT_EQ(coluna("livre", "status"), "1");
    EXPECT_EQ(coluna("ocupado", "usuarioid"), "p1");
    EXPECT_EQ(contar(), 2);

    TformHorariosFormulario f;
    f.id = "novo";
    f.quadroid = "Q1";
    // Queued before the window is activated, because the refusal comes while it opens and not from
    // a click. processEvents then lets a pending close run before visibility is checked.
    msgs->esperar(Tipo::Avisar, kSemPermissaoCadastrar);
    ativarJanela(&f);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.isVisible());

    // No right was stored for this id, not even the one to look.
    SessaoGlobal.usuarioId = "ninguem";
    TformHorariosPesquisa p;
    msgs->esperar(Tipo::Avisar, "Você não tem permissão para \"Consultar Quadro de Horários\"");
    ativarJanela(&p);
    QCoreApplication::processEvents();
    EXPECT_FALSE(p.isVisible());
    msgs->verificarConsumidas();
}

// Without the right to every professional's boards an employee lists his own; a new board is
// checked in order, stored trimmed with his company and name, and listed; leaving a new board
// stores nothing; "Abrir" shows the board; deleting a board keeps its slots.
TEST_F(HorariosJanelas, PesquisaECadastroDeQuadros)
{
    horario("h1", "2", "08:00");
    entrarComoFuncionario("func", {"Consultar Quadro de Horários", "Cadastrar Quadro de Horários"});
    quadro("Q2", "RECEPÇÃO", "func");
    TformHorariosPesquisa p;
    ativarJanela(&p);
    EXPECT_EQ(p.windowTitle(), ".:: LOJA: Quadro de Horários Fixos - Pesquisa ::.");
    EXPECT_EQ(p.edEmpresa->text(), "LOJA");
    ASSERT_EQ(p.modelo()->linhas(), 1);
    EXPECT_EQ(p.idAtual(), "Q2");

    // Leaves the form without saving, so the table must still hold just Q1 and Q2.
    quandoAbrirModal<TformHorariosQuadros>([](TformHorariosQuadros* f) { f->reject(); });
    p.findChild<QPushButton*>("btnCadastrar")->click();
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"horariosquadros\"").toInt(), 2);

    // Each refused save leaves the form open with what was typed, so one visit walks through the
    // checks: name, then final date, then the order of the dates. A final date equal to the
    // initial one is accepted; yesterday is not.
    quandoAbrirModal<TformHorariosQuadros>([this](TformHorariosQuadros* f) {
        EXPECT_EQ(f->edDataInicial->date(), QDate::currentDate());
        msgs->esperar(Tipo::Avisar, "Informe o nome do quadro de horário!");
        f->btnSalvar->click();
        f->edNome->setText("  Sala 2  ");
        msgs->esperar(Tipo::Avisar, "Informe a data final (validade)!");
        f->btnSalvar->click();
        f->edDataFinal->setDate(QDate::currentDate().addDays(-1));
        msgs->esperar(Tipo::Avisar, "A data final não pode ser menor que a data inicial.");
        f->btnSalvar->click();
        EXPECT_TRUE(f->isVisible());
        f->edDataFinal->setDate(QDate::currentDate());
        f->btnSalvar->click();
        EXPECT_FALSE(f->isVisible());
    });
    p.findChild<QPushButton*>("btnCadastrar")->click();
    ASSERT_EQ(p.modelo()->linhas(), 2);
    // The values come from the selected row, so the search has also moved its selection to the
    // board just stored.
    EXPECT_EQ(p.valorSelecionado("nome").toString(), "Sala 2");
    EXPECT_EQ(p.valorSelecionado("funcionarioid").toString(), "func");
    EXPECT_EQ(p.valorSelecionado("empresaid").toString(), "E1");

    // Moves the selection back to Q2, since "Abrir" works on the current row and that is now the
    // new board.
    p.grade()->definirLinhaAtual(p.modelo()->localizar("id", "Q2"));
    quandoAbrirModal<TformHorarios>([](TformHorarios* h) {
        EXPECT_EQ(h->quadroid, "Q2");
        EXPECT_EQ(h->edQuadro->text(), "RECEPÇÃO");
        EXPECT_EQ(h->lbDescricao->text(), "Computadores por hora");
    });
    p.btnAbrir->click();

    // Adds a third right to the two "func" already has. The new search then lists Q1, Q2 and "Sala
    // 2".
    entrarComoFuncionario("func", {"Consultar Quadro de Horários de Todos Profissionais"});
    TformHorariosPesquisa todos;
    ativarJanela(&todos);
    ASSERT_EQ(todos.modelo()->linhas(), 3);
    todos.grade()->definirLinhaAtual(todos.modelo()->localizar("id", "Q1"));
    msgs->esperar(Tipo::Confirmar, "Tem certeza que deseja excluir Horário?", true);
    todos.findChild<QPushButton*>("btnExcluir")->click();
    EXPECT_EQ(todos.modelo()->linhas(), 2);
    // The board is only marked with -1, and its slot h1 keeps status 1.
    EXPECT_EQ(valorSQL(banco(), "SELECT \"status\" FROM \"horariosquadros\" WHERE \"id\" = 'Q1'").toInt(), -1);
    EXPECT_EQ(coluna("h1", "status"), "1");
    msgs->verificarConsumidas();
}

// A slot by hand belongs to the board it was opened for; its time must be "HH:MM" and a weekday
// chosen; the person and professional are picked by double click.
TEST_F(HorariosJanelas, HorarioAMao)
{
    TformHorariosFormulario f;
    // The opener supplies the key: the row stored on saving is looked up below under "novo".
    f.id = "novo";
    f.quadroid = "Q1";
    ativarJanela(&f);
    EXPECT_EQ(f.windowTitle(), ".:: Horários Fixos - Fomulário de Edição ::.");
    msgs->esperar(Tipo::Avisar, "Informe um dia da semana");
    f.btnSalvar->click();
    f.grupoSemanadia->button(1)->click();
    // One digit for the hour is refused although the time itself is plausible, and the focus
    // returns to the field so that it can be corrected.
    f.edHora->setText("8:00");
    msgs->esperar(Tipo::Avisar, "Informe a hora no formato HH:MM");
    f.btnSalvar->click();
    EXPECT_TRUE(f.edHora->hasFocus());
    f.edHora->setText("08:00");
    f.edPessoaNome->escolher();
    EXPECT_EQ(f.edPessoaNome->text(), "ANA");
    f.btnSalvar->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(coluna("novo", "quadroid"), "Q1");
    // Button 1 of the form's weekday group is stored as '2', the same shift by one as on the
    // board.
    EXPECT_EQ(coluna("novo", "semanadia"), "2");
    EXPECT_EQ(coluna("novo", "hora"), "08:00");
    EXPECT_EQ(coluna("novo", "usuarioid"), "p1");
    EXPECT_EQ(coluna("novo", "empresaid"), "E1");
    EXPECT_EQ(coluna("novo", "status"), "1");
    msgs->verificarConsumidas();
}

// A run that fails on its last row leaves no slot and the window as it was, ready to retry; a
// run without days writes nothing and closes; a window without a board refuses to write.
TEST_F(HorariosJanelas, GeradorTudoOuNada)
{
    // Makes the database itself refuse one row, Saturday at 23:30, so that the run breaks after
    // many inserts have already gone through. Only then does a count of 0 prove that they were
    // rolled back together.
    executarSQL(banco(), "CREATE EXCEPTION e_horario_teste 'disco cheio'");
    executarSQL(banco(), "CREATE TRIGGER t_horario_teste FOR \"horarios\" BEFORE INSERT AS BEGIN "
                         "IF (NEW.\"semanadia\" = '7' AND NEW.\"hora\" = '23:30') THEN EXCEPTION e_horario_teste; END");
    TformHorariosGerar g;
    g.quadroid = "Q1";
    ativarJanela(&g);
    EXPECT_EQ(g.ed_vagas->currentText(), "01");
    EXPECT_EQ(g.caixasHora.size(), 48);
    // The 48 boxes are the half hours from 00:00 to 23:30. With ten places each, a single day
    // already means 480 rows.
    for (QCheckBox* c : g.caixasHora) c->setChecked(true);
    for (QCheckBox* c : g.caixasDia) c->setChecked(true);
    g.ed_vagas->setCurrentIndex(9);
    msgs->esperar(Tipo::Erro, "Erro 112");
    g.bntSalvar->click();
    EXPECT_TRUE(g.isVisible());
    // The caption and the enabled state must be back to normal after the failure, or the user
    // could not try again in the same window.
    EXPECT_EQ(g.bntSalvar->text(), "Salvar Horas Marcadas no Quadro");
    EXPECT_TRUE(g.bntSalvar->isEnabled());
    EXPECT_EQ(contar(), 0);

    // The hours stay checked, but with no day there is nothing to combine them with, so no insert
    // reaches the trigger and the success message still appears.
    for (QCheckBox* c : g.caixasDia) c->setChecked(false);
    msgs->esperar(Tipo::Informar, "Parabéns!");
    g.bntSalvar->click();
    EXPECT_FALSE(g.isVisible());
    EXPECT_EQ(contar(), 0);

    TformHorariosGerar semQuadro;
    // The same message is queued twice in this block: once for opening without a board and once
    // for trying to save.
    msgs->esperar(Tipo::Avisar, "AVISO: INFORMAR O ID DO QUADRO A SER CARREGADO");
    ativarJanela(&semQuadro);
    // A day and an hour are chosen so that the missing board is the only thing left to stop the
    // run from writing.
    semQuadro.caixasDia.first()->setChecked(true);
    semQuadro.caixasHora.first()->setChecked(true);
    msgs->esperar(Tipo::Avisar, "AVISO: INFORMAR O ID DO QUADRO A SER CARREGADO");
    semQuadro.bntSalvar->click();
    EXPECT_EQ(contar(), 0);
    msgs->verificarConsumidas();
}

// The main menu's "Quadros de Horários..." reaches the board search once the module registered it.
TEST_F(HorariosJanelas, ComandoDoMenu)
{
    // Holds because TearDown clears the hooks after each test, so no registration is carried over
    // from another one.
    EXPECT_FALSE(ganchosMenu().janela("TformHorariosPesquisa"));
    registrarJanelasServicos();
    const GanchosMenu::CriarJanela criar = ganchosMenu().janela("TformHorariosPesquisa");
    ASSERT_TRUE(criar);
    // The window is created without a parent, so the unique_ptr has to delete it.
    std::unique_ptr<QWidget> janela(criar(nullptr, {}, nullptr));
    EXPECT_NE(qobject_cast<TformHorariosPesquisa*>(janela.get()), nullptr);
}
