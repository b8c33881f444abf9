/*
 * Works out what a person still owes on receivables and turns it, together with the credit limit,
 * into the caption and highlight for a sale. verificarLimiteCredito decides whether a warning
 * applies and takes its figures from calcularDebitoPessoa, which reads them in a single query.
 */
#include "sales/funcaoDebitoPessoa.h"

#include "core/text/funcaoMoeda.h"
#include "core/data/uBanco.h"
#include "registers/funcaoMovimentarEstoque.h"
#include "sales/funcaoComercioTotais.h"

#include <QSqlQuery>

namespace {
// The receivables of the person with the capped paid part of each, and the person's limit, in
// one read.
const char* const kSqlDebito =
    "SELECT a.total, a.pago, (SELECT x.\"limite\" FROM \"pessoas\" x WHERE x.\"id\" = ?) FROM ("
    " SELECT SUM(r.\"valor\") AS total, SUM(CASE WHEN COALESCE(p.pago, 0) > r.\"valor\" THEN r.\"valor\""
    " ELSE COALESCE(p.pago, 0) END) AS pago"
    " FROM \"lancamentos\" r LEFT JOIN ("
    "  SELECT q.\"quitacaoid\" AS alvo, SUM(q.\"valor\") AS pago FROM \"lancamentos\" q"
    "  WHERE q.\"status\" = 1 AND q.\"quitacaoid\" IN (SELECT s.\"id\" FROM \"lancamentos\" s"
    "   WHERE s.\"pessoaid\" = ? AND s.\"operacao\" = ? AND s.\"status\" = 1)"
    "  GROUP BY q.\"quitacaoid\") p ON p.alvo = r.\"id\""
    " WHERE r.\"pessoaid\" = ? AND r.\"operacao\" = ? AND r.\"status\" = 1) a";
}

// Payments are capped per receivable, so an excess on one does not reduce another: with 100 and 50
// owed and 130 paid on the first, the debt is 150 - 100 = 50. Without receivables the sums are
// NULL and read as 0.
DebitoPessoa calcularDebitoPessoa(const QString& pessoaId)
{
    DebitoPessoa d;
    if (pessoaId.trimmed().isEmpty()) return d;
    const QSqlDatabase db = formBanco().Banco();
    QSqlQuery q(db);
    q.prepare(QString::fromLatin1(kSqlDebito));
    // The order follows the placeholders: the person for the limit, then person and operation for
    // the settlements, then the same pair for the receivables.
    for (const QVariant& v : {QVariant(pessoaId), QVariant(pessoaId), QVariant(kOperacaoContasReceber),
                              QVariant(pessoaId), QVariant(kOperacaoContasReceber)})
        q.addBindValue(v);
    if (!q.exec() || !q.next()) return d;
    d.debito = arredondarDinheiro(q.value(0).toDouble() - q.value(1).toDouble());
    d.limite = q.value(2).toDouble();
    return d;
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
        // A limit equal to the debt counts as reached: debt 500 with limit 500 gives
        // AcimaDoLimite, while limit 600 gives AbaixoDoLimite.
        a.destaque = d.limite > d.debito && !dinheiroIgual(d.limite, d.debito) ? AvisoLimiteCredito::Destaque::AbaixoDoLimite
                                                                            : AvisoLimiteCredito::Destaque::AcimaDoLimite;
    } else if (d.limite > 0 && !dinheiroZero(d.limite)) {
        a.legenda = QStringLiteral("Limite de Crédito: ") + floatParaMoeda(d.limite);
    }
    return a;
}
