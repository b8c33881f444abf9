#include "registers/estoque/funcaoEstoquePosicao.h"

#include "core/erros.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/records/modeloConsulta.h"
#include "core/data/conexao/uBanco.h"
#include "registers/direitosCadastros.h"
#include "registers/estoque/funcaoEstoqueManutencao.h"
#include "registers/estoque/funcaoMovimentarEstoque.h"

#include <QSqlError>

namespace {
// Where each price's balance at the property starts: its last count there, read once through
// the aggregate; a price moved there but never counted starts from zero at the item record's
// start (inicioSemContagem), as its balance in the item record does, so a purchase shows in
// the list before anyone counts it. A price never moved at the property is not listed. The
// second part looks at each active price through the index on (precoid, operacao, datahora),
// its counts first (the common case), never at the property's whole history.
const char* const kSqlUltimasContagens =
    "SELECT e.\"precoid\", MAX(e.\"datahora\") AS t0 FROM \"estoques\" e "
    "WHERE e.\"imovelid\" = ? AND e.\"operacao\" = 0 AND e.\"status\" = 1 AND e.\"precoid\" <> '' "
    "GROUP BY e.\"precoid\" "
    "UNION ALL "
    "SELECT n.\"id\", CAST(? AS TIMESTAMP) FROM \"itensprecos\" n WHERE n.\"status\" = 1"
    " AND NOT EXISTS (SELECT 1 FROM \"estoques\" z WHERE z.\"precoid\" = n.\"id\" AND z.\"operacao\" = 0"
    "   AND z.\"status\" + 0 = 1 AND z.\"imovelid\" || '' = ? PLAN (Z INDEX (IDX_ESTOQUES_PRECO_OPER_DATA)))"
    " AND EXISTS (SELECT 1 FROM \"estoques\" m WHERE m.\"precoid\" = n.\"id\" AND m.\"status\" + 0 = 1"
    "   AND m.\"imovelid\" || '' = ? PLAN (M INDEX (IDX_ESTOQUES_PRECO_OPER_DATA)))";

// Each balance: the chosen count and the two sums since it, each through the index on
// (precoid, operacao, datahora). The outer GROUP BY makes the server compute the balance once
// per price instead of once for every column that uses it. The plans of the sums are fixed for
// the reason told in funcaoMovimentarEstoque; "status" + 0 and "imovelid" || '' keep the
// server off the bitmaps of those indexes in the count lookup.
const char* const kSqlSaldos =
    "SELECT b.\"precoid\", SUM(b.saldo) AS \"totalestoque\" FROM ("
    " SELECT k.\"precoid\","
    " COALESCE((SELECT x.\"quantidade\" FROM \"estoques\" x WHERE x.\"id\" = ("
    "   SELECT MAX(y.\"id\") FROM \"estoques\" y WHERE y.\"precoid\" = k.\"precoid\" AND y.\"operacao\" = 0"
    "   AND y.\"datahora\" = k.t0 AND y.\"status\" + 0 = 1 AND y.\"imovelid\" || '' = ?"
    "   PLAN (Y INDEX (IDX_ESTOQUES_PRECO_OPER_DATA)))), 0)"
    " + COALESCE((SELECT SUM(e.\"quantidade\") FROM \"estoques\" e WHERE e.\"precoid\" = k.\"precoid\""
    "   AND e.\"operacao\" = 1 AND e.\"datahora\" >= k.t0 AND e.\"status\" + 0 = 1 AND e.\"imovelid\" || '' = ?"
    "   PLAN (E INDEX (IDX_ESTOQUES_PRECO_OPER_DATA))), 0)"
    " - COALESCE((SELECT SUM(e.\"quantidade\") FROM \"estoques\" e WHERE e.\"precoid\" = k.\"precoid\""
    "   AND e.\"operacao\" = -1 AND e.\"datahora\" >= k.t0 AND e.\"status\" + 0 = 1 AND e.\"imovelid\" || '' = ?"
    "   PLAN (E INDEX (IDX_ESTOQUES_PRECO_OPER_DATA))), 0)"
    " AS saldo FROM (%1) k) b GROUP BY b.\"precoid\"";

bool contemTexto(const QString& coluna, const QString& texto)
{
    const QString t = texto.trimmed();
    return t.isEmpty() || coluna.contains(t, Qt::CaseInsensitive);
}
}

