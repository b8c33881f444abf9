/*
 * Returns the first executable gbak among the system path, the found installation and
 * /opt/firebird, in that order.
 */
#include "platform/firebird/ferramentasFirebird.h"

#include "platform/firebird/servidorFirebird.h"

#include <QFileInfo>

QString localizarGbak()
{
    const QString inst = ServidorFirebird::localizarInstalacao();
    for (const QString& c : {QStringLiteral("/usr/bin/gbak"), inst + "/bin/gbak", QStringLiteral("/opt/firebird/bin/gbak")})
        if (QFileInfo(c).isExecutable()) return c;
    return {};
}
