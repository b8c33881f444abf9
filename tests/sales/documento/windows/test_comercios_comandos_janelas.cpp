#include "core/data/funcaoConfiguracoes.h"
#include "core/ganchos.h"
#include "sales/ganchosVendas.h"
#include "core/records/modeloConsulta.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/windows/base/uGradeConsulta.h"
#include "sales/comercioDeTeste.h"
#include "sales/documento/funcaoComercioTaxaServico.h"
#include "sales/windows/abridoresVendas.h"
#include "sales/windows/janelasVendas.h"
#include "sales/documento/windows/uComerciosBotoes.h"
#include "sales/impressao/windows/uComerciosCupom.h"
#include "sales/documento/windows/uComerciosFormulario.h"
#include "sales/documento/pagamento/windows/uComerciosLancamento.h"
#include "sales/documento/pagamento/windows/uPagamentosVenda.h"
#include "sales/documento/windows/uComerciosMesclar.h"
#include "sales/documento/windows/uComerciosTaxaServico.h"
#include "registers/imoveis/funcaoComodos.h"
#include "support/janelasTeste.h"
#include "support/peers/peerImpressora.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTabWidget>
#include <QTimer>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

// A sale of 80,00 on an open register in the kept sale window, the sale windows' hooks filled.
class ComandosJanelas : public ComercioFixture
{
protected:
    void SetUp() override
    {
        ComercioFixture::SetUp();
        criarTabelasTeste(banco(), {"caixas", "pessoasvinculos", "configuracoes", "empresas"});
        executar("INSERT INTO \"imoveis\" (\"id\", \"empresaid\", \"nome\", \"status\") VALUES ('M1', 'E1', 'LOJA', 1)");
        executar("INSERT INTO \"caixas\" (\"id\", \"empresaid\", \"tipo\", \"nome\", \"status\") VALUES ('C1', 'E1', '1', "
                 "'CAIXA 1', 0)");
        SessaoGlobal.caixaId = "C1";
        produto("1");
        documento("v1", kTipoComercioVenda);
        linhaDoc("l1", "v1", "p1", 1, 80);
        registrarJanelasVendas();
        janela = janelaComercios();
    }
    void TearDown() override
    {
        if (janela && janela->isVisible()) janela->reject();
        limparGanchos();
        ComercioFixture::TearDown();
    }
    void abrir(const QString& id = "v1")
    {
        janela->id = id;
        janela->tipo = kTipoComercioVenda;
        ativarJanela(janela);
    }
    // What acao opened: the payment dialog with its form, another modal window by class, or
    // nothing. The window it opened is closed at once.
    QString modalAberto(const std::function<void()>& acao)
    {
        QString visto;
        QTimer t;
        t.setInterval(10);
        QObject::connect(&t, &QTimer::timeout, [&] {
            auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!w) return;
            if (!visto.isEmpty()) {
                // Closed while still showing, before its loop ran: close it again.
                w->reject();
                return;
            }
            // The receipt may ask for a printer first (none on this machine): the receipt counts.
            QWidget* dono = QString::fromLatin1(w->metaObject()->className()).startsWith("QPrint") && w->parentWidget()
                                ? w->parentWidget()->window()
                                : w;
            if (auto* l = qobject_cast<TformComerciosLancamento*>(dono)) visto = "pagamento " + l->formadepagamento;
            else visto = QString::fromLatin1(dono->metaObject()->className());
            w->reject();
        });
        t.start();
        acao();
        t.stop();
        return visto;
    }
    TformComerciosFormulario* janela = nullptr;
};
}

