/*
 * Runs a quick counter sale from the choice of products to the printed coupon. The category grid
 * filters the product grid; products and barcodes both enter the cart through adicionarPreco. A
 * change to the cart is followed by recarregarPedido, which redraws the order and recalculates the
 * total. comercioid, abertura, pessoaid and total describe the sale under construction until
 * confirmarVenda writes it in one call and reiniciarVenda starts the next. The cash register comes
 * from the session and is required both on opening and on confirming.
 */
#include "sales/balcao/windows/uComerciosRapido.h"

#include "core/access/funcaoPermissoes.h"
#include "core/mensagens.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/campos/camposValor.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/windows/base/posicoes/configINIJanelas.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "finance/caixas/funcaoCaixas.h"
#include "finance/caixas/windows/uCaixasEscolha.h"
#include "registers/imoveis/windows/uImoveisPesquisa.h"
#include "registers/pessoas/windows/uPessoasPesquisa.h"
#include "sales/documento/entrada/funcaoBalancaEtiqueta.h"
#include "sales/documento/funcaoComercioStatus.h"
#include "sales/documento/pagamento/funcaoComercioPagamentos.h"
#include "sales/balcao/windows/uComercioRapidoQtd.h"
#include "sales/impressao/windows/uComerciosCupom.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Display text only: the sale takes its customer from pessoaid, which is empty while this text
// stands for no choice.
const QString kNaoInformado = QStringLiteral("* NÃO INFORMADO *");

QString titulo(const QString& caixaNome)
{
    return QStringLiteral(".:: Tela de Venda Rápida por Categoria - Caixa Selecionado: ") + caixaNome +
           QStringLiteral(" ::.");
}
}

// The montar methods create the widgets that the ligar methods connect, so they have to run first.
TformComerciosRapido::TformComerciosRapido(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formComerciosRapido"), pai)
{
    setWindowTitle(titulo(QString()));
    auto* raiz = new QHBoxLayout(this);

    montarCategoriasEProdutos(raiz);
    montarPedido(raiz);
    ligarMenuDoPedido();
    ligarGradesETroco();
    ligarTeclas();

    // An exception while loading the label rules is swallowed so that the sale screen still opens;
    // products can be sold without a scale label.
    try {
        balancaEtiquetaCarregar();
    } catch (...) {
    }
}

void TformComerciosRapido::montarCategoriasEProdutos(QHBoxLayout* raiz)
{
    auto* esquerda = new QVBoxLayout;
    gridCategorias = new TGradeConsulta(QStringLiteral("gridCategorias"), this);
    gridCategorias->definirColunas({{"nome", QStringLiteral("Categoria"), 200}});
    esquerda->addWidget(gridCategorias, 1);
    gridProdutos = new TGradeConsulta(QStringLiteral("gridProdutos"), this);
    gridProdutos->definirColunas({{"nome", QStringLiteral("Nome"), 220},
                                  {"preconome", QStringLiteral("Preço"), 120},
                                  {"venda", QStringLiteral("Valor"), 90, FormatoCampo::Moeda}});
    esquerda->addWidget(gridProdutos, 2);
    raiz->addLayout(esquerda, 1);
}

void TformComerciosRapido::montarPedido(QHBoxLayout* raiz)
{
    auto* direita = new QVBoxLayout;
    auto* barras = new QHBoxLayout;
    barras->addWidget(new QLabel(QStringLiteral("Código de Barras:   [ F7 FOCO ]"), this));
    edBarras = new QLineEdit(this);
    edBarras->setObjectName(QStringLiteral("edBarras"));
    barras->addWidget(edBarras, 1);
    direita->addLayout(barras);

    gridPedido = new QTableWidget(0, 6, this);
    gridPedido->setObjectName(QStringLiteral("gridPedido"));
    gridPedido->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Descrição"), QStringLiteral("Qtd"),
                                           QStringLiteral("Vr. Unit."), QStringLiteral("Vr. Total"),
                                           QStringLiteral("Produção")});
    // Cells are not edited in place. Quantities change through the cart, which then redraws the
    // table.
    gridPedido->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridPedido->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridPedido->setSelectionMode(QAbstractItemView::SingleSelection);
    gridPedido->horizontalHeader()->setStretchLastSection(true);
    // The user can reorder the rows, so a row number does not identify a cart line; the line id
    // stored in the cells does.
    gridPedido->setSortingEnabled(true);
    direita->addWidget(gridPedido, 1);

    direita->addLayout(montarPagamento());

    // An option of the sale, kept as it is ticked; the received amount is asked for unless it is
    // taken whole.
    const auto opcao = [this, direita](const char* nome, const QString& legenda) {
        QCheckBox* c = caixaSelecao(this, QString::fromLatin1(nome), legenda);
        direita->addWidget(c);
        // The handler reads checkAutoReceberValorTotal, which is not yet assigned when the first
        // option is connected. This works because toggled cannot fire before all three boxes
        // exist; do not tick a box inside this helper.
        connect(c, &QCheckBox::toggled, this, [this, c] {
            salvarCheckBox(c);
            const bool automatico = checkAutoReceberValorTotal->isChecked();
            lbValorRecebido->setVisible(!automatico);
            edValorRecebido->setVisible(!automatico);
        });
        return c;
    };
    checkEditarQuantidade =
        opcao("formComerciosRapidocheckEditarQuantidade", QStringLiteral("Editar Quantidade / Usar Balança"));
    checkAutoReceberValorTotal =
        opcao("checkAutoReceberValorTotal", QStringLiteral("Receber Valor Total Automaticamente"));
    checkImprimirCupom = opcao("checkImprimirCupom", QStringLiteral("Imprimir Cupom ao Confirmar Venda"));
    lbMensagem = new QLabel(this);
    lbMensagem->setObjectName(QStringLiteral("lbMensagem"));
    direita->addWidget(lbMensagem);
    auto* botoes = new QHBoxLayout;
    btnConfirmar = botaoJanela(this, QStringLiteral("btnConfirmar"), QStringLiteral("Confirmar Venda (F5)"),
                               [this] { confirmarVenda(); });
    auto* btnMenu = botaoJanela(this, QString(), QStringLiteral("Opções"));
    auto* menu = new QMenu(btnMenu);
    menu->addAction(QStringLiteral("Reiniciar Venda..."), this, &TformComerciosRapido::reiniciarVenda);
    menu->addAction(QStringLiteral("Trocar Caixa..."), this, &TformComerciosRapido::trocarCaixa);
    menu->addAction(QStringLiteral("Trocar Imóvel..."), this, &TformComerciosRapido::trocarImovel);
    btnMenu->setMenu(menu);
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnMenu);
    direita->addLayout(botoes);
    raiz->addLayout(direita, 1);
}

