/*
 * Builds the queries that list groups and their memberships, and writes the memberships. The two
 * membership lists read the same table from opposite ends, by group or by person, and look up the
 * names behind its ids. Adding and changing a membership share one map of columns, so both store
 * an empty choice in the same way. The caller supplies the connection to the functions that touch
 * the database, and incluirMembro does not look for a duplicate itself: membroAtivo is the
 * separate check for that.
 */
#include "registers/categorias/funcaoGrupos.h"

#include "core/data/funcaoCarimbo.h"
#include "core/records/statusRegistro.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariantMap>

namespace {
// An empty text is stored as NULL, like a lookup field that holds nothing.
QVariant idOuNulo(const QString& id) { return id.isEmpty() ? QVariant() : QVariant(id); }

// All four columns are in the map even when empty, so changing a membership also clears a
// function, property or room that was taken out: an empty funcaoid becomes NULL instead of keeping
// the old value.
QVariantMap camposMembro(const Membro& m)
{
    return {{"pessoaid", idOuNulo(m.pessoaid)},
            {"funcaoid", idOuNulo(m.funcaoid)},
            {"imovelid", idOuNulo(m.imovelid)},
            {"localid", idOuNulo(m.localid)}};
}
}

ConsultaSQL consultaGrupos(const FiltroGrupos& f)
{
    FiltroSQL filtro;
    filtro.igual("g.tipo", f.tipo);
    if (!f.empresaId.isEmpty()) filtro.igualOuVazio("g.empresaid", f.empresaId);
    filtro.igual("g.status", f.status);
    filtro.contem({"g.nome", "g.descricao"}, f.texto);
    return filtro.montar(QStringLiteral("SELECT CASE WHEN g.\"status\" = 1 THEN CAST('Ativo' AS VARCHAR(10)) "
                                        "WHEN g.\"status\" = 0 THEN CAST('Inativo' AS VARCHAR(10)) "
                                        "ELSE CAST(' ' AS VARCHAR(10)) END AS \"statusnome\", g.* FROM \"grupos\" g"),
                         QStringLiteral(" ORDER BY g.\"nome\""));
}

ConsultaSQL consultaMembros(const QString& grupoId, const QString& empresaId)
{
    FiltroSQL filtro;
    // The company is matched on its own here, while consultaGrupos also accepts groups that belong
    // to no company.
    filtro.igual("m.grupoid", grupoId).igual("m.status", kStatusAtivo).igual("m.empresaid", empresaId);
    // The names come from a left join and subqueries, so a membership whose person, function,
    // property or room has no row is still listed, with that name NULL. The person is joined
    // because the list is sorted by that name.
    return filtro.montar(
        QStringLiteral("SELECT m.*, p.\"nome\" AS \"pessoanome\", "
                       "(SELECT c.\"nome\" FROM \"categorias\" c WHERE c.\"id\" = m.\"funcaoid\") AS \"funcaonome\", "
                       "(SELECT i.\"nome\" FROM \"imoveis\" i WHERE i.\"id\" = m.\"imovelid\") AS \"imovelnome\", "
                       "(SELECT l.\"nome\" FROM \"locais\" l WHERE l.\"id\" = m.\"localid\") AS \"comodonome\" "
                       "FROM \"pessoasgrupos\" m LEFT JOIN \"pessoas\" p ON p.\"id\" = m.\"pessoaid\""),
        QStringLiteral(" ORDER BY p.\"nome\""));
}

ConsultaSQL consultaGruposDaPessoa(const QString& pessoaId)
{
    FiltroSQL filtro;
    filtro.igual("m.pessoaid", pessoaId).igual("m.status", kStatusAtivo);
    // Here the group is the joined table, since its name sorts the list; the company is one more
    // name to show, not a filter.
    return filtro.montar(
        QStringLiteral("SELECT m.*, "
                       "(SELECT e.\"nome\" FROM \"empresas\" e WHERE e.\"id\" = m.\"empresaid\") AS \"empresanome\", "
                       "(SELECT p.\"nome\" FROM \"pessoas\" p WHERE p.\"id\" = m.\"pessoaid\") AS \"pessoanome\", "
                       "g.\"nome\" AS \"gruponome\", "
                       "(SELECT c.\"nome\" FROM \"categorias\" c WHERE c.\"id\" = m.\"funcaoid\") AS \"funcaonome\", "
                       "(SELECT i.\"nome\" FROM \"imoveis\" i WHERE i.\"id\" = m.\"imovelid\") AS \"imovelnome\", "
                       "(SELECT l.\"nome\" FROM \"locais\" l WHERE l.\"id\" = m.\"localid\") AS \"comodonome\" "
                       "FROM \"pessoasgrupos\" m LEFT JOIN \"grupos\" g ON g.\"id\" = m.\"grupoid\""),
        QStringLiteral(" ORDER BY g.\"nome\""));
}

bool membroAtivo(const QSqlDatabase& db, const QString& pessoaId, const QString& grupoId, const QString& empresaId,
                 QString* erro)
{
    QSqlQuery q(db);
    // One row is enough to prove the membership exists. The values below are bound by position,
    // status first, so they must keep the order of the marks.
    q.prepare("SELECT FIRST 1 \"id\" FROM \"pessoasgrupos\" WHERE \"status\" = ? AND \"pessoaid\" = ? "
              "AND \"grupoid\" = ? AND \"empresaid\" = ?");
    q.addBindValue(kStatusAtivo);
    q.addBindValue(pessoaId);
    q.addBindValue(grupoId);
    q.addBindValue(empresaId);
    if (!q.exec()) {
        if (erro) *erro = q.lastError().text();
        return false;
    }
    // False without an error means no such membership. erro is not cleared on success, so a caller
    // that tells the two cases apart must pass in an empty text.
    return q.next();
}

QString incluirMembro(const QSqlDatabase& db, const QString& grupoId, const QString& empresaId, const Membro& m,
                      QString* erro)
{
    // The group, company and status are added here and not in camposMembro, which keeps them out
    // of reach of alterarMembro.
    QVariantMap campos = camposMembro(m);
    campos.insert("grupoid", grupoId);
    campos.insert("empresaid", idOuNulo(empresaId));
    campos.insert("status", kStatusAtivo);
    return inserirLinha(db, QStringLiteral("pessoasgrupos"), campos, erro);
}

bool alterarMembro(const QSqlDatabase& db, const QString& id, const Membro& m, QString* erro)
{
    // Only what the membership points at is written; its group, company and status stay as they
    // are.
    return atualizarLinha(db, QStringLiteral("pessoasgrupos"), id, camposMembro(m), erro);
}
