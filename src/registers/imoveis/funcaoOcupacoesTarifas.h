#pragma once
#include "core/data/filtroSQL.h"

#include <QString>

// Lodging tariffs ("ocupacoestarifas"): an amount per unit of time, charged per room or per
// person, with a rounding rule for partial units. The lodging module offers the active ones
// (status 1). An inactive tariff has the status kTarifaDesativada; rows saved inactive by
// older versions have 0 and are listed with them.
inline constexpr int kTarifaDesativada = -1;

// The tariffs of the company (none without a company): active ones, or the inactive ones
// (kTarifaDesativada and 0) with desativadas; the text is matched in the name and in the
// amount as text ("12" finds 12,00 and 112,50); ordered by name from Z to A.
ConsultaSQL consultaTarifas(const QString& empresaId, bool desativadas, const QString& texto);
