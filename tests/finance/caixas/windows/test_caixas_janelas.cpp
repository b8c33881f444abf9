/*
 * Drives the register windows as a user would: the tests write registers and entries by SQL, set
 * the session's rights, show a window, press F4 or click, and then read the window, SessaoGlobal
 * or the tables. Questions and warnings are answered through msgs, whose expected text is queued
 * before the key or action that raises it; modal windows are caught in the same way by
 * quandoAbrirModal(). Where two windows follow each other, the first often lives in an inner block
 * so that it is destroyed before the next one starts.
 */
#include "core/data/funcaoTamanhoColunas.h"
#include "finance/ganchosFinanceiro.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/relatorios/uGraficosGerar.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"
#include "finance/caixasDeTeste.h"
#include "finance/caixas/funcaoCaixas.h"
#include "finance/caixas/windows/uCaixasEscolha.h"
#include "finance/caixas/windows/uCaixasFechamento.h"
#include "finance/caixas/windows/uCaixasFormulario.h"
#include "finance/caixas/windows/uCaixasPesquisa.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "support/tabelasDeTeste.h"
#include "finance/lancamentos/windows/uLancamentosFormulario.h"
#include "schema/tabelas/tabelasSchema.h"
#include "support/janelasTeste.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QTest>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

class CaixasJanelas : public CaixasFixture
{
protected:
    void SetUp() override
    {
        CaixasFixture::SetUp();
    }
    void TearDown() override
    {
        CaixasFixture::TearDown();
    }
};
}

TEST_F(CaixasJanelas, EscolhaDeUmSoCaixaEPesquisaQueNaoTrocaOCaixaDeTrabalho)
{
    // administrador() works by making firebaseLocalUID equal to usuarioId. Any other value leaves
    // U1 an ordinary employee, whose registers are given by the vincular() links.
    SessaoGlobal.firebaseLocalUID = "DONO";
    caixa("C1", kStatusCaixaAberto);
    lancamento("AB", "C1", 3, 0, "DINHEIRO", QDateTime::currentDateTime().addSecs(-60), 1, QVariant(),
               kCategoriaAberturaCaixa);
    vincular("U1", "C1");
    {
        TformCaixasEscolha e;
        e.exec(); // the only register is chosen without the list
        EXPECT_EQ(e.ItemSelecionado, "C1");
    }
    EXPECT_EQ(SessaoGlobal.caixaId, "C1");

    caixa("C2", kStatusCaixaFechado);
    vincular("U1", "C2");
    TformCaixasEscolha e;
    // With somentePesquisa set the choice is only handed back in ItemSelecionado, and
    // SessaoGlobal.caixaId must keep the C1 the first window put there.
    e.somentePesquisa = 1;
    ativarJanela(&e);
    // Lets queued events run before the grid's rows are counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(e.grade->modelo()->linhas(), 2);
    // Row 1 is the second one, C2. Choosing C1 would prove nothing, since the session's register
    // is C1 already.
    e.grade->definirLinhaAtual(1);
    teclaJanela(&e, Qt::Key_F4);
    EXPECT_EQ(e.ItemSelecionado, "C2");
    EXPECT_EQ(SessaoGlobal.caixaId, "C1");
}

TEST_F(CaixasJanelas, CadastroGuardaOIdDoChamadorEComecaFechado)
{
    administrador();
    TformCaixasFormulario f;
    // The id is set before the window is shown, and the new row must be saved under it, so that
    // the caller can find the register it asked for.
    f.id = "NOVOCAIXA";
    ativarJanela(&f);
    f.controle<QLineEdit>("nome")->setText("gaveta 1");
    teclaJanela(&f, Qt::Key_F4);
    EXPECT_EQ(valor("SELECT \"status\" FROM \"caixas\" WHERE \"id\" = 'NOVOCAIXA'").toInt(), kStatusCaixaFechado);
    // Only the name was typed; the company is the session's, E1 from the fixture.
    EXPECT_EQ(valor("SELECT \"empresaid\" FROM \"caixas\" WHERE \"id\" = 'NOVOCAIXA'").toString(), "E1");
}

