/*
 * Carries a finished text to a printer queue, a PDF or the clipboard, and builds the controls,
 * fonts and dialogs needed for that. Printing reads the queue's thermal settings first and then
 * takes one of two roads, ESC/POS data or a page drawn in the font. The PDF wraps the text in a
 * small HTML report. Fonts travel between the stored form and QFont through a pair of conversions
 * that must agree on the style bits.
 */
#include "sales/impressao/windows/impressaoTexto.h"

#include "core/mensagens.h"
#include "core/windows/relatorios/imprimirRelatorio.h"
#include "platform/areaTransferencia.h"
#include "platform/impressao/impressoras.h"
#include "sales/impressao/windows/uImpressoraFilaTermica.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QSlider>
#include <QUrl>

QSlider* sliderColunasImpressao(QWidget* pai, int maximo)
{
    auto* s = new QSlider(Qt::Horizontal, pai);
    s->setObjectName(QStringLiteral("sliderColunas"));
    s->setRange(20, maximo);
    return s;
}

QComboBox* comboMargensImpressao(QWidget* pai)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(QStringLiteral("cmbMargens"));
    c->addItems({"Nenhuma", "1 Espaço", "2 Espaços", "3 Espaços", "4 Espaços", "5 Espaços"});
    return c;
}

FonteINI fontePadraoImpressao() { return FonteINI{}; }

QFont fonteQt(const FonteINI& f)
{
    QFont r(f.nome.isEmpty() ? QStringLiteral("Courier New") : f.nome);
    r.setStyleHint(QFont::Monospace);
    r.setPointSize(f.tamanho > 0 ? f.tamanho : 10);
    // The style is a sum of bits: 1 bold, 2 italic, 4 underline, 8 strikeout. A stored 5 gives
    // bold and underlined. fonteINI writes the same bits, so both must change together.
    r.setBold(f.estilo & 1);
    r.setItalic(f.estilo & 2);
    r.setUnderline(f.estilo & 4);
    r.setStrikeOut(f.estilo & 8);
    return r;
}

FonteINI fonteINI(const QFont& f)
{
    FonteINI r;
    r.nome = f.family();
    // pointSize() is -1 for a font sized in pixels; 10 is stored instead.
    r.tamanho = f.pointSize() > 0 ? f.pointSize() : 10;
    r.estilo = (f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) | (f.strikeOut() ? 8 : 0);
    return r;
}

bool imprimirTextoFila(const QString& fila, const QString& texto, const QFont& fonte, int colunas,
                       const QString& titulo, QString* erro)
{
    const ConfigFilaTermica termica = lerFilaTermica(fila);
    // fonte matters only on this road; colunas only on the ESC/POS one, through configPosFila.
    if (!termica.escPos) return imprimirTextoImpressora(fila, texto, fonte, titulo, erro);
    return imprimirDadosImpressora(fila, gerarEscPosTexto(texto, configPosFila(fila, termica, colunas)), titulo, erro);
}

bool configurarFilaTermica(QWidget* pai, const QString& fila)
{
    if (fila.trimmed().isEmpty()) {
        mensagens().avisar(QStringLiteral("Escolha a impressora antes de configurá-la."));
        return false;
    }
    TformImpressoraFilaTermica janela(fila, pai);
    return janela.exec() == QDialog::Accepted;
}

bool escolherImpressoraDialogo(QWidget* pai, const QString& atual, QString* nome, int* indice)
{
    QPrinter impressora;
    if (!atual.isEmpty()) impressora.setPrinterName(atual);
    QPrintDialog dialogo(&impressora, pai);
    // A file has no position in listarImpressoras(), which the answer needs, so that option is
    // off.
    dialogo.setOption(QAbstractPrintDialog::PrintToFile, false);
    if (dialogo.exec() != QDialog::Accepted) return false;
    *nome = impressora.printerName();
    *indice = listarImpressoras().indexOf(*nome);
    // A printer accepted in the dialog but absent from the list gives index -1 and false; nome has
    // been written by then, so callers must look at the answer first.
    return *indice >= 0;
}

bool salvarTextoPDF(const QString& texto, const QFont& fonte, const QString& nomeSugerido, QString caminho,
                    QWidget* pai, bool abrir, QString* erro, QString* caminhoGravado)
{
    if (caminhoGravado) caminhoGravado->clear();
    if (caminho.trimmed().isEmpty()) {
        QFileDialog dialogo(pai, QStringLiteral("Salvar PDF"));
        dialogo.setAcceptMode(QFileDialog::AcceptSave);
        dialogo.setNameFilter(QStringLiteral("Arquivos PDF (*.pdf)"));
        dialogo.setDefaultSuffix(QStringLiteral("pdf"));
        dialogo.selectFile(nomeSugerido.isEmpty() ? QStringLiteral("documento.pdf") : nomeSugerido + ".pdf");
        // A cancelled dialog is no error: the answer is true and caminhoGravado, cleared above,
        // stays empty, which is how a caller tells it from a saved file.
        if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return true;
        caminho = dialogo.selectedFiles().first();
    }
    if (QFileInfo(caminho).suffix().isEmpty()) caminho += QStringLiteral(".pdf");
    RelatorioPronto r;
    r.estilo = QStringLiteral("<style>pre { font-family: '%1'; font-size: %2pt; font-weight: %3; font-style: %4; }</style>")
                   .arg(fonte.family().toHtmlEscaped())
                   .arg(fonte.pointSize() > 0 ? fonte.pointSize() : 10)
                   .arg(fonte.bold() ? QStringLiteral("bold") : QStringLiteral("normal"))
                   .arg(fonte.italic() ? QStringLiteral("italic") : QStringLiteral("normal"));
    QString corpo = texto;
    // The pair goes first: were the lone return replaced before it, each \r\n would become two
    // line breaks in the pre block.
    corpo.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
    // Escaping keeps a < or & in the text from being read as markup.
    r.corpo = "<pre>" + corpo.toHtmlEscaped() + "</pre>";
    r.tamanhoPagina = QStringLiteral("A4");
    QString falha;
    if (!salvarRelatorioPDF(r, caminho, &falha)) {
        if (erro) *erro = QStringLiteral("Falha ao preparar o relatório para o PDF.");
        return false;
    }
    if (caminhoGravado) *caminhoGravado = caminho;
    if (abrir) QDesktopServices::openUrl(QUrl::fromLocalFile(caminho));
    return true;
}

void copiarTextoImpressao(const QString& texto)
{
    copiarTextoAreaTransferencia(texto);
    mensagens().informar(QStringLiteral("Conteúdo do texto copiado para área de transferência."));
}

void copiarTextoWhatsApp(const QString& texto)
{
    copiarTextoAreaTransferencia("```" + texto + "```");
    mensagens().informar(QStringLiteral("Conteúdo do texto copiado, pode colar na conversa do WhatsApp."));
}

void oferecerCompartilhar(QMenu* menu, QObject* contexto, std::function<void()> gerarPDF,
                          std::function<QString()> texto)
{
    // The functions are copied into the actions, and texto runs at the click, so the copy takes
    // the text as it is then.
    menu->addAction(QStringLiteral("Gerar PDF..."), contexto, [gerarPDF] { gerarPDF(); });
    menu->addAction(QStringLiteral("Copiar Texto..."), contexto, [texto] { copiarTextoImpressao(texto()); });
    menu->addAction(QStringLiteral("Copiar WhatsApp..."), contexto, [texto] { copiarTextoWhatsApp(texto()); });
}
