/*
 * Turns a click on a payment button into a payment of the current sale and keeps the grid of
 * entries in step. Each button either opens the screen's own payment dialog or, by the tag the
 * button carries, hands the sale to the TEF client or a card terminal. What depends on the screen
 * is reached through the callbacks of Tela, so no sale data is held here and totals are asked for
 * again at each payment. The flows that collect money check that the document is open, bring the
 * totals up to date, run the payment window and then reload entries and totals. The grid's menu
 * and double click confirm, cancel or open an entry and end with the same reload.
 */
#include "sales/documento/pagamento/windows/uPagamentosVenda.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/transacaoBanco.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/statusComercio.h"
#include "core/erros.h"
#include "sales/ganchosVendas.h"
#include "core/mensagens.h"
#include "core/mensagensTitulo.h"
#include "core/records/funcaoExcluirLinha.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/campos/delegadoCoresLinha.h"
#include "core/windows/base/uGradeConsulta.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/lancamentos/funcaoLancamentosCaixa.h"
#include "finance/fiados/windows/uSaldoPessoaFormulario.h"
#include "finance/lancamentos/windows/uLancamentosFormulario.h"
#include "finance/pagamentos/funcaoBotoesPagamentos.h"
#include "finance/pagamentos/mercadopago/windows/uMercadoPagoPagamento.h"
#include "finance/pagamentos/stone/windows/uStonePagamento.h"
#include "finance/pagamentos/tef/windows/uTefPagamento.h"
#include "finance/pagamentos/windows/mostrarBotoesPagamentos.h"
#include "platform/sistema.h"
#include "sales/documento/pagamento/funcaoComercioPagamentos.h"
#include "sales/documento/funcaoComercioTotais.h"

#include <QBoxLayout>
#include <QMenu>
#include <QRegularExpression>
#include <QPushButton>

namespace {
// The entries' rows coloured by state and kind: cancelled pink, pending yellow, confirmed
// receipts green, confirmed term entries blue.
AparenciaLinha corLancamento(const ModeloConsulta* m, int linha)
{
    // Status is tested before the operation, so a pending credit is yellow and a cancelled one
    // pink; the kind of operation matters just for confirmed entries.
    const int status = m->valor(linha, "status").toInt();
    // The sign is dropped because it does not change the kind: an operation stored as
    // -kOperacaoCredito gets the same colour as kOperacaoCredito.
    const int operacao = qAbs(m->valor(linha, "operacao").toInt());
    if (status == kStatusLancamentoRemovido) return {QColor(0xF8, 0xD8, 0xD9)};
    if (status == kStatusLancamentoPendente) return {QColor(0xFF, 0xF3, 0xCD)};
    if (status == kStatusLancamentoAtivo && operacao == kOperacaoCredito) return {QColor(0xD4, 0xED, 0xC9)};
    if (status == kStatusLancamentoAtivo && operacao == kOperacaoReceber) return {QColor(0xD1, 0xEC, 0xF1)};
    // Confirmed entries of other operations, and rows with another status, keep the grid's normal
    // look.
    return {};
}
}

