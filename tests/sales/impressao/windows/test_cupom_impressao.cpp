// Receipts, tickets, thermal prints and vouchers printed for real: through the private print
// server of scripts/test to its stand-in network printers, read back from what they received.
#include "core/ganchos.h"
#include "sales/ganchosVendas.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/codigos/funcaoUUID.h"
#include "platform/areaTransferencia.h"
#include "platform/impressao/impressoras.h"
#include "registers/imoveis/funcaoComodos.h"
#include "sales/cupomDeTeste.h"
#include "sales/impressao/windows/impressaoTexto.h"
#include "sales/impressao/windows/imprimirValeFicha.h"
#include "sales/windows/janelasVendas.h"
#include "sales/impressao/windows/uComerciosCupom.h"
#include "sales/impressao/windows/uImpressaoTermica.h"
#include "sales/impressao/windows/uImpressoraFilaTermica.h"
#include "support/janelasTeste.h"
#include "support/peers/peerImpressora.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSqlQuery>
#include <QTextEdit>

#include <cups/cups.h>

#include <thread>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;
const QString kFilaCozinha = QStringLiteral("termica-cozinha");
const QString kFilaBar = QStringLiteral("termica-bar");
const QString kFilaParada = QStringLiteral("termica-parada");

class CupomImpressao : public CupomFixture
{
protected:
    void SetUp() override
    {
        if (filasImpressaoTeste().isEmpty()) GTEST_SKIP() << "sem o servidor de impressão de scripts/test";
        CupomFixture::SetUp();
        // A sale of this test alone: the printers are shared with the other tests of the run.
        venda = novoId();
        marcador = "T" + venda.left(12).toUpper();
        executar("UPDATE \"comercios\" SET \"id\" = ?, \"identificacao\" = ? WHERE \"id\" = ?", {venda, marcador, kVenda});
        for (const char* t : {"comerciositens", "lancamentos"})
            executar(QString("UPDATE \"%1\" SET \"comercioid\" = ? WHERE \"comercioid\" = ?").arg(t), {venda, kVenda});
        executar("UPDATE \"enderecos\" SET \"origemid\" = ? WHERE \"origemid\" = ?", {venda, kVenda});
        registrarJanelasVendas();
    }
    void TearDown() override
    {
        limparGanchos();
        CupomFixture::TearDown();
    }
    // The place's printer as the place register writes it (a stale position, the right name).
    void impressoraDoLocal(const QString& local, const QString& fila)
    {
        ASSERT_TRUE(gravarImpressoraLocal(local, fila.isEmpty() ? -1 : 7, fila));
    }
    QStringList impressos()
    {
        QStringList r;
        QSqlQuery q(banco());
        q.prepare("SELECT \"id\" FROM \"comerciositens\" WHERE \"comercioid\" = ? AND \"impresso\" = 1 ORDER BY \"id\"");
        q.addBindValue(venda);
        EXPECT_TRUE(q.exec());
        while (q.next()) r << q.value(0).toString();
        return r;
    }
    QString venda;
    QString marcador;
};
}

// Each place's ticket reaches that place's printer holding only its own lines; the lines are
// marked printed once their ticket went out.
TEST_F(CupomImpressao, PedidoDeCadaLocalNaSuaImpressora)
{
    impressoraDoLocal(kCozinha, kFilaCozinha);
    impressoraDoLocal(kBar, kFilaBar);
    QString erro;
    ASSERT_TRUE(ganchosVendas().imprimirProducaoAutomatica(venda, &erro)) << erro.toStdString();

    const QString cozinha = esperarTrabalhoImpressao(kFilaCozinha, marcador);
    const QString bar = esperarTrabalhoImpressao(kFilaBar, marcador);
    ASSERT_FALSE(cozinha.isEmpty());
    ASSERT_FALSE(bar.isEmpty());
    for (const char* c : {"ITENS SOLICITADOS", "X-BURGER", "BACON", "2 OVO", "1/2 CALABRESA", "MARGUERITA", "PIZZA GRANDE"})
        EXPECT_TRUE(cozinha.contains(QString::fromUtf8(c))) << c << "\n" << cozinha.toStdString();
    for (const char* c : {"REFRIGERANTE", "TAXA DE ROLHA", "R$"})
        EXPECT_FALSE(cozinha.contains(QString::fromUtf8(c))) << c;
    EXPECT_TRUE(bar.contains("3 REFRIGERANTE LATA 350ML"));
    EXPECT_TRUE(bar.contains("Funcionário: JOÃO CAIXA")) << bar.toStdString();
    for (const char* c : {"X-BURGER", "TAXA DE ROLHA", "PAO"}) EXPECT_FALSE(bar.contains(QString::fromUtf8(c))) << c;
    // The typed line has no place, the ingredient and the cancelled line are no order.
    EXPECT_EQ(impressos(), (QStringList{"l1", "l2", "l3", "l4", "l5", "l6", "l8"}));

    // Sending again prints nothing new.
    ASSERT_TRUE(ganchosVendas().imprimirProducaoAutomatica(venda, &erro));
    EXPECT_TRUE(locaisProducaoComercio(banco(), venda, kImpressaoEntregaNovos).isEmpty());
}

