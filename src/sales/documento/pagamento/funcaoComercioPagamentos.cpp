/*
 * Turns a confirmed payment into the entry rows of a sale document, and keeps the marks of its
 * bill split. gravarPagamento opens the transaction, lerDevidoComercio takes the document and
 * works out what it still owes, and lancarPagamento decides the payment on that figure and writes
 * the rows linhasPagamento builds. The order matters: a DevidoComercio holds good only inside the
 * transaction that read it. The smaller functions prepare what a payment is offered with, such as
 * category, description, change and register. The split works on a mark of its own in the lines,
 * which alternarLinhaDivisao sets and quitarLinhasDivisao settles.
 */
#include "sales/documento/pagamento/funcaoComercioPagamentos.h"
#include "core/data/conexao/bancoConcorrente.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/statusComercio.h"
#include "finance/lancamentos/funcaoLancamentosCaixa.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/codigos/funcaoUUID.h"
#include "finance/caixas/funcaoCaixas.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "finance/pagamentos/funcaoRegraPagamento.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// Callers may leave erro null, so the texts set in this file go through here instead of
// dereferencing it.
void definirErro(QString* erro, const QString& t)
{
    if (erro) *erro = t;
}

// A quote counts as a sale and a purchase request as a purchase. A type on neither side gets no
// preset, and its payments skip the receipt rule.
bool ladoVenda(int tipo) { return tipo == kTipoComercioVenda || tipo == kTipoComercioOrcamento; }
bool ladoCompra(int tipo) { return tipo == kTipoComercioCompra || tipo == kTipoComercioPedidoCompra; }

// At least the limit, to the cent.
bool alcanca(double valor, double limite) { return valor > limite || dinheiroIgual(valor, limite); }
}

// An id shorter than five characters is used whole. Two ids with the same beginning share a code,
// so it is for people to read and cannot serve as a key.
QString codigoPedido(const QString& comercioId) { return comercioId.left(5).toUpper(); }

QString textoValorDigitado(double valor)
{
    // Fixed notation keeps large amounts out of exponent form. Trimming stops once the point is
    // gone, so 100 keeps its zeros: "100.0000000000" becomes "100", and "80.5000000000" becomes
    // "80.5".
    QString t = QString::number(valor, 'f', 10);
    while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.')))) t.chop(1);
    // A tiny negative such as -0.00000000001 prints as "-0.0000000000" and would otherwise show a
    // minus sign on zero.
    if (t == QLatin1String("-0")) t = QStringLiteral("0");
    return t.replace(QLatin1Char('.'), QLatin1Char(','));
}

QStringList documentosAposTEF()
{
    struct Item
    {
        const char* menu;
        const char* documento;
        bool padrao;
    };
    // The order of these rows is the order of the answer. Each has its own setting, so several
    // documents can come back together, or none.
    static const Item itens[] = {{"TefPadraoNFCe", "NFCe", true},
                                 {"TefPadraoNFe", "NFe", false},
                                 {"TefPadraoNaoFiscal", "NaoFiscal", false},
                                 {"TefPadraoNenhum", "Nenhum", false}};
    const ArquivoINI ini(kArquivoConfigLocal);
    QStringList r;
    for (const Item& i : itens)
        if (ini.lerBoolean(QStringLiteral("ConfigsMenusCheckeds"),
                           QStringLiteral("formComerciosFormulario_") + QString::fromLatin1(i.menu), i.padrao))
            r << QString::fromLatin1(i.documento);
    return r;
}

QString mensagemDocumentoNaoAberto()
{
    return QStringLiteral("Você só pode adicionar lançamentos em uma negociação que esteja aberta!\r\r"
                          "Você pode ir no Menu -> Opções -> Reabrir Negociação...");
}

PredefinicaoPagamento predefinicaoPagamento(int tipoComercio, const QString& forma)
{
    // The form is compared exactly, so it must arrive spelled as kFormaAPrazo. A sale then gets
    // "VENDAS A PRAZO" with kOperacaoReceber, while any other form on the sale side is a credit.
    const bool prazo = forma == QLatin1String(kFormaAPrazo);
    if (ladoVenda(tipoComercio))
        return {true, QStringLiteral("VENDAS ") + forma, prazo ? kOperacaoReceber : kOperacaoCredito};
    if (ladoCompra(tipoComercio))
        return {true, QStringLiteral("COMPRAS ") + forma, prazo ? kOperacaoPagar : kOperacaoDebito};
    return {};
}

