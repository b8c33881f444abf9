/*
 * Runs the card, Pix and cash payments of one sale, from the launcher through the screen to the
 * closing test. funcaoTEFChamarPagamento prepares the sale data, then either opens the screen
 * modally or runs one method on a screen it does not show itself. Both payment methods first
 * settle pending transactions, then take the payment, then call verificarConclusao, which reloads
 * the entries from the database and closes once the sale is paid. While a card request is in
 * flight the event loop keeps running, so m_aguardando blocks re-entry and m_desistir carries the
 * operator's wish to stop. The TEF configuration form holds the client, and its callbacks are lent
 * to this screen and taken back.
 */
#include "finance/pagamentos/tef/windows/uTefPagamento.h"

#include "core/data/conexao/uBanco.h"
#include "core/mensagens.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/campos/camposValor.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/pagamentos/windows/mostrarBotoesPagamentos.h"
#include "finance/pagamentos/stone/windows/uStonePagamento.h"
#include "finance/pagamentos/tef/windows/uTefConfig.h"
#include "finance/pagamentos/tef/windows/uTefValor.h"
#include "finance/pagamentos/windows/uPagamentoTerminal.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The touch-sized buttons of the payment screen.
QPushButton* botao(QWidget* pai, const QString& nome, const QString& legenda)
{
    QPushButton* b = botaoJanela(pai, nome, legenda);
    b->setMinimumHeight(48);
    return b;
}

// The %1 takes the amount in pagar. The literals hold accented letters as UTF-8 bytes, so the
// caller converts them with fromUtf8. A mode without its own case falls to the OUTROS text.
const char* textoEnvio(int modo)
{
    switch (modo) {
    case kTefCredito: return "Enviando CRT CRÉDITO: %1";
    case kTefDebito: return "Enviando CRT DÉBITO: %1";
    case kTefPix: return "Enviando CRT PIX/Carteira: %1";
    case kTefValeRefeicao: return "Enviando CRT VALE REFEIÇÃO: %1";
    default: return "Enviando CRT OUTROS: %1";
    }
}

// A plain prefix with no placeholder: pagar appends the client's error text to it.
const char* textoErro(int modo)
{
    switch (modo) {
    case kTefCredito: return "ERRO CRT Crédito: ";
    case kTefDebito: return "ERRO CRT Débito: ";
    case kTefPix: return "ERRO CRT PIX/Carteira: ";
    case kTefValeRefeicao: return "ERRO CRT Vale Refeicao: ";
    default: return "ERRO CRT Outros: ";
    }
}
}

