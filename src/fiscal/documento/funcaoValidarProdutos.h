#pragma once
#include <QSqlDatabase>
#include <QString>

// What the product check before an emission mends by itself.

// Every price whose ICMS CST is empty gets "00" (all products at once, so the next attempt
// passes the CST test for them), each row stamped so the change reaches the cloud and the
// other stations. It rewrites stored prices: only with the logged user's right to edit items
// (else nothing is written, 0, and the emission's message asks for the CST as for the other
// codes). Answers the rows changed, -1 on error with the reason in erro.
int corrigirCSTVazioProdutos(const QSqlDatabase& db, QString* erro = nullptr);