PredefinicaoPagamento predefinicaoOutros(int tipoComercio)
{
    if (ladoVenda(tipoComercio)) return {true, QStringLiteral("VENDAS OUTROS"), kOperacaoCredito};
    if (ladoCompra(tipoComercio)) return {true, QStringLiteral("COMPRAS OUTROS"), kOperacaoDebito};
    return {};
}

QString descricaoPagamento(const QString& forma, const QString& comercioId, const QString& computador)
{
    return QStringLiteral("Pagamento via ") + forma + QStringLiteral(" do pedido #") + codigoPedido(comercioId) +
           QStringLiteral(" no Desktop: ") + computador + QLatin1Char('.');
}

QString descricaoOutros(const QString& comercioId, const QString& computador)
{
    return QStringLiteral("Pagamento do pedido #") + codigoPedido(comercioId) + QStringLiteral(" no Desktop: ") +
           computador + QLatin1Char('.');
}

QString descricaoParcelas(const QString& comercioId, const QString& computador)
{
    return QStringLiteral("Venda parcelada. Pedido #") + codigoPedido(comercioId) + QStringLiteral(" no Desktop: ") +
           computador + QLatin1Char('.');
}

QString descricaoTroco(const QString& comercioId, const QString& computador)
{
    return QStringLiteral("Saída do Caixa para troco no pedido #") + codigoPedido(comercioId) +
           QStringLiteral(" no Desktop: ") + computador + QLatin1Char('.');
}

std::optional<double> trocoSugerido(double restante)
{
    // Rounded before the tests, so that a leftover fraction of a cent counts as a paid sale and
    // not as an amount needing change.
    const double r = arredondarDinheiro(restante);
    if (dinheiroZero(r)) return std::nullopt;
    if (r < 0) return arredondarDinheiro(-r);
    // The notes must stay in ascending order, because the first one above r decides. For 37, the
    // 10 is passed over and 50 gives 13; for 62.50, the 100 gives 37.50.
    for (const double nota : {10.0, 50.0, 100.0}) {
        // An exact note ends the search here; going on would suggest 40 of change for a remainder
        // of 10.
        if (dinheiroIgual(r, nota)) return std::nullopt;
        if (r < nota) {
            // 10 < r < 50 rounds up to 50, not to 10: each note covers the amounts above the last.
            return arredondarDinheiro(nota - r);
        }
    }
    return std::nullopt;
}

// Nothing is different from zero here: a credit of 200 at 5 % gives 10, and at 0 % gives 0, which
// is still a value to put in the field.
std::optional<double> comissaoPagamento(int operacao, double valor, double percentual)
{
    if (operacao != kOperacaoCredito && operacao != kOperacaoReceber) return std::nullopt;
    return valor * percentual / 100;
}

QString caixaDestinoPagamento(const QString& caixaId, const QString& caixaSessao)
{
    QString id = caixaId.trimmed();
    // The session's register is looked at only when none was given, and only this fallback has to
    // be open; a given register is not tested for that.
    if (id.isEmpty() && !caixaSessao.trimmed().isEmpty()) {
        const auto sessao = carregarCaixa(caixaSessao.trimmed());
        if (sessao && sessao->status == kStatusCaixaAberto) id = sessao->id;
    }
    if (id.isEmpty()) return {};
    // Whichever way the id was chosen, it passes the same tests from here on, so the session's
    // register can still be turned down for its type or company.
    const auto c = carregarCaixa(id);
    if (!c || c->status < 0 || c->tipo.trimmed() == QLatin1String(kTipoCaixaRetirada)) return {};
    // Registers without a company serve every company, as the chooser lists them.
    const QString empresa = c->empresaId.trimmed();
    if (!empresa.isEmpty() && empresa != lerSessao(&TSessaoGlobal::empresaId)) return {};
    return id;
}

