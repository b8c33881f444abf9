/*
 * Runs the common life of a dialog, from placement on show to saving that placement on close.
 * showEvent restores the stored geometry, widens the window to its caption, pulls it into the
 * screen and applies the field behaviour before it calls aoPrimeiraExibicao. Later changes of
 * caption or size repeat the fitting they need. One flag keeps the stored placement from being
 * applied twice, another marks the first show.
 */
#include "core/windows/base/uDialogoBase.h"

#include "core/windows/base/acoesControle.h"
#include "core/windows/base/campos/camposPadrao.h"
#include "core/windows/base/posicoes/posicoesFormulario.h"

#include <QKeyEvent>
#include <QBoxLayout>
#include <QLayout>
#include <QShortcut>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>
#include <QScreen>

TformDialogoBase::TformDialogoBase(const QString& nome, QWidget* pai, Opcoes opcoes, Qt::WindowFlags flags)
    : QDialog(pai, flags)
    , m_opcoes(opcoes)
{
    setObjectName(nome);
}

void TformDialogoBase::atalho(const QKeySequence& tecla, std::function<void()> acao)
{
    // Two bindings of one key would make Qt fire neither: the later one takes the key.
    static const char* const kAtalhoJanela = "atalhoJanela";
    // Only shortcuts carrying the property are replaced, so one made on the window without atalho
    // stays.
    for (QShortcut* antigo : findChildren<QShortcut*>(Qt::FindDirectChildrenOnly))
        if (antigo->property(kAtalhoJanela).toBool() && antigo->key() == tecla) delete antigo;
    auto* s = new QShortcut(tecla, this);
    s->setProperty(kAtalhoJanela, true);
    s->setContext(Qt::WindowShortcut);
    connect(s, &QShortcut::activated, this, std::move(acao));
}

void TformDialogoBase::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, such as a minimised window restored, and
    // must not repeat the setup.
    if (e->spontaneous()) return;
    if (m_opcoes.guardarPosicao && !m_posicaoCarregada) {
        m_posicaoCarregada = true;
        carregarPosicaoFormulario(this, true);
    }
    // Width before position: widening can push the right edge off the screen, which manterNaTela
    // then corrects.
    caberTitulo();
    manterNaTela(this);
    AplicarEventosPadrao(this, m_opcoes.pintarCampos);
    if (m_exibida) return;
    m_exibida = true;
    if (!aoPrimeiraExibicao()) QTimer::singleShot(0, this, [this] { reject(); });
}

void TformDialogoBase::caberTitulo()
{
    const int titulo = larguraDoTitulo(this);
    if (width() >= titulo) return;
    const QRect tela = screen() ? screen()->availableGeometry() : QRect();
    const int largura = tela.isValid() ? std::min(titulo, tela.width()) : titulo;
    // A window whose layout fixes its size is as wide as the layout: a column's layout takes the
    // width as its least, any other the window's minimum.
    if (layout() && layout()->sizeConstraint() == QLayout::SetFixedSize) {
        auto* coluna = qobject_cast<QBoxLayout*>(layout());
        if (coluna && (coluna->direction() == QBoxLayout::TopToBottom || coluna->direction() == QBoxLayout::BottomToTop)) {
            const QMargins m = coluna->contentsMargins();
            // The strut is measured inside the margins: a width of 600 with margins of 9 gives
            // 582. activate applies it at once, before manterNaTela measures the window.
            coluna->addStrut(largura - m.left() - m.right());
            coluna->activate();
        } else {
            setMinimumWidth(largura);
        }
    } else {
        resize(largura, height());
    }
}

void TformDialogoBase::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::WindowTitleChange && isVisible()) {
        caberTitulo();
        manterNaTela(this);
    }
}

void TformDialogoBase::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // manterNaTela only moves the window, so it causes no further resize.
    if (isVisible() && !isMaximized()) manterNaTela(this);
}

void TformDialogoBase::keyPressEvent(QKeyEvent* e)
{
    if (ehEnter(e)) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TformDialogoBase::done(int resultado)
{
    // Saved before QDialog::done hides the window; accept and reject both pass through here.
    if (m_opcoes.guardarPosicao) salvarPosicaoFormulario(this);
    QDialog::done(resultado);
}
