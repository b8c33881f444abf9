/*
 * Keeps one customer's tab: a grid of entries, three totals and a panel where a purchase or
 * payment is typed. The constructor builds the widgets and opens the panel; aoPrimeiraExibicao
 * then settles permission, person and cash register before loading. A save goes from
 * btnSalvarClick through validarFiado to quitarFiadosPessoa or gravarCompraFiado, and back through
 * btnCarregarLancamentos, which refreshes the grid and the totals. Everything works on pessoaid,
 * and the overpayment question relies on totaldebito and totalcredito from the last refresh. The
 * description alone decides between purchase and payment.
 */
#include "finance/fiados/windows/uFiados.h"

#include "finance/windows/controlesFinanceiro.h"
#include "finance/lancamentos/funcaoLancamentosCaixa.h"

#include "core/access/funcaoPermissoes.h"
#include "finance/ganchosFinanceiro.h"
#include "core/mensagens.h"
#include "core/mensagensTitulo.h"
#include "core/records/funcaoExcluirLinha.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/base/posicoes/configINIJanelas.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/base/campos/delegadoCoresLinha.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"
#include "finance/fiados/funcaoFiados.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/lancamentos/funcaoLancamentosPesquisa.h"
#include "finance/fiados/windows/comumConta.h"
#include "finance/caixas/windows/uCaixasEscolha.h"
#include "finance/lancamentos/windows/uLancamentosFormulario.h"
#include "finance/documentos/windows/uRecibo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Typed whole and read by validarFiado, which names a text that is no amount.
CampoNumero* caixaNumero(CampoNumero* e, const char* nome, const QString& rotulo)
{
    // Hands back the pointer it was given, so a box can be created, named and stored in one
    // expression. The name is read as Latin-1.
    e->setObjectName(QString::fromLatin1(nome));
    e->definirRotulo(rotulo);
    return e;
}
}

TformFiados::TformFiados(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formFiados"), pai)
{
    setWindowTitle(QStringLiteral(".:: Controle de Fiados - Contas à Receber ::."));
    auto* cliente = montarCliente();
    montarGrade();
    auto* totais = montarTotais();
    montarPainelLancamento();
    auto* botoes = montarBotoes();

    auto* l = new QVBoxLayout(this);
    l->addWidget(cliente);
    l->addWidget(grade, 1);
    l->addLayout(totais);
    l->addWidget(painel);
    l->addLayout(botoes);
    resize(900, 600);

    ligarTeclas();
    // Has to come last: novo() uses the panel, its boxes and the buttons, which exist only after
    // the montar methods above have run.
    novo();
}

QGroupBox* TformFiados::montarCliente()
{
    edNome = new QLineEdit(this);
    edNome->setObjectName(QStringLiteral("edNome"));
    edNome->setReadOnly(true);
    aoDuploClique(edNome, [this] { trocarPessoa(); return true; });
    auto* btnFiltrar = botaoJanela(this, "btnFiltrar", QStringLiteral("Trocar [F9]"));
    auto* button1 = botaoJanela(this, "Button1", QStringLiteral("Imprimir"));
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { trocarPessoa(); });
    connect(button1, &QPushButton::clicked, this, [this] { imprimirComTotais(); });
    formFiadoscheckCredito = new QCheckBox(QStringLiteral("Mostrar Créditos (Pagamentos)"), this);
    formFiadoscheckCredito->setObjectName(QStringLiteral("formFiadoscheckCredito"));
    formFiadoscheckQuitados = new QCheckBox(QStringLiteral("Mostrar Contas Quitadas"), this);
    formFiadoscheckQuitados->setObjectName(QStringLiteral("formFiadoscheckQuitados"));
    // clicked comes from the user and not from setChecked, so setting a box from code starts no
    // query. The choice is stored first, then the list is read again with both filters.
    for (QCheckBox* c : {formFiadoscheckCredito, formFiadoscheckQuitados})
        connect(c, &QCheckBox::clicked, this, [this, c] {
            salvarCheckBox(c);
            btnCarregarLancamentos();
        });
    auto* cliente = new QGroupBox(QStringLiteral("Cliente"), this);
    auto* lc = new QHBoxLayout(cliente);
    lc->addWidget(edNome, 1);
    lc->addWidget(btnFiltrar);
    lc->addWidget(button1);
    lc->addWidget(formFiadoscheckCredito);
    lc->addWidget(formFiadoscheckQuitados);
    return cliente;
}

