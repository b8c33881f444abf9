/*
 * Settles one receivable or payable by writing a new credit or debit whose quitacaoid names the
 * entry being paid. The open amount is derived, not stored: carregarTermoQuitacao subtracts the
 * sum of the active payments from the entry's value, and comissaoDaQuitacao works from the same
 * snapshot. gravarQuitacao makes that read again inside its own transaction, after
 * tomarContasDaPessoa has taken the row, so figures shown earlier in a window do not decide what
 * is written.
 */
#include "finance/lancamentos/funcaoLancamentosQuitacao.h"
#include "finance/lancamentos/funcaoLancamentosCaixa.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/conexao/transacaoBanco.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/text/formato/formatoRegional.h"
#include "finance/lancamentos/funcaoLancamentos.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// A null erro is accepted, so a caller that does not need the reason can leave it out.
void definirErro(QString* erro, const QString& t)
{
    if (erro) *erro = t;
}
}

ResultadoVerificacaoQuitacao verificarQuitacao(const QString& id, int operacao, double valor, bool mostrarMensagem)
{
    // The kind comes first because the right checked next depends on it: what passes here and is
    // not kOperacaoPagar is checked against the receivables right.
    if (!operacaoAPrazo(operacao))
        return {VerificacaoQuitacao::NaoAPrazo, QStringLiteral("Este registro não é um lançamento à prazo.")};
    const char* direito = operacao == kOperacaoPagar ? kPermissaoQuitarPagar : kPermissaoQuitarReceber;
    if (!verificarPermissao(QString::fromUtf8(direito), mostrarMensagem)) return {VerificacaoQuitacao::SemPermissao, {}};
    QString erro;
    // An empty optional means the read failed, which is reported as Erro and kept apart from a
    // valid answer of zero paid.
    const std::optional<double> quitado = valorQuitado(id, &erro);
    if (!quitado) return {VerificacaoQuitacao::Erro, erro};
    // With nothing paid the entry is not reported as settled here, whatever lancamentoQuitado
    // would answer, for instance on a value of zero.
    if (*quitado > 0 && lancamentoQuitado(valor, *quitado))
        return {VerificacaoQuitacao::JaQuitada, QStringLiteral("Este lançamento foi dado baixa em seu valor total.")};
    return {VerificacaoQuitacao::Permitida, {}};
}

std::optional<TermoQuitacao> carregarTermoQuitacao(const QString& id, QString* erro)
{
    // Reads on the shared connection with no row taken, so the answer can be out of date by the
    // time a payment is saved.
    return carregarTermoQuitacao(formBanco().Banco(), id, erro);
}

bool tomarContasDaPessoa(const QSqlDatabase& db, const QString& pessoaId, const QString& lancamentoId, QString* erro)
{
    // A person id made only of blanks counts as no person. With both ids empty the function
    // answers true and takes no row, so the caller must pass at least one to be serialized against
    // other settlements.
    if (!pessoaId.trimmed().isEmpty()) return tomarLinha(db, QStringLiteral("pessoas"), pessoaId, erro);
    return lancamentoId.isEmpty() || tomarLinha(db, QStringLiteral("lancamentos"), lancamentoId, erro);
}

std::optional<TermoQuitacao> carregarTermoQuitacao(const QSqlDatabase& db, const QString& id, QString* erro)
{
    QString erroLeitura;
    const std::optional<QVariantMap> l = carregarLancamento(db, id, &erroLeitura);
    // An entry that does not exist and one that is no longer active get the same message; a text
    // in erroLeitura means the read itself failed and is passed on instead.
    if (!l || l->value("status").toInt() != kStatusLancamentoAtivo) {
        definirErro(erro, erroLeitura.isEmpty() ? QStringLiteral("Erro: NÃO ENCONTRADO LANÇAMENTO COM ESTE ID")
                                                : erroLeitura);
        return std::nullopt;
    }
    QSqlQuery q(db);
    // SUM over no rows is NULL, so COALESCE turns an entry without payments into zeros. Payments
    // whose status is not 1 are left out, which opens their amount again. The aggregate gives one
    // row even then, so a missing row is treated as an error.
    q.prepare("SELECT COALESCE(SUM(\"valor\"), 0), COALESCE(SUM(\"comissao\"), 0) FROM \"lancamentos\" "
              "WHERE \"quitacaoid\" = ? AND \"status\" = 1");
    q.addBindValue(id);
    if (!q.exec() || !q.next()) {
        definirErro(erro, q.lastError().text());
        return std::nullopt;
    }
    TermoQuitacao t;
    t.lancamento = *l;
    // Rounded after summing, since adding binary fractions can leave a residue that would upset
    // the comparisons with the rest.
    t.quitadoAntes = arredondarDinheiro(q.value(0).toDouble());
    t.comissaoAntes = arredondarDinheiro(q.value(1).toDouble());
    t.restante = arredondarDinheiro(l->value("valor").toDouble() - t.quitadoAntes);
    // Payments above the entry's value, such as 85 on an entry of 80, give a rest of 0 and not -5,
    // so gravarQuitacao sees the entry as fully settled.
    if (t.restante < 0) t.restante = 0;
    return t;
}

// The text is read by localeBR's number rules, so "12,5" on 80 gives 10. The range is not limited:
// "150" on 80 gives 120, and a negative number gives a negative amount.
std::optional<double> valorPorPercentual(double valorLancamento, const QString& texto)
{
    bool ok = false;
    const double p = localeBR().toDouble(texto.trimmed(), &ok);
    if (!ok) return std::nullopt;
    return arredondarDinheiro(valorLancamento * p / 100.0);
}

