#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The typed search of the large registers (people, categories) finds the rows whose texts
// contain what was typed, case and accents ignored. Reading every row for it costs hundreds of
// milliseconds at a shop's scale, so the database keeps, beside each such table, the folded
// trigrams of every row: "<table>trigramas" ("trigrama", "linhaid"), one row per distinct
// run of three characters in the row's searched columns, upper case and without accents (of
// the columns searched by digits alone, the documents and phones, only the runs of three
// digits), with an index on ("trigrama", "linhaid") named idx_<table>trigramas. A trigger on
// the table writes them in the transaction of every insert, change and removal, whoever
// writes the row (the record windows, the sync, the imports, the servers); a built set is
// marked by the comment on its trigger, and a database that never had them (or whose trigger
// went missing, or whose set an older routine built) builds them again at the next start. The
// routine carries a mark of its own text in its comment: a database whose set is built but whose
// routine is an older text that writes the same rows takes the new text, its set kept.
//
// A row whose column contains a text holds every trigram of the text, so the rows under the
// text's rarest trigram are a superset of the rows that match: the search reads those through
// the index and keeps its own condition, which leaves its results exactly as without them.
//
// Firebird only; the tables are derived data, not part of the schema's list: the cloud sync
// neither sends nor receives them.

// The searched columns of each table kept so: the texts', then those searched by digits.
QStringList colunasBuscaTexto(const QString& tabela);

// A text folded as the trigrams are: accents removed, upper case, character by character.
QString dobrarBuscaTexto(const QString& texto);

// Creates what is missing (tables, index, routine, triggers) and builds the sets not built yet,
// each in one transaction. Failures are ignored; what failed is tried again at the next start,
// and until then the searches read every row.
void verificarBuscaTexto(QSqlDatabase db);

// Builds the set of one table again from its rows, in one transaction. False with the reason.
bool repararBuscaTexto(QSqlDatabase db, const QString& tabela, QString* erro = nullptr);

// True when the set of the table can be trusted: built, with its trigger active.
bool buscaTextoDisponivel(QSqlDatabase db, const QString& tabela);

// The ids of the rows of tabela that may contain any of textos (each folded), as the derived
// table "<alias>" with the column "linhaid", to be joined with the table by id; the values to
// bind, in order, are appended to valores. Empty when the trigrams cannot narrow the rows: a
// text shorter than three characters or longer than the search compares through them, with a
// line break (no trigram holds one), or with a letter outside the plain and accented Latin
// ones (whose folding the trigrams do not share).
QString candidatosBuscaTexto(const QString& tabela, const QStringList& textos, const QString& alias,
                             QVariantList* valores);

// A query of one row and one column: how many rows the search of candidatosBuscaTexto reads for
// textos, each text's count stopping one past limite (so a number above limite says "more"),
// the values to bind appended to valores. Empty where candidatosBuscaTexto is.
QString contagemCandidatosBuscaTexto(const QString& tabela, const QStringList& textos, int limite, QVariantList* valores);
