#pragma once
#include "core/settings/funcaoConfigINI.h"
#include "fiscal/emissor/arquivosEmissor.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <optional>

// The emitter program itself: whether it is installed and running, starting it, and its
// settings file. Only the copy that runs from the configured emitter folder is looked at,
// ended or started: a program of the same name elsewhere on the machine is never touched.

// The emitter's executable in its folder (its name matched ignoring case); empty when missing.
QString caminhoExecutavelEmissor();
bool emissorInstalado();
// The same in folders already read from the issuer's file.
bool emissorInstalado(const PastasEmissor& pastas);

// True when a process runs the executable of that name (letter case ignored) from the folder.
bool verificarProcessoAberto(const QString& pasta, const QString& nomeExecutavel);

// The emitter-status check of a folder: nothing while its emitter can take commands, or when
// no executable program in the folder tells whether it runs (an emitter run from elsewhere,
// a file that only marks the installation); else the
// message that says it is not running, so that no command waits out the whole schedule for an
// answer that cannot come.
std::optional<QString> emissorParado(const QString& pasta);

// Whether the emitter answers at all, asked before work whose answer would otherwise be
// awaited along the whole schedule: nothing when it answered its status command
// (NFE.StatusServico(): any SAI.TXT, whatever the tax authority said) within prazoMs; else the
// message for the operator: not running (emissorParado), or running without reading its
// commands or without answering. A command the emitter has not taken yet is waited for first,
// within the same time. An emitter that took the status command is alive: its answer may wait
// on a slow or unreachable authority (the emitter's own timeout, e.g. in contingency), so it is
// waited for up to prazoRespostaMs before the emitter is called unresponsive. Blocks the
// calling thread (a task of the pool).
inline constexpr int kPrazoStatusEmissorMs = 5000;
inline constexpr int kPrazoRespostaStatusEmissorMs = 60000;
std::optional<QString> emissorSemResposta(const QString& pasta, int prazoMs = kPrazoStatusEmissorMs,
                                          int prazoRespostaMs = kPrazoRespostaStatusEmissorMs);

// Starts the emitter unless it is already running, without waiting for it to be ready. A
// missing executable or a start that fails is shown as "Erro ao iniciar o ACBrMonitor: "
// followed by the reason, and the caller goes on. True when it started it now.
bool iniciarACBrMonitor();

// Ends the emitter of the folder and waits until it is gone (up to about five seconds).
bool pararACBrMonitor(QString* erro = nullptr);

// The emitter's settings file, read afresh at every call so that what the emitter wrote
// since is seen.
std::shared_ptr<const ArquivoINI> abrirIniACBrMonitor();
QString caminhoIniACBrMonitor();
QString caminhoIniACBrMonitor(const PastasEmissor& pastas);

// Writes keys of one section of the emitter's settings file. The emitter keeps its settings in
// memory and writes them back when it ends, so it is stopped first; a write while it still runs
// is refused. Keys the program does not write stay as the emitter left them.
bool gravarIniACBrMonitor(const QString& secao, const QList<QPair<QString, QString>>& valores, QString* erro = nullptr);
