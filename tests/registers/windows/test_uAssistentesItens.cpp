/*
 * Exercises the pizza and add-on wizards and the item search menu that opens them, against an
 * embedded database. The fixture fills the tables and the session. A test then drives a real
 * window through its widgets and compares the lists on screen, and in most cases the rows written,
 * with exact text. Dialogs are scripted through msgs, so an expected message must be queued before
 * the step that raises it. Values are entered in Brazilian notation, with a decimal comma, and
 * read back from SQL as plain numbers.
 */
#include "core/data/funcaoCarimbo.h"
#include "core/ganchos.h"
#include "core/session/uVariaveisGlobais.h"
#include "registers/assistentes/windows/uComplementosAssistente.h"
#include "registers/itens/windows/uItensPesquisa.h"
#include "registers/assistentes/windows/uPizzasAssistente.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"
#include "support/mensagensRoteirizadas.h"
#include "support/tabelasDeTeste.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTest>

using Tipo = MensagensRoteirizadas::Tipo;

namespace {
class AssistentesJanelas : public BancoEmbutidoFixture
{
protected:
    // The base SetUp must run first because banco() is used right after it. Giving both session
    // ids the same value makes the user the account owner, who holds every right, so the menu
    // actions tested below are enabled.
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {"categorias", "permissoes", "empresas", "complementos", "itensprecos", "itens",
                                    "estoques", "imoveis", "locais", "pessoas"});
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = "dono";
        SessaoGlobal.empresaId = "E1";
        // Both half-and-half limits start at 0, so the "2 | 2" expected later can only come from
        // clicking the check box.
        inserirLinha(banco(), "categorias", {{"id", "C1"}, {"nome", "PIZZAS"}, {"tipo", "produtos"}, {"status", 1},
                                             {"empresaid", "E1"}, {"meiominimo", 0}, {"meiomaximo", 0}});
        inserirLinha(banco(), "locais", {{"id", "L1"}, {"nome", "COZINHA"}, {"tipo", 1}, {"status", 1}, {"empresaid", "E1"}});
    }
    // The search form is not a local of the test that uses it, so it is released here, before the
    // base fixture is torn down. Hooks are cleared so that one test's do not reach the next.
    void TearDown() override
    {
        liberarFormItensPesquisa();
        limparGanchos();
        BancoEmbutidoFixture::TearDown();
    }
    // Returns one string per row, with the columns joined by " | ". NULL and empty text look the
    // same in it, and row order is only as fixed as the query's ORDER BY. A failed query is
    // reported and yields an empty list.
    QStringList linhas(const QString& sql)
    {
        QSqlQuery q(banco());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        QStringList r;
        while (q.next()) {
            QStringList l;
            for (int i = 0; i < q.record().count(); ++i) l << q.value(i).toString();
            r << l.join(" | ");
        }
        return r;
    }
    static QStringList textos(const QListWidget* l)
    {
        QStringList r;
        for (int i = 0; i < l->count(); ++i) r << l->item(i)->text();
        return r;
    }
    // Enters a name and a price in one column and runs the window's own add, which works on the
    // size chosen at that moment. It overwrites both boxes, so text typed beforehand is lost.
    static void adicionar(TformPizzasAssistente& w, TformPizzasAssistente::Coluna c, const QString& nome,
                          const QString& preco)
    {
        w.colunas[c].nome->setText(nome);
        w.colunas[c].preco->setText(preco);
        w.adicionar(c);
    }
};
}

