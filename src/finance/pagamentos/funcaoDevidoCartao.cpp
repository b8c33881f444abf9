/*
 * Decides whether a card charge fits what a sale still owes, and keeps each charge in flight as a
 * row of "cartoesandamento" that other stations can see. lerDevidoCartao takes the sale's row and
 * reads its state, recusaCartao judges an amount against that reading, and reservarCobrancaCartao
 * does both and writes the hold in one transaction. A hold ends when its charge settles, when its
 * own station no longer knows it, or when another station takes the sale over. conferirDevidoVenda
 * puts entries about to be written through a similar limit, and excessoCartao measures afterwards
 * what was received beyond the total.
 */
#include "finance/pagamentos/funcaoDevidoCartao.h"

#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/statusComercio.h"
#include "core/text/formato/funcaoMoeda.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/pagamentos/funcaoRegraPagamento.h"
#include "core/data/conexao/relogioServidor.h"
#include "finance/caixas/funcaoCaixasTrava.h"
#include "platform/identidadeEstacao.h"

#include <QDateTime>
#include <QHash>

namespace {
void definirErro(QString* erro, const QString& m)
{
    if (erro) *erro = m;
}

// The short code shown to the user: "ab12cd34" gives "AB12C", and an id under five characters is
// used whole.
QString codigo(const QString& comercioId) { return comercioId.left(5).toUpper(); }
}

// The prefix stops before the accented letter, so "Cartão" and "CARTAO" both match, whatever
// follows them.
bool formaCartao(const QString& forma) { return forma.trimmed().toUpper().startsWith(QLatin1String("CART")); }

// Rounded after the subtraction, so that a binary residue of the two doubles is not taken for a
// debt.
double DevidoCartao::falta() const { return arredondarDinheiro(total - recebido); }

// A sale without entries gives 0, while a failed query gives nothing, so callers must not treat
// the two alike. Credits of 80, a receivable of 30 and a debit of 10 give 100; an entry of another
// operation adds nothing.
std::optional<double> recebidoVenda(const QSqlDatabase& db, const QString& comercioId)
{
    ConsultaPreparada q(db);
    // Only the document's index: the status one holds nearly every entry of the shop.
    if (!q.executar(QStringLiteral("SELECT \"operacao\", \"valor\" FROM \"lancamentos\" WHERE \"comercioid\" = ? "
                                   "AND \"status\" + 0 = 1"),
                    {comercioId}))
        return std::nullopt;
    double total = 0;
    while (q.next()) {
        const int op = q.value(0).toInt();
        // Each amount is rounded before it is added, so that stored fractions of a cent cannot
        // pile up in the sum.
        const double v = arredondarDinheiro(q.value(1).toDouble());
        if (op == kOperacaoCredito || op == kOperacaoReceber) total += v;
        else if (op == kOperacaoDebito || op == kOperacaoPagar) total -= v;
    }
    return arredondarDinheiro(total);
}

// Needs an open transaction of the caller's, since the row stays taken only as long as that lasts.
// There are three outcomes: nothing on failure, a value with existe false when the sale is not
// found, and otherwise the full reading.
std::optional<DevidoCartao> lerDevidoCartao(const QSqlDatabase& db, const QString& comercioId, QString* erro)
{
    // The sale's row is this transaction's before anything is read of it: another station's
    // hold is waited for a few seconds at most, then told.
    QString motivo;
    if (!tomarLinha(db, QStringLiteral("comercios"), comercioId, &motivo)) {
        // Only the general "record busy" text is replaced by one that speaks of the sale; another
        // reason reaches the user as it came.
        definirErro(erro, motivo == mensagemRegistroOcupado()
                              ? QStringLiteral("A venda está sendo alterada por outra estação; tente de novo em instantes.")
                              : motivo);
        return std::nullopt;
    }
    DevidoCartao d;
    {
        // Taken above: a second card payment of the sale waits until this one ends.
        ConsultaPreparada q(db);
        if (!q.executar(QStringLiteral("SELECT \"status\", \"total\" FROM \"comercios\" WHERE \"id\" = ?"), {comercioId}, erro))
            return std::nullopt;
        // A missing sale is an answer, not an error: recusaCartao refuses it and
        // conferirDevidoVenda passes over it.
        if (!q.next()) return d;
        d.existe = true;
        d.aberta = q.value(0).toInt() == kStatusComercioAberto;
        d.total = arredondarDinheiro(q.value(1).toDouble());
        q.finish();
    }
    // Read only after the row is taken, so that a station entering a payment through this same
    // function cannot slip one in between the total and the entries.
    const std::optional<double> recebido = recebidoVenda(db, comercioId);
    if (!recebido) {
        definirErro(erro, QStringLiteral("Não foi possível ler os lançamentos da venda."));
        return std::nullopt;
    }
    d.recebido = *recebido;
    return d;
}

