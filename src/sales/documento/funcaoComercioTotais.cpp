#include "sales/documento/funcaoComercioTotais.h"
#include "sales/documento/funcaoComercioTaxaServico.h"

#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/statusComercio.h"
#include "core/funcaoLog.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
void definirErro(QString* erro, const QString& t)
{
    if (erro) *erro = t;
}

void registrarErroCalculo(const QString& erro)
{
    if (SessaoGlobal.modoProducao.load() == 0)
        gravarLog(QStringLiteral("Erro Calcular") + erro, QStringLiteral("gravissimo"), QStringLiteral("\\"));
}

bool somaVenda(int tipo) { return tipo == kTipoComercioVenda || tipo == kTipoComercioOrcamento; }
}

QString tituloComercio(int tipo)
{
    switch (tipo) {
    case kTipoComercioCompra:
        return QStringLiteral("Compra");
    case kTipoComercioOrcamento:
        return QStringLiteral("Orçamento");
    case kTipoComercioPedidoCompra:
        return QStringLiteral("Solicitação de Compra");
    case kTipoComercioConsumo:
        return QStringLiteral("Saída de Itens");
    case kTipoComercioProducao:
        return QStringLiteral("Produção de Itens");
    default:
        return QStringLiteral("Venda");
    }
}

double comercioTotalLancado(int tipo, const QList<LancamentoComercio>& lancamentos)
{
    int sinal = 0;
    if (tipo == kTipoComercioVenda || tipo == kTipoComercioOrcamento)
        sinal = 1;
    else if (tipo == kTipoComercioCompra || tipo == kTipoComercioPedidoCompra)
        sinal = -1;
    if (sinal == 0) return 0;
    double total = 0;
    for (const LancamentoComercio& l : lancamentos) {
        if (l.status != 1 || !l.quitacaoid.trimmed().isEmpty()) continue;
        if (l.operacao == kOperacaoCredito || l.operacao == kOperacaoContasReceber)
            total += sinal * l.valor;
        else if (l.operacao == kOperacaoDebito || l.operacao == kOperacaoContasPagar)
            total -= sinal * l.valor;
    }
    return total;
}

double calcularTaxaServico(const QString& tipo, int comanda, double valor, double subtotal)
{
    return calcularTaxaServico(tipo, comanda, valor, subtotal, SessaoGlobal.taxaServicoCouvert);
}

namespace {
// The percentage of an amount in whole cents on the decimal figures: the base in cents times the
// rate in ten-thousandths of a point, rounded half away from zero once.
double porcentagemDecimal(double base, double porcento)
{
    const __int128 produto = static_cast<__int128>(centavos(base)) * qRound64(porcento * 10000);
    constexpr __int128 escala = 1000000;
    const __int128 metade = produto < 0 ? -escala / 2 : escala / 2;
    return static_cast<double>(static_cast<qint64>((produto + metade) / escala)) / 100.0;
}
}

double calcularTaxaServico(const QString& tipo, int comanda, double valor, double subtotal, double couvert)
{
    const double base = couvert <= subtotal ? subtotal - couvert : subtotal;
    if (comanda > 0) {
        if (tipo == QLatin1String("fixocomandas")) return arredondarDinheiro(valor);
        if (tipo == QLatin1String("porcentagemcomandas")) return porcentagemDecimal(base, valor);
    }
    if (tipo == QLatin1String("fixo")) return arredondarDinheiro(valor);
    if (tipo == QLatin1String("porcentagem")) return porcentagemDecimal(base, valor);
    return 0;
}

bool taxaSegueRegra(const EntradaTotaisComercio& e, const RegraTaxaServico& regra)
{
    // A document that stored nothing yet (opened now, no lines) has no fee anybody typed.
    if (!e.subtotalGravado || e.tipo != kTipoComercioVenda || (dinheiroZero(*e.subtotalGravado) && dinheiroZero(e.servico)))
        return true;
    // A cent either way still follows: a fee stored before it was rounded on the decimal may
    // stand a cent from what the rule gives now, and no one types a fee a cent off the rule.
    const qint64 diferenca =
        centavos(e.servico) - centavos(calcularTaxaServico(regra.tipo, e.comanda, regra.valor, *e.subtotalGravado, regra.couvert));
    return diferenca >= -1 && diferenca <= 1;
}

TotaisComercio calcularTotaisComercio(const EntradaTotaisComercio& e)
{
    TotaisComercio t;
    const bool venda = somaVenda(e.tipo);
    for (const LinhaTotalComercio& l : e.linhas) t.subtotal += venda ? l.vendatotal : l.compratotal;
    t.servico = e.servico;
    if (e.taxaAutomatica && e.tipo == kTipoComercioVenda) {
        const RegraTaxaServico r = e.regraTaxa ? *e.regraTaxa
                                               : RegraTaxaServico{SessaoGlobal.taxaServicoTipo, SessaoGlobal.taxaServicoValor,
                                                                  SessaoGlobal.taxaServicoCouvert};
        if (r.valor != 0) t.servico = arredondarDinheiro(calcularTaxaServico(r.tipo, e.comanda, r.valor, t.subtotal, r.couvert));
    }
    t.total = t.subtotal - e.desconto + e.acrescimo + e.frete + t.servico;
    return t;
}

