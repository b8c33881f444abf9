/*
 * Exercises the settlement, receipt, carnê, entries list and MEI report windows with keys, clicks
 * and actions, and checks the boxes, the stored rows and the text of the printed PDF. A typical
 * case seeds entries with entrada, sets the id or origemid on a window before loading or showing
 * it, and scripts the expected messages in msgs before the step that raises them. Some state
 * outlives a window, such as the receipt model and the Pix receiver's data, so several cases open
 * a second window to see it come back. The PDF checks run the external programs pdftotext and
 * pdfimages.
 */
#include "core/data/funcaoTamanhoColunas.h"
#include "core/ganchos.h"
#include "finance/ganchosFinanceiro.h"
#include "registers/itens/ganchosItens.h"
#include "core/records/modeloConsulta.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/relatorios/imprimirRelatorio.h"
#include "core/windows/relatorios/uVisualizarRelatorio.h"
#include "finance/lancamentosDeTeste.h"
#include "finance/windows/janelasFinanceiro.h"
#include "finance/pagamentos/funcaoPix.h"
#include "finance/documentos/windows/uCarnes.h"
#include "finance/lancamentos/windows/uLancamentosBalanco.h"
#include "finance/lancamentos/windows/uLancamentosPesquisa.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/formato/formatoRegional.h"
#include "finance/lancamentos/windows/uLancamentosQuitacao.h"
#include "finance/lancamentos/windows/uQuitarVarios.h"
#include "finance/documentos/windows/uRecibo.h"
#include "platform/pastaPrograma.h"
#include "support/janelasTeste.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

// Seeds P1 with a phone and a document, which the receipt prints. No administrator is created
// here, so a test that needs one calls administrador() itself.
class LancamentosJanelas : public LancamentosFixture
{
protected:
    void SetUp() override
    {
        LancamentosFixture::SetUp();
        pessoa("P1", "JOÃO DA SILVA", "(11) 98888-7777", "123.456.789-09");
    }
    void TearDown() override
    {
        // The finance windows register themselves in hooks shared by the whole process; they are
        // cleared so the next test starts without them.
        limparGanchos();
        LancamentosFixture::TearDown();
    }
};
}

// Settles 80,00 in two visits: 25% of it, 20,00, and then the 60,00 left. The second visit first
// tries an amount too high and an empty box, and both must leave the window open.
TEST_F(LancamentosJanelas, QuitacaoComPercentualEDepoisORestante)
{
    administrador();
    // The settlement is made in the session's register, which the window shows by name.
    SessaoGlobal.caixaId = "C1";
    entrada("r1", {{"operacao", kOperacaoReceber}, {"valor", 80.0}, {"pessoaid", "P1"}});
    {
        TformLancamentosQuitacao q;
        q.id = "r1";
        ativarJanela(&q);
        EXPECT_EQ(q.edValorQuitadoAntes->text(), "R$ 0,00");
        EXPECT_EQ(q.edValor->text(), "80,00");
        EXPECT_EQ(q.edPessoa->text(), "JOÃO DA SILVA");
        EXPECT_EQ(q.edCaixa->text(), "CAIXA C1");
        q.edValor->setText("25");
        // The percent key replaces the number in the box with that share of the amount: 25 on
        // 80,00 becomes 20,00.
        teclaEvento(q.edValor, Qt::Key_Percent, "%");
        EXPECT_EQ(q.edValor->text(), "20,00");
        teclaJanela(&q, Qt::Key_F4);
        EXPECT_FALSE(q.isVisible());
    }
    EXPECT_DOUBLE_EQ(*valorQuitado("r1"), 20);
    {
        // A new window reads the entry again, so its boxes show what the first one stored and not
        // what it had in memory.
        TformLancamentosQuitacao q;
        q.id = "r1";
        ativarJanela(&q);
        EXPECT_EQ(q.edValorQuitadoAntes->text(), "R$ 20,00");
        EXPECT_EQ(q.edValor->text(), "60,00");
        q.edValor->setText("61");
        // The script gives a part of the message, enough to tell it from the others.
        msgs->esperar(Tipo::Avisar, "é maior que o valor em aberto");
        teclaJanela(&q, Qt::Key_F4);
        EXPECT_TRUE(q.isVisible());
        q.edValor->clear();
        msgs->esperar(Tipo::Avisar, "Informe o valor a ser dado baixa.");
        teclaJanela(&q, Qt::Key_F4);
        q.edValor->setText("60");
        teclaJanela(&q, Qt::Key_F4);
        EXPECT_FALSE(q.isVisible());
    }
    EXPECT_DOUBLE_EQ(*valorQuitado("r1"), 80);
    // Calls the check directly. A fully settled entry and an operation that is not on credit terms
    // are both refused, each with its own message.
    msgs->esperar(Tipo::Avisar, "Este lançamento foi dado baixa em seu valor total.");
    EXPECT_FALSE(lancamentoVerificarQuitacao(nullptr, "r1", kOperacaoReceber, 80));
    msgs->esperar(Tipo::Avisar, "Este registro não é um lançamento à prazo.");
    EXPECT_FALSE(lancamentoVerificarQuitacao(nullptr, "r1", kOperacaoCredito, 80));
}

