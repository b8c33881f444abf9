/*
 * Wires the finance windows into the hooks of the menu, the permission editor, items, people,
 * start-up and finance itself. Menu windows are registered under a name; their factory gets the
 * caller's values as a QVariantMap, copies them into the window's fields and returns it without
 * showing it, so the fields are filled before the caller shows it. The hooks for a single item or
 * person mostly run a dialog with exec instead and return after it closes. The entries list can
 * hand back a window already made, and the settlement gives null when it is refused.
 */
#include "finance/windows/janelasFinanceiro.h"
#include "finance/pagamentos/windows/uPagamentoTerminal.h"

#include "core/ganchos.h"
#include "core/access/ganchosAcesso.h"
#include "core/startup/ganchosInicio.h"
#include "finance/ganchosFinanceiro.h"
#include "registers/itens/ganchosItens.h"
#include "registers/pessoas/ganchosPessoas.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/caixas/windows/uCaixasEscolha.h"
#include "finance/caixas/windows/uCaixasPesquisa.h"
#include "finance/lancamentos/windows/uComissao.h"
#include "finance/lancamentos/windows/uLancamentosFormulario.h"
#include "finance/lancamentos/windows/uLancamentosGerar.h"
#include "finance/lancamentos/windows/uLancamentosModelos.h"
#include "finance/lancamentos/windows/uLancamentosPesquisa.h"
#include "finance/lancamentos/windows/uLancamentosQuitacao.h"
#include "finance/documentos/windows/uCarnes.h"
#include "finance/lancamentos/funcaoLancamentosQuitacao.h"
#include "core/mensagens.h"
#include "finance/pagamentos/mercadopago/windows/uMercadoPagoConfig.h"
#include "finance/pagamentos/mercadopago/windows/uMercadoPagoPagamento.h"
#include "finance/pagamentos/stone/windows/uStoneConfig.h"
#include "finance/pagamentos/stone/windows/uStonePagamento.h"
#include "finance/pagamentos/tef/windows/uTefConfig.h"
#include "finance/pagamentos/tef/windows/uTefPagamento.h"
#include "finance/fiados/windows/uFiados.h"
#include "finance/lancamentos/windows/uQuitarVarios.h"
#include "finance/fiados/windows/uSaldoPessoaFormulario.h"
#include "finance/fiados/windows/uSaldoPessoaPesquisa.h"

#include <QPointer>

namespace {
// The entries list is kept for the run: every opening presets it again from scratch.
QWidget* janelaLancamentos(QWidget* pai, const QVariantMap& p, QWidget* existente)
{
    // The cast gives null both when there is no earlier window and when it is of another class; in
    // either case a new list is made.
    auto* j = qobject_cast<TformLancamentosPesquisa*>(existente);
    if (!j) j = new TformLancamentosPesquisa(pai);
    // Clearing has to come before the presets below, or a reused window would carry filters of its
    // last opening into this one.
    j->limparPredefinicoes();
    // Pairs each key a caller may send with the operation it ticks. A key missing from the map
    // reads as false, so a caller names only the operations it wants.
    const std::pair<const char*, int> caixas[] = {{"checkCredito", kOperacaoCredito},
                                                  {"checkDebito", kOperacaoDebito},
                                                  {"checkTransferencia", kOperacaoTransferencia},
                                                  {"checkReceber", kOperacaoReceber},
                                                  {"checkPagar", kOperacaoPagar},
                                                  {"checkFechamento", kOperacaoFechamento}};
    QList<int> marcadas;
    for (const auto& [chave, op] : caixas)
        if (p.value(QString::fromLatin1(chave)).toBool()) marcadas << op;
    // Called with an empty list too, when no key was true. With checkPagar and checkReceber sent,
    // the list is receber, pagar: the order of the table, not of the map.
    j->marcarOperacoes(marcadas);
    // Set in both directions, so a reused window loses an earlier tick when the key is missing.
    j->checkVencimento->setChecked(p.value(QStringLiteral("checkVencimento")).toBool());
    // The entries of one record: a document or task (comercioid), a service order and its
    // documents (osid, documentos).
    j->comercioid = p.value(QStringLiteral("comercioid")).toString();
    // A missing key gives an empty string, which is written as well and so replaces an id left by
    // an earlier opening.
    j->osid = p.value(QStringLiteral("osid")).toString();
    j->osDocumentos = p.value(QStringLiteral("documentos")).toStringList();
    // A contract's or project's entries, over the contract's period when it has one.
    j->contratoid = p.value(QStringLiteral("contratoid")).toString();
    j->projetoid = p.value(QStringLiteral("projetoid")).toString();
    // A missing or unreadable date is invalid and leaves the box as it stands, so a contract with
    // only a start date presets only that end of the period.
    if (const QDate d = p.value(QStringLiteral("datainicial")).toDate(); d.isValid()) j->dataInicio->setDate(d);
    if (const QDate d = p.value(QStringLiteral("datafinal")).toDate(); d.isValid()) j->dataFim->setDate(d);
    // Applied after the two dates, so it has the last word when a caller sends both.
    if (p.value(QStringLiteral("periodoMesAtual")).toBool()) j->periodoMesAtual();
    return j;
}
}

