/*
 * Exercises the farm windows as a user would, with clicks, keys and pickers, and checks both what
 * they show and what they store. Pickers are answered in two ways: by replacing a window's
 * callback, or by announcing with quandoAbrirModal what to do when a modal window opens. Either
 * has to be in place before the click, since the click does not return until the modal window is
 * closed. The financial entry form is reached through the menu hooks, where the fixture registers
 * a small window that books one entry. Session and hooks are shared state, set up and cleared
 * around each test.
 */
#include "core/access/funcaoPermissoes.h"
#include "core/ganchos.h"
#include "sales/ganchosVendas.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "modules/fazenda/funcaoAnimais.h"
#include "modules/fazenda/windows/uAnimaisFormulario.h"
#include "modules/fazenda/windows/uAnimaisManejos.h"
#include "modules/fazenda/windows/janelasFazenda.h"
#include "modules/fazenda/windows/uAnimaisPesquisa.h"
#include "modules/fazenda/windows/uIncubacoesFormulario.h"
#include "modules/fazenda/windows/uIncubacoesPesquisa.h"
#include "modules/servicos/windows/campoVinculo.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"
#include "modules/janelaDeTeste.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

class FazendaJanelas : public BancoModeloFixture
{
protected:
    void SetUp() override
    {
        BancoModeloFixture::SetUp();
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = "dono";
        SessaoGlobal.usuarioNome = "DONO";
        SessaoGlobal.empresaId = "E1";
        SessaoGlobal.empresaNome = "FAZENDA";
        // Two companies are stored so that a test can pick E2 and show that the choice reaches the
        // row without changing the session, which stays on E1.
        for (const auto& [id, nome] : {std::pair{"E1", "FAZENDA"}, {"E2", "SÍTIO"}})
            executarSQL(banco(), "INSERT INTO \"empresas\" (\"id\", \"nome\", \"status\") VALUES (?, ?, 1)", {id, nome});
        // Registers what opens under the name of the financial entry form. It records the
        // parameters it was opened with and hands its window an action that books a credit of 80
        // under the id and animal it received.
        ganchosMenu().registrarJanela("TformLancamentosFormulario",
                                       [this](QWidget*, const QVariantMap& p, QWidget*) -> QWidget* {
                                           aberturasLancamento << p;
                                           // The parameters are captured by copy because p is a
                                           // reference that may be gone when the action runs,
                                           // after this function has returned.
                                           return new JanelaDeTeste([this, p] {
                                               executarSQL(banco(),
                                                           "INSERT INTO \"lancamentos\" (\"id\", \"animalid\", "
                                                           "\"operacao\", \"valor\", \"status\") VALUES (?, ?, 1, 80, 1)",
                                                           {p.value("id"), p.value("animalid")});
                                           });
                                       });
    }
    // The registered function holds a pointer to this fixture, and the hooks outlive it, so they
    // are cleared here before the next test can call into a destroyed object.
    void TearDown() override
    {
        limparGanchos();
        BancoModeloFixture::TearDown();
    }
    // Clicks the button instead of checking it, so that the window reacts as it does to a user.
    // The assertion leaves only this helper, which avoids a click on a null button.
    static void marcar(QButtonGroup* g, const QVariant& valor)
    {
        QAbstractButton* b = botaoDoValor(g, valor);
        ASSERT_TRUE(b);
        b->click();
    }
    // An id that is not stored gives an empty map, which the tests use to show that a refused save
    // wrote nothing.
    QVariantMap animal(const QString& id) { return linhaSQL(banco(), "animais", id); }
    QList<QVariantMap> aberturasLancamento;
};
}