// The grid, the log and the four lower buttons start hidden. carregarLancamentos reveals the grid
// and Finalizar Venda when they have a use, and pagar reveals the stop button for the length of a
// request.
TformTefPagamento::TformTefPagamento(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formTefPagamento"), pai)
{
    setWindowTitle(QStringLiteral(".:: TEF - Tela de Pagamento ::."));
    lbTotal = rotuloTotalPagamento(this, 22, QStringLiteral("R$ -"));

    painelPagamento = new QWidget(this);
    painelPagamento->setObjectName(QStringLiteral("painelPagamento"));
    btnCartaoDebito = botao(painelPagamento, QStringLiteral("btnCartaoDebito"), QStringLiteral("Cartão de Débito [F4]"));
    btnCartaoCredito = botao(painelPagamento, QStringLiteral("btnCartaoCredito"), QStringLiteral("Cartão de Crédito [F3]"));
    btnPix = botao(painelPagamento, QStringLiteral("btnPix"), QStringLiteral("Pix [F2]"));
    btnDinheiro = botao(painelPagamento, QStringLiteral("btnDinheiro"), QStringLiteral("Dinheiro [F1]"));
    btnValeRefeicao = botao(painelPagamento, QStringLiteral("btnValeRefeicao"), QStringLiteral("Vale Refeição [F5]"));
    auto* lp = new QHBoxLayout(painelPagamento);
    for (QPushButton* b : {btnDinheiro, btnPix, btnCartaoCredito, btnCartaoDebito, btnValeRefeicao}) lp->addWidget(b);

    gridLancamentos = new QTableWidget(0, 5, this);
    gridLancamentos->setObjectName(QStringLiteral("gridLancamentos"));
    gridLancamentos->setHorizontalHeaderLabels({QStringLiteral("Emissão"), QStringLiteral("Operação"), QStringLiteral("Forma"),
                                                QStringLiteral("Valor"), QStringLiteral("Status")});
    gridLancamentos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridLancamentos->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridLancamentos->horizontalHeader()->setStretchLastSection(true);
    gridLancamentos->hide();
    // The row's description has no column: carregarLancamentos stores it under Qt::UserRole in the
    // first cell, whichever column is double-clicked.
    connect(gridLancamentos, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) {
        if (QTableWidgetItem* i = gridLancamentos->item(linha, 0)) mensagens().informar(i->data(Qt::UserRole).toString());
    });

    lbMsg = rotuloMensagemPagamento(this);
    mLog = new QPlainTextEdit(this);
    mLog->setObjectName(QStringLiteral("mLog"));
    mLog->setReadOnly(true);
    mLog->hide();
    btnConfirmarPendentes = botao(this, QStringLiteral("btnConfirmarPendentes"), QStringLiteral("3) Confirmar pendentes"));
    btnConfirmarPendentes->hide();
    btnTefOutros = botao(this, QStringLiteral("btnTefOutros"), QStringLiteral("OUTROS [F10]"));
    btnTefOutros->hide();
    bntFinalizarVenda = botao(this, QStringLiteral("bntFinalizarVenda"), QStringLiteral("Finalizar Venda"));
    bntFinalizarVenda->hide();
    btnPararEspera = botao(this, QStringLiteral("btnPararEspera"), QStringLiteral("Parar de aguardar [ESC]"));
    btnPararEspera->hide();
    // This click can arrive during a payment because pagar pumps events while it waits. It just
    // raises the flag that the client polls through its desistir callback.
    connect(btnPararEspera, &QPushButton::clicked, this, [this] { m_desistir = true; });

    connect(btnCartaoCredito, &QPushButton::clicked, this, [this] { pagar(kTefCredito); });
    connect(btnCartaoDebito, &QPushButton::clicked, this, [this] { pagar(kTefDebito); });
    connect(btnPix, &QPushButton::clicked, this, [this] { pagar(kTefPix); });
    connect(btnValeRefeicao, &QPushButton::clicked, this, [this] { pagar(kTefValeRefeicao); });
    connect(btnTefOutros, &QPushButton::clicked, this, [this] { pagar(kTefOutros); });
    connect(btnDinheiro, &QPushButton::clicked, this, [this] { pagarDinheiro(); });
    connect(btnConfirmarPendentes, &QPushButton::clicked, this, [this] { confirmarPendentes(); });
    connect(bntFinalizarVenda, &QPushButton::clicked, this, [this] { verificarConclusao(); });
    // Ties a shortcut to its button: a method hidden for this window by its button settings cannot
    // be started from the keyboard either.
    const auto seVisivel = [](QPushButton* b, std::function<void()> f) {
        return [b, f] {
            if (!b->isHidden()) f();
        };
    };
    // Goes through the overridden reject, so Esc during a card wait stops the wait and leaves the
    // screen open.
    atalho(Qt::Key_Escape, [this] { reject(); });
    atalho(Qt::Key_F1, seVisivel(btnDinheiro, [this] { pagarDinheiro(); }));
    atalho(Qt::Key_F2, seVisivel(btnPix, [this] { pagar(kTefPix); }));
    atalho(Qt::Key_F3, seVisivel(btnCartaoCredito, [this] { pagar(kTefCredito); }));
    atalho(Qt::Key_F4, seVisivel(btnCartaoDebito, [this] { pagar(kTefDebito); }));
    atalho(Qt::Key_F5, seVisivel(btnValeRefeicao, [this] { pagar(kTefValeRefeicao); }));
    // Not tied to the button's visibility: btnTefOutros starts hidden, and the key works all the
    // same.
    atalho(Qt::Key_F10, [this] { pagar(kTefOutros); });

    auto* l = new QVBoxLayout(this);
    l->addWidget(lbTotal);
    l->addWidget(painelPagamento);
    l->addWidget(gridLancamentos, 1);
    l->addWidget(lbMsg);
    l->addWidget(mLog);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(btnConfirmarPendentes);
    rodape->addWidget(btnTefOutros);
    rodape->addStretch();
    rodape->addWidget(btnPararEspera);
    rodape->addWidget(bntFinalizarVenda);
    l->addLayout(rodape);

    // Has to come after the buttons are named and laid out, since it finds them by object name and
    // moves them within their layout.
    mostrarBotoesPagamentos(this, 0);
    adjustSize();

    m_config = formTefConfig(this);
    // Set before the two calls below, so that a message raised by them already has lbMsg to land
    // in.
    m_config->aoMostrarMensagem = [this](const QString& t) { lbMsg->setText(t); };
    if (!m_config->tefAtivo) {
        m_config->btTestarTEFClick();
        m_config->AtivarPosPrinter();
    }
}

