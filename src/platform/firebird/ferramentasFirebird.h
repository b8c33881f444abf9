#pragma once
#include <QString>

// The Firebird backup tool of the installation (gbak), empty when it is not installed.
QString localizarGbak();