void TformComerciosRapido::ligarMenuDoPedido()
{
    auto* menuLinha = new QMenu(gridPedido);
    menuLinha->addAction(QStringLiteral("Editar Quantidade..."), this, &TformComerciosRapido::editarQuantidade);
    menuLinha->addAction(QStringLiteral("Excluir Item..."), this, &TformComerciosRapido::excluirItem);
    menuLinha->addAction(QStringLiteral("Confirmar Venda..."), this, &TformComerciosRapido::confirmarVenda);
    gridPedido->setContextMenuPolicy(Qt::CustomContextMenu);
    // The point arrives in viewport coordinates, so it is mapped through the viewport; mapping
    // through the table itself would shift the menu by the size of the headers.
    connect(gridPedido, &QWidget::customContextMenuRequested, this,
            [this, menuLinha](const QPoint& p) { menuLinha->popup(gridPedido->viewport()->mapToGlobal(p)); });
    // The cell position is not needed, because the first press of the double click has already
    // made that row current, and the removal works on the current row.
    connect(gridPedido, &QTableWidget::cellDoubleClicked, this, [this](int, int) { removerUmaUnidade(); });
}

void TformComerciosRapido::ligarGradesETroco()
{
    connect(gridCategorias, &QTableView::clicked, this, [this] { recarregarProdutos(); });
    connect(gridProdutos, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        // adicionarProduto takes the current row's key, so the row that was double-clicked is made
        // current first.
        if (i.isValid()) gridProdutos->definirLinhaAtual(i.row());
        adicionarProduto();
    });
    connect(edTroco, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Clearing the field leaves the old change on the label, so code that clears the field
        // also clears the label.
        if (t.isEmpty()) return;
        const std::optional<double> notas = edTroco->valorInformado();
        // Notes of 50,00 for a total of 32,50 show a change of 17,50; notes of 20,00 show -12,50,
        // the amount still lacking. An unreadable text counts as 0.
        lbTrocoValor->setText(QStringLiteral("Troco: ") + moedaParaExibir(notas.value_or(0) - total));
        // The received amount is set to the sale's total, not to the notes. confirmarVenda looks
        // at the notes again and takes them when they exceed the total.
        edValorRecebido->setText(textoValorDigitado(total));
    });
    m_timerMensagem = new QTimer(this);
    // Each successful sale restarts this single shot, so its message stays for a full ten seconds
    // unless adding another item clears it first.
    m_timerMensagem->setSingleShot(true);
    m_timerMensagem->setInterval(10000);
    connect(m_timerMensagem, &QTimer::timeout, lbMensagem, &QLabel::clear);
}

