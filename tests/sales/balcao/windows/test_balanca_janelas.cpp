#include "core/access/funcaoSenha.h"
#include "core/settings/funcaoConfigINI.h"
#include "sales/comercioDeTeste.h"
#include "sales/documento/entrada/funcaoBalancaEtiqueta.h"
#include "core/ganchos.h"
#include "sales/ganchosVendas.h"
#include "sales/balcao/windows/uBalancaConfig.h"
#include "sales/balcao/windows/uBalancaEtiqueta.h"
#include "sales/documento/windows/uComerciosPreco.h"
#include "sales/balcao/windows/uRoboPDV.h"
#include "support/janelasTeste.h"
#include "support/peers/peerBalanca.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTabBar>
#include <QTabWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;
using balancafalsa::Estado;

class BalancaJanelas : public ComercioFixture
{
protected:
    void SetUp() override
    {
        ComercioFixture::SetUp();
        criarTabelasTeste(banco(), {"comandas"});
        // The label rules are one object reached by reference from the whole program, so rules set
        // by an earlier test would otherwise still apply here.
        etiquetaBalanca() = EtiquetaBalanca{};
    }
    // Lets the event loop run until cond holds (at most prazoMs).
    static bool aguardar(const std::function<bool()>& cond, int prazoMs = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (!cond() && t.elapsed() < prazoMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The loop ends either because the condition held or because time ran out; asking once
        // more tells the two apart. The condition therefore runs many times and must have no side
        // effects.
        return cond();
    }
};
}

// The settings window on an empty section, then tried against the stand-in scale: each answer
// is told in the memo, and the boxes are stored with a port typed by hand.
TEST_F(BalancaJanelas, ConfiguracaoETesteDaBalanca)
{
    BalancaFalsa balanca;
    ASSERT_TRUE(balanca.valida());
    TformBalancaConfig j;
    // The id is also the name of the section in balancas.ini that the saved values are read back
    // from below.
    j.balancaid = "PDVBalanca2";
    ativarJanela(&j);
    EXPECT_EQ(j.windowTitle(), ".:: Configurações da Balança : PDVBalanca2 :.");
    EXPECT_EQ(j.cmbBalanca->currentIndex(), 0);
    EXPECT_EQ(j.cmbDataBits->currentText(), "8");
    EXPECT_EQ(j.cmbBaudRate->currentText(), "9600");
    EXPECT_EQ(j.cmbPortaSerial->currentText(), "COM1");
    EXPECT_FALSE(j.btnLerPeso->isEnabled());

    // The list position doubles as the model number: index 2 here comes back as modelo 2 after
    // saving.
    j.cmbBalanca->setCurrentIndex(2);
    j.cmbPortaSerial->setEditText(balanca.nome());
    // A log path that climbs out of the program folder is refused with a warning and activation
    // returns false; a plain file name is then accepted.
    j.edArqLog->setText("../fora.txt");
    msgs->esperar(Tipo::Avisar, "pasta do programa");
    EXPECT_FALSE(j.btnAtivarClick());
    j.edArqLog->setText("BalLog.txt");
    ASSERT_TRUE(j.btnAtivarClick()) << j.memoMensagem->toPlainText().toStdString();
    EXPECT_TRUE(j.btnLerPeso->isEnabled());
    EXPECT_FALSE(j.painelConfig->isEnabled());
    // A failed read comes back as a code in place of the weight: -1 unstable, -2 negative, -10
    // overload, 0 no answer. The label formats the code as if it were kilos, so an overload shows
    // as "-10,000".
    const struct
    {
        Estado estado;
        double kg;
        const char* memo;
        const char* peso;
    } casos[] = {
        {Estado::Peso, 1.25, "Leitura OK !", "1,250"},
        {Estado::Instavel, 0, "Peso Instavel !\nTente Nova Leitura", "-1,000"},
        {Estado::Negativo, 0, "Peso Negativo !", "-2,000"},
        {Estado::Sobrecarga, 0, "Sobrepeso !", "-10,000"},
        {Estado::Mudo, 0, "TimeOut !\nColoque o produto sobre a Balança!", "0,000"},
    };
    // The mute scale sends nothing, so its row finishes only when this limit runs out.
    j.edTimeOut->setText("1500");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.memo);
        balanca.definir(c.estado, c.kg);
        j.btnLerPesoClick();
        EXPECT_EQ(j.memoMensagem->toPlainText(), c.memo);
        EXPECT_EQ(j.lbUltimoPeso->text(), QString("Ultimo Peso Lido: ") + c.peso);
    }
    balanca.peso(0.35);
    j.btnLerPesoClick();
    // The raw reply is shown byte by byte, with control bytes as # and their number. 0.35 kg
    // travels as five digits of grams, 00350, between bytes 2 and 3.
    EXPECT_EQ(j.lbUltimaResposta->text(), "Ultima Resposta: #2 0 0 3 5 0 #3 ");
    EXPECT_TRUE(QFile::exists(caminho("BalLog.txt")));

    j.btnDesativarClick();
    EXPECT_FALSE(j.balanca()->ativo());
    msgs->esperar(Tipo::Informar, "Configurações Salvas Com Sucesso!");
    ASSERT_TRUE(j.btnSalvarClick());
    const ConfiguracaoBalanca c = lerConfiguracaoBalanca("PDVBalanca2");
    EXPECT_EQ(c.modelo, 2);
    EXPECT_EQ(c.porta, balanca.nome());
    EXPECT_EQ(c.baud, 9600);
    // A port typed by hand matches no entry of the list, so its index is stored as -1. The
    // fallback of 0 differs from that on purpose of the check: a key that was not written would
    // fail here.
    EXPECT_EQ(lerINIInteger("PDVBalanca2", "cmbPortaSerialItemIndex", "balancas.ini", 0), -1);
    // Index 3 is the entry that reads "8", the value the window opened with and that the test left
    // alone.
    EXPECT_EQ(lerINIInteger("PDVBalanca2", "cmbDataBitsItemIndex", "balancas.ini", 0), 3);
}

