/*
 * Spreads one payment over a person's open entries, counting in whole cents so that the parts add
 * up exactly. consultaQuitarVarios supplies the list and validarQuitarVarios checks the typed
 * fields against a balance the caller already holds. quitarVarios then reads the open entries
 * again under the person's row, repeats the checks on the amount, lets distribuirPagamento split
 * it and hands the resulting rows to gravarLancamentos in a single call.
 */
#include "finance/lancamentos/funcaoQuitarVarios.h"

#include "core/data/conexao/transacaoBanco.h"
#include "core/data/conexao/uBanco.h"
#include "core/funcaoLog.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/codigos/funcaoUUID.h"
#include "finance/fiados/funcaoFiados.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/lancamentos/funcaoLancamentosCaixa.h"
#include "finance/lancamentos/funcaoLancamentosQuitacao.h"
#include "core/data/conexao/relogioServidor.h"

namespace {
void definirErro(QString* erro, const QString& t)
{
    if (erro) *erro = t;
}

QString mensagemMaximo(double saldo)
{
    return QStringLiteral("Informe um valor menor ou igual a \"") + floatParaMoeda(saldo) + QStringLiteral("\"");
}
}

// Any value other than kQuitarPagar is taken as the receivable direction.
int operacaoQuitada(int operacaodestino) { return operacaodestino == kQuitarPagar ? kOperacaoPagar : kOperacaoReceber; }

ConsultaSQL consultaQuitarVarios(const QString& pessoaId, int operacaodestino)
{
    // The inner query names valorquitado so that the outer WHERE can filter on it. The half-cent
    // margin absorbs rounding residue: on an entry of 80, 79.99 paid is still listed, while 79.996
    // is not. The id closes the ordering, so entries with equal dates keep a fixed order.
    const QString sql =
        QStringLiteral("SELECT x.* FROM (SELECT r.*, COALESCE((SELECT SUM(q.\"valor\") FROM \"lancamentos\" q"
                       " WHERE q.\"quitacaoid\" = r.\"id\" AND q.\"status\" = 1), 0) AS \"valorquitado\""
                       " FROM \"lancamentos\" r WHERE r.\"pessoaid\" = ? AND r.\"status\" = 1 AND r.\"operacao\" = ?) x"
                       " WHERE x.\"valorquitado\" < x.\"valor\" - 0.005 ORDER BY x.\"vencimento\", x.\"emissao\", x.\"id\"");
    // The logged text holds the placeholders, not the person's id or the operation bound to them.
    if (SessaoGlobal.modoProducao.load() == 0) gravarLog(sql, QStringLiteral("quitar.varios.sql"), QString());
    // The values must follow the order of the two placeholders: person, then operation.
    return {sql, {pessoaId, operacaoQuitada(operacaodestino)}};
}

// Paying 6000 over open amounts of 5000, 3000 and 2000 gives 5000, 1000 and 0. There is one part
// for each entry, zeros included, so quitarVarios can match both lists by index. The lower bound
// of 0 keeps a negative open amount from adding to what remains to be spread.
QList<qint64> distribuirPagamento(const QList<qint64>& abertos, qint64 centavosPagos)
{
    QList<qint64> partes;
    for (qint64 aberto : abertos) {
        const qint64 parte = std::max<qint64>(0, std::min(centavosPagos, aberto));
        partes << parte;
        centavosPagos -= parte;
    }
    return partes;
}

std::optional<double> valorPercentualSaldo(const QString& texto, double saldodevedor)
{
    return valorPorPercentual(saldodevedor, texto);
}

// Stops at the first failure, so the caller gets one field and its message; a default result,
// which converts to false, means that all checks passed.
FalhaQuitarVarios validarQuitarVarios(double saldo, const QString& valor, const QString& forma, const QString& categoria)
{
    if (saldo <= 0 || dinheiroZero(saldo)) return {CampoQuitarVarios::Saldo, QStringLiteral("Pessoa sem saldo devedor!")};
    if (valor.trimmed().isEmpty()) return {CampoQuitarVarios::Valor, QStringLiteral("Informe um valor.")};
    const std::optional<double> lido = moedaDigitada(valor);
    const double v = lido.value_or(0);
    // Text that cannot be read as money gets the same message as zero or a negative amount.
    if (!lido || arredondarDinheiro(v) <= 0 || dinheiroZero(v))
        return {CampoQuitarVarios::Valor, QStringLiteral("Informe um valor maior que zero.")};
    // Compared in cents, so a payment of the full balance is not refused over a floating-point
    // difference.
    if (centavos(v) > centavos(saldo)) return {CampoQuitarVarios::Valor, mensagemMaximo(saldo)};
    if (forma.trimmed().isEmpty())
        return {CampoQuitarVarios::Forma, QStringLiteral("Escolha ou digite a forma de pagamento.")};
    if (categoria.trimmed().isEmpty())
        return {CampoQuitarVarios::Categoria, QStringLiteral("É necessário informar uma categoria.")};
    return {};
}

