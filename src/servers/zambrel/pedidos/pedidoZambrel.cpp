#include "servers/zambrel/pedidos/pedidoZambrel.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/tabelaPermissoes.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/funcaoTamanhoColunas.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/statusComercio.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/codigos/funcaoUUID.h"
#include "sales/comandas/funcaoPedidoComanda.h"
#include "sales/comandas/funcaoPedidosOnline.h"
#include "sales/documento/funcaoComercioDivisao.h"
#include "sales/documento/funcaoComercioPreco.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "sales/documento/funcaoDocumentoVenda.h"
#include "sales/documento/funcaoComplementosEscolha.h"
#include "servers/comum/inicioServidor.h"
#include "servers/comum/logServidor.h"
#include "servers/comum/parametrosRequisicao.h"
#include "servers/comum/servidorHttp.h"
#include "servers/zambrel/camposZambrel.h"
#include "servers/zambrel/pedidos/impressaoZambrel.h"
#include "servers/zambrel/loginZambrel.h"

#include <QHash>
#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>

#include <mutex>
#include <optional>

namespace {
const QString kEnviarPedido = textoPermissao(Permissao::EnviarPedidoMovel);
const QString kPerfilCliente = QStringLiteral("cliente");
const QString kPerfilQrCode = QStringLiteral("qrcode");
const QString kFalhaPedido = QStringLiteral("#124 Ocorreu uma falha ao processar seu pedido.");
const QString kSemPedido = QStringLiteral("#129 Ocorreu uma falha ao processar seu pedido.");
const QStringList kCamposEndereco{"nome", "logradouro", "numero", "complemento", "bairro", "cep", "pais", "uf", "municipio"};
constexpr int kTamanhoId = 32;
// A customer's orders that still wait for the counter are few, and every limit counts per
// stranger: a table's code never changes, so anyone who once read it may post from anywhere,
// and a sign-up needs no login at the shop. A signed-up customer's order goes to no tab but
// one whose open sale is hers. Each customer login (a table's login, a person) has at most
// kAguardandoPorCliente waiting; a tab takes a login's second and later waiting orders only
// while it has fewer than kAguardandoPorComanda, but a login's first one always: the table's
// own party can always send its first order, whoever filled the tab before it. What strangers
// add so is bounded by the logins an address may make (a table's QR: kMaximoAcertosLogin in
// kJanelaAcertosLoginSegundos for each address and tab) and cleared by the counter in one step
// (recusarPedidosDaComanda). The counter's list of them (the ten newest) always has room for a
// real customer's.
constexpr int kAguardandoPorCliente = 3;
constexpr int kAguardandoPorComanda = 6;

// The waiting orders each table login (its token: the tab, the login's own part and the moment
// it expires) posted, while the token is valid. Read and changed under the tab's lock.
std::mutex& travaPedidosDoToken()
{
    static std::mutex m;
    return m;
}
QHash<QString, QStringList>& pedidosDoToken()
{
    static QHash<QString, QStringList> h;
    return h;
}
QString chaveToken(const DadosToken& t) { return t.pessoa + '|' + QString::number(t.validade.toMSecsSinceEpoch()); }

void lembrarPedidoDoToken(const DadosToken& t, const QString& vendaId)
{
    std::lock_guard l(travaPedidosDoToken());
    const QDateTime agora = QDateTime::currentDateTimeUtc();
    for (auto it = pedidosDoToken().begin(); it != pedidosDoToken().end();) {
        const qint64 validade = it.key().section(u'|', -1).toLongLong();
        it = validade < agora.toMSecsSinceEpoch() ? pedidosDoToken().erase(it) : std::next(it);
    }
    pedidosDoToken()[chaveToken(t)] << vendaId;
}

TravasPorChave& travasPorCliente()
{
    static TravasPorChave t;
    return t;
}

// How many orders of the tab (none for a sale without a tab) and of the customer (by the
// ids its table token posted, or by its person) still wait for the counter.
bool contarAguardando(QSqlDatabase& db, const QString& empresa, int comanda, const QStringList& ids, const QString& pessoa,
                      int* daComanda, int* doCliente, QString* erro)
{
    // Counted with the company's row taken: two customers' orders at once cannot both pass
    // the last place.
    if (!tomarLinha(db, QStringLiteral("empresas"), empresa, erro)) return false;
    ConsultaPreparada q(db);
    if (!q.executar(QStringLiteral("SELECT \"id\", \"comanda\", \"pessoaid\" FROM \"comercios\" WHERE \"status\" = ? "
                                   "AND \"empresaid\" = CAST(? AS VARCHAR(32))"),
                    {kStatusComercioAguardando, empresa}, erro))
        return false;
    *daComanda = 0;
    *doCliente = 0;
    while (q.next()) {
        if (comanda > 0 && q.value(1).toInt() == comanda) ++*daComanda;
        if (ids.contains(q.value(0).toString()) || (!pessoa.isEmpty() && q.value(2).toString() == pessoa)) ++*doCliente;
    }
    return true;
}
constexpr qint64 kComandaMaxima = 999999999;

// A refusal of what was posted: nothing is written and the web app is told why.
struct Recusa
{
    int status = 400;
    QString mensagem;
};

struct LinhaPostada
{
    int numero = 0; // 1-based position in the post, for the messages
    QString ref;
    QString precoId;
    double quantidade = 0;
    QString agrupamento;
    QStringList sabores;
    QString funcionarioId;
    // The cart line whose complements this line takes: its own ref, or the line's whose added
    // units it writes.
    QString carrinho;
};

struct Pedido
{
    QString id;
    // The cart's own prefix (pedidotoken): every product line id of the cart starts with it.
    QString prefixo;
    qint64 comanda = 0;
    std::optional<QString> identificacao;
    std::optional<QString> pessoaId;
    std::optional<qint64> entregaTipo;
    QList<LinhaPostada> principais;
    QHash<QString, QList<LinhaPostada>> complementos; // by the product line's ref
    std::optional<QVariantMap> endereco;
};

int comandaDoQrCode(const DadosToken& t)
{
    if (!t.pessoa.startsWith(kPerfilQrCode)) return -1;
    bool ok = false;
    const int n = t.pessoa.mid(kPerfilQrCode.size()).section(u'_', 0, 0).toInt(&ok);
    return ok ? n : -1;
}

std::optional<Recusa> textoCabe(const QString& tabela, const QString& coluna, const QString& texto)
{
    const int tamanho = tamanhoColuna(tabela, coluna);
    if (tamanho > 0 && texto.size() > tamanho)
        return Recusa{400, QStringLiteral("O campo %1 aceita no máximo %2 caracteres.").arg(coluna).arg(tamanho)};
    return std::nullopt;
}

// Reads the members the route takes; a member of the wrong form refuses the whole order.
std::optional<Recusa> lerPedido(const QJsonObject& corpo, const DadosToken& quem, Pedido* p)
{
    const QJsonArray linhas = corpo.value("comerciositens").toArray();
    QJsonObject comercio = corpo.value("comercio").toObject();
    if (!corpo.value("comercio").isObject()) {
        // Lines without their sale go into the open sale they all name, never nowhere.
        QString id;
        for (const QJsonValue& l : linhas) {
            const QString c = textoCampo(camposDoDocumento(l), "comercioid").value_or(QString());
            if (c.isEmpty() || (!id.isEmpty() && c != id)) return Recusa{400, kSemPedido};
            id = c;
        }
        if (id.isEmpty()) return Recusa{400, kSemPedido};
        comercio = QJsonObject{{"id", QJsonObject{{"stringValue", id}}}};
    }
    const std::optional<QString> id = textoCampo(comercio, "id");
    if (!id || (!id->isEmpty() && (!idValido(*id) || id->size() > kTamanhoId))) return Recusa{400, kFalhaPedido};
    p->id = *id;
    if (comercio.contains("comanda")) {
        const auto c = inteiroCampo(comercio, "comanda");
        if (!c || *c < 0 || *c > kComandaMaxima) return Recusa{400, QStringLiteral("Número de comanda inválido.")};
        p->comanda = *c;
    }
    p->identificacao = textoCampo(comercio, "identificacao");
    p->pessoaId = textoCampo(comercio, "pessoaid");
    if (p->identificacao)
        if (auto r = textoCabe("comercios", "identificacao", *p->identificacao)) return r;
    if (p->pessoaId && !p->pessoaId->isEmpty() && (!idValido(*p->pessoaId) || p->pessoaId->size() > kTamanhoId))
        return Recusa{400, QStringLiteral("Cliente inválido no pedido.")};
    if (comercio.contains("entregatipo")) {
        p->entregaTipo = inteiroCampo(comercio, "entregatipo");
        if (!p->entregaTipo || *p->entregaTipo < 0 || *p->entregaTipo > 2)
            return Recusa{400, QStringLiteral("Tipo de entrega inválido.")};
    }

    // Who the order is for is the login's, not the body's.
    if (quem.perfil == kPerfilCliente) p->pessoaId = quem.pessoa;
    if (quem.perfil == kPerfilQrCode) {
        const int comanda = comandaDoQrCode(quem);
        if (comanda <= 0) return Recusa{403, QStringLiteral("Este login não permite enviar pedidos.")};
        p->comanda = comanda;
        p->id.clear();
        p->pessoaId.reset();
    }
    const QString funcionario = quem.perfil == QLatin1String("funcionario") ? quem.pessoa : QString();

    QList<LinhaPostada> todas;
    QSet<QString> refs;
    if (!corpo.value("comerciositens").isUndefined() && !corpo.value("comerciositens").isArray())
        return Recusa{400, QStringLiteral("Itens do pedido em formato inválido.")};
    for (int i = 0; i < linhas.size(); ++i) {
        const QJsonObject f = camposDoDocumento(linhas[i]);
        LinhaPostada l;
        l.numero = i + 1;
        const QString n = QString::number(l.numero);
        l.ref = textoCampo(f, "id").value_or(QString());
        l.precoId = textoCampo(f, "precoid").value_or(QString());
        if (l.precoId.isEmpty() || !idValido(l.precoId)) return Recusa{400, "Item sem preço válido na linha " + n + "."};
        const auto q = numeroCampo(f, "quantidade");
        if (!q) return Recusa{400, "Quantidade inválida na linha " + n + "."};
        l.quantidade = *q;
        if (const QString r = recusaQuantidadeLinha(l.quantidade); !r.isEmpty()) return Recusa{400, r + " (linha " + n + ")"};
        l.agrupamento = textoCampo(f, "agrupamento").value_or(QString());
        if (f.contains("sabores")) {
            const auto s = listaTextoCampo(f, "sabores");
            if (!s || s->size() > 4) return Recusa{400, "Sabores inválidos na linha " + n + "."};
            for (const QString& id : *s)
                if (!idValido(id)) return Recusa{400, "Sabores inválidos na linha " + n + "."};
            l.sabores = *s;
        }
        l.funcionarioId = funcionario;
        if (funcionario.isEmpty() && quem.perfil == QLatin1String("admin")) {
            const QString posto = textoCampo(f, "funcionarioid").value_or(QString());
            if (!posto.isEmpty() && idValido(posto) && posto.size() <= kTamanhoId) l.funcionarioId = posto;
        }
        if (!l.ref.isEmpty()) refs.insert(l.ref);
        l.carrinho = l.ref;
        todas << l;
    }
    // A complement names its product's line (agrupamento); the product names itself or nothing.
    for (const LinhaPostada& l : todas) {
        const bool complemento = !l.agrupamento.isEmpty() && l.agrupamento != l.ref;
        if (!complemento) {
            // The line's id names its row: two items cannot be one row.
            if (formaDeId(l.ref) && std::any_of(p->principais.cbegin(), p->principais.cend(),
                                                [&](const LinhaPostada& o) { return o.ref == l.ref; }))
                return Recusa{400, "A linha " + QString::number(l.numero) + " repete o id de outro item do pedido."};
            p->principais << l;
            continue;
        }
        if (!refs.contains(l.agrupamento))
            return Recusa{400, "O complemento da linha " + QString::number(l.numero) + " não pertence a nenhum item do pedido."};
        p->complementos[l.agrupamento] << l;
    }
    if (p->principais.isEmpty()) return Recusa{400, QStringLiteral("O pedido não tem itens: inclua itens no carrinho antes de enviar.")};
    // A cart that names its token is one order as a whole (funcaoPedidoComanda.h): its lines are
    // known by the token's prefix in their ids.
    if (const QString token = textoCampo(comercio, "pedidotoken").value_or(QString()); !token.isEmpty()) {
        if (prefixoPedido(token) != token) return Recusa{400, QStringLiteral("Pedido inválido: o carrinho tem um código de pedido inválido.")};
        for (const LinhaPostada& l : std::as_const(p->principais))
            if (!formaDeId(l.ref) || !l.ref.startsWith(token))
                return Recusa{400, "A linha " + QString::number(l.numero) + " não pertence a este pedido."};
        p->prefixo = token;
    }
    for (auto it = p->complementos.cbegin(); it != p->complementos.cend(); ++it) {
        const bool dePrincipal = std::any_of(p->principais.cbegin(), p->principais.cend(),
                                             [&](const LinhaPostada& l) { return l.ref == it.key(); });
        if (!dePrincipal) return Recusa{400, QStringLiteral("Um complemento do pedido pertence a outro complemento.")};
    }

    if (corpo.value("endereco").isObject()) {
        const QJsonObject e = corpo.value("endereco").toObject();
        QVariantMap campos;
        for (const QString& c : kCamposEndereco)
            if (const auto v = textoCampo(e, c)) {
                if (auto r = textoCabe("enderecos", c, *v)) return r;
                campos.insert(c, *v);
            }
        p->endereco = campos;
    }
    return std::nullopt;
}

// Where the order goes, read inside the transaction.
using Venda = VendaPedido;

// The customer's own address row takes the last delivery's address whole, as the sale's
// address row holds it: an order that posted only some fields does not leave the customer with
// the old street and the new number.
bool copiarEnderecoCliente(const QSqlDatabase& db, const QString& pessoaId, const QString& enderecoVendaId, QString* erro)
{
    static const QStringList colunas = {"nome", "logradouro", "numero", "complemento", "bairro",
                                        "cep",  "pais",       "uf",     "municipio"};
    ConsultaPreparada q(db);
    QStringList selecao;
    for (const QString& c : colunas) selecao << "\"" + c + "\"";
    if (!q.executar("SELECT " + selecao.join(", ") + " FROM \"enderecos\" WHERE \"id\" = ?", {enderecoVendaId}, erro))
        return false;
    QVariantMap campos;
    if (q.next())
        for (int i = 0; i < colunas.size(); ++i) campos.insert(colunas[i], q.value(i));
    q.finish();
    if (!q.executar(QStringLiteral("SELECT \"id\" FROM \"enderecos\" WHERE \"origemid\" = ? AND \"origemtabela\" = 'pessoas' "
                                    "ORDER BY \"id\""),
                     {pessoaId}, erro))
        return false;
    const QString id = q.next() ? q.value(0).toString() : novoId();
    q.finish();
    campos.insert("origemid", pessoaId);
    campos.insert("origemtabela", "pessoas");
    campos.insert("status", 1);
    return gravarLinha(db, "enderecos", id, campos, erro);
}

class Gravacao
{
public:
    Gravacao(const Pedido& p, const DadosToken& quem) : m_p(p), m_quem(quem) {}