// The callbacks antesDasParcelas, contratoId, projetoId and troco are tested before use and may
// stay empty. The remaining ones are called directly, and an empty std::function throws when
// called, so the screen must fill them before a button can be used.
TPagamentosVenda::TPagamentosVenda(Tela tela, const QList<Botao>& ordem, QWidget* pai, QBoxLayout* linha,
                                   TGradeConsulta* lancamentos)
    : QObject(pai)
    , m_tela(std::move(tela))
    , m_lancamentos(lancamentos)
{
    const auto botao = [&](const QString& nome, const QString& legenda, const QString& dica = QString()) {
        auto* b = botaoJanela(pai, nome, legenda);
        b->setToolTip(dica);
        linha->addWidget(b);
        return b;
    };
    // One row per kind of button: which member receives it, how it looks and what its click runs.
    // A new kind needs a value in Botao, a member, a click method and a row here.
    struct Definicao
    {
        Botao qual;
        // Address of the member, not its value: the loop below writes the created button through
        // it, so btnDinheiro and the others are filled from the table.
        QPushButton** botao;
        const char* nome;
        QString legenda;
        QString dica;
        void (TPagamentosVenda::*acao)();
    };
    const QList<Definicao> definicoes{
        {Botao::Dinheiro, &btnDinheiro, "btnDinheiro", QStringLiteral("Dinheiro [F1]"), {}, &TPagamentosVenda::btnDinheiroClick},
        {Botao::POS, &btnPOS, "btnPOS", QStringLiteral("POS [F7]"), {}, &TPagamentosVenda::btnPOSClick},
        {Botao::TEF, &btnTEF, "btnTEF", QStringLiteral("TEF [F8]"), {}, &TPagamentosVenda::btnTEFClick},
        {Botao::Pix, &btnPix, "btnPix", QStringLiteral("Pix [F2]"), {}, &TPagamentosVenda::btnPixClick},
        {Botao::Credito, &btnCartaoCredito, "btnCartaoCredito", QStringLiteral("Crédito [F3]"), {}, &TPagamentosVenda::btnCartaoCreditoClick},
        {Botao::Debito, &btnCartaoDebito, "btnCartaoDebito", QStringLiteral("Débito [F4]"), {}, &TPagamentosVenda::btnCartaoDebitoClick},
        {Botao::ValeRefeicao, &btnValeRefeicao, "btnValeRefeicao", QStringLiteral("Vale Refeição [F5]"), {},
          &TPagamentosVenda::btnValeRefeicaoClick},
        {Botao::Prazo, &btnPrazo, "btnPrazo", QStringLiteral("Prazo [F8]"), QStringLiteral("Contas a Prazo, Fiado..."),
          &TPagamentosVenda::btnPrazoClick},
        {Botao::Parcelas, &btnParcelas, "btnParcelas", QStringLiteral("Parcelas [F11]"), {}, &TPagamentosVenda::btnParcelasClick},
        {Botao::Outros, &btnOutros, "btnOutros", QStringLiteral("Outros"), {}, &TPagamentosVenda::btnOutrosClick},
        {Botao::Troco, &btnTroco, "btnTroco", QStringLiteral("Troco"),
          QStringLiteral("Use esta forma de pagamento para registrar um valor que foi passado ao entregador "
                         "para efetuar o troco do pedido..."),
          &TPagamentosVenda::btnTrocoClick},
        {Botao::Saldo, &btnSaldo, "btnSaldo", QStringLiteral("Saldo"),
          QStringLiteral("Use essa forma de pagamento para Saldo do Cliente na Loja"), &TPagamentosVenda::btnSaldoClick},
    };
    // The outer loop follows ordem, so the screen's list and not the table decides the position in
    // the row. A kind left out of ordem creates no button and its member stays nullptr, which is
    // why the click methods test the pointer first.
    for (const Botao b : ordem)
        for (const Definicao& d : definicoes)
            if (d.qual == b) {
                *d.botao = botao(QString::fromLatin1(d.nome), d.legenda, d.dica);
                connect(*d.botao, &QPushButton::clicked, this, d.acao);
            }

    // The lambda keeps the grid and asks it for its model at each call, so a model exchanged by a
    // later reload is the one that gets coloured.
    m_lancamentos->setItemDelegate(new DelegadoCoresLinha(
        m_lancamentos, [g = m_lancamentos](int l) { return corLancamento(g->modelo(), l); }, false));
    PopLancamentos = new QMenu(m_lancamentos);
    MenuConfirmarLancamento = PopLancamentos->addAction(QStringLiteral("Confirmar Lançamento..."));
    MenuExcluirLancamento = PopLancamentos->addAction(QStringLiteral("Cancelar Lançamento..."));
    connect(MenuConfirmarLancamento, &QAction::triggered, this, &TPagamentosVenda::MenuConfirmarLancamentoClick);
    connect(MenuExcluirLancamento, &QAction::triggered, this, &TPagamentosVenda::MenuExcluirLancamentoClick);
    // PopLancamentosPopup goes along with the menu because its captions and visible items depend
    // on the status of the current row.
    m_lancamentos->oferecerMenuLinha(PopLancamentos, [this] { PopLancamentosPopup(); });
    m_lancamentos->aoDuploCliqueLinha([this] { ExibeFinanceiroDblClick(); });
}

void TPagamentosVenda::mostrar(int tipo)
{
    mostrarBotoesPagamentos(m_tela.janela, tipo);
    // Without a hook to generate instalments the button stays disabled. btnParcelasClick tests the
    // hook again, since a screen with parcelasSemBotao reaches it without looking at the button.
    btnParcelas->setEnabled(ganchosVendas().gerarParcelas.definido());
}

void TPagamentosVenda::semTecla(const QList<QPushButton*>& botoes)
{
    // The blanks before the bracket go too: "Prazo [F8]" becomes "Prazo" with no trailing space,
    // while "Outros" is left unchanged. Static, so the expression is built once.
    static const QRegularExpression tecla(QStringLiteral("\\s*\\[F\\d+\\]"));
    for (QPushButton* b : botoes)
        if (b) b->setText(b->text().remove(tecla));
}