// The window's keys by tab: what each one opens or where it moves, as one table.
TEST_F(ComandosJanelas, MapaDeTeclas)
{
    QStringList parcelas;
    ganchosVendas().gerarParcelas = [&](QWidget*, const QVariantMap& c) { parcelas << c.value("edValorTotal").toString(); };
    abrir();
    struct Caso
    {
        int tecla;
        int aba;
        QString abre;       // the modal window the key opened ("" none)
        int abaDepois;
        QString foco;       // the focused control afterwards ("" not checked)
    };
    const Caso casos[] = {
        {Qt::Key_F1, 1, "pagamento DINHEIRO", 1, ""},
        {Qt::Key_F1, 0, "", 0, ""},
        {Qt::Key_F2, 1, "pagamento PIX", 1, ""},
        {Qt::Key_F3, 1, "pagamento CARTÃO DE CRÉDITO", 1, ""},
        {Qt::Key_F3, 0, "", 0, "edBarras"},
        {Qt::Key_F4, 0, "", 1, ""},
        {Qt::Key_F4, 1, "pagamento CARTÃO DE DÉBITO", 1, ""},
        {Qt::Key_F6, 0, "TformComerciosCupom", 0, ""},
        {Qt::Key_F8, 1, "pagamento A PRAZO", 1, ""},
        {Qt::Key_F9, 0, "TformPessoasPesquisa", 0, ""},
        {Qt::Key_F10, 1, "", 1, "edIdentificacao"},
        {Qt::Key_F11, 1, "", 0, "edBarras"},
        {Qt::Key_F12, 0, "", 2, ""},
        {Qt::Key_Home, 2, "", 0, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QKeySequence(c.tecla).toString().toStdString() + " na aba " + std::to_string(c.aba));
        janela->abas->setCurrentIndex(c.aba);
        QApplication::setActiveWindow(janela);
        EXPECT_EQ(modalAberto([&] { teclaJanela(janela, c.tecla); }), c.abre);
        EXPECT_EQ(janela->abas->currentIndex(), c.abaDepois);
        if (!c.foco.isEmpty()) {
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_EQ(QApplication::focusWidget()->objectName(), c.foco);
        }
        ASSERT_TRUE(janela->isVisible());
    }
    EXPECT_EQ(parcelas, QStringList({"80"}));
    msgs->verificarConsumidas();
}

// Main buttons from a given botoes.ini: a configured button takes the action's caption, hint,
// width, enabled state and handler; an unknown name keeps the designed button; an action
// without a handler gives no button; F5 and F6 keep acting on the first two.
TEST_F(ComandosJanelas, BotoesPrincipaisDoBotoesIni)
{
    abrir();
    EXPECT_EQ(janela->btn01->text(), "Cupom Não Fiscal [F6]");
    EXPECT_EQ(janela->btn01->width(), 220);
    EXPECT_EQ(janela->btn02->text(), "Finalizar e Imprimir [F5]");
    EXPECT_EQ(janela->btn02->width(), 250);
    EXPECT_TRUE(janela->btn03->isHidden());
    EXPECT_TRUE(janela->btn04->isHidden());
    janela->reject();

    ASSERT_TRUE(gravarINIValores("Comercio0Botoes",
                                 {{"B1", "MenuImprimirNFCE"}, {"B2", "NaoExiste"}, {"B3", "btnFinalizar"},
                                  {"B4", "MenuRelatorioA4"}},
                                 "botoes.ini"));
    QStringList emissoes;
    ganchosVendas().emitirNotaFiscal = [](QWidget*, const QString&, int) { return false; };
    // The fiscal checks refuse: the sale stays open for the buttons below.
    ganchosVendas().prepararNotaFiscal = [&](QWidget*, const QString& c, int modelo) {
        emissoes << c + " " + QString::number(modelo);
        return false;
    };
    abrir();
    EXPECT_EQ(janela->btn01->text(), "NFC-e [F6]");
    EXPECT_EQ(janela->btn01->width(), 150);
    EXPECT_EQ(janela->btn01->toolTip(), "Impressão de NFC-e...");
    EXPECT_TRUE(janela->btn01->isEnabled());
    EXPECT_EQ(janela->btn02->text(), "Finalizar e Imprimir [F5]");
    EXPECT_FALSE(janela->btn03->isHidden());
    EXPECT_EQ(janela->btn03->text(), "Finalizar");
    EXPECT_EQ(janela->btn03->width(), 157);
    EXPECT_TRUE(janela->btn04->isHidden());

    // F6 runs the NFC-e command of the first button: first the payments.
    msgs->esperar(Tipo::Avisar, "Você ainda não fez todos os lançamentos financeiros.");
    teclaJanela(janela, Qt::Key_F6);
    msgs->verificarConsumidas();
    EXPECT_EQ(janela->abas->currentIndex(), 1);
    lancamento("pg", "v1", kOperacaoCredito, 80);
    teclaJanela(janela, Qt::Key_F6);
    EXPECT_EQ(emissoes, QStringList({"v1 65"}));
    // F5 acts on the second button, not on the third: finalise and print.
    EXPECT_EQ(modalAberto([&] { teclaJanela(janela, Qt::Key_F5); }), "TformComerciosCupom");
    EXPECT_EQ(doc("v1")["status"].toInt(), kStatusComercioFinalizado);
    EXPECT_FALSE(janela->isVisible());
    msgs->tolerarTudo();

    // Without the fiscal documents the invoice's button is there but disabled.
    executar("UPDATE \"comercios\" SET \"status\" = 0");
    ganchosVendas().emitirNotaFiscal.limpar();
    abrir();
    EXPECT_FALSE(janela->btn01->isEnabled());
}