void TformFiados::montarGrade()
{
    grade = new TGradeConsulta(QStringLiteral("gridFiados"), this);
    // Maps the operation number, as text, to the label shown in the first column. The model keeps
    // the number, which corDaLinha reads back with toInt.
    QHash<QString, QString> nomes;
    for (int op : {kOperacaoPagar, kOperacaoDebito, kOperacaoCredito, kOperacaoReceber, kOperacaoFechamento})
        nomes.insert(QString::number(op), rotuloOperacaoLista(op));
    const Qt::Alignment centro = Qt::AlignCenter;
    grade->definirColunas({{"operacao", QStringLiteral("Operação"), 110, FormatoCampo::Padrao, Qt::AlignLeft | Qt::AlignVCenter, nomes},
                           {"descricao", QStringLiteral("Descriçao"), 280, FormatoCampo::Texto},
                           {"valor", QStringLiteral("Valor Total"), 100, FormatoCampo::Moeda, centro},
                           {"valorquitado", QStringLiteral("Valor Quitado"), 100, FormatoCampo::Moeda, centro},
                           {"vencimento", QStringLiteral("Vencimento"), 100, FormatoCampo::Padrao, centro},
                           {"emissao", QStringLiteral("Emissão"), 140}});
    // The delegate asks corDaLinha for the colour by row number, so the colour follows the row's
    // current values and nothing has to be stored per row.
    grade->setItemDelegate(new DelegadoCoresLinha(grade, [this](int l) { return corDaLinha(l); }));
    grade->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu can live on the stack because exec blocks until it closes. A scroll area reports
    // this position in viewport coordinates, hence the mapping through viewport() and not through
    // the grid itself.
    connect(grade, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        QMenu m(this);
        m.addAction(QStringLiteral("Excluir Lançamento..."), this, [this] { excluir(); });
        m.exec(grade->viewport()->mapToGlobal(p));
    });
    // The clicked index is dropped: editar() works on the grid's current row, the same as the
    // button and F3.
    connect(grade, &QAbstractItemView::doubleClicked, this, [this] { editar(); });
}

QHBoxLayout* TformFiados::montarTotais()
{
    lbdebito = controleNomeado<QLabel>(this, "lbdebito");
    lbtotalcredito = controleNomeado<QLabel>(this, "lbtotalcredito");
    lbsaldodevedor = controleNomeado<QLabel>(this, "lbsaldodevedor");
    QHBoxLayout* totais = linhaRotulada(this, {{QStringLiteral("Total Débitos:"), lbdebito},
                                               {QStringLiteral("Total Créditos:"), lbtotalcredito},
                                               {QStringLiteral("Saldo Devedor:"), lbsaldodevedor}});
    totais->addStretch(1);
    return totais;
}

