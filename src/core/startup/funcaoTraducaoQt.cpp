/*
 * Loads Qt's base texts in Portuguese from Qt's own translations folder and installs them on the
 * application object; a failure is logged and the program goes on.
 */
#include "core/startup/funcaoTraducaoQt.h"

#include "core/funcaoLog.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QTranslator* instalarTraducaoQt()
{
    auto* app = QCoreApplication::instance();
    if (!app) return nullptr;
    auto* t = new QTranslator(app);
    const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!t->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"), pasta)
        || !QCoreApplication::installTranslator(t)) {
        gravarLog("Tradução do Qt (qtbase_pt_BR.qm) não encontrada em " + pasta, "log-inicio", "\\");
        // Deleted at once, since its parent would otherwise keep it until exit.
        delete t;
        return nullptr;
    }
    return t;
}
