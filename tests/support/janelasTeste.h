#pragma once
// Helpers of the window tests (offscreen platform).
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QTimer>
#include <QWidget>

#include <functional>

// Shows the window and makes it the active one.
inline void ativarJanela(QWidget* w)
{
    w->show();
    QApplication::setActiveWindow(w);
    QCoreApplication::processEvents();
}

// Fires the window key bound to tecla (as atalho binds them).
inline void teclaJanela(QWidget* w, int tecla)
{
    for (QShortcut* s : w->findChildren<QShortcut*>())
        if (s->key() == QKeySequence(tecla)) emit s->activated();
}

// A key pressed and released on w, with the text it types (none for a function key).
inline void teclaEvento(QWidget* w, int tecla, const QString& texto = {})
{
    QKeyEvent press(QEvent::KeyPress, tecla, Qt::NoModifier, texto);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, tecla, Qt::NoModifier, texto);
    QCoreApplication::sendEvent(w, &release);
}

// Enter on w, as the keyboard sends it.
inline void teclaEnter(QWidget* w) { teclaEvento(w, Qt::Key_Return, QStringLiteral("\r")); }

// Types texto on w one key at a time.
inline void digitarTexto(QWidget* w, const QString& texto)
{
    for (const QChar c : texto) teclaEvento(w, c.toUpper().unicode(), QString(c));
}

// Runs acao on the first modal window of type T that opens, then closes it when acao left it
// open.
template <typename T>
void quandoAbrirModal(std::function<void(T*)> acao)
{
    auto* t = new QTimer;
    t->setInterval(20);
    QObject::connect(t, &QTimer::timeout, [t, acao] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            t->stop();
            t->deleteLater();
            acao(w);
            if (w->isVisible()) w->reject();
        }
    });
    t->start();
}
