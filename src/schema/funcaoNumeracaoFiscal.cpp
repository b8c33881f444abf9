#include "schema/funcaoNumeracaoFiscal.h"

#include "schema/tabelas/dialetoSchema.h"

#include <QSqlQuery>
#include <QStringList>

void verificarNumeracaoFiscal(QSqlDatabase db, const QStringList* lidas)
{
    QStringList tabelas;
    if (lidas) tabelas = *lidas;
    else if (!lerTabelasUsuario(db, &tabelas)) return;
    const QString cabeca = dialetoSchema(db) == DialetoSchema::SQLite ? QStringLiteral("CREATE TABLE IF NOT EXISTS ")
                                                                      : QStringLiteral("CREATE TABLE ");
    QStringList comandos;
    if (!tabelas.contains(QLatin1String("fiscalnumeracao")))
        comandos << cabeca + QStringLiteral("\"fiscalnumeracao\" (\"modelo\" integer NOT NULL, \"serie\" integer NOT NULL, "
                                            "\"ultimonumero\" integer DEFAULT 0 NOT NULL, "
                                            "CONSTRAINT PK_FISCALNUMERACAO PRIMARY KEY (\"modelo\", \"serie\"))");
    if (!tabelas.contains(QLatin1String("fiscaltentativas"))) {
        comandos << cabeca + QStringLiteral("\"fiscaltentativas\" (\"id\" varchar(32) NOT NULL PRIMARY KEY, "
                                            "\"modelo\" integer NOT NULL, \"serie\" integer NOT NULL, "
                                            "\"numero\" integer NOT NULL, \"codigo\" integer NOT NULL, "
                                            "\"comercioid\" varchar(32), \"chavenfe\" varchar(44), \"emissao\" timestamp, "
                                            "\"situacao\" integer DEFAULT 0 NOT NULL, \"datahora\" timestamp, "
                                            "\"statusvenda\" integer, \"totalvenda\" decimal(15,2), "
                                            "CONSTRAINT UQ_FISCALTENTATIVAS_NUMERO UNIQUE (\"modelo\", \"serie\", \"numero\"))");
        // Indexes, as every other of the schema, only on the server's database.
        if (dialetoSchema(db) == DialetoSchema::Firebird)
            comandos << QStringLiteral("CREATE INDEX idx_fiscaltentativas_comercioid ON \"fiscaltentativas\" (\"comercioid\")")
                     << QStringLiteral("CREATE INDEX idx_fiscaltentativas_situacao ON \"fiscaltentativas\" (\"situacao\", \"modelo\")");
    } else {
        // The sale as the attempt was made for it: its status and total when its number was
        // taken, so that an authorisation lands only on that sale.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT \"statusvenda\" FROM \"fiscaltentativas\" WHERE 1 = 0")))
            comandos << QStringLiteral("ALTER TABLE \"fiscaltentativas\" ADD \"statusvenda\" integer")
                     << QStringLiteral("ALTER TABLE \"fiscaltentativas\" ADD \"totalvenda\" decimal(15,2)");
    }
    // A finished sale whose invoice was asked for and is not authorised yet.
    if (!tabelas.contains(QLatin1String("fiscalpendencias")))
        comandos << cabeca + QStringLiteral("\"fiscalpendencias\" (\"comercioid\" varchar(32) NOT NULL, \"modelo\" integer NOT NULL, "
                                            "\"motivo\" varchar(500), \"datahora\" timestamp, "
                                            "CONSTRAINT PK_FISCALPENDENCIAS PRIMARY KEY (\"comercioid\", \"modelo\"))");
    // A sale whose invoice's cancellation was sent and whose own part has not followed: written
    // before the invoice's cancellation is sent, removed when the sale followed it. "destino"
    // says what the sale becomes: cancelled itself (0), or kept without the cancelled document
    // and marked for a new one (1).
    if (!tabelas.contains(QLatin1String("fiscalcancelamentos"))) {
        comandos << cabeca + QStringLiteral("\"fiscalcancelamentos\" (\"comercioid\" varchar(32) NOT NULL PRIMARY KEY, "
                                            "\"chavenfe\" varchar(44), \"comlancamentos\" integer DEFAULT 0 NOT NULL, "
                                            "\"datahora\" timestamp, \"destino\" integer DEFAULT 0)");
    } else {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT \"destino\" FROM \"fiscalcancelamentos\" WHERE 1 = 0")))
            comandos << QStringLiteral("ALTER TABLE \"fiscalcancelamentos\" ADD \"destino\" integer DEFAULT 0");
    }
    if (!comandos.isEmpty()) executarDefinicoes(db, comandos);
}
