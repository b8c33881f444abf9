#include "sales/comandas/funcaoPedidoComanda.h"

#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/funcaoCarimbo.h"
#include "sales/documento/funcaoDocumentoVenda.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/funcaoMoeda.h"

#include <QCryptographicHash>
#include <QLocale>

#include <functional>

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
    const auto ler = [&](const QStringList& quais, const std::function<void(const QString&, const LinhaGravadaPedido&)>& achou) {
        for (qsizetype inicio = 0; inicio < quais.size(); inicio += kValoresPorLista) {
            const QStringList parte = quais.mid(inicio, kValoresPorLista);
            ConsultaPreparada q(db);
            // The lines by their primary key and each one's sale by its own: a join would let
            // the server walk a tab's thousands of lines from its sale instead.
            if (!q.executar("SELECT l.\"id\", l.\"comercioid\", (SELECT c.\"comanda\" FROM \"comercios\" c WHERE c.\"id\" = l.\"comercioid\"), "
                            "l.\"quantidade\" FROM \"comerciositens\" l WHERE l.\"id\" IN (" + marcasIds(parte.size()) + ")",
                            QVariantList(parte.cbegin(), parte.cend()), erro))
                return false;
            while (q.next())
                achou(q.value(0).toString(), {q.value(1).toString(), q.value(2).toInt(), q.value(3).toDouble(), 0});
            q.finish();
        }
        return true;
    };
    QHash<QString, LinhaGravadaPedido> achadas;
    if (!ler(ids, [&](const QString& id, const LinhaGravadaPedido& l) { achadas.insert(id, l); })) return false;
    // Only a line sent before can have units added: their ids are read only then.
    QStringList acrescimos;
    QHash<QString, QString> deQual;
    for (auto i = achadas.cbegin(); i != achadas.cend(); ++i)
        for (int n = 1; n <= kAcrescimosPorLinhaPedido; ++n) {
            acrescimos << idAcrescimoPedido(i.key(), n);
            deQual.insert(acrescimos.last(), i.key());
        }
    if (!ler(acrescimos, [&](const QString& id, const LinhaGravadaPedido& l) {
            LinhaGravadaPedido& dona = achadas[deQual.value(id)];
            dona.quantidade += l.quantidade;
            ++dona.acrescimos;
        }))
        return false;
    for (auto i = achadas.cbegin(); i != achadas.cend(); ++i) gravadas->insert(i.key(), i.value());
    return true;
}

QString idAcrescimoPedido(const QString& linhaId, int n)
{
    return QString::fromLatin1(
        QCryptographicHash::hash((linhaId + QStringLiteral("|+") + QString::number(n)).toUtf8(), QCryptographicHash::Md5).toHex());
}

CarrinhoPedido destinoLinhaPedido(const QString& id, double quantidade, const LinhaGravadaPedido* gravada, qint64 comanda,
                                  const QString& venda, bool umaVez, DestinoLinhaPedido* destino)
{
    *destino = DestinoLinhaPedido{};
    if (!gravada) {
        *destino = {true, id, quantidade};
        return CarrinhoPedido::Aceito;
    }
    if (comanda > 0 ? gravada->comanda != comanda : (!venda.isEmpty() && gravada->venda != venda))
        return CarrinhoPedido::OutraComanda;
    if (umaVez) return CarrinhoPedido::Aceito;
    const double falta = arredondarQuantidade(quantidade - gravada->quantidade);
    if (quantidadeZero(falta)) return CarrinhoPedido::Aceito;
    if (falta < 0) return CarrinhoPedido::Diminuido;
    if (gravada->acrescimos >= kAcrescimosPorLinhaPedido) return CarrinhoPedido::AcrescimosDemais;
    *destino = {true, idAcrescimoPedido(id, gravada->acrescimos + 1), falta};
    return CarrinhoPedido::Aceito;
}

