/*
 * Builds the item records for a scale and saves them as a text file, in two steps. Generating
 * keeps the records in m_linhas and shows them beside the log; exporting writes m_linhas, not the
 * text on the screen. The export button stays disabled until the first generation, and its state
 * also guards the keyboard shortcuts.
 */
#include "sales/balcao/windows/uBalancaTxItens.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/tabelaPermissoes.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "sales/balcao/funcaoBalancaTxItens.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTabWidget>
#include <QVBoxLayout>

TformBalancaTxItens::TformBalancaTxItens(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formBalancaTxItens"), pai)
{
    setWindowTitle(QStringLiteral(".:: Exportar TXT para Balança: Toledo ::."));
    auto* raiz = new QVBoxLayout(this);
    checkSomenteKG = new QCheckBox(QStringLiteral("Somente Produtos em KG?"), this);
    checkSomenteKG->setChecked(true);
    raiz->addWidget(checkSomenteKG);
    abas = new QTabWidget(this);
    memoResultado = new QPlainTextEdit(this);
    memoResultado->setReadOnly(true);
    // Without wrapping, each record stays on one visible line.
    memoResultado->setLineWrapMode(QPlainTextEdit::NoWrap);
    memoLogs = new QPlainTextEdit(this);
    memoLogs->setReadOnly(true);
    abas->addTab(memoResultado, QStringLiteral("Resultado"));
    abas->addTab(memoLogs, QStringLiteral("Logs"));
    abas->setCurrentIndex(0);
    raiz->addWidget(abas);
    auto* botoes = new QHBoxLayout;
    btnGerar = new QPushButton(QStringLiteral("Gerar Arquivo TXT"), this);
    btnExportar = new QPushButton(QStringLiteral("Exportar Arquivo TXT"), this);
    btnExportar->setEnabled(false);
    btnFechar = new QPushButton(QStringLiteral("Fechar Janela [ESC]"), this);
    botoes->addWidget(btnGerar);
    botoes->addWidget(btnExportar);
    botoes->addWidget(btnFechar);
    raiz->addLayout(botoes);
    connect(btnGerar, &QPushButton::clicked, this, &TformBalancaTxItens::btnGerarClick);
    connect(btnExportar, &QPushButton::clicked, this, [this] { btnExportarClick(); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    atalho(Qt::Key_Escape, [this] { reject(); });
    atalho(Qt::Key_F4, [this] { btnExportarClick(); });
    atalho(Qt::Key_F5, [this] { btnExportarClick(); });
}

void TformBalancaTxItens::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    exigirPermissao(Permissao::PesquisarItens, true, this);
}

void TformBalancaTxItens::btnGerarClick()
{
    btnExportar->setEnabled(true);
    const ResultadoTxItens r = gerarTxItens(lerSessao(&TSessaoGlobal::empresaId), checkSomenteKG->isChecked());
    // Export uses this copy, so changing checkSomenteKG afterwards has no effect on the file until
    // the records are generated again.
    m_linhas = r.linhas;
    memoResultado->setPlainText(r.linhas.join(QLatin1Char('\n')));
    memoLogs->setPlainText(r.logs.join(QLatin1Char('\n')));
}

// QSaveFile writes to a temporary file and replaces the target only in commit(). The conditions
// run in order and stop at the first failure, so a failed open, write or commit leaves an existing
// file with its old content.
bool TformBalancaTxItens::exportarPara(const QString& caminho)
{
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudoTxItens(m_linhas)) < 0 || !f.commit()) {
        mensagens().erro(QStringLiteral("Não foi possível gravar o arquivo ") + caminho + QStringLiteral(": ") + f.errorString());
        return false;
    }
    return true;
}

bool TformBalancaTxItens::btnExportarClick()
{
    // F4 and F5 call this method directly and bypass the disabled button, so the state is checked
    // here too.
    if (!btnExportar->isEnabled()) return false;
    const QString caminho =
        QFileDialog::getSaveFileName(this, QStringLiteral("Salvar"), QStringLiteral("TXITENS - Peso.txt"), QStringLiteral("Txt (*.txt)"));
    // An empty path means the user cancelled, which needs no message.
    if (caminho.isEmpty()) return false;
    return exportarPara(caminho);
}
