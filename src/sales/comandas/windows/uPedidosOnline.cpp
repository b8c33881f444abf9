/*
 * Lists the orders waiting for confirmation and lets the user accept, refuse or open them, by hand
 * or from a timer. The buttons and the acceptance timer all end in decidir(), which settles one
 * order, reloads the list, sends the pending production tickets to print and writes to the log.
 * Two timers drive the automatic part: one accepts and prints, the other reloads the list. Both
 * run from showEvent() until done(), and each tick first checks its own tick box. Database errors
 * go to the log, not to a dialog, so an unattended window is never held up by one.
 */
#include "sales/comandas/windows/uPedidosOnline.h"

#include "core/data/conexao/uBanco.h"
#include "core/mensagens.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/formatoRegional.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/posicoes/configINIJanelas.h"
#include "sales/comandas/funcaoPedidosOnline.h"
#include "sales/windows/abridoresVendas.h"
#include "sales/documento/windows/uComerciosFormulario.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Any non-zero mode counts as production. The session is read at each call, so a change of mode
// counts from the next tick on.
bool producao() { return SessaoGlobal.modoProducao.load() != 0; }
}

// Builds the two pages, connects the controls and starts the acceptance timer. The list stays
// empty until the first showEvent() calls carregar(), so building the window runs no query of its
// own.
TformPedidosOnline::TformPedidosOnline(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formPedidosOnline"), pai)
    , m_modelo(nullptr)
{
    setWindowTitle(QStringLiteral(".:: Monitorar os Pedidos Recebidos por: Cliente Online | QRCode Comandas | "
                                  "Funcionário Online | Outros Computadores ::."));
    // The default way to open an order. The order-tab number and identification are cleared so
    // that nothing left in the sale window goes along with this order. exec() blocks until that
    // window closes, which is why abrirAtual() can reload the list right after the call.
    abrirPedido = [](const QString& id, int tipo, int subtipo) {
        TformComerciosFormulario* j = janelaComercios();
        j->id = id;
        j->tipo = tipo;
        j->subtipo = subtipo;
        j->comanda.clear();
        j->identificacao.clear();
        j->exec();
    };
    m_modelo = new ModeloConsulta(this);
    // The first text of each entry is the name of a column in the query's result. "codigo" is no
    // table column: carregar() adds it to the SELECT.
    m_modelo->definirColunas({
        {"codigo", QStringLiteral("Código"), 70},
        {"identificacao", QStringLiteral("Identificação"), 200},
        {"pessoanome", QStringLiteral("Nome da Pessoa"), 220},
        {"total", QStringLiteral("Total"), 90, FormatoCampo::Moeda, Qt::AlignRight | Qt::AlignVCenter},
        {"abertura", QStringLiteral("Data"), 140},
    });

    abas = new QTabWidget(this);
    QWidget* aguardando = novaPagina(abas, QStringLiteral("Pedidos Aguardando"));
    // The cast is unchecked: it relies on novaPagina() giving the page a QVBoxLayout. Another kind
    // of layout there would break the calls below.
    auto* la = static_cast<QVBoxLayout*>(aguardando->layout());
    la->addWidget(new QLabel(QStringLiteral("Lista dos Pedidos Recebidos Online Aguardando Confirmação"), aguardando));
    grade = new QTableView(aguardando);
    grade->setObjectName(QStringLiteral("grade"));
    grade->setModel(m_modelo);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->horizontalHeader()->setStretchLastSection(true);
    connect(grade, &QTableView::doubleClicked, this, [this] { abrirAtual(); });
    la->addWidget(grade, 1);
    btnAceitar = new QPushButton(QStringLiteral("Aceitar"), aguardando);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), aguardando);
    btnCarregarOnline = new QPushButton(QStringLiteral("Carregar Online"), aguardando);
    // Orders reach the table through the order-tab server and the cloud pull; there is no
    // fetch of this window's own to run.
    btnCarregarOnline->setEnabled(false);
    btnCarregarOnline->setToolTip(
        QStringLiteral("Os pedidos chegam pelo servidor de comandas e pela sincronização com a nuvem."));
    PedidosOnlineAceitarAutomaticamente =
        caixaSelecao(aguardando, QStringLiteral("PedidosOnlineAceitarAutomaticamente"),
                     QStringLiteral("Aceitar Pedidos Online AutomAticamente"));
    PedidosOnlineReceberAutomaticamente =
        caixaSelecao(aguardando, QStringLiteral("PedidosOnlineReceberAutomaticamente"),
                     QStringLiteral("Receber Automaticamente os Pedidos Online"));
    // clicked comes only from the user's action, while toggled would also fire when showEvent()
    // restores the saved state and would write it straight back.
    for (QCheckBox* c : {PedidosOnlineAceitarAutomaticamente, PedidosOnlineReceberAutomaticamente})
        connect(c, &QCheckBox::clicked, this, [c] { salvarCheckBox(c); });
    connect(btnAceitar, &QPushButton::clicked, this, &TformPedidosOnline::aceitar);
    connect(btnCancelar, &QPushButton::clicked, this, &TformPedidosOnline::recusar);
    auto* botoes = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{btnAceitar, btnCancelar, btnCarregarOnline,
                                                      PedidosOnlineAceitarAutomaticamente,
                                                      PedidosOnlineReceberAutomaticamente})
        botoes->addWidget(w);
    botoes->addStretch(1);
    la->addLayout(botoes);

    QWidget* logs = novaPagina(abas, QStringLiteral("Logs da Sincronização"));
    auto* ll = static_cast<QVBoxLayout*>(logs->layout());
    memoLog = new QPlainTextEdit(logs);
    memoLog->setObjectName(QStringLiteral("memoLog"));
    memoLog->setReadOnly(true);
    memoLog->setPlainText(QStringLiteral("Relatório dos Pedidos Online..."));
    ll->addWidget(memoLog, 1);
    ll->addWidget(new QLabel(QStringLiteral("Tempo em Segundos para Sincronização (Se for usar o QRCode, coloque um "
                                            "intervalo menor, caso for apenas os pedidos online, deixe um intervalo maior)"),
                             logs));
    edSegundos = new QLineEdit(QStringLiteral("6"), logs);
    edSegundos->setObjectName(QStringLiteral("edSegundos"));
    // The upper limit is one day. Multiplied by 1000 it gives 86,400,000 ms, which still fits the
    // int that QTimer takes.
    edSegundos->setValidator(new QIntValidator(0, 86400, edSegundos));
    connect(edSegundos, &QLineEdit::editingFinished, this, &TformPedidosOnline::aplicarIntervalo);
    ll->addWidget(edSegundos);
    abas->setCurrentIndex(0);

    auto* btnFechar = new QPushButton(QStringLiteral("Fechar Janela [ESC]"), this);
    // reject() ends in done(), as ESC does, so either way of closing stops both timers.
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    auto* l = new QVBoxLayout(this);
    l->addWidget(abas, 1);
    l->addWidget(btnFechar, 0, Qt::AlignRight);

    temporizadorAceitar.setInterval(5000);
    connect(&temporizadorAceitar, &QTimer::timeout, this, &TformPedidosOnline::tiqueAceitar);
    connect(&temporizadorReceber, &QTimer::timeout, this, &TformPedidosOnline::tiqueReceber);
    temporizadorAceitar.start();
}

