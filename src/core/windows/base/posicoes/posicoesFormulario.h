#pragma once
#include <QSize>

class QScrollArea;
class QWidget;

// A window's size, position and state, kept per installation in configs/0config-forms.ini
// under the window's name without digits and "_". Neither routine ever fails loudly: an
// unreadable or unwritable file leaves the window as it is and never stops it from closing.
//
// Size and position are both those of the window's client area (QWidget::geometry), not of
// its frame: a window manager adds the frame after the window is placed, so storing one kind
// and restoring the other moved a window by its title bar each time it was opened again.

// On close: size, position and normal/maximised state (a minimised window keeps the stored
// state).
void salvarPosicaoFormulario(QWidget* janela);
// On create: restores what was stored. With limite, only a stored width above 800 and height
// above 600 are applied (smaller sizes keep the design size); a negative edge becomes 0.
void carregarPosicaoFormulario(QWidget* janela, bool limite = true);

// The largest client area a window is designed with: the smallest screen served (1366 x 768)
// less a taskbar and a title bar. A form taller than this scrolls.
QSize tamanhoMaximoJanela();
// Resizes the window to desejado, made no larger than tamanhoMaximoJanela() nor than the
// free area of its screen less the frame, so that its title bar and its buttons stay in view.
void limitarATela(QWidget* janela, QSize desejado);
// The width the window's title bar needs for its whole caption beside the bar's buttons. The
// desktop draws captions in its own font, bold and larger than the window's (a caption that
// just fits the window's font is cut, as ".:: Efetuar Login - F... ionário ::."): measured in
// the window's font made bold and 2 points larger.
int larguraDoTitulo(const QWidget* janela);
// Moves a window that reaches past the free area of its screen (a stored placement of a larger
// screen, a dialog that grew) back inside it, its title bar first; nothing else changes.
void manterNaTela(QWidget* janela);
// conteudo in a scroll area without a frame, for the part of a window that may be taller than
// the smallest screen: the window's buttons stay outside it, in view, and its height no longer
// has to hold every field at once. It scrolls only up and down: its width is at least its
// content's least width with the vertical bar beside it.
QScrollArea* areaRolavel(QWidget* conteudo, QWidget* pai);
