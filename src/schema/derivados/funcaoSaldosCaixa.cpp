/*
 * Keeps register balances inside Firebird: the C++ here mostly composes SQL text, and the work is
 * done by two stored procedures and a trigger on "lancamentos". The trigger takes the old side of
 * a change out and puts the new side in through CAIXASALDO_SOMAR, which hands over to
 * CAIXASALDO_RECALCULAR for a register that has no period row. An adjustment and a full
 * recalculation must agree, so both take their amounts from valoresProprios. verificarSaldosCaixa
 * installs tables, procedures and trigger, then rebuilds the rows; the trigger's description
 * records that the rebuild was done, and readers test it before using the rows.
 */
#include "schema/derivados/funcaoSaldosCaixa.h"

#include "core/data/conexao/uBanco.h"
#include "schema/tabelas/dialetoSchema.h"
#include "schema/derivados/gatilhosSchema.h"

#include <QSqlQuery>

namespace {
// Stored as the trigger's description and compared in consultaSaldosCaixa after a cast to 40
// characters, so it must stay within that length and hold no apostrophe.
const QString kMarca = QStringLiteral("saldos construidos");
// Must stay in capitals: the name is created unquoted, which Firebird stores in upper case, and is
// then compared exactly with RDB$TRIGGER_NAME.
const QString kGatilho = QStringLiteral("CAIXASALDO_LANCAMENTO");

// verificarSaldosCaixa picks these by position: 0 is the period table, 1 the sums. "grupo" is part
// of the key and cannot be NULL, so an entry without a payment form or category goes under ''.
const QStringList kTabelas{
    QStringLiteral("CREATE TABLE \"caixassaldosperiodo\" (\"caixaid\" varchar(50) NOT NULL PRIMARY KEY, "
                   "\"inicio\" timestamp NOT NULL, \"ultimaemissao\" timestamp)"),
    QStringLiteral("CREATE TABLE \"caixassaldos\" (\"caixaid\" varchar(50) NOT NULL, \"agrupamento\" char(1) NOT NULL, "
                   "\"grupo\" varchar(100) NOT NULL, \"credito\" decimal(18,2) DEFAULT 0 NOT NULL, "
                   "\"debito\" decimal(18,2) DEFAULT 0 NOT NULL, \"receber\" decimal(18,2) DEFAULT 0 NOT NULL, "
                   "\"pagar\" decimal(18,2) DEFAULT 0 NOT NULL, \"transferencia\" decimal(18,2) DEFAULT 0 NOT NULL, "
                   "\"lancamentos\" integer DEFAULT 0 NOT NULL, CONSTRAINT PK_CAIXASSALDOS PRIMARY KEY (\"caixaid\", "
                   "\"agrupamento\", \"grupo\"))"),
};

// What an entry "r" adds to its own register's groups, in the order credito, debito, receber,
// pagar, transferencia: the balance's rule (a prepaid recharge is money received; spending or
// adjusting the prepaid balance moves none).
QString valoresProprios(const QString& r)
{
    // A NULL amount counts as 0; otherwise it would turn the running sum NULL, which the NOT NULL
    // columns refuse.
    const QString v = "COALESCE(" + r + ".\"valor\", 0)";
    // Five expressions whose order must match c1 to c5 in inserirGrupos and V1 to V5 in
    // CAIXASALDO_SOMAR. The COALESCE on the category matters: NULL NOT IN (...) is unknown, so a
    // plain entry without category would lose its credit. An entry of 30 with operacao 1 and
    // category 'CONSUMO DE SALDO' gives five zeros but still counts as an entry of its group.
    return "IIF((" + r + ".\"operacao\" = 1 AND COALESCE(" + r +
           ".\"categoria\", '') NOT IN ('CONSUMO DE SALDO', 'AJUSTE DE SALDO')) OR (" + r +
           ".\"operacao\" = 6 AND COALESCE(" + r + ".\"categoria\", '') <> 'AJUSTE DE SALDO'), " + v + ", 0), IIF(" + r +
           ".\"operacao\" = -1, " + v + ", 0), IIF(" + r + ".\"operacao\" = 2, " + v + ", 0), IIF(" + r +
           ".\"operacao\" = -2, " + v + ", 0), IIF(" + r + ".\"operacao\" = 0 AND " + r + ".\"status\" = 1, " + v +
           ", 0)";
}

// The rows of register :C after instant :t0 that its balance reads, one per entry with its
// group: its own entries, and the transfers it sent (taken out of it).
QString linhasDoPeriodo(const QString& grupo)
{
    // UNION ALL is needed because a plain UNION would merge two entries with the same group,
    // amounts and instant. A transfer of 100 from A to B appears as +100 when B is read and -100
    // when A is read. The "+ 0" keeps those columns from being matched to an index, and the fixed
    // plans require both named indexes to exist when the procedure is created.
    return "SELECT COALESCE(l.\"" + grupo + "\", '') AS grupo, " + valoresProprios(QStringLiteral("l")) +
           ", l.\"emissao\" FROM \"lancamentos\" l WHERE l.\"caixaid\" = :C AND l.\"emissao\" > :t0 "
           "AND l.\"status\" + 0 >= 0 PLAN (L INDEX (IDX_LANCAMENTOS_CAIXAID_EMISSAO)) "
           "UNION ALL SELECT COALESCE(l.\"" + grupo + "\", ''), 0, 0, 0, 0, -COALESCE(l.\"valor\", 0), l.\"emissao\" "
           "FROM \"lancamentos\" l WHERE l.\"caixaorigemid\" = :C AND l.\"emissao\" > :t0 AND l.\"operacao\" + 0 = 0 "
           "AND l.\"status\" + 0 = 1 PLAN (L INDEX (IDX_LANC_CAIXAORIGEM_EMISSAO))";
}

// Both arguments are pasted into the SQL as they are, so pass literals only: the code to store and
// the column of "lancamentos" to group by.
QString inserirGrupos(const QString& agrupamento, const QString& grupo)
{
    return "INSERT INTO \"caixassaldos\" (\"caixaid\", \"agrupamento\", \"grupo\", \"credito\", \"debito\", "
           "\"receber\", \"pagar\", \"transferencia\", \"lancamentos\") SELECT :C, '" + agrupamento +
           "', x.grupo, SUM(x.c1), SUM(x.c2), SUM(x.c3), SUM(x.c4), SUM(x.c5), COUNT(*) FROM (" +
           linhasDoPeriodo(grupo) +
           ") x (grupo, c1, c2, c3, c4, c5, emissao) GROUP BY x.grupo; ";
}

// Register :C worked out again from its entries: its period starts at its latest active
// opening or closing.
QString procedimentoRecalcular()
{
    // The start is found first because the inserts filter by :t0, and the old groups are deleted
    // before them to free their keys. With no active opening or closing, t0 becomes 1900: a NULL
    // would make every "emissao > :t0" unknown, and CAIXASALDO_SOMAR would take the register as
    // not seen yet. With an opening at 08:00, an entry at 08:00 is left out and one at 08:01
    // counts.
    return "CREATE OR ALTER PROCEDURE CAIXASALDO_RECALCULAR (C VARCHAR(50)) AS "
           "DECLARE VARIABLE t0 TIMESTAMP; "
           "DECLARE VARIABLE ultima TIMESTAMP; "
           "BEGIN "
           "  SELECT MAX(u.\"emissao\") FROM \"lancamentos\" u WHERE u.\"caixaid\" = :C AND u.\"operacao\" = 3 "
           "    AND u.\"status\" + 0 = 1 PLAN (U INDEX (IDX_LANC_CAIXA_OPER_EMISSAO)) INTO :t0; "
           "  t0 = COALESCE(t0, TIMESTAMP '1900-01-01 00:00:00'); "
           "  DELETE FROM \"caixassaldos\" WHERE \"caixaid\" = :C; " +
           inserirGrupos(QStringLiteral("F"), QStringLiteral("formadepagamento")) +
           inserirGrupos(QStringLiteral("C"), QStringLiteral("categoria")) +
           "  SELECT MAX(x.emissao) FROM (" + linhasDoPeriodo(QStringLiteral("categoria")) +
           ") x (grupo, c1, c2, c3, c4, c5, emissao) INTO :ultima; "
           "  UPDATE OR INSERT INTO \"caixassaldosperiodo\" (\"caixaid\", \"inicio\", \"ultimaemissao\") "
           "    VALUES (:C, :t0, :ultima) MATCHING (\"caixaid\"); "
           "END";
}

// One entry's part of register :C, added (S = 1) or taken out (S = -1) when it falls inside
// the period; a register not seen yet is worked out from its entries instead (R = 1 then).
QString procedimentoSomar()
{
    QString somar;
    // The second name of each pair becomes a parameter reference (:FORMA, :CATEGORIA), so it must
    // match the procedure's heading. Taking out 40 from a group with credito 100 and 5 entries
    // leaves 60 and 4; a group that reaches 0 entries keeps its row, which consultaSaldosCaixa
    // skips.
    for (const auto& [agrupamento, grupo] : {std::pair{"F", "FORMA"}, std::pair{"C", "CATEGORIA"}})
        somar += QStringLiteral(
                     "    UPDATE \"caixassaldos\" SET \"credito\" = \"credito\" + :S * :V1, \"debito\" = \"debito\" + :S * :V2, "
                     "\"receber\" = \"receber\" + :S * :V3, \"pagar\" = \"pagar\" + :S * :V4, "
                     "\"transferencia\" = \"transferencia\" + :S * :V5, \"lancamentos\" = \"lancamentos\" + :S "
                     "WHERE \"caixaid\" = :C AND \"agrupamento\" = '%1' AND \"grupo\" = COALESCE(:%2, ''); "
                     "    IF (ROW_COUNT = 0) THEN INSERT INTO \"caixassaldos\" (\"caixaid\", \"agrupamento\", \"grupo\", "
                     "\"credito\", \"debito\", \"receber\", \"pagar\", \"transferencia\", \"lancamentos\") VALUES (:C, '%1', "
                     "COALESCE(:%2, ''), :S * :V1, :S * :V2, :S * :V3, :S * :V4, :S * :V5, :S); ")
                     .arg(QLatin1String(agrupamento), QLatin1String(grupo));
    // The trigger runs after the change, so a recalculation already reads the entry as it now
    // stands; EXIT avoids counting it twice. The test against t0 is strict, as in linhasDoPeriodo.
    // "ultimaemissao" only moves forward here: taking out the latest entry leaves it as it was
    // until the register is recalculated.
    return "CREATE OR ALTER PROCEDURE CAIXASALDO_SOMAR (C VARCHAR(50), EMISSAO TIMESTAMP, FORMA VARCHAR(100), "
           "CATEGORIA VARCHAR(100), V1 DECIMAL(18,2), V2 DECIMAL(18,2), V3 DECIMAL(18,2), V4 DECIMAL(18,2), "
           "V5 DECIMAL(18,2), S INTEGER) RETURNS (R SMALLINT) AS "
           "DECLARE VARIABLE t0 TIMESTAMP; "
           "BEGIN "
           "  R = 0; "
           "  SELECT \"inicio\" FROM \"caixassaldosperiodo\" WHERE \"caixaid\" = :C INTO :t0; "
           "  IF (t0 IS NULL) THEN BEGIN EXECUTE PROCEDURE CAIXASALDO_RECALCULAR :C; R = 1; EXIT; END "
           "  IF (EMISSAO > t0) THEN BEGIN " +
           somar +
           "    IF (S > 0) THEN UPDATE \"caixassaldosperiodo\" SET \"ultimaemissao\" = "
           "MAXVALUE(COALESCE(\"ultimaemissao\", :EMISSAO), :EMISSAO) WHERE \"caixaid\" = :C; "
           "  END "
           "END";
}

// A register already worked out in this run of the trigger holds the entry as it now stands
// ("feitos" lists them), so no side adds to it again.
QString ladoDoLancamento(const QString& r, const QString& sinal)
{
    // The bars on both sides stop one id from matching inside another: '|1|' is not found in
    // '|12|'. One change adds at most four ids, two per side, so 4 x 51 + 1 = 205 characters fit
    // in the 500 of "feitos".
    auto naoFeito = [](const QString& c) { return "POSITION('|' || " + c + " || '|' IN feitos) = 0"; };
    const QString caixa = r + ".\"caixaid\"", origem = r + ".\"caixaorigemid\"";
    // Arguments go by position and must follow the parameter order of CAIXASALDO_SOMAR, the sign
    // last.
    auto somar = [&](const QString& c, const QString& valores) {
        return "EXECUTE PROCEDURE CAIXASALDO_SOMAR " + c + ", " + r + ".\"emissao\", " + r + ".\"formadepagamento\", " +
               r + ".\"categoria\", " + valores + ", " + sinal + " RETURNING_VALUES :refeito; "
               "IF (refeito = 1) THEN feitos = feitos || " + c + " || '|'; ";
    };
    // An opening or closing is recalculated whatever its status, since cancelling one moves the
    // period's start back to an earlier one and no single addition can express that. Other entries
    // apply the same status tests as linhasDoPeriodo, or the two ways of counting would drift
    // apart.
    return "IF (" + r + ".\"operacao\" = 3) THEN BEGIN "
           "  IF (" + caixa + " IS NOT NULL AND " + naoFeito(caixa) + ") THEN BEGIN "
           "    EXECUTE PROCEDURE CAIXASALDO_RECALCULAR " + caixa + "; feitos = feitos || " + caixa + " || '|'; END "
           "END ELSE BEGIN "
           "  IF (" + caixa + " IS NOT NULL AND " + r + ".\"status\" >= 0 AND " + naoFeito(caixa) + ") THEN BEGIN " +
           somar(caixa, valoresProprios(r)) + " END "
           "  IF (" + origem + " IS NOT NULL AND " + r + ".\"operacao\" = 0 AND " + r + ".\"status\" = 1 AND " +
           naoFeito(origem) + ") THEN BEGIN " +
           somar(origem, "0, 0, 0, 0, -COALESCE(" + r + ".\"valor\", 0)") + " END "
           "END ";
}

// Changes that touch nothing the balance reads (the sync mark, a settlement's dates) return at once.
QString gatilho()
{
    // Must list every column that valoresProprios, linhasDoPeriodo and the procedures read from an
    // entry; a change in one left out would exit early and leave the sums stale. IS NOT DISTINCT
    // FROM treats two NULLs as equal, where "=" would give unknown and prevent the exit.
    QString iguais;
    for (const char* c : {"caixaid", "caixaorigemid", "operacao", "status", "valor", "emissao", "categoria",
                          "formadepagamento"})
        iguais += QStringLiteral("old.\"%1\" IS NOT DISTINCT FROM new.\"%1\" AND ").arg(QLatin1String(c));
    // An amount changed from 40 to 55 runs both sides: -40, then +55. "feitos" is shared by them,
    // so a register recalculated on the old side is skipped on the new one. Both procedures must
    // exist before this is created.
    return "CREATE OR ALTER TRIGGER " + kGatilho +
           " FOR \"lancamentos\" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 100 AS "
           "DECLARE VARIABLE feitos VARCHAR(500) = '|'; "
           "DECLARE VARIABLE refeito SMALLINT; "
           "BEGIN "
           "  IF (UPDATING) THEN IF (" + iguais + "old.\"id\" = new.\"id\") THEN EXIT; "
           "  IF (NOT INSERTING) THEN BEGIN " + ladoDoLancamento(QStringLiteral("old"), QStringLiteral("-1")) + " END "
           "  IF (NOT DELETING) THEN BEGIN " + ladoDoLancamento(QStringLiteral("new"), QStringLiteral("1")) + " END "
           "END";
}

QStringList comandosReconstruir()
{
    // UNION without ALL gives each register once, including those that appear only as the origin
    // of a transfer. The mark is written last, once every register has been worked out.
    return {
        QStringLiteral("DELETE FROM \"caixassaldos\""),
        QStringLiteral("DELETE FROM \"caixassaldosperiodo\""),
        QStringLiteral("EXECUTE BLOCK AS DECLARE VARIABLE c VARCHAR(50); BEGIN "
                       "FOR SELECT \"caixaid\" FROM \"lancamentos\" WHERE \"caixaid\" IS NOT NULL "
                       "UNION SELECT \"caixaorigemid\" FROM \"lancamentos\" WHERE \"caixaorigemid\" IS NOT NULL INTO :c DO "
                       "EXECUTE PROCEDURE CAIXASALDO_RECALCULAR :c; END"),
        "COMMENT ON TRIGGER " + kGatilho + " IS '" + kMarca + "'",
    };
}

bool lerEstado(const QSqlDatabase& db, bool* ativo, bool* construido)
{
    return lerGatilhoSchema(db, kGatilho, kMarca, ativo, construido);
}
}