QList<QVariantMap> linhasPagamento(const PagamentoComercio& p)
{
    // One reading of this station's clock serves both the issue time and the default due date, so
    // the two cannot fall on different days around midnight.
    const QDateTime agora = QDateTime::currentDateTime();
    QVariantMap pagamento{
        {"id", p.id.isEmpty() ? novoId() : p.id},
        {"empresaid", lerSessao(&TSessaoGlobal::empresaId)},
        {"operacao", p.operacao},
        {"categoria", p.categoria.trimmed()},
        {"parcela", QStringLiteral("1/1")},
        {"documento", p.documento.trimmed()},
        {"emissao", agora},
        {"vencimento", p.vencimento.isValid() ? p.vencimento : agora.date()},
        {"valor", p.valor},
        {"comissao", p.comissao},
        {"descricao", p.descricao.trimmed()},
        {"formadepagamento", p.formadepagamento.trimmed()},
        {"caixaid", p.caixaid},
        {"contratoid", p.contratoid},
        {"projetoid", p.projetoid},
        {"comercioid", p.comercioid},
        {"pessoaid", p.pessoaid},
        {"funcionarioid", p.funcionarioid.isEmpty() ? lerSessao(&TSessaoGlobal::usuarioId) : p.funcionarioid},
        {"status", kStatusLancamentoAtivo},
    };
    QList<QVariantMap> linhas;
    if (!p.notas) {
        linhas << pagamento;
        return linhas;
    }
    // With cash recorded, the row holds the notes and the change row brings the net back to the
    // amount due: for 37 paid with 50, one row of 50 and one of 13 with the opposite operation.
    pagamento.insert("valor", *p.notas);
    linhas << pagamento;
    const double troco = arredondarDinheiro(*p.notas - p.valor);
    if (troco > 0 && !dinheiroZero(troco)) {
        QVariantMap devolvido = pagamento;
        // The copy keeps the document, person and register of the payment but needs an id of its
        // own, or both rows would carry the same one.
        devolvido.insert("id", novoId());
        devolvido.insert("operacao", -p.operacao);
        devolvido.insert("categoria", QString::fromLatin1(kCategoriaTroco));
        devolvido.insert("valor", troco);
        linhas << devolvido;
    }
    return linhas;
}

std::optional<DevidoComercio> lerDevidoComercio(QSqlDatabase& db, const QString& comercioId, bool taxaAtual,
                                                double acrescimo, QString* erro)
{
    // Taken before anything is read, so the type, totals and entries below describe one state of
    // the sale while other stations wait.
    if (!tomarVenda(db, comercioId, erro)) return std::nullopt;
    DevidoComercio d;
    {
        ConsultaPreparada q(db);
        if (!q.executar(QStringLiteral("SELECT \"tipo\", \"status\" FROM \"comercios\" WHERE \"id\" = ?"), {comercioId}, erro))
            return std::nullopt;
        // A missing document is not a failure: it comes back as not open and owing nothing,
        // whereas nullopt means the reading itself failed.
        if (!q.next()) return d;
        d.tipo = q.value(0).toInt();
    }
    GravacaoTotaisComercio g;
    g.taxaAtual = taxaAtual;
    double total = 0;
    // The total owed comes from this recalculation and not from the stored column. The same call
    // tells whether the document is open.
    if (!gravarTotaisComercio(db, comercioId, g, erro, &total, &d.aberto)) return std::nullopt;
    if (!d.aberto) return d;
    bool lidos = true;
    const QList<LancamentoComercio> pagos = lerLancamentosComercio(db, comercioId, &lidos);
    // An unreadable list must not pass for an empty one: with no entries counted, the whole total
    // would appear to be owed again.
    if (!lidos) {
        definirErro(erro, QStringLiteral("Não foi possível ler os lançamentos da negociação."));
        return std::nullopt;
    }
    // Each part is rounded before the sum, so the result can be compared to the cent. A total of
    // 100 with 5 of acrescimo and 60 received leaves 45; an overpaid document gives a negative
    // figure.
    d.falta = arredondarDinheiro(arredondarDinheiro(total) + arredondarDinheiro(acrescimo) - comercioTotalLancado(d.tipo, pagos));
    return d;
}

// The caller has two outcomes to check: false is a database failure, while a refusal returns true
// with r->recusa set and no row written. r must not be null, and d must come from the same
// transaction.
bool lancarPagamento(QSqlDatabase& db, const PagamentoComercio& p, const DevidoComercio& d, PagamentoLancado* r, QString* erro)
{
    *r = {};
    PagamentoComercio decidido = p;
    decidido.valor = arredondarDinheiro(p.valor);
    // What a customer pays for a sale: the rule. A purchase's payment, change handed out by
    // hand, a document of another kind: as given.
    // A document that is not open owes nothing this can read: its entries are written as given,
    // as they always were (the channels that take a customer's money refuse it before).
    const bool recebimento =
        d.aberto && ladoVenda(d.tipo) && (p.operacao == kOperacaoCredito || p.operacao == kOperacaoReceber);
    if (recebimento) {
        // A receivable is the customer's debt, never cash in the drawer: it gives no change.
        const QString forma = p.operacao == kOperacaoCredito ? p.formadepagamento : QString::fromLatin1(kFormaAPrazo);
        const DecisaoPagamento decisao = decidirPagamento(forma, decidido.valor, d.falta, p.notas);
        if (decisao.recusa) {
            r->recusa = decisao.recusa;
            return true;
        }
        // The rule's amounts replace those given, so the rows and the answer in r agree on what
        // the document took.
        decidido.valor = decisao.valor;
        decidido.notas = decisao.notas;
        r->troco = decisao.troco();
    } else if (p.notas) {
        // Outside the receipt rule, the change is simply the notes less the amount, held at zero
        // when the notes fall short.
        r->troco = qMax(0.0, arredondarDinheiro(*p.notas - decidido.valor));
    }
    r->valor = decidido.valor;
    return gravarLancamentos(db, linhasPagamento(decidido), EmissaoLancamento::Agora, erro);
}

