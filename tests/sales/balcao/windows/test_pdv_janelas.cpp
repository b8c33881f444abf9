#include "core/ganchos.h"
#include "sales/ganchosVendas.h"
#include "core/records/modeloConsulta.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/formato/funcaoExibicaoCampos.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/windows/base/uGradeConsulta.h"
#include "registers/itens/funcaoItemCarregarFoto.h"
#include "registers/itens/windows/uItensPesquisa.h"
#include "sales/comercioDeTeste.h"
#include "sales/impressao/funcaoImpressoraCupom.h"
#include "sales/balcao/funcaoPDV.h"
#include "sales/comandas/funcaoComandasAtendimento.h"
#include "sales/impressao/windows/uComerciosCupom.h"
#include "sales/documento/pagamento/windows/uComerciosLancamento.h"
#include "sales/documento/windows/uComerciosPreco.h"
#include "sales/documento/windows/uComerciosPrecoComplementos.h"
#include "sales/windows/janelasVendas.h"
#include "sales/balcao/windows/uPDVTela.h"
#include "support/esperarAte.h"
#include "support/janelasTeste.h"
#include "registers/pessoas/windows/uPessoasPesquisa.h"
#include "support/titulosMensagens.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

// A counter with two products of 5,00 by barcode and an open register.
class PDVJanela : public ComercioFixture
{
protected:
    void SetUp() override
    {
        ComercioFixture::SetUp();
        criarTabelasTeste(banco(), {"caixas", "itensinsumos", "configuracoes"});
        executar("INSERT INTO \"imoveis\" (\"id\", \"empresaid\", \"nome\", \"status\") VALUES ('M1', 'E1', 'LOJA', 1)");
        executar("INSERT INTO \"caixas\" (\"id\", \"empresaid\", \"tipo\", \"nome\", \"status\") VALUES ('C1', 'E1', '1', "
                 "'CAIXA 1', 0)");
        SessaoGlobal.caixaId = "C1";
        produto("1");
        produto("2");
        executar("UPDATE \"itens\" SET \"barras\" = '7891' WHERE \"id\" = 'i1'");
        executar("UPDATE \"itens\" SET \"barras\" = '7892' WHERE \"id\" = 'i2'");
        tela = janelaPDV();
        tela->comercioid.clear();
        ativarJanela(tela);
    }
    void TearDown() override
    {
        if (tela && tela->isVisible()) tela->reject();
        limparGanchos();
        ComercioFixture::TearDown();
    }
    void ler(const QString& codigo)
    {
        tela->edPesquisa->setText(codigo);
        teclaEnter(tela->edPesquisa);
    }
    // A payment through the sale payment dialog of valor (empty: what it offers).
    void pagar(int tecla, const QString& valor, QString* oferecido = nullptr)
    {
        quandoAbrirModal<TformComerciosLancamento>([=](TformComerciosLancamento* d) {
            if (oferecido) *oferecido = d->formadepagamento + " " + d->edValor->text();
            if (!valor.isEmpty()) d->edValor->setText(valor);
            d->btnConfirmarClick();
        });
        tela->tratarTecla(tecla);
    }
    int contar(const QString& tabela, const QString& where = "1 = 1")
    {
        return valor("SELECT COUNT(*) FROM \"" + tabela + "\" WHERE " + where).toInt();
    }
    TformPDVTela* tela = nullptr;
};
}

// The whole counter flow: the first scan opens the sale, F4 turns to the payment page and
// starts a debit payment at once, F1 takes the rest in cash, F6 finishes with the receipt and
// the register is free again for the next sale.
TEST_F(PDVJanela, VendaLidaPagaEmDuasFormasEFinalizada)
{
    EXPECT_EQ(tela->caixaStatus, kCaixaLivre);
    EXPECT_EQ(tela->lbStatus->text(), "CAIXA LIVRE");
    const QString venda = tela->comercioid;
    EXPECT_EQ(contar("comercios"), 0); // nothing is written before the first code
    ler("7891");
    ler("7892");
    ler("7891");
    EXPECT_EQ(tela->caixaStatus, kCaixaOcupado);
    EXPECT_EQ(tela->lbStatus->text(), "VENDA EM ANDAMENTO");
    EXPECT_EQ(tela->GridItens->modelo()->linhas(), 3);
    EXPECT_EQ(tela->edTotal->text(), floatParaMoeda(15));

    QString oferta;
    pagar(Qt::Key_F4, "6", &oferta);
    EXPECT_EQ(tela->caixaStatus, kCaixaFechando);
    EXPECT_EQ(oferta, QString::fromUtf8("CARTÃO DE DÉBITO 15"));
    EXPECT_EQ(tela->edTotalRestante->text(), floatParaMoeda(9));
    pagar(Qt::Key_F1, QString(), &oferta);
    EXPECT_EQ(oferta, "DINHEIRO 9");
    EXPECT_EQ(tela->ExibeFinanceiro->modelo()->linhas(), 2);

    // A printer chosen before: the receipt does not stop to ask for one.
    ASSERT_TRUE(gravarImpressoraEscolhida(kArquivoImpressoraCupom, "CupomNaoFiscal0", 0, "recibos"));
    bool recibo = false;
    quandoAbrirModal<TformComerciosCupom>([&](TformComerciosCupom* c) {
        recibo = c->comercioid == venda && c->OrigemID == "CupomNaoFiscal0";
    });
    tela->tratarTecla(Qt::Key_F6);
    EXPECT_TRUE(recibo);
    const QVariantMap d = doc(venda);
    EXPECT_EQ(d["status"].toInt(), 1);
    EXPECT_DOUBLE_EQ(d["total"].toDouble(), 15);
    EXPECT_EQ(contar("estoques", "\"status\" = 1"), 3);
    EXPECT_EQ(tela->caixaStatus, kCaixaLivre);
    EXPECT_NE(tela->comercioid, venda);
    EXPECT_EQ(tela->GridItens->modelo()->linhas(), 0);
    EXPECT_EQ(tela->edPessoa->text(), QString::fromUtf8("* NÃO INFORMADO *"));
}