// The sale is finished first (stock moved), then the invoice is issued; fiscal checks that
// refuse leave it open. A refused or failed emission leaves it finished with its invoice
// pending: the window says so and offers "Emitir Novamente", which issues it without
// finishing again.
TEST_F(ComandosJanelas, NotaFiscalDepoisDaVendaFinalizada)
{
    lancamento("pg", "v1", kOperacaoCredito, 80);
    bool aprovar = false, emitir = false;
    QStringList status;
    ganchosVendas().prepararNotaFiscal = [&](QWidget*, const QString&, int) { return aprovar; };
    ganchosVendas().emitirNotaFiscal = [&](QWidget*, const QString& c, int) {
        status << QString::number(doc(c)["status"].toInt());
        return emitir;
    };
    ganchosVendas().notaFiscalPendente = [&](const QString&) { return status.isEmpty() || emitir ? 0 : 65; };
    const auto movimentos = [&] {
        return valor("SELECT COUNT(*) FROM \"estoques\" WHERE \"id\" = 'l1' AND \"status\" = 1").toInt();
    };
    abrir();
    janela->MenuImprimirNFCEClick();
    EXPECT_TRUE(status.isEmpty());
    EXPECT_EQ(doc("v1")["status"].toInt(), kStatusComercioAberto);
    EXPECT_EQ(movimentos(), 0);

    aprovar = true;
    msgs->esperar(Tipo::Avisar, "A venda está finalizada, mas a nota fiscal não foi autorizada.");
    janela->MenuImprimirNFCEClick();
    EXPECT_EQ(status, QStringList({"1"}));
    EXPECT_EQ(doc("v1")["status"].toInt(), kStatusComercioFinalizado);
    EXPECT_EQ(movimentos(), 1);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_TRUE(janela->MenuEmitirNovamente->isVisible());

    emitir = true;
    janela->MenuEmitirNovamenteClick();
    EXPECT_EQ(status, QStringList({"1", "1"}));
    EXPECT_EQ(movimentos(), 1);
    EXPECT_FALSE(janela->isVisible());
    ganchosVendas().prepararNotaFiscal.limpar();
    ganchosVendas().notaFiscalPendente.limpar();
}

// "Finalizar e Imprimir NFC-e..." on a sale finished without an invoice: one pick reopens it
// (asked first), finishes it again and issues the NFC-e. "Não" to the reopening does nothing.
TEST_F(ComandosJanelas, FinalizarEImprimirNFCeNumaVendaFinalizadaEmitidaDeUmaVez)
{
    lancamento("pg", "v1", kOperacaoCredito, 80);
    QStringList emitidas;
    ganchosVendas().prepararNotaFiscal = [&](QWidget*, const QString&, int) { return true; };
    ganchosVendas().emitirNotaFiscal = [&](QWidget*, const QString& c, int modelo) {
        emitidas << c + " " + QString::number(modelo) + " " + QString::number(doc(c)["status"].toInt());
        return true;
    };
    executar("UPDATE \"comercios\" SET \"status\" = ?, \"fechamento\" = CURRENT_TIMESTAMP WHERE \"id\" = 'v1'",
             {kStatusComercioFinalizado});
    abrir();

    msgs->esperar(Tipo::Confirmar, "reabrir", false);
    janela->FinalizareImprimirNFCe->trigger();
    msgs->verificarConsumidas();
    EXPECT_TRUE(emitidas.isEmpty());
    EXPECT_EQ(doc("v1")["status"].toInt(), kStatusComercioFinalizado);

    msgs->esperar(Tipo::Confirmar, "reabrir", true).esperar(Tipo::Informar, "Pedido reaberto com sucesso!");
    janela->FinalizareImprimirNFCe->trigger();
    msgs->verificarConsumidas();
    EXPECT_EQ(emitidas, QStringList({"v1 65 1"}));
    EXPECT_EQ(doc("v1")["status"].toInt(), kStatusComercioFinalizado);
    ganchosVendas().prepararNotaFiscal.limpar();
}

