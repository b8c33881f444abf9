#pragma once
#include "sales/documento/funcaoComercioTotais.h"
#include "sales/documento/funcaoComplementosEscolha.h"
#include "sales/documento/funcaoDocumentoVenda.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What an order from a phone reads before it writes, the same for both order servers: the
// lines an earlier send of the same cart wrote already (known by their own ids), the open sale
// of a tab with the amounts its totals start from, and the prices the cart names. Each runs
// inside the caller's transaction, under the tab's lock the caller holds, so what it reads is
// what the order's write (adicionarLinhasDocumento) adds to. The servers keep their parsing,
// rights and answers; a server's own difference is an option here.

// Where an earlier send wrote a cart line: its sale and that sale's tab, and how much of it the
// tab holds (the line and the units added to it since, acrescimos of them).
struct LinhaGravadaPedido
{
    QString venda;
    int comanda = 0;
    double quantidade = 0;
    int acrescimos = 0;
};
// The cart lines of these ids already written, read a few hundred ids at a time, with the units
// added to each by later sends; an id not written is not in gravadas. False with erro on a
// database error.
bool lerLinhasGravadasPedido(const QSqlDatabase& db, const QStringList& ids, QHash<QString, LinhaGravadaPedido>* gravadas,
                             QString* erro = nullptr);

// The cart rule of every order server: the tab holds what the phone's cart holds. A cart line
// sent again with more units than the tab holds of it writes the units added, as a line of its
// own (the kitchen's ticket is for them); with as many, nothing; with fewer, or for another tab
// than the one it went to, it is refused and nothing of the order is written.
inline constexpr int kAcrescimosPorLinhaPedido = 16;
// The id of the n-th addition (1, 2, ...) to the cart line with that id.
QString idAcrescimoPedido(const QString& linhaId, int n);
struct DestinoLinhaPedido
{
    bool escrever = false; // false: the tab holds the line as the cart does
    QString id;            // the line to write: the cart line itself, or its addition
    double quantidade = 0;
};
enum class CarrinhoPedido { Aceito, OutraComanda, Diminuido, AcrescimosDemais };
// What the cart line id with quantidade becomes on the order's tab (comanda > 0) or sale
// (venda, when the order names no tab; empty: whichever). gravada: as lerLinhasGravadasPedido
// read it, none when never written. umaVez: a line that cannot change once written (a fraction
// of a divided unit): written again it is as written.
CarrinhoPedido destinoLinhaPedido(const QString& id, double quantidade, const LinhaGravadaPedido* gravada, qint64 comanda,
                                  const QString& venda, bool umaVez, DestinoLinhaPedido* destino);
// The refusal's words for the waiter, nome naming the line; empty for Aceito.
QString recusaCarrinhoPedido(CarrinhoPedido c, const QString& nome, const LinhaGravadaPedido& gravada, qint64 comanda);

// An order as a whole: every line id an order writes starts with the order's own prefix (its
// token's, kTamanhoPrefixoPedido hex digits), so the rows a send of the order wrote are found
// again from any later send of it, whatever that send still holds. A resend is the order as its
// last send says: a line an earlier send wrote that the resend lacks (and the tab has not
// removed) refuses it as fewer units do, and nothing is written.
inline constexpr int kTamanhoPrefixoPedido = 16;
// The prefix of an order whose token is that: the token itself when it is the prefix's size
// and form (the phone makes its line ids from it), else a digest of it (the server makes them).
QString prefixoPedido(const QString& token);
// An id of the order with that prefix, from what the line is (a digest of chave).
QString idLinhaDoPedido(const QString& prefixo, const QString& chave);
struct LinhaDoPedido
{
    QString id, descricao, venda;
    int comanda = 0;
};
// The lines of the order with that prefix still on their sale (removed ones are not), by the
// primary key's range; none when the order never arrived.
// removidas: the lines the tab removed too (whether the order arrived at all).
bool lerLinhasDoPedido(const QSqlDatabase& db, const QString& prefixo, QList<LinhaDoPedido>* linhas, QString* erro = nullptr,
                       bool removidas = false);
// The same for several orders at once, by prefix (an order with no line left has no entry), in
// one statement for every kPrefixosPorLeitura of them.
inline constexpr qsizetype kPrefixosPorLeitura = 16;
bool lerLinhasDosPedidos(const QSqlDatabase& db, const QStringList& prefixos, QHash<QString, QList<LinhaDoPedido>>* linhas,
                         QString* erro = nullptr, bool removidas = false);
