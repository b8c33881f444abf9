// The sale window's commands: production tickets and line states, the bill, the receipt, the
// invoices and the vouchers; the window's keyboard; the four main buttons from botoes.ini and
// the "Configurações..." menu.
#include "sales/documento/pagamento/windows/uPagamentosVenda.h"
#include "sales/documento/windows/uComerciosFormulario.h"

#include "core/access/funcaoPermissoes.h"
#include "core/windows/inicio/figurasBotoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/funcaoCarimbo.h"
#include "sales/ganchosVendas.h"
#include "core/mensagens.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/funcaoQuebraLinha.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/posicoes/configINIJanelas.h"
#include "core/windows/base/uGradeConsulta.h"
#include "sales/documento/funcaoComercioBotoes.h"
#include "sales/documento/funcaoComercioStatus.h"
#include "sales/impressao/funcaoCupomTexto.h"
#include "sales/documento/funcaoDocumentoVenda.h"
#include "sales/entregas/funcaoEntregaComercio.h"
#include "sales/impressao/funcaoImpressoraCupom.h"
#include "sales/impressao/windows/imprimirValeFicha.h"
#include "sales/documento/windows/uComerciosBotoes.h"
#include "sales/impressao/windows/uComerciosCupom.h"
#include "sales/documento/windows/uComerciosTaxaServico.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The values are positions in abas, compared with currentIndex() and passed to setCurrentIndex and
// isTabVisible. They hold while the tabs are added in this order; a tab put in between shifts the
// keys of FormKeyDown to the wrong page.
enum Aba { AbaItens = 0, AbaFinanceiro = 1, AbaEntrega = 2 };

// The caption doubles as a marker: MenuAplicarBotoesClick compares the button's text with it to
// pick the width, so the default text and the one in m_acoesPrincipais have to come from this same
// constant.
const QString kLegendaBtn01 = QStringLiteral("Cupom Não Fiscal");
// The pictures of the main buttons: finishing the sale, and every print.
constexpr int kFiguraFinalizar = 9;
// The same number as the default of AcaoPrincipal::figura. The entries of m_acoesPrincipais that
// name no picture take that default, while btn01's starting picture comes from here, so the two
// have to change together.
constexpr int kFiguraImprimir = 11;
const QString kLegendaBtn02 = QStringLiteral("Finalizar e Imprimir");
const QString kEnviarPedido = QStringLiteral("Enviar Pedido [F7]");
// Replaces kEnviarPedido on btnProducaoNovos once a ticket has taken at least one line. It keeps
// the [F7] because the key goes on working after the order was sent.
const QString kPedidoEnviado = QStringLiteral("Pedido Enviado [F7]");
const QString kLancamentosIncompletos = QStringLiteral("Você ainda não fez todos os lançamentos financeiros.");

// The keys the window takes before its controls, with the menu items' keys (kTeclasMenu).
const QKeySequence kTeclas[] = {
    QKeySequence(Qt::Key_Escape), QKeySequence(Qt::Key_F1),  QKeySequence(Qt::Key_F2),  QKeySequence(Qt::Key_F3),
    QKeySequence(Qt::Key_F4),     QKeySequence(Qt::Key_F5),  QKeySequence(Qt::Key_F6),  QKeySequence(Qt::Key_F7),
    QKeySequence(Qt::Key_F8),     QKeySequence(Qt::Key_F9),  QKeySequence(Qt::Key_F10), QKeySequence(Qt::Key_F11),
    QKeySequence(Qt::Key_F12),    QKeySequence(Qt::Key_Home)};

// A menu item's key, shown in the menu; the window's own keys run it.
void mostrarTecla(QAction* item, const QKeySequence& tecla)
{
    item->setShortcut(tecla);
    // The key is bound to the window separately, at the end of montarComandos. The narrow context
    // keeps the item from answering it across the window as well; two shortcuts active on one key
    // are ambiguous to Qt and neither would run its command.
    item->setShortcutContext(Qt::WidgetShortcut);
}

// Runs a menu item the way its key does: only when it is shown and enabled.
void acionar(QAction* item)
{
    // A null item is accepted and does nothing. isVisible() here is the action's own property, not
    // whether the menu is open, so a key works with the menu closed and stops working when
    // aplicarComandos hides or disables the item.
    if (item && item->isVisible() && item->isEnabled()) item->trigger();
}

// The menu items the window's keys run, each key shown beside its item. Ctrl+X and Alt+Delete
// keep rules of their own (FormKeyDown); the others run their item through acionar.
struct TeclaMenu
{
    QKeyCombination tecla;
    // A pointer to the member, not to the action: the table is built before a window exists, and
    // this->*item finds the action of the window in use.
    QAction* TformComerciosFormulario::*item;
};
// Read three times: to show the keys, to bind them and, in FormKeyDown, to run the items. The
// first reading dereferences the members, so the items made elsewhere (MenuMesclarJuntar,
// MenuDivisaoConta, CancelarPedido1) must exist before montarComandos runs, and a new row needs
// its item created by then.
const TeclaMenu kTeclasMenu[] = {
    {Qt::CTRL | Qt::Key_X, &TformComerciosFormulario::btnFinalizarItem},
    {Qt::CTRL | Qt::ALT | Qt::Key_X, &TformComerciosFormulario::btnFinalizarImprimirNaoFiscal},
    {Qt::CTRL | Qt::Key_F, &TformComerciosFormulario::MenuImprimirNFCE},
    {Qt::CTRL | Qt::Key_E, &TformComerciosFormulario::MenuImprimirNFE},
    {Qt::ALT | Qt::Key_V, &TformComerciosFormulario::MenuValeTodosItens},
    {Qt::ALT | Qt::Key_F, &TformComerciosFormulario::ImpressodeValeFichaindividual1},
    {Qt::CTRL | Qt::Key_M, &TformComerciosFormulario::MenuMesclarJuntar},
    {Qt::CTRL | Qt::Key_D, &TformComerciosFormulario::MenuDivisaoConta},
    {Qt::ALT | Qt::Key_Delete, &TformComerciosFormulario::CancelarPedido1},
};

// Copies the chosen rows out of the grid's model, one map per row keyed by column name. incluir
// receives the row index and decides before anything is copied. Being copies, the rows stay usable
// after the grid is reloaded, which imprimirVales does at its end.
QList<QVariantMap> linhasDoModelo(ModeloConsulta* m, const std::function<bool(int)>& incluir)
{
    QList<QVariantMap> r;
    // Comes before linhas() is read, since that count is the loop's bound.
    m->buscarTodas();
    const QStringList campos = m->campos();
    for (int i = 0; i < m->linhas(); ++i) {
        if (!incluir(i)) continue;
        QVariantMap l;
        for (const QString& c : campos) l.insert(c, m->valor(i, c));
        r.append(l);
    }
    return r;
}
}