// Prepares the window again each time it is shown: list, interval, tick boxes and timers.
void TformPedidosOnline::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // A spontaneous event comes from the window system, for instance when a minimised window is
    // restored. Going on would throw away the interval the user typed.
    if (e->spontaneous()) return;
    // These are seconds: 3000 is 50 minutes, and outside production the wait is 20 seconds. The
    // box gets the same number, so it shows the interval in force.
    const int segundos = producao() ? 3000 : 20;
    temporizadorReceber.setInterval(segundos * 1000);
    carregar();
    edSegundos->setText(QString::number(segundos));
    carregarCheckBox(PedidosOnlineAceitarAutomaticamente, false);
    carregarCheckBox(PedidosOnlineReceberAutomaticamente, false);
    temporizadorReceber.start();
    temporizadorAceitar.start();
}

// The window object lives on after closing, so the timers must be stopped here, or a hidden window
// would go on accepting and printing orders. showEvent() starts them again.
void TformPedidosOnline::done(int resultado)
{
    temporizadorAceitar.stop();
    temporizadorReceber.stop();
    TformDialogoBase::done(resultado);
    hide();
}

// The text follows the date with nothing between them, so callers begin theirs with a space, as in
// " - ...".
void TformPedidosOnline::registrar(const QString& texto)
{
    memoLog->appendPlainText(localeBR().toString(QDateTime::currentDateTime(), QLocale::ShortFormat) + texto);
}

void TformPedidosOnline::carregar()
{
    QString erro;
    ConsultaSQL c = consultaPedidosAguardando();
    // Adds the short code shown in the grid, the first five characters of the id. The replacement
    // needs the exact text "SELECT c.*," in the shared query; if that wording changes, nothing is
    // replaced and the column has no value to show.
    c.texto.replace(QStringLiteral("SELECT c.*,"), QStringLiteral("SELECT c.*, SUBSTRING(c.\"id\" FROM 1 FOR 5) AS \"codigo\","));
    if (!m_modelo->abrir(formBanco().Banco(), c, &erro)) {
        registrar(QStringLiteral(" ") + erro);
        return;
    }
    m_modelo->buscarTodas();
    // Selecting the first row gives the buttons and the acceptance timer a definite order to act
    // on after each reload.
    if (m_modelo->linhas() > 0) grade->selectRow(0);
}

