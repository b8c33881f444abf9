// The items tab of the sale window: the add panel (barcode box, "Adicionar [F2]", remove,
// "Incluir Automaticamente"), the lines popup and the menu commands on lines.
#include "core/data/statusComercio.h"
#include "sales/documento/windows/uComerciosRemoverLinha.h"
#include "sales/documento/windows/uComerciosFormulario.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/conexao/uBanco.h"
#include "sales/ganchosVendas.h"
#include "core/mensagens.h"
#include "core/mensagensTitulo.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/campos/camposPadrao.h"
#include "core/windows/base/uGradeConsulta.h"
#include "sales/documento/funcaoComercioItens.h"
#include "sales/documento/entrada/windows/entradaItensComercio.h"
#include "sales/balcao/windows/uComercioSemCadastro.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {
// Hands the keys of one control to a handler that may take them.
class FiltroTeclas : public QObject
{
public:
    // The handler gets the key code and answers true when it has dealt with the key. Passing the
    // watched control as pai makes the filter die together with it, so nobody has to remove or
    // delete it.
    FiltroTeclas(QObject* pai, std::function<bool(int)> tratar)
        : QObject(pai)
        , m_tratar(std::move(tratar))
    {
    }

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override
    {
        // Only key presses reach the handler. Returning true ends the event here, so the control
        // never sees that key; a false answer lets it be typed as usual.
        if (e->type() == QEvent::KeyPress && m_tratar(static_cast<QKeyEvent*>(e)->key())) return true;
        return QObject::eventFilter(alvo, e);
    }

private:
    std::function<bool(int)> m_tratar;
};
}

// Builds the controls and wires them to the handlers below; PanelAdicionar, edBarras, GridItens
// and menuAcoes must exist by then. What is visible or enabled is decided later by
// aplicarAbaItens, because it depends on the document's type and status.
void TformComerciosFormulario::montarAbaItens()
{
    // The cast is unchecked: PanelAdicionar must already carry a QHBoxLayout, or the addWidget
    // calls below work on the wrong type.
    auto* painel = static_cast<QHBoxLayout*>(PanelAdicionar->layout());
    edBarras->setToolTip(QStringLiteral("[F3] Foco | ENTER Confirma"));
    btnAdicionar = new QPushButton(QStringLiteral("Adicionar [F2]"), PanelAdicionar);
    btnAdicionar->setObjectName(QStringLiteral("btnAdicionar"));
    btnRemoverItem = new QPushButton(QStringLiteral("Remover"), PanelAdicionar);
    btnRemoverItem->setObjectName(QStringLiteral("btnRemoverItem"));
    checkIncluirAutomaticamente = caixaSelecao(PanelAdicionar, QStringLiteral("checkIncluirAutomaticamente"),
                                               QStringLiteral("Incluir Automaticamente"));
    painel->addWidget(btnAdicionar);
    painel->addWidget(btnRemoverItem);
    painel->addWidget(checkIncluirAutomaticamente);

    manterEventosProprios(edBarras, EventoCampo::Enter); // Enter looks the code up
    edBarras->installEventFilter(new FiltroTeclas(edBarras, [this](int tecla) { return edBarrasKeyPress(tecla); }));
    connect(btnAdicionar, &QPushButton::clicked, this, &TformComerciosFormulario::btnAdicionarClick);
    connect(btnRemoverItem, &QPushButton::clicked, this, &TformComerciosFormulario::btnRemoverItemClick);

    menuItens = new QMenu(GridItens);
    MenuRemoverItem = menuItens->addAction(QStringLiteral("Remover Item..."));
    MenuEditarItem = menuItens->addAction(QStringLiteral("Editar Item..."));
    GridItens->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the menu position in viewport coordinates, so it is the viewport that
    // maps it to the screen; mapping from the grid itself would shift the popup by the header's
    // size.
    connect(GridItens, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { menuItens->popup(GridItens->viewport()->mapToGlobal(p)); });
    // The clicked index is dropped: the handler works on the grid's current line, which lets the
    // menu entry "Editar Item..." share it.
    connect(GridItens, &QAbstractItemView::doubleClicked, this, [this] { GridItensDblClick(); });
    connect(MenuRemoverItem, &QAction::triggered, this, &TformComerciosFormulario::btnRemoverItemClick);
    connect(MenuEditarItem, &QAction::triggered, this, &TformComerciosFormulario::GridItensDblClick);

    menuAcoes->addSeparator();
    MenuAddSemCadastro = menuAcoes->addAction(QStringLiteral("Adicionar Item S/ Cadastro..."));
    MenuCopiarItens = menuAcoes->addAction(QStringLiteral("Adicionar de um Orçamento..."));
    // A separator is an action too; it is kept in a member so that aplicarAbaItens can show and
    // hide it together with the merge entry.
    MenuMesclarLinha = menuAcoes->addSeparator();
    MenuMesclarLinha->setObjectName(QStringLiteral("MenuMesclarLinha"));
    MenuMesclarJuntar = menuAcoes->addAction(QStringLiteral("Mesclar (Juntar)..."));
    connect(MenuAddSemCadastro, &QAction::triggered, this, &TformComerciosFormulario::MenuAddSemCadastroClick);
    connect(MenuCopiarItens, &QAction::triggered, this, &TformComerciosFormulario::MenuCopiarItensClick);
    connect(MenuMesclarJuntar, &QAction::triggered, this, &TformComerciosFormulario::MenuMesclarJuntarClick);
}