bool aplicarTaxaServicoAtual(const QSqlDatabase& db, EntradaTotaisComercio* e, QString* erro, const RegraTaxaServico* lida)
{
    RegraTaxaServico r;
    if (lida) r = *lida;
    else if (!lerRegraTaxaServico(db, &r, erro)) return false;
    if (!taxaSegueRegra(*e, r)) return true;
    e->taxaAutomatica = true;
    e->regraTaxa = r;
    return true;
}

bool lerTotaisComercio(const QSqlDatabase& db, const QString& id, EntradaTotaisComercio* e, QString* erro)
{
    definirErro(erro, {});
    // The document with the sums of its lines, in one read that answers one row however many
    // lines a tab has gathered: it runs after every order and every line change. The stored
    // line totals are rounded decimals, so their sum is exact.
    ConsultaPreparada q(db);
    if (!q.executar(QStringLiteral("SELECT c.\"tipo\", c.\"comanda\", c.\"desconto\", c.\"acrescimo\", c.\"frete\", c.\"servico\", "
                                   "s.\"linhas\", s.\"venda\", s.\"compra\", c.\"subtotal\" FROM \"comercios\" c CROSS JOIN "
                                   "(SELECT COUNT(*) AS \"linhas\", SUM(l.\"vendatotal\") AS \"venda\", SUM(l.\"compratotal\") AS \"compra\" "
                                   "FROM \"comerciositens\" l WHERE l.\"comercioid\" = ? AND l.\"status\" = 1 "
                                   "AND COALESCE(l.\"tipo\", 0) <> ?) s WHERE c.\"id\" = ? AND c.\"status\" = ?"),
                    {id, kTipoLinhaInsumo, id, kStatusComercioAberto}, erro))
        return false;
    if (!q.next()) return false;
    e->tipo = q.value(0).toInt();
    e->comanda = q.value(1).toInt();
    e->desconto = q.value(2).toDouble();
    e->acrescimo = q.value(3).toDouble();
    e->frete = q.value(4).toDouble();
    e->servico = q.value(5).toDouble();
    e->taxaAutomatica = false;
    e->linhas.clear();
    if (q.value(6).toInt() > 0) e->linhas.append({q.value(7).toDouble(), q.value(8).toDouble()});
    e->subtotalGravado = q.value(9).isNull() ? std::nullopt : std::optional<double>(q.value(9).toDouble());
    q.finish();
    return true;
}

QString colunasBaseTotaisComercio(const QString& prefixo)
{
    QStringList c;
    for (const char* n : {"tipo", "comanda", "desconto", "acrescimo", "frete", "servico", "subtotal"})
        c << prefixo + QLatin1Char('"') + QLatin1String(n) + QLatin1Char('"');
    return c.join(QStringLiteral(", "));
}

BaseTotaisComercio lerBaseTotaisComercio(const ConsultaPreparada& q, int primeira)
{
    BaseTotaisComercio b;
    b.tipo = q.value(primeira).toInt();
    b.comanda = q.value(primeira + 1).toInt();
    b.desconto = q.value(primeira + 2).toDouble();
    b.acrescimo = q.value(primeira + 3).toDouble();
    b.frete = q.value(primeira + 4).toDouble();
    b.servico = q.value(primeira + 5).toDouble();
    if (!q.value(primeira + 6).isNull()) b.subtotal = q.value(primeira + 6).toDouble();
    return b;
}

BaseTotaisComercio baseTotaisVendaNova(int comanda)
{
    BaseTotaisComercio b;
    b.comanda = comanda;
    b.subtotal = 0.0;
    return b;
}

bool lerTotaisComercioAcrescido(const QSqlDatabase& db, const QString& id, const QList<LinhaTotalComercio>& novas,
                                EntradaTotaisComercio* e, QString* erro, const std::optional<BaseTotaisComercio>& base)
{
    definirErro(erro, {});
    BaseTotaisComercio b;
    if (base) {
        b = *base;
    } else {
        ConsultaPreparada q(db);
        if (!q.executar("SELECT " + colunasBaseTotaisComercio() + " FROM \"comercios\" WHERE \"id\" = ? AND \"status\" = ?",
                        {id, kStatusComercioAberto}, erro))
            return false;
        if (!q.next()) return false;
        b = lerBaseTotaisComercio(q, 0);
        q.finish();
    }
    if (!b.subtotal) return lerTotaisComercio(db, id, e, erro);
    e->tipo = b.tipo;
    e->comanda = b.comanda;
    e->desconto = b.desconto;
    e->acrescimo = b.acrescimo;
    e->frete = b.frete;
    e->servico = b.servico;
    e->taxaAutomatica = false;
    e->subtotalGravado = b.subtotal;
    // The stored subtotal is the sum the document's type takes (sale or purchase totals), so it
    // stands on both sides of the one entry.
    e->linhas = {{*b.subtotal, *b.subtotal}};
    e->linhas += novas;
    return true;
}

