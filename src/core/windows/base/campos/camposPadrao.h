#pragma once
#include <QColor>
#include <QFlags>

class QWidget;

// The look and keys every data window shares: its edit controls are light yellow at rest,
// light green while focused, and Enter moves on to the next control as Tab would (in memos
// too: Enter never adds a line break there). A control's own Enter action (aoEnter) is offered
// the key first.
//
// Controls handled: line edits, spin boxes and memos that are not read-only, date/time edits
// and combo boxes always (also when disabled).

inline const QColor kCorCampoRepouso{255, 255, 193}; // light yellow
inline const QColor kCorCampoFoco{210, 255, 210};    // light green

enum class EventoCampo {
    Entrada = 0x1, // turning green on entry
    Saida = 0x2,   // turning yellow on exit
    Enter = 0x4,   // Enter moves on
};
Q_DECLARE_FLAGS(EventosCampo, EventoCampo)
Q_DECLARE_OPERATORS_FOR_FLAGS(EventosCampo)

// A window that handles these events of a control itself says so before AplicarEventosPadrao
// runs; the standard behaviour then leaves them to the window and still gives the others. A
// control with both colour events of its own is not painted either.
void manterEventosProprios(QWidget* controle, EventosCampo eventos);

// Applies the standard behaviour to the window's eligible controls; with pintarAgora they are
// coloured light yellow at once. Applying it again does nothing more. Windows call it on show.
void AplicarEventosPadrao(QWidget* janela, bool pintarAgora = true);

// Whether the standard behaviour applies to this control (kind and read-only state).
bool campoElegivel(const QWidget* controle);
// Whether the standard behaviour was applied to this control.
bool comEventosPadrao(const QWidget* controle);
// The colour a control shows as its background.
QColor corCampo(const QWidget* controle);