TformTefPagamento::~TformTefPagamento()
{
    // The callback captures this screen. The configuration form can be used again after the screen
    // is gone, and a message would then reach a destroyed label.
    if (m_config) m_config->aoMostrarMensagem = nullptr;
}

void TformTefPagamento::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Qt sends a show event again when a hidden window is shown once more; the preparation must
    // run once. It is also skipped when prepararExibicao was called directly.
    if (m_preparada) return;
    m_preparada = true;
    // Deferred until the show event has been handled, so that a warning opens over a visible
    // screen and reject does not close a dialog that is still being shown. The timer is bound to
    // this object and dies with it.
    QTimer::singleShot(0, this, [this] {
        if (!prepararExibicao()) reject();
    });
}

bool TformTefPagamento::prepararExibicao()
{
    m_preparada = true;
    lbTotal->setText(QStringLiteral("Total: ") + floatParaMoeda(pagamento.valorTotal));
    // Comes before the test of the remainder, because it refreshes valorPago from the database.
    carregarLancamentos();
    pagamento.vendaFinalizada = false;
    if (dinheiroZero(pagamento.restante())) {
        mensagens().avisar(QStringLiteral("Não resta nenhum valor à receber nessa venda."));
        return false;
    }
    // The limit is held against the sale's total, not the remainder: a sale above it is refused
    // even when a small part is left to pay.
    if (pagamento.valorTotal > kValorMaximoTEF) {
        mensagens().avisar(QStringLiteral("AVISO: Este valor \"") + floatParaMoeda(pagamento.valorTotal) +
                           QStringLiteral("\" não é permitido para operações TEF."));
        return false;
    }
    return true;
}

// Reads modalidade for the caption, so pagar must set it first. A cancelled dialog gives 0, which
// pagar treats as no amount.
double TformTefPagamento::obterValor()
{
    TformTefValor d(this);
    // The comparison relies on the numeric order of the modes: one above kTefValeRefeicao gets an
    // empty caption.
    d.lbformapagamento->setText(modalidade <= kTefValeRefeicao ? tefMetodoTexto(modalidade) : QString());
    d.restante = pagamento.restante();
    d.edValor->definirValor(d.restante);
    // With the preset selected, typing replaces it and Enter accepts the whole remainder.
    d.edValor->selectAll();
    return d.exec() == QDialog::Accepted ? d.valorDigitado : 0;
}

void TformTefPagamento::reject()
{
    // Closing the screen while the client holds a request would drop the wait, not the request.
    if (m_aguardando) {
        // The client sees the flag at its next poll and pagar then unwinds normally. The screen
        // stays open, so a further Esc is needed to close it.
        m_desistir = true;
        return;
    }
    TformDialogoBase::reject();
}

// Retries what earlier payments left unconfirmed and logs the outcome; the configuration form
// returns how many transactions remain, with 0 meaning all done.
void TformTefPagamento::confirmarPendentes()
{
    if (m_aguardando) return;
    painelPagamento->hide();
    mLog->appendPlainText(QStringLiteral("Imprimindo comprovantes pendentes (se houver)..."));
    mLog->appendPlainText(QStringLiteral("Confirmando transações pendentes..."));
    const int restantes = m_config->confirmarPendentes();
    if (restantes == 0) mLog->appendPlainText(QStringLiteral("OK: Impresso e confirmado."));
    else mLog->appendPlainText(QStringLiteral("ERRO ao imprimir/confirmar: %1 transação(ões) pendente(s).").arg(restantes));
    // Shows the panel whatever the state of the sale, so a caller that wants it hidden for a paid
    // sale must run carregarLancamentos afterwards, as verificarConclusao does.
    painelPagamento->show();
}

