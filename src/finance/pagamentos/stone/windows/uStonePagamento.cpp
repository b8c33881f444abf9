/*
 * Takes one sale through a Stone terminal payment, with the order's state held in the global
 * StoneVariaveis and not in the window. The caller fills the public fields first; preparar then
 * settles the terminal and checks them, and the choice of a kind leads to enviarPedido. A
 * StoneOrderId that is no longer empty is the sign that an order exists, and it starts the timer
 * that opens the confirm button. Both confirmar and fechar hand a paid order to concluirPago,
 * which closes the window only once the sale's entries are stored here.
 */
#include "finance/pagamentos/stone/windows/uStonePagamento.h"
#include "finance/pagamentos/funcaoDevidoCartao.h"

#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "finance/pagamentos/stone/funcaoStone.h"
#include "finance/caixas/windows/uCaixasEscolha.h"
#include "finance/pagamentos/stone/windows/uStoneMaquininha.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace {

}

TformStonePagamento::TformStonePagamento(QWidget* pai)
    : TformPagamentoTerminal(QStringLiteral("formStonePagamento"), pai)
{
    setWindowTitle(QStringLiteral(".:: Stone Connect - Integração ::."));
    // The globals outlive the window, so the full load runs only while SecretKey is empty; a later
    // window just calls stoneCarregarEnderecos.
    if (StoneVariaveis.SecretKey.isEmpty()) stoneCarregarConfiguracoes();
    else stoneCarregarEnderecos();
    // An id left by an earlier payment could make enviarPedido take a failed send for an order,
    // and confirmar ask about the wrong one.
    StoneVariaveis.StoneOrderId.clear();

    GrupoParcelamento = new QGroupBox(QStringLiteral("Parcelamento"), this);
    GrupoParcelamento->setObjectName(QStringLiteral("GrupoParcelamento"));
    edQtdParcelas = new QLineEdit(QStringLiteral("1"), GrupoParcelamento);
    edQtdParcelas->setObjectName(QStringLiteral("edQtdParcelas"));
    // Lets through an empty text and 0 to 99, so escolherCredito still has to deal with empty,
    // zero and a count above the maximum.
    edQtdParcelas->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), edQtdParcelas));
    connect(edQtdParcelas, &QLineEdit::returnPressed, this, [this] { escolherCredito(); });
    auto* grupoTipo = new QGroupBox(QStringLiteral("Tipo de Parcelamento"), GrupoParcelamento);
    rbLojista = new QRadioButton(QStringLiteral("Lojista"), grupoTipo);
    rbEmissor = new QRadioButton(QStringLiteral("Emissor"), grupoTipo);
    rbLojista->setChecked(true);
    auto* lt = new QHBoxLayout(grupoTipo);
    lt->addWidget(rbLojista);
    lt->addWidget(rbEmissor);
    auto* lp = new QHBoxLayout(GrupoParcelamento);
    lp->addWidget(new QLabel(QStringLiteral("Quantidade de Parcelas"), GrupoParcelamento));
    lp->addWidget(edQtdParcelas);
    lp->addWidget(grupoTipo);
    // Its hidden state also tells escolherCredito that the installments were not asked for yet.
    GrupoParcelamento->hide();

    btnPix = botaoJanela(this, QStringLiteral("btnPix"), QStringLiteral("Pix [F2]"));
    btnCartaoCredito = botaoJanela(this, QStringLiteral("btnCartaoCredito"), QStringLiteral("Cartão de Crédito [F3]"));
    btnCartaoDebito = botaoJanela(this, QStringLiteral("btnCartaoDebito"), QStringLiteral("Cartão de Débito [F4]"));
    btnValeRefeicao = botaoJanela(this, QStringLiteral("btnValeRefeicao"), QStringLiteral("Vale Refeição [F5]"));
    connect(btnPix, &QPushButton::clicked, this, [this] { escolherPix(); });
    connect(btnCartaoCredito, &QPushButton::clicked, this, [this] { escolherCredito(); });
    connect(btnCartaoDebito, &QPushButton::clicked, this, [this] { escolherDebito(); });
    connect(btnValeRefeicao, &QPushButton::clicked, this, [this] { escolherValeRefeicao(); });

    memoDebug = new QPlainTextEdit(this);
    memoDebug->setObjectName(QStringLiteral("memoDebug"));
    memoDebug->setReadOnly(true);
    memoDebug->hide();

    btnFecharJanela = botaoJanela(this, QStringLiteral("btnFecharJanela"), QStringLiteral("Fechar Janela [ESC]"));
    btnVerificar = botaoJanela(this, QStringLiteral("btnVerificar"), QStringLiteral("Confirmar Pagamento [F6]"));
    // Closed until an order exists. Nothing here disables it again, so a pending payment can be
    // checked as often as needed.
    btnVerificar->setEnabled(false);
    connect(btnFecharJanela, &QPushButton::clicked, this, [this] { fechar(); });
    connect(btnVerificar, &QPushButton::clicked, this, [this] { confirmar(); });

    // Single shot: the confirm button opens half a second after the order is known to exist.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { btnVerificar->setEnabled(true); });

    // The keys call the methods directly and a disabled button does not stop them, which is why
    // escolher, escolherCredito and confirmar test isEnabled themselves.
    atalho(Qt::Key_Escape, [this] { fechar(); });
    atalho(Qt::Key_F2, [this] { escolherPix(); });
    atalho(Qt::Key_F3, [this] { escolherCredito(); });
    atalho(Qt::Key_F4, [this] { escolherDebito(); });
    atalho(Qt::Key_F5, [this] { escolherValeRefeicao(); });
    atalho(Qt::Key_F6, [this] { confirmar(); });
    atalho(Qt::Key_F12, [this] { modoDebug(); });

    corpo()->addWidget(GrupoParcelamento);
    auto* tipos = new QHBoxLayout;
    for (QPushButton* b : {btnPix, btnCartaoCredito, btnCartaoDebito, btnValeRefeicao}) tipos->addWidget(b);
    corpo()->addLayout(tipos);
    corpo()->addWidget(memoDebug);
    adicionarRodape(btnFecharJanela, btnVerificar);
    resize(640, 400);
}

