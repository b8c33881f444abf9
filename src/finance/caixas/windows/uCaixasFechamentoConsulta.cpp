/*
 * Builds the review window of a single opening or closing and lets its transfers be confirmed or
 * edited from there. The opener sets fechamentoid before the window is shown; the first display
 * loads that record into m_fechamento, and the fields, the report page, the print button and every
 * later transfer query work from that copy. Confirming and editing go through the finance
 * functions, after which the grid runs its query again while m_fechamento stays as first loaded.
 * The balance radios are apart from this: they write a setting for later closings.
 */
#include "finance/caixas/windows/uCaixasFechamentoConsulta.h"

#include "core/text/formato/formatoRegional.h"
#include "core/text/formato/funcaoExibicaoCampos.h"
#include "core/text/formato/funcaoMoeda.h"
#include "finance/ganchosFinanceiro.h"
#include "core/mensagens.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/access/funcaoPermissoes.h"
#include "finance/caixas/funcaoCaixasFechamento.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/lancamentos/windows/uLancamentosFormulario.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Creates widgets and connections but reads no data, since fechamentoid is still empty at this
// point; carregar fills everything in later.
TformCaixasFechamentoConsulta::TformCaixasFechamentoConsulta(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formCaixasFechamentoConsulta"), pai)
{
    setWindowTitle(QStringLiteral(".:: Relatório de Fechamento do Caixa ::."));
    auto* abas = new QTabWidget(this);
    auto* principal = new QWidget(abas);
    auto* form = new QFormLayout;
    m_caixa = new QLineEdit(principal);
    m_valor = new QLineEdit(principal);
    m_emissao = new QLineEdit(principal);
    m_funcionario = new QLineEdit(principal);
    for (QLineEdit* e : {m_caixa, m_valor, m_emissao, m_funcionario}) e->setReadOnly(true);
    m_valor->setAlignment(Qt::AlignCenter);
    form->addRow(QStringLiteral("Identificação do Caixa de Origem"), m_caixa);
    form->addRow(QStringLiteral("Valor em DINHEIRO"), m_valor);
    form->addRow(QStringLiteral("Emissão"), m_emissao);
    form->addRow(QStringLiteral("Funcionário (Responsável)"), m_funcionario);

    painelTransferencias = new QWidget(principal);
    auto* lt = new QVBoxLayout(painelTransferencias);
    lbTransferencia = new QLabel(painelTransferencias);
    btnConfirmarTudo = botaoJanela(painelTransferencias, QString(), QStringLiteral("Confirmar Tudo [F4]"));
    btnConfirmarFechamento = botaoJanela(painelTransferencias, QString(), QStringLiteral("Confirmar Fechamento..."));
    btnEditarFechamento = botaoJanela(painelTransferencias, QStringLiteral("btnEditarFechamento"), QStringLiteral("Editar Fechamento..."));
    gradeTransferencias = new TGradeConsulta(QStringLiteral("gradeTransferencias"), painelTransferencias);
    // The status texts are for display. The code behind them is what carregar compares with 1 to
    // tell a confirmed transfer.
    gradeTransferencias->definirColunas({{"formadepagamento", QStringLiteral("Forma de Pagamento"), 180},
                                         {"valor", QStringLiteral("Valor"), 100, FormatoCampo::Moeda, Qt::AlignCenter},
                                         {"status", QStringLiteral("Status"), 100, FormatoCampo::Padrao,
                                          Qt::AlignCenter, {{"0", "A confirmar"}, {"1", "Confirmado"}}}});
    // The two radios share a parent, so Qt keeps them mutually exclusive without a button group.
    rbSaldoReal = new QRadioButton(QStringLiteral("Considerar Saldo Real..."), painelTransferencias);
    rbSaldoConferido = new QRadioButton(QStringLiteral("Considerar Saldo Conferido..."), painelTransferencias);
    connect(btnEditarFechamento, &QPushButton::clicked, this, [this] { editarFechamento(); });
    connect(btnConfirmarTudo, &QPushButton::clicked, this, [this] { confirmarTudo(); });
    connect(btnConfirmarFechamento, &QPushButton::clicked, this, [this] { confirmarFechamento(); });
    // Connected to clicked, not toggled: setChecked does not emit clicked, so showing the stored
    // choice in carregar, or putting it back after a failure, does not write the setting again.
    connect(rbSaldoReal, &QRadioButton::clicked, this, [this] { alterarSaldo(false); });
    connect(rbSaldoConferido, &QRadioButton::clicked, this, [this] { alterarSaldo(true); });
    atalho(Qt::Key_F4, [this] { confirmarTudo(); });
    auto* topo = new QHBoxLayout;
    topo->addWidget(lbTransferencia);
    topo->addStretch();
    topo->addWidget(btnEditarFechamento);
    topo->addWidget(btnConfirmarFechamento);
    topo->addWidget(btnConfirmarTudo);
    lt->addLayout(topo);
    lt->addWidget(gradeTransferencias);
    auto* saldo = new QHBoxLayout;
    saldo->addWidget(new QLabel(QStringLiteral("Saldo em DINHEIRO:"), painelTransferencias));
    saldo->addWidget(rbSaldoReal);
    saldo->addWidget(rbSaldoConferido);
    saldo->addStretch();
    lt->addLayout(saldo);
    auto* lp = new QVBoxLayout(principal);
    lp->addLayout(form);
    lp->addWidget(painelTransferencias);
    abas->addTab(principal, QStringLiteral("Informações Principais"));
    memoImpressao = new QPlainTextEdit(abas);
    memoImpressao->setObjectName(QStringLiteral("memoImpressao"));
    memoImpressao->setReadOnly(true);
    abas->addTab(memoImpressao, QStringLiteral("Impressão"));

    auto* btnFechar = botaoJanela(this, QString(), QStringLiteral("Fechar Janela [ESC]"));
    btnImprimir = botaoJanela(this, QString(), QStringLiteral("Imprimir"));
    connect(btnFechar, &QPushButton::clicked, this, [this] { reject(); });
    // Prints the stored text from m_fechamento, not the contents of memoImpressao, whose line
    // breaks were converted for display. The member is read at the click, by which time carregar
    // has filled it.
    connect(btnImprimir, &QPushButton::clicked, this, [this] {
        ganchosFinanceiro().imprimirTexto(this, m_fechamento.descricao, QStringLiteral("lancamentosformulario"));
    });
    atalho(Qt::Key_Escape, [this] { reject(); });
    auto* barra = new QHBoxLayout;
    barra->addWidget(btnFechar);
    barra->addStretch();
    barra->addWidget(btnImprimir);
    auto* l = new QVBoxLayout(this);
    l->addWidget(abas);
    l->addLayout(barra);
}

// Loading waits for the first display because the opener assigns fechamentoid after construction.
bool TformCaixasFechamentoConsulta::aoPrimeiraExibicao()
{
    carregar();
    return true;
}

// Meant to run once per window: it connects to the grid's selection model, so a second call would
// add a second connection, and it would shrink the window again when there are no transfers.
void TformCaixasFechamentoConsulta::carregar()
{
    // Printing is a hook that the program may leave undefined; the button is then disabled.
    btnImprimir->setEnabled(ganchosFinanceiro().imprimirTexto.definido());
    // With no record found, m_fechamento keeps its default values and the rest of the method fills
    // the window from those.
    const auto f = carregarFechamentoRevisao(fechamentoid);
    if (f) m_fechamento = *f;
    m_caixa->setText(m_fechamento.caixaNome);
    m_valor->setText(textoMoedaRegional(arredondarDinheiro(m_fechamento.valor)));
    m_emissao->setText(localeBR().toString(m_fechamento.emissao, QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    m_funcionario->setText(m_fechamento.funcionarioNome);
    // The report exactly as stored: its lone carriage returns are line breaks too.
    memoImpressao->setPlainText(QString(m_fechamento.descricao).replace(QLatin1String("\r\n"), QLatin1String("\n"))
                                    .replace(QLatin1Char('\r'), QLatin1Char('\n')));
    lbTransferencia->setText(QStringLiteral("Transferência: ") + m_fechamento.caixaGeralNome);
    gradeTransferencias->recarregar(consultaTransferenciasFechamento(m_fechamento));
    if (!gradeTransferencias->temLinhas()) {
        painelTransferencias->hide();
        // Gives back the height of the hidden panel, but never goes below 200: a height of 600
        // becomes 387, while 400 would give 187 and so becomes 200.
        resize(width(), qMax(200, height() - 213));
    }
    (saldoConferidoAtivo() ? rbSaldoConferido : rbSaldoReal)->setChecked(true);
    // A single confirmation needs a current row that is not yet confirmed, so the button's state
    // depends on the row and is worked out again whenever the current one changes.
    const auto atualizar = [this] {
        btnConfirmarFechamento->setEnabled(gradeTransferencias->temLinhas() &&
                                           gradeTransferencias->valorAtual("status").toInt() != 1);
    };
    connect(gradeTransferencias->selectionModel(), &QItemSelectionModel::currentChanged, this, atualizar);
    // The signal reports later changes only; this call sets the state for the row the grid starts
    // on.
    atualizar();
}

void TformCaixasFechamentoConsulta::confirmarTudo()
{
    QString erro;
    // The empty key list stands for all transfers of this closing, where confirmarFechamento
    // passes a single key. The result is a count: negative means failure with the reason in erro,
    // zero means nothing was waiting.
    const int n = confirmarTransferenciasFechamento(m_fechamento, {}, &erro);
    if (n < 0) return mensagens().avisar(erro);
    // Reloaded before either message, so the grid behind the message box already shows the new
    // statuses.
    gradeTransferencias->recarregar(consultaTransferenciasFechamento(m_fechamento));
    if (n == 0) return mensagens().informar(QStringLiteral("Não há transferências a confirmar neste fechamento."));
    mensagens().informar(QStringLiteral("Todos os fechamentos desse Caixa foram confirmados e lançados no caixa Geral"));
}

void TformCaixasFechamentoConsulta::confirmarFechamento()
{
    if (!gradeTransferencias->temLinhas()) return;
    QString erro;
    // Same function as in confirmarTudo, limited to the key of the current row.
    const int n = confirmarTransferenciasFechamento(m_fechamento, {gradeTransferencias->chaveAtual()}, &erro);
    if (n < 0) return mensagens().avisar(erro);
    // The key is read as an argument, before the reload replaces the rows, so the grid is given
    // the row the user was on. A count of zero brings no message here, unlike in confirmarTudo.
    gradeTransferencias->recarregar(consultaTransferenciasFechamento(m_fechamento), gradeTransferencias->chaveAtual());
    if (n > 0) mensagens().informar(QStringLiteral("Lançamento confirmado com sucesso!"));
}

// The link to the general register is tested first and the editing right second, so a user who
// lacks both gets the message about the link. An empty grid ends the method silently.
void TformCaixasFechamentoConsulta::editarFechamento()
{
    QString erro;
    if (!podeAlterarCaixaGeral(m_fechamento, &erro)) return mensagens().avisar(erro);
    if (!verificarPermissao(QString::fromUtf8(kPermissaoEditarLancamentos), true)) return;
    if (!gradeTransferencias->temLinhas()) return;
    // Kept in a variable because it is needed twice: to open the entry, and to point the reloaded
    // grid at the same row after the edit.
    const QString chave = gradeTransferencias->chaveAtual();
    abrirLancamento(this, chave);
    gradeTransferencias->recarregar(consultaTransferenciasFechamento(m_fechamento), chave);
}

// The clicked radio is already checked when this runs. If saving fails, the choice is read back
// from the stored setting, so the window does not show a value that was not written.
void TformCaixasFechamentoConsulta::alterarSaldo(bool conferido)
{
    QString erro;
    if (!alterarSaldoConferido(conferido, &erro)) {
        (saldoConferidoAtivo() ? rbSaldoConferido : rbSaldoReal)->setChecked(true);
        return mensagens().avisar(erro);
    }
    mensagens().informar(QStringLiteral("Configuração salva, essa configuração será válida apenas para os "
                                        "\"PRÓXIMOS\" fechamentos..."));
}
