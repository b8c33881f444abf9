#pragma once
#include <QSqlDatabase>
#include <QStringList>

// "cartoesandamento": the card charges on their way to a card terminal, one row per request
// (its channel and identification are the key), naming the sale, the station that sent it, the
// amount and since when. It holds the sale against a second card charge from another station
// until the request is settled. A row is the station's fact, not the sale's: the cloud sync
// neither sends nor receives it.

// Creates the table and its index when missing. Failures are ignored; what failed is tried
// again at the next start. tabelas: the database's tables as the caller read them (read here
// when not given).
void verificarCartoesAndamento(QSqlDatabase db, const QStringList* tabelas = nullptr);