// The settled amount is read as the boxes show amounts, thousands grouped or not.
TEST_F(LancamentosJanelas, QuitacaoComValorAgrupado)
{
    administrador();
    SessaoGlobal.caixaId = "C1";
    entrada("r2", {{"operacao", kOperacaoReceber}, {"valor", 2400.0}, {"pessoaid", "P1"}});
    double quitado = 0;
    // The three amounts add up to exactly 2400, so the last settlement closes the entry; a larger
    // sum would be refused as more than the open amount. In "1.000,00" the point groups thousands,
    // while in "165.44", which has no comma, it is the decimal mark.
    for (const auto& [texto, valor] : {std::pair{"1.000,00", 1000.0}, std::pair{"R$ 1.234,56", 1234.56},
                                       std::pair{"165.44", 165.44}}) {
        SCOPED_TRACE(texto);
        TformLancamentosQuitacao q;
        q.id = "r2";
        ativarJanela(&q);
        q.edValor->setText(texto);
        teclaJanela(&q, Qt::Key_F4);
        EXPECT_FALSE(q.isVisible());
        // Kept as a running sum because valorQuitado gives the total settled so far: 1000, then
        // 2234,56, then 2400.
        quitado += valor;
        EXPECT_DOUBLE_EQ(*valorQuitado("r2"), quitado);
    }
}

// A receipt given an entry's id is filled from it; one opened without an id starts blank, with
// today's date, DINHEIRO and a value of zero.
TEST_F(LancamentosJanelas, ReciboDeUmLancamentoEEmBranco)
{
    entrada("c1", {{"valor", 1500.0}, {"pessoaid", "P1"}, {"formadepagamento", "PIX"},
                   {"emissao", QDateTime(QDate(2025, 2, 3), QTime(8, 0))}, {"descricao", "Parcela 1/3"}});
    {
        TformRecibo r;
        r.lancamentoid = "c1";
        ativarJanela(&r);
        // Loading puts the plain number in the box. The grouped form, 1.500,00, is expected after
        // printing.
        EXPECT_EQ(r.valor->text(), "1500");
        EXPECT_EQ(r.valorextenso->text(), "mil e quinhentos reais");
        EXPECT_EQ(r.nome->text(), "JOÃO DA SILVA");
        EXPECT_EQ(r.docfin->text(), "123.456.789-09");
        EXPECT_EQ(r.edForma->currentText(), "PIX");
        EXPECT_EQ(r.data->date(), QDate(2025, 2, 3));
        // Without the plain-text print window the receipt goes to the A4 preview.
        EXPECT_EQ(r.tipoimpressora->currentIndex(), 1);
        // Set away from the first model so that the blank receipt below can show that the choice
        // was kept.
        r.modelo->setCurrentIndex(1);
        bool viu = false;
        quandoAbrirModal<TformVisualizarRelatorio>([&](TformVisualizarRelatorio*) { viu = true; });
        r.imprimir();
        EXPECT_TRUE(viu);
        EXPECT_EQ(r.valor->text(), "1.500,00");
        RelatorioPronto a4;
        QString erro;
        ASSERT_TRUE(r.montarA4(&a4, &erro)) << erro.toStdString();
        EXPECT_TRUE(a4.corpo.contains("mil e quinhentos reais"));
        EXPECT_TRUE(a4.corpo.contains("Parcela 1/3"));
        EXPECT_TRUE(r.textoTermico(40).contains("Valor Pago: R$ 1.500,00"));
        r.reject();
    }
    TformRecibo r;
    ativarJanela(&r);
    // The model chosen last time is offered again.
    EXPECT_EQ(r.modelo->currentIndex(), 1);
    EXPECT_EQ(r.data->date(), QDate::currentDate());
    EXPECT_EQ(r.edForma->currentText(), "DINHEIRO");
    EXPECT_EQ(r.valorextenso->text(), "zero");
    // The amount in words follows the box as its text changes, without the box being left.
    r.valor->setText("0,5");
    EXPECT_EQ(r.valorextenso->text(), "cinquenta centavos");
}