// Builds the command part of a window whose frame is already there: it needs TabItens with its
// vertical layout, GrupoStatus without a layout, menuAcoes, btnFecharJanela,
// checkIncluirAutomaticamente and the window's own layout. It is meant to run once per window,
// because it creates widgets and connections; what depends on the document is set later by
// aplicarComandos, as often as needed.
void TformComerciosFormulario::montarComandos()
{
    // Production: sending the lines to the places and the state of single lines.
    auto* itens = static_cast<QVBoxLayout*>(TabItens->layout());
    GrupoStatus->setTitle(QStringLiteral("Status dos Itens"));
    auto* status = new QHBoxLayout(GrupoStatus);
    // The tickets stay available on a closed document (a copy for the kitchen); the line
    // states change only on an open one.
    auto* painelProducao = new QWidget(TabItens);
    auto* producao = new QHBoxLayout(painelProducao);
    producao->setContentsMargins(0, 0, 0, 0);
    btnProducaoNovos = botaoJanela(painelProducao, QStringLiteral("btnProducaoNovos"), kEnviarPedido,
                                   [this] { btnProducaoNovosClick(); });
    btnProducaoTodos =
        botaoJanela(painelProducao, QStringLiteral("btnProducaoTodos"), QStringLiteral("Reenviar Pedido [F8]"),
                    [this] { btnProducaoTodosClick(); });
    producao->addWidget(btnProducaoNovos);
    producao->addWidget(btnProducaoTodos);
    // GrupoStatus was made elsewhere; adding it to this layout moves it into painelProducao. The
    // stretch of 1 gives it the width the two ticket buttons leave over.
    producao->addWidget(GrupoStatus, 1);
    btnSolicitado = botaoJanela(GrupoStatus, QStringLiteral("btnSolicitado"), QStringLiteral("SOLICITADO"),
                                [this] { btnSolicitadoClick(); });
    btnProduzido = botaoJanela(GrupoStatus, QStringLiteral("btnProduzido"), QStringLiteral("PRODUZIDO"),
                               [this] { btnProduzidoClick(); });
    btnEntregue = botaoJanela(GrupoStatus, QStringLiteral("btnEntregue"), QStringLiteral("ENTREGUE"),
                              [this] { btnEntregueClick(); });
    btnProducaoStatusEditar = botaoJanela(GrupoStatus, QStringLiteral("btnProducaoStatusEditar"), QStringLiteral("..."),
                                          [this] { btnProducaoStatusEditarClick(); });
    btnProducaoStatusEditar->setToolTip(QStringLiteral("Alterar Status de Produção"));
    for (QPushButton* b : {btnSolicitado, btnProduzido, btnEntregue, btnProducaoStatusEditar}) status->addWidget(b);
    status->addStretch(1);
    itens->addWidget(painelProducao);

    // The print menu.
    menuAcoes->addSeparator();
    menuImpressoes = menuAcoes->addMenu(QStringLiteral("Impressões"));
    // Makes a named menu item. The object name is the one botoes.ini and the settings use, so it
    // must not change with the caption. A null acao leaves the item without a handler, as for
    // MenuRelatorioA4.
    const auto item = [this](QMenu* menu, const QString& nome, const QString& legenda, void (TformComerciosFormulario::*acao)()) {
        QAction* a = menu->addAction(legenda);
        a->setObjectName(nome);
        if (acao) connect(a, &QAction::triggered, this, acao);
        return a;
    };
    // The print menu's commands in order (nullptr: a separator), each named for botoes.ini.
    using F = TformComerciosFormulario;
    // One row per menu entry: which member receives the action, its name, caption and handler. A
    // null first field marks a separator and has to be tested before the rest of the row is used.
    const struct
    {
        QAction* F::*acao;
        const char* nome;
        QString legenda;
        void (F::*clique)();
    } impressoes[] = {
        {&F::btnFinalizarItem, "btnFinalizar", QStringLiteral("Finalizar..."), &F::btnFinalizarClick},
        {&F::btnFinalizarImprimirNaoFiscal, "btnFinalizarImprimirNaoFiscal",
         QStringLiteral("Finalizar e Imprimir Cupom Não Fiscal..."), &F::btnFinalizarImprimirNaoFiscalClick},
        {&F::FinalizareImprimirNFCe, "FinalizareImprimirNFCe", QStringLiteral("Finalizar e Imprimir NFC-e..."),
         &F::FinalizareImprimirNFCeClick},
        {&F::FinalizareImprimirNFe, "FinalizareImprimirNFe", QStringLiteral("Finalizar e Imprimir NF-e..."),
         &F::FinalizareImprimirNFeClick},
        {nullptr, nullptr, QString(), nullptr},
        {&F::btnImprimir, "btnImprimir", QStringLiteral("Impressão de Cupom Não Fiscal..."), &F::btnImprimirClick},
        {&F::MenuImprimirNFCE, "MenuImprimirNFCE", QStringLiteral("Impressão de NFC-e..."), &F::MenuImprimirNFCEClick},
        {&F::MenuImprimirNFE, "MenuImprimirNFE", QStringLiteral("Impressão de NF-e..."), &F::MenuImprimirNFEClick},
        {&F::MenuEmitirNovamente, "MenuEmitirNovamente", QStringLiteral("Emitir Novamente a Nota Fiscal..."),
         &F::MenuEmitirNovamenteClick},
        {&F::MenuFechamentoConta, "MenuFechamentoConta", QStringLiteral("Impressão de Fechamento de Conta..."),
         &F::MenuFechamentoContaClick},
        {&F::MenuProducaoNovosItens, "MenuProducaoNovosItens",
         QStringLiteral("Impressão de Produção de Novos Itens..."), &F::btnProducaoNovosClick},
        {&F::MenuProducaoTodosItens, "MenuProducaoTodosItens",
         QStringLiteral("Impressão de Produção de Todos Itens..."), &F::btnProducaoTodosClick},
        {&F::ImpressodeValeFichaindividual1, "ImpressodeValeFichaindividual1",
         QStringLiteral("Impressão de Vale / Ficha (individual)"), &F::ImpressodeValeFichaindividual1Click},
        {&F::MenuValeTodosItens, "MenuValeTodosItens", QStringLiteral("Impressão de Vales / Fichas..."),
         &F::MenuValeTodosItensClick},
        // Kept as a name botoes.ini may hold; it has no report, so it never gives a button.
        {&F::MenuRelatorioA4, "MenuRelatorioA4", QStringLiteral("Relatório de Venda A4..."), nullptr},
    };
    for (const auto& i : impressoes) {
        if (!i.acao) {
            menuImpressoes->addSeparator();
            continue;
        }
        // Fills the window's member through the pointer. The key table and m_acoesPrincipais below
        // both read these members, the latter copying the pointers, so this loop has to run before
        // them.
        this->*i.acao = item(menuImpressoes, QString::fromLatin1(i.nome), i.legenda, i.clique);
    }
    MenuEmitirNovamente->setVisible(false);
    MenuRelatorioA4->setVisible(false);
    for (const TeclaMenu& t : kTeclasMenu) mostrarTecla(this->*t.item, QKeySequence(t.tecla));

    // The actions a main button can take over: the button's caption and width.
    m_acoesPrincipais = {
        {QStringLiteral("btnFinalizar"), btnFinalizarItem, QStringLiteral("Finalizar"), 157,
         [this] { btnFinalizarClick(); }, kFiguraFinalizar},
        {QStringLiteral("btnFinalizarImprimirNaoFiscal"), btnFinalizarImprimirNaoFiscal, kLegendaBtn02, 229,
         [this] { btnFinalizarImprimirNaoFiscalClick(); }, kFiguraFinalizar},
        {QStringLiteral("MenuImprimirNFCE"), MenuImprimirNFCE, QStringLiteral("NFC-e"), 150,
         [this] { MenuImprimirNFCEClick(); }},
        {QStringLiteral("MenuImprimirNFE"), MenuImprimirNFE, QStringLiteral("NF-e"), 150,
         [this] { MenuImprimirNFEClick(); }},
        {QStringLiteral("btnImprimir"), btnImprimir, kLegendaBtn01, 229, [this] { btnImprimirClick(); }},
        {QStringLiteral("MenuFechamentoConta"), MenuFechamentoConta, QStringLiteral("Fechamento de Conta"), 239,
         [this] { MenuFechamentoContaClick(); }},
        {QStringLiteral("MenuProducaoNovosItens"), MenuProducaoNovosItens, QStringLiteral("Produção"), 150,
         [this] { btnProducaoNovosClick(); }},
        {QStringLiteral("MenuProducaoTodosItens"), MenuProducaoTodosItens, QStringLiteral("Produção Todos"), 200,
         [this] { btnProducaoTodosClick(); }},
        {QStringLiteral("MenuValeTodosItens"), MenuValeTodosItens, QStringLiteral("Vale Todos"), 200,
         [this] { MenuValeTodosItensClick(); }},
        {QStringLiteral("MenuRelatorioA4"), MenuRelatorioA4, QStringLiteral("Relatório A4"), 150, {}},
    };

    // The settings menu.
    menuConfiguracoes = menuAcoes->addMenu(QStringLiteral("Configurações..."));
    axadeServioconfiguraretc1 = item(menuConfiguracoes, QStringLiteral("axadeServioconfiguraretc1"),
                                     QStringLiteral("Configurar Taxa de Serviço..."),
                                     &TformComerciosFormulario::axadeServioconfiguraretc1Click);
    ConfigurarBotesPrincipais1 = item(menuConfiguracoes, QStringLiteral("ConfigurarBotesPrincipais1"),
                                      QStringLiteral("Configurar Botões Principais..."),
                                      &TformComerciosFormulario::ConfigurarBotesPrincipais1Click);
    ConfigurarFormasdePagamentos1 = item(menuConfiguracoes, QStringLiteral("ConfigurarFormasdePagamentos1"),
                                         QStringLiteral("Configurar Formas de Pagamentos..."),
                                         &TformComerciosFormulario::ConfigurarFormasdePagamentos1Click);
    menuCupomPadrao = menuConfiguracoes->addMenu(QStringLiteral("Cupom Padrão..."));
    const std::pair<QAction**, std::pair<const char*, const char*>> padroes[] = {
        {&TefPadraoNFCe, {"TefPadraoNFCe", "NFCe"}},
        {&TefPadraoNFe, {"TefPadraoNFe", "NFe"}},
        {&TefPadraoNaoFiscal, {"TefPadraoNaoFiscal", "Não Fiscal"}},
        {&TefPadraoNenhum, {"TefPadraoNenhum", "Nenhum"}}};
    for (const auto& [membro, textos] : padroes) {
        QAction* a = menuCupomPadrao->addAction(QString::fromUtf8(textos.second));
        a->setObjectName(QString::fromLatin1(textos.first));
        // Has to precede carregarMenuMarcado: an action that is not checkable ignores being
        // checked, so a restored mark would be lost.
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, a] { TefPadraoNFCeClick(a); });
        carregarMenuMarcado(a, this, a->objectName() == QLatin1String("TefPadraoNFCe"));
        *membro = a;
    }
    MenuImpressaoAutomatica = menuConfiguracoes->addAction(QStringLiteral("Habilitar Impressão Automática..."));
    MenuImpressaoAutomatica->setObjectName(QStringLiteral("MenuImpressaoAutomatica"));
    MenuImpressaoAutomatica->setCheckable(true);
    // triggered comes from the user's choice and not from setChecked, so the check box and this
    // item can copy their state to each other without calling each other in a loop.
    connect(MenuImpressaoAutomatica, &QAction::triggered, this, &TformComerciosFormulario::MenuImpressaoAutomaticaClick);
    MenuAplicarBotoes = menuConfiguracoes->addAction(QStringLiteral("*Aplicar Config Botões*"));
    MenuAplicarBotoes->setObjectName(QStringLiteral("MenuAplicarBotoes"));
    MenuAplicarBotoes->setVisible(false);
    connect(MenuAplicarBotoes, &QAction::triggered, this, &TformComerciosFormulario::MenuAplicarBotoesClick);

    // The main buttons and the automatic-printing switch, beside "Opções...".
    GrupoBotoes = new QWidget(this);
    GrupoBotoes->setObjectName(QStringLiteral("GrupoBotoes"));
    auto* principais = new QHBoxLayout(GrupoBotoes);
    principais->setContentsMargins(0, 0, 0, 0);
    QPushButton** botoes[] = {&btn01, &btn02, &btn03, &btn04};
    const QString legendas[] = {kLegendaBtn01, kLegendaBtn02, QStringLiteral("B3"), QStringLiteral("B4")};
    for (int i = 0; i < 4; ++i) {
        QPushButton* b = botaoJanela(GrupoBotoes, QStringLiteral("btn0") + QString::number(i + 1), legendas[i]);
        b->setFixedWidth(300);
        // The click passes through clicarBotaoPrincipal, which looks the action up when pressed.
        // MenuAplicarBotoesClick can therefore give the button another action without touching
        // this connection; i is captured by value, so each button keeps its own index.
        connect(b, &QPushButton::clicked, this, [this, i] { clicarBotaoPrincipal(i); });
        principais->addWidget(b);
        *botoes[i] = b;
    }
    formComercioCupomImpressaoAutomatica = caixaSelecao(this, QStringLiteral("formComercioCupomImpressaoAutomatica"),
                                                        QStringLiteral("Impressão Automática"));
    connect(formComercioCupomImpressaoAutomatica, &QCheckBox::clicked, this,
            &TformComerciosFormulario::formComercioCupomImpressaoAutomaticaClick);
    // The four main buttons are up to 1,200 wide: beside "Finalizar" and "Fechar Janela" they
    // would push the window past the smallest screen, so they get a row of their own above.
    auto* raiz = qobject_cast<QBoxLayout*>(layout());
    // The last entry of the window's layout is taken to be the footer row that holds
    // btnFecharJanela. A row added below it before this point would be picked instead, and the
    // check box and buttons would land in the wrong place.
    if (auto* linha = qobject_cast<QBoxLayout*>(raiz->itemAt(raiz->count() - 1)->layout())) {
        linha->insertWidget(linha->indexOf(btnFecharJanela), formComercioCupomImpressaoAutomatica);
        auto* linhaPrincipais = new QHBoxLayout;
        linhaPrincipais->addWidget(GrupoBotoes);
        linhaPrincipais->addStretch(1);
        // Inserting at count() - 1 puts the new row just above the footer. With 5 entries the
        // footer is at 4; the buttons take 4 and the footer moves to 5.
        raiz->insertLayout(raiz->count() - 1, linhaPrincipais);
    }
    // Restored here, before aplicarComandos copies the state to MenuImpressaoAutomatica.
    carregarCheckBox(formComercioCupomImpressaoAutomatica, false);

    // "Incluir Automaticamente" of the barcode entry is remembered under its stored name.
    checkIncluirAutomaticamente->setObjectName(QStringLiteral("CheckformComerciosFormularioAutoClose"));
    carregarCheckBox(checkIncluirAutomaticamente, true);
    connect(checkIncluirAutomaticamente, &QCheckBox::clicked, this,
            &TformComerciosFormulario::CheckformComerciosFormularioAutoCloseClick);

    // Sends a key to FormKeyDown, where the decision is taken. A new branch there also needs its
    // key in kTeclas or kTeclasMenu, since the two loops below bind just those. The key is
    // captured by value because the handler outlives this function.
    const auto ligar = [this](const QKeySequence& tecla) { atalho(tecla, [this, tecla] { FormKeyDown(tecla); }); };
    for (const QKeySequence& tecla : kTeclas) ligar(tecla);
    for (const TeclaMenu& t : kTeclasMenu) ligar(QKeySequence(t.tecla));
}

