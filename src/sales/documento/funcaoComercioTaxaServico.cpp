/*
 * Stores, reads and parses the service fee and cover charge settings of the session's company and
 * keeps open sales in step with them. A change runs in one transaction: the old rule is read, the
 * open sales whose stored fee matches it are collected, the three settings are written, and those
 * sales get their totals stored under the new rule. The session's copy is refreshed after that
 * succeeds. Settings are kept as typed text and become numbers through one parser, on which both
 * the rule reader and the session refresh rely.
 */
#include "sales/documento/funcaoComercioTaxaServico.h"

#include "core/data/funcaoConfiguracoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/formatoRegional.h"

#include <QMutexLocker>
#include <QSqlError>

#include "core/data/conexao/funcaoExecutarSQL.h"

// The four texts built here are compared literally by lerTaxaServico and calcularTaxaServico, so a
// changed spelling would make the calculated fee 0. A percentage limited to tabs gives
// "porcentagemcomandas".
QString textoTipoTaxaServico(bool fixo, bool comandas)
{
    QString t = fixo ? QStringLiteral("fixo") : QStringLiteral("porcentagem");
    if (comandas) t += QStringLiteral("comandas");
    return t;
}

TaxaServicoGravada lerTaxaServico()
{
    TaxaServicoGravada t;
    const QString tipo = lerConfiguracao(kChaveTaxaServicoTipo, QStringLiteral("*"), QString());
    if (tipo == QLatin1String("fixo") || tipo == QLatin1String("fixocomandas")) t.fixo = true;
    else if (tipo == QLatin1String("porcentagem") || tipo == QLatin1String("porcentagemcomandas")) t.fixo = false;
    // The suffix counts only after one of the four known texts matched, so an unknown type that
    // happens to end in "comandas" leaves this false.
    t.comandas = t.fixo.has_value() && tipo.endsWith(QLatin1String("comandas"));
    t.valor = lerConfiguracao(kChaveTaxaServicoValor, QStringLiteral("*"), QString());
    t.couvert = lerConfiguracao(kChaveTaxaServicoCouvert, QStringLiteral("*"), QString());
    return t;
}

std::optional<double> numeroTaxaServico(const QString& texto)
{
    bool ok = false;
    // "12,5" gives 12.5, while an empty text fails the conversion and gives nothing, which callers
    // must tell apart from a typed 0.
    const double v = localeBR().toDouble(texto.trimmed(), &ok);
    if (!ok) return std::nullopt;
    return v;
}

namespace {
// The tab number travels with the id so that a sale that blocks the change can be named without
// another query.
struct VendaDaRegra
{
    QString id;
    int comanda = 0;
};

// The open sales of the selected company whose stored fee is the one regra gives them.
bool vendasQueSeguemARegra(const QSqlDatabase& db, const RegraTaxaServico& regra, QList<VendaDaRegra>* vendas, QString* erro)
{
    ConsultaPreparada q(db);
    if (!q.executar(QStringLiteral("SELECT \"id\", \"comanda\", \"subtotal\", \"servico\" FROM \"comercios\" "
                                   "WHERE \"status\" = ? AND \"tipo\" = ? AND \"empresaid\" = ?"),
                    {kStatusComercioAberto, kTipoComercioVenda, lerSessao(&TSessaoGlobal::empresaId)}, erro))
        return false;
    // A null subtotal stays unset, and taxaSegueRegra then counts the sale as following. With a 10
    // percent rule, no cover and a subtotal of 100.00 the rule gives 10.00: a stored fee of 9.99
    // to 10.01 is collected, 12.00 is left out as typed by hand.
    while (q.next()) {
        EntradaTotaisComercio e;
        e.tipo = kTipoComercioVenda;
        e.comanda = q.value(1).toInt();
        e.servico = q.value(3).toDouble();
        if (!q.value(2).isNull()) e.subtotalGravado = q.value(2).toDouble();
        if (taxaSegueRegra(e, regra)) vendas->append({q.value(0).toString(), e.comanda});
    }
    return true;
}
}

QString mensagemTaxaNaoAlterada(int comanda, const QString& vendaId)
{
    // A sale without a tab is named by the first five characters of its id in upper case.
    const QString qual = comanda > 0 ? QStringLiteral("a comanda %1").arg(comanda)
                                     : QStringLiteral("a venda #%1").arg(vendaId.left(5).toUpper());
    return QStringLiteral("A taxa de serviço não foi alterada: %1 está sendo alterada por outra estação, e a nova taxa "
                          "valeria para ela. Tente de novo em instantes.")
        .arg(qual);
}