// An NF-e that charges ST (5,60 on the 80,00) once the checks chose its operation: the sale
// paid for its own total is refused before anything is finished or issued, the entries tab
// shows the invoice's total and what is left of it; paid for that total it is finished and
// issued.
TEST_F(ComandosJanelas, NFeComSTRecusadaPeloTotalDaVendaMostraOTotalDaNota)
{
    pessoa("cliente");
    executar("UPDATE \"comercios\" SET \"pessoaid\" = 'cliente' WHERE \"id\" = 'v1'");
    lancamento("pg", "v1", kOperacaoCredito, 80);
    bool comOperacao = false;
    QStringList emitidas;
    ganchosVendas().prepararNotaFiscal = [&](QWidget*, const QString&, int) { return comOperacao = true; };
    ganchosVendas().totalNotaFiscal = [&](const QString&, int) { return comOperacao ? 85.6 : 0.0; };
    ganchosVendas().emitirNotaFiscal = [&](QWidget*, const QString& c, int modelo) {
        emitidas << c + " " + QString::number(modelo);
        return true;
    };
    abrir();
    EXPECT_TRUE(janela->lbTotalNFe->isHidden());
    msgs->esperar(Tipo::Avisar, "O total da nota fiscal é " + floatParaMoeda(85.6));
    janela->MenuImprimirNFEClick();
    msgs->verificarConsumidas();
    EXPECT_TRUE(emitidas.isEmpty());
    EXPECT_EQ(doc("v1")["status"].toInt(), kStatusComercioAberto);
    EXPECT_EQ(janela->abas->currentIndex(), 1);
    EXPECT_FALSE(janela->lbTotalNFe->isHidden());
    EXPECT_EQ(janela->edTotalRestante->text(), floatParaMoeda(5.6));

    lancamento("pg2", "v1", kOperacaoCredito, 5.6);
    janela->MenuImprimirNFEClick();
    EXPECT_EQ(emitidas, QStringList({"v1 55"}));
    EXPECT_EQ(doc("v1")["status"].toInt(), kStatusComercioFinalizado);
    ganchosVendas().prepararNotaFiscal.limpar();
    ganchosVendas().totalNotaFiscal.limpar();
}

// The editor of the main buttons: its lists for a sale, the stored B3 preselected; button 1 is
// required; once saved the window shows the new buttons at once, still open (nothing
// restarts).
TEST_F(ComandosJanelas, EditorDosBotoesAplicaSemReiniciar)
{
    ASSERT_TRUE(gravarINIValores("Comercio0Botoes", {{"B3", "MenuRelatorioA4"}}, "botoes.ini"));
    abrir();
    bool viu = false;
    quandoAbrirModal<TformComerciosBotoes>([&](TformComerciosBotoes* e) {
        viu = true;
        ASSERT_EQ(e->listas.size(), 4);
        EXPECT_EQ(e->listas[0]->count(), 12);
        EXPECT_EQ(e->listas[0]->currentText(), "Imprimir Cupom Não Fiscal");
        EXPECT_EQ(e->listas[1]->currentText(), "Finalizar e Imprimir Cupom Não Fiscal");
        EXPECT_EQ(e->listas[2]->currentText(), "Imprimir Relatório A4");
        e->listas[0]->setCurrentIndex(0);
        msgs->esperar(Tipo::Avisar, "Informe o conteúdo do Botão 01");
        EXPECT_FALSE(e->btnSalvarClick());
        e->listas[0]->setCurrentIndex(e->listas[0]->findText("Imprimir Fechamento de Conta"));
        e->listas[3]->setCurrentIndex(e->listas[3]->findText("Imprimir Produção Todos Itens"));
        EXPECT_TRUE(e->btnSalvarClick());
    });
    janela->ConfigurarBotesPrincipais1Click();
    EXPECT_TRUE(viu);
    msgs->verificarConsumidas();
    EXPECT_EQ(lerINIString("Comercio0Botoes", "B1", "botoes.ini", ""), "MenuFechamentoConta");
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(janela->btn01->text(), "Fechamento de Conta [F6]");
    EXPECT_EQ(janela->btn01->width(), 239);
    EXPECT_TRUE(janela->btn03->isHidden());
    EXPECT_EQ(janela->btn04->text(), "Produção Todos");

    // For a purchase the invoice actions are not offered.
    TformComerciosBotoes compra(janela);
    compra.comerciotipo = "1";
    compra.carregar();
    EXPECT_EQ(compra.listas[0]->count(), 10);
}