// Settles the terminal first, because the title and the serial check need it. Each refusal leaves
// before the preset kind at the end can send an order.
void TformStonePagamento::preparar()
{
    // Emptied so that the serial of an earlier payment cannot pass the check below when this one
    // settles none.
    StoneVariaveis.serialMaquina.clear();
    if (StoneVariaveis.quantidadeMaquinas > 1) {
        TformStoneMaquininha lista(this);
        escolherNaPesquisa(lista);
        if (lista.result() != QDialog::Accepted) return recusar(QStringLiteral("Maquininha não selecionada..."));
    } else if (StoneVariaveis.quantidadeMaquinas == 1) {
        // With a single terminal there is nothing to pick. A missing entry reads as empty and is
        // refused below.
        StoneVariaveis.serialMaquina =
            lerINIString(QStringLiteral("Maquina1"), QStringLiteral("Serial"), QString::fromLatin1(kArquivoStoneMaquininhas), "");
    }
    setWindowTitle(QStringLiteral(".:: Stone Connect - Integração - S/N: ") + StoneVariaveis.serialMaquina +
                   QStringLiteral(" ::."));
    // Tested before the empty serial, which would also be true here, so that the operator is told
    // to register a terminal.
    if (StoneVariaveis.quantidadeMaquinas == 0)
        return recusar(QStringLiteral("Você ainda não tem nenhuma Maquininha Stone cadastrada.\r\r"
                                      "Para começar faça o cadastro da sua Maquininha Stone."));
    if (comercioid.trimmed().isEmpty()) return recusar(QStringLiteral("Não foi informado o N° do pedido #comercioid."));
    // Written as a negation so that a NaN amount is refused too; a test for valor <= 0 would let
    // it pass.
    if (!(valor > 0)) return recusar(QStringLiteral("O valor à pagar deve ser maior que zero."));
    if (StoneVariaveis.serialMaquina.trimmed().isEmpty())
        return recusar(QStringLiteral("O serial da maquininha não foi informado."));
    if (StoneVariaveis.tipoParcelamento.trimmed().isEmpty())
        return recusar(QStringLiteral("O tipo de parcelamento não foi informado. \"merchant\" ou \"issuer\"!"));
    if (parcelas <= 0) return recusar(QStringLiteral("Você deve informar a quantidade de parcelas, no mínimo 01."));
    if (nomeCliente.trimmed().isEmpty()) nomeCliente = QStringLiteral("Consumidor Não Identificado");

    (StoneVariaveis.tipoParcelamento == QLatin1String("issuer") ? rbEmissor : rbLojista)->setChecked(true);
    // The parent is the box around both radio buttons, so the two are locked together while the
    // number of installments stays editable.
    rbLojista->parentWidget()->setEnabled(StoneVariaveis.ParcelamentoEditar);
    // Hiding the button does not take away Escape, which calls fechar either way.
    btnFecharJanela->setVisible(StoneVariaveis.PedidosListado);
    lbTotal->setText(floatParaMoeda(valor));
    podeFechar = 0;
    // Must come before the preset kind is started: escolherCredito reads the count from this
    // field, not from parcelas.
    edQtdParcelas->setText(QString::number(parcelas));

    // A preset kind acts as if its button had been pressed. Credit may still stop to ask for the
    // installments, and an empty or unknown kind leaves the choice to the operator.
    if (formaPagamento == QLatin1String("pix")) escolherPix();
    else if (formaPagamento == QLatin1String("debit")) escolherDebito();
    else if (formaPagamento == QLatin1String("credit")) escolherCredito();
    else if (formaPagamento == QLatin1String("voucher")) escolherValeRefeicao();
}

