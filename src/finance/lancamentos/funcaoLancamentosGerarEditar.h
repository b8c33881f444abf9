#pragma once
#include <QString>

// Changes the value of one instalment of a generated series and spreads the difference over
// the series' other active instalments due after it (before it, when it is the last), so the
// series keeps its total. One transaction. False with the user's message in erro: an entry
// outside any series or with settlements, a value of 0 or less, or one that would leave
// another instalment at 0 or less.
bool alterarValorParcelaSerie(const QString& lancamentoId, double novoValor, QString* erro = nullptr);
