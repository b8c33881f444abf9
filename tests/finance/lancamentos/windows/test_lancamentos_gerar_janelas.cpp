/*
 * Drives the finance windows through their own boxes, buttons and actions, then checks what the
 * widgets show and what was written to the database. The series cases follow one path: set the ids
 * on a TformLancamentosGerar, show it with ativarJanela, fill it, call confirmarGeracao and read
 * the rows back by the window's origemid. Message boxes are scripted in msgs before the step that
 * raises them, and a handler given to quandoAbrirModal must be in place before the call that opens
 * a modal window. The later cases apply the same pattern to templates, the balance, the MEI report
 * and commissions.
 */
#include "core/ganchos.h"
#include "core/data/conexao/relogioServidor.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/records/modeloConsulta.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/relatorios/imprimirRelatorio.h"
#include "core/windows/relatorios/uGraficosGerar.h"
#include "finance/lancamentosDeTeste.h"
#include "finance/lancamentos/funcaoLancamentosPesquisa.h"
#include "finance/windows/janelasFinanceiro.h"
#include "finance/lancamentos/windows/uComissao.h"
#include "finance/lancamentos/windows/uLancamentosBalanco.h"
#include "finance/lancamentos/windows/uLancamentosFormulario.h"
#include "finance/lancamentos/windows/uLancamentosGerar.h"
#include "finance/lancamentos/windows/uLancamentosModelos.h"
#include "registers/pessoas/windows/uPessoasPesquisa.h"
#include "support/janelasTeste.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QJsonArray>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

// Adds person P1 and an administrator to the shared fixture, so a window given pessoaid "P1" has a
// name to show.
class GerarJanelas : public LancamentosFixture
{
protected:
    void SetUp() override
    {
        LancamentosFixture::SetUp();
        pessoa("P1", "JOÃO DA SILVA");
        administrador();
    }
    void TearDown() override
    {
        // Hooks set by a test, as registrarJanelasFinanceiro does, would otherwise still be
        // registered when the next test starts.
        limparGanchos();
        LancamentosFixture::TearDown();
    }
    // A receivable series of 100,00 in 3 monthly instalments from the 31st, filled as a user would.
    void preencher(TformLancamentosGerar& g)
    {
        g.selecionarOperacao(kOperacaoReceber);
        g.edCategoria->setCurrentText("VENDAS A PRAZO");
        g.edValorTotal->setText("100");
        digitarTexto(g.edQuantidade, "3");
        g.edCiclo->setCurrentIndex(4); // Mensal
        // The 31st makes the month lengths matter: the series must fall on 31/01, 28/02 and 31/03.
        // Stepping from the previous due date instead of the first would give 28/03 for the third.
        g.edVencimento->setDate(QDate(2025, 1, 31));
        g.edDescricao->setPlainText("Venda parcelada");
    }
};
}