TEST_F(CaixasJanelas, AberturaEFechamentoPelaJanela)
{
    administrador();
    caixa("C1", kStatusCaixaFechado);
    {
        TformCaixasFechamento f;
        f.caixaid = "C1";
        f.caixanome = "CAIXA C1";
        ativarJanela(&f);
        // The mode follows the register's status: C1 is closed, so the window opens it. Further
        // down, with C1 open, the same class closes it.
        EXPECT_TRUE(f.modoAbertura());
        EXPECT_EQ(f.btnConfirmar->text(), "Abrir o Caixa [F4]");
        // The last closing's cash is offered; an empty box is refused.
        EXPECT_EQ(f.edValor->text(), "R$ 0,00");
        f.edValor->clear();
        // The refusal must leave the window open, because the same one then takes the amount and a
        // second F4.
        msgs->esperar(Tipo::Avisar, "Informe o valor do saldo verificado.");
        teclaJanela(&f, Qt::Key_F4);
        f.edValor->setText("100,00");
        msgs->esperar(Tipo::Confirmar, "Deseja realizar a abertura do CAIXA C1 com o valor em DINHEIRO de \"R$ 100,00\"?");
        teclaJanela(&f, Qt::Key_F4);
        // The user who typed the amount and pressed F4 means it: Enter on the question opens.
        ASSERT_FALSE(msgs->registros().isEmpty());
        EXPECT_TRUE(msgs->registros().last().simPadrao);
        EXPECT_FALSE(f.isVisible());
    }
    EXPECT_EQ(statusCaixa("C1"), kStatusCaixaAberto);
    // agoraDepois() dates the sale after the opening entry the window has just written, so it
    // belongs to the period which that opening starts.
    lancamento("V1", "C1", 1, 20, "DINHEIRO", agoraDepois());

    TformCaixasFechamento f;
    f.caixaid = "C1";
    f.caixanome = "CAIXA C1";
    // The caller supplies the initial balance. The expected cash below is that amount plus the
    // cash sale: 100 + 20 = 120.
    f.saldoinicial = 100;
    ativarJanela(&f);
    EXPECT_FALSE(f.modoAbertura());
    // The opening's small placement does not cut the closing's buttons or balance titles.
    for (QPushButton* b : f.findChildren<QPushButton*>())
        if (b->isVisible()) EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
    ASSERT_TRUE(f.gradeBalanco->isVisible());
    EXPECT_GE(f.gradeBalanco->columnWidth(0), f.gradeBalanco->horizontalHeader()->sectionSizeHint(0));
    EXPECT_EQ(f.edEsperadoDinheiro->text(), "R$ 120,00");
    // Half a real less than the expected 120,00. The difference does not bar the closing, and the
    // entry stored at the end holds the counted 119.5, not the expected amount.
    f.edValor->setText("119,50");
    // The false answers "no": the window stays and the register remains open, so the next F4 asks
    // the same question again.
    msgs->esperar(Tipo::Confirmar, "foi de \"R$ 119,50\"?", false);
    teclaJanela(&f, Qt::Key_F4);
    EXPECT_TRUE(msgs->registros().last().simPadrao);
    EXPECT_EQ(statusCaixa("C1"), kStatusCaixaAberto);
    msgs->esperar(Tipo::Confirmar, "foi de \"R$ 119,50\"?", true);
    teclaJanela(&f, Qt::Key_F4);
    EXPECT_EQ(statusCaixa("C1"), kStatusCaixaFechado);
    EXPECT_EQ(contar("\"operacao\" = 3 AND \"categoria\" = 'FECHAMENTO DE CAIXA' AND \"valor\" = 119.5"), 1);
}

