/*
 * Dialog that edits the service fee and cover charge settings. Showing it runs carregar, which
 * fills the controls from lerTaxaServico and decides from SessaoGlobal whether the couvert box
 * appears. Key presses in the two value boxes pass through eventFilter, which asks
 * teclaAceitaTaxaServico whether to let them in. Saving gathers the controls into a
 * ConfigTaxaServico, checks the fee and hands it to gravarTaxaServico; the dialog is accepted once
 * that succeeds.
 */
#include "sales/documento/windows/uComerciosTaxaServico.h"

#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "sales/documento/funcaoComercioTaxaServico.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/controlesJanela.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMutexLocker>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Window heights without and with the couvert label and box; mostrarCouvert switches between the
// two.
constexpr int kAlturaSemCouvert = 377;
constexpr int kAlturaComCouvert = 430;
}

bool teclaAceitaTaxaServico(const QString& textoAtual, int tecla, const QString& texto)
{
    if (tecla == Qt::Key_Backspace || tecla == Qt::Key_Tab || tecla == Qt::Key_Backtab) return true;
    if (texto.isEmpty() || !texto.at(0).isPrint()) return true; // arrows, Delete, Home: not typing
    const qsizetype virgula = textoAtual.indexOf(QLatin1Char(','));
    // Counts the characters after the comma: "12,34" has two and takes one more, while "12,345"
    // has three and refuses further printable keys.
    if (virgula >= 0 && textoAtual.size() - virgula - 1 >= 3) return false;
    // A second comma is refused. The first may come before any digit, since btnSalvarClick checks
    // the fee's text as a whole.
    if (texto == QLatin1String(",")) return virgula < 0;
    return texto.size() == 1 && texto.at(0).isDigit();
}

TformComerciosTaxaServico::TformComerciosTaxaServico(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formComerciosTaxaServico"), pai)
{
    setWindowTitle(QStringLiteral(".:: Configurações das Taxas de Serviço  - Automático ::."));
    resize(420, kAlturaSemCouvert);
    auto* raiz = new QVBoxLayout(this);
    auto* barra = new QMenuBar(this);
    auto* opcoes = barra->addMenu(QStringLiteral("Opções"));
    MenuCouvert = opcoes->addAction(QStringLiteral("Ativar Couvert"));
    MenuCouvert->setObjectName(QStringLiteral("MenuCouvert"));
    raiz->setMenuBar(barra);

    lbTipo = new QLabel(QStringLiteral("Você pode escolher entre valor fixo ou porcentagem"), this);
    // A click here runs carregar again, so the stored fee and couvert replace whatever was typed
    // and not saved.
    aoClicar(lbTipo, [this] { carregar(); }, Qt::AllButtons);
    raiz->addWidget(lbTipo);
    auto* grupo = new QGroupBox(QStringLiteral("Tipo"), this);
    auto* linhaTipo = new QHBoxLayout(grupo);
    GrupoTipo = new QButtonGroup(grupo);
    auto* fixo = new QRadioButton(QStringLiteral("Valor Fixo"), grupo);
    auto* porcentagem = new QRadioButton(QStringLiteral("Porcentagem"), grupo);
    // The ids given here are the ones carregar passes to button() and btnSalvarClick compares with
    // checkedId(), so both depend on the TipoFixo and TipoPorcentagem values.
    GrupoTipo->addButton(fixo, TipoFixo);
    GrupoTipo->addButton(porcentagem, TipoPorcentagem);
    // Percentage is the starting choice, so the group has a checked button even when carregar
    // finds no stored type.
    porcentagem->setChecked(true);
    linhaTipo->addWidget(fixo);
    linhaTipo->addWidget(porcentagem);
    raiz->addWidget(grupo);

    edValor = new QLineEdit(this);
    edValor->setObjectName(QStringLiteral("edValor"));
    edValor->setToolTip(QStringLiteral("Taxa de Serviço"));
    raiz->addWidget(new QLabel(QStringLiteral("Taxa de Serviço"), this));
    raiz->addWidget(edValor);
    checkComandas = caixaSelecao(this, QStringLiteral("checkComandas"),
                                 QStringLiteral("Aplicar Somente nas Vendas por Comandas?"));
    raiz->addWidget(checkComandas);
    lbCouvert = new QLabel(QStringLiteral("Valor do Couvert (Será desconsiderado no cálculo da taxa)"), this);
    edCouvert = new QLineEdit(QStringLiteral("0"), this);
    edCouvert->setObjectName(QStringLiteral("edCouvert"));
    edCouvert->setToolTip(QStringLiteral("Valor do Couvert"));
    raiz->addWidget(lbCouvert);
    raiz->addWidget(edCouvert);
    lbCalculo = new QLabel(QStringLiteral("A taxa de serviço será calculada automaticamente."), this);
    aoClicar(lbCalculo, [this] { carregar(); }, Qt::AllButtons);
    raiz->addWidget(lbCalculo);
    raiz->addStretch(1);

    btnSalvar = new QPushButton(QStringLiteral("Salvar [F4]"), this);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar [ESC]"), this);
    raiz->addLayout(linhaBotoesDireita({btnSalvar, btnCancelar}));

    edValor->installEventFilter(this);
    edCouvert->installEventFilter(this);
    connect(MenuCouvert, &QAction::triggered, this, &TformComerciosTaxaServico::MenuCouvertClick);
    connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });
    atalho(Qt::Key_F4, [this] { btnSalvarClick(); });
    atalho(Qt::Key_F5, [this] { btnSalvarClick(); });
    atalho(Qt::Key_Escape, [this] { reject(); });
}