TEST_F(AssistentesJanelas, PizzasEditadasPorTamanhoEGeradas)
{
    TformPizzasAssistente w;
    w.categoriaid = "C1";
    ativarJanela(&w);
    EXPECT_EQ(w.edCategoriaNome->text(), "PIZZAS");
    EXPECT_EQ(w.listaTamanhos->count(), 0);
    EXPECT_EQ(w.edComboLocal->itemText(0), "COZINHA");

    // Adding without a size is refused; three sizes, then the second removed.
    msgs->esperar(Tipo::Avisar, "Selecione o Tamanho...");
    adicionar(w, TformPizzasAssistente::Sabores, "CALABRESA", "40,00");
    for (const char* t : {"BROTO", "MEDIA", "GRANDE"}) {
        // A size just added becomes the chosen one, so each flavour lands in its own size: BROTO
        // and MEDIA at 20,00, GRANDE at 40,00.
        w.edTamanho->setText(t);
        w.adicionarTamanho();
        adicionar(w, TformPizzasAssistente::Sabores, "CALABRESA", QString::fromLatin1(t) == "GRANDE" ? "40,00" : "20,00");
    }
    msgs->esperar(Tipo::Avisar, "Este Tamanho já está na lista!");
    // The surrounding blanks are deliberate: sizes are compared trimmed, so this counts as the
    // MEDIA already listed.
    w.edTamanho->setText(" MEDIA ");
    w.adicionarTamanho();
    w.escolherTamanho(2);
    adicionar(w, TformPizzasAssistente::Massas, "FINA", "0");
    // A flavour listed already takes the new price in place.
    msgs->esperar(Tipo::Avisar, "Este Sabor já está na lista!");
    adicionar(w, TformPizzasAssistente::Sabores, "CALABRESA", "42,00");
    EXPECT_EQ(textos(w.colunas[0].precos), QStringList({"42,00"}));
    w.escolherTamanho(1);
    w.listaTamanhos->setCurrentRow(1);
    w.removerTamanho();
    EXPECT_EQ(textos(w.listaTamanhos), QStringList({"BROTO", "GRANDE"}));
    // With MEDIA gone, index 1 is GRANDE. Its dough and its 42,00 must have moved along with it
    // instead of staying at the old index 2.
    w.escolherTamanho(1);
    EXPECT_EQ(textos(w.colunas[1].nomes), QStringList({"FINA"}));
    EXPECT_EQ(textos(w.colunas[0].precos), QStringList({"42,00"}));

    // A price box keeps every key typed, and what is no amount is told and never listed.
    QLineEdit* preco = w.colunas[2].preco;
    w.colunas[2].nome->setText("CATUPIRY");
    preco->clear();
    preco->setFocus();
    QTest::keyClicks(preco, "1a2,5,0-");
    EXPECT_EQ(preco->text(), "1a2,5,0-");
    msgs->esperar(Tipo::Avisar, "O valor de \"Preço\" não é um número válido.");
    // Calls the window directly, since the fixture's helper would replace the keys just typed.
    w.adicionar(TformPizzasAssistente::Bordas);
    EXPECT_TRUE(textos(w.colunas[2].nomes).isEmpty());
    w.colunas[2].nome->clear();
    preco->clear();

    w.edComboLocal->setCurrentIndex(0);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is sent
    // by hand.
    emit w.edComboLocal->activated(0);
    w.atualizarContadores();
    // BROTO has one flavour, GRANDE one flavour and one dough: 1 + 2 = 3.
    EXPECT_EQ(w.lbTotal->text(), "Total de Itens: 3");
    msgs->esperar(Tipo::Confirmar, "inclusão automática de 3 opçãos").esperar(Tipo::Informar, "Parabéns!");
    teclaJanela(&w, Qt::Key_F4);
    EXPECT_FALSE(w.isVisible());
    // A flavour carries its size in the price's name, while a dough carries it in the item's own
    // name and leaves the price's name empty. The 42 shows that the replaced price was the one
    // written.
    EXPECT_EQ(linhas("SELECT i.\"nome\", p.\"nome\", p.\"venda\", i.\"localid\" FROM \"itens\" i JOIN \"itensprecos\" p "
                     "ON p.\"itemid\" = i.\"id\" ORDER BY i.\"tipo\", p.\"nome\""),
              QStringList({"PIZZA DE CALABRESA | BROTO | 20 | L1", "PIZZA DE CALABRESA | GRANDE | 42 | L1",
                           "MASSA FINA DA PIZZA GRANDE |  | 0 | L1"}));
    msgs->verificarConsumidas();
}