TEST_F(CaixasJanelas, LancamentoExistenteSemDireitoDeEditarValores)
{
    // The one right granted lets U1 register entries. On an entry that already exists it must not
    // unlock the amount or the fields that place it in a register, while the description can still
    // be changed and saved.
    conceder("Cadastrar Lançamentos Financeiros");
    caixa("C1", kStatusCaixaAberto);
    lancamento("L1", "C1", 1, 20, "DINHEIRO", QDateTime::currentDateTime());
    executar("UPDATE \"lancamentos\" SET \"descricao\" = 'Venda' WHERE \"id\" = 'L1'");
    TformLancamentosFormulario f;
    f.id = "L1";
    ativarJanela(&f);
    for (const char* c : {"valor", "categoria", "caixaid", "operacao", "emissao", "comissao", "funcionarioid"})
        EXPECT_FALSE(f.controle(c)->isEnabled()) << c;
    EXPECT_TRUE(f.controle("descricao")->isEnabled());
    EXPECT_TRUE(f.btnSalvar->isEnabled());

    // A new entry without an operation is refused in the red label.
    TformLancamentosFormulario n;
    // No row has this id, so the window starts a new entry. The register is filled in so that the
    // missing operation is what stops the save.
    n.id = "NOVO";
    n.caixaid = "C1";
    ativarJanela(&n);
    teclaJanela(&n, Qt::Key_F4);
    EXPECT_EQ(n.lbValidacao->text(), "Você deve informar o tipo Operação!");
    EXPECT_EQ(contar("\"id\" = 'NOVO'"), 0);
}

// "Ver Gráfico" hands the chooser the grid's groups and one dataset per amount column, under
// the window's caption; "Imprimir" prints the grid's rows and columns under the register's
// title. Without "Ver Valores no Fechamento do Caixa" neither is offered.
TEST_F(CaixasJanelas, FechamentoImprimeEGeraGraficoDoBalanco)
{
    administrador();
    SessaoGlobal.empresaNome = "Loja";
    caixa("C1", kStatusCaixaAberto);
    // The opening, dated a minute back, starts the period in which the entries below are counted.
    lancamento("AB", "C1", 3, 0, "DINHEIRO", QDateTime::currentDateTime().addSecs(-60), 1, QVariant(),
               kCategoriaAberturaCaixa);
    lancamento("V1", "C1", 1, 20, "DINHEIRO", agoraDepois());
    lancamento("V2", "C1", 1, 7.5, "PIX", agoraDepois());
    lancamento("D1", "C1", -1, 2.25, "DINHEIRO", agoraDepois());
    TformCaixasFechamento f;
    f.caixaid = "C1";
    f.caixanome = "CAIXA C1";
    ativarJanela(&f);
    ASSERT_TRUE(f.btnVerGrafico->isVisible());
    ASSERT_TRUE(f.btnImprimir->isVisible());

    QJsonObject data;
    QString idgrafico;
    // The callback is set before the click, because the click opens the chooser as a modal window.
    // What the later checks need is copied out while that window exists.
    quandoAbrirModal<TformGraficosGerar>([&](TformGraficosGerar* g) {
        data = g->data;
        idgrafico = g->idgrafico;
    });
    f.btnVerGrafico->click();
    EXPECT_EQ(idgrafico, f.windowTitle());
    // Compact JSON turns an array into one text, so values and their order are compared together.
    const auto json = [](const QJsonValue& v) { return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact).toStdString(); };
    EXPECT_EQ(json(data["labels"]), R"(["DINHEIRO","PIX"])");
    const QJsonArray conjuntos = data["datasets"].toArray();
    QStringList nomes;
    for (const QJsonValue& c : conjuntos) nomes << c["label"].toString();
    EXPECT_EQ(nomes, (QStringList{"Crédito", "Débito", "Receber", "Pagar", "Transferência"}));
    ASSERT_EQ(conjuntos.size(), 5);
    // Each dataset holds one figure per label, in the labels' order: 20 in cash and 7.5 in PIX for
    // "Crédito", then 2.25 in cash for "Débito" with a 0 holding the place of PIX, which has no
    // debit.
    EXPECT_EQ(json(conjuntos[0]["data"]), "[20,7.5]");
    EXPECT_EQ(json(conjuntos[1]["data"]), "[2.25,0]");
    // Sorted by a title, by the amounts' values (7,50 before 20,00): the chart follows the grid.
    emit f.gradeBalanco->horizontalHeader()->sectionClicked(1);
    quandoAbrirModal<TformGraficosGerar>([&](TformGraficosGerar* g) { data = g->data; });
    f.btnVerGrafico->click();
    // Compared as text, "R$ 20,00" would come before "R$ 7,50" and DINHEIRO would still lead; PIX
    // first shows that numbers were compared.
    EXPECT_EQ(json(data["labels"]), R"(["PIX","DINHEIRO"])");

    QString titulo;
    RelatorioPronto r;
    quandoAbrirModal<TformRelatorioGenerico>([&](TformRelatorioGenerico* g) {
        titulo = g->titulorelatorio;
        QString erro;
        // The report is prepared inside the callback, while its window exists; r belongs to the
        // test and is searched afterwards.
        EXPECT_TRUE(g->prepararRelatorio(&r, &erro)) << erro.toStdString();
    });
    f.btnImprimir->click();
    EXPECT_TRUE(titulo.startsWith("LOJA - CAIXA: CAIXA C1: ABERTO ")) << titulo.toStdString();
    for (const char* t : {"Forma de Pagamento", "Transfer", "DINHEIRO", "PIX", "R$ 20,00", "R$ 2,25", "R$ 7,50"})
        EXPECT_TRUE(r.corpo.contains(QString::fromUtf8(t))) << t;
    f.reject();

    // The same user stops being the administrator, and the right to see the values was never
    // granted.
    SessaoGlobal.firebaseLocalUID = "DONO";
    TformCaixasFechamento semDireito;
    semDireito.caixaid = "C1";
    semDireito.caixanome = "CAIXA C1";
    ativarJanela(&semDireito);
    EXPECT_FALSE(semDireito.modoAbertura());
    // isHidden() tells the button's own state, where isVisible() would also be false if only the
    // window were not showing.
    EXPECT_TRUE(semDireito.btnVerGrafico->isHidden());
    EXPECT_TRUE(semDireito.btnImprimir->isHidden());
}