// Leaves the chosen button enabled, as the guards test it. Nothing enables the others again, so
// the first choice holds for the life of the window.
void TformStonePagamento::desativarOutros(QPushButton* escolhido)
{
    for (QPushButton* b : {btnPix, btnCartaoCredito, btnCartaoDebito, btnValeRefeicao})
        if (b != escolhido) b->setEnabled(false);
}

void TformStonePagamento::escolher(QPushButton* b, const QString& tipo)
{
    if (!b->isEnabled()) return;
    formaPagamento = tipo;
    desativarOutros(b);
    // The button itself no longer sends; its key does (another try after an error).
    b->disconnect(this);
    enviarPedido();
}

// Works in two passes when installments are allowed: the first shows the group and returns, the
// next one (button, F3 or Enter in the field) reads the count and sends. When they are not
// allowed, the first pass goes straight on with the count preparar wrote into the field.
void TformStonePagamento::escolherCredito()
{
    if (!btnCartaoCredito->isEnabled()) return;
    desativarOutros(btnCartaoCredito);
    // isHidden looks at the group's own flag; isVisible would also be false while the window
    // itself is not on screen. The group is never hidden again, so the window grows just once.
    if (GrupoParcelamento->isHidden() && StoneVariaveis.ParcelamentoPermitir) {
        resize(width(), height() + 125);
        GrupoParcelamento->show();
        lbMsg->setText(QStringLiteral("Informe a Quantidade de Parcelas"));
        edQtdParcelas->setFocus();
        return;
    }
    const QString texto = edQtdParcelas->text().trimmed();
    if (texto.isEmpty()) {
        lbMsg->setText(QStringLiteral("Informe a Quantidade de Parcelas"));
        edQtdParcelas->setFocus();
        return;
    }
    const int n = texto.toInt();
    if (n > StoneVariaveis.QtdMaxParcelas) {
        lbMsg->setText(QStringLiteral("É permitido no máximo %1 parcelas").arg(StoneVariaveis.QtdMaxParcelas));
        edQtdParcelas->setFocus();
        return;
    }
    // With a maximum of 12, "15" was refused above, "3" gives 3, and "0" becomes a single payment.
    parcelas = qMax(1, n);
    // Kept in the globals too, from which preparar sets the radio button.
    StoneVariaveis.tipoParcelamento = rbEmissor->isChecked() ? QStringLiteral("issuer") : QStringLiteral("merchant");
    formaPagamento = QStringLiteral("credit");
    // Disconnected only now: the returns above must leave the button working so that the count can
    // be corrected and sent.
    btnCartaoCredito->disconnect(this);
    enviarPedido();
}

// Whether an order exists is read from StoneOrderId, not from the lack of an exception. Without an
// id the error stays on the label, the confirm button stays closed, and the key of the chosen kind
// tries again.
void TformStonePagamento::enviarPedido()
{
    // The whole buffer is appended to memoDebug at the end, so it has to start empty or earlier
    // text would show twice.
    StoneVariaveis.debug.clear();
    lbMsg->setText(QStringLiteral("Pedido enviado à Maquininha Stone"));
    const QString tipoParcelamento = rbEmissor->isChecked() ? QStringLiteral("issuer") : QStringLiteral("merchant");
    oferecerAssumirCobrancas(comercioid);
    try {
        funcaoStoneEnviarPedido(comercioid, comanda, nomeCliente, valor, StoneVariaveis.serialMaquina, formaPagamento,
                                parcelas, tipoParcelamento);
    } catch (const ErroPagamento& e) {
        QFont f = lbMsg->font();
        f.setPointSize(12);
        lbMsg->setFont(f);
        lbMsg->setText(e.mensagem());
    }
    if (!StoneVariaveis.StoneOrderId.isEmpty()) {
        cobrancaEnviada(kCanalCobrancaStone, comercioid);
        lbMsg->setText(QStringLiteral("Pedido enviado à Maquininha Stone"));
        Timer1->start();
    }
    memoDebug->appendPlainText(StoneVariaveis.debug);
}

// A pending answer or a failed check changes nothing in the payment: the window stays open and the
// operator may ask again.
void TformStonePagamento::confirmar()
{
    if (!btnVerificar->isEnabled()) return;
    StoneVariaveis.debug.clear();
    if (StoneVariaveis.StoneOrderId.isEmpty()) {
        mensagens().avisar(QStringLiteral("Nenhum pedido Stone foi criado ainda."));
        return;
    }
    try {
        if (!funcaoStoneVerificarPagamento(StoneVariaveis.StoneOrderId)) {
            mensagens().avisar(QStringLiteral("Pagamento ainda PENDENTE de confirmação!\r\r"
                                              "Mesmo após confirmar na maquininha, pode levar algum tempo até a Stone "
                                              "enviar a confirmação!"));
            memoDebug->appendPlainText(StoneVariaveis.debug);
            return;
        }
    } catch (const ErroPagamento& e) {
        mensagens().erro(e.mensagem());
        return;
    }
    concluirPago();
}

