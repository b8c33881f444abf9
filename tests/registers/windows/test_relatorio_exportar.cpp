/*
 * Saves a report preview as a spreadsheet, an HTML page and plain text, then reads each file back
 * and compares it with the rows. The fixture fills a small table, opens it in a model and shows it
 * in a grid with one column hidden. The generic report takes grid and model and yields both the
 * finished pages and a table of rows, and the preview needs that table for the spreadsheet and
 * text formats. Two helpers read the saved files.
 */
#include "core/ganchos.h"
#include "core/records/modeloConsulta.h"
#include "core/reports/funcaoExportarRelatorio.h"
#include "core/windows/base/posicoes/posicoesDBGrid.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"
#include "core/windows/relatorios/uVisualizarRelatorio.h"
#include "registers/windows/janelasCadastros.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"

#include <QAction>
#include <QFile>
#include <QSqlQuery>
#include <QTableView>
#include <QXmlStreamReader>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace {
// The sheet's rows as a spreadsheet reader sees them: its inline strings, cell by cell.
QList<QStringList> lerPlanilha(const QString& caminho)
{
    // A file that does not open, a missing sheet or broken XML all give an empty list, which the
    // caller's row count then catches. The zip is declared before the file that points to it, so
    // it is destroyed after it.
    QuaZip zip(caminho);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile("xl/worksheets/sheet1.xml")) return {};
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QXmlStreamReader x(f.readAll());
    QList<QStringList> linhas;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        // Cells are told apart only by their text elements: a cell without one adds nothing, and
        // the cells after it move one place to the left.
        if (x.name() == QLatin1String("row")) linhas << QStringList();
        else if (x.name() == QLatin1String("t") && !linhas.isEmpty()) linhas.last() << x.readElementText();
    }
    // A parse error also ends the loop, so rows read up to that point are dropped rather than
    // returned as a short sheet.
    return x.hasError() ? QList<QStringList>() : linhas;
}

QString lerTexto(const QString& caminho)
{
    // Opened without the text flag, so line ends arrive as written and the \r\n can be compared. A
    // file that cannot be opened reads as empty.
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class RelatorioExportar : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        QSqlQuery q(banco());
        ASSERT_TRUE(q.exec("CREATE TABLE \"lanc\" (\"id\" varchar(32) NOT NULL PRIMARY KEY, \"nome\" varchar(40), "
                           "\"valor\" decimal(15,2), \"segredo\" varchar(20))"));
        // Each row tests something: an ampersand that HTML must escape, a tab that would split a
        // text column, an accented name and a zero amount.
        const std::pair<const char*, double> linhas[] = {{"ANA & FILHOS", 12.5}, {"BRUNO\tSILVA", 1234.56}, {"CÉLIA", 0}};
        int i = 0;
        for (const auto& [nome, valor] : linhas) {
            // Every row carries OCULTO in the hidden column, so a leak from any row would show.
            q.prepare("INSERT INTO \"lanc\" VALUES (?, ?, ?, 'OCULTO')");
            q.addBindValue(QString::number(i++));
            q.addBindValue(QString::fromUtf8(nome));
            q.addBindValue(valor);
            ASSERT_TRUE(q.exec());
        }
        modelo.definirColunas({{"nome", "Nome do Cliente", 250}, {"segredo", "Segredo", 100},
                               {"valor", "Valor", 120, FormatoCampo::MoedaRegional}});
        ASSERT_TRUE(modelo.abrir(banco(), {"SELECT * FROM \"lanc\" ORDER BY \"id\"", {}}));
        grade.setModel(&modelo);
        aplicarLarguras(&grade);
        // Column 1 is "segredo". It is hidden in the grid alone and the model still holds it, so
        // the exports have to follow the grid.
        grade.setColumnHidden(1, true);
    }
    void TearDown() override
    {
        limparGanchos();
        gravadorPlanilhaRelatorio().limpar();
        BancoEmbutidoFixture::TearDown();
    }
    // Declared before the grid, so the grid is destroyed first and never outlives its model.
    ModeloConsulta modelo;
    QTableView grade;
};
}

// The preview of the generic report saves the rows it shows as a spreadsheet, an HTML page and
// text, each read back with its rows; a hidden column is in none of them.
TEST_F(RelatorioExportar, PlanilhaHTMLETextoComAsLinhas)
{
    registrarJanelasCadastros();
    TformRelatorioGenerico r;
    r.titulorelatorio = "LOJA - RELATÓRIO DE CLIENTES";
    r.dbgridRecebida = &grade;
    r.queryRecebida = &modelo;
    r.carregarColunas();
    RelatorioPronto pronto;
    QString erro;
    ASSERT_TRUE(r.prepararRelatorio(&pronto, &erro)) << erro.toStdString();
    TformVisualizarRelatorio v(pronto, r.titulorelatorio);
    v.definirTabela(r.tabela());
    ASSERT_TRUE(v.acaoPlanilha->isEnabled());

    const QString xlsx = caminho("clientes.xlsx");
    ASSERT_TRUE(v.salvarPlanilha(xlsx, &erro)) << erro.toStdString();
    const QList<QStringList> planilha = lerPlanilha(xlsx);
    // One heading row and three data rows; the indexing below relies on this count.
    ASSERT_EQ(planilha.size(), 4);
    EXPECT_EQ(planilha[0], (QStringList{"Nome do Cliente", "Valor"}));
    EXPECT_EQ(planilha[1], (QStringList{"ANA & FILHOS", "R$ 12,50"}));
    // Amounts reach the sheet as formatted text: 1234.56 is read back as R$ 1.234,56.
    EXPECT_EQ(planilha[2][1], "R$ 1.234,56");
    EXPECT_EQ(planilha[3][0], "CÉLIA");

    const QString html = caminho("clientes.html");
    ASSERT_TRUE(v.salvarHTML(html, &erro)) << erro.toStdString();
    const QString pagina = lerTexto(html);
    for (const char* esperado : {"<!DOCTYPE html>", "LOJA - RELATÓRIO DE CLIENTES", "ANA &amp; FILHOS", "R$ 1.234,56", "CÉLIA"})
        EXPECT_TRUE(pagina.contains(QString::fromUtf8(esperado))) << esperado;
    // No page placeholder may be left unfilled in the saved page.
    EXPECT_FALSE(pagina.contains("{{pagina"));
    EXPECT_FALSE(pagina.contains("OCULTO"));

    const QString txt = caminho("clientes.txt");
    ASSERT_TRUE(v.salvarTexto(txt, &erro)) << erro.toStdString();
    // A tab inside a cell would move the columns: it becomes a blank.
    EXPECT_EQ(lerTexto(txt), QString::fromUtf8("Nome do Cliente\tValor\r\nANA & FILHOS\tR$ 12,50\r\n"
                                               "BRUNO SILVA\tR$ 1.234,56\r\nCÉLIA\tR$ 0,00\r\n"));

    // Without the rows (a report of its own) only the page formats are offered.
    TformVisualizarRelatorio sem(pronto, r.titulorelatorio);
    EXPECT_FALSE(sem.acaoPlanilha->isEnabled());
    EXPECT_FALSE(sem.acaoTexto->isEnabled());
    // Called directly, past the disabled action, the save must still refuse and must not leave an
    // empty file behind.
    EXPECT_FALSE(sem.salvarTexto(caminho("nada.txt"), &erro));
    EXPECT_FALSE(QFile::exists(caminho("nada.txt")));
}
