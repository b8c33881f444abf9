/*
 * Shows the registered Stone terminals in a dialog that works in two modes chosen by modoPesquisa:
 * 1 picks a terminal, other values edit the list. FMaquinas holds the terminals in the same order
 * as the rows of lbMaquinas, so a row number is also an index into it. Adding, changing and
 * removing work on a copy, write it through gravarMaquinasStone and replace FMaquinas only once
 * the write succeeded. Picking leaves the serial in the dialog's fields and closes it with
 * accept().
 */
#include "finance/pagamentos/stone/windows/uStoneMaquininha.h"

#include "finance/windows/controlesFinanceiro.h"
#include "core/mensagens.h"
#include "core/windows/base/controlesJanela.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

TformStoneMaquininha::TformStoneMaquininha(QWidget* pai) : TformDialogoBase(QStringLiteral("formStoneMaquininha"), pai)
{
    setWindowTitle(QStringLiteral(".:: Stone Connect 2.0 - Maquininhas Cadastradas ::."));
    painelTopo = new QWidget(this);
    edNome = controleNomeado<QLineEdit>(painelTopo, "edNome");
    edSerial = controleNomeado<QLineEdit>(painelTopo, "edSerial");
    auto* ft = new QFormLayout(painelTopo);
    ft->addRow(QStringLiteral("Nome:"), edNome);
    ft->addRow(QStringLiteral("Serial:"), edSerial);

    lbMaquinas = new QListWidget(this);
    lbMaquinas->setObjectName(QStringLiteral("lbMaquinas"));
    // Without this policy the list would not emit customContextMenuRequested.
    lbMaquinas->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lbMaquinas, &QListWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // Entries offered by the list's menu; they do nothing on their own.
        QMenu menu(this);
        menu.addAction(QStringLiteral("Cadastrar Nova Maquininha"));
        menu.addAction(QStringLiteral("Desvincular Maquininha"));
        menu.exec(lbMaquinas->viewport()->mapToGlobal(p));
    });
    // Fires for mouse clicks only, not for setCurrentRow, which is why preencher calls
    // mostrarSelecionada itself.
    connect(lbMaquinas, &QListWidget::itemClicked, this, [this] {
        if (modoPesquisa != 1) mostrarSelecionada();
    });
    // When picking, a double click chooses the terminal at once, as the "Selecionar" button does.
    connect(lbMaquinas, &QListWidget::itemDoubleClicked, this, [this] {
        if (modoPesquisa == 1) selecionar();
        else mostrarSelecionada();
    });

    btnNova = botaoJanela(this, QString(), QStringLiteral("Nova [F2]"), [this] { nova(); });
    btnSalvar = botaoJanela(this, QString(), QStringLiteral("Salvar [F4]"), [this] { salvar(); });
    btnRemover = botaoJanela(this, QString(), QStringLiteral("Remover [F3]"), [this] { remover(); });
    btnSelecionar = botaoJanela(this, QString(), QStringLiteral("Selecionar [F3]"), [this] { selecionar(); });

    atalho(Qt::Key_Escape, [this] { reject(); });
    atalho(Qt::Key_F2, [this] {
        if (modoPesquisa != 1) nova();
    });
    atalho(Qt::Key_F3, [this] { selecionar(); });
    atalho(Qt::Key_F4, [this] { selecionar(); });
    atalho(Qt::Key_F5, [this] { recarregar(); });

    auto* l = new QVBoxLayout(this);
    l->addWidget(painelTopo);
    l->addWidget(lbMaquinas);
    auto* barra = new QHBoxLayout;
    for (QPushButton* b : {btnNova, btnSalvar, btnRemover}) barra->addWidget(b);
    barra->addStretch();
    barra->addWidget(btnSelecionar);
    l->addLayout(barra);
    resize(520, 380);
}

// Adapts the controls to the mode and loads the list. It runs at show time because callers set
// modoPesquisa after construction, so the constructor cannot know it.
void TformStoneMaquininha::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    const bool picker = modoPesquisa == 1;
    btnSelecionar->setVisible(picker);
    btnNova->setVisible(!picker);
    btnRemover->setVisible(!picker);
    btnSalvar->setVisible(!picker);
    painelTopo->setVisible(!picker);
    edNome->setEnabled(!picker);
    edSerial->setEnabled(!picker);
    if (!picker) {
        QFont f = lbMaquinas->font();
        f.setPointSize(15);
        lbMaquinas->setFont(f);
    }
    recarregar();
}

// Reads the terminals again from the file and selects the first one, or no row (-1) when there are
// none.
void TformStoneMaquininha::recarregar()
{
    FMaquinas = lerMaquinasStone(nomeAdquirente);
    preencher(FMaquinas.isEmpty() ? -1 : 0);
}