// "Cliente [F9]" on the payment page: F9 opens the people picker, and the customer chosen there
// is the sale's.
TEST_F(PDVJanela, F9NaPaginaDePagamentoEscolheOCliente)
{
    executar("INSERT INTO \"pessoas\" (\"id\", \"nome\", \"status\") VALUES ('cli', 'MARIA SOUZA', 1)");
    ler("7891");
    teclaJanela(tela, Qt::Key_F5);
    ASSERT_EQ(tela->caixaStatus, kCaixaFechando);
    bool aberto = false;
    quandoAbrirModal<TformPessoasPesquisa>([&](TformPessoasPesquisa* p) {
        aberto = true;
        p->grade()->definirLinhaAtual(p->modelo()->localizar("id", "cli"));
        p->selecionar();
    });
    teclaJanela(tela, Qt::Key_F9);
    EXPECT_TRUE(aberto);
    EXPECT_EQ(tela->edPessoa->text(), "MARIA SOUZA");
    EXPECT_EQ(doc(tela->comercioid)["pessoaid"].toString(), "cli");
}

// A discount typed on the payment page is kept when it leaves the box; one that is no amount is
// told and the sale keeps the discount it had, never a zero.
TEST_F(PDVJanela, AjusteDigitadoInvalidoNaoZeraOValor)
{
    ler("7891");
    ler("7892");
    const QString venda = tela->comercioid;
    tela->edDesconto->setText("2");
    emit tela->edDesconto->editingFinished();
    EXPECT_DOUBLE_EQ(doc(venda)["desconto"].toDouble(), 2);
    msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "O valor de \"Descontos\" não é um número válido.");
    tela->edDesconto->setText("2x");
    emit tela->edDesconto->editingFinished();
    msgs->verificarConsumidas();
    EXPECT_DOUBLE_EQ(doc(venda)["desconto"].toDouble(), 2);
    tela->edDesconto->setText("2,00"); // mended before the screen closes
}

// Delete on a line asks, then removes it (status -1, who and when in its description) and the
// total follows; "no" keeps it.
TEST_F(PDVJanela, LinhaRemovida)
{
    TitulosMensagens titulos;
    ler("7891");
    ler("7892");
    tela->GridItens->definirLinhaAtual(0);
    msgs->esperar(Tipo::Confirmar, "remover o item #ITEM 1", false);
    teclaEvento(tela->GridItens, Qt::Key_Delete);
    EXPECT_EQ(tela->GridItens->modelo()->linhas(), 2);
    msgs->esperar(Tipo::Confirmar, "remover o item #ITEM 1");
    teclaEvento(tela->GridItens, Qt::Key_Delete);
    msgs->verificarConsumidas();
    EXPECT_EQ(titulos.tituloDe("remover o item #ITEM 1"), QString::fromUtf8("*** CONFIRMAR REMOÇÃO ***"));
    EXPECT_EQ(tela->GridItens->modelo()->linhas(), 1);
    EXPECT_EQ(tela->edTotal->text(), floatParaMoeda(5));
    EXPECT_TRUE(valor("SELECT \"descricao\" FROM \"comerciositens\" WHERE \"precoid\" = 'p1' AND \"status\" = -1")
                    .toString()
                    .contains(" | Excluído por "));
}

// An unpaid sale, or one more than the counter's ten cents short, is not finished: the sale
// stays open on the screen with no stock moved. One 0,08 short passes the button and the finish
// it leads to alike. The NFC-e stays disabled without the fiscal documents.
TEST_F(PDVJanela, FinalizarSemPagarNaoGravaNada)
{
    ler("7891");
    tela->tratarTecla(Qt::Key_F5);
    ASSERT_EQ(tela->caixaStatus, kCaixaFechando);
    EXPECT_FALSE(tela->btnImprimirNFCe->isEnabled());
    const QString venda = tela->comercioid;
    for (const char* pago : {"", "4,88"}) {
        SCOPED_TRACE(pago);
        if (*pago) pagar(Qt::Key_F1, pago);
        msgs->esperar(Tipo::Avisar, "Você ainda não fez todos os lançamentos financeiros.");
        tela->btnCupomNaoFiscal->click();
        msgs->verificarConsumidas();
        EXPECT_EQ(doc(venda)["status"].toInt(), 0);
        EXPECT_EQ(contar("estoques"), 0);
        EXPECT_EQ(tela->comercioid, venda);
        EXPECT_EQ(tela->caixaStatus, kCaixaFechando);
    }

    pagar(Qt::Key_F1, "0,04");
    ASSERT_TRUE(gravarImpressoraEscolhida(kArquivoImpressoraCupom, "CupomNaoFiscal0", 0, "recibos"));
    quandoAbrirModal<TformComerciosCupom>([](TformComerciosCupom*) {});
    tela->btnCupomNaoFiscal->click();
    msgs->verificarConsumidas();
    EXPECT_EQ(doc(venda)["status"].toInt(), 1);
    EXPECT_EQ(contar("estoques", "\"status\" = 1"), 1);
    EXPECT_EQ(tela->caixaStatus, kCaixaLivre);
}