// Rounded because subtracting doubles leaves residues: 0.3 - 0.1 gives 0.19999999999999998, to be
// offered as 0.20. It relies on the totals the screen holds, so callers run calcularTotais first.
double TPagamentosVenda::restante() const { return arredondarDinheiro(m_tela.total() - m_tela.totalLancado()); }

// The terminals' own windows tell what is missing when one is not set up (no terminal
// registered, no terminal id, a TEF client that does not answer): no second check here.
void TPagamentosVenda::pagarNoTEF(const QString& metodo, bool comDinheiro)
{
    // Uses the stricter check of what is stored, since money taken by a terminal for a sale
    // already closed elsewhere would have no open document to go to.
    if (!m_tela.exigirAbertoParaTerminal()) return;
    m_tela.calcularTotais();
    // Stays empty unless comDinheiro is set, which btnTEFClick alone does; a button already bound
    // to one form of payment offers no way over to cash.
    std::function<void()> dinheiro;
    // The TEF screen's cash button is this page's: hidden here, it does nothing there.
    if (comDinheiro) dinheiro = [this] { btnDinheiroClick(); };
    const bool aprovado =
        funcaoTEFChamarPagamento(m_tela.janela, m_tela.comercioId(), m_tela.total(), metodo, dinheiro);
    // Reloads even when the payment was not approved, and before aposTEF, so that the follow-up
    // works on the entries and totals as they are after the payment window.
    m_tela.recarregar();
    if (aprovado) m_tela.aposTEF();
}

void TPagamentosVenda::pagarNaMaquininha(int tag, const QString& metodo)
{
    if (!m_tela.exigirAbertoParaTerminal()) return;
    m_tela.calcularTotais();
    // The tab comes as text ("0": none).
    const int comanda = m_tela.comanda().trimmed().toInt();
    // Any tag other than kTagPagamentoStone ends at Mercado Pago, so callers must have narrowed
    // the tag to one of these two, as pagarPeloBotao and btnPOSClick do.
    const auto chamar = tag == kTagPagamentoStone ? stoneChamarPagamento : funcaoMercadoPagoChamarPagamento;
    // Sends what is still owed, not the full total: with 100.00 sold and 30.00 already entered the
    // terminal is asked for 70.00. toInt gives 0 for a tab that is blank or not a number, which
    // counts as no tab.
    chamar(m_tela.janela, m_tela.comercioId(), comanda, metodo, 1, m_tela.nomePessoa(), restante());
    m_tela.recarregar();
}

void TPagamentosVenda::pagarPeloBotao(QPushButton* botao, const QString& forma, const QString& tef,
                                      const QString& stone, const QString& mercadoPago)
{
    // isHidden looks at the button's own flag and not at its parents, so a form the installation
    // switched off stays unavailable even when the method is called by something other than a
    // click.
    if (!botao || botao->isHidden()) return;
    // The tag picks both the route and the word for the form, as each integration has its own: a
    // credit card is "cartaocredito" for TEF, "credit" for Stone and "credit_card" for Mercado
    // Pago. A tag matching none of them leads to the screen's payment dialog with forma.
    switch (tagBotaoPagamento(botao)) {
    case kTagPagamentoTEF: return pagarNoTEF(tef, false);
    case kTagPagamentoStone: return pagarNaMaquininha(kTagPagamentoStone, stone);
    case kTagPagamentoMercadoPago: return pagarNaMaquininha(kTagPagamentoMercadoPago, mercadoPago);
    default: m_tela.adicionarPagamento(forma);
    }
}

void TPagamentosVenda::btnDinheiroClick()
{
    // Also reached from the cash button of the TEF window, through the callback built in
    // pagarNoTEF, hence the test although a hidden button cannot be clicked.
    if (!btnDinheiro || btnDinheiro->isHidden()) return;
    m_tela.adicionarPagamento(QString::fromLatin1(kFormaDinheiro));
}

void TPagamentosVenda::btnPixClick()
{
    pagarPeloBotao(btnPix, QString::fromLatin1(kFormaPix), QStringLiteral("pix"), QStringLiteral("pix"),
                   QStringLiteral("pix"));
}

void TPagamentosVenda::btnCartaoCreditoClick()
{
    pagarPeloBotao(btnCartaoCredito, QString::fromUtf8(kFormaCartaoCredito), QStringLiteral("cartaocredito"),
                   QStringLiteral("credit"), QStringLiteral("credit_card"));
}

void TPagamentosVenda::btnCartaoDebitoClick()
{
    pagarPeloBotao(btnCartaoDebito, QString::fromUtf8(kFormaCartaoDebito), QStringLiteral("cartaodebito"),
                   QStringLiteral("debit"), QStringLiteral("debit_card"));
}

