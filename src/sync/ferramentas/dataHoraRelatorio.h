#pragma once
#include <QDateTime>
#include <QString>

// The date-time in front of the tools' report lines: the shop's short date and long time.
inline QString dataHoraRelatorio()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}