// An NFC-e refused after the finish: the sale stays finished (stock moved once) and the
// screen asks to issue it again; yes issues it again, no frees the register with the invoice
// pending.
TEST_F(PDVJanela, NFCeRecusadaOfereceEmitirNovamente)
{
    int emissoes = 0, autorizarNa = 2;
    ganchosVendas().emitirNotaFiscal = [&](QWidget*, const QString& id, int modelo) {
        EXPECT_EQ(modelo, 65);
        EXPECT_EQ(doc(id)["status"].toInt(), 1);
        if (++emissoes < autorizarNa) return false;
        executar("UPDATE \"comercios\" SET \"chavenfe\" = 'CHAVE' WHERE \"id\" = ?", {id});
        return true;
    };
    ganchosVendas().notaFiscalPendente = [&](const QString&) { return emissoes >= autorizarNa ? 0 : 65; };
    for (bool deNovo : {true, false}) {
        emissoes = 0;
        ler("7891");
        tela->tratarTecla(Qt::Key_F5);
        pagar(Qt::Key_F1, QString());
        const QString venda = tela->comercioid;
        msgs->esperar(Tipo::Confirmar, "A venda foi finalizada, mas a NFC-e não foi autorizada.", deNovo);
        tela->tratarTecla(Qt::Key_F5);
        msgs->verificarConsumidas();
        EXPECT_EQ(emissoes, deNovo ? 2 : 1);
        EXPECT_EQ(doc(venda)["status"].toInt(), 1);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM \"estoques\" e JOIN \"comerciositens\" l ON l.\"id\" = e.\"id\" "
                        "WHERE l.\"comercioid\" = ? AND e.\"status\" = 1", {venda}).toInt(), 1);
        EXPECT_EQ(tela->caixaStatus, kCaixaLivre);
    }
    ganchosVendas().emitirNotaFiscal.limpar();
    ganchosVendas().notaFiscalPendente.limpar();
}

// The line just read shows its item's photo, found through the line's price; the next line,
// of an item without one, clears it.
TEST_F(PDVJanela, FotoDoItemDaLinhaLida)
{
    SessaoGlobal.firebaseLocalId = "conta1";
    const QString foto = itemCaminhoFoto("i1");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(foto).absolutePath()));
    QImage imagem(8, 8, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    ASSERT_TRUE(imagem.save(foto, "JPG"));
    ler("7891");
    EXPECT_FALSE(tela->imgFoto->pixmap().isNull());
    ler("7892");
    EXPECT_TRUE(tela->imgFoto->pixmap().isNull());
    EXPECT_EQ(tela->lbDescricao->text(), "ITEM 2");
}

// A header the database refuses is told, and the register stays free with nothing written.
TEST_F(PDVJanela, CabecalhoRecusadoDeixaCaixaLivre)
{
    executar("CREATE EXCEPTION venda_recusada 'venda recusada'");
    executar("CREATE TRIGGER recusar_venda FOR \"comercios\" BEFORE INSERT AS BEGIN EXCEPTION venda_recusada; END");
    msgs->esperar(Tipo::Erro, "#158 - Erro ao criar venda");
    ler("7891");
    tela->aguardarGravacoes(); // the header's write is told once, its line's not again
    msgs->verificarConsumidas();
    EXPECT_EQ(tela->GridItens->modelo()->linhas(), 0);
    EXPECT_EQ(tela->caixaStatus, kCaixaLivre);
    EXPECT_EQ(tela->lbStatus->text(), "CAIXA LIVRE");
    EXPECT_EQ(contar("comerciositens"), 0);
}

// Esc: nothing on a free register; on a busy one the cashier is asked what becomes of the sale:
// staying on it, leaving it open for later, or cancelling it. Back from the payment page with
// Esc. The screen shows its way out and no id.
TEST_F(PDVJanela, Esc)
{
    EXPECT_TRUE(tela->btnFecharTela->isVisible());
    EXPECT_FALSE(tela->lbId->isVisible());
    EXPECT_NE(tela->btnTempConfiguraBotoes->text(), "btnTempConfiguraBotoes");
    tela->tratarTecla(Qt::Key_Escape);
    EXPECT_TRUE(tela->isVisible());
    ler("7891");
    tela->tratarTecla(Qt::Key_F5);
    ASSERT_EQ(tela->caixaStatus, kCaixaFechando);
    tela->tratarTecla(Qt::Key_Escape);
    EXPECT_EQ(tela->caixaStatus, kCaixaOcupado);
    EXPECT_EQ(tela->paginas->currentWidget(), tela->TabItens);
    const QString venda = tela->comercioid;
    msgs->esperar(Tipo::Confirmar, "Deseja cancelar esta venda antes de fechar a tela?", false);
    msgs->esperar(Tipo::Confirmar, "deixar esta venda em aberto", false);
    tela->tratarTecla(Qt::Key_Escape);
    EXPECT_TRUE(tela->isVisible());
    msgs->esperar(Tipo::Confirmar, "Deseja cancelar esta venda antes de fechar a tela?", false);
    msgs->esperar(Tipo::Confirmar, "deixar esta venda em aberto", true);
    tela->tratarTecla(Qt::Key_Escape);
    EXPECT_FALSE(tela->isVisible());
    EXPECT_EQ(doc(venda)["status"].toInt(), 0);
}