void TPagamentosVenda::btnValeRefeicaoClick()
{
    if (!btnValeRefeicao || btnValeRefeicao->isHidden()) return;
    switch (tagBotaoPagamento(btnValeRefeicao)) {
    case kTagPagamentoTEF: return pagarNoTEF(QStringLiteral("valerefeicao"), false);
    case kTagPagamentoStone: return pagarNaMaquininha(kTagPagamentoStone, QStringLiteral("voucher"));
    default: mensagens().avisar(QStringLiteral("Implementar TEF - Vale Refeição!"));
    }
}

void TPagamentosVenda::btnPrazoClick()
{
    if (!btnPrazo || btnPrazo->isHidden()) return;
    m_tela.adicionarPagamento(QString::fromUtf8(kFormaAPrazo));
}

void TPagamentosVenda::btnTEFClick()
{
    if (!btnTEF || btnTEF->isHidden()) return;
    pagarNoTEF(QStringLiteral("tef"), true);
}

void TPagamentosVenda::btnPOSClick()
{
    if (!btnPOS || btnPOS->isHidden()) return;
    const int tag = tagBotaoPagamento(btnPOS);
    // With any other tag the click does nothing: this button has no payment dialog to fall back
    // on.
    if (tag == kTagPagamentoStone || tag == kTagPagamentoMercadoPago) pagarNaMaquininha(tag, QString());
}

void TPagamentosVenda::btnOutrosClick()
{
    if (!btnOutros || btnOutros->isHidden() || !m_tela.exigirAberto()) return;
    m_tela.calcularTotais();
    // The document must be stored before the form opens, because the entry written there refers to
    // it by comercioId.
    if (!m_tela.gravarNovo()) return;
    {
        TformLancamentosFormulario f(m_tela.janela);
        // A fresh id makes the form work on a new entry; ExibeFinanceiroDblClick passes the key of
        // an existing one instead.
        f.id = novoId();
        f.comercioid = m_tela.comercioId();
        f.descricao = descricaoOutros(f.comercioid, obterNomeHost());
        const PredefinicaoPagamento pre = predefinicaoOutros(m_tela.tipo());
        // Without a preset for this kind of document, category and operation keep the form's own
        // initial values.
        if (pre.definida) {
            f.categoria = pre.categoria;
            f.operacao = pre.operacao;
        }
        f.valor = restante();
        f.pessoaid = m_tela.pessoaId();
        f.caixaid = lerSessao(&TSessaoGlobal::caixaId);
        f.exec();
    }
    // The form's result is not looked at, so the reload happens whether it was confirmed or
    // cancelled.
    m_tela.recarregar();
}

void TPagamentosVenda::btnParcelasClick()
{
    if (!ganchosVendas().gerarParcelas) return;
    // Where parcelasSemBotao is set, the state of the button is ignored altogether; elsewhere it
    // must exist, be shown and be enabled.
    if (!m_tela.parcelasSemBotao && (!btnParcelas || btnParcelas->isHidden() || !btnParcelas->isEnabled())) return;
    if (!m_tela.exigirAberto()) return;
    // Runs ahead of calcularTotais so that whatever the screen changes here is already in the
    // total divided into instalments.
    if (m_tela.antesDasParcelas) m_tela.antesDasParcelas();
    m_tela.calcularTotais();
    const int tipo = m_tela.tipo();
    // Sales and quotes give GrupoOperacao 0, any other kind of document 1.
    const bool venda = tipo == kTipoComercioVenda || tipo == kTipoComercioOrcamento;
    const QString comercio = m_tela.comercioId();
    ganchosVendas().gerarParcelas(m_tela.janela,
                                   {{"comercioid", comercio},
                                    {"pessoaid", m_tela.pessoaId()},
                                    {"contratoid", m_tela.contratoId ? m_tela.contratoId() : QString()},
                                    {"projetoid", m_tela.projetoId ? m_tela.projetoId() : QString()},
                                    {"edPessoa", m_tela.nomePessoa()},
                                    {"edDescricao", descricaoParcelas(comercio, obterNomeHost())},
                                    {"edValorParcela", QStringLiteral("2")},
                                    {"GrupoOperacao", venda ? 0 : 1},
                                    {"edValorTotal", textoValorDigitado(m_tela.total() - m_tela.totalLancado())}});
    m_tela.recarregar();
}

void TPagamentosVenda::btnTrocoClick()
{
    if (!btnTroco || btnTroco->isHidden() || !m_tela.troco) return;
    m_tela.troco();
}

