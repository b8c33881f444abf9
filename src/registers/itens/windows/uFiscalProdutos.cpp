/*
 * Fills a grid with the fiscal query when the dialog is opened and hands the loaded rows out as
 * clipboard text, text file, workbook or printed report. These outputs take the grid's model as
 * their source and run no query here, so btnFiltrarClick has to have loaded it first. Each file
 * export is split in two: one method asks for the path, the other writes to a given path and can
 * be called without a file dialog. Buttons and context menu lead to the same methods.
 */
#include "registers/itens/windows/uFiscalProdutos.h"

#include "core/mensagens.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"
#include "platform/pastaPrograma.h"
#include "registers/itens/funcaoItensFerramentas.h"
#include "registers/itens/planilhaXlsx.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>
#include <QVBoxLayout>

TformFiscalProdutos::TformFiscalProdutos(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formFiscalProdutos"), pai)
{
    setWindowTitle(QStringLiteral(".:: Relatório Fiscal do Cadastro dos Itens ::."));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1000, 600);
    DBGrid = new TGradeConsulta(QStringLiteral("DBGrid1"), this);
    QList<ColunaGrade> colunas;
    // The list from colunasRelatorioFiscal alone decides which columns the grid has and in what
    // order; each name fills both text fields of its ColunaGrade.
    for (const QString& c : colunasRelatorioFiscal()) colunas.append({c, c, 100});
    DBGrid->definirColunas(colunas);
    btnFechar = new QPushButton(QStringLiteral("Fechar Janela [ESC]"), this);
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    btnExportarExcel = new QPushButton(QStringLiteral("Exportar Excel"), this);
    btnCopiarTexto = new QPushButton(QStringLiteral("Copiar Texto"), this);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnImprimir, &QPushButton::clicked, this, &TformFiscalProdutos::imprimir);
    connect(btnExportarExcel, &QPushButton::clicked, this, &TformFiscalProdutos::exportarExcel);
    connect(btnCopiarTexto, &QPushButton::clicked, this, &TformFiscalProdutos::copiarTexto);
    // The menu repeats three of the buttons and adds saving as text, which has no button.
    popup = new QMenu(this);
    connect(popup->addAction(QStringLiteral("Copiar Texto...")), &QAction::triggered, this, &TformFiscalProdutos::copiarTexto);
    connect(popup->addAction(QStringLiteral("Exportar Excel...")), &QAction::triggered, this, &TformFiscalProdutos::exportarExcel);
    connect(popup->addAction(QStringLiteral("Imprimir...")), &QAction::triggered, this, &TformFiscalProdutos::imprimir);
    connect(popup->addAction(QStringLiteral("Salvar Texto...")), &QAction::triggered, this, &TformFiscalProdutos::salvarTexto);
    DBGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // In a scrolling view this point is given in the viewport's coordinates, so the viewport maps
    // it to the screen; mapping from the grid itself would shift the menu by the size of the
    // headers.
    connect(DBGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { popup->popup(DBGrid->viewport()->mapToGlobal(p)); });

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnCopiarTexto);
    botoes->addWidget(btnExportarExcel);
    botoes->addWidget(btnImprimir);
    botoes->addStretch(1);
    botoes->addWidget(btnFechar);
    auto* l = new QVBoxLayout(this);
    l->addWidget(DBGrid, 1);
    l->addLayout(botoes);
}

void TformFiscalProdutos::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // A spontaneous show comes from the window system, as when a minimised window is restored.
    // Skipping it keeps the query from running again each time.
    if (!e->spontaneous()) btnFiltrarClick();
}

// Loads the grid, or loads it anew when called again. A failure is told to the user with the text
// from recarregar as detail, and the window stays open.
void TformFiscalProdutos::btnFiltrarClick()
{
    QString erro;
    if (!DBGrid->recarregar(consultaRelatorioFiscal(), QString(), &erro))
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar o relatório fiscal."), erro));
}

// Covers two cases: no query result is open, or an open one has no rows. The order matters, as the
// rows are counted only on an open model.
bool TformFiscalProdutos::tabelaVazia() const { return !DBGrid->modelo()->aberto() || DBGrid->modelo()->linhas() == 0; }

