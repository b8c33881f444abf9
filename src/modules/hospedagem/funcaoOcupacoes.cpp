/*
 * Carries a room stay from reservation to check-out: checks its moments, prices it by tariff, and
 * keeps it in step with its sale. The stay and its sale share one id, which the lodging line
 * carries too. Changes of state are set in the record first and written by postar, which checks
 * the room and runs the accompanying writes in one transaction; on failure the callers put the old
 * values back. For check-out, prepararCheckout secures the sale and its charge, and
 * finalizarOcupacao closes the stay once bloqueioCheckout finds nothing pending.
 */
#include "modules/hospedagem/funcaoOcupacoes.h"

#include "core/data/funcaoCarimbo.h"
#include "core/mensagens.h"
#include "core/data/conexao/relogioServidor.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/transacaoBanco.h"
#include "core/records/conjuntoFilhos.h"
#include "core/records/registroBuffer.h"
#include "core/text/formato/funcaoMoeda.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/lancamentos/funcaoLancamentosPesquisa.h"
#include "sales/documento/funcaoComercioItens.h"
#include "sales/documento/funcaoComercioStatus.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "sales/documento/funcaoDocumentoVenda.h"

#include <QSqlQuery>

namespace {
const QString kAspas = QStringLiteral("\"");
QString entreAspas(const QString& t) { return kAspas + t + kAspas; }

// The guests of a stay, limited to rows with status 1. Built once on first use and shared by the
// functions that add and list guests.
const ConjuntoFilhos& hospedes()
{
    static const ConjuntoFilhos c(QStringLiteral("ocupacoespessoas"), QStringLiteral("ocupacaoid"),
                                  {{QStringLiteral("status"), 1}});
    return c;
}

// An empty moment counts as far in the past, so an expected entry without an expected exit
// is refused and two empty ones pass.
QDateTime momento(const QVariantMap& m, const QString& coluna)
{
    const QDateTime d = m.value(coluna).toDateTime();
    return d.isValid() ? d : QDateTime(QDate(1, 1, 1), QTime(0, 0));
}
// A missing column, a null and a value that is no date all count as empty.
bool vazio(const QVariantMap& m, const QString& coluna) { return !m.value(coluna).toDateTime().isValid(); }

int statusDe(const RegistroBuffer& o) { return o.valor(QStringLiteral("status")).toInt(); }

// Wraps a refusal as a result, for the paths that stop before anything is written.
ResultadoOcupacao recusar(const RecusaOcupacao& r)
{
    ResultadoOcupacao res;
    res.recusa = r;
    return res;
}

// The stay the room holds in that status, other than excetoId (empty ocupacaoId when none); a
// reservation counts from the day of its expected entry on, as the room panel shows it.
std::optional<OcupanteComodo> estadaDoComodo(const QSqlDatabase& db, const QString& localId, const QString& excetoId,
                                             int status, QString* erro)
{
    QSqlQuery q(db);
    // The kind of stay decides two pieces of the query: which entry moment is read, expected or
    // actual, and whether past reservations are left out.
    const bool reserva = status == kOcupacaoReservada;
    if (!executarSQL(q,
                     QStringLiteral("SELECT o.\"id\", o.\"%1\", l.\"nome\", l.\"codigo\" FROM \"ocupacoes\" o "
                                    "LEFT JOIN \"locais\" l ON l.\"id\" = o.\"localid\" "
                                    "WHERE o.\"localid\" = ? AND o.\"status\" = ? AND o.\"id\" <> ?%2 "
                                    "ORDER BY o.\"dataupdate\" DESC")
                         .arg(reserva ? QStringLiteral("entradaprevista") : QStringLiteral("entradaefetiva"),
                              reserva ? QStringLiteral(" AND o.\"entradaprevista\" >= CURRENT_DATE") : QString()),
                     {localId, status, excetoId}, erro))
        return std::nullopt;
    OcupanteComodo o;
    // Three outcomes must be told apart by the callers: nullopt when a query failed, an object
    // with empty ocupacaoId when the room is free, and a filled one when it is taken. Only the
    // first row is read, the one updated last.
    if (!q.next()) return o;
    o.ocupacaoId = q.value(0).toString();
    o.entrada = q.value(1).toDateTime();
    o.comodo = q.value(2).toString().trimmed();
    // A room without a name is called by its code in the messages.
    if (o.comodo.isEmpty()) o.comodo = q.value(3).toString().trimmed();
    // The first result is released before the same query object runs the guests' query.
    q.finish();
    if (!executarSQL(q,
                     QStringLiteral("SELECT p.\"nome\" FROM \"ocupacoespessoas\" h "
                                    "JOIN \"pessoas\" p ON p.\"id\" = h.\"pessoaid\" "
                                    "WHERE h.\"ocupacaoid\" = ? AND h.\"status\" = 1 ORDER BY p.\"nome\""),
                     {o.ocupacaoId}, erro))
        return std::nullopt;
    while (q.next()) o.hospedes << q.value(0).toString().trimmed();
    return o;
}

// Whether this write makes the stay open in its room: a new open stay, one turned open (a
// reservation taken in, a reopening) or an open one moved. Saving a stay that was open there
// already changes nothing of the room.
bool abreNoComodo(const RegistroBuffer& ocupacao)
{
    if (statusDe(ocupacao) != kOcupacaoOcupada) return false;
    // A new record has no earlier state to compare with, so an occupied one counts as opening
    // whatever its changed fields are.
    if (ocupacao.estado() == RegistroBuffer::Estado::Inserindo) return true;
    const QStringList alterados = ocupacao.camposAlterados();
    return alterados.contains(QStringLiteral("status")) || alterados.contains(QStringLiteral("localid"));
}

// The row posted with the writes that go with it; back in edit afterwards, as the record keeps it.
// Every write that makes a stay open goes through here and finds its room free of another open
// stay inside the same transaction, the room's row taken, so a room never holds two, also when
// two stations write at once; a room reserved for another stay
// is asked about first (before the transaction: the question holds no lock).
// A stay moved to another room (mudaDeComodo) is checked whatever its status, as the room change
// always did.
ResultadoOcupacao postar(const QSqlDatabase& db, RegistroBuffer& ocupacao,
                         const std::function<bool(QSqlDatabase&, QString*)>& passos, bool mudaDeComodo = false)
{
    ResultadoOcupacao r;
    // Decides whether the room is looked at at all. Saving notes on a stay already open in its
    // room skips both the question and the check.
    const bool abre = mudaDeComodo || abreNoComodo(ocupacao);
    const QString localId = ocupacao.valor(QStringLiteral("localid")).toString();
    if (abre && !localId.isEmpty()) {
        const std::optional<OcupanteComodo> reserva =
            estadaDoComodo(db, localId, ocupacao.id(), kOcupacaoReservada, &r.erro);
        // The reservation could not be read: r.erro already holds the reason, and nothing is
        // written.
        if (!reserva) return r;
        if (!reserva->ocupacaoId.isEmpty() && !mensagens().confirmar(mensagemComodoReservado(*reserva))) {
            // Marks that the user said no, so the caller can tell this from an error or a refusal.
            r.desistiu = true;
            return r;
        }
    }
    // Declared outside the transaction because the outcome is needed after it, to tell an occupied
    // room from a database error.
    std::optional<OcupanteComodo> ocupante;
    r.ok = gravarMestreComFilhos(db, ocupacao, [&](QSqlDatabase& banco, QString* erro) {
        // The function may run more than once, up to kTentativasTransacao; what an earlier attempt
        // found must not be taken for the result of this one.
        ocupante.reset();
        if (abre && !localId.isEmpty()) {
            // The room's row taken first: a second station making a stay open there waits for
            // this transaction, then runs again and finds this stay.
            if (!tomarLinha(banco, QStringLiteral("locais"), localId, erro)) return false;
            // Read only after the room's row is taken. Read before, another station could occupy
            // the room between this check and the write.
            ocupante = estadaDoComodo(banco, localId, ocupacao.id(), kOcupacaoOcupada, erro);
            if (!ocupante) return false;
            if (!ocupante->ocupacaoId.isEmpty()) {
                // The text is set so that the transaction ends as failed; below it is turned into
                // a refusal, which is what the caller receives.
                if (erro) *erro = mensagemComodoOcupado(*ocupante);
                return false;
            }
        }
        // The accompanying writes share the transaction with the stay, so a failure in them undoes
        // the stay's row as well. A change of room passes none.
        return !passos || passos(banco, erro);
    }, &r.erro, kTentativasTransacao);
    // Success leaves the record in edit, ready for the next change without being loaded again.
    if (r.ok) ocupacao.editar();
    else if (ocupante && !ocupante->ocupacaoId.isEmpty()) {
        // An occupied room is a rule of the business and not a database error, so the message
        // moves from erro to recusa.
        r.erro.clear();
        r.recusa = {mensagemComodoOcupado(*ocupante), AreaOcupacao::Nenhuma};
    }
    return r;
}

// The quantity of an open stay is counted again; a closed one keeps what it was charged.
CalculoOcupacao recalcular(RegistroBuffer& ocupacao, const TarifaOcupacao* tarifa, int hospedesAtivos)
{
    CalculoOcupacao c;
    // Without a tariff, or for a closed stay, the result comes back without a quantity.
    // linhaDoOcupado reads that as nothing to charge. This is also why the status must still be an
    // open one when the count is made.
    if (!tarifa || !ocupacaoEmAberto(statusDe(ocupacao))) return c;
    c = calcularOcupacao(ocupacao, *tarifa, hospedesAtivos);
    // The quantity is replaced only when it could be counted, that is with both entry and exit
    // filled; otherwise the record keeps the one it had.
    if (c.quantidade) ocupacao.definir(QStringLiteral("quantidade"), *c.quantidade);
    return c;
}

bool linhaDoOcupado(QSqlDatabase& db, const RegistroBuffer& ocupacao, const CalculoOcupacao& c, QString* erro)
{
    // A reservation, or a stay whose quantity was not counted, has no charge to write yet. That
    // counts as success, so the save goes on.
    if (statusDe(ocupacao) != kOcupacaoOcupada || !c.quantidade) return true;
    return gravarLinhaHospedagem(db, ocupacao.id(), ocupacao.valor(QStringLiteral("empresaid")).toString(),
                                 c.hospedagem, c.precoid, erro);
}
}

