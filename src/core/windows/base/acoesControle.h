#pragma once
#include <Qt>

#include <functional>

class QKeyEvent;
class QWidget;

// What a window does on one control's own events (a click on a picture, a double click on a
// read-only box, leaving an edit, Enter in a search box), hung on the control instead of an
// event filter of the window's. Several actions may hang on one control; they run in the order
// they were hung. An action that answers true takes the event: the control does not see it.
//
// Mouse actions on a scroll area (a memo, a list) hang on its viewport, which gets the mouse.
// The standard field behaviour (camposPadrao) keeps its place: its colours come before the
// window's exit action, and its Enter-as-Tab only after the control's Enter action declined.

// Whether the key is Enter: Return or the keypad's.
bool ehEnter(const QKeyEvent* k);

// A release of one of botoes over the control runs acao; the click goes no further.
void aoClicar(QWidget* controle, std::function<void()> acao, Qt::MouseButtons botoes = Qt::LeftButton);
// A press of the left button on the control runs acao; false leaves the press to the control
// as well.
void aoPressionar(QWidget* controle, std::function<bool()> acao);
// A double click on the control runs acao; false leaves the click to the control as well.
void aoDuploClique(QWidget* controle, std::function<bool()> acao);
// The control losing the focus runs acao (the control loses it as always).
void aoSair(QWidget* controle, std::function<void()> acao);
// Enter (Return or the keypad's, with the modifiers held) on the control runs acao; false
// leaves the key to the control and to the standard Enter, which moves on as Tab.
void aoEnter(QWidget* controle, std::function<bool(Qt::KeyboardModifiers)> acao);

// A read-only edit or memo, shown for reading, that the user may still correct or annotate: a
// double click (with umClique, a single press too) makes it editable.
void liberarEdicaoAoClicar(QWidget* controle, bool umClique = false);

// For the standard field behaviour, which sees Enter first: runs the control's Enter actions;
// true when one took the key.
bool oferecerEnter(QWidget* controle, Qt::KeyboardModifiers modificadores);
