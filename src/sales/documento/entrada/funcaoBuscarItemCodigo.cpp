#include "sales/documento/entrada/funcaoBuscarItemCodigo.h"

#include "core/data/conexao/uBanco.h"
#include "core/erros.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "sales/documento/entrada/funcaoBalancaEtiqueta.h"


namespace {
// One branch per kind of match, each walking one index: the table that holds the barcode is
// read first (an outer join keeps the server to that order) and the other by its key. Status
// and company are written as expressions so that no index serves them: an index of few values
// (or one made on an empty table, whose figures say every value is rare) would lead the server
// to read the whole register instead of the one barcode.
const char* const kRamo =
    "SELECT i.\"id\" AS \"itemid\", i.\"nome\" AS \"nome\", i.\"unidade\" AS \"unidade\", p.\"id\" AS \"precoid\", "
    "p.\"venda\" AS \"venda\", i.\"barras\" AS \"barras\", %1 AS \"ramo\" FROM %2 "
    "WHERE %3 AND i.\"status\" + 0 = 1 AND p.\"status\" + 0 = 1 "
    "AND COALESCE(i.\"empresaid\", '') IN (?, '')";
const char* const kItemPrimeiro = "\"itens\" i LEFT JOIN \"itensprecos\" p ON p.\"itemid\" = i.\"id\"";
const char* const kPrecoPrimeiro = "\"itensprecos\" p LEFT JOIN \"itens\" i ON i.\"id\" = p.\"itemid\"";
}

QString sqlItemPorCodigo(bool porPreco)
{
    const QString ramo = QString::fromLatin1(kRamo);
    const QString item = QString::fromLatin1(kItemPrimeiro);
    const QString preco = QString::fromLatin1(kPrecoPrimeiro);
    // Always one row (NULLs when nothing matched): the kept statement is a singleton read.
    QString sql = QStringLiteral("SELECT x.* FROM RDB$DATABASE LEFT JOIN (SELECT FIRST 1 * FROM (") + ramo.arg(QStringLiteral("0"), item, QStringLiteral("i.\"barras\" = ?")) + QStringLiteral(" UNION ALL ") +
                  ramo.arg(QStringLiteral("1"), preco, QStringLiteral("p.\"barras\" = ?"));
    if (porPreco)
        sql += QStringLiteral(" UNION ALL ") + ramo.arg(QStringLiteral("2"), preco, QStringLiteral("p.\"id\" = ?"));
    return sql + QStringLiteral(") ORDER BY 6, 7) x ON 1 = 1");
}

QVariantList valoresItemPorCodigo(const QString& codigo, const QString& precoId)
{
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    // No code is no barcode: NULL equals nothing, so a price stored with an empty barcode is
    // never what an empty scan finds.
    const QVariant lido = codigo.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(codigo);
    QVariantList v{lido, empresa, lido, empresa};
    if (!precoId.isEmpty()) v << precoId << empresa;
    return v;
}

ItemPorCodigo itemPorCodigo(const QString& codigo, const QString& precoId, bool* ok, QString* erro)
{
    // At the counter after every scan: a statement kept prepared, read in a read-only
    // transaction that costs the server no write.
    QVariantList linha;
    const bool certo = formBanco().linhaPreparada(sqlItemPorCodigo(!precoId.isEmpty()),
                                                  valoresItemPorCodigo(codigo, precoId), &linha, erro);
    if (ok) *ok = certo;
    ItemPorCodigo r;
    if (!certo || linha.size() < 7) return r;
    r.itemId = linha[0].toString();
    r.nome = linha[1].toString();
    r.unidade = linha[2].toString();
    r.precoDaLinha = linha[3].toString();
    if (linha[6].toInt() != 0) r.precoId = r.precoDaLinha;
    r.venda = linha[4].toDouble();
    return r;
}

QuantidadeECodigo separarQuantidadeCodigo(const QString& texto)
{
    QuantidadeECodigo r;
    r.codigo = texto;
    const QStringList partes = texto.split(QLatin1Char('*'));
    if (partes.size() == 2) {
        if (!partes[0].isEmpty()) r.quantidade = partes[0];
        r.codigo = partes[1];
    }
    return r;
}

QString balancaEtiquetaBuscarPreco(const QString& codigoProduto)
{
    const ItemPorCodigo item = itemPorCodigo(codigoProduto);
    if (!item.encontrado()) return {};
    EtiquetaBalanca& e = etiquetaBalanca();
    if (e.etiquetaTipo == kEtiquetaPreco) {
        if (item.venda > 0)
            e.etiquetaQuantidade = e.etiquetaPreco / item.venda;
        else
            mensagens().avisar(QStringLiteral("O produto da etiqueta (") + codigoProduto +
                               QStringLiteral(") está sem preço de venda; informe a quantidade."));
    }
    return item.precoDaLinha;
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
    // "3*" or a lone "*": a quantity and nothing scanned, which finds nothing.
    if (e.codigo.trimmed().isEmpty()) return e;
    const EtiquetaBalanca& etiqueta = etiquetaBalanca();
    e.etiqueta = etiqueta.etiquetaLida;
    if (e.etiqueta) precoEtiqueta = balancaEtiquetaBuscarPreco(etiqueta.etiquetaCodigo);
    bool ok = true;
    e.item = itemPorCodigo(e.codigo, precoEtiqueta, &ok, &e.erro);
    if (!ok) return e;
    // A weighed item typed without a label waits for its weight.
    e.confirmarSozinho = e.item.encontrado() && incluirAutomaticamente &&
                         (e.item.unidade.trimmed().toUpper() != QLatin1String("KG") || e.etiqueta);
    return e;
}
