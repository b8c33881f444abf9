#pragma once
#include "core/data/filtroSQL.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariantMap>

// The fixed weekly schedule: a board (horariosquadros) holds slots (horarios). A slot is one
// vacancy on one weekday at one time and repeats every week; several slots at the same day and
// time are several vacancies there. A slot is free, booked for a person (usuarioid), or for a
// person and a professional (prestadorid). Slots and boards are never removed from their
// tables: deletion sets status -1.
//
// semanadia is the weekday as text, "1" Sunday to "7" Saturday; hora is "HH:MM", 24-hour and
// zero-padded, and every range on it is a text comparison, which is why a time is only stored
// in that form.

inline constexpr int kStatusHorarioExcluido = -1;

// The weekday captions, Sunday first: the caption of semanadia n is at n - 1.
const QStringList& diasDaSemana();
// The place of the date's weekday in diasDaSemana (Sunday 0).
int indiceDiaDaSemana(const QDate& data);

// The shifts of the board view, in the order of its choice.
enum class Turno { Manha, Tarde, Noite, Todos };
struct LimitesTurno
{
    QString de;  // inclusive
    QString ate; // inclusive
};
LimitesTurno limitesTurno(Turno turno);
QString legendaTurno(Turno turno);
// The shift a board opens on at that time of day: before 12:00 the morning, 12:00 to 18:00 the
// afternoon, later the night ("Todos" is never chosen by itself).
Turno turnoDaHora(const QTime& hora);

// A time as the slots keep it: "HH:MM", 24-hour, two digits each.
bool horaValida(const QString& hora);

// The active slots of a board on a weekday (1 to 7) within the shift, with every slot column
// plus the names of the person (usuarionome) and the professional (prestadornome); ordered by
// semanadia, hora and id, so the vacancies at one time keep one order.
ConsultaSQL consultaHorarios(const QString& quadroId, int semanadia, Turno turno);

// What a booking fills, from the slot as the list shows it: a free slot gets its person, a slot
// with a person and no professional gets its professional, a slot with both gets another person
// (the professional stays).
enum class ColunaMarcacao { Pessoa, Profissional };
ColunaMarcacao colunaMarcacao(const QString& usuarioId, const QString& prestadorId);
// The person's or professional's column for the booking.
QString nomeColunaMarcacao(ColunaMarcacao coluna);

enum class ResultadoHorario {
    Gravado,
    Ausente, // no slot has that id (any more): nothing was written
    Falhou,  // the database's reason in erro
};
// Books pessoaId into the slot's column, stamped.
ResultadoHorario marcarHorario(const QSqlDatabase& db, const QString& id, ColunaMarcacao coluna, const QString& pessoaId,
                               QString* erro = nullptr);
// Frees the slot: no person, no professional, stamped.
ResultadoHorario liberarHorario(const QSqlDatabase& db, const QString& id, QString* erro = nullptr);

// The columns a slot made by hand starts with.
QVariantMap valoresNovoHorario(const QString& quadroId, const QString& empresaId);

// A slot's check before it is stored by hand.
enum class CampoHorario { Nenhum, DiaDaSemana, Hora };
struct RecusaHorario
{
    QString mensagem;
    CampoHorario campo = CampoHorario::Nenhum;
    bool recusada() const { return campo != CampoHorario::Nenhum; }
};
RecusaHorario validarHorario(const QString& semanadia, const QString& hora);