void TformComerciosRapido::ligarTeclas()
{
    // Enter acts in the barcode, the products, the change and the payment method instead of moving on.
    aoEnter(edBarras, [this](Qt::KeyboardModifiers) {
        edBarrasEnter();
        return true;
    });
    aoEnter(gridProdutos, [this](Qt::KeyboardModifiers) {
        adicionarProduto();
        return true;
    });
    aoEnter(edTroco, [this](Qt::KeyboardModifiers) {
        confirmarVenda();
        return true;
    });
    // Enter leads to the next field that still needs input: the cash notes, else the received
    // amount if it is shown. When neither applies, nothing is left to fill in and the sale is
    // confirmed.
    aoEnter(cbFormaPagamento, [this](Qt::KeyboardModifiers) {
        // Runs before the focus is moved, because it shows or hides edTroco according to the
        // chosen method.
        formaPagamentoSaida();
        if (cbFormaPagamento->currentText().trimmed() == QLatin1String(kFormaDinheiro)) edTroco->setFocus();
        else if (edValorRecebido->isVisible()) edValorRecebido->setFocus();
        else confirmarVenda();
        return true;
    });
    // Covers leaving the field by Tab or mouse, where the Enter handler does not run.
    aoSair(cbFormaPagamento, [this] { formaPagamentoSaida(); });
    aoDuploClique(edPessoa, [this] { escolherPessoa(); return true; });
    // Backspace takes one unit off the cart's line: no kit action covers a key other than Enter.
    gridPedido->installEventFilter(this);

    atalho(Qt::Key_Escape, [this] { reject(); });
    // Moving the row from code does not emit clicked, so the products have to be reloaded here
    // explicitly. The same goes for F2.
    atalho(Qt::Key_F1, [this] {
        gridCategorias->moverLinha(-1);
        recarregarProdutos();
    });
    atalho(Qt::Key_F2, [this] {
        gridCategorias->moverLinha(1);
        recarregarProdutos();
    });
    atalho(Qt::Key_F3, [this] { adicionarProduto(); });
    atalho(Qt::Key_F4, [this] { confirmarVenda(); });
    atalho(Qt::Key_F5, [this] { confirmarVenda(); });
    atalho(Qt::Key_F7, [this] { edBarras->setFocus(); });
    // edTroco is hidden for methods other than cash, and F8 then goes to the received amount.
    atalho(Qt::Key_F8, [this] { (edTroco->isVisible() ? edTroco : edValorRecebido)->setFocus(); });
    atalho(Qt::Key_F9, [this] { edValorRecebido->setFocus(); });
}

QGridLayout* TformComerciosRapido::montarPagamento()
{
    auto* g = new QGridLayout;
    // n is the current grid row: a label is placed at n and its field at n++, so both share a row
    // and the next pair starts below.
    int n = 0;
    g->addWidget(new QLabel(QStringLiteral("Forma de Pagamento"), this), n, 0);
    cbFormaPagamento = new QComboBox(this);
    cbFormaPagamento->setObjectName(QStringLiteral("cbFormaPagamento"));
    cbFormaPagamento->setEditable(true);
    // The user may type a method that is not listed. The text is used for the sale but is not
    // added to the list.
    cbFormaPagamento->setInsertPolicy(QComboBox::NoInsert);
    cbFormaPagamento->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    g->addWidget(cbFormaPagamento, n++, 1);
    lbTroco = new QLabel(QStringLiteral("Valor p/ Cacular Troco:   [F8]"), this);
    g->addWidget(lbTroco, n, 0);
    edTroco = new CampoMoeda(this);
    edTroco->setObjectName(QStringLiteral("edTroco"));
    edTroco->setToolTip(QStringLiteral("Notas em DINHEIRO p/ Calcular Troco"));
    g->addWidget(edTroco, n++, 1);
    lbTrocoValor = new QLabel(this);
    lbTrocoValor->setObjectName(QStringLiteral("lbTrocoValor"));
    g->addWidget(lbTrocoValor, n++, 1);
    lbValorRecebido = new QLabel(QStringLiteral("Valor Recebido: [F9]"), this);
    g->addWidget(lbValorRecebido, n, 0);
    edValorRecebido = new CampoMoeda(this);
    edValorRecebido->setObjectName(QStringLiteral("edValorRecebido"));
    g->addWidget(edValorRecebido, n++, 1);
    g->addWidget(new QLabel(QStringLiteral("Cliente:   [F9]"), this), n, 0);
    edPessoa = new QLineEdit(kNaoInformado, this);
    edPessoa->setObjectName(QStringLiteral("edPessoa"));
    edPessoa->setReadOnly(true);
    g->addWidget(edPessoa, n++, 1);
    lbTotal = new QLabel(QStringLiteral("Total"), this);
    g->addWidget(lbTotal, n, 0);
    edTotal = new QLineEdit(QStringLiteral("#"), this);
    edTotal->setObjectName(QStringLiteral("edTotal"));
    edTotal->setReadOnly(true);
    g->addWidget(edTotal, n++, 1);
    return g;
}

