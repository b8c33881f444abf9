/*
 * Registers itself for each scheme and appends every URL received to urls; the destructor
 * unregisters the same schemes.
 */
#include "support/urlsAbertas.h"

#include <QDesktopServices>

UrlsAbertas::UrlsAbertas(const QStringList& esquemas)
    : m_esquemas(esquemas)
{
    for (const QString& e : m_esquemas) QDesktopServices::setUrlHandler(e, this, "abrir");
}

UrlsAbertas::~UrlsAbertas()
{
    for (const QString& e : m_esquemas) QDesktopServices::unsetUrlHandler(e);
}

void UrlsAbertas::abrir(const QUrl& url) { urls << url; }
