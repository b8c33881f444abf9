#include "sales/comandas/funcaoPedidoComanda.h"
#include "core/data/conexao/bancoConcorrente.h"

#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/funcaoCarimbo.h"
#include "sales/documento/funcaoDocumentoVenda.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/codigos/funcaoUUID.h"
#include "sales/documento/funcaoComercioItens.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QRegularExpression>

#include <functional>
#include <map>
#include <memory>
#include <vector>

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

QString prefixoPedido(const QString& token)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{%1}$").arg(kTamanhoPrefixoPedido));
    if (hex.match(token).hasMatch()) return token;
    return QString::fromLatin1(
        QCryptographicHash::hash(("pedido|" + token).toUtf8(), QCryptographicHash::Md5).toHex().left(kTamanhoPrefixoPedido));
}

QString idLinhaDoPedido(const QString& prefixo, const QString& chave)
{
    return prefixo + QString::fromLatin1(QCryptographicHash::hash(chave.toUtf8(), QCryptographicHash::Md5).toHex().left(32 - prefixo.size()));
}

bool lerLinhasDoPedido(const QSqlDatabase& db, const QString& prefixo, QList<LinhaDoPedido>* linhas, QString* erro, bool removidas)
{
    linhas->clear();
    if (prefixo.size() != kTamanhoPrefixoPedido) return true;
    ConsultaPreparada q(db);
    // The ids of one order are a range of the primary key: hexadecimal digits sort below 'g'.
    QVariantList valores{prefixo, prefixo + u'g'};
    QString sql = QStringLiteral("SELECT l.\"id\", l.\"descricao\", l.\"comercioid\", (SELECT c.\"comanda\" FROM \"comercios\" c WHERE "
                                 "c.\"id\" = l.\"comercioid\") FROM \"comerciositens\" l WHERE l.\"id\" >= ? AND l.\"id\" < ?");
    if (!removidas) {
        sql += QStringLiteral(" AND (l.\"status\" IS NULL OR l.\"status\" <> ?)");
        valores << kStatusLinhaRemovida;
    }
    if (!q.executar(sql + QStringLiteral(" ORDER BY l.\"id\""), valores, erro)) return false;
    while (q.next()) linhas->append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt()});
    q.finish();
    return true;
}