// The copy is a new entry with the values and links shown, the session's company, no
// settlements and nothing of the card; it is written only by the save, under its own id.
TEST_F(CaixasJanelas, CopiaDoLancamentoSoGravaAoSalvar)
{
    administrador();
    caixa("C1", kStatusCaixaAberto);
    lancamento("AB", "C1", 3, 0, "DINHEIRO", QDateTime::currentDateTime().addSecs(-60), 1, QVariant(),
               kCategoriaAberturaCaixa);
    lancamento("R1", "C1", kOperacaoReceber, 50, "BOLETO", QDateTime::currentDateTime(), 1, QVariant(), "MENSALIDADE");
    // These values tell the copy's rules apart: P1, 2.5 and the description must be carried over,
    // while E0, the synchronised mark and VISA must not.
    executar("UPDATE \"lancamentos\" SET \"descricao\" = 'Mensalidade', \"empresaid\" = 'E0', \"sincronizado\" = 1, "
             "\"detalhepagamento\" = 'VISA', \"pessoaid\" = 'P1', \"comissao\" = 2.5 WHERE \"id\" = 'R1'");
    lancamento("Q1", "C1", kOperacaoCredito, 30, "DINHEIRO", QDateTime::currentDateTime());
    // Q1 settles R1, which gives the form its third tab. The copy has no settlements, so its tab
    // count drops to 2.
    executar("UPDATE \"lancamentos\" SET \"quitacaoid\" = 'R1' WHERE \"id\" = 'Q1'");

    TformLancamentosFormulario f;
    f.id = "R1";
    ativarJanela(&f);
    EXPECT_TRUE(f.checkSincronizado->isChecked());
    EXPECT_FALSE(f.checkSincronizado->isEnabled());
    EXPECT_EQ(f.abas->count(), 3); // with "Quitações"
    msgs->esperar(Tipo::Informar, "Copia Criada com Sucesso!");
    f.acaoCriarCopia->trigger();
    msgs->verificarConsumidas();
    // The same window now holds the copy: f.id has changed to a new 32-character id, and the count
    // of 0 below shows that no row has been written for it yet.
    const QString copia = f.id;
    EXPECT_NE(copia, "R1");
    EXPECT_EQ(copia.size(), 32);
    EXPECT_EQ(f.abas->count(), 2);
    EXPECT_FALSE(f.checkSincronizado->isChecked());
    EXPECT_EQ(contar("\"id\" = ?", {copia}), 0);

    teclaJanela(&f, Qt::Key_F4);
    EXPECT_FALSE(f.isVisible());
    QSqlQuery q(banco());
    ASSERT_TRUE(q.prepare("SELECT \"operacao\", \"valor\", \"categoria\", \"formadepagamento\", \"descricao\", "
                          "\"pessoaid\", \"comissao\", \"empresaid\", \"quitacaoid\", \"detalhepagamento\", "
                          "\"sincronizado\", \"caixaid\" FROM \"lancamentos\" WHERE \"id\" = ?"));
    q.addBindValue(copia);
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toInt(), kOperacaoReceber);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 50);
    EXPECT_EQ(q.value(2).toString(), "MENSALIDADE");
    EXPECT_EQ(q.value(3).toString(), "BOLETO");
    EXPECT_EQ(q.value(4).toString(), "Mensalidade");
    EXPECT_EQ(q.value(5).toString(), "P1");
    EXPECT_DOUBLE_EQ(q.value(6).toDouble(), 2.5);
    EXPECT_EQ(q.value(7).toString(), "E1");
    EXPECT_TRUE(q.value(8).toString().isEmpty());
    EXPECT_TRUE(q.value(9).toString().isEmpty());
    EXPECT_EQ(q.value(10).toInt(), 0);
    EXPECT_EQ(q.value(11).toString(), "C1");
    // Q1 still points to R1, and R1 keeps company E0: saving the copy left the original as it was.
    EXPECT_EQ(contar("\"quitacaoid\" = 'R1'"), 1);
    EXPECT_EQ(valor("SELECT \"empresaid\" FROM \"lancamentos\" WHERE \"id\" = 'R1'").toString(), "E0");
}