// Follows one series from typing to cancelling. 100,00 in 3 gives 33,33 each, which adds up to
// 99,99, so the first row is written as 33,34 and the sum stays 100,00.
TEST_F(GerarJanelas, SerieDe100EmTresECancelamento)
{
    TformLancamentosGerar g;
    g.caixaid = "C1";
    g.pessoaid = "P1";
    ativarJanela(&g);
    preencher(g);
    EXPECT_EQ(g.edUltimaParcela->placeholderText(), "3"); // follows the quantity until typed
    // 100 / 3 rounded to cents. Working the total back from this box would turn the typed 100 into
    // 99,99, which is why the total is checked right after.
    EXPECT_EQ(g.edValorParcela->text(), "33,33");
    // The total stays what was typed: the first instalment takes the cent.
    EXPECT_EQ(g.edValorTotal->text(), "100");
    g.btnContinuar->click();
    // Continuing leads to the confirmation tab, where the person and company appear by name
    // although the window was given ids.
    EXPECT_EQ(g.abas->currentIndex(), 1);
    EXPECT_EQ(g.edPessoa->text(), "JOÃO DA SILVA");
    EXPECT_EQ(g.edEmpresa->text(), QString::fromUtf8("PADARIA PÃO QUENTE"));
    ASSERT_TRUE(g.confirmarGeracao());
    EXPECT_EQ(g.abas->currentIndex(), 2);
    // Once the series exists the entry tab is hidden, so the typed values can no longer be changed
    // under it.
    EXPECT_FALSE(g.abas->isTabVisible(0));
    EXPECT_TRUE(g.btnCarne->isVisible());
    const QList<QVariantMap> r = linhas(consultaParcelasSerie(g.origemid));
    ASSERT_EQ(r.size(), 3);
    // Compared by position, so the query has to return the rows in instalment order, with the
    // extra cent in the first.
    const double valores[] = {33.34, 33.33, 33.33};
    const QDate vencimentos[] = {QDate(2025, 1, 31), QDate(2025, 2, 28), QDate(2025, 3, 31)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(r[i].value("valor").toDouble(), valores[i]);
        EXPECT_EQ(r[i].value("vencimento").toDate(), vencimentos[i]);
        EXPECT_EQ(r[i].value("parcela").toString(), QString("%1/3").arg(i + 1));
        EXPECT_EQ(r[i].value("caixaid").toString(), "C1");
        EXPECT_EQ(r[i].value("formadepagamento").toString(), "A PRAZO");
        EXPECT_EQ(r[i].value("funcionarioid").toString(), "U1");
    }
    EXPECT_EQ(g.grade->modelo()->linhas(), 3);
    // One window makes one series.
    EXPECT_FALSE(g.confirmarGeracao());

    // Scripted before the click because the message is raised while the click is being handled.
    msgs->esperar(Tipo::Informar, "As parcelas geradas foram excluídas...");
    g.btnCancelarTudo->click();
    EXPECT_FALSE(g.isVisible());
    // Cancelling keeps the three rows and marks them with status -1. It also leaves sincronizado
    // at 0 on them.
    EXPECT_EQ(contar("\"origemid\" = ? AND \"status\" = -1 AND \"sincronizado\" = 0", {g.origemid}), 3);
}

// "Quantidade" 2 shows the last number it gives without filling the box, so a 2 typed there is
// 2 (not 22); a last number typed gives the quantity. The linked sale shows its opening as a
// date and time of the shop's format.
TEST_F(GerarJanelas, UltimaParcelaSegueAQuantidadeAteSerDigitada)
{
    // The stored opening has 182 milliseconds; the negotiation box is expected to stop at the
    // seconds, 02:40:28.
    executar("INSERT INTO \"comercios\" (\"id\", \"abertura\", \"status\") VALUES ('V1', ?, 1)",
             {QDateTime(QDate(2026, 12, 26), QTime(2, 40, 28, 182))});
    TformLancamentosGerar g;
    g.caixaid = "C1";
    g.pessoaid = "P1";
    g.comercioid = "V1";
    ativarJanela(&g);
    g.selecionarOperacao(kOperacaoReceber);
    g.edCategoria->setCurrentText("VENDAS A PRAZO");
    g.edValorTotal->setText("7,28");
    digitarTexto(g.edQuantidade, "2");
    EXPECT_EQ(g.edUltimaParcela->text(), "");
    EXPECT_EQ(g.edUltimaParcela->placeholderText(), "2");
    g.edUltimaParcela->setFocus();
    digitarTexto(g.edUltimaParcela, "2");
    // Enter ends the editing, and the last number then sets the quantity: 2 instalments of 7,28
    // give 3,64.
    teclaEnter(g.edUltimaParcela);
    EXPECT_EQ(g.edQuantidade->text(), "2");
    EXPECT_EQ(g.edValorParcela->text(), "3,64");
    g.edUltimaParcela->setFocus();
    // The box now holds a real 2 and not a placeholder, so it is emptied before the 4 is typed.
    g.edUltimaParcela->clear();
    digitarTexto(g.edUltimaParcela, "4");
    teclaEnter(g.edUltimaParcela);
    EXPECT_EQ(g.edQuantidade->text(), "4");
    g.edCiclo->setCurrentIndex(4); // Mensal
    g.edVencimento->setDate(QDate(2027, 1, 26));
    g.edDescricao->setPlainText("Venda parcelada");
    g.btnContinuar->click();
    EXPECT_EQ(g.edNegociacao->text(), "26/12/2026 02:40:28");
    ASSERT_TRUE(g.confirmarGeracao());
    EXPECT_EQ(linhas(consultaParcelasSerie(g.origemid)).size(), 4);
}

