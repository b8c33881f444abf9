#include "core/ganchos.h"
#include "finance/ganchosFinanceiro.h"
#include "core/session/uVariaveisGlobais.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"
#include "support/urlsAbertas.h"
#include "sync/importacoes/windows/janelasImportacoes.h"
#include "sync/importacoes/windows/uImportarColagem.h"
#include "sync/importacoes/windows/uImportarListas.h"
#include "sync/importacoes/windows/uImportarXML.h"
#include "registers/itens/funcaoCSOSN.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QUrl>

#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

class JanelasImportacoes : public BancoModeloFixture
{
protected:
    void SetUp() override
    {
        BancoModeloFixture::SetUp();
        SessaoGlobal.firebaseLocalUID = "U1";
        SessaoGlobal.usuarioId = "U1";
        SessaoGlobal.empresaId = "E1";
        SessaoGlobal.imovelId = "M1";
        executarSQL(banco(), "INSERT INTO \"imoveis\" (\"id\", \"empresaid\", \"nome\", \"status\") VALUES ('M1', 'E1', 'LOJA', 1)");
    }
    void TearDown() override
    {
        limparGanchos();
        BancoModeloFixture::TearDown();
    }
    static QString nota() { return QStringLiteral(QV_DADOS_TESTES_IMPORTACOES "/nfe_compra.xml"); }
};
}

// Start, load, price and conclude: the purchase is opened in the sale window and the import
// window closes. F4 does nothing before a load.
TEST_F(JanelasImportacoes, ImportarXMLDoInicioAConclusao)
{
    TformImportarXML j;
    ativarJanela(&j);
    teclaJanela(&j, Qt::Key_F4);
    EXPECT_FALSE(j.btnConcluir->isEnabled());
    EXPECT_TRUE(j.abas->isTabVisible(4));

    j.edCaminhoInicio->setText(nota());
    j.edMargemInicio->setText("50");
    j.comecar();
    ASSERT_EQ(j.gradeItens->rowCount(), 2);
    EXPECT_TRUE(j.btnConcluir->isEnabled());
    EXPECT_FALSE(j.abas->isTabVisible(4));
    EXPECT_EQ(j.abas->tabText(1), "Itens da Nota (2)");
    EXPECT_TRUE(QFile::exists(pasta() + "temp_xml.db"));

    // Nothing priced yet: the first line is missing its sale unit.
    msgs->esperar(Tipo::Avisar, "unidade de venda");
    teclaJanela(&j, Qt::Key_F4);
    EXPECT_EQ(j.abas->currentIndex(), 2);

    msgs->esperar(Tipo::Informar, "Unidade de Compra foi aplicada");
    j.aplicarUnidadeCompraEmTodas();
    j.cadastrarNaoVinculados();
    for (int i = 0; i < 2; ++i) {
        j.irParaLinha(i);
        j.recalcularAtual();
    }
    // Cost 18.75 a box (30 + taxes 4.50 + freight share 3 for 2 boxes) plus 50 %.
    EXPECT_DOUBLE_EQ(j.linhas().at(0).numero("vendavunitario"), 28.13);
    QString aberta;
    ganchosFinanceiro().abrirVenda = [&](QWidget*, const QString& id) { aberta = id; };
    teclaJanela(&j, Qt::Key_F4);
    EXPECT_FALSE(aberta.isEmpty());
    EXPECT_EQ(aberta, j.comercioid);
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"comerciositens\" WHERE \"comercioid\" = ?", {aberta}).toInt(), 2);
    EXPECT_EQ(j.result(), QDialog::Accepted);
}

namespace {
QLabel* rotulo(QWidget* w, const QString& texto)
{
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->text() == "<u>" + texto + "</u>" && l->isVisibleTo(w)) return l;
    return nullptr;
}
}