// Only occupied and reserved stays are open. One waiting for cleaning is already closed: its
// quantity is no longer recounted, and it can be reopened.
bool ocupacaoEmAberto(int status) { return status == kOcupacaoOcupada || status == kOcupacaoReservada; }

QString rotuloStatusOcupacao(int status)
{
    switch (status) {
    case kOcupacaoCancelada: return QStringLiteral("Cancelado");
    case kOcupacaoOcupada: return QStringLiteral("Ocupado");
    case kOcupacaoFinalizada: return QStringLiteral("Finalizado");
    case kOcupacaoReservada: return QStringLiteral("Reservado");
    // Checked out, the room waiting for cleaning: a state the desk must tell, not an unknown one.
    case kOcupacaoLimpeza: return QStringLiteral("Check-out (Limpeza)");
    default: return QStringLiteral("Desconhecido");
    }
}

QList<TarifaOcupacao> lerTarifasOcupacao(const QSqlDatabase& db, const QString& empresaId, bool* ok, QString* erro)
{
    QList<TarifaOcupacao> lista;
    FiltroSQL f;
    f.igual(QStringLiteral("status"), 1);
    // Takes the tariffs of this company together with those tied to none. With an empty empresaId
    // the filter is left out and the active tariffs of all companies are listed.
    if (!empresaId.isEmpty()) f.igualOuVazio(QStringLiteral("empresaid"), empresaId);
    const ConsultaSQL c = f.montar(QStringLiteral("SELECT \"id\", \"nome\", \"valor\", \"tempo\", \"porpessoa\", "
                                                  "\"arredondamento\", \"vencimento\", \"precoid\" FROM \"ocupacoestarifas\""),
                                   QStringLiteral(" ORDER BY \"nome\""));
    QSqlQuery q(db);
    const bool lido = executarSQL(q, c.texto, c.valores, erro);
    // An empty list may mean no tariffs or a failed read; ok is what tells them apart.
    if (ok) *ok = lido;
    // Values go into TarifaOcupacao by position, so the columns of the SELECT, the indexes here
    // and the order of the struct's fields must change together.
    while (lido && q.next())
        lista.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(), q.value(3).toInt(),
                      q.value(4).toInt(), q.value(5).toInt(), q.value(6).toString(), q.value(7).toString()});
    return lista;
}

std::optional<TarifaOcupacao> tarifaDaOcupacao(const QList<TarifaOcupacao>& tarifas, const QString& tarifaId)
{
    for (const TarifaOcupacao& t : tarifas)
        if (!tarifaId.isEmpty() && t.id == tarifaId) return t;
    return std::nullopt;
}

QString mensagemTarifaIndisponivel()
{
    return QStringLiteral("A tarifa desta ocupação não está ativa ou não pertence a esta empresa.\n\n"
                          "Escolha uma tarifa ativa em \"Tarifa de Cobrança\" para calcular a hospedagem.");
}

