#pragma once
#include "core/data/filtroSQL.h"

#include <QSqlDatabase>
#include <QString>

// Groups of people live in "grupos", told apart by "tipo": common groups and the business's
// administrative structure (departments, whose members must have a function). A membership
// ("pessoasgrupos") ties a person to a group, optionally with a function (a category of kind
// "funcoes"), a property and a room; removing it sets its status to 0.
inline constexpr int kGrupoComum = 0;
inline constexpr int kGrupoAdministrativo = 1;

// Filters of the group search.
struct FiltroGrupos
{
    QString empresaId; // the selected company: its groups and those of no company; empty: all
    int tipo = kGrupoComum;
    int status = 1;
    QString texto; // part of the name or the description
};

// "statusnome" ("Ativo", "Inativo" or a blank) and every column of the groups, by name.
ConsultaSQL consultaGrupos(const FiltroGrupos& f);

// What a membership points at.
struct Membro
{
    QString pessoaid;
    QString funcaoid;
    QString imovelid;
    QString localid;
};

// The active memberships of the group in the company, with "pessoanome", "funcaonome",
// "imovelnome" and "comodonome", by the person's name. New memberships carry the selected
// company, and the list shows the same company, so a member just added is always listed.
ConsultaSQL consultaMembros(const QString& grupoId, const QString& empresaId);

// The person's active memberships in every company, with "empresanome", "pessoanome",
// "gruponome", "funcaonome", "imovelnome" and "comodonome", by group name.
ConsultaSQL consultaGruposDaPessoa(const QString& pessoaId);

// Whether the person already has an active membership of the group in the company. False
// with erro set when the database could not be read.
bool membroAtivo(const QSqlDatabase& db, const QString& pessoaId, const QString& grupoId, const QString& empresaId,
                 QString* erro = nullptr);

// A new active membership, stamped for upload; its id, empty on error.
QString incluirMembro(const QSqlDatabase& db, const QString& grupoId, const QString& empresaId, const Membro& m,
                      QString* erro = nullptr);

// The membership's person, function, property and room, stamped for upload.
bool alterarMembro(const QSqlDatabase& db, const QString& id, const Membro& m, QString* erro = nullptr);