// A click on a value label computes the expected values again; the balance grid's column order
// and widths are kept by a window that leaves its register closed.
TEST_F(CaixasJanelas, FechamentoRecalculaPeloRotuloEGuardaAsColunas)
{
    administrador();
    caixa("C1", kStatusCaixaAberto);
    lancamento("AB", "C1", 3, 0, "DINHEIRO", QDateTime::currentDateTime().addSecs(-60), 1, QVariant(),
               kCategoriaAberturaCaixa);
    lancamento("V1", "C1", 1, 20, "DINHEIRO", agoraDepois());
    {
        TformCaixasFechamento f;
        f.caixaid = "C1";
        f.caixanome = "CAIXA C1";
        f.saldoinicial = 100;
        ativarJanela(&f);
        EXPECT_EQ(f.edEsperadoDinheiro->text(), "R$ 120,00");
        // The change is made from outside, and the click below brings it into the boxes: 50 + 20 =
        // 70.
        f.saldoinicial = 50;
        auto* form = f.findChild<QFormLayout*>();
        ASSERT_TRUE(form);
        // The label is reached through the layout, by the box it captions. It belongs to the
        // total, yet clicking it must renew the cash value too.
        QWidget* rotulo = form->labelForField(f.edEsperadoTotal);
        ASSERT_TRUE(rotulo);
        QTest::mouseClick(rotulo, Qt::LeftButton);
        EXPECT_EQ(f.edEsperadoDinheiro->text(), "R$ 70,00");
        QHeaderView* h = f.gradeBalanco->horizontalHeader();
        // moveSection() takes visual positions, so logical column 2 is translated first; after the
        // move it stands at position 1.
        h->moveSection(h->visualIndex(2), 1); // "Débito" before "Crédito"
        h->resizeSection(0, 211);
        f.edValor->setText("70,00");
        msgs->esperar(Tipo::Confirmar, "foi de \"R$ 70,00\"?", true);
        teclaJanela(&f, Qt::Key_F4);
        EXPECT_EQ(statusCaixa("C1"), kStatusCaixaFechado);
    }
    // This window is never shown, so the stored layout has to be applied by the time it is
    // constructed. Visual position 1 must then hold logical column 2, and the first column must be
    // 211 wide.
    TformCaixasFechamento g;
    g.caixaid = "C1";
    g.caixanome = "CAIXA C1";
    QHeaderView* h = g.gradeBalanco->horizontalHeader();
    EXPECT_EQ(h->logicalIndex(1), 2);
    EXPECT_EQ(h->sectionSize(0), 211);
}

