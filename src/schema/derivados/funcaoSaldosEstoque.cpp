#include "schema/derivados/funcaoSaldosEstoque.h"

#include "core/data/conexao/uBanco.h"
#include "schema/tabelas/dialetoSchema.h"
#include "schema/derivados/gatilhosSchema.h"

#include <QSqlQuery>

namespace {
const QString kMarca = QStringLiteral("saldos construidos");
const QString kGatilho = QStringLiteral("SALDOESTOQUE_MOVIMENTO");

// The row of part 0 of a price and company holds its count and the movements summed when it was worked
// out; parts 1 to kPartes hold what movements added since, each station adding to the part of
// its connection, so that two registers selling the same item at the same time do not wait
// for or conflict with each other on one row.
constexpr int kPartes = 16;

const QString kTabela = QStringLiteral(
    "CREATE TABLE \"estoquessaldos\" (\"precoid\" varchar(50) NOT NULL, \"empresaid\" varchar(50) NOT NULL, "
    "\"parte\" smallint NOT NULL, \"datacontagem\" timestamp, \"idcontagem\" varchar(50), "
    "\"quantidadecontagem\" decimal(15,3) DEFAULT 0 NOT NULL, \"movimentos\" decimal(18,3) DEFAULT 0 NOT NULL, "
    "CONSTRAINT PK_ESTOQUESSALDOS PRIMARY KEY (\"precoid\", \"empresaid\", \"parte\"))");

// The row of price p and company e worked out from the movements, by the balance's own rule:
// the latest active count (the greatest id among counts of one instant), then the entries and
// exits at or after it; with no count, from the start instant of the balances. The parts
// are emptied first: that holds them until the commit, so a station adding to one meanwhile
// waits, and whatever was in them before is in the movements summed here. The plans are fixed
// as in the summed balance, for the same reason.
const QString kRecalcular = QStringLiteral(
    "CREATE OR ALTER PROCEDURE SALDOESTOQUE_RECALCULAR (P VARCHAR(50), E VARCHAR(50)) AS "
    "DECLARE VARIABLE t0 TIMESTAMP; "
    "DECLARE VARIABLE idc VARCHAR(50); "
    "DECLARE VARIABLE q0 DECIMAL(15,3) = 0; "
    "DECLARE VARIABLE ent DECIMAL(18,3); "
    "DECLARE VARIABLE sai DECIMAL(18,3); "
    "DECLARE VARIABLE i SMALLINT = 1; "
    "BEGIN "
    "  UPDATE \"estoquessaldos\" SET \"movimentos\" = 0 WHERE \"precoid\" = :P AND \"empresaid\" = :E "
    "    AND \"parte\" > 0; "
    "  IF (ROW_COUNT = 0) THEN WHILE (i <= %1) DO BEGIN "
    "    INSERT INTO \"estoquessaldos\" (\"precoid\", \"empresaid\", \"parte\") VALUES (:P, :E, :i); "
    "    i = i + 1; END "
    "  SELECT MAX(c.\"datahora\") FROM \"estoques\" c WHERE c.\"precoid\" = :P AND c.\"operacao\" = 0 "
    "    AND c.\"status\" + 0 = 1 AND COALESCE(c.\"empresaid\", '') = :E "
    "    PLAN (C INDEX (IDX_ESTOQUES_PRECO_OPER_DATA)) INTO :t0; "
    "  IF (t0 IS NOT NULL) THEN BEGIN "
    "    SELECT MAX(c.\"id\") FROM \"estoques\" c WHERE c.\"precoid\" = :P AND c.\"operacao\" = 0 "
    "      AND c.\"datahora\" = :t0 AND c.\"status\" + 0 = 1 AND COALESCE(c.\"empresaid\", '') = :E "
    "      PLAN (C INDEX (IDX_ESTOQUES_PRECO_OPER_DATA)) INTO :idc; "
    "    SELECT COALESCE(c.\"quantidade\", 0) FROM \"estoques\" c WHERE c.\"id\" = :idc INTO :q0; "
    "  END "
    "  SELECT SUM(m.\"quantidade\") FROM \"estoques\" m WHERE m.\"precoid\" = :P AND m.\"operacao\" = 1 "
    "    AND m.\"datahora\" >= COALESCE(:t0, TIMESTAMP '2020-01-01 00:00:00') AND m.\"status\" + 0 = 1 "
    "    AND COALESCE(m.\"empresaid\", '') = :E PLAN (M INDEX (IDX_ESTOQUES_PRECO_OPER_DATA)) INTO :ent; "
    "  SELECT SUM(m.\"quantidade\") FROM \"estoques\" m WHERE m.\"precoid\" = :P AND m.\"operacao\" = -1 "
    "    AND m.\"datahora\" >= COALESCE(:t0, TIMESTAMP '2020-01-01 00:00:00') AND m.\"status\" + 0 = 1 "
    "    AND COALESCE(m.\"empresaid\", '') = :E PLAN (M INDEX (IDX_ESTOQUES_PRECO_OPER_DATA)) INTO :sai; "
    "  UPDATE OR INSERT INTO \"estoquessaldos\" (\"precoid\", \"empresaid\", \"parte\", \"datacontagem\", "
    "    \"idcontagem\", \"quantidadecontagem\", \"movimentos\") VALUES (:P, :E, 0, :t0, :idc, COALESCE(:q0, 0), "
    "    COALESCE(:ent, 0) - COALESCE(:sai, 0)) MATCHING (\"precoid\", \"empresaid\", \"parte\"); "
    "END").arg(kPartes);

// What one side ("old" or "new") of a changed movement does to its row; sinal is "" to add it
// and "-" to take it out. A count has the row worked out again; an entry or exit at or after
// the row's count adds to it. A row that is missing is worked out, which counts the movement.
// A row worked out already holds the movement as it now stands, so the new side leaves a row
// the old side worked out alone (rp, re name it).
QString ladoDoMovimento(const QString& r, const QString& sinal)
{
    const QString e = "COALESCE(" + r + ".\"empresaid\", '')";
    const QString recalcular =
        "BEGIN EXECUTE PROCEDURE SALDOESTOQUE_RECALCULAR " + r + ".\"precoid\", " + e + "; rp = " + r +
        ".\"precoid\"; re = " + e + "; END ";
    return "IF (" + r + ".\"status\" = 1 AND " + r + ".\"precoid\" IS NOT NULL AND (rp IS DISTINCT FROM " + r +
           ".\"precoid\" OR re IS DISTINCT FROM " + e + ")) THEN BEGIN "
           "  IF (" + r + ".\"operacao\" = 0) THEN " + recalcular +
           "  ELSE IF (" + r + ".\"operacao\" IN (1, -1)) THEN BEGIN "
           "    achou = 0; "
           "    SELECT 1, \"datacontagem\" FROM \"estoquessaldos\" WHERE \"precoid\" = " + r +
           ".\"precoid\" AND \"empresaid\" = " + e + " AND \"parte\" = 0 INTO :achou, :t0; "
           "    IF (achou = 0) THEN " + recalcular +
           "    ELSE IF (" + r + ".\"datahora\" >= COALESCE(t0, TIMESTAMP '2020-01-01 00:00:00')) THEN "
           "      UPDATE \"estoquessaldos\" SET \"movimentos\" = \"movimentos\" " + (sinal.isEmpty() ? "+" : "-") +
           " IIF(" + r + ".\"operacao\" = 1, 1, -1) * COALESCE(" + r + ".\"quantidade\", 0) "
           "        WHERE \"precoid\" = " + r + ".\"precoid\" AND \"empresaid\" = " + e +
           " AND \"parte\" = 1 + MOD(CURRENT_CONNECTION, " + QString::number(kPartes) + "); "
           "  END "
           "END ";
}

// Changes that touch nothing the balance reads (the sync mark, the description) return at once.
QString gatilho()
{
    return "CREATE OR ALTER TRIGGER " + kGatilho +
           " FOR \"estoques\" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 100 AS "
           "DECLARE VARIABLE rp VARCHAR(50); "
           "DECLARE VARIABLE re VARCHAR(50); "
           "DECLARE VARIABLE achou SMALLINT; "
           "DECLARE VARIABLE t0 TIMESTAMP; "
           "BEGIN "
           "  IF (UPDATING) THEN "
           "    IF (old.\"status\" IS NOT DISTINCT FROM new.\"status\" "
           "        AND old.\"operacao\" IS NOT DISTINCT FROM new.\"operacao\" "
           "        AND old.\"quantidade\" IS NOT DISTINCT FROM new.\"quantidade\" "
           "        AND old.\"datahora\" IS NOT DISTINCT FROM new.\"datahora\" "
           "        AND old.\"precoid\" IS NOT DISTINCT FROM new.\"precoid\" "
           "        AND old.\"empresaid\" IS NOT DISTINCT FROM new.\"empresaid\" "
           "        AND old.\"id\" = new.\"id\") THEN EXIT; "
           "  IF (NOT INSERTING) THEN " +
           ladoDoMovimento(QStringLiteral("old"), QStringLiteral("-")) + "  IF (NOT DELETING) THEN " +
           ladoDoMovimento(QStringLiteral("new"), QString()) + "END";
}

// Every row again from the movements: one per price and company that has a movement the
// balance could read.
QStringList comandosReconstruir()
{
    return {
        QStringLiteral("DELETE FROM \"estoquessaldos\""),
        QStringLiteral("EXECUTE BLOCK AS DECLARE VARIABLE p VARCHAR(50); DECLARE VARIABLE e VARCHAR(50); BEGIN "
                       "FOR SELECT DISTINCT \"precoid\", COALESCE(\"empresaid\", '') FROM \"estoques\" "
                       "WHERE \"precoid\" IS NOT NULL AND \"status\" = 1 AND \"operacao\" IN (-1, 0, 1) INTO :p, :e DO "
                       "EXECUTE PROCEDURE SALDOESTOQUE_RECALCULAR :p, :e; END"),
        "COMMENT ON TRIGGER " + kGatilho + " IS '" + kMarca + "'",
    };
}

bool lerEstado(const QSqlDatabase& db, bool* ativo, bool* construido)
{
    return lerGatilhoSchema(db, kGatilho, kMarca, ativo, construido);
}
}

