#include "servers/comum/documentosLinha.h"

#include "core/data/conexao/uBanco.h"
#include "core/data/conexao/tiposColuna.h"
#include "sync/funcaoSyncFormato.h"

#include <QHash>
#include <QJsonDocument>
#include <QMutex>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlField>
#include <QSqlRecord>

#include <stdexcept>

namespace {
// The column types of a statement, kept per statement text: record() asks the catalogue for
// every decimal column at each call on Firebird, which costs more than the rows of a small
// table. The statement's own column names (camposDaConsulta, no catalogue query) tell when the
// table changed under a running server, and the record is read again then.
QSqlRecord registroDaConsulta(const QString& sql, const QSqlQuery& q)
{
    struct Guardado
    {
        QStringList nomes;
        QSqlRecord registro;
    };
    static QMutex trava;
    static QHash<QString, Guardado> guardados;
    const QStringList nomes = camposDaConsulta(q);
    {
        QMutexLocker l(&trava);
        const auto it = guardados.constFind(sql);
        if (it != guardados.cend() && it->nomes == nomes) return it->registro;
    }
    const QSqlRecord r = q.record();
    QMutexLocker l(&trava);
    guardados.insert(sql, {nomes, r});
    return r;
}
}

QByteArray funcaoTabelaJSON(const QString& colecao, const QString& sql, const QVariantList& valores, const QSet<QString>& ocultas)
{
    QSqlDatabase db = formBanco().Banco();
    if (!db.isOpen()) throw std::runtime_error(("Banco de dados não conectado: " + formBanco().ultimoErro()).toStdString());
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw std::runtime_error(q.lastError().text().toStdString());
    for (const QVariant& v : valores) q.addBindValue(v);
    if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());

    // The record once, the hidden columns taken out of it: asking it per row costs catalogue
    // queries on Firebird.
    const QSqlRecord completo = registroDaConsulta(sql, q);
    QSqlRecord registro;
    QList<int> colunas;
    for (int i = 0; i < completo.count(); ++i) {
        if (ocultas.contains(completo.fieldName(i))) continue;
        registro.append(completo.field(i));
        colunas << i;
    }
    QByteArray saida("[");
    bool primeiro = true;
    while (q.next()) {
        for (int i = 0; i < colunas.size(); ++i) registro.setValue(i, q.value(colunas[i]));
        const QJsonObject documento = SyncDbToFirebase(colecao, registro);
        if (documento.isEmpty()) continue;
        if (!primeiro) saida += ',';
        primeiro = false;
        saida += QJsonDocument(documento).toJson(QJsonDocument::Compact);
    }
    if (q.lastError().isValid()) throw std::runtime_error(q.lastError().text().toStdString());
    saida += ']';
    return saida;
}
