#include "sales/comandas/funcaoPedidoComanda.h"

#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/session/uVariaveisGlobais.h"

namespace {
QString marcasIds(qsizetype n) { return QStringList(n, QStringLiteral("CAST(? AS VARCHAR(32))")).join(u','); }

const QString kColunasVenda = QStringLiteral("\"id\", \"status\", \"tipo\", \"comanda\", \"empresaid\", \"pessoaid\", \"identificacao\", ");

bool lerVenda(ConsultaPreparada& q, const QString& sql, const QVariantList& valores, VendaPedido* v, QString* erro)
{
    *v = VendaPedido{};
    if (!q.executar("SELECT " + kColunasVenda + colunasBaseTotaisComercio() + " FROM \"comercios\" " + sql, valores, erro))
        return false;
    v->existe = q.next();
    if (v->existe) {
        v->id = q.value(0).toString();
        v->status = q.value(1).toInt();
        v->tipo = q.value(2).toInt();
        v->comanda = q.value(3).toLongLong();
        v->empresaId = q.value(4).toString();
        v->pessoaId = q.value(5).toString();
        v->identificacao = q.value(6).toString();
        v->base = lerBaseTotaisComercio(q, 7);
    }
    q.finish();
    return true;
}
}

bool lerLinhasGravadasPedido(const QSqlDatabase& db, const QStringList& ids, QHash<QString, LinhaGravadaPedido>* gravadas,
                             QString* erro)
{
    for (qsizetype inicio = 0; inicio < ids.size(); inicio += kValoresPorLista) {
        const QStringList parte = ids.mid(inicio, kValoresPorLista);
        ConsultaPreparada q(db);
        // The lines by their primary key and each one's sale by its own: a join would let the
        // server walk a tab's thousands of lines from its sale instead.
        if (!q.executar("SELECT l.\"id\", l.\"comercioid\", (SELECT c.\"comanda\" FROM \"comercios\" c WHERE c.\"id\" = l.\"comercioid\") "
                        "FROM \"comerciositens\" l WHERE l.\"id\" IN (" + marcasIds(parte.size()) + ")",
                        QVariantList(parte.cbegin(), parte.cend()), erro))
            return false;
        while (q.next()) gravadas->insert(q.value(0).toString(), {q.value(1).toString(), q.value(2).toInt()});
        q.finish();
    }
    return true;
}

bool lerVendaPedido(const QSqlDatabase& db, const QString& id, VendaPedido* v, QString* erro)
{
    ConsultaPreparada q(db);
    return lerVenda(q, QStringLiteral("WHERE \"id\" = ?"), {id}, v, erro);
}

bool lerVendaAbertaDaComanda(const QSqlDatabase& db, const QString& empresaId, qint64 comanda, std::optional<int> tipo,
                             VendaPedido* v, QString* erro)
{
    ConsultaPreparada q(db);
    QVariantList valores{kStatusComercioAberto, empresaId, comanda};
    QString sql = QStringLiteral("WHERE \"status\" = ? AND \"empresaid\" = CAST(? AS VARCHAR(32)) AND \"comanda\" = ? ");
    if (tipo) {
        sql += QStringLiteral("AND \"tipo\" = ? ");
        valores << *tipo;
    }
    return lerVenda(q, sql + QStringLiteral("ORDER BY \"abertura\", \"id\" ROWS 1"), valores, v, erro);
}

bool lerPrecosPedido(const QSqlDatabase& db, const QStringList& ids, bool somenteAVenda, QHash<QString, PrecoPedido>* precos,
                     QString* erro)
{
    for (qsizetype inicio = 0; inicio < ids.size(); inicio += kValoresPorLista) {
        const QStringList parte = ids.mid(inicio, kValoresPorLista);
        QVariantList valores;
        QString filtro;
        if (somenteAVenda) {
            filtro = QStringLiteral("p.\"status\" = 1 AND i.\"status\" = 1 AND i.\"empresaid\" = CAST(? AS VARCHAR(32)) AND ");
            valores << lerSessao(&TSessaoGlobal::empresaId);
        }
        for (const QString& id : parte) valores << id;
        ConsultaPreparada q(db);
        if (!q.executar("SELECT p.\"id\", p.\"itemid\", i.\"nome\", p.\"compra\", p.\"venda\", i.\"comissao\", i.\"tipo\", "
                        "i.\"controlarestoque\" FROM \"itensprecos\" p JOIN \"itens\" i ON i.\"id\" = p.\"itemid\" WHERE " + filtro
                            + "p.\"id\" IN (" + marcasIds(parte.size()) + ")",
                        valores, erro))
            return false;
        while (q.next())
            precos->insert(q.value(0).toString(), {q.value(1).toString(), q.value(2).toString(), q.value(3).toDouble(),
                                                   q.value(4).toDouble(), q.value(5).toDouble(), q.value(6).toInt(),
                                                   q.value(7).toInt() == 1});
        q.finish();
    }
    return true;
}
