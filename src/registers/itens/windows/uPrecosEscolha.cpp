/*
 * Lets the user pick one variant of the item in itemid, or settles the matter without asking when
 * there is nothing to choose. Showing the window clears the previous answer and queues carregar,
 * which fills the grid and then rejects on an error or an empty list, calls selecionar for a
 * single row, or leaves the focus in the grid. The buttons, the shortcut keys and a double click
 * lead to the same selecionar, the one place that sets itemSelecionado and accepts. itemid must
 * therefore be set before the window is shown.
 */
#include "registers/itens/windows/uPrecosEscolha.h"

#include "core/mensagens.h"
#include "core/windows/base/uGradeConsulta.h"
#include "registers/itens/funcaoItens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TformPrecosEscolha::TformPrecosEscolha(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formPrecosEscolha"), pai)
{
    setWindowTitle(QStringLiteral(".:: Escolha Um Preço ::."));
    auto* l = new QVBoxLayout(this);
    lbitem = new QLabel(QStringLiteral("Nome do Item"), this);
    lbitem->setObjectName(QStringLiteral("lbitem"));
    l->addWidget(lbitem);
    grade = new TGradeConsulta(QStringLiteral("gridPrecos"), this);
    grade->definirColunas({{"nome", QStringLiteral("Variação"), 300}});
    l->addWidget(grade, 1);
    connect(grade, &QAbstractItemView::doubleClicked, this, &TformPrecosEscolha::selecionar);
    auto* selecionarB = new QPushButton(QStringLiteral("Selecionar [F3]"), this);
    selecionarB->setObjectName(QStringLiteral("btnSelecionar"));
    auto* cancelarB = new QPushButton(QStringLiteral("Cancelar [ESC]"), this);
    cancelarB->setObjectName(QStringLiteral("btnCancelar"));
    connect(selecionarB, &QPushButton::clicked, this, &TformPrecosEscolha::selecionar);
    connect(cancelarB, &QPushButton::clicked, this, &QDialog::reject);
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    b->addWidget(selecionarB);
    b->addWidget(cancelarB);
    l->addLayout(b);
    for (const int t : {Qt::Key_F3, Qt::Key_F4, Qt::Key_F5}) atalho(QKeySequence(t), [this] { selecionar(); });
}

void TformPrecosEscolha::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored; going on would wipe the answer and load the list again.
    if (e->spontaneous()) return;
    itemSelecionado.clear();
    // Answering or closing waits until the window is up.
    QTimer::singleShot(0, this, &TformPrecosEscolha::carregar);
}

void TformPrecosEscolha::carregar()
{
    if (itemid.isEmpty()) {
        mensagens().avisar(QStringLiteral("AVISO: Item ID não informado..."));
        reject();
        return;
    }
    QString erro;
    if (!grade->recarregar(consultaVariacoesDoItem(itemid), {}, &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar os preços do item."), erro));
        reject();
        return;
    }
    // The row count below decides between answering, refusing and asking, so the rows are fetched
    // before it is taken.
    grade->modelo()->buscarTodas();
    const int n = grade->modelo()->linhas();
    if (n == 1) {
        selecionar();
    } else if (n == 0) {
        mensagens().avisar(QStringLiteral("O item escolhido ainda não tem preço cadastrado."));
        reject();
    } else {
        grade->setFocus();
    }
}

void TformPrecosEscolha::selecionar()
{
    // On an empty grid the keys and the button do nothing and the window stays open, so it is not
    // accepted without a row.
    if (!grade->temLinhas()) return;
    itemSelecionado = grade->chaveAtual();
    accept();
}