// Adjusts the commands to the document's kind and status and has to be called again whenever
// either changes. The main buttons come last: MenuAplicarBotoesClick copies the enabled state from
// the menu items, so the items must be settled first.
void TformComerciosFormulario::aplicarComandos()
{
    const bool aberto = documentoAberto();
    const bool fiscal = ganchosVendas().emitirNotaFiscal.definido();
    const bool venda = tipo == kTipoComercioVenda;
    // The invoices are the fiscal documents' own: without them their commands stay disabled.
    for (QAction* a : {MenuImprimirNFCE, FinalizareImprimirNFCe}) {
        a->setVisible(venda);
        a->setEnabled(fiscal);
    }
    for (QAction* a : {MenuImprimirNFE, FinalizareImprimirNFe}) {
        a->setVisible(venda || tipo == kTipoComercioConsumo);
        a->setEnabled(fiscal);
    }
    // A finished sale whose invoice failed or was refused is offered the emission again.
    m_modeloPendente = fiscal && venda && ganchosVendas().notaFiscalPendente ? ganchosVendas().notaFiscalPendente(id) : 0;
    // The model is 0 when the hooks are empty or the document is not a sale, which hides the item.
    // The same field tells prepararNotaFiscal not to reopen the sale, and MenuEmitirNovamenteClick
    // which model to issue.
    MenuEmitirNovamente->setVisible(m_modeloPendente != 0);
    // Finishing is off just for a finished document, while finishing with the receipt needs an
    // open one. A document in some other status keeps the first enabled and loses the second.
    btnFinalizarItem->setEnabled(statusDocumento() != kStatusComercioFinalizado);
    btnFinalizarImprimirNaoFiscal->setEnabled(aberto);
    MenuImpressaoAutomatica->setChecked(formComercioCupomImpressaoAutomatica->isChecked());
    MenuAplicarBotoesClick();
}