// Whether an order arrived is decided where its write and the phone's question meet: the
// token's row (schema/funcaoPedidosTokens.h). The write takes it first in its transaction
// (tomarTokenPedido, one statement); the question adds it as "not arrived" in a transaction of
// its own, so that the question waits for a send still being written and a send that comes
// after the answer "not arrived" is refused, whatever the timing, across a restart too. An
// order this program received and has not finished (PedidoEmCurso, from its parse to its
// answer) is being written without asking the database.
enum class ChegadaPedido { Chegou, NaoChegou, Gravando };
// In the order's transaction: the token taken for its write; naoChegou when the phone was told
// "not arrived" for it (nothing of the order may be written then).
bool tomarTokenPedido(const QSqlDatabase& db, const QString& prefixo, bool* naoChegou, QString* erro = nullptr);
// The tokens of several orders written in one transaction, taken in one statement; naoChegaram
// gets the prefixes the phone was told "not arrived" for.
bool tomarTokensPedido(const QSqlDatabase& db, const QStringList& prefixos, QSet<QString>* naoChegaram, QString* erro = nullptr);
// The question of a phone whose answer was cut, in a transaction of its own. Chegou: linhas are
// the order's (removed ones too); NaoChegou: the token can no longer be written; Gravando: a
// send of it is still being written (ask again). False with erro on a database error.
bool conferirChegadaPedido(QSqlDatabase db, const QString& prefixo, ChegadaPedido* chegada, QList<LinhaDoPedido>* linhas,
                           QString* erro = nullptr);
// Token rows older than this are dropped (descartarTokensPedidoAntigos, at each server's start):
// no send of them is still on its way, and a written order's lines answer for it.
inline constexpr int kDiasTokensPedido = 1;
bool descartarTokensPedidoAntigos(const QSqlDatabase& db, QString* erro = nullptr);
// An order of that prefix received by this program and not answered yet.
class PedidoEmCurso
{
public:
    explicit PedidoEmCurso(QString prefixo);
    ~PedidoEmCurso();
    PedidoEmCurso(const PedidoEmCurso&) = delete;
    PedidoEmCurso& operator=(const PedidoEmCurso&) = delete;

private:
    QString m_prefixo;
};
bool pedidoEmCurso(const QString& prefixo);
// What a send of a token already told "not arrived" is answered: nothing of it is written.
QString mensagemPedidoNaoChegou();

// The whole-cart rule: of escritas (the order's lines on the tab, as this call leaves them),
// the first whose id is not among ids (the resend's lines): nullptr when the resend holds them
// all.
const LinhaDoPedido* conferirCarrinhoPedido(const QList<LinhaDoPedido>& escritas, const QStringList& ids);

// A sale an order may land in, as the order reads it.
struct VendaPedido
{
    bool existe = false;
    QString id;
    int status = 0;
    int tipo = 0;
    qint64 comanda = 0;
    QString empresaId, pessoaId, identificacao;
    BaseTotaisComercio base; // what the order's totals start from
};
// The sale with that id.
bool lerVendaPedido(const QSqlDatabase& db, const QString& id, VendaPedido* v, QString* erro = nullptr);
// The company's open sale of the tab, the first opened when there are several; tipo: only a
// sale of that type (none: any type, as the waiters' pages take any open document of the tab).
bool lerVendaAbertaDaComanda(const QSqlDatabase& db, const QString& empresaId, qint64 comanda, std::optional<int> tipo,
                             VendaPedido* v, QString* erro = nullptr);

// A price an order names, with what of its item the line takes.
struct PrecoPedido
{
    QString itemId, itemNome;
    double compra = 0, venda = 0, comissao = 0;
    int tipo = 0; // the item's
    bool controlaEstoque = false;
};
// The prices of those ids; a price missing from precos is unknown (with somenteAVenda, also one
// not for sale: inactive, of an inactive item or of another company than the selected one).
bool lerPrecosPedido(const QSqlDatabase& db, const QStringList& ids, bool somenteAVenda, QHash<QString, PrecoPedido>* precos,
                     QString* erro = nullptr);

// What an order says of the sale it lands in, as its server read it.
struct CabecalhoPedido
{
    qint64 comanda = 0;
    std::optional<int> tipo; // only an open sale of this type takes the order; none: any open document of the tab
    std::optional<QString> identificacao, pessoaId; // given: the sale takes them
    std::optional<qint64> entregaTipo;
    QString idNova; // the id of a sale opened for the order; empty: a new one
    bool aguardaAceite = false; // the sale opened waits for the counter (AberturaDocumento)
    QString funcionarioId, imovelId;
};
// The sale v brought to what the order says of it (identification, customer, delivery), in one
// write when something differs.
bool ajustarCabecalhoPedido(const QSqlDatabase& db, const VendaPedido& v, const CabecalhoPedido& c, QString* erro = nullptr);
// The identification a sale opened for the order takes: the order's, or for a tab without one
// "COMANDA n", as the phones name a tab (the card and the tickets show it).
QString nomeVendaPedido(const CabecalhoPedido& c);
// A sale of the order's own, opened (origin: the phones); its id, empty with erro.
QString abrirVendaPedido(const QSqlDatabase& db, const CabecalhoPedido& c, QString* erro = nullptr);
// The tab's open sale (the company's, the first opened), brought to what the order says, or one
// opened for it (v->existe false, its base a new sale's). Inside the caller's transaction, under
// the tab's lock.
bool vendaDaComandaPedido(const QSqlDatabase& db, const CabecalhoPedido& c, VendaPedido* v, QString* erro = nullptr);

