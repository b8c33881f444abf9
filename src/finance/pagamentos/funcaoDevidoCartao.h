#pragma once
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantMap>
#include <QString>

#include <optional>

// The one rule of every card channel (the TEF client, the Stone and Mercado Pago terminals): a
// card is charged, and an approval is entered, only while the sale owes that amount as it
// stands then. What a sale owes is its stored total (every writer of its lines stores it in the
// same transaction) less what its confirmed entries received, read with the sale's row taken,
// so that two stations charging or entering cards for one sale go one after the other.

// Whether an entry's form of payment is a card's ("CARTÃO DE CRÉDITO", "CARTÃO DE DÉBITO"...).
bool formaCartao(const QString& forma);

// The sale as a card payment finds it.
struct DevidoCartao
{
    bool existe = false;
    bool aberta = false;
    double total = 0;
    double recebido = 0;
    // What is still to receive (below zero when it received more than its total).
    double falta() const;
};

// The sale's row taken in the caller's transaction (a station holding it past
// kEsperaLinhaOcupadaMs is told, not waited for), then its total and its confirmed entries.
// Nothing with erro on a database error or a busy sale.
std::optional<DevidoCartao> lerDevidoCartao(const QSqlDatabase& db, const QString& comercioId, QString* erro = nullptr);

// What the confirmed entries of the sale received: credits and receivables less debits and
// payables. Nothing when they cannot be read.
std::optional<double> recebidoVenda(const QSqlDatabase& db, const QString& comercioId);

// Entries typed for a sale apart from its payment dialog's own forms (a free entry, a series of
// receivables, the customer's prepaid balance), in the caller's transaction before they are
// written: what they receive together above what the sale owes, as its row taken now holds
// it, is refused by the rule of every payment (other forms within the paid-sale tolerance;
// cash too, as its change is only the cash payment's). Rows of no sale, rows that pay out, and
// a purchase's or a document's that is not open are written as given. False with the refusal
// or the database's error in erro.
// recusada, when given, says the false was the rule's refusal (words for the user), not a failure.
bool conferirDevidoVenda(const QSqlDatabase& db, const QList<QVariantMap>& linhas, QString* erro = nullptr,
                         bool* recusada = nullptr);

// The check: nothing when a card payment of valor may go onto the sale as d holds it, the
// amount already on its way by card for it (emCurso) counted as received; the refusal in
// words otherwise. restanteVisto, what was left when the amount was offered: when what is owed
// changed since, the refusal says so as the cash payment says it.
std::optional<QString> recusaCartao(const QString& comercioId, const DevidoCartao& d, double valor, double emCurso = 0,
                                    std::optional<double> restanteVisto = std::nullopt);

// This station's name, as a card charge in flight names it to the others: the installation's
// identity (identidadeEstacao), never the host name two PCs of one image share.
QString estacaoCartao();

// A card charge about to leave: its channel ("TEF", "STONE", "MERCADOPAGO") and the request's
// identification in it (empty: only checked, nothing held).
struct CobrancaCartao
{
    QString comercioId;
    QString canal;
    QString identificacao;
    double valor = 0;
    QString estacao = estacaoCartao();
    // The register its entry goes to: the charge holds it open (its closing waits for the
    // answer), and a closed one takes no charge.
    QString caixaId;
};

// Both in a transaction of its own, for a channel that charges now (the check before a
// charge leaves), together with the hold: a sale that another station is charging by card
// (its row in "cartoesandamento") is refused, naming that station and since when; when the
// charge may go and it has an identification, its own row is written in the same
// transaction, with the sale's row taken, so that a second station's send meets it. Nothing
// when it may go; the refusal or the database's error otherwise.
std::optional<QString> reservarCobrancaCartao(const CobrancaCartao& c, double emCurso = 0,
                                              std::optional<double> restanteVisto = std::nullopt);
std::optional<QString> conferirCobrancaCartao(const QString& comercioId, double valor, double emCurso = 0,
                                              std::optional<double> restanteVisto = std::nullopt);

// The charge settled (approval entered or undone, refused, never sent, given up by the
// operator): the sale is no longer held by it. False on a database error.
bool liberarCobrancaCartao(const QString& canal, const QString& identificacao);

// A hold as another station or the register's closing sees it.
struct CobrancaEmAndamento
{
    QString canal, identificacao, comercioId, estacao, caixaId;
    double valor = 0;
    QDateTime desde;
    // How long it has been held, in seconds, by the database server's clock.
    qint64 idade = 0;
};
// After this a hold of another station whose request is given up for lost may be taken over by
// the operator of another station: longer than any card request waits for its answer (the TEF
// client's 600 s), so a live station's charge has ended by then.
inline constexpr qint64 kIdadeCobrancaAbandonadaS = 15 * 60;

// Every hold of a channel this station owns whose identification is not among the live ones:
// the requests this station still waits for or has approved and not yet settled. At the start
// (and whenever the channel's own record is read) the rest have nobody left to end them: a
// stop between the hold and its record, a window closed by a crash. The holds released;
// nothing on a database error.
std::optional<QList<CobrancaEmAndamento>> liberarCobrancasSemDono(const QString& canal, const QStringList& vivas);

// The holds of another station on the sale, oldest first; the holds of a register's charges
// (caixaId), whatever station sent them. Nothing on a database error.
std::optional<QList<CobrancaEmAndamento>> cobrancasDeOutraEstacao(const QString& comercioId);
std::optional<QList<CobrancaEmAndamento>> cobrancasDoCaixa(const QSqlDatabase& db, const QString& caixaId,
                                                          QString* erro = nullptr);
// The operator at this station takes the sale over from a station that never came back: that
// station's holds on the sale older than kIdadeCobrancaAbandonadaS go (decided on the rows as
// they stand). Its request, if it ever answers, is booked only while the sale still owes it,
// and undone otherwise. How many went; -1 on a database error.
int assumirCobrancasAbandonadas(const QString& comercioId, const QString& estacao);
// "há 17 min": a hold's age as it is shown beside its station.
QString idadeCobranca(const CobrancaEmAndamento& c);

// What a finished sale was paid above its total by card, within the tolerance: nothing when
// it was not (or the entries cannot be read: erro). The finish refuses such a sale.
struct ExcessoCartao
{
    double excesso = 0; // received beyond the total
    double cartao = 0;  // received by card
};
std::optional<ExcessoCartao> excessoCartao(const QSqlDatabase& db, const QString& comercioId, double total,
                                           double tolerancia, QString* erro = nullptr);
QString mensagemExcessoCartao(const ExcessoCartao& e);
// For a channel whose approval is entered from outside (the Stone and Mercado Pago relays write
// it into the cloud store, and it is pulled): the message when the sale now holds more by card
// than its total. Nothing otherwise, or when it cannot be read.
std::optional<QString> avisoExcessoCartao(const QString& comercioId);
