/*
 * Fills the empty ICMS CST of stored prices with one UPDATE, run only when the logged user may
 * edit items.
 */
#include "fiscal/documento/funcaoValidarProdutos.h"

#include "core/data/funcaoCarimbo.h"
#include "registers/direitosCadastros.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariantMap>

int corrigirCSTVazioProdutos(const QSqlDatabase& db, QString* erro)
{
    // The codes of stored prices: only whoever may edit items mends them.
    if (!DireitosCadastros().recusaItem(true).isEmpty()) return 0;
    QVariantMap carimbo;
    carimbarLinha(carimbo, db);
    QSqlQuery q(db);
    // NULL, an empty text and blanks alone all count as empty here, so a price that already has a
    // code keeps it and its stamp.
    q.prepare(QStringLiteral("UPDATE \"itensprecos\" SET \"icmscst\" = ?, \"dataupdate\" = ?, \"sincronizado\" = ? "
                             "WHERE \"icmscst\" IS NULL OR TRIM(\"icmscst\") = ''"));
    q.addBindValue(QStringLiteral("00"));
    q.addBindValue(carimbo.value(QStringLiteral("dataupdate")));
    q.addBindValue(carimbo.value(QStringLiteral("sincronizado")));
    if (!q.exec()) {
        if (erro) *erro = q.lastError().text();
        return -1;
    }
    // With no empty CST left this is 0, the same answer as without the right.
    return q.numRowsAffected();
}
