/*
 * Shows the open sales of the session's company as cards and runs the counter's commands on them.
 * atualizar starts a background query into m_modelo, m_filtro narrows those rows by the typed
 * text, the delegate paints the rows that pass, and listaCarregada ends the read by restoring
 * filter, totals and selection. A command that opens a sale gets an id, new or taken from the
 * current card, and hands it to abrirVenda. aoPrimeiraExibicao needs a company and the permission
 * before it starts the timer, and done stops both the timer and a read in progress. The company,
 * the property and the next ticket number live in the global session, not in this window.
 */
#include "sales/comandas/windows/uComandasAtendimento.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/ganchos.h"
#include "core/mensagens.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/records/modeloConsulta.h"
#include "core/records/modeloFiltroMemoria.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/funcaoExibicaoCampos.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/windows/base/campos/camposPadrao.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/posicoes/configINIJanelas.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"
#include "registers/imoveis/windows/uImoveisPesquisa.h"
#include "sales/documento/funcaoComercioStatus.h"
#include "sales/windows/abridoresVendas.h"
#include "sales/comandas/windows/uComandasPesquisa.h"
#include "sales/documento/windows/uComerciosFormulario.h"
#include "sales/comandas/windows/uPedidosOnline.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMutexLocker>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <exception>

namespace {
// Time between automatic refreshes, not a promise of one: tique skips its turn while a read is
// running. With a read of 12 seconds, the ticks at 5 and 10 do nothing and the one at 15 starts
// the next read.
constexpr int kIntervaloAtualizacaoMs = 5000;
const QColor kCorSelecionado(210, 255, 210);
// A card whose phone order did not reach the kitchen's printer.
const QColor kCorNaoImpresso(200, 0, 0);
const QString kTextoNaoImpresso = QStringLiteral("Não impresso na produção");

// One card: the tab number large, then customer, identification, elapsed time, total,
// employee and opening; in red, when a phone's order is still not printed in production.
class CartaoComanda final : public QStyledItemDelegate
{
public:
    CartaoComanda(ModeloFiltroMemoria* filtro, QObject* pai) : QStyledItemDelegate(pai), m_filtro(filtro) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {190, 170}; }

