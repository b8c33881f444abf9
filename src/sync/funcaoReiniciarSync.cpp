#include "sync/funcaoReiniciarSync.h"

#include "core/data/funcaoCarimbo.h"
#include "core/text/formato/funcaoDatas.h"
#include "schema/tabelas/dialetoSchema.h"

#include <QSqlQuery>

namespace {
QString aspas(const QString& nome) { return '"' + nome + '"'; }

// Marks one row with the flag m. Flag 0 is the ordinary stamp of a changed row.
bool marcarLinha(const QSqlDatabase& db, const QString& tabela, const QString& id, int m, QString* erro)
{
    if (m == 0) return atualizarLinha(db, tabela, id, {}, erro);
    QSqlQuery q(db);
    return executarSchema(q, "UPDATE " + aspas(tabela) + " SET \"dataupdate\" = ?, \"sincronizado\" = ? WHERE \"id\" = ?",
                          {valorDataHora(db, agoraUTC()), m, id}, erro);
}
}

bool ReiniciarSync(QSqlDatabase db, const EscritorLog& log, int modo, QString* erro)
{
    auto escrever = [&](const QString& linha) {
        if (log) log(linha);
    };

    escrever(consultaTabelasUsuario(dialetoSchema(db)));
    QStringList tabelas;
    if (!lerTabelasUsuario(db, &tabelas, erro)) return false;

    for (const QString& tabela : tabelas) {
        // Only the schema's own tables: a name read from the catalogue never reaches a
        // statement unless the schema knows it.
        if (!ehTabelaSchema(tabela)) continue;
        if (modo == 1) {
            QSqlQuery q(db);
            QString falha;
            if (executarSchema(q, "UPDATE " + aspas(tabela) + " SET \"sincronizado\" = ? WHERE \"sincronizado\" <> ?",
                               {1, 1}, &falha))
                escrever("Sucesso: " + tabela);
            else
                escrever("Erro: " + falha + " na tabela " + tabela);
            continue;
        }
        // The stock movements, the largest table, are not sent again.
        if (tabela == QLatin1String("estoques")) continue;

        const QString selecao = "SELECT \"id\" FROM " + aspas(tabela) + " WHERE \"sincronizado\" <> ?";
        escrever(QString(selecao).replace('?', QString::number(modo)));
        QStringList ids;
        {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!executarSchema(q, selecao, {modo}, erro)) return false;
            while (q.next()) ids << q.value(0).toString();
        }
        for (const QString& id : ids) {
            QString falha;
            if (marcarLinha(db, tabela, id, modo, &falha))
                escrever(id + " sincronizado = " + QString::number(modo));
            else
                escrever("Erro: " + falha);
        }
    }
    escrever(QStringLiteral("Rotina de ReiniciarSync Terminado!"));
    return true;
}
