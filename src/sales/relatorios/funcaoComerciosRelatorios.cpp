/*
 * Builds the grouped totals of finalised documents and the data of an hour-by-hour item chart. For
 * the totals, the chosen grouping supplies a label, a GROUP BY expression and sometimes a join,
 * which are put into one common statement. For the chart, one query lists the item names and
 * another sums them per hour; dadosItensPorHorario then matches the two by name and hour text.
 * Both chart queries therefore have to share the same filter, the same name expression and the
 * same two-digit hour.
 */
#include "sales/relatorios/funcaoComerciosRelatorios.h"

#include "core/data/statusComercio.h"
#include "core/reports/funcaoGerarGrafico.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "sales/relatorios/funcaoItensNegociados.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>

namespace {
// Pads to two digits, so 9 becomes '09'. Text order then equals numeric order, and the hour
// matches the keys built in dadosItensPorHorario.
QString doisDigitos(const QString& parte, const QString& coluna)
{
    return QStringLiteral("LPAD(EXTRACT(%1 FROM %2), 2, '0')").arg(parte, coluna);
}

// Cast to text so that it can be joined to the month and day parts.
QString ano(const QString& coluna) { return QStringLiteral("CAST(EXTRACT(YEAR FROM %1) AS VARCHAR(4))").arg(coluna); }

// Shared by the item list and the hourly sums so that both see the same lines. The conditions
// expect the aliases i and c of kLinhasComItem, and the period is tested on the line's inclusion
// date, not on the document's opening.
FiltroSQL periodoLinhas(int tipo, const QDate& inicio, const QDate& fim, const QString& empresaId)
{
    FiltroSQL w;
    w.igual("i.status", 1)
        .diferente("i.tipo", kTipoLinhaInsumo)
        .igual("c.status", kStatusComercioFinalizado)
        .igual("c.tipo", tipo)
        .maiorOuIgual("i.datainclusao", QDateTime(inicio, QTime(0, 0, 0)))
        .menorOuIgual("i.datainclusao", QDateTime(fim, QTime(23, 59, 59, 999)));
    if (!empresaId.isEmpty()) w.igual("c.empresaid", empresaId);
    return w;
}

// This text is also the key that ties a sum to its item, so both queries must select the same
// expression.
const QString kDescricaoItem = QStringLiteral("it.\"nome\" || ' - ' || ip.\"nome\"");
// The inner joins drop lines whose price or item does not exist.
const QString kLinhasComItem = QStringLiteral(
    " FROM \"comerciositens\" i INNER JOIN \"comercios\" c ON c.\"id\" = i.\"comercioid\" "
    "INNER JOIN \"itensprecos\" ip ON ip.\"id\" = i.\"precoid\" INNER JOIN \"itens\" it ON it.\"id\" = ip.\"itemid\"");
}

QDate inicioAgrupamento(AgrupamentoComercios a, const QDate& hoje)
{
    // addMonths stays within the target month: 31 March less one month is the last day of
    // February.
    switch (a) {
    case AgrupamentoComercios::Hora: return hoje.addDays(-30); // 720 hours
    case AgrupamentoComercios::Dia: return hoje.addMonths(-1);
    case AgrupamentoComercios::Mes: return hoje.addMonths(-12);
    case AgrupamentoComercios::Ano: return hoje.addMonths(-120);
    case AgrupamentoComercios::Pessoa: return hoje.addMonths(-12);
    case AgrupamentoComercios::Funcionario: return hoje.addMonths(-10);
    }
    // Reached only by a value outside the enum; the period is then today alone.
    return hoje;
}

QString tituloAgrupamento(AgrupamentoComercios a, int tipo)
{
    switch (a) {
    case AgrupamentoComercios::Hora: return QStringLiteral("Hora");
    case AgrupamentoComercios::Dia: return QStringLiteral("Dia");
    case AgrupamentoComercios::Mes: return QStringLiteral("Mês");
    case AgrupamentoComercios::Ano: return QStringLiteral("Ano");
    case AgrupamentoComercios::Pessoa:
        // Only this title depends on the document type.
        if (tipo == kTipoComercioVenda) return QStringLiteral("Cliente");
        if (tipo == kTipoComercioCompra) return QStringLiteral("Fornecedor");
        return QStringLiteral("Pessoa");
    case AgrupamentoComercios::Funcionario: return QStringLiteral("Funcionário");
    }
    return {};
}

QString tituloRelatorioComercios(int tipo) { return tituloPluralComercio(tipo); }

