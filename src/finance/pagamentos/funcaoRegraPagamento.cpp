/*
 * Decides how much of a payment a sale takes and words the outcome. Amounts are rounded to cents
 * first; a sale that owes nothing refuses the payment, cash is capped at the debt, and other forms
 * are refused past a tolerance.
 */
#include "finance/pagamentos/funcaoRegraPagamento.h"

#include "core/text/formato/funcaoMoeda.h"

bool formaDinheiro(const QString& forma) { return forma.trimmed().toUpper() == QLatin1String("DINHEIRO"); }

double DecisaoPagamento::troco() const { return notas ? qMax(0.0, arredondarDinheiro(*notas - valor)) : 0.0; }

QString textoTroco(double troco) { return QStringLiteral("Troco: ") + floatParaMoeda(arredondarDinheiro(troco)); }

QString mensagemAcimaDoDevido(const QString& forma, double falta)
{
    return QStringLiteral("O valor restante é %1: em %2 não se recebe mais do que a venda deve (só o dinheiro dá troco).")
        .arg(floatParaMoeda(qMax(0.0, arredondarDinheiro(falta))), forma.trimmed().toUpper());
}

DecisaoPagamento decidirPagamento(const QString& forma, double valor, double falta, std::optional<double> notas)
{
    DecisaoPagamento d;
    const double v = arredondarDinheiro(valor);
    const double f = arredondarDinheiro(falta);
    d.valor = v;
    if (!(f > 0) || dinheiroZero(f)) {
        d.recusa = QStringLiteral("Não resta nenhum valor à receber nessa venda.");
        return d;
    }
    if (formaDinheiro(forma)) {
        // What the customer handed over: the notes typed beside the amount, or else the amount.
        const double entregue = notas ? arredondarDinheiro(*notas) : v;
        // The smallest of amount, debt and cash wins: valor 100, falta 80 and no notes book 80 and
        // keep 100 in notas, so troco() gives 20.
        d.valor = qMin(qMin(v, f), entregue);
        if (entregue > d.valor && !dinheiroIgual(entregue, d.valor)) d.notas = entregue;
        return d;
    }
    // An amount equal to the rounded limit is already refused.
    if (!(v < arredondarDinheiro(f + kToleranciaQuitacaoDocumento))) d.recusa = mensagemAcimaDoDevido(forma, f);
    return d;
}
