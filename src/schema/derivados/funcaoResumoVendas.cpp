#include "schema/derivados/funcaoResumoVendas.h"

#include "core/data/conexao/uBanco.h"
#include "core/data/statusComercio.h"
#include "schema/tabelas/dialetoSchema.h"
#include "schema/derivados/gatilhosSchema.h"

#include <QSqlQuery>

namespace {
const QString kMarca = QStringLiteral("resumo construido");

// The figures of every summary row; the period column comes before them.
const QString kValores = QStringLiteral(
    "\"quantidade\" decimal(18,3), \"compratotal\" decimal(18,2), \"vendatotal\" decimal(18,2), "
    "\"lucro\" decimal(18,2), \"maiorquantidade\" decimal(15,3), \"linhas\" integer");
const QString kColunas = QStringLiteral(
    "\"empresaid\", \"precoid\", %1, \"quantidade\", \"compratotal\", \"vendatotal\", \"lucro\", "
    "\"maiorquantidade\", \"linhas\"");

// The pending rows also carry the number of the compaction that took them ("lote").
QString criarTabela(const QString& nome, const QString& periodo)
{
    return "CREATE TABLE \"" + nome + "\" (\"empresaid\" varchar(32), \"precoid\" varchar(32), \"" + periodo +
           "\" date, " + kValores + (nome == QLatin1String("resumovendaspendentes") ? ", \"lote\" bigint" : "") + ")";
}

struct Indice
{
    const char* nome;
    const char* definicao;
};
const Indice kIndices[] = {
    {"IDX_RESUMOVENDASPENDENTES_DIA", "ON \"resumovendaspendentes\" (\"dia\")"},
    {"IDX_RESUMOVENDASDIA_DIA", "ON \"resumovendasdia\" (\"dia\")"},
    {"IDX_RESUMOVENDASDIA_PRECOID", "ON \"resumovendasdia\" (\"precoid\", \"dia\")"},
    {"IDX_RESUMOVENDASMES_MES", "ON \"resumovendasmes\" (\"mes\")"},
    {"IDX_RESUMOVENDASMES_PRECOID", "ON \"resumovendasmes\" (\"precoid\", \"mes\")"},
};

// One signed pending row for the line "r" (old or new) of the document whose company is e.
QString inserirPendente(const QString& r, const QString& sinal)
{
    return "INSERT INTO \"resumovendaspendentes\" (" + kColunas.arg(QStringLiteral("\"dia\"")) + ") VALUES (:e, " + r +
           ".\"precoid\", CAST(" + r + ".\"datainclusao\" AS DATE), " + sinal + "COALESCE(" + r +
           ".\"quantidade\", 0), " + sinal + "COALESCE(" + r + ".\"compratotal\", 0), " + sinal + "COALESCE(" + r +
           ".\"vendatotal\", 0), " + sinal + "COALESCE(" + r + ".\"vendatotal\" - " + r + ".\"compratotal\", 0), " +
           (sinal.isEmpty() ? r + ".\"quantidade\"" : QStringLiteral("NULL")) + ", " + sinal + "1); ";
}

// Whether the line "r" can count at all (its document is checked apart).
QString linhaConta(const QString& r)
{
    return r + ".\"status\" = 1 AND " + r + ".\"tipo\" <> " + QString::number(kTipoLinhaInsumo) + " AND " + r +
           ".\"precoid\" IS NOT NULL AND " + r + ".\"datainclusao\" IS NOT NULL";
}

// Whether the document "d" (a row's alias, or empty for the row's own columns) is a finalised
// sale: the only documents the summary counts. A trigger takes no parameters, so the values are
// written into its text.
QString vendaFinalizada(const QString& d = {})
{
    const QString p = d.isEmpty() ? QString() : d + '.';
    return p + "\"status\" = " + QString::number(kStatusComercioFinalizado) + " AND " + p + "\"tipo\" = " +
           QString::number(kTipoComercioVenda);
}

// A line's old figures go out and its new ones come in, each only when its document (looked up
// by key) is a finalised sale. Changes that touch none of those figures (printing marks,
// production state) return at once.
QString gatilhoLinha()
{
    QString s = QStringLiteral(
        "CREATE OR ALTER TRIGGER RESUMOVENDAS_LINHA FOR \"comerciositens\" ACTIVE AFTER INSERT OR UPDATE OR DELETE "
        "POSITION 100 AS "
        "DECLARE VARIABLE e VARCHAR(32); "
        "DECLARE VARIABLE achou SMALLINT; "
        "BEGIN "
        "  IF (UPDATING) THEN "
        "    IF (old.\"status\" IS NOT DISTINCT FROM new.\"status\" AND old.\"tipo\" IS NOT DISTINCT FROM new.\"tipo\" "
        "        AND old.\"quantidade\" IS NOT DISTINCT FROM new.\"quantidade\" "
        "        AND old.\"compratotal\" IS NOT DISTINCT FROM new.\"compratotal\" "
        "        AND old.\"vendatotal\" IS NOT DISTINCT FROM new.\"vendatotal\" "
        "        AND old.\"precoid\" IS NOT DISTINCT FROM new.\"precoid\" "
        "        AND old.\"datainclusao\" IS NOT DISTINCT FROM new.\"datainclusao\" "
        "        AND old.\"comercioid\" IS NOT DISTINCT FROM new.\"comercioid\") THEN EXIT; ");
    s += "  IF (NOT INSERTING) THEN IF (" + linhaConta(QStringLiteral("old")) +
         ") THEN BEGIN "
         "    achou = 0; "
         "    SELECT \"empresaid\", 1 FROM \"comercios\" WHERE \"id\" = old.\"comercioid\" AND " + vendaFinalizada() +
         " INTO :e, :achou; "
         "    IF (achou = 1) THEN " +
         inserirPendente(QStringLiteral("old"), QStringLiteral("-")) + "  END ";
    s += "  IF (NOT DELETING) THEN IF (" + linhaConta(QStringLiteral("new")) +
         ") THEN BEGIN "
         "    achou = 0; "
         "    SELECT \"empresaid\", 1 FROM \"comercios\" WHERE \"id\" = new.\"comercioid\" AND " + vendaFinalizada() +
         " INTO :e, :achou; "
         "    IF (achou = 1) THEN " +
         inserirPendente(QStringLiteral("new"), QString()) + "  END ";
    s += QStringLiteral("END");
    return s;
}

// The counted lines of document "d", grouped per price and day, with the sign given.
QString linhasDoDocumento(const QString& d, const QString& sinal)
{
    return "INSERT INTO \"resumovendaspendentes\" (" + kColunas.arg(QStringLiteral("\"dia\"")) + ") SELECT " + d +
           ".\"empresaid\", i.\"precoid\", CAST(i.\"datainclusao\" AS DATE), " + sinal +
           "SUM(COALESCE(i.\"quantidade\", 0)), " + sinal + "SUM(COALESCE(i.\"compratotal\", 0)), " + sinal +
           "SUM(COALESCE(i.\"vendatotal\", 0)), " + sinal + "SUM(COALESCE(i.\"vendatotal\" - i.\"compratotal\", 0)), " +
           (sinal.isEmpty() ? QStringLiteral("MAX(i.\"quantidade\")") : QStringLiteral("NULL")) + ", " + sinal +
           "COUNT(*) FROM \"comerciositens\" i WHERE i.\"comercioid\" = " + d + ".\"id\" AND " +
           linhaConta(QStringLiteral("i")) + " GROUP BY i.\"precoid\", CAST(i.\"datainclusao\" AS DATE); ";
}

// A document that becomes a finalised sale adds its counted lines; one that stops being one
// (reopened, cancelled, turned into another type, deleted) takes them out; a finalised sale
// moved to another company does both. Every other change (totals, delivery, printing) returns
// at once.
QString gatilhoDocumento()
{
    return QStringLiteral(
               "CREATE OR ALTER TRIGGER RESUMOVENDAS_DOCUMENTO FOR \"comercios\" ACTIVE AFTER INSERT OR UPDATE OR "
               "DELETE POSITION 100 AS "
               "DECLARE VARIABLE antes BOOLEAN = FALSE; "
               "DECLARE VARIABLE depois BOOLEAN = FALSE; "
               "BEGIN "
               "  IF (NOT INSERTING) THEN antes = (") + vendaFinalizada(QStringLiteral("old")) +
           ") IS TRUE; "
           "  IF (NOT DELETING) THEN depois = (" + vendaFinalizada(QStringLiteral("new")) +
           QStringLiteral(") IS TRUE; "
               "  IF (NOT antes AND NOT depois) THEN EXIT; "
               "  IF (antes AND depois) THEN "
               "    IF (old.\"empresaid\" IS NOT DISTINCT FROM new.\"empresaid\" AND old.\"id\" = new.\"id\") THEN EXIT; "
               "  IF (antes) THEN BEGIN ") +
           linhasDoDocumento(QStringLiteral("old"), QStringLiteral("-")) +
           QStringLiteral(" END "
                          "  IF (depois) THEN BEGIN ") +
           linhasDoDocumento(QStringLiteral("new"), QString()) + QStringLiteral(" END END");
}

// The pending rows this transaction took, summed per company, price and period, added to the
// rows of "tabela" (one per company, price and day or month), a row made where there is none.
QString somarPendentes(const QString& tabela, const QString& periodo, const QString& expressao)
{
    return "MERGE INTO \"" + tabela + "\" r USING (SELECT \"empresaid\", \"precoid\", " + expressao +
           " AS \"periodo\", SUM(\"quantidade\") AS \"q\", SUM(\"compratotal\") AS \"c\", "
           "SUM(\"vendatotal\") AS \"v\", SUM(\"lucro\") AS \"l\", MAX(\"maiorquantidade\") AS \"x\", "
           "SUM(\"linhas\") AS \"n\" FROM \"resumovendaspendentes\" WHERE \"lote\" = CURRENT_TRANSACTION "
           "GROUP BY \"empresaid\", \"precoid\", " +
           expressao + ") s ON r.\"precoid\" = s.\"precoid\" AND r.\"" + periodo +
           "\" = s.\"periodo\" AND r.\"empresaid\" IS NOT DISTINCT FROM s.\"empresaid\" "
           "WHEN MATCHED THEN UPDATE SET \"quantidade\" = r.\"quantidade\" + s.\"q\", "
           "\"compratotal\" = r.\"compratotal\" + s.\"c\", \"vendatotal\" = r.\"vendatotal\" + s.\"v\", "
           "\"lucro\" = r.\"lucro\" + s.\"l\", "
           "\"maiorquantidade\" = MAXVALUE(COALESCE(r.\"maiorquantidade\", s.\"x\"), COALESCE(s.\"x\", r.\"maiorquantidade\")), "
           "\"linhas\" = r.\"linhas\" + s.\"n\" "
           "WHEN NOT MATCHED THEN INSERT (" +
           kColunas.arg('"' + periodo + '"') +
           ") VALUES (s.\"empresaid\", s.\"precoid\", s.\"periodo\", s.\"q\", s.\"c\", s.\"v\", s.\"l\", s.\"x\", "
           "s.\"n\")";
}

// The pending rows are first marked with this transaction's number: exactly the rows marked are
// summed and removed, so rows other workstations write meanwhile stay pending, and a second
// compaction at the same time fails on the first one's marks instead of counting rows twice.
QStringList comandosCompactar()
{
    const QString mes = QStringLiteral("DATEADD(1 - EXTRACT(DAY FROM \"dia\") DAY TO \"dia\")");
    return {
        QStringLiteral("UPDATE \"resumovendaspendentes\" SET \"lote\" = CURRENT_TRANSACTION WHERE \"lote\" IS NULL"),
        somarPendentes(QStringLiteral("resumovendasdia"), QStringLiteral("dia"), QStringLiteral("\"dia\"")),
        somarPendentes(QStringLiteral("resumovendasmes"), QStringLiteral("mes"), mes),
        QStringLiteral("DELETE FROM \"resumovendaspendentes\" WHERE \"lote\" = CURRENT_TRANSACTION"),
    };
}

// The summary rebuilt from the lines: the daily rows from the counted lines of the finalised
// sales, the monthly rows from the daily ones.
QStringList comandosReconstruir()
{
    return {
        QStringLiteral("DELETE FROM \"resumovendaspendentes\""),
        QStringLiteral("DELETE FROM \"resumovendasdia\""),
        QStringLiteral("DELETE FROM \"resumovendasmes\""),
        "INSERT INTO \"resumovendasdia\" (" + kColunas.arg(QStringLiteral("\"dia\"")) +
            ") SELECT c.\"empresaid\", i.\"precoid\", CAST(i.\"datainclusao\" AS DATE), "
            "SUM(COALESCE(i.\"quantidade\", 0)), SUM(COALESCE(i.\"compratotal\", 0)), "
            "SUM(COALESCE(i.\"vendatotal\", 0)), SUM(COALESCE(i.\"vendatotal\" - i.\"compratotal\", 0)), "
            "MAX(i.\"quantidade\"), COUNT(*) FROM \"comerciositens\" i "
            "INNER JOIN \"comercios\" c ON c.\"id\" = i.\"comercioid\" "
            "WHERE " + vendaFinalizada(QStringLiteral("c")) + " AND " + linhaConta(QStringLiteral("i")) + " GROUP BY c.\"empresaid\", i.\"precoid\", CAST(i.\"datainclusao\" AS DATE)",
        "INSERT INTO \"resumovendasmes\" (" + kColunas.arg(QStringLiteral("\"mes\"")) +
            ") SELECT \"empresaid\", \"precoid\", DATEADD(1 - EXTRACT(DAY FROM \"dia\") DAY TO \"dia\"), "
            "SUM(\"quantidade\"), SUM(\"compratotal\"), SUM(\"vendatotal\"), SUM(\"lucro\"), MAX(\"maiorquantidade\"), "
            "SUM(\"linhas\") FROM \"resumovendasdia\" "
            "GROUP BY \"empresaid\", \"precoid\", DATEADD(1 - EXTRACT(DAY FROM \"dia\") DAY TO \"dia\")",
        "COMMENT ON TRIGGER RESUMOVENDAS_DOCUMENTO IS '" + kMarca + "'",
    };
}

// The indexes were made on empty tables: their statistics are read again once the rows are in,
// or the optimiser would take the period indexes for far more selective than they are.
QStringList comandosEstatisticas()
{
    QStringList r;
    for (const Indice& i : kIndices) r << QStringLiteral("SET STATISTICS INDEX %1").arg(i.nome);
    return r;
}

// Active triggers found (0 to 2) and whether the summary was marked as built, in one read.
bool lerEstado(const QSqlDatabase& db, int* gatilhos, bool* construido)
{
    int marcados = 0;
    if (!lerGatilhosSchema(db, {QStringLiteral("RESUMOVENDAS_LINHA"), QStringLiteral("RESUMOVENDAS_DOCUMENTO")}, kMarca,
                           gatilhos, &marcados))
        return false;
    *construido = marcados == 1;
    return true;
}
}

