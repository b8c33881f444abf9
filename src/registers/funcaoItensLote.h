#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

// What the batch updates and tools of the items share: the run's transaction and the company
// rule applied to every row they touch.

// One transaction for a whole run: concluir commits; leaving without it rolls back.
class TransacaoLote
{
public:
    explicit TransacaoLote(QSqlDatabase& db) : m_db(db) {}
    ~TransacaoLote();
    TransacaoLote(const TransacaoLote&) = delete;
    TransacaoLote& operator=(const TransacaoLote&) = delete;
    bool iniciar(QString* erro);
    bool concluir(QString* erro);

private:
    QSqlDatabase& m_db;
    bool m_aberta = false;
};

// The item row read afresh, when it is not removed and belongs to the company or to every
// company (empresaid empty or NULL; an empty empresaId accepts any). atual stays empty
// otherwise. False only on a database error.
bool lerItemDaEmpresa(const QSqlDatabase& db, const QString& id, const QString& empresaId, QVariantMap* atual,
                      QString* erro);

// SQL of the company rule on the item alias i, and its values.
QString condicaoEmpresaItem(const QString& empresaId);
QVariantList valoresEmpresaItem(const QString& empresaId);