// The emission box left as it opened: the series is made now, on the server's clock after the
// register's opening, however far behind the station's clock is; changed, it keeps that time.
TEST_F(GerarJanelas, EmissaoIntocadaEhAHoraDoServidor)
{
    // Taken before the station's clock is shifted, so it is a true reference for both comparisons
    // below.
    const QDateTime abertura = QDateTime::currentDateTime();
    lancamento("ABERTURA", "C1", kOperacaoFechamento, 0, "DINHEIRO", abertura, 1, {}, "ABERTURA DE CAIXA");
    // The shift is undone in the destructor because a failing ASSERT returns from the test at
    // once; a plain call at the end would be skipped and later tests would run with a clock 30
    // seconds behind.
    struct RelogioAtrasado
    {
        RelogioAtrasado() { definirDesvioRelogioEstacao(-30000); }
        ~RelogioAtrasado() { definirDesvioRelogioEstacao(0); }
    } relogio;
    TformLancamentosGerar g;
    g.caixaid = "C1";
    g.pessoaid = "P1";
    ativarJanela(&g);
    preencher(g);
    // The box should show about 30 seconds before the opening. Asking for 20 leaves some 10
    // seconds for the window to be built and filled.
    EXPECT_LT(g.edEmissao->dateTime(), abertura.addSecs(-20)); // the station's clock
    ASSERT_TRUE(g.confirmarGeracao());
    const QList<QVariantMap> r = linhas(consultaParcelasSerie(g.origemid));
    ASSERT_EQ(r.size(), 3);
    // Had the box's own time been stored, the rows would come before the register's opening.
    for (const QVariantMap& l : r) EXPECT_GT(l.value("emissao").toDateTime(), abertura);

    // A second window is needed because the first has already made its series.
    TformLancamentosGerar h;
    h.caixaid = "C1";
    h.pessoaid = "P1";
    ativarJanela(&h);
    preencher(h);
    const QDateTime digitada(QDate(2025, 3, 1), QTime(9, 0));
    // Setting another time counts as a change, so 01/03/2025 09:00 is stored exactly, even though
    // it is long before the register's opening.
    h.edEmissao->setDateTime(digitada);
    ASSERT_TRUE(h.confirmarGeracao());
    for (const QVariantMap& l : linhas(consultaParcelasSerie(h.origemid))) EXPECT_EQ(l.value("emissao").toDateTime(), digitada);
}

// An instalment value typed as the boxes show amounts, thousands grouped or not, makes a total
// that the window reads back: leaving the total gives the same instalment, and the series is
// written with it ("2.400,00" in the total once stopped every series from R$ 1.000,00).
TEST_F(GerarJanelas, ValorDaParcelaComMilharesVoltaDoTotal)
{
    // The values run from one cent to a total with two thousands separators: 999.999,99 three
    // times is 2.999.999,97. 999,99 has no separator itself but its total, 2.999,97, does.
    for (const char* texto : {"0,01", "999,99", "1.000,00", "1000,00", "2.400,00", "12.345,67", "999.999,99"}) {
        SCOPED_TRACE(texto);
        // Within the loop this local hides the valor() query helper that other tests call.
        const double valor = moedaParaFloat(texto);
        TformLancamentosGerar g;
        g.caixaid = "C1";
        g.pessoaid = "P1";
        ativarJanela(&g);
        preencher(g);
        // preencher left 33,33 here, and typed text would join it.
        g.edValorParcela->clear();
        digitarTexto(g.edValorParcela, texto);
        // Typing the instalment must refresh the total: 12.345,67 for 3 instalments gives
        // 37.037,01. The product is rounded to cents because a double may carry a tiny binary
        // error.
        EXPECT_DOUBLE_EQ(moedaParaFloat(g.edValorTotal->text()), arredondarDinheiro(valor * 3));
        // Stands for leaving the total box without touching it. The instalment is worked out again
        // from the formatted total, so a separator read wrongly would show here.
        emit g.edValorTotal->editingFinished();
        EXPECT_DOUBLE_EQ(moedaParaFloat(g.edValorParcela->text()), valor);
        g.btnContinuar->click();
        ASSERT_TRUE(g.confirmarGeracao());
        const QList<QVariantMap> r = linhas(consultaParcelasSerie(g.origemid));
        ASSERT_EQ(r.size(), 3);
        // The total is an exact multiple of 3, so no row takes an extra cent and the three are
        // equal.
        for (const QVariantMap& l : r) EXPECT_DOUBLE_EQ(l.value("valor").toDouble(), valor);
    }
}

