#include "core/settings/funcaoConfigINI.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/relatorios/imprimirRelatorio.h"
#include "core/windows/base/posicoes/posicoesDBGrid.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"
#include "core/windows/relatorios/uVisualizarRelatorio.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>

namespace {
QString textoPDF(const QString& caminho)
{
    QProcess p;
    p.start("pdftotext", {"-layout", caminho, "-"});
    if (!p.waitForFinished(30000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

class RelatorioGenerico : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        QSqlQuery q(banco());
        ASSERT_TRUE(q.exec("CREATE TABLE \"lanc\" (\"id\" varchar(32) NOT NULL PRIMARY KEY, \"nome\" varchar(40), "
                           "\"valor\" decimal(15,2), \"segredo\" varchar(20))"));
        for (int i = 0; i < 60; ++i) {
            q.prepare("INSERT INTO \"lanc\" VALUES (?, ?, ?, 'OCULTO')");
            q.addBindValue(QString::number(i));
            q.addBindValue(QString("CLIENTE %1 & FILHOS").arg(i, 2, 10, QChar('0')));
            q.addBindValue(i == 0 ? 1234.56 - 59 * 0.5 : 0.5);
            ASSERT_TRUE(q.exec());
        }
        modelo.definirColunas({{"nome", "Nome do Cliente", 250}, {"segredo", "Segredo", 100}, {"valor", "Valor", 120, FormatoCampo::MoedaRegional}});
        ASSERT_TRUE(modelo.abrir(banco(), {"SELECT * FROM \"lanc\" ORDER BY \"id\"", {}}));
        grade.setModel(&modelo);
        aplicarLarguras(&grade);
        grade.setColumnHidden(1, true); // hidden by the user: not printed
        SessaoGlobal.sistemaSite = "www.quorvel.example";
    }
    ModeloConsulta modelo;
    QTableView grade;
};
}

// The rows of the grid, their columns as shown, the title, the site, page numbers and the
// money total end up in the PDF; a hidden column does not.
TEST_F(RelatorioGenerico, PDFContemAsLinhas)
{
    TformRelatorioGenerico r;
    r.titulorelatorio = "LOJA - RELATÓRIO DE CLIENTES";
    r.dbgridRecebida = &grade;
    r.queryRecebida = &modelo;
    r.campototalmoeda = "valor";
    r.carregarColunas();
    ASSERT_EQ(r.colunas().size(), 2);
    EXPECT_EQ(r.colunas()[0].largura, 250);

    RelatorioPronto pronto;
    QString erro;
    ASSERT_TRUE(r.prepararRelatorio(&pronto, &erro)) << erro.toStdString();
    EXPECT_TRUE(QFile::exists(caminho("modeloGenericoGerado.html")));
    const QString pdf = caminho("clientes.pdf");
    ASSERT_TRUE(salvarRelatorioPDF(pronto, pdf, &erro)) << erro.toStdString();
    const QString texto = textoPDF(pdf);
    for (const QString& esperado :
         {QString("LOJA - RELATÓRIO DE CLIENTES"), QString("Nome do Cliente"), QString("CLIENTE 00 & FILHOS"),
          QString("CLIENTE 59 & FILHOS"), QString("www.quorvel.example"), QString("Total: R$ 1.234,56"), QString("R$ 0,50")})
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.left(2000).toStdString();
    EXPECT_FALSE(texto.contains("OCULTO"));
    // 60 rows take more than one landscape page: numbered, the column titles repeated.
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setOutputFormat(QPrinter::PdfFormat);
    configurarPaginaRelatorio(pronto, &impressora);
    const int paginas = contarPaginasRelatorio(pronto, &impressora);
    EXPECT_GT(paginas, 1);
    EXPECT_TRUE(texto.contains(QString("2/%1").arg(paginas)));
    EXPECT_EQ(texto.count("Nome do Cliente"), paginas);
}

// Editing the list: a column set to width 0 and a removed column are both left out.
TEST_F(RelatorioGenerico, ColunaRemovidaOuLarguraZero)
{
    TformRelatorioGenerico r;
    r.titulorelatorio = "T";
    r.dbgridRecebida = &grade;
    r.queryRecebida = &modelo;
    r.carregarColunas();
    r.editarColuna(0);
    r.removerColuna();
    ASSERT_EQ(r.colunas().size(), 1);
    EXPECT_EQ(r.colunas()[0].campo, "valor");
    auto colunas = r.colunas();
    colunas << ColunaRelatorio{"nome", "Nome", 0};
    r.definirColunas(colunas);
    RelatorioPronto pronto;
    ASSERT_TRUE(r.prepararRelatorio(&pronto, nullptr));
    ASSERT_TRUE(salvarRelatorioPDF(pronto, caminho("r.pdf")));
    const QString texto = textoPDF(caminho("r.pdf"));
    EXPECT_TRUE(texto.contains("R$ 0,50"));
    EXPECT_FALSE(texto.contains("CLIENTE"));
}

// A grid wider than the landscape page: its columns are narrowed and the text made smaller
// until the body lies within the page, long words included; the column unticked in the
// chooser is not printed; the window's title is printed without its decoration.
TEST_F(RelatorioGenerico, GradeLargaCabeNaPaginaEColunaDesmarcadaNaoSai)
{
    QSqlQuery q(banco());
    QString colunasSql;
    QList<ColunaGrade> colunasGrade;
    for (int c = 0; c < 10; ++c) {
        colunasSql += QString(", \"c%1\" varchar(60)").arg(c);
        colunasGrade << ColunaGrade{QString("c%1").arg(c), QString("Coluna %1").arg(c), 220};
    }
    ASSERT_TRUE(q.exec("CREATE TABLE \"larga\" (\"id\" varchar(32) NOT NULL PRIMARY KEY" + colunasSql + ")"));
    for (int i = 0; i < 5; ++i) {
        q.prepare("INSERT INTO \"larga\" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        q.addBindValue(QString::number(i));
        for (int c = 0; c < 10; ++c)
            q.addBindValue(c == 4 ? QString("ESCONDIDA%1").arg(i)
                                  : QString("L%1C%2-%3").arg(i).arg(c).arg(QString(24, QChar(u'X'))));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    ModeloConsulta larga;
    larga.definirColunas(colunasGrade);
    ASSERT_TRUE(larga.abrir(banco(), {"SELECT * FROM \"larga\" ORDER BY \"id\"", {}}));
    QTableView gradeLarga;
    gradeLarga.setModel(&larga);
    aplicarLarguras(&gradeLarga);

    TformRelatorioGenerico r;
    r.titulorelatorio = ".:: Larga - Pesquisa ::.";
    r.dbgridRecebida = &gradeLarga;
    r.queryRecebida = &larga;
    r.carregarColunas();
    auto* lista = r.findChild<QListWidget*>("ListaTitulos");
    ASSERT_TRUE(lista);
    ASSERT_EQ(lista->count(), 10);
    EXPECT_EQ(lista->item(4)->checkState(), Qt::Checked);
    lista->item(4)->setCheckState(Qt::Unchecked); // the user's click on the box
    EXPECT_FALSE(r.colunas()[4].imprimir);

    RelatorioPronto pronto;
    QString erro;
    ASSERT_TRUE(r.prepararRelatorio(&pronto, &erro)) << erro.toStdString();
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setOutputFormat(QPrinter::PdfFormat);
    configurarPaginaRelatorio(pronto, &impressora);
    const double pagina = impressora.pageLayout().paintRectPixels(impressora.resolution()).width();
    EXPECT_LE(larguraCorpoRelatorio(pronto, &impressora), pagina);

    ASSERT_TRUE(salvarRelatorioPDF(pronto, caminho("larga.pdf"), &erro)) << erro.toStdString();
    const QString texto = textoPDF(caminho("larga.pdf"));
    EXPECT_TRUE(texto.contains("Larga - Pesquisa")) << texto.toStdString();
    EXPECT_FALSE(texto.contains(".::"));
    EXPECT_FALSE(texto.contains("ESCONDIDA"));
    // The last column, at the right edge, is printed: its title and its long values.
    EXPECT_TRUE(texto.contains("Coluna 9")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("L4C9")) << texto.toStdString();
}

// With "Sempre Imprimir Automaticamente" stored, showing the window opens the preview at
// once, and the window closes 1.5 s after the preview is closed.
TEST_F(RelatorioGenerico, ImprimirAutomatico)
{
    gravarINIString("relatoriogenerico", "checkImprimirAutomatico", "true", "config-local.ini");
    TformRelatorioGenerico r;
    r.titulorelatorio = "T";
    r.dbgridRecebida = &grade;
    r.queryRecebida = &modelo;
    QString previa;
    quandoAbrirModal<TformVisualizarRelatorio>([&](TformVisualizarRelatorio* v) { previa = v->windowTitle(); });
    QTimer::singleShot(15000, &r, &QDialog::reject); // never hang the run
    QElapsedTimer t;
    t.start();
    r.exec();
    EXPECT_EQ(previa, ".:: T ::.");
    EXPECT_GE(t.elapsed(), 1400);
    EXPECT_EQ(r.result(), QDialog::Accepted);
}