    // The view hands over an index of the filter, so its row is mapped to the source model before
    // the values are read by field name. The early return comes before save(), which keeps save()
    // and restore() paired on the painter the view goes on using for the next cards.
    void paint(QPainter* p, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override
    {
        const ModeloConsulta* m = m_filtro->fonte();
        const int linha = m_filtro->mapToSource(indice).row();
        if (!m || linha < 0) return;
        p->save();
        const QRect r = opcao.rect.adjusted(3, 3, -3, -3);
        const bool selecionado = opcao.state & QStyle::State_Selected;
        // A null or missing mark converts to 0, so a card turns red on an explicit 1 and stays
        // grey otherwise.
        const bool naoImpresso = m->valor(linha, "naoimpresso").toInt() == 1;
        p->setPen(naoImpresso ? kCorNaoImpresso : QColor(150, 150, 150));
        p->setBrush(selecionado ? kCorSelecionado : opcao.palette.base().color());
        p->drawRoundedRect(r, 6, 6);
        p->setPen(opcao.palette.text().color());
        QFont grande = opcao.font;
        grande.setPointSize(grande.pointSize() + 10);
        grande.setBold(true);
        // Measured from the enlarged font, not from the view's: the number's box and the start of
        // the small lines both depend on it.
        const int alturaNumero = QFontMetrics(grande).height();
        p->setFont(grande);
        p->drawText(QRect(r.left(), r.top() + 4, r.width(), alturaNumero), Qt::AlignCenter,
                    m->valor(linha, "comanda").toString());
        p->setFont(opcao.font);
        // The order here is the order on the card. An empty value still takes up its line, so the
        // same field sits at the same height on every card.
        const QStringList textos{
            m->valor(linha, "pessoanome").toString(),
            m->valor(linha, "identificacao").toString(),
            textoCampoTempo(m->valor(linha, "tempo")),
            textoMoedaRegional(m->valor(linha, "total")),
            m->valor(linha, "funcionarionome").toString(),
            textoPadraoCampo(m->valor(linha, "abertura")),
        };
        const int altura = QFontMetrics(opcao.font).height();
        // The small lines start 2 pixels below the number's box, which begins at 4. With a number
        // 40 pixels high the first line is at 46; with lines of 16 the six texts end at 142, where
        // the red warning goes.
        int y = r.top() + 6 + alturaNumero;
        for (const QString& t : textos) {
            p->drawText(QRect(r.left() + 4, y, r.width() - 8, altura), Qt::AlignHCenter | Qt::AlignVCenter,
                        QFontMetrics(opcao.font).elidedText(t, Qt::ElideRight, r.width() - 8));
            y += altura;
        }
        if (naoImpresso) {
            p->setPen(kCorNaoImpresso);
            p->drawText(QRect(r.left() + 4, y, r.width() - 8, altura), Qt::AlignHCenter | Qt::AlignVCenter,
                        QFontMetrics(opcao.font).elidedText(kTextoNaoImpresso, Qt::ElideRight, r.width() - 8));
        }
        p->restore();
    }

private:
    // Borrowed: the window owns the filter, the delegate just reads through it.
    ModeloFiltroMemoria* m_filtro;
};

// "Começar com a senha:": a numbers-only box, whatever way the dialog is closed.
bool perguntarSenhaDialogo(int* numero)
{
    QDialog d(QApplication::activeWindow());
    d.setWindowTitle(QStringLiteral("Começar com a senha:"));
    d.resize(300, 150);
    auto* edit = new QLineEdit(QStringLiteral("1"), &d);
    QFont f = edit->font();
    f.setPointSize(25);
    edit->setFont(f);
    edit->setAlignment(Qt::AlignCenter);
    // Nine digits at most keep the number inside an int (999999999 is below 2147483647), so an
    // empty box is what makes toInt fail below. The result is then false, with 0 in numero.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), edit));
    auto* ok = new QPushButton(QStringLiteral("OK"), &d);
    QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    auto* l = new QVBoxLayout(&d);
    l->addWidget(edit, 1);
    l->addWidget(ok);
    d.exec();
    bool convertido = false;
    *numero = edit->text().trimmed().toInt(&convertido);
    return convertido;
}

// Sets all five fields before exec, including those a caller left at their defaults with {id}, so
// that none keeps the value of an earlier opening. It returns when the sale window closes, which
// is why the callers refresh right after it.
void abrirNaJanelaVenda(const AberturaVenda& a)
{
    TformComerciosFormulario* j = janelaComercios();
    j->id = a.id;
    j->tipo = a.tipo;
    j->subtipo = a.subtipo;
    j->comanda = a.comanda;
    j->identificacao = a.identificacao;
    j->exec();
}

// What comes back identifies the tab's record and is not the tab's number; novoPedido looks the
// number up from it. Empty means nothing was chosen.
QString escolherComandaNaPesquisa()
{
    return escolherNaPesquisa<TformComandasPesquisa>(QApplication::activeWindow());
}

// One monitor for the whole program, whichever screen asks for it. The QPointer turns null when
// the window is destroyed, for instance together with its parent, and pedidosOnline then creates
// another. It is returned by reference so that the caller can store the new window in it.
QPointer<TformPedidosOnline>& monitorPedidos()
{
    static QPointer<TformPedidosOnline> janela;
    return janela;
}
}

