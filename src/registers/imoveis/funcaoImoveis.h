#pragma once
#include "core/data/filtroSQL.h"

#include <QString>

// Properties ("imoveis": a building, a farm, a shop's premises) hold rooms and places
// ("locais" of kind kLocalComodo) and plots of land ("locais" of kind kLocalArea). The program
// keeps one selected property, the stock location of sales and stock screens and the default
// property of new rooms.
inline constexpr int kLocalComodo = 1;
inline constexpr int kLocalArea = 2;

// Filters of the property list.
struct FiltroImoveis
{
    QString empresaId;      // the selected company: its properties and those of no company; empty: all
    QString proprietarioId; // only that owner's; empty: any
    int status = 1;
    QString texto; // part of the name or the description
};

// "proprietarionome" and every column of the properties, by name.
ConsultaSQL consultaImoveis(const FiltroImoveis& f);

// The rooms (kLocalComodo) or areas (kLocalArea) of the property that are not removed, by name.
ConsultaSQL consultaLocaisDoImovel(const QString& imovelId, int tipo);

// Makes the property the program's selection: session, config-local.ini (a failed write is
// ignored: the session still changes), then the windows are told (imovelTrocado).
void selecionarImovel(const QString& id, const QString& nome);