// Takes one payment through the TEF client and returns when it is approved, refused, failed or
// given up. Earlier transactions are settled before the amount is asked, and the closing test runs
// on each path past the first guard.
void TformTefPagamento::pagar(int modo)
{
    if (m_aguardando) return;
    confirmarPendentes();
    modalidade = modo;
    const double valor = obterValor();
    // Written as a negation so that NaN is turned away along with zero, negative amounts and the 0
    // of a cancelled dialog.
    if (!(valor > 0)) {
        mLog->appendPlainText(QStringLiteral("Informe um valor válido."));
        // The sale may have been completed by the confirmation above, so the closing test still
        // has to run.
        return verificarConclusao();
    }
    oferecerAssumirCobrancas(pagamento.comercioId);
    // Two decimals with a point: 12.5 is logged as "Enviando CRT CRÉDITO: 12.50" for a credit
    // card.
    mLog->appendPlainText(QString::fromUtf8(textoEnvio(modo)).arg(valor, 0, 'f', 2));
    lbMsg->setText(QStringLiteral("Aguardando o TEF..."));
    // Only the way out stays at hand while the customer is at the PIN pad.
    QList<QWidget*> desligados;
    // Remembers which widgets it really turned off, so that one already disabled beforehand is not
    // enabled by the restore.
    for (QWidget* w : {static_cast<QWidget*>(painelPagamento), static_cast<QWidget*>(gridLancamentos),
                       static_cast<QWidget*>(btnConfirmarPendentes), static_cast<QWidget*>(btnTefOutros),
                       static_cast<QWidget*>(bntFinalizarVenda)})
        if (w->isEnabled()) {
            w->setEnabled(false);
            desligados << w;
        }
    btnPararEspera->show();
    m_aguardando = true;
    // Cleared for each request; a stop left over from the previous one would otherwise end this
    // wait at once.
    m_desistir = false;
    // A reference to the service's own client, not a copy, so the callbacks set below stay on it
    // until they are put back.
    ClienteTEF& cliente = m_config->servico().cliente();
    const std::function<void()> aguardarAntes = cliente.aoAguardar;
    const std::function<bool()> desistirAntes = cliente.desistir;
    // Keeps the window painting and the stop button alive during the blocking call. It also lets
    // shortcuts fire, which is why the commands test m_aguardando before doing anything.
    cliente.aoAguardar = [] { QCoreApplication::processEvents(QEventLoop::AllEvents); };
    cliente.desistir = [this] { return m_desistir; };
    QString erro;
    const ResultadoTEF r = m_config->servico().pagar(pagamento, modo, valor, &erro);
    // Put back straight after the call, as desistir captures this screen and the client may be
    // used after it closes.
    cliente.aoAguardar = aguardarAntes;
    cliente.desistir = desistirAntes;
    // Must be cleared before verificarConclusao, which returns immediately while the flag is set.
    m_aguardando = false;
    btnPararEspera->hide();
    for (QWidget* w : desligados) w->setEnabled(true);
    mLog->appendPlainText(r == ResultadoTEF::Aprovado ? QStringLiteral("CRT retornou TRUE") : QStringLiteral("CRT retornou FALSE"));
    if (!erro.isEmpty()) {
        mLog->appendPlainText(QString::fromUtf8(textoErro(modo)) + erro);
        lbMsg->setText(erro);
        // The cashier must know: a refused card or a client that did not answer.
        if (r == ResultadoTEF::Negado) mensagens().avisar(erro);
        else mensagens().erro(erro);
    }
    // A request left without an answer (the wait stopped or ran out) is shown with its choices.
    if (r == ResultadoTEF::Falhou) tefMostrarRequisicoesIncertas(this, pagamento.comercioId);
    verificarConclusao();
}