void TformFiados::montarPainelLancamento()
{
    painel = new QGroupBox(this);
    painel->setObjectName(QStringLiteral("painelLancamento"));
    edDescricao = new QComboBox(painel);
    edDescricao->setObjectName(QStringLiteral("edDescricao"));
    edDescricao->setEditable(true);
    edDescricao->addItem(QString::fromLatin1(kDescricaoPagamentoFiado));
    // Adding the first item to an empty combo box selects it, which would open the panel as a
    // payment. The text is cleared here, before the signals are connected, because
    // habilitarPagamento needs boxes that are created further down.
    edDescricao->setCurrentText(QString());
    edDescricao->lineEdit()->setPlaceholderText(QStringLiteral("Digite ou Selecione..."));
    // textEdited reports typing only, so the setText below does not call this handler again.
    // Typing "pão" becomes "PÃO"; text already in capitals is left alone, which also keeps the
    // cursor where it is.
    connect(edDescricao->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) edDescricao->lineEdit()->setText(t.toUpper());
        habilitarPagamento();
    });
    // Covers what textEdited does not report: an item picked from the list and a text set by code,
    // as in fecharPainel and the double click on the credit.
    connect(edDescricao, &QComboBox::currentTextChanged, this, [this] { habilitarPagamento(); });
    edQtd = caixaNumero(new CampoQuantidade(painel), "edQtd", QStringLiteral("Quantidade"));
    edValorUnitario = caixaNumero(new CampoMoeda(painel), "edValorUnitario", QStringLiteral("Valor Unitário"));
    edCredito = caixaNumero(new CampoMoeda(painel), "edCredito", QStringLiteral("Crédito"));
    edVrTotal = new QLineEdit(painel);
    edVrTotal->setObjectName(QStringLiteral("edVrTotal"));
    edVrTotal->setReadOnly(true);
    // textChanged also fires for values set by code, so the total is recalculated when
    // habilitarPagamento or fecharPainel fills these boxes. Both therefore write edVrTotal after
    // them.
    for (QLineEdit* e : {edQtd, edValorUnitario})
        connect(e, &QLineEdit::textChanged, this, [this] { atualizarTotalDigitado(); });
    // Enter saves from the price and the credit, before the standard Enter moves on.
    for (QWidget* e : std::initializer_list<QWidget*>{edValorUnitario, edCredito})
        aoEnter(e, [this](Qt::KeyboardModifiers) {
            btnSalvarClick();
            return true;
        });
    auto* lbCredito = new QLabel(QStringLiteral("Crédito / Pagamento"), painel);
    lbCredito->setObjectName(QStringLiteral("lbCredito"));
    // A double click on the credit or its caption turns the panel into a payment.
    for (QWidget* w : std::initializer_list<QWidget*>{edCredito, lbCredito})
        aoDuploClique(w, [this] {
            // Changing the text already switches the mode through currentTextChanged, but no
            // signal comes when the text was "PAGAMENTO" before; the direct call covers that case.
            // The credit must be enabled before setFocus, since a disabled box takes no focus.
            edDescricao->setCurrentText(QString::fromLatin1(kDescricaoPagamentoFiado));
            habilitarPagamento();
            edCredito->setFocus();
            return true;
        });
    auto* fp = new QFormLayout(painel);
    fp->addRow(QStringLiteral("Nome do Produto / Digite \"PAGAMENTO\" para Quitar "), edDescricao);
    QHBoxLayout* linhaValores = linhaRotulada(painel, {{QStringLiteral("Qtd."), edQtd},
                                                       {QStringLiteral("Valor Unitário"), edValorUnitario},
                                                       {QStringLiteral("Valor Total"), edVrTotal}});
    linhaValores->addWidget(lbCredito);
    linhaValores->addWidget(edCredito);
    fp->addRow(linhaValores);
}

QHBoxLayout* TformFiados::montarBotoes()
{
    bntCadastrar = botaoJanela(this, "bntCadastrar", QStringLiteral("Novo [F2]"));
    btnSalvar = botaoJanela(this, "btnSalvar", QStringLiteral("Salvar [F5]"));
    btnCancelar = botaoJanela(this, "btnCancelar", QStringLiteral("Cancelar [ESC]"));
    btnEditar = botaoJanela(this, "btnEditar", QStringLiteral("Editar [F3]"));
    auto* btnImprimir = botaoJanela(this, "btnImprimir", QStringLiteral("Imprimir"));
    auto* btnImpressao = botaoJanela(this, "btnImpressao", QStringLiteral("Impressão"));
    // setMenu does not take ownership, so the button is made the menu's parent and deletes it.
    auto* menuImpressao = new QMenu(btnImpressao);
    menuImpressao->addAction(QStringLiteral("Imprimir Recibo..."), this, [this] { imprimirRecibo(); });
    menuImpressao->addAction(QStringLiteral("Imprimir Cupom do Dia..."), this, [this] { imprimirLista(); });
    menuImpressao->addAction(QStringLiteral("Imprimir Cupom de Todos..."), this, [this] { imprimirLista(); });
    btnImpressao->setMenu(menuImpressao);
    connect(bntCadastrar, &QPushButton::clicked, this, [this] { novo(); });
    connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { cancelar(); });
    connect(btnEditar, &QPushButton::clicked, this, [this] { editar(); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { imprimirLista(); });
    auto* label4 = new QLabel(QStringLiteral("<a href=\"#\">Consultar Itens Vendidos</a>"), this);
    label4->setObjectName(QStringLiteral("Label4"));
    // The trade window is reached through a hook that may be unset; the link is shown only when
    // there is something to call.
    label4->setVisible(ganchosFinanceiro().abrirContaPessoa.definido());
    connect(label4, &QLabel::linkActivated, this, [this] {
        ganchosFinanceiro().abrirContaPessoa(this, pessoaid);
        // The window behind the hook may have changed this person's entries, so the list and
        // totals are read again when the call returns.
        btnCarregarLancamentos();
    });
    // The user's name is read once, while the window is built; a later change of session does not
    // reach this label.
    auto* lbFuncionario = new QLabel(QStringLiteral("Funcionário: ") + lerSessao(&TSessaoGlobal::usuarioNome), this);
    lbFuncionario->setObjectName(QStringLiteral("lbFuncionario"));
    auto* botoes = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{bntCadastrar, btnSalvar, btnCancelar, btnEditar, btnImprimir,
                                                       btnImpressao, label4})
        botoes->addWidget(w);
    botoes->addStretch(1);
    botoes->addWidget(lbFuncionario);
    return botoes;
}

