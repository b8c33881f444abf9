/*
 * Takes one payment for a sale: amount, commission, customer, destination cashbox, and either a
 * change calculator for cash or a QR code for Pix. The caller fills the public fields and
 * prepararForma; showEvent then resolves the cashbox, reads the Pix receiver and reveals the
 * buttons. Editing the amount recomputes commission, change and Pix code. Confirming validates the
 * fields, gathers them in a PagamentoComercio and hands it to gravarPagamento; the dialog is
 * accepted only after that succeeds.
 */
#include "sales/documento/pagamento/windows/uComerciosLancamento.h"

#include "core/access/funcaoPermissoes.h"
#include "core/mensagens.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/campos/camposPadrao.h"
#include "core/windows/base/posicoes/configINIJanelas.h"
#include "core/windows/base/campos/camposValor.h"
#include "finance/caixas/funcaoCaixas.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/pagamentos/funcaoPix.h"
#include "finance/pagamentos/funcaoRegraPagamento.h"
#include "core/windows/base/posicoes/posicoesFormulario.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "finance/pagamentos/windows/imagemPix.h"
#include "finance/caixas/windows/uCaixasEscolha.h"
#include "platform/areaTransferencia.h"
#include "platform/sistema.h"
#include "registers/pessoas/windows/uPessoasPesquisa.h"

#include <QAction>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kNaoInformado = QStringLiteral("* NÃO INFORMADO *");
const QString kSecao = QStringLiteral("formComerciosLancamento");
const QString kArquivoLocal = kArquivoConfigLocal;

