#include "servers/velmora/pedidoMovel.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/tabelaPermissoes.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/funcaoTamanhoColunas.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/codigos/funcaoUUID.h"
#include "servers/comum/acessoServidor.h"
#include "servers/comum/inicioServidor.h"
#include "servers/comum/logServidor.h"
#include "servers/velmora/funcaoMovelReceber.h"
#include "servers/velmora/loginMovel.h"
#include "sales/comandas/funcaoPedidoComanda.h"
#include "sales/documento/funcaoComercioDivisao.h"
#include "sales/documento/funcaoComercioItens.h"
#include "sales/documento/funcaoComercioPreco.h"
#include "sales/documento/funcaoComplementosEscolha.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "sales/documento/funcaoDocumentoVenda.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>


namespace {
struct LinhaPedido
{
    QString precoId, descricao, agrupamento;
    QString linhaId; // the cart line's own id, as the page made it when the line went into the cart
    double quantidade = 0;
};

using Preco = PrecoPedido;

// The id of each line of an order, from the cart's token, the waiter and what the line is (its
// price, description and group, the id the page gave the cart line, and how many lines equal
// in all that came before it), not its quantity: the same cart sent again finds each of its
// lines already written, a line whose quantity the waiter raised before sending again is the
// same line (its added units are written, by the cart rule), and a line added to the cart is a
// line of its own, written then. The page's id keeps a line's id whatever is removed around it;
// every id starts with the order's prefix, so that a resend lacking a line is known.
QString prefixoPedidoMovel(const QString& token, const QString& usuario) { return prefixoPedido(token + u'|' + usuario); }

QStringList idsLinhasPedido(const QString& token, const QString& usuario, const QList<LinhaPedido>& linhas)
{
    const QString prefixo = prefixoPedidoMovel(token, usuario);
    QStringList ids;
    QHash<QString, int> iguais;
    for (const LinhaPedido& l : linhas) {
        const QString linha = l.precoId + u'|' + l.descricao + u'|' + l.agrupamento + u'|' + l.linhaId;
        ids << idLinhaDoPedido(prefixo, token + u'|' + usuario + u'|' + linha + u'|' + QString::number(iguais[linha]++));
    }
    return ids;
}

// What the phone's page looks for to forget the cart it sent.
const QString kMarcaPedidoGravado = QStringLiteral("<div id=\"pedidogravado\" hidden></div>");

QString agora() { return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")); }

QString pagina(const QString& alerta, const UsuarioMovel& u, const QString& cliente, bool voltarAoInicio = false)
{
    return movelCabecalho() + (voltarAoInicio ? "<meta http-equiv=\"refresh\" content=\"2; url=/\">" : QString())
           + "<div class=\"container\">" + alerta + "<hr><a href=\"/\" class=\"btn btn-info btn-lg\">Continuar</a></div>"
           + movelRodape(u, cliente);
}

QString recusa(const QString& texto, const UsuarioMovel& u, const QString& cliente)
{
    return pagina(alertaMovel(QStringLiteral("danger"), html(texto)), u, cliente);
}

// "1.5" and "1,5" are the same quantity; anything else that is not a number is refused.
std::optional<double> lerQuantidade(const QString& texto) { return numeroDeFormulario(texto, 3); }

struct ValorFracao
{
    double quantidade = 0, vendaUnitario = 0, compraTotal = 0, vendaTotal = 0;
};

// The half-and-halfs of a cart: the lines of one cart group whose quantities are fractions of
// one unit (two or more under 1 making one whole), by line position.
QList<QList<qsizetype>> unidadesDivididas(const QList<LinhaPedido>& linhas)
{
    QHash<QString, QList<qsizetype>> grupos;
    for (qsizetype n = 0; n < linhas.size(); ++n)
        if (!linhas[n].agrupamento.isEmpty() && linhas[n].quantidade > 0 && linhas[n].quantidade < 1)
            grupos[linhas[n].agrupamento] << n;
    QList<QList<qsizetype>> r;
    for (const QList<qsizetype>& g : std::as_const(grupos)) {
        double soma = 0;
        for (const qsizetype n : g) soma += linhas[n].quantidade;
        if (g.size() >= 2 && qAbs(soma - 1) <= 0.01) r << g;
    }
    return r;
}

// The flavours of each half-and-half priced as the desktop's line dialog prices a divided unit,
// by line position. Lines of any other group keep their own price.
QHash<qsizetype, ValorFracao> fracoesDivididas(const QList<LinhaPedido>& linhas, const QHash<QString, Preco>& precos)
{
    QHash<qsizetype, ValorFracao> r;
    std::optional<bool> maiorValor;
    for (const QList<qsizetype>& g : unidadesDivididas(linhas)) {
        QList<double> compras, vendas;
        for (const qsizetype n : g) {
            compras << precos.value(linhas[n].precoId).compra;
            vendas << precos.value(linhas[n].precoId).venda;
        }
        if (!maiorValor) maiorValor = divisaoPeloMaiorValor();
        const FracoesUnidade f = dividirUnidade(compras, vendas, *maiorValor);
        for (qsizetype i = 0; i < g.size(); ++i)
            r.insert(g[i], {f.quantidades[i], f.vendasUnitarias[i], f.comprasTotais[i], f.vendasTotais[i]});
    }
    return r;
}

}

namespace {
TravasPorChave& travasComandasMovel()
{
    static TravasPorChave travas;
    return travas;
}
}

TravaComandaMovel::TravaComandaMovel(const QString& empresa, int comanda)
    : m_guarda(travasComandasMovel(), empresa + "|" + QString::number(comanda))
{
}

namespace {
// One order to a tab as it is written: what the request read, and what the writing answered.
struct GravacaoPedido
{
    QList<LinhaPedido> linhas;
    QString tokenPedido, usuarioId, identificacao;
    QString carimbo; // the login's stamp of its person's password
    int comanda = 0;

