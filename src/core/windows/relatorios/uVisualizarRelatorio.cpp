/*
 * Shows a finished report as printed pages and sends it to the printer or to a file. The window
 * keeps its own copy of the report, and the preview and the print command draw from it with
 * desenharRelatorio on the same QPrinter. PDF and HTML are made from that report, while the
 * spreadsheet and text come from the table given to definirTabela, which also switches their two
 * buttons on or off. Saving methods come in pairs: one asks for a path, the other writes to it.
 */
#include "core/windows/relatorios/uVisualizarRelatorio.h"

#include "core/mensagens.h"
#include "core/reports/funcaoExportarRelatorio.h"
#include "core/windows/relatorios/imprimirRelatorio.h"
#include "core/windows/base/posicoes/posicoesFormulario.h"
#include "platform/pastaPrograma.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

TformVisualizarRelatorio::TformVisualizarRelatorio(const RelatorioPronto& relatorio, const QString& titulo, QWidget* pai)
    : TformDialogoBase(QStringLiteral("formVisualizarRelatorio"), pai, Opcoes{.guardarPosicao = false})
    , m_relatorio(relatorio)
    , m_titulo(tituloSemDecoracao(titulo))
    , m_impressora(new QPrinter(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("formVisualizarRelatorio"));
    const QString t = tituloSemDecoracao(titulo);
    setWindowTitle(".:: " + (t.isEmpty() ? QStringLiteral("Relatório") : t) + " ::.");
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    // Each side is limited on its own: a maximum of 1280 x 650 gives a window of 1000 x 650.
    resize(QSize(1000, 700).boundedTo(tamanhoMaximoJanela()));
    // Before the preview is created, so that it starts with the report's paper size and margins.
    configurarPaginaRelatorio(m_relatorio, m_impressora);

    auto* barra = new QToolBar(this);
    m_visualizacao = new QPrintPreviewWidget(m_impressora, this);
    // Sent whenever the preview needs its pages again, so m_relatorio must last as long as the
    // window.
    connect(m_visualizacao, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* p) { desenharRelatorio(m_relatorio, p); });

    barra->addAction(QStringLiteral("Imprimir..."), this, [this] { imprimir(); });
    barra->addAction(QStringLiteral("Salvar PDF..."), this, [this] { salvarPDF(); });
    barra->addAction(QStringLiteral("Salvar HTML..."), this, [this] { salvarHTML(); });
    acaoPlanilha = barra->addAction(QStringLiteral("Salvar Excel..."), this, [this] { salvarPlanilha(); });
    acaoTexto = barra->addAction(QStringLiteral("Salvar Texto..."), this, [this] { salvarTexto(); });
    // Starts with both table buttons disabled; it touches acaoPlanilha and acaoTexto, so it must
    // follow their creation.
    definirTabela({});
    barra->addSeparator();
    barra->addAction(QStringLiteral("Zoom +"), m_visualizacao, [this] { m_visualizacao->zoomIn(); });
    barra->addAction(QStringLiteral("Zoom -"), m_visualizacao, [this] { m_visualizacao->zoomOut(); });
    barra->addAction(QStringLiteral("Largura da Página"), m_visualizacao, &QPrintPreviewWidget::fitToWidth);
    barra->addAction(QStringLiteral("Página Inteira"), m_visualizacao, &QPrintPreviewWidget::fitInView);
    barra->addSeparator();
    barra->addAction(QStringLiteral("Fechar [ESC]"), this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(barra);
    layout->addWidget(m_visualizacao, 1);
}

// The preview is a child widget and would otherwise be deleted by the base class after this body,
// when the printer it uses is already gone. The printer has no parent and must be freed here.
TformVisualizarRelatorio::~TformVisualizarRelatorio()
{
    delete m_visualizacao; // before the printer it draws on
    m_visualizacao = nullptr;
    delete m_impressora;
}

// The dialog works on the preview's own printer, so the choices made in it stay in m_impressora
// for the next printing. Cancelling returns false without a message.
bool TformVisualizarRelatorio::imprimir()
{
    QPrintDialog dialogo(m_impressora, this);
    if (dialogo.exec() != QDialog::Accepted) return false;
    if (!desenharRelatorio(m_relatorio, m_impressora)) {
        mensagens().erro(QStringLiteral("Não foi possível imprimir o relatório."));
        return false;
    }
    return true;
}

