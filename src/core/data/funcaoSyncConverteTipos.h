#pragma once
#include <QSqlField>
#include <QString>

// The kind of a column as the sync and the copy tools name it: "varchar" for text,
// "integer" for whole numbers, "decimal" for floating-point numbers, "date" for dates,
// "datetime" for times and date-times, "timestamp" for the column dataupdate whatever its
// type, and "**varchar**" for any other kind (binary data), which those tools leave alone.
QString SyncConverteTipos(const QSqlField& campo);
