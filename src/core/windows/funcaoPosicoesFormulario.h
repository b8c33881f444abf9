#pragma once

class QWidget;

// A window's size, position and state, kept per installation in configs/0config-forms.ini
// under the window's name without digits and "_". Neither routine ever fails loudly: an
// unreadable or unwritable file leaves the window as it is and never stops it from closing.

// On close: size, position and normal/maximised state (a minimised window keeps the stored
// state).
void salvarPosicaoFormulario(QWidget* janela);
// On create: restores what was stored. With limite, only a stored width above 800 and height
// above 600 are applied (smaller sizes keep the design size); a negative edge becomes 0.
void carregarPosicaoFormulario(QWidget* janela, bool limite = true);
