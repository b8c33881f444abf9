#pragma once
#include "core/data/filtroSQL.h"
#include "modules/hospedagem/funcaoOcupacoesQuantidade.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

#include <optional>

class RegistroBuffer;

// Occupations of rooms ("ocupacoes"): a reservation, then the stay with its guests
// ("ocupacoespessoas"), its sale (the "comercios" row whose id is the occupation's, holding the
// lodging line under the same id and what was consumed), each guest's own sale (under the
// guest row's id) and the entries that pay it ("lancamentos" with comercioid = the occupation).
// Each change of an occupation is written with everything that goes with it in one
// transaction.

inline constexpr int kOcupacaoOcupada = 0;
inline constexpr int kOcupacaoFinalizada = 1;
inline constexpr int kOcupacaoReservada = 2;
inline constexpr int kOcupacaoLimpeza = 3; // checked out, the room waits for cleaning
inline constexpr int kOcupacaoCancelada = -1;

// The lodging line's description.
inline const QString kDescricaoHospedagem = QStringLiteral("HOSPEDAGEM");

// Whether the stay still changes: its charge follows it only while it is reserved or occupied;
// a finished, checked-out or cancelled one keeps what it was charged.
bool ocupacaoEmAberto(int status);

// The search's status names: 'Cancelado', 'Ocupado', 'Finalizado', 'Reservado', 'Check-out (Limpeza)',
// else 'Desconhecido'.
QString rotuloStatusOcupacao(int status);

// A tariff of the company ("ocupacoestarifas").
struct TarifaOcupacao
{
    QString id;
    QString nome;
    double valor = 1;
    int tempo = kTempoMinuto;
    int porpessoa = kCobrancaPorPessoa;
    int arredondamento = kArredondarExato;
    QString vencimento;
    QString precoid; // the item price the lodging line sells (its fiscal data); empty: none
    RegraTarifa regra() const { return {tempo, arredondamento, vencimento}; }
};
// The company's active tariffs (and those shared by every company), by name. ok false on a
// database error.
QList<TarifaOcupacao> lerTarifasOcupacao(const QSqlDatabase& db, const QString& empresaId, bool* ok = nullptr,
                                         QString* erro = nullptr);
// The occupation's tariff among them; nullopt when it is empty, inactive or of another company.
std::optional<TarifaOcupacao> tarifaDaOcupacao(const QList<TarifaOcupacao>& tarifas, const QString& tarifaId);
QString mensagemTarifaIndisponivel();

// Where a refused save sends the user.
enum class AreaOcupacao { Nenhuma, Principal, Reserva };
struct RecusaOcupacao
{
    QString mensagem;
    AreaOcupacao area = AreaOcupacao::Nenhuma;
    bool recusada() const { return !mensagem.isEmpty(); }
};
// The checks of a save, on the row's status and its six moments (an empty one is NULL).
RecusaOcupacao validarOcupacao(const QVariant& status, const QVariantMap& momentos);
// The six moments of the row, by column.
QVariantMap momentosOcupacao(const RegistroBuffer& ocupacao);
inline const QStringList kColunasMomentos = {QStringLiteral("reserva"),         QStringLiteral("confirmacao"),
                                             QStringLiteral("entradaprevista"), QStringLiteral("saidaprevista"),
                                             QStringLiteral("entradaefetiva"),  QStringLiteral("saidaefetiva")};

// The charge of the occupation as it stands: quantity (nullopt when the stay has no effective
// entry and exit, or its tariff's unit is unknown) and lodging amount.
struct CalculoOcupacao
{
    std::optional<double> quantidade;
    double hospedagem = 0;
    QString precoid; // the tariff's item price, carried by the lodging line
};
CalculoOcupacao calcularOcupacao(const RegistroBuffer& ocupacao, const TarifaOcupacao& tarifa, int hospedes);

// What the money boxes read of the database: the sale's total (nullopt: no sale), its lodging
// line and the entries' net. One read for all.
struct SituacaoOcupacao
{
    bool existe = false; // the occupation row is stored
    std::optional<double> totalVenda;
    int statusVenda = -2;
    double linhaHospedagem = 0;
    bool temLinhaHospedagem = false;
    double recebido = 0;
    // What the guest still owes of what was received: the part of the receivables ("a prazo")
    // no settlement paid yet.
    double aReceberEmAberto = 0;
    int hospedes = 0;
};
std::optional<SituacaoOcupacao> lerSituacaoOcupacao(const QSqlDatabase& db, const QString& id, QString* erro = nullptr);
// What a receipt of the stay's sale counts as paid: what its entries settled, a receivable only
// for what its settlements paid.
double pagoNoCupom(const SituacaoOcupacao& s);
// The same read as it stands now. Nothing when no stay has that id (the sale is no stay's) or
// on a database error (erro set).
std::optional<double> pagoNoCupomDaOcupacao(const QSqlDatabase& db, const QString& id, QString* erro = nullptr);

// Writes, in the caller's transaction, the lodging line of the occupation's sale: only while
// the sale exists and is open (a line never stands without its sale, and a closed sale keeps
// its lines), a new line only above 0; the sale's totals follow.
// The line carries the tariff's item price (precoId), whose register gives the invoice its
// fiscal data.
bool gravarLinhaHospedagem(QSqlDatabase& db, const QString& ocupacaoId, const QString& empresaId, double valor,
                           const QString& precoId, QString* erro = nullptr);

// The outcome of a change of the occupation.
struct ResultadoOcupacao
{
    bool ok = false;
    RecusaOcupacao recusa; // refused before anything was written
    QString erro;          // the database's reason
    bool desistiu = false; // the user answered "no" to a question (a room reserved for another stay)
    CalculoOcupacao calculo;
};

