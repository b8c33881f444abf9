/*
 * Lists, books, frees and checks the slots of the weekly schedule. Booking and freeing both end in
 * atualizarHorario, which writes the given columns and looks the row up only when that write
 * fails, to tell a missing slot from a database error. The listing takes its time range from
 * limitesTurno and compares it as text, so those limits and the form horaValida accepts have to
 * stay the same fixed-width "HH:MM".
 */
#include "modules/servicos/atendimentos/funcaoHorarios.h"

#include "core/data/funcaoCarimbo.h"
#include "core/records/statusRegistro.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// 1 the row is there, 0 it is not, -1 the read failed (erro set).
int existeHorario(const QSqlDatabase& db, const QString& id, QString* erro)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM \"horarios\" WHERE \"id\" = ?"));
    q.addBindValue(id);
    // COUNT(*) yields one row even when nothing matches, so a next() that fails is a failed read
    // and not an absent slot.
    if (!q.exec() || !q.next()) {
        if (erro) *erro = q.lastError().text();
        return -1;
    }
    return q.value(0).toInt() > 0 ? 1 : 0;
}

ResultadoHorario atualizarHorario(const QSqlDatabase& db, const QString& id, const QVariantMap& campos, QString* erro)
{
    QString motivo;
    if (atualizarLinha(db, QStringLiteral("horarios"), id, campos, &motivo)) return ResultadoHorario::Gravado;
    // A slot that is gone (another PC's change, or a row that never was) is left alone.
    QString erroLeitura;
    // When this read fails too (-1), the result falls through to Falhou with the update's own
    // reason; the read's message is dropped.
    if (existeHorario(db, id, &erroLeitura) == 0) return ResultadoHorario::Ausente;
    if (erro) *erro = motivo;
    return ResultadoHorario::Falhou;
}
}

const QStringList& diasDaSemana()
{
    static const QStringList dias = {QStringLiteral("Domingo"), QStringLiteral("Segunda"), QStringLiteral("Terça"),
                                     QStringLiteral("Quarta"),  QStringLiteral("Quinta"),  QStringLiteral("Sexta"),
                                     QStringLiteral("Sábado")};
    return dias;
}

// Qt numbers Monday 1 to Sunday 7, so the remainder turns Sunday into 0 and leaves Saturday at 6.
// The semanadia of the same day is this index plus 1.
int indiceDiaDaSemana(const QDate& data) { return data.dayOfWeek() % 7; }

LimitesTurno limitesTurno(Turno turno)
{
    switch (turno) {
    // Both ends are inclusive and times have no seconds, so 12:00 followed by 12:01 leaves no gap
    // and no overlap between shifts.
    case Turno::Manha: return {QStringLiteral("00:00"), QStringLiteral("12:00")};
    case Turno::Tarde: return {QStringLiteral("12:01"), QStringLiteral("18:00")};
    case Turno::Noite: return {QStringLiteral("18:01"), QStringLiteral("23:59")};
    case Turno::Todos: break;
    }
    return {QStringLiteral("00:00"), QStringLiteral("23:59")};
}

QString legendaTurno(Turno turno)
{
    switch (turno) {
    case Turno::Manha: return QStringLiteral("Manhã (das 00:00 às 12:00)");
    case Turno::Tarde: return QStringLiteral("Tarde (das 12:01 às 18:00)");
    case Turno::Noite: return QStringLiteral("Noite (das 18:01 às 23:59)");
    case Turno::Todos: break;
    }
    return QStringLiteral("Todos (das 00:00 às 23:59)");
}

Turno turnoDaHora(const QTime& hora)
{
    // Hour and minute become one comparable number: 18:00 gives 1800, still the afternoon, and
    // 18:01 gives 1801, the night. Seconds are ignored.
    const int hhmm = hora.hour() * 100 + hora.minute();
    if (hhmm < 1200) return Turno::Manha;
    if (hhmm <= 1800) return Turno::Tarde;
    return Turno::Noite;
}

bool horaValida(const QString& hora)
{
    static const QRegularExpression re(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    return re.match(hora).hasMatch();
}

ConsultaSQL consultaHorarios(const QString& quadroId, int semanadia, Turno turno)
{
    const LimitesTurno t = limitesTurno(turno);
    FiltroSQL f;
    f.igual(QStringLiteral("h.quadroid"), quadroId)
        .igual(QStringLiteral("h.status"), kStatusAtivo)
        .igual(QStringLiteral("h.semanadia"), QString::number(semanadia))
        .maiorOuIgual(QStringLiteral("h.hora"), t.de)
        .menorOuIgual(QStringLiteral("h.hora"), t.ate);
    // Left joins keep the free slots, which have no person to match; pessoas is joined twice
    // because a slot points at two people.
    return f.montar(QStringLiteral("SELECT h.*, pu.\"nome\" AS \"usuarionome\", pp.\"nome\" AS \"prestadornome\" "
                                   "FROM \"horarios\" h "
                                   "LEFT JOIN \"pessoas\" pu ON pu.\"id\" = h.\"usuarioid\" "
                                   "LEFT JOIN \"pessoas\" pp ON pp.\"id\" = h.\"prestadorid\""),
                    QStringLiteral(" ORDER BY h.\"semanadia\", h.\"hora\", h.\"id\""));
}

ColunaMarcacao colunaMarcacao(const QString& usuarioId, const QString& prestadorId)
{
    // Only a slot with a person and no professional takes the professional. Both ids empty, both
    // filled, or a professional alone lead to the person's column.
    if (!usuarioId.isEmpty() && prestadorId.isEmpty()) return ColunaMarcacao::Profissional;
    return ColunaMarcacao::Pessoa;
}

QString nomeColunaMarcacao(ColunaMarcacao coluna)
{
    return coluna == ColunaMarcacao::Profissional ? QStringLiteral("prestadorid") : QStringLiteral("usuarioid");
}

ResultadoHorario marcarHorario(const QSqlDatabase& db, const QString& id, ColunaMarcacao coluna, const QString& pessoaId,
                               QString* erro)
{
    return atualizarHorario(db, id, {{nomeColunaMarcacao(coluna), pessoaId}}, erro);
}

ResultadoHorario liberarHorario(const QSqlDatabase& db, const QString& id, QString* erro)
{
    // Typed null variants store NULL in both columns, not an empty text.
    return atualizarHorario(db, id, {{QStringLiteral("usuarioid"), QVariant(QMetaType(QMetaType::QString))},
                                     {QStringLiteral("prestadorid"), QVariant(QMetaType(QMetaType::QString))}},
                            erro);
}

QVariantMap valoresNovoHorario(const QString& quadroId, const QString& empresaId)
{
    return {{QStringLiteral("empresaid"), empresaId}, {QStringLiteral("quadroid"), quadroId},
            {QStringLiteral("status"), kStatusAtivo}};
}

RecusaHorario validarHorario(const QString& semanadia, const QString& hora)
{
    bool ok = false;
    // Spaces around the weekday are tolerated (" 3 " passes as 3), while an empty or non-numeric
    // text clears ok. The time is not trimmed, so " 08:00" is refused below.
    const int dia = semanadia.trimmed().toInt(&ok);
    if (!ok || dia < 1 || dia > 7) return {QStringLiteral("Informe um dia da semana"), CampoHorario::DiaDaSemana};
    // The board lists a slot by comparing its time as text: "8:00" would lie outside every shift.
    if (!horaValida(hora))
        return {QStringLiteral("Informe a hora no formato HH:MM, com dois dígitos para a hora e para os minutos "
                               "(Ex.: 08:00)."),
                CampoHorario::Hora};
    return {};
}