// Works only on the values handed in, so d must come from the transaction that will act on the
// answer. The checks go from the most final reason to the least: sale gone, sale closed, amount on
// its way by card, nothing left, amount too high.
std::optional<QString> recusaCartao(const QString& comercioId, const DevidoCartao& d, double valor, double emCurso,
                                    std::optional<double> restanteVisto)
{
    if (!d.existe) return QStringLiteral("A venda do pagamento não existe mais.");
    if (!d.aberta)
        return QStringLiteral("A venda #%1 não está mais aberta (foi finalizada ou cancelada).").arg(codigo(comercioId));
    const double falta = d.falta();
    // With a total of 100, 40 received and 30 on its way by card, falta is 60 and livre is 30.
    const double livre = arredondarDinheiro(falta - emCurso);
    // Comes before the general checks so that the user learns why less is left than the sale
    // shows: with livre at 30, a payment of 50 is told of the 30 awaiting an answer. The negated
    // comparison also refuses an amount that is not a number.
    if (emCurso > 0 && !dinheiroZero(emCurso) && !(valor < arredondarDinheiro(livre + kToleranciaQuitacaoDocumento)))
        return QStringLiteral("A venda #%1 já tem %2 em pagamento com cartão aguardando resposta; falta %3 além dele.")
            .arg(codigo(comercioId), floatParaMoeda(emCurso), floatParaMoeda(qMax(0.0, livre)));
    // Catches a sale already paid or overpaid, where livre is zero or negative, and a remainder
    // that dinheiroZero counts as nothing.
    if (!(livre > 0) || dinheiroZero(livre)) return QStringLiteral("Não resta nenhum valor à receber nessa venda.");
    // Up to what the amount box takes: what is left, within the tolerance of a paid sale.
    // Above what is left no form but cash is taken: the rule of every payment.
    if (!decidirPagamento(QStringLiteral("CARTÃO"), valor, livre).recusa) return std::nullopt;
    // Reached only once the amount was refused, so a changed total alone does not stop a payment
    // that still fits. The comparison is with falta, not livre: restanteVisto must be what was
    // left before charges in flight are taken off. If 50 was seen and 30 is owed now, the text
    // explains the change.
    if (restanteVisto && !dinheiroIgual(*restanteVisto, falta))
        return QStringLiteral("O total da negociação mudou enquanto o pagamento era informado (outra estação alterou os "
                              "itens): agora falta %1. Confira o valor e tente de novo.")
            .arg(floatParaMoeda(qMax(0.0, livre)));
    return QStringLiteral("O valor restante é ") + floatParaMoeda(livre);
}

