#pragma once
#include <QString>

// Opens a typed web link (see urlWeb) in the desktop's browser. An empty text or one that is
// not a web address is told to the user and nothing is opened. True when the link was handed
// to the browser.
bool abrirLinkWeb(const QString& texto);
