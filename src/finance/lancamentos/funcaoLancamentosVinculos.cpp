/*
 * Builds the display text of a sale document from one read of comercios, answering empty text
 * alike for an empty id, a failed query and an unknown id.
 */
#include "finance/lancamentos/funcaoLancamentosVinculos.h"

#include "core/data/conexao/uBanco.h"
#include "core/text/formato/formatoRegional.h"

#include <QDateTime>
#include <QSqlQuery>

QString textoComercioLancamento(const QString& comercioId)
{
    if (comercioId.isEmpty()) return {};
    QSqlQuery q(formBanco().Banco());
    q.prepare(QStringLiteral("SELECT \"abertura\", \"identificacao\" FROM \"comercios\" WHERE \"id\" = ?"));
    q.addBindValue(comercioId);
    if (!q.exec() || !q.next()) return {};
    const QDateTime abertura = q.value(0).toDateTime();
    // An invalid opening time leaves just the identification, since trimmed() drops the blank.
    const QString quando = abertura.isValid() ? localeBR().toString(abertura, QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
    return (quando + QLatin1Char(' ') + q.value(1).toString()).trimmed();
}
