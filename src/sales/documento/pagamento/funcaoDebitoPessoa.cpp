/*
 * Reads what a customer owes and may owe from the credit-sale ledger's totals, then turns the two
 * figures into the caption and highlight of a sale's header. The debt decides first; the limit
 * alone is shown only when no debt is left.
 */
#include "sales/documento/pagamento/funcaoDebitoPessoa.h"

#include "core/data/statusComercio.h"
#include "core/text/formato/funcaoMoeda.h"
#include "finance/fiados/funcaoFiados.h"
#include "core/data/conexao/uBanco.h"
#include "sales/documento/funcaoComercioTotais.h"

#include <QSqlQuery>

DebitoPessoa calcularDebitoPessoa(const QString& pessoaId)
{
    // One rule for the debt everywhere: the credit-sale ledger's totals.
    const TotaisFiados t = totaisFiadosPessoa(pessoaId);
    return {t.saldoDevedor(), t.limite};
}

AvisoLimiteCredito verificarLimiteCredito(int tipo, const QString& pessoaId)
{
    AvisoLimiteCredito a;
    if (tipo != kTipoComercioVenda) return a;
    a.aplicavel = true;
    a.legenda = QStringLiteral("Venda*");
    if (pessoaId.trimmed().isEmpty()) return a;
    const DebitoPessoa d = calcularDebitoPessoa(pessoaId);
    if (d.debito > 0 && !dinheiroZero(d.debito)) {
        a.legenda = QStringLiteral("AVISO: Contas a Receber: ") + floatParaMoeda(d.debito) +
                    QStringLiteral(" - Limite de Crédito: ") + floatParaMoeda(d.limite);
        // The debt must lie clearly below the limit: owing 120.00 of 500.00 gives AbaixoDoLimite,
        // while 500.00 of 500.00, or 10.00 with a limit of 0, gives AcimaDoLimite.
        a.destaque = d.limite > d.debito && !dinheiroIgual(d.limite, d.debito) ? AvisoLimiteCredito::Destaque::AbaixoDoLimite
                                                                            : AvisoLimiteCredito::Destaque::AcimaDoLimite;
    } else if (d.limite > 0 && !dinheiroZero(d.limite)) {
        a.legenda = QStringLiteral("Limite de Crédito: ") + floatParaMoeda(d.limite);
    }
    return a;
}
