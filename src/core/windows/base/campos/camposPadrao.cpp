/*
 * One shared event filter colours a window's edit controls and makes Enter move on.
 * AplicarEventosPadrao walks the window's children, works out which of the three events each
 * eligible control leaves to the standard, stores that set on the control as a dynamic property
 * and installs the filter, which reads the property again at each event. The events a window keeps
 * for itself travel the same way in a second property, so manterEventosProprios has to run before
 * AplicarEventosPadrao to have an effect.
 */
#include "core/windows/base/campos/camposPadrao.h"

#include "core/mensagens.h"
#include "core/windows/base/acoesControle.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <exception>

namespace {
// Events the window keeps; kPadrao holds those the filter handles. An unset property reads as 0,
// which is no flags.
const char* const kProprios = "qvEventosProprios";
const char* const kPadrao = "qvEventosPadrao";

void pintar(QWidget* w, const QColor& cor)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, cor);
    // Many styles draw a combo box with the Button role, where a change of Base alone would not
    // show.
    if (qobject_cast<QComboBox*>(w)) p.setColor(QPalette::Button, cor);
    w->setPalette(p);
}

bool parteDeOutroControle(const QWidget* w)
{
    // The line edit inside a combo or spin box belongs to that control.
    const QWidget* pai = w->parentWidget();
    return pai && (qobject_cast<const QComboBox*>(pai) || qobject_cast<const QAbstractSpinBox*>(pai));
}

// The handlers of every control, one object for the whole run.
class FiltroCamposPadrao final : public QObject
{
public:
    static FiltroCamposPadrao& instancia()
    {
        // The application object is the parent and deletes the filter, so the first call has to
        // come after that object exists.
        static auto* f = new FiltroCamposPadrao(QCoreApplication::instance());
        return *f;
    }

    bool eventFilter(QObject* alvo, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(alvo);
        if (!w) return false;
        const EventosCampo meus = EventosCampo::fromInt(w->property(kPadrao).toInt());
        switch (e->type()) {
        // Both focus cases end in return false, so the control still receives its own focus event
        // after the colour changes.
        case QEvent::FocusIn:
            if (meus.testFlag(EventoCampo::Entrada)) pintar(w, kCorCampoFoco);
            break;
        case QEvent::FocusOut:
            if (meus.testFlag(EventoCampo::Saida)) pintar(w, kCorCampoRepouso);
            break;
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            // Tab leaves a date box as any other field, instead of walking its sections.
            if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && qobject_cast<QDateTimeEdit*>(w) &&
                !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                // The modifiers go along so that Shift+Tab still walks backwards. The window, not
                // the box, receives the key: QWidget's Tab handling moves the focus on from there,
                // and returning true keeps the key from the box.
                QKeyEvent tab(QEvent::KeyPress, k->key(), k->modifiers());
                QCoreApplication::sendEvent(w->window(), &tab);
                return true;
            }
            if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) break;
            // What the window does on Enter in this control comes before moving on.
            if (oferecerEnter(w, k->modifiers())) return true;
            if (!meus.testFlag(EventoCampo::Enter)) break;
            if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) break;
            // An open list keeps Enter, which picks the highlighted item there.
            if (auto* c = qobject_cast<QComboBox*>(w); c && c->view() && c->view()->isVisible()) break;
            // The Tab carries no modifiers, so Shift+Enter moves forward too.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(w->window(), &tab);
            return true;
        }
        default:
            break;
        }
        return false;
    }

private:
    using QObject::QObject;
};
}

bool campoElegivel(const QWidget* w)
{
    if (!w) return false;
    // QDateTimeEdit is a QAbstractSpinBox, so it has to be accepted here, before the spin box test
    // below turns down read-only ones.
    if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QDateTimeEdit*>(w)) return true;
    if (auto* l = qobject_cast<const QLineEdit*>(w)) return !l->isReadOnly() && !parteDeOutroControle(w);
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return !s->isReadOnly();
    if (auto* m = qobject_cast<const QPlainTextEdit*>(w)) return !m->isReadOnly();
    if (auto* m = qobject_cast<const QTextEdit*>(w)) return !m->isReadOnly();
    return false;
}

QColor corCampo(const QWidget* w) { return w ? w->palette().color(QPalette::Base) : QColor(); }

// The property is set even when no flag is left in it, so a control whose three events all belong
// to the window counts as handled.
bool comEventosPadrao(const QWidget* controle) { return controle && controle->property(kPadrao).isValid(); }

void manterEventosProprios(QWidget* controle, EventosCampo eventos)
{
    if (!controle) return;
    const EventosCampo atuais = EventosCampo::fromInt(controle->property(kProprios).toInt());
    // Calls add up: Entrada (1) and later Enter (4) leave 5.
    controle->setProperty(kProprios, (atuais | eventos).toInt());
}

void AplicarEventosPadrao(QWidget* janela, bool pintarAgora)
{
    if (!janela) return;
    try {
        FiltroCamposPadrao& filtro = FiltroCamposPadrao::instancia();
        // The search goes down through nested panels. A control created later is reached only by
        // another call.
        const QList<QWidget*> controles = janela->findChildren<QWidget*>();
        for (QWidget* w : controles) {
            if (!campoElegivel(w)) continue;
            const EventosCampo proprios = EventosCampo::fromInt(w->property(kProprios).toInt());
            // A control whose entry and exit colours are the window's keeps its own look.
            const bool coresProprias = proprios.testFlag(EventoCampo::Entrada) && proprios.testFlag(EventoCampo::Saida);
            // A control that keeps just one of the two colour events is still painted here.
            if (pintarAgora && !coresProprias) pintar(w, w->hasFocus() ? kCorCampoFoco : kCorCampoRepouso);
            EventosCampo meus;
            if (!proprios.testFlag(EventoCampo::Entrada)) meus |= EventoCampo::Entrada;
            if (!proprios.testFlag(EventoCampo::Saida)) meus |= EventoCampo::Saida;
            if (!proprios.testFlag(EventoCampo::Enter)) meus |= EventoCampo::Enter;
            // For example, a window that keeps Enter (4) leaves 3 here, both colours. A later call
            // works the set out again and replaces it.
            w->setProperty(kPadrao, meus.toInt());
            w->installEventFilter(&filtro); // installing twice keeps one
        }
    } catch (const std::exception&) {
        mensagens().erro(QStringLiteral("Erro ao aplicar eventos padrão"));
    }
}
