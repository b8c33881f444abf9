#pragma once
#include "core/data/filtroSQL.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// The front desk's rooms: the lodging rooms of the company with each one's state, derived from
// its occupations at every read: among those that still mark the room (occupied, checked out,
// or reserved from today on) the most recently changed decides, the highest status among
// equals; none leaves the room free.

inline const QString kComodoLivre = QStringLiteral("LIVRE");
inline const QString kComodoOcupado = QStringLiteral("OCUPADO");
inline const QString kComodoReservado = QStringLiteral("RESERVADO");
inline const QString kComodoLimpeza = QStringLiteral("LIMPEZA");
inline const QString kComodoDesconhecido = QStringLiteral("DESCONHECIDO");

// The room's state ('LIVRE', 'OCUPADO' …) as an SQL expression over the room aliased l.
QString expressaoEstadoComodo();

// Active lodging rooms of the company (and those of no company), of the property when given,
// by number, name and description, with nomedescricao and statuscomodo, in one statement.
ConsultaSQL consultaComodosAtendimento(const QString& empresaId, const QString& imovelId);

// The panel's filters over a loaded room: the text found in its name and description or its
// number (case ignored), and its state among the ticked ones (none ticked: any).
bool passaFiltroComodo(const QString& nomeDescricao, const QString& codigo, const QString& estado,
                       const QString& texto, const QStringList& estados);

// Whether the room has a reservation from today on; nullopt on a database error.
std::optional<bool> comodoTemReserva(const QSqlDatabase& db, const QString& localId, QString* erro = nullptr);

// Cleaning done: the room's first checked-out occupation is finished. False when there was
// none (nothing changed) or on a database error (erro set).
bool liberarLimpezaComodo(const QSqlDatabase& db, const QString& localId, QString* erro = nullptr);

// The view settings of the panel ("config-local.ini", section formOcupacoesFormulario): the
// item index of "Linhas" and "Colunas" (0 to 19; absent: 2, three rows and columns).
struct GradeAtendimento
{
    int linhas = 2;
    int colunas = 2;
};
GradeAtendimento lerGradeAtendimento();
void gravarGradeAtendimento(const GradeAtendimento& g);