// Works in two passes: the first adds the rows up by sale, the second compares each sum with that
// sale's debt. It stops at the first sale that fails, so on false the caller must write none of
// the rows.
bool conferirDevidoVenda(const QSqlDatabase& db, const QList<QVariantMap>& linhas, QString* erro, bool* recusada)
{
    // Cleared at the start, so that a false caused by the database leaves it false; it is set only
    // beside a refusal.
    if (recusada) *recusada = false;
    // What the rows receive, sale by sale, in the form of the first of them.
    QStringList vendas;
    QHash<QString, double> valores;
    QHash<QString, QString> formas;
    QHash<QString, QStringList> ids;
    for (const QVariantMap& l : linhas) {
        const QString comercio = l.value("comercioid").toString();
        const int operacao = l.value("operacao").toInt();
        // Only money coming in is checked, and a row that gives no status counts as active.
        if (comercio.isEmpty() || (operacao != kOperacaoCredito && operacao != kOperacaoReceber) ||
            l.value("status", kStatusLancamentoAtivo).toInt() != kStatusLancamentoAtivo)
            continue;
        if (!vendas.contains(comercio)) {
            vendas << comercio;
            // A receivable is the customer's debt, never cash in the drawer: it gives no change.
            const QString forma = l.value("formadepagamento").toString();
            formas.insert(comercio, operacao == kOperacaoReceber && formaDinheiro(forma) ? QStringLiteral("A PRAZO") : forma);
        }
        // Summed because rows that fit one by one may not fit together: 30 and 40 on a sale owing
        // 60 are judged as 70.
        valores[comercio] += arredondarDinheiro(l.value("valor").toDouble());
        // Kept to find the rows that already exist in the table; the id of a new entry finds
        // nothing below and changes nothing.
        ids[comercio] << l.value("id").toString();
    }
    for (const QString& comercio : vendas) {
        const std::optional<DevidoCartao> d = lerDevidoCartao(db, comercio, erro);
        if (!d) return false;
        if (!d->existe || !d->aberta) continue;
        double jaLancado = 0;
        {
            ConsultaPreparada q(db);
            if (!q.executar(QStringLiteral("SELECT \"tipo\" FROM \"comercios\" WHERE \"id\" = ?"), {comercio}, erro))
                return false;
            const int tipo = q.next() ? q.value(0).toInt() : -1;
            q.finish();
            // A purchase's or another document's entries are written as given.
            if (tipo != kTipoComercioVenda && tipo != kTipoComercioOrcamento) continue;
            // An entry edited is counted at its new amount, not twice.
            for (const QString& id : ids.value(comercio)) {
                ConsultaPreparada e(db);
                if (!e.executar(QStringLiteral("SELECT \"operacao\", \"valor\" FROM \"lancamentos\" WHERE \"id\" = ? "
                                               "AND \"comercioid\" = ? AND \"status\" = ?"),
                                {id, comercio, kStatusLancamentoAtivo}, erro))
                    return false;
                if (!e.next()) continue;
                const int op = e.value(0).toInt();
                const double v = arredondarDinheiro(e.value(1).toDouble());
                // Signed as in recebidoVenda, because this takes back exactly what the stored
                // entry contributed to d->recebido.
                if (op == kOperacaoCredito || op == kOperacaoReceber) jaLancado += v;
                else if (op == kOperacaoDebito || op == kOperacaoPagar) jaLancado -= v;
            }
        }
        // A sale of 100 fully paid, one of whose entries is 40, has falta 0; editing that entry
        // gives 0 + 40, so its new amount is judged against 40.
        const double falta = arredondarDinheiro(d->falta() + jaLancado);
        const double valor = arredondarDinheiro(valores.value(comercio));
        const QString forma = formas.value(comercio);
        std::optional<QString> recusa = decidirPagamento(forma, valor, falta).recusa;
        // Cash typed here is refused above what is owed as well: its change is given only by the
        // dialog's cash payment, which writes the change row with it.
        if (!recusa && formaDinheiro(forma) && valor > falta && !dinheiroIgual(valor, falta))
            recusa = QStringLiteral("O valor restante é %1: o dinheiro acima do que a venda deve se recebe pelo botão "
                                    "Dinheiro, que lança o troco.")
                         .arg(floatParaMoeda(qMax(0.0, falta)));
        if (recusa) {
            definirErro(erro, *recusa);
            if (recusada) *recusada = true;
            return false;
        }
    }
    return true;
}

QString estacaoCartao() { return identidadeEstacao(); }