    QString vendaId;
    QString parte;
    std::optional<Recusa> recusa;

    // Every line of the post was already written by an earlier post of the same order.
    bool jaGravado = false;

    bool operator()(QSqlDatabase& db, QString* erro)
    {
        recusa.reset();
        jaGravado = false;
        parte = QStringLiteral("os itens");
        PedidoDaComanda p;
        p.cabecalho.comanda = m_p.comanda;
        // A customer's order is a sale of its own: its lines are checked against no tab.
        p.comandaCarrinho = aguardaBalcao() ? 0 : m_p.comanda;
        p.vendaCarrinho = aguardaBalcao() ? QString() : m_p.id;
        p.prefixo = m_p.prefixo;
        for (const LinhaPostada& l : m_p.principais) {
            LinhaCarrinhoComanda c;
            c.id = l.ref;
            c.precoId = l.precoId;
            c.quantidade = l.quantidade;
            if (l.sabores.size() > 1) c.outrosPrecos = l.sabores;
            c.complementos = QStringList();
            for (const LinhaPostada& k : m_p.complementos.value(l.ref)) *c.complementos << k.precoId;
            p.linhas << c;
        }
        OpcoesPedidoComanda o;
        o.somenteAVenda = true;
        o.venda = [this](QSqlDatabase& t, PedidoDaComanda&, VendaPedido* v, QString* e) {
            parte = QStringLiteral("a venda");
            if (!gravarVenda(t, e)) return false;
            v->id = vendaId;
            v->base = m_base;
            parte = QStringLiteral("os itens");
            return true;
        };
        o.montar = [this](QSqlDatabase& t, PedidoDaComanda& p, const ContextoPedidoComanda& c, QList<LinhaDocumento>* linhas,
                          QString* e) { return montarLinhas(t, p, c, linhas, e); };
        if (!gravarPedidosComanda(db, {&p}, o, erro)) {
            const auto principal = [&] { return m_p.principais[p.linhaRecusada]; };
            const QString n = p.linhaRecusada >= 0 ? QString::number(principal().numero) : QString();
            switch (p.recusa) {
            case RecusaPedidoComanda::Carrinho:
                return recusar(409, recusaCarrinhoPedido(p.carrinho, p.linhaRecusada >= 0 ? "O item da linha " + n : p.faltando, p.gravada,
                                                         m_p.comanda),
                               erro);
            case RecusaPedidoComanda::PrecoDesconhecido:
                return recusar(400,
                               (p.precoDesconhecido == principal().precoId ? "O item da linha " : "Um sabor da linha ") + n
                                   + " não está disponível.",
                               erro);
            case RecusaPedidoComanda::Complementos:
                if (p.conferencia.resultado == ComplementosPedido::NaoOferecido)
                    return recusar(400,
                                   "O complemento da linha "
                                       + QString::number(m_p.complementos.value(principal().ref)[p.conferencia.desconhecido].numero)
                                       + " não é oferecido com este item.",
                                   erro);
                return recusar(400, p.conferencia.recusa + " (linha " + n + ")", erro);
            case RecusaPedidoComanda::NaoChegou:
                return recusar(409, mensagemPedidoNaoChegou(), erro);
            case RecusaPedidoComanda::Nenhuma:
            case RecusaPedidoComanda::Linhas:
                break;
            }
            return false;
        }
        if (p.jaGravado) {
            // When nothing is left, the answer names the sale the earlier post wrote into.
            vendaId = p.venda;
            jaGravado = true;
            return true;
        }
        if (m_p.endereco) {
            parte = QStringLiteral("o endereço");
            QVariantMap campos = *m_p.endereco;
            campos.insert("origemid", vendaId);
            campos.insert("origemtabela", "comercios");
            campos.insert("status", 1);
            if (!::gravarLinha(db, "enderecos", vendaId, campos, erro)) return false;
            bool reescreve = false;
            if (!m_pessoaVenda.isEmpty() && !podeReescreverCliente(db, &reescreve, erro)) return false;
            if (reescreve && !copiarEnderecoCliente(db, m_pessoaVenda, vendaId, erro)) return false;
        }
        bool ok = true;
        // Written open (the sale engine adds lines to open sales only), it waits once the
        // transaction commits: nobody ever sees it open.
        if (ok && aguardaBalcao())
            ok = atualizarLinha(db, "comercios", vendaId, {{"status", kStatusComercioAguardando}}, erro);
        return ok;
    }