void verificarSaldosCaixa(QSqlDatabase db)
{
    if (dialetoSchema(db) != DialetoSchema::Firebird) return;
    bool ativo = false, construido = false;
    if (!lerEstado(db, &ativo, &construido)) return;
    // A database that is active and marked stops here, so edited procedure or trigger text does
    // not reach it through this path.
    if (ativo && construido) return;
    QStringList tabelas;
    if (!lerTabelasUsuario(db, &tabelas)) return;
    if (!tabelas.contains(QLatin1String("lancamentos"))) return;
    if (!tabelas.contains(QLatin1String("caixassaldosperiodo"))) executarDefinicoes(db, {kTabelas[0]});
    if (!tabelas.contains(QLatin1String("caixassaldos"))) executarDefinicoes(db, {kTabelas[1]});
    // The trigger goes in first and on its own; the rebuild then replaces whatever the rows held.
    if (!ativo && !executarEmTransacaoSchema(db, {procedimentoRecalcular(), procedimentoSomar(), gatilho()}, nullptr)) return;
    // Also reached when the trigger is active but the mark is missing. The result is not needed:
    // without the mark, the next call tries again.
    repararSaldosCaixa(db);
}

bool saldosCaixaDisponiveis(QSqlDatabase db)
{
    if (dialetoSchema(db) != DialetoSchema::Firebird) return false;
    bool ativo = false, construido = false;
    return lerEstado(db, &ativo, &construido) && ativo && construido;
}

bool repararSaldosCaixa(QSqlDatabase db, QString* erro) { return executarEmTransacaoSchema(db, comandosReconstruir(), erro); }

QString consultaSaldosCaixa()
{
    // The mark is read in the same statement as the rows, so one query tells whether they may be
    // used. The conditions on g stay in the ON clause: in WHERE they would drop the row of a
    // register that has a period but no groups.
    return "SELECT (SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = '" + kGatilho +
           "' AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0 AND CAST(RDB$DESCRIPTION AS VARCHAR(40)) = '" + kMarca +
           "'), p.\"inicio\", p.\"ultimaemissao\", g.\"grupo\", g.\"credito\", g.\"debito\", g.\"receber\", "
           "g.\"pagar\", g.\"transferencia\" FROM \"caixassaldosperiodo\" p LEFT JOIN \"caixassaldos\" g "
           "ON g.\"caixaid\" = p.\"caixaid\" AND g.\"agrupamento\" = ? AND g.\"lancamentos\" > 0 "
           "WHERE p.\"caixaid\" = ? ORDER BY g.\"grupo\"";
}