// Reached with the payment already approved, from confirmar or from fechar.
void TformStonePagamento::concluirPago()
{
    // Set before the entries are looked for: the money is taken, so from here on fechar must
    // neither ask nor cancel the order, even if the entries are late.
    podeFechar = 1;
    // The production flag stays as it is: a payment is no reason to start logging.
    // Success is told only once the relay's entry is stored here.
    if (!AtualizarLancamentosPorComercio(comercioid)) {
        // The window stays open, and another confirmation checks the order and looks for the
        // entries again.
        lbMsg->setText(QStringLiteral("Pagamento aprovado, aguardando o lançamento."));
        memoDebug->appendPlainText(StoneVariaveis.debug);
        mensagens().avisar(QStringLiteral("O pagamento foi aprovado na maquininha, mas o lançamento ainda não chegou da "
                                          "nuvem.\r\rVerifique a conexão com a internet e clique em Verificar Pagamento "
                                          "novamente."));
        return;
    }
    lbMsg->setText(QStringLiteral("Pagamento realizado com sucesso!"));
    memoDebug->appendPlainText(StoneVariaveis.debug);
    // The relay enters what the terminal took: a sale paid meanwhile is told, to be refunded.
    if (const std::optional<QString> aviso = avisoExcessoCartao(comercioid)) mensagens().avisar(*aviso);
    encerrar(QDialog::Accepted);
}

void TformStonePagamento::fechar()
{
    // Closes without a question when the payment was approved, when PedidosListado is set (the
    // order is left as it stands), or when no order was created.
    if (podeFechar == 1 || StoneVariaveis.PedidosListado || StoneVariaveis.StoneOrderId.isEmpty())
        return encerrar(QDialog::Rejected);
    if (!mensagens().confirmar(QStringLiteral("Deseja realmente cancelar o pagamento?\r\rOrderId: ") +
                               StoneVariaveis.StoneOrderId))
        return;
    // An order paid meanwhile is recorded, not cancelled.
    try {
        // If the entries have not arrived, concluirPago leaves the window open; the next Escape
        // then closes it, as podeFechar is already 1.
        if (funcaoStoneVerificarPagamento(StoneVariaveis.StoneOrderId)) return concluirPago();
    } catch (const ErroPagamento&) {
        // The cancellation reports the failing check itself.
    }
    // A failed cancellation is told, and the window closes as rejected all the same.
    try {
        stoneCancelarPedido();
    } catch (const ErroPagamento& e) {
        mensagens().erro(e.mensagem());
    }
    encerrar(QDialog::Rejected);
}

// memoDebug collects text while hidden, so what earlier attempts wrote shows up as well.
void TformStonePagamento::modoDebug()
{
    lbMsg->setText(QStringLiteral("Modo Debug - Ativado!"));
    memoDebug->setFixedHeight(100);
    memoDebug->show();
    resize(width(), 600);
}

bool garantirCaixaPagamento(QWidget* pai)
{
    // The session decides, before and after the chooser; the dialog's own result is not looked at.
    if (!lerSessao(&TSessaoGlobal::caixaId).isEmpty()) return true;
    TformCaixasEscolha escolha(pai);
    escolha.modoTroca = 1;
    escolha.caixaRetirada = 0;
    escolha.somentePesquisa = 0;
    escolha.exec();
    if (!lerSessao(&TSessaoGlobal::caixaId).isEmpty()) return true;
    mensagens().avisar(QStringLiteral("Você precisa escolher um Caixa para registrar os lançamentos financeiros.\r"
                                      "Se você for o administrador principal, cadastre pelo menos um caixa, ou fale com "
                                      "o administrador do sistema."));
    return false;
}

// Blocks until the window closes and does not pass on its result, so a caller has to learn the
// outcome from the sale itself. Without a register no window opens and no order is sent.
void stoneChamarPagamento(QWidget* pai, const QString& comercioid, int comanda, const QString& formaPagamento,
                          int parcelas, const QString& nomeCliente, double valor)
{
    if (!garantirCaixaPagamento(pai)) return;
    TformStonePagamento f(pai);
    f.comercioid = comercioid;
    f.comanda = comanda;
    f.formaPagamento = formaPagamento;
    f.parcelas = parcelas;
    f.nomeCliente = nomeCliente;
    f.valor = valor;
    f.exec();
}
