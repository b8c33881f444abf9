/*
 * Maps a field's Qt type to the kind name the sync and copy tools use, with the column name
 * deciding first for dataupdate.
 */
#include "core/data/funcaoSyncConverteTipos.h"

QString SyncConverteTipos(const QSqlField& campo)
{
    // Tested before the type because dataupdate is a timestamp on Firebird but text on SQLite, and
    // both must give the same kind.
    if (campo.name().compare(QLatin1String("dataupdate"), Qt::CaseInsensitive) == 0) return QStringLiteral("timestamp");
    switch (campo.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::QChar:
        return QStringLiteral("varchar");
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return QStringLiteral("integer");
    case QMetaType::Double:
    case QMetaType::Float:
        return QStringLiteral("decimal");
    case QMetaType::QDate:
        return QStringLiteral("date");
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return QStringLiteral("datetime");
    default:
        return QStringLiteral("**varchar**");
    }
}