bool TformComerciosRapido::exigirCaixa()
{
    // The chooser is passed as a callback, so exigirCaixaDaSessao decides whether it has to be
    // opened.
    return exigirCaixaDaSessao([this] { return escolherCaixaTrabalho(this); });
}

// Prepares the screen in dependent steps: permission, property, categories, the products of the
// current category, a new sale, payment methods, and last the cash register. Without the
// permission the remaining steps are skipped.
void TformComerciosRapido::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    SessaoGlobal.telaVendaAberta = 1;
    if (!exigirPermissao(QStringLiteral("Efetuar Venda Rápida"), true, this)) return;
    if (lerSessao(&TSessaoGlobal::imovelId).isEmpty()) {
        escolherNaPesquisa<TformImoveisPesquisa>(this, [](TformImoveisPesquisa& p) { p.modoTroca = 1; });
    }
    QString erro;
    if (!gridCategorias->recarregar(consultaCategoriasVendaRapida(), QString(), &erro))
        mensagens().erro(QStringLiteral("Erro ao abir tabela de Categorias:\r\r") + erro);
    // Has to follow the loading of the categories, because the product query uses the key of the
    // current category.
    recarregarProdutos();
    novaVenda();
    // showEvent can run more than once, and without clearing, the methods would be listed again
    // each time.
    cbFormaPagamento->clear();
    cbFormaPagamento->addItems(formasPagamentoVendaRapida());
    cbFormaPagamento->setCurrentText(QString::fromLatin1(kFormaDinheiro));

    // A register that is not valid for quick sales is removed from the session, so that
    // exigirCaixa does not find it there and accept it.
    if (!caixaValidoVendaRapida(lerSessao(&TSessaoGlobal::caixaId))) gravarSessao(&TSessaoGlobal::caixaId, QString());
    if (!exigirCaixa()) {
        // The dialog is still being shown at this point, so the closing is queued and runs once
        // control is back in the event loop.
        QTimer::singleShot(0, this, [this] { reject(); });
        return;
    }
    setWindowTitle(titulo(obterNomeID(QStringLiteral("caixas"), QStringLiteral("nome"),
                                      lerSessao(&TSessaoGlobal::caixaId), QString())));
    for (QCheckBox* c : {checkEditarQuantidade, checkAutoReceberValorTotal, checkImprimirCupom}) {
        // Loading the stored state must not fire toggled, which would save the option again. Since
        // the handler does not run, the visibility of the received amount is set by hand below.
        const QSignalBlocker b(c);
        carregarCheckBox(c, false);
    }
    const bool automatico = checkAutoReceberValorTotal->isChecked();
    lbValorRecebido->setVisible(!automatico);
    edValorRecebido->setVisible(!automatico);
    gridCategorias->carregarLayout();
    gridProdutos->carregarLayout();
}

// QDialog sends both accept and reject through here, so the grid layouts are saved on either way
// of closing.
void TformComerciosRapido::done(int resultado)
{
    gridCategorias->salvarLayout();
    gridProdutos->salvarLayout();
    TformDialogoBase::done(resultado);
}

