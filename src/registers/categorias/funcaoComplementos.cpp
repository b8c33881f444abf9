/*
 * Builds the price search and keeps the links between categories and complement prices in order.
 * The functions that read take the connection from their caller and run through one helper, then
 * step the query themselves, so most can tell a failed read from an empty result. Nothing is kept
 * between calls. Rows change in one place, descartarVinculosSemCategoria, which first checks that
 * the category has no row and then clears its links in a transaction.
 */
#include "registers/categorias/funcaoComplementos.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/text/codigos/funcaoMD5.h"
#include "core/records/statusRegistro.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
// Values bind by position, so they must follow the order of the ? marks in sql. A failed prepare
// skips exec. erro may be null; it is written on failure and left as it was on success.
bool consultar(QSqlQuery& q, const QString& sql, const QVariantList& valores, QString* erro)
{
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    for (const QVariant& v : valores) q.addBindValue(v);
    ok = ok && q.exec();
    if (!ok && erro) *erro = q.lastError().text();
    return ok;
}
}

ConsultaSQL consultaPrecos(const FiltroPrecos& f)
{
    FiltroSQL filtro;
    filtro.igual("i.status", kStatusAtivo).igual("p.status", kStatusAtivo);
    filtro.contem({"i.nome", "p.barras", "c.nome", "p.nome", "i.barras"}, f.texto);
    if (!f.empresaId.isEmpty()) filtro.igualOuVazio("i.empresaid", f.empresaId);
    // The kinds as one IN list on the item's join, whose values come before the filter's.
    QString tipos;
    QVariantList valores;
    // Kinds {1, 3} give IN (?, ?) with 1 and 3 in valores. An empty list adds no condition,
    // because IN () is not valid SQL.
    if (!f.tipos.isEmpty()) {
        QStringList marcas;
        for (int t : f.tipos) {
            marcas << QStringLiteral("?");
            valores << t;
        }
        tipos = " AND i.\"tipo\" IN (" + marcas.join(", ") + ")";
    }
    ConsultaSQL c = filtro.montar(
        "SELECT i.\"id\" AS \"id\", p.\"id\" AS \"precoid\", p.\"barras\" AS \"precobarras\", p.\"itemid\" AS \"itemid\", "
        "i.\"barras\" AS \"itembarras\", p.\"nome\" AS \"preconome\", i.\"nome\" AS \"itemnome\", "
        "c.\"nome\" AS \"categorianome\", lo.\"nome\" AS \"localnome\", p.\"barras\" AS \"barras\", "
        "p.\"compra\" AS \"compra\", p.\"venda\" AS \"venda\", i.\"unidade\" AS \"unidade\", i.\"tipo\" AS \"tipo\" "
        "FROM \"itensprecos\" p JOIN \"itens\" i ON i.\"id\" = p.\"itemid\"" + tipos +
            " LEFT JOIN \"categorias\" c ON c.\"id\" = i.\"categoriaid\" "
            "LEFT JOIN \"locais\" lo ON lo.\"id\" = i.\"localid\"",
        QStringLiteral(" ORDER BY i.\"nome\", p.\"nome\""));
    c.valores = valores + c.valores;
    return c;
}

QString idPrecoComplemento(const QString& itemId) { return gerarMD5(itemId, 1); }

QString precoDoComplemento(const QSqlDatabase& db, const QString& itemId, const QString& precoId, QString* erro)
{
    QSqlQuery q(db);
    // Both forms tie the price to the item, so the price of another item is not found. Without
    // precoId, ordering by "id" makes the first row the lowest id, the same one on repeated calls.
    const bool ok = precoId.isEmpty()
                        ? consultar(q, QStringLiteral("SELECT \"id\" FROM \"itensprecos\" WHERE \"itemid\" = ? ORDER BY \"id\""),
                                    {itemId}, erro)
                        : consultar(q, QStringLiteral("SELECT \"id\" FROM \"itensprecos\" WHERE \"itemid\" = ? AND \"id\" = ?"),
                                    {itemId, precoId}, erro);
    if (!ok) return {};
    if (q.next()) return q.value(0).toString();
    // No row is not an error: the answer is then an id with no row under this item, either the
    // derived one or precoId as it was given.
    return precoId.isEmpty() ? idPrecoComplemento(itemId) : precoId;
}

std::optional<DetalhesComplemento> detalhesComplemento(const QSqlDatabase& db, const QString& precoId, QString* erro)
{
    QSqlQuery q(db);
    if (!consultar(q,
                   QStringLiteral("SELECT i.\"nome\", c.\"nome\", p.\"venda\" FROM \"itensprecos\" p "
                                  "LEFT JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" "
                                  "LEFT JOIN \"categorias\" c ON c.\"id\" = i.\"categoriaid\" WHERE p.\"id\" = ?"),
                   {precoId}, erro))
        return std::nullopt;
    // A price that does not exist gives empty names and 0; nullopt is kept for a failed read.
    if (!q.next()) return DetalhesComplemento{};
    return DetalhesComplemento{q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble()};
}

bool complementoJaVinculado(const QSqlDatabase& db, const QString& categoriaId, const QString& precoId)
{
    QSqlQuery q(db);
    // A failed read answers false, the same as no link, and its error text is not kept.
    return consultar(q,
                     QStringLiteral("SELECT 1 FROM \"complementos\" WHERE \"categoriaid\" = ? AND \"precoid\" = ? "
                                    "AND \"status\" = 1"),
                     {categoriaId, precoId}, nullptr) &&
           q.next();
}

double precoDoVinculo(double precoNovo, double vendaDoComplemento)
{
    // For a complement sold at 10, a precoNovo of -1 charges 0, 12.5 charges 12.5 and 0 charges
    // 10. Any negative number is free, not just kPrecoNovoGratuito.
    if (precoNovo < 0) return 0;
    return precoNovo > 0 ? precoNovo : vendaDoComplemento;
}

bool descartarVinculosSemCategoria(const QSqlDatabase& db, const QString& categoriaId, QString* erro)
{
    if (categoriaId.isEmpty()) return true;
    QSqlQuery q(db);
    if (!consultar(q, QStringLiteral("SELECT 1 FROM \"categorias\" WHERE \"id\" = ?"), {categoriaId}, erro)) return false;
    if (q.next()) return true;
    // Ends the check's read before the transaction starts.
    q.finish();
    return Transacao{}.executar(
        db,
        [&](QSqlDatabase& t, QString* e) {
            // The uploaded ids are read before any row changes. With link A at "sincronizado" 1
            // and link B at NULL, enviados holds A, the DELETE takes B because NULL counts as 0,
            // and A is then marked removed.
            QSqlQuery l(t);
            QStringList enviados;
            if (!consultar(l,
                           QStringLiteral("SELECT \"id\" FROM \"complementos\" WHERE \"categoriaid\" = ? "
                                          "AND COALESCE(\"sincronizado\", 0) <> 0"),
                           {categoriaId}, e))
                return false;
            while (l.next()) enviados << l.value(0).toString();
            l.finish();
            // Deleted first: marking the uploaded ones stamps them as waiting again.
            QSqlQuery d(t);
            if (!consultar(d,
                           QStringLiteral("DELETE FROM \"complementos\" WHERE \"categoriaid\" = ? AND COALESCE(\"sincronizado\", 0) = 0"),
                           {categoriaId}, e))
                return false;
            // The first row that fails ends the loop and makes the whole step answer false.
            for (const QString& id : std::as_const(enviados))
                if (!atualizarLinha(t, QStringLiteral("complementos"), id, {{"status", kStatusExcluido}}, e)) return false;
            return true;
        },
        erro);
}
