#pragma once
// Creates only the tables a test needs, from the schema's own list (faster than the whole
// table pass on every test).
#include "schema/tabelas/dialetoSchema.h"
#include "schema/tabelas/tabelasSchema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

inline void criarTabelasTeste(QSqlDatabase db, const QStringList& nomes)
{
    for (const QString& nome : nomes) {
        const TabelaSchema* t = tabelaSchema(nome);
        ASSERT_NE(t, nullptr) << nome.toStdString();
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(comandoCriarTabela(*t, dialetoSchema(db)))) << q.lastError().text().toStdString();
    }
}
