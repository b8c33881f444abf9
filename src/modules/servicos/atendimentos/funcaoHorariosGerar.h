#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Filling a board with free slots in one run: every ticked weekday and half hour gets the
// chosen number of vacancies. The slots the board already has are neither read nor changed, so
// a second run of the same choice adds vacancies at those times.

inline constexpr int kVagasMaximas = 10;

// The 48 half hours a run offers, "00:00" to "23:30".
QStringList horasDoGerador();

struct GeracaoHorarios
{
    QString quadroId;
    QString empresaId;
    QList<int> dias;   // semanadia 1 (Sunday) to 7 (Saturday)
    QStringList horas; // "HH:MM"
    int vagas = 1;     // 1 to kVagasMaximas
};

// Why the run cannot be made (no board, a day outside 1..7, a time not "HH:MM", vacancies out of
// range); empty when it can.
QString validarGeracaoHorarios(const GeracaoHorarios& g);

// One slot of a run: its weekday and time.
struct VagaGerada
{
    int dia;
    QString hora;
    bool operator==(const VagaGerada&) const = default;
};
// The slots of a valid run in the order they are written: vagas passes, each over the days from
// Sunday, each day over its times in time order (however the boxes were ticked).
QList<VagaGerada> sequenciaHorarios(const GeracaoHorarios& g);

// Writes vagas x dias x horas free slots, in the order pass, day (Sunday first), time, all in one
// transaction through one prepared statement: the whole run is stored or none of it. Answers
// the number of slots written (0 for a run without days or times), or -1 with the reason in erro.
int gerarHorarios(QSqlDatabase db, const GeracaoHorarios& g, QString* erro = nullptr);
