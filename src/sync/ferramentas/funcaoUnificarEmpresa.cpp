/*
 * Moves the rows of the tables that carry a company to one company id inside a single transaction,
 * and lists the active companies a caller can choose from. Table names come from the catalogue,
 * pass a schema filter and are then pasted into the UPDATE text, while the values are bound.
 * Success lines are held back until the transaction has ended well, so the log does not name a
 * table whose change was rolled back.
 */
#include "sync/ferramentas/funcaoUnificarEmpresa.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/text/formato/funcaoDatas.h"
#include "schema/tabelas/dialetoSchema.h"

#include <QSqlQuery>
#include <QTime>

QList<QPair<QString, QString>> listarEmpresasAtivas(const QSqlDatabase& db, QString* erro)
{
    QList<QPair<QString, QString>> empresas;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!executarSchema(q, "SELECT \"id\", \"nome\" FROM \"empresas\" WHERE \"status\" = ? ORDER BY \"nome\", \"id\"", {1}, erro))
        return empresas;
    while (q.next()) empresas.append({q.value(0).toString(), q.value(1).toString()});
    return empresas;
}

bool unificarEmpresa(QSqlDatabase db, const QString& novaId, const EscritorLog& log, QString* erro)
{
    auto escrever = [&](const QString& linha) {
        if (log) log(linha);
    };
    QStringList tabelas;
    if (!lerTabelasUsuario(db, &tabelas, erro)) return false;

    QDateTime agora = agoraUTC();
    // Rebuilding the time without milliseconds turns 14:05:09.730 into 14:05:09. The value is
    // taken once, before the loop, so all rows moved by this run carry the same stamp.
    agora.setTime(QTime(agora.time().hour(), agora.time().minute(), agora.time().second()));
    const QVariant quando = valorDataHora(db, agora);

    QStringList movidas;
    QString tabelaFalha, motivo;
    const bool ok = Transacao{}.executar(
        db,
        [&](QSqlDatabase& t, QString* e) {
            // Starting from empty lists keeps the report right even if this body is run more than
            // once.
            movidas.clear();
            tabelaFalha.clear();
            for (const QString& tabela : tabelas) {
                // Only the schema's tables that carry a company: a name from the catalogue never
                // reaches a statement unless the schema knows it.
                if (!ehTabelaSchema(tabela) || !ehColunaSchema(tabela, QStringLiteral("empresaid"))) continue;
                QSqlQuery q(t);
                if (!executarSchema(q,
                                    "UPDATE \"" + tabela
                                        + "\" SET \"empresaid\" = ?, \"sincronizado\" = ?, \"dataupdate\" = ? WHERE \"empresaid\" <> ?",
                                    {novaId, 0, quando, novaId}, e)) {
                    tabelaFalha = tabela;
                    return false;
                }
                movidas << tabela;
            }
            return true;
        },
        &motivo);
    if (!ok) {
        // A table name is present only when an UPDATE failed. Otherwise the transaction itself
        // failed, and a fixed message replaces motivo.
        if (!tabelaFalha.isEmpty()) {
            escrever("Erro: " + motivo + " na tabela " + tabelaFalha);
            if (erro) *erro = motivo;
        } else {
            if (erro) *erro = QStringLiteral("Não foi possível gravar a unificação.");
            escrever("Erro: " + QStringLiteral("Não foi possível gravar a unificação."));
        }
        return false;
    }
    for (const QString& t : movidas) escrever("Sucesso: " + t);
    escrever(QStringLiteral(" *** Rotina Finalizada ***"));
    return true;
}
