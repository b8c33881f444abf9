/*
 * Shows one financial entry in a dialog and records a settlement of it, in full or in part. The
 * entry's id has to be set before the dialog is shown, because the first display loads the entry
 * from it and fills the read-only fields, the proposed amount and the register. Confirming checks
 * the register and the amount, writes the settlement and keeps the id of the new record in
 * quitacaoGravada, which is how the caller learns that something was written. The free function at
 * the end is a guarded way in: it asks whether the entry may be settled before it opens the
 * dialog.
 */
#include "finance/lancamentos/windows/uLancamentosQuitacao.h"

#include "finance/ganchosFinanceiro.h"
#include "core/mensagens.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/campos/camposPadrao.h"
#include "core/windows/base/posicoes/configINIJanelas.h"
#include "core/windows/base/campos/camposValor.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/lancamentos/funcaoLancamentosQuitacao.h"
#include "finance/caixas/windows/uCaixasEscolha.h"
#include "finance/documentos/windows/uRecibo.h"
#include "finance/lancamentos/windows/campoFormaPagamento.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

TformLancamentosQuitacao::TformLancamentosQuitacao(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formLancamentosQuitacao"), pai)
{
    setWindowTitle(QStringLiteral(".:: Quitar Conta  - (Dar Baixa) ::."));
    edParcela = campoSomenteLeitura(this, QStringLiteral("edParcela"));
    edDocumento = campoSomenteLeitura(this, QStringLiteral("edDocumento"));
    edEmissao = campoSomenteLeitura(this, QStringLiteral("edEmissao"));
    edVencimento = campoSomenteLeitura(this, QStringLiteral("edVencimento"));
    edValorTotal = campoSomenteLeitura(this, QStringLiteral("edValorTotal"));
    edComissao = campoSomenteLeitura(this, QStringLiteral("edComissao"));
    edDescricao = campoSomenteLeitura(this, QStringLiteral("edDescricao"));
    edPessoa = campoSomenteLeitura(this, QStringLiteral("edPessoa"));
    edPessoa->setToolTip(QStringLiteral("Nome da Pessoa"));
    edValorQuitadoAntes = campoSomenteLeitura(this, QStringLiteral("edValorQuitadoAntes"));
    edValorQuitadoAntes->setText(floatParaMoeda(0));
    // The "#" target exists only to make the text a link: QLabel then emits linkActivated, and the
    // slot below decides what opens. The label stays hidden until an entry with a linked deal is
    // loaded.
    lbVerComercio = new QLabel(QStringLiteral("<a href=\"#\">Ver Negociação</a>"), this);
    lbVerComercio->setObjectName(QStringLiteral("lbvercomercio"));
    lbVerComercio->hide();
    connect(lbVerComercio, &QLabel::linkActivated, this, [this] {
        if (!m_comercioid.isEmpty()) ganchosFinanceiro().abrirVenda(this, m_comercioid);
    });
    edForma = campoFormaPagamento(this, QStringLiteral("edForma"));
    edCaixa = campoSomenteLeitura(this, QStringLiteral("edCaixa"));
    aoDuploClique(edCaixa, [this] { escolherCaixa(); return true; });
    edValor = new CampoMoeda(this);
    edValor->setObjectName(QStringLiteral("edValor"));
    // Routes the field's key presses through eventFilter below, which gives "%" its special
    // meaning.
    edValor->installEventFilter(this);
    checkRecibo = new QCheckBox(QStringLiteral("Imprimir Recibo?"), this);
    checkRecibo->setObjectName(QStringLiteral("formQuitacaoCheckRecibo"));
    // Bound to clicked, which Qt emits for user action but not for setChecked, so restoring the
    // box from code does not store it again.
    connect(checkRecibo, &QCheckBox::clicked, this, [this] { salvarCheckBox(checkRecibo); });
    btnConfirmar = botaoJanela(this, QStringLiteral("btnSalvar"), QStringLiteral("Confirmar [F4]"));
    auto* btnCancelar = botaoJanela(this, QStringLiteral("btnCancelar"), QStringLiteral("Cancelar [ESC]"));
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { confirmar(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Parc."), edParcela);
    form->addRow(QStringLiteral("Documento"), edDocumento);
    form->addRow(QStringLiteral("Emissao"), edEmissao);
    form->addRow(QStringLiteral("Vencimento"), edVencimento);
    form->addRow(QStringLiteral("Valor Total"), edValorTotal);
    form->addRow(QStringLiteral("Comissão"), edComissao);
    form->addRow(QStringLiteral("Descrição"), edDescricao);
    form->addRow(QStringLiteral("Pesssoa"), edPessoa);
    form->addRow(QStringLiteral("Valor Quitado Antes"), edValorQuitadoAntes);
    form->addRow(QString(), lbVerComercio);
    form->addRow(QStringLiteral("Forma de Pagamento"), edForma);
    form->addRow(QStringLiteral("Caixa"), edCaixa);
    auto* valor = new QHBoxLayout;
    valor->addWidget(new QLabel(QStringLiteral("R$"), this));
    valor->addWidget(edValor, 1);
    form->addRow(QStringLiteral("Valor que será QUITADO [F2]"), valor);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(checkRecibo);
    botoes->addStretch(1);
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addLayout(botoes);

    // F4 and F5 both confirm, and F2 and F3 both go to the amount, although the captions mention
    // only F4 and F2.
    atalho(Qt::Key_F4, [this] { confirmar(); });
    atalho(Qt::Key_F5, [this] { confirmar(); });
    atalho(Qt::Key_F2, [this] { edValor->setFocus(); });
    atalho(Qt::Key_F3, [this] { edValor->setFocus(); });
    atalho(Qt::Key_Escape, [this] { reject(); });
}

// Loading comes first, and a failure returns false before any register is asked for. The session's
// register is the default; the picker appears only when the session has none. Cancelling that
// picker does not stop the display, since confirmar asks again while caixaid is empty.
bool TformLancamentosQuitacao::aoPrimeiraExibicao()
{
    if (!carregar()) return false;
    caixaid = lerSessao(&TSessaoGlobal::caixaId);
    if (caixaid.isEmpty()) escolherCaixa();
    mostrarCaixa();
    carregarCheckBox(checkRecibo, false);
    edValor->setFocus();
    edValor->selectAll();
    return true;
}

// Fills the window from the entry and what was settled of it before. On failure the error is shown
// and the fields are left untouched. m_valorLancamento and m_comercioid are kept because the "%"
// key and the link need them later.
bool TformLancamentosQuitacao::carregar()
{
    QString erro;
    const std::optional<TermoQuitacao> t = carregarTermoQuitacao(id, &erro);
    if (!t) {
        mensagens().erro(erro);
        return false;
    }
    const QVariantMap& l = t->lancamento;
    m_valorLancamento = l.value("valor").toDouble();
    m_comercioid = l.value("comercioid").toString();
    edParcela->setText(l.value("parcela").toString());
    edDocumento->setText(l.value("documento").toString());
    edEmissao->setText(localeBR().toString(l.value("emissao").toDateTime(), QStringLiteral("dd/MM/yyyy HH:mm")));
    edVencimento->setText(localeBR().toString(l.value("vencimento").toDate(), QStringLiteral("dd/MM/yyyy")));
    edValorTotal->setText(floatParaMoeda(m_valorLancamento));
    edComissao->setText(floatParaMoeda(l.value("comissao").toDouble()));
    edDescricao->setText(l.value("descricao").toString());
    edPessoa->setText(obterNomeID(QStringLiteral("pessoas"), QStringLiteral("nome"), l.value("pessoaid").toString(), {}));
    edValorQuitadoAntes->setText(floatParaMoeda(t->quitadoAntes));
    // Proposes what is still open, not the full value, so confirming unchanged settles the
    // remainder.
    edValor->definirValor(t->restante);
    // The link needs both a linked deal and an installed hook to open it; with either missing it
    // would lead nowhere.
    lbVerComercio->setVisible(!m_comercioid.isEmpty() && ganchosFinanceiro().abrirVenda.definido());
    return true;
}

// Returns false when the picker closes without a selection, and the register chosen earlier then
// stays in place.
bool TformLancamentosQuitacao::escolherCaixa()
{
    TformCaixasEscolha e(this);
    e.somentePesquisa = 1;
    e.exec();
    if (e.ItemSelecionado.isEmpty()) return false;
    caixaid = e.ItemSelecionado;
    mostrarCaixa();
    return true;
}

void TformLancamentosQuitacao::mostrarCaixa()
{
    edCaixa->setText(obterNomeID(QStringLiteral("caixas"), QStringLiteral("nome"), caixaid, {}));
}

bool TformLancamentosQuitacao::eventFilter(QObject* objeto, QEvent* evento)
{
    // The percentage is taken of the entry's full value, not of the open remainder: with an entry
    // of 200.00 of which 150.00 is already settled, typing 10 and then "%" gives 20.00, not 5.00.
    if (objeto == edValor && evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (k->text() == QLatin1String("%")) {
            // The typed number is a percentage of the entry's value.
            if (const std::optional<double> v = valorPorPercentual(m_valorLancamento, edValor->text()))
                edValor->definirValor(*v);
            // The key is consumed even when no amount could be worked out, so "%" never gets typed
            // into the field and the text stays as it was.
            return true;
        }
    }
    return TformDialogoBase::eventFilter(objeto, evento);
}

// Each failed check returns with the dialog still open, so the user can correct the input and
// confirm again. Nothing is written until the register and the amount have both passed.
void TformLancamentosQuitacao::confirmar()
{
    if (caixaid.isEmpty() && !escolherCaixa()) {
        mensagens().avisar(QStringLiteral("Escolha o Caixa Destino deste lançamento."));
        return;
    }
    const QString texto = edValor->text().trimmed();
    if (texto.isEmpty()) {
        mensagens().avisar(QStringLiteral("Informe o valor a ser dado baixa."));
        edValor->setFocus();
        return;
    }
    // An empty optional means the text could not be read as an amount. It is tested apart from the
    // blank field above so that the message can quote what was typed.
    const std::optional<double> lido = edValor->valor();
    if (!lido) {
        mensagens().avisar(QStringLiteral("'") + texto + QStringLiteral("' não é um valor válido."));
        edValor->setFocus();
        return;
    }
    const double valor = *lido;
    QString erro;
    // An empty id signals failure, with the reason in erro. The payment method is trimmed and
    // upper-cased, so typed variants such as " pix" and "PIX" are stored alike.
    const QString novo = gravarQuitacao(id, valor, edForma->currentText().trimmed().toUpper(), caixaid, &erro);
    if (novo.isEmpty()) {
        mensagens().avisar(erro);
        edValor->setFocus();
        return;
    }
    // Set before the receipt opens, because the settlement already exists by then; whatever
    // happens in the receipt window does not undo it.
    quitacaoGravada = novo;
    if (checkRecibo->isChecked()) {
        TformRecibo recibo(this);
        recibo.lancamentoid = novo;
        recibo.exec();
    }
    accept();
}

// Returns true only if a settlement was written. An empty id is refused silently, and a refused
// check shows its message only when it has one.
bool lancamentoVerificarQuitacao(QWidget* pai, const QString& id, int operacao, double valor)
{
    if (id.isEmpty()) return false;
    const ResultadoVerificacaoQuitacao r = verificarQuitacao(id, operacao, valor, true);
    if (r.resultado != VerificacaoQuitacao::Permitida) {
        if (!r.mensagem.isEmpty()) mensagens().avisar(r.mensagem);
        return false;
    }
    TformLancamentosQuitacao q(pai);
    q.id = id;
    q.exec();
    // Judged by the recorded id rather than by the result of exec, so closing or cancelling the
    // dialog counts as not settled.
    return !q.quitacaoGravada.isEmpty();
}
