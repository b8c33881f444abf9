/*
 * Supplies the category windows with their list query, the starting values of a new category, the
 * query of a category's complements and the tabs each type shows. The functions keep no state and
 * only build values; running the queries is left to the caller.
 */
#include "registers/funcaoCategorias.h"

ConsultaSQL consultaCategorias(const FiltroCategorias& f)
{
    FiltroSQL filtro;
    // Keeps rows of status -1 out whatever f.status asks for.
    filtro.maior("c.status", -1);
    if (!f.empresaId.isEmpty()) filtro.igualOuVazio("c.empresaid", f.empresaId);
    // A type made only of spaces counts as no type, so it does not narrow the list.
    if (!f.tipo.trimmed().isEmpty()) filtro.igual("c.tipo", f.tipo.trimmed());
    filtro.igual("c.status", f.status);
    filtro.contem({"c.nome", "c.descricao"}, f.texto);
    return filtro.montar(QStringLiteral("SELECT CAST(CASE WHEN c.\"status\" = 1 THEN 'Ativo' WHEN c.\"status\" = 0 "
                                        "THEN 'Inativo' ELSE ' ' END AS VARCHAR(10)) AS \"statusnome\", c.* "
                                        "FROM \"categorias\" c"),
                         QStringLiteral(" ORDER BY c.\"ordem\", c.\"nome\""));
}

QVariantMap valoresNovaCategoria(const QString& tipo, const QString& empresaId)
{
    return {
        {"tipo", tipo},
        {"empresaid", empresaId},
        {"ordem", 0},
        {"online", 1},
        {"status", 1},
        {"minimo", 0},
        {"maximo", 0},
        {"diversos", 0},
        {"meiominimo", 0},
        {"meiomaximo", 0},
    };
}

ConsultaSQL consultaComplementosCategoria(const QString& categoriaId)
{
    FiltroSQL filtro;
    // The link, the price and the item must all be active: switching off any one of them takes the
    // complement off the list.
    filtro.igual("l.categoriaid", categoriaId).igual("l.status", 1).igual("p.status", 1).igual("i.status", 1);
    return filtro.montar(QStringLiteral("SELECT l.*, i.\"nome\" AS \"itemnome\", p.\"nome\" AS \"preconome\", "
                                        "p.\"venda\" AS \"venda\" FROM \"complementos\" l "
                                        "JOIN \"itensprecos\" p ON p.\"id\" = l.\"precoid\" "
                                        "JOIN \"itens\" i ON i.\"id\" = p.\"itemid\""),
                         QStringLiteral(" ORDER BY i.\"nome\", p.\"nome\""));
}

AbasCategoria abasCategoria(const QString& tipo)
{
    // The comparison is exact, so a type other than the two below gets the defaults of
    // AbasCategoria.
    AbasCategoria a;
    if (tipo == QLatin1String("produtos")) {
        a.complementos = a.meioAMeio = a.online = true;
    } else if (tipo == QLatin1String("gruposdecomplementos")) {
        a.complementos = a.online = true;
    }
    return a;
}