void TformFiscalProdutos::copiarTexto()
{
    if (tabelaVazia()) {
        mensagens().informar(QStringLiteral("Não há dados para serem copiados."));
        return;
    }
    QApplication::clipboard()->setText(textoTabelaFiscal(*DBGrid->modelo()));
    mensagens().informar(QStringLiteral("Tabela de dados copiada para a área de transferência!\r\nAbra o Excel ou qualquer "
                                        "outro aplicativo e cole (Ctrl+V) o conteúdo."));
}

void TformFiscalProdutos::salvarTexto()
{
    if (tabelaVazia()) {
        mensagens().informar(QStringLiteral("Não há dados para serem salvos."));
        return;
    }
    QFileDialog d(this, QStringLiteral("Salvar tabela como texto"), QString(), QString());
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setNameFilters({QStringLiteral("Arquivo de Texto (*.txt)"), QStringLiteral("Arquivo CSV (*.csv)"),
                      QStringLiteral("Todos os arquivos (*.*)")});
    // Added only when the typed name has no suffix, so a name ending in .csv keeps it. The filter
    // chosen has no effect on the content: the same text is written for each.
    d.setDefaultSuffix(QStringLiteral("txt"));
    d.selectFile(QStringLiteral("Relatorio_Produtos.txt"));
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return;
    salvarTextoEm(d.selectedFiles().first());
}

bool TformFiscalProdutos::salvarTextoEm(const QString& caminho)
{
    // Asked again although salvarTexto has asked already, because this method is public and can be
    // called with a path directly.
    if (tabelaVazia()) {
        mensagens().informar(QStringLiteral("Não há dados para serem salvos."));
        return false;
    }
    QFile f(caminho);
    // The file is opened without QIODevice::Text, so the line breaks go out just as
    // textoTabelaFiscal made them. The || keeps write from running on a file that did not open.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(textoTabelaFiscal(*DBGrid->modelo()).toUtf8()) < 0) {
        mensagens().erro("Não foi possível salvar o arquivo " + caminho);
        return false;
    }
    f.close();
    mensagens().informar("Arquivo salvo com sucesso em:\r\n" + caminho);
    return true;
}

void TformFiscalProdutos::exportarExcel()
{
    if (tabelaVazia()) {
        mensagens().informar(QStringLiteral("Não há dados para serem exportados."));
        return;
    }
    const QString caminho = QFileDialog::getSaveFileName(this, QStringLiteral("Exportar Excel"),
                                                         caminhoPrograma(QStringLiteral("Relatorio_Fiscal.xlsx")),
                                                         QStringLiteral("Pasta de Trabalho do Excel (*.xlsx)"));
    // An empty path means the user cancelled the dialog; nothing is written and no message
    // appears.
    if (caminho.isEmpty()) return;
    if (exportarExcelEm(caminho)) QDesktopServices::openUrl(QUrl::fromLocalFile(caminho));
}

bool TformFiscalProdutos::exportarExcelEm(const QString& caminho)
{
    if (tabelaVazia()) {
        mensagens().informar(QStringLiteral("Não há dados para serem exportados."));
        return false;
    }
    btnExportarExcel->setText(QStringLiteral("Aguarde..."));
    QString erro;
    const bool ok = gravarPlanilhaXlsx(caminho, QStringLiteral("Dados Fiscais"), linhasTabelaFiscal(*DBGrid->modelo()), &erro);
    // Put back before any error is shown, so the button does not still read "Aguarde..." behind
    // the message.
    btnExportarExcel->setText(QStringLiteral("Exportar Excel"));
    // gravarPlanilhaXlsx fills erro on each of its failures with a sentence made for the user, so
    // it is shown as it is.
    if (!ok) mensagens().erro(erro);
    return ok;
}

// The company's name is read from the session at each call, and the capitals apply to it as well
// as to the fixed words.
QString TformFiscalProdutos::tituloRelatorio() const
{
    return (lerSessao(&TSessaoGlobal::empresaNome) + " - Relatório Fiscal de Itens").toUpper();
}

void TformFiscalProdutos::imprimir()
{
    // The report only borrows the grid and its model. exec returns when the report is closed, so
    // both outlive it.
    TformRelatorioGenerico r(this);
    r.titulorelatorio = tituloRelatorio();
    r.queryRecebida = DBGrid->modelo();
    r.dbgridRecebida = DBGrid;
    r.exec();
}