ConsultaSQL consultaComerciosRelatorio(int tipo, AgrupamentoComercios a, const QDate& inicio, const QDate& fim,
                                       const QString& empresaId, const QString& imovelId)
{
    // The four fixed conditions mean the clause is never empty, which the " AND" appended after it
    // in the final text relies on.
    FiltroSQL w;
    w.igual("c.status", kStatusComercioFinalizado)
        .igual("c.tipo", tipo)
        .maiorOuIgual("c.abertura", QDateTime(inicio, QTime(0, 0, 0)))
        .menorOuIgual("c.abertura", QDateTime(fim, QTime(23, 59, 59, 999)));
    if (!empresaId.isEmpty()) w.igual("c.empresaid", empresaId);
    if (!imovelId.isEmpty()) w.igual("c.imovelid", imovelId);
    const QString col = QStringLiteral("c.\"abertura\"");
    QString rotulo, grupo, juncao;
    switch (a) {
    // Hours of different days fall together: documents opened at 09:10 on two days both count in
    // '09'.
    case AgrupamentoComercios::Hora: rotulo = grupo = doisDigitos(QStringLiteral("HOUR"), col); break;
    case AgrupamentoComercios::Dia:
        // Year, month and day run from the largest unit to the smallest with zero padding, so
        // ordering by the label is ordering by date.
        rotulo = grupo = ano(col) + " || '-' || " + doisDigitos(QStringLiteral("MONTH"), col) + " || '-' || " +
                         doisDigitos(QStringLiteral("DAY"), col);
        break;
    case AgrupamentoComercios::Mes:
        rotulo = grupo = ano(col) + " || '-' || " + doisDigitos(QStringLiteral("MONTH"), col);
        break;
    case AgrupamentoComercios::Ano: rotulo = grupo = ano(col); break;
    // Documents without a person (or employee) form one group with an empty label, so the
    // groups add up to the period's total as the other groupings do.
    case AgrupamentoComercios::Pessoa:
        // Grouping is by id, so the name has to be aggregated, and two people with the same name
        // keep separate rows.
        rotulo = QStringLiteral("COALESCE(MAX(p.\"nome\"), '')");
        // A null id and an empty one are folded into the same group.
        grupo = QStringLiteral("COALESCE(c.\"pessoaid\", '')");
        juncao = QStringLiteral(" LEFT JOIN \"pessoas\" p ON p.\"id\" = c.\"pessoaid\"");
        break;
    case AgrupamentoComercios::Funcionario:
        rotulo = QStringLiteral("COALESCE(MAX(p.\"nome\"), '')");
        grupo = QStringLiteral("COALESCE(c.\"funcionarioid\", '')");
        juncao = QStringLiteral(" LEFT JOIN \"pessoas\" p ON p.\"id\" = c.\"funcionarioid\"");
        break;
    }
    // A finalised document without a closing time never counts.
    return {QStringLiteral("SELECT ") + rotulo +
                QStringLiteral(" AS \"agrupamento\", COALESCE(SUM(c.\"total\"), 0) + 0.00 AS \"valortotal\" "
                               "FROM \"comercios\" c") +
                juncao + w.clausula() + QStringLiteral(" AND c.\"fechamento\" IS NOT NULL GROUP BY ") + grupo +
                QStringLiteral(" ORDER BY 1"),
            w.valores()};
}

ConsultaSQL consultaItensPorHorario(int tipo, const QDate& inicio, const QDate& fim, const QString& empresaId)
{
    // DISTINCT reduces the lines to one row per name, and the alphabetical order can serve as the
    // order of the datasets.
    return periodoLinhas(tipo, inicio, fim, empresaId)
        .montar(QStringLiteral("SELECT DISTINCT ") + kDescricaoItem + QStringLiteral(" AS \"descricao\"") + kLinhasComItem,
                QStringLiteral(" ORDER BY 1"));
}

ConsultaSQL consultaSomasPorHorario(int tipo, const QDate& inicio, const QDate& fim, const QString& empresaId)
{
    // Gives one row per item and hour that has lines; hours without any are filled in later by
    // dadosItensPorHorario. The rows need no order because they are looked up by key.
    return periodoLinhas(tipo, inicio, fim, empresaId)
        .montar(QStringLiteral("SELECT ") + kDescricaoItem + QStringLiteral(" AS \"descricao\", ") +
                    doisDigitos(QStringLiteral("HOUR"), QStringLiteral("i.\"datainclusao\"")) +
                    QStringLiteral(" AS \"hora\", SUM(i.\"vendatotal\") AS \"total\"") + kLinhasComItem,
                QStringLiteral(" GROUP BY 1, 2"));
}

QJsonObject dadosItensPorHorario(const QStringList& itens, const QList<SomaHoraria>& somas, int horaInicial,
                                 int horaFinal)
{
    QHash<QString, double> porItemHora;
    // The null character keeps name and hour apart in the key. Entries with the same name and hour
    // are added up rather than replaced.
    for (const SomaHoraria& s : somas) porItemHora[s.descricao + QChar(0) + s.hora] += s.total;
    QJsonArray rotulos;
    // Both ends are included: 9 to 11 gives "09h", "10h" and "11h".
    for (int h = horaInicial; h <= horaFinal; ++h) rotulos.append(QStringLiteral("%1h").arg(h, 2, 10, QChar('0')));
    QJsonArray conjuntos;
    // Each dataset gets one value per label, in label order. Sums of an hour outside the range or
    // of a name missing from itens are not shown.
    for (const QString& item : itens) {
        QJsonArray valores;
        for (int h = horaInicial; h <= horaFinal; ++h)
            valores.append(porItemHora.value(item + QChar(0) + QStringLiteral("%1").arg(h, 2, 10, QChar('0')), 0));
        conjuntos.append(QJsonObject{{"label", item}, {"data", valores}, {"borderWidth", kEspessuraBordaPadrao}});
    }
    return QJsonObject{{"labels", rotulos}, {"datasets", conjuntos}};
}