    // The delivery address stays on the sale; it becomes the customer's own address (which the
    // next invoice takes its recipient from) only when the customer herself orders, or staff
    // who may edit people's registers.
    bool podeReescreverCliente(QSqlDatabase& db, bool* pode, QString* erro) const
    {
        *pode = m_quem.perfil == QLatin1String("admin") || (m_quem.perfil == kPerfilCliente && m_quem.pessoa == m_pessoaVenda);
        if (*pode || m_quem.perfil != QLatin1String("funcionario")) return true;
        QSet<QString> com;
        if (!pessoasComPermissao(db, textoPermissao(Permissao::EditarPessoas), {m_quem.pessoa}, &com, erro)) return false;
        *pode = com.contains(m_quem.pessoa);
        return true;
    }

    // A customer's order (a person's login or a table's QR code) waits for the counter to
    // accept it before it is printed or joins a tab; staff orders go straight in.
    bool aguardaBalcao() const { return m_quem.perfil == kPerfilCliente || m_quem.perfil == kPerfilQrCode; }

private:
    // The web app names each line with an id of its own and keeps it when it sends the cart
    // again after a lost answer: a product line whose id already names a row was written by
    // that earlier post, and by the cart rule only the units the waiter added to it since are
    // written again (with their complements, for the kitchen's ticket); a line sent for another
    // tab, or with fewer units than sent, refuses the order. These are the lines to write.
    bool montarLinhas(QSqlDatabase& db, const PedidoDaComanda& p, const ContextoPedidoComanda& c, QList<LinhaDocumento>* linhas,
                      QString* erro)
    {
        QStringList principais;
        for (qsizetype n = 0; n < p.linhas.size(); ++n)
            if (p.destinos[n].escrever && !principais.contains(p.linhas[n].precoId)) principais << p.linhas[n].precoId;
        if (!lerDadosLinhasPreco(db, vendaId, principais, &m_dados, erro)) return false;
        for (qsizetype n = 0; n < p.linhas.size(); ++n) {
            if (!p.destinos[n].escrever) continue;
            LinhaPostada nova = m_p.principais[n];
            nova.ref = p.destinos[n].id;
            nova.quantidade = p.destinos[n].quantidade;
            if (!montarLinha(db, nova, c, c.conferencias.value(n), linhas, erro)) return false;
        }
        return true;
    }