// "Ativar" tries the chosen model with its own wire format: a status-word indicator and a
// scanner-scale read through the window as the retail scale does.
TEST_F(BalancaJanelas, CadaModeloComSeuFormatoNaJanela)
{
    const struct
    {
        int modelo;
        balancafalsa::Familia familia;
    } casos[] = {{3, balancafalsa::Familia::Estado}, {9, balancafalsa::Familia::Scanner}, {21, balancafalsa::Familia::Texto}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modelo);
        BalancaFalsa balanca;
        ASSERT_TRUE(balanca.valida());
        balanca.familia(c.familia);
        TformBalancaConfig j;
        ativarJanela(&j);
        j.cmbBalanca->setCurrentIndex(c.modelo);
        j.cmbPortaSerial->setEditText(balanca.nome());
        ASSERT_TRUE(j.btnAtivarClick()) << j.memoMensagem->toPlainText().toStdString();
        j.edTimeOut->setText("5000");
        balanca.peso(1.25);
        j.btnLerPesoClick();
        EXPECT_EQ(j.memoMensagem->toPlainText(), "Leitura OK !");
        EXPECT_EQ(j.lbUltimoPeso->text(), "Ultimo Peso Lido: 1,250");
        // The second read proves that the state is decoded as well as the digits: a decoder that
        // looked only at the weight would pass the first read and fail this one.
        balanca.definir(Estado::Instavel);
        j.btnLerPesoClick();
        EXPECT_EQ(j.memoMensagem->toPlainText(), "Peso Instavel !\nTente Nova Leitura");
    }
}