// "Ver as vendas pendentes" from the closing opens them over the closing, which stays open to be
// done again once that window is closed.
TEST_F(CaixasJanelas, VendasPendentesFechamSoAPropriaJanela)
{
    administrador();
    caixa("C1", kStatusCaixaAberto);
    lancamento("AB", "C1", 3, 0, "DINHEIRO", QDateTime::currentDateTime().addSecs(-60), 1, QVariant(),
               kCategoriaAberturaCaixa);
    // A sale with status 0 in the session's company is what makes the closing ask its question.
    executar("INSERT INTO \"comercios\" (\"id\", \"tipo\", \"status\", \"empresaid\") VALUES ('V1', 0, 0, ?)",
             {SessaoGlobal.empresaId});
    int abertas = 0;
    // The hook takes the place of the sales window and only counts its calls, so the test needs
    // nothing from the sales side.
    ganchosFinanceiro().abrirVendasAbertas = [&abertas](QWidget*) { ++abertas; };
    TformCaixasFechamento f;
    f.caixaid = "C1";
    f.caixanome = "CAIXA C1";
    ativarJanela(&f);
    f.edValor->setText("10,00");
    msgs->esperar(Tipo::Confirmar, "Deseja verificar as vendas pendentes agora?", true);
    teclaJanela(&f, Qt::Key_F4);
    EXPECT_EQ(abertas, 1);
    // Answering "yes" must not go on to close the register: the closing window remains and C1
    // stays open.
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(statusCaixa("C1"), kStatusCaixaAberto);
    // The hook holds a reference to the local abertas and is kept in a global object, so it has to
    // be cleared before the variable goes out of scope.
    ganchosFinanceiro().abrirVendasAbertas.limpar();
}

// The register list is captioned with the company and shows it in its company box.
TEST_F(CaixasJanelas, ListaComAEmpresaDaSessao)
{
    administrador();
    // The fixture does not create "empresas", so the table and its row are added here for the
    // window to find the company.
    criarTabelasTeste(banco(), {"empresas"});
    executar("INSERT INTO \"empresas\" (\"id\", \"nome\", \"status\") VALUES ('E1', 'MERCADINHO', 1)");
    SessaoGlobal.empresaId = "E1";
    SessaoGlobal.empresaNome = "MERCADINHO";
    caixa("C1", kStatusCaixaAberto);
    TformCaixasPesquisa p;
    ativarJanela(&p);
    EXPECT_TRUE(p.windowTitle().contains("MERCADINHO")) << p.windowTitle().toStdString();
    EXPECT_EQ(p.edEmpresa->text(), "MERCADINHO");
    p.reject();
}
