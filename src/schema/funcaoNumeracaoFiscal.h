#pragma once
#include <QSqlDatabase>
#include <QStringList>

// The numbering of the invoices, kept in the main database so that every workstation of the
// shop draws from one sequence: "fiscalnumeracao" holds per model and series the last number
// given out, "fiscaltentativas" every number given out with the sale, key, emission date and
// fate of its emission attempt. A number is unique per model and series there (a constraint),
// so two workstations can never hold the same one, and a number missing from the issued
// invoices is always explained by its attempt row. "fiscalpendencias" holds the finished sales
// whose invoice was asked for and is not authorised yet (refused, failed or interrupted);
// "fiscalcancelamentos" the sales whose own cancellation waits on their invoice's.
//
// The tables are the fiscal documents' own records, not part of the schema's list: the cloud
// sync neither sends nor receives them (a number pulled from another copy would be reissued).

// Creates the tables and indexes that are missing. Failures are ignored; what failed is tried
// again at the next start. tabelas: the database's tables as the caller read them (read here
// when not given).
void verificarNumeracaoFiscal(QSqlDatabase db, const QStringList* tabelas = nullptr);