// The fee window: a stored "porcentagemcomandas" selects "Porcentagem" with the order-tab
// option; deactivating the cover charge and saving stores "0"; the session and the open sale's
// automatic fee follow at once.
TEST_F(ComandosJanelas, TaxaDeServico)
{
    ASSERT_TRUE(gravarConfiguracao(kChaveTaxaServicoTipo, "porcentagemcomandas", "*"));
    ASSERT_TRUE(gravarConfiguracao(kChaveTaxaServicoValor, "10", "*"));
    ASSERT_TRUE(gravarConfiguracao(kChaveTaxaServicoCouvert, "5", "*"));
    SessaoGlobal.taxaServicoCouvert = 5;
    abrir();
    EXPECT_FALSE(janela->edServico->isReadOnly());
    msgs->esperar(Tipo::Informar, "taxa de serviço atualizada com sucesso!");
    quandoAbrirModal<TformComerciosTaxaServico>([&](TformComerciosTaxaServico* t) {
        EXPECT_EQ(t->GrupoTipo->checkedId(), TformComerciosTaxaServico::TipoPorcentagem);
        EXPECT_TRUE(t->checkComandas->isChecked());
        EXPECT_EQ(t->edValor->text(), "10");
        EXPECT_FALSE(t->edCouvert->isHidden());
        EXPECT_EQ(t->MenuCouvert->text(), "Desativar Couvert");
        t->MenuCouvertClick();
        EXPECT_TRUE(t->edCouvert->isHidden());
        EXPECT_EQ(t->edCouvert->text(), "0");
        t->GrupoTipo->button(TformComerciosTaxaServico::TipoFixo)->setChecked(true);
        t->checkComandas->setChecked(false);
        t->edValor->setText("4,5");
        EXPECT_TRUE(t->btnSalvarClick());
    });
    janela->axadeServioconfiguraretc1Click();
    msgs->verificarConsumidas();
    EXPECT_EQ(lerConfiguracao(kChaveTaxaServicoTipo, "E1", ""), "fixo");
    EXPECT_EQ(lerConfiguracao(kChaveTaxaServicoCouvert, "E1", ""), "0");
    EXPECT_EQ(SessaoGlobal.taxaServicoTipo, "fixo");
    EXPECT_DOUBLE_EQ(SessaoGlobal.taxaServicoValor, 4.5);
    EXPECT_DOUBLE_EQ(SessaoGlobal.taxaServicoCouvert, 0);
    EXPECT_TRUE(janela->edServico->isReadOnly());
    EXPECT_DOUBLE_EQ(janela->total, 84.5);
}