// The station against the stand-in scale: a plate weighed on scale 01 and a card read write
// the tab's sale; leaving the kiosk asks the employee's password, and a wrong one keeps it.
TEST_F(BalancaJanelas, EstacaoComBalancaESenhaParaSair)
{
    // Password hashing is slow by design, so its cost is lowered before the hash below is made.
    // The switch is not part of the fixture, which is why the test turns it back at the end.
    usarCustoMinimoSenhaEmTestes(true);
    // This employee serves two checks: the sale lines must carry F1, and it is F1's password that
    // lets the station close.
    SessaoGlobal.usuarioId = "F1";
    executar("INSERT INTO \"pessoas\" (\"id\", \"nome\", \"status\", \"senha\") VALUES ('F1', 'CAIXA', 1, ?)",
             {gerarHashSenha("1234")});
    executar("INSERT INTO \"itens\" (\"id\", \"empresaid\", \"nome\", \"status\", \"tipo\", \"unidade\") VALUES "
             "('ikg', 'E1', 'PRATO KG', 1, 0, 'KG')");
    preco("pkg", "ikg", 20, 50);
    executar("INSERT INTO \"comandas\" (\"id\", \"empresaid\", \"numero\", \"barras\", \"status\") VALUES "
             "('C3', 'E1', 3, 'CARD3', 1)");
    BalancaFalsa balanca;
    ASSERT_TRUE(balanca.valida());
    // The pan starts empty, so nothing can enter the cart before the test puts the plate on.
    balanca.peso(0);
    // The station has its scale set up from this section, so it must be written before the window
    // is created and started.
    ASSERT_TRUE(gravarINIValores("PDVBalanca1", {{"cmbBalanca", "2"}, {"cmbPortaSerial", balanca.nome()}, {"cmbHandShaking", "0"}},
                                 "balancas.ini"));
    // Ties scale 1 to a price, and through it to a product: this is why the scale's box shows
    // "PRATO KG" and what each weighing sells.
    ASSERT_TRUE(gravarINIString("formRoboPDV", "balanca1_precoid", "pkg", "config-local.ini"));
    ASSERT_TRUE(gravarINIString("formRoboPDV", "GrupoOrdemAcoesIndex", "0", "config-local.ini"));

    TformRoboPDV j;
    j.empresaid = "E1";
    j.checkTelaCheia->setChecked(false);
    ativarJanela(&j);
    EXPECT_TRUE(j.edBalanca1->text().startsWith("PRATO KG"));
    j.btnIniciarClick();
    ASSERT_TRUE(j.balanca1()->ativo());
    // Once started, the tabs are hidden, so a customer cannot switch to another page of the
    // window.
    EXPECT_FALSE(j.abas->tabBar()->isVisible());

    balanca.peso(0.400);
    // The test never asks for a reading: the station picks the weight up on its own while the
    // event loop runs, hence the wait.
    ASSERT_TRUE(aguardar([&] { return j.estacao().carrinho.size() == 1; }));
    EXPECT_DOUBLE_EQ(j.estacao().carrinho.first().quantidade, 0.4);
    j.edCodigo->setText("CARD3");
    j.edCodigoEnter();
    EXPECT_TRUE(j.edCodigo->text().isEmpty());
    // 0.400 kg at 50 the kilo gives 20.00. With no matching line SUM is null, which converts to 0
    // and fails the check.
    EXPECT_EQ(valor("SELECT SUM(\"vendatotal\") FROM \"comerciositens\" i JOIN \"comercios\" c ON c.\"id\" = i.\"comercioid\" "
                    "WHERE c.\"comanda\" = 3 AND i.\"funcionarioid\" = 'F1'")
                  .toDouble(),
              20.0);
    EXPECT_EQ(j.lbStatus->text(), "Aguardando Leitor/Pesagem");

    // Both answers are queued first because the key press runs the whole exchange: the prompt
    // takes "errada", then the warning follows.
    msgs->esperar(Tipo::PerguntarTexto, "Senha", true, "errada");
    msgs->esperar(Tipo::Avisar, "Senha incorreta");
    teclaJanela(&j, Qt::Key_Escape);
    EXPECT_TRUE(j.isVisible());
    // Here the prompt is cancelled rather than answered, and that must keep the window open too.
    msgs->esperar(Tipo::PerguntarTexto, "Senha", false);
    j.close(); // closing the window is no way out either
    EXPECT_TRUE(j.isVisible());
    msgs->esperar(Tipo::PerguntarTexto, "Senha", true, "1234");
    teclaJanela(&j, Qt::Key_Escape);
    EXPECT_FALSE(j.isVisible());
    // Leaving with the right password also has to release the scale, not just hide the window.
    EXPECT_FALSE(j.balanca1()->ativo());
    EXPECT_TRUE(QFile::exists(caminho("AutoAtendimentoLogs.txt")));
    usarCustoMinimoSenhaEmTestes(false);
}

// The sale line dialog takes its quantity from the stand-in scale on its own.
TEST_F(BalancaJanelas, DialogoDaLinhaPesaNaBalanca)
{
    criarTabelasTeste(banco(), {"itensinsumos", "complementos"});
    executar("INSERT INTO \"itens\" (\"id\", \"empresaid\", \"nome\", \"status\", \"tipo\", \"unidade\") VALUES "
             "('ikg', 'E1', 'QUEIJO', 1, 0, 'KG')");
    preco("pkg", "ikg", 20, 50);
    documento("c1", kTipoComercioVenda);
    BalancaFalsa balanca;
    ASSERT_TRUE(balanca.valida());
    balanca.peso(0.735);
    ASSERT_TRUE(gravarINIValores("PDVBalanca1", {{"cmbBalanca", "2"}, {"cmbPortaSerial", balanca.nome()}, {"cmbHandShaking", "0"}},
                                 "balancas.ini"));
    TformComerciosPreco* dialogo = formComerciosPreco();
    PedidoLinhaComercio p;
    p.id = "l1";
    p.comercioid = "c1";
    p.comerciotipo = kTipoComercioVenda;
    p.itemid = "ikg";
    dialogo->prepararLinha(p);
    QString lida;
    // Registered before exec(), which blocks until the dialog closes; the callback runs while it
    // is open. The text is copied out for checking afterwards, so a wait that times out shows up
    // as a wrong value in lida.
    quandoAbrirModal<TformComerciosPreco>([&](TformComerciosPreco* w) {
        aguardar([&] { return w->edQuantidade->text() == "0,735"; });
        lida = w->edQuantidade->text();
    });
    dialogo->exec();
    EXPECT_EQ(lida, "0,735");
    delete dialogo;
    limparGanchos();
}

