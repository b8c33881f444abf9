#pragma once
#include "core/data/filtroSQL.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The schedule boards (horariosquadros): a named timetable valid from datainicial to datafinal.

// What the board search lists.
struct FiltroQuadros
{
    QString empresaId;     // empty: every company's boards; else its own and the shared ones
    int status = 1;        // 1 active, 0 inactive; deleted boards (-1) are never listed
    QString texto;         // found in the name or the description; empty: any
    QDate referencia;      // only the boards valid on this day
    QString funcionarioId; // only the boards this employee created; empty: anybody's
};
// By name.
ConsultaSQL consultaQuadros(const FiltroQuadros& f);

// The columns a new board starts with: the company and employee of the session, valid from today.
QVariantMap valoresNovoQuadro(const QString& empresaId, const QString& funcionarioId, const QDate& hoje);

// A board's checks before it is stored, in this order.
enum class CampoQuadro { Nenhum, Nome, DataFinal };
struct RecusaQuadro
{
    QString mensagem;
    CampoQuadro campo = CampoQuadro::Nenhum;
    bool recusada() const { return campo != CampoQuadro::Nenhum; }
};
RecusaQuadro validarQuadro(const QString& nome, const QVariant& datainicial, const QVariant& datafinal);