// The id of the selected order, or of the first one when the grid has no current row. An empty
// list gives an empty id, which decidir() takes as nothing to do.
QString TformPedidosOnline::pedidoAtual() const
{
    if (m_modelo->linhas() == 0) return QString();
    const int linha = grade->currentIndex().isValid() ? grade->currentIndex().row() : 0;
    return m_modelo->valor(linha, "id").toString();
}

// The one path for both decisions. A database failure ends it before the reload and the printing,
// so the order stays in the list for another try.
void TformPedidosOnline::decidir(int status)
{
    const QString id = pedidoAtual();
    if (id.isEmpty()) return;
    QString empresa, erro, motivo;
    // Only a refusal asks for a reason. Leaving the question without answering keeps the order
    // waiting.
    if (status == kStatusComercioCancelado
        && !mensagens().perguntarTexto(QStringLiteral("Recusar Pedido"), "Motivo da recusa do pedido #" + id.left(5).toUpper() + ":", motivo))
        return;
    const DecisaoPedido d = decidirPedidoOnline(formBanco().Banco(), id, status, &empresa, &erro, motivo);
    if (d == DecisaoPedido::Falhou) {
        registrar(QStringLiteral(" ") + erro);
        return;
    }
    // Another workstation was first: this is logged and the flow goes on, so that the reload below
    // takes the order off the list.
    if (d == DecisaoPedido::JaDecidido)
        registrar(QStringLiteral(" - O pedido #%1 já foi aceito ou cancelado em outro computador.").arg(id.left(5).toUpper()));
    else if (status == kStatusComercioAberto && !empresa.isEmpty())
        m_empresasAceitas.insert(empresa);
    carregar();
    imprimirSolicitados();
    registrar(QStringLiteral(" ## Enviando os dados locais..."));
}

void TformPedidosOnline::aceitar() { decidir(kStatusComercioAberto); }
void TformPedidosOnline::recusar() { decidir(kStatusComercioCancelado); }

void TformPedidosOnline::imprimirSolicitados()
{
    QStringList empresas{lerSessao(&TSessaoGlobal::empresaId)};
    for (const QString& e : m_empresasAceitas) empresas << e;
    imprimirProducaoPendente(formBanco().Banco(), empresas, !producao(), [this](const QString& t) {
        // Messages that already begin with a space are kept; the others get the " - " that
        // separates them from the date.
        registrar(t.startsWith(' ') ? t : QStringLiteral(" - ") + t);
    });
}

void TformPedidosOnline::abrirAtual()
{
    if (m_modelo->linhas() == 0) return;
    const int linha = grade->currentIndex().isValid() ? grade->currentIndex().row() : 0;
    abrirPedido(m_modelo->valor(linha, "id").toString(), m_modelo->valor(linha, "tipo").toInt(),
                m_modelo->valor(linha, "subtipo").toInt());
    // The order may have been decided or changed in the sale window, so the list is read again.
    carregar();
}

// Each tick settles one order, the current row. With three waiting orders and no failure it takes
// three ticks, about 15 seconds.
void TformPedidosOnline::tiqueAceitar()
{
    if (!PedidosOnlineAceitarAutomaticamente->isChecked()) return;
    if (m_modelo->linhas() > 0) {
        registrar(QStringLiteral(" - Aceitando todos pedidos pendentes..."));
        aceitar(); // prints the waiting lines too
        return;
    }
    if (!producao()) {
        registrar(QStringLiteral(" - Modo DEV - Nada pendente..."));
        registrar(QStringLiteral(" - Modo DEV - Mandando imprimir pedidos pendentes..."));
    }
    // With nothing to accept, the tick still looks for tickets, so lines added to sales already
    // open get printed too.
    imprimirSolicitados();
}

void TformPedidosOnline::tiqueReceber()
{
    if (!PedidosOnlineReceberAutomaticamente->isChecked()) return;
    registrar(QStringLiteral(" - Ativando busca automática..."));
    temporizadorReceber.stop();
    carregar();
}

// Runs when editing of the box ends. Text that is no number leaves the interval as it was; a
// number goes through intervaloRecebimentoSegundos() with the current mode, and its answer in
// seconds becomes milliseconds for the timer.
void TformPedidosOnline::aplicarIntervalo()
{
    bool ok = false;
    const int digitado = edSegundos->text().toInt(&ok);
    if (!ok) return;
    temporizadorReceber.setInterval(intervaloRecebimentoSegundos(digitado, producao()) * 1000);
}
