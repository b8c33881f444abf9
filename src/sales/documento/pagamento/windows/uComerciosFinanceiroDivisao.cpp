/*
 * Shows a sale's items beside its payments and lets the cashier mark items, take payments and
 * divide the bill by a number of people. The window keeps no totals of its own: calcularValores
 * makes the sale window reload its entries and then copies its figures. Payments go through pagar,
 * which runs the sale window's own handler, refreshes the figures and only then settles the marked
 * items against the amount received. Item marks and the number of people are stored as soon as
 * they change, so there is nothing to confirm on leaving.
 */
#include "sales/documento/pagamento/windows/uComerciosFinanceiroDivisao.h"
#include "sales/documento/pagamento/windows/uPagamentosVenda.h"

#include "finance/lancamentos/funcaoLancamentosCaixa.h"

#include "core/mensagens.h"
#include "core/records/funcaoExcluirLinha.h"
#include "core/records/modeloConsulta.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/campos/delegadoCoresLinha.h"
#include "core/windows/base/uGradeConsulta.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/lancamentos/windows/uLancamentosFormulario.h"
#include "sales/documento/pagamento/funcaoComercioPagamentos.h"
#include "sales/documento/windows/uComerciosFormulario.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// The lines coloured by their split mark; marked ones struck through.
AparenciaLinha corDivisao(const ModeloConsulta* m, int linha)
{
    const QString marca = m->valor(linha, "divisao").toString().trimmed();
    if (marca == QLatin1String(kDivisaoPago)) return {QColor(176, 176, 176), true};
    if (marca == QLatin1String(kDivisaoPagando)) return {QColor(212, 237, 201), true};
    // An item with no mark, or with a mark other than the two above, gets this pale yellow and is
    // not struck through.
    return {QColor(255, 243, 205)};
}
}