// The pricing page: Enter and Backspace move between its fields, the per-line category, type
// and tax situation reach the staged line, and a caption of the unit completes the line.
TEST_F(JanelasImportacoes, ImportarXMLPaginaDePrecificacao)
{
    for (const QVariantList& c : {QVariantList{"C1", "E1", "produtos", "BEBIDAS", 1, 2},
                                  QVariantList{"C2", "E1", "insumos", "AÇÚCAR", 1, 1},
                                  QVariantList{"C3", "E1", "produtos", "INATIVA", 0, 0},
                                  QVariantList{"C4", "E2", "produtos", "OUTRA LOJA", 1, 0}})
        executarSQL(banco(),
                    "INSERT INTO \"categorias\" (\"id\", \"empresaid\", \"tipo\", \"nome\", \"status\", \"ordem\") "
                    "VALUES (?, ?, ?, ?, ?, ?)",
                    c);
    TformImportarXML j;
    ativarJanela(&j);
    j.edCaminhoInicio->setText(nota());
    j.comecar();
    ASSERT_EQ(j.gradeItens->rowCount(), 2);
    // Only the company's active categories, in their order.
    ASSERT_EQ(j.cbCategoria->count(), 2);
    EXPECT_EQ(j.cbCategoria->itemText(0), "AÇÚCAR");
    EXPECT_EQ(j.cbCategoria->itemText(1), "BEBIDAS");

    j.abas->setCurrentIndex(2);
    j.cbCategoria->activated(1);
    EXPECT_EQ(j.linhas().at(0).texto("categoriaid"), "C1");
    j.TipoItemLinha->button(2)->click();
    EXPECT_EQ(j.linhas().at(0).valor("tipo").toInt(), 3);
    j.cbSituacao->setCurrentText("ISENTO");
    EXPECT_EQ(j.linhas().at(0).valor("icmscsosn").toInt(), calcularCSOSN("ISENTO", false, kCreditoNao));
    EXPECT_TRUE(j.checkGerarST->isVisibleTo(&j));
    EXPECT_FALSE(j.cbCredito->isVisibleTo(&j));

    // The unit's caption: factor 1 and the purchase unit for a line that has neither.
    QLabel* unidade = rotulo(&j, "Und. Venda / Uso");
    ASSERT_NE(unidade, nullptr);
    QTest::mouseClick(unidade, Qt::LeftButton);
    EXPECT_EQ(j.linhas().at(0).texto("vendaunidade"), "CX");
    EXPECT_DOUBLE_EQ(j.linhas().at(0).numero("conversaofator"), 1.0);

    // Typed units are upper-cased.
    j.edVendaUnidade->clear();
    QTest::keyClicks(j.edVendaUnidade, "kg");
    EXPECT_EQ(j.edVendaUnidade->text(), "KG");

    // Conversion: Backspace goes back to the unit and does not delete; Enter goes to the margin.
    j.edConversao->setFocus();
    j.edConversao->setText("12");
    teclaEvento(j.edConversao, Qt::Key_Backspace);
    EXPECT_EQ(j.edConversao->text(), "12,00");
    EXPECT_TRUE(j.edVendaUnidade->hasFocus());
    j.edConversao->setFocus();
    teclaEnter(j.edConversao);
    EXPECT_TRUE(j.edMargem->hasFocus());
    EXPECT_DOUBLE_EQ(j.linhas().at(0).numero("conversaofator"), 12.0);

    // "+ (%)": Enter adds the percentage, empties the edit and goes to the fixed incidence when
    // it is ticked; "-" goes to the total.
    j.checkvalorfixo->setChecked(true);
    j.edIncidencia->setFocus();
    j.edIncidencia->setText("10");
    teclaEnter(j.edIncidencia);
    EXPECT_DOUBLE_EQ(j.linhas().at(0).numero("vendapincidencia"), 10.0);
    EXPECT_TRUE(j.edIncidencia->text().isEmpty());
    EXPECT_TRUE(j.edIncidenciaFixa->hasFocus());
    teclaEvento(j.edIncidenciaFixa, Qt::Key_Backspace);
    EXPECT_TRUE(j.edIncidencia->hasFocus());
    teclaEvento(j.edIncidencia, Qt::Key_Minus, "-");
    EXPECT_TRUE(j.edIncidenciaTotal->hasFocus());
    EXPECT_EQ(j.edIncidenciaTotal->text(), "10,00");
    teclaEnter(j.edIncidenciaTotal);
    EXPECT_TRUE(j.edIncidenciaFixa->hasFocus());
    teclaEnter(j.edIncidenciaFixa);
    EXPECT_TRUE(j.edVendaUnidade->hasFocus());

    // A price that is no number, in the box or in the grid's price column, is told and leaves
    // the line's price as it was.
    const double antes = j.linhas().at(0).numero("vendavunitario");
    j.edNovoPreco->setText("1e20");
    msgs->esperar(Tipo::Avisar, "O valor de \"Novo Preço de Venda\" não é um número válido.");
    emit j.edNovoPreco->editingFinished();
    msgs->verificarConsumidas();
    EXPECT_DOUBLE_EQ(j.linhas().at(0).numero("vendavunitario"), antes);
    const QString celula = j.gradeItens->item(0, 7)->text(); // the sale price column
    msgs->esperar(Tipo::Avisar, "não é um número válido.");
    j.gradeItens->item(0, 7)->setText("abc");
    msgs->verificarConsumidas();
    EXPECT_DOUBLE_EQ(j.linhas().at(0).numero("vendavunitario"), antes);
    EXPECT_EQ(j.gradeItens->item(0, 7)->text(), celula);

    // Enter in the new price saves the line (with the code of the tax controls) and moves on.
    j.edNovoPreco->setFocus();
    j.edNovoPreco->selectAll();
    QTest::keyClicks(j.edNovoPreco, "3,50");
    teclaEnter(j.edNovoPreco);
    EXPECT_EQ(j.linhaAtual(), 1);
    EXPECT_DOUBLE_EQ(j.linhas().at(0).numero("vendavunitario"), 3.5);
    EXPECT_EQ(j.linhas().at(0).valor("icmscsosn").toInt(), calcularCSOSN("ISENTO", false, kCreditoNao));
}

