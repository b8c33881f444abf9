/*
 * Builds the company filter as a condition text with matching bound values, and uses both to read
 * one item row into a map keyed by column name.
 */
#include "registers/itens/funcaoItensLote.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
void definir(QString* erro, const QString& texto)
{
    if (erro) *erro = texto.trimmed().isEmpty() ? QStringLiteral("Erro desconhecido no banco de dados.") : texto;
}
}

// Has one placeholder with a company and none without; valoresEmpresaItem branches on the same
// test, so the two must change together.
QString condicaoEmpresaItem(const QString& empresaId)
{
    if (empresaId.isEmpty()) return QStringLiteral("1 = 1");
    // The outer parentheses keep the ORs together after the caller's AND; without them a shared
    // item would pass whatever its id or status.
    return QStringLiteral("(i.\"empresaid\" = ? OR i.\"empresaid\" = '' OR i.\"empresaid\" IS NULL)");
}

QVariantList valoresEmpresaItem(const QString& empresaId)
{
    if (empresaId.isEmpty()) return {};
    return {empresaId};
}

bool lerItemDaEmpresa(const QSqlDatabase& db, const QString& id, const QString& empresaId, QVariantMap* atual,
                      QString* erro)
{
    atual->clear();
    QSqlQuery q(db);
    q.prepare("SELECT i.* FROM \"itens\" i WHERE i.\"id\" = ? AND i.\"status\" > -1 AND " + condicaoEmpresaItem(empresaId));
    // Values bind by position: the id's placeholder comes before the company's.
    q.addBindValue(id);
    for (const QVariant& v : valoresEmpresaItem(empresaId)) q.addBindValue(v);
    if (!q.exec()) {
        definir(erro, q.lastError().text());
        return false;
    }
    if (!q.next()) return true;
    const QSqlRecord r = q.record();
    // Lowercase keys let callers look up "id" or "nome" whatever case the driver reports.
    for (int i = 0; i < r.count(); ++i) atual->insert(r.fieldName(i).toLower(), r.value(i));
    return true;
}
