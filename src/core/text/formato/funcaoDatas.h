#pragma once
#include <QDateTime>
#include <QString>

// Date-times and their text forms.
//
// The "zero" date-time (30 Dec 1899 00:00, "no date") is a null QDateTime. Nothing here
// converts time zones: the fields of the value are written and read as they are. Values read
// from text are marked Qt::UTC, so that every field combination is a valid value (no
// daylight-saving gaps); stored dataupdate stamps are UTC already.

// "yyyy-MM-dd hh:mm:ss.zzz"; an empty text for a null value or one at or before
// 30 Dec 1899 00:00.
QString dataParaTextoSQL(const QDateTime& data);
// The SQL form with "T" for the blank and "Z" appended (cloud documents, sync watermarks).
// Formats any value; a null value gives the zero date-time's text.
QString dataParaTextoISO(const QDateTime& data);
// Reads the SQL or the cloud form, the time optional in parts, the fraction of the second of
// any length (kept to the millisecond). An empty text, "0000-00-00" and 30 Dec 1899 00:00
// give a null QDateTime. Throws ErroConversao for any other text that is not wholly a
// date-time (text after it included) and for a date before 30 Dec 1899, which has no SQL text.
QDateTime textoSQLParaData(const QString& texto);
// Only the date part (first 10 characters): midnight of that day.
QDateTime textoSQLParaDataSemHora(const QString& texto);
// The current time in UTC, marked Qt::UTC: the one source of dataupdate stamps.
QDateTime agoraUTC();