// A missing key reads as "false", so the optional groups start hidden. Spaces and letter case are
// ignored: " TRUE " counts as true, while "1" or "yes" does not.
bool lerVisivel(const QString& chave)
{
    return lerINIString(kSecao, chave, kArquivoLocal, QStringLiteral("false")).trimmed().compare(
               QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

}

TformComerciosLancamento::TformComerciosLancamento(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formComerciosLancamento"), pai)
{
    setWindowTitle(QStringLiteral(".:: Adicionar Lançamento ::."));
    auto* raiz = new QVBoxLayout(this);
    raiz->setSizeConstraint(QLayout::SetFixedSize); // the dialog fits its visible groups

    auto* barra = new QMenuBar(this);
    QMenu* visualizar = barra->addMenu(QStringLiteral("Visualizar"));
    MenuDocumento = visualizar->addAction(QStringLiteral("Documento, Comissão, Vencimento..."));
    MenuDocumento->setObjectName(QStringLiteral("MenuDocumento"));
    MenuOBS = visualizar->addAction(QStringLiteral("Editar Observações do Lançamento..."));
    MenuOBS->setObjectName(QStringLiteral("MenuOBS"));
    MenuRegistrarTroco = visualizar->addAction(QStringLiteral("Registrar Troco..."));
    MenuRegistrarTroco->setObjectName(QStringLiteral("MenuRegistrarTroco"));
    for (QAction* a : {MenuDocumento, MenuOBS, MenuRegistrarTroco}) a->setCheckable(true);
    MenuRegistrarTroco->setChecked(true);
    raiz->setMenuBar(barra);

    auto* valor = new QFormLayout;
    edValor = new CampoMoeda(this);
    edValor->setObjectName(QStringLiteral("edValor"));
    valor->addRow(QStringLiteral("Valor"), edValor);
    raiz->addLayout(valor);
    edDescricao = new QPlainTextEdit(this);
    edDescricao->setObjectName(QStringLiteral("edDescricao"));
    edDescricao->setFixedHeight(70);
    // The description stays hidden until its menu entry is checked or confirming finds it empty.
    // Its text is sent with the payment even while hidden.
    edDescricao->hide();
    raiz->addWidget(edDescricao);

    GrupoDocumento = new QGroupBox(this);
    auto* documento = new QFormLayout(GrupoDocumento);
    lbvencimento = new QLabel(QStringLiteral("Vencimento:"), GrupoDocumento);
    edVencimento = new CampoData(QDate::currentDate(), GrupoDocumento);
    edVencimento->setObjectName(QStringLiteral("edVencimento"));
    documento->addRow(lbvencimento, edVencimento);
    lbvencimento->hide();
    edVencimento->hide();
    auto* lbComissao = new QLabel(QStringLiteral("Comissão"), GrupoDocumento);
    lbComissao->setObjectName(QStringLiteral("lbComissao"));
    // The label takes part in the event filter because a click on it recalculates the commission.
    lbComissao->installEventFilter(this);
    edComissao = new CampoMoeda(GrupoDocumento);
    edComissao->setText(QStringLiteral("0"));
    edComissao->setObjectName(QStringLiteral("edComissao"));
    edComissao->setFocusPolicy(Qt::ClickFocus); // editable, outside the tab order
    documento->addRow(lbComissao, edComissao);
    edDocumento = new QLineEdit(GrupoDocumento);
    edDocumento->setObjectName(QStringLiteral("edDocumento"));
    edDocumento->setToolTip(QStringLiteral("Uso Livre"));
    documento->addRow(QStringLiteral("N° Documento"), edDocumento);
    GrupoDocumento->hide();
    raiz->addWidget(GrupoDocumento);

    auto* grupoPessoa = new QGroupBox(this);
    auto* pessoa = new QFormLayout(grupoPessoa);
    edPessoa = new QLineEdit(kNaoInformado, grupoPessoa);
    edPessoa->setObjectName(QStringLiteral("edPessoa"));
    edPessoa->setReadOnly(true);
    pessoa->addRow(QStringLiteral("Pessoa [F9]"), edPessoa);
    edCaixa = new QLineEdit(QStringLiteral("*** CAIXA DESTINO DO VALOR ***"), grupoPessoa);
    edCaixa->setObjectName(QStringLiteral("edCaixa"));
    edCaixa->setReadOnly(true);
    pessoa->addRow(QStringLiteral("Caixa Destino [F1]"), edCaixa);
    raiz->addWidget(grupoPessoa);

    grupotroco = new QGroupBox(QStringLiteral("Ferramenta para Calcular o Troco"), this);
    auto* troco = new QFormLayout(grupotroco);
    edNota = new CampoMoeda(grupotroco);
    edNota->setObjectName(QStringLiteral("edNota"));
    troco->addRow(QStringLiteral("Notas Recebidas"), edNota);
    edTroco = new CampoMoeda(grupotroco);
    // "#" stands for a change that cannot be worked out, which is the case until both the amount
    // and the notes hold a valid number.
    edTroco->setText(QStringLiteral("#"));
    edTroco->setObjectName(QStringLiteral("edTroco"));
    edTroco->setReadOnly(true);
    troco->addRow(QStringLiteral("Troco Calculado"), edTroco);
    grupotroco->hide();
    raiz->addWidget(grupotroco);

    GrupoBotoes = new QWidget(this);
    auto* botoes = new QHBoxLayout(GrupoBotoes);
    botoes->setContentsMargins(0, 0, 0, 0);
    lbformapagamento = new QLabel(GrupoBotoes);
    lbformapagamento->setObjectName(QStringLiteral("lbformapagamento"));
    lbformapagamento->setWordWrap(true);
    btnConfirmar = new QPushButton(QStringLiteral("Confirmar [F5]"), GrupoBotoes);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar [ESC]"), GrupoBotoes);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addWidget(lbformapagamento, 1);
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    // The buttons stay hidden until showEvent has passed its checks. btnConfirmarClick tests this,
    // so F4 and F5 save nothing before the cashbox is settled.
    GrupoBotoes->hide();
    raiz->addWidget(GrupoBotoes);

    qrcodepix = new QGroupBox(QStringLiteral("QR Code Pix"), this);
    qrcodepix->setObjectName(QStringLiteral("qrcodepix"));
    qrcodepix->setFixedHeight(325);
    Image1 = new QLabel(qrcodepix);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image1->setFixedSize(290, 290);
    (new QVBoxLayout(qrcodepix))->addWidget(Image1, 0, Qt::AlignCenter);
    qrcodepix->hide();
    raiz->addWidget(qrcodepix);

    for (QWidget* w : {static_cast<QWidget*>(edValor), static_cast<QWidget*>(edNota), static_cast<QWidget*>(edPessoa),
                       static_cast<QWidget*>(edCaixa), static_cast<QWidget*>(Image1), static_cast<QWidget*>(qrcodepix)})
        w->installEventFilter(this);
    manterEventosProprios(edValor, EventoCampo::Enter);
    manterEventosProprios(edNota, EventoCampo::Enter);

    // The Pix code carries the amount, so it is rebuilt on each edit here. The notes received do
    // not enter the code, which is why the connection below leaves it alone.
    connect(edValor, &QLineEdit::textChanged, this, [this] {
        calcularComissao();
        calcularTroco();
        gerarQRCodePix();
    });
    connect(edNota, &QLineEdit::textChanged, this, [this] {
        calcularComissao();
        calcularTroco();
    });
    connect(btnConfirmar, &QPushButton::clicked, this, &TformComerciosLancamento::btnConfirmarClick);
    connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });
    // triggered fires when the user picks the entry, not on setChecked. showEvent can therefore
    // load the stored state into the menu without writing it back to the settings file.
    connect(MenuDocumento, &QAction::triggered, this, [this](bool marcado) {
        gravarINIString(kSecao, QStringLiteral("GrupoDocumento"), marcado ? QStringLiteral("true") : QStringLiteral("false"),
                        kArquivoLocal);
        mostrarGrupos();
    });
    connect(MenuOBS, &QAction::triggered, this, [this](bool marcado) {
        gravarINIString(kSecao, QStringLiteral("edDescricao"), marcado ? QStringLiteral("true") : QStringLiteral("false"),
                        kArquivoLocal);
        mostrarGrupos();
    });
    connect(MenuRegistrarTroco, &QAction::triggered, this, [this] { salvarMenuMarcado(MenuRegistrarTroco, this); });

    atalho(Qt::Key_Escape, [this] { reject(); });
    atalho(Qt::Key_F1, [this] { edCaixaDblClick(); });
    atalho(Qt::Key_F4, [this] { btnConfirmarClick(); });
    atalho(Qt::Key_F5, [this] { btnConfirmarClick(); });
    atalho(Qt::Key_F9, [this] { edPessoaDblClick(); });
}