// The servers' print queues draw a ticket as a page on a queue not marked thermal from their own
// thread, in the font chosen for that origin.
TEST_F(CupomImpressao, APageFromAnotherThreadReachesTheQueue)
{
    bool ok = false;
    int trabalho = 0;
    QString erro;
    std::thread fio([&] {
        ok = ganchosVendas().imprimirTextoPagina(kFilaBar, kBar, " PAGINA " + marcador + "\r\n 2 PASTEL\r\n", "Pedido #" + marcador, &erro,
                                                 &trabalho);
    });
    fio.join();
    ASSERT_TRUE(ok) << erro.toStdString();
    // The page's job is kept, so its fate can be asked as a raw ticket's is.
    EXPECT_GT(trabalho, 0);
    EXPECT_TRUE(esperarTrabalhoImpressao(kFilaBar, marcador).contains("2 PASTEL"));
}

// A place whose printer is stopped or which prints nothing keeps its lines for the next send;
// a stopped printer is reported.
TEST_F(CupomImpressao, FalhaNaoMarcaOsItensDoLocal)
{
    struct Caso
    {
        QString filaCozinha;
        bool ok;
        QStringList impressos;
    };
    const QList<Caso> casos = {
        {kFilaParada, false, {"l8"}},
        {QString(), true, {"l8"}},
    };
    for (const Caso& c : casos) {
        executar("UPDATE \"comerciositens\" SET \"impresso\" = 0 WHERE \"comercioid\" = ?", {venda});
        impressoraDoLocal(kCozinha, c.filaCozinha);
        impressoraDoLocal(kBar, kFilaBar);
        QString erro;
        EXPECT_EQ(ganchosVendas().imprimirProducaoAutomatica(venda, &erro), c.ok) << c.filaCozinha.toStdString();
        EXPECT_EQ(impressos(), c.impressos) << c.filaCozinha.toStdString();
        if (!c.ok) {
            EXPECT_TRUE(erro.contains("COZINHA")) << erro.toStdString();
            EXPECT_TRUE(erro.contains("parada")) << erro.toStdString();
        }
    }
    EXPECT_EQ(locaisProducaoComercio(banco(), venda, kImpressaoEntregaNovos), QStringList{kCozinha});

    // On screen the user is told, and the lines still wait.
    impressoraDoLocal(kCozinha, kFilaParada);
    TformComerciosCupom janela;
    janela.comercioid = venda;
    janela.tipodeimpressao = kImpressaoEntregaNovos;
    ativarJanela(&janela);
    EXPECT_EQ(janela.locais(), QStringList{kCozinha});
    EXPECT_TRUE(janela.findChild<QLabel*>("lbLocal")->text().contains("Itens do Local: COZINHA"));
    msgs->esperar(Tipo::Avisar, "parada");
    EXPECT_FALSE(janela.btnImprimirProducaoAutomaticoClick());
    EXPECT_FALSE(impressos().contains("l1"));
    msgs->verificarConsumidas();
}

