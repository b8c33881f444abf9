#pragma once
#include <QString>

// The IBGE codes an invoice names its addresses by: the two-digit state code of a state
// abbreviation and the seven-digit code of a municipality, looked up in municipios.db, the
// read-only list of every Brazilian municipality delivered beside the program. Neither routine
// raises or shows anything: every failure is the code 0 ("no code"). A code found is kept for
// the run (the list does not change while the program runs), so that every invoice to the
// same town does not open the list again.

// "sp", " SP " -> 35; anything that is not one of the 27 abbreviations -> 0.
int obterCodigoUF(const QString& uf);
// True for the code of one of the 27 states (35), false for any other (0, 10, 99).
bool codigoUFValido(int codigo);

// The name as municipios.db keeps it: upper case, no blanks, accents, apostrophes or hyphens
// ("São João d'Aliança" -> "SAOJOAODALIANCA").
QString normalizarNomeMunicipio(const QString& nome);

// The municipality of that name in that state: names compare without regard to case,
// accents or blanks, and the state tells apart the municipalities that share a name.
int obterCodigoMunicipio(const QString& nome, const QString& uf);
// The same in another copy of the list.
int obterCodigoMunicipioEm(const QString& arquivo, const QString& nome, const QString& uf);

inline constexpr const char* kArquivoMunicipios = "municipios.db";