TformComerciosFinanceiroDivisao::TformComerciosFinanceiroDivisao(TformComerciosFormulario* venda)
    : TformDialogoBase(QStringLiteral("formComerciosFinanceiroDivisao"), venda)
    , m_venda(venda)
{
    // Kept in a member because pessoasAlteradas puts its error text in the window title and needs
    // the caption to restore it after the next successful save.
    m_titulo = QStringLiteral(".:: Divisão da Conta ::.");
    setWindowTitle(m_titulo);
    resize(820, 560);
    auto* raiz = new QVBoxLayout(this);
    auto* listas = new QHBoxLayout;
    auto* itens = new QVBoxLayout;
    itens->addWidget(new QLabel(QStringLiteral("Todos os Itens"), this));
    gradeItens = new TGradeConsulta(QStringLiteral("gradeItens"), this);
    gradeItens->definirColunas({{"descricao", QStringLiteral("Item"), 300},
                                {"vendatotal", QStringLiteral("Valor"), 100, FormatoCampo::Moeda}});
    // The colour is looked up by row in the grid's current model, so a changed mark shows once
    // carregarLinhas has read the items again.
    gradeItens->setItemDelegate(
        new DelegadoCoresLinha(gradeItens, [this](int l) { return corDivisao(gradeItens->modelo(), l); }, false));
    gradeItens->setStyleSheet(QStringLiteral("QTableView::item:selected { background: rgb(0, 128, 255); color: black; }"));
    itens->addWidget(gradeItens, 1);
    lbVrItens = new QLabel(this);
    lbVrItens->setObjectName(QStringLiteral("lbVrItens"));
    itens->addWidget(lbVrItens);
    listas->addLayout(itens, 3);
    auto* pagamentos = new QVBoxLayout;
    pagamentos->addWidget(new QLabel(QStringLiteral("Pagamentos"), this));
    gradePagamentos = new TGradeConsulta(QStringLiteral("gradePagamentos"), this);
    gradePagamentos->definirColunas({{"formadepagamento", QStringLiteral("Forma de Pagamento"), 150},
                                     {"valor", QStringLiteral("Valor"), 100, FormatoCampo::Moeda}});
    gradePagamentos->setContextMenuPolicy(Qt::CustomContextMenu);
    pagamentos->addWidget(gradePagamentos, 1);
    listas->addLayout(pagamentos, 2);
    raiz->addLayout(listas, 1);

    auto* valores = new QGridLayout;
    const auto rotulo = [this](const char* nome) {
        auto* l = new QLabel(QStringLiteral("-"), this);
        l->setObjectName(QString::fromLatin1(nome));
        return l;
    };
    lbTotal = rotulo("lbTotal");
    lbRecebido = rotulo("lbRecebido");
    lbRestante = rotulo("lbRestante");
    lbVrPessoa = rotulo("lbVrPessoa");
    lbRestanteDividido = rotulo("lbRestanteDividido");
    edPessoas = new QSpinBox(this);
    edPessoas->setObjectName(QStringLiteral("edPessoas"));
    // 0 is allowed so that a sale with no count stored can be shown as it is; pessoasAlteradas
    // raises it to 1 when the cashier changes the field to 0 or less.
    edPessoas->setRange(0, 9999);
    // Without keyboard tracking, valueChanged waits until the typing is finished. Typing 12 thus
    // saves 12 once, instead of saving 1 and then 12.
    edPessoas->setKeyboardTracking(false);
    valores->addWidget(new QLabel(QStringLiteral("Total"), this), 0, 0);
    valores->addWidget(lbTotal, 0, 1);
    valores->addWidget(new QLabel(QStringLiteral("Valor Recebido"), this), 0, 2);
    valores->addWidget(lbRecebido, 0, 3);
    valores->addWidget(new QLabel(QStringLiteral("Valor Restante"), this), 0, 4);
    valores->addWidget(lbRestante, 0, 5);
    valores->addWidget(new QLabel(QStringLiteral("Qtd. de Pessoas:"), this), 1, 0);
    valores->addWidget(edPessoas, 1, 1);
    valores->addWidget(new QLabel(QStringLiteral("Valor por Pessoa:"), this), 1, 2);
    valores->addWidget(lbVrPessoa, 1, 3);
    valores->addWidget(lbRestanteDividido, 1, 4, 1, 2);
    raiz->addLayout(valores);

    auto* botoes = new QHBoxLayout;
    // Each button carries a pointer to a handler of the sale window's payment panel. The click
    // goes through pagar, as do the function keys below, so both routes refresh the figures and
    // settle the marked items.
    const auto botao = [&](const char* nome, const QString& legenda, void (TPagamentosVenda::*acao)()) {
        auto* b = botaoJanela(this, QString::fromLatin1(nome), legenda);
        connect(b, &QPushButton::clicked, this, [this, acao] { pagar(acao); });
        botoes->addWidget(b);
        return b;
    };
    btnDinheiro = botao("btnDinheiro", QStringLiteral("Dinheiro [F1]"), &TPagamentosVenda::btnDinheiroClick);
    btnPix = botao("btnPix", QStringLiteral("Pix [F2]"), &TPagamentosVenda::btnPixClick);
    btnCartaoCredito = botao("btnCartaoCredito", QStringLiteral("Crédito [F3]"), &TPagamentosVenda::btnCartaoCreditoClick);
    btnCartaoDebito = botao("btnCartaoDebito", QStringLiteral("Débito [F4]"), &TPagamentosVenda::btnCartaoDebitoClick);
    btnPrazo = botao("btnPrazo", QStringLiteral("Prazo [F8]"), &TPagamentosVenda::btnPrazoClick);
    btnPrazo->setToolTip(QStringLiteral("Contas a Prazo, Fiado..."));
    btnOutros = botao("btnOutros", QStringLiteral("Outros"), &TPagamentosVenda::btnOutrosClick);
    botoes->addStretch(1);
    auto* fechar = botaoJanela(this, QString(), QStringLiteral("Fechar Janela [ESC]"), [this] { reject(); });
    botoes->addWidget(fechar);
    raiz->addLayout(botoes);

    auto* pop = new QMenu(gradePagamentos);
    pop->addAction(QStringLiteral("Excluir Lançamento..."), this, &TformComerciosFinanceiroDivisao::excluirLancamento);
    gradePagamentos->oferecerMenuLinha(pop);
    gradeItens->aoDuploCliqueLinha([this] { alternarLinha(); });
    connect(gradePagamentos, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (!i.isValid()) return;
        // The form opened below takes its id from the grid's current key, so the clicked row has
        // to become the current one first.
        gradePagamentos->definirLinhaAtual(i.row());
        {
            // The inner block destroys the form before the figures are read again. The result of
            // exec is not looked at: calcularValores runs however the form was closed.
            TformLancamentosFormulario f(this);
            f.id = gradePagamentos->chaveAtual();
            f.exec();
        }
        calcularValores();
    });
    connect(edPessoas, &QSpinBox::valueChanged, this, &TformComerciosFinanceiroDivisao::pessoasAlteradas);

    atalho(Qt::Key_Escape, [this] { reject(); });
    atalho(Qt::Key_F1, [this] { pagar(&TPagamentosVenda::btnDinheiroClick); });
    atalho(Qt::Key_F2, [this] { pagar(&TPagamentosVenda::btnPixClick); });
    atalho(Qt::Key_F3, [this] { pagar(&TPagamentosVenda::btnCartaoCreditoClick); });
    atalho(Qt::Key_F4, [this] { pagar(&TPagamentosVenda::btnCartaoDebitoClick); });
    atalho(Qt::Key_F8, [this] { pagar(&TPagamentosVenda::btnPrazoClick); });
}

void TformComerciosFinanceiroDivisao::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // The items come before calcularValores, which adds up the marked rows already in the grid.
    carregarLinhas();
    // setValue emits valueChanged when the number differs from the one in the field. The flag
    // makes pessoasAlteradas ignore it, so that merely opening the window does not write the count
    // back to the sale.
    m_carregando = true;
    edPessoas->setValue(m_venda->documento().valor("totalpessoas").toInt());
    m_carregando = false;
    calcularValores();
}

void TformComerciosFinanceiroDivisao::carregarLinhas(const QString& manterChave)
{
    QString erro;
    if (!gradeItens->recarregar(consultaLinhasDivisao(comercioid), manterChave, &erro))
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível ler os itens da venda."), erro));
    // calcularValores adds up the rows the model holds, so all of them are fetched here; a marked
    // item not yet fetched would be left out of the sum.
    gradeItens->modelo()->buscarTodas();
}

