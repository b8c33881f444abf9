/*
 * Creates "impressoesproducao" and the triggers on "comerciositens" that keep its rows in step
 * with the sale lines. The entry point settles the table first, then calls verificarGatilhos
 * whether the table was new or not, because triggers can be missing from a table that exists.
 * Firebird gets one trigger, recognised by a mark in its comment; SQLite gets two, recognised by
 * name.
 */
#include "schema/funcaoImpressoesProducao.h"

#include "schema/derivados/gatilhosSchema.h"
#include "schema/tabelas/dialetoSchema.h"

#include <QSqlQuery>
#include <QStringList>

namespace {
const QString kGatilho = QStringLiteral("IMPRESSOESPRODUCAO_LINHA");
// The start compares this with the trigger's comment, so a changed trigger text needs a new mark,
// or databases carrying this one keep the old text. It goes unescaped into a quoted SQL literal
// and is read back as VARCHAR(40): no apostrophes, at most 40 characters.
const QString kMarca = QStringLiteral("segue a linha");

// A line's row follows the line, whichever writer changes it: removed, deleted or printed, the
// line has no ticket on its way; moved to another sale (a merge, an order joining its tab), its
// ticket is that sale's.
QStringList gatilhosFirebird()
{
    // IS DISTINCT FROM also compares NULLs, so a line whose status becomes NULL loses its row too.
    // A line going from status 1 to 2 has its row deleted; one going from sale A to sale B, still
    // at status 1 and not printed, has its row moved to B. Updates that leave these three columns
    // as they were touch nothing.
    return {"CREATE OR ALTER TRIGGER " + kGatilho +
                " FOR \"comerciositens\" ACTIVE AFTER UPDATE OR DELETE POSITION 100 AS BEGIN "
                "  IF (DELETING) THEN DELETE FROM \"impressoesproducao\" WHERE \"id\" = old.\"id\"; "
                "  ELSE IF (old.\"status\" IS DISTINCT FROM new.\"status\" OR old.\"impresso\" IS DISTINCT FROM new.\"impresso\" "
                "      OR old.\"comercioid\" IS DISTINCT FROM new.\"comercioid\") THEN BEGIN "
                "    IF (new.\"status\" IS DISTINCT FROM 1 OR COALESCE(new.\"impresso\", 0) <> 0) THEN "
                "      DELETE FROM \"impressoesproducao\" WHERE \"id\" = new.\"id\"; "
                "    ELSE IF (old.\"comercioid\" IS DISTINCT FROM new.\"comercioid\") THEN "
                "      UPDATE \"impressoesproducao\" SET \"comercioid\" = new.\"comercioid\" WHERE \"id\" = new.\"id\"; "
                "  END "
                "END",
            "COMMENT ON TRIGGER " + kGatilho + " IS '" + kMarca + "'"};
}

QStringList gatilhosSQLite()
{
    // UPDATE OF fires when one of these columns is set, even to the value it had, so the
    // conditions look at the new values alone; IS NOT is SQLite's comparison that accepts NULL.
    // When the DELETE has taken the row, the UPDATE after it finds none.
    return {QStringLiteral("CREATE TRIGGER IF NOT EXISTS impressoesproducao_linha_alterada AFTER UPDATE OF \"status\", "
                           "\"impresso\", \"comercioid\" ON \"comerciositens\" BEGIN "
                           "DELETE FROM \"impressoesproducao\" WHERE \"id\" = new.\"id\" "
                           "AND (new.\"status\" IS NOT 1 OR COALESCE(new.\"impresso\", 0) <> 0); "
                           "UPDATE \"impressoesproducao\" SET \"comercioid\" = new.\"comercioid\" WHERE \"id\" = new.\"id\" "
                           "AND \"comercioid\" IS NOT new.\"comercioid\"; END"),
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS impressoesproducao_linha_apagada AFTER DELETE ON \"comerciositens\" "
                           "BEGIN DELETE FROM \"impressoesproducao\" WHERE \"id\" = old.\"id\"; END")};
}

// The triggers, when the sale lines are there and they are missing (Firebird: not active, or
// without the mark of this text).
void verificarGatilhos(QSqlDatabase db, const QStringList& tabelas, bool sqlite, bool tabelaNova)
{
    // A trigger cannot be created before the table it is attached to; a later start adds it.
    if (!tabelas.contains(QLatin1String("comerciositens"))) return;
    if (sqlite) {
        if (!tabelaNova) {
            QSqlQuery q(db);
            // With a count of 0 or 1 both statements are sent, and IF NOT EXISTS passes over the
            // trigger already there. A failed read changes nothing.
            if (!executarSchema(q, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE \"type\" = 'trigger' AND \"name\" IN "
                                                  "('impressoesproducao_linha_alterada', 'impressoesproducao_linha_apagada')")) ||
                !q.next() || q.value(0).toInt() == 2)
                return;
        }
        executarDefinicoes(db, gatilhosSQLite());
        return;
    }
    bool ativo = false, marcado = false;
    // A table just created needs no catalogue read. Otherwise an inactive trigger, or one with
    // another mark, is written again by CREATE OR ALTER, while a failed read leaves things as they
    // are.
    if (!tabelaNova && (!lerGatilhoSchema(db, kGatilho, kMarca, &ativo, &marcado) || (ativo && marcado))) return;
    // Not through executarDefinicoes, which goes on after a failure: the COMMENT could then put
    // the current mark on a trigger that still has the old text.
    executarEmTransacaoSchema(db, gatilhosFirebird(), nullptr);
}
}

void verificarImpressoesProducao(QSqlDatabase db, const QStringList* lidas)
{
    QStringList tabelas;
    if (lidas) tabelas = *lidas;
    else if (!lerTabelasUsuario(db, &tabelas)) return;
    const bool sqlite = dialetoSchema(db) == DialetoSchema::SQLite;
    if (tabelas.contains(QLatin1String("impressoesproducao"))) {
        verificarGatilhos(db, tabelas, sqlite, false);
        return;
    }
    QStringList comandos{(sqlite ? QStringLiteral("CREATE TABLE IF NOT EXISTS ") : QStringLiteral("CREATE TABLE ")) +
                         QStringLiteral("\"impressoesproducao\" (\"id\" varchar(32) NOT NULL PRIMARY KEY, "
                                        "\"comercioid\" varchar(32) NOT NULL, \"localid\" varchar(32), "
                                        "\"reserva\" varchar(32) NOT NULL, \"sistema\" varchar(255), "
                                        "\"processo\" integer DEFAULT 0 NOT NULL, \"fila\" varchar(255), "
                                        "\"trabalho\" integer DEFAULT 0 NOT NULL, \"falha\" varchar(500) DEFAULT '' NOT NULL, "
                                        "\"datahora\" timestamp)")};
    // Indexes, as every other of the schema, only on the server's database.
    if (!sqlite)
        comandos << QStringLiteral("CREATE INDEX idx_impressoesproducao_comercioid ON \"impressoesproducao\" (\"comercioid\")");
    // The table goes ahead of the triggers, whose bodies name it.
    executarDefinicoes(db, comandos);
    verificarGatilhos(db, tabelas, sqlite, true);
}