namespace {
// Reads the columns by position, so its indexes must follow the order of kColunasCobranca.
CobrancaEmAndamento lerCobranca(const ConsultaPreparada& q, const QDateTime& agora)
{
    CobrancaEmAndamento c;
    c.canal = q.value(0).toString();
    c.identificacao = q.value(1).toString();
    c.comercioId = q.value(2).toString();
    c.estacao = q.value(3).toString();
    c.caixaId = q.value(4).toString();
    c.valor = arredondarDinheiro(q.value(5).toDouble());
    c.desde = q.value(6).toDateTime();
    // A time that is missing or ahead of the server's gives age 0, so such a hold does not pass
    // for an abandoned one. From 12:00:00 to 12:17:30 it is 1050 seconds.
    c.idade = c.desde.isValid() && agora.isValid() ? qMax<qint64>(0, c.desde.secsTo(agora)) : 0;
    return c;
}
const QString kColunasCobranca = QStringLiteral("\"canal\", \"identificacao\", \"comercioid\", \"estacao\", \"caixaid\", "
                                                "\"valor\", \"datahora\"");

// onde goes into the SQL text as it is, so it must be a fixed condition with its values bound
// through valores. The order by time puts the oldest hold first, which reservarCobrancaCartao
// relies on when it names one.
std::optional<QList<CobrancaEmAndamento>> lerCobrancas(const QSqlDatabase& db, const QString& onde, const QVariantList& valores,
                                                       QString* erro = nullptr)
{
    // The server's clock measures every age, so stations whose own clocks differ agree on which
    // hold is old.
    const std::optional<QDateTime> agora = horaDoServidor(db, erro);
    if (!agora) return std::nullopt;
    ConsultaPreparada q(db);
    if (!q.executar("SELECT " + kColunasCobranca + " FROM \"cartoesandamento\" WHERE " + onde + " ORDER BY \"datahora\"", valores, erro))
        return std::nullopt;
    QList<CobrancaEmAndamento> r;
    while (q.next()) r << lerCobranca(q, *agora);
    return r;
}
}

// Whole minutes, rounded down: 59 seconds is less than a minute and 1050 seconds is 17 min.
QString idadeCobranca(const CobrancaEmAndamento& c)
{
    const qint64 minutos = c.idade / 60;
    return minutos < 1 ? QStringLiteral("há menos de um minuto") : QStringLiteral("há %1 min").arg(minutos);
}

// The answer leaves the transaction by two ways: a refusal goes into recusa and the body still
// returns true, while false is kept for database failures, whose text goes into erro. Nothing is
// written before every check has passed.
std::optional<QString> reservarCobrancaCartao(const CobrancaCartao& c, double emCurso, std::optional<double> restanteVisto)
{
    std::optional<QString> recusa;
    QString erro;
    const bool ok = Transacao{}.executar(formBanco().Banco(), [&](QSqlDatabase& db, QString* motivo) {
        // Each run of the body starts without a refusal, so none from an earlier run can be
        // returned.
        recusa.reset();
        // The sale's row first: two stations' sends of one sale go one after the other here.
        const std::optional<DevidoCartao> d = lerDevidoCartao(db, c.comercioId, motivo);
        if (!d) return false;
        {
            const std::optional<QList<CobrancaEmAndamento>> outras =
                lerCobrancas(db, QStringLiteral("\"comercioid\" = ? AND \"estacao\" <> ?"), {c.comercioId, c.estacao}, motivo);
            if (!outras) return false;
            if (!outras->isEmpty()) {
                const CobrancaEmAndamento& o = outras->first();
                recusa = QStringLiteral("Outra estação (%1) está cobrando esta venda no cartão desde %2 (%3); aguarde a "
                                        "resposta dela ou receba de outra forma.")
                             .arg(o.estacao, o.desde.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), idadeCobranca(o));
                // The age only adds a hint to the message. Even an abandoned hold goes on refusing
                // the charge until the operator takes it over through assumirCobrancasAbandonadas.
                if (o.idade >= kIdadeCobrancaAbandonadaS)
                    *recusa += QStringLiteral(" Se aquela estação não voltar, assuma a cobrança desta venda na tela de pagamento.");
                return true;
            }
        }
        recusa = recusaCartao(c.comercioId, *d, c.valor, emCurso, restanteVisto);
        // Without an identification the work ends with the check: no register is taken and no hold
        // is written.
        if (recusa || c.identificacao.isEmpty()) return true;
        // The register the entry goes to, taken: a closing of it waits for this charge's answer
        // (it reads the holds with the register taken), and a closed one takes no charge.
        if (!c.caixaId.isEmpty()) {
            QString lido;
            const std::optional<DadosCaixa> caixa = travarCaixa(db, c.caixaId, &lido);
            // No register together with an error text is a failed read and ends the transaction as
            // a failure; no register without one goes on to caixaRecebeLancamentos, which answers
            // for that case.
            if (!caixa && !lido.isEmpty()) {
                definirErro(motivo, lido);
                return false;
            }
            QString naoRecebe;
            if (!caixaRecebeLancamentos(caixa, lido, &naoRecebe)) {
                recusa = naoRecebe;
                return true;
            }
        }
        const std::optional<QDateTime> agora = horaDoServidor(db, motivo);
        if (!agora) return false;
        // Reserving the same channel and identification again replaces the row, with its new
        // amount and time, instead of leaving two for one charge.
        ConsultaPreparada apagar(db);
        if (!apagar.executar(QStringLiteral("DELETE FROM \"cartoesandamento\" WHERE \"canal\" = ? AND \"identificacao\" = ?"),
                             {c.canal, c.identificacao}, motivo))
            return false;
        ConsultaPreparada q(db);
        // An empty register is stored as NULL. The time is the server's, the same clock
        // lerCobrancas later measures the age with.
        return q.executar(QStringLiteral("INSERT INTO \"cartoesandamento\" (\"canal\", \"identificacao\", \"comercioid\", "
                                         "\"estacao\", \"caixaid\", \"valor\", \"datahora\") VALUES (?, ?, ?, ?, ?, ?, ?)"),
                          {c.canal, c.identificacao, c.comercioId, c.estacao, c.caixaId.isEmpty() ? QVariant() : QVariant(c.caixaId),
                           arredondarDinheiro(c.valor), *agora},
                          motivo);
    }, &erro);
    if (!ok) return erro.isEmpty() ? QStringLiteral("Não foi possível ler a venda.") : erro;
    return recusa;
}

