#pragma once
#include "core/data/filtroSQL.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Projects (projetos): a named piece of work with a category and a period, to which entries,
// contracts, sale documents, service orders and tasks point by their projetoid, and whose
// people are memberships (pessoasgrupos) with the project's id as their group.

inline constexpr int kProjetoAtivo = 0;
inline constexpr int kProjetoEncerrado = 1;
inline constexpr int kProjetoCancelado = -1;
inline constexpr int kProjetoExcluido = -2;

inline constexpr int kMembroAtivo = 1;
inline constexpr int kMembroRemovido = 0;

// "Ativo", "Encerrado", "Cancelado", "Desconhecido".
QString rotuloStatusProjeto(int status);

// The columns a project started by the window holds: the company selected, today, active.
QVariantMap valoresNovoProjeto(const QString& empresaId, const QDate& hoje);

enum class CampoProjeto { Nenhum, Categoria, Nome, DataInicial };
struct RecusaProjeto
{
    QString mensagem; // empty for the start date: the focus alone tells
    CampoProjeto campo = CampoProjeto::Nenhum;
    bool recusada() const { return campo != CampoProjeto::Nenhum; }
};
// The save's checks in their order: a category, a name, a start date.
RecusaProjeto validarProjeto(const QString& categoria, const QString& nome, const QVariant& datainicial);

// The project's contracts, latest start first, with contratadonome and contratantenome.
ConsultaSQL consultaContratosProjeto(const QString& projetoId);

// The project's active members of the company, with pessoanome, imovelnome, comodonome and
// funcaonome.
ConsultaSQL consultaMembrosProjeto(const QString& projetoId, const QString& empresaId);

// A membership as the function window leaves it.
struct MembroProjeto
{
    QString pessoaid, funcaoid, imovelid, localid;
};
enum class ResultadoMembro { Adicionado, JaAdicionado, Falhou };
// Adds the person to the project (of the company), unless the person is an active member
// already; stamped. Falhou with the database's reason in erro.
ResultadoMembro adicionarMembroProjeto(const QSqlDatabase& db, const QString& projetoId, const QString& empresaId,
                                       const MembroProjeto& membro, QString* erro = nullptr);
// Whether the person is an active member of the project (of the company); nothing when the
// read failed (erro set).
std::optional<bool> membroAtivoProjeto(const QSqlDatabase& db, const QString& projetoId, const QString& empresaId,
                                       const QString& pessoaId, QString* erro = nullptr);
// Ends the membership (status 0), stamped, so the removal travels like any change.
bool removerMembroProjeto(const QSqlDatabase& db, const QString& membroId, QString* erro = nullptr);

// What the project search lists.
struct FiltroProjetos
{
    QDate inicio, fim;         // of the start date, both included
    int status = kProjetoAtivo;
    QString categoria;         // found in the category (when not blank)
    QString texto;             // found in the name or description (when not blank)
    QString empresaId;         // its own and the shared projects; empty: every company's
};
// The projects with statusnome and empresanome, latest start first, then by name.
ConsultaSQL consultaProjetos(const FiltroProjetos& f);
