#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// Firebird takes no INSERT of several rows: several rows go to the server in one statement as an
// EXECUTE BLOCK of inserts, one trip instead of one a row. The server takes up to 64 KB of text,
// and of parameters, in one statement: kLimiteBlocoInsercao bytes of each leave it room.
inline constexpr int kLimiteBlocoInsercao = 60000;

// The block inserting n rows into tabela. Each row has parameters of its own for colunas,
// declared as texts of the characters declarados gives (0: the column's own type), and shares
// one parameter per column of comuns with every other row. Its parameters in order: the comuns,
// then each row's values of colunas. A parameter is written ": aN" in the statements: Firebird
// takes the blank, and Qt, which would take ":aN" for a placeholder of its own, leaves it alone.
QString textoBlocoInsercao(const QString& tabela, const QStringList& colunas, const QList<int>& declarados, qsizetype n,
                           const QStringList& comuns = {});

// The bytes a parameter takes in the statement's message: a text of so many characters (UTF-8,
// up to four bytes each, with its length and NULL flag), or a value of another type (0).
int bytesParametroBloco(int caracteres);