// Looks a configured name up without regard to case and gives nullptr when there is none. The
// pointer leads into m_acoesPrincipais, so it is valid as long as that list is not changed.
const TformComerciosFormulario::AcaoPrincipal* TformComerciosFormulario::acaoPrincipal(const QString& nome) const
{
    for (const AcaoPrincipal& a : m_acoesPrincipais)
        if (a.nome.compare(nome, Qt::CaseInsensitive) == 0) return &a;
    return nullptr;
}

// Starts from the defaults each time (receipt, finish and print, two empty places) and then lays
// the configured names for this tipo over them, so a name removed from botoes.ini gives the first
// two buttons their default action back. Setting the plain captions first also drops the key
// suffix of the previous run, which would otherwise be repeated.
void TformComerciosFormulario::MenuAplicarBotoesClick()
{
    QPushButton* botoes[] = {btn01, btn02, btn03, btn04};
    btn01->setText(kLegendaBtn01);
    btn02->setText(kLegendaBtn02);
    btn01->setIcon(figuraBotao(kFiguraImprimir));
    btn02->setIcon(figuraBotao(kFiguraFinalizar));
    m_acoesBotoes[0] = [this] { btnImprimirClick(); };
    m_acoesBotoes[1] = [this] { btnFinalizarImprimirNaoFiscalClick(); };
    m_acoesBotoes[2] = {};
    m_acoesBotoes[3] = {};
    btn01->setEnabled(btnImprimir->isEnabled());
    btn02->setEnabled(btnFinalizarImprimirNaoFiscal->isEnabled());
    const QStringList nomes = lerBotoesPrincipais(tipo);
    for (int i = 0; i < 4; ++i) {
        // value(i) gives an empty string past the end of the list, so a configuration with fewer
        // than four names leaves the remaining buttons at their defaults.
        const QString nome = nomes.value(i);
        if (nome.isEmpty()) continue;
        const AcaoPrincipal* a = acaoPrincipal(nome);
        if (!a) continue; // a name this window does not know
        QPushButton* b = botoes[i];
        b->setText(a->legendaBotao);
        b->setIcon(figuraBotao(a->figura));
        b->setToolTip(a->item->text());
        // A copy of the item's state at this moment, not a link: enabling the item later does not
        // reach the button until this method runs again.
        b->setEnabled(a->item->isEnabled());
        b->setFixedWidth(a->largura);
        m_acoesBotoes[i] = a->executar;
        b->setVisible(true);
    }
    // A button without an action is hidden. This also undoes the setVisible(true) above for an
    // entry whose executar is empty: MenuRelatorioA4 passes the name lookup, yet its button
    // disappears here.
    for (int i = 0; i < 4; ++i) botoes[i]->setVisible(static_cast<bool>(m_acoesBotoes[i]));
    // Compared before the key is appended, because "Cupom Não Fiscal [F6]" would no longer equal
    // the constant. With btnImprimir configured on btn01 the loop sets 229 and this line makes it
    // 220, the same as for the default.
    if (btn01->text() == kLegendaBtn01) btn01->setFixedWidth(220);
    if (btn02->text() == kLegendaBtn02) btn02->setFixedWidth(250);
    btn01->setText(btn01->text() + QStringLiteral(" [F6]"));
    btn02->setText(btn02->text() + QStringLiteral(" [F5]"));
}

void TformComerciosFormulario::clicarBotaoPrincipal(int indice)
{
    if (indice < 0 || indice >= 4) return;
    // The copy is needed: an action such as an invoice can end in aplicarComandos, which reassigns
    // m_acoesBotoes. Called straight from the array, the function would be replaced while still
    // running.
    const std::function<void()> acao = m_acoesBotoes[indice];
    if (acao) acao();
}