QStringList quitarVarios(const PedidoQuitarVarios& p, QString* erro)
{
    if (p.caixaId.isEmpty()) {
        definirErro(erro, QStringLiteral("Você deve escolher um caixa destino."));
        return {};
    }
    QStringList ids;
    // What is open is read, decided on and settled in one transaction with the person's row
    // taken: what another station settled meanwhile is seen, never settled twice. The payment
    // is received now: dated by the server inside the write, in the register's session open
    // then, whenever the window was opened.
    const bool ok = Transacao{}.executar(formBanco().Banco(), [&](QSqlDatabase& db, QString* motivo) {
        // The lambda may run more than once; without this, ids from an abandoned attempt would be
        // returned along with the written ones.
        ids.clear();
        // No entry id is given because the payment covers many entries: the person's row alone
        // stands for them all.
        if (!tomarContasDaPessoa(db, p.pessoaId, QString(), motivo)) return false;
        const std::optional<QList<TermoAberto>> abertos =
            termosAbertosPessoa(db, p.pessoaId, operacaoQuitada(p.operacaodestino), motivo);
        if (!abertos) return false;
        QList<qint64> emAberto;
        // The balance is summed from the entries just read, in integers, so it equals the most
        // that distribuirPagamento can place.
        qint64 saldo = 0;
        for (const TermoAberto& t : *abertos) {
            emAberto << t.abertoCentavos;
            saldo += t.abertoCentavos;
        }
        const qint64 pago = centavos(p.valor);
        if (saldo <= 0) {
            definirErro(motivo, QStringLiteral("Pessoa sem saldo devedor!"));
            return false;
        }
        if (pago <= 0) {
            definirErro(motivo, QStringLiteral("Informe um valor maior que zero."));
            return false;
        }
        // Another PC may have settled part of the list since it was loaded.
        if (pago > saldo) {
            definirErro(motivo, mensagemMaximo(static_cast<double>(saldo) / 100.0));
            return false;
        }
        const QList<qint64> partes = distribuirPagamento(emAberto, pago);
        QList<QVariantMap> linhas;
        for (int i = 0; i < abertos->size(); ++i) {
            // Parts follow the order of the entries, so the first zero means the amount has run
            // out and no zero-value rows are written. This relies on each listed entry having
            // something open.
            if (partes[i] <= 0) break;
            const QVariantMap& l = (*abertos)[i].lancamento;
            // Unlike a single settlement, the category comes from the request, and parcela and
            // documento are fixed. The description joins the settled entry's text and the note
            // with a carriage return, which trimmed() removes when the note is empty. A part of
            // 1000 cents is written as 10.
            QVariantMap c = {
                {"id", novoId()},
                {"empresaid", lerSessao(&TSessaoGlobal::empresaId)},
                {"operacao", p.operacaodestino == kQuitarPagar ? kOperacaoDebito : kOperacaoCredito},
                {"categoria", p.categoria},
                {"parcela", "1/1"},
                {"documento", "*"},
                {"emissao", agoraEstacao()}, // replaced by the server's time when booked
                {"valor", static_cast<double>(partes[i]) / 100.0},
                {"comissao", 0.0},
                {"descricao", (QStringLiteral("QUITAÇÃO DA CONTA ") + l.value("descricao").toString() + QChar('\r') +
                               p.observacao)
                                  .trimmed()},
                {"formadepagamento", p.formaPagamento},
                {"caixaid", p.caixaId},
                {"pessoaid", p.pessoaId},
                {"funcionarioid", lerSessao(&TSessaoGlobal::usuarioId)},
                {"status", kStatusLancamentoAtivo},
                {"quitacaoid", l.value("id")},
            };
            // The settled entry's links are carried over, so the payment stays tied to the same
            // contract, sale or other record; a column absent from the row goes in as an invalid
            // QVariant.
            for (const char* col : {"contratoid", "comercioid", "projetoid", "animalid", "patrimonioid", "osid", "itemid",
                                    "origemid"})
                c.insert(col, l.value(col));
            ids << c.value("id").toString();
            linhas << c;
        }
        return gravarLancamentos(db, linhas, EmissaoLancamento::Agora, motivo);
    }, erro);
    // After a failure ids may still hold those of the rolled-back attempt, so an empty list is
    // returned in its place.
    if (!ok) return {};
    return ids;
}
