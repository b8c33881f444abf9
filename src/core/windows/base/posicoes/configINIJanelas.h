#pragma once

class QAbstractButton;
class QAction;
class QObject;

// Remembered check boxes and menu ticks in config-local.ini. The key is the control's object
// name (for menu items prefixed by the owning window's name), so two windows with a box of the
// same name share one stored state. Errors are swallowed: the control keeps its state.
void salvarCheckBox(QAbstractButton* caixa);
// Restores the state; when it changes, the box's click handlers run as for a user's click.
void carregarCheckBox(QAbstractButton* caixa, bool padrao);
void salvarMenuMarcado(QAction* item, QObject* janela);
// Restores the tick without running the item's handlers.
void carregarMenuMarcado(QAction* item, QObject* janela, bool padrao);
