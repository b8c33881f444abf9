#pragma once
#include "devices/leitorBalanca.h"

#include <QString>

// The shared scale routines of the weight-taking windows (line dialog, quick sale, stock
// entry): configure a reader from its balancas.ini section, take one weight on demand, keep
// the last weight process-wide. GUI thread only.

struct EstadoBalanca
{
    double pesoBalanca = 0;         // kg: the last weight taken from a scale
    bool pesoManualBalanca = false; // manual weighing: the scale is opened only to read
    bool leituraBalanca = false;    // read mark; cleared by balancaLimparLeitura
};
EstadoBalanca& estadoBalanca();

inline constexpr int kTempoLeituraBalancaMs = 200;
inline constexpr double kPesoMinimoBalanca = 0.025; // lighter readings are the empty pan

// Applies the section to the reader and opens it (polling every second) unless manual
// weighing is set. A section without a model (0 or missing) changes nothing. Failures (a port
// that does not open) are swallowed: the reader stays inactive. True when the section named a
// scale.
bool balancaConfigurar(LeitorBalanca& balanca, const QString& secao);

// Opens the reader's port (when it is not open), asks once with a 200 ms limit, stores the
// result in pesoBalanca (a weight, or the code of a failed reading) and closes the port;
// outside production mode the steps are logged (logs/balanca). False with the reason when the
// port did not open (the port is closed and the log written all the same).
bool balancaLerPeso(LeitorBalanca& balanca, QString* erro = nullptr);

// pesoBalanca := the reader's last reading.
void balancaGuardarUltimoPeso(const LeitorBalanca& balanca);

void balancaLimparLeitura();

// The scale's own log file named in the settings window ("Arq.Log:"): a .txt or .log file
// inside the program folder. Empty with the reason for a name that leaves the folder (an
// absolute path, "..") or names another kind of file, since the file is opened with the
// program the desktop associates with it.
QString caminhoLogBalanca(const QString& nome, QString* erro = nullptr);