bool gravarTaxaServico(const ConfigTaxaServico& c)
{
    const std::optional<double> valor = numeroTaxaServico(c.valor);
    if (!valor) {
        mensagens().avisar(QStringLiteral("Informe um valor válido."));
        return false;
    }
    const QString couvert = c.couvert.trimmed().isEmpty() ? QStringLiteral("0") : c.couvert;
    const QString tipo = textoTipoTaxaServico(c.fixo, c.comandas);
    // gravarConfiguracao tells the user its own failure, so the three settings, which go
    // together, are written once.
    // The open sales whose fee the rule made follow the new rule in the same transaction, so
    // that every page and every payment reads one figure from now on; a fee typed by hand stays.
    const RegraTaxaServico nova{tipo, *valor, numeroTaxaServico(couvert).value_or(0)};
    // These flags outlive the lambda so that the code after the transaction can tell which
    // failures the user has yet to hear about.
    bool gravou = false, vendaPresa = false;
    QString erro;
    const bool ok = Transacao{.tentativas = 1}.executar(
        formBanco().Banco(),
        [&](QSqlDatabase& db, QString* motivo) {
            gravou = false;
            RegraTaxaServico anterior;
            QList<VendaDaRegra> seguem;
            // Both reads must come before the settings are written: afterwards the old rule could
            // no longer be read, and fees made by it would look typed by hand.
            if (!lerRegraTaxaServico(db, &anterior, motivo) || !vendasQueSeguemARegra(db, anterior, &seguem, motivo)) return false;
            gravou = gravarConfiguracao(kChaveTaxaServicoTipo, tipo, QStringLiteral("*")) &&
                     gravarConfiguracao(kChaveTaxaServicoValor, c.valor, QStringLiteral("*")) &&
                     gravarConfiguracao(kChaveTaxaServicoCouvert, couvert, QStringLiteral("*"));
            if (!gravou) return false;
            GravacaoTotaisComercio g;
            // With the new rule handed over, gravarTotaisComercio neither rereads the settings nor
            // tests the old fee against them, a test already made when the list was built.
            g.regraNova = nova;
            // A sale that is no longer open when its turn comes does not stop the loop:
            // gravarTotaisComercio finds no open row, stores nothing and returns true.
            for (const VendaDaRegra& v : seguem)
                if (!gravarTotaisComercio(db, v.id, g, motivo)) {
                    // The one sale held names itself: the fee is not changed for any.
                    vendaPresa = motivo && *motivo == mensagemVendaOcupada();
                    // The replaced text no longer equals mensagemVendaOcupada(), so vendaPresa is
                    // what still marks this as a busy sale further down.
                    if (vendaPresa) *motivo = mensagemTaxaNaoAlterada(v.comanda, v.id);
                    return false;
                }
            return true;
        },
        &erro);
    if (!ok) {
        if (erro == mensagemVendaOcupada() || vendaPresa) mensagens().avisar(erro);
        else if (gravou || !erro.isEmpty())
            mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível gravar a taxa de serviço."), erro));
        return false;
    }
    {
        // Reached only after the transaction succeeded, so a failed change leaves the session on
        // the old rule. One lock covers the three fields, as a type paired with another rule's
        // value would give a wrong fee.
        QMutexLocker l(&travaSessao());
        SessaoGlobal.taxaServicoTipo = tipo;
        SessaoGlobal.taxaServicoValor = *valor;
        SessaoGlobal.taxaServicoCouvert = numeroTaxaServico(couvert).value_or(0);
    }
    return true;
}

// By their ids (the key and the company): the table's primary key.
QString consultaRegraTaxaServico()
{
    return QStringLiteral("SELECT \"chave\", \"valor\" FROM \"configuracoes\" WHERE \"id\" IN (?, ?, ?)");
}

QVariantList valoresRegraTaxaServico()
{
    // The company is read once, so the three ids belong to the same one even if the session
    // changes meanwhile.
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    return {idConfiguracao(kChaveTaxaServicoTipo, empresa), idConfiguracao(kChaveTaxaServicoValor, empresa),
            idConfiguracao(kChaveTaxaServicoCouvert, empresa)};
}

void lerLinhaRegraTaxaServico(const QString& chave, const QString& valor, RegraTaxaServico* regra)
{
    // Rows are told apart by key, so their order does not matter, and an unknown key is ignored.
    if (chave == kChaveTaxaServicoTipo) regra->tipo = valor;
    else if (chave == kChaveTaxaServicoValor) regra->valor = numeroTaxaServico(valor).value_or(0);
    else if (chave == kChaveTaxaServicoCouvert) regra->couvert = numeroTaxaServico(valor).value_or(0);
}

bool lerRegraTaxaServico(const QSqlDatabase& db, RegraTaxaServico* regra, QString* erro)
{
    *regra = RegraTaxaServico{};
    ConsultaPreparada q(db);
    // A setting without a row is no error: its field keeps the default set by the reset above.
    if (!q.executar(consultaRegraTaxaServico(), valoresRegraTaxaServico(), erro)) return false;
    while (q.next()) lerLinhaRegraTaxaServico(q.value(0).toString(), q.value(1).toString(), regra);
    q.finish();
    return true;
}