void verificarSaldosEstoque(QSqlDatabase db)
{
    if (dialetoSchema(db) != DialetoSchema::Firebird) return;
    bool ativo = false, construido = false;
    if (!lerEstado(db, &ativo, &construido)) return;
    if (ativo && construido) return;
    QStringList tabelas;
    if (!lerTabelasUsuario(db, &tabelas)) return;
    if (!tabelas.contains(QLatin1String("estoques"))) return;
    if (!tabelas.contains(QLatin1String("estoquessaldos"))) executarDefinicoes(db, {kTabela});
    // The trigger goes in first and on its own: from its commit on, every movement keeps its
    // row. The rebuild then replaces whatever the rows held with what the movements say.
    if (!ativo && !executarEmTransacaoSchema(db, {kRecalcular, gatilho()}, nullptr)) return;
    repararSaldosEstoque(db);
}

bool saldosEstoqueDisponiveis(QSqlDatabase db)
{
    if (dialetoSchema(db) != DialetoSchema::Firebird) return false;
    bool ativo = false, construido = false;
    return lerEstado(db, &ativo, &construido) && ativo && construido;
}

bool repararSaldosEstoque(QSqlDatabase db, QString* erro)
{
    return executarEmTransacaoSchema(db, comandosReconstruir(), erro);
}