// Returns the first rule that fails, with the area of the window it concerns, so the order of the
// tests decides which message the user sees. The status is a separate argument because a caller
// may want the moments judged under a status other than the recorded one.
RecusaOcupacao validarOcupacao(const QVariant& status, const QVariantMap& m)
{
    if (status.isNull())
        return {QStringLiteral("Você deve informar o Status da Ocupação antes de continuar..."), AreaOcupacao::Principal};
    const int s = status.toInt();
    // A reservation needs both the moment it was made and the expected entry; the expected exit
    // may stay empty here, but the comparison further down then refuses it.
    if (s == kOcupacaoReservada && (vazio(m, QStringLiteral("reserva")) || vazio(m, QStringLiteral("entradaprevista"))))
        return {QStringLiteral("Para registrar esta Ocupação como Reserva você deve informar a data que foi feita a ") +
                    entreAspas(QStringLiteral("Reserva")) + QStringLiteral(" e quando será a ") +
                    entreAspas(QStringLiteral("Entrada Prevista")) + QStringLiteral(" do Hóspede.\n\nCaso seja uma ") +
                    entreAspas(QStringLiteral("Ocupação Efetiva (Check-in)")) +
                    QStringLiteral(" você pode mudar o Status para ") + entreAspas(QStringLiteral("Ocupado")) +
                    QStringLiteral(", neste caso é obrigatório informar apenas a data de ") +
                    entreAspas(QStringLiteral("Entrada Efetiva")) + QStringLiteral("."),
                AreaOcupacao::Reserva};
    if (s == kOcupacaoOcupada && vazio(m, QStringLiteral("entradaefetiva")))
        return {QStringLiteral("Para realizar a ") + entreAspas(QStringLiteral("Entrada Efetiva (Check-in)")) +
                    QStringLiteral(" é necessário informar a data de ") + entreAspas(QStringLiteral("Entrada Efetiva")) +
                    QStringLiteral("."),
                AreaOcupacao::Principal};
    // Both statuses mean that the guest has left, so both require the actual entry and the actual
    // exit.
    const bool saiu = s == kOcupacaoFinalizada || s == kOcupacaoLimpeza;
    if (saiu && (vazio(m, QStringLiteral("entradaefetiva")) || vazio(m, QStringLiteral("saidaefetiva"))))
        return {QStringLiteral("Para realizar a ") + entreAspas(QStringLiteral("Saída Efetiva (Check-out)")) +
                    QStringLiteral(" é necessário informar a data de ") + entreAspas(QStringLiteral("Entrada Efetiva")) +
                    QStringLiteral(" e a data de ") + entreAspas(QStringLiteral("Saída Efetiva")) + QStringLiteral("."),
                AreaOcupacao::Principal};
    // Compared only when a confirmation was given. An empty reservation moment counts as year 1
    // and passes.
    if (!vazio(m, QStringLiteral("confirmacao")) &&
        momento(m, QStringLiteral("reserva")) > momento(m, QStringLiteral("confirmacao")))
        return {QStringLiteral("A data e hora de ") + entreAspas(QStringLiteral("Confirmação da Reserva")) +
                    QStringLiteral(" não pode ser menor que a data da própria ") + entreAspas(QStringLiteral("Reserva")),
                AreaOcupacao::Reserva};
    // Applies to every status. Entry on 10/05 with exit on 09/05 is refused, equal moments pass,
    // and an expected exit without an entry passes too.
    if (momento(m, QStringLiteral("entradaprevista")) > momento(m, QStringLiteral("saidaprevista")))
        return {QStringLiteral("A data e hora de ") + entreAspas(QStringLiteral("Saída Prevista")) +
                    QStringLiteral(" não pode ser menor que a data da ") + entreAspas(QStringLiteral("Entrada Prevista")),
                AreaOcupacao::Reserva};
    // Tested only for a stay already left; for the others the actual exit may still be missing and
    // would count as year 1.
    if (saiu && momento(m, QStringLiteral("entradaefetiva")) > momento(m, QStringLiteral("saidaefetiva")))
        return {QStringLiteral("A data e hora de ") + entreAspas(QStringLiteral("Saída Efetiva")) +
                    QStringLiteral(" não pode ser menor que a data da ") + entreAspas(QStringLiteral("Entrada Efetiva")),
                AreaOcupacao::Principal};
    // An empty refusal means accepted; callers ask recusada().
    return {};
}

// Copies the moments out of the record, so that validarOcupacao works on plain values and needs no
// record.
QVariantMap momentosOcupacao(const RegistroBuffer& ocupacao)
{
    QVariantMap m;
    for (const QString& c : kColunasMomentos) m.insert(c, ocupacao.valor(c));
    return m;
}

// Prices the stay without changing the record; recalcular is what stores the quantity.
CalculoOcupacao calcularOcupacao(const RegistroBuffer& ocupacao, const TarifaOcupacao& tarifa, int hospedesAtivos)
{
    CalculoOcupacao c;
    const QDateTime entrada = ocupacao.valor(QStringLiteral("entradaefetiva")).toDateTime();
    const QDateTime saida = ocupacao.valor(QStringLiteral("saidaefetiva")).toDateTime();
    // Counted only with both ends known. Without the exit the quantity stays unset, which tells
    // the callers that the amount below is no final charge.
    if (entrada.isValid() && saida.isValid()) c.quantidade = quantidadeOcupacao(entrada, saida, tarifa.regra());
    if (c.quantidade) c.quantidade = arredondarQuantidade(*c.quantidade);
    // With nothing counted, the price rests on the quantity already in the record, so a stay still
    // running can show an amount while c.quantidade remains empty.
    const double quantidade = c.quantidade.value_or(ocupacao.valor(QStringLiteral("quantidade")).toDouble());
    c.hospedagem = valorHospedagem(tarifa.valor, quantidade, tarifa.porpessoa, hospedesAtivos);
    c.precoid = tarifa.precoid;
    return c;
}

