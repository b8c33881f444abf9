/*
 * Turns the text of a code box into a quantity, a code and the matching item with its price.
 * interpretarEntradaCodigo splits the text, lets the scale label code examine it and then searches
 * through itemPorCodigo. The SQL, its bindings and its reader form one unit: a change to the
 * columns or placeholders in one must be followed in the others.
 */
#include "sales/funcaoBuscarItemCodigo.h"

#include "core/data/uBanco.h"
#include "core/erros.h"
#include "core/session/uVariaveisGlobais.h"
#include "sales/funcaoBalancaEtiqueta.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
// One branch per kind of match; each one walks one index.
const char* const kRamo =
    "SELECT i.\"id\", i.\"nome\", i.\"unidade\", p.\"id\", p.\"venda\", i.\"barras\", %1 FROM \"itens\" i "
    "JOIN \"itensprecos\" p ON p.\"itemid\" = i.\"id\" "
    "WHERE %2 AND i.\"status\" = 1 AND p.\"status\" = 1 "
    "AND (i.\"empresaid\" = ? OR i.\"empresaid\" = '' OR i.\"empresaid\" IS NULL)";
}

// Joins two or three branches: 0 matches the item's barcode, 1 the price's barcode, 2 the price's
// id. Rows are ordered by column 6, the item's barcode, and then by column 7, the branch number,
// so for one item barcode the lowest branch comes first.
QString sqlItemPorCodigo(bool porPreco)
{
    const QString ramo = QString::fromLatin1(kRamo);
    QString sql = ramo.arg(QStringLiteral("0"), QStringLiteral("i.\"barras\" = ?")) + QStringLiteral(" UNION ALL ") +
                  ramo.arg(QStringLiteral("1"), QStringLiteral("p.\"barras\" = ?"));
    if (porPreco) sql += QStringLiteral(" UNION ALL ") + ramo.arg(QStringLiteral("2"), QStringLiteral("p.\"id\" = ?"));
    return sql + QStringLiteral(" ORDER BY 6, 7");
}

// Each branch takes its search value and then the company, giving four values, or six with a price
// id. The SQL must have been built with porPreco true exactly when precoId is not empty.
void vincularItemPorCodigo(QSqlQuery& q, const QString& codigo, const QString& precoId)
{
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    q.addBindValue(codigo);
    q.addBindValue(empresa);
    q.addBindValue(codigo);
    q.addBindValue(empresa);
    if (!precoId.isEmpty()) {
        q.addBindValue(precoId);
        q.addBindValue(empresa);
    }
}

ItemPorCodigo lerItemPorCodigo(const QSqlQuery& q)
{
    ItemPorCodigo r;
    r.itemId = q.value(0).toString();
    r.nome = q.value(1).toString();
    r.unidade = q.value(2).toString();
    r.precoDaLinha = q.value(3).toString();
    // A match on the item's own barcode names no particular price, so precoId stays unset;
    // precoDaLinha still tells which price the row came from.
    if (q.value(6).toInt() != 0) r.precoId = r.precoDaLinha;
    r.venda = q.value(4).toDouble();
    return r;
}

ItemPorCodigo itemPorCodigo(const QString& codigo, const QString& precoId, bool* ok, QString* erro)
{
    QSqlQuery q(formBanco().Banco());
    q.setForwardOnly(true);
    // Values are bound only if prepare succeeded. Not found and failed both return an empty item;
    // ok tells them apart.
    const bool certo = q.prepare(sqlItemPorCodigo(!precoId.isEmpty())) && [&] {
        vincularItemPorCodigo(q, codigo, precoId);
        return q.exec();
    }();
    if (ok) *ok = certo;
    if (!certo) {
        if (erro) *erro = q.lastError().text();
        return {};
    }
    return q.next() ? lerItemPorCodigo(q) : ItemPorCodigo{};
}

QuantidadeECodigo separarQuantidadeCodigo(const QString& texto)
{
    QuantidadeECodigo r;
    r.codigo = texto;
    const QStringList partes = texto.split(QLatin1Char('*'));
    // "3*789" gives quantity 3 and code 789, and "*789" keeps the default quantity. With two or
    // more asterisks the whole text stays the code.
    if (partes.size() == 2) {
        if (!partes[0].isEmpty()) r.quantidade = partes[0];
        r.codigo = partes[1];
    }
    return r;
}

EntradaCodigo interpretarEntradaCodigo(const QString& texto, bool incluirAutomaticamente)
{
    EntradaCodigo e;
    const QuantidadeECodigo qc = separarQuantidadeCodigo(texto);
    e.codigo = qc.codigo;
    e.quantidade = qc.quantidade;
    QString precoEtiqueta;
    try {
        balancaEtiquetaInterpretar(e.codigo);
    } catch (const ErroConversao& x) {
        e.erro = x.mensagem();
        return e;
    }
    const EtiquetaBalanca& etiqueta = etiquetaBalanca();
    e.etiqueta = etiqueta.etiquetaLida;
    // Without a label the price id stays empty, which leaves the third branch out of the search.
    if (e.etiqueta) precoEtiqueta = balancaEtiquetaBuscarPreco(etiqueta.etiquetaCodigo);
    bool ok = true;
    e.item = itemPorCodigo(e.codigo, precoEtiqueta, &ok, &e.erro);
    if (!ok) return e;
    // A weighed item typed without a label waits for its weight.
    e.confirmarSozinho = e.item.encontrado() && incluirAutomaticamente &&
                         (e.item.unidade.trimmed().toUpper() != QLatin1String("KG") || e.etiqueta);
    return e;
}