// A new animal opens with its defaults and the balance not computed; the tabs follow kind and
// sex; a cancelled company pick clears the company, and the save asks for it again, then for
// the species and the name, before it stores the row.
TEST_F(FazendaJanelas, AnimalNovoAbasEChecagens)
{
    TformAnimaisFormulario f;
    f.id = "A1";
    int escolhasEmpresa = 0;
    // The first pick returns an empty id, as a cancelled one does, and the second returns E2; the
    // counter also shows how often the window asked.
    f.escolherEmpresa = [&](QWidget*) { return ++escolhasEmpresa == 2 ? QStringLiteral("E2") : QString(); };
    ativarJanela(&f);
    EXPECT_EQ(f.abas->currentIndex(), 0);
    EXPECT_EQ(valorMarcado(f.grupoSexo).toInt(), kSexoIndefinido);
    EXPECT_EQ(valorMarcado(f.grupo("status")).toInt(), kAnimalAtivo);
    EXPECT_EQ(f.edEmpresa->text(), "FAZENDA");
    EXPECT_EQ(f.lbSaldo->text(), "Não calculado!");
    // The sex is still undefined at this point, so the breeding tab is hidden; it appears once
    // female is marked and goes again when the animal becomes a group.
    EXPECT_FALSE(f.abas->isTabVisible(f.abas->indexOf(f.TabMatriz)));
    marcar(f.grupoSexo, kSexoFemea);
    EXPECT_TRUE(f.abas->isTabVisible(f.abas->indexOf(f.TabMatriz)));
    marcar(f.grupoTipoLote, kAnimalGrupo);
    EXPECT_FALSE(f.abas->isTabVisible(f.abas->indexOf(f.TabMatriz)));
    EXPECT_TRUE(f.abas->isTabVisible(f.abas->indexOf(f.TabIndividuos)));
    marcar(f.grupoTipoLote, kAnimalGenerico);
    EXPECT_FALSE(f.abas->isTabVisible(f.abas->indexOf(f.TabIndividuos)));

    // A cancelled pick of the mother leaves the field on its text for no information, not blank.
    f.escolherAnimal = [](QWidget*) { return QString(); };
    f.edMae->aoEscolher();
    EXPECT_EQ(f.edMae->text(), QStringLiteral("* NÃO INFORMADO *"));
    f.edEmpresa->aoEscolher();
    EXPECT_EQ(f.edEmpresa->text(), "Nenhuma");
    msgs->esperar(Tipo::Avisar, "Informe a empresa!");
    // One click does two things: it warns that the company is missing and then opens the picker
    // itself, which is the second call and fills in E2.
    f.btnSalvar->click();
    EXPECT_EQ(escolhasEmpresa, 2);
    EXPECT_EQ(f.edEmpresa->text(), "SÍTIO");
    f.cbEspecie->setEditText(QString());
    msgs->esperar(Tipo::Avisar, "Informe a espécie");
    f.btnSalvar->click();
    // Typed in lower case and stored as BOVINOS, which is checked after the save.
    f.cbEspecie->setEditText("bovinos");
    msgs->esperar(Tipo::Avisar, "Informe o nome");
    f.btnSalvar->click();
    // Three saves have been refused by now, one for each missing field, and none of them may leave
    // a partial row.
    EXPECT_TRUE(animal("A1").isEmpty());
    f.controle<QLineEdit>("nome")->setText("MIMOSA");
    f.btnSalvar->click();
    EXPECT_FALSE(f.isVisible());
    const QVariantMap a = animal("A1");
    EXPECT_EQ(a.value("empresaid").toString(), "E2");
    EXPECT_EQ(a.value("especie").toString(), "BOVINOS");
    EXPECT_EQ(a.value("tipolote").toInt(), kAnimalGenerico);
    // The animal went to E2, but the company the user is working in must not follow it.
    EXPECT_EQ(SessaoGlobal.empresaId, "E1");
    msgs->verificarConsumidas();

    // Opened again, its kind can no longer change.
    TformAnimaisFormulario g;
    // The kind was free to change in the first window because the animal had no row yet.
    g.id = "A1";
    ativarJanela(&g);
    for (QAbstractButton* b : g.grupoTipoLote->buttons()) EXPECT_FALSE(b->isEnabled());
}