// Cancelling from the way out cancels the sale before the screen closes.
TEST_F(PDVJanela, FecharTelaCancelandoAVenda)
{
    ler("7891");
    const QString venda = tela->comercioid;
    msgs->esperar(Tipo::Confirmar, "Deseja cancelar esta venda antes de fechar a tela?", true);
    msgs->esperar(Tipo::Confirmar, "Tem certeza cancelar esta Negociação?", true);
    msgs->esperar(Tipo::Informar, "Pedido cancelado com sucesso!");
    tela->btnFecharTela->click();
    EXPECT_FALSE(tela->isVisible());
    EXPECT_EQ(doc(venda)["status"].toInt(), -1);
}

// On the payment page no two shown commands name one key.
TEST_F(PDVJanela, TeclasDosBotoesNaoSeRepetem)
{
    ler("7891");
    tela->tratarTecla(Qt::Key_F5);
    ASSERT_EQ(tela->caixaStatus, kCaixaFechando);
    QMap<QString, QStringList> donos;
    static const QRegularExpression tecla(QStringLiteral("\\[(F\\d+|ESC)\\]"));
    for (QPushButton* b : tela->findChildren<QPushButton*>())
        if (b->isVisible())
            for (auto m = tecla.globalMatch(b->text()); m.hasNext();) donos[m.next().captured(1)] << b->text();
    for (auto i = donos.cbegin(); i != donos.cend(); ++i) EXPECT_EQ(i.value().size(), 1) << i.value().join(", ").toStdString();
}

// The keys on the screen itself: on a busy register F1 ticks automatic inclusion, F3 goes to
// the code box, F7, F8 and F11 do nothing; on the payment page of an unpaid sale each payment
// key opens the payment dialog with its method and the amount still due.
TEST_F(PDVJanela, TeclasNaTela)
{
    ler("7891");
    ASSERT_EQ(tela->caixaStatus, kCaixaOcupado);
    const bool automatico = tela->CheckformComerciosFormularioAutoClose->isChecked();
    tela->tratarTecla(Qt::Key_F1);
    EXPECT_NE(tela->CheckformComerciosFormularioAutoClose->isChecked(), automatico);
    for (int tecla : {Qt::Key_F7, Qt::Key_F8, Qt::Key_F11, Qt::Key_F9}) {
        tela->tratarTecla(tecla);
        EXPECT_EQ(tela->caixaStatus, kCaixaOcupado) << tecla;
    }
    tela->tratarTecla(Qt::Key_F5);
    ASSERT_EQ(tela->caixaStatus, kCaixaFechando);
    EXPECT_EQ(tela->paginas->currentWidget(), tela->TabFinanceiro);
    EXPECT_EQ(tela->lbStatus->text(), "FECHAMENTO DE VENDA");

    const struct
    {
        int tecla;
        const char* forma;
    } casos[] = {{Qt::Key_F1, "DINHEIRO 5"},
                 {Qt::Key_F2, "PIX 5"},
                 {Qt::Key_F3, "CARTÃO DE CRÉDITO 5"},
                 {Qt::Key_F4, "CARTÃO DE DÉBITO 5"}};
    for (const auto& c : casos) {
        QString visto;
        quandoAbrirModal<TformComerciosLancamento>(
            [&](TformComerciosLancamento* d) { visto = d->formadepagamento + " " + d->edValor->text(); });
        tela->tratarTecla(c.tecla);
        EXPECT_EQ(visto, QString::fromUtf8(c.forma)) << c.tecla;
    }
    EXPECT_EQ(contar("lancamentos"), 0);
}

// The stored sale follows every scan: what the screen shows is what another workstation, a
// report or the next start reads. The side panel shows the line under the cursor.
TEST_F(PDVJanela, TotalGravadoAcompanhaCadaLeituraEPainelACursor)
{
    const struct
    {
        const char* codigo;
        double total;
    } leituras[] = {{"7891", 5}, {"7892", 10}, {"7891", 15}};
    for (const auto& l : leituras) {
        ler(l.codigo);
        tela->aguardarGravacoes();
        const QVariantMap d = doc(tela->comercioid);
        EXPECT_DOUBLE_EQ(d["subtotal"].toDouble(), l.total) << l.codigo;
        EXPECT_DOUBLE_EQ(d["total"].toDouble(), l.total) << l.codigo;
        EXPECT_EQ(tela->edTotal->text(), floatParaMoeda(l.total)) << l.codigo;
    }
    EXPECT_EQ(tela->lbDescricao->text(), "ITEM 1"); // the last line read
    const int item2 = tela->GridItens->modelo()->localizar("descricao", "ITEM 2");
    ASSERT_GE(item2, 0);
    tela->GridItens->setCurrentIndex(tela->GridItens->model()->index(item2, 0));
    EXPECT_EQ(tela->lbDescricao->text(), "ITEM 2");
    EXPECT_EQ(tela->lbTotalLinha->text(), floatParaMoeda(5));
    tela->GridItens->setFocus();
    teclaEvento(tela->GridItens, item2 > 0 ? Qt::Key_Up : Qt::Key_Down);
    EXPECT_NE(tela->GridItens->linhaAtual(), item2);
    EXPECT_EQ(tela->lbDescricao->text(), "ITEM 1");
}