TEST_F(LancamentosJanelas, CarneDeUmaSerieEmPDF)
{
    const QDate d(2025, 1, 10);
    const char* parcelas[] = {"1/3", "2/3", "3/3"};
    // Value and month both move with i, so each instalment can be told apart in the PDF text:
    // 250,00 on 10/01, 251,00 on 10/02 and 252,00 on 10/03. The middle one is stored as removed.
    for (int i = 0; i < 3; ++i)
        entrada(QString("s%1").arg(i), {{"operacao", kOperacaoReceber}, {"valor", 250.0 + i}, {"parcela", parcelas[i]},
                                        {"origemid", "G"}, {"vencimento", d.addMonths(i)}, {"pessoaid", "P1"},
                                        {"status", i == 1 ? kStatusLancamentoRemovido : kStatusLancamentoAtivo}});
    TformCarnes c;
    c.origemid = "G";
    // The window is not shown here. carregar uses origemid to find the series, so the id has to be
    // set first.
    ASSERT_TRUE(c.carregar());
    RelatorioPronto r;
    EXPECT_FALSE(c.prepararDocumento(&r)); // no model chosen: nothing happens
    c.definirModelo(ModeloDocumento::Carne01);
    ASSERT_TRUE(c.prepararDocumento(&r));
    const QString pdf = pasta() + "carne.pdf";
    QString erro;
    ASSERT_TRUE(salvarRelatorioPDF(r, pdf, &erro)) << erro.toStdString();
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texto.contains("JOÃO DA SILVA")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("PADARIA PÃO QUENTE"));
    EXPECT_TRUE(texto.contains("R$ 250,00"));
    EXPECT_TRUE(texto.contains("10/01/2025"));
    EXPECT_TRUE(texto.contains("R$ 252,00"));
    EXPECT_TRUE(texto.contains("10/03/2025"));
    // The cancelled instalment is not printed.
    EXPECT_FALSE(texto.contains("R$ 251,00"));
    EXPECT_FALSE(texto.contains("10/02/2025"));
    // The title is printed once per coupon: three instalments less the removed one.
    EXPECT_EQ(texto.count("CARNÊ DE PAGAMENTO"), 2);
}

namespace {
// The value of an EMV field of a PIX text ("62" then "05" for a nested one); empty when absent.
QString campoPix(QString texto, std::initializer_list<const char*> caminho)
{
    // Goes down one level per id. A field is a two-character id, a two-digit length and the value,
    // so "5406250.00" is field 54, 6 characters long, with the value 250.00.
    for (const char* id : caminho) {
        QString achado;
        // Stops when fewer than four characters are left, too few for an id and a length.
        for (int i = 0; i + 4 <= texto.size();) {
            const int n = texto.mid(i + 2, 2).toInt();
            if (texto.mid(i, 2) == QLatin1String(id)) {
                achado = texto.mid(i + 4, n);
                break;
            }
            // Jumps over the id, the length and the value. A length that is not a number is read
            // as 0, so the position still moves on by 4 and the loop ends.
            i += 4 + n;
        }
        // The value found becomes the text searched for the next id. If the id was absent this is
        // empty, and the deeper levels stay empty too.
        texto = achado;
    }
    return texto;
}
}