// "Gerar Indivíduos" saves the group through the save's checks first; the generator then
// finds it stored; "Remover do Lote" takes the current member out.
TEST_F(FazendaJanelas, GerarIndividuosPassaPelasChecagens)
{
    TformAnimaisFormulario f;
    f.id = "G1";
    QStringList geradores;
    // Runs the real generator for numbers 1 to 3 in place of its dialog. It can return 3 only if
    // the group row was stored before the callback was called, as a group that is not stored is
    // refused.
    f.abrirGerador = [&](QWidget*, const QString& loteid) {
        geradores << loteid;
        ASSERT_EQ(gerarLoteAnimais(banco(), loteid, "Garrote", 1, 3), 3);
    };
    ativarJanela(&f);
    marcar(f.grupoTipoLote, kAnimalGrupo);
    f.cbEspecie->setEditText("BOVINOS");
    msgs->esperar(Tipo::Avisar, "Informe o nome");
    // The name is missing, so the save is refused and the generator must not be opened for a group
    // that does not exist.
    f.btnGerarIndividuos->click();
    EXPECT_TRUE(geradores.isEmpty());
    EXPECT_TRUE(animal("G1").isEmpty());
    f.controle<QLineEdit>("nome")->setText("LOTE A");
    f.btnGerarIndividuos->click();
    EXPECT_EQ(geradores, QStringList{"G1"});
    // The grid is loaded again after the generator returns, and the window stays open although the
    // group was saved.
    EXPECT_EQ(f.gridMembros->modelo()->linhas(), 3);
    EXPECT_TRUE(f.isVisible());
    f.btnRemoverDoLote->click();
    EXPECT_EQ(f.gridMembros->modelo()->linhas(), 2);

    // "Adicionar Animal" offers single animals only, and the kind cannot be changed there.
    executarSQL(banco(), "INSERT INTO \"animais\" (\"id\", \"empresaid\", \"especie\", \"nome\", \"tipolote\", "
                         "\"status\") VALUES ('avulso', 'E1', 'BOVINOS', 'AVULSO', 0, 1)");
    // Both start at values that fail the checks below, so a picker that never opened cannot pass
    // unnoticed.
    int tipoOferecido = -1;
    bool tipoTravado = false;
    quandoAbrirModal<TformAnimaisPesquisa>([&](TformAnimaisPesquisa* p) {
        tipoOferecido = p->TipoLote->checkedId();
        // The kind counts as locked if either the button itself or the box around it is disabled.
        tipoTravado = !p->TipoLote->button(0)->isEnabled() || !p->TipoLote->button(0)->parentWidget()->isEnabled();
        // The row is looked up by id, because the generated animals are single ones too and the
        // position of avulso in the list is not known.
        for (int i = 0; i < p->modelo()->linhas(); ++i)
            if (p->modelo()->valor(i, "id").toString() == "avulso") p->grade()->definirLinhaAtual(i);
        p->selecionar();
    });
    f.btnAdicionarAnimal->click();
    EXPECT_EQ(tipoOferecido, TformAnimaisPesquisa::Individual);
    EXPECT_TRUE(tipoTravado);
    EXPECT_EQ(animal("avulso").value("loteid").toString(), "G1");
    EXPECT_EQ(f.gridMembros->modelo()->linhas(), 3);
    msgs->verificarConsumidas();
}

// "Novo" opens the entry form with no register of its own (the form books on the working
// register or asks for one) and the animal; the balance follows, without cancelled entries.
// A handling saved as cancelled leaves the history.
TEST_F(FazendaJanelas, FinanceiroEManejos)
{
    executarSQL(banco(), "INSERT INTO \"animais\" (\"id\", \"empresaid\", \"especie\", \"nome\", \"tipolote\", \"status\") "
                         "VALUES ('A1', 'E1', 'BOVINOS', 'MIMOSA', 0, 1)");
    // A cancelled credit of 500 is there from the start: it has a line in the grid but does not
    // enter the balance.
    executarSQL(banco(), "INSERT INTO \"lancamentos\" (\"id\", \"animalid\", \"operacao\", \"valor\", \"status\") "
                         "VALUES ('cancelado', 'A1', 1, 500, -1)");
    TformAnimaisFormulario f;
    f.id = "A1";
    ativarJanela(&f);
    EXPECT_EQ(f.lbSaldo->text(), "Crédito: R$  | Débito: R$  | Diferença: R$ 0,00");
    // The entry window has closed by the time click() returns, so the new credit of 80 is already
    // stored and the grid and balance can be checked at once.
    f.btnNovoLancamento->click();
    ASSERT_EQ(aberturasLancamento.size(), 1);
    EXPECT_FALSE(aberturasLancamento[0].contains("caixaid"));
    EXPECT_EQ(aberturasLancamento[0].value("animalid").toString(), "A1");
    // The cancelled entry and the new one. The balance below shows 80,00 and not 580,00, so it is
    // not a plain sum of the lines.
    EXPECT_EQ(f.gridFinanceiro->modelo()->linhas(), 2);
    EXPECT_EQ(f.lbSaldo->text(), "Crédito: R$ 80,00 | Débito: R$  | Diferença: R$ 80,00");
    // Takes the animal off one entry, so the grid falls from two lines to one.
    f.btnRemoverAssociacao->click();
    EXPECT_EQ(f.gridFinanceiro->modelo()->linhas(), 1);

    // Answers the first opening of the handling window; the second opening, for the edit, gets its
    // own answer further down.
    quandoAbrirModal<TformAnimaisManejos>([](TformAnimaisManejos* m) {
        EXPECT_EQ(m->edAnimal->text(), "MIMOSA");
        m->cbTipo->setEditText("vacinação");
        m->btnSalvar->click();
    });
    f.btnAdicionarManejo->click();
    ASSERT_EQ(f.gridManejos->modelo()->linhas(), 1);
    // The category is put in upper case with its accents, so ç and ã become Ç and Ã.
    EXPECT_EQ(f.gridManejos->valorAtual("categoria").toString(), "VACINAÇÃO");
    quandoAbrirModal<TformAnimaisManejos>([](TformAnimaisManejos* m) {
        botaoDoValor(m->grupoStatus, kManejoCancelado)->click();
        m->btnSalvar->click();
    });
    // The signal is emitted directly on the first row, which opens the stored handling for editing
    // without needing mouse positions.
    emit f.gridManejos->doubleClicked(f.gridManejos->model()->index(0, 0));
    EXPECT_EQ(f.gridManejos->modelo()->linhas(), 0);
    msgs->verificarConsumidas();
}