// A click (of any button) on "NOVO TAMANHO" renames the first size to the box's text; without
// a size it does nothing.
TEST_F(AssistentesJanelas, CliqueEmNovoTamanhoRenomeiaOPrimeiro)
{
    TformPizzasAssistente w;
    w.categoriaid = "C1";
    ativarJanela(&w);
    w.edTamanho->setText("BROTO");
    QTest::mouseClick(w.lbNovoTamanho, Qt::LeftButton);
    EXPECT_EQ(w.listaTamanhos->count(), 0);
    for (const char* t : {"BROTO", "MEDIA"}) {
        w.edTamanho->setText(t);
        w.adicionarTamanho();
    }
    // MEDIA was added last, yet row 0 is the one that changes.
    w.edTamanho->setText("PEQUENA");
    QTest::mouseClick(w.lbNovoTamanho, Qt::RightButton);
    EXPECT_EQ(textos(w.listaTamanhos), QStringList({"PEQUENA", "MEDIA"}));
}

TEST_F(AssistentesJanelas, PizzasReabertasComOCardapioEMeioAMeio)
{
    {
        // The inner scope destroys this window before the next opens, so what the second shows has
        // to come from the database.
        TformPizzasAssistente w;
        w.categoriaid = "C1";
        ativarJanela(&w);
        w.edTamanho->setText("GRANDE");
        w.adicionarTamanho();
        adicionar(w, TformPizzasAssistente::Sabores, "ATUM", "50");
        adicionar(w, TformPizzasAssistente::Bordas, "CATUPIRY", "8");
        // The half-and-half settings are written at once.
        w.checkMeioAMeio->click();
        EXPECT_EQ(linhas("SELECT \"meiominimo\", \"meiomaximo\" FROM \"categorias\" WHERE \"id\" = 'C1'"),
                  QStringList({"2 | 2"}));
        msgs->esperar(Tipo::Confirmar, "").esperar(Tipo::Informar, "Parabéns!");
        w.confirmar();
    }
    TformPizzasAssistente w;
    w.categoriaid = "C1";
    ativarJanela(&w);
    // The lists are rebuilt from stored rows, so the price typed as "50" returns formatted as "R$
    // 50,00".
    EXPECT_EQ(textos(w.listaTamanhos), QStringList({"GRANDE"}));
    EXPECT_EQ(textos(w.colunas[0].nomes), QStringList({" ATUM"}));
    EXPECT_EQ(textos(w.colunas[0].precos), QStringList({"R$ 50,00"}));
    EXPECT_EQ(textos(w.colunas[2].nomes), QStringList({"CATUPIRY"}));
    EXPECT_TRUE(w.checkMeioAMeio->isChecked());
    EXPECT_EQ(w.edMaximo->value(), 2);

    // Unknown category: told, and the window closes.
    TformPizzasAssistente outra;
    outra.categoriaid = "nenhuma";
    msgs->esperar(Tipo::Erro, "Categoria não localizada no banco de dados...");
    ativarJanela(&outra);
    // Polls while events are processed, so the window may close after ativarJanela has returned.
    QTRY_VERIFY(!outra.isVisible());
    msgs->verificarConsumidas();
}

