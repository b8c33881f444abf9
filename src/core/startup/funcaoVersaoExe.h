#pragma once
#include <QString>

// Version of the running program as "major.minor.release.build", from the version the build
// stamps into the programs; an empty text when the build carries none.
QString obterVersaoExe();

// The build date as the shop reads it (dd/MM/yyyy), for captions.
QString dataBuildTexto();