// Save and change of person have two keys each. The save keys stay connected while the panel is
// closed, and btnSalvarClick itself ignores them then.
void TformFiados::ligarTeclas()
{
    atalho(Qt::Key_F2, [this] { novo(); });
    atalho(Qt::Key_F3, [this] { editar(); });
    atalho(Qt::Key_F4, [this] { btnSalvarClick(); });
    atalho(Qt::Key_F5, [this] { btnSalvarClick(); });
    atalho(Qt::Key_F8, [this] { trocarPessoa(); });
    atalho(Qt::Key_F9, [this] { trocarPessoa(); });
    // Escape works in two steps: with an entry open it cancels that entry, and fecharPainel hides
    // the button tested here, so the next Escape closes the window.
    atalho(Qt::Key_Escape, [this] {
        if (btnCancelar->isVisible()) cancelar();
        else reject();
    });
}

// Returns false as soon as a condition fails: no permission, no person, or no cash register. The
// permission comes first, so nothing about a customer is asked or read without it. A pessoaid set
// by the caller before showing the window skips the picker.
bool TformFiados::aoPrimeiraExibicao()
{
    if (!verificarPermissao(QString::fromUtf8(kPermissaoModuloFiados), true)) return false;
    if (pessoaid.isEmpty()) pessoaid = escolherPessoaConta(this);
    if (pessoaid.isEmpty()) return false;
    edNome->setText(obterNomeID(QStringLiteral("pessoas"), QStringLiteral("nome"), pessoaid, {}));
    // Both filters are restored before the first load because btnCarregarLancamentos builds its
    // query from them.
    carregarCheckBox(formFiadoscheckCredito, false);
    carregarCheckBox(formFiadoscheckQuitados, true);
    btnCarregarLancamentos();
    grade->carregarLayout();
    if (lerSessao(&TSessaoGlobal::caixaId).isEmpty()) {
        escolherCaixaTrabalho(this);
    }
    // The session is read again instead of using the picker's result, so what counts is that a
    // register is now set for the session. Cancelling leaves it empty and the window is refused,
    // although the list is already loaded.
    if (lerSessao(&TSessaoGlobal::caixaId).isEmpty()) {
        mensagens().avisar(QStringLiteral("Para registrar lançamentos é necessário escolher 1 caixa"));
        return false;
    }
    edDescricao->setFocus();
    return true;
}

// Reads the list again after each change of entry, filter or person. The current key is passed
// along so the grid can return to the same row. On failure the error is shown and the method still
// goes on to update the edit button and the totals.
void TformFiados::btnCarregarLancamentos()
{
    QString erro;
    if (!grade->recarregar(consultaFiados(pessoaid, formFiadoscheckCredito->isChecked(),
                                          formFiadoscheckQuitados->isChecked()),
                           grade->chaveAtual(), &erro))
        mensagens().erro(QStringLiteral("Erro ao carregar lançamentos: ") + erro);
    btnEditar->setEnabled(grade->temLinhas());
    // The totals come from their own query by person, which knows nothing of the two check boxes.
    // Hiding settled entries therefore shortens the list and leaves the totals as they are.
    btnCalcularTotais();
}

void TformFiados::btnCalcularTotais()
{
    const TotaisFiados t = totaisFiadosPessoa(pessoaid);
    totaldebito = t.debito;
    totalcredito = t.pago;
    lbdebito->setText(floatParaMoeda(totaldebito));
    lbtotalcredito->setText(floatParaMoeda(totalcredito));
    // What the customer owes, as every other "Saldo Devedor" shows it (the payment question and
    // "Contas a Receber por Cliente"): a debt is positive, a credit left over negative.
    lbsaldodevedor->setText(floatParaMoeda(arredondarDinheiro(totaldebito - totalcredito)));
}