ConsultaSQL consultaPosicaoEstoque(const QString& imovelid, TipoItemEstoque tipo, const QString& empresaId)
{
    FiltroSQL filtro;
    filtro.igual("p.status", 1).igual("i.status", 1).igual("c.status", 1);
    switch (tipo) {
    case TipoItemEstoque::Produtos: filtro.igual("i.tipo", 0); break;
    case TipoItemEstoque::Complementos: filtro.igual("i.tipo", 1); break;
    case TipoItemEstoque::Insumos: filtro.igual("i.tipo", 3); break;
    case TipoItemEstoque::Todos: break;
    }
    if (!empresaId.isEmpty()) filtro.igualOuVazio("i.empresaid", empresaId);
    const QString saldos = QString::fromLatin1(kSqlSaldos).arg(QString::fromLatin1(kSqlUltimasContagens));
    ConsultaSQL c = filtro.montar(
        QStringLiteral("SELECT s.\"precoid\", i.\"id\" AS \"itemid\", i.\"nome\" AS \"itemnome\", i.\"controlarestoque\", "
                       "p.\"nome\" AS \"preconome\", p.\"barras\" AS \"precobarras\", i.\"barras\" AS \"itembarras\", "
                       "p.\"venda\", p.\"compra\", i.\"minestoque\", c.\"nome\" AS \"categorianome\", "
                       "CASE WHEN i.\"controlarestoque\" = 1 THEN CAST('CONTROLADO' AS VARCHAR(12)) "
                       "ELSE CAST('SEM CONTROLE' AS VARCHAR(12)) END AS \"situacao\", "
                       "s.\"totalestoque\", p.\"venda\" * s.\"totalestoque\" AS \"totalvenda\", "
                       "p.\"compra\" * s.\"totalestoque\" AS \"totalcompra\" "
                       "FROM (") + saldos +
            QStringLiteral(") s JOIN \"itensprecos\" p ON p.\"id\" = s.\"precoid\" "
                           "JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" "
                           "JOIN \"categorias\" c ON c.\"id\" = i.\"categoriaid\""),
        QStringLiteral(" ORDER BY i.\"nome\", p.\"nome\""));
    // The property's values come first: their marks stand before the WHERE clause's.
    c.valores = QVariantList{imovelid, imovelid, imovelid, imovelid, inicioSemContagem(), imovelid, imovelid} + c.valores;
    return c;
}

SituacaoEstoque situacaoEstoque(const QVariant& controlarestoque, double totalestoque, double minestoque)
{
    if (controlarestoque.isNull() || controlarestoque.toInt() != 1) return SituacaoEstoque::SemControle;
    const double total = arredondarQuantidade(totalestoque);
    if (total <= 0) return SituacaoEstoque::Zerado;
    if (total < arredondarQuantidade(minestoque)) return SituacaoEstoque::Baixo;
    return SituacaoEstoque::Normal;
}

QString textoSituacaoEstoque(SituacaoEstoque s)
{
    switch (s) {
    case SituacaoEstoque::Normal: return QStringLiteral("NORMAL");
    case SituacaoEstoque::Baixo: return QStringLiteral("BAIXO");
    case SituacaoEstoque::Zerado: return QStringLiteral("ZERADO");
    case SituacaoEstoque::SemControle: break;
    }
    return QStringLiteral("SEM CONTROLE");
}

LinhaPosicaoEstoque linhaPosicaoEstoque(const ModeloConsulta& m, int i)
{
    LinhaPosicaoEstoque l;
    l.controlarestoque = m.valor(i, "controlarestoque");
    l.totalestoque = m.valor(i, "totalestoque").toDouble();
    l.minestoque = m.valor(i, "minestoque").toDouble();
    l.itembarras = m.valor(i, "itembarras").toString();
    l.precobarras = m.valor(i, "precobarras").toString();
    l.itemnome = m.valor(i, "itemnome").toString();
    l.categorianome = m.valor(i, "categorianome").toString();
    l.preconome = m.valor(i, "preconome").toString();
    return l;
}

bool passaFiltroPosicao(const LinhaPosicaoEstoque& l, const FiltroPosicaoEstoque& f)
{
    const bool controlado = !l.controlarestoque.isNull() && l.controlarestoque.toInt() == 1;
    const double total = arredondarQuantidade(l.totalestoque);
    const double minimo = arredondarQuantidade(l.minestoque);
    switch (f.situacao) {
    case FiltroSituacaoEstoque::Todos: break;
    // A balance equal to the minimum is still "low" for the filter, while the row shows NORMAL.
    case FiltroSituacaoEstoque::Baixo:
        if (!(controlado && total <= minimo && total > 0)) return false;
        break;
    case FiltroSituacaoEstoque::Zerado:
        if (!(controlado && total <= 0)) return false;
        break;
    case FiltroSituacaoEstoque::Normal:
        if (!(controlado && total > 0 && total > minimo)) return false;
        break;
    }
    const QString barras = f.barras.trimmed();
    if (!barras.isEmpty() && l.itembarras.compare(barras, Qt::CaseInsensitive) != 0 &&
        l.precobarras.compare(barras, Qt::CaseInsensitive) != 0)
        return false;
    if (!contemTexto(l.itemnome, f.nomeItem) || !contemTexto(l.categorianome, f.categoria) ||
        !contemTexto(l.preconome, f.nomePreco))
        return false;
    if (f.quantidadeMinima && total < arredondarQuantidade(*f.quantidadeMinima)) return false;
    if (f.quantidadeMaxima && total > arredondarQuantidade(*f.quantidadeMaxima)) return false;
    return true;
}

bool lerLimiteQuantidade(const QString& texto, const QString& campo, std::optional<double>* limite, QString* erro)
{
    limite->reset();
    if (texto.trimmed().isEmpty()) return true;
    *limite = quantidadeDigitada(texto);
    if (*limite) return true;
    if (erro) *erro = QStringLiteral("O valor informado em \"%1\" não é um número válido: %2").arg(campo, texto.trimmed());
    return false;
}

bool otimizarSaldos(const QList<QPair<QString, double>>& saldos, const QString& imovelid, QString* erro, bool* recusada)
{
    if (recusada) *recusada = false;
    if (const QString recusa = DireitosCadastros().recusaContagem(); !recusa.isEmpty()) {
        if (recusada) *recusada = true;
        if (erro) *erro = recusa;
        return false;
    }
    return Transacao{}.executar(
        formBanco().Banco(),
        [&](QSqlDatabase&, QString* e) {
            for (const auto& [preco, saldo] : saldos)
                if (!estoqueOtimizar(preco, saldo, e, imovelid)) return false;
            return true;
        },
        erro);
}