namespace {
// A counter process killed (SIGKILL) in the middle of a sale, after its line and, when pago,
// its cash payment: the id of the sale it left.
QString vendaInterrompida(const QString& pasta, const QString& banco, bool pago)
{
    QProcess p;
    p.start(caminhoBinario("qv_venda_interrompida"),
            {pasta, banco, "E1", "M1", "p1", pago ? QStringLiteral("pago") : QStringLiteral("aberto"), "C1"});
    if (!p.waitForStarted(60000)) return {};
    QString id;
    while (id.isEmpty() && p.state() == QProcess::Running) {
        p.waitForReadyRead(1000);
        if (p.canReadLine()) id = QString::fromLatin1(p.readLine()).trimmed();
    }
    p.kill();
    p.waitForFinished(60000);
    EXPECT_TRUE(!id.isEmpty()) << p.readAllStandardError().toStdString() << " código " << p.exitCode();
    return id;
}
}

// A counter that died mid-sale offers that sale at its next start: paid, it is finished there
// with the receipt and its stock moves; not taken up, it is cancelled. Nothing is offered once
// the screen closed normally.
TEST_F(PDVJanela, VendaDeUmCaixaQueMorreuEOferecidaNoProximoInicio)
{
    TitulosMensagens titulos;
    tela->reject();
    ASSERT_TRUE(gravarImpressoraEscolhida(kArquivoImpressoraCupom, "CupomNaoFiscal0", 0, "recibos"));
    const struct
    {
        bool pago;
        bool retomar;
        int status;
        int movimentos;
    } casos[] = {{true, true, 1, 1}, {false, false, -1, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.pago);
        // The other process opens the database file itself.
        const ParametrosBanco parametros = formBanco().parametros();
        formBanco().desconectar();
        const QString venda = vendaInterrompida(pasta(), parametros.arquivo, c.pago);
        formBanco().configurar(parametros);
        QString erro;
        ASSERT_TRUE(formBanco().conectar(&erro)) << erro.toStdString();
        ASSERT_FALSE(venda.isEmpty());
        EXPECT_EQ(doc(venda)["status"].toInt(), 0);
        EXPECT_DOUBLE_EQ(doc(venda)["total"].toDouble(), 5);

        msgs->esperar(Tipo::Confirmar, "A venda #" + venda.left(5).toUpper() + " deste computador ficou aberta",
                      c.retomar);
        if (!c.retomar) msgs->esperar(Tipo::Confirmar, "Tem certeza cancelar esta Negociação?");
        if (!c.retomar) msgs->esperar(Tipo::Informar, "Pedido cancelado com sucesso!");
        tela->comercioid.clear(); // as the menu opens it
        ativarJanela(tela);
        msgs->verificarConsumidas();
        EXPECT_EQ(titulos.tituloDe("ficou aberta"), "*** VENDA EM ABERTO ***");
        if (c.retomar) {
            ASSERT_EQ(tela->comercioid, venda);
            EXPECT_EQ(tela->caixaStatus, kCaixaOcupado);
            EXPECT_EQ(tela->GridItens->modelo()->linhas(), 1);
            bool recibo = false;
            quandoAbrirModal<TformComerciosCupom>([&](TformComerciosCupom* r) { recibo = r->comercioid == venda; });
            tela->tratarTecla(Qt::Key_F6);
            EXPECT_TRUE(recibo);
        } else {
            EXPECT_EQ(tela->caixaStatus, kCaixaLivre);
        }
        EXPECT_EQ(doc(venda)["status"].toInt(), c.status);
        EXPECT_EQ(contar("estoques", "\"status\" = 1 AND \"precoid\" = 'p1'"), c.movimentos);
        tela->reject();
        // Closed as it should: the next start offers nothing.
        tela->comercioid.clear();
        ativarJanela(tela);
        EXPECT_EQ(tela->caixaStatus, kCaixaLivre);
        tela->reject();
        executar("DELETE FROM \"estoques\"");
    }
}

namespace {
// Another station's transaction holding the lock every line insert of the test's trigger
// needs: a line's write waits on it until it ends.
struct TravaDeLinhas
{
    explicit TravaDeLinhas(const ParametrosBanco& p)
    {
        db = QSqlDatabase::addDatabase(kDriverFirebird, "trava-linhas");
        db.setDatabaseName(p.arquivo);
        db.setUserName(p.usuario);
        db.setPassword(p.senha);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        EXPECT_TRUE(db.transaction());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec("UPDATE \"trava\" SET \"n\" = \"n\" + 1")) << q.lastError().text().toStdString();
    }
    void soltar()
    {
        if (db.isOpen()) db.rollback();
        db.close();
    }
    ~TravaDeLinhas()
    {
        soltar();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("trava-linhas");
    }
    QSqlDatabase db;
};

// How a line reaches the sale: a scan written by the screen itself (an installation without
// the line dialog), a scan confirmed by the line dialog (which confirms by itself on automatic
// inclusion), or the add-item command (F2): the item picked in the search, then confirmed in
// the line dialog.
enum class CaminhoLeitura { SemDialogo, PeloDialogo, PeloComando };