void TformComerciosTaxaServico::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; loading again then would wipe out edits in progress.
    if (e->spontaneous()) return;
    carregar();
    edValor->setFocus();
}

bool TformComerciosTaxaServico::eventFilter(QObject* alvo, QEvent* e)
{
    // The value boxes take only what a fee can be (teclaAceitaTaxaServico).
    if (e->type() == QEvent::KeyPress && (alvo == edValor || alvo == edCouvert)) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Returning true consumes the key before the line edit sees it. The cast holds because the
        // target was just matched against the two line edits.
        if (!teclaAceitaTaxaServico(static_cast<QLineEdit*>(alvo)->text(), k->key(), k->text())) return true;
    }
    return TformDialogoBase::eventFilter(alvo, e);
}

void TformComerciosTaxaServico::mostrarCouvert(bool mostrar)
{
    edCouvert->setVisible(mostrar);
    lbCouvert->setVisible(mostrar);
    resize(width(), mostrar ? kAlturaComCouvert : kAlturaSemCouvert);
    MenuCouvert->setText(mostrar ? QStringLiteral("Desativar Couvert") : QStringLiteral("Ativar Couvert"));
}

void TformComerciosTaxaServico::carregar()
{
    const TaxaServicoGravada t = lerTaxaServico();
    // The stored type may be absent, so it is tested before being dereferenced; without it the
    // radio buttons and the check box stay as they are.
    if (t.fixo) {
        GrupoTipo->button(*t.fixo ? TipoFixo : TipoPorcentagem)->setChecked(true);
        if (t.comandas) checkComandas->setChecked(true);
    }
    double couvert = 0;
    {
        // The session value is copied under its lock, and the block ends before any widget is
        // touched, so the lock is not held during the resize.
        QMutexLocker l(&travaSessao());
        couvert = SessaoGlobal.taxaServicoCouvert;
    }
    mostrarCouvert(couvert > 0);
    edValor->setText(t.valor);
    edCouvert->setText(t.couvert);
}

void TformComerciosTaxaServico::MenuCouvertClick()
{
    // isHidden tells whether the box itself was hidden, whereas isVisible would also be false
    // while the window is not shown.
    if (!edCouvert->isHidden()) {
        mostrarCouvert(false);
        // btnSalvarClick reads this box even when it is hidden, so turning the couvert off has to
        // zero the text or the old amount would still be saved.
        edCouvert->setText(QStringLiteral("0"));
    } else {
        mostrarCouvert(true);
    }
}

bool TformComerciosTaxaServico::btnSalvarClick()
{
    ConfigTaxaServico c;
    c.fixo = GrupoTipo->checkedId() == TipoFixo;
    c.comandas = checkComandas->isChecked();
    c.valor = edValor->text();
    c.couvert = edCouvert->text();
    if (!numeroTaxaServico(c.valor)) {
        mensagens().avisar(QStringLiteral("Informe um valor válido."));
        edValor->setFocus();
        return false;
    }
    // On failure the dialog stays open with the typed values, and neither the success message nor
    // accept() is reached.
    if (!gravarTaxaServico(c)) return false;
    mensagens().informar(QStringLiteral("Configurações referente a taxa de serviço atualizada com sucesso!"));
    accept();
    return true;
}