void TPagamentosVenda::btnSaldoClick()
{
    if (!btnSaldo || btnSaldo->isHidden() || !btnSaldo->isEnabled()) return;
    if (!m_tela.exigirAberto()) return;
    // The balance belongs to a person, so one is asked for when the sale has none. The choice is
    // offered once: if pessoaId is still empty afterwards, nothing is paid.
    if (m_tela.pessoaId().isEmpty()) {
        m_tela.escolherPessoa();
        if (m_tela.pessoaId().isEmpty()) return;
    }
    // Refreshes entries and totals after the person may have changed, so that the amount handed to
    // saldoPessoaPagarComercio below is current.
    m_tela.recarregar();
    if (!m_tela.gravarNovo()) return;
    saldoPessoaPagarComercio(m_tela.janela, m_tela.pessoaId(), m_tela.comercioId(), m_tela.total() - m_tela.totalLancado());
    m_tela.recarregar();
}

void TPagamentosVenda::PopLancamentosPopup()
{
    // With an empty grid the status reads as 0, which could pass for a real one; tem keeps both
    // decisions below from relying on it.
    const bool tem = m_lancamentos->temLinhas();
    const int status = m_lancamentos->valorAtual("status").toInt();
    MenuConfirmarLancamento->setVisible(tem && status == kStatusLancamentoPendente);
    // The caption tells which of the two steps of MenuExcluirLancamentoClick comes next:
    // cancelling an entry, or deleting one that is already cancelled.
    MenuExcluirLancamento->setText(tem && status == kStatusLancamentoRemovido ? QStringLiteral("Excluir Lançamento...")
                                                                               : QStringLiteral("Cancelar Lançamento..."));
}

void TPagamentosVenda::MenuConfirmarLancamentoClick()
{
    if (m_lancamentos->temLinhas() && verificarPermissao(QString::fromUtf8(kPermissaoCadastrarLancamentos), true)) {
        // Through the entry unit, as every change of an entry's status.
        const QString id = m_lancamentos->chaveAtual();
        QString erro;
        // The lambda's result decides the outcome: when alterarStatusLancamento returns false, its
        // reason arrives in erro and is shown with the message.
        if (!Transacao{}.executar(formBanco().Banco(), [&](QSqlDatabase& db, QString* e) {
                return alterarStatusLancamento(db, id, kStatusLancamentoAtivo, e);
            }, &erro))
            mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível confirmar o lançamento."), erro));
    }
    // Outside the condition on purpose: the grid is read again after a refusal or a failure too,
    // so it shows the stored status.
    m_tela.recarregar();
}

void TPagamentosVenda::MenuExcluirLancamentoClick()
{
    if (m_lancamentos->temLinhas()) {
        // Removal takes two passes. The first gives the entry kStatusLancamentoRemovido, which
        // corLancamento paints pink; used again on that row, the command gives it kStatusExcluido.
        const bool cancelado = m_lancamentos->valorAtual("status").toInt() == kStatusLancamentoRemovido;
        excluirLinha(opcoesExcluirLancamento(m_lancamentos->chaveAtual(),
                                             cancelado ? kStatusExcluido : kStatusLancamentoRemovido,
                                             cancelado ? QStringLiteral("Remover") : QStringLiteral("Excluir")));
    }
    m_tela.recarregar();
}

void TPagamentosVenda::ExibeFinanceiroDblClick()
{
    if (!m_lancamentos->temLinhas()) return;
    // A pending entry is offered for confirmation and does not open in the form, even when the
    // user declines; entries with another status open directly.
    if (m_lancamentos->valorAtual("status").toInt() == kStatusLancamentoPendente) {
        QString valor;
        // A value that cannot be formatted must not let an exception escape into Qt's event
        // handling; the question is then asked without an amount.
        try {
            valor = floatParaMoeda(m_lancamentos->valorAtual("valor").toDouble());
        } catch (const ErroConversao&) {
        }
        if (confirmarComTitulo(QStringLiteral("Deseja Confirmar o Lançamento no valor de ") + valor +
                                   QStringLiteral(" em ") + m_lancamentos->valorAtual("formadepagamento").toString() +
                                   QStringLiteral("?"),
                               QStringLiteral("Confirmação")))
            MenuConfirmarLancamentoClick();
        // No reload needed here: MenuConfirmarLancamentoClick, which also checks the permission,
        // does its own, and a declined question changed nothing.
        return;
    }
    {
        TformLancamentosFormulario f(m_tela.janela);
        f.id = m_lancamentos->chaveAtual();
        f.exec();
    }
    m_tela.recarregar();
}
