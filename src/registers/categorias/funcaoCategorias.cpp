#include "registers/categorias/funcaoCategorias.h"

#include "core/data/conexao/uBanco.h"
#include "schema/derivados/funcaoBuscaTexto.h"

namespace {
// The trigrams narrow a search with a text, when they are there to read.
bool comTrigramas(const QString& texto)
{
    return !texto.isEmpty() && buscaTextoDisponivel(formBanco().Banco(), QStringLiteral("categorias"));
}
}

ConsultaSQL consultaCategorias(const FiltroCategorias& f)
{
    FiltroSQL filtro;
    filtro.maior("c.status", -1);
    if (!f.empresaId.isEmpty()) filtro.igualOuVazio("c.empresaid", f.empresaId);
    if (!f.tipo.trimmed().isEmpty()) filtro.igual("c.tipo", f.tipo.trimmed());
    filtro.igual("c.status", f.status);
    const QString texto = f.texto.trimmed();
    filtro.contem({"c.nome", "c.descricao"}, texto);
    // With a text, the rows under its rarest trigram are the only ones that can match: the
    // condition above then reads just those.
    QVariantList valoresCandidatos;
    QString candidatos;
    if (comTrigramas(texto))
        candidatos = candidatosBuscaTexto(QStringLiteral("categorias"), {texto}, QStringLiteral("t"), &valoresCandidatos);
    // Each branch cast on its own: a CASE of plain literals is a CHAR of the longest one.
    ConsultaSQL c = filtro.montar(QStringLiteral("SELECT CASE WHEN c.\"status\" = 1 THEN CAST('Ativo' AS VARCHAR(10)) "
                                                 "WHEN c.\"status\" = 0 THEN CAST('Inativo' AS VARCHAR(10)) "
                                                 "ELSE CAST(' ' AS VARCHAR(10)) END AS \"statusnome\", c.* FROM ")
                                      + (candidatos.isEmpty() ? QStringLiteral("\"categorias\" c")
                                                              : candidatos + " JOIN \"categorias\" c ON c.\"id\" = t.\"linhaid\""),
                                  // With a text typed few rows match: sorting them beats walking the whole
                                  // table in the order of an index on ("ordem", "nome"), so "+ 0" keeps
                                  // the server from choosing that walk. Without a text the walk is what
                                  // shows the first rows at once.
                                  texto.isEmpty() ? QStringLiteral(" ORDER BY c.\"ordem\", c.\"nome\"")
                                                  : QStringLiteral(" ORDER BY c.\"ordem\" + 0, c.\"nome\""));
    c.valores = valoresCandidatos + c.valores;
    return c;
}

ConsultaSQL custoConsultaCategorias(const FiltroCategorias& f, int limite)
{
    ConsultaSQL c;
    const QString texto = f.texto.trimmed();
    if (comTrigramas(texto)) c.texto = contagemCandidatosBuscaTexto(QStringLiteral("categorias"), {texto}, limite, &c.valores);
    return c;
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
    filtro.igual("l.categoriaid", categoriaId).igual("l.status", 1).igual("p.status", 1).igual("i.status", 1);
    return filtro.montar(QStringLiteral("SELECT l.*, i.\"nome\" AS \"itemnome\", p.\"nome\" AS \"preconome\", "
                                        "p.\"venda\" AS \"venda\" FROM \"complementos\" l "
                                        "JOIN \"itensprecos\" p ON p.\"id\" = l.\"precoid\" "
                                        "JOIN \"itens\" i ON i.\"id\" = p.\"itemid\""),
                         QStringLiteral(" ORDER BY i.\"nome\", p.\"nome\""));
}

AbasCategoria abasCategoria(const QString& tipo)
{
    AbasCategoria a;
    if (tipo == QLatin1String("produtos")) {
        a.complementos = a.meioAMeio = a.online = true;
    } else if (tipo == QLatin1String("gruposdecomplementos")) {
        a.complementos = a.online = true;
    }
    return a;
}
