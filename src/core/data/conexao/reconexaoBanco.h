#pragma once
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// A connection the server dropped (it stopped, or the network went) is found by the connection's
// own periodic check and opened again at its next use, with a growing wait between failed
// attempts (TformBanco::Banco); meanwhile the user is told the server cannot be reached.

// What a database error says happened, as far as the user can act on it. A full disk and a
// database file that cannot be written carry the server's I/O error code, the same as a lost
// connection: they are told apart by the system's text the server passes on.
enum class FalhaBanco { Outra, ConexaoPerdida, DiscoCheio, SemGravacao, ErroDisco };
FalhaBanco tipoFalhaBanco(const QSqlError& erro);
// Whether a database error says the connection to the server is gone.
bool erroConexaoPerdida(const QSqlError& erro);
// The message of a full disk, of a database file that cannot be written and of a disk that
// failed, the technical detail after it; empty for the other kinds. aoAbrir: the database
// could not be opened (else an operation was refused, and nothing of it stored).
QString mensagemFalhaDiscoBanco(FalhaBanco tipo, const QString& detalhe, bool aoAbrir = false);
// The message for the user while the database server cannot be reached.
QString mensagemServidorInacessivel();
// The text of a failed statement on db for the user: that message when the connection is
// gone, the disk's when the disk refused, else the database's own text.
QString textoErroBanco(const QSqlDatabase& db, const QSqlError& erro);