// The three callables start with the dialogs above and can be replaced. novoPedido and
// vendaPorSenha test theirs for empty before the call; abrirVenda is called without a test, so it
// must stay set.
TformComandasAtendimento::TformComandasAtendimento(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formComandasAtendimento"), pai)
    , abrirVenda(abrirNaJanelaVenda)
    , escolherComanda(escolherComandaNaPesquisa)
    , perguntarPrimeiraSenha(perguntarSenhaDialogo)
    , m_modelo(new ModeloConsulta(this))
    , m_filtro(new ModeloFiltroMemoria(this))
{
    setWindowTitle(QStringLiteral(".:: Venda por Comandas - Atendimento ::."));
    // One column is enough for the list view: the delegate and the methods below read the other
    // fields of a row by name.
    m_modelo->definirColunas({{"comanda", QStringLiteral("Comanda")}});
    m_filtro->definirFonte(m_modelo);
    m_filtro->definirCampos({"pessoanome", "id", "identificacao", "funcionarionome", "comanda", "comandabarras", "total",
                             "abertura", "fechamento"});

    auto* barra = new QMenuBar(this);
    QMenu* iniciar = barra->addMenu(QStringLiteral("Iniciar Venda"));
    iniciar->addAction(QStringLiteral("Venda por Comanda..."), this, &TformComandasAtendimento::novoPedido);
    iniciar->addAction(QStringLiteral("Venda no Balcão..."), this, &TformComandasAtendimento::vendaBalcao);
    iniciar->addAction(QStringLiteral("Venda Sem Registro..."), this, &TformComandasAtendimento::vendaSemRegistro);
    iniciar->addAction(QStringLiteral("Próxima Comanda..."), this, &TformComandasAtendimento::proximaComandaVenda);
    iniciar->addAction(QStringLiteral("Venda por Senha... "), this, &TformComandasAtendimento::vendaPorSenha);
    QMenu* configuracoes = barra->addMenu(QStringLiteral("Configurações"));
    configuracoes->addAction(QStringLiteral("Trocar Empresa..."), this, &TformComandasAtendimento::trocarEmpresa);
    configuracoes->addAction(QStringLiteral("Cadastro de Comandas..."), this, &TformComandasAtendimento::cadastroComandas);
    acConsultarFinalizadas = configuracoes->addAction(QStringLiteral("Consultar Vendas Finalizadas..."), this,
                                                    &TformComandasAtendimento::consultarFinalizadas);
    acConsultarFinalizadas->setObjectName(QStringLiteral("MenuConsultarFinalizadas"));
    QMenu* ferramentas = barra->addMenu(QStringLiteral("Ferramentas"));
    ferramentas->addAction(QStringLiteral("Cancelar todas as comandas abertas..."), this,
                           &TformComandasAtendimento::cancelarTodas);
    acAtualizarAutomaticamente = ferramentas->addAction(QStringLiteral("Atualizar Automaticamente..."));
    acAtualizarAutomaticamente->setObjectName(QStringLiteral("CheckAutoAtualizar"));
    acAtualizarAutomaticamente->setCheckable(true);
    // triggered, unlike toggled, is not emitted by setChecked, so code that sets the mark does not
    // save it again. The timer is started on unchecking too: the next tick finds the mark off and
    // stops it.
    connect(acAtualizarAutomaticamente, &QAction::triggered, this, [this] {
        salvarMenuMarcado(acAtualizarAutomaticamente, this);
        temporizador.start();
    });
    ferramentas->addAction(QStringLiteral("Iniciar Todas as Comandas..."), this, &TformComandasAtendimento::iniciarTodas);

    edPesquisa = new QLineEdit(this);
    edPesquisa->setObjectName(QStringLiteral("edPesquisa"));
    edPesquisa->setPlaceholderText(QStringLiteral("Nome, Número ou  Identificação"));
    connect(edPesquisa, &QLineEdit::textChanged, this, &TformComandasAtendimento::filtrarTexto);
    connect(edPesquisa, &QLineEdit::returnPressed, this, &TformComandasAtendimento::confirmarPesquisa);
    manterEventosProprios(edPesquisa, EventoCampo::Enter);
    auto* ordemGrupo = new QGroupBox(QStringLiteral("Ordenar por"), this);
    auto* lo = new QHBoxLayout(ordemGrupo);
    rbOrdemComanda = new QRadioButton(QStringLiteral("Comanda"), ordemGrupo);
    rbOrdemAbertura = new QRadioButton(QStringLiteral("Abertura"), ordemGrupo);
    rbOrdemComanda->setChecked(true);
    lo->addWidget(rbOrdemComanda);
    lo->addWidget(rbOrdemAbertura);
    auto* botoesOrdem = new QButtonGroup(this);
    botoesOrdem->addButton(rbOrdemComanda);
    botoesOrdem->addButton(rbOrdemAbertura);
    // buttonClicked follows the user's click and not the setChecked above, so building the window
    // runs no query. A click on the option already chosen reads the list again.
    connect(botoesOrdem, &QButtonGroup::buttonClicked, this, [this] { atualizar(); });
    btnAtualizar = new QPushButton(QStringLiteral("Atualizar [F5]"), this);
    btnAtualizar->setObjectName(QStringLiteral("btnAtualizar"));
    btnAtualizar->setToolTip(QStringLiteral("Clique aqui para ATUALIZAR as comandas com os dados obtidos de forma online"));
    connect(btnAtualizar, &QPushButton::clicked, this, &TformComandasAtendimento::atualizar);
    auto* topo = new QHBoxLayout;
    auto* rotulo = new QLabel(QStringLiteral("Filtrar por Cliente ou Comanda [F7]"), this);
    auto* busca = new QVBoxLayout;
    busca->addWidget(rotulo);
    busca->addWidget(edPesquisa);
    topo->addLayout(busca, 1);
    topo->addWidget(ordemGrupo);
    topo->addWidget(btnAtualizar);

    cartoes = new QListView(this);
    cartoes->setObjectName(QStringLiteral("cartoes"));
    cartoes->setViewMode(QListView::IconMode);
    cartoes->setResizeMode(QListView::Adjust);
    cartoes->setMovement(QListView::Static);
    // Holds because sizeHint gives the same 190 x 170 to every card. A height that depended on the
    // content would need this turned off, or cards would be laid out with the wrong size.
    cartoes->setUniformItemSizes(true);
    cartoes->setSpacing(4);
    cartoes->setSelectionMode(QAbstractItemView::SingleSelection);
    cartoes->setModel(m_filtro);
    cartoes->setItemDelegate(new CartaoComanda(m_filtro, cartoes));
    // 198 is the card's 190 plus the spacing of 4 on each side, which makes 1020 in all. A change
    // to sizeHint or to the spacing has to be carried over to this number.
    cartoes->setMinimumWidth(5 * 198 + 30); // five cards a row
    connect(cartoes, &QListView::doubleClicked, this, [this] { abrirAtual(); });

    lbTotal = new QLabel(QStringLiteral("Total: 0"), this);
    lbTotal->setObjectName(QStringLiteral("lbTotal"));
    auto* btnNovo = botaoJanela(this, QString(), QStringLiteral("Novo Pedido [F2]"), [this] { novoPedido(); });
    auto* btnBalcao = botaoJanela(this, QString(), QStringLiteral("Venda no Balcão [F3]"), [this] { vendaBalcao(); });
    auto* btnAbrir = botaoJanela(this, QString(), QStringLiteral("Abrir"), [this] { abrirAtual(); });
    btnAutoatendimento = botaoJanela(this, QString(), QStringLiteral("Autoatendimento"), [this] { autoatendimento(); });
    btnPedidosOnline = botaoJanela(this, QString(), QStringLiteral("Pedidos Online"), [this] { pedidosOnline(); });
    auto* btnFechar = botaoJanela(this, QString(), QStringLiteral("Fechar Janela [ESC]"), [this] { reject(); });
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(lbTotal);
    rodape->addStretch(1);
    for (QPushButton* b : {btnNovo, btnBalcao, btnAbrir, btnAutoatendimento, btnPedidosOnline, btnFechar})
        rodape->addWidget(b);

    auto* l = new QVBoxLayout(this);
    l->setMenuBar(barra);
    l->addLayout(topo);
    l->addWidget(cartoes, 1);
    l->addLayout(rodape);

    atalho(QKeySequence(Qt::Key_F2), [this] { novoPedido(); });
    atalho(QKeySequence(Qt::Key_F3), [this] { vendaBalcao(); });
    atalho(QKeySequence(Qt::Key_F4), [this] { abrirAtual(); });
    atalho(QKeySequence(Qt::Key_F5), [this] { atualizar(); });
    atalho(QKeySequence(Qt::Key_F7), [this] { edPesquisa->setFocus(); });
    atalho(QKeySequence(Qt::CTRL | Qt::Key_C), [this] { proximaComandaVenda(); });
    atalho(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { vendaPorSenha(); });
    // The focus starts in the search box; these keys change the current card from there, one step
    // back or forward in the list's order, whatever the number of cards in a row.
    atalho(QKeySequence(Qt::Key_Up), [this] { moverCartao(-1); });
    atalho(QKeySequence(Qt::Key_Down), [this] { moverCartao(1); });

    // Only prepared here. aoPrimeiraExibicao starts it, once there is a company and the permission
    // was given.
    temporizador.setInterval(kIntervaloAtualizacaoMs);
    connect(&temporizador, &QTimer::timeout, this, &TformComandasAtendimento::tique);
    // Every read ends here, whoever asked for it. Being connected in the constructor, this runs
    // before the handler atualizarAgora adds later, so the cards are already up to date when its
    // wait ends.
    connect(m_modelo, &ModeloConsulta::aberturaConcluida, this, [this](bool ok, const QString&) { listaCarregada(ok); });
}

// A window destroyed without being closed does not pass through done, so the read is cancelled
// here as well. The model is a child object and outlives this body: QObject's destructor deletes
// it afterwards.
TformComandasAtendimento::~TformComandasAtendimento() { m_modelo->cancelarSegundoPlano(); }

OrdemComandas TformComandasAtendimento::ordem() const
{
    return rbOrdemAbertura->isChecked() ? OrdemComandas::Abertura : OrdemComandas::Comanda;
}

// The company comes first, then the permission, then the list. A false return leaves before the
// timer is started.
bool TformComandasAtendimento::aoPrimeiraExibicao()
{
    SessaoGlobal.telaVendaAberta = 1;
    // The company window can be closed without a choice, so the session is read again after it
    // instead of taking the change for granted.
    if (lerSessao(&TSessaoGlobal::empresaId).isEmpty()) {
        trocarEmpresa();
        if (lerSessao(&TSessaoGlobal::empresaId).isEmpty()) return false;
    }
    if (!exigirPermissao(Permissao::EfetuarVendasComandas, true, nullptr)) return false;
    // Windows of other modules: their commands stay disabled until those are installed.
    acConsultarFinalizadas->setEnabled(static_cast<bool>(ganchosMenu().janela(QStringLiteral("TformComerciosPesquisa"))));
    btnAutoatendimento->setEnabled(static_cast<bool>(ganchosMenu().janela(QStringLiteral("TformRoboPDV"))));
    atualizar();
    edPesquisa->setFocus();
    carregarMenuMarcado(acAtualizarAutomaticamente, this, false);
    // Started whatever the saved mark says: with the mark off, the first tick stops it.
    temporizador.start();
    return true;
}

// Closing, accepting and rejecting a dialog all pass through done, which makes it the one place to
// stop the work. The timer stops first, so that no tick starts another read after the
// cancellation.
void TformComandasAtendimento::done(int resultado)
{
    temporizador.stop();
    m_modelo->cancelarSegundoPlano();
    TformDialogoBase::done(resultado);
}

void TformComandasAtendimento::tique()
{
    if (!acAtualizarAutomaticamente->isChecked()) {
        temporizador.stop();
        return;
    }
    // A refresh still running is not started again: a slow database never piles them up.
    if (!m_modelo->carregando()) atualizar();
}

// The current sale's id is noted before the read, because the new rows replace the ones the
// selection points to; listaCarregada looks it up again. Company and order are taken at each call,
// so a change to either shows at the next refresh. The button stays disabled until the read ends.
void TformComandasAtendimento::atualizar()
{
    m_manter = comercioAtual();
    btnAtualizar->setEnabled(false);
    m_modelo->abrirEmSegundoPlano(consultaComandasAbertas(lerSessao(&TSessaoGlobal::empresaId), ordem()));
}

// Refreshes and waits for the result in a local event loop, so the window keeps handling events
// meanwhile. True means that this read ended and succeeded.
bool TformComandasAtendimento::atualizarAgora()
{
    atualizar();
    bool ok = false, pronto = false;
    QEventLoop laco;
    auto c = connect(m_modelo, &ModeloConsulta::aberturaConcluida, &laco, [&](bool r, const QString&) {
        ok = r;
        pronto = true;
        laco.quit();
    });
    // The loop is entered only while a read is running: without one, no signal would come to end
    // it, and pronto stays false.
    if (m_modelo->carregando()) laco.exec();
    disconnect(c);
    return pronto && ok;
}

void TformComandasAtendimento::listaCarregada(bool ok)
{
    // Before the test of ok, so that a failed read does not leave the button disabled.
    btnAtualizar->setEnabled(true);
    if (!ok) return; // a failed read is retried by the next refresh; nothing is shown
    m_filtro->filtrar(edPesquisa->text().trimmed());
    const int linhas = m_modelo->linhas();
    // The label counts the cards that pass the search, the title counts all rows read: with 12
    // open sales and 3 matches they show "Total: 3" and "12 comandas abertas".
    lbTotal->setText(QStringLiteral("Total: %1").arg(m_filtro->rowCount()));
    setWindowTitle(QStringLiteral(".:: %1: Vendas por Comandas - %2 ::.")
                       .arg(lerSessao(&TSessaoGlobal::empresaNome),
                            linhas == 1 ? QStringLiteral("1 comanda aberta") : QStringLiteral("%1 comandas abertas").arg(linhas)));
    // The sale selected before the refresh is found by id, since its row may have changed. If it
    // was closed, or the search hides it, its index is invalid and the first card is taken; an
    // empty list selects nothing.
    int alvo = m_manter.isEmpty() ? -1 : m_modelo->localizar("comercioid", m_manter);
    QModelIndex indice = alvo >= 0 ? m_filtro->mapFromSource(m_modelo->index(alvo, 0)) : QModelIndex();
    if (!indice.isValid() && m_filtro->rowCount() > 0) indice = m_filtro->index(0, 0);
    if (indice.isValid()) cartoes->setCurrentIndex(indice);
}

// Empty when no card is current, which callers must test. The view's index belongs to the filter,
// and its row would point to another sale in the source model if it were not mapped.
QString TformComandasAtendimento::comercioAtual() const
{
    const QModelIndex i = cartoes->currentIndex();
    if (!i.isValid()) return QString();
    return m_modelo->valor(m_filtro->mapToSource(i).row(), "comercioid").toString();
}

// Ids in the order shown, taken from the rows that pass the search: with 12 sales read and 3
// matching, 3 ids.
QStringList TformComandasAtendimento::comerciosListados() const
{
    QStringList ids;
    for (int i = 0; i < m_filtro->rowCount(); ++i)
        ids << m_modelo->valor(m_filtro->mapToSource(m_filtro->index(i, 0)).row(), "comercioid").toString();
    return ids;
}

// Works on the rows already in memory, without a query, at each change of the text. A card that is
// still current stays so; the first one is chosen when the filter left none.
void TformComandasAtendimento::filtrarTexto(const QString& texto)
{
    m_filtro->filtrar(texto.trimmed());
    lbTotal->setText(QStringLiteral("Total: %1").arg(m_filtro->rowCount()));
    if (m_filtro->rowCount() > 0 && !cartoes->currentIndex().isValid()) cartoes->setCurrentIndex(m_filtro->index(0, 0));
}

// Enter opens a sale when exactly one card is left. With none or several it just selects the text,
// ready to be typed over.
void TformComandasAtendimento::confirmarPesquisa()
{
    if (m_filtro->rowCount() == 1) {
        cartoes->setCurrentIndex(m_filtro->index(0, 0));
        // Taken before clear(), which triggers filtrarTexto and brings all the cards back.
        const QString id = comercioAtual();
        edPesquisa->clear();
        if (!id.isEmpty()) {
            abrirVenda({id});
            marcarComercioParaEnvio(id);
            atualizar();
        }
    }
    edPesquisa->selectAll();
}

void TformComandasAtendimento::moverCartao(int passo)
{
    const int n = m_filtro->rowCount();
    if (n == 0) return;
    const int atual = cartoes->currentIndex().isValid() ? cartoes->currentIndex().row() : 0;
    // Stops at both ends instead of wrapping: with 5 cards, Down on row 4 gives 5 and is held at
    // 4, and Up on row 0 stays at 0.
    cartoes->setCurrentIndex(m_filtro->index(qBound(0, atual + passo, n - 1), 0));
}

// The common path of the commands that open a sale on a tab number. An exception ends here,
// because Qt does not support one passing through its event loop, and the refresh runs even then.
void TformComandasAtendimento::mostrarVenda(const AberturaVenda& a, bool atualizarDepois)
{
    try {
        abrirVenda(a);
    } catch (const std::exception& e) {
        setWindowTitle(QString::fromUtf8(e.what()));
    }
    if (atualizarDepois) atualizar();
}

void TformComandasAtendimento::novoPedido()
{
    const QString cartao = escolherComanda ? escolherComanda() : QString();
    if (cartao.isEmpty()) {
        atualizar();
        return;
    }
    const QString numero = obterNomeID(QStringLiteral("comandas"), QStringLiteral("numero"), cartao, QString());
    if (numero.isEmpty()) {
        atualizar();
        return;
    }
    // Asked of the database and not of the cards, which may be seconds old: another workstation
    // can have opened the tab since. A sale found is opened under its own id, so the order joins
    // it; a new id is made when there is none.
    const QString aberta =
        comercioAbertoNaComanda(formBanco().Banco(), lerSessao(&TSessaoGlobal::empresaId), numero.toInt());
    mostrarVenda({aberta.isEmpty() ? novoId() : aberta, 0, 0, numero, QString()});
}

// Number 0 and a fresh id each time: unlike novoPedido, no open sale is looked for.
void TformComandasAtendimento::vendaBalcao() { mostrarVenda({novoId(), 0, 0, QStringLiteral("0"), QString()}); }

void TformComandasAtendimento::vendaSemRegistro()
{
    // The sale is undone when the window closes: only who may cancel sales may run it.
    if (!verificarPermissao(Permissao::CancelarNegociacao, true)) return;
    // Kept in a variable because the same id is needed after the window closes, to undo the sale.
    const QString id = novoId();
    try {
        abrirVenda({id, 0, 0, QStringLiteral("0"), QString()});
    } catch (const std::exception& e) {
        mensagens().erro(QStringLiteral("Erro 35: ") + QString::fromUtf8(e.what()));
    }
    QString motivo;
    // Reached after an exception too, since the window may have stored something before it failed.
    // Mantida and Falhou tell the user what became of the sale; the other results need no message.
    switch (encerrarVendaSemRegistro(formBanco().Banco(), id, &motivo)) {
    case ResultadoSemRegistro::Mantida:
        mensagens().avisar(motivo + QStringLiteral(", por isso não foi desfeita e continua registrada."));
        break;
    case ResultadoSemRegistro::Falhou:
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro 35: não foi possível desfazer a venda sem registro."), motivo));
        break;
    default:
        break;
    }
}

// Asks the user nothing: the number comes from proximaComanda for the session's company, and the
// sale gets a new id.
void TformComandasAtendimento::proximaComandaVenda()
{
    const int n = proximaComanda(formBanco().Banco(), lerSessao(&TSessaoGlobal::empresaId));
    mostrarVenda({novoId(), 0, 0, QString::number(n), QString()});
}

// A next number of 0 in the session means that none was set yet, and the user is asked for the
// first. Answering 50 opens a sale numbered 50, identified as "Senha: 50", and stores 51, which
// the next call uses without asking.
void TformComandasAtendimento::vendaPorSenha()
{
    int senha = 0;
    {
        // The lock covers just the read and, further down, the write. Held across the dialog, it
        // would block whoever needs the session for as long as the user takes to answer.
        QMutexLocker l(&travaSessao());
        senha = SessaoGlobal.proximaSenha;
    }
    if (senha == 0) {
        int primeira = 0;
        if (perguntarPrimeiraSenha && perguntarPrimeiraSenha(&primeira)) senha = primeira;
    }
    {
        QMutexLocker l(&travaSessao());
        // Counted whether or not the sale is kept: the number was handed out.
        SessaoGlobal.proximaSenha = senha + 1;
    }
    mostrarVenda({novoId(), 0, 0, QString::number(senha), QStringLiteral("Senha: %1").arg(senha)});
}

// The sale is marked for sending after its window has returned. An exception skips the mark and
// the refresh and closes this screen, unlike in mostrarVenda, which stays open.
void TformComandasAtendimento::abrirAtual()
{
    const QString id = comercioAtual();
    if (id.isEmpty()) return;
    try {
        abrirVenda({id});
        marcarComercioParaEnvio(id);
        atualizar();
    } catch (const std::exception&) {
        reject();
    }
}

void TformComandasAtendimento::iniciarTodas()
{
    QString erro;
    const int n = iniciarTodasComandas(formBanco().Banco(), lerSessao(&TSessaoGlobal::empresaId),
                                       lerSessao(&TSessaoGlobal::usuarioId), lerSessao(&TSessaoGlobal::imovelId), &erro);
    // A negative count is the failure. Zero is not one: the list is refreshed and the message
    // shown as usual.
    if (n < 0) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao iniciar as comandas. Nenhuma venda foi iniciada."), erro));
        return;
    }
    atualizar();
    mensagens().informar(QStringLiteral("Todas as comandas cadastradas e ativas foram Iniciadas"));
}