TEST_F(AssistentesJanelas, ComplementosGeradosPeloAssistente)
{
    TformComplementosAssistente w;
    w.categoriaid = "C1";
    msgs->esperar(Tipo::Informar, "*** DICA IMPORTANTE ***");
    ativarJanela(&w);
    EXPECT_EQ(w.edCatProd->text(), "CATEGORIA: PIZZAS");

    // Nothing to generate: told, nothing written.
    msgs->esperar(Tipo::Avisar, "Informe a lista de produtos");
    teclaJanela(&w, Qt::Key_F4);
    // Both separators, ";" and "|", are accepted, and the price may carry "R$" and a thousands
    // dot: "R$1.234,50" is stored as 1234.5.
    w.ListaProdutos->setPlainText("X-BURGER; R$1.234,50\nX-SALADA|18,00\n");
    w.grupos[1].lista->setPlainText("OVO; 2");
    msgs->esperar(Tipo::Avisar, "Você deve informar o nome do Grupo 2");
    teclaJanela(&w, Qt::Key_F4);
    // Groups are numbered from 1 in messages, so index 1 is "Grupo 2". The refusal also moves the
    // focus to the missing name.
    EXPECT_TRUE(w.grupos[1].nome->hasFocus());
    QTest::keyClicks(w.grupos[1].nome, "extras");
    EXPECT_EQ(w.grupos[1].nome->text(), "EXTRAS");

    // The general options go to the category at once; a minimum above the maximum raises it.
    w.edMinCat->setValue(3);
    // setValue does not emit editingFinished, which is what stores the limits here.
    emit w.edMinCat->editingFinished();
    EXPECT_EQ(linhas("SELECT \"minimo\", \"maximo\" FROM \"categorias\" WHERE \"id\" = 'C1'"), QStringList({"3 | 3"}));
    EXPECT_EQ(w.edMaxCat->value(), 3);

    w.atualizarContadores();
    EXPECT_EQ(w.lbTotal->text(), "Total de Itens: 4");
    msgs->esperar(Tipo::Confirmar, "inclusão automática de 4 itens").esperar(Tipo::Informar, "Parabéns!");
    teclaJanela(&w, Qt::Key_F4);
    EXPECT_FALSE(w.isVisible());
    // The join keeps only items that have a price row, so these three are not a check of the 4
    // announced above.
    EXPECT_EQ(linhas("SELECT i.\"nome\", p.\"venda\" FROM \"itens\" i JOIN \"itensprecos\" p ON p.\"itemid\" = i.\"id\" "
                     "ORDER BY i.\"nome\""),
              QStringList({"OVO | 2", "X-BURGER | 1234.5", "X-SALADA | 18"}));
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM \"complementos\""), QStringList({"3"}));
    msgs->verificarConsumidas();
}

TEST_F(AssistentesJanelas, MenuDaPesquisaAbreOsAssistentes)
{
    TformItensPesquisa* p = formItensPesquisa();
    // Triggering a disabled QAction does nothing, so these are asserted before the menu is used.
    ASSERT_TRUE(p->MenuAssistentePizzas->isEnabled());
    ASSERT_TRUE(p->MenuAssistenteComplementos->isEnabled());
    ASSERT_TRUE(p->MenuAtualizarImagens->isEnabled());
    QString escolhida;
    // Captures escolhida by reference, so assigning it later changes the answer without installing
    // the function again.
    p->escolherCategoriaProdutos = [&](QWidget*) { return escolhida; };
    // No category picked: no wizard.
    p->MenuAssistentePizzas->trigger();

    escolhida = "C1";
    QString aberta;
    // Registered before the trigger because the wizard is modal: the callback has to do all the
    // work and confirm while it is open.
    quandoAbrirModal<TformPizzasAssistente>([&](TformPizzasAssistente* w) {
        aberta = w->categoriaid;
        w->edTamanho->setText("GRANDE");
        w->adicionarTamanho();
        adicionar(*w, TformPizzasAssistente::Sabores, "ATUM", "50");
        msgs->esperar(Tipo::Confirmar, "").esperar(Tipo::Informar, "Parabéns!");
        w->confirmar();
    });
    p->MenuAssistentePizzas->trigger();
    // aberta is set only inside the callback, so this also proves that the wizard opened.
    EXPECT_EQ(aberta, "C1");
    // The list is read again: the new product is there.
    EXPECT_EQ(p->totalListado(), 1);
    msgs->verificarConsumidas();
}