// For an entry of 100 with commission 10, two payments of 33.33 carry 3.33 each; the last one,
// 33.34, equals the rest and carries the remaining 3.34. Plain proportion would give 3.33 again
// and lose a cent.
double comissaoDaQuitacao(const TermoQuitacao& termo, double valor)
{
    const double comissao = arredondarDinheiro(termo.lancamento.value("comissao").toDouble());
    const double total = termo.lancamento.value("valor").toDouble();
    // The test on total also protects the division at the end of the function.
    if (dinheiroZero(comissao) || dinheiroZero(total)) return 0;
    const double falta = arredondarDinheiro(comissao - termo.comissaoAntes);
    if (falta <= 0) return 0;
    // The payment that closes the entry takes the rest, so the shares add up to the commission.
    if (dinheiroIgual(valor, termo.restante)) return falta;
    // The proportional share is capped at the commission still left, so a partial payment cannot
    // push the sum above the entry's commission.
    return std::min(falta, arredondarDinheiro(comissao * valor / total));
}

QString gravarQuitacao(const QString& lancamentoId, double valor, const QString& formaPagamento,
                       const QString& caixaid, QString* erro)
{
    if (caixaid.isEmpty()) {
        definirErro(erro, QStringLiteral("Escolha o Caixa Destino deste lançamento."));
        return {};
    }
    // Rounding comes before the test, so an amount under half a cent, such as 0.004, becomes 0 and
    // is refused.
    valor = arredondarDinheiro(valor);
    if (valor <= 0 || dinheiroZero(valor)) {
        definirErro(erro, QStringLiteral("Informe o valor a ser dado baixa."));
        return {};
    }
    // The entry's person, to take the person's row: the rest is read again once it is taken.
    const std::optional<QVariantMap> entrada = carregarLancamento(lancamentoId);
    // If this read finds nothing, pessoa stays empty and the entry's own row is taken instead; the
    // failure is then reported from inside the transaction.
    const QString pessoa = entrada ? entrada->value("pessoaid").toString() : QString();
    // Created outside the lambda, so a transaction that runs again uses the same id, the one
    // returned at the end.
    const QString novo = novoId();
    // What is open is read, decided on and settled in one transaction with the person's row
    // taken: a settlement made meanwhile by another station is seen, never settled twice. The
    // payment is received now: dated by the server inside the write, in the register's session
    // open then, whatever the station's clock or the moment the window was opened.
    const bool ok = Transacao{}.executar(formBanco().Banco(), [&](QSqlDatabase& db, QString* motivo) {
        if (!tomarContasDaPessoa(db, pessoa, lancamentoId, motivo)) return false;
        const std::optional<TermoQuitacao> termo = carregarTermoQuitacao(db, lancamentoId, motivo);
        if (!termo) return false;
        const QVariantMap& l = termo->lancamento;
        const int operacao = l.value("operacao").toInt();
        if (!operacaoAPrazo(operacao)) {
            definirErro(motivo, QStringLiteral("Este registro não é um lançamento à prazo."));
            return false;
        }
        // Tested before the amount, so a settled entry gets this message and not one saying the
        // amount exceeds an open value of zero.
        if (dinheiroZero(termo->restante)) {
            definirErro(motivo, QStringLiteral("Este lançamento foi dado baixa em seu valor total."));
            return false;
        }
        // dinheiroIgual lets through a payment that matches the rest but differs from it by a
        // floating-point residue.
        if (valor > termo->restante && !dinheiroIgual(valor, termo->restante)) {
            definirErro(motivo, QStringLiteral("O valor informado (%1) é maior que o valor em aberto deste lançamento (%2).")
                                    .arg(floatParaMoeda(valor), floatParaMoeda(termo->restante)));
            return false;
        }
        const QDateTime agora = QDateTime::currentDateTime(); // replaced by the server's time
        // The operation is turned from term to settled: a receivable produces a credit, a payable
        // a debit. Category, document, description and links are copied from the entry as just
        // read in this transaction, and a blank payment form becomes "DINHEIRO".
        const QVariantMap campos = {
            {"id", novo},
            {"empresaid", lerSessao(&TSessaoGlobal::empresaId)},
            {"operacao", operacao == kOperacaoReceber ? kOperacaoCredito : kOperacaoDebito},
            {"categoria", l.value("categoria")},
            {"parcela", l.value("parcela")},
            {"documento", l.value("documento")},
            {"descricao", l.value("descricao")},
            {"comissao", comissaoDaQuitacao(*termo, valor)},
            {"contratoid", l.value("contratoid")},
            {"comercioid", l.value("comercioid")},
            {"pessoaid", l.value("pessoaid")},
            {"emissao", agora},
            {"vencimento", agora.date()},
            {"valor", valor},
            {"formadepagamento", formaPagamento.trimmed().isEmpty() ? QStringLiteral("DINHEIRO") : formaPagamento},
            {"caixaid", caixaid},
            {"funcionarioid", lerSessao(&TSessaoGlobal::usuarioId)},
            {"quitacaoid", lancamentoId},
            {"status", kStatusLancamentoAtivo},
        };
        return gravarLancamentos(db, {campos}, EmissaoLancamento::Agora, motivo);
    }, erro);
    if (!ok) return {};
    return novo;
}