// Maps a key to a command by the tab shown. The same key can mean two things: F2 adds an item on
// the items tab and pays by Pix on the finance tab. The fixed keys are tested first, and the last
// branch runs the remaining rows of kTeclasMenu.
void TformComerciosFormulario::FormKeyDown(const QKeySequence& tecla)
{
    // Read once on entry, so a branch that changes the tab still decides by the one the key was
    // pressed on.
    const int aba = abas->currentIndex();
    const auto chave = [&](QKeyCombination k) { return tecla == QKeySequence(k); };
    // A sale not read yet takes no command; it can only be closed.
    if (aguardandoCancelamentoComNota() && !chave(Qt::Key_Escape)) return;
    if (chave(Qt::Key_Escape)) {
        reject();
    } else if (chave(Qt::Key_F1)) {
        if (aba == AbaFinanceiro) pagamentos->btnDinheiroClick();
    } else if (chave(Qt::Key_F2)) {
        if (aba == AbaItens && btnAdicionar->isVisible()) btnAdicionarClick();
        else if (aba == AbaFinanceiro) pagamentos->btnPixClick();
    } else if (chave(Qt::Key_F3)) {
        if (aba == AbaItens && PanelAdicionar->isVisible()) edBarras->setFocus();
        else if (aba == AbaFinanceiro) pagamentos->btnCartaoCreditoClick();
    } else if (chave(Qt::Key_F4)) {
        // Two presses from the items tab do two things: the first shows the finance tab, the
        // second calls the debit card. From the delivery tab the key does nothing.
        if (aba == AbaFinanceiro) pagamentos->btnCartaoDebitoClick();
        else if (aba == AbaItens && abas->isTabVisible(AbaFinanceiro)) abas->setCurrentIndex(AbaFinanceiro);
    } else if (chave(Qt::Key_F5)) {
        if (!btn02->isHidden() && btn02->isEnabled()) {
            // click() alone does not move the focus. Moving it first makes the field being typed
            // in lose it, as a mouse click on another field would, so its leaving handler runs
            // before the command reads the document.
            btn02->setFocus();
            btn02->click();
        }
    } else if (chave(Qt::Key_F6)) {
        if (!btn01->isHidden() && btn01->isEnabled()) {
            btn01->setFocus();
            btn01->click();
        }
    } else if (chave(Qt::Key_F7)) {
        // The card machine when it is offered, else the ticket of the new lines its button names.
        if (!pagamentos->btnPOS->isHidden()) pagamentos->btnPOSClick();
        else if (aba == AbaItens && btnProducaoNovos->isEnabled()) btnProducaoNovosClick();
    } else if (chave(Qt::Key_F8)) {
        if (aba == AbaFinanceiro) {
            // The two payment buttons share the key: the terminal has precedence, and the payment
            // on term is reached just when the terminal's button is hidden.
            if (!pagamentos->btnTEF->isHidden()) pagamentos->btnTEFClick();
            else if (!pagamentos->btnPrazo->isHidden()) pagamentos->btnPrazoClick();
        } else if (aba == AbaItens && btnProducaoTodos->isEnabled()) {
            btnProducaoTodosClick();
        }
    } else if (chave(Qt::Key_F9)) {
        btnBuscarPessoaClick();
    } else if (chave(Qt::Key_F10)) {
        edIdentificacao->setFocus();
    } else if (chave(Qt::Key_F11)) {
        if (aba == AbaFinanceiro) pagamentos->btnParcelasClick();
        // The instalments command may have ended with the window closed; then there is no tab left
        // to change.
        if (!isVisible()) return;
        abas->setCurrentIndex(AbaItens);
        if (PanelAdicionar->isVisible()) edBarras->setFocus();
    } else if (chave(Qt::Key_F12)) {
        if (!abas->isTabVisible(AbaEntrega)) return; // documents without delivery have no such tab
        if (aba == AbaEntrega && StatusEntregaOpcoes->checkedId() <= kEntregaSemEntrega) {
            // Reached when F12 is pressed while already on the delivery tab: the first press shows
            // the tab, the next one starts a delivery if none was chosen. setChecked emits no
            // clicked signal, so StatusEntregaClick is called explicitly to show the groups and
            // open the address.
            StatusEntregaOpcoes->button(kEntregaIniciada)->setChecked(true);
            StatusEntregaClick();
        }
        abas->setCurrentIndex(AbaEntrega);
    } else if (chave(Qt::Key_Home)) {
        abas->setCurrentIndex(AbaItens);
    } else if (chave(Qt::CTRL | Qt::Key_X)) {
        // Judged by the footer button btnFinalizar, not by the menu item that shows the key.
        // Together with Alt+Delete it is caught before the loop below, so their rows in
        // kTeclasMenu serve to show and bind the keys.
        if (btnFinalizar->isEnabled() && !btnFinalizar->isHidden()) btnFinalizarClick();
    } else if (chave(Qt::ALT | Qt::Key_Delete)) {
        CancelarPedido1Click();
    } else {
        for (const TeclaMenu& t : kTeclasMenu)
            if (chave(t.tecla)) acionar(this->*t.item);
    }
}

// --- printing --------------------------------------------------------------------------

bool TformComerciosFormulario::impressaoAutomatica() const
{
    return formComercioCupomImpressaoAutomatica->isChecked();
}

void TformComerciosFormulario::formComercioCupomImpressaoAutomaticaClick()
{
    salvarCheckBox(formComercioCupomImpressaoAutomatica);
    MenuImpressaoAutomatica->setChecked(formComercioCupomImpressaoAutomatica->isChecked());
}

void TformComerciosFormulario::MenuImpressaoAutomaticaClick()
{
    // The item toggled itself already when triggered.
    formComercioCupomImpressaoAutomatica->setChecked(MenuImpressaoAutomatica->isChecked());
    // One setting with two controls: the check box is the one stored and the one
    // impressaoAutomatica() reads, the menu item just mirrors it.
    salvarCheckBox(formComercioCupomImpressaoAutomatica);
}

void TformComerciosFormulario::gravarAntesDeImprimir(bool recalcular)
{
    if (recalcular) recarregarFinanceiro();
    // A closed record means no document is loaded, so there is no pending row to store. The
    // recalculation comes before this line so that the new amounts are part of what is stored.
    if (registro().estado() != RegistroBuffer::Estado::Fechado) tocarDocumento(); // also stores the address
}

bool TformComerciosFormulario::lancamentosCompletos() const
{
    // Rounded before the comparison because a difference of doubles is not exact: 0.30 - 0.20
    // gives 0.09999999999999998. With 100.00 sold and 99.95 entered, 0.05 is missing and the
    // entries count as complete; with 99.80 entered, 0.20 is missing and they do not.
    const double falta = arredondarDinheiro(total - totallancado);
    return dentroDaTolerancia(falta, kToleranciaQuitacaoBalcao);
}

