#pragma once
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The clocks. Times that order money and stock (entries, movements, counts, openings and
// closings) are the database server's, never a station's: stations whose clocks disagree
// would otherwise put a payment outside every period or a sale before a later count.
//
// The station's own clock. Tests shift it (desvioMs) to play a station whose clock is off.
QDateTime agoraEstacao();
void definirDesvioRelogioEstacao(qint64 desvioMs);
// The server's time now, read on db (inside db's transaction when one is open); on SQLite the
// station's. Nothing with erro when the server cannot be asked.
std::optional<QDateTime> horaDoServidor(const QSqlDatabase& db, QString* erro = nullptr);
// The server's time without a round trip: the station's clock corrected by the difference
// measured when this thread's main connection opened (none measured: the station's).
QDateTime agoraDoBanco();
// That difference (server minus station) in milliseconds; nothing before it is measured.
std::optional<qint64> diferencaRelogioServidorMs();
// A station more than this off the server is warned at login.
inline constexpr qint64 kDiferencaRelogioAvisoMs = 60000;