    bool recusar(int status, const QString& mensagem, QString* erro)
    {
        recusa = Recusa{status, mensagem};
        *erro = mensagem;
        return false;
    }

    bool gravarVenda(QSqlDatabase& db, QString* erro)
    {
        const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
        vendaId.clear();
        m_pessoaVenda.clear();
        Venda v;
        if (aguardaBalcao()) {
            // Each order of a customer waits on its own: nothing it names is joined.
            QStringList doToken;
            if (m_quem.perfil == kPerfilQrCode) {
                std::lock_guard l(travaPedidosDoToken());
                doToken = pedidosDoToken().value(chaveToken(m_quem));
            }
            const QString pessoa = m_quem.perfil == kPerfilCliente ? m_quem.pessoa : QString();
            if (!pessoa.isEmpty() && m_p.comanda > 0) {
                // A customer's order names only a tab she is entitled to: one whose open sale is hers.
                Venda daComanda;
                if (!lerVendaAbertaDaComanda(db, empresa, m_p.comanda, kTipoComercioVenda, &daComanda, erro)) return false;
                if (!daComanda.existe || daComanda.pessoaId != pessoa)
                    return recusar(403, QStringLiteral("Seu login não envia pedidos para a comanda %1. Leia o QR Code da mesa ou peça ao "
                                                       "garçom.").arg(m_p.comanda),
                                   erro);
            }
            int daComanda = 0, doCliente = 0;
            if (!contarAguardando(db, empresa, int(m_p.comanda), doToken, pessoa, &daComanda, &doCliente, erro)) return false;
            if (doCliente >= kAguardandoPorCliente)
                return recusar(429, QStringLiteral("Você já tem %1 pedidos aguardando a aprovação da loja. Aguarde a loja aceitar antes de enviar outro.")
                                        .arg(doCliente),
                               erro);
            if (daComanda >= kAguardandoPorComanda && doCliente > 0)
                return recusar(429, QStringLiteral("Esta mesa já tem %1 pedidos aguardando a aprovação da loja. Aguarde a loja aceitar antes de enviar outro.")
                                        .arg(daComanda),
                               erro);
        } else if (m_p.comanda > 0) {
            // The tab's open sale takes every order of the tab.
            if (!lerVendaAbertaDaComanda(db, empresa, m_p.comanda, kTipoComercioVenda, &v, erro)) return false;
            vendaId = v.id;
        } else if (!m_p.id.isEmpty()) {
            if (!lerVendaPedido(db, m_p.id, &v, erro)) return false;
            if (v.existe) {
                const bool propria = m_quem.perfil != kPerfilCliente || v.pessoaId == m_quem.pessoa;
                if (v.status != kStatusComercioAberto || v.tipo != kTipoComercioVenda || v.empresaId != empresa || !propria)
                    return recusar(409, QStringLiteral("Este pedido não está mais aberto. Abra um novo pedido."), erro);
                vendaId = m_p.id;
            }
        }
        CabecalhoPedido c;
        c.comanda = m_p.comanda;
        c.identificacao = m_p.identificacao;
        c.pessoaId = m_p.pessoaId;
        c.entregaTipo = m_p.entregaTipo;
        c.funcionarioId = m_quem.perfil == QLatin1String("funcionario") ? m_quem.pessoa : QString();
        if (!vendaId.isEmpty()) {
            m_base = v.base;
            m_pessoaVenda = m_p.pessoaId.value_or(v.pessoaId);
            return ajustarCabecalhoPedido(db, v, c, erro);
        }

        // A sale of its own: the posted id when it names no row yet, else a new one.
        vendaId = m_p.id;
        if (!vendaId.isEmpty() && (m_p.comanda > 0 || aguardaBalcao())) {
            Venda outra;
            if (!lerVendaPedido(db, vendaId, &outra, erro)) return false;
            if (outra.existe) vendaId.clear();
        }
        if (vendaId.isEmpty()) vendaId = novoId();
        m_base = baseTotaisVendaNova(int(m_p.comanda));
        m_pessoaVenda = m_p.pessoaId.value_or(QString());
        c.idNova = vendaId;
        c.aguardaAceite = aguardaBalcao();
        // The station's property is read from the settings file only for a sale it opens.
        c.imovelId = imovelDaEstacao();
        return !abrirVendaPedido(db, c, erro).isEmpty();
    }