// Rebuilds the rows from FMaquinas and selects the given one; -1 selects none. Call it after each
// change to FMaquinas, or rows and indexes stop matching.
void TformStoneMaquininha::preencher(int selecionada)
{
    lbMaquinas->clear();
    for (const TStoneMaquina& m : FMaquinas) lbMaquinas->addItem(textoMaquinaStone(m));
    lbMaquinas->setCurrentRow(selecionada);
    if (modoPesquisa == 1) {
        edNome->clear();
        edSerial->clear();
    } else {
        mostrarSelecionada();
    }
}

void TformStoneMaquininha::mostrarSelecionada()
{
    const int i = lbMaquinas->currentRow();
    // With no current row (-1) the boxes keep their text.
    if (i < 0 || i >= FMaquinas.size()) return;
    edNome->setText(FMaquinas[i].Nome);
    edSerial->setText(FMaquinas[i].Serial);
}

void TformStoneMaquininha::nova()
{
    if (modoPesquisa == 1) return;
    // Leaving no row selected is what makes the next salvar append a terminal instead of replacing
    // one.
    lbMaquinas->setCurrentRow(-1);
    lbMaquinas->clearSelection();
    edNome->clear();
    edSerial->clear();
    edNome->setFocus();
}

// Replaces the selected terminal, or appends a new one when no row is selected. A serial is
// required, while the name may stay empty.
void TformStoneMaquininha::salvar()
{
    if (modoPesquisa == 1) return;
    edNome->setText(edNome->text().trimmed());
    edSerial->setText(edSerial->text().trimmed());
    if (edSerial->text().isEmpty()) {
        mensagens().avisar(QStringLiteral("Informe o serial da maquininha."));
        edSerial->setFocus();
        return;
    }
    // The change goes into a copy, so a failed write leaves FMaquinas and the rows as they were.
    QList<TStoneMaquina> lista = FMaquinas;
    // The row counts only if it is really selected; a row that is merely current gives -1 and
    // leads to an append.
    int i = lbMaquinas->currentItem() && lbMaquinas->currentItem()->isSelected() ? lbMaquinas->currentRow() : -1;
    const TStoneMaquina m{edNome->text(), edSerial->text()};
    if (i >= 0 && i < lista.size()) {
        lista[i] = m;
    } else {
        lista.append(m);
        // Points at the new last entry so that preencher selects it: with three terminals stored,
        // the fourth gets index 3.
        i = int(lista.size()) - 1;
    }
    QString erro;
    if (!gravarMaquinasStone(lista, nomeAdquirente, &erro)) {
        // No message is shown here when the write fails without giving a reason.
        if (!erro.isEmpty()) mensagens().erro(erro);
        return;
    }
    FMaquinas = lista;
    preencher(i);
    mensagens().informar(QStringLiteral("Dados salvos com sucesso."));
}

// Removes the selected terminal after a confirmation, then selects the first one left, if any.
void TformStoneMaquininha::remover()
{
    if (modoPesquisa == 1) return;
    const int i = lbMaquinas->currentItem() && lbMaquinas->currentItem()->isSelected() ? lbMaquinas->currentRow() : -1;
    if (i < 0 || i >= FMaquinas.size()) {
        mensagens().avisar(QStringLiteral("Selecione uma maquininha para remover."));
        return;
    }
    if (!mensagens().confirmar(QStringLiteral("Deseja realmente remover esta maquininha?"))) return;
    QList<TStoneMaquina> lista = FMaquinas;
    lista.removeAt(i);
    QString erro;
    if (!gravarMaquinasStone(lista, nomeAdquirente, &erro)) {
        if (!erro.isEmpty()) mensagens().erro(erro);
        return;
    }
    FMaquinas = lista;
    preencher(FMaquinas.isEmpty() ? -1 : 0);
}

// Takes the current row as the chosen terminal and closes the dialog; without a valid row it warns
// and stays open.
void TformStoneMaquininha::selecionar()
{
    const int i = lbMaquinas->currentRow();
    if (i < 0 || i >= FMaquinas.size()) {
        mensagens().avisar(QStringLiteral("Selecione uma maquininha."));
        return;
    }
    // The shared Stone state changes only when the list belongs to "stone", so picking from
    // another acquirer's list leaves the Stone terminal in use alone.
    if (nomeAdquirente == QLatin1String("stone")) StoneVariaveis.serialMaquina = FMaquinas[i].Serial;
    // Both fields are filled before accept(), so the serial is ready when exec() returns to the
    // caller.
    DeviceSerial = FMaquinas[i].Serial;
    itemSelecionado = DeviceSerial;
    accept();
}