QString recusaCarrinhoPedido(CarrinhoPedido c, const QString& nome, const LinhaGravadaPedido& gravada, qint64 comanda)
{
    switch (c) {
    case CarrinhoPedido::Aceito:
        return {};
    case CarrinhoPedido::OutraComanda:
        return gravada.comanda > 0 && comanda > 0
                   ? QStringLiteral("Este pedido já foi enviado para a comanda %1 e não foi gravado na comanda %2. Abra a comanda %2 "
                                    "e monte um novo pedido.")
                         .arg(gravada.comanda)
                         .arg(comanda)
                   : QStringLiteral("Este pedido já foi enviado para outra venda e não foi gravado. Monte um novo pedido.");
    case CarrinhoPedido::Diminuido:
        return nome + QStringLiteral(": já foram enviadas %1 unidades e o carrinho tem menos. Nada foi gravado; para tirar unidades, "
                                     "remova o item na comanda.")
                          .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(gravada.quantidade, 'g', 10));
    case CarrinhoPedido::AcrescimosDemais:
        return nome + QStringLiteral(": a quantidade deste item já foi aumentada muitas vezes neste carrinho. Nada foi gravado; "
                                     "monte um novo pedido com as unidades que faltam.");
    }
    return {};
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

bool ajustarCabecalhoPedido(const QSqlDatabase& db, const VendaPedido& v, const CabecalhoPedido& c, QString* erro)
{
    QVariantMap mudou;
    if (c.identificacao && *c.identificacao != v.identificacao) mudou.insert(QStringLiteral("identificacao"), *c.identificacao);
    if (c.pessoaId && *c.pessoaId != v.pessoaId) mudou.insert(QStringLiteral("pessoaid"), *c.pessoaId);
    if (c.entregaTipo) mudou.insert(QStringLiteral("entregatipo"), *c.entregaTipo);
    return mudou.isEmpty() || atualizarLinha(db, QStringLiteral("comercios"), v.id, mudou, erro);
}

QString abrirVendaPedido(const QSqlDatabase& db, const CabecalhoPedido& c, QString* erro)
{
    AberturaDocumento a;
    a.id = c.idNova;
    a.origem = kOrigemDocumentoMovel;
    a.comanda = int(c.comanda);
    a.identificacao = c.identificacao.value_or(QString());
    a.pessoaId = c.pessoaId.value_or(QString());
    a.entregaTipo = int(c.entregaTipo.value_or(0));
    a.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    a.imovelId = c.imovelId;
    a.funcionarioId = c.funcionarioId;
    return abrirDocumento(db, a, erro);
}

bool vendaDaComandaPedido(const QSqlDatabase& db, const CabecalhoPedido& c, VendaPedido* v, QString* erro)
{
    if (!lerVendaAbertaDaComanda(db, lerSessao(&TSessaoGlobal::empresaId), c.comanda, c.tipo, v, erro)) return false;
    if (v->existe) return ajustarCabecalhoPedido(db, *v, c, erro);
    *v = VendaPedido{};
    v->id = abrirVendaPedido(db, c, erro);
    v->comanda = c.comanda;
    v->identificacao = c.identificacao.value_or(QString());
    v->pessoaId = c.pessoaId.value_or(QString());
    v->base = baseTotaisVendaNova(int(c.comanda));
    return !v->id.isEmpty();
}

bool conferirComplementosPedido(const QSqlDatabase& db, const QString& precoId, const QStringList& escolhidos,
                                QHash<QString, QList<GrupoComplemento>>* lidos, ConferenciaComplementosPedido* c, QString* erro)
{
    *c = ConferenciaComplementosPedido{};
    auto lido = lidos->find(precoId);
    if (lido == lidos->end()) {
        QList<GrupoComplemento> grupos;
        if (!carregarGruposComplementos(db, precoId, &grupos, erro)) return false;
        lido = lidos->insert(precoId, grupos);
    }
    c->grupos = *lido;
    if (c->grupos.isEmpty() && escolhidos.isEmpty()) return true;
    if (!contarEscolhasComplementos(c->grupos, escolhidos, &c->escolhas, &c->desconhecido)) {
        c->resultado = ComplementosPedido::NaoOferecido;
        return true;
    }
    // The product's category titles its own group in the message: read only to say it.
    if (!recusaEscolhasComplementos(c->grupos, c->escolhas, {}).isEmpty()) {
        c->resultado = ComplementosPedido::ForaDosLimites;
        c->recusa = recusaEscolhasComplementos(c->grupos, c->escolhas, categoriaDoPreco(db, precoId));
    }
    return true;
}
