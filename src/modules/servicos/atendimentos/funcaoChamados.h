#pragma once
#include "core/data/filtroSQL.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Support tickets (chamados): a request made by a person and assigned to a responsible person
// or department, with a history of dated notes (chamadoshistoricos) that are only ever added:
// each note keeps who were requester, responsible and department when it was written. Service
// orders and tasks are linked to a ticket by their chamadoid.

inline constexpr int kChamadoAberto = 0;
inline constexpr int kChamadoEncerrado = 1;
inline constexpr int kChamadoCancelado = -1;
inline constexpr int kChamadoExcluido = -2;

// "ABERTO", "ENCERRADO" (1) or "CANCELADO" (below 0).
QString rotuloStatusChamado(int status);

// The columns a new ticket starts with: opened now by the logged employee as requester.
QVariantMap valoresNovoChamado(const QString& empresaId, const QString& usuarioId, const QDateTime& agora);

// The checks of a save, in this order; the requester and responsible refusals ask the window
// to open that picker.
enum class CampoChamado { Nenhum, Abertura, Solicitante, Responsavel };
struct RecusaChamado
{
    QString mensagem;
    CampoChamado campo = CampoChamado::Nenhum;
    bool recusada() const { return campo != CampoChamado::Nenhum; }
};
RecusaChamado validarChamado(const QVariant& abertura, const QString& solicitanteid, const QString& responsavelid,
                             const QString& departamentoid);

// Who the ticket names at the moment of a note.
struct PartesChamado
{
    QString empresaid, solicitanteid, responsavelid, departamentoid;
};
// Adds a note to the ticket inside the caller's transaction (the text trimmed; a blank one is
// refused with erro). Notes are never changed nor deleted afterwards.
bool registrarNotaChamado(const QSqlDatabase& db, const QString& chamadoId, const PartesChamado& partes,
                          const QString& texto, const QString& funcionarioId, const QDateTime& quando,
                          QString* erro = nullptr);

// One note as the history shows it: the names of the people and department it kept.
struct NotaChamado
{
    QDateTime data;
    QString solicitante, responsavel, departamento, descricao;
};
// The ticket's notes, newest first, with the names their ids had at reading.
bool lerNotasChamado(const QSqlDatabase& db, const QString& chamadoId, QList<NotaChamado>* notas,
                     QString* erro = nullptr);
// The history view: per note "<date time> | Solicitante: <name> | Responsável: <name> |
// Departamento: <name>" and the text on the next line; "- Sem históricos anteriores!" when
// there is none.
QString textoHistoricoChamado(const QList<NotaChamado>& notas);

// The ticket's service orders (with pessoanome) and tasks (with responsavelnome, imovelnome,
// comodonome and serviconome), whatever their status.
ConsultaSQL consultaOsChamado(const QString& chamadoId);
ConsultaSQL consultaTarefasChamado(const QString& chamadoId);

// What the ticket search lists.
struct FiltroChamados
{
    QDate inicio, fim;        // of the opening, whole days
    QString empresaId;        // its own and the tickets without a company; empty: every company's
    int status = kChamadoAberto; // open, closed or cancelled; removed tickets never
    QString responsavelid, solicitanteid, departamentoid;
};
// The tickets with empresanome, responsavelnome, solicitantenome and departamentonome, newest
// opening first.
ConsultaSQL consultaChamados(const FiltroChamados& f);
