/*
 * Derives the state of each lodging room from its occupations in SQL and serves the panel that
 * shows it. marcaComodo holds the shared condition for the occupations that count,
 * expressaoEstadoComodo turns the last changed of them into a state name, and
 * consultaComodosAtendimento reads that name along with the rooms. passaFiltroComodo then sifts
 * rooms already loaded. Ending a cleaning changes only an occupation's status, so the rooms must
 * be read again to show it.
 */
#include "modules/hospedagem/funcaoOcupacoesAtendimento.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/uBanco.h"
#include "core/settings/funcaoConfigINI.h"
#include "modules/hospedagem/funcaoOcupacoes.h"

#include <QSqlQuery>

#include <algorithm>

namespace {
const QString kSecaoGrade = QStringLiteral("formOcupacoesFormulario");

// The occupations that still mark a room: occupied, checked out, or reserved from today on.
// Written over the alias given, for the room aliased l. A missing stamp counts as the oldest.
QString marcaComodo(const QString& a)
{
    // The first arg puts the alias in place of every %1 and each later one fills the lowest marker
    // left, so the calls must keep this order. A reservation expected yesterday, or without an
    // expected entry, no longer matches.
    return QStringLiteral("%1.\"localid\" = l.\"id\" AND (%1.\"status\" IN (%2, %3) OR (%1.\"status\" = %4 AND "
                          "%1.\"entradaprevista\" >= CURRENT_DATE))")
        .arg(a)
        .arg(kOcupacaoOcupada)
        .arg(kOcupacaoLimpeza)
        .arg(kOcupacaoReservada);
}
QString carimbo(const QString& a)
{
    // Without the fallback, a room whose marking occupations all lack a stamp would compare NULL
    // with NULL, match none and read as free.
    return QStringLiteral("COALESCE(%1.\"dataupdate\", CAST('1900-01-01 00:00:00' AS TIMESTAMP))").arg(a);
}
}

// The inner MAX finds the latest stamp, the outer one settles a tie: statuses 0 and 3 under the
// same stamp give 3, LIMPEZA. With no marking occupation the subquery is NULL and COALESCE makes
// it 1, LIVRE; a finished stay never marks a room, so 1 has no other source.
QString expressaoEstadoComodo()
{
    // One expression for every room: the state is read with the rooms, never per room.
    const QString estado =
        QStringLiteral("COALESCE((SELECT MAX(o.\"status\") FROM \"ocupacoes\" o WHERE ") + marcaComodo("o") +
        QStringLiteral(" AND ") + carimbo("o") + QStringLiteral(" = (SELECT MAX(") + carimbo("u") +
        QStringLiteral(") FROM \"ocupacoes\" u WHERE ") + marcaComodo("u") + QStringLiteral(")), %1)").arg(kOcupacaoFinalizada);
    return QStringLiteral("TRIM(CASE %1 WHEN %2 THEN '%3' WHEN %4 THEN '%5' WHEN %6 THEN '%7' "
                          "WHEN %8 THEN '%9' ELSE '%10' END)")
        .arg(estado)
        .arg(kOcupacaoFinalizada)
        .arg(kComodoLivre)
        .arg(kOcupacaoOcupada)
        .arg(kComodoOcupado)
        .arg(kOcupacaoReservada)
        .arg(kComodoReservado)
        .arg(kOcupacaoLimpeza)
        .arg(kComodoLimpeza)
        .arg(kComodoDesconhecido);
}

ConsultaSQL consultaComodosAtendimento(const QString& empresaId, const QString& imovelId)
{
    const QString statuscomodo = expressaoEstadoComodo();
    FiltroSQL f;
    f.igual(QStringLiteral("l.status"), 1).igual(QStringLiteral("l.locacao"), 1);
    if (!empresaId.isEmpty()) f.igualOuVazio(QStringLiteral("l.empresaid"), empresaId);
    if (!imovelId.isEmpty()) f.igual(QStringLiteral("l.imovelid"), imovelId);
    // The state expression names the room l, so this alias cannot change alone. A NULL name or
    // description would make the whole joined text NULL.
    return f.montar(QStringLiteral("SELECT l.*, COALESCE(l.\"nome\", '') || ' ' || COALESCE(l.\"descricao\", '') AS "
                                   "\"nomedescricao\", ") +
                        statuscomodo + QStringLiteral(" AS \"statuscomodo\" FROM \"locais\" l"),
                    QStringLiteral(" ORDER BY l.\"codigo\", l.\"nome\", l.\"descricao\""));
}

bool passaFiltroComodo(const QString& nomeDescricao, const QString& codigo, const QString& estado,
                       const QString& texto, const QStringList& estados)
{
    const QString t = texto.trimmed();
    if (!t.isEmpty() && !nomeDescricao.contains(t, Qt::CaseInsensitive) && !codigo.contains(t, Qt::CaseInsensitive))
        return false;
    return estados.isEmpty() ||
           std::any_of(estados.cbegin(), estados.cend(),
                       [&estado](const QString& e) { return e.compare(estado, Qt::CaseInsensitive) == 0; });
}

std::optional<bool> comodoTemReserva(const QSqlDatabase& db, const QString& localId, QString* erro)
{
    const std::optional<OcupanteComodo> r = reservaDoComodo(db, localId, QString(), erro);
    if (!r) return std::nullopt;
    return !r->ocupacaoId.isEmpty();
}

bool liberarLimpezaComodo(const QSqlDatabase& db, const QString& localId, QString* erro)
{
    bool liberou = false;
    const bool ok = Transacao{.tentativas = 1}.executar(db, [&](QSqlDatabase& banco, QString* motivo) {
        QSqlQuery q(banco);
        if (!executarSQL(q,
                         QStringLiteral("SELECT \"id\" FROM \"ocupacoes\" WHERE \"localid\" = ? AND \"status\" = ? "
                                        "ORDER BY \"dataupdate\", \"id\""),
                         {localId, kOcupacaoLimpeza}, motivo))
            return false;
        // No stay waits for cleaning: the transaction ends well with nothing written, and liberou,
        // still false, makes the result false.
        if (!q.next()) return true;
        const QString id = q.value(0).toString();
        q.finish();
        liberou = atualizarLinha(banco, QStringLiteral("ocupacoes"), id, {{QStringLiteral("status"), kOcupacaoFinalizada}},
                                 motivo);
        return liberou;
    }, erro);
    // liberou is set before the transaction ends, so ok is needed too.
    return ok && liberou;
}

GradeAtendimento lerGradeAtendimento()
{
    const auto indice = [](const char* chave) {
        // A value out of range in the file is brought to the nearest limit: 25 reads as 19, -1 as
        // 0.
        return std::clamp(lerINIInteger(kSecaoGrade, QString::fromLatin1(chave), kArquivoConfigLocal, 2), 0, 19);
    };
    return {indice("edLinhasItemIndex"), indice("edColunasItemIndex")};
}

void gravarGradeAtendimento(const GradeAtendimento& g)
{
    // A file that cannot be written leaves the grid as it is.
    gravarINIValores(kSecaoGrade,
                     {{QStringLiteral("edLinhasItemIndex"), QString::number(g.linhas)},
                      {QStringLiteral("edColunasItemIndex"), QString::number(g.colunas)}},
                     kArquivoConfigLocal);
}
