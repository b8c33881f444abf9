/*
 * Builds the statement of the occupation search and leaves running it to the caller. colunaData
 * picks the one moment that both limits the period and sorts the list, and an identifier or status
 * not given adds no condition.
 */
#include "modules/hospedagem/funcaoOcupacoesPesquisa.h"

#include "modules/hospedagem/funcaoOcupacoes.h"

#include <QDateTime>

namespace {
QString colunaData(DataOcupacao d)
{
    switch (d) {
    case DataOcupacao::Reserva: return QStringLiteral("o.entradaprevista");
    case DataOcupacao::Saida: return QStringLiteral("o.saidaefetiva");
    case DataOcupacao::Entrada: break;
    }
    return QStringLiteral("o.entradaefetiva");
}

QString expressaoStatusNome()
{
    QString t = QStringLiteral("TRIM(CASE o.\"status\"");
    // The labels go between the quotes unchanged, so they must hold no apostrophe. 99 is none of
    // the statuses and so fetches the name used for unknown ones.
    for (int s : {kOcupacaoCancelada, kOcupacaoOcupada, kOcupacaoFinalizada, kOcupacaoReservada, kOcupacaoLimpeza})
        t += QStringLiteral(" WHEN %1 THEN '%2'").arg(s).arg(rotuloStatusOcupacao(s));
    return t + QStringLiteral(" ELSE '") + rotuloStatusOcupacao(99) + QStringLiteral("' END)");
}
}

ConsultaSQL consultaOcupacoes(const FiltroOcupacoes& f)
{
    FiltroSQL w;
    const QString data = colunaData(f.tipoData);
    // An unset moment is NULL and meets neither bound: a stay with no effective entry is not
    // listed under Entrada.
    w.maiorOuIgual(data, QDateTime(f.inicio, QTime(0, 0, 0)));
    w.menorOuIgual(data, QDateTime(f.fim, QTime(23, 59, 59)));
    if (!f.empresaId.isEmpty()) w.igualOuVazio(QStringLiteral("o.empresaid"), f.empresaId);
    if (!f.imovelId.isEmpty()) w.igual(QStringLiteral("l.imovelid"), f.imovelId);
    if (!f.localId.isEmpty()) w.igual(QStringLiteral("o.localid"), f.localId);
    // Tested for presence, not value, since 0 is itself a status (occupied).
    if (f.status) w.igual(QStringLiteral("o.status"), *f.status);
    ConsultaSQL c = w.montar(QStringLiteral("SELECT ") + expressaoStatusNome() +
                             QStringLiteral(" AS \"statusnome\", l.\"nome\" AS \"comodonome\", "
                                            "(SELECT MIN(p.\"nome\") FROM \"ocupacoespessoas\" h JOIN \"pessoas\" p ON "
                                            "p.\"id\" = h.\"pessoaid\" WHERE h.\"ocupacaoid\" = o.\"id\" AND "
                                            "h.\"status\" = 1) AS \"hospedenome\", (SELECT COUNT(*) FROM "
                                            "\"ocupacoespessoas\" h WHERE h.\"ocupacaoid\" = o.\"id\" AND h.\"status\" = 1) "
                                            "AS \"hospedes\", o.* FROM \"ocupacoes\" o "
                                            "LEFT JOIN \"locais\" l ON l.\"id\" = o.\"localid\""));
    // Its marker is the last in the text, so its value must go last in valores, and the ORDER BY
    // has to follow it. EXISTS keeps one row per stay even if the person is in it twice.
    if (!f.pessoaId.isEmpty()) {
        c.texto += QLatin1String(w.vazio() ? " WHERE " : " AND ");
        c.texto += QStringLiteral("EXISTS (SELECT 1 FROM \"ocupacoespessoas\" h WHERE h.\"ocupacaoid\" = o.\"id\" "
                                  "AND h.\"pessoaid\" = ?)");
        c.valores << f.pessoaId;
    }
    c.texto += QStringLiteral(" ORDER BY ") + FiltroSQL::coluna(data) + QStringLiteral(", o.\"id\"");
    return c;
}
