#include "finance/pagamentos/funcaoDevidoCartao.h"

#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/statusComercio.h"
#include "core/text/formato/funcaoMoeda.h"
#include "finance/lancamentos/funcaoLancamentos.h"

#include <QDateTime>
#include <QHostInfo>

namespace {
void definirErro(QString* erro, const QString& m)
{
    if (erro) *erro = m;
}

QString codigo(const QString& comercioId) { return comercioId.left(5).toUpper(); }
}

bool formaCartao(const QString& forma) { return forma.trimmed().toUpper().startsWith(QLatin1String("CART")); }

double DevidoCartao::falta() const { return arredondarDinheiro(total - recebido); }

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
        const double v = arredondarDinheiro(q.value(1).toDouble());
        if (op == kOperacaoCredito || op == kOperacaoReceber) total += v;
        else if (op == kOperacaoDebito || op == kOperacaoPagar) total -= v;
    }
    return arredondarDinheiro(total);
}

std::optional<DevidoCartao> lerDevidoCartao(const QSqlDatabase& db, const QString& comercioId, QString* erro)
{
    // The sale's row is this transaction's before anything is read of it: another station's
    // hold is waited for a few seconds at most, then told.
    QString motivo;
    if (!tomarLinha(db, QStringLiteral("comercios"), comercioId, &motivo)) {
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
        if (!q.next()) return d;
        d.existe = true;
        d.aberta = q.value(0).toInt() == kStatusComercioAberto;
        d.total = arredondarDinheiro(q.value(1).toDouble());
        q.finish();
    }
    const std::optional<double> recebido = recebidoVenda(db, comercioId);
    if (!recebido) {
        definirErro(erro, QStringLiteral("Não foi possível ler os lançamentos da venda."));
        return std::nullopt;
    }
    d.recebido = *recebido;
    return d;
}

std::optional<QString> recusaCartao(const QString& comercioId, const DevidoCartao& d, double valor, double emCurso,
                                    std::optional<double> restanteVisto)
{
    if (!d.existe) return QStringLiteral("A venda do pagamento não existe mais.");
    if (!d.aberta)
        return QStringLiteral("A venda #%1 não está mais aberta (foi finalizada ou cancelada).").arg(codigo(comercioId));
    const double falta = d.falta();
    const double livre = arredondarDinheiro(falta - emCurso);
    if (emCurso > 0 && !dinheiroZero(emCurso) && !(valor < arredondarDinheiro(livre + kToleranciaQuitacaoDocumento)))
        return QStringLiteral("A venda #%1 já tem %2 em pagamento com cartão aguardando resposta; falta %3 além dele.")
            .arg(codigo(comercioId), floatParaMoeda(emCurso), floatParaMoeda(qMax(0.0, livre)));
    if (!(livre > 0) || dinheiroZero(livre)) return QStringLiteral("Não resta nenhum valor à receber nessa venda.");
    // Up to what the amount box takes: what is left, within the tolerance of a paid sale.
    if (valor < arredondarDinheiro(livre + kToleranciaQuitacaoDocumento)) return std::nullopt;
    if (restanteVisto && !dinheiroIgual(*restanteVisto, falta))
        return QStringLiteral("O total da negociação mudou enquanto o pagamento era informado (outra estação alterou os "
                              "itens): agora falta %1. Confira o valor e tente de novo.")
            .arg(floatParaMoeda(qMax(0.0, livre)));
    return QStringLiteral("O valor restante é ") + floatParaMoeda(livre);
}

QString estacaoCartao() { return QHostInfo::localHostName(); }

std::optional<QString> reservarCobrancaCartao(const CobrancaCartao& c, double emCurso, std::optional<double> restanteVisto)
{
    std::optional<QString> recusa;
    QString erro;
    const bool ok = Transacao{}.executar(formBanco().Banco(), [&](QSqlDatabase& db, QString* motivo) {
        // The sale's row first: two stations' sends of one sale go one after the other here.
        const std::optional<DevidoCartao> d = lerDevidoCartao(db, c.comercioId, motivo);
        if (!d) return false;
        {
            ConsultaPreparada q(db);
            if (!q.executar(QStringLiteral("SELECT \"estacao\", \"datahora\" FROM \"cartoesandamento\" WHERE "
                                           "\"comercioid\" = ? AND \"estacao\" <> ? ORDER BY \"datahora\""),
                            {c.comercioId, c.estacao}, motivo))
                return false;
            if (q.next()) {
                recusa = QStringLiteral("Outra estação (%1) está cobrando esta venda no cartão desde %2; aguarde a "
                                        "resposta dela ou receba de outra forma.")
                             .arg(q.value(0).toString(),
                                  q.value(1).toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
                return true;
            }
        }
        recusa = recusaCartao(c.comercioId, *d, c.valor, emCurso, restanteVisto);
        if (recusa || c.identificacao.isEmpty()) return true;
        ConsultaPreparada apagar(db);
        if (!apagar.executar(QStringLiteral("DELETE FROM \"cartoesandamento\" WHERE \"canal\" = ? AND \"identificacao\" = ?"),
                             {c.canal, c.identificacao}, motivo))
            return false;
        ConsultaPreparada q(db);
        return q.executar(QStringLiteral("INSERT INTO \"cartoesandamento\" (\"canal\", \"identificacao\", \"comercioid\", "
                                         "\"estacao\", \"valor\", \"datahora\") VALUES (?, ?, ?, ?, ?, ?)"),
                          {c.canal, c.identificacao, c.comercioId, c.estacao, arredondarDinheiro(c.valor),
                           QDateTime::currentDateTime()},
                          motivo);
    }, &erro);
    if (!ok) return erro.isEmpty() ? QStringLiteral("Não foi possível ler a venda.") : erro;
    return recusa;
}

std::optional<QString> conferirCobrancaCartao(const QString& comercioId, double valor, double emCurso,
                                              std::optional<double> restanteVisto)
{
    CobrancaCartao c;
    c.comercioId = comercioId;
    c.valor = valor;
    return reservarCobrancaCartao(c, emCurso, restanteVisto);
}

bool liberarCobrancaCartao(const QString& canal, const QString& identificacao)
{
    if (identificacao.isEmpty()) return true;
    ConsultaPreparada q(formBanco().Banco());
    return q.executar(QStringLiteral("DELETE FROM \"cartoesandamento\" WHERE \"canal\" = ? AND \"identificacao\" = ?"),
                      {canal, identificacao});
}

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
    if (!(e.excesso > tolerancia) || dinheiroIgual(e.excesso, tolerancia)) return std::nullopt;
    ConsultaPreparada q(db);
    // A card entry: its form names a card, or it carries the acquirer of a card network.
    if (!q.executar(QStringLiteral("SELECT SUM(\"valor\") FROM \"lancamentos\" WHERE \"comercioid\" = ? AND \"status\" + 0 = 1 "
                                   "AND \"operacao\" IN (?, ?) AND (\"formadepagamento\" STARTING WITH 'CART' "
                                   "OR COALESCE(\"cnpjcredenciadora\", '') <> '')"),
                    {comercioId, kOperacaoCredito, kOperacaoReceber}, erro) ||
        !q.next())
        return std::nullopt;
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