bool TformComerciosRapido::eventFilter(QObject* alvo, QEvent* e)
{
    if (alvo == gridPedido && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Backspace) {
        removerUmaUnidade();
        // Returning true consumes the key, so the table does not handle Backspace as well.
        return true;
    }
    return TformDialogoBase::eventFilter(alvo, e);
}

// The typed method is trimmed and put in upper case before the comparison, so "dinheiro" counts as
// cash. Notes already typed stay in the hidden field, but confirmarVenda ignores them for other
// methods.
void TformComerciosRapido::formaPagamentoSaida()
{
    const bool dinheiro = cbFormaPagamento->currentText().trimmed().toUpper() == QLatin1String(kFormaDinheiro);
    lbTroco->setVisible(dinheiro);
    edTroco->setVisible(dinheiro);
    if (!dinheiro) lbTrocoValor->clear();
}

// The sale gets its id and opening time here, before anything is written. Both stay the same when
// a failed confirmation is tried again.
void TformComerciosRapido::novaVenda()
{
    comercioid = novoId();
    abertura = QDateTime::currentDateTime();
    edValorRecebido->setText(QStringLiteral("0"));
    QString erro;
    if (!m_carrinho.recriar(&erro)) mensagens().erro(erro);
    recarregarPedido();
}

void TformComerciosRapido::reiniciarVenda()
{
    // The total display is reset by hand because calcularTotal returns before touching it when the
    // order is empty; the "#" set here therefore survives the reload in novaVenda.
    total = 0;
    edTotal->setText(QStringLiteral("#"));
    edTroco->clear();
    // Clearing edTroco does not clear this label, since the text handler returns at once on an
    // empty text.
    lbTrocoValor->clear();
    pessoaid.clear();
    edPessoa->setText(kNaoInformado);
    // Starts the new id and an empty cart. The payment method is not reset, so the next sale
    // begins with the one used last.
    novaVenda();
    edBarras->setFocus();
}

void TformComerciosRapido::recarregarProdutos()
{
    QString erro;
    if (!gridProdutos->recarregar(consultaProdutosVendaRapida(gridCategorias->chaveAtual()), QString(), &erro))
        mensagens().erro(QStringLiteral("Erro ao abir tabela de Itens e Preços:\r\r") + erro);
}

// Rebuilds the table from the cart, which is the source of the order; the table only displays it.
// A read error is told, and the table then shows whatever lines were returned.
void TformComerciosRapido::recarregarPedido()
{
    // Read before the rows are rebuilt, because the id comes from the cells that are about to be
    // replaced.
    const QString atual = linhaAtual();
    QString erro;
    bool ok = true;
    const QList<LinhaVendaRapida> linhas = m_carrinho.linhas(&ok, &erro);
    if (!ok) mensagens().erro(QStringLiteral("Erro ao abrir tabela Temporária de Itens:\r\r") + erro);
    // With sorting on, QTableWidget moves a row as soon as its cell in the sort column is set, and
    // the remaining cells of that line would land in another row.
    gridPedido->setSortingEnabled(false);
    gridPedido->setRowCount(linhas.size());
    int manter = -1;
    for (int i = 0; i < linhas.size(); ++i) {
        const LinhaVendaRapida& l = linhas[i];
        const QStringList textos{QStringLiteral("1"), l.descricao,
                                 localeBR().toString(l.quantidade, 'f', 3), moedaParaExibir(l.vendaunitario),
                                 moedaParaExibir(l.vendatotal), l.entrega};
        for (int c = 0; c < textos.size(); ++c) {
            auto* item = new QTableWidgetItem(textos[c]);
            // The line id travels with the cell when the table is sorted; linhaAtual reads it back
            // from the first column.
            item->setData(Qt::UserRole, l.id);
            gridPedido->setItem(i, c, item);
        }
        if (l.id == atual) manter = i;
    }
    gridPedido->setSortingEnabled(true);
    if (!linhas.isEmpty()) gridPedido->selectRow(manter >= 0 ? manter : linhas.size() - 1);
    calcularTotal();
}

// Gives the cart id of the selected row, or an empty text when there is none. Callers take an
// empty id as nothing to do.
QString TformComerciosRapido::linhaAtual() const
{
    const int r = gridPedido->currentRow();
    if (r < 0 || !gridPedido->item(r, 0)) return {};
    return gridPedido->item(r, 0)->data(Qt::UserRole).toString();
}