void TformComerciosFinanceiroDivisao::carregarPagamentos()
{
    // Entries with a status above -2 are listed, the highest status first and the latest issued
    // first within each. The key of the current row is read before the reload and handed over with
    // the query.
    gradePagamentos->recarregar(
        {QStringLiteral("SELECT \"id\", \"formadepagamento\", \"valor\", \"status\" FROM \"lancamentos\" "
                        "WHERE \"comercioid\" = ? AND \"status\" > -2 ORDER BY \"status\" DESC, \"emissao\" DESC"),
         {comercioid}},
        gradePagamentos->chaveAtual());
}

void TformComerciosFinanceiroDivisao::calcularValores()
{
    carregarPagamentos();
    // This reload must come before the lines below: the three captions, and the total and
    // totallancado used for the division, are read from the sale window after it.
    m_venda->recarregarFinanceiro();
    lbTotal->setText(m_venda->edTotal->text());
    lbRecebido->setText(m_venda->edTotalFinanceiro->text());
    lbRestante->setText(m_venda->edTotalRestante->text());

    double selecionado = 0;
    ModeloConsulta* m = gradeItens->modelo();
    // Only items being paid now count; those already paid are left out. Each value is rounded
    // before it is added, so marked items of 10.00 and 5.50 give 15.50, the sum of the amounts as
    // money.
    for (int i = 0; i < m->linhas(); ++i)
        if (m->valor(i, "divisao").toString().trimmed() == QLatin1String(kDivisaoPagando))
            selecionado += arredondarDinheiro(m->valor(i, "vendatotal").toDouble());
    lbVrItens->setText(selecionado > 0 && !dinheiroZero(selecionado)
                           ? QStringLiteral("Itens Selecionados: ") + moedaParaExibir(selecionado)
                           : QStringLiteral("Dê um clique duplo para selecionar itens."));

    const FigurasDivisao f = calcularFigurasDivisao(m_venda->total, m_venda->totallancado, edPessoas->value());
    lbVrPessoa->setText(moedaParaExibir(f.porPessoa));
    // The remainder per person is optional. When the calculation gives none the label is hidden,
    // so a figure from an earlier count never stays on the screen.
    lbRestanteDividido->setVisible(f.restantePorPessoa.has_value());
    if (f.restantePorPessoa) lbRestanteDividido->setText(QStringLiteral("Restante por Pessoa: ") + moedaParaExibir(*f.restantePorPessoa));
}

void TformComerciosFinanceiroDivisao::pessoasAlteradas(int pessoas)
{
    if (m_carregando || edPessoas->text().trimmed().isEmpty()) return;
    if (pessoas <= 0) {
        // Raising the field to 1 emits valueChanged again. The flag stops that nested call, and
        // the outer one goes on with 1, so typing 0 saves the count once.
        m_carregando = true;
        edPessoas->setValue(1);
        m_carregando = false;
        pessoas = 1;
    }
    QString erro;
    if (!gravarPessoasDivisao(comercioid, pessoas, &erro)) {
        // The error replaces the window title instead of opening a message. The sale window's row
        // and the figures are left as they were, since the count was not stored.
        setWindowTitle(erro);
        return;
    }
    setWindowTitle(m_titulo);
    // The sale window's row keeps the same count, so its next save writes it unchanged.
    RegistroBuffer& doc = m_venda->documento();
    if (doc.valor("totalpessoas").toInt() != pessoas) doc.definir("totalpessoas", pessoas);
    calcularValores();
}

void TformComerciosFinanceiroDivisao::alternarLinha()
{
    if (!gradeItens->temLinhas()) return;
    // The key is taken before the reload, which uses it to return to the same item. The reload
    // also runs after a failed change, so the grid shows the marks as stored.
    const QString linha = gradeItens->chaveAtual();
    QString erro;
    if (!alternarLinhaDivisao(linha, &erro))
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível marcar o item."), erro));
    carregarLinhas(linha);
    calcularValores();
}

void TformComerciosFinanceiroDivisao::pagar(void (TPagamentosVenda::*botao)())
{
    (m_venda->pagamentos->*botao)();
    // The figures must be refreshed before settling: quitarLinhasDivisao is given totallancado,
    // which has to include the payment just made.
    calcularValores();
    QString erro;
    const int marcadas = quitarLinhasDivisao(comercioid, m_venda->totallancado, &erro);
    if (marcadas < 0) mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível marcar os itens pagos."), erro));
    // A negative result is a failure, 0 means that no item changed, and a positive one that items
    // were settled. Except on 0, the items are read again, followed by the figures, because
    // settled items leave the selected sum.
    if (marcadas != 0) {
        carregarLinhas(gradeItens->chaveAtual());
        calcularValores();
    }
}

void TformComerciosFinanceiroDivisao::excluirLancamento()
{
    if (gradePagamentos->temLinhas())
        excluirLinha(opcoesExcluirLancamento(gradePagamentos->chaveAtual()));
    calcularValores();
}