// Prints the production tickets and returns true when at least one line was printed, which
// btnProducaoNovosClick uses to change its caption. The document is stored first, and the grid is
// reloaded after the print to show the lines as they are stored then.
bool TformComerciosFormulario::imprimirProducao(const QString& tipoImpressao, bool automatico)
{
    gravarAntesDeImprimir(false);
    TformComerciosCupom cupom(this);
    prepararCupom(cupom);
    cupom.tipodeimpressao = tipoImpressao;
    // Called directly so that the ticket is prepared without its window being shown; the question
    // about lines to produce and the automatic print below both depend on it.
    cupom.aoMostrar();
    if (cupom.semItensParaProducao()) {
        // Nothing goes to a production place: said, and nothing counts as sent.
        mensagens().avisar(QString::fromUtf8(kSemItensParaProducao));
        return false;
    }
    if (automatico) {
        // A failed automatic print is told and then opens the ticket window, so the user can print
        // from there instead of losing the order.
        if (!cupom.btnImprimirProducaoAutomaticoClick()) {
            mensagens().erro(cupom.ultimoErro());
            cupom.exec();
        }
    } else {
        cupom.exec();
    }
    btnCarregarItensClick();
    return !cupom.itensImpressos().isEmpty();
}

void TformComerciosFormulario::btnProducaoNovosClick()
{
    // Only lines a ticket took count as sent; the caption goes back with the next line added.
    if (imprimirProducao(kImpressaoEntregaNovos, impressaoAutomatica())) btnProducaoNovos->setText(kPedidoEnviado);
}

// Passes false whatever the automatic-printing switch says: sending everything again goes through
// the ticket window.
void TformComerciosFormulario::btnProducaoTodosClick() { imprimirProducao(kImpressaoEntregaTodos, false); }

// Writes the state of the grid's current line and reloads the grid. With ignorarErros a failure is
// not told, but the reload follows either way, so the grid shows what is stored.
void TformComerciosFormulario::definirStatusProducao(const QString& status, bool ignorarErros)
{
    if (!GridItens->temLinhas()) return;
    QString erro;
    if (!atualizarLinha(formBanco().Banco(), QStringLiteral("comerciositens"), GridItens->chaveAtual(),
                        {{"entrega", status}}, &erro) &&
        !ignorarErros)
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível alterar o status de produção."), erro));
    // Kept before the reload, which may leave another line current. The line is looked up again by
    // its id because its position can change, and the selection is left alone when the id is no
    // longer there.
    const QString linha = GridItens->chaveAtual();
    btnCarregarItensClick();
    const int i = GridItens->modelo()->localizar("id", linha);
    if (i >= 0) GridItens->definirLinhaAtual(i);
}

void TformComerciosFormulario::btnSolicitadoClick() { definirStatusProducao(QStringLiteral("SOLICITADO"), false); }
void TformComerciosFormulario::btnProduzidoClick() { definirStatusProducao(QStringLiteral("PRODUZIDO"), false); }
void TformComerciosFormulario::btnEntregueClick() { definirStatusProducao(QStringLiteral("ENTREGUE"), true); }

