/*
 * Sums the entries chosen by a list's filter into balance rows and totals, and fills the header of
 * the monthly revenue report. The query gives one row per group and operation. The totals are then
 * added up from those rows by operation name, not by a second query, and turned into display
 * texts. The report header is independent of this: it reads the company's row and falls back to
 * the issuer settings.
 */
#include "finance/lancamentos/funcaoLancamentosBalanco.h"

#include "core/data/conexao/uBanco.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/funcaoCNPJCPF.h"
#include "core/text/formato/funcaoMoeda.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/lancamentos/funcaoLancamentosPesquisa.h"

#include <QSqlError>
#include <QSqlQuery>

ConsultaSQL consultaBalanco(const FiltroSQL& condicoes, bool porFormaPagamento)
{
    // Both groupings come out under the alias categoria, so a reader of the rows needs no second
    // case for payment forms.
    const QString grupo = porFormaPagamento ? QStringLiteral("l.\"formadepagamento\"") : QStringLiteral("l.\"categoria\"");
    // ORDER BY 2, 1 goes by column position: operation name first, then the group. Changing the
    // order of the selected columns changes the sort.
    return condicoes.montar(QStringLiteral("SELECT ") + grupo + QStringLiteral(" AS \"categoria\", ") +
                                expressaoOperacaoNome() +
                                QStringLiteral(" AS \"operacaonome\", SUM(l.\"valor\") AS \"valor\", "
                                               "SUM(l.\"comissao\") AS \"comissao\" FROM \"lancamentos\" l"),
                            QStringLiteral(" GROUP BY ") + grupo + QStringLiteral(", l.\"operacao\" ORDER BY 2, 1"));
}

double TotaisBalanco::diferenca() const { return arredondarDinheiro(credito - debito); }

TotaisBalanco somarBalanco(const QList<QPair<QString, double>>& linhas)
{
    TotaisBalanco t;
    for (const auto& [nome, valor] : linhas) {
        const double v = arredondarDinheiro(valor);
        // The operation is recognised by its label, so the names in the rows must match
        // rotuloOperacaoLista exactly. A row with none of these four names adds to no total.
        if (nome == rotuloOperacaoLista(kOperacaoCredito)) t.credito += v;
        else if (nome == rotuloOperacaoLista(kOperacaoDebito)) t.debito += v;
        else if (nome == rotuloOperacaoLista(kOperacaoReceber)) t.receber += v;
        else if (nome == rotuloOperacaoLista(kOperacaoPagar)) t.pagar += v;
    }
    t.credito = arredondarDinheiro(t.credito);
    t.debito = arredondarDinheiro(t.debito);
    t.receber = arredondarDinheiro(t.receber);
    t.pagar = arredondarDinheiro(t.pagar);
    return t;
}

QStringList textosTotaisBalanco(const TotaisBalanco& t)
{
    return {QStringLiteral("Crédito: ") + floatParaMoeda(t.credito), QStringLiteral("Débito: ") + floatParaMoeda(t.debito),
            QStringLiteral("Diferença: ") + floatParaMoeda(t.diferenca()),
            QStringLiteral("Contas a Receber: ") + floatParaMoeda(t.receber),
            QStringLiteral("Contas a Pagar: ") + floatParaMoeda(t.pagar)};
}

bool cabecalhoMEI(const QString& empresaId, const QDate& hoje, CabecalhoMEI* c, QString* erro)
{
    c->periodo = localeBR().toString(hoje, QStringLiteral("MMMM'/'yyyy"));
    const QString data = localeBR().toString(hoje, QStringLiteral("dd 'de' MMMM 'de' yyyy"));
    // Set before the query so that a failed read still leaves a usable date; the municipality is
    // put in front of it at the end.
    c->localdata = data;
    QSqlQuery q(formBanco().Banco());
    // FIRST 1 keeps the subselect to a single value when a company has several addresses; with
    // none it yields null, which reads as an empty text.
    q.prepare(QStringLiteral("SELECT e.\"docfin\", e.\"nome\", (SELECT FIRST 1 d.\"municipio\" FROM \"enderecos\" d "
                             "WHERE d.\"origemid\" = e.\"id\") FROM \"empresas\" e WHERE e.\"id\" = ?"));
    q.addBindValue(empresaId);
    if (!q.exec()) {
        if (erro) *erro = q.lastError().text();
        return false;
    }
    // A company id without a row is not an error: all three fields then come from the issuer
    // settings and the result is still true.
    const bool achou = q.next();
    // A company registered without its document or address (the setup wizard asks for neither)
    // takes them from the issuer register, where a shop fills them for its invoices.
    const ArquivoINI emitente{QLatin1String(kArquivoEmitente)};
    const auto ou = [&emitente](const QString& proprio, const char* chave) {
        const QString t = proprio.trimmed();
        return t.isEmpty() ? emitente.lerString(QStringLiteral("Emitente"), QLatin1String(chave), {}).trimmed() : t;
    };
    c->cnpj = formatarCNPJCPF(ou(achou ? q.value(0).toString() : QString(), "CNPJCPF"));
    c->razao = ou(achou ? q.value(1).toString() : QString(), "xNome");
    const QString municipio = ou(achou ? q.value(2).toString() : QString(), "xMun");
    c->localdata = municipio.isEmpty() ? data : municipio + QStringLiteral(", ") + data;
    return true;
}