// The one place that turns the description into the panel's mode. A payment enables the credit and
// disables quantity, price and total; a purchase does the reverse. It runs on each change of the
// description and may be repeated freely, but each run puts the quantity back to 1, so a quantity
// has to be typed after the description.
void TformFiados::habilitarPagamento()
{
    const bool pagamento = modoPagamentoFiado(edDescricao->currentText());
    edCredito->setEnabled(pagamento);
    edQtd->setText(QStringLiteral("1"));
    if (pagamento) {
        edValorUnitario->setText(QStringLiteral("0"));
        // Written after quantity and price, whose textChanged would otherwise replace it with the
        // calculated total.
        edVrTotal->setText(QStringLiteral("0"));
    }
    for (QLineEdit* e : {edQtd, edValorUnitario, edVrTotal}) e->setEnabled(!pagamento);
}

void TformFiados::atualizarTotalDigitado()
{
    // A box still empty is an entry in progress, not a mistake: quantity 2 with no price yet shows
    // zero instead of "Error".
    if (edQtd->text().isEmpty() || edValorUnitario->text().isEmpty()) {
        edVrTotal->setText(floatParaMoeda(0));
        return;
    }
    const std::optional<double> t = totalFiado(edQtd->text(), edValorUnitario->text());
    // totalFiado gives no value for texts it cannot use. This is display only; the save validates
    // the typed texts again and does not read edVrTotal.
    edVrTotal->setText(t ? floatParaMoeda(*t) : QStringLiteral("Error"));
}

void TformFiados::btnSalvarClick()
{
    // The visible button doubles as the sign that an entry is open, so F4 and F5 do nothing after
    // fecharPainel.
    if (!btnSalvar->isVisible()) return;
    // The four texts are copied once, and validation, the choice of mode and the booking use this
    // copy, so they cannot disagree about what was typed.
    const EntradaFiado e{edDescricao->currentText(), edQtd->text(), edValorUnitario->text(), edCredito->text()};
    // A failure carries the message and the box at fault. The focus goes to that box and the typed
    // texts stay for correction.
    if (const FalhaFiado f = validarFiado(e)) {
        mensagens().avisar(f.mensagem);
        switch (f.campo) {
        case CampoFiado::Descricao: edDescricao->setFocus(); break;
        case CampoFiado::Quantidade: edQtd->setFocus(); break;
        case CampoFiado::ValorUnitario: edValorUnitario->setFocus(); break;
        case CampoFiado::Credito: edCredito->setFocus(); break;
        case CampoFiado::Nenhum: break;
        }
        return;
    }
    QString erro;
    if (modoPagamentoFiado(e.descricao)) {
        // validarFiado has already accepted the text; the 0 is just the fallback for a text that
        // gives no amount.
        const double credito = arredondarDinheiro(moedaDigitada(e.credito).value_or(0));
        // With debits of 80.00 and payments of 30.00 the balance is 50.00: a credit of 60.00
        // raises the question, one of 50.00 does not. dinheiroIgual keeps a rounding difference
        // from counting as an excess. An answer other than "Sim" goes on and books the full
        // credit.
        const double saldo = arredondarDinheiro(totaldebito - totalcredito);
        // "Sim" corrects the amount: Enter on the question books nothing.
        if (credito > saldo && !dinheiroIgual(credito, saldo) &&
            confirmarComTituloSimPadrao(textoPagamentoSuperior(saldo, credito),
                                        QStringLiteral("AVISO: Pagamento Superior ao Saldo Devedor?"))) {
            edCredito->setFocus();
            return;
        }
        if (!quitarFiadosPessoa(pessoaid, 2, {}, credito, {}, &erro)) {
            // A failed booking leaves the panel open with the typed amount, so the user can try
            // again.
            mensagens().erro(erro);
            return;
        }
    } else if (gravarCompraFiado(pessoaid, e, &erro).isEmpty()) {
        // gravarCompraFiado signals failure with an empty result and puts the reason in erro. The
        // panel stays open here too.
        mensagens().erro(erro);
        return;
    }
    btnCarregarLancamentos();
    fecharPainel();
}

