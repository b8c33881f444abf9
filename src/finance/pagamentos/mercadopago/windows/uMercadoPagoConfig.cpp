/*
 * Lets the operator set up the card terminal: a settings window checks and saves the account's
 * token, and a second window lists the account's terminals so that one can be picked. Both work on
 * the shared MercadoPagoVariaveis, which the settings window reloads as it is built. Linking has a
 * fixed order: the token is accepted and saved, the list leaves the chosen id in the shared state,
 * and then that id is written to the file. The stored token is not put into the edit box; an empty
 * box stands for it.
 */
#include "finance/pagamentos/mercadopago/windows/uMercadoPagoConfig.h"

#include "finance/windows/controlesFinanceiro.h"
#include "core/mensagens.h"
#include "core/windows/comandos/abrirLink.h"
#include "finance/pagamentos/mercadopago/funcaoMercadoPago.h"
#include "finance/pagamentos/funcaoServicoPagamento.h"
#include "platform/areaTransferencia.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/controlesJanela.h"

#include <QEvent>
#include <QShowEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

TformMercadoPagoConfig::TformMercadoPagoConfig(QWidget* pai) : TformConfigMaquininha(QStringLiteral("formMercadoPagoConfig"), pai)
{
    setWindowTitle(QStringLiteral(".:: Configuração de Integração das Maquininhas do Mercado Pago ::."));
    // Has to run before the widgets are made: the webhook and panel addresses they show are built
    // from the values loaded here.
    mercadoPagoCarregarConfiguracoes();
    edAccessToken = new QLineEdit(this);
    edAccessToken->setObjectName(QStringLiteral("edAccessToken"));
    edAccessToken->setEchoMode(QLineEdit::Password);
    edWebhookURL = new QLineEdit(mercadoPagoEnderecoWebhook(), this);
    edWebhookURL->setObjectName(QStringLiteral("edWebhookURL"));
    edWebhookURL->setReadOnly(true);
    edWebhookURL->installEventFilter(this); // selects the whole address on entry
    aoDuploClique(edWebhookURL, [this] { copiarWebhook(); return false; });
    lbTerminal = new QLabel(this);
    lbTerminal->setObjectName(QStringLiteral("lbTerminal"));
    aoClicar(lbTerminal, [this] { atualizarTerminal(); }, Qt::AllButtons);
    lbCopiar = new QLabel(QStringLiteral("Copiar"), this);
    lbCopiar->setCursor(Qt::PointingHandCursor);
    aoClicar(lbCopiar, [this] { copiarWebhook(); }, Qt::AllButtons);
    const QString painel = mercadoPagoEnderecoPainel();
    lbLinkAplicacao = new QLabel(QStringLiteral("Você cria sua aplicação no Mercado Pago\nLink: ") + painel, this);
    lbLinkPainel =
        new QLabel(QStringLiteral("Você deve copiar e colar essas informações no seu painel MercadoPago\nLink: ") + painel, this);
    for (QLabel* l : {lbLinkAplicacao, lbLinkPainel}) {
        l->setCursor(Qt::PointingHandCursor);
        aoClicar(l, [] { abrirLinkWeb(mercadoPagoEnderecoPainel()); }, Qt::AllButtons);
    }

    btnSalvar = botaoJanela(this, QString(), QStringLiteral("Salvar [F4]"));
    btnVincular = botaoJanela(this, QString(), QStringLiteral("Vincular Maquininha"));
    btnCancelar = botaoJanela(this, QString(), QStringLiteral("Cancelar [ESC]"));
    connect(btnVincular, &QPushButton::clicked, this, [this] { vincular(); });

    auto* f = new QFormLayout;
    f->addRow(lbLinkAplicacao);
    f->addRow(QStringLiteral("Access Token:"), edAccessToken);
    f->addRow(lbTerminal);
    f->addRow(lbLinkPainel);
    auto* linhaWebhook = new QHBoxLayout;
    linhaWebhook->addWidget(edWebhookURL);
    linhaWebhook->addWidget(lbCopiar);
    f->addRow(QStringLiteral("URL do Webhook:"), linhaWebhook);
    montarJanela(f, {btnVincular}, btnCancelar, btnSalvar);
    resize(640, 320);
}

void TformMercadoPagoConfig::exibirConfiguracoes()
{
    // The stored token is kept unless another one is typed.
    edAccessToken->clear();
    // The placeholder is the sign that a token is stored, since the box itself stays empty in both
    // cases.
    edAccessToken->setPlaceholderText(MercadoPagoVariaveis.AccessToken.isEmpty() ? QString()
                                                                                 : QString::fromUtf8(kTextoChaveGuardada));
    atualizarTerminal();
}

bool TformMercadoPagoConfig::eventFilter(QObject* o, QEvent* e)
{
    // Selecting at once would be undone by the mouse press that gave the focus, because the press
    // places the cursor afterwards. The zero timer runs selectAll once that event has been
    // handled.
    if (o == edWebhookURL && e->type() == QEvent::FocusIn) QTimer::singleShot(0, edWebhookURL, &QLineEdit::selectAll);
    return TformConfigMaquininha::eventFilter(o, e);
}

void TformMercadoPagoConfig::atualizarTerminal()
{
    lbTerminal->setText(MercadoPagoVariaveis.TerminalId.isEmpty()
                            ? QStringLiteral("Terminal ID: ** Não Configurado **")
                            : QStringLiteral("Terminal ID: ") + MercadoPagoVariaveis.TerminalId);
}

void TformMercadoPagoConfig::copiarWebhook()
{
    copiarTextoAreaTransferencia(edWebhookURL->text());
    mensagens().informar(QStringLiteral("URL copiada para área de transferência!"));
}