    // The line's set (its flavours, complements and ingredients), its prices known and its
    // complements checked.
    bool montarLinha(QSqlDatabase& db, const LinhaPostada& l, const ContextoPedidoComanda& c,
                     const ConferenciaComplementosPedido& conferencia, QList<LinhaDocumento>* linhas, QString* erro)
    {
        const QString n = QString::number(l.numero);
        const auto preco = c.precos.constFind(l.precoId);

        LinhaPrecoComercio linha;
        linha.id = formaDeId(l.ref) ? l.ref : novoId();
        linha.comercioId = vendaId;
        linha.itemId = preco->itemId;
        linha.precoId = l.precoId;
        linha.quantidade = l.quantidade;
        linha.funcionarioId = l.funcionarioId;
        linha.origem = QString::fromLatin1(kOrigemDocumentoMovel);
        linha.ingredientes = &c.ingredientes;
        linha.dados = &m_dados;
        if (l.sabores.size() > 1) {
            // One unit shared between flavours costs what the desktop's line dialog makes of
            // them: their mean, or the dearest with "Considerar Maior Valor".
            QList<double> vendas;
            QStringList nomes;
            for (const QString& s : l.sabores) {
                const auto sabor = c.precos.constFind(s);
                vendas << sabor->venda;
                nomes << sabor->itemNome;
            }
            QStringList partes;
            for (const QString& nome : nomes) partes << "1/" + QString::number(nomes.size()) + " " + nome;
            linha.nomeItem = partes.join(QStringLiteral(" + "));
            linha.valorUnitario = precoUnidadeDividida(vendas, divisaoPeloMaiorValor());
        }

        const QList<LinhaPostada> complementos = m_p.complementos.value(l.carrinho);
        if (!conferencia.grupos.isEmpty() || !complementos.isEmpty()) {
            linha.complementos = complementosEscolhidos(conferencia.grupos, conferencia.escolhas, l.quantidade);
            // As the web app posts them: requested, so that a paid complement reaches the
            // ticket of its own production place.
            linha.complementosSolicitados = true;
        }
        switch (montarLinhasPreco(db, linha, linhas, erro)) {
        case ResultadoLinha::Gravada:
            return true;
        case ResultadoLinha::QuantidadeInvalida:
        case ResultadoLinha::NaoEncontrado:
            return recusar(400, *erro + " (linha " + n + ")", erro);
        case ResultadoLinha::ComercioFechado:
            return recusar(409, QStringLiteral("Este pedido não está mais aberto. Abra um novo pedido."), erro);
        case ResultadoLinha::SemDireito:
            return recusar(403, *erro, erro);
        case ResultadoLinha::Falhou:
            break;
        }
        return false;
    }