// Ends the entry after a save or a cancel. Hiding the save and cancel buttons also changes
// behaviour, since btnSalvarClick and Escape test their visibility.
void TformFiados::fecharPainel()
{
    painel->setEnabled(false);
    btnSalvar->hide();
    btnCancelar->hide();
    bntCadastrar->show();
    // Cleared before the amounts: the change of text runs habilitarPagamento, which sets the
    // quantity to 1, and the loop below then brings it to 0. In the other order the 1 would
    // remain.
    edDescricao->setCurrentText(QString());
    for (QLineEdit* c : {edQtd, edValorUnitario, edVrTotal, edCredito}) c->setText(QStringLiteral("0"));
    bntCadastrar->setFocus();
    btnCalcularTotais();
}

// Opens the panel for a new purchase, with an empty description and the quantity at 1.
void TformFiados::novo()
{
    painel->setEnabled(true);
    btnSalvar->show();
    btnCancelar->show();
    bntCadastrar->hide();
    edDescricao->setCurrentText(QString());
    // Called directly because clearing a description that is already empty sends no signal, as on
    // the first opening, and the mode would stay unset.
    habilitarPagamento();
    edDescricao->setFocus();
}

void TformFiados::cancelar()
{
    fecharPainel();
    btnCarregarLancamentos();
}

void TformFiados::editar()
{
    // A true result is taken as a sign that the entry may have changed, and the list and totals
    // are read again.
    if (abrirLancamentoDaGrade(this, grade)) btnCarregarLancamentos();
}

// The pick is stored straight into pessoaid, so cancelling empties it and closes the window,
// unlike trocarPessoaConta, which keeps the current person. Text in an open panel is untouched,
// and a later save books it to the new person.
void TformFiados::trocarPessoa()
{
    pessoaid = escolherPessoaConta(this);
    if (pessoaid.isEmpty()) {
        reject();
        return;
    }
    edNome->setText(obterNomeID(QStringLiteral("pessoas"), QStringLiteral("nome"), pessoaid, {}));
    btnCarregarLancamentos();
}

void TformFiados::imprimirRecibo()
{
    TformRecibo r(this);
    // With an empty list the receipt opens without an entry set. The id must be assigned before
    // exec, which blocks until the receipt closes.
    if (grade->temLinhas()) r.lancamentoid = grade->chaveAtual();
    r.exec();
}

void TformFiados::excluir()
{
    // The context menu also opens on an empty list, where there is no current key to delete.
    if (!grade->temLinhas()) return;
    if (excluirLinha(opcoesExcluirLancamento(grade->chaveAtual())))
        btnCarregarLancamentos();
}

// Hands the grid itself to the printout, not a new query, and puts the person's name in the title.
void TformFiados::imprimirLista()
{
    imprimirGrade(this,
                  lerSessao(&TSessaoGlobal::empresaNome).toUpper() + QStringLiteral(" - Relatório de Lançamentos: ") +
                      edNome->text(),
                  grade);
}

void TformFiados::imprimirComTotais()
{
    // The amounts are taken from the labels, so paper and screen agree. They cover the whole
    // account even when the filters hide rows from the printed list. The footer is HTML, and the
    // label texts go into it as they are.
    const QString rodape = QStringLiteral("<p align=\"right\" style=\"font-family: Arial; font-size: 13px\">Total Débitos: ") +
                           lbdebito->text() + QStringLiteral(" | Total Créditos: ") + lbtotalcredito->text() +
                           QStringLiteral(" | Saldo Devedor: ") + lbsaldodevedor->text() + QStringLiteral("</p>");
    imprimirGrade(this, lerSessao(&TSessaoGlobal::empresaNome).toUpper() + QStringLiteral(" - Relatório de Lançamentos"),
                  grade, {}, rodape);
}

// Reads the values by field name from the model, so operacao, valor, valorquitado and vencimento
// must stay in the result of consultaFiados. Today's date is passed in to be set against the due
// date.
QString TformFiados::corDaLinha(int linha) const
{
    const ModeloConsulta* m = grade->modelo();
    return corLinhaLancamento(m->valor(linha, "operacao").toInt(), m->valor(linha, "valor").toDouble(),
                              m->valor(linha, "valorquitado").toDouble(), m->valor(linha, "vencimento").toDate(),
                              QDate::currentDate());
}
