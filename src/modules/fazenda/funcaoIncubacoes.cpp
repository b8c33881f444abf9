/*
 * Supplies the starting fields, the hatch rate and the search query of the egg incubations.
 * Nothing here touches the database: the values and the query are handed back for the caller to
 * store or run. Ids left empty become nulls in a new batch.
 */
#include "modules/fazenda/funcaoIncubacoes.h"

#include "core/text/formato/funcaoMoeda.h"

#include <cmath>

namespace {
QVariant textoOuNulo(const QString& s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); }
}

QVariantMap valoresNovaIncubacao(const QString& empresaId, const QString& equipamentoId, const QString& animalId,
                                 const QDate& hoje)
{
    return {{QStringLiteral("empresaid"), textoOuNulo(empresaId)},
            {QStringLiteral("equipamentoid"), textoOuNulo(equipamentoId)},
            {QStringLiteral("animalid"), textoOuNulo(animalId)},
            {QStringLiteral("datainicio"), hoje},
            {QStringLiteral("status"), kIncubacaoMonitorando}};
}

std::optional<double> taxaEclosao(const QVariant& quantidade, const QVariant& quantidadeEclosao)
{
    // Nulls are refused before the conversion, and text is accepted as well as numbers, since both
    // go through toString. The conversion wants a point as the decimal mark, so "1,5" gives no
    // rate.
    if (quantidade.isNull() || quantidadeEclosao.isNull()) return std::nullopt;
    bool ok1 = false, ok2 = false;
    const double ovos = quantidade.toString().trimmed().toDouble(&ok1);
    const double eclodidos = quantidadeEclosao.toString().trimmed().toDouble(&ok2);
    if (!ok1 || !ok2 || ovos <= 0) return std::nullopt;
    // 45 hatched out of 60 eggs gives 75. Zero or negative eggs were refused above, so there is no
    // division by zero.
    const double taxa = floatLimitarCasas(2, eclodidos / ovos * 100.0);
    if (!std::isfinite(taxa)) return std::nullopt;
    return taxa;
}

ConsultaSQL consultaIncubacoes(const FiltroIncubacoes& f)
{
    FiltroSQL w;
    w.maiorOuIgual(QStringLiteral("i.datainicio"), f.inicio).menorOuIgual(QStringLiteral("i.datainicio"), f.fim);
    // Removed is -2 and cancelled is -1, so cancelled batches stay in the list.
    w.maior(QStringLiteral("i.status"), kIncubacaoRemovida);
    if (!f.empresaId.isEmpty()) w.igualOuVazio(QStringLiteral("i.empresaid"), f.empresaId);
    const QString texto = f.texto.trimmed();
    if (!texto.isEmpty()) {
        // A part of the name or a part of the notes: a note is long free text, and nobody
        // types all of it to find a batch.
        w.contem({QStringLiteral("i.nome"), QStringLiteral("i.obs")}, texto);
    }
    if (!f.equipamentoId.isEmpty()) w.igual(QStringLiteral("i.equipamentoid"), f.equipamentoId);
    if (!f.animalId.isEmpty()) w.igual(QStringLiteral("i.animalid"), f.animalId);
    // Left joins, so a batch without an incubator or an animal is still listed, with that name
    // null.
    return w.montar(QStringLiteral("SELECT e.\"nome\" AS \"equipamentonome\", a.\"nome\" AS \"animalnome\", i.* "
                                   "FROM \"incubacoes\" i LEFT JOIN \"itens\" e ON e.\"id\" = i.\"equipamentoid\" "
                                   "LEFT JOIN \"animais\" a ON a.\"id\" = i.\"animalid\""),
                    QStringLiteral(" ORDER BY i.\"datainicio\" DESC"));
}
