#pragma once
#include <QDateTime>
#include <QJsonObject>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

// A row of the main database as a cloud document, and a received document's values back as
// column values. The push, the pull, the order-tab server's table answers and the export of
// fiscal operations all build documents here, so every reader of the store sees one format.
//
// A document lives at dados/<account localId>/<table>/<row id>. Its "fields" hold one member
// per column, in the row's column order, each an object with one value kind:
//   text                          stringValue   (NULL: "")
//   whole numbers of any width,   integerValue  (NULL: 0); a JSON number while it is exact in
//   small integers and booleans                 a double, else the decimal text, as the store
//                                               itself answers 64-bit values
//   floating and decimal          doubleValue   (NULL: 0)
//   date, time, date-time         stringValue   "yyyy-MM-dd hh:mm:ss.zzz" ("" for NULL)
//   the column dataupdate         timestampValue, the cloud form of the stored UTC stamp
//   anything else (blobs)         an empty object
// No null, boolean, map or array value is ever written.

// Mode 0: the column kind ("varchar", "integer", "decimal", "date", "datetime", "timestamp",
// "**varchar**"); mode 1: the value kind of that field (stringValue, integerValue,
// doubleValue, timestampValue, or "**varchar**" for a column that is not carried).
QString SyncConverteTipos(const QSqlField& campo, int modo);
QString SyncTipoValor(const QString& tipoColuna);

// The fields object of a row (the record of a select of all the table's columns).
QJsonObject SyncCamposDocumento(const QSqlRecord& linha);

// The document wrapper of a row: {"document": {"name": "<tabela>/<id>", "fields",
// "createTime", "updateTime"}, "readTime"}. The one encoder of rows for every caller. An empty
// object when the record has no id or no dataupdate column.
QJsonObject SyncDbToFirebase(const QString& tabela, const QSqlRecord& linha);

// A stored dataupdate value (its fields are UTC whatever zone the driver marked) as a UTC value.
QDateTime dataUTC(const QDateTime& valor);
// The cloud form of a stored stamp; a NULL stamp gives the zero date's.
QString textoNuvem(const QVariant& dataupdate);

// How a received member is stored in a column of that kind (mode 0 of the column).
struct ValorRecebido
{
    bool gravar = false; // false: the column keeps its value
    QVariant valor;      // a null QVariant writes NULL
};
// The reading rules: a text column takes stringValue; an integer column integerValue (number
// or text, 64-bit, and 0 without one); a decimal column doubleValue, then integerValue
// (texts with a decimal comma or point); date columns stringValue then timestampValue, the
// zero dates and "null" giving NULL, and an empty dataupdate becoming now (UTC). A text that
// does not read leaves the column as it is.
ValorRecebido SyncLerValor(const QString& tipoColuna, const QString& coluna, const QJsonObject& membro);

// The received dataupdate of a document's fields: timestampValue, else stringValue; null when
// neither reads.
QDateTime dataupdateDocumento(const QJsonObject& campos);
// The store's time of a write (a timestamp text to the microsecond), read to the millisecond;
// null when it does not read.
QDateTime instanteNuvem(const QString& texto);
// The edit time the conflict rule compares for a received document: its dataupdate, but never
// later than the moment the store received it (its datanuvem), so that an installation whose
// clock runs ahead cannot stamp its edits later than every correction made after them. Null
// without a readable dataupdate.
QDateTime dataupdateEfetivaDocumento(const QJsonObject& campos);
