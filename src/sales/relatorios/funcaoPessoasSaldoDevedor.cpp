/*
 * Lists active people with their open receivables, using one fixed statement to which the name
 * filter and the order are added. The amounts are worked out in nested subqueries, so the filter
 * touches only the person's own columns.
 */
#include "sales/relatorios/funcaoPessoasSaldoDevedor.h"

namespace {
// The innermost query adds up the active entries that settle each receivable through quitacaoid.
// Receivables of 100 settled by 120 and of 50 settled by 20 give 150 owed, 120 paid and 30
// outstanding. HAVING ignores balances up to half a cent.
const char* const kSqlSaldoDevedor =
    "SELECT p.\"id\" AS \"pessoaid\", p.\"nome\", p.\"apelido\", p.\"docfin\", p.\"fone1\", p.\"fone2\", p.\"fone3\","
    " p.\"email\", p.\"limite\", COALESCE(a.contasapagar, 0) AS \"contasapagar\", COALESCE(a.totalpago, 0) AS \"totalpago\","
    " COALESCE(a.contasapagar, 0) - COALESCE(a.totalpago, 0) AS \"saldodevedor\""
    " FROM \"pessoas\" p LEFT JOIN ("
    "  SELECT l1.\"pessoaid\" AS devedor, SUM(l1.\"valor\") AS contasapagar,"
    "  SUM(CASE WHEN COALESCE(t.total_pago, 0) > l1.\"valor\" THEN l1.\"valor\" ELSE COALESCE(t.total_pago, 0) END)"
    "  AS totalpago"
    "  FROM \"lancamentos\" l1 LEFT JOIN ("
    "   SELECT q.\"quitacaoid\" AS alvo, SUM(q.\"valor\") AS total_pago FROM \"lancamentos\" q"
    "   WHERE q.\"status\" = 1 AND q.\"quitacaoid\" IS NOT NULL GROUP BY q.\"quitacaoid\") t ON t.alvo = l1.\"id\""
    "  WHERE l1.\"status\" = 1 AND l1.\"operacao\" = 2 GROUP BY l1.\"pessoaid\""
    "  HAVING SUM(l1.\"valor\") - SUM(CASE WHEN COALESCE(t.total_pago, 0) > l1.\"valor\" THEN l1.\"valor\""
    "  ELSE COALESCE(t.total_pago, 0) END) > 0.005"
    " ) a ON a.devedor = p.\"id\"";
}

ConsultaSQL consultaPessoasSaldoDevedor(const QString& filtro)
{
    FiltroSQL f;
    f.igual(QStringLiteral("p.status"), 1);
    f.contem({QStringLiteral("p.nome"), QStringLiteral("p.apelido"), QStringLiteral("p.docfin")}, filtro.trimmed());
    return f.montar(QString::fromLatin1(kSqlSaldoDevedor), QStringLiteral(" ORDER BY p.\"nome\""));
}
