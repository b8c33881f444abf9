#pragma once
#include <QLocale>

// The shop's regional format, Brazilian Portuguese (decimal comma, dd/MM/yyyy, "R$"),
// whatever the machine's own locale. The one object every routine formats and reads with.
const QLocale& localeBR();