QList<LinhaTotalComercio> lerLinhasTotaisComercio(const QSqlDatabase& db, const QString& id, bool* ok, QString* erro)
{
    QList<LinhaTotalComercio> r;
    ConsultaPreparada linhas(db);
    const bool exec = linhas.executar(QStringLiteral("SELECT \"vendatotal\", \"compratotal\" FROM \"comerciositens\" "
                                                 "WHERE \"comercioid\" = ? AND \"status\" = 1 AND COALESCE(\"tipo\", 0) <> ?"),
                                  {id, kTipoLinhaInsumo}, erro);
    if (ok) *ok = exec;
    if (!exec) return r;
    while (linhas.next()) r.append({linhas.value(0).toDouble(), linhas.value(1).toDouble()});
    return r;
}

namespace {
// Stores subtotal, fee and total from the given amounts and lines, stamped; the unrounded total.
double comercioGravarTotais(const QSqlDatabase& db, const QString& id, const EntradaTotaisComercio& e, bool* ok,
                            QString* erro)
{
    const TotaisComercio t = calcularTotaisComercio(e);
    QString motivo;
    const bool gravou = atualizarLinha(db, QStringLiteral("comercios"), id,
                                       {{"subtotal", arredondarDinheiro(t.subtotal)},
                                        {"servico", arredondarDinheiro(t.servico)},
                                        {"total", arredondarDinheiro(t.total)}},
                                       &motivo);
    if (!gravou) {
        // The sale's row held by another station for the whole bounded wait: the sale's message.
        if (erroConflitoConcorrente(motivo)) motivo = mensagemVendaOcupada();
        else registrarErroCalculo(motivo);
        definirErro(erro, motivo);
    }
    if (ok) *ok = gravou;
    return t.total;
}

}

bool gravarTotaisComercio(const QSqlDatabase& db, const QString& id, const GravacaoTotaisComercio& g, QString* erro,
                          double* total, bool* aberto)
{
    QString motivo;
    EntradaTotaisComercio e;
    const bool lido = g.base ? lerTotaisComercioAcrescido(db, id, g.novas, &e, &motivo, g.base)
                             : lerTotaisComercio(db, id, &e, &motivo);
    if (aberto) *aberto = lido;
    if (!lido) {
        definirErro(erro, motivo);
        return motivo.isEmpty();
    }
    if (g.regraNova) {
        e.taxaAutomatica = true;
        e.regraTaxa = g.regraNova;
    } else if ((g.taxaAtual || !dinheiroZero(e.servico)) && !aplicarTaxaServicoAtual(db, &e, erro, g.regraLida ? &*g.regraLida : nullptr)) {
        // A fee the rule made goes on following it whoever writes the lines (a line added at
        // the counter to a tab the phones fill), so that the next phone order does not take it
        // for one typed by hand.
        return false;
    }
    bool ok = true;
    const double t = comercioGravarTotais(db, id, e, &ok, erro);
    if (ok && total) *total = t;
    return ok;
}

QList<LancamentoComercio> lerLancamentosComercio(const QSqlDatabase& db, const QString& id, bool* ok)
{
    QList<LancamentoComercio> r;
    QSqlQuery q(db);
    // Only the document's index: the status one holds nearly every entry of the shop.
    q.prepare(QStringLiteral("SELECT \"operacao\", \"status\", \"quitacaoid\", \"valor\" FROM \"lancamentos\" "
                             "WHERE \"comercioid\" = ? AND \"status\" + 0 = 1"));
    q.addBindValue(id);
    const bool exec = q.exec();
    if (ok) *ok = exec;
    if (!exec) return r;
    while (q.next())
        r.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toDouble()});
    return r;
}

QString mensagemVendaOcupada()
{
    return QStringLiteral("A venda está sendo alterada por outra estação; tente de novo em instantes.");
}

bool tomarVenda(const QSqlDatabase& db, const QString& id, QString* erro)
{
    QString motivo;
    if (tomarLinha(db, QStringLiteral("comercios"), id, &motivo)) return true;
    definirErro(erro, erroConflitoConcorrente(motivo) ? mensagemVendaOcupada() : motivo);
    return false;
}

