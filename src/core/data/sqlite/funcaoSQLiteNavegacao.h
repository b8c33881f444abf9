#pragma once
#include "core/data/filtroSQL.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

// The database browser's work apart from its window: a connection of its own to the chosen
// file, the table list, the rows of a table, the generated statements and field lists, and
// typed SQL.
//
// Table and column names come from the opened file, so every generated statement writes them
// as quoted identifiers with any double quote doubled; the company filter is a bound value.
// The browser never touches the program's main connection: tasks keep using it meanwhile.

// "<name>" with each " doubled.
QString aspasIdentificador(const QString& nome);

// A connection of the browser's own, named nomeConexao, to the file: SQLite when the file
// has SQLite's header, else a Firebird database through the main connection's server and
// user. False with the reason (nothing stays open then).
bool abrirBancoNavegacao(const QString& caminho, const QString& nomeConexao, QString* erro);
void fecharBancoNavegacao(const QString& nomeConexao);
// "sqlite-3" or "firebird".
QString protocoloNavegacao(const QSqlDatabase& db);

// The catalogue statement that lists the user tables, by the connection's kind.
QString consultaTabelasNavegacao(const QSqlDatabase& db);
bool listarTabelasNavegacao(const QSqlDatabase& db, QStringList* tabelas, QString* erro);

// SELECT * FROM "<table>", with WHERE "empresaid" = ? when filtrar is set, the company id is
// not empty and the table has that column.
ConsultaSQL consultaDadosNavegacao(const QSqlDatabase& db, const QString& tabela, bool filtrar,
                                   const QString& empresaId);

QString gerarSelectTabela(const QString& tabela);
QString gerarDeleteTabela(const QString& tabela);
QString gerarDropTabela(const QString& tabela);

enum class FormatoListaCampos { Nome, DuasTabs, TresTabs };
// One line per column: the name, or name + two TABs + name (+ two TABs + name).
bool listarCamposTabela(const QSqlDatabase& db, const QString& tabela, FormatoListaCampos formato,
                        QStringList* linhas, QString* erro);

// "q" + first letter upper case + the rest lower case, without "_" (nfce_itens -> qNfceitens).
QString nomeDatasetInsert(const QString& tabela);
// The insert block in the program's dataset style: <name>.Insert;, one
// <name>.FieldByName('<column>').<accessor> := xxxxx; per column, <name>.Post;
bool gerarInsertTabela(const QSqlDatabase& db, const QString& tabela, QStringList* linhas, QString* erro);

// Typed SQL, only for the administrator; retornaLinhas keeps the rows for browsing back and
// forth. False with the reason (the refusal included).
bool administradorNavegacao(QString* erro);
bool executarSQLNavegacao(QSqlQuery& q, const QString& sql, bool retornaLinhas, int* afetadas, QString* erro);
inline const char* const kMensagemSomenteAdministrador = "Somente o administrador pode executar comandos SQL.";