void verificarResumoVendas(QSqlDatabase db)
{
    if (dialetoSchema(db) != DialetoSchema::Firebird) return;
    int gatilhos = 0;
    bool construido = false;
    if (!lerEstado(db, &gatilhos, &construido)) return;
    if (gatilhos == 2 && construido) return;

    QStringList tabelas;
    QSet<QString> indices;
    if (!lerTabelasUsuario(db, &tabelas) || !lerIndicesExistentes(db, &indices)) return;
    QStringList comandos;
    const struct
    {
        const char* nome;
        const char* periodo;
    } partes[] = {{"resumovendaspendentes", "dia"}, {"resumovendasdia", "dia"}, {"resumovendasmes", "mes"}};
    for (const auto& t : partes)
        if (!tabelas.contains(QLatin1String(t.nome))) comandos << criarTabela(t.nome, t.periodo);
    executarDefinicoes(db, comandos);
    comandos.clear();
    for (const Indice& i : kIndices)
        if (!indices.contains(QLatin1String(i.nome)))
            comandos << QStringLiteral("CREATE INDEX %1 %2").arg(i.nome, i.definicao);
    executarDefinicoes(db, comandos);

    // The triggers go in first and on their own: from their commit on, every change is recorded
    // as pending. The rebuild then replaces whatever the summary held with what the lines say.
    if (gatilhos != 2 && !executarEmTransacaoSchema(db, {gatilhoLinha(), gatilhoDocumento()}, nullptr)) return;
    if (executarEmTransacaoSchema(db, comandosReconstruir(), nullptr)) executarDefinicoes(db, comandosEstatisticas());
}

