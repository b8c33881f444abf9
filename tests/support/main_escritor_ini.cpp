// Writes keys prefix0..prefixN-1 into one INI file, one call each: the other half of the
// test that two processes writing one file at once lose nothing.
#include "core/settings/funcaoConfigINI.h"
#include "platform/pastaPrograma.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 5) return 2;
    definirPastaPrograma(a[1]);
    const int n = a[4].toInt();
    for (int i = 0; i < n; ++i)
        if (!gravarINIString(a[3], a[2] + QString::number(i), QString::number(i), "compartilhado.ini")) return 1;
    return 0;
}