bool TformMercadoPagoConfig::validarToken(const QString& token) { return mercadoPagoValidarToken(token); }

QString TformMercadoPagoConfig::tokenInformado() const
{
    // A box holding only spaces counts as empty and falls back to the stored token; a pasted " abc
    // " becomes "abc".
    const QString digitado = edAccessToken->text().trimmed();
    return digitado.isEmpty() ? MercadoPagoVariaveis.AccessToken : digitado;
}

// Returns the success text, or an empty string when nothing was saved. A refused token leaves erro
// untouched, because the check has already told the reason; a failed write puts its reason there.
QString TformMercadoPagoConfig::gravarConfiguracoes(QString* erro)
{
    const QString token = tokenInformado();
    if (!validarToken(token)) return {};
    return mercadoPagoGravarToken(token, erro) ? QStringLiteral("Dados salvos com sucesso!") : QString();
}

// Needs the right to configure terminals before anything else happens. Each later step depends on
// the one before it, so a refused token or a failed write ends the method with the stored terminal
// unchanged.
void TformMercadoPagoConfig::vincular()
{
    if (!podeConfigurarMaquininhas()) return;
    const QString token = tokenInformado();
    if (!validarToken(token)) {
        mensagens().avisar(QStringLiteral("Você ainda não informou seu Access Token"));
        edAccessToken->setFocus();
        return;
    }
    QString erro;
    // Saved before the list opens, because the listing call takes no token argument and works from
    // the stored one. A token typed but not saved would list the terminals of the former account.
    if (!mercadoPagoGravarToken(token, &erro)) {
        if (!erro.isEmpty()) mensagens().erro(erro);
        return;
    }
    {
        // The dialog's result is not needed: Selecionar changes the shared TerminalId, while
        // closing leaves it as it was.
        TformMercadoPagoMaquininhas lista(this);
        lista.exec();
    }
    // After a cancelled list this writes the current id again, which changes nothing. An empty
    // erro means the refusal was already told, so no second message is shown.
    if (!mercadoPagoGravarTerminal(MercadoPagoVariaveis.TerminalId, &erro) && !erro.isEmpty()) mensagens().erro(erro);
    atualizarTerminal();
}

TformMercadoPagoMaquininhas::TformMercadoPagoMaquininhas(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formMercadoPagoMaquininhas"), pai)
{
    setWindowTitle(QStringLiteral("Terminais Mercado Pago"));
    lista = new QTableWidget(0, 5, this);
    lista->setObjectName(QStringLiteral("lista"));
    lista->setHorizontalHeaderLabels({QStringLiteral("Terminal ID"), QStringLiteral("Caixa"), QStringLiteral("Modo"),
                                      QStringLiteral("POS ID"), QStringLiteral("Loja ID")});
    // The widths add up to 560, which fits the fixed window width of 600.
    const int larguras[] = {200, 120, 80, 80, 80};
    for (int i = 0; i < 5; ++i) lista->setColumnWidth(i, larguras[i]);
    lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista->setSelectionMode(QAbstractItemView::SingleSelection);
    lista->verticalHeader()->hide();
    btnAtualizar = botaoJanela(this, QString(), QStringLiteral("Atualizar"), [this] { carregar(); });
    btnSelecionar = botaoJanela(this, QString(), QStringLiteral("Selecionar"), [this] { selecionar(); });
    btnFechar = botaoJanela(this, QString(), QStringLiteral("Fechar"), [this] { reject(); });
    atalho(Qt::Key_Return, [this] { selecionar(); });
    atalho(Qt::Key_Enter, [this] { selecionar(); });
    atalho(Qt::Key_Escape, [this] { reject(); });
    setFixedSize(600, 360);
    auto* l = new QVBoxLayout(this);
    l->addWidget(lista);
    auto* barra = new QHBoxLayout;
    barra->addWidget(btnAtualizar);
    barra->addStretch();
    barra->addWidget(btnSelecionar);
    barra->addWidget(btnFechar);
    l->addLayout(barra);
}

void TformMercadoPagoMaquininhas::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Loading waits until the show event is over, so the request and its possible error messages
    // do not run inside it. With this as context, the call is dropped if the dialog is destroyed
    // first.
    QTimer::singleShot(0, this, [this] { carregar(); });
}

void TformMercadoPagoMaquininhas::carregar()
{
    // Emptied before the request, so that terminals from an earlier load cannot stay in the table
    // when the new one fails and returns an empty list.
    lista->setRowCount(0);
    const QList<TerminalMercadoPago> terminais = mercadoPagoListarTerminais();
    lista->setRowCount(int(terminais.size()));
    for (int i = 0; i < terminais.size(); ++i) {
        const TerminalMercadoPago& t = terminais[i];
        // The order must match the header labels, and the terminal id must stay in column 0, where
        // selecionar() reads it.
        const QStringList c{t.id, t.external_pos_id, t.operating_mode, t.pos_id, t.store_id};
        for (int j = 0; j < c.size(); ++j) lista->setItem(i, j, new QTableWidgetItem(c[j]));
    }
}

void TformMercadoPagoMaquininhas::selecionar()
{
    const int i = lista->currentRow();
    // The current row and the selection are separate in Qt: a row can be current without being
    // selected, so both are checked. After a load that found nothing the current row is -1 and the
    // warning is shown.
    if (i < 0 || i >= lista->rowCount() || lista->selectedItems().isEmpty()) {
        mensagens().avisar(QStringLiteral("Selecione um terminal na lista."));
        return;
    }
    // Changes the state in memory only; vincular() writes it to the file after the dialog closes.
    MercadoPagoVariaveis.TerminalId = lista->item(i, 0)->text();
    accept();
}