void TformComerciosLancamento::fecharDepois()
{
    // The rejection waits for the event loop, so a show event still in progress ends before the
    // dialog closes.
    QTimer::singleShot(0, this, [this] { reject(); });
}

void TformComerciosLancamento::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    PayloadPix.clear();
    // Returning early from here on leaves GrupoBotoes hidden, and with it confirming stays
    // disabled.
    if (!exigirPermissao(QString::fromUtf8(kPermissaoCadastrarLancamentos), true, this)) return;
    lbformapagamento->setText(formadepagamento);
    qrcodepix->hide();

    // The cashbox is worked out from the one set by the caller and the one of the session. Only
    // when neither yields one is the user asked, and refusing that choice closes the dialog,
    // because a payment needs a destination.
    caixaid = caixaDestinoPagamento(caixaid, lerSessao(&TSessaoGlobal::caixaId));
    if (caixaid.isEmpty()) {
        caixaid = escolherCaixaTrabalho(this);
        if (caixaid.isEmpty()) {
            mensagens().avisar(mensagemCaixaNaoEscolhido());
            fecharDepois();
            return;
        }
    }
    edCaixa->setText(obterNomeID(QStringLiteral("caixas"), QStringLiteral("nome"), caixaid, caixaid));
    if (pessoaid.isEmpty()) edPessoa->setText(kNaoInformado);

    // The calculator is for cash coming in. An entry whose category is change is cash too, but
    // there are no notes received to compare it with.
    const bool calculadora =
        formadepagamento == QLatin1String(kFormaDinheiro) && categoria != QLatin1String(kCategoriaTroco);
    grupotroco->setVisible(calculadora);
    // The receiver is read once per payment, not at every key of the amount.
    m_recebedor = formadepagamento == QLatin1String(kFormaPix) ? recebedorPixDaEmpresa() : RecebedorPix{};

    calcularComissao();
    GrupoBotoes->show();
    // The menu marks are restored before mostrarGrupos, which decides from them what is visible.
    MenuDocumento->setChecked(lerVisivel(QStringLiteral("GrupoDocumento")));
    MenuOBS->setChecked(lerVisivel(QStringLiteral("edDescricao")));
    carregarMenuMarcado(MenuRegistrarTroco, this, true);
    mostrarGrupos();
    // The code is built again because prepararForma fills the amount before it sets the payment
    // form, so the attempt made at that moment could not yet use this form or the receiver read
    // above.
    gerarQRCodePix();
    // With the amount already filled in, a cash payment only lacks the notes received, so the
    // cursor starts there. An amount of "0", or another form of payment, starts at the amount.
    if (calculadora && edValor->text() != QLatin1String("0")) edNota->setFocus();
    else edValor->setFocus();
}