void TformComerciosRapido::calcularTotal()
{
    // Taken from the cart even when the order is empty, so total is current although the display
    // is left alone.
    total = m_carrinho.total();
    if (gridPedido->rowCount() == 0) return; // an empty order leaves the total shown as it was
    edTotal->setText(moedaParaExibir(total));
    // With automatic receipt the received amount follows every change of the order.
    if (checkAutoReceberValorTotal->isChecked()) edValorRecebido->setText(textoValorDigitado(total));
}

// The common way into the cart for grid products and barcodes. Returns true only when the line was
// added; edBarrasEnter relies on this to decide whether to clear the code.
bool TformComerciosRapido::adicionarPreco(const QString& precoId, double quantidade, std::optional<double> totalEtiqueta)
{
    lbMensagem->clear();
    if (checkEditarQuantidade->isChecked()) {
        TformComercioRapidoQtd dialogo(this);
        dialogo.qtd->setText(QStringLiteral("1"));
        dialogo.exec();
        // The dialog's text counts however it was closed, and an unreadable one becomes 1. The
        // quantity passed in by the caller is dropped.
        quantidade = dialogo.qtd->valorInformado().value_or(1);
        // The label's total belongs to the label's quantity. If 0,500 kg for R$ 10,00 were changed
        // to 1 kg, keeping that total would charge 10,00 for double the weight.
        totalEtiqueta.reset();
    }
    // Tested after rounding, so a tiny positive quantity that rounds to zero does not create a
    // line.
    if (arredondarQuantidade(quantidade) <= 0) return false;
    QString erro;
    if (!m_carrinho.adicionar(precoId, quantidade, &erro, totalEtiqueta)) {
        mensagens().erro(erro);
        return false;
    }
    recarregarPedido();
    return true;
}

void TformComerciosRapido::adicionarProduto()
{
    if (!gridProdutos->temLinhas()) {
        calcularTotal();
        return;
    }
    // Quantity and total come from the same reading and are passed on together, so a label's price
    // is not combined with another quantity.
    const LinhaEtiqueta etiqueta = balancaEtiquetaConsumirOuUma();
    adicionarPreco(gridProdutos->chaveAtual(), etiqueta.quantidade, etiqueta.total);
}

void TformComerciosRapido::edBarrasEnter()
{
    const QString codigo = edBarras->text().trimmed();
    if (codigo.isEmpty()) return;
    double quantidade = 0;
    bool ok = true;
    QString erro;
    std::optional<double> totalEtiqueta;
    const QString preco = precoPorCodigoVendaRapida(codigo, &quantidade, &ok, &erro, &totalEtiqueta);
    if (!ok) {
        mensagens().erro(QStringLiteral("Erro query: ") + erro);
        return;
    }
    // Not found is a normal outcome and is shown in the box itself, selected so that the next scan
    // overwrites it; a failed query was handled above with an error message.
    if (preco.isEmpty()) {
        edBarras->setText(QStringLiteral("Não Localizado"));
        edBarras->selectAll();
        return;
    }
    // A quantity still at 0 means the code carried none: one unit is added and no label total is
    // used. If the item is not added, the code stays in the box for another try.
    if (adicionarPreco(preco, quantidade > 0 ? quantidade : 1, quantidade > 0 ? totalEtiqueta : std::nullopt))
        edBarras->clear();
    edBarras->setFocus();
}

// Shared by removing a unit and deleting a line, which differ only in the cart method passed as a
// member pointer. The table is redrawn after a failure too, so that it shows what the cart really
// holds.
void TformComerciosRapido::alterarLinhaAtual(bool (CarrinhoVendaRapida::*alterar)(const QString&, QString*))
{
    const QString id = linhaAtual();
    if (id.isEmpty()) return;
    QString erro;
    if (!(m_carrinho.*alterar)(id, &erro)) mensagens().erro(erro);
    recarregarPedido();
}

void TformComerciosRapido::removerUmaUnidade() { alterarLinhaAtual(&CarrinhoVendaRapida::removerUma); }

void TformComerciosRapido::editarQuantidade()
{
    const QString id = linhaAtual();
    if (id.isEmpty()) return;
    TformComercioRapidoQtd dialogo(this);
    // Column 2 is the quantity as displayed, with three decimals, so the dialog opens on the
    // present value.
    dialogo.qtd->setText(gridPedido->item(gridPedido->currentRow(), 2)->text());
    dialogo.exec();
    const std::optional<double> q = dialogo.qtd->valorInformado();
    // An unreadable quantity leaves the line as it was.
    if (!q) return;
    QString erro;
    if (!m_carrinho.definirQuantidade(id, *q, &erro)) mensagens().erro(erro);
    recarregarPedido();
}