// Gathers stay, sale, lodging line, guests and payments in one reading. nullopt means that a query
// failed; a stay that is not there comes back with existe false.
std::optional<SituacaoOcupacao> lerSituacaoOcupacao(const QSqlDatabase& db, const QString& id, QString* erro)
{
    SituacaoOcupacao s;
    QSqlQuery q(db);
    // The sale is found by the stay's own id, and so is the lodging line. The line may however sit
    // on another sale, where cobrarHospedagemNaVendaFechada puts it, so its sale is reached
    // through comercioid and must be open or finished for the line to count.
    if (!executarSQL(q,
                     QStringLiteral("SELECT o.\"id\", c.\"total\", c.\"status\", i.\"vendatotal\", i.\"id\", "
                                    "(SELECT COUNT(*) FROM \"ocupacoespessoas\" p WHERE p.\"ocupacaoid\" = o.\"id\" "
                                    "AND p.\"status\" = 1) FROM \"ocupacoes\" o "
                                    "LEFT JOIN \"comercios\" c ON c.\"id\" = o.\"id\" "
                                    "LEFT JOIN \"comerciositens\" i ON i.\"id\" = o.\"id\" AND i.\"status\" = 1 AND "
                                    "EXISTS (SELECT 1 FROM \"comercios\" x WHERE x.\"id\" = i.\"comercioid\" AND x.\"status\" IN (?, ?)) "
                                    "WHERE o.\"id\" = ?"),
                     {kStatusComercioAberto, kStatusComercioFinalizado, id}, erro))
        return std::nullopt;
    if (!q.next()) return s;
    s.existe = true;
    // The sale comes from a LEFT JOIN: a null status means the stay has no sale, and the fields of
    // the sale keep their defaults.
    if (!q.value(2).isNull()) {
        s.totalVenda = q.value(1).toDouble();
        s.statusVenda = q.value(2).toInt();
    }
    // Kept apart from the amount, because a line of 0 and no line at all call for different
    // comparisons in finalizarOcupacao.
    s.temLinhaHospedagem = !q.value(4).isNull();
    s.linhaHospedagem = q.value(3).toDouble();
    s.hospedes = q.value(5).toInt();
    q.finish();
    bool ok = true;
    // What settles the stay is what settles its sale, by the sale's own rule.
    const QList<LancamentoComercio> lancamentos = lerLancamentosComercio(db, id, &ok);
    if (!ok) {
        if (erro) *erro = QStringLiteral("Erro ao ler os lançamentos da ocupação.");
        return std::nullopt;
    }
    s.recebido = comercioTotalLancado(0, lancamentos);
    // Sums the active receivables, each less the active entries that settle it: one of 300 settled
    // by 100 and 50 leaves 150. Entries that are themselves settlements, with quitacaoid filled,
    // are kept out of the outer sum, or they would be counted as debts too.
    if (!executarSQL(q,
                     QStringLiteral("SELECT COALESCE(SUM(l.\"valor\" - COALESCE((SELECT SUM(b.\"valor\") FROM \"lancamentos\" b "
                                    "WHERE b.\"quitacaoid\" = l.\"id\" AND b.\"status\" = 1), 0)), 0) FROM \"lancamentos\" l "
                                    "WHERE l.\"comercioid\" = ? AND l.\"status\" = 1 AND l.\"operacao\" = ? "
                                    "AND (l.\"quitacaoid\" IS NULL OR l.\"quitacaoid\" = '')"),
                     {id, kOperacaoReceber}, erro) ||
        !q.next())
        return std::nullopt;
    // A receivable settled above its value gives a negative rest, such as 100 less 120; it counts
    // as nothing open and not as a credit.
    s.aReceberEmAberto = qMax(0.0, arredondarDinheiro(q.value(0).toDouble()));
    return s;
}

// What was entered for the sale less what is still to be received: 500 entered with 200 open gives
// 300 paid.
double pagoNoCupom(const SituacaoOcupacao& s) { return arredondarDinheiro(s.recebido - s.aReceberEmAberto); }

std::optional<double> pagoNoCupomDaOcupacao(const QSqlDatabase& db, const QString& id, QString* erro)
{
    const std::optional<SituacaoOcupacao> s = lerSituacaoOcupacao(db, id, erro);
    // A failed read and a stay that does not exist both give nullopt; only the first passes
    // through an error in lerSituacaoOcupacao.
    if (!s || !s->existe) return std::nullopt;
    return pagoNoCupom(*s);
}

namespace {
// A stay's line sells the stay itself, no item: nothing of it is an ingredient.
LinhaDocumento linhaHospedagem(const QSqlDatabase& db, const ValoresLinhaComercio& v)
{
    LinhaDocumento l;
    l.campos = montarLinhaComercio(db, v);
    l.comInsumos = false;
    return l;
}
}

// Creates or updates the single line that charges the stay on its sale, under the stay's id. It
// runs inside the caller's transaction, so returning false undoes the caller's writes too.
bool gravarLinhaHospedagem(QSqlDatabase& db, const QString& ocupacaoId, const QString& empresaId, double valor,
                           const QString& precoId, QString* erro)
{
    // A sale that is not open takes no charge, and that is reported as success. finalizarOcupacao
    // relies on this: it compares the line with the charge and handles a sale that was closed
    // without it.
    if (statusComercio(db, ocupacaoId) != kStatusComercioAberto) return true;
    QSqlQuery q(db);
    if (!executarSQL(q, QStringLiteral("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"id\" = ?"), {ocupacaoId}, erro) ||
        !q.next())
        return false;
    const bool existe = q.value(0).toInt() > 0;
    q.finish();
    const double v = arredondarDinheiro(valor);
    if (existe) {
        // The line is written whole, quantity 1 with unit price equal to the total: a lodging of
        // 300 is one line of 300, whatever the nights counted. Setting the status makes a line
        // that was inactive count again. An existing line may go down to 0, while a new one of 0
        // is not created.
        if (!atualizarLinha(db, QStringLiteral("comerciositens"), ocupacaoId,
                            {{QStringLiteral("descricao"), kDescricaoHospedagem},
                             {QStringLiteral("precoid"), precoId},
                             {QStringLiteral("quantidade"), 1},
                             {QStringLiteral("compraunitario"), 0.0},
                             {QStringLiteral("compratotal"), 0.0},
                             {QStringLiteral("vendaunitario"), v},
                             {QStringLiteral("vendatotal"), v},
                             {QStringLiteral("status"), kStatusLinhaAtiva}},
                            erro))
            return false;
    } else {
        // No line of nothing: a stay charged 0 gets its line once it costs something.
        if (v <= 0) return true;
        ValoresLinhaComercio l;
        l.id = ocupacaoId;
        l.comercioId = ocupacaoId;
        l.descricao = kDescricaoHospedagem;
        l.precoId = precoId;
        l.quantidade = 1;
        l.vendaUnitario = v;
        if (!empresaId.isEmpty()) l.outras.insert(QStringLiteral("empresaid"), empresaId);
        // A new line goes in through the document's own function, which takes the sale id; the
        // totals call below serves only a line changed in place.
        return adicionarLinhasDocumento(db, ocupacaoId, {linhaHospedagem(db, l)}, {}, erro);
    }
    bool aberto = true;
    // The line was changed directly, so the totals of the sale have to be written again. If the
    // sale turns out not to be open any more, the step fails and the line's change is undone with
    // it.
    return gravarTotaisComercio(db, ocupacaoId, {}, erro, nullptr, &aberto) && aberto;
}

