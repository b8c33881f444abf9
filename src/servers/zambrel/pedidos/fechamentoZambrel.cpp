#include "servers/zambrel/pedidos/fechamentoZambrel.h"
#include "finance/pagamentos/funcaoRegraPagamento.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/codigos/funcaoUUID.h"
#include "finance/caixas/funcaoCaixas.h"
#include "finance/lancamentos/funcaoLancamentosCaixa.h"
#include "sales/documento/pagamento/funcaoComercioPagamentos.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "servers/comum/logServidor.h"
#include "servers/comum/parametrosRequisicao.h"
#include "servers/comum/servidorHttp.h"
#include "servers/zambrel/camposZambrel.h"
#include "servers/zambrel/pedidos/impressaoZambrel.h"
#include "servers/zambrel/loginZambrel.h"
#include "servers/zambrel/pedidos/pedidoZambrel.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
const QString kAVista = QStringLiteral("Receber Valores A Vista do Móvel");
const QString kAPrazo = QStringLiteral("Receber Valores A Prazo do Móvel");
constexpr double kValorMaximo = 99999999.99;

struct Venda
{
    bool existe = false;
    int status = 0, tipo = 0, comanda = 0;
    QString empresaId, pessoaId;
};

bool lerVenda(const QSqlDatabase& db, const QString& id, Venda* v, QString* erro)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT \"status\", \"tipo\", \"comanda\", \"empresaid\", \"pessoaid\" FROM \"comercios\" WHERE \"id\" = ?"));
    q.addBindValue(id);
    if (!q.exec()) {
        if (erro) *erro = q.lastError().text();
        return false;
    }
    v->existe = q.next();
    if (v->existe) *v = {true, q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString(), q.value(4).toString()};
    return true;
}

void pedirCupom(FechamentoZambrel r, const QString& id)
{
    if (r == FechamentoZambrel::Fechada && lerOpcoesImpressaoZambrel().imprimirCupomFinalizar)
        FilaImpressaoZambrel::instancia().pedir(TipoImpressaoZambrel::CupomFinalizar, id);
}

void responder(httplib::Response& res, int status, int code, const QString& mensagem)
{
    res.status = status;
    res.set_content(respostaEscrita(code, mensagem).toStdString(), kTipoJSON);
}
}

bool funcaoComercioFinalizar(const QString& comercioId, FechamentoZambrel* resultado, QString* erro)
{
    FechamentoZambrel r = FechamentoZambrel::NaoAberta;
    if (resultado) *resultado = r;
    if (comercioId.isEmpty()) return true;
    QSqlDatabase db = formBanco().Banco();
    Venda v;
    QString motivo;
    if (!lerVenda(db, comercioId, &v, &motivo)) {
        if (erro) *erro = motivo;
        return false;
    }
    if (!v.existe || v.status != kStatusComercioAberto) return true;
    bool ok = false;
    {
        TravaVendaZambrel trava(v.comanda, comercioId);
        ok = Transacao{}.executar(db, [&](QSqlDatabase& b, QString* e) { return fecharVendaPagaNaTransacao(b, comercioId, kToleranciaQuitacaoBalcao, &r, e); },
                                  &motivo);
    }
    if (!ok) {
        if (erro) *erro = motivo;
        return false;
    }
    if (resultado) *resultado = r;
    pedirCupom(r, comercioId);
    return true;
}

