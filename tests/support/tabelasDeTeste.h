#pragma once
// Creates only the tables a test needs, from the schema's own list (faster than the whole
// table pass on every test).
#include "schema/funcaoCartoesAndamento.h"
#include "schema/funcaoComandasTravas.h"
#include "schema/funcaoImpressoesProducao.h"
#include "schema/funcaoPedidosTokens.h"
#include "schema/tabelas/dialetoSchema.h"
#include "schema/tabelas/tabelasSchema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

inline void criarTabelasTeste(QSqlDatabase db, const QStringList& pedidas)
{
    // The rights read reads the person's own row with them.
    QStringList nomes = pedidas;
    if (nomes.contains(QLatin1String("permissoes")) && !nomes.contains(QLatin1String("pessoas"))) nomes << "pessoas";
    // A table a base fixture made already is kept as it is.
    const QStringList existentes = db.tables();
    for (const QString& nome : std::as_const(nomes)) {
        const TabelaSchema* t = tabelaSchema(nome);
        ASSERT_NE(t, nullptr) << nome.toStdString();
        if (existentes.contains(nome, Qt::CaseInsensitive)) continue;
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(comandoCriarTabela(*t, dialetoSchema(db)))) << q.lastError().text().toStdString();
        // The sale lines' production tickets live beside them, as the schema pass makes them.
        if (nome == QLatin1String("comerciositens")) verificarImpressoesProducao(db);
        // So do the phones' order tokens, which the lines' writes take.
        if (nome == QLatin1String("comerciositens")) verificarPedidosTokens(db);
        // The card charges in flight beside the entries they lead to.
        if (nome == QLatin1String("lancamentos")) verificarCartoesAndamento(db);
        // The tabs' openings meet on their tab's row.
        if (nome == QLatin1String("comercios")) verificarComandasTravas(db);
    }
}
