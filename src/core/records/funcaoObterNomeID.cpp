/*
 * Looks up one column of one row by id, answering padrao whenever the lookup cannot be made or
 * finds nothing.
 */
#include "core/records/funcaoObterNomeID.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"

#include <QSqlQuery>

QString obterNomeID(const QString& tabela, const QString& coluna, const QString& id, const QString& padrao)
{
    if (id.isEmpty()) return padrao;
    if (!identificadorValido(tabela) || !identificadorValido(coluna)) return padrao;
    QSqlQuery q(formBanco().Banco());
    q.setForwardOnly(true);
    if (!q.prepare("SELECT \"" + coluna + "\" AS \"nome\" FROM \"" + tabela + "\" WHERE \"id\" = ?")) return padrao;
    q.addBindValue(id);
    if (!q.exec() || !q.next()) return padrao;
    const QVariant v = q.value(0);
    // A row that exists with NULL gives an empty text, not padrao.
    return v.isNull() ? QString() : v.toString();
}