void TformComerciosRapido::excluirItem() { alterarLinhaAtual(&CarrinhoVendaRapida::excluir); }

void TformComerciosRapido::escolherPessoa()
{
    // The answer is assigned without a test, so an empty one removes a customer chosen earlier and
    // the box goes back to the text for no customer.
    pessoaid = escolherNaPesquisa<TformPessoasPesquisa>(this);
    edPessoa->setText(pessoaid.isEmpty()
                          ? kNaoInformado
                          : obterNomeID(QStringLiteral("pessoas"), QStringLiteral("nome"), pessoaid, kNaoInformado));
}

void TformComerciosRapido::trocarCaixa()
{
    const QString escolhido = escolherCaixaTrabalho(this);
    if (escolhido.isEmpty()) return;
    // The sale in progress goes on: confirmarVenda reads the register from the session, so the new
    // one applies to it as well.
    gravarSessao(&TSessaoGlobal::caixaId, escolhido);
    lbTotal->setText(QStringLiteral("Total   Caixa: ") +
                     obterNomeID(QStringLiteral("caixas"), QStringLiteral("nome"), escolhido, QString()));
}

void TformComerciosRapido::trocarImovel()
{
    escolherNaPesquisa<TformImoveisPesquisa>(this, [](TformImoveisPesquisa& p) { p.modoTroca = 1; });
}

// Checks the right and the register, gathers the sale, asks for a reason to refuse it, and only
// then writes. The early returns keep the cart and the boxes, so the user can correct and confirm
// again.
void TformComerciosRapido::confirmarVenda()
{
    // Selling here is "Efetuar Venda Rápida"; closing the sale is the finishing right.
    if (!verificarPermissao(QStringLiteral("Finalizar Venda"), true)) return;
    if (!exigirCaixa()) return;
    // Set again at the last moment, so the amount stored is the present total whatever the field
    // held before.
    if (checkAutoReceberValorTotal->isChecked()) edValorRecebido->setText(textoValorDigitado(total));
    VendaRapida v;
    v.comercioId = comercioid;
    v.abertura = abertura;
    v.pessoaId = pessoaid;
    v.formaPagamento = cbFormaPagamento->currentText().trimmed();
    v.recebido = edValorRecebido->valorInformado();
    // Cash notes typed for the change are what was handed over.
    if (v.formaPagamento == QLatin1String(kFormaDinheiro) && !edTroco->text().trimmed().isEmpty()) {
        const std::optional<double> notas = edTroco->valorInformado();
        // With a total of 32,50, notes of 50,00 become the received amount; notes of 32,50 or less
        // are ignored and the amount in edValorRecebido stands.
        if (notas && *notas > total) v.recebido = notas;
    }
    v.caixaId = lerSessao(&TSessaoGlobal::caixaId);
    bool ok = true;
    QString erro;
    const QList<LinhaVendaRapida> linhas = m_carrinho.linhas(&ok, &erro);
    // A cart that could not be read is passed as having no lines, so it is judged like an empty
    // sale and not by its last known total.
    const QString recusa = recusaVendaRapida(v, total, ok ? int(linhas.size()) : 0);
    if (!recusa.isEmpty()) {
        mensagens().avisar(recusa);
        return;
    }
    if (!gravarVendaRapida(v, linhas, &erro)) {
        // Nothing was written: the sale under construction stays for another try.
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao salvar Venda:\r\rNada foi gravado."), erro));
        return;
    }
    // Printing comes after the write, so a coupon is offered only for a stored sale, and before
    // reiniciarVenda, which replaces the id and the total used here.
    if (checkImprimirCupom->isChecked()) {
        TformComerciosCupom cupom(this);
        cupom.tipodeimpressao = kImpressaoCupom;
        cupom.comercioid = comercioid;
        cupom.total = arredondarDinheiro(total);
        cupom.totallancado = arredondarDinheiro(total);
        cupom.exec();
    }
    lbMensagem->setText(QStringLiteral("*** Venda #") + codigoPedido(comercioid) +
                        QStringLiteral(" registrada com sucesso ***"));
    m_timerMensagem->start();
    // Must stay last: the coupon and the message above still need the id of the finished sale. The
    // message label is not cleared by the restart.
    reiniciarVenda();
}