QString consultaSaldosEstoque(const QString& antes)
{
    const QString partes = QStringLiteral(
        ".\"movimentos\" + COALESCE((SELECT SUM(x.\"movimentos\") FROM \"estoquessaldos\" x WHERE x.\"precoid\" = "
        "%1.\"precoid\" AND x.\"empresaid\" = %1.\"empresaid\" AND x.\"parte\" > 0), 0)");
    return "SELECT " + antes + (antes.isEmpty() ? "" : ", ") +
           "(SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = '" + kGatilho +
           "' AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0 AND CAST(RDB$DESCRIPTION AS VARCHAR(40)) = '" + kMarca +
           "'), a.\"datacontagem\", a.\"idcontagem\", a.\"quantidadecontagem\", a" + partes.arg('a') +
           ", b.\"datacontagem\", b.\"idcontagem\", b.\"quantidadecontagem\", b" + partes.arg('b') +
           " FROM RDB$DATABASE LEFT JOIN \"estoquessaldos\" a ON a.\"precoid\" = ? AND a.\"empresaid\" = ? "
           "AND a.\"empresaid\" <> '' AND a.\"parte\" = 0 "
           "LEFT JOIN \"estoquessaldos\" b ON b.\"precoid\" = ? AND b.\"empresaid\" = '' AND b.\"parte\" = 0";
}
