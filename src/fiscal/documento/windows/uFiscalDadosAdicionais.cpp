/*
 * Holds two texts of an invoice in tabs and hands them back through public members instead of
 * through the dialog result. continuar() stores both texts and accepts, while cancelar() raises a
 * flag the opener must look at. A link opens the reference-key dialog, whose key is kept in the
 * document INI, not in this object.
 */
#include "fiscal/documento/windows/uFiscalDadosAdicionais.h"

#include "core/mensagens.h"
#include "core/settings/funcaoConfigINI.h"
#include "fiscal/documento/regrasDialogosEmissao.h"
#include "fiscal/emissor/windows/impressorasEmissor.h"
#include "fiscal/documento/windows/uFiscalChaveReferencia.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

TformFiscalDadosAdicionais::TformFiscalDadosAdicionais(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formFiscalDadosAdicionais"), pai,
                       Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral(".:: Dados Adicionais ::."));
    paginas = new QTabWidget(this);
    ed_InfoCpl = new QPlainTextEdit(paginas);
    ed_InfoCpl->setObjectName(QStringLiteral("ed_InfoCpl"));
    edInfAdFisco = new QPlainTextEdit(paginas);
    edInfAdFisco->setObjectName(QStringLiteral("edInfAdFisco"));
    paginas->addTab(ed_InfoCpl, QStringLiteral("Informações Complementares"));
    paginas->addTab(edInfAdFisco, QStringLiteral("Informações Adicionais de Interesse do Fisco da NF-e"));
    paginas->setCurrentIndex(0);
    // The label is kept in a local of its own type because the member is a plain QLabel, which
    // lacks the clicado signal connected below.
    auto* rotulo = new RotuloClicavel(QStringLiteral("<a href=\"#\">Chave Referência</a>"), this);
    rotulo->setObjectName(QStringLiteral("lbChaveReferencia"));
    lbChaveReferencia = rotulo;
    btnSalvar = new QPushButton(QStringLiteral("Continuar [F5]"), this);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    btnExcluir = new QPushButton(QStringLiteral("Cancelar"), this);
    btnExcluir->setObjectName(QStringLiteral("btnExcluir"));
    // Click-only focus keeps Tab from landing on the button that stops the emission.
    btnExcluir->setFocusPolicy(Qt::ClickFocus);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(lbChaveReferencia);
    botoes->addStretch(1);
    botoes->addWidget(btnExcluir);
    botoes->addWidget(btnSalvar);
    auto* l = new QVBoxLayout(this);
    l->addWidget(paginas, 1);
    l->addLayout(botoes);
    connect(btnSalvar, &QPushButton::clicked, this, &TformFiscalDadosAdicionais::continuar);
    connect(btnExcluir, &QPushButton::clicked, this, &TformFiscalDadosAdicionais::cancelar);
    connect(rotulo, &RotuloClicavel::clicado, this, &TformFiscalDadosAdicionais::editarChaveReferencia);
    for (const auto tecla : {Qt::Key_F4, Qt::Key_F5, Qt::Key_Return, Qt::Key_Enter})
        atalho(QKeySequence(tecla), [this] { continuar(); });
}

void TformFiscalDadosAdicionais::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    if (!e->spontaneous()) raise();
}

void TformFiscalDadosAdicionais::continuar()
{
    // Both members are replaced before accept(), so they are ready when exec() returns to the
    // opener.
    informacoesComplementares = juntarLinhasDadosAdicionais(ed_InfoCpl->toPlainText());
    informacoesFisco = juntarLinhasDadosAdicionais(edInfAdFisco->toPlainText());
    accept();
}

void TformFiscalDadosAdicionais::cancelar()
{
    // The flag is what tells this button from Esc: both end in a rejected dialog, but only here is
    // cancelado true.
    cancelado = true;
    reject();
}

void TformFiscalDadosAdicionais::editarChaveReferencia()
{
    const QString secao = QStringLiteral("NFRef001"), chave = QStringLiteral("refNFe");
    TformFiscalChaveReferencia d(this);
    // The reused dialog is titled for a return of goods, so its title is replaced for this use.
    d.setWindowTitle(QStringLiteral(".:: Informe a chave de referência da Nota ::."));
    // With no INI path nothing is read here and nothing is written below.
    if (!arquivoIni.isEmpty()) d.chaveReferencia->setText(lerINIString(secao, chave, arquivoIni, QString()));
    d.exec();
    if (!arquivoIni.isEmpty() && !gravarINIString(secao, chave, d.chaveReferencia->text(), arquivoIni))
        mensagens().erro(QStringLiteral("Não foi possível gravar a chave de referência em ") + arquivoIni);
}