// The search starts at active animals; the kind preset of the menu narrows it; as a picker a
// double click picks the row.
TEST_F(FazendaJanelas, PesquisaDeAnimais)
{
    const std::tuple<const char*, const char*, int, int> linhas[] = {
        {"a", "BOI", kAnimalUnico, kAnimalAtivo}, {"b", "LOTE", kAnimalGenerico, kAnimalAtivo},
        {"c", "VENDIDO", kAnimalUnico, kAnimalVendido}};
    for (const auto& [id, nome, tipo, status] : linhas)
        executarSQL(banco(),
                    "INSERT INTO \"animais\" (\"id\", \"empresaid\", \"especie\", \"nome\", \"tipolote\", \"status\") "
                    "VALUES (?, 'E1', 'BOVINOS', ?, ?, ?)",
                    {id, nome, tipo, status});
    TformAnimaisPesquisa p;
    ativarJanela(&p);
    // a and b are active, so they are listed without a click on a filter; the sold c is not.
    EXPECT_EQ(p.modelo()->linhas(), 2);
    EXPECT_EQ(p.windowTitle(), ".:: FAZENDA: Animais - Pesquisa ::.");
    // Marking another status has to run the search again by itself, as the filter button is not
    // pressed.
    p.grupoStatus->button(1)->click();
    EXPECT_EQ(p.modelo()->linhas(), 1);
    p.close();

    TformAnimaisPesquisa picker;
    picker.modoPesquisa = 1;
    // The preset leaves b, the one generic lot that is active.
    picker.definirTipoLote(TformAnimaisPesquisa::LoteGenerico, true);
    ativarJanela(&picker);
    ASSERT_EQ(picker.modelo()->linhas(), 1);
    emit picker.grade()->doubleClicked(picker.grade()->model()->index(0, 0));
    // In picker mode the double click keeps the id of the row and closes the window, where the
    // caller then reads it from itemSelecionado.
    EXPECT_EQ(picker.itemSelecionado, "b");
    EXPECT_FALSE(picker.isVisible());
}

