/*
 * Writes the orders sent from carts onto their tabs so that sending the same cart twice does not
 * write it twice. Line ids are derived from the order's prefix and the line's key, so a repeated
 * send finds its own lines and adds only the units that are new. A token row per order settles the
 * race between a send and the question whether it arrived. ChamadaPedidos runs a whole call in a
 * fixed order: tokens, earlier lines, prices, each order, and last the lines and totals of each
 * sale. It keeps the state in memory, so later orders see what earlier ones will write.
 */
#include "sales/comandas/funcaoPedidoComanda.h"
#include "core/data/conexao/bancoConcorrente.h"

#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/transacaoBanco.h"
#include "core/data/conexao/uBanco.h"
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
#include <mutex>
#include <vector>

namespace {
// One typed placeholder for each id, so 3 gives three of them joined by commas. The caller has to
// bind exactly as many values.
QString marcasIds(qsizetype n) { return QStringList(n, QStringLiteral("CAST(? AS VARCHAR(32))")).join(u','); }

// lerVenda reads these columns by position, 0 to 6, and the totals' base from 7 on. A column added
// here moves that 7, and the trailing comma is needed because the totals' columns are appended
// directly.
const QString kColunasVenda = QStringLiteral("\"id\", \"status\", \"tipo\", \"comanda\", \"empresaid\", \"pessoaid\", \"identificacao\", ");

// False means a database error only. A sale that is not there gives true with existe false, so
// callers have to test both.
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

// Works in two passes: first the lines themselves, then the additions that raised their quantity
// later. Additions are folded into the line they belong to, so a line written with 2 units and
// raised by 1 and then by 3 comes back with 6 units and 2 additions. Ids that were never written
// are simply absent from the result.
bool lerLinhasGravadasPedido(const QSqlDatabase& db, const QStringList& ids, QHash<QString, LinhaGravadaPedido>* gravadas,
                             QString* erro)
{
    const auto ler = [&](const QStringList& quais, const std::function<void(const QString&, const LinhaGravadaPedido&)>& achou) {
        // Long lists are read in blocks of kValoresPorLista, which keeps the number of
        // placeholders in one statement bounded.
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
            // An addition's id is a hash and does not reveal its line, so every id the line could
            // have given out is computed and asked for, and deQual remembers which line each came
            // from.
            acrescimos << idAcrescimoPedido(i.key(), n);
            deQual.insert(acrescimos.last(), i.key());
        }
    if (!ler(acrescimos, [&](const QString& id, const LinhaGravadaPedido& l) {
            LinhaGravadaPedido& dona = achadas[deQual.value(id)];
            dona.quantidade += l.quantidade;
            ++dona.acrescimos;
        }))
        return false;
    // Copied out only after both passes succeeded, so an error leaves the caller's hash as it was.
    for (auto i = achadas.cbegin(); i != achadas.cend(); ++i) gravadas->insert(i.key(), i.value());
    return true;
}

// A token that already has the form of a prefix is used as it is; any other text is hashed and cut
// to that length. Both ways depend on the token alone, so a repeated send gets the same prefix and
// finds its earlier lines.
QString prefixoPedido(const QString& token)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{%1}$").arg(kTamanhoPrefixoPedido));
    if (hex.match(token).hasMatch()) return token;
    return QString::fromLatin1(
        QCryptographicHash::hash(("pedido|" + token).toUtf8(), QCryptographicHash::Md5).toHex().left(kTamanhoPrefixoPedido));
}

// The hash of the key fills what the prefix leaves of 32 characters: a prefix of 12 would take 20
// digits of it. The same key in the same order gives the same id, which is how a resent line is
// recognised, while another order's prefix keeps equal keys apart.
QString idLinhaDoPedido(const QString& prefixo, const QString& chave)
{
    return prefixo + QString::fromLatin1(QCryptographicHash::hash(chave.toUtf8(), QCryptographicHash::Md5).toHex().left(32 - prefixo.size()));
}

bool lerLinhasDoPedido(const QSqlDatabase& db, const QString& prefixo, QList<LinhaDoPedido>* linhas, QString* erro, bool removidas)
{
    QHash<QString, QList<LinhaDoPedido>> porPedido;
    if (!lerLinhasDosPedidos(db, {prefixo}, &porPedido, erro, removidas)) return false;
    *linhas = porPedido.value(prefixo);
    return true;
}