// The ordinary save: validates, recounts, then writes the stay and its charge together. The
// calculation goes back to the caller also when the write fails.
ResultadoOcupacao gravarOcupacao(const QSqlDatabase& db, RegistroBuffer& ocupacao, const TarifaOcupacao* tarifa,
                                 int hospedesAtivos)
{
    const RecusaOcupacao recusa = validarOcupacao(ocupacao.valor(QStringLiteral("status")), momentosOcupacao(ocupacao));
    if (recusa.recusada()) return recusar(recusa);
    // Taken before recalcular, which changes the record ahead of the write; without it a failed
    // save would leave the new quantity in the record.
    const QVariant quantidadeAntes = ocupacao.valor(QStringLiteral("quantidade"));
    const CalculoOcupacao calculo = recalcular(ocupacao, tarifa, hospedesAtivos);
    ResultadoOcupacao r = postar(db, ocupacao, [&](QSqlDatabase& banco, QString* erro) {
        return linhaDoOcupado(banco, ocupacao, calculo, erro);
    });
    // A closed record cannot take a value, so the quantity is put back only while the record is
    // still open.
    if (!r.ok && ocupacao.estado() != RegistroBuffer::Estado::Fechado)
        ocupacao.definir(QStringLiteral("quantidade"), quantidadeAntes);
    r.calculo = calculo;
    return r;
}

// Readies an occupied stay for payment: fills in the exit, counts the stay, opens its sale when
// there is none and writes the lodging on it. The status stays occupied; only finalizarOcupacao
// changes it.
ResultadoOcupacao prepararCheckout(const QSqlDatabase& db, RegistroBuffer& ocupacao, const TarifaOcupacao* tarifa,
                                   int hospedesAtivos, const QString& clienteId)
{
    // A stay that is not occupied, or has no actual entry, cannot be counted for check-out. It
    // goes through the ordinary save, whose validation says what is missing.
    if (statusDe(ocupacao) != kOcupacaoOcupada || ocupacao.valor(QStringLiteral("entradaefetiva")).isNull())
        return gravarOcupacao(db, ocupacao, tarifa, hospedesAtivos);
    const QVariant saidaAntes = ocupacao.valor(QStringLiteral("saidaefetiva"));
    const QVariant quantidadeAntes = ocupacao.valor(QStringLiteral("quantidade"));
    // Puts back both values this function may change before the write, for use on refusal and on
    // failure alike.
    const auto voltar = [&] {
        if (ocupacao.estado() == RegistroBuffer::Estado::Fechado) return;
        ocupacao.definir(QStringLiteral("saidaefetiva"), saidaAntes);
        ocupacao.definir(QStringLiteral("quantidade"), quantidadeAntes);
    };
    // An exit already given by the user is respected. Otherwise the moment comes from the
    // database's clock, so the count does not depend on the clock of the station.
    if (saidaAntes.isNull()) ocupacao.definir(QStringLiteral("saidaefetiva"), agoraDoBanco());
    const RecusaOcupacao recusa = validarOcupacao(kOcupacaoOcupada, momentosOcupacao(ocupacao));
    if (recusa.recusada()) {
        voltar();
        return recusar(recusa);
    }
    const CalculoOcupacao calculo = recalcular(ocupacao, tarifa, hospedesAtivos);
    ResultadoOcupacao r = postar(db, ocupacao, [&](QSqlDatabase& banco, QString* erro) {
        QSqlQuery q(banco);
        // The sale is looked for inside the transaction and opened only when missing, so repeating
        // the check-out goes on with the same sale.
        if (!executarSQL(q, QStringLiteral("SELECT COUNT(*) FROM \"comercios\" WHERE \"id\" = ?"), {ocupacao.id()}, erro) ||
            !q.next())
            return false;
        const bool semVenda = q.value(0).toInt() == 0;
        q.finish();
        if (semVenda) {
            AberturaDocumento a;
            // The sale receives the stay's own id; this is the link by which the other functions
            // find it.
            a.id = ocupacao.id();
            a.pessoaId = clienteId;
            const QString empresa = ocupacao.valor(QStringLiteral("empresaid")).toString();
            if (!empresa.isEmpty()) a.empresaId = empresa;
            if (abrirDocumento(banco, a, erro).isEmpty()) return false;
        }
        // Must come after the sale is opened: gravarLinhaHospedagem writes nothing when it finds
        // no open sale, and still reports success.
        return linhaDoOcupado(banco, ocupacao, calculo, erro);
    });
    if (!r.ok) voltar();
    r.calculo = calculo;
    return r;
}

// Looks for what keeps a stay from being closed and stops at the first reason: no sale, the stay's
// sale open, the lodging open on another sale, then a guest's sale open. A failed query is a
// reason of its own, so an error does not pass for a free way.
BloqueioCheckout bloqueioCheckout(const QSqlDatabase& db, const QString& ocupacaoId)
{
    BloqueioCheckout b;
    QSqlQuery q(db);
    if (!executarSQL(q, QStringLiteral("SELECT \"status\" FROM \"comercios\" WHERE \"id\" = ?"), {ocupacaoId}, &b.erro)) {
        b.motivo = BloqueioCheckout::Motivo::Falhou;
        return b;
    }
    if (!q.next()) {
        b.motivo = BloqueioCheckout::Motivo::SemVenda;
        return b;
    }
    // Any status other than open passes this point, a cancelled sale included.
    if (q.value(0).toInt() == kStatusComercioAberto) {
        b.motivo = BloqueioCheckout::Motivo::VendaAberta;
        return b;
    }
    q.finish();
    // The lodging charged on a sale of its own (the stay's sale had its document already).
    if (!executarSQL(q,
                     QStringLiteral("SELECT 1 FROM \"comerciositens\" i JOIN \"comercios\" c ON c.\"id\" = i.\"comercioid\" "
                                    "WHERE i.\"id\" = ? AND i.\"comercioid\" <> ? AND c.\"status\" = ?"),
                     {ocupacaoId, ocupacaoId, kStatusComercioAberto}, &b.erro)) {
        b.motivo = BloqueioCheckout::Motivo::Falhou;
        return b;
    }
    if (q.next()) {
        b.motivo = BloqueioCheckout::Motivo::VendaAberta;
        return b;
    }
    q.finish();
    // Each guest row may have its own sale under the row's id. Only the first open one is
    // reported, by name and then by id, so with several the desk settles one and meets the next on
    // another try.
    if (!executarSQL(q,
                     QStringLiteral("SELECT h.\"id\", p.\"nome\" FROM \"ocupacoespessoas\" h "
                                    "JOIN \"comercios\" c ON c.\"id\" = h.\"id\" "
                                    "LEFT JOIN \"pessoas\" p ON p.\"id\" = h.\"pessoaid\" "
                                    "WHERE h.\"ocupacaoid\" = ? AND h.\"status\" = 1 AND c.\"status\" = ? "
                                    "ORDER BY p.\"nome\", h.\"id\""),
                     {ocupacaoId, kStatusComercioAberto}, &b.erro)) {
        b.motivo = BloqueioCheckout::Motivo::Falhou;
        return b;
    }
    if (q.next()) {
        b.motivo = BloqueioCheckout::Motivo::VendaHospedeAberta;
        b.hospedeId = q.value(0).toString();
        b.hospedeNome = q.value(1).toString();
    }
    // Reached with the motive untouched when no test found anything.
    return b;
}