// The label window opens on the rules in force and "Salvar [F4]" stores what its boxes show,
// tested or not; a test puts the boxes in use for the whole program. The on-screen example of
// a 4-digit weight label reads as the half kilo it stands for.
TEST_F(BalancaJanelas, EtiquetaTestarESalvar)
{
    ASSERT_TRUE(gravarINIValores("Etiqueta", {{"Prefixo", "20"}, {"Digitos", "5"}, {"Tipo", "1"}}, "balancas.ini"));
    {
        TformBalancaEtiqueta j;
        ativarJanela(&j);
        EXPECT_EQ(j.edPrefixo->text(), "20");
        EXPECT_EQ(j.cmbDigitos->currentText(), "5");
        EXPECT_EQ(j.cmbTipo->currentText(), "Peso");
        EXPECT_TRUE(j.lbDica->text().endsWith("Possuir 5 Dígitos"));
        j.edPrefixo->setText("21");
        msgs->esperar(Tipo::Informar, "Configurações Salvas Com Sucesso!");
        ASSERT_TRUE(j.btnSalvarClick());
    }
    EXPECT_EQ(lerINIString("Etiqueta", "Prefixo", "balancas.ini", ""), "21");
    EXPECT_EQ(lerINIString("Etiqueta", "Digitos", "balancas.ini", ""), "5");
    EXPECT_EQ(lerINIString("Etiqueta", "Tipo", "balancas.ini", ""), "1");
    // Saving also puts the new prefix in force in memory, although "Testar" was never pressed.
    EXPECT_EQ(etiquetaBalanca().etiquetaPrefixo, "21");
    {
        TformBalancaEtiqueta j;
        ativarJanela(&j);
        const QString exemplo = j.memoResultado->toPlainText();
        const QString marca = "com peso 04 dígitos:  ";
        ASSERT_TRUE(exemplo.contains(marca)) << exemplo.toStdString();
        // The boxes must match the example's layout before it is tested: prefix 2 and a four-digit
        // product code. The 13 characters after the marker are the complete barcode.
        j.edPrefixo->setText("2");
        j.cmbDigitos->setCurrentText("4");
        j.edCodigo->setText(exemplo.mid(exemplo.indexOf(marca) + marca.size(), 13));
        j.btnTestarClick();
        const QString memo = j.memoResultado->toPlainText();
        EXPECT_TRUE(memo.contains("O Código do Produto Lido: 0123")) << memo.toStdString();
        EXPECT_TRUE(memo.contains("Peso Lido: 0,500")) << memo.toStdString();
    }

    executar("INSERT INTO \"itens\" (\"id\", \"empresaid\", \"nome\", \"status\", \"tipo\", \"unidade\", \"barras\") VALUES "
             "('ie', 'E1', 'QUEIJO', 1, 0, 'KG', '000123')");
    preco("pe", "ie", 2, 40);
    TformBalancaEtiqueta j;
    ativarJanela(&j);
    // An empty prefix is not used as it stands: the test click fills the box with "2" again.
    j.edPrefixo->clear();
    j.cmbDigitos->setCurrentText("6");
    j.cmbTipo->setCurrentText("Preço");
    j.btnTestarClick();
    EXPECT_EQ(j.edPrefixo->text(), "2");
    const QString memo = j.memoResultado->toPlainText();
    EXPECT_TRUE(memo.contains("OK: O Código lido é uma etiqueta de balança.")) << memo.toStdString();
    EXPECT_TRUE(memo.contains("O Código do Produto Lido: 000123"));
    EXPECT_TRUE(memo.contains("Preço Lido: 10,00"));
    // The label carries a price, so the quantity is worked out from the product's own: 10,00
    // divided by 40 the kilo is 0,250.
    EXPECT_TRUE(memo.contains("Produto encontrado...\nQuantidade Pesada:  0,250...")) << memo.toStdString();
    EXPECT_EQ(etiquetaBalanca().etiquetaPrefixo, "2");
    // The same kind of code starting with 9 does not match prefix 2, so it is rejected as a scale
    // label.
    j.edCodigo->setText("9000123010000");
    j.btnTestarClick();
    EXPECT_TRUE(j.memoResultado->toPlainText().startsWith("Inválido:"));
}