bool TformVisualizarRelatorio::salvarPDF()
{
    // The folder and the file name are joined as they are, so pastaPrograma() has to end with a
    // separator.
    const QString caminho = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar Relatório em PDF"),
                                                         pastaPrograma() + QStringLiteral("relatorio.pdf"),
                                                         QStringLiteral("Arquivos PDF (*.pdf)"));
    if (caminho.isEmpty()) return false;
    QString erro;
    if (salvarPDF(caminho, &erro)) return true;
    mensagens().erro(erro);
    return false;
}

bool TformVisualizarRelatorio::salvarPDF(const QString& caminho, QString* erro)
{
    return salvarRelatorioPDF(m_relatorio, caminho, erro);
}

// The table is set before exec, which blocks until the window closes; with the default empty table
// the spreadsheet and text buttons stay disabled.
void visualizarRelatorio(const RelatorioPronto& relatorio, const QString& titulo, QWidget* pai,
                         const QList<QStringList>& tabela)
{
    TformVisualizarRelatorio janela(relatorio, titulo, pai);
    janela.definirTabela(tabela);
    janela.exec();
}

void TformVisualizarRelatorio::definirTabela(const QList<QStringList>& linhas)
{
    m_tabela = linhas;
    // The spreadsheet needs a registered writer besides the rows; text needs just the rows.
    acaoPlanilha->setEnabled(!m_tabela.isEmpty() && gravadorPlanilhaRelatorio().definido());
    acaoTexto->setEnabled(!m_tabela.isEmpty());
}

// Shared by the HTML, spreadsheet and text commands: asks for the path, then calls the method
// given in salvar. The parameter's type makes the compiler pick the overload that takes a path.
// Cancelling returns false silently, a failed write shows a message.
bool TformVisualizarRelatorio::salvarComo(const QString& tituloDialogo, const QString& arquivo, const QString& filtro,
                                          bool (TformVisualizarRelatorio::*salvar)(const QString&, QString*))
{
    const QString caminho = QFileDialog::getSaveFileName(this, tituloDialogo, pastaPrograma() + arquivo, filtro);
    if (caminho.isEmpty()) return false;
    QString erro;
    if ((this->*salvar)(caminho, &erro)) return true;
    mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível salvar o relatório."), erro));
    return false;
}

bool TformVisualizarRelatorio::salvarHTML()
{
    return salvarComo(QStringLiteral("Salvar Relatório em HTML"), QStringLiteral("relatorio.html"),
                      QStringLiteral("Páginas HTML (*.html)"), &TformVisualizarRelatorio::salvarHTML);
}

bool TformVisualizarRelatorio::salvarHTML(const QString& caminho, QString* erro)
{
    return salvarRelatorioHTML(m_relatorio, caminho, erro);
}

bool TformVisualizarRelatorio::salvarPlanilha()
{
    // The method is public and can be called without the button, so it checks the button's state
    // itself.
    if (!acaoPlanilha->isEnabled()) return false;
    return salvarComo(QStringLiteral("Salvar Relatório em Excel"), QStringLiteral("relatorio.xlsx"),
                      QStringLiteral("Planilhas do Excel (*.xlsx)"), &TformVisualizarRelatorio::salvarPlanilha);
}

// Without a writer or rows it returns false and leaves erro untouched. A title of 40 characters
// names the sheet with its first 31, an empty one gives "Relatório".
bool TformVisualizarRelatorio::salvarPlanilha(const QString& caminho, QString* erro)
{
    const auto gravar = gravadorPlanilhaRelatorio().funcao();
    if (!gravar || m_tabela.isEmpty()) return false;
    // A sheet's name is at most 31 characters.
    const QString planilha = (m_titulo.isEmpty() ? QStringLiteral("Relatório") : m_titulo).left(31);
    return gravar(caminho, planilha, m_tabela, erro);
}

bool TformVisualizarRelatorio::salvarTexto()
{
    if (!acaoTexto->isEnabled()) return false;
    return salvarComo(QStringLiteral("Salvar Relatório em Texto"), QStringLiteral("relatorio.txt"),
                      QStringLiteral("Arquivos de Texto (*.txt)"), &TformVisualizarRelatorio::salvarTexto);
}

// An empty table returns false before a file is touched, and erro is left as it was.
bool TformVisualizarRelatorio::salvarTexto(const QString& caminho, QString* erro)
{
    if (m_tabela.isEmpty()) return false;
    return salvarTabelaTexto(m_tabela, caminho, erro);
}