// The receiver's five values are stored whichever box is left last; the postal code whole; a
// key of 11 digits that may be a CPF or a phone is asked for and stored as the kind chosen; a
// CPF with wrong check digits is refused and the stored key kept.
TEST_F(LancamentosJanelas, CarnePixGuardaOsDadosDeCadaCaixaDeixada)
{
    TformCarnes c;
    ASSERT_TRUE(c.carregar());
    // setText does not emit editingFinished, so the signal is sent by hand to act as a user
    // leaving the box.
    const auto deixar = [](QLineEdit* e, const QString& texto) {
        e->setText(texto);
        emit e->editingFinished();
    };
    deixar(c.chavepix, "loja@exemplo.com.br");
    deixar(c.edNomeRecebedor, "padaria pão quente");
    deixar(c.edCidade, "são paulo");
    deixar(c.edUF, "sp");
    deixar(c.edCEP, "12245-000");
    // Read from the store and not from the window, which shows that leaving the boxes was enough
    // to save. Name, city and state come back in upper case.
    DadosPixCarne d = carneCarregarDadosPix();
    EXPECT_EQ(d.chave, "loja@exemplo.com.br");
    EXPECT_EQ(d.nome.toStdString(), "PADARIA PÃO QUENTE");
    EXPECT_EQ(d.cidade, "SÃO PAULO");
    EXPECT_EQ(d.uf, "SP");
    EXPECT_EQ(d.cep, "12245-000");
    // With or without the hyphen, the code is stored in the one form 12245-000.
    for (const char* cep : {"12245000", "12245-000"}) {
        deixar(c.edCEP, cep);
        EXPECT_EQ(carneCarregarDadosPix().cep.toStdString(), "12245-000") << cep;
    }

    // The same digits are tried with both answers. A phone gets +55 in the box and in the store; a
    // CPF is masked in the box but stored as digits alone.
    const struct
    {
        const char* digitada;
        bool ehTelefone;
        const char* naCaixa;
        const char* guardada;
    } ambiguas[] = {{"11978128657", true, "+5511978128657", "+5511978128657"},
                    {"11978128657", false, "119.781.286-57", "11978128657"}};
    for (const auto& a : ambiguas) {
        msgs->esperar(Tipo::Confirmar, "pode ser um CPF ou um número de celular", a.ehTelefone);
        deixar(c.chavepix, a.digitada);
        // Checked on each pass, so a question that was not asked is reported for the key that
        // should have raised it.
        msgs->verificarConsumidas();
        EXPECT_EQ(c.chavepix->text(), a.naCaixa);
        EXPECT_EQ(carneCarregarDadosPix().chave, a.guardada);
    }
    msgs->esperar(Tipo::Avisar, "dígitos verificadores do CPF");
    // The valid ending for these digits is 09, as in the document of P1, so 00 fails the check.
    deixar(c.chavepix, "123.456.789-00");
    // Leaving another box while the refused key is still on screen must save the city and keep the
    // earlier key.
    deixar(c.edCidade, "CAMPINAS");
    d = carneCarregarDadosPix();
    EXPECT_EQ(d.chave, "11978128657");
    EXPECT_EQ(d.cidade, "CAMPINAS");

    TformCarnes outra;
    ASSERT_TRUE(outra.carregar());
    // The stored digits are shown with the CPF mask again when a new window loads them.
    EXPECT_EQ(outra.chavepix->text(), "119.781.286-57");
    EXPECT_EQ(outra.edCEP->text(), "12245-000");
}