TEST_F(CupomImpressao, CupomNaImpressoraDoTipoDeDocumento)
{
    ASSERT_TRUE(gravarImpressoraEscolhida(kArquivoImpressoraCupom, "CupomNaoFiscal0", 0, kFilaCozinha));
    ASSERT_TRUE(gravarColunasImpressora(kArquivoImpressoraCupom, "CupomNaoFiscal0", 40));
    TformComerciosCupom janela;
    janela.comercioid = venda;
    janela.OrigemID = "CupomNaoFiscal0";
    janela.totallancado = kTotalLancado;
    janela.aoMostrar();
    EXPECT_EQ(janela.nomeImpressora(), kFilaCozinha);
    EXPECT_TRUE(janela.memoImpressao->toPlainText().contains(QString(40, '-')));
    ASSERT_TRUE(janela.btnImprimirClick()) << janela.ultimoErro().toStdString();
    const QString t = esperarTrabalhoImpressao(kFilaCozinha, marcador);
    for (const char* c : {"LANCHONETE DO ZÉ", "*** CUPOM NÃO FISCAL ***", "RELATÓRIO DE VENDA", "TOTAL A PAGAR:", "R$ 10,00",
                          "(+) TAXA DE SERVIÇO:", "TROCO", "PENDENTE", "TAXA DE ROLHA"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(c))) << c << "\n" << t.toStdString();
    // Receipts never mark ticket lines.
    EXPECT_TRUE(impressos().isEmpty());
    // Closing keeps the width.
    EXPECT_EQ(lerINIString("ImpressoraTermicaPadraoCupomNaoFiscal0", "TamanhoColuna", kArquivoImpressoraCupom, ""), "40");
}

TEST_F(CupomImpressao, CupomSemImpressoraAvisa)
{
    TformComerciosCupom janela;
    janela.comercioid = venda;
    janela.OrigemID = "CupomNaoFiscal0";
    janela.aoMostrar();
    EXPECT_EQ(janela.lbImpressora->text().toStdString(), "*** IMPRESSORA NÃO ESCOLHIDA AINDA ***");
    msgs->esperar(Tipo::Avisar, "AVISO: Impressora Padrão Não Escolhida Ainda!");
    EXPECT_TRUE(janela.btnImprimirClick());
    msgs->verificarConsumidas();
}

// The PDF holds the receipt's text; the clipboard copies say so.
TEST_F(CupomImpressao, PDFECopias)
{
    TformComerciosCupom janela;
    janela.comercioid = venda;
    janela.OrigemID = "CupomNaoFiscal0";
    janela.aoMostrar();
    const QString sem = caminho("pedido");
    QString erro, gravado;
    ASSERT_TRUE(salvarTextoPDF(janela.memoImpressao->toPlainText(), janela.fonteImpressao(), "", sem, nullptr, false, &erro,
                               &gravado))
        << erro.toStdString();
    EXPECT_EQ(gravado, sem + ".pdf");
    const QString texto = textoTrabalhoImpressao(gravado);
    for (const char* c : {"RELATÓRIO DE VENDA", "2 X-BURGER (R$ 15,00)", "R$ 30,00", "Bairro: Jardins - CEP: 04000-000",
                          "Volte Sempre!"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c))) << c << "\n" << texto.toStdString();

    msgs->esperar(Tipo::Informar, "pode colar na conversa do WhatsApp");
    copiarTextoWhatsApp("ABC");
    EXPECT_EQ(lerTextoAreaTransferencia(), "```ABC```");
    msgs->esperar(Tipo::Informar, "copiado para área de transferência");
    copiarTextoImpressao(janela.memoImpressao->toPlainText());
    EXPECT_EQ(lerTextoAreaTransferencia(), janela.memoImpressao->toPlainText());
    msgs->verificarConsumidas();
}