void TformComandasAtendimento::cancelarTodas()
{
    if (!verificarPermissao(Permissao::CancelarNegociacao, true)) return;
    if (!mensagens().confirmar(QStringLiteral("Você tem certeza que deseja CANCELAR todas as vendas que estão abertas?")))
        return;
    // Read after the confirmation, because the timer can refresh the cards while the question is
    // on the screen.
    const QStringList ids = comerciosListados();
    if (ids.isEmpty()) {
        mensagens().informar(QStringLiteral("Nenhuma comanda aberta..."));
        return;
    }
    QString erro;
    QStringList mantidas;
    // The ids go in a single call, so a failure leaves all of them as they were. mantidas brings
    // back the sales that were passed over in a successful run.
    if (!cancelarComerciosComLancamentos(formBanco().Banco(), ids, &erro, &mantidas)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao cancelar as vendas. Nenhuma venda foi cancelada."), erro));
        return;
    }
    atualizar();
    if (mantidas.isEmpty()) {
        mensagens().informar(QStringLiteral("Todas as vendas abertas foram CANCELADAS."));
        return;
    }
    // With 10 ids and 2 kept, the text says "8 de 10" and lists the 2 below it.
    mensagens().avisar(QStringLiteral("%1 de %2 vendas foram CANCELADAS. Ficaram como estão, pois mudaram depois que a "
                                      "lista foi lida:\r\r")
                           .arg(ids.size() - mantidas.size())
                           .arg(ids.size()) +
                       mantidas.join(QStringLiteral("\r")));
}