class PDVLeitura : public PDVJanela, public ::testing::WithParamInterface<CaminhoLeitura>
{
protected:
    void SetUp() override
    {
        PDVJanela::SetUp();
        if (GetParam() == CaminhoLeitura::SemDialogo) return;
        criarTabelasTeste(banco(), {"complementos", "locais"});
        registrarDialogoLinha();
        tela->CheckformComerciosFormularioAutoClose->setChecked(true);
    }
    // The line of the item of that code (the fixture's items are "ITEM <last digit>").
    void incluir(const QString& codigo)
    {
        if (GetParam() != CaminhoLeitura::PeloComando) return ler(codigo);
        const QString nome = "ITEM " + codigo.right(1);
        quandoAbrirModal<TformItensPesquisa>([nome](TformItensPesquisa* w) {
            QTest::keyClicks(w->edPesquisa, nome);
            QTest::keyClick(w->edPesquisa, Qt::Key_Return);
        });
        quandoAbrirModal<TformComerciosPreco>([](TformComerciosPreco* d) { d->btnSalvarClick(); });
        tela->tratarTecla(Qt::Key_F2);
    }
};

// The scans killed mid-way: the two scan paths (the command's line goes the same way).
class PDVLeituraInterrompida : public PDVLeitura
{
};

std::string nomeCaminho(const ::testing::TestParamInfo<CaminhoLeitura>& i)
{
    switch (i.param) {
    case CaminhoLeitura::SemDialogo: return "SemDialogo";
    case CaminhoLeitura::PeloDialogo: return "PeloDialogo";
    case CaminhoLeitura::PeloComando: return "PeloComando";
    }
    return {};
}
}

INSTANTIATE_TEST_SUITE_P(Caminhos, PDVLeitura,
                         ::testing::Values(CaminhoLeitura::SemDialogo, CaminhoLeitura::PeloDialogo,
                                           CaminhoLeitura::PeloComando),
                         nomeCaminho);
INSTANTIATE_TEST_SUITE_P(Caminhos, PDVLeituraInterrompida,
                         ::testing::Values(CaminhoLeitura::SemDialogo, CaminhoLeitura::PeloDialogo), nomeCaminho);

// The scan shows its line and total at once while the line's commit still waits (here on
// another station's lock), and the line is reported stored once it is. A line the database
// refuses stays on the grid marked as not stored, out of the total, and the cashier is told;
// the sale goes on with the lines that were stored.
TEST_P(PDVLeitura, LeituraNaoEsperaOCommitELinhaRecusadaFicaMarcada)
{
    executar("CREATE TABLE \"trava\" (\"n\" INTEGER)");
    executar("INSERT INTO \"trava\" VALUES (0)");
    executar("CREATE EXCEPTION linha_recusada 'linha recusada'");
    executar("CREATE TRIGGER travar_linhas FOR \"comerciositens\" BEFORE INSERT AS BEGIN "
             "UPDATE \"trava\" SET \"n\" = \"n\" + 1; "
             "IF (NEW.\"precoid\" = 'p2') THEN EXCEPTION linha_recusada; END");
    // The kept screen and dialog outlive the test: its connections go with this object.
    QObject contexto;
    QStringList gravadas, falhas;
    QObject::connect(tela, &TformPDVTela::linhaGravada, &contexto, [&](const QString& id, bool ok) {
        (ok ? gravadas : falhas) << id;
    });
    int confirmadasNoDialogo = 0;
    QObject::connect(formComerciosPreco(), &QDialog::accepted, &contexto, [&] { ++confirmadasNoDialogo; });
    {
        TravaDeLinhas trava(formBanco().parametros());
        incluir("7891");
        EXPECT_EQ(tela->GridItens->modelo()->linhas(), 1);
        EXPECT_EQ(tela->edTotal->text(), floatParaMoeda(5));
        EXPECT_EQ(tela->lbDescricao->text(), "ITEM 1");
        EXPECT_GT(tela->gravacoesPendentes(), 0);
        EXPECT_EQ(contar("comerciositens"), 0); // its commit is still waiting
        EXPECT_TRUE(gravadas.isEmpty());
        trava.soltar();
        ASSERT_TRUE(esperarAte([&] { return !gravadas.isEmpty(); }));
    }
    const QString primeira = tela->GridItens->modelo()->valor(0, "id").toString();
    EXPECT_EQ(gravadas, QStringList{primeira});
    EXPECT_EQ(contar("comerciositens", "\"status\" = 1"), 1);

    incluir("7892");
    EXPECT_EQ(tela->edTotal->text(), floatParaMoeda(10));
    msgs->esperar(Tipo::Erro, "o item ITEM 2 não foi gravado");
    tela->aguardarGravacoes();
    msgs->verificarConsumidas();
    ASSERT_EQ(falhas.size(), 1);
    EXPECT_EQ(tela->GridItens->modelo()->linhas(), 2);
    EXPECT_EQ(tela->GridItens->modelo()->valor(1, "descricao").toString(), TformPDVTela::marcaNaoGravada() + "ITEM 2");
    EXPECT_EQ(tela->edTotal->text(), floatParaMoeda(5));
    EXPECT_DOUBLE_EQ(doc(tela->comercioid)["total"].toDouble(), 5);
    EXPECT_EQ(confirmadasNoDialogo, GetParam() == CaminhoLeitura::SemDialogo ? 0 : 2);

    // The payment page reads the sale back: only what was stored.
    tela->tratarTecla(Qt::Key_F5);
    EXPECT_EQ(tela->caixaStatus, kCaixaFechando);
    EXPECT_EQ(tela->GridItens->modelo()->linhas(), 1);
    EXPECT_EQ(tela->edTotal->text(), floatParaMoeda(5));
}

