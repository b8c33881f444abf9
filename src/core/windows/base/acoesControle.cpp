/*
 * Hangs callbacks on the events of single controls through one event filter per target widget,
 * found again through a dynamic property. The public functions append to that filter's lists, with
 * mouse actions going to a scroll area's viewport and the others to the control itself. When an
 * event arrives, its actions run in the order they were hung until one answers true, which stops
 * the event. Enter has a list of its own, which the standard field behaviour runs through
 * oferecerEnter instead of the filter.
 */
#include "core/windows/base/acoesControle.h"

#include "core/windows/base/campos/camposPadrao.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

#include <utility>

bool ehEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

namespace {
const char* const kAcoes = "qvAcoesControle";

// The actions hung on one widget, as its event filter (a child of it, gone with it).
class AcoesControle final : public QObject
{
public:
    explicit AcoesControle(QWidget* alvo)
        : QObject(alvo)
        , m_alvo(alvo)
    {
    }

    QList<std::pair<QEvent::Type, std::function<bool(QEvent*)>>> acoes;
    QList<std::function<bool(Qt::KeyboardModifiers)>> enter;

    bool rodarEnter(Qt::KeyboardModifiers modificadores) const
    {
        // Iterating over a copy keeps the loop valid if the list grows; an action added meanwhile
        // first runs at the next Enter.
        const auto copia = enter; // an action may hang more
        for (const auto& a : copia)
            if (a(modificadores)) return true;
        return false;
    }

    bool eventFilter(QObject*, QEvent* e) override
    {
        // Enter actions go first; if they decline, the key still reaches the general actions
        // below.
        if (e->type() == QEvent::KeyPress && !enter.isEmpty() && ehEnter(static_cast<QKeyEvent*>(e))) {
            // Under the standard behaviour its filter offers Enter (oferecerEnter), ahead of its own move.
            if (!comEventosPadrao(m_alvo) && rodarEnter(static_cast<QKeyEvent*>(e)->modifiers())) return true;
        }
        const auto copia = acoes;
        for (const auto& [tipo, acao] : copia)
            if (tipo == e->type() && acao(e)) return true;
        return false;
    }

private:
    QWidget* m_alvo;
};

AcoesControle* acoesDe(QWidget* alvo)
{
    // AcoesControle has no Q_OBJECT, so qobject_cast cannot identify it. An unset property gives a
    // null pointer, which passes through the cast.
    return dynamic_cast<AcoesControle*>(alvo->property(kAcoes).value<QObject*>());
}

// Keeps a single filter per widget. Qt calls the most recently installed filter first, so one
// filter per action would run them in reverse order.
AcoesControle* garantirAcoes(QWidget* alvo)
{
    if (AcoesControle* a = acoesDe(alvo)) return a;
    auto* a = new AcoesControle(alvo);
    alvo->setProperty(kAcoes, QVariant::fromValue(static_cast<QObject*>(a)));
    alvo->installEventFilter(a);
    return a;
}

// Where the mouse of the control arrives.
QWidget* alvoDoMouse(QWidget* controle)
{
    // A scroll area can therefore own two filters: one on the viewport for the mouse and one on
    // itself for focus and Enter.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(controle); area && area->viewport()) return area->viewport();
    return controle;
}

void aoEvento(QWidget* alvo, QEvent::Type tipo, std::function<bool(QEvent*)> acao)
{
    if (!alvo || !acao) return;
    garantirAcoes(alvo)->acoes.append({tipo, std::move(acao)});
}
}

void aoClicar(QWidget* controle, std::function<void()> acao, Qt::MouseButtons botoes)
{
    if (!controle || !acao) return;
    aoEvento(alvoDoMouse(controle), QEvent::MouseButtonRelease, [acao = std::move(acao), botoes](QEvent* e) {
        // button() is the button that was just released; any button outside botoes leaves the
        // event to the control.
        if (!(static_cast<QMouseEvent*>(e)->button() & botoes)) return false;
        acao();
        return true;
    });
}

void aoPressionar(QWidget* controle, std::function<bool()> acao)
{
    if (!controle || !acao) return;
    aoEvento(alvoDoMouse(controle), QEvent::MouseButtonPress, [acao = std::move(acao)](QEvent* e) {
        // The short circuit means acao does not run for other buttons, whose press goes on to the
        // control.
        return static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && acao();
    });
}

void aoDuploClique(QWidget* controle, std::function<bool()> acao)
{
    if (!controle || !acao) return;
    aoEvento(alvoDoMouse(controle), QEvent::MouseButtonDblClick, [acao = std::move(acao)](QEvent*) { return acao(); });
}

void aoSair(QWidget* controle, std::function<void()> acao)
{
    if (!controle || !acao) return;
    aoEvento(controle, QEvent::FocusOut, [acao = std::move(acao)](QEvent*) {
        acao();
        // Lets the control handle its own loss of focus and lets later exit actions run too.
        return false;
    });
}

void aoEnter(QWidget* controle, std::function<bool(Qt::KeyboardModifiers)> acao)
{
    if (!controle || !acao) return;
    garantirAcoes(controle)->enter.append(std::move(acao));
}

void liberarEdicaoAoClicar(QWidget* controle, bool umClique)
{
    if (!controle) return;
    // Captures the control because the filter may sit on its viewport, while the read-only state
    // belongs to the control. Answering false lets the same click reach the box, now editable.
    const auto liberar = [controle](QEvent*) {
        if (auto* l = qobject_cast<QLineEdit*>(controle)) l->setReadOnly(false);
        else if (auto* m = qobject_cast<QPlainTextEdit*>(controle)) m->setReadOnly(false);
        else if (auto* t = qobject_cast<QTextEdit*>(controle)) t->setReadOnly(false);
        return false;
    };
    QWidget* alvo = alvoDoMouse(controle);
    aoEvento(alvo, QEvent::MouseButtonDblClick, liberar);
    if (umClique) aoEvento(alvo, QEvent::MouseButtonPress, liberar);
}

bool oferecerEnter(QWidget* controle, Qt::KeyboardModifiers modificadores)
{
    // A null control, or one with no actions, answers false, so the caller goes on with its own
    // handling of Enter.
    const AcoesControle* a = controle ? acoesDe(controle) : nullptr;
    return a && a->rodarEnter(modificadores);
}
