/*
 * Loads the header and footer texts of one document type into two memos and writes them back when
 * the user saves. Showing the window reads both texts, and salvar passes each through
 * ajustarTextoPersonalizado, which cuts and centres lines as the two check boxes ask. The opener
 * has to set comerciotipo and qtdcolunas before showing the window, since loading, the check box
 * caption and saving depend on them.
 */
#include "sales/impressao/windows/uComerciosCupomPersonalizar.h"

#include "core/text/funcaoQuebraLinha.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/posicoes/configINIJanelas.h"
#include "sales/impressao/funcaoImpressoraCupom.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

QString ajustarTextoPersonalizado(const QString& texto, int colunas, bool ajustar, bool centralizar)
{
    // "\r\n" stands first so that it counts as one break; matched as "\r" and then "\n" it would
    // add an empty line.
    static const QRegularExpression fim(QStringLiteral("\r\n|\n|\r"));
    QStringList linhas = texto.split(fim);
    if (ajustar) {
        QStringList cortadas;
        // The pieces of a cut line come back in one string and are split again, so that centring
        // pads each piece on its own.
        for (const QString& l : linhas) cortadas << quebrarLinha(colunas, l).split(QStringLiteral("\r\n"));
        linhas = cortadas;
    }
    // Centring comes after the cut because a line has to fit the width first. Trimming drops the
    // padding of an earlier save, so "   ABC" is centred as "ABC" and does not drift when saved
    // again; indentation typed by hand is lost too.
    if (centralizar)
        for (QString& l : linhas) l = centralizarTexto(colunas, l.trimmed(), QStringLiteral(" "));
    return linhas.join(QStringLiteral("\r\n"));
}

TformComerciosCupomPersonalizar::TformComerciosCupomPersonalizar(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formComerciosCupomPersonalizar"), pai)
{
    setWindowTitle(QStringLiteral(".:: Personalizar Texto do Cabeçalho e Rodapé ::."));
    auto memo = [this](const char* nome) {
        auto* m = new QPlainTextEdit(this);
        m->setObjectName(QLatin1String(nome));
        m->setLineWrapMode(QPlainTextEdit::NoWrap);
        m->setFont(QFont(QStringLiteral("Courier New"), 10));
        return m;
    };
    memoCabecalho = memo("memoCabecalho");
    memoRodape = memo("memoRodape");
    checkAjustarColunas = new QCheckBox(this);
    checkAjustarColunas->setObjectName(QStringLiteral("checkAjustarColunas"));
    checkCentralizarTexto = caixaSelecao(this, QStringLiteral("checkCentralizarTexto"),
                                         QStringLiteral("Centralizar o Texto ao Salvar?"));
    // clicked is emitted for the user's clicks and not for setChecked, so a state set by code is
    // not stored as a choice.
    for (QCheckBox* c : {checkAjustarColunas, checkCentralizarTexto})
        connect(c, &QCheckBox::clicked, this, [c] { salvarCheckBox(c); });
    auto* cab = new QGroupBox(QStringLiteral("Texto Cabeçalho"), this);
    (new QVBoxLayout(cab))->addWidget(memoCabecalho);
    auto* rod = new QGroupBox(QStringLiteral("Texto Rodapé"), this);
    (new QVBoxLayout(rod))->addWidget(memoRodape);
    auto* btnCancelar = botaoJanela(this, QString(), QStringLiteral("Cancelar [ESC]"), [this] { reject(); });
    auto* btnSalvar = botaoJanela(this, QString(), QStringLiteral("Salvar [F4]"), [this] { salvar(); });
    atalho(Qt::Key_Escape, [this] { reject(); });
    atalho(Qt::Key_F4, [this] { salvar(); });
    atalho(Qt::Key_F5, [this] { salvar(); });
    auto* l = new QVBoxLayout(this);
    l->addWidget(cab, 1);
    l->addWidget(rod, 1);
    l->addWidget(checkAjustarColunas);
    l->addWidget(checkCentralizarTexto);
    l->addLayout(linhaNasPontas(btnCancelar, btnSalvar));
    resize(520, 560);
}

void TformComerciosCupomPersonalizar::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Text that is not a number gives 0, the same type as the default.
    const int tipo = comerciotipo.toInt();
    memoCabecalho->setPlainText(lerTextoPersonalizado(arquivoCabecalhoCupom(tipo)));
    memoRodape->setPlainText(lerTextoPersonalizado(arquivoRodapeCupom(tipo)));
    carregarCheckBox(checkAjustarColunas, true);
    carregarCheckBox(checkCentralizarTexto, true);
    checkAjustarColunas->setText(QStringLiteral("Ajustar texto para %1 colunas?").arg(qtdcolunas));
}

void TformComerciosCupomPersonalizar::salvar()
{
    const int tipo = comerciotipo.toInt();
    // A text of nothing but spaces or breaks becomes an empty string here; otherwise its line
    // breaks would still be written as content.
    const auto texto = [this](QPlainTextEdit* m) {
        const QString t = m->toPlainText();
        return t.trimmed().isEmpty()
            ? QString()
            : ajustarTextoPersonalizado(t, qtdcolunas, checkAjustarColunas->isChecked(), checkCentralizarTexto->isChecked());
    };
    gravarTextoPersonalizado(arquivoCabecalhoCupom(tipo), texto(memoCabecalho));
    gravarTextoPersonalizado(arquivoRodapeCupom(tipo), texto(memoRodape));
    accept();
}