// A receivable without a person raises a question; answering no opens the people search, and
// leaving that search without a choice stops the generation with nothing written. The same window
// is then used for a credit, since a refused attempt does not count as its one series.
TEST_F(GerarJanelas, ReceberSemPessoaPerguntaAntes)
{
    TformLancamentosGerar g;
    g.caixaid = "C1";
    ativarJanela(&g);
    preencher(g);
    bool abriu = false;
    quandoAbrirModal<TformPessoasPesquisa>([&](TformPessoasPesquisa* p) {
        abriu = true;
        // The search is modal, so confirmarGeracao cannot go on until the handler closes it.
        p->reject();
    });
    // The last argument is the answer given to the question, here no.
    msgs->esperar(Tipo::Confirmar, "Você ainda não associou nenhuma pessoa às parcelas.", false);
    EXPECT_FALSE(g.confirmarGeracao());
    EXPECT_TRUE(abriu);
    EXPECT_EQ(contar("\"origemid\" = ?", {g.origemid}), 0);

    // A credit asks for nobody; a bad commission is refused before anything is written.
    g.selecionarOperacao(kOperacaoCredito);
    g.edComissao->setText("150");
    msgs->esperar(Tipo::Avisar, "O valor não pode ser maior que 100.");
    EXPECT_FALSE(g.confirmarGeracao());
    // 10% of 33,34 is 3,334 and of 33,33 is 3,333. Both round to 3,33, so the series adds up to
    // 9,99 and not to 10% of the total, 10,00.
    g.edComissao->setText("10");
    ASSERT_TRUE(g.confirmarGeracao());
    // Each instalment's commission is rounded once: 3,33 three times.
    EXPECT_DOUBLE_EQ(valor("SELECT SUM(\"comissao\") FROM \"lancamentos\" WHERE \"origemid\" = ?", {g.origemid}).toDouble(),
                     9.99);
}

TEST_F(GerarJanelas, ModeloAbreOFormularioPreenchido)
{
    registrarJanelasFinanceiro();
    // A template is a row of the same table whose operacao is shifted by kDeslocamentoModelo. A
    // payable becomes 8, the number looked for at the end of this case.
    entrada("M1", {{"operacao", kOperacaoPagar + kDeslocamentoModelo}, {"valor", 230.9}, {"categoria", "ENERGIA"},
                   {"formadepagamento", "BOLETO"}, {"pessoaid", "P1"}, {"descricao", "Conta de luz"}});
    const auto criar = ganchosMenu().janela("TformLancamentosModelos");
    ASSERT_TRUE(criar);
    // Created without a parent, so the unique_ptr is its owner; lista points to the same object
    // and is valid while w lives.
    std::unique_ptr<QWidget> w(criar(nullptr, {}, nullptr));
    auto* lista = qobject_cast<TformLancamentosModelos*>(w.get());
    ASSERT_TRUE(lista);
    ativarJanela(lista);
    ASSERT_EQ(lista->modelo()->linhas(), 1);
    // The checks inside the handler run when the form opens. Without this flag the test would pass
    // if it did not open at all.
    bool viu = false;
    quandoAbrirModal<TformLancamentosFormulario>([&](TformLancamentosFormulario* f) {
        viu = true;
        // The form works under another id, so saving it would not overwrite the template's row.
        EXPECT_NE(f->id, "M1");
        // The shift has been taken off: the form must show a plain payable, not the template's
        // operation.
        EXPECT_EQ(valorMarcado(f->grupo("operacao")).toInt(), kOperacaoPagar);
        EXPECT_EQ(f->registro().valor("valor").toDouble(), 230.9);
        EXPECT_EQ(f->registro().valor("categoria").toString(), "ENERGIA");
        EXPECT_EQ(f->registro().valor("formadepagamento").toString(), "BOLETO");
        EXPECT_EQ(f->registro().valor("caixaid").toString(), "C1");
        EXPECT_EQ(f->registro().valor("pessoaid").toString(), "P1");
        EXPECT_EQ(f->registro().valor("descricao").toString(), "Conta de luz");
        f->cancelar();
    });
    lista->usarModelo();
    EXPECT_TRUE(viu);
    // Cancelled: nothing written, the list closed, the template unchanged.
    EXPECT_FALSE(lista->isVisible());
    // Counts the whole table: the template is the single row left.
    EXPECT_EQ(contar("1 = 1"), 1);
    EXPECT_EQ(contar("\"id\" = 'M1' AND \"operacao\" = 8"), 1);

    // A template saved without a category is told in the window's label.
    TformLancamentosModelosFormulario m;
    m.id = "NOVO";
    ativarJanela(&m);
    // With an operation chosen, F4 gets as far as the category and stops there, so no row is
    // written for "NOVO".
    m.grupo("operacao")->buttons().first()->click();
    teclaJanela(&m, Qt::Key_F4);
    EXPECT_EQ(m.lbValidacao->text(), "Você deve informar a Categoria!");
    EXPECT_EQ(contar("\"id\" = 'NOVO'"), 0);
}