// Sets the menu entries by type and status. An open sale shows all three commands; an open quote
// shows the merge and the unregistered item but not the copy, since copia is true only for sales
// and purchases; a closed document shows none of them.
void TformComerciosFormulario::aplicarAbaItens()
{
    const bool aberto = documentoAberto();
    const bool copia = tipo == kTipoComercioVenda || tipo == kTipoComercioCompra;
    MenuCopiarItens->setText(tipo == kTipoComercioCompra ? QStringLiteral("Adicionar de uma Solicitação")
                                                         : QStringLiteral("Adicionar de um Orçamento..."));
    MenuCopiarItens->setVisible(copia && aberto);
    MenuMesclarLinha->setVisible(aberto);
    MenuMesclarJuntar->setVisible(aberto);
    MenuAddSemCadastro->setVisible(aberto);
    // Copying and merging are the merge window's; without it they stay disabled.
    const bool comMesclagem = ganchosVendas().mesclarComercios.definido();
    MenuCopiarItens->setEnabled(comMesclagem);
    MenuMesclarJuntar->setEnabled(comMesclagem);
}

// Common last step of the handlers that touch lines. The order button gets its sending caption
// back, as the lines may now differ from what it last stood for, and the totals are worked out
// again. The button is tested because it may not have been created.
void TformComerciosFormulario::aposMudarItens()
{
    if (btnProducaoNovos) btnProducaoNovos->setText(QStringLiteral("Enviar Pedido [F7]"));
    btnCalcularTotaisClick();
}

// True means the key was used up. Enter is swallowed even when the box is empty, the document is
// closed or storing it failed, so it does not travel on to the control; other keys answer false
// and are typed normally.
bool TformComerciosFormulario::edBarrasKeyPress(int tecla)
{
    if (tecla != Qt::Key_Return && tecla != Qt::Key_Enter) return false;
    if (edBarras->text().isEmpty()) return true;
    if (!documentoAberto()) return true;
    // The line refers to the document: a new one is stored before its first line.
    if (registro().estado() == RegistroBuffer::Estado::Inserindo && !tocarDocumento()) return true;
    // The totals are recalculated only when the search answers true; otherwise the caption and
    // totals stay as they are.
    if (itemBuscarPorCodigo(this, tecla, id, tipo, edBarras, checkIncluirAutomaticamente->isChecked())) aposMudarItens();
    return true;
}