const LinhaDoPedido* conferirCarrinhoPedido(const QList<LinhaDoPedido>& escritas, const QStringList& ids)
{
    for (const LinhaDoPedido& l : escritas)
        if (!ids.contains(l.id)) return &l;
    return nullptr;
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

QString nomeVendaPedido(const CabecalhoPedido& c)
{
    const QString dado = c.identificacao.value_or(QString()).trimmed();
    return dado.isEmpty() && c.comanda > 0 ? QStringLiteral("COMANDA %1").arg(c.comanda) : dado;
}

QString abrirVendaPedido(const QSqlDatabase& db, const CabecalhoPedido& c, QString* erro)
{
    // A tab holds one open sale: the opening takes the tab's row (abrirDocumento), so that a
    // second one at once (the other server, another station) waits, runs again and finds this
    // sale instead of opening another.
    AberturaDocumento a;
    a.id = c.idNova;
    a.origem = kOrigemDocumentoMovel;
    a.comanda = int(c.comanda);
    a.identificacao = nomeVendaPedido(c);
    a.pessoaId = c.pessoaId.value_or(QString());
    a.entregaTipo = int(c.entregaTipo.value_or(0));
    a.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    a.imovelId = c.imovelId;
    a.funcionarioId = c.funcionarioId;
    a.aguardaAceite = c.aguardaAceite;
    return abrirDocumento(db, a, erro);
}

bool vendaDaComandaPedido(const QSqlDatabase& db, const CabecalhoPedido& c, VendaPedido* v, QString* erro)
{
    if (!lerVendaAbertaDaComanda(db, lerSessao(&TSessaoGlobal::empresaId), c.comanda, c.tipo, v, erro)) return false;
    if (v->existe) return ajustarCabecalhoPedido(db, *v, c, erro);
    *v = VendaPedido{};
    v->id = abrirVendaPedido(db, c, erro);
    v->comanda = c.comanda;
    v->identificacao = nomeVendaPedido(c);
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

bool gravarPedidosComanda(QSqlDatabase& db, const QList<PedidoDaComanda*>& pedidos, const OpcoesPedidoComanda& o, QString* erro)
{
    const auto recusar = [&](PedidoDaComanda& p, RecusaPedidoComanda r, qsizetype linha, const QString& texto) {
        p.recusa = r;
        p.linhaRecusada = linha;
        if (erro) *erro = texto;
        return false;
    };
    QStringList ids;
    // What each order (by its prefix) wrote before this call, as this call's orders leave it.
    QHash<QString, QList<LinhaDoPedido>> escritas;
    for (PedidoDaComanda* p : pedidos) {
        p->faltando.clear();
        if (p->prefixo.isEmpty() || escritas.contains(p->prefixo)) continue;
        if (!lerLinhasDoPedido(db, p->prefixo, &escritas[p->prefixo], erro)) return false;
        for (const LinhaDoPedido& l : escritas[p->prefixo]) ids << l.id;
    }
    for (PedidoDaComanda* p : pedidos) {
        p->venda.clear();
        p->jaGravado = false;
        p->destinos.clear();
        p->recusa = RecusaPedidoComanda::Nenhuma;
        p->linhaRecusada = -1;
        p->carrinho = CarrinhoPedido::Aceito;
        p->precoDesconhecido.clear();
        for (const LinhaCarrinhoComanda& l : p->linhas)
            if (formaDeId(l.id) && !ids.contains(l.id)) ids << l.id;
    }
    ids.removeDuplicates();
    QHash<QString, LinhaGravadaPedido> gravadas;
    if (!lerLinhasGravadasPedido(db, ids, &gravadas, erro)) return false;

    // What the tab holds of each cart line, as the orders before it in this call leave it.
    const auto destinos = [&](PedidoDaComanda& p) {
        bool algum = false;
        for (qsizetype n = 0; n < p.linhas.size(); ++n) {
            const LinhaCarrinhoComanda& l = p.linhas[n];
            const auto g = formaDeId(l.id) ? gravadas.constFind(l.id) : gravadas.cend();
            const LinhaGravadaPedido* antes = g == gravadas.cend() ? nullptr : &*g;
            DestinoLinhaPedido d;
            p.carrinho = destinoLinhaPedido(l.id, l.quantidade, antes, p.comandaCarrinho, p.vendaCarrinho, l.umaVez, &d);
            if (p.carrinho != CarrinhoPedido::Aceito) {
                p.gravada = *antes;
                return recusar(p, RecusaPedidoComanda::Carrinho, n, QStringLiteral("carrinho recusado"));
            }
            if (antes && p.venda.isEmpty()) p.venda = antes->venda;
            algum = algum || d.escrever;
            p.destinos << d;
        }
        if (!p.prefixo.isEmpty()) {
            QStringList dela;
            for (const LinhaCarrinhoComanda& l : p.linhas) dela << l.id;
            if (const LinhaDoPedido* falta = conferirCarrinhoPedido(escritas.value(p.prefixo), dela)) {
                p.carrinho = CarrinhoPedido::Diminuido;
                p.gravada = gravadas.value(falta->id, {falta->venda, falta->comanda, 0, 0});
                p.faltando = falta->descricao;
                p.destinos.clear();
                return recusar(p, RecusaPedidoComanda::Carrinho, -1, QStringLiteral("carrinho recusado"));
            }
        }
        p.jaGravado = !algum;
        return true;
    };
    const auto considerada = [&](const PedidoDaComanda& p, qsizetype n) { return o.carrinhoInteiro || p.destinos[n].escrever; };

    // The prices and ingredients of every order at once, each read once: those of every line an
    // order may write (an order's writes only add to what a later one finds written).
    QStringList aPrecificar, comIngredientes, produtos;
    const auto juntar = [](QStringList& lista, const QString& id) {
        if (!lista.contains(id)) lista << id;
    };
    for (const PedidoDaComanda* p : pedidos)
        for (const LinhaCarrinhoComanda& l : p->linhas) {
            const auto g = formaDeId(l.id) ? gravadas.constFind(l.id) : gravadas.cend();
            if (!o.carrinhoInteiro && g != gravadas.cend() && (l.umaVez || l.quantidade <= g->quantidade)) continue;
            juntar(aPrecificar, l.precoId);
            juntar(comIngredientes, l.precoId);
            juntar(produtos, l.precoId);
            for (const QString& s : l.outrosPrecos) juntar(aPrecificar, s);
            for (const QString& c : l.complementos.value_or(QStringList())) juntar(comIngredientes, c);
        }
    QHash<QString, PrecoPedido> precos;
    IngredientesLidos ingredientes;
    if (!aPrecificar.isEmpty() && (!lerPrecosPedido(db, aPrecificar, o.somenteAVenda, &precos, erro) ||
                                   !lerIngredientesPrecos(db, comIngredientes, &ingredientes, erro)))
        return false;
    // The complement groups of every known product at once (a product's are the same for every
    // order of the call); an unknown price refuses its order before they matter.
    QHash<QString, QList<GrupoComplemento>> grupos;
    produtos.removeIf([&](const QString& id) { return !precos.contains(id) || precos.value(id).tipo == kTipoLinhaComplemento; });
    if (!produtos.isEmpty() && !carregarGruposComplementosPrecos(db, produtos, &grupos, erro)) return false;

    struct VendaDaChamada
    {
        VendaPedido venda;
        QList<LinhaDocumento> novas;
    };
    std::map<qint64, VendaDaChamada> porComanda; // the tabs' sales, by tab
    std::vector<std::unique_ptr<VendaDaChamada>> semComanda;
    QList<VendaDaChamada*> emOrdem; // in the order their first order came
    for (PedidoDaComanda* p : pedidos) {
        if (!destinos(*p)) return false;
        if (p->jaGravado) continue;

        // The tab's first order finds (or opens) the sale; each later one brings what it says.
        VendaDaChamada* v = nullptr;
        if (p->cabecalho.comanda > 0 && porComanda.contains(p->cabecalho.comanda)) {
            v = &porComanda[p->cabecalho.comanda];
            if (!ajustarCabecalhoPedido(db, v->venda, p->cabecalho, erro)) return false;
            if (p->cabecalho.identificacao) v->venda.identificacao = *p->cabecalho.identificacao;
            if (p->cabecalho.pessoaId) v->venda.pessoaId = *p->cabecalho.pessoaId;
        } else {
            VendaPedido lida;
            if (o.venda ? !o.venda(db, *p, &lida, erro) : !vendaDaComandaPedido(db, p->cabecalho, &lida, erro)) return false;
            if (p->cabecalho.comanda > 0) v = &porComanda[p->cabecalho.comanda];
            else v = semComanda.emplace_back(std::make_unique<VendaDaChamada>()).get();
            v->venda = lida;
            emOrdem << v;
        }
        p->venda = v->venda.id;

        for (qsizetype n = 0; n < p->linhas.size(); ++n) {
            if (!p->destinos[n].escrever) continue;
            const LinhaCarrinhoComanda& l = p->linhas[n];
            QStringList dela{l.precoId};
            dela += l.outrosPrecos;
            for (const QString& id : dela)
                if (!precos.contains(id)) {
                    p->precoDesconhecido = id;
                    return recusar(*p, RecusaPedidoComanda::PrecoDesconhecido, n, "preço desconhecido: " + id);
                }
        }

        // Each product line's complements within its groups' limits, whether or not any came.
        QHash<qsizetype, qsizetype> produtoDaLinha;
        QHash<QString, qsizetype> produtoDoGrupo;
        const auto complemento = [&](const LinhaCarrinhoComanda& l) { return precos.value(l.precoId).tipo == kTipoLinhaComplemento; };
        for (qsizetype n = 0; n < p->linhas.size(); ++n)
            if (const LinhaCarrinhoComanda& l = p->linhas[n];
                !l.complementos && !l.agrupamento.isEmpty() && !complemento(l) && !produtoDoGrupo.contains(l.agrupamento))
                produtoDoGrupo.insert(l.agrupamento, n);
        for (qsizetype n = 0; n < p->linhas.size(); ++n)
            if (const LinhaCarrinhoComanda& l = p->linhas[n]; !l.complementos && complemento(l) && produtoDoGrupo.contains(l.agrupamento))
                produtoDaLinha.insert(n, produtoDoGrupo.value(l.agrupamento));
        QHash<qsizetype, ConferenciaComplementosPedido> conferencias;
        for (qsizetype n = 0; n < p->linhas.size(); ++n) {
            const LinhaCarrinhoComanda& l = p->linhas[n];
            if (!considerada(*p, n)) continue;
            QStringList escolhidos;
            if (l.complementos) escolhidos = *l.complementos;
            else if (complemento(l) || (!l.agrupamento.isEmpty() && produtoDoGrupo.value(l.agrupamento) != n)) continue;
            else
                for (qsizetype k = 0; k < p->linhas.size(); ++k)
                    if (produtoDaLinha.value(k, -1) == n) escolhidos << p->linhas[k].precoId;
            ConferenciaComplementosPedido& c = conferencias[n];
            if (!conferirComplementosPedido(db, l.precoId, escolhidos, &grupos, &c, erro)) return false;
            if (c.resultado != ComplementosPedido::Aceitos) {
                p->conferencia = c;
                return recusar(*p, RecusaPedidoComanda::Complementos, n, c.recusa);
            }
        }

        if (!o.montar(db, *p, {precos, ingredientes, conferencias, produtoDaLinha}, &v->novas, erro)) {
            if (p->recusa == RecusaPedidoComanda::Nenhuma) p->recusa = RecusaPedidoComanda::Linhas;
            return false;
        }
        // What the tab holds of each cart line now, for the orders after this one.
        for (qsizetype n = 0; n < p->linhas.size(); ++n) {
            const DestinoLinhaPedido& d = p->destinos[n];
            if (!d.escrever || !formaDeId(p->linhas[n].id)) continue;
            LinhaGravadaPedido& l = gravadas[p->linhas[n].id];
            const bool acrescimo = d.id != p->linhas[n].id;
            if (!acrescimo && !p->prefixo.isEmpty() && d.id.startsWith(p->prefixo))
                escritas[p->prefixo].append({d.id, p->linhas[n].descricao, p->venda, int(p->comandaCarrinho)});
            l = {p->venda, int(p->comandaCarrinho), acrescimo ? l.quantidade + d.quantidade : d.quantidade,
                 acrescimo ? l.acrescimos + 1 : 0};
        }
    }
    for (VendaDaChamada* v : emOrdem) {
        // The ingredients, the stock of a reopened tab and the totals added to the base read
        // under the tab's lock, with the automatic fee: every channel's.
        OpcoesLinhasDocumento ol;
        ol.ingredientes = &ingredientes;
        ol.base = v->venda.base;
        ol.taxaAtual = true;
        if (!adicionarLinhasDocumento(db, v->venda.id, v->novas, ol, erro)) return false;
    }
    return true;
}