// Through the line dialog a scan may bring a set (here the item with its mandatory crust): a
// set the database refuses is marked whole on the grid and leaves the total, as one line does.
TEST_F(PDVJanela, ConjuntoDoDialogoRecusadoFicaMarcadoInteiro)
{
    criarTabelasTeste(banco(), {"complementos"});
    executar("INSERT INTO \"categorias\" (\"id\", \"nome\", \"tipo\", \"status\", \"minimo\", \"maximo\", \"ordem\") "
             "VALUES ('BOR', 'BORDAS', 'complementos', 1, 1, 1, 1)");
    produto("b", "E1", 1, 1, "BOR", 0, 1);
    executar("UPDATE \"itensprecos\" SET \"venda\" = 3 WHERE \"id\" = 'pb'");
    executar("INSERT INTO \"complementos\" (\"id\", \"categoriaid\", \"precoid\", \"produtoprecoid\", \"preconovo\", "
             "\"quantidade\", \"status\") VALUES ('k1', 'BOR', 'pb', NULL, 0, 1, 1)");
    executar("INSERT INTO \"complementos\" (\"id\", \"categoriaid\", \"precoid\", \"produtoprecoid\", \"preconovo\", "
             "\"quantidade\", \"status\") VALUES ('k2', 'BOR', NULL, 'p1', 0, 1, 1)");
    executar("CREATE EXCEPTION borda_recusada 'borda recusada'");
    executar("CREATE TRIGGER recusar_borda FOR \"comerciositens\" BEFORE INSERT AS BEGIN "
             "IF (NEW.\"precoid\" = 'pb') THEN EXCEPTION borda_recusada; END");
    registrarDialogoLinha();
    tela->CheckformComerciosFormularioAutoClose->setChecked(true);
    quandoAbrirModal<TformComerciosPrecoComplementos>([](TformComerciosPrecoComplementos* c) {
        ASSERT_FALSE(c->paineis().isEmpty());
        ASSERT_FALSE(c->paineis()[0].controles.isEmpty());
        qobject_cast<QAbstractButton*>(c->paineis()[0].controles[0])->setChecked(true);
        c->btnSalvarClick();
    });
    msgs->esperar(Tipo::Erro, "o item ITEM 1 não foi gravado");
    ler("7891");
    ASSERT_EQ(tela->GridItens->modelo()->linhas(), 2);
    tela->aguardarGravacoes();
    msgs->verificarConsumidas();
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(tela->GridItens->modelo()->valor(i, "descricao").toString().startsWith(TformPDVTela::marcaNaoGravada()))
            << i;
    EXPECT_EQ(tela->edTotal->text(), floatParaMoeda(0));
    EXPECT_EQ(contar("comerciositens"), 0);
}

// A counter killed (SIGKILL) while it scans, right after a line showed: every line it
// reported stored is in the sale, with the sale's header.
TEST_P(PDVLeituraInterrompida, LinhasInformadasGravadasResistemAoKill)
{
    tela->reject();
    const ParametrosBanco parametros = formBanco().parametros();
    formBanco().desconectar();
    QStringList argumentos{pasta(), parametros.arquivo, "E1", "M1", "C1", "7891", "7892"};
    if (GetParam() == CaminhoLeitura::PeloDialogo) argumentos << "dialogo";
    QProcess p;
    p.start(caminhoBinario("qv_pdv_leituras"), argumentos);
    ASSERT_TRUE(p.waitForStarted(60000));
    QStringList gravadas;
    int lidasDepois = 0;
    // Killed on a line shown after at least five were reported stored.
    while (p.state() == QProcess::Running && lidasDepois == 0) {
        if (!p.canReadLine()) p.waitForReadyRead(1000);
        while (p.canReadLine()) {
            const QStringList l = QString::fromLatin1(p.readLine()).trimmed().split(' ');
            if (l.size() != 2) continue;
            if (l[0] == "gravada") gravadas << l[1];
            else if (l[0] == "lida" && gravadas.size() >= 5) {
                ++lidasDepois;
                break;
            }
        }
    }
    p.kill(); // SIGKILL
    p.waitForFinished(60000);
    ASSERT_GT(lidasDepois, 0) << p.readAllStandardError().toStdString() << " código " << p.exitCode();
    formBanco().configurar(parametros);
    QString erro;
    ASSERT_TRUE(formBanco().conectar(&erro)) << erro.toStdString();
    for (const QString& id : gravadas)
        EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"status\" = 1 AND \"id\" = ?", {id}).toInt(), 1)
            << id.toStdString();
    EXPECT_EQ(valor("SELECT COUNT(DISTINCT l.\"comercioid\") FROM \"comerciositens\" l JOIN \"comercios\" c "
                    "ON c.\"id\" = l.\"comercioid\" WHERE c.\"status\" = 0").toInt(), 1);
}