bool gravarPagamento(const PagamentoComercio& p, QString* erro, double* troco)
{
    // Cleared first and set only after the entries are written, so a failed or refused payment
    // never leaves an old change to hand back.
    if (troco) *troco = 0;
    return Transacao{.ocupada = mensagemVendaOcupada()}.executar(formBanco().Banco(), [&](QSqlDatabase& db, QString* motivo) {
        const std::optional<DevidoComercio> d = lerDevidoComercio(db, p.comercioid, false, p.acrescimoNota, motivo);
        if (!d) return false;
        const double valor = arredondarDinheiro(p.valor);
        const double falta = d->falta;
        // Stops only an amount that the change made too large. If 80 was offered and a removed
        // line leaves 50 owing, 80 is refused but 30 goes through. When the debt is still what was
        // offered, an amount above it goes on to lancarPagamento, where cash may give change.
        if (d->aberto && p.restanteVisto && !dinheiroIgual(falta, *p.restanteVisto) && valor > falta && !dinheiroIgual(valor, falta)) {
            double servico = 0;
            // The fee is read only to word the refusal, after lerDevidoComercio stored the totals
            // in this transaction.
            if (p.servicoVisto) {
                ConsultaPreparada q(db);
                if (!q.executar(QStringLiteral("SELECT \"servico\" FROM \"comercios\" WHERE \"id\" = ?"), {p.comercioid}, motivo) ||
                    !q.next())
                    return false;
                servico = arredondarDinheiro(q.value(0).toDouble());
            }
            // An overpaid sale has a negative falta, which the message shows as zero left to pay.
            const QString agora = floatParaMoeda(qMax(0.0, falta));
            if (p.servicoVisto && !dinheiroIgual(servico, arredondarDinheiro(*p.servicoVisto)))
                definirErro(motivo, QStringLiteral("O total da negociação mudou enquanto o pagamento era informado: a taxa de "
                                                   "serviço passou de %1 para %2 (alterada em outra estação). Agora falta %3. "
                                                   "Confira o valor e tente de novo.")
                                        .arg(floatParaMoeda(*p.servicoVisto), floatParaMoeda(servico), agora));
            else
                definirErro(motivo, QStringLiteral("O total da negociação mudou enquanto o pagamento era informado (outra "
                                                   "estação alterou os itens): agora falta %1. Confira o valor e tente de novo.")
                                        .arg(agora));
            return false;
        }
        PagamentoLancado r;
        if (!lancarPagamento(db, p, *d, &r, motivo)) return false;
        // A refusal becomes false here so that the transaction is abandoned, along with the totals
        // lerDevidoComercio stored in it.
        if (r.recusa) {
            definirErro(motivo, *r.recusa);
            return false;
        }
        if (troco) *troco = r.troco;
        return true;
    }, erro);
}

std::optional<int> statusComercioGravado(const QString& comercioId, QString* erro)
{
    QSqlQuery q(formBanco().Banco());
    q.prepare(QStringLiteral("SELECT \"status\" FROM \"comercios\" WHERE \"id\" = ?"));
    q.addBindValue(comercioId);
    if (!q.exec()) {
        definirErro(erro, q.lastError().text());
        return std::nullopt;
    }
    // A missing document leaves erro untouched, which is how a caller tells it from a failed
    // query.
    if (!q.next()) return std::nullopt;
    return q.value(0).toInt();
}

// Nothing comes back both for a missing document and for a failed query; the two cannot be told
// apart here.
std::optional<double> servicoComercioGravado(const QString& comercioId)
{
    QSqlQuery q(formBanco().Banco());
    if (!executarSQL(q, QStringLiteral("SELECT \"servico\" FROM \"comercios\" WHERE \"id\" = ?"), {comercioId}) || !q.next())
        return std::nullopt;
    return arredondarDinheiro(q.value(0).toDouble());
}