void usetLancamento(const httplib::Request& req, httplib::Response& res)
{
    const std::optional<DadosToken> quem = exigirLogin(req, res);
    if (!quem) return;
    if (!perfilEquipe(quem->perfil)) return responder(res, 403, 404, QStringLiteral("Este login não permite registrar pagamentos."));
    const std::optional<QJsonObject> corpo = funcaoJSONBodyFromRequestInfo(req);
    if (!corpo) return responder(res, 400, 404, QStringLiteral("falha #2"));
    // The entry as a fields object, or wrapped as a row document.
    const QJsonObject f = corpo->contains("document") ? camposDoDocumento(*corpo) : *corpo;

    const QString id = textoCampo(f, "id").value_or(QString());
    const QString comercioId = textoCampo(f, "comercioid").value_or(QString());
    const QString caixaId = textoCampo(f, "caixaid").value_or(QString());
    const QString pessoaId = textoCampo(f, "pessoaid").value_or(QString());
    const QString forma = textoCampo(f, "formadepagamento").value_or(QString()).trimmed().toUpper();
    const std::optional<double> valor = numeroCampo(f, "valor");
    // What the page showed as still owed: the payment is taken only while the tab owes that.
    const std::optional<double> devido = numeroCampo(f, "devido");
    const int operacao = int(inteiroCampo(f, "operacao").value_or(kOperacaoCredito));
    for (const QString* t : {&id, &pessoaId, &caixaId})
        if (!t->isEmpty() && (!idValido(*t) || t->size() > 32)) return responder(res, 400, 404, QStringLiteral("falha #1"));
    if (comercioId.isEmpty() || !idValido(comercioId) || comercioId.size() > 32)
        return responder(res, 400, 404, QStringLiteral("Informe a venda do pagamento."));
    if (!valor || !(*valor > 0) || *valor > kValorMaximo || dinheiroZero(*valor))
        return responder(res, 400, 404, QStringLiteral("Informe um valor de pagamento maior que zero."));
    if (operacao != kOperacaoCredito && operacao != kOperacaoReceber)
        return responder(res, 400, 404, QStringLiteral("Operação de pagamento inválida."));
    if (forma.isEmpty() || forma.size() > 50) return responder(res, 400, 404, QStringLiteral("Informe a forma de pagamento."));
    if (operacao == kOperacaoReceber && pessoaId.isEmpty())
        return responder(res, 400, 404, QStringLiteral("Informe o cliente do pagamento a prazo."));

    const QString direito = operacao == kOperacaoReceber ? kAPrazo : kAVista;
    if (quem->perfil != QLatin1String("admin")) {
        bool lido = true;
        if (!permissoesConcedidas({direito}, quem->pessoa, &lido).contains(direito))
            return responder(res, lido ? 403 : 500, 404, "Você não tem permissão para \"" + direito + "\".");
    }

    QSqlDatabase db = formBanco().Banco();
    Venda v;
    QString erro;
    if (!db.isOpen() || !lerVenda(db, comercioId, &v, &erro)) {
        const QString registro = registrarErroServidor("Pagamento: " + (db.isOpen() ? erro : formBanco().ultimoErro()));
        return responder(res, 500, 404, "falha #1: não foi possível gravar o pagamento (registro " + registro + ").");
    }
    if (!v.existe || v.empresaId != lerSessao(&TSessaoGlobal::empresaId) || v.status != kStatusComercioAberto)
        return responder(res, 409, 404, mensagemDocumentoNaoAberto());

    PagamentoComercio p;
    p.comercioid = comercioId;
    p.pessoaid = pessoaId.isEmpty() ? v.pessoaId : pessoaId;
    p.formadepagamento = forma;
    const PredefinicaoPagamento pre = predefinicaoPagamento(v.tipo, operacao == kOperacaoReceber ? QStringLiteral("A PRAZO") : forma);
    p.categoria = pre.definida ? pre.categoria : "VENDAS " + forma;
    p.operacao = operacao;
    p.valor = arredondarDinheiro(*valor);
    // The money goes to a register of the login's, as the phone's own list of registers shows
    // them and the waiters' pages hold them: another cashier's closing would count it.
    if (!caixaId.isEmpty() && quem->perfil != QLatin1String("admin")) {
        const bool vinculado = caixaVinculadoPessoa(db, caixaId, quem->pessoa, &erro);
        if (!erro.isEmpty()) {
            const QString registro = registrarErroServidor("Pagamento: " + erro);
            return responder(res, 500, 404, "falha #1: não foi possível gravar o pagamento (registro " + registro + ").");
        }
        if (!vinculado)
            return responder(res, 403, 404,
                             QStringLiteral("Este caixa não pode receber o pagamento: escolha um dos caixas abertos associados ao seu login."));
    }
    p.caixaid = caixaDestinoPagamento(caixaId, QString());
    p.descricao = descricaoPagamento(forma, comercioId, QStringLiteral("Zambrel"));
    if (operacao == kOperacaoCredito && p.caixaid.isEmpty())
        return responder(res, 400, 404, QStringLiteral("Informe um caixa aberto para o pagamento."));
    // A closed register is told in plain words; the write takes the register and checks it again.
    QString naoRecebe;
    if (!p.caixaid.isEmpty() && !caixaPodeReceberLancamentos(p.caixaid, &naoRecebe)) return responder(res, 409, 404, naoRecebe);
    // The login that booked it (the administrator's own id for the account's administrator).
    p.funcionarioid = quem->pessoa;
    p.id = id;

    FechamentoZambrel fechamento = FechamentoZambrel::NaoAberta;
    bool repetido = false;
    std::optional<QString> recusa;
    PagamentoLancado lancado;
    std::optional<double> faltaAgora; // the page's amount was not what the tab owes now
    bool ok = false;
    {
        TravaVendaZambrel trava(v.comanda, comercioId);
        ok = Transacao{}.executar(db, [&](QSqlDatabase& b, QString* e) {
            repetido = false;
            recusa.reset();
            faltaAgora.reset();
            if (!id.isEmpty()) {
                QSqlQuery q(b);
                q.prepare(QStringLiteral("SELECT \"comercioid\" FROM \"lancamentos\" WHERE \"id\" = ?"));
                q.addBindValue(id);
                if (!q.exec()) {
                    *e = q.lastError().text();
                    return false;
                }
                if (q.next()) {
                    // The same payment again: success when it is this sale's, never a second row.
                    repetido = true;
                    if (q.value(0).toString() != comercioId) {
                        *e = QStringLiteral("Este pagamento já foi registrado em outra venda.");
                        return false;
                    }
                    return true;
                }
            }
            // What the tab owes now, with its fee by the settings as they stand (as its closing
            // reads it), decided with the payment on the sale's row: a fee or a line changed
            // since the page was read leaves the payment unwritten and the tab's totals stored
            // as they are now, for the page to read again.
            const std::optional<DevidoComercio> d = lerDevidoComercio(b, comercioId, true, 0, e);
            if (!d) return false;
            // Closed or cancelled since it was read above: nothing is received.
            if (!d->aberto) {
                recusa = mensagemDocumentoNaoAberto();
                return true;
            }
            if (devido && d->aberto && !dinheiroIgual(d->falta, *devido)) {
                faltaAgora = d->falta;
                return true;
            }
            // Cash above the tab is booked with its change; any other form only up to what it owes.
            if (!lancarPagamento(b, p, *d, &lancado, e)) return false;
            if (lancado.recusa) {
                recusa = lancado.recusa;
                return true;
            }
            return fecharVendaPagaNaTransacao(b, comercioId, kToleranciaQuitacaoBalcao, &fechamento, e);
        }, &erro);
    }
    if (!ok) {
        if (repetido) return responder(res, 409, 404, erro);
        // Closed by another station since the check above: the same message, nothing booked.
        if (!p.caixaid.isEmpty() && !caixaPodeReceberLancamentos(p.caixaid, &naoRecebe)) return responder(res, 409, 404, naoRecebe);
        const QString registro = registrarErroServidor("Pagamento da venda " + comercioId + ": " + erro);
        return responder(res, 500, 404,
                         "falha #1: não foi possível gravar o pagamento; confira se o caixa está aberto e tente novamente (registro " +
                             registro + ").");
    }
    if (faltaAgora)
        return responder(res, 409, 404,
                         "O valor da comanda mudou desde que ela foi aberta: agora falta " + floatParaMoeda(qMax(0.0, *faltaAgora))
                             + ". Nada foi recebido; confira a comanda e receba de novo.");
    if (recusa) return responder(res, 409, 404, *recusa == mensagemDocumentoNaoAberto() ? *recusa : *recusa + QStringLiteral(" Nada foi recebido."));
    pedirCupom(fechamento, comercioId);
    // The change to hand back, for the page to show the waiter.
    res.status = 200;
    res.set_content(respostaEscrita(200, QStringLiteral("suceso"),
                                    {{QStringLiteral("valor"), lancado.valor},
                                     {QStringLiteral("troco"), lancado.troco},
                                     {QStringLiteral("textotroco"), lancado.troco > 0 ? textoTroco(lancado.troco) : QString()}})
                        .toStdString(),
                    kTipoJSON);
}
