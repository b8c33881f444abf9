#pragma once
// Two stations writing at the same instant, each on its own thread and connection, with a
// third one holding the row both must take until both wait for it: they meet there every
// time, whatever the machine's load.
#include <QSqlDatabase>
#include <QString>

#include <functional>

// segurar takes the row in the third station's transaction (an update, a tomarLinha), on its
// own thread and connection; once both writers wait for a row (esperandoLinha with trecho) or
// both are done, its change is undone and it lets go. Returns when both writers have ended;
// false when segurar failed (nothing ran).
bool duasEstacoesAoMesmoTempo(const std::function<bool(QSqlDatabase&, QString*)>& segurar,
                              const std::function<void()>& primeira, const std::function<void()>& segunda,
                              const QString& trecho = QStringLiteral("WITH LOCK"));
