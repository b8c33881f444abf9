#include "core/text/codigos/funcaoLinkWeb.h"

QUrl urlWeb(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty()) return {};
    // An explicit scheme is taken as written; only a text without one is read as a host.
    const bool temEsquema = t.contains(QLatin1String("://")) || QUrl(t, QUrl::StrictMode).scheme().size() > 1;
    const QUrl url = temEsquema ? QUrl(t, QUrl::StrictMode) : QUrl::fromUserInput(t);
    if (!url.isValid()) return {};
    const QString esquema = url.scheme().toLower();
    if (esquema != QLatin1String("http") && esquema != QLatin1String("https")) return {};
    if (url.host().isEmpty()) return {};
    return url;
}