// "Ver DANFE" waits for a file and hands it to the emitter, or says the emitter is missing;
// "Baixar XML Online" opens the portal; captions of the information tabs show sums.
TEST_F(JanelasImportacoes, ImportarXMLDanfePortalESomas)
{
    TformImportarXML j;
    EXPECT_FALSE(j.btnVerDanfe->isEnabled());
    msgs->esperar(Tipo::Avisar, "homologação fiscal");
    j.verDanfe(nota());

    QDir(pasta()).mkpath("ACBrMonitorPLUS");
    QFile exe(pasta() + "ACBrMonitorPLUS/ACBrMonitor");
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.close();
    j.verDanfe(nota());
    QFile comando(pasta() + "ACBrMonitorPLUS/ENT.TXT");
    ASSERT_TRUE(QTest::qWaitFor([&] { return comando.exists(); }, 30000));
    ASSERT_TRUE(comando.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(comando.readAll()).trimmed(),
              "NFE.ImprimirDANFE(\"" + QFileInfo(nota()).absoluteFilePath() + "\", , , ,1)");

    UrlsAbertas abertos;
    j.btnBaixarXMLOnline->click();
    ASSERT_EQ(abertos.urls.size(), 1);
    EXPECT_EQ(abertos.urls[0].path(), "/portal/consultaRecaptcha.aspx");
    EXPECT_TRUE(abertos.urls[0].query().contains("tipoConsulta=resumo"));

    j.edCaminhoInicio->setText(nota());
    j.comecar();
    ASSERT_EQ(j.linhas().size(), 2);
    double total = 0;
    for (const LinhaCompra& l : j.linhas()) total += l.numero("compractotal");
    ativarJanela(&j);
    j.abas->setCurrentIndex(2);
    j.subabasPrecificacao->setCurrentIndex(1);
    QLabel* custoTotal = rotulo(j.subabasPrecificacao->widget(1), "Custo Total");
    ASSERT_NE(custoTotal, nullptr);
    msgs->esperar(Tipo::Informar, "Total Geral dos Custos = Total da Nota = " + textoSomaDasLinhas(total));
    QTest::mouseClick(custoTotal, Qt::LeftButton);
    msgs->verificarConsumidas();
}

// A file that is no authorised NF-e is told, and nothing stays staged to conclude.
TEST_F(JanelasImportacoes, ImportarXMLArquivoRecusado)
{
    const QString ruim = caminho("ruim.xml");
    QFile f(ruim);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\"><NFe><infNFe Id=\"NFe1\">");
    f.close();
    TformImportarXML j;
    j.edCaminhoInicio->setText(ruim);
    msgs->esperar(Tipo::Avisar, "nao contem uma NFe valida");
    j.comecar();
    EXPECT_EQ(j.gradeItens->rowCount(), 0);
    EXPECT_FALSE(j.btnConcluir->isEnabled());
}

// The paste window of people: its result tabs, and the item list's command reaches the
// complete item import through the menu registry.
TEST_F(JanelasImportacoes, ColagemDePessoas)
{
    TformImportarPessoasEnderecos j;
    QStringList colunas(26);
    colunas[1] = "Maria Souza";
    j.MemoDados->setPlainText(colunas.join('\t') + "\nlinha curta");
    msgs->esperar(Tipo::Informar, "Processo Finalizado!");
    j.btnSalvarClick();
    EXPECT_TRUE(j.sucesso->toPlainText().contains("Pessoa: MARIA SOUZA () importado com sucesso!"));
    EXPECT_TRUE(j.logaviso->toPlainText().contains("Linha #2 inválida colunas insuficientes..."));
    EXPECT_EQ(j.abas->currentWidget(), j.sucesso);

    registrarJanelasImportacoes();
    const auto criar = ganchosMenu().janela("TformImportarItensCompleto");
    ASSERT_TRUE(criar);
    std::unique_ptr<QWidget> itens(criar(nullptr, {}, nullptr));
    EXPECT_NE(qobject_cast<TformImportarItensCompleto*>(itens.get()), nullptr);
}

// The item list: validation records its verdict, the import asks for the type first and then
// writes the valid list.
TEST_F(JanelasImportacoes, ListaDeItens)
{
    TformImportarItens j;
    EXPECT_EQ(j.TipoLista->checkedId(), 2);
    j.MemoLista->setPlainText("Arroz\t1\t2\nFeijão\t1");
    j.validar();
    EXPECT_EQ(j.LISTA_VALIDA, 0);
    EXPECT_TRUE(j.logaviso->toPlainText().contains("Erro na linha #2 | 1 tabulações encontradas!"));
    j.MemoLista->setPlainText("Arroz\t1\t2\nFeijão\t1\tR$ 3.50");
    j.validar();
    EXPECT_EQ(j.LISTA_VALIDA, 1);
    msgs->esperar(Tipo::Avisar, "Informe o tipo de item");
    j.iniciar();
    j.TipoItem->setCurrentText("PRODUTOS");
    j.iniciar();
    EXPECT_TRUE(j.logaviso->toPlainText().endsWith(">>> PROCESSO DE IMPORTAÇÃO FINALIZADO <<<"));
    EXPECT_EQ(valorSQL(banco(), "SELECT COUNT(*) FROM \"itensprecos\"").toInt(), 2);
}