namespace {
// The lodging of a stay whose sale was closed without it, decided on the sale as this
// transaction takes it: a sale still finished and not under its authorised document is
// reopened with the charge; one under its document keeps it, and the charge goes on a new
// open sale of the stay's customer (the lodging line keeps the stay's id, so the stay finds
// it there and waits for that sale); a cancelled one is refused with its message.
bool cobrarHospedagemNaVendaFechada(QSqlDatabase& db, const RegistroBuffer& ocupacao, const CalculoOcupacao& calculo,
                                    QString* erro)
{
    const QString id = ocupacao.id();
    ComercioTomado c;
    // The sale is taken before its state is judged, so the choice of path below rests on the state
    // seen by this transaction and not on what finalizarOcupacao read earlier.
    if (!tomarComercio(db, id, &c, erro)) return false;
    if (!c.existe || c.status == kStatusComercioCancelado || c.status == kStatusComercioRemovido) {
        if (erro)
            *erro = QStringLiteral("A venda desta ocupação foi cancelada: a hospedagem não foi lançada nela.\r\rConfira a "
                                   "venda em Vendas → Pesquisar Vendas antes de finalizar a ocupação.");
        return false;
    }
    // The sale was opened again since it was read, so the charge goes in the usual way.
    if (c.status == kStatusComercioAberto) return linhaDoOcupado(db, ocupacao, calculo, erro);
    // Without a document key the sale can be reopened. That has to come first, because the lodging
    // line is written only into an open sale.
    if (c.chavenfe.isEmpty()) return reabrirComercioNaTransacao(db, id, erro) && linhaDoOcupado(db, ocupacao, calculo, erro);
    QString pessoa;
    {
        // The block ends the life of the prepared query before the writes that follow on the same
        // connection.
        ConsultaPreparada q(db);
        if (!q.executar(QStringLiteral("SELECT c.\"pessoaid\", c.\"numeronfe\", (SELECT COUNT(*) FROM \"comerciositens\" i "
                                       "WHERE i.\"id\" = c.\"id\") FROM \"comercios\" c WHERE c.\"id\" = ?"),
                        {id}, erro) ||
            !q.next())
            return false;
        pessoa = q.value(0).toString();
        // A lodging already on that document (of another amount) stays as it was declared.
        if (q.value(2).toInt() > 0) {
            if (erro)
                *erro = mensagemVendaSobNota(c.chavenfe, q.value(1).toInt()) +
                        QStringLiteral("\r\rA hospedagem desta ocupação está nessa nota por outro valor: cancele a nota "
                                       "fiscal para lançar o novo valor, ou cobre a diferença numa venda à parte.");
            return false;
        }
    }
    // No id is set here, unlike in prepararCheckout: the stay's id already belongs to the closed
    // sale, so the new one gets an id of its own.
    AberturaDocumento a;
    a.pessoaId = pessoa;
    if (!c.empresaid.isEmpty()) a.empresaId = c.empresaid;
    const QString nova = abrirDocumento(db, a, erro);
    if (nova.isEmpty()) return false;
    ValoresLinhaComercio l;
    // The line belongs to the new sale through comercioId but keeps the stay's id.
    // lerSituacaoOcupacao and bloqueioCheckout find it by that id.
    l.id = id;
    l.comercioId = nova;
    l.descricao = kDescricaoHospedagem;
    l.precoId = calculo.precoid;
    l.quantidade = 1;
    l.vendaUnitario = arredondarDinheiro(calculo.hospedagem);
    if (!c.empresaid.isEmpty()) l.outras.insert(QStringLiteral("empresaid"), c.empresaid);
    return adicionarLinhasDocumento(db, nova, {linhaHospedagem(db, l)}, {}, erro);
}
}

QString mensagemHospedagemComNotaPendente(int numero)
{
    return QStringLiteral("A nota fiscal N°%1 da venda desta ocupação foi tentada e ainda não foi confirmada pela SEFAZ: se "
                          "for autorizada, ela vale pela venda como está agora, sem a hospedagem.\r\rDeseja lançar a "
                          "hospedagem na venda mesmo assim?")
        .arg(numero);
}

QString mensagemVendaHospedeAberta(const QString& nome)
{
    return QStringLiteral("AVISO: Existe uma venda em aberto para este Hóspede: ") + entreAspas(nome) +
           QStringLiteral(".\n\nVocê pode finalizar ou cancelar a venda para conseguir finalizar o registro de ocupação!");
}

