/*
 * Builds the Brazilian locale on the first call and shares it afterwards.
 */
#include "core/text/formato/formatoRegional.h"

const QLocale& localeBR()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}