// The complement limits of a product line of an order, as the complement chooser holds them,
// whether or not complements came (a drink that needs its spirit has one, and only one).
// escolhidos: the complement prices the order names with the line. lidos: the groups of the
// prices read so far in this transaction (each price's read once).
enum class ComplementosPedido { Aceitos, NaoOferecido, ForaDosLimites };
struct ConferenciaComplementosPedido
{
    ComplementosPedido resultado = ComplementosPedido::Aceitos;
    QList<GrupoComplemento> grupos;
    EscolhasComplementos escolhas;
    qsizetype desconhecido = -1; // NaoOferecido: its index in escolhidos
    QString recusa;              // ForaDosLimites: the chooser's words
};
bool conferirComplementosPedido(const QSqlDatabase& db, const QString& precoId, const QStringList& escolhidos,
                                QHash<QString, QList<GrupoComplemento>>* lidos, ConferenciaComplementosPedido* c,
                                QString* erro = nullptr);

// The order's whole sequence, the same for both order servers: what the cart already wrote
// (lerLinhasGravadasPedido, the cart rule) → the tab's sale, or a new one → the prices → the
// complement limits → the lines → the totals. Several orders may be written in one call (one
// transaction the caller holds, under the locks of their tabs): the orders of one tab land in
// the sale its first order found or opened, each later one brings its identification, each sees
// what the earlier ones wrote of its cart, and each sale's totals are stored once, after its
// last order. False with erro on a database error or a refusal; a refusal is said on its order
// (PedidoDaComanda::recusa) and nothing of the call is to be committed.

// A cart line as the order names it.
struct LinhaCarrinhoComanda
{
    QString id;          // the cart line's own id: one not of an id's form is a line never sent
    QString descricao;   // what the waiter sees of it, for the refusals
    QString precoId;
    double quantidade = 0;
    bool umaVez = false; // cannot change once written (a fraction of a divided unit)
    QStringList outrosPrecos; // other prices its line is built of (the flavours of a divided unit)
    // The complements chosen with it, by price, when they come with the line; none: the line's
    // group (agrupamento) says them, its first line not of a complement's price taking the
    // complement lines of the group.
    std::optional<QStringList> complementos;
    QString agrupamento;
};

// NaoChegou: the phone was told this order's token did not arrive (conferirChegadaPedido).
enum class RecusaPedidoComanda { Nenhuma, Carrinho, PrecoDesconhecido, Complementos, Linhas, NaoChegou };

struct PedidoDaComanda
{
    CabecalhoPedido cabecalho;
    QList<LinhaCarrinhoComanda> linhas;
    // The order's own prefix (prefixoPedido): every line id it writes starts with it, and a
    // resend lacking a line it wrote is refused; empty: its lines are checked one by one.
    QString prefixo;
    // Where its lines sent before must have gone: its tab (0: none), or without one the sale it
    // names (empty: any).
    qint64 comandaCarrinho = 0;
    QString vendaCarrinho;

    // Answered.
    QString venda;          // the sale the order is in (when already written, the one it went to)
    bool jaGravado = false; // the tab holds the cart as it is: nothing written
    QList<DestinoLinhaPedido> destinos; // by line
    RecusaPedidoComanda recusa = RecusaPedidoComanda::Nenhuma;
    qsizetype linhaRecusada = -1; // -1 with Carrinho: a line an earlier send wrote, which the resend lacks (faltando)
    QString faltando;             // that line's description
    CarrinhoPedido carrinho = CarrinhoPedido::Aceito; // Carrinho: the rule that refused it
    LinhaGravadaPedido gravada;                        // Carrinho: what the tab held of the line
    QString precoDesconhecido;                         // PrecoDesconhecido: the price not known
    ConferenciaComplementosPedido conferencia;         // Complementos: the check that refused it
};

// What the line builder of a server gets for an order: the prices and the ingredients read for
// the call, the complement check of each line checked (by line), and for a complement line of a
// group the index of its product line.
struct ContextoPedidoComanda
{
    const QHash<QString, PrecoPedido>& precos;
    const IngredientesLidos& ingredientes;
    const QHash<qsizetype, ConferenciaComplementosPedido>& conferencias;
    const QHash<qsizetype, qsizetype>& produtoDaLinha;
};

struct OpcoesPedidoComanda
{
    bool somenteAVenda = false; // only prices for sale are known (lerPrecosPedido)
    // Every line of the cart is priced and every product's complements checked, written or not:
    // a complement line added to a product sent before joins its group.
    bool carrinhoInteiro = false;
    // The order's sale; none: vendaDaComandaPedido of its header. Called for the first order of
    // each tab (and for every order without one).
    std::function<bool(QSqlDatabase&, PedidoDaComanda&, VendaPedido*, QString*)> venda;
    // The order's lines to write (its destinos), appended to linhas; false with erro (a refusal
    // of its own is the builder's to keep, recusa then Linhas).
    std::function<bool(QSqlDatabase&, PedidoDaComanda&, const ContextoPedidoComanda&, QList<LinhaDocumento>*, QString*)> montar;
};
bool gravarPedidosComanda(QSqlDatabase& db, const QList<PedidoDaComanda*>& pedidos, const OpcoesPedidoComanda& o,
                          QString* erro = nullptr);
