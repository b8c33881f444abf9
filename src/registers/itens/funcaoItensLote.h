#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

// What the batch updates and tools of the items share: the company rule applied to every row
// they touch. Each run is one transaction (emTransacao).

// The item row read afresh, when it is not removed and belongs to the company or to every
// company (empresaid empty or NULL; an empty empresaId accepts any). atual stays empty
// otherwise. False only on a database error.
bool lerItemDaEmpresa(const QSqlDatabase& db, const QString& id, const QString& empresaId, QVariantMap* atual,
                      QString* erro);

// SQL of the company rule on the item alias i, and its values.
QString condicaoEmpresaItem(const QString& empresaId);
QVariantList valoresEmpresaItem(const QString& empresaId);