// The choice arrives through the session and not from the dialog: atualizar reads the company
// there, so a window closed without a choice just reads the same list again.
void TformComandasAtendimento::trocarEmpresa()
{
    TformEmpresasPesquisa empresas(this);
    empresas.modoTroca = 1;
    empresas.exec();
    atualizar();
}

void TformComandasAtendimento::cadastroComandas()
{
    TformComandasPesquisa p(this);
    p.exec();
}

// The window is found by name in the registered hooks, so this screen does not depend on its
// class; without a hook nothing happens. qobject_cast gives null for a null pointer or for a
// widget that is not a dialog, and exec is then skipped.
void TformComandasAtendimento::consultarFinalizadas()
{
    const GanchosMenu::CriarJanela criar = ganchosMenu().janela(QStringLiteral("TformComerciosPesquisa"));
    if (!criar) return;
    QWidget* janela = criar(this, {{"titulo", QStringLiteral("Vendas")}, {"tipo", 0}, {"status", 1}}, nullptr);
    if (auto* d = qobject_cast<QDialog*>(janela)) d->exec();
}

void TformComandasAtendimento::autoatendimento()
{
    const GanchosMenu::CriarJanela criar = ganchosMenu().janela(QStringLiteral("TformRoboPDV"));
    if (!criar) return;
    if (lerSessao(&TSessaoGlobal::imovelId).isEmpty()) {
        TformImoveisPesquisa imoveis(this);
        imoveis.modoTroca = 1;
        imoveis.exec();
    }
    // Read again because the property window can be closed without a choice.
    if (lerSessao(&TSessaoGlobal::imovelId).isEmpty()) {
        mensagens().avisar(QStringLiteral("É necessário escolher um imóvel antes de começar."));
        return;
    }
    QWidget* janela = criar(this, {{"empresaid", lerSessao(&TSessaoGlobal::empresaId)}}, nullptr);
    if (auto* d = qobject_cast<QDialog*>(janela)) {
        d->exec();
        // The window is a child of this screen and would otherwise stay in memory until the screen
        // goes. deleteLater leaves the deletion to the event loop, after the current handlers have
        // finished.
        d->deleteLater();
    }
}

// Reuses the monitor if it exists. One left under another parent is moved here with its window
// flags passed again, since setParent without them would turn it into an embedded widget.
void TformComandasAtendimento::pedidosOnline()
{
    // A window of this screen: while the screen runs modally, only its own windows take input,
    // so the counter accepts orders without closing it first.
    QPointer<TformPedidosOnline>& j = monitorPedidos();
    if (!j) j = new TformPedidosOnline(this);
    else if (j->parentWidget() != this) j->setParent(this, j->windowFlags());
    // After setParent, which hides the window it moves. raise() brings forward a monitor that was
    // already open behind this screen.
    j->showMaximized();
    j->raise();
}
