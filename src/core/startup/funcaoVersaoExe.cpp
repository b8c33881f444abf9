#include "core/startup/funcaoVersaoExe.h"

#include "core/session/uVariaveisGlobais.h"

#include <QDate>
#include <QStringList>

namespace {
// Four decimal numbers joined by points; missing or empty trailing parts count as 0
// ("1.2.3." when the build has no fourth number). Anything else is not a version.
QString normalizarVersao(const QString& bruto)
{
    const QString texto = bruto.trimmed();
    if (texto.isEmpty()) return QString();
    const QStringList partes = texto.split(u'.');
    if (partes.size() > 4) return QString();
    uint numeros[4] = {0, 0, 0, 0};
    for (int i = 0; i < partes.size(); ++i) {
        if (partes[i].isEmpty()) continue;
        bool ok = false;
        numeros[i] = partes[i].toUInt(&ok);
        if (!ok || numeros[i] > 0xFFFF) return QString();
    }
    return QString::asprintf("%u.%u.%u.%u", numeros[0], numeros[1], numeros[2], numeros[3]);
}
}

QString obterVersaoExe()
{
#ifdef QV_VERSAO
    return normalizarVersao(QStringLiteral(QV_VERSAO));
#else
    return QString();
#endif
}

QString dataBuildTexto() { return QDate::fromString(dataBuild, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy")); }
