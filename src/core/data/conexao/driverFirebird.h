#pragma once
#include <QSqlDriver>

// The Firebird driver of every connection of the process: the Qt driver itself, reached through
// a thin layer of ours that every Qt statement on the connection passes when it is made. While
// the data layer's own write transaction runs on the connection (a Transacao propria), a Qt
// statement made there would run in a transaction of the Qt driver's and commit on its own,
// outside the one in course: it is refused, with mensagemInstrucaoForaDaTransacao as its error,
// and so is a Qt transaction begun there. Everything else is the Qt driver's.
//
// Registered under the Qt driver's own name ("QIBASE") before the first connection is made, so
// that every QSqlDatabase::addDatabase of that name, the program's and the tests', gets it.
bool registrarDriverFirebird();

// Whether the driver is that layer, and the Qt driver inside it (driver itself otherwise): a Qt
// statement answers the inner one as its driver().
bool ehDriverFirebirdGuardado(const QSqlDriver* driver);
const QSqlDriver* driverDoQt(const QSqlDriver* driver);

// The error of a statement refused for that reason.
QString mensagemInstrucaoForaDaTransacao();
