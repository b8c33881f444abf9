#pragma once
// A database in the older product's layout, filled with a small shop, built on the test server
// through our own connection code.
#include "core/data/conexao/uBanco.h"

#include <QString>
#include <QStringList>

struct OpcoesBancoLegado
{
    // Legacy tables left out (a detail table the older layouts may lack).
    QStringList semTabelas;
};

// Creates the file and its tables and rows. False with the reason.
bool criarBancoLegado(const ParametrosBanco& p, const OpcoesBancoLegado& o = {}, QString* erro = nullptr);

// A login of the test server that is no administrator and may create databases: the legacy
// database is made and migrated with it, as a shop's own login would. admin: the server's
// administrator, a file for a scratch database. Safe to call from several tests at once.
bool garantirUsuarioLegado(const ParametrosBanco& admin, const QString& usuario, const QString& senha,
                           QString* erro = nullptr);
