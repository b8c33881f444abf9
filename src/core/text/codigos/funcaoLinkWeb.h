#pragma once
#include <QString>
#include <QUrl>

// Links typed into records (the map link of an address, a site) are opened by the desktop's
// browser. Only a web address is ever handed over: a text naming a file, a program or another
// scheme would otherwise be opened or run on this computer.
//
// The URL of such a text: an http or https address with a host, blanks around it ignored; a
// text without a scheme that reads as a host ("www.exemplo.com.br/mapa") becomes http, as the
// browser would take it. Anything else gives an invalid QUrl.
QUrl urlWeb(const QString& texto);