// On each screen of the sale window a key names one caption, the one of what it runs: on the
// payment tab F4 pays by debit card and F5 runs the second main button ("Finalizar e
// Imprimir"), so neither the tab nor the meal voucher claims them there. A single click on the
// automatic fee box takes the fee typed next, not the barcode box.
TEST_F(ComandosJanelas, UmaTeclaUmaLegendaETaxaComUmClique)
{
    SessaoGlobal.taxaServicoTipo = "porcentagem";
    SessaoGlobal.taxaServicoValor = 10;
    abrir();
    const auto legendasPorTecla = [&] {
        QMap<QString, QStringList> donos;
        static const QRegularExpression tecla(QStringLiteral("\\[(F\\d+)\\]"));
        QStringList legendas;
        for (QPushButton* b : janela->findChildren<QPushButton*>())
            if (b->isVisible()) legendas << b->text();
        for (int i = 0; i < janela->abas->count(); ++i)
            if (janela->abas->isTabVisible(i)) legendas << janela->abas->tabText(i);
        for (const QString& l : legendas)
            if (const QRegularExpressionMatch m = tecla.match(l); m.hasMatch()) donos[m.captured(1)] << l;
        return donos;
    };
    for (const int aba : {1, 0}) {
        janela->abas->setCurrentIndex(aba);
        QCoreApplication::processEvents();
        const QMap<QString, QStringList> donos = legendasPorTecla();
        for (auto i = donos.cbegin(); i != donos.cend(); ++i)
            EXPECT_EQ(i.value().size(), 1) << "aba " << aba << ": " << i.value().join(", ").toStdString();
    }
    janela->abas->setCurrentIndex(1);
    EXPECT_EQ(janela->abas->tabText(1), "Financeiro");
    EXPECT_TRUE(legendasPorTecla().value("F4").contains(janela->pagamentos->btnCartaoDebito->text()));
    janela->abas->setCurrentIndex(0);
    EXPECT_EQ(janela->abas->tabText(1), "Financeiro [F4]");

    ASSERT_TRUE(janela->edServico->isReadOnly());
    ASSERT_TRUE(janela->edBarras->hasFocus());
    QTest::mouseClick(janela->edServico, Qt::LeftButton);
    EXPECT_TRUE(janela->edServico->hasFocus());
    EXPECT_FALSE(janela->edServico->isReadOnly());
    QTest::keyClicks(QApplication::focusWidget(), "7");
    EXPECT_EQ(janela->edServico->text(), "7");
    EXPECT_TRUE(janela->edBarras->text().isEmpty());
}

// The key filter of the fee boxes.
TEST(TaxaServicoTeclas, Filtro)
{
    struct Caso
    {
        QString texto;
        int tecla;
        QString digitado;
        bool aceita;
    };
    const Caso casos[] = {{"", Qt::Key_5, "5", true},          {"5", Qt::Key_Comma, ",", true},
                          {"5,", Qt::Key_Comma, ",", false},    {"5,2", Qt::Key_2, "2", true},
                          {"5,255", Qt::Key_1, "1", false},     {"5,255", Qt::Key_Backspace, "\b", true},
                          {"5", Qt::Key_Period, ".", false},    {"5", Qt::Key_A, "a", false},
                          {"5", Qt::Key_Tab, "\t", true},       {"12", Qt::Key_Left, "", true}};
    for (const Caso& c : casos)
        EXPECT_EQ(teclaAceitaTaxaServico(c.texto, c.tecla, c.digitado), c.aceita)
            << c.texto.toStdString() << " + " << c.digitado.toStdString();
}

// "Mesclar (Juntar)..." with two other open sales chosen: one message per sale, both
// cancelled, their lines and entries in this sale, and the sale window closes.
TEST_F(ComandosJanelas, MesclarPelaJanela)
{
    documento("v2", kTipoComercioVenda);
    documento("v3", kTipoComercioVenda);
    documento("q1", kTipoComercioOrcamento);
    linhaDoc("l2", "v2", "p1", 1, 10);
    linhaDoc("l3", "v3", "p1", 1, 20);
    lancamento("e3", "v3", kOperacaoCredito, 20);
    abrir();
    msgs->esperar(Tipo::Informar, "O pedido #V2 foi cancelado e os itens e lancamentos foram movidos para o pedido #V1");
    msgs->esperar(Tipo::Informar, "O pedido #V3 foi cancelado");
    quandoAbrirModal<TformComerciosMesclar>([&](TformComerciosMesclar* m) {
        EXPECT_EQ(m->edCodigo->text(), "V1");
        ModeloConsulta* lista = m->GridDestino->modelo();
        ASSERT_EQ(lista->linhas(), 2); // the quote is not offered
        msgs->esperar(Tipo::Informar, "Você precisa selecionar pelo menos 1 item da lista.");
        m->btnConfirmarClick();
        for (int i = 0; i < lista->linhas(); ++i)
            m->GridDestino->selectionModel()->select(lista->index(i, 0),
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
        m->btnConfirmarClick();
        EXPECT_EQ(m->mesclagemConcluida, 1);
    });
    janela->MenuMesclarJuntarClick();
    msgs->verificarConsumidas();
    EXPECT_FALSE(janela->isVisible());
    EXPECT_EQ(doc("v2")["status"].toInt(), kStatusComercioCancelado);
    EXPECT_EQ(doc("v3")["status"].toInt(), kStatusComercioCancelado);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"comercioid\" = 'v1'").toInt(), 3);
    EXPECT_EQ(valor("SELECT \"comercioid\" FROM \"lancamentos\" WHERE \"id\" = 'e3'").toString(), "v1");
}

