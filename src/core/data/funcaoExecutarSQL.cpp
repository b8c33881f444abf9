#include "core/data/funcaoExecutarSQL.h"

#include <QSqlError>

namespace {
bool falhou(const QSqlQuery& q, QString* erro)
{
    if (erro) {
        *erro = q.lastError().text();
        if (erro->trimmed().isEmpty()) *erro = QStringLiteral("Erro desconhecido no banco de dados.");
    }
    return false;
}
}

bool executarSQL(QSqlQuery& q, const QString& sql, const QVariantList& valores, QString* erro)
{
    q.setForwardOnly(true);
    if (!q.prepare(sql)) return falhou(q, erro);
    return executarSQL(q, valores, erro);
}

bool executarSQL(QSqlQuery& q, const QVariantList& valores, QString* erro)
{
    for (const QVariant& v : valores) q.addBindValue(v);
    return q.exec() || falhou(q, erro);
}