void TformComerciosFormulario::btnProducaoStatusEditarClick()
{
    if (!GridItens->temLinhas() || !documentoAberto()) return;
    const QString atual = GridItens->valorAtual("entrega").toString();
    QDialog dialogo(this, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    dialogo.setObjectName(QStringLiteral("formStatusProducao"));
    dialogo.setWindowTitle(QStringLiteral("Alterar Status de Produção"));
    dialogo.setFixedSize(250, 75);
    auto* caixa = new QLineEdit(atual, &dialogo);
    caixa->setObjectName(QStringLiteral("edStatusProducao"));
    caixa->setFont(QFont(QStringLiteral("Segoe UI"), 25));
    connect(caixa, &QLineEdit::textEdited, caixa, [caixa](const QString& t) {
        // setText moves the cursor to the end, which would make typing in the middle of the word
        // jump, hence the saved position. textEdited is not emitted by setText, so the handler
        // does not call itself.
        const int cursor = caixa->cursorPosition();
        caixa->setText(t.toUpper());
        caixa->setCursorPosition(cursor);
    });
    connect(caixa, &QLineEdit::returnPressed, &dialogo, &QDialog::accept);
    (new QVBoxLayout(&dialogo))->addWidget(caixa);
    dialogo.exec();
    const QString novo = caixa->text().toUpper();
    if (novo != atual) definirStatusProducao(novo, false);
}

// Copies the amounts as they are at the call, so the recalculation and the saving have to come
// before it.
void TformComerciosFormulario::prepararCupom(TformComerciosCupom& cupom) const
{
    cupom.comercioid = id;
    cupom.total = total;
    cupom.totallancado = totallancado;
}

// Prints the bill before payment, so unlike btnImprimirClick it does not ask whether the entries
// are complete. It uses the receipt with a title of its own, hides the employee and has its own
// printer settings per document kind.
void TformComerciosFormulario::MenuFechamentoContaClick()
{
    gravarAntesDeImprimir(true);
    TformComerciosCupom cupom(this);
    prepararCupom(cupom);
    // Has to be set before the width is read, since the printer's section is derived from it. For
    // tipo 1 it is "FechamentoConta1".
    cupom.OrigemID = QStringLiteral("FechamentoConta") + QString::number(tipo);
    bool ok = false;
    int largura = lerINIString(secaoImpressoraPadrao(cupom.OrigemID), QStringLiteral("TamanhoColuna"),
                               kArquivoImpressoraCupom, QStringLiteral("32"))
                      .trimmed()
                      .toInt(&ok);
    // The "32" above is for a missing entry; this line covers an unusable one. "48" gives 48,
    // while "abc", an empty text or "0" fall back to kColunasCupomPadrao, so the title and the
    // dashes below get a positive width.
    if (!ok || largura < 1) largura = kColunasCupomPadrao;
    // The title is broken and centred to the paper's width and followed by a full line of dashes.
    // At 32 columns its 19 characters leave 13 to share between the two sides.
    cupom.personalizadocabecalho =
        centralizarTexto(largura, quebrarLinha(largura, QStringLiteral("FECHAMENTO DE CONTA")), QStringLiteral(" ")) +
        QStringLiteral("\r\n") + repetirTexto(largura, QStringLiteral("-"));
    cupom.ocultarfuncionario = 1;
    cupom.personalizadorodape = QStringLiteral("-");
    cupom.tipodeimpressao = kImpressaoCupom;
    if (impressaoAutomatica()) {
        cupom.aoMostrar();
        if (!cupom.btnImprimirClick()) {
            mensagens().erro(cupom.ultimoErro());
            cupom.exec();
        }
    } else {
        cupom.exec();
    }
}

void TformComerciosFormulario::btnImprimirClick()
{
    // The entries as stored now: a terminal or another workstation may have added some.
    recarregarFinanceiro();
    // The permission lets a user print with entries missing. Without it the print stops here and
    // the finance tab is shown, where the missing entry can be made.
    if (!verificarPermissao(QStringLiteral("Imprimir Cupom Não Fiscal sem Completar Lançamentos"), false) &&
        !lancamentosCompletos()) {
        mensagens().avisar(kLancamentosIncompletos);
        abas->setCurrentIndex(AbaFinanceiro);
        return;
    }
    // No recalculation is asked for, as recarregarFinanceiro already ran at the top.
    gravarAntesDeImprimir(false);
    TformComerciosCupom cupom(this);
    prepararCupom(cupom);
    cupom.OrigemID = QStringLiteral("CupomNaoFiscal") + QString::number(tipo);
    cupom.tipodeimpressao = kImpressaoCupom;
    if (impressaoAutomatica()) {
        cupom.aoMostrar();
        if (!cupom.btnImprimirClick()) {
            // The message depends on modoProducao, the fallback does not: the receipt window opens
            // after a failed automatic print in both cases.
            if (SessaoGlobal.modoProducao == 0) mensagens().erro(QStringLiteral("Erro 2446: ") + cupom.ultimoErro());
            cupom.exec();
        }
    } else {
        cupom.exec();
    }
}

// Checks the right, recalculates, stores, finishes and reads the document back. The order matters:
// finalizarComercio receives just the id, so what is typed in the window has to be stored before
// it. A false leaves the window open for the user to correct what was missing.
bool TformComerciosFormulario::finalizarSemFechar(double tolerancia, int modeloNota)
{
    if (!verificarPermissao(QStringLiteral("Finalizar ") + m_titulo, true)) return false;
    btnCalcularTotaisClick();
    if (!tocarDocumento()) return false;
    OpcoesFinalizar o;
    o.tolerancia = tolerancia;
    o.modeloNota = modeloNota;
    // Called back when finishing needs a property: the window asks for it, stores the choice and
    // returns its id, or an empty text when none was chosen.
    o.escolherImovel = [this] {
        edImovelDblClick();
        tocarDocumento();
        return registro().valor("imovelid").toString();
    };
    const ResultadoComercio r = finalizarComercio(id, o);
    // These outcomes concern the payments or the refused invoice, so the finance tab is brought
    // forward for the correction.
    if (r == ResultadoComercio::PagamentoPendente || r == ResultadoComercio::PagoAcimaCartao || r == ResultadoComercio::PagoAcima ||
        r == ResultadoComercio::NotaRecusada)
        abas->setCurrentIndex(AbaFinanceiro);
    if (r != ResultadoComercio::Concluido) return false;
    registro().carregar(formBanco().Banco(), id);
    // Concluido alone is not enough for the callers, which go on to print or close: the status is
    // read from the freshly loaded row.
    return registro().valor("status").toInt() == kStatusComercioFinalizado;
}

void TformComerciosFormulario::btnFinalizarImprimirNaoFiscalClick()
{
    // The print and the closing depend on the stored finish. After it the window closes whatever
    // the print did, because the document is already finished.
    if (!finalizarSemFechar()) return;
    btnImprimirClick();
    accept();
}

// --- invoices ----------------------------------------------------------------------------

bool TformComerciosFormulario::prepararNotaFiscal(int modelo, bool finalizar)
{
    // Takes the focus away from the field being typed in, so that its leaving handler runs before
    // the checks read the record.
    edIdentificacao->setFocus();
    const bool nfe = modelo == kModeloNFe;
    if (nfe && tipo != kTipoComercioVenda && tipo != kTipoComercioConsumo) {
        mensagens().avisar(QStringLiteral("A emissão fiscal é um função exclusiva das vendas."));
        return false;
    }
    const QString chave = registro().valor("chavenfe").toString().trimmed();
    // A finished sale that already has an invoice key, or whose invoice is pending, is not
    // reopened: the emission goes on with the sale as it stands.
    if (!documentoAberto() && chave.isEmpty() && m_modeloPendente == 0) {
        // A finished sale without an invoice is reopened (asked first); a command that also
        // finishes goes on at once on the reopened sale, the others stop there.
        MenuReabrirClick();
        if (!finalizar || !documentoAberto()) return false;
    }
    // The lines and payments are checked on the stored sale by the finish with its invoice
    // (conferirNotaFiscal), as at the counter.
    recarregarFinanceiro();
    if (nfe && GridItens->temLinhas() && registro().valor("pessoaid").toString().isEmpty()) {
        mensagens().avisar(QStringLiteral("Para impressão de NF-e é necessário informar um cliente!"));
        btnBuscarPessoaClick();
        // The search may have been closed without a choice, so the record is asked again rather
        // than assuming a customer was picked.
        if (registro().valor("pessoaid").toString().isEmpty()) return false;
    }
    gravarAntesDeImprimir(false);
    return true;
}

void TformComerciosFormulario::emitirNotaFiscal(int modelo, bool finalizar)
{
    // The commands are disabled without the hook, but the main buttons' actions and the handlers
    // can be called directly, so it is tested here too.
    if (!ganchosVendas().emitirNotaFiscal.definido()) return;
    if (!prepararNotaFiscal(modelo, finalizar)) return;
    // The sale is finished first, its stock moved; the invoice follows. A failed or refused
    // emission leaves it finished with its invoice pending, to be issued again.
    FinalizacaoComNota f;
    f.modelo = modelo;
    // Left empty, finalizar makes the emission go on without finishing: for an invoice issued
    // again, where the sale is already finished, and for a return of goods. Otherwise the sale is
    // finished with the invoice's own tolerance and with the model passed back by the caller.
    if (finalizar && !devolucaoFiscal()) f.finalizar = [this](int modeloNota) { return finalizarSemFechar(kToleranciaNotaFiscal, modeloNota); };
    f.recusada = [this](RecusaNotaFiscal r) {
        if (r == RecusaNotaFiscal::SemItens) return;
        abas->setCurrentIndex(AbaFinanceiro);
        recarregarFinanceiro(); // the invoice's total, now that its operation is chosen
    };
    f.aposVerificacoes = [this] {
        registro().carregar(formBanco().Banco(), id); // the checks store the operation on the sale
        // carregar replaces the row held here, so it is put back into editing for the fields of
        // the window. The state is tested because the document may not have been found.
        if (registro().estado() != RegistroBuffer::Estado::Fechado) registro().editar();
    };
    const ResultadoNotaFiscal r = finalizarComNotaFiscal(this, id, f);
    // Stopped before anything was finished or issued: the window stays as it is, without a reload.
    if (r == ResultadoNotaFiscal::Parada) return;
    const bool emitida = r == ResultadoNotaFiscal::Emitida;
    registro().carregar(formBanco().Banco(), id);
    if (registro().estado() != RegistroBuffer::Estado::Fechado) registro().editar();
    // Both conditions are needed to close. An issued return leaves the sale unfinished, so the
    // window stays open and goes on to the refresh below.
    if (emitida && statusDocumento() == kStatusComercioFinalizado) {
        accept();
        return;
    }
    aplicarTipoEStatus();
    btnCalcularTotaisClick();
    // Also refreshes m_modeloPendente, which the warning below tests; before this call it would
    // still hold the value from before the emission.
    aplicarComandos();
    // A sale not finished was told so by the emission.
    if (!emitida && m_modeloPendente != 0 && statusDocumento() == kStatusComercioFinalizado)
        mensagens().avisar(QStringLiteral("A venda está finalizada, mas a nota fiscal não foi autorizada.\r\rUse \"Emitir "
                                          "Novamente a Nota Fiscal...\" quando o problema estiver resolvido."));
}

bool TformComerciosFormulario::devolucaoFiscal() const
{
    // A return of goods (purpose 4 of the picked operation) is issued without finishing the sale.
    QSqlQuery q(formBanco().Banco());
    q.prepare(QStringLiteral("SELECT o.\"finnfe\" FROM \"comercios\" c JOIN \"fiscaloperacoes\" o ON o.\"id\" = c.\"operacaoid\" "
                             "WHERE c.\"id\" = ?"));
    q.addBindValue(id);
    // A sale without an operation gives no row because of the inner join, and a failed query gives
    // none either: both answer false, and the sale is finished in the usual way.
    return q.exec() && q.next() && q.value(0).toInt() == 4;
}

void TformComerciosFormulario::MenuEmitirNovamenteClick()
{
    // finalizar is false because the sale was finished by the first attempt; the invoice alone is
    // repeated, with the model it was pending for.
    if (m_modeloPendente != 0) emitirNotaFiscal(m_modeloPendente, false);
}

// The print and the finish-and-print commands share one path: with finalizar true, an open sale is
// finished on the way to its invoice.
void TformComerciosFormulario::MenuImprimirNFCEClick() { emitirNotaFiscal(kModeloNFCe, true); }

void TformComerciosFormulario::FinalizareImprimirNFCeClick() { emitirNotaFiscal(kModeloNFCe, true); }

void TformComerciosFormulario::MenuImprimirNFEClick() { emitirNotaFiscal(kModeloNFe, true); }

void TformComerciosFormulario::FinalizareImprimirNFeClick() { emitirNotaFiscal(kModeloNFe, true); }

// --- vouchers ----------------------------------------------------------------------------

void TformComerciosFormulario::imprimirVales(const QList<QVariantMap>& linhas, bool marcarEntregues)
{
    // Stored first, as for the other prints. The printer's name is looked up just for automatic
    // printing; an empty name, also when none is configured, leads to the print dialog.
    gravarAntesDeImprimir(false);
    const QString impressora =
        impressaoAutomatica() ? lerINIString(QStringLiteral("ImpressoraTermicaPadraoCupomNaoFiscal") + QString::number(tipo),
                                             QStringLiteral("PrinterNome"), kArquivoImpressoraCupom, QString())
                              : QString();
    QStringList impressas;
    QString erro;
    bool ok = true;
    if (impressora.isEmpty()) {
        int paginas = 0;
        ok = imprimirValeFicha(linhas, impressora, this, &erro, &paginas);
        // Cancelling the print dialog prints nothing: nothing counts as delivered then.
        if (ok && paginas > 0)
            for (const QVariantMap& l : linhas) impressas << l.value("id").toString();
    } else {
        // With a known printer the vouchers are printed one by one, so a failure halfway leaves an
        // exact list: of three, when the second fails, the first is in impressas and the other two
        // are not.
        for (const QVariantMap& l : linhas) {
            int paginas = 0;
            ok = imprimirValeFicha({l}, impressora, this, &erro, &paginas);
            if (!ok) break;
            if (paginas > 0) impressas << l.value("id").toString();
        }
    }
    if (!ok) mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível imprimir os vales."), erro));
    // Reached after a failure too, so the vouchers that did come out are still marked. The
    // individual print stops here and leaves the line's state alone.
    if (!marcarEntregues) return;
    // Only what was printed is delivered; the rest stays requested for the next print.
    const QSqlDatabase db = formBanco().Banco();
    for (const QString& linha : impressas)
        atualizarLinha(db, QStringLiteral("comerciositens"), linha, {{"entrega", QStringLiteral("ENTREGUE")}});
    btnCarregarItensClick();
}

void TformComerciosFormulario::ImpressodeValeFichaindividual1Click()
{
    if (!GridItens->temLinhas()) return;
    // The index is taken before linhasDoModelo runs, and the filter lets just that row through, so
    // the list has one voucher. The false below keeps the line's delivery state unchanged, which
    // allows a second copy.
    const int atual = GridItens->linhaAtual();
    imprimirVales(linhasDoModelo(GridItens->modelo(), [atual](int i) { return i == atual; }), false);
}

void TformComerciosFormulario::MenuValeTodosItensClick()
{
    ModeloConsulta* m = GridItens->modelo();
    // Pending means the state SOLICITADO, compared without regard to case. Of three lines in
    // SOLICITADO, PRODUZIDO and ENTREGUE, the first alone gets a voucher and is marked delivered
    // afterwards.
    const QList<QVariantMap> pendentes = linhasDoModelo(m, [m](int i) {
        return m->valor(i, "entrega").toString().compare(QLatin1String("SOLICITADO"), Qt::CaseInsensitive) == 0;
    });
    if (pendentes.isEmpty()) {
        mensagens().informar(QStringLiteral("Nenhum item pendente de entrega para esta venda."));
        return;
    }
    imprimirVales(pendentes, true);
}

// --- settings ----------------------------------------------------------------------------

void TformComerciosFormulario::ConfigurarBotesPrincipais1Click()
{
    if (!verificarPermissao(QStringLiteral("Configuração Restrita ao Administrador"), true)) return;
    {
        // The inner block ends the editor's life before the buttons are applied again. It receives
        // the document's kind, since the buttons are configured per tipo.
        TformComerciosBotoes editor(this);
        editor.comerciotipo = QString::number(tipo);
        editor.exec();
    }
    // Applied here and now: the buttons are read from botoes.ini each time they are applied,
    // so neither this copy nor any other running copy of the program has to restart.
    MenuAplicarBotoesClick();
}

void TformComerciosFormulario::axadeServioconfiguraretc1Click()
{
    if (!verificarPermissao(QStringLiteral("Configurar Taxa de Serviço"), true)) return;
    {
        TformComerciosTaxaServico taxa(this);
        taxa.exec();
    }
    // The session holds the new fee now; an open document's automatic fee follows it.
    aplicarTipoEStatus();
    // Comes after aplicarTipoEStatus so that the totals are worked out with the fee already
    // renewed.
    btnCalcularTotaisClick();
}

void TformComerciosFormulario::TefPadraoNFCeClick(QAction* item)
{
    for (QAction* a : {TefPadraoNFCe, TefPadraoNFe, TefPadraoNaoFiscal, TefPadraoNenhum}) {
        // The four items have no action group, so the single choice is kept here. Triggering the
        // item already marked would have unmarked it; setting it again by comparison keeps exactly
        // one marked, and the four states are stored, including those just cleared.
        a->setChecked(a == item);
        salvarMenuMarcado(a, this);
    }
}

void TformComerciosFormulario::CheckformComerciosFormularioAutoCloseClick()
{
    salvarCheckBox(checkIncluirAutomaticamente);
}