// Unlike the barcode box, which ignores a closed document silently, the button tells the user why
// nothing can be added. A new document has to be stored first, and a failed store ends the method
// before the item window opens.
void TformComerciosFormulario::btnAdicionarClick()
{
    if (!documentoAberto()) {
        mensagens().avisar(QStringLiteral("Você só pode adicionar itens em uma negociação que esteja aberta!\r\r"
                                          "Você pode ir no Menu -> Opções -> Reabrir Negociação..."));
        return;
    }
    if (registro().estado() == RegistroBuffer::Estado::Inserindo && !tocarDocumento()) return;
    comercioAdicionarItem(this, id, tipo, statusDocumento());
    aposMudarItens();
}

// An empty grid returns before the permission check, so a double click on nothing never asks for
// one. The line is edited in the same window used for items without registration, told apart by
// its id: an existing key here, a new one in MenuAddSemCadastroClick.
void TformComerciosFormulario::GridItensDblClick()
{
    if (!GridItens->temLinhas()) return;
    if (!verificarPermissao(QStringLiteral("Editar Detalhes dos Itens"), false)) return;
    // A closed document's lines are what was sold: they change only after reopening it.
    if (!documentoAberto()) {
        mensagens().avisar(mensagemComercioFechado());
        return;
    }
    TformComercioSemCadastro linha(this);
    linha.id = GridItens->chaveAtual();
    linha.comercioid = id;
    linha.exec();
    // The window's result is not read: the totals are recalculated even when the user gave up,
    // which costs a calculation but cannot miss a change.
    aposMudarItens();
}

// The permission comes before tocarDocumento on purpose: a refused user must not leave behind a
// new document that was stored only for this line.
void TformComerciosFormulario::MenuAddSemCadastroClick()
{
    if (!documentoAberto()) return;
    if (!verificarPermissao(QStringLiteral("Adicionar Item Sem Cadastro"), true)) return;
    if (registro().estado() == RegistroBuffer::Estado::Inserindo && !tocarDocumento()) return;
    TformComercioSemCadastro linha(this);
    linha.id = novoId();
    linha.comercioid = id;
    linha.exec();
    aposMudarItens();
}

// Serves both the button and the popup entry. With no lines it only moves the focus to the barcode
// box, without a message.
void TformComerciosFormulario::btnRemoverItemClick()
{
    if (!GridItens->temLinhas()) {
        if (edBarras->isVisible()) edBarras->setFocus();
        return;
    }
    if (!documentoAberto()) {
        mensagens().avisar(mensagemComercioFechado());
        return;
    }
    // Only an unconfirmed removal stops here; every other result goes on to the recalculation.
    if (removerLinhaSelecionada(id, *GridItens) == RemocaoLinha::NaoConfirmada) return;
    aposMudarItens();
    if (registro().alterado()) tocarDocumento();
    if (edBarras->isVisible()) edBarras->setFocus();
}

// The document is stored first whatever its state, not just when new, because the merge window
// reads the receiving document from the database.
void TformComerciosFormulario::MenuCopiarItensClick()
{
    const auto mesclar = ganchosVendas().mesclarComercios.funcao();
    if (!mesclar) return;
    if (!tocarDocumento()) return;
    if (mesclar(this, id, QStringLiteral("copiar"))) btnCarregarItensClick();
    // Runs for either answer: when several documents are copied and a later one fails, the earlier
    // copies stay, so the totals may have changed.
    btnCalcularTotaisClick();
}

// Same preparation as copying, but a finished merge closes this window with accept(), while
// copying leaves it open with its lines reloaded.
void TformComerciosFormulario::MenuMesclarJuntarClick()
{
    const auto mesclar = ganchosVendas().mesclarComercios.funcao();
    if (!mesclar || !documentoAberto()) return;
    if (!tocarDocumento()) return;
    if (mesclar(this, id, QStringLiteral("mesclar"))) accept();
}
