#pragma once
#include "core/data/filtroSQL.h"

#include <QDate>
#include <QString>

#include <optional>

// What the occupation search lists: the company's occupations (and those of no company) whose
// moment of the chosen kind falls in the period, by property, room, status and guest.
enum class DataOcupacao { Reserva, Entrada, Saida }; // expected entry, effective entry, effective exit

struct FiltroOcupacoes
{
    QDate inicio, fim; // whole days
    DataOcupacao tipoData = DataOcupacao::Entrada;
    QString empresaId;
    QString imovelId;
    QString localId;
    std::optional<int> status; // none: every status
    // Occupations that had this guest, removed from them or not.
    QString pessoaId;
};

// Every column of the occupations plus statusnome, by the chosen moment.
ConsultaSQL consultaOcupacoes(const FiltroOcupacoes& f);