// Prefixes of another length are dropped, because the lines are grouped below by cutting each id
// at kTamanhoPrefixoPedido. Repeated ones are dropped too: in two different blocks they would
// append the same lines twice. An order without lines has no entry in the result.
bool lerLinhasDosPedidos(const QSqlDatabase& db, const QStringList& prefixos, QHash<QString, QList<LinhaDoPedido>>* linhas,
                         QString* erro, bool removidas)
{
    linhas->clear();
    QStringList validos;
    for (const QString& p : prefixos)
        if (p.size() == kTamanhoPrefixoPedido && !validos.contains(p)) validos << p;
    for (qsizetype inicio = 0; inicio < validos.size(); inicio += kPrefixosPorLeitura) {
        const QStringList parte = validos.mid(inicio, kPrefixosPorLeitura);
        // The ids of one order are a range of the primary key: hexadecimal digits sort below 'g'.
        // Several orders' ranges in one statement, each an index range of that key.
        QVariantList valores;
        // For a prefix "ab12" the range runs from "ab12" up to but not including "ab12g", which
        // takes in "ab12ff" and leaves out "ab13".
        for (const QString& p : parte) valores << p << p + u'g';
        QString sql = QStringLiteral("SELECT l.\"id\", l.\"descricao\", l.\"comercioid\", (SELECT c.\"comanda\" FROM \"comercios\" c WHERE "
                                     "c.\"id\" = l.\"comercioid\") FROM \"comerciositens\" l WHERE (")
                      + QStringList(parte.size(), QStringLiteral("(l.\"id\" >= ? AND l.\"id\" < ?)")).join(QStringLiteral(" OR "))
                      + u')';
        if (!removidas) {
            // The NULL test is needed because in SQL a comparison with NULL is not true, and lines
            // without a status would drop out.
            sql += QStringLiteral(" AND (l.\"status\" IS NULL OR l.\"status\" <> ?)");
            valores << kStatusLinhaRemovida;
        }
        ConsultaPreparada q(db);
        if (!q.executar(sql + QStringLiteral(" ORDER BY l.\"id\""), valores, erro)) return false;
        while (q.next()) {
            const QString id = q.value(0).toString();
            (*linhas)[id.left(kTamanhoPrefixoPedido)].append({id, q.value(1).toString(), q.value(2).toString(), q.value(3).toInt()});
        }
        q.finish();
    }
    return true;
}

namespace {
// The tokens' rows as the orders' writes and the question of arrival meet on them (one
// statement for several tokens: each insert, or the row that was there): by prefix, 0 when this
// call added it, the stored situation when it was there, -1 when the key is another's that this
// transaction cannot see yet.
constexpr int kTokenGravado = 1;
// Left behind by the question of arrival when it found nothing. A send that meets this value later
// is refused, so the answer once given stays true.
constexpr int kTokenNaoChegou = 2;
// Each token adds its own parameter and its own piece of the block, so the statement grows with
// the list; 40 tokens run as three statements of 16, 16 and 8.
constexpr qsizetype kTokensPorBloco = 16;
bool inserirTokensPedido(const QSqlDatabase& db, const QStringList& prefixos, int situacao, QHash<QString, int>* antes, QString* erro)
{
    antes->clear();
    for (qsizetype inicio = 0; inicio < prefixos.size(); inicio += kTokensPorBloco) {
        const QStringList parte = prefixos.mid(inicio, kTokensPorBloco);
        QString entradas = QStringLiteral("SITUACAONOVA INTEGER = ?"), corpo;
        QVariantList valores{situacao};
        for (qsizetype n = 0; n < parte.size(); ++n) {
            entradas += QStringLiteral(", ID%1 VARCHAR(32) = ?").arg(n);
            // The insert is tried first and the row is read only after the key violation; a read
            // before it could miss a row being added at the same moment. SITUACAO is set to -1
            // ahead of that read because a SELECT INTO without a row leaves the variable
            // unchanged, which is how a key this transaction cannot see is reported. SUSPEND
            // returns one row for each token.
            corpo += QStringLiteral("ID = :ID%1; SITUACAO = 0; "
                                    "BEGIN INSERT INTO \"pedidostokens\" (\"id\", \"situacao\", \"datahora\") "
                                    "VALUES (:ID, :SITUACAONOVA, CURRENT_TIMESTAMP); "
                                    "WHEN GDSCODE unique_key_violation DO BEGIN SITUACAO = -1; "
                                    "SELECT \"situacao\" FROM \"pedidostokens\" WHERE \"id\" = :ID INTO :SITUACAO; END END "
                                    "SUSPEND; ")
                         .arg(n);
            valores << parte[n];
        }
        ConsultaPreparada q(db);
        if (!q.executar("EXECUTE BLOCK (" + entradas + ") RETURNS (ID VARCHAR(32), SITUACAO INTEGER) AS BEGIN " + corpo + "END", valores,
                        erro))
            return false;
        while (q.next()) antes->insert(q.value(0).toString(), q.value(1).toInt());
        q.finish();
    }
    // A token without an answer row is treated like one that cannot be seen, so callers find an
    // entry for each prefix they passed.
    for (const QString& p : prefixos)
        if (!antes->contains(p)) antes->insert(p, -1);
    return true;
}

bool inserirTokenPedido(const QSqlDatabase& db, const QString& prefixo, int situacao, int* antes, QString* erro)
{
    QHash<QString, int> porToken;
    if (!inserirTokensPedido(db, {prefixo}, situacao, &porToken, erro)) return false;
    *antes = porToken.value(prefixo, -1);
    return true;
}

// Guards emCurso. Both are function statics, one per process, so they know only the sends handled
// by this program; sends of other programs are noticed through the token rows.
std::mutex& travaEmCurso()
{
    static std::mutex m;
    return m;
}
// How many sends are running for each prefix. The reference may be used only while travaEmCurso is
// held.
QHash<QString, int>& emCurso()
{
    static QHash<QString, int> h;
    return h;
}
}