// Vouchers of the requested lines: with every line delivered nothing is printed.
TEST_F(ComandosJanelas, ValesSemPendentes)
{
    executar("UPDATE \"comerciositens\" SET \"entrega\" = 'ENTREGUE'");
    abrir();
    msgs->esperar(Tipo::Informar, "Nenhum item pendente de entrega para esta venda.");
    EXPECT_EQ(modalAberto([&] { teclaJanela(janela, (Qt::ALT | Qt::Key_V).toCombined()); }), "");
    msgs->verificarConsumidas();
}

// "Enviar Pedido" counts only what a ticket took: a sale whose lines go to no production place
// is told so, with the printing switch on or off, and nothing turns into "Pedido Enviado".
// Once a ticket went out, the kept window opened on another sale shows "Enviar Pedido" again.
TEST_F(ComandosJanelas, EnviarPedidoSoComLocalDeProducao)
{
    criarTabelasTeste(banco(), {"locais"});
    abrir();
    for (bool automatico : {false, true}) {
        SCOPED_TRACE(automatico);
        janela->formComercioCupomImpressaoAutomatica->setChecked(automatico);
        msgs->esperar(Tipo::Avisar, "Nenhum item desta venda tem local de produção");
        janela->btnProducaoNovosClick();
        msgs->verificarConsumidas();
        EXPECT_EQ(janela->btnProducaoNovos->text(), "Enviar Pedido [F7]");
        EXPECT_EQ(valor("SELECT COALESCE(\"impresso\", 0) FROM \"comerciositens\" WHERE \"id\" = 'l1'").toInt(), 0);
    }
    janela->formComercioCupomImpressaoAutomatica->setChecked(false);
    janela->reject();

    if (filasImpressaoTeste().isEmpty()) GTEST_SKIP() << "sem o servidor de impressão de scripts/test";
    executar("INSERT INTO \"locais\" (\"id\", \"empresaid\", \"nome\", \"tipo\", \"entrega\", \"status\") "
             "VALUES ('loc1', 'E1', 'COZINHA', 1, 1, 1)");
    executar("UPDATE \"itens\" SET \"controlarentrega\" = 1, \"localid\" = 'loc1' WHERE \"id\" = 'i1'");
    executar("UPDATE \"comerciositens\" SET \"entrega\" = 'SOLICITADO' WHERE \"id\" = 'l1'");
    ASSERT_TRUE(gravarImpressoraLocal("loc1", 7, "termica-cozinha"));
    abrir();
    janela->formComercioCupomImpressaoAutomatica->setChecked(true);
    janela->btnProducaoNovosClick();
    EXPECT_EQ(janela->btnProducaoNovos->text(), "Pedido Enviado [F7]");
    EXPECT_EQ(valor("SELECT \"impresso\" FROM \"comerciositens\" WHERE \"id\" = 'l1'").toInt(), 1);
    janela->formComercioCupomImpressaoAutomatica->setChecked(false);
    janela->reject();

    documento("v2", kTipoComercioVenda);
    abrir("v2");
    EXPECT_EQ(janela->btnProducaoNovos->text(), "Enviar Pedido [F7]");
}