// One credit of 150,00 and one debit of 200,00 on the same day give a difference of -50,00. The
// same data then feeds the chart and the two ways of grouping.
TEST_F(GerarJanelas, BalancoTotaisGraficoEAgrupamento)
{
    const QDateTime d(QDate(2025, 3, 10), QTime(10, 0));
    // What is not given comes from the defaults of entrada, seen below as a credit in the category
    // VENDAS paid in DINHEIRO.
    entrada("c1", {{"valor", 150.0}, {"emissao", d}});
    entrada("d1", {{"operacao", kOperacaoDebito}, {"valor", 200.0}, {"categoria", "ENERGIA"}, {"emissao", d}});
    FiltroLancamentos f;
    f.inicio = f.fim = d.date();
    f.empresaId = "E1";
    TformLancamentosBalanco b;
    b.condicoes = condicoesLancamentos(f);
    ativarJanela(&b);
    EXPECT_EQ(b.windowTitle(), QString::fromUtf8(".:: PADARIA PÃO QUENTE: Financeiro - Balanço ::."));
    EXPECT_EQ(b.lbCredito->text(), "Crédito: R$ 150,00");
    EXPECT_EQ(b.lbDebito->text(), "Débito: R$ 200,00");
    EXPECT_EQ(b.lbDiferenca->text(), "Diferença: R$ -50,00");
    bool viu = false;
    quandoAbrirModal<TformGraficosGerar>([&](TformGraficosGerar* g) {
        viu = true;
        EXPECT_EQ(g->idgrafico, b.windowTitle());
        const QJsonArray rotulos = g->data.value("labels").toArray();
        // One label for each pair of operation and category, two here.
        ASSERT_EQ(rotulos.size(), 2);
        EXPECT_TRUE(rotulos.contains(QStringLiteral("Crédito VENDAS")));
        EXPECT_EQ(g->data.value("datasets").toArray().first().toObject().value("label").toString(), "Balanço Financeiro");
    });
    b.grafico();
    EXPECT_TRUE(viu);

    // Grouping by payment method unchecks the category action, but a second trigger leaves both
    // unchecked. The two actions are therefore not a plain exclusive pair where one must stay on.
    b.acaoFormaPagamento->trigger();
    EXPECT_TRUE(b.acaoFormaPagamento->isChecked());
    EXPECT_FALSE(b.acaoCategoria->isChecked());
    // The grouped value stays in the field "categoria" whichever grouping is chosen and just the
    // header changes, so the column found here is still right for the last check.
    const int coluna = b.grade->modelo()->colunaDoCampo("categoria");
    EXPECT_EQ(b.grade->modelo()->headerData(coluna, Qt::Horizontal).toString(), "Forma de Pagamento");
    EXPECT_EQ(b.grade->modelo()->valor(0, "categoria").toString(), "DINHEIRO");
    b.acaoFormaPagamento->trigger();
    EXPECT_FALSE(b.acaoFormaPagamento->isChecked());
    EXPECT_FALSE(b.acaoCategoria->isChecked());
    EXPECT_EQ(b.grade->modelo()->headerData(coluna, Qt::Horizontal).toString(), "Categoria");
}

