/*
 * Records a movement of a person's prepaid balance: a recharge, a consumption or a change, chosen
 * by funcaoForm. The caller sets the public fields before exec, and aoPrimeiraExibicao fills in
 * what is absent, loads the balance and refuses to go on when something essential is lacking.
 * While an amount is typed, atualizarRestante previews the result from m_saldo. confirmar
 * validates against that same m_saldo, books through gravarSaldoPessoa and closes on success.
 * saldoPessoaPagarComercio opens the window ready to pay for a trade.
 */
#include "finance/fiados/windows/uSaldoPessoaFormulario.h"

#include "core/access/funcaoPermissoes.h"
#include "core/mensagens.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/campos/camposValor.h"
#include "core/text/codigos/funcaoUUID.h"
#include "finance/caixas/funcaoCaixas.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/fiados/windows/comumConta.h"
#include "finance/caixas/windows/uCaixasEscolha.h"
#include "finance/fiados/windows/uSaldoPessoaPesquisa.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

TformSaldoPessoaFormulario::TformSaldoPessoaFormulario(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formSaldoPessoaFormulario"), pai)
{
    setWindowTitle(QStringLiteral(".:: Saldo por Pessoa- Adicionar/ Subtrair /  Alterar ::."));
    edPessoa = new QLineEdit(QStringLiteral("* NÃO INFORMADO *"), this);
    edPessoa->setObjectName(QStringLiteral("edPessoa"));
    edPessoa->setReadOnly(true);
    aoDuploClique(edPessoa, [this] {
        // m_saldo and m_ultima belong to the person shown, so both are loaded again on a change,
        // and the preview follows. After a cancelled pick all of them stay as they were.
        if (trocarPessoaConta(this, &pessoaid, edPessoa)) {
            m_saldo = saldoCalcularPessoa(pessoaid, dataInicial, dataFinal.date());
            m_ultima = saldoUltimaRecarga(pessoaid);
            atualizarRestante();
        }
        return true;
    });
    edCaixa = new QLineEdit(QStringLiteral("*** CAIXA DESTINO DO VALOR ***"), this);
    edCaixa->setObjectName(QStringLiteral("edCaixa"));
    edCaixa->setReadOnly(true);
    lbValor = new QLabel(QStringLiteral("Valor do Consumo"), this);
    edValor = new CampoMoeda(this);
    edValor->setObjectName(QStringLiteral("edValor"));
    edValor->setPlaceholderText(QStringLiteral("Valor"));
    // Also fires when code sets the amount, as saldoPessoaPagarComercio does before the window is
    // shown.
    connect(edValor, &QLineEdit::textChanged, this, [this] { atualizarRestante(); });
    connect(edValor, &QLineEdit::returnPressed, this, [this] { confirmar(); });
    edFormaPagamento = new QComboBox(this);
    edFormaPagamento->setObjectName(QStringLiteral("edFormaPagamento"));
    edFormaPagamento->setEditable(true);
    edFormaPagamento->addItems(formasPagamentoPadrao());
    // addItems selects the first item of an empty combo box; clearing the text leaves the choice
    // to the user and lets the placeholder appear.
    edFormaPagamento->setCurrentText(QString());
    edFormaPagamento->lineEdit()->setPlaceholderText(QStringLiteral("Escolha a Forma de Pagamento..."));
    lbDescricao = new QLabel(QStringLiteral("Detalhe do Consumo"), this);
    edDescricao = new QPlainTextEdit(this);
    edDescricao->setObjectName(QStringLiteral("edDescricao"));
    lbSaldoRestante = new QLabel(this);
    lbSaldoRestante->setObjectName(QStringLiteral("lbSaldoRestante"));
    auto* lbPessoa = new QLabel(QStringLiteral("<a href=\"#\">Pessoa [F9]</a>"), this);
    connect(lbPessoa, &QLabel::linkActivated, this, [this] {
        // Without a person there is no balance history to list. The search opens for the current
        // person with its buttons hidden, and its outcome is not used here.
        if (pessoaid.isEmpty()) return;
        TformSaldoPessoaPesquisa r(this);
        r.pessoaid = pessoaid;
        r.ocultarBotoes = true;
        r.exec();
    });
    auto* btnConfirmar = botaoJanela(this, QStringLiteral("btnConfirmar"), QStringLiteral("Confirmar [F4]"));
    auto* btnCancelar = botaoJanela(this, QStringLiteral("btnCancelar"), QStringLiteral("Cancelar [ESC]"));
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { confirmar(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });
    auto* f = new QFormLayout;
    f->addRow(lbPessoa, edPessoa);
    f->addRow(QStringLiteral("Caixa"), edCaixa);
    f->addRow(lbValor, edValor);
    f->addRow(QStringLiteral("Forma de Pagamento: (Origem)"), edFormaPagamento);
    f->addRow(lbDescricao, edDescricao);
    auto* b = new QHBoxLayout;
    b->addWidget(lbSaldoRestante);
    b->addStretch(1);
    b->addWidget(btnConfirmar);
    b->addWidget(btnCancelar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(f);
    l->addLayout(b);
    atalho(Qt::Key_F4, [this] { confirmar(); });
    atalho(Qt::Key_Escape, [this] { reject(); });
}

// The first test that fails returns false, after telling the user or after a picker was cancelled.
// The order matters: the person is needed for the balance, and the balance for the title and for
// the consumption test further down.
bool TformSaldoPessoaFormulario::aoPrimeiraExibicao()
{
    if (!verificarPermissao(QString::fromUtf8(kPermissaoCadastrarLancamentos), true)) return false;
    if (pessoaid.isEmpty()) pessoaid = escolherPessoaConta(this);
    if (pessoaid.isEmpty()) {
        mensagens().avisar(QStringLiteral("Necessário informar uma pessoa para continuar..."));
        return false;
    }
    m_ultima = saldoUltimaRecarga(pessoaid);
    // A consumption starts with the payment form of the person's last recharge; the user may still
    // change it.
    if (funcaoForm == TfuncaoForm::tpConsumir) edFormaPagamento->setCurrentText(m_ultima.ultimaRecargaForma);
    m_saldo = saldoCalcularPessoa(pessoaid, dataInicial, dataFinal.date());
    lbSaldoRestante->setText(QStringLiteral("Saldo Restante: ") + floatParaMoeda(m_saldo.saldoPessoaRestante()));
    switch (funcaoForm) {
    case TfuncaoForm::tpRecarregar: setWindowTitle(QStringLiteral(".:: Recarregar Saldo ::.")); break;
    case TfuncaoForm::tpConsumir:
        setWindowTitle(QStringLiteral(".:: Registrar Consumo de Saldo - Limite de Crédito: ") +
                       floatParaMoeda(m_saldo.saldoPessoaLimite) + QStringLiteral(" ::."));
        break;
    case TfuncaoForm::tpAlterar: setWindowTitle(QStringLiteral(".:: Alterar Saldo ::.")); break;
    case TfuncaoForm::tpIndefinido: break;
    }
    // The register is settled in three steps: the one given by the caller, then the session's if
    // it can be loaded and is open, then the user's pick. A session register that is closed
    // therefore leads to the picker and is not used.
    if (caixaid.isEmpty()) {
        const QString trabalho = lerSessao(&TSessaoGlobal::caixaId);
        const std::optional<DadosCaixa> c = trabalho.isEmpty() ? std::nullopt : carregarCaixa(trabalho);
        if (c && c->status == kStatusCaixaAberto) caixaid = trabalho;
    }
    if (caixaid.isEmpty()) {
        caixaid = escolherCaixaTrabalho(this);
    }
    if (caixaid.isEmpty()) {
        mensagens().avisar(mensagemCaixaNaoEscolhido());
        return false;
    }
    edCaixa->setText(obterNomeID(QStringLiteral("caixas"), QStringLiteral("nome"), caixaid, {}));
    const QString nome = obterNomeID(QStringLiteral("pessoas"), QStringLiteral("nome"), pessoaid, {});
    edPessoa->setText(nome);
    // Concerns consumption alone, and exactly zero is refused too. A recharge must remain possible
    // for a person with nothing available.
    if (funcaoForm == TfuncaoForm::tpConsumir && m_saldo.disponivel() <= 0) {
        mensagens().avisar(QStringLiteral("Não existe Saldo/Limite disponível para: *") + nome + QStringLiteral("*"));
        return false;
    }
    // The caller has to choose a mode; one left undefined passes through the switch above without
    // effect and is stopped here.
    if (funcaoForm == TfuncaoForm::tpIndefinido) {
        mensagens().erro(QStringLiteral("Erro: função do formulário não informada."));
        return false;
    }
    // The id is fixed once, before the first attempt to save, so confirming again after a failure
    // sends the same id and not a second one.
    if (lancamentoid.isEmpty()) lancamentoid = novoId();
    if (!comercioid.isEmpty()) edDescricao->setPlainText(saldoDescricaoComercio(comercioid));
    // These captions depend on operacao and not on funcaoForm, so the caller must set the two to
    // match.
    if (operacao == kOperacaoRecargaSaldo) {
        lbValor->setText(QStringLiteral("Valor da Recarga"));
        lbDescricao->setText(QStringLiteral("Descrição da Recarga"));
    }
    edValor->setFocus();
    // Selects an amount already filled in, so typing replaces it.
    edValor->selectAll();
    return true;
}

void TformSaldoPessoaFormulario::atualizarRestante()
{
    // A text that is not an amount (yet) leaves the last balance shown.
    const std::optional<double> v = edValor->valorInformado();
    if (!v) return;
    // How the amount changes the balance depends on the mode, so the calculation is left to
    // saldoRestanteDoModo. The text turns green above zero and red from zero down: exactly 0.00 is
    // red.
    const double resto = saldoRestanteDoModo(funcaoForm, m_saldo, *v);
    lbSaldoRestante->setText(QStringLiteral("Saldo Restante: ") + floatParaMoeda(resto));
    lbSaldoRestante->setStyleSheet(resto > 0 ? QStringLiteral("color: green") : QStringLiteral("color: red"));
}

void TformSaldoPessoaFormulario::confirmar()
{
    PedidoSaldo p;
    p.entrada = {funcaoForm, edValor->text(), edFormaPagamento->currentText(), edDescricao->toPlainText(), valorMaximo};
    // Checks against the balance loaded when the person was set; it is not read again here. The
    // focus goes to the payment form or the description when one of them is at fault, and to the
    // amount in the remaining cases.
    if (const FalhaSaldo f = validarSaldoPessoa(p.entrada, m_saldo)) {
        mensagens().avisar(f.mensagem);
        if (f.campo == CampoSaldo::FormaPagamento) edFormaPagamento->setFocus();
        else if (f.campo == CampoSaldo::Descricao) edDescricao->setFocus();
        else edValor->setFocus();
        return;
    }
    p.pessoaId = pessoaid;
    p.lancamentoId = lancamentoid;
    p.caixaId = caixaid;
    p.operacao = operacao;
    p.comercioId = comercioid;
    p.ultimaRecarga = m_ultima;
    QString erro;
    // On failure the window stays open with what was typed, and accept() is reached only after a
    // successful booking.
    if (!gravarSaldoPessoa(p, &erro)) {
        mensagens().erro(erro);
        return;
    }
    accept();
}

void saldoPessoaPagarComercio(QWidget* pai, const QString& pessoaId, const QString& comercioId, double resto)
{
    // The second test catches a remainder such as 0.0000001 left by double arithmetic, which is
    // above zero but is no money to pay.
    if (resto <= 0 || dinheiroZero(resto)) {
        mensagens().avisar(QStringLiteral("O valor restante deve ser maior que zero para utilizar essa forma de pagamento."));
        return;
    }
    TformSaldoPessoaFormulario f(pai);
    f.pessoaid = pessoaId;
    f.operacao = kOperacaoCredito;
    f.funcaoForm = TfuncaoForm::tpConsumir;
    // The balance is calculated over a period, and this start is early enough to take in the
    // entries from 1900 up to the present moment set below.
    f.dataInicial = QDateTime(QDate(1899, 12, 31), QTime(0, 0));
    f.dataFinal = QDateTime::currentDateTime();
    f.comercioid = comercioId;
    // resto goes in twice: rounded, as the maximum handed to the validation, and as the amount
    // already typed. For 37.50 the window opens with 37.50, which the user may edit.
    f.valorMaximo = arredondarDinheiro(resto);
    f.edValor->definirValor(resto);
    // The result of exec is dropped and nothing is returned, so the caller has to read the trade
    // again to learn whether a payment was booked.
    f.exec();
}