// The hatch rate follows the hatched count when the focus leaves it, and only then; the
// company picker sets the batch's company and leaves the session's alone.
TEST_F(FazendaJanelas, IncubacaoTaxaEEmpresa)
{
    TformIncubacoesFormulario f;
    f.id = "I1";
    ativarJanela(&f);
    f.controle<QLineEdit>("nome")->setText("CODORNAS");
    f.edQuantidade->setText("3");
    f.edQuantidadeEclosao->setText("2");
    QFocusEvent saida(QEvent::FocusOut);
    // The event is sent straight to the field, so the test does not depend on the system giving
    // the window real focus.
    QCoreApplication::sendEvent(f.edQuantidadeEclosao, &saida);
    // 2 hatched of 3 eggs is 66.67 after rounding to two places, shown with three decimals and a
    // comma.
    EXPECT_EQ(f.edTaxa->text(), "66,670");
    // With 4 eggs the rate would be 50, but changing the quantity alone does not recompute it.
    f.edQuantidade->setText("4");
    EXPECT_EQ(f.edTaxa->text(), "66,670");
    // With 0 eggs there is no rate to compute, so leaving the field keeps the one already shown.
    f.edQuantidade->setText("0");
    QCoreApplication::sendEvent(f.edQuantidadeEclosao, &saida);
    EXPECT_EQ(f.edTaxa->text(), "66,670");

    // Picks E2 by its id instead of relying on the order of the company list.
    quandoAbrirModal<TformEmpresasPesquisa>([](TformEmpresasPesquisa* e) {
        for (int i = 0; i < e->modelo()->linhas(); ++i)
            if (e->modelo()->valor(i, "id").toString() == "E2") e->grade()->definirLinhaAtual(i);
        e->selecionar();
    });
    f.edEmpresa->aoEscolher();
    EXPECT_EQ(f.edEmpresa->text(), "SÍTIO");
    EXPECT_EQ(SessaoGlobal.empresaId, "E1");
    // F4 saves and closes, so the row can be read right after it.
    teclaJanela(&f, Qt::Key_F4);
    EXPECT_FALSE(f.isVisible());
    const QVariantMap i = linhaSQL(banco(), "incubacoes", "I1");
    EXPECT_EQ(i.value("empresaid").toString(), "E2");
    EXPECT_DOUBLE_EQ(i.value("taxaeclosao").toDouble(), 66.67);
    EXPECT_EQ(i.value("status").toInt(), 0);

    TformIncubacoesPesquisa p;
    // The period starts yesterday and does not change below. The same search finds the batch once
    // its company is E1, so the empty list comes from the company and not from the date.
    p.datainicial->setDate(QDate::currentDate().addDays(-1));
    ativarJanela(&p);
    // The selected company lists its own and the shared batches, not another company's.
    EXPECT_EQ(p.modelo()->linhas(), 0);
    executarSQL(banco(), "UPDATE \"incubacoes\" SET \"empresaid\" = 'E1'");
    p.btnFiltrar->click();
    EXPECT_EQ(p.modelo()->linhas(), 1);
    msgs->esperar(Tipo::Confirmar, "Registro Incubação");
    auto* excluir = p.findChild<QPushButton*>("btnExcluir");
    ASSERT_TRUE(excluir);
    // Deleting keeps the row and sets its status to -2; the list drops it because the search
    // leaves that status out.
    excluir->click();
    EXPECT_EQ(p.modelo()->linhas(), 0);
    EXPECT_EQ(linhaSQL(banco(), "incubacoes", "I1").value("status").toInt(), -2);
}

// The menu's kind presets reach the search; the sale line dialog's origin picker answers the
// picked animal with "<name> #<code>".
TEST_F(FazendaJanelas, RegistroNoMenuEEscolhaDaLinha)
{
    executarSQL(banco(), "INSERT INTO \"animais\" (\"id\", \"empresaid\", \"especie\", \"nome\", \"codigo\", "
                         "\"tipolote\", \"status\") VALUES ('A1', 'E1', 'CAPRINOS', 'MIMOSA', '12', 0, 1)");
    // Puts the farm windows into the hooks for both the menu and the sales side, so it has to run
    // before either is asked for below.
    registrarJanelasFazenda();
    const auto criar = ganchosMenu().janela("TformAnimaisPesquisa");
    ASSERT_TRUE(criar);
    // The window is created without a parent, so the unique_ptr is what deletes it at the end of
    // the test.
    std::unique_ptr<QWidget> janela(criar(nullptr, {{"TipoLote", TformAnimaisPesquisa::GrupoDeAnimais}}, nullptr));
    auto* pesquisa = qobject_cast<TformAnimaisPesquisa*>(janela.get());
    ASSERT_TRUE(pesquisa);
    EXPECT_EQ(pesquisa->TipoLote->checkedId(), TformAnimaisPesquisa::GrupoDeAnimais);
    // Opened from the menu it is an ordinary search, not a picker, although the kind was preset.
    EXPECT_EQ(pesquisa->modoPesquisa, 0);

    // No row is chosen first: the one stored animal is the current row, and selecionar() takes it.
    quandoAbrirModal<TformAnimaisPesquisa>([](TformAnimaisPesquisa* p) { p->selecionar(); });
    QString texto;
    // The id comes back as the result and the text for the sale line through the pointer, so name
    // MIMOSA and code 12 give MIMOSA #12.
    EXPECT_EQ(ganchosVendas().escolherAnimal(nullptr, &texto), "A1");
    EXPECT_EQ(texto, "MIMOSA #12");
}