void TformTefPagamento::pagarDinheiro()
{
    if (m_aguardando) return;
    confirmarPendentes();
    // The callback returns nothing. Whatever it records is picked up by verificarConclusao, which
    // reads the sale's entries again.
    if (OnDinheiro) {
        OnDinheiro();
    } else {
        TformTefValor d(this);
        d.lbformapagamento->setText(QStringLiteral("DINHEIRO"));
        d.restante = pagamento.restante();
        d.edValor->definirValor(d.restante);
        if (d.exec() == QDialog::Accepted)
            mensagens().informar(QStringLiteral("Chamar Função PagDinheiro: ") + floatParaMoeda(d.valorDigitado));
    }
    verificarConclusao();
}

// Refills the grid and refreshes valorPago, then switches the screen to its finished state when
// the total is covered. The rows and the paid sum come from separate reads.
void TformTefPagamento::carregarLancamentos()
{
    QSqlQuery q(formBanco().Banco());
    q.prepare(QStringLiteral("SELECT \"emissao\", \"operacao\", \"formadepagamento\", \"valor\", \"status\", \"descricao\" "
                             "FROM \"lancamentos\" WHERE \"comercioid\" = ? AND \"status\" > -2 "
                             "ORDER BY \"status\" DESC, \"emissao\" DESC"));
    q.addBindValue(pagamento.comercioId);
    // Emptied before the query runs, so a failed query leaves an empty, hidden grid instead of
    // stale rows.
    gridLancamentos->setRowCount(0);
    if (q.exec()) {
        while (q.next()) {
            const int linha = gridLancamentos->rowCount();
            gridLancamentos->insertRow(linha);
            auto* emissao = new QTableWidgetItem(q.value(0).toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm")));
            emissao->setData(Qt::UserRole, q.value(5).toString());
            gridLancamentos->setItem(linha, 0, emissao);
            gridLancamentos->setItem(linha, 1, new QTableWidgetItem(rotuloOperacaoLista(q.value(1).toInt())));
            gridLancamentos->setItem(linha, 2, new QTableWidgetItem(q.value(2).toString()));
            gridLancamentos->setItem(linha, 3, new QTableWidgetItem(floatParaMoeda(q.value(3).toDouble())));
            gridLancamentos->setItem(linha, 4, new QTableWidgetItem(tefStatusTexto(q.value(4).toInt())));
        }
    }
    // When the sum cannot be obtained, the last known valorPago is kept rather than reset to zero,
    // which would make the sale look unpaid.
    if (const std::optional<double> pago = funcaoTEFCalcularLancamentos(pagamento.comercioId)) pagamento.valorPago = *pago;
    gridLancamentos->setVisible(gridLancamentos->rowCount() > 0);
    // A direct comparison: with 60.00 paid of 100.00 the method buttons stay; from 100.00 on they
    // give way to Finalizar Venda. Closing the screen is decided separately, by quitado().
    if (!(pagamento.valorTotal > pagamento.valorPago)) {
        painelPagamento->hide();
        bntFinalizarVenda->show();
        lbMsg->setText(QStringLiteral("*** PAGAMENTOS CONCLUÍDOS ***"));
    }
}

void TformTefPagamento::verificarConclusao()
{
    if (m_aguardando) return;
    lbMsg->setText(QStringLiteral("Confirmando Pagamentos..."));
    // Confirming comes before reloading, so that entries concluded here count towards the paid sum
    // and the panel shown again by this call can be hidden for a paid sale.
    confirmarPendentes();
    carregarLancamentos();
    if (!pagamento.quitado()) {
        // The label still holding the temporary text means that nothing else wrote to it
        // meanwhile. A message from the configuration form is left standing for the cashier.
        if (lbMsg->text() == QLatin1String("Confirmando Pagamentos...")) lbMsg->setText(QStringLiteral("Escolha a forma de pagamento..."));
        return;
    }
    // Set before accept, because the launcher reads this flag and not the dialog's result.
    pagamento.vendaFinalizada = true;
    accept();
}

bool funcaoTEFChamarPagamento(QWidget* pai, const QString& comercioId, double valorTotal, const QString& metodo,
                              std::function<void()> pagarDinheiro)
{
    // The entries of the payment are written on the working register.
    if (!garantirCaixaPagamento(pai)) return false;
    PagamentoTEF p;
    p.comercioId = comercioId;
    p.valorTotal = arredondarDinheiro(valorTotal);
    // An unreadable sum counts as nothing paid at this point; carregarLancamentos tries to read it
    // again before any charge.
    p.valorPago = funcaoTEFCalcularLancamentos(comercioId).value_or(0);
    if (dinheiroZero(p.restante())) {
        mensagens().avisar(QStringLiteral("Não resta nenhum valor à receber nessa venda."));
        return false;
    }
    // A card request of this sale still waiting for its answer is shown before another charge.
    tefMostrarRequisicoesIncertas(pai, comercioId);
    // Built after the checks above, since its constructor may start the TEF test and the printer.
    TformTefPagamento tela(pai);
    tela.pagamento = p;
    if (metodo == QLatin1String("tef")) {
        tela.OnDinheiro = std::move(pagarDinheiro);
        tela.exec();
        return tela.pagamento.vendaFinalizada;
    }
    // With no show event on this path, the preparation is called by hand. It loads the entries,
    // resets vendaFinalizada and may refuse the sale. An unknown metodo then charges nothing and
    // returns false.
    if (!tela.prepararExibicao()) return false;
    if (metodo == QLatin1String("pix")) tela.pagar(kTefPix);
    else if (metodo == QLatin1String("cartaocredito")) tela.pagar(kTefCredito);
    else if (metodo == QLatin1String("cartaodebito")) tela.pagar(kTefDebito);
    else if (metodo == QLatin1String("valerefeicao")) tela.pagar(kTefValeRefeicao);
    // False also after a partial payment: 60.00 approved on a sale of 100.00 leaves the sale open.
    return tela.pagamento.vendaFinalizada;
}

void tefMostrarRequisicoesIncertas(QWidget* pai, const QString& comercioId)
{
    (void)pai;
    if (tefRequisicoesIncertas(comercioId).isEmpty()) return;
    // Asked of the client first: an answer it left meanwhile is stored, and concluded.
    formTefConfig()->confirmarPendentes();
    // Read again rather than reused, because the confirmation above may have settled some of the
    // requests.
    for (const TransacaoTEF& t : tefRequisicoesIncertas(comercioId)) {
        const QString desde = t.dataHora.isValid() ? t.dataHora.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QStringLiteral("-");
        // The sale is shown by the first five characters of its id in capitals: "a1b2c3d4" appears
        // as #A1B2C.
        const QString texto =
            QStringLiteral("Há um pagamento com cartão sem resposta do gerenciador TEF:\r\r"
                           "Venda: #%1\rValor: %2\rEnviado em: %3\r\r"
                           "Se o cliente o aprovar, ele será lançado na venda enquanto ela dever esse valor; se ela não "
                           "dever mais (paga, finalizada ou cancelada), o pagamento será desfeito e avisado.\r\r"
                           "Deseja desistir de aguardar esta resposta? Sim libera a venda para outro pagamento; "
                           "Não continua aguardando.")
                .arg(t.comercioId.left(5).toUpper(), floatParaMoeda(t.valor), desde);
        // Answering no changes nothing, so a request still uncertain is offered again the next
        // time this runs.
        if (mensagens().confirmar(texto)) tefDesistirRequisicao(t.chave);
    }
}

void tefConcluirPendenciasAoIniciar()
{
    // Each card request that may still be approved is shown at start, with its choices.
    tefMostrarRequisicoesIncertas(nullptr);
    // A hold this station left with no request behind it (a stop between the two) goes first.
    tefLiberarCobrancasSemRequisicao();
    // An answer left for a request in flight is read at start too, and concluded.
    if (tefLerPendentes().isEmpty() && tefLerEnviadas().isEmpty()) return;
    // Reached when a stored pending transaction or a sent request exists; otherwise start-up does
    // not go on to this confirmation.
    TformTefConfig* config = formTefConfig();
    // What remains is reported without stopping start-up. The promise in the message is kept by
    // pagar, which confirms pending transactions before each new charge.
    const int restantes = config->confirmarPendentes();
    if (restantes > 0)
        mensagens().avisar(QStringLiteral("Há %1 pagamento(s) TEF aprovado(s) que não puderam ser confirmados. "
                                          "Eles serão confirmados no próximo pagamento TEF.")
                               .arg(restantes));
}
