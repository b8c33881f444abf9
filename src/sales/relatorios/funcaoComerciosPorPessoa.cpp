/*
 * Builds the four queries behind a person's trade: their documents, the lines and entries of those
 * documents, and a lines report. Each function returns SQL text with positional markers plus the
 * values to bind, so text and value have to be appended in the same order. The documents query and
 * the report take a period and statuses, while the lines and entries queries take only person and
 * type and so span all dates. Only the report looks at the session's company.
 */
#include "sales/relatorios/funcaoComerciosPorPessoa.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/funcaoLog.h"

#include <QDateTime>

namespace {
// The ticked statuses as bound values; none ticked matches nothing.
QString condicaoStatus(const QString& coluna, const QList<int>& status, QVariantList* valores)
{
    // An empty IN () would not parse. This text has no marker, so no value is appended.
    if (status.isEmpty()) return QStringLiteral(" AND 1 = 0");
    QStringList marcas;
    for (int s : status) {
        // Statuses 0 and 1 give IN (?, ?) and append 0, then 1, after the values already in the
        // list.
        marcas << QStringLiteral("?");
        *valores << s;
    }
    return QStringLiteral(" AND ") + coluna + QStringLiteral(" IN (") + marcas.join(QStringLiteral(", ")) +
           QStringLiteral(")");
}
// Both ends are widened to the day's limits, so the same date at both ends covers that day from
// 00:00:00 to 23:59:59.
QVariant inicioDia(const QDate& d) { return valorDataHora(formBanco().Banco(), QDateTime(d, QTime(0, 0))); }
QVariant fimDia(const QDate& d) { return valorDataHora(formBanco().Banco(), QDateTime(d, QTime(23, 59, 59))); }
}

ConsultaSQL consultaComerciosPessoa(const FiltroComerciosPessoa& f)
{
    QVariantList v = {inicioDia(f.inicio), fimDia(f.fim)};
    QString sql = QStringLiteral("SELECT c.* FROM \"comercios\" c WHERE c.\"abertura\" >= ? AND c.\"abertura\" <= ?");
    sql += condicaoStatus(QStringLiteral("c.\"status\""), f.status, &v);
    sql += QStringLiteral(" AND c.\"pessoaid\" = ? AND c.\"tipo\" = ? ORDER BY c.\"abertura\" DESC");
    // Person and type come last because their markers follow the status list in the text.
    v << f.pessoaId << f.comerciotipo;
    return {sql, v};
}

ConsultaSQL consultaItensPessoa(const QString& pessoaId, int comerciotipo)
{
    // The LEFT JOIN keeps lines that have no matching employee; their funcionarionome is null.
    return {QStringLiteral("SELECT i.*, f.\"nome\" AS \"funcionarionome\" FROM \"comerciositens\" i"
                           " JOIN \"comercios\" c ON c.\"id\" = i.\"comercioid\""
                           " LEFT JOIN \"pessoas\" f ON f.\"id\" = i.\"funcionarioid\""
                           " WHERE c.\"pessoaid\" = ? AND c.\"tipo\" = ? AND i.\"status\" = 1 ORDER BY i.\"datainclusao\""),
            {pessoaId, comerciotipo}};
}

ConsultaSQL consultaLancamentosPessoa(const QString& pessoaId, int comerciotipo)
{
    return {QStringLiteral("SELECT l.* FROM \"lancamentos\" l JOIN \"comercios\" c ON c.\"id\" = l.\"comercioid\""
                           " WHERE c.\"pessoaid\" = ? AND c.\"tipo\" = ? AND l.\"status\" = 1 ORDER BY l.\"emissao\""),
            {pessoaId, comerciotipo}};
}

ConsultaSQL consultaRelatorioItensPessoa(const FiltroComerciosPessoa& f)
{
    // Here the period is tested on the line's inclusion date, while the statuses below are those
    // of its document.
    QVariantList v = {inicioDia(f.inicio), fimDia(f.fim)};
    QString sql = QStringLiteral(
        "SELECT i.*, c.\"pessoaid\", c.\"abertura\", c.\"fechamento\", c.\"subtotal\", c.\"desconto\", c.\"acrescimo\","
        " c.\"servico\", c.\"frete\", c.\"total\", c.\"tipo\" AS \"comerciotipo\", c.\"status\" AS \"comerciostatus\","
        " p.\"nome\" AS \"pessoanome\", f.\"nome\" AS \"funcionarionome\""
        " FROM \"comerciositens\" i JOIN \"comercios\" c ON c.\"id\" = i.\"comercioid\""
        " LEFT JOIN \"pessoas\" p ON p.\"id\" = c.\"pessoaid\" LEFT JOIN \"pessoas\" f ON f.\"id\" = i.\"funcionarioid\""
        " WHERE i.\"datainclusao\" >= ? AND i.\"datainclusao\" <= ?");
    sql += condicaoStatus(QStringLiteral("c.\"status\""), f.status, &v);
    sql += QStringLiteral(" AND i.\"tipo\" <> 3 AND i.\"status\" = 1");
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    if (!empresa.isEmpty()) {
        // The parentheses keep the OR terms from escaping the AND chain. With no company in the
        // session the condition is left out and documents of every company are listed.
        sql += QStringLiteral(" AND (c.\"empresaid\" = ? OR c.\"empresaid\" = '' OR c.\"empresaid\" IS NULL)");
        v << empresa;
    }
    sql += QStringLiteral(" AND c.\"tipo\" = ?");
    v << f.comerciotipo;
    // An empty person means everybody here, whereas consultaComerciosPessoa binds the person in
    // every case.
    if (!f.pessoaId.isEmpty()) {
        sql += QStringLiteral(" AND c.\"pessoaid\" = ?");
        v << f.pessoaId;
    }
    sql += QStringLiteral(" ORDER BY i.\"dataupdate\" DESC");
    // The logged text carries the markers, not the bound values.
    if (SessaoGlobal.modoProducao.load() == 0)
        gravarLog(sql, QStringLiteral("sql-comerciosporpessoarelatorio"), QString());
    return {sql, v};
}