// A counter killed while a line's write stands between the line and the sale's totals (held
// there by another station's lock the header's trigger waits on): the open-sales card, which
// shows the header's total, still shows what the stored lines add up to, and the line that was
// never reported stored is not in the sale.
TEST_F(PDVJanela, MortoEntreLinhaETotaisCartaoMostraOTotalDasLinhas)
{
    criarTabelasTeste(banco(), {"comandas"});
    executar("UPDATE \"itensprecos\" SET \"venda\" = 3.3 WHERE \"id\" = 'p2'");
    executar("CREATE TABLE \"trava\" (\"n\" INTEGER)");
    executar("INSERT INTO \"trava\" VALUES (0)");
    executar("CREATE TABLE \"marcas\" (\"n\" INTEGER)");
    executar("CREATE TRIGGER totais_esperam FOR \"comercios\" BEFORE UPDATE AS BEGIN "
             "IF (NEW.\"total\" IS DISTINCT FROM OLD.\"total\") THEN BEGIN "
             "IN AUTONOMOUS TRANSACTION DO INSERT INTO \"marcas\" VALUES (1); "
             "UPDATE \"trava\" SET \"n\" = \"n\" + 1; END END");
    tela->reject();
    const ParametrosBanco parametros = formBanco().parametros();
    formBanco().desconectar();
    QProcess p;
    p.start(caminhoBinario("qv_pdv_leituras"), {pasta(), parametros.arquivo, "E1", "M1", "C1", "7891", "7892", "totais"});
    ASSERT_TRUE(p.waitForStarted(60000));
    bool nosTotais = false;
    while (!nosTotais && p.state() == QProcess::Running) {
        if (!p.canReadLine()) p.waitForReadyRead(1000);
        while (p.canReadLine()) nosTotais = nosTotais || QString::fromLatin1(p.readLine()).trimmed() == "nos-totais";
    }
    p.kill(); // SIGKILL
    p.waitForFinished(60000);
    ASSERT_TRUE(nosTotais) << p.readAllStandardError().toStdString() << " código " << p.exitCode();
    formBanco().configurar(parametros);
    QString erro;
    ASSERT_TRUE(formBanco().conectar(&erro)) << erro.toStdString();

    const QString venda = valor("SELECT \"id\" FROM \"comercios\" WHERE \"status\" = 0").toString();
    ASSERT_FALSE(venda.isEmpty());
    const double dasLinhas =
        valor("SELECT SUM(\"vendatotal\") FROM \"comerciositens\" WHERE \"status\" = 1").toDouble();
    EXPECT_EQ(contar("comerciositens", "\"status\" = 1"), 2);
    EXPECT_DOUBLE_EQ(dasLinhas, 8.3);
    const ConsultaSQL cartoes = consultaComandasAbertas("E1", OrdemComandas::Abertura);
    QSqlQuery q(banco());
    ASSERT_TRUE(q.prepare(cartoes.texto));
    for (const QVariant& v : cartoes.valores) q.addBindValue(v);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value("id").toString(), venda);
    EXPECT_EQ(textoMoedaRegional(q.value("total")), textoMoedaRegional(dasLinhas));
}

// The screen has no property box: a station without a property picks it when the screen opens
// (its only property at once), and a sale opened before it had one takes the station's at the
// NFC-e finish, without asking where its items are.
TEST_F(PDVJanela, ImovelDaEstacaoSemPerguntarNoFinal)
{
    tela->reject();
    gravarSessao(&TSessaoGlobal::imovelId, QString());
    ativarJanela(tela);
    EXPECT_EQ(lerSessao(&TSessaoGlobal::imovelId), "M1");

    ganchosVendas().emitirNotaFiscal = [&](QWidget*, const QString& id, int) {
        executar("UPDATE \"comercios\" SET \"chavenfe\" = 'CHAVE' WHERE \"id\" = ?", {id});
        return true;
    };
    ler("7891");
    const QString venda = tela->comercioid;
    tela->aguardarGravacoes(); // the sale's header and line written first
    executar("UPDATE \"comercios\" SET \"imovelid\" = NULL WHERE \"id\" = ?", {venda});
    tela->tratarTecla(Qt::Key_F5);
    pagar(Qt::Key_F1, QString());
    tela->tratarTecla(Qt::Key_F5);
    EXPECT_FALSE(msgs->houve("informar o imóvel"));
    EXPECT_EQ(doc(venda)["status"].toInt(), 1);
    EXPECT_EQ(doc(venda)["imovelid"].toString(), "M1");
    ganchosVendas().emitirNotaFiscal.limpar();
}

// "3*" or a lone "*" at the counter is a quantity with nothing scanned: no line, even with a
// price stored with an empty barcode and the automatic inclusion on.
TEST_F(PDVJanela, QuantidadeSemCodigoNaoVendeNada)
{
    executar("UPDATE \"itensprecos\" SET \"barras\" = '' WHERE \"id\" = 'p2'");
    tela->CheckformComerciosFormularioAutoClose->setChecked(true);
    for (const char* vazio : {"3*", "*"}) {
        SCOPED_TRACE(vazio);
        ler(vazio);
        EXPECT_EQ(tela->GridItens->modelo()->linhas(), 0);
        EXPECT_EQ(contar("comerciositens"), 0);
    }
    ler("7891");
    EXPECT_EQ(tela->GridItens->modelo()->linhas(), 1);
}