bool resumoVendasDisponivel(QSqlDatabase db)
{
    if (dialetoSchema(db) != DialetoSchema::Firebird) return false;
    int gatilhos = 0;
    bool construido = false;
    return lerEstado(db, &gatilhos, &construido) && gatilhos == 2 && construido;
}

bool compactarResumoVendas(QSqlDatabase db, QString* erro)
{
    return executarEmTransacaoSchema(db, comandosCompactar(), erro);
}

ConsultaSQL consultaResumoVendas(const QDate& inicio, const QDate& fim, const QString& empresaId)
{
    // Whole months inside the period come from the monthly rows, the days before the first and
    // after the last of them from the daily rows; a period without a whole month reads days only.
    const QDate primeiroMes = inicio.day() == 1 ? inicio : QDate(inicio.year(), inicio.month(), 1).addMonths(1);
    const QDate inicioUltimo = QDate(fim.year(), fim.month(), 1);
    const QDate ultimoMes = fim == inicioUltimo.addMonths(1).addDays(-1) ? inicioUltimo : inicioUltimo.addMonths(-1);
    QDate diasA1 = inicio, diasA2 = fim, diasB1 = fim.addDays(1), diasB2 = fim;
    QDate mes1 = primeiroMes, mes2 = ultimoMes;
    if (primeiroMes <= ultimoMes) {
        diasA2 = primeiroMes.addDays(-1);
        diasB1 = ultimoMes.addMonths(1);
    } else {
        mes1 = fim.addDays(1);
        mes2 = inicio;
    }
    const QString colunas = QStringLiteral(
        "SELECT \"precoid\", \"quantidade\", \"compratotal\", \"vendatotal\", \"lucro\", \"maiorquantidade\", "
        "\"linhas\" FROM ");
    const QString empresa = empresaId.isEmpty() ? QString() : QStringLiteral(" AND \"empresaid\" = ?");
    ConsultaSQL c;
    c.texto = "(" + colunas + "\"resumovendasmes\" WHERE \"mes\" >= ? AND \"mes\" <= ?" + empresa + " UNION ALL " +
              colunas + "\"resumovendasdia\" WHERE ((\"dia\" >= ? AND \"dia\" <= ?) OR (\"dia\" >= ? AND \"dia\" <= ?))" +
              empresa + " UNION ALL " + colunas + "\"resumovendaspendentes\" WHERE \"dia\" >= ? AND \"dia\" <= ?" +
              empresa + ")";
    auto comEmpresa = [&](QVariantList v) {
        if (!empresaId.isEmpty()) v << empresaId;
        return v;
    };
    c.valores = comEmpresa({mes1, mes2}) + comEmpresa({diasA1, diasA2, diasB1, diasB2}) + comEmpresa({inicio, fim});
    return c;
}
