#pragma once
#include <functional>
#include "core/records/registroBuffer.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

// A row of another table that belongs to the main row of a record window (an address, a
// price, an instalment): the row whose colunaChave holds the main row's id and whose columns
// equal the filtros ({"origemtabela": "empresas", "status": 1}). It is edited through its own
// RegistroBuffer and posted with the main row by gravarMestreDetalhe, so only its changed
// columns are written, as for the main row. A child built with an empty colunaChave belongs to
// the main row through another child (an ingredient of one of an item's prices): it is opened
// by its caller through registro() and posted with the others as it is.
class RegistroFilho
{
public:
    // tabela, colunaChave and the filtros' columns: lower-case names of the program's own code.
    // padroes: the columns of a new row besides the key and the filtros.
    RegistroFilho(const QString& tabela, const QString& colunaChave, const QVariantMap& filtros = {},
                  const QVariantMap& padroes = {});

    RegistroBuffer& registro() { return m_registro; }
    const RegistroBuffer& registro() const { return m_registro; }
    const QString& colunaChave() const { return m_colunaChave; }

    // Edits the first such row of mestreId (by id), or starts a new one with a new id, the key,
    // the filtros and the padroes. False on a database error or a bad name (erro set).
    bool abrir(const QSqlDatabase& db, const QString& mestreId, QString* erro = nullptr);

private:
    RegistroBuffer m_registro;
    QString m_colunaChave;
    QVariantMap m_filtros;
    QVariantMap m_padroes;
};

// Posts the main row and then each child in one transaction of db: a failure anywhere rolls
// everything back, leaves every buffer as it was before the call (still in edit, the changes
// kept) and answers false with the reason. Children with no row open are skipped. depois, when
// given, writes what goes with the rows (an item's first stock count) in the same transaction.
bool gravarMestreDetalhe(const QSqlDatabase& db, RegistroBuffer& mestre, const QList<RegistroFilho*>& filhos,
                         QString* erro = nullptr, const std::function<bool(QSqlDatabase&, QString*)>& depois = {});
