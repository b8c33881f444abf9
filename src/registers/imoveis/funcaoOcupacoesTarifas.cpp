/*
 * Builds the tariff list query, for either the active or the inactive tariffs of one company.
 */
#include "registers/imoveis/funcaoOcupacoesTarifas.h"

#include "core/records/statusRegistro.h"

ConsultaSQL consultaTarifas(const QString& empresaId, bool desativadas, const QString& texto)
{
    FiltroSQL filtro;
    filtro.igual("t.empresaid", empresaId);
    if (desativadas)
        filtro.maiorOuIgual("t.status", kTarifaDesativada).menorOuIgual("t.status", kStatusInativo);
    else
        filtro.igual("t.status", kStatusAtivo);
    // The inner SELECT exists to name the cast amount: a WHERE cannot use an alias defined in its
    // own SELECT list, so the filter works on t from outside.
    filtro.contem({"t.nome", "t.valortexto"}, texto);
    // The amount as the database writes it ("12.50"), so that typed digits match it.
    return filtro.montar(QStringLiteral("SELECT t.* FROM (SELECT o.*, CAST(o.\"valor\" AS VARCHAR(20)) AS \"valortexto\" "
                                        "FROM \"ocupacoestarifas\" o) t"),
                         QStringLiteral(" ORDER BY t.\"nome\" DESC"));
}