// The thermal window prints a ready text as given; a stopped or missing printer is told and
// the window stays.
TEST_F(CupomImpressao, ImpressaoTermica)
{
    ASSERT_TRUE(gravarINIString("ImpressoraTermicaPadraoreceber", "PrinterNome", kFilaBar, kArquivoImpressoraTermica));
    {
        TformImpressaoTermica janela;
        janela.OrigemID = "receber";
        janela.textoSimplesDireto = "FECHAMENTO " + marcador + "\r\nLinha dois\r\n";
        janela.btnCarregarImpressoraPadraoClick();
        EXPECT_EQ(janela.nomeImpressora(), kFilaBar);
        ASSERT_TRUE(janela.btnImprimirClick()) << janela.ultimoErro().toStdString();
        const QString t = esperarTrabalhoImpressao(kFilaBar, marcador);
        EXPECT_TRUE(t.contains("Linha dois")) << t.toStdString();
    }
    {
        // The payment receipt built for the width the window holds.
        TformImpressaoTermica janela;
        janela.OrigemID = "receber";
        QList<int> larguras;
        janela.funcaoGerarTexto = [&larguras](int largura, const QString&) {
            larguras << largura;
            return QString(largura, '=');
        };
        ASSERT_TRUE(gravarColunasImpressora(kArquivoImpressoraTermica, "receber", 44));
        janela.btnCarregarImpressoraPadraoClick();
        EXPECT_EQ(larguras.last(), 44);
        janela.sliderColunas->setValue(30);
        EXPECT_EQ(janela.memoImpressao->toPlainText(), QString(30, '='));
    }
    ASSERT_TRUE(gravarINIString("ImpressoraTermicaPadraoreceber", "PrinterNome", kFilaParada, kArquivoImpressoraTermica));
    {
        TformImpressaoTermica janela;
        janela.OrigemID = "receber";
        janela.textoSimplesDireto = "X";
        janela.btnCarregarImpressoraPadraoClick();
        msgs->esperar(Tipo::Avisar, "parada");
        EXPECT_FALSE(janela.btnImprimirClick());
    }
    {
        // No printer on this workstation at all.
        cupsSetServer("127.0.0.1:1");
        TformImpressaoTermica janela;
        janela.OrigemID = "receber";
        janela.textoSimplesDireto = "X";
        janela.btnCarregarImpressoraPadraoClick();
        msgs->esperar(Tipo::Avisar, "Nenhuma impressora");
        EXPECT_FALSE(janela.btnImprimirClick());
        cupsSetServer(nullptr);
    }
    msgs->verificarConsumidas();
}

// One voucher per whole unit, each page of the vouchers its own print job.
TEST_F(CupomImpressao, ValesUmTrabalhoPorPagina)
{
    const QDateTime quando(QDate(2024, 3, 5), QTime(19, 42));
    const QList<QVariantMap> linhas = {
        {{"comercioid", venda}, {"descricao", marcador + " SUCO"}, {"quantidade", 2.0}, {"vendatotal", 16.0},
         {"datainclusao", quando}},
        {{"comercioid", venda}, {"descricao", marcador + " PASTEL"}, {"quantidade", 1.0}, {"vendatotal", 7.5},
         {"datainclusao", quando}},
    };
    QString erro;
    int paginas = 0;
    ASSERT_TRUE(imprimirValeFicha(linhas, kFilaBar, nullptr, &erro, &paginas)) << erro.toStdString();
    EXPECT_EQ(paginas, 3);
    const QStringList trabalhos = esperarTrabalhosImpressao(kFilaBar, marcador, 3);
    ASSERT_EQ(trabalhos.size(), 3);
    int sucos = 0;
    for (const QString& t : trabalhos) {
        EXPECT_TRUE(t.contains("VALE 1x")) << t.toStdString();
        EXPECT_TRUE(t.contains("05/03 19:42"));
        EXPECT_TRUE(t.contains("Pedido #" + venda.left(5).toUpper()));
        if (t.contains("SUCO")) {
            ++sucos;
            EXPECT_TRUE(t.contains("R$ 16,00")) << t.toStdString();
        }
    }
    EXPECT_EQ(sucos, 2);
}