void TformComerciosLancamento::mostrarGrupos()
{
    // A payment on credit terms shows this group whatever the menu says, since the due date is
    // inside it.
    GrupoDocumento->setVisible(MenuDocumento->isChecked() || operacaoAPrazo(operacao));
    edDescricao->setVisible(MenuOBS->isChecked());
}

// Handles Enter, double clicks and presses for the watched widgets. Returning true ends the event
// here; otherwise it goes on to the base dialog.
bool TformComerciosLancamento::eventFilter(QObject* alvo, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && (alvo == edValor || alvo == edNota)) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (ehEnter(k)) {
            calcularComissao();
            const bool temNota = !edNota->text().isEmpty();
            // Enter walks through the cash fields. In the amount it confirms if notes are already
            // typed or the calculator is hidden, and otherwise moves to the notes. In the notes it
            // confirms, unless the amount is still "0", when it goes back to the amount. For 37.50
            // paid with a 50.00 note, the first Enter moves to the notes and the second confirms.
            if (alvo == edValor) {
                if (temNota || grupotroco->isHidden()) btnConfirmarClick();
                else edNota->setFocus();
            } else if (edValor->text() != QLatin1String("0")) {
                btnConfirmarClick();
            } else {
                edValor->setFocus();
            }
            return true;
        }
    }
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (alvo == edPessoa) {
            edPessoaDblClick();
            return true;
        }
        if (alvo == edCaixa) {
            edCaixaDblClick();
            return true;
        }
    }
    if (e->type() == QEvent::MouseButtonPress) {
        // A press on the code copies the same text the image encodes. With no payload nothing is
        // copied, but the press is still consumed.
        if (alvo == Image1) {
            if (!PayloadPix.isEmpty()) {
                copiarTextoAreaTransferencia(PayloadPix);
                mensagens().informar(QStringLiteral("Código Pix Copia e Cola copiado para àrea de transferência"));
            }
            return true;
        }
        // Presses on the box around the code and on the commission label only trigger a new
        // calculation; they are not consumed and carry on to the base dialog.
        if (alvo == qrcodepix) gerarQRCodePix();
        if (alvo->objectName() == QLatin1String("lbComissao")) calcularComissao();
    }
    return TformDialogoBase::eventFilter(alvo, e);
}

void TformComerciosLancamento::calcularComissao()
{
    // An empty amount or an emptied commission puts "0" back, so the field holds a number
    // btnConfirmarClick can read.
    if (edValor->text().trimmed().isEmpty() || edComissao->text().trimmed().isEmpty()) {
        edComissao->setText(QStringLiteral("0"));
        return;
    }
    const std::optional<double> valor = edValor->valorInformado();
    // An amount that is not a number, as may happen in the middle of typing, leaves the commission
    // as it was. So does an operation for which comissaoPagamento returns no value.
    if (!valor) return;
    if (const std::optional<double> c = comissaoPagamento(operacao, *valor, SessaoGlobal.comissaoPercentual))
        edComissao->setText(textoValorDigitado(*c));
}

void TformComerciosLancamento::calcularTroco()
{
    const std::optional<double> notas = edNota->valorInformado();
    const std::optional<double> valor = edValor->valorInformado();
    // Notes of 50.00 for an amount of 37.50 show 12.50. The difference is rounded so that binary
    // fractions do not reach the display.
    edTroco->setText(notas && valor ? moedaParaExibir(arredondarDinheiro(*notas - *valor), QStringLiteral("#"))
                                    : QStringLiteral("#"));
}

