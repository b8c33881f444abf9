#pragma once
#include <QSqlDatabase>
#include <QStringList>

// "comandastravas": one row per company and tab number that ever had a sale opened on it, whose
// only use is to be taken (updated) by the transaction that opens a sale on that tab, so that two
// openings of one tab meet there while openings of other tabs go on. It holds no fact of the
// shop: the cloud sync neither sends nor receives it.

// Creates the table when missing. Failures are ignored; what failed is tried again at the next
// start. tabelas: the database's tables as the caller read them (read here when not given).
void verificarComandasTravas(QSqlDatabase db, const QStringList* tabelas = nullptr);
