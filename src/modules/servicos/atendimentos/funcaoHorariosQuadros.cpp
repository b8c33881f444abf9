/*
 * Builds the search over the schedule boards, the starting values of a new one and the check made
 * before it is stored. The search matches boards whose validity contains the reference day, both
 * ends included.
 */
#include "modules/servicos/atendimentos/funcaoHorariosQuadros.h"

#include "core/records/statusRegistro.h"

ConsultaSQL consultaQuadros(const FiltroQuadros& f)
{
    FiltroSQL filtro;
    filtro.maiorOuIgual(QStringLiteral("datafinal"), f.referencia).menorOuIgual(QStringLiteral("datainicial"), f.referencia);
    if (!f.empresaId.isEmpty()) filtro.igualOuVazio(QStringLiteral("empresaid"), f.empresaId);
    // A status other than inactive is read as active, so passing -1 lists the active boards and
    // not the deleted ones.
    filtro.igual(QStringLiteral("status"), f.status == kStatusInativo ? kStatusInativo : kStatusAtivo);
    filtro.contem({QStringLiteral("nome"), QStringLiteral("descricao")}, f.texto);
    if (!f.funcionarioId.isEmpty()) filtro.igual(QStringLiteral("funcionarioid"), f.funcionarioId);
    return filtro.montar(QStringLiteral("SELECT * FROM \"horariosquadros\""), QStringLiteral(" ORDER BY \"nome\""));
}

QVariantMap valoresNovoQuadro(const QString& empresaId, const QString& funcionarioId, const QDate& hoje)
{
    return {{QStringLiteral("empresaid"), empresaId},
            {QStringLiteral("funcionarioid"), funcionarioId},
            {QStringLiteral("datainicial"), hoje},
            {QStringLiteral("status"), kStatusAtivo}};
}

RecusaQuadro validarQuadro(const QString& nome, const QVariant& datainicial, const QVariant& datafinal)
{
    if (nome.trimmed().isEmpty()) return {QStringLiteral("Informe o nome do quadro de horário!"), CampoQuadro::Nome};
    const QDate fim = datafinal.toDate();
    if (datafinal.isNull() || !fim.isValid()) return {QStringLiteral("Informe a data final (validade)!"), CampoQuadro::DataFinal};
    const QDate inicio = datainicial.toDate();
    // A missing or unreadable start date skips this comparison. Equal dates pass, which allows a
    // board valid for a single day.
    if (inicio.isValid() && fim < inicio)
        return {QStringLiteral("A data final não pode ser menor que a data inicial."), CampoQuadro::DataFinal};
    return {};
}