void TformComerciosLancamento::gerarQRCodePix()
{
    // Cleared before any check, so that each early exit leaves nothing to copy: a click on the
    // image must not give the payer a code for an earlier amount.
    PayloadPix.clear();
    const auto esconder = [this] {
        qrcodepix->hide();
        Image1->clear();
    };
    if (formadepagamento != QLatin1String(kFormaPix)) return esconder();
    // Without the shop's key there is no code to show: the cashier is told where it is set.
    if (m_recebedor.chave.trimmed().isEmpty()) {
        lbformapagamento->setText(mensagemPixSemChave());
        return esconder();
    }
    if (edValor->text().trimmed().isEmpty()) return esconder();
    const std::optional<double> valor = edValor->valorInformado();
    // Besides zero and negative amounts, this turns away a fraction too small to count as money,
    // for which no code is built.
    if (!valor || !(*valor > 0) || dinheiroZero(*valor)) return esconder();
    QString erro;
    // The payer's bank shows the message: the order code the receipt and the sale show, never the
    // document's raw id.
    const QString codigo = codigoPedido(comercioid);
    const QString texto = payloadPix(m_recebedor, {*valor, codigo, QStringLiteral("Pedido #") + codigo}, &erro);
    const MatrizQR matriz = texto.isEmpty() ? MatrizQR{} : codificarQRCode(texto, &erro);
    // An empty matrix covers both failures, a payload that could not be built and a text that
    // could not be encoded; erro then holds the reason, shown in place of the payment form.
    if (matriz.vazia()) {
        lbformapagamento->setText(erro);
        return esconder();
    }
    // Stored only once the matrix exists, so the text to copy and the image shown belong to the
    // same amount.
    PayloadPix = texto;
    Image1->setPixmap(QPixmap::fromImage(imagemQRCode(matriz, 1)));
    // Restores the caption, which may still hold the error of an earlier attempt.
    lbformapagamento->setText(formadepagamento);
    qrcodepix->show();
    // The dialog grows by the code's height: its buttons stay on the screen.
    layout()->activate();
    // The layout is activated just before, so the position is checked against the size with the
    // code visible and not the earlier, smaller one.
    manterNaTela(this);
}

void TformComerciosLancamento::edPessoaDblClick()
{
    // The search result replaces the customer even when it is empty, which takes the current one
    // off. The cashbox choice below differs: an empty result keeps the cashbox already set,
    // because a payment must have one.
    pessoaid = escolherNaPesquisa<TformPessoasPesquisa>(this);
    edPessoa->setText(pessoaid.isEmpty() ? kNaoInformado
                                         : obterNomeID(QStringLiteral("pessoas"), QStringLiteral("nome"), pessoaid, QString()));
}

void TformComerciosLancamento::edCaixaDblClick()
{
    const QString escolhido = escolherCaixaTrabalho(this);
    if (escolhido.isEmpty()) return;
    caixaid = escolhido;
    edCaixa->setText(obterNomeID(QStringLiteral("caixas"), QStringLiteral("nome"), caixaid, caixaid));
}

void TformComerciosLancamento::prepararForma(int tipoComercio, const QString& forma, const QString& documentoId,
                                             double restante, double acrescimoNota)
{
    // This already fires textChanged and its calculations, while categoria, operacao and
    // formadepagamento still hold their earlier values. showEvent repeats the commission and the
    // Pix code once they are set.
    edValor->setText(textoValorDigitado(arredondarDinheiro(restante)));
    // What the sale owed when the dialog was prepared is kept apart from the amount, which the
    // cashier may change. With the service and the surcharge it goes to gravarPagamento unchanged:
    // for 80.00 owed and 50.00 typed, valor is 50.00 and restanteVisto 80.00.
    m_restanteVisto = arredondarDinheiro(restante);
    m_servicoVisto = servicoComercioGravado(documentoId);
    m_acrescimoNota = arredondarDinheiro(acrescimoNota);
    const PredefinicaoPagamento pre = predefinicaoPagamento(tipoComercio, forma);
    // For a form without a preset, the category and operation set by the caller stay in force.
    if (pre.definida) {
        categoria = pre.categoria;
        operacao = pre.operacao;
    }
    formadepagamento = forma;
    edDescricao->setPlainText(descricaoPagamento(forma, documentoId, obterNomeHost()));
    if (forma == QLatin1String(kFormaAPrazo)) {
        // The due date row is hidden by the constructor and appears only for this form; the group
        // around it is shown by mostrarGrupos.
        lbvencimento->show();
        edVencimento->show();
    }
}