    const Pedido& m_p;
    const DadosToken& m_quem;
    QString m_pessoaVenda;
    BaseTotaisComercio m_base; // the sale's amounts before the order
    DadosLinhasLidos m_dados;  // the register's data of its lines, read once
};
}

namespace {
TravasPorChave& travasVendasZambrel()
{
    static TravasPorChave travas;
    return travas;
}
}

TravaVendaZambrel::TravaVendaZambrel(int comanda, const QString& comercioId)
    : m_guarda(travasVendasZambrel(), comanda > 0 ? "comanda:" + QString::number(comanda) : "venda:" + comercioId)
{
}

RespostaPedido gravarPedidoZambrel(const QJsonObject& corpo, const DadosToken& quem)
{
    RespostaPedido r;
    const auto responder = [&](int status, int code, const QString& mensagem) {
        r.status = status;
        r.code = code;
        r.mensagem = mensagem;
        return r;
    };
    if (quem.perfil == QLatin1String("funcionario")) {
        bool lido = true;
        if (!permissoesConcedidas({kEnviarPedido}, quem.pessoa, &lido).contains(kEnviarPedido))
            return responder(lido ? 403 : 500, 404,
                             lido ? QStringLiteral("Você não tem permissão para enviar pedidos.")
                                  : QStringLiteral("Não foi possível conferir suas permissões. Tente novamente."));
    }
    Pedido p;
    if (const std::optional<Recusa> recusa = lerPedido(corpo, quem, &p)) return responder(recusa->status, 404, recusa->mensagem);

    QSqlDatabase db = formBanco().Banco();
    if (!db.isOpen()) {
        registrarErroServidor("Pedido: banco de dados não conectado: " + formBanco().ultimoErro());
        return responder(503, 404, kFalhaPedido + QStringLiteral(" O banco de dados não está disponível; nada foi gravado."));
    }
    // The lock of the sale the order will land in: its tab's, or, for a sale named without a
    // tab, the tab it is on.
    int comandaTrava = int(p.comanda);
    if (comandaTrava == 0 && !p.id.isEmpty()) {
        Venda v;
        QString erro;
        if (lerVendaPedido(db, p.id, &v, &erro) && v.existe) comandaTrava = int(v.comanda);
    }
    Gravacao g(p, quem);
    QString erro;
    bool gravou = false;
    {
        // Received and not yet written: the phone that asks meanwhile is told so.
        const PedidoEmCurso emCurso(p.prefixo);
        // A customer's orders count against the customer's limit: two posted at once of one
        // customer take turns (always before the tab's lock), so neither passes it unseen.
        std::optional<TravasPorChave::Guarda> doCliente;
        if (g.aguardaBalcao()) doCliente.emplace(travasPorCliente(), quem.pessoa);
        TravaVendaZambrel trava(comandaTrava, p.id);
        gravou = Transacao{.propria = true}.executar(db, std::ref(g), &erro);
        // Under the tab's lock, so that the next order of the token counts this one.
        if (gravou && !g.jaGravado && quem.perfil == kPerfilQrCode) lembrarPedidoDoToken(quem, g.vendaId);
    }
    if (!gravou) {
        // Too many waiting orders is said as such, in the body too.
        if (g.recusa) return responder(g.recusa->status, g.recusa->status == 429 ? 429 : 404, g.recusa->mensagem);
        const QString registro = registrarErroServidor("Pedido: falha ao gravar " + g.parte + ": " + erro);
        return responder(500, 404,
                         kFalhaPedido + " Não foi possível gravar " + g.parte + "; nada foi gravado. Tente novamente (registro " +
                             registro + ").");
    }
    r.comercioid = g.vendaId;
    r.aguardando = g.aguardaBalcao();
    if (g.jaGravado || g.aguardaBalcao()) return responder(200, 200, QStringLiteral("sucesso"));
    const OpcoesImpressaoZambrel opcoes = lerOpcoesImpressaoZambrel();
    if (opcoes.imprimirNovosPedidos) {
        FilaImpressaoZambrel::instancia().pedir(TipoImpressaoZambrel::Producao, g.vendaId, opcoes.imprimirCupomEntregas);
        r.impressao = FilaImpressaoZambrel::instancia().aguardarTentativa(int(TipoImpressaoZambrel::Producao), g.vendaId);
        nomearLocaisRetidos(&r.impressao, g.vendaId);
    }
    return responder(200, 200, QStringLiteral("sucesso"));
}

