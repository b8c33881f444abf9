/*
 * Shows the account's Stone orders by status and page, and changes the status of a pending one on
 * request. carregar fills FPedidos and the grid together, so a grid row is also the index of its
 * order; alterarStatus depends on that and loads again after a change. The filter and FCurrentPage
 * are the inputs of each load, which the first show, the filter button and the keys F2, F3 and F5
 * start.
 */
#include "finance/pagamentos/stone/windows/uStonePedidos.h"

#include "core/mensagens.h"
#include "core/windows/base/controlesJanela.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TformStonePedidos::TformStonePedidos(QWidget* pai) : TformDialogoBase(QStringLiteral("formStonePedidos"), pai)
{
    setWindowTitle(QStringLiteral(".:: Stone - Gestão de Pedidos ::."));
    if (StoneVariaveis.SecretKey.isEmpty()) stoneCarregarConfiguracoes();
    else stoneCarregarEnderecos();

    auto* filtros = new QGroupBox(QStringLiteral("Filtros"), this);
    cbStatus = new QComboBox(filtros);
    // The texts are also the values carregar passes on as the filter, so rewording or translating
    // one changes the query.
    cbStatus->addItems({QStringLiteral("Todos"), QStringLiteral("pending"), QStringLiteral("paid"),
                        QStringLiteral("canceled"), QStringLiteral("failed")});
    cbStatus->setCurrentText(QStringLiteral("pending"));
    btnFiltrar = botaoJanela(filtros, QString(), QStringLiteral("Filtrar..."));
    auto* lf = new QHBoxLayout(filtros);
    lf->addWidget(new QLabel(QStringLiteral("Status do pedido:"), filtros));
    lf->addWidget(cbStatus);
    lf->addWidget(btnFiltrar);
    lf->addStretch();

    grade = new QTableWidget(0, 7, this);
    grade->setHorizontalHeaderLabels({QStringLiteral("ID Stone"), QStringLiteral("Pedido"), QStringLiteral("Status"),
                                      QStringLiteral("Moeda"), QStringLiteral("Fechado"), QStringLiteral("Criado em"),
                                      QStringLiteral("Atualizado em")});
    // One width per column, in the order of the headers above and of the cells built in carregar;
    // the three must change together.
    const int larguras[] = {190, 80, 80, 60, 70, 180, 180};
    for (int i = 0; i < 7; ++i) grade->setColumnWidth(i, larguras[i]);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);

    btnCancelarPedido = botaoJanela(this, QString(), QStringLiteral("Cancelar"));
    btnRegistrarFalha = botaoJanela(this, QString(), QStringLiteral("Registrar Falha"));
    btnMarcarPago = botaoJanela(this, QString(), QStringLiteral("Marcar como Pago"));
    connect(btnFiltrar, &QPushButton::clicked, this, [this] {
        // The current page belongs to the previous filter and may lie past the end of the new
        // list.
        FCurrentPage = 1;
        carregar();
    });
    connect(btnCancelarPedido, &QPushButton::clicked, this, [this] { alterarStatus(QStringLiteral("canceled")); });
    connect(btnRegistrarFalha, &QPushButton::clicked, this, [this] { alterarStatus(QStringLiteral("failed")); });
    connect(btnMarcarPago, &QPushButton::clicked, this, [this] { alterarStatus(QStringLiteral("paid")); });

    atalho(Qt::Key_Escape, [this] { reject(); });
    atalho(Qt::Key_F2, [this] {
        if (FCurrentPage > 1) {
            --FCurrentPage;
            carregar();
        }
    });
    // No page total is known here, so there is no upper limit: a page without orders just leaves
    // the grid empty, and F2 steps back.
    atalho(Qt::Key_F3, [this] {
        ++FCurrentPage;
        carregar();
    });
    atalho(Qt::Key_F5, [this] { carregar(); });

    auto* l = new QVBoxLayout(this);
    l->addWidget(filtros);
    l->addWidget(grade);
    auto* barra = new QHBoxLayout;
    barra->addStretch();
    for (QPushButton* b : {btnCancelarPedido, btnRegistrarFalha, btnMarcarPago}) barra->addWidget(b);
    l->addLayout(barra);
    resize(900, 500);
}

// A window can be shown more than once, for instance when restored. The flag is set before the
// load, so a show event that arrives while its error message is open does not start another.
void TformStonePedidos::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    if (!m_carregado) {
        m_carregado = true;
        carregar();
    }
}

bool TformStonePedidos::carregar()
{
    // Both are emptied before the request, so a failure leaves an empty list and not old orders
    // under a new filter or page.
    grade->setRowCount(0);
    FPedidos.clear();
    try {
        FPedidos = stoneListarPedidos(FCurrentPage, cbStatus->currentText());
    } catch (const ErroPagamento& e) {
        mensagens().erro(e.mensagem());
        return false;
    }
    grade->setRowCount(int(FPedidos.size()));
    for (int i = 0; i < FPedidos.size(); ++i) {
        const PedidoStone& p = FPedidos[i];
        const QStringList celulas{p.id, p.code, p.status, p.currency, p.closed ? QStringLiteral("Sim") : QStringLiteral("Não"),
                                  p.created_at, p.updated_at};
        for (int c = 0; c < celulas.size(); ++c) grade->setItem(i, c, new QTableWidgetItem(celulas[c]));
    }
    // Gives the status buttons a target at once; with no orders there is no current row and
    // alterarStatus refuses.
    if (!FPedidos.isEmpty()) grade->selectRow(0);
    return true;
}

void TformStonePedidos::alterarStatus(const QString& status)
{
    const int i = grade->currentRow();
    if (i < 0 || i >= FPedidos.size()) {
        mensagens().avisar(QStringLiteral("Nenhum pedido selecionado."));
        return;
    }
    // A copy, because carregar replaces FPedidos and a reference into it would dangle.
    const PedidoStone p = FPedidos[i];
    // Judged by the list as last loaded, not by a fresh look at the order.
    if (p.status != QLatin1String("pending")) {
        mensagens().avisar(QStringLiteral("Este pedido não está mais pendente."));
        return;
    }
    // Only marking as paid asks for this permission; cancelling and registering a failure do not.
    if (status == QLatin1String("paid") && !podeConfigurarMaquininhas()) return;
    if (!mensagens().confirmar(QStringLiteral("Alterar status do pedido %1 para \"%2\"?").arg(p.id, status))) return;
    try {
        if (!stoneAlterarStatusPedido(p.id, status)) return;
    } catch (const ErroPagamento& e) {
        mensagens().erro(e.mensagem());
        return;
    }
    mensagens().informar(QStringLiteral("Status atualizado com sucesso!"));
    // Keeps filter and page: under "pending", an order just cancelled drops out of the list.
    carregar();
}