TEST_F(GerarJanelas, RelatorioMEIImprimeOsTextosDigitados)
{
    TformRelatorioMensalMEI m;
    m.preencher(QDate(2026, 12, 17));
    EXPECT_EQ(m.Periodo->text(), "dezembro/2026");
    // Three amounts are filled and seven are left empty; the ten lines together give the ten "R$"
    // counted at the end.
    m.valores[0]->setText("1.500,00");
    m.valores[2]->setText("1.500,00");
    // Has to be printed as typed. If it reached the report as markup, the tags would vanish and
    // the PDF would show a bold 9.
    m.valores[9]->setText("<b>9</b>");
    RelatorioPronto r;
    QString erro;
    ASSERT_TRUE(m.montarRelatorio(&r, &erro)) << erro.toStdString();
    const QString pdf = pasta() + "mei.pdf";
    ASSERT_TRUE(salvarRelatorioPDF(r, pdf, &erro)) << erro.toStdString();
    QProcess p;
    // Needs the pdftotext program on the machine. The "-" sends the text to standard output, where
    // it is read back.
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* t : {"RELATÓRIO MENSAL DAS RECEITAS BRUTAS", "12.345.678/0001-90", "PADARIA PÃO QUENTE",
                          "dezembro/2026", "SÃO PAULO, 17 de dezembro de 2026", "R$ 1.500,00", "R$ <b>9</b>"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    // Every line prints its symbol, the empty amounts the symbol alone.
    EXPECT_EQ(texto.count("R$"), 10) << texto.toStdString();
}

// An empty box is refused, because zeroing a commission has to be asked for with a typed 0. The
// percentage for items is written to the item rows, starting from 0 on item I1.
TEST_F(GerarJanelas, ComissaoDaJanela)
{
    criarTabelasTeste(banco(), {"itens"});
    executar("INSERT INTO \"itens\" (\"id\", \"empresaid\", \"nome\", \"comissao\") VALUES ('I1', 'E1', 'PÃO', 0)");
    TformComissao c;
    ativarJanela(&c);
    EXPECT_EQ(c.edEmpresa->text(), QString::fromUtf8("PADARIA PÃO QUENTE"));
    EXPECT_TRUE(c.edComissaoLancamentos->text().isEmpty());
    msgs->esperar(Tipo::Avisar, "Você deve informar um valor, caso queira zerar a comissão pode colocar \"0\".");
    c.btnSalvar->click();
    c.edComissaoLancamentos->setText("5,5");
    msgs->esperar(Tipo::Informar, "#Configurações Salvas com Sucesso!");
    c.btnSalvar->click();
    // A percentage that is no number is told by the box's name, and no item changes.
    c.edComissaoItens->setText("1e20");
    msgs->esperar(Tipo::Avisar, "O valor de \"Comissão por Itens\" não é um número válido.");
    c.btnAplicarItens->click();
    EXPECT_DOUBLE_EQ(valor("SELECT \"comissao\" FROM \"itens\" WHERE \"id\" = 'I1'").toDouble(), 0);
    c.edComissaoItens->setText("7,5");
    // Typed with a comma, but the message shows the number with a point.
    msgs->esperar(Tipo::Informar, "Nova Comissão: 7.5%");
    c.btnAplicarItens->click();
    EXPECT_DOUBLE_EQ(valor("SELECT \"comissao\" FROM \"itens\" WHERE \"id\" = 'I1'").toDouble(), 7.5);
}

// "Editar" on: a double click on an instalment opens an editor on its value instead of the entry
// form; Enter stores it and the other instalments take the difference.
TEST_F(GerarJanelas, EditarParcelaNaGrade)
{
    TformLancamentosGerar g;
    g.caixaid = "C1";
    g.pessoaid = "P1";
    ativarJanela(&g);
    preencher(g); // 33,34 + 33,33 + 33,33
    g.btnContinuar->click();
    ASSERT_TRUE(g.confirmarGeracao());
    ASSERT_EQ(g.grade->modelo()->linhas(), 3);
    g.checkEditar->setChecked(true);
    bool abriuFormulario = false;
    // Expected not to run: in edit mode the double click must not reach the entry form.
    quandoAbrirModal<TformLancamentosFormulario>([&](TformLancamentosFormulario*) { abriuFormulario = true; });
    const QModelIndex primeira = g.grade->model()->index(0, 0);
    // The view's signal is emitted directly for the first row, so no mouse position has to be
    // worked out.
    emit g.grade->doubleClicked(primeira);
    ASSERT_TRUE(g.editorParcela());
    EXPECT_EQ(g.editorParcela()->text(), "33,34");
    g.editorParcela()->setText("40");
    teclaEnter(g.editorParcela());
    // editorParcela gives null once the value is stored, which shows that Enter closed the editor.
    EXPECT_FALSE(g.editorParcela());
    EXPECT_FALSE(abriuFormulario);
    QList<double> valores;
    for (const QVariantMap& l : linhas(consultaParcelasSerie(g.origemid))) valores << l.value("valor").toDouble();
    // The total stays 100: 100 - 40 leaves 60, shared by the other two as 30 each. Whole numbers
    // let the lists be compared exactly.
    EXPECT_EQ(valores, (QList<double>{40, 30, 30}));
    EXPECT_DOUBLE_EQ(g.grade->modelo()->valor(0, "valor").toDouble(), 40);
}