void TformComerciosLancamento::btnConfirmarClick()
{
    if (GrupoBotoes->isHidden()) return; // the show sequence did not finish
    const QString textoValor = edValor->text().trimmed();
    if (textoValor.isEmpty()) {
        mensagens().avisar(QStringLiteral("Informe um valor."));
        edValor->setFocus();
        return;
    }
    const std::optional<double> valor = edValor->valor();
    if (!valor) {
        mensagens().avisar(QStringLiteral("Valor inválido: ") + textoValor);
        edValor->setFocus();
        return;
    }
    // Written as a negated comparison so that a value that is not a number fails too. The second
    // test stops positive fractions that amount to no money.
    if (!(*valor > 0) || dinheiroZero(*valor)) {
        mensagens().avisar(QStringLiteral("Informe um valor maior que zero."));
        edValor->setFocus();
        return;
    }
    if (edDescricao->toPlainText().trimmed().isEmpty()) {
        mensagens().avisar(QStringLiteral("Informe uma descrição."));
        // The field may be hidden by the menu, so it is shown here; otherwise the cashier would be
        // asked for a text with nowhere to type it.
        edDescricao->show();
        edDescricao->setFocus();
        return;
    }
    const QString textoComissao = edComissao->text().trimmed();
    const std::optional<double> comissao = edComissao->valor();
    if (!comissao) {
        mensagens().avisar(QStringLiteral("Comissão inválida: ") + textoComissao);
        return;
    }
    // A debt needs someone who owes it. The customer search opens once by itself, and if it yields
    // nobody the dialog stays open with the reason beside the buttons. Other operations may go
    // without a customer.
    if (operacaoAPrazo(operacao) && pessoaid.isEmpty()) {
        edPessoaDblClick();
        if (pessoaid.isEmpty()) {
            lbformapagamento->setText(QStringLiteral("Informe a Pessoa"));
            return;
        }
    }
    PagamentoComercio p;
    p.comercioid = comercioid;
    p.pessoaid = pessoaid;
    p.contratoid = contratoid;
    p.projetoid = projetoid;
    p.categoria = categoria;
    p.formadepagamento = formadepagamento;
    p.descricao = edDescricao->toPlainText();
    p.documento = edDocumento->text();
    p.caixaid = caixaid;
    p.operacao = operacao;
    p.valor = *valor;
    p.comissao = *comissao;
    p.vencimento = edVencimento->date();
    // These three are the figures taken by prepararForma, not read again here, so gravarPagamento
    // receives what the payment was based on when the dialog was prepared.
    p.restanteVisto = m_restanteVisto;
    p.servicoVisto = m_servicoVisto;
    p.acrescimoNota = m_acrescimoNota;
    // The notes are passed on only if the menu entry is checked, the form is cash and the
    // calculator is shown. Hiding is tested on the group because a cash entry in the change
    // category has no calculator.
    if (MenuRegistrarTroco->isChecked() && formadepagamento == QLatin1String(kFormaDinheiro) && !grupotroco->isHidden())
        p.notas = edNota->valorInformado();
    QString erro;
    double troco = 0;
    if (!gravarPagamento(p, &erro, &troco)) {
        mensagens().erro(QStringLiteral("Não foi possível registrar o lançamento; nada foi gravado.\r\r") + erro);
        // The dialog stays open with its fields untouched, so the cashier can correct them and
        // confirm again.
        return;
    }
    // Cash typed above what the sale owed: the change booked is told to whoever hands it back,
    // unless the calculator already showed that very amount.
    const double calculado = p.notas ? arredondarDinheiro(*p.notas - p.valor) : 0;
    // With notes of 50.00 for 37.50 the calculator showed 12.50, so a booked change of 12.50
    // brings no message. If 50.00 was typed as the amount for a sale owing 30.00, calculado is 0
    // and a booked change of 20.00 is announced.
    if (troco > 0 && !dinheiroZero(troco) && !dinheiroIgual(troco, calculado)) mensagens().informar(textoTroco(troco));
    accept();
}