bool tomarTokenPedido(const QSqlDatabase& db, const QString& prefixo, bool* naoChegou, QString* erro)
{
    QSet<QString> naoChegaram;
    if (!tomarTokensPedido(db, {prefixo}, &naoChegaram, erro)) return false;
    *naoChegou = naoChegaram.contains(prefixo);
    return true;
}

// Called by a send inside its own transaction, before its lines are written. The row it adds stays
// uncommitted until that transaction ends, so a question about the same token has to wait for the
// outcome. A token already stored as written passes without complaint, since a repeated send is
// settled line by line later. Other databases than Firebird skip the step and report nothing as
// refused.
bool tomarTokensPedido(const QSqlDatabase& db, const QStringList& prefixos, QSet<QString>* naoChegaram, QString* erro)
{
    naoChegaram->clear();
    QStringList tokens;
    for (const QString& p : prefixos)
        if (!p.isEmpty() && !tokens.contains(p)) tokens << p;
    if (tokens.isEmpty() || !ehFirebird(db)) return true;
    QHash<QString, int> antes;
    if (!inserirTokensPedido(db, tokens, kTokenGravado, &antes, erro)) return false;
    for (const QString& p : tokens) {
        if (antes.value(p) < 0) {
            // Answered "not arrived", or written by a send this transaction began before: run
            // again on what has been committed.
            if (erro) *erro = mensagemRegistroOcupado();
            return false;
        }
        // Not a failure here: the token goes into the set and the caller decides how to refuse the
        // order.
        if (antes.value(p) == kTokenNaoChegou) naoChegaram->insert(p);
    }
    return true;
}

// Tries the cheapest source first: a send still running in this process, then, without Firebird,
// the lines alone, and otherwise the token row together with the lines. True means the question
// was answered, also when the answer is that the send is still being written; false is left for
// errors.
bool conferirChegadaPedido(QSqlDatabase db, const QString& prefixo, ChegadaPedido* chegada, QList<LinhaDoPedido>* linhas,
                           QString* erro)
{
    linhas->clear();
    *chegada = ChegadaPedido::NaoChegou;
    if (pedidoEmCurso(prefixo)) {
        *chegada = ChegadaPedido::Gravando;
        return true;
    }
    if (!ehFirebird(db)) {
        // Removed lines are read as well, because a line taken off the tab afterwards still proves
        // that the order arrived.
        if (!lerLinhasDoPedido(db, prefixo, linhas, erro, true)) return false;
        if (!linhas->isEmpty()) *chegada = ChegadaPedido::Chegou;
        return true;
    }
    // Lines written before tokens had rows (or whose row aged out) answer for themselves: the
    // row added for them is not kept.
    constexpr char kJaEscrito[] = "pedido já escrito";
    QString motivo;
    const bool ok = Transacao{.propria = true}.executar(db, [&](QSqlDatabase& t, QString* e) {
        *chegada = ChegadaPedido::NaoChegou;
        int antes = 0;
        // The question adds a row of its own instead of only looking. If nothing had arrived, that
        // row is committed as "not arrived", and a send that turns up late meets it in
        // tomarTokensPedido and is refused. Without it the customer could send again while the
        // first send was still on its way, and both would be written.
        if (!inserirTokenPedido(t, prefixo, kTokenNaoChegou, &antes, e)) return false;
        if (antes < 0) {
            // The send committed while this waited for it: asked again on what it committed.
            *e = mensagemRegistroOcupado();
            return false;
        }
        if (antes == kTokenNaoChegou) return true;
        if (!lerLinhasDoPedido(t, prefixo, linhas, e, true)) return false;
        if (antes == 0 && linhas->isEmpty()) return true;
        *chegada = ChegadaPedido::Chegou;
        // Lines exist but the token was new. Returning false rolls the added row back, since it
        // would mark a written order as not arrived; the text kJaEscrito lets the code after the
        // transaction tell this from an error and answer true.
        if (antes == 0) {
            *e = QString::fromLatin1(kJaEscrito);
            return false;
        }
        return antes == kTokenGravado;
    }, &motivo);
    if (ok || motivo == QLatin1String(kJaEscrito)) return true;
    // The send that holds the token has not ended within the wait.
    if (erroConflitoConcorrente(motivo)) {
        *chegada = ChegadaPedido::Gravando;
        // An attempt may have filled the list before it failed, and an order still being written
        // must not be shown with lines.
        linhas->clear();
        return true;
    }
    if (erro) *erro = motivo;
    return false;
}