// A queue marked as a thermal receipt printer gets the receipt, and the thermal prints, as
// ESC/POS text in its code page, ended by the cut; an unmarked queue keeps the rendered page.
TEST_F(CupomImpressao, FilaTermicaRecebeEscPos)
{
    ConfigFilaTermica termica;
    termica.escPos = true;
    termica.paginaCodigo = kPaginaCodigo437;
    termica.linhasEntreCupons = 3;
    ASSERT_TRUE(gravarFilaTermica(kFilaCozinha, termica));
    ASSERT_TRUE(gravarImpressoraEscolhida(kArquivoImpressoraCupom, "CupomNaoFiscal0", 0, kFilaCozinha));
    {
        TformComerciosCupom janela;
        janela.comercioid = venda;
        janela.OrigemID = "CupomNaoFiscal0";
        janela.totallancado = kTotalLancado;
        janela.aoMostrar();
        ASSERT_TRUE(janela.btnImprimirClick()) << janela.ultimoErro().toStdString();
    }
    QStringList arquivos;
    esperarTrabalhosImpressao(kFilaCozinha, marcador, 1, &arquivos);
    ASSERT_EQ(arquivos.size(), 1);
    QFile f(arquivos.first());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray job = f.readAll();
    EXPECT_TRUE(job.startsWith(QByteArray("\x1b@\x1bt\x00", 5))) << job.left(8).toHex().toStdString();
    EXPECT_TRUE(job.endsWith(QByteArray("\n\n\n\n\x1dV\x00", 7))) << job.right(8).toHex().toStdString();
    // PC437 has É, not Ó: the one is kept, the other folded.
    EXPECT_TRUE(job.contains("LANCHONETE DO Z\x90")) << job.left(200).toStdString();
    EXPECT_TRUE(job.contains("RELATORIO DE VENDA"));
    EXPECT_TRUE(job.contains("R$ 10,00"));
    EXPECT_FALSE(job.contains("\r\n"));

    // The closing report of the thermal window goes the same way; the bar queue is not marked.
    for (const QString& fila : {kFilaCozinha, kFilaBar}) {
        ASSERT_TRUE(gravarINIString("ImpressoraTermicaPadraocaixafechamento", "PrinterNome", fila, kArquivoImpressoraTermica));
        const QString linha = "FECHAMENTO " + marcador + fila;
        TformImpressaoTermica janela;
        janela.OrigemID = "caixafechamento";
        janela.textoSimplesDireto = linha + "\r\nDINHEIRO R$ 1.234,56\r\n";
        janela.btnCarregarImpressoraPadraoClick();
        ASSERT_TRUE(janela.btnImprimirClick()) << janela.ultimoErro().toStdString();
        esperarTrabalhosImpressao(fila, linha, 1, &arquivos);
        ASSERT_EQ(arquivos.size(), 1) << fila.toStdString();
        QFile g(arquivos.first());
        ASSERT_TRUE(g.open(QIODevice::ReadOnly));
        const QByteArray dados = g.readAll();
        EXPECT_EQ(dados.startsWith("\x1b@"), fila == kFilaCozinha) << fila.toStdString();
        EXPECT_EQ(dados.startsWith("%PDF"), fila == kFilaBar) << fila.toStdString();
    }
}

// The settings of a queue: the mark, model and code page stored per queue, and the warning when
// the model cannot print the chosen code page.
TEST_F(CupomImpressao, ConfiguracaoDaFilaTermica)
{
    {
        TformImpressoraFilaTermica janela(kFilaBar);
        EXPECT_FALSE(janela.checkEscPos->isChecked());
        janela.checkEscPos->setChecked(true);
        janela.cbxPagCodigo->setCurrentIndex(kPaginaCodigoUTF8);
        struct Caso
        {
            int modelo;
            bool aviso;
        };
        for (const Caso& c : QList<Caso>{{kModeloPosEpson, false}, {2, true}, {kModeloPosTexto, false}}) {
            janela.cbxModelo->setCurrentIndex(c.modelo);
            EXPECT_EQ(!janela.lbAviso->isHidden(), c.aviso) << c.modelo;
            EXPECT_EQ(janela.lbAviso->text().contains("pc850"), c.aviso) << c.modelo;
        }
        janela.cbxModelo->setCurrentIndex(2);
        ASSERT_TRUE(janela.btnSalvarClick());
    }
    const ConfigFilaTermica lida = lerFilaTermica(kFilaBar);
    EXPECT_TRUE(lida.escPos);
    EXPECT_EQ(lida.modelo, 2);
    EXPECT_EQ(lida.paginaCodigo, kPaginaCodigoUTF8);
    EXPECT_FALSE(lerFilaTermica(kFilaCozinha).escPos);
    TformImpressoraFilaTermica outra(kFilaBar);
    EXPECT_TRUE(outra.checkEscPos->isChecked());
    EXPECT_FALSE(outra.lbAviso->isHidden());
}