// Closes the stay as checked out and waiting for cleaning. When its finished sale lacks the right
// lodging charge, that charge is written instead and the stay remains occupied until it is paid.
// The reason for not closing goes to bloqueio, when the caller gives one.
ResultadoOcupacao finalizarOcupacao(const QSqlDatabase& db, RegistroBuffer& ocupacao, const TarifaOcupacao* tarifa,
                                    int hospedesAtivos, BloqueioCheckout* bloqueio)
{
    const QVariant statusAntes = ocupacao.valor(QStringLiteral("status"));
    const QVariant quantidadeAntes = ocupacao.valor(QStringLiteral("quantidade"));
    // The last count of the stay, while it is still occupied.
    const CalculoOcupacao calculo = recalcular(ocupacao, tarifa, hospedesAtivos);
    ocupacao.definir(QStringLiteral("status"), kOcupacaoLimpeza);
    // Returns the record to the state it had on entry; used by each path that ends without a
    // committed write.
    const auto voltar = [&] {
        if (ocupacao.estado() == RegistroBuffer::Estado::Fechado) return;
        ocupacao.definir(QStringLiteral("status"), statusAntes);
        ocupacao.definir(QStringLiteral("quantidade"), quantidadeAntes);
    };
    const RecusaOcupacao recusa = validarOcupacao(kOcupacaoLimpeza, momentosOcupacao(ocupacao));
    if (recusa.recusada()) {
        voltar();
        return recusar(recusa);
    }
    BloqueioCheckout b;
    // A sale paid and closed during the stay never got the lodging line (it is written only
    // into an open sale): the charge goes into it now, reopened, and is paid before check-out.
    if (statusAntes.toInt() == kOcupacaoOcupada && calculo.quantidade) {
        QString erroLeitura;
        const std::optional<SituacaoOcupacao> s = lerSituacaoOcupacao(db, ocupacao.id(), &erroLeitura);
        if (!s) {
            voltar();
            if (bloqueio) *bloqueio = {BloqueioCheckout::Motivo::Falhou, {}, {}, erroLeitura};
            ResultadoOcupacao falha;
            falha.erro = erroLeitura;
            return falha;
        }
        // With a line, the question is whether its amount still matches: a line of 200 against a
        // charge of 300 is pending. Without a line, any charge other than zero is pending, so a
        // free stay passes.
        const bool semCobranca = s->temLinhaHospedagem ? !dinheiroIgual(s->linhaHospedagem, calculo.hospedagem)
                                                       : !dinheiroZero(calculo.hospedagem);
        if (s->statusVenda == kStatusComercioFinalizado && semCobranca) {
            // An attempt of the sale's invoice not answered yet may still be authorised for the
            // sale as it stands: the desk decides knowing it.
            if (const int pendente = numeroNotaSemResposta(db, ocupacao.id());
                pendente > 0 && !mensagens().confirmar(mensagemHospedagemComNotaPendente(pendente))) {
                voltar();
                ResultadoOcupacao desistiu;
                desistiu.desistiu = true;
                return desistiu;
            }
            // The stay goes back to occupied before this write. It is not closing yet, and
            // linhaDoOcupado writes the charge only for an occupied stay.
            ocupacao.definir(QStringLiteral("status"), statusAntes);
            ResultadoOcupacao r = postar(db, ocupacao, [&](QSqlDatabase& banco, QString* erro) {
                return cobrarHospedagemNaVendaFechada(banco, ocupacao, calculo, erro);
            });
            // Even a successful write is no check-out: the charge now waits for payment, so the
            // result below is set to not ok with HospedagemPendente as the motive.
            b.motivo = r.ok ? BloqueioCheckout::Motivo::HospedagemPendente : BloqueioCheckout::Motivo::Falhou;
            b.erro = r.erro;
            if (bloqueio) *bloqueio = b;
            r.ok = false;
            r.calculo = calculo;
            // After a successful write the record already matches the database and is left alone;
            // only a failure puts the old values back.
            if (b.motivo == BloqueioCheckout::Motivo::Falhou) voltar();
            return r;
        }
    }
    ResultadoOcupacao r = postar(db, ocupacao, [&](QSqlDatabase& banco, QString* erro) {
        // Checked again inside the write: another station may have reopened a sale meanwhile.
        b = bloqueioCheckout(banco, ocupacao.id());
        if (b.motivo == BloqueioCheckout::Motivo::Nenhum) return true;
        // The word "bloqueado" serves only to make the transaction fail. The real reason travels
        // in b, which is copied to bloqueio below.
        if (erro) *erro = b.motivo == BloqueioCheckout::Motivo::Falhou ? b.erro : QStringLiteral("bloqueado");
        return false;
    });
    if (bloqueio) *bloqueio = b;
    if (!r.ok) voltar();
    return r;
}

// Cancels the stay and, when its sale is open and has no lodging line, leaves a line without price
// there as a marker. The sale itself is not cancelled here.
ResultadoOcupacao cancelarOcupacao(const QSqlDatabase& db, RegistroBuffer& ocupacao)
{
    const QVariant statusAntes = ocupacao.valor(QStringLiteral("status"));
    ocupacao.definir(QStringLiteral("status"), kOcupacaoCancelada);
    // Checked with the new status, so the moments required for check-in or check-out are not asked
    // for; the order of reservation and expected dates still is.
    const RecusaOcupacao recusa = validarOcupacao(kOcupacaoCancelada, momentosOcupacao(ocupacao));
    if (recusa.recusada()) {
        ocupacao.definir(QStringLiteral("status"), statusAntes);
        return recusar(recusa);
    }
    ResultadoOcupacao r = postar(db, ocupacao, [&](QSqlDatabase& banco, QString* erro) {
        const QString id = ocupacao.id();
        // The marker only in an open sale of the stay: a line never stands without its sale.
        if (statusComercio(banco, id) != kStatusComercioAberto) return true;
        QSqlQuery q(banco);
        if (!executarSQL(q, QStringLiteral("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"id\" = ?"), {id}, erro) ||
            !q.next())
            return false;
        // A lodging line already written stays as it is, with its amount; the marker uses the same
        // id and would collide with it.
        if (q.value(0).toInt() > 0) return true;
        q.finish();
        ValoresLinhaComercio l;
        l.id = id;
        l.comercioId = id;
        l.descricao = QStringLiteral("REGISTO DE OCUPAÇÃO (CANCELADO)");
        // No price is set on the marker, as it only tells that the stay was cancelled.
        l.quantidade = 1;
        const QString empresa = ocupacao.valor(QStringLiteral("empresaid")).toString();
        if (!empresa.isEmpty()) l.outras.insert(QStringLiteral("empresaid"), empresa);
        return adicionarLinhasDocumento(banco, id, {linhaHospedagem(banco, l)}, {}, erro);
    });
    if (!r.ok && ocupacao.estado() != RegistroBuffer::Estado::Fechado)
        ocupacao.definir(QStringLiteral("status"), statusAntes);
    return r;
}

// Opens a closed stay again as reserved or occupied, through the ordinary save, so dates, count
// and room are checked as for any other stay.
ResultadoOcupacao reabrirOcupacao(const QSqlDatabase& db, RegistroBuffer& ocupacao, int novoStatus,
                                  const TarifaOcupacao* tarifa, int hospedesAtivos)
{
    const QVariant statusAntes = ocupacao.valor(QStringLiteral("status"));
    // Both ends are tested: the stay must not be open already, and the new status must be one of
    // the two open ones.
    if (ocupacaoEmAberto(statusAntes.toInt()) ||
        (novoStatus != kOcupacaoReservada && novoStatus != kOcupacaoOcupada))
        return recusar({QStringLiteral("Somente registros finalizados ou cancelados podem ser reabertos."),
                        AreaOcupacao::Principal});
    // Set before the save, because gravarOcupacao validates by the recorded status and postar
    // looks at the occupied room only when it sees the status turned to occupied.
    ocupacao.definir(QStringLiteral("status"), novoStatus);
    ResultadoOcupacao r = gravarOcupacao(db, ocupacao, tarifa, hospedesAtivos);
    // gravarOcupacao puts back the quantity by itself but knows nothing of the earlier status,
    // which is restored here.
    if (!r.ok && ocupacao.estado() != RegistroBuffer::Estado::Fechado)
        ocupacao.definir(QStringLiteral("status"), statusAntes);
    return r;
}