// Firebird counts a number subtracted from a timestamp in days, so the limit is in days. Once its
// row is gone, an old order is recognised by its lines alone, as conferirChegadaPedido does when
// the token is new.
bool descartarTokensPedidoAntigos(const QSqlDatabase& db, QString* erro)
{
    if (!ehFirebird(db)) return true;
    return Transacao{}.executar(db, [](QSqlDatabase& t, QString* e) {
        ConsultaPreparada q(t);
        // By the server's clock, as the rows were stamped.
        return q.executar(QStringLiteral("DELETE FROM \"pedidostokens\" WHERE \"datahora\" < CURRENT_TIMESTAMP - CAST(? AS INTEGER)"),
                          {kDiasTokensPedido}, e);
    }, erro);
}

PedidoEmCurso::PedidoEmCurso(QString prefixo) : m_prefixo(std::move(prefixo))
{
    if (m_prefixo.isEmpty()) return;
    std::lock_guard l(travaEmCurso());
    // A count and not a flag, because the same order can be sent twice at once: the first to
    // finish takes it from 2 to 1 and the prefix stays marked until the second ends too.
    ++emCurso()[m_prefixo];
}

PedidoEmCurso::~PedidoEmCurso()
{
    if (m_prefixo.isEmpty()) return;
    std::lock_guard l(travaEmCurso());
    // The entry is removed at zero, since pedidoEmCurso tests only whether the key exists and a
    // leftover 0 would mark the order as running for good.
    if (--emCurso()[m_prefixo] <= 0) emCurso().remove(m_prefixo);
}

QString mensagemPedidoNaoChegou()
{
    return QStringLiteral("O servidor já respondeu que este envio do carrinho não chegou, e ele não foi gravado. Confira o carrinho e "
                          "envie de novo.");
}

bool pedidoEmCurso(const QString& prefixo)
{
    std::lock_guard l(travaEmCurso());
    return emCurso().contains(prefixo);
}

// Finds a line the order wrote earlier that its cart no longer has. The pointer leads into
// escritas and is good only as long as that list is alive and unchanged; null means the cart still
// has them all.
const LinhaDoPedido* conferirCarrinhoPedido(const QList<LinhaDoPedido>& escritas, const QStringList& ids)
{
    for (const LinhaDoPedido& l : escritas)
        if (!ids.contains(l.id)) return &l;
    return nullptr;
}

// The id comes from the line's id and the position of the addition, so nothing else has to link
// the two rows: lerLinhasGravadasPedido computes the same ids to find them. It is built without
// the order's prefix. Changing the text that is hashed would make additions already stored
// unfindable.
QString idAcrescimoPedido(const QString& linhaId, int n)
{
    return QString::fromLatin1(
        QCryptographicHash::hash((linhaId + QStringLiteral("|+") + QString::number(n)).toUtf8(), QCryptographicHash::Md5).toHex());
}