// Leaves the identification empty, so no hold is written. The station keeps its default, this one,
// so a hold of another station still refuses the payment.
std::optional<QString> conferirCobrancaCartao(const QString& comercioId, double valor, double emCurso,
                                              std::optional<double> restanteVisto)
{
    CobrancaCartao c;
    c.comercioId = comercioId;
    c.valor = valor;
    return reservarCobrancaCartao(c, emCurso, restanteVisto);
}

// A charge without identification never had a row, so there is nothing to delete and it counts as
// released.
bool liberarCobrancaCartao(const QString& canal, const QString& identificacao)
{
    if (identificacao.isEmpty()) return true;
    ConsultaPreparada q(formBanco().Banco());
    return q.executar(QStringLiteral("DELETE FROM \"cartoesandamento\" WHERE \"canal\" = ? AND \"identificacao\" = ?"),
                      {canal, identificacao});
}

// vivas must be complete before this is called: a hold of this station missing from it is deleted,
// and an empty list ends all of the station's holds on the channel.
std::optional<QList<CobrancaEmAndamento>> liberarCobrancasSemDono(const QString& canal, const QStringList& vivas)
{
    const QSqlDatabase db = formBanco().Banco();
    const std::optional<QList<CobrancaEmAndamento>> proprias =
        lerCobrancas(db, QStringLiteral("\"canal\" = ? AND \"estacao\" = ?"), {canal, estacaoCartao()});
    if (!proprias) return std::nullopt;
    QList<CobrancaEmAndamento> liberadas;
    for (const CobrancaEmAndamento& c : *proprias) {
        if (vivas.contains(c.identificacao)) continue;
        ConsultaPreparada q(db);
        // Only this station's own row: another's of the same key is not this one's to end.
        if (!q.executar(QStringLiteral("DELETE FROM \"cartoesandamento\" WHERE \"canal\" = ? AND \"identificacao\" = ? AND \"estacao\" = ?"),
                        {canal, c.identificacao, estacaoCartao()}))
            return std::nullopt;
        liberadas << c;
    }
    return liberadas;
}

std::optional<QList<CobrancaEmAndamento>> cobrancasDeOutraEstacao(const QString& comercioId)
{
    return lerCobrancas(formBanco().Banco(), QStringLiteral("\"comercioid\" = ? AND \"estacao\" <> ?"), {comercioId, estacaoCartao()});
}

// Uses the caller's connection, so that a closing can read the holds within the transaction in
// which it took the register.
std::optional<QList<CobrancaEmAndamento>> cobrancasDoCaixa(const QSqlDatabase& db, const QString& caixaId, QString* erro)
{
    return lerCobrancas(db, QStringLiteral("\"caixaid\" = ?"), {caixaId}, erro);
}

