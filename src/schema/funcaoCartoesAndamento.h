#pragma once
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QStringList>

// "cartoesandamento": the card charges on their way to a card terminal, one row per request
// (its channel and identification are the key), naming the sale, the station that sent it (by
// its installation's identity, identidadeEstacao), the register its entry goes to, the amount
// and since when. It holds the sale against a second card charge from another station
// until the request is settled. A row is the station's fact, not the sale's: the cloud sync
// neither sends nor receives it.

// Creates the table and its index when missing, and the register's column on a table made
// before it. Failures are ignored; what failed is tried again at the next start. tabelas: the
// database's tables as the caller read them (read here when not given); colunas: their columns
// (read here when not given and the table exists).
void verificarCartoesAndamento(QSqlDatabase db, const QStringList* tabelas = nullptr,
                               const QHash<QString, QSet<QString>>* colunas = nullptr);