// Compares the cart's quantity with what is already written for the line. With 3 written, a cart
// of 5 writes 2 more under the next addition id, a cart of 3 writes nothing and is accepted, and a
// cart of 2 is refused because sending cannot take units away. A line never written goes in whole
// under its own id.
CarrinhoPedido destinoLinhaPedido(const QString& id, double quantidade, const LinhaGravadaPedido* gravada, qint64 comanda,
                                  const QString& venda, bool umaVez, DestinoLinhaPedido* destino)
{
    *destino = DestinoLinhaPedido{};
    if (!gravada) {
        *destino = {true, id, quantidade};
        return CarrinhoPedido::Aceito;
    }
    // With a tab number the tabs are compared, otherwise the sales, and only when the cart names
    // one. This comes before umaVez, so a line to be written once is also refused on another tab.
    if (comanda > 0 ? gravada->comanda != comanda : (!venda.isEmpty() && gravada->venda != venda))
        return CarrinhoPedido::OutraComanda;
    if (umaVez) return CarrinhoPedido::Aceito;
    // Rounded before it is compared, so the tiny remainder that subtracting fractions leaves, as
    // in 0.3 - 0.1 - 0.2, is not taken for a missing or surplus amount.
    const double falta = arredondarQuantidade(quantidade - gravada->quantidade);
    if (quantidadeZero(falta)) return CarrinhoPedido::Aceito;
    if (falta < 0) return CarrinhoPedido::Diminuido;
    // lerLinhasGravadasPedido looks for no more than kAcrescimosPorLinhaPedido additions. One
    // beyond that would not be counted on the next send, and its units would be written again.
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
        // The tab numbers are named only when both are known; a sale without a tab gets the
        // general text.
        return gravada.comanda > 0 && comanda > 0
                   ? QStringLiteral("Este pedido já foi enviado para a comanda %1 e não foi gravado na comanda %2. Abra a comanda %2 "
                                    "e monte um novo pedido.")
                         .arg(gravada.comanda)
                         .arg(comanda)
                   : QStringLiteral("Este pedido já foi enviado para outra venda e não foi gravado. Monte um novo pedido.");
    case CarrinhoPedido::Diminuido:
        // The arg call applies to the literal alone, before the name is put in front, so a product
        // name containing "%1" stays untouched. The format drops trailing zeros and uses the
        // Brazilian comma: 2 shows as "2" and 1.5 as "1,5".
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

// Without tipo an open document of any kind on the tab will do. Among several the oldest is taken,
// and lerVenda reports an empty tab through existe.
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

// A price that is not found raises no error; it is just absent from precos, and the caller has to
// look for it. With somenteAVenda this also covers inactive prices, inactive products and those of
// another company, which all look unknown.
bool lerPrecosPedido(const QSqlDatabase& db, const QStringList& ids, bool somenteAVenda, QHash<QString, PrecoPedido>* precos,
                     QString* erro)
{
    for (qsizetype inicio = 0; inicio < ids.size(); inicio += kValoresPorLista) {
        const QStringList parte = ids.mid(inicio, kValoresPorLista);
        QVariantList valores;
        QString filtro;
        if (somenteAVenda) {
            filtro = QStringLiteral("p.\"status\" = 1 AND i.\"status\" = 1 AND i.\"empresaid\" = CAST(? AS VARCHAR(32)) AND ");
            // Bound before the ids because its placeholder stands before the IN list. It is added
            // again for each block, as each block is a statement of its own.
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

// An absent field leaves the sale as it is, while a present but empty one clears the stored value.
// Name and person are written only when they differ from what was read; the delivery type is
// written whenever it is given, without a comparison. With nothing to change there is no write and
// the answer is true.
bool ajustarCabecalhoPedido(const QSqlDatabase& db, const VendaPedido& v, const CabecalhoPedido& c, QString* erro)
{
    QVariantMap mudou;
    if (c.identificacao && *c.identificacao != v.identificacao) mudou.insert(QStringLiteral("identificacao"), *c.identificacao);
    if (c.pessoaId && *c.pessoaId != v.pessoaId) mudou.insert(QStringLiteral("pessoaid"), *c.pessoaId);
    if (c.entregaTipo) mudou.insert(QStringLiteral("entregatipo"), *c.entregaTipo);
    return mudou.isEmpty() || atualizarLinha(db, QStringLiteral("comercios"), v.id, mudou, erro);
}

// A name of spaces only counts as none: on tab 12 it becomes "COMANDA 12". Without a tab it stays
// empty.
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

// Uses the tab's open sale, adjusting its header, or opens one. A sale just opened is not read
// back: its fields are filled from the header with the same name abrirVendaPedido stored, and its
// totals start from the base of a new sale. An empty id means the opening failed.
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

// The return value tells only whether the check could be made; a refused choice also returns true,
// with the reason in c. Groups not yet in lidos are read and kept there, so a product that repeats
// costs one read.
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
    // Only a product without groups and without choices is accepted here. One with groups and no
    // choices goes on, so that its groups' limits are still applied to an empty selection.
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

namespace {
// One call of gravarPedidosComanda, its steps in the order they run: the orders' tokens taken
// (marcarTokens), what their carts wrote before (lerEscritos), the prices, ingredients and
// complement groups of every order at once (lerPrecos), then each order in turn (gravarPedido:
// its cart's destinations, its sale, its prices and complements checked, its lines built) and
// last each sale's lines and totals (adicionarLinhas).
class ChamadaPedidos
{
public:
    // Keeps references to the caller's list and options, so the object must not outlive the call
    // that made it.
    ChamadaPedidos(QSqlDatabase& db, const QList<PedidoDaComanda*>& pedidos, const OpcoesPedidoComanda& o, QString* erro)
        : m_db(db), m_pedidos(pedidos), m_o(o), m_erro(erro)
    {
    }

    bool executar()
    {
        reiniciar();
        if (!marcarTokens() || !lerEscritos() || !lerPrecos()) return false;
        for (PedidoDaComanda* p : m_pedidos)
            if (!gravarPedido(*p)) return false;
        return adicionarLinhas();
    }

private:
    struct VendaDaChamada
    {
        VendaPedido venda;
        QList<LinhaDocumento> novas;
    };

    // Returns false so that a step can refuse and stop in one statement. The line is its index in
    // the order, or -1 when the refusal concerns the order as a whole.
    bool recusar(PedidoDaComanda& p, RecusaPedidoComanda r, qsizetype linha, const QString& texto)
    {
        p.recusa = r;
        p.linhaRecusada = linha;
        if (m_erro) *m_erro = texto;
        return false;
    }

    // A run starts from the orders as posted (a transaction run again runs the call again).
    void reiniciar()
    {
        for (PedidoDaComanda* p : m_pedidos) {
            p->faltando.clear();
            p->venda.clear();
            p->jaGravado = false;
            p->destinos.clear();
            p->recusa = RecusaPedidoComanda::Nenhuma;
            p->linhaRecusada = -1;
            p->carrinho = CarrinhoPedido::Aceito;
            p->precoDesconhecido.clear();
        }
    }

    // Each order's token is taken first, before anything the order waits for: a question of
    // arrival meanwhile waits for this transaction, and a token already answered "not arrived"
    // refuses its order. One statement for the tokens of every order of the call.
    bool marcarTokens()
    {
        QStringList prefixos;
        for (const PedidoDaComanda* p : m_pedidos) prefixos << p->prefixo;
        QSet<QString> naoChegaram;
        if (!tomarTokensPedido(m_db, prefixos, &naoChegaram, m_erro)) return false;
        for (PedidoDaComanda* p : m_pedidos)
            if (naoChegaram.contains(p->prefixo))
                return recusar(*p, RecusaPedidoComanda::NaoChegou, -1, QStringLiteral("envio dado como não chegado"));
        return true;
    }

    // What each order (by its prefix) wrote before this call, and every cart line already
    // written with the units added to it.
    bool lerEscritos()
    {
        // Collects the lines each order wrote before and those in the carts. The first group is
        // needed even when a cart no longer has the line, so that the refusal can tell how much
        // was sent. Cart ids without the form of an id are left out and count as never written.
        QStringList prefixos, ids;
        for (const PedidoDaComanda* p : m_pedidos)
            if (!p->prefixo.isEmpty()) prefixos << p->prefixo;
        if (!lerLinhasDosPedidos(m_db, prefixos, &m_escritas, m_erro)) return false;
        for (const QList<LinhaDoPedido>& dele : std::as_const(m_escritas))
            for (const LinhaDoPedido& l : dele) ids << l.id;
        for (const PedidoDaComanda* p : m_pedidos)
            for (const LinhaCarrinhoComanda& l : p->linhas)
                if (formaDeId(l.id) && !ids.contains(l.id)) ids << l.id;
        ids.removeDuplicates();
        return lerLinhasGravadasPedido(m_db, ids, &m_gravadas, m_erro);
    }

    // The prices and ingredients of every order at once, each read once: those of every line an
    // order may write (an order's writes only add to what a later one finds written). Then the
    // complement groups of every known product at once (a product's are the same for every
    // order of the call); an unknown price refuses its order before they matter.
    bool lerPrecos()
    {
        QStringList aPrecificar, comIngredientes, produtos;
        const auto juntar = [](QStringList& lista, const QString& id) {
            if (!lista.contains(id)) lista << id;
        };
        for (const PedidoDaComanda* p : m_pedidos)
            for (const LinhaCarrinhoComanda& l : p->linhas) {
                const auto g = formaDeId(l.id) ? m_gravadas.constFind(l.id) : m_gravadas.cend();
                // Nothing will be written for such a line, so its price is not needed: with 2
                // units written, a cart of 2 is skipped and a cart of 3 is priced. When the whole
                // cart has to be checked no line is skipped.
                if (!m_o.carrinhoInteiro && g != m_gravadas.cend() && (l.umaVez || l.quantidade <= g->quantidade)) continue;
                juntar(aPrecificar, l.precoId);
                juntar(comIngredientes, l.precoId);
                juntar(produtos, l.precoId);
                for (const QString& s : l.outrosPrecos) juntar(aPrecificar, s);
                for (const QString& c : l.complementos.value_or(QStringList())) juntar(comIngredientes, c);
            }
        if (!aPrecificar.isEmpty() && (!lerPrecosPedido(m_db, aPrecificar, m_o.somenteAVenda, &m_precos, m_erro) ||
                                       !lerIngredientesPrecos(m_db, comIngredientes, &m_ingredientes, m_erro)))
            return false;
        // Unknown prices have no groups to load, and complement lines are choices inside a
        // product's groups, not products with groups to check.
        produtos.removeIf([&](const QString& id) { return !m_precos.contains(id) || m_precos.value(id).tipo == kTipoLinhaComplemento; });
        return produtos.isEmpty() || carregarGruposComplementosPrecos(m_db, produtos, &m_grupos, m_erro);
    }

    // What the tab holds of each cart line, as the orders before it in this call leave it.
    bool destinos(PedidoDaComanda& p)
    {
        // Fills p.destinos with one entry for each cart line, also for lines that write nothing,
        // because the later steps use the same index for both lists.
        bool algum = false;
        for (qsizetype n = 0; n < p.linhas.size(); ++n) {
            const LinhaCarrinhoComanda& l = p.linhas[n];
            const auto g = formaDeId(l.id) ? m_gravadas.constFind(l.id) : m_gravadas.cend();
            const LinhaGravadaPedido* antes = g == m_gravadas.cend() ? nullptr : &*g;
            DestinoLinhaPedido d;
            p.carrinho = destinoLinhaPedido(l.id, l.quantidade, antes, p.comandaCarrinho, p.vendaCarrinho, l.umaVez, &d);
            if (p.carrinho != CarrinhoPedido::Aceito) {
                // A refusal is only possible for a line already written, since destinoLinhaPedido
                // accepts a new one at once, so antes is not null here.
                p.gravada = *antes;
                return recusar(p, RecusaPedidoComanda::Carrinho, n, QStringLiteral("carrinho recusado"));
            }
            // Lets an order that is already complete answer with its sale, though no sale is
            // looked up for it later.
            if (antes && p.venda.isEmpty()) p.venda = antes->venda;
            algum = algum || d.escrever;
            p.destinos << d;
        }
        if (!p.prefixo.isEmpty()) {
            QStringList dela;
            for (const LinhaCarrinhoComanda& l : p.linhas) dela << l.id;
            // Lines are compared by id, so an item taken out of the cart after it was sent shows
            // up here; the loop above sees only what the cart still has. The list passed is an
            // implicitly shared copy, so the pointer holds only while m_escritas keeps that
            // order's list unchanged.
            if (const LinhaDoPedido* falta = conferirCarrinhoPedido(m_escritas.value(p.prefixo), dela)) {
                p.carrinho = CarrinhoPedido::Diminuido;
                p.gravada = m_gravadas.value(falta->id, {falta->venda, falta->comanda, 0, 0});
                p.faltando = falta->descricao;
                p.destinos.clear();
                return recusar(p, RecusaPedidoComanda::Carrinho, -1, QStringLiteral("carrinho recusado"));
            }
        }
        // Each line was accepted and none has units left to write: this is a repeated send, and
        // gravarPedido stops there.
        p.jaGravado = !algum;
        return true;
    }

    // The tab's first order finds (or opens) the sale; each later one brings what it says.
    VendaDaChamada* vendaDoPedido(PedidoDaComanda& p)
    {
        // A second order for the same tab reuses the sale found by the first, so its lines join
        // the same list. The copy in memory takes over the new name and person, since the next
        // order's header is compared with it and not with the database.
        if (p.cabecalho.comanda > 0 && m_porComanda.contains(p.cabecalho.comanda)) {
            VendaDaChamada* v = &m_porComanda[p.cabecalho.comanda];
            if (!ajustarCabecalhoPedido(m_db, v->venda, p.cabecalho, m_erro)) return nullptr;
            if (p.cabecalho.identificacao) v->venda.identificacao = *p.cabecalho.identificacao;
            if (p.cabecalho.pessoaId) v->venda.pessoaId = *p.cabecalho.pessoaId;
            return v;
        }
        VendaPedido lida;
        // The caller's own way of finding the sale takes the place of the usual one when it is
        // given.
        if (m_o.venda ? !m_o.venda(m_db, p, &lida, m_erro) : !vendaDaComandaPedido(m_db, p.cabecalho, &lida, m_erro)) return nullptr;
        VendaDaChamada* v = p.cabecalho.comanda > 0 ? &m_porComanda[p.cabecalho.comanda]
                                                    : m_semComanda.emplace_back(std::make_unique<VendaDaChamada>()).get();
        v->venda = lida;
        m_emOrdem << v;
        return v;
    }

    // Looks only at lines that will be written, including their further prices, because lerPrecos
    // may have skipped the others and they would wrongly seem unknown.
    bool conferirPrecos(PedidoDaComanda& p)
    {
        for (qsizetype n = 0; n < p.linhas.size(); ++n) {
            if (!p.destinos[n].escrever) continue;
            const LinhaCarrinhoComanda& l = p.linhas[n];
            QStringList dela{l.precoId};
            dela += l.outrosPrecos;
            for (const QString& id : dela)
                if (!m_precos.contains(id)) {
                    p.precoDesconhecido = id;
                    return recusar(p, RecusaPedidoComanda::PrecoDesconhecido, n, "preço desconhecido: " + id);
                }
        }
        return true;
    }

    // Each product line's complements within its groups' limits, whether or not any came;
    // produtoDaLinha gets, for each complement line of a group, its product line.
    bool conferirComplementos(PedidoDaComanda& p, QHash<qsizetype, qsizetype>* produtoDaLinha,
                              QHash<qsizetype, ConferenciaComplementosPedido>* conferencias)
    {
        QHash<QString, qsizetype> produtoDoGrupo;
        const auto complemento = [&](const LinhaCarrinhoComanda& l) { return m_precos.value(l.precoId).tipo == kTipoLinhaComplemento; };
        for (qsizetype n = 0; n < p.linhas.size(); ++n)
            if (const LinhaCarrinhoComanda& l = p.linhas[n];
                !l.complementos && !l.agrupamento.isEmpty() && !complemento(l) && !produtoDoGrupo.contains(l.agrupamento))
                produtoDoGrupo.insert(l.agrupamento, n);
        for (qsizetype n = 0; n < p.linhas.size(); ++n)
            if (const LinhaCarrinhoComanda& l = p.linhas[n]; !l.complementos && complemento(l) && produtoDoGrupo.contains(l.agrupamento))
                produtoDaLinha->insert(n, produtoDoGrupo.value(l.agrupamento));
        for (qsizetype n = 0; n < p.linhas.size(); ++n) {
            const LinhaCarrinhoComanda& l = p.linhas[n];
            if (!m_o.carrinhoInteiro && !p.destinos[n].escrever) continue;
            QStringList escolhidos;
            // A line with its own list uses it. Complement lines and further products of a group
            // that already has an owner are skipped; a product without a group is checked with no
            // choices.
            if (l.complementos) escolhidos = *l.complementos;
            else if (complemento(l) || (!l.agrupamento.isEmpty() && produtoDoGrupo.value(l.agrupamento) != n)) continue;
            else
                for (qsizetype k = 0; k < p.linhas.size(); ++k)
                    if (produtoDaLinha->value(k, -1) == n) escolhidos << p.linhas[k].precoId;
            ConferenciaComplementosPedido& c = (*conferencias)[n];
            if (!conferirComplementosPedido(m_db, l.precoId, escolhidos, &m_grupos, &c, m_erro)) return false;
            if (c.resultado != ComplementosPedido::Aceitos) {
                p.conferencia = c;
                return recusar(p, RecusaPedidoComanda::Complementos, n, c.recusa);
            }
        }
        return true;
    }

    // What the tab holds of each cart line now, for the orders after this one.
    void anotarEscritas(const PedidoDaComanda& p)
    {
        // The lines reach the database only in adicionarLinhas, after all orders, so a later order
        // with the same line can learn of it only from here. Without this note it would write the
        // same id again.
        for (qsizetype n = 0; n < p.linhas.size(); ++n) {
            const DestinoLinhaPedido& d = p.destinos[n];
            if (!d.escrever || !formaDeId(p.linhas[n].id)) continue;
            LinhaGravadaPedido& l = m_gravadas[p.linhas[n].id];
            const bool acrescimo = d.id != p.linhas[n].id;
            // Only a line written under its own id joins the order's list; an addition belongs to
            // a line that is already there.
            if (!acrescimo && !p.prefixo.isEmpty() && d.id.startsWith(p.prefixo))
                m_escritas[p.prefixo].append({d.id, p.linhas[n].descricao, p.venda, int(p.comandaCarrinho)});
            // An addition of 2 to a stored 3 leaves 5 units and one more addition; a new line
            // starts with its own quantity and none.
            l = {p.venda, int(p.comandaCarrinho), acrescimo ? l.quantidade + d.quantidade : d.quantidade, acrescimo ? l.acrescimos + 1 : 0};
        }
    }

    // A refusal can come after the sale was opened or its header changed, and nothing here takes
    // that back: on false the caller's transaction has to be rolled back. An order already written
    // returns early, before a sale is looked for, so repeating it does not open a new one.
    bool gravarPedido(PedidoDaComanda& p)
    {
        if (!destinos(p)) return false;
        if (p.jaGravado) return true;
        VendaDaChamada* v = vendaDoPedido(p);
        if (!v) return false;
        p.venda = v->venda.id;
        if (!conferirPrecos(p)) return false;
        QHash<qsizetype, qsizetype> produtoDaLinha;
        QHash<qsizetype, ConferenciaComplementosPedido> conferencias;
        if (!conferirComplementos(p, &produtoDaLinha, &conferencias)) return false;
        if (!m_o.montar(m_db, p, {m_precos, m_ingredientes, conferencias, produtoDaLinha}, &v->novas, m_erro)) {
            // montar may have set a more exact reason itself, which is kept; the general one only
            // fills the gap.
            if (p.recusa == RecusaPedidoComanda::Nenhuma) p.recusa = RecusaPedidoComanda::Linhas;
            return false;
        }
        anotarEscritas(p);
        return true;
    }

    // The ingredients, the stock of a reopened tab and the totals added to the base read under
    // the tab's lock, with the automatic fee: every channel's.
    bool adicionarLinhas()
    {
        // One write for each sale and not for each order: three orders on two tabs give two calls,
        // so the base read once for a sale is used once and the totals are not built on an
        // outdated one.
        for (VendaDaChamada* v : m_emOrdem) {
            OpcoesLinhasDocumento ol;
            ol.ingredientes = &m_ingredientes;
            ol.base = v->venda.base;
            ol.taxaAtual = true;
            if (!adicionarLinhasDocumento(m_db, v->venda.id, v->novas, ol, m_erro)) return false;
        }
        return true;
    }

    QSqlDatabase& m_db;
    const QList<PedidoDaComanda*>& m_pedidos;
    const OpcoesPedidoComanda& m_o;
    QString* m_erro;
    QHash<QString, QList<LinhaDoPedido>> m_escritas; // by prefix, as this call's orders leave them
    QHash<QString, LinhaGravadaPedido> m_gravadas;
    QHash<QString, PrecoPedido> m_precos;
    IngredientesLidos m_ingredientes;
    QHash<QString, QList<GrupoComplemento>> m_grupos;
    std::map<qint64, VendaDaChamada> m_porComanda; // the tabs' sales, by tab
    // Held through pointers because m_emOrdem stores addresses: the vector may move its elements
    // as it grows, but not the sales they point to. The map beside it keeps its elements in place
    // by itself.
    std::vector<std::unique_ptr<VendaDaChamada>> m_semComanda;
    QList<VendaDaChamada*> m_emOrdem; // in the order their first order came
};
}

bool gravarPedidosComanda(QSqlDatabase& db, const QList<PedidoDaComanda*>& pedidos, const OpcoesPedidoComanda& o, QString* erro)
{
    // A new object for each call, so a transaction run again starts without the prices, lines and
    // sales read by the attempt before it.
    return ChamadaPedidos(db, pedidos, o, erro).executar();
}