// estacao names the station being replaced, and its holds on other sales stay as they are.
int assumirCobrancasAbandonadas(const QString& comercioId, const QString& estacao)
{
    int assumidas = 0;
    const bool ok = Transacao{}.executar(formBanco().Banco(), [&](QSqlDatabase& db, QString* motivo) {
        // The count restarts with the body, so that it tells only what this run deleted.
        assumidas = 0;
        // On the sale's row, as every charge of it decides: the holds as they stand now.
        if (!lerDevidoCartao(db, comercioId, motivo)) return false;
        const std::optional<QList<CobrancaEmAndamento>> holds =
            lerCobrancas(db, QStringLiteral("\"comercioid\" = ? AND \"estacao\" = ?"), {comercioId, estacao}, motivo);
        if (!holds) return false;
        for (const CobrancaEmAndamento& c : *holds) {
            // This station's own holds are kept even if its name is passed in. At 899 seconds a
            // hold stays, and at 900 it goes.
            if (c.estacao == estacaoCartao() || c.idade < kIdadeCobrancaAbandonadaS) continue;
            ConsultaPreparada q(db);
            if (!q.executar(QStringLiteral("DELETE FROM \"cartoesandamento\" WHERE \"canal\" = ? AND \"identificacao\" = ?"),
                            {c.canal, c.identificacao}, motivo))
                return false;
            ++assumidas;
        }
        return true;
    });
    return ok ? assumidas : -1;
}

// Nothing is returned both when there is no excess by card and when a read fails; only the text in
// erro tells them apart. With a total of 100, 130 received and 50 of it by card, excesso is 30 and
// cartao is 50: cartao is all that came by card, not the card's share of the excess.
std::optional<ExcessoCartao> excessoCartao(const QSqlDatabase& db, const QString& comercioId, double total,
                                           double tolerancia, QString* erro)
{
    const std::optional<double> recebido = recebidoVenda(db, comercioId);
    if (!recebido) {
        definirErro(erro, QStringLiteral("Não foi possível ler os lançamentos da negociação."));
        return std::nullopt;
    }
    ExcessoCartao e;
    e.excesso = arredondarDinheiro(*recebido - total);
    // An excess equal to the tolerance still passes; only one above it goes on to the card query.
    if (!(e.excesso > tolerancia) || dinheiroIgual(e.excesso, tolerancia)) return std::nullopt;
    ConsultaPreparada q(db);
    // A card entry: its form names a card, or it carries the acquirer of a card network.
    if (!q.executar(QStringLiteral("SELECT SUM(\"valor\") FROM \"lancamentos\" WHERE \"comercioid\" = ? AND \"status\" + 0 = 1 "
                                   "AND \"operacao\" IN (?, ?) AND (\"formadepagamento\" STARTING WITH 'CART' "
                                   "OR COALESCE(\"cnpjcredenciadora\", '') <> '')"),
                    {comercioId, kOperacaoCredito, kOperacaoReceber}, erro) ||
        !q.next())
        return std::nullopt;
    // SUM over no rows is NULL, which reads as 0, so a sale overpaid without any card entry ends
    // at the next check.
    e.cartao = arredondarDinheiro(q.value(0).toDouble());
    if (!(e.cartao > 0) || dinheiroZero(e.cartao)) return std::nullopt;
    return e;
}

QString mensagemExcessoCartao(const ExcessoCartao& e)
{
    return QStringLiteral("A venda recebeu %1 acima do total, com %2 em cartão. Cancele o lançamento excedente "
                          "(e estorne o cartão) antes de finalizar.")
        .arg(floatParaMoeda(e.excesso), floatParaMoeda(e.cartao));
}

// A notice only: a failed read gives no message, just as a sale without excess does, so silence
// does not prove that the sale is in order.
std::optional<QString> avisoExcessoCartao(const QString& comercioId)
{
    const QSqlDatabase db = formBanco().Banco();
    ConsultaPreparada q(db);
    if (!q.executar(QStringLiteral("SELECT \"total\" FROM \"comercios\" WHERE \"id\" = ?"), {comercioId}) || !q.next())
        return std::nullopt;
    const double total = arredondarDinheiro(q.value(0).toDouble());
    q.finish();
    const std::optional<ExcessoCartao> e = excessoCartao(db, comercioId, total, kToleranciaQuitacaoDocumento);
    if (!e) return std::nullopt;
    return mensagemExcessoCartao(*e);
}
