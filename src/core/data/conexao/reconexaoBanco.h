#pragma once
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// A connection the server dropped (it stopped, or the network went) is found by the connection's
// own periodic check and opened again at its next use, with a growing wait between failed
// attempts (TformBanco::Banco); meanwhile the user is told the server cannot be reached.

// Whether a database error says the connection to the server is gone.
bool erroConexaoPerdida(const QSqlError& erro);
// The message for the user while the database server cannot be reached.
QString mensagemServidorInacessivel();
// The text of a failed statement on db for the user: that message when the connection is
// gone, else the database's own text.
QString textoErroBanco(const QSqlDatabase& db, const QSqlError& erro);
