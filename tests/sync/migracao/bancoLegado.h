#pragma once
// A database in the older product's layout, filled with a small shop, built on the test server
// through our own connection code.
#include "core/data/uBanco.h"

#include <QString>
#include <QStringList>

struct OpcoesBancoLegado
{
    // Legacy tables left out (a detail table the older layouts may lack).
    QStringList semTabelas;
};

// Creates the file and its tables and rows. False with the reason.
bool criarBancoLegado(const ParametrosBanco& p, const OpcoesBancoLegado& o = {}, QString* erro = nullptr);