ConsultaSQL consultaLinhasDivisao(const QString& comercioId)
{
    // COALESCE keeps lines whose type is null, which a plain comparison would drop. The id settles
    // ties between lines entered at the same moment, so the list keeps its order from one reading
    // to the next.
    return {QStringLiteral("SELECT \"id\", \"descricao\", \"vendatotal\", \"divisao\", \"entrega\" FROM \"comerciositens\" "
                           "WHERE \"comercioid\" = ? AND \"status\" = 1 AND COALESCE(\"tipo\", 0) <> ? "
                           "ORDER BY \"datainclusao\", \"id\""),
            {comercioId, kTipoLinhaInsumo}};
}

bool alternarLinhaDivisao(const QString& linhaId, QString* erro)
{
    const QSqlDatabase db = formBanco().Banco();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT \"divisao\" FROM \"comerciositens\" WHERE \"id\" = ?"));
    q.addBindValue(linhaId);
    if (!q.exec()) {
        definirErro(erro, q.lastError().text());
        return false;
    }
    if (!q.next()) {
        definirErro(erro, QStringLiteral("O item não existe mais."));
        return false;
    }
    const QString marca = q.value(0).toString().trimmed();
    q.finish();
    // A line already paid also counts as marked, so toggling it clears the mark and does not put
    // it back to being paid.
    const bool marcada = marca == QLatin1String(kDivisaoPagando) || marca == QLatin1String(kDivisaoPago);
    // The mark is removed by writing a null, not an empty text.
    const QVariant nova = marcada ? QVariant(QMetaType(QMetaType::QString)) : QVariant(QString::fromLatin1(kDivisaoPagando));
    return atualizarLinha(db, QStringLiteral("comerciositens"), linhaId, {{"divisao", nova}}, erro);
}

// totalLancado has to include what settled the earlier shares, since lines already paid count in
// the sum too. With 30 paid and 20 being paid, 50 is needed; passing just the latest 20 changes
// nothing.
int quitarLinhasDivisao(const QString& comercioId, double totalLancado, QString* erro)
{
    QSqlDatabase db = formBanco().Banco();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT \"id\", \"vendatotal\", \"divisao\" FROM \"comerciositens\" WHERE \"comercioid\" = ? "
                             "AND \"status\" = 1 AND COALESCE(\"tipo\", 0) <> ? AND \"divisao\" IN (?, ?)"));
    for (const QVariant& v : QVariantList{comercioId, kTipoLinhaInsumo, QString::fromLatin1(kDivisaoPagando),
                                          QString::fromLatin1(kDivisaoPago)})
        q.addBindValue(v);
    if (!q.exec()) {
        definirErro(erro, q.lastError().text());
        return -1;
    }
    double marcado = 0;
    QStringList pagando;
    while (q.next()) {
        marcado += arredondarDinheiro(q.value(1).toDouble());
        if (q.value(2).toString().trimmed() == QLatin1String(kDivisaoPagando)) pagando << q.value(0).toString();
    }
    q.finish();
    // Zero covers two cases: no line is being paid, or the amount does not reach the marked sum
    // less the tolerance.
    if (pagando.isEmpty() || !alcanca(totalLancado, arredondarDinheiro(marcado - kToleranciaQuitacaoBalcao))) return 0;
    // The lines change together or not at all, so a failure halfway leaves none of them paid.
    const bool ok = Transacao{.ocupada = mensagemVendaOcupada()}.executar(db, [&](QSqlDatabase& t, QString* motivo) {
        for (const QString& id : pagando)
            if (!atualizarLinha(t, QStringLiteral("comerciositens"), id, {{"divisao", QString::fromLatin1(kDivisaoPago)}}, motivo))
                return false;
        return true;
    }, erro);
    return ok ? static_cast<int>(pagando.size()) : -1;
}

bool gravarPessoasDivisao(const QString& comercioId, int pessoas, QString* erro)
{
    return atualizarLinha(formBanco().Banco(), QStringLiteral("comercios"), comercioId, {{"totalpessoas", qMax(1, pessoas)}},
                          erro);
}

FigurasDivisao calcularFigurasDivisao(double total, double pago, int pessoas)
{
    FigurasDivisao f;
    // Without a valid number of people the whole total is one share, which avoids dividing by
    // zero, and no remainder is given.
    if (pessoas <= 0) {
        f.porPessoa = total;
        return f;
    }
    f.porPessoa = total / pessoas;
    // For a total of 100 with 40 paid among 4 people, the share stays 25 and 15 is left for each.
    // The figures are not rounded, and the remainder turns negative when more than the total was
    // paid.
    if (pago > 0 && !dinheiroZero(pago)) f.restantePorPessoa = (total - pago) / pessoas;
    return f;
}
