#pragma once
#include <QSqlQuery>
#include <QStringList>

// Column values between the Firebird client library and the program: what a query's output
// columns are read as (numbers with decimals as doubles, whole numbers as 64-bit integers, texts,
// dates and times as they are), how a bound value is passed (as the text the server converts to
// the type it described), and a query's column names.

// The names of the columns of an executed query, as QSqlQuery::record() gives them (the
// query's aliases), without the catalogue query per decimal column that record() sends on
// Firebird.
QStringList camposDaConsulta(const QSqlQuery& q);