void uSetPedido(const httplib::Request& req, httplib::Response& res)
{
    const std::optional<DadosToken> quem = exigirLogin(req, res);
    if (!quem) return;
    RespostaPedido r;
    if (const std::optional<QJsonObject> corpo = funcaoJSONBodyFromRequestInfo(req)) r = gravarPedidoZambrel(*corpo, *quem);
    else {
        r.status = 400;
        r.code = 404;
        r.mensagem = kSemPedido;
    }
    res.status = r.status;
    QList<QPair<QString, QJsonValue>> membros{{"comercioid", r.comercioid}};
    if (r.aguardando) membros.append({"aguardando", true});
    if (!r.impressao.falha.isEmpty()) membros.append({"falhaimpressao", r.impressao.falha});
    if (r.impressao.aguardando) membros.append({"imprimindo", true});
    if (const QString aviso = avisoImpressaoPedido(r.impressao); !aviso.isEmpty()) membros.append({"avisoimpressao", aviso});
    res.set_content(respostaEscrita(r.code, r.mensagem, membros).toStdString(), kTipoJSON);
}

void uPedidoChegou(const httplib::Request& req, httplib::Response& res)
{
    const std::optional<DadosToken> quem = exigirLogin(req, res);
    if (!quem) return;
    const QString token = QString::fromStdString(req.get_param_value("pedidotoken"));
    if (prefixoPedido(token) != token) {
        res.status = 400;
        return res.set_content(respostaEscrita(404, QStringLiteral("Código de pedido inválido.")).toStdString(), kTipoJSON);
    }
    QSqlDatabase db = formBanco().Banco();
    QList<LinhaDoPedido> linhas;
    ChegadaPedido chegada = ChegadaPedido::NaoChegou;
    QString erro;
    if (!db.isOpen() || !conferirChegadaPedido(db, token, &chegada, &linhas, &erro)) {
        if (db.isOpen()) registrarErroServidor("Pedido chegou: " + erro);
        res.status = 503;
        return res.set_content(
            respostaEscrita(404, QStringLiteral("Não foi possível conferir o pedido; tente de novo em instantes.")).toStdString(), kTipoJSON);
    }
    const QString venda = linhas.isEmpty() ? QString() : linhas.first().venda;
    if (chegada == ChegadaPedido::Chegou && !perfilEquipe(quem->perfil)) {
        // Where an order went is its own person's to know (or the staff's): a customer's own
        // sale, the orders a table's login posted itself.
        bool propria = false;
        if (quem->perfil == kPerfilQrCode) {
            std::lock_guard l(travaPedidosDoToken());
            propria = !venda.isEmpty() && pedidosDoToken().value(chaveToken(*quem)).contains(venda);
        } else if (quem->perfil == kPerfilCliente && !venda.isEmpty()) {
            Venda v;
            propria = lerVendaPedido(db, venda, &v, &erro) && v.existe && v.pessoaId == quem->pessoa;
        }
        if (!propria) {
            res.status = 403;
            return res.set_content(respostaEscrita(403, QStringLiteral("Este pedido não é deste login.")).toStdString(), kTipoJSON);
        }
    }
    QList<QPair<QString, QJsonValue>> membros{{"chegou", chegada == ChegadaPedido::Chegou}};
    if (chegada == ChegadaPedido::Gravando) membros << qMakePair(QStringLiteral("escrevendo"), QJsonValue(true));
    if (!linhas.isEmpty()) membros << qMakePair(QStringLiteral("comercioid"), QJsonValue(venda))
                                    << qMakePair(QStringLiteral("comanda"), QJsonValue(linhas.first().comanda));
    res.set_content(respostaEscrita(200, QStringLiteral("sucesso"), membros).toStdString(), kTipoJSON);
}