void registrarJanelasFinanceiro()
{
    ganchosMenu().registrarJanela(QStringLiteral("TformCaixasPesquisa"), [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
        return new TformCaixasPesquisa(pai);
    });
    // The only factory here that takes up the existing window passed as third argument; the
    // lambdas leave theirs unnamed.
    ganchosMenu().registrarJanela(QStringLiteral("TformLancamentosPesquisa"), janelaLancamentos);
    // The permission editor links an employee to a register picked in lookup mode.
    ganchosPermissoes().escolherCaixa = [](QWidget* pai) { return escolherCaixaPesquisa(pai); };
    ganchosItens().abrirLancamento = [](QWidget* pai, const QString& lancamentoId, const QString& itemId) {
        TformLancamentosFormulario f(pai);
        // The fields must be filled before exec shows the window. The dialog lives on the stack,
        // so it is gone when the hook returns and its parent is not left owning it.
        f.id = lancamentoId;
        f.itemid = itemId;
        f.exec();
    };
    ganchosFinanceiro().abrirExtrato = [](QWidget* pai, const QString& caixaId, const QString& caixaNome) {
        abrirExtratoCaixa(pai, caixaId, caixaNome);
    };
    ganchosItens().extratoLancamentos = [](QWidget* pai, const QString& itemId) {
        TformLancamentosPesquisa p(pai);
        // An item's list ticks five operations; kOperacaoFechamento, which the menu can also tick,
        // is left out.
        p.marcarOperacoes({kOperacaoTransferencia, kOperacaoCredito, kOperacaoDebito, kOperacaoReceber, kOperacaoPagar});
        p.itemid = itemId;
        p.exec();
    };
    ganchosMenu().registrarJanela(QStringLiteral("TformStoneConfig"), [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
        return new TformStoneConfig(pai);
    });
    ganchosMenu().registrarJanela(QStringLiteral("TformMercadoPagoConfig"),
                           [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* { return new TformMercadoPagoConfig(pai); });
    // The settings window lives for the run: the menu shows the same one every time.
    ganchosMenu().registrarJanela(QStringLiteral("TformTEFConfig"),
                           [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* { return formTefConfig(pai); });
    ganchosInicial().concluirPendenciasTEF = [] {
        // One start-up hook covers both kinds of leftovers: the holds of the Stone and Mercado
        // Pago terminals first, then the pending TEF work.
        liberarCobrancasDeTerminaisAoIniciar();
        tefConcluirPendenciasAoIniciar();
    };
    // The instalment generator of an item's finance tab.
    ganchosItens().gerarLancamentos = [](QWidget* pai, const QString& itemId) {
        abrirGeradorParcelas(pai, {{QStringLiteral("itemid"), itemId}});
    };
    ganchosMenu().registrarJanela(QStringLiteral("TformLancamentosModelos"),
                           [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* { return new TformLancamentosModelos(pai); });
    ganchosMenu().registrarJanela(QStringLiteral("TformComissao"),
                           [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* { return new TformComissao(pai); });
    // A person's account: settling several entries, the prepaid balance, the credit-sale ledger.
    ganchosMenu().registrarJanela(QStringLiteral("TformQuitarVarios"), [](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
        auto* j = new TformQuitarVarios(pai);
        // The default counts only when the key is missing: without operacaodestino the window gets
        // 1, while text that is no number gives 0.
        j->operacaodestino = p.value(QStringLiteral("operacaodestino"), 1).toInt();
        return j;
    });
    ganchosMenu().registrarJanela(QStringLiteral("TformSaldoPessoaPesquisa"),
                           [](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
                               auto* j = new TformSaldoPessoaPesquisa(pai);
                               // A caller that sends no operacao gets the prepaid top-ups; for
                               // another operation it has to send the code.
                               j->operacao = p.value(QStringLiteral("operacao"), kOperacaoRecargaSaldo).toInt();
                               return j;
                           });
    ganchosPessoas().consultarSaldo = [](QWidget* pai, const QString& pessoaId) {
        // Here only the person is preset; operacao keeps the window's own initial value, unlike in
        // the menu's factory above.
        TformSaldoPessoaPesquisa j(pai);
        j.pessoaid = pessoaId;
        j.exec();
    };
    ganchosPessoas().verConta = [](QWidget* pai, const QString& pessoaId) {
        TformFiados j(pai);
        j.pessoaid = pessoaId;
        j.exec();
    };
    // The entry record for another module's record (a task, a service order): a new id creates
    // the entry with the link columns given.
    ganchosMenu().registrarJanela(QStringLiteral("TformLancamentosFormulario"),
                           [](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
                               // The nine fields are copied whether given or not. A task that
                               // sends only comercioid gets a window with that link set and the
                               // other eight empty, id among them.
                               auto* f = new TformLancamentosFormulario(pai);
                               f->id = p.value(QStringLiteral("id")).toString();
                               f->caixaid = p.value(QStringLiteral("caixaid")).toString();
                               f->pessoaid = p.value(QStringLiteral("pessoaid")).toString();
                               f->pessoaidPagar = p.value(QStringLiteral("pessoaidPagar")).toString();
                               f->comercioid = p.value(QStringLiteral("comercioid")).toString();
                               f->contratoid = p.value(QStringLiteral("contratoid")).toString();
                               f->projetoid = p.value(QStringLiteral("projetoid")).toString();
                               f->osid = p.value(QStringLiteral("osid")).toString();
                               f->animalid = p.value(QStringLiteral("animalid")).toString();
                               return f;
                           });
    // Settling an entry of another module's list: the entry is checked as every settlement is
    // (a term entry, the user's right, not settled in full; each refusal told), and only then
    // is the settlement window made.
    ganchosMenu().registrarJanela(QStringLiteral("TformLancamentosQuitacao"),
                           [](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
                               const QString id = p.value(QStringLiteral("id")).toString();
                               // Without an id there is nothing to check or settle, so no window
                               // is made and nothing is told; whoever opens this name must be
                               // ready for null.
                               if (id.isEmpty()) return nullptr;
                               // The operation and value are the caller's; either one missing from
                               // the map goes into the check as 0.
                               const ResultadoVerificacaoQuitacao r =
                                   verificarQuitacao(id, p.value(QStringLiteral("operacao")).toInt(),
                                                     p.value(QStringLiteral("valor")).toDouble(), true);
                               if (r.resultado != VerificacaoQuitacao::Permitida) {
                                   // The message is shown only when the check supplies one, but
                                   // each result other than Permitida ends in null.
                                   if (!r.mensagem.isEmpty()) mensagens().avisar(r.mensagem);
                                   return nullptr;
                               }
                               auto* q = new TformLancamentosQuitacao(pai);
                               // Only the id is handed on; the caller's operation and value serve
                               // the check alone.
                               q->id = id;
                               return q;
                           });
    // The booklets of another module's entries: the caller's query ("sql", "valores"), the
    // first model chosen.
    ganchosMenu().registrarJanela(QStringLiteral("TformCarnes"), [](QWidget* pai, const QVariantMap& p, QWidget*) -> QWidget* {
        auto* c = new TformCarnes(pai);
        // The query text and its values go over in one call; without "valores" the list is empty,
        // which fits a query that takes none.
        c->definirConsulta({p.value(QStringLiteral("sql")).toString(), p.value(QStringLiteral("valores")).toList()});
        c->definirModelo(ModeloDocumento::Carne01);
        return c;
    });
}