// Prints three Pix coupons and checks the payment text of each one field by field, then looks for
// the same texts and the QR images in the PDF.
TEST_F(LancamentosJanelas, CarnePixUmCodigoPorParcelaNoPDF)
{
    const QDate d(2025, 1, 10);
    // The amount in the code has a point, two decimals and no grouping, so 0.1 becomes 0.10. The
    // identifier is the part of the entry's id before the hyphen, in upper case: a3f9c-01 gives
    // A3F9C.
    const struct
    {
        const char* id;
        double valor;
        const char* valorPix;
        const char* txid;
    } parcelas[] = {{"a3f9c-01", 250.0, "250.00", "A3F9C"}, {"b7e2d-02", 0.1, "0.10", "B7E2D"},
                    {"c0ffe-03", 1234.56, "1234.56", "C0FFE"}};
    for (int i = 0; i < 3; ++i)
        entrada(parcelas[i].id, {{"operacao", kOperacaoReceber}, {"valor", parcelas[i].valor},
                                 {"parcela", QString("%1/3").arg(i + 1)}, {"origemid", "G"},
                                 {"vencimento", d.addMonths(i)}, {"pessoaid", "P1"}});
    TformCarnes c;
    c.origemid = "G";
    ASSERT_TRUE(c.carregar());
    c.definirModelo(ModeloDocumento::CarnePix);
    // These boxes are set without being left, so nothing is stored yet. prepararDocumento has to
    // read them and, once they are complete, store them.
    c.chavepix->setText("loja@exemplo.com.br");
    c.edNomeRecebedor->setText("PADARIA PÃO QUENTE");
    c.edCidade->setText("SÃO PAULO");
    c.edCEP->setText("01001000");
    RelatorioPronto r;
    // Incomplete receiver: told, the receiver boxes shown, nothing printed.
    msgs->esperar(Tipo::Avisar, "Configure os dados do seu Pix.");
    EXPECT_FALSE(c.prepararDocumento(&r));
    EXPECT_FALSE(c.grupoPix->isHidden());
    // The codes database must not exist after a refusal. A copy left in the program's folder
    // before this test would also make the check fail.
    EXPECT_FALSE(QFile::exists(caminhoPrograma("temp_pix.db")));

    c.edUF->setText("SP");
    ASSERT_TRUE(c.prepararDocumento(&r));
    // The typed receiver is kept for the next time.
    EXPECT_EQ(carneCarregarDadosPix().cidade, "SÃO PAULO");

    QStringList codigos;
    {
        // A separate named connection, opened in its own block: the database and query objects
        // must be gone before removeDatabase, or Qt warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "lerpix");
        db.setDatabaseName(caminhoPrograma("temp_pix.db"));
        ASSERT_TRUE(db.open());
        for (const auto& p : parcelas) {
            QSqlQuery q(db);
            q.prepare("SELECT \"codigo\" FROM \"codigopix\" WHERE \"id\" = ?");
            q.addBindValue(p.id);
            ASSERT_TRUE(q.exec() && q.next()) << p.id;
            const QString codigo = q.value(0).toString();
            // The last four characters are the checksum. It covers the text before them, including
            // its own id and length, "6304", so just those four are cut off.
            const QString semCrc = codigo.left(codigo.size() - 4);
            EXPECT_TRUE(semCrc.endsWith("6304")) << codigo.toStdString();
            // Padded to four hexadecimal digits: a checksum of 0x0A3F must read 0A3F and not A3F.
            EXPECT_EQ(codigo.right(4), QString("%1").arg(crc16Pix(semCrc.toLatin1()), 4, 16, QChar('0')).toUpper());
            EXPECT_EQ(campoPix(codigo, {"54"}), p.valorPix) << codigo.toStdString();
            EXPECT_EQ(campoPix(codigo, {"62", "05"}), p.txid);
            EXPECT_EQ(campoPix(codigo, {"26", "01"}), "loja@exemplo.com.br");
            // The accent typed in the box is dropped in the code: PÃO becomes PAO.
            EXPECT_EQ(campoPix(codigo, {"59"}), "PADARIA PAO QUENTE");
            codigos << codigo;
        }
        // The second instalment is due one month after 10/01/2025, and that date goes into its
        // description.
        EXPECT_EQ(campoPix(codigos[1], {"26", "02"}), "Conta de 10/02/2025");
    }
    QSqlDatabase::removeDatabase("lerpix");

    const QString pdf = pasta() + "carnepix.pdf";
    QString erro;
    ASSERT_TRUE(salvarRelatorioPDF(r, pdf, &erro)) << erro.toStdString();
    QProcess p;
    // Run without -layout, which would keep the page's columns side by side and could put other
    // text between the pieces of a wrapped code.
    p.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    // The copy-and-paste text may wrap in its cell.
    QString texto = QString::fromUtf8(p.readAllStandardOutput());
    texto.remove(QRegularExpression("\\s"));
    // The page text has lost its whitespace, so the spaces inside the code, as in the receiver's
    // name, must go too. The loop takes copies because remove changes the string.
    for (QString codigo : codigos) EXPECT_TRUE(texto.contains(codigo.remove(' '))) << texto.toStdString();
    // Each coupon shows its QR code.
    QProcess imagens;
    imagens.start("pdfimages", {"-list", pdf});
    ASSERT_TRUE(imagens.waitForFinished(30000));
    const QStringList lista = QString::fromUtf8(imagens.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // pdfimages -list starts with two heading lines, which are taken off. At least three is asked
    // for, as the page may hold other images.
    EXPECT_GE(lista.size() - 2, 3) << lista.join('\n').toStdString();
}

// Opens the entries list as the menu does, with presets, and moves through its filters. r1 is
// pending, r2 is settled by q2, and p1 is a payable that shows up once that operation is checked.
TEST_F(LancamentosJanelas, ListaPeloMenuComQuitacaoEDocumentos)
{
    administrador();
    registrarJanelasFinanceiro();
    const QDate hoje = QDate::currentDate();
    entrada("r1", {{"operacao", kOperacaoReceber}, {"valor", 100.0}, {"vencimento", hoje.addDays(2)}, {"pessoaid", "P1"}});
    entrada("r2", {{"operacao", kOperacaoReceber}, {"valor", 30.0}, {"vencimento", hoje.addDays(3)}});
    // Settles r2 in full: it points to it through quitacaoid and has the same 30,00.
    entrada("q2", {{"valor", 30.0}, {"quitacaoid", "r2"}});
    entrada("p1", {{"operacao", kOperacaoPagar}, {"valor", 50.0}, {"vencimento", hoje.addDays(2)}});
    const auto criar = ganchosMenu().janela("TformLancamentosPesquisa");
    ASSERT_TRUE(criar);
    // The presets are keyed by name, and those starting with "check" match boxes of the window.
    // With receivables alone, the total is r1 and r2.
    auto* j = qobject_cast<TformLancamentosPesquisa*>(
        criar(nullptr, {{"checkVencimento", true}, {"checkReceber", true}, {"periodoMesAtual", true}}, nullptr));
    ASSERT_TRUE(j);
    // The window was created without a parent, so it is owned from here on; it must live until the
    // menu hook is called again with it below.
    std::unique_ptr<TformLancamentosPesquisa> dono(j);
    // Due dates two and three days ahead may fall in the next month.
    j->dataFim->setDate(hoje.addDays(5));
    ativarJanela(j);
    EXPECT_EQ(j->lbTotal->text(), "Total de Lançamentos: 2");
    EXPECT_TRUE(j->windowTitle().contains("Extrato dos Lançamentos"));
    j->rbPendente->click();
    EXPECT_EQ(j->lbTotal->text(), "Total de Lançamentos: 1");
    EXPECT_EQ(j->idAtual(), "r1");
    EXPECT_EQ(j->corDaLinha(j->linhaAtual()), "#D1ECF1");
    j->rbQuitado->click();
    EXPECT_EQ(j->lbTotal->text(), "Total de Lançamentos: 1");
    j->rbTodos->click();
    j->checkOperacao[kOperacaoPagar]->click();
    // r1, r2 and p1. The settlement q2 is neither a receivable nor a payable, so it stays out.
    EXPECT_EQ(j->lbTotal->text(), "Total de Lançamentos: 3");
    // Removing takes the entry off the list as removed (status 0 would be a pending transfer).
    const int p1 = j->modelo()->localizar("id", "p1");
    ASSERT_GE(p1, 0);
    j->grade()->definirLinhaAtual(p1);
    msgs->esperar(Tipo::Confirmar, "Tem certeza que deseja excluir");
    j->findChild<QPushButton*>("btnExcluir")->click();
    EXPECT_EQ(valor("SELECT \"status\" FROM \"lancamentos\" WHERE \"id\" = 'p1'").toInt(), kStatusLancamentoRemovido);
    EXPECT_EQ(j->lbTotal->text(), "Total de Lançamentos: 2");
    j->reject();

    // Opened again from the menu, the kept window takes the new presets only.
    criar(nullptr, {{"checkPagar", true}}, j);
    EXPECT_FALSE(j->checkOperacao[kOperacaoReceber]->isChecked());
    EXPECT_TRUE(j->checkOperacao[kOperacaoPagar]->isChecked());
    EXPECT_FALSE(j->checkVencimento->isChecked());

    // A register's statement through its hook lists that register's entries of today.
    ASSERT_TRUE(ganchosFinanceiro().abrirExtrato);
    // The three entries are r1, r2 and q2, as p1 has been removed by now.
    quandoAbrirModal<TformLancamentosPesquisa>([](TformLancamentosPesquisa* e) {
        EXPECT_EQ(e->caixaid, "C1");
        EXPECT_EQ(e->edCaixa->text(), "CAIXA C1");
        EXPECT_EQ(e->lbTotal->text(), "Total de Lançamentos: 3");
    });
    ganchosFinanceiro().abrirExtrato(nullptr, "C1", "CAIXA C1");
    EXPECT_TRUE(ganchosItens().extratoLancamentos);
}

// The payment-method box is one in the three dialogs that write or print an entry. The
// settlement of several entries used to keep lower case as typed; it now stores the method as
// the list spells it, like the single settlement and the receipt, and all three take at most
// 50 characters.
TEST_F(LancamentosJanelas, FormaDePagamentoEmMaiusculasNasTresJanelas)
{
    TformQuitarVarios varios;
    TformLancamentosQuitacao quitacao;
    TformRecibo recibo;
    for (QWidget* janela : std::initializer_list<QWidget*>{&varios, &quitacao, &recibo}) {
        SCOPED_TRACE(janela->objectName().toStdString());
        auto* forma = janela->findChild<QComboBox*>("edForma");
        ASSERT_TRUE(forma);
        EXPECT_EQ(forma->currentText(), "DINHEIRO");
        EXPECT_TRUE(forma->findText("PIX") >= 0);
        // lineEdit() is null on a combo box that cannot be edited, so these checks need the box to
        // accept typed text in all three windows.
        forma->lineEdit()->clear();
        digitarTexto(forma->lineEdit(), "outros");
        EXPECT_EQ(forma->currentText(), "OUTROS");
        EXPECT_EQ(forma->lineEdit()->maxLength(), 50);
    }
}

// The MEI report opens from the entries list filled from the company; a company registered
// without its document and address takes them from the issuer register.
TEST_F(LancamentosJanelas, RelatorioMEIAbrePreenchido)
{
    administrador();
    // E2 is given a name and nothing else, so its document and city have to come from
    // emitente.ini. E1 has its own and must not be affected by that file.
    executar("INSERT INTO \"empresas\" (\"id\", \"nome\", \"status\") VALUES ('E2', 'ASSISTENCIA TECNICA AURORA', 1)");
    ASSERT_TRUE(gravarINIValores("Emitente", {{"CNPJCPF", "11222333000181"}, {"xMun", "CAMPINAS"}}, "emitente.ini"));
    const QString hoje = localeBR().toString(QDate::currentDate(), "dd 'de' MMMM 'de' yyyy");
    const struct
    {
        const char* empresa;
        const char* cnpj;
        const char* razao;
        const char* local;
    } casos[] = {{"E1", "12.345.678/0001-90", "PADARIA PÃO QUENTE", "SÃO PAULO, "},
                 {"E2", "11.222.333/0001-81", "ASSISTENCIA TECNICA AURORA", "CAMPINAS, "}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.empresa);
        // Set before the list is built, because the report is filled for the session's company.
        SessaoGlobal.empresaId = c.empresa;
        TformLancamentosPesquisa j;
        ativarJanela(&j);
        // Found by object name, so the spelling here must match the action's exactly.
        auto* acao = j.findChild<QAction*>("RelatrioMensalMEI1");
        ASSERT_TRUE(acao);
        bool viu = false;
        quandoAbrirModal<TformRelatorioMensalMEI>([&](TformRelatorioMensalMEI* m) {
            viu = true;
            EXPECT_EQ(m->CNPJ->text(), c.cnpj);
            EXPECT_EQ(m->Razao->text(), QString::fromUtf8(c.razao));
            EXPECT_EQ(m->localdata->text(), QString::fromUtf8(c.local) + hoje);
            // Closes the modal report; until then trigger() does not return.
            teclaJanela(m, Qt::Key_Escape);
        });
        acao->trigger();
        EXPECT_TRUE(viu);
        j.reject();
    }
}

// The PIX settings make the documents window taller where it stands: it stays whole on the
// smallest screen, its title bar and its bottom in view.
TEST_F(LancamentosJanelas, CarnePixCabeNaTela)
{
    TformCarnes c;
    ativarJanela(&c);
    // Placed low on the screen, so that the extra height of the Pix boxes would push the bottom
    // out of view unless the window is moved or limited.
    c.move(c.x(), 400);
    QAction* pix = nullptr;
    for (QAction* a : c.findChildren<QAction*>())
        if (a->text() == "Dados para Carnê Pix") pix = a;
    // The action is found by its visible text, so changing that text stops the test here.
    ASSERT_TRUE(pix);
    pix->trigger();
    // Lets the pending layout and resize events run before the geometry is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(c.grupoPix->isVisible());
    const QRect livre = c.screen()->availableGeometry();
    // frameGeometry includes the title bar and borders, and the available area leaves out space
    // reserved by the desktop, such as a taskbar. The window has to fit with its whole frame.
    EXPECT_TRUE(livre.contains(c.frameGeometry()))
        << c.frameGeometry().y() << "+" << c.frameGeometry().height() << " em " << livre.height();
}
