/*
 * Runs the import of rows pasted from a spreadsheet, with one window class serving two imports. A
 * derived constructor fills a Configuracao; the base class builds the widgets and takes from that
 * struct the caption, permission, header, template file name and routine. The user copies the
 * header or saves a template, pastes the filled rows into MemoDados and starts; the routine's
 * result is then spread over the two tabs and a message box.
 */
#include "sync/importacoes/windows/uImportarColagem.h"

#include "core/access/funcaoPermissoes.h"
#include "core/mensagens.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QString kResultado = QStringLiteral("Resultado da Importação:");
}

// c is a temporary built by the derived constructor, so handlers that run later read the copy in
// m_config. In that copy cabecalho is still a pointer: the list behind it must outlive the window.
TformImportarColagem::TformImportarColagem(const Configuracao& c, QWidget* pai)
    : TformDialogoBase(c.nome, pai)
    , m_config(c)
{
    setWindowTitle(c.titulo);
    auto* ajuda = new QLabel(QStringLiteral("1. Copie o cabeçalho e cole na planilha; 2. preencha os dados embaixo das "
                                            "colunas; 3. copie as linhas da planilha; 4. cole abaixo e comece a importação."),
                             this);
    ajuda->setWordWrap(true);
    MemoDados = new QPlainTextEdit(this);
    MemoDados->setObjectName(QStringLiteral("MemoDados"));
    MemoDados->setLineWrapMode(QPlainTextEdit::NoWrap);
    btnSalvar = new QPushButton(QStringLiteral("Começar Importação"), this);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    checkSubstituir = new QCheckBox(QStringLiteral("Substituir (caso já exista)"), this);
    checkSubstituir->setObjectName(QStringLiteral("checkSubstituir"));
    btnCopiarCabecalho = new QPushButton(QStringLiteral("Copiar Cabeçalho Planilha"), this);
    btnCopiarCabecalho->setObjectName(QStringLiteral("btnCopiarCabecalho"));
    btnSalvarPlanilhaModelo = new QPushButton(QStringLiteral("Salvar Planilha Modelo (Excel)"), this);
    btnSalvarPlanilhaModelo->setObjectName(QStringLiteral("btnSalvarPlanilhaModelo"));
    abas = new QTabWidget(this);
    logaviso = new QPlainTextEdit(kResultado, this);
    logaviso->setObjectName(QStringLiteral("logaviso"));
    sucesso = new QPlainTextEdit(kResultado, this);
    sucesso->setObjectName(QStringLiteral("sucesso"));
    for (QPlainTextEdit* m : {logaviso, sucesso}) m->setReadOnly(true);
    abas->addTab(logaviso, QStringLiteral("AVISOS"));
    abas->addTab(sucesso, QStringLiteral("SUCESSO"));
    abas->setCurrentWidget(c.abrirEmSucesso ? sucesso : logaviso);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnCopiarCabecalho);
    botoes->addWidget(btnSalvarPlanilhaModelo);
    botoes->addStretch(1);
    botoes->addWidget(checkSubstituir);
    botoes->addWidget(btnSalvar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ajuda);
    layout->addWidget(MemoDados, 3);
    layout->addLayout(botoes);
    layout->addWidget(abas, 2);

    connect(btnSalvar, &QPushButton::clicked, this, &TformImportarColagem::btnSalvarClick);
    connect(btnCopiarCabecalho, &QPushButton::clicked, this, &TformImportarColagem::btnCopiarCabecalhoClick);
    // clicked carries a bool, which does not convert to the QString parameter, and a member
    // pointer would lose the default argument; the lambda calls with the empty path that opens the
    // file dialog.
    connect(btnSalvarPlanilhaModelo, &QPushButton::clicked, this, [this] { btnSalvarPlanilhaModeloClick(); });
    atalho(QKeySequence(Qt::Key_Escape), [this] { close(); });
}

void TformImportarColagem::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Spontaneous events come from the window system, such as a restore after minimizing. The flag
    // is set before the check, so the permission is demanded once per window.
    if (e->spontaneous() || m_preparado) return;
    m_preparado = true;
    exigirPermissao(m_config.permissao, true, this);
}

void TformImportarColagem::btnSalvarClick()
{
    // Only the test is trimmed: the routine gets the text as pasted, leading tabs (empty first
    // cells) included.
    const QString texto = MemoDados->toPlainText();
    if (texto.trimmed().isEmpty()) {
        mensagens().avisar(QStringLiteral("Antes de começar cole os dados no espaço acima!"));
        return;
    }
    logaviso->setPlainText(kResultado);
    sucesso->setPlainText(kResultado);
    // The routine runs inside this call, so the window does not respond meanwhile. Qt stacks
    // override cursors; this one is popped before a message box can appear.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ResultadoColagem r = m_config.importar(texto, checkSubstituir->isChecked());
    QApplication::restoreOverrideCursor();
    // The lines are shown before the error is looked at, so whatever was reported up to a failure
    // stays readable.
    for (const QString& l : r.avisos) logaviso->appendPlainText(l);
    for (const QString& l : r.sucessos) sucesso->appendPlainText(l);
    // abrirEmSucesso has a second role here: without it a run that ends well shows no closing
    // message.
    if (!r.erro.isEmpty()) mensagens().erro(r.erro);
    else if (r.concluido && m_config.abrirEmSucesso) mensagens().informar(QStringLiteral("Processo Finalizado!"));
}

void TformImportarColagem::btnCopiarCabecalhoClick()
{
    QApplication::clipboard()->setText(textoCabecalho(*m_config.cabecalho));
}

void TformImportarColagem::btnSalvarPlanilhaModeloClick(const QString& caminho)
{
    QString arquivo = caminho;
    if (arquivo.isEmpty())
        arquivo = QFileDialog::getSaveFileName(this, QString(), m_config.arquivoModelo, QStringLiteral("Excel Files (*.xlsx)"));
    if (arquivo.isEmpty()) return;
    // The case is ignored: "modelo.XLSX" stays as it is, while "modelo" becomes "modelo.xlsx".
    if (!arquivo.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) arquivo += QStringLiteral(".xlsx");
    QString erro;
    if (!gravarPlanilhaModelo(arquivo, *m_config.cabecalho, &erro)) {
        mensagens().erro(erro);
        return;
    }
    // The workbook is opened only when the user chose the name in the dialog; a caller that passed
    // a path just gets the file.
    if (caminho.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo));
}

// The values follow the member order of Configuracao. The final true puts SUCESSO in front and
// asks for the closing message.
TformImportarPessoasEnderecos::TformImportarPessoasEnderecos(QWidget* pai)
    : TformImportarColagem({QStringLiteral("formImportarPessoasEnderecos"),
                            QStringLiteral(".:: Importar Lista de Pessoas com Endereço do Excel ::."),
                            QStringLiteral("Planilha de Importação de Pessoas.xlsx"), &cabecalhoPessoasEnderecos(),
                            Permissao::CadastrarPessoas, importarPessoasEnderecos, true},
                           pai)
{
}

// The final false puts AVISOS in front and leaves out the closing message.
TformImportarItensCompleto::TformImportarItensCompleto(QWidget* pai)
    : TformImportarColagem({QStringLiteral("formImportarItensCompleto"),
                            QStringLiteral(".:: Importar Itens Completo de Lista do Excel ::."),
                            QStringLiteral("Planilha de Importação de Itens.xlsx"), &cabecalhoItensCompleto(),
                            Permissao::CadastrarItens, importarItensCompleto, false},
                           pai)
{
}