    QString venda, erro, recusaValor;
    QString recusaCarrinho; // the cart rule's refusal (another tab, fewer units than sent)
    int outraComanda = 0; // the tab an earlier send of this cart went to, when another
    bool semPermissao = false, precoDesconhecido = false, jaGravado = false, gravado = false;
    bool senhaMudou = false; // the person's password is no longer the one of the login
};


// The lines of one order to write, priced, for its tab's sale; false with recusaValor set when a
// total does not fit its column.
bool linhasDoPedido(QSqlDatabase& db, GravacaoPedido& g, const PedidoDaComanda& p, const ContextoPedidoComanda& c,
                    QList<LinhaDocumento>* novas, QString* e)
{
    const QHash<qsizetype, ValorFracao> fracoes = fracoesDivididas(g.linhas, c.precos);
    for (qsizetype n = 0; n < g.linhas.size(); ++n) {
        if (!p.destinos[n].escrever) continue;
        const LinhaPedido& l = g.linhas[n];
        const Preco& preco = c.precos[l.precoId];
        const auto fracao = fracoes.constFind(n);
        ValoresLinhaComercio v;
        v.id = p.destinos[n].id;
        v.comercioId = p.venda;
        v.precoId = l.precoId;
        v.descricao = l.descricao;
        v.quantidade = p.destinos[n].quantidade;
        v.compraUnitario = preco.compra;
        v.vendaUnitario = preco.venda;
        v.comissaoPercentual = preco.comissao;
        v.entrega = kEntregaSolicitado;
        v.funcionarioId = g.usuarioId;
        v.origem = QString::fromLatin1(kOrigemDocumentoMovel);
        v.outras = {{"tipo", preco.tipo}, {"agrupamento", l.agrupamento}, {"animalid", QString()}, {"equipamentoid", QString()}};
        // A complement belongs to the first product line of its group: the tickets print it
        // under that line, at that line's place when it has none of its own. Every line with the
        // same columns: one statement writes them all.
        const auto produto = c.produtoDaLinha.constFind(n);
        v.outras.insert("linhaorigemid", produto != c.produtoDaLinha.cend() ? QVariant(p.linhas[*produto].id)
                                                                              : QVariant(QMetaType(QMetaType::QString)));
        if (fracao != fracoes.cend()) {
            v.quantidade = fracao->quantidade;
            v.vendaUnitario = fracao->vendaUnitario;
            v.totalEtiqueta = fracao->vendaTotal;
        }
        LinhaDocumento linha{montarLinhaComercio(db, v)};
        if (fracao != fracoes.cend()) linha.campos.insert("compratotal", fracao->compraTotal);
        linha.controlaEstoque = preco.controlaEstoque;
        linha.funcionarioInsumos = g.usuarioId;
        // A total the column cannot keep is the waiter's to correct, not the support's.
        if (const QString problema = problemaValoresLinha(QStringLiteral("comerciositens"), linha.campos); !problema.isEmpty()) {
            g.recusaValor = l.descricao + ": " + problema;
            *e = g.recusaValor;
            return false;
        }
        novas->append(linha);
    }
    return true;
}

// Orders written in one transaction, each tab's in the order they came; run again from the
// start when the transaction is. What every order needs is read once for all of them: the carts
// already written, the prices and their ingredients; each tab's sale once for its orders, its
// lines in as few statements as the server takes and its totals stored once, after its last
// order. An order of a login without the right to send orders writes nothing and the others go
// on; any other order refused fails the whole transaction (the caller then writes each alone).
bool escreverPedidos(QSqlDatabase& db, const std::vector<GravacaoPedido*>& pedidos, QString* e)
{
    QStringList garcons;
    for (GravacaoPedido* g : pedidos) {
        g->precoDesconhecido = g->jaGravado = false;
        g->outraComanda = 0;
        g->recusaValor.clear();
        g->recusaCarrinho.clear();
        g->venda.clear();
        garcons << g->usuarioId;
    }
    // The right to send orders and the login's password, read with what they guard: an order of
    // a login without the right (or of a person no longer active), or whose password changed
    // since, is answered so and writes nothing; the others go on.
    QSet<QString> podem;
    QHash<QString, QString> carimbos;
    if (!pessoasComPermissaoECarimbo(db, textoPermissao(Permissao::EnviarPedidoMovel), garcons, &podem, &carimbos, e)) return false;
    std::vector<PedidoDaComanda> ordens;
    ordens.reserve(pedidos.size());
    QList<PedidoDaComanda*> escrever;
    QHash<const PedidoDaComanda*, GravacaoPedido*> deQual;
    for (GravacaoPedido* g : pedidos) {
        g->semPermissao = !podem.contains(g->usuarioId);
        // The administrator's login is of the account's password, asked before (no row of hers).
        g->senhaMudou = !g->semPermissao && !ehAdministrador(g->usuarioId)
                        && !carimboDoAcessoConfere(carimbos.value(g->usuarioId), g->carimbo);
        if (g->semPermissao || g->senhaMudou) continue;
        PedidoDaComanda& p = ordens.emplace_back();
        p.cabecalho.comanda = g->comanda;
        p.cabecalho.identificacao = g->identificacao;
        p.cabecalho.funcionarioId = g->usuarioId;
        p.comandaCarrinho = g->comanda;
        p.prefixo = prefixoPedidoMovel(g->tokenPedido, g->usuarioId);
        const QStringList ids = idsLinhasPedido(g->tokenPedido, g->usuarioId, g->linhas);
        QSet<qsizetype> divididas;
        for (const QList<qsizetype>& u : unidadesDivididas(g->linhas))
            for (const qsizetype n : u) divididas.insert(n);
        for (qsizetype n = 0; n < g->linhas.size(); ++n) {
            LinhaCarrinhoComanda l;
            l.id = ids[n];
            l.precoId = g->linhas[n].precoId;
            l.descricao = g->linhas[n].descricao;
            l.quantidade = g->linhas[n].quantidade;
            l.umaVez = divididas.contains(n);
            l.agrupamento = g->linhas[n].agrupamento;
            p.linhas << l;
        }
        escrever << &p;
        deQual.insert(&p, g);
    }
    OpcoesPedidoComanda o;
    // Every line of a cart is priced (one sent again may have units to add): its complements
    // are checked against the whole cart.
    o.carrinhoInteiro = true;
    o.venda = [](QSqlDatabase& t, PedidoDaComanda& p, VendaPedido* v, QString* erro) {
        v->identificacao = p.cabecalho.identificacao.value_or(QString());
        return movelAbrirVendaComanda(t, int(p.cabecalho.comanda), v->identificacao, p.cabecalho.funcionarioId, &v->id, &v->base,
                                      erro);
    };
    o.montar = [&](QSqlDatabase& t, PedidoDaComanda& p, const ContextoPedidoComanda& c, QList<LinhaDocumento>* novas, QString* erro) {
        return linhasDoPedido(t, *deQual.value(&p), p, c, novas, erro);
    };
    const bool ok = gravarPedidosComanda(db, escrever, o, e);
    for (PedidoDaComanda* p : escrever) {
        GravacaoPedido& g = *deQual.value(p);
        g.venda = p->venda;
        g.jaGravado = p->jaGravado;
        const LinhaPedido* linha = p->linhaRecusada >= 0 ? &g.linhas[p->linhaRecusada] : nullptr;
        switch (p->recusa) {
        case RecusaPedidoComanda::Carrinho:
            if (p->carrinho == CarrinhoPedido::OutraComanda) g.outraComanda = p->gravada.comanda;
            g.recusaCarrinho = recusaCarrinhoPedido(p->carrinho, linha ? linha->descricao : p->faltando, p->gravada, g.comanda);
            *e = g.recusaCarrinho;
            break;
        case RecusaPedidoComanda::PrecoDesconhecido:
            g.precoDesconhecido = true;
            break;
        case RecusaPedidoComanda::Complementos:
            g.recusaValor = linha->descricao + ": "
                            + (p->conferencia.resultado == ComplementosPedido::NaoOferecido
                                   ? QStringLiteral("um complemento escolhido não é oferecido com este item.")
                                   : p->conferencia.recusa);
            *e = g.recusaValor;
            break;
        case RecusaPedidoComanda::NaoChegou:
            g.recusaCarrinho = mensagemPedidoNaoChegou();
            *e = g.recusaCarrinho;
            break;
        case RecusaPedidoComanda::Nenhuma:
        case RecusaPedidoComanda::Linhas:
            break;
        }
    }
    return ok;
}

// An order waiting to be written. A few writers at a time (kEscritoresPedidosMovel) write the
// orders of every tab; each takes with its own the orders queued behind it, of its tab or of
// tabs no other writer holds, up to kPedidosPorTransacao, into one transaction: one start and
// one commit (the synchronous disk writes that dominate an order) for them all, and the pages
// their lines share written once. More writers would only share the same cores and disk with
// smaller transactions. A tab is held by one writer at a time and its orders go in the order
// they came. The others sleep until they are written or named a writer.
struct PedidoNaFila
{
    GravacaoPedido* gravacao = nullptr;
    QString empresa, comanda; // comanda: the key of its tab
    std::condition_variable acordar;
    bool feito = false, escreve = false;
};

struct FilaPedidos
{
    std::deque<PedidoNaFila*> pedidos;              // waiting, in the order they came
    std::map<QString, const PedidoNaFila*> tomadas; // the tabs held, by their writer
    std::map<QString, int> porComanda;              // orders waiting or being written, by tab
    int escritores = 0;
};

constexpr size_t kPedidosPorTransacao = 8;

std::mutex& travaFilas()
{
    static std::mutex m;
    return m;
}

FilaPedidos& filaPedidos()
{
    static FilaPedidos f;
    return f;
}

// While writer places are free: the first waiting order of a tab nobody holds (its tab's
// earliest) becomes a writer, and its tab its own.
void nomearEscritores(FilaPedidos& f)
{
    while (f.escritores < kEscritoresPedidosMovel) {
        const auto i = std::find_if(f.pedidos.cbegin(), f.pedidos.cend(),
                                    [&](const PedidoNaFila* p) { return !f.tomadas.contains(p->comanda); });
        if (i == f.pedidos.cend()) return;
        PedidoNaFila* p = *i;
        f.tomadas.emplace(p->comanda, p);
        ++f.escritores;
        p->escreve = true;
        p->acordar.notify_one();
    }
}

// The orders together; when that transaction fails (one order refused, a database error), each
// alone, so that one order's fault is its own. A row another station holds (the desktop saving
// the same sale) rolls the transaction back and writes it again from the start, as every write
// of a sale does. The data layer's own transaction keeps the statements prepared from one
// order to the next.
void gravarLote(const std::vector<GravacaoPedido*>& lote)
{
    QSqlDatabase db = formBanco().Banco();
    QString erro;
    const bool juntos = lote.size() > 1 && Transacao{.propria = true}.executar(
                                               db, [&](QSqlDatabase& t, QString* e) { return escreverPedidos(t, lote, e); }, &erro);
    for (GravacaoPedido* g : lote) {
        g->gravado = juntos || Transacao{.propria = true}.executar(
                                   db, [g](QSqlDatabase& t, QString* e) { return escreverPedidos(t, {g}, e); }, &g->erro);
        if (g->semPermissao || g->senhaMudou) g->gravado = false;
    }
}

// Writes the order into its tab's sale, with whatever orders a writer takes with it; returns
// once it is committed (or refused).
void gravarNaComanda(const QString& empresa, GravacaoPedido& g)
{
    FilaPedidos& f = filaPedidos();
    PedidoNaFila minha;
    minha.gravacao = &g;
    minha.empresa = empresa;
    minha.comanda = empresa + u'|' + QString::number(g.comanda);
    std::unique_lock l(travaFilas());
    f.pedidos.push_back(&minha);
    ++f.porComanda[minha.comanda];
    nomearEscritores(f);
    minha.acordar.wait(l, [&] { return minha.feito || minha.escreve; });
    if (minha.feito) return;
    // This order first, then those behind it of its tab or of tabs nobody holds, in the order
    // they came: each tab's taken are the first of its waiting ones.
    std::vector<PedidoNaFila*> lote{&minha};
    std::map<QString, int> comandas{{minha.comanda, g.comanda}};
    f.pedidos.erase(std::find(f.pedidos.begin(), f.pedidos.end(), &minha));
    for (auto i = f.pedidos.begin(); i != f.pedidos.end() && lote.size() < kPedidosPorTransacao;) {
        const auto dono = f.tomadas.find((*i)->comanda);
        if ((dono != f.tomadas.end() && dono->second != &minha) || (*i)->empresa != empresa) {
            ++i;
            continue;
        }
        if (dono == f.tomadas.end()) f.tomadas.emplace((*i)->comanda, &minha);
        comandas.emplace((*i)->comanda, (*i)->gravacao->comanda);
        lote.push_back(*i);
        i = f.pedidos.erase(i);
    }
    l.unlock();
    {
        std::vector<GravacaoPedido*> gravacoes;
        for (PedidoNaFila* p : lote) gravacoes.push_back(p->gravacao);
        // The payment of a tab's sale waits for the writing as it waits for any order; the tabs'
        // locks are taken in one order (by key) by every writer, and a payment holds one.
        std::vector<std::unique_ptr<TravaComandaMovel>> travas;
        for (const auto& [chave, numero] : comandas) travas.push_back(std::make_unique<TravaComandaMovel>(empresa, numero));
        // Whatever happens, the orders taken are answered and the tabs go on to the next.
        try {
            gravarLote(gravacoes);
        } catch (const std::exception& e) {
            for (GravacaoPedido* p : gravacoes) p->erro = QString::fromUtf8(e.what());
        } catch (...) {
            for (GravacaoPedido* p : gravacoes) p->erro = QStringLiteral("erro desconhecido");
        }
    }
    l.lock();
    for (PedidoNaFila* p : lote) {
        f.tomadas.erase(p->comanda);
        if (--f.porComanda[p->comanda] == 0) f.porComanda.erase(p->comanda);
        if (p != &minha) {
            p->feito = true;
            p->acordar.notify_one();
        }
    }
    --f.escritores;
    nomearEscritores(f);
}
}

int pedidosNaComandaMovel(const QString& empresa, int comanda)
{
    std::lock_guard l(travaFilas());
    const auto i = filaPedidos().porComanda.find(empresa + u'|' + QString::number(comanda));
    return i == filaPedidos().porComanda.end() ? 0 : i->second;
}

QString uMovelSalvarPedido(const httplib::Request& req, const UsuarioMovel& usuario, const QString& cliente, QString* encerrada)
{
    encerrada->clear();
    registrarLogUsuario(agora() + " - Recebendo pedido...");
    // The fields in the order sent, repeated ones included (the HTTP library's own list drops a
    // field equal to an earlier one, as two equal cart lines are). Each "produtoid[]" starts a
    // line; the four fields after it fill it.
    QList<std::pair<QString, QString>> campos;
    for (QByteArray par : QByteArray::fromStdString(req.body).split('&')) {
        par.replace('+', ' ');
        const qsizetype igual = par.indexOf('=');
        if (igual < 0) continue;
        campos.append({QUrl::fromPercentEncoding(par.left(igual)), QUrl::fromPercentEncoding(par.mid(igual + 1))});
    }
    QString comandaTexto, identificacao, tokenFormulario, tokenPedido;
    QList<LinhaPedido> linhas;
    QStringList quantidades;
    bool emLinha = false;
    for (const auto& [nome, valor] : campos) {
        if (nome == QLatin1String("comandanumero")) comandaTexto = valor;
        else if (nome == QLatin1String(kCampoTokenFormulario)) tokenFormulario = valor;
        else if (nome == QLatin1String(kCampoTokenPedido)) tokenPedido = valor;
        else if (nome == QLatin1String("identificacao")) identificacao = valor;
        else if (nome == QLatin1String("produtoid[]")) {
            linhas.append(LinhaPedido{});
            quantidades.append(QString());
            emLinha = true;
        } else if (emLinha && nome == QLatin1String("precoid[]")) linhas.last().precoId = valor.trimmed();
        else if (emLinha && nome == QLatin1String("descricao[]")) linhas.last().descricao = valor.left(254);
        else if (emLinha && nome == QLatin1String("quantidade[]")) quantidades.last() = valor;
        else if (emLinha && nome == QLatin1String("agrupamento[]")) linhas.last().agrupamento = valor.left(32);
        else if (emLinha && nome == QLatin1String("linhaid[]")) linhas.last().linhaId = valor.left(32);
    }
    // Only a cart page of this session may post an order in the waiter's name.
    if (!tokenFormularioValido(usuario, tokenFormulario) || !formaDeId(tokenPedido))
        return pagina(alertaMovel(QStringLiteral("danger"), QStringLiteral("A página expirou. Abra a comanda de novo e envie o pedido.")),
                      usuario, cliente);
    for (qsizetype i = linhas.size() - 1; i >= 0; --i) {
        // A cart line without a price is no line.
        if (linhas[i].precoId.isEmpty()) {
            linhas.removeAt(i);
            quantidades.removeAt(i);
            continue;
        }
        const std::optional<double> q = lerQuantidade(quantidades[i]);
        const QString porque = q ? recusaQuantidadeLinha(*q) : QStringLiteral("Quantidade inválida.");
        if (!porque.isEmpty()) return recusa(linhas[i].descricao + ": " + porque, usuario, cliente);
        linhas[i].quantidade = *q;
    }
    if (linhas.isEmpty())
        return pagina(alertaMovel(QStringLiteral("danger"), QStringLiteral("Inclua itens no carrinho antes de enviar o pedido.")),
                      usuario, cliente);
    bool numero = false;
    const int comanda = comandaTexto.trimmed().toInt(&numero);
    if (!numero || comanda <= 0)
        return recusa(QStringLiteral("Informe o número da comanda antes de enviar o pedido: abra a comanda pela tela de comandas."), usuario, cliente);
    identificacao = identificacao.trimmed().left(100);

    GravacaoPedido g;
    g.linhas = linhas;
    g.tokenPedido = tokenPedido;
    g.usuarioId = usuario.id;
    g.carimbo = usuario.carimbo;
    g.identificacao = identificacao;
    g.comanda = comanda;
    {
        // Received and not yet written: the page that asks meanwhile is told so.
        const PedidoEmCurso emCurso(prefixoPedidoMovel(tokenPedido, usuario.id));
        gravarNaComanda(lerSessao(&TSessaoGlobal::empresaId), g);
    }
    if (!g.gravado) {
        if (g.semPermissao || g.senhaMudou) {
            // Nothing was written: the whole access of the login tells whether it ends (the
            // person no longer active, her password changed, no phone right left) or lacks only
            // this right.
            QString motivo;
            switch (conferirAcessoMovel(usuario, &motivo)) {
            case AcessoMovel::Encerrado:
                *encerrada = motivo;
                return {};
            case AcessoMovel::Falhou:
                return recusa(motivo, usuario, cliente);
            case AcessoMovel::Valido:
                break;
            }
        }
        if (g.senhaMudou)
            return recusa(QStringLiteral("O pedido não foi gravado: o seu login mudou enquanto ele era enviado. Envie de novo."), usuario, cliente);
        if (g.semPermissao)
            return recusa(QStringLiteral("Seu login não permite Enviar Pedidos. Caso precise dessa função, converse com o administrador do sistema!"),
                          usuario, cliente);
        if (!g.recusaValor.isEmpty()) return recusa(QStringLiteral("O pedido não foi gravado. ") + g.recusaValor, usuario, cliente);
        if (!g.recusaCarrinho.isEmpty()) return recusa(g.recusaCarrinho, usuario, cliente);
        if (g.precoDesconhecido)
            return recusa(QStringLiteral("O pedido não foi gravado: um dos itens do carrinho não está mais cadastrado. Atualize o catálogo e "
                                         "monte o carrinho de novo."),
                          usuario, cliente);
        const QString id = registrarErroServidor("Pedido do móvel, comanda " + QString::number(comanda) + ": " + g.erro);
        registrarLogUsuario("Erro ao gravar o pedido da comanda " + QString::number(comanda) + " (log " + id + ").");
        return recusa("O pedido não foi gravado. Tente de novo; persistindo, informe ao suporte o código " + id + ".", usuario, cliente);
    }
    if (!g.jaGravado) filaImpressaoMovel().pedir(0, g.venda);
    // The page says the order is stored (the phone forgets the cart it sent); a warning of the
    // kitchen's print stays until the waiter reads it and taps "Continuar".
    SituacaoImpressao impressao = filaImpressaoMovel().aguardarTentativa(0, g.venda);
    nomearLocaisRetidos(&impressao, g.venda);
    if (const QString aviso = avisoImpressaoPedido(impressao); !aviso.isEmpty())
        return pagina(alertaMovel(QStringLiteral("warning"), html(aviso)) + kMarcaPedidoGravado, usuario, cliente);
    return pagina(alertaMovel(QStringLiteral("success"), QStringLiteral("Pedido Recebido com Sucesso!")) + kMarcaPedidoGravado, usuario, cliente,
                  true);
}

QByteArray movelPedidoChegou(const QString& tokenPedido, const UsuarioMovel& usuario)
{
    QList<LinhaDoPedido> linhas;
    ChegadaPedido chegada = ChegadaPedido::NaoChegou;
    QString erro;
    QSqlDatabase db = formBanco().Banco();
    if (!db.isOpen() || !conferirChegadaPedido(db, prefixoPedidoMovel(tokenPedido, usuario.id), &chegada, &linhas, &erro))
        return QJsonDocument(QJsonObject{{"erro", db.isOpen() ? erro : formBanco().ultimoErro()}}).toJson(QJsonDocument::Compact);
    QJsonObject r{{"chegou", chegada == ChegadaPedido::Chegou}};
    if (chegada == ChegadaPedido::Gravando) r.insert("escrevendo", true);
    if (!linhas.isEmpty()) {
        r.insert("comanda", linhas.first().comanda);
        r.insert("venda", linhas.first().venda);
    }
    return QJsonDocument(r).toJson(QJsonDocument::Compact);
}

QString campoTokenPedido()
{
    return "<input type=\"hidden\" name=\"" + QLatin1String(kCampoTokenPedido) + "\" value=\"" + novoId() + "\">";
}

FilaImpressaoServidor& filaImpressaoMovel()
{
    static FilaImpressaoServidor fila([](int, const QString& comercioId, bool, QString* erro) {
        return imprimirProducaoNovosServidor(comercioId, {}, erro);
    });
    return fila;
}
