#pragma once
#include "core/data/filtroSQL.h"

#include <QString>

// The debtors list: every active person with what they owe on receivables of every company.
// contasapagar is the sum of the person's active receivables, totalpago their settled part
// (each counted up to its own value), saldodevedor the difference; the three are filled only
// for people who still owe something, 0 for everyone else. By name.
//
// The name filter narrows by name, nickname or CPF/CNPJ containing the text, its value bound.
ConsultaSQL consultaPessoasSaldoDevedor(const QString& filtro = QString());