// Saves the occupation as edited: checked, its quantity computed again while it is open and
// its tariff is in force (tarifa nullptr: the quantity stays), its lodging line written while
// it is occupied, all in one transaction. The buffer is back in edit afterwards.
ResultadoOcupacao gravarOcupacao(const QSqlDatabase& db, RegistroBuffer& ocupacao, const TarifaOcupacao* tarifa,
                                 int hospedes);

// What the check-out does before it opens the stay's sale, so that the sale opens whole the
// first time: an occupied stay with its entry gets its exit (now, by the database server's
// clock) when none was typed, is counted, and its sale is made when it has none (its customer
// clienteId, the stay's company) with the lodging line written in, all in one transaction with
// the stay's save. Any other stay is saved as it is.
ResultadoOcupacao prepararCheckout(const QSqlDatabase& db, RegistroBuffer& ocupacao, const TarifaOcupacao* tarifa,
                                   int hospedes, const QString& clienteId);

// Why the check-out cannot be done yet.
struct BloqueioCheckout
{
    // HospedagemPendente: the stay's sale was closed without its lodging charge; the check-out
    // reopened it with the charge written in, to be paid before the stay is checked out.
    enum class Motivo { Nenhum, VendaAberta, SemVenda, VendaHospedeAberta, HospedagemPendente, Falhou } motivo =
        Motivo::Nenhum;
    QString hospedeId;   // the guest row whose sale is open
    QString hospedeNome;
    QString erro;
};
BloqueioCheckout bloqueioCheckout(const QSqlDatabase& db, const QString& ocupacaoId);
QString mensagemVendaHospedeAberta(const QString& nome);
QString mensagemHospedagemComNotaPendente(int numero);

// The check-out: the edits saved and the status 3 set together, when nothing blocks it (checked
// again inside the transaction). A blocked one writes nothing and says why in bloqueio, except
// a closed sale that lacks the stay's charge (or holds another amount): that sale, as the
// check-out's transaction takes it, is reopened with its lodging line written (a sale under its
// authorised document is left as it is and the lodging goes on a new open sale of the stay's
// customer instead; a cancelled one is refused with its message), the edits saved with the
// stay still occupied, and the check-out refused (HospedagemPendente) until that sale is
// settled and closed. An attempt of the sale's invoice not answered yet is asked about first
// (mensagemHospedagemComNotaPendente; "no": nothing written, desistiu).
ResultadoOcupacao finalizarOcupacao(const QSqlDatabase& db, RegistroBuffer& ocupacao, const TarifaOcupacao* tarifa,
                                    int hospedes, BloqueioCheckout* bloqueio);

// Cancels (status -1) with the edits; a sale that holds no line of the occupation yet gets the
// zero marker line, so the sale shows the cancelled stay. The sale, its lines and entries stay.
ResultadoOcupacao cancelarOcupacao(const QSqlDatabase& db, RegistroBuffer& ocupacao);

// Reopens a finished, checked-out or cancelled occupation as a reservation or as occupied,
// through the checks of a save.
ResultadoOcupacao reabrirOcupacao(const QSqlDatabase& db, RegistroBuffer& ocupacao, int novoStatus,
                                  const TarifaOcupacao* tarifa, int hospedes);

// The open stay (status 0) that holds the room, other than excetoId: empty ocupacaoId when
// none; nullopt on a database error.
struct OcupanteComodo
{
    QString ocupacaoId;
    QString comodo; // the room's name (its number when it has none)
    QDateTime entrada;
    QStringList hospedes; // active guests' names
};
std::optional<OcupanteComodo> ocupanteDoComodo(const QSqlDatabase& db, const QString& localId,
                                               const QString& excetoId, QString* erro = nullptr);
QString mensagemComodoOcupado(const OcupanteComodo& o);
// The reservation (status 2, expected from today on) that holds the room, other than excetoId;
// entrada is its expected entry.
std::optional<OcupanteComodo> reservaDoComodo(const QSqlDatabase& db, const QString& localId, const QString& excetoId,
                                              QString* erro = nullptr);
QString mensagemComodoReservado(const OcupanteComodo& o);
// Every write of an occupation that makes a stay open in a room (a save with status 0, a
// reservation taken in, a reopening as occupied, a room change) refuses a room that holds
// another open stay, checked inside its transaction, with mensagemComodoOcupado and nothing
// written; a room reserved for another stay is asked about first (mensagens().confirmar with
// mensagemComodoReservado), "no" writing nothing (desistiu).

// Moves the occupation to another room; a room that holds another open stay is refused, the
// message naming that stay, and nothing is written.
ResultadoOcupacao trocarComodoOcupacao(const QSqlDatabase& db, RegistroBuffer& ocupacao, const QString& localId);

// The room's current occupation (status 0); empty when none; nullopt on a database error.
std::optional<QString> ocupacaoAtualDoComodo(const QSqlDatabase& db, const QString& localId, QString* erro = nullptr);

// Adds the person as an active guest unless already one; false on a database error.
bool adicionarHospede(const QSqlDatabase& db, const QString& ocupacaoId, const QString& pessoaId, bool* incluido,
                      QString* erro = nullptr);

// The grids of the record.
ConsultaSQL consultaHospedesOcupacao(const QString& ocupacaoId);
ConsultaSQL consultaLancamentosOcupacao(const QString& ocupacaoId);
ConsultaSQL consultaItensOcupacao(const QString& ocupacaoId);