std::optional<OcupanteComodo> ocupanteDoComodo(const QSqlDatabase& db, const QString& localId,
                                               const QString& excetoId, QString* erro)
{
    // As in estadaDoComodo, nullopt is a failed read, while an object with an empty ocupacaoId is
    // a free room.
    return estadaDoComodo(db, localId, excetoId, kOcupacaoOcupada, erro);
}

std::optional<OcupanteComodo> reservaDoComodo(const QSqlDatabase& db, const QString& localId, const QString& excetoId,
                                              QString* erro)
{
    return estadaDoComodo(db, localId, excetoId, kOcupacaoReservada, erro);
}

QString mensagemComodoReservado(const OcupanteComodo& o)
{
    // A reservation without active guests is still announced, as "outra reserva".
    QString texto = QStringLiteral("O quarto ") + entreAspas(o.comodo) + QStringLiteral(" está reservado para ") +
                    (o.hospedes.isEmpty() ? QStringLiteral("outra reserva") : o.hospedes.join(QStringLiteral(", ")));
    if (o.entrada.isValid())
        texto += QStringLiteral(" (entrada prevista em ") + o.entrada.toString(QStringLiteral("dd/MM/yyyy hh:mm")) +
                 QLatin1Char(')');
    return texto + QStringLiteral(": deseja continuar?");
}

QString mensagemComodoOcupado(const OcupanteComodo& o)
{
    // A stay can hold the room with no active guest registered, and the message then says so.
    QString quem = o.hospedes.isEmpty() ? QStringLiteral("sem hóspedes") : o.hospedes.join(QStringLiteral(", "));
    QString texto = QStringLiteral("O quarto ") + entreAspas(o.comodo) +
                    QStringLiteral(" já está ocupado por outra ocupação em aberto (") + quem;
    if (o.entrada.isValid())
        texto += QStringLiteral(", entrada em ") + o.entrada.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    return texto + QStringLiteral(").\n\nEscolha um quarto livre, ou finalize aquela ocupação antes de trocar "
                                  "para este quarto.");
}

// Moves the stay by changing the room in the record and letting postar check the new one; the
// former room is put back when the write does not happen.
ResultadoOcupacao trocarComodoOcupacao(const QSqlDatabase& db, RegistroBuffer& ocupacao, const QString& localId)
{
    if (localId.isEmpty()) return recusar({QStringLiteral("Informe o cômodo."), AreaOcupacao::Principal});
    const QVariant antes = ocupacao.valor(QStringLiteral("localid"));
    // Must precede postar, which reads the room to check from the record.
    ocupacao.definir(QStringLiteral("localid"), localId);
    // The room is checked by the write itself, as every write that makes a stay open.
    ResultadoOcupacao r = postar(db, ocupacao, {}, antes.toString() != localId);
    // Covers a failed write, an occupied room and the user declining a reserved one, since r.ok is
    // false in all three.
    if (!r.ok && ocupacao.estado() != RegistroBuffer::Estado::Fechado) ocupacao.definir(QStringLiteral("localid"), antes);
    return r;
}

// Gives only the id of the stay now in the room, without names. nullopt is a failed read and an
// empty text a room with no occupied stay.
std::optional<QString> ocupacaoAtualDoComodo(const QSqlDatabase& db, const QString& localId, QString* erro)
{
    QSqlQuery q(db);
    if (!executarSQL(q,
                     QStringLiteral("SELECT \"id\" FROM \"ocupacoes\" WHERE \"localid\" = ? AND \"status\" = ? "
                                    "ORDER BY \"dataupdate\" DESC"),
                     {localId, kOcupacaoOcupada}, erro))
        return std::nullopt;
    // Should more than one row match, the one updated last is taken, as in estadaDoComodo.
    return q.next() ? q.value(0).toString() : QString();
}

bool adicionarHospede(const QSqlDatabase& db, const QString& ocupacaoId, const QString& pessoaId, bool* incluido,
                      QString* erro)
{
    // Success is judged by the id that incluir returns: an empty one counts as failure.
    return !hospedes()
                .incluir(db, ocupacaoId, {{QStringLiteral("pessoaid"), pessoaId}}, QStringLiteral("pessoaid"), incluido,
                         erro)
                .isEmpty();
}

ConsultaSQL consultaHospedesOcupacao(const QString& ocupacaoId)
{
    // Each guest's consumption is the total of the sale that has the guest row's id. The LEFT
    // JOINs keep a guest listed when there is no such sale or no person record; consumption or
    // name is then null.
    return hospedes().consulta(ocupacaoId,
                               QStringLiteral("c.\"total\" AS \"consumo\", p.\"docfin\" AS \"pessoadocfin\", "
                                              "p.\"nome\" AS \"pessoanome\""),
                               QStringLiteral("LEFT JOIN \"pessoas\" p ON p.\"id\" = f.\"pessoaid\" "
                                              "LEFT JOIN \"comercios\" c ON c.\"id\" = f.\"id\""),
                               QStringLiteral("p.\"nome\", f.\"id\""));
}

ConsultaSQL consultaLancamentosOcupacao(const QString& ocupacaoId)
{
    // The entries hang on the sale through comercioid, and the stay's id works there because its
    // sale shares it. Entries of a separate sale opened for the lodging are therefore not in this
    // list.
    static const ConjuntoFilhos lancamentos(QStringLiteral("lancamentos"), QStringLiteral("comercioid"),
                                            {{QStringLiteral("status"), 1}});
    // The alias "l" is passed because the join and the ordering written here call the rows by that
    // name.
    return lancamentos.consulta(ocupacaoId,
                                expressaoOperacaoNome() + QStringLiteral(" AS \"operacaonome\", p.\"nome\" AS \"pessoanome\""),
                                QStringLiteral("LEFT JOIN \"pessoas\" p ON p.\"id\" = l.\"pessoaid\""),
                                QStringLiteral("l.\"emissao\", l.\"id\""), QStringLiteral("l"));
}

ConsultaSQL consultaItensOcupacao(const QString& ocupacaoId)
{
    // Lines of the stay's sale without a condition on status, so inactive ones are listed too. A
    // lodging charged on a sale of its own does not appear, since the link is comercioid and not
    // the line's id.
    static const ConjuntoFilhos linhas(QStringLiteral("comerciositens"), QStringLiteral("comercioid"));
    // The id settles the order of lines included at the same moment, so the list keeps a steady
    // order between readings.
    return linhas.consulta(ocupacaoId, {}, {}, QStringLiteral("f.\"datainclusao\", f.\"id\""));
}
