/*
 * Runs the window in which a room's stay is reserved, occupied, charged, checked out, cancelled or
 * reopened. The constructor builds the widgets; on showing, the stay's id is settled, the tariffs
 * are read, and aoCarregar fits the pages to a new or a stored stay. User actions change the
 * record buffer returned by registro(), and most of them pass through salvarOcupacao, which writes
 * the stay and then refreshes lists, totals and enabled controls in that order. The order matters
 * because the guest count used for pricing is the number of rows loaded in the guest grid. The
 * stay's id also serves as the id of its sale, service order and task, so those windows are opened
 * with it. Results from the data functions go through tratarResultado, which tells the user what
 * happened and says whether the caller may go on.
 */
#include "modules/hospedagem/windows/uOcupacoesFormulario.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/tabelaPermissoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/funcaoLog.h"
#include "core/records/ganchosCadastros.h"
#include "sales/ganchosVendas.h"
#include "core/mensagens.h"
#include "core/mensagensTitulo.h"
#include "core/records/funcaoExcluirLinha.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/uGradeConsulta.h"
#include "modules/hospedagem/funcaoOcupacoesAtendimento.h"
#include "modules/hospedagem/windows/uOcupacoesFNRH.h"
#include "modules/servicos/windows/campoVinculo.h"
#include "modules/servicos/windows/abrirPorNome.h"
#include "modules/servicos/os/windows/uOsFormulario.h"
#include "modules/servicos/tarefas/windows/uTarefasFormulario.h"
#include "registers/imoveis/windows/uComodosPesquisa.h"
#include "sales/documento/funcaoComercioItens.h"
#include "sales/documento/funcaoComercioTotais.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// These are button ids inside rgStatus, not stored status values; the idClicked handler translates
// them to kOcupacaoReservada and kOcupacaoOcupada.
constexpr int kRadioReservado = 0;
constexpr int kRadioOcupado = 1;
// A guest or an entry taken off the stay.
constexpr int kRemovido = -1;

// The starting text stays on screen until mostrarResumo writes a real amount, so a failed first
// read leaves the box showing it.
QLineEdit* caixaMoeda(const QString& nome, QWidget* pai)
{
    auto* e = new QLineEdit(QStringLiteral("*R$ 0,00 *"), pai);
    e->setObjectName(nome);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    return e;
}

// The technical detail is joined to the message first, so the support line ends up last, after a
// blank line.
QString comSuporte(const QString& texto, const QString& detalhe)
{
    return comDetalheTecnico(texto, detalhe) + QStringLiteral("\n\nSe este problema continuar, entre em contato com o suporte!");
}
}

// The tab widget has to exist before the page builders run, because each of them parents its page
// to abas. The page pointers are kept since tabs are later shown and hidden through indexOf on the
// page, not by a fixed position.
TformOcupacoesFormulario::TformOcupacoesFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formOcupacoesFormulario"), QStringLiteral("ocupacoes"), pai)
{
    // Closing is this window's own rule (it saves, or asks, itself).
    m_perguntarAoFechar = false;
    setWindowTitle(QStringLiteral(".:: Registro de Ocupações de Cômodos ::."));
    resize(980, 640);
    // Both pickers are held as callable members: adicionarHospede and trocarQuarto call whatever
    // is assigned here and treat an empty string as nothing chosen.
    escolherPessoa = [](QWidget* janela) { return ganchosCadastros().escolherPessoa(janela); };
    escolherComodo = [](QWidget* janela) {
        return escolherNaPesquisa<TformComodosPesquisa>(janela, [](TformComodosPesquisa& p) {
            // The search is set to rooms for rental and to active ones, then the radio buttons
            // that could change either choice are disabled, so the user picks within those limits.
            p.definirUso(UsoComodo::Locacao);
            p.semFerramentas = true; // a room is picked here, not registered
            p.mostrarSituacao(expressaoEstadoComodo());
            for (QRadioButton* r : {p.rbTodos, p.rbEntrega, p.rbLocacao}) r->setEnabled(false);
            if (p.rbAtivo) p.rbAtivo->setChecked(true);
            for (QRadioButton* r : {p.rbAtivo, p.rbInativo, p.rbExcluido})
                if (r) r->setEnabled(false);
        });
    };

    QMenuBar* menu = montarMenu();
    lbmsg = new QLabel(this);
    lbmsg->setObjectName(QStringLiteral("lbmsg"));
    lbmsg->setStyleSheet(QStringLiteral("color: red"));
    lbmsg->hide();
    montarReserva();

    abas = new QTabWidget(this);
    abas->setObjectName(QStringLiteral("abas"));
    pgPrincipal = paginaPrincipal();
    abas->addTab(pgPrincipal, QStringLiteral("Dados Principais"));
    pgHospedes = paginaHospedes();
    abas->addTab(pgHospedes, QStringLiteral("Hóspedes"));
    pgFinanceiro = paginaFinanceiro();
    abas->addTab(pgFinanceiro, QStringLiteral("Financeiro"));
    pgItens = paginaItens();
    abas->addTab(pgItens, QStringLiteral("Itens Vendidos"));
    pgNovo = paginaNovoRegistro();
    abas->addTab(pgNovo, QStringLiteral("Iniciando um Novo Registro"));
    montarBotoesDaJanela();

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addWidget(lbmsg);
    layout->addWidget(GrupoReserva);
    // The stretch of 1 gives spare height to the tabs, and the reservation box above keeps its
    // natural size.
    layout->addWidget(abas, 1);
    layout->addWidget(barraBotoes());
}

// Actions are stored as members where other methods need them later: adaptarAoStatus enables the
// cancel, reopen and room change actions by status, aoMostrar enables the receipt, and finalizar
// triggers it.
QMenuBar* TformOcupacoesFormulario::montarMenu()
{
    auto* menu = new QMenuBar(this);
    QMenu* impressao = menu->addMenu(QStringLiteral("Impressão"));
    acFNRH = impressao->addAction(QStringLiteral("Ficha Nacional de Registro de Hóspedes (FNRH)"));
    acCupom = impressao->addAction(QStringLiteral("Cupom de Venda..."));
    QMenu* extras = menu->addMenu(QStringLiteral("Ações Extras"));
    acCancelar = extras->addAction(QStringLiteral("Cancelar Registro..."));
    acReabrirReserva = extras->addAction(QStringLiteral("Reabrir como Reserva..."));
    acReabrirOcupado = extras->addAction(QStringLiteral("Reabrir como Ocupado..."));
    acTrocarQuarto = extras->addAction(QStringLiteral("Trocar Quarto..."));
    acOrdemServico = extras->addAction(QStringLiteral("Acessar Ordem de Serviço..."));
    acTarefa = extras->addAction(QStringLiteral("Acessar Tarefa..."));

    connect(acFNRH, &QAction::triggered, this, &TformOcupacoesFormulario::abrirFNRH);
    connect(acCupom, &QAction::triggered, this, &TformOcupacoesFormulario::imprimirCupom);
    connect(acCancelar, &QAction::triggered, this, &TformOcupacoesFormulario::cancelarRegistro);
    // Both reopening actions share one method and differ just in the status the stay goes back to.
    connect(acReabrirReserva, &QAction::triggered, this, [this] { reabrir(kOcupacaoReservada); });
    connect(acReabrirOcupado, &QAction::triggered, this, [this] { reabrir(kOcupacaoOcupada); });
    connect(acTrocarQuarto, &QAction::triggered, this, &TformOcupacoesFormulario::trocarQuarto);
    // The service order is opened under the stay's own id, so the two records are matched by
    // sharing a key instead of through a separate link column.
    connect(acOrdemServico, &QAction::triggered, this, [this] {
        TformOsFormulario os(this);
        os.id = id;
        os.exec();
    });
    connect(acTarefa, &QAction::triggered, this, [this] {
        TformTarefasFormulario t(this);
        // The task takes the stay's id twice, as its own key and as the service order it belongs
        // to.
        t.id = id;
        t.osid = id;
        t.exec();
    });
    return menu;
}

// The column name ties the field to the record, and the object name identifies the widget. Callers
// use the returned pointer directly, so the format given here has to remain one for which
// criarCampo builds a QDateTimeEdit.
QDateTimeEdit* TformOcupacoesFormulario::campoMomento(QWidget* pai, const char* coluna, const char* nome)
{
    return qobject_cast<QDateTimeEdit*>(criarCampo(
        pai, {.coluna = QString::fromLatin1(coluna), .formato = FormatoEdicao::DataHora, .nome = QString::fromLatin1(nome)}));
}

// Labels go in row 0 and their fields in row 1, one column per moment. The buttons sit in row 2,
// columns 2 and 3, which places confirming under the expected entry and the change to an
// occupation under the expected exit.
void TformOcupacoesFormulario::montarReserva()
{
    GrupoReserva = new QGroupBox(QStringLiteral("Reserva"), this);
    GrupoReserva->setObjectName(QStringLiteral("GrupoReserva"));
    auto* lr = new QGridLayout(GrupoReserva);
    cpReserva = campoMomento(GrupoReserva, "reserva", "cpReserva");
    cpConfirmacao = campoMomento(GrupoReserva, "confirmacao", "cpConfirmacao");
    cpEntradaPrevista = campoMomento(GrupoReserva, "entradaprevista", "cpEntradaPrevista");
    cpSaidaPrevista = campoMomento(GrupoReserva, "saidaprevista", "cpSaidaPrevista");
    const std::pair<const char*, QDateTimeEdit*> reservas[] = {{"Data do Registro", cpReserva},
                                                               {"Data da Confirmação", cpConfirmacao},
                                                               {"Entrada Prevista", cpEntradaPrevista},
                                                               {"Saída Prevista", cpSaidaPrevista}};
    int coluna = 0;
    for (const auto& [rotulo, campo] : reservas) {
        // The literals hold accented letters such as those in "Confirmação", so they must be read
        // as UTF-8; fromLatin1 would garble them. The label uses the column before the next line
        // advances it.
        lr->addWidget(new QLabel(QString::fromUtf8(rotulo), GrupoReserva), 0, coluna);
        lr->addWidget(campo, 1, coluna++);
    }
    btnConfirmarReserva = criarBotao(QStringLiteral("Confirmar Reserva"), QStringLiteral("btnConfirmarReserva"), GrupoReserva);
    btnTransformarOcupacao =
        criarBotao(QStringLiteral("Transformar em Ocupação"), QStringLiteral("btnTransformarOcupacao"), GrupoReserva);
    // Hidden until the reservation exists in storage: aoCarregar shows it for a stored stay, and
    // salvarOcupacao or confirmarReserva after a first save.
    btnTransformarOcupacao->hide();
    lr->addWidget(btnConfirmarReserva, 2, 2);
    lr->addWidget(btnTransformarOcupacao, 2, 3);
    connect(btnConfirmarReserva, &QPushButton::clicked, this, &TformOcupacoesFormulario::confirmarReserva);
    connect(btnTransformarOcupacao, &QPushButton::clicked, this, &TformOcupacoesFormulario::transformarEmOcupacao);
}

// caixaTarifa must run before the warning label is placed, because it is the method that creates
// lbTarifaAviso. The empty stretched row 4 pushes the boxes to the top.
QWidget* TformOcupacoesFormulario::paginaPrincipal()
{
    auto* pagina = new QWidget(abas);
    auto* lp = new QGridLayout(pagina);
    lp->addWidget(caixaTarifa(pagina), 0, 0, 1, 2);
    lp->addWidget(caixaEfetivas(pagina), 1, 0, 1, 2);
    lp->addWidget(caixaFinanceira(pagina), 2, 0, 1, 2);
    lp->addWidget(lbTarifaAviso, 3, 0, 1, 2);
    lp->setRowStretch(4, 1);
    return pagina;
}

// Builds the tariff box and, as a side effect, the warning label that paginaPrincipal places
// outside it. The quantity is read-only because it is a result of saving the stay, not something
// the user types.
QGroupBox* TformOcupacoesFormulario::caixaTarifa(QWidget* pagina)
{
    GrupoTarifa = new QGroupBox(QStringLiteral("Informações sobre a tarifa"), pagina);
    GrupoTarifa->setObjectName(QStringLiteral("GrupoTarifa"));
    auto* lt = new QGridLayout(GrupoTarifa);
    edQuantidade = new QLineEdit(GrupoTarifa);
    edQuantidade->setObjectName(QStringLiteral("edQuantidade"));
    edQuantidade->setReadOnly(true);
    edQuantidade->setPlaceholderText(QStringLiteral("Automático..."));
    lbTarifa = new QLabel(QStringLiteral("Tarifa de Cobrança"), GrupoTarifa);
    edComboTarifa = new QComboBox(GrupoTarifa);
    edComboTarifa->setObjectName(QStringLiteral("edComboTarifa"));
    // The tariffs are read after the box is shown: it grows to show the longest name whole.
    edComboTarifa->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The binding lets the combo write the chosen tariff's id to tarifaid, which the handler
    // further down reads back from the record.
    vincular(edComboTarifa, QStringLiteral("tarifaid"));
    // Outside the tariff group, which hides while the stay has no exit: the stay's tariff is
    // told missing whatever its dates.
    lbTarifaAviso = new QLabel(pagina);
    lbTarifaAviso->setObjectName(QStringLiteral("lbTarifaAviso"));
    lbTarifaAviso->setWordWrap(true);
    lbTarifaAviso->setStyleSheet(QStringLiteral("color: red"));
    lbTarifaAviso->hide();
    lt->addWidget(new QLabel(QStringLiteral("Quantidade"), GrupoTarifa), 0, 0);
    lt->addWidget(edQuantidade, 1, 0);
    lt->addWidget(lbTarifa, 0, 1);
    lt->addWidget(edComboTarifa, 1, 1);
    lt->setColumnStretch(1, 1);
    // Qt emits activated when the user picks an item, not when code fills the combo, so
    // carregarTarifas does not cause a save. A stay still being inserted just takes the new tariff
    // in its buffer; a stored one is saved and recounted at once.
    connect(edComboTarifa, QOverload<int>::of(&QComboBox::activated), this, [this] {
        m_tarifa = tarifaDaOcupacao(m_tarifas, registro().valor(QStringLiteral("tarifaid")).toString());
        lbTarifaAviso->setVisible(!m_tarifa);
        if (armazenada()) salvarOcupacao();
    });
    return GrupoTarifa;
}

// Holds the actual entry and exit, with clickable captions that fill in the current time, and the
// status choice. Once the stay is finished or cancelled, adaptarAoStatus hides the radio group and
// shows lbstatus beside its place.
QGroupBox* TformOcupacoesFormulario::caixaEfetivas(QWidget* pagina)
{
    auto* efetivas = new QGroupBox(pagina);
    auto* le = new QGridLayout(efetivas);
    lbEntradaEfetiva = criarRotuloClicavel(QStringLiteral("Entrada Efetiva"), QStringLiteral("lbEntradaEfetiva"), efetivas);
    lbSaidaEfetiva = criarRotuloClicavel(QStringLiteral("Saída Efetiva"), QStringLiteral("lbSaidaEfetiva"), efetivas);
    cpEntradaEfetiva = campoMomento(efetivas, "entradaefetiva", "cpEntradaEfetiva");
    cpSaidaEfetiva = campoMomento(efetivas, "saidaefetiva", "cpSaidaEfetiva");
    le->addWidget(lbEntradaEfetiva, 0, 0);
    le->addWidget(cpEntradaEfetiva, 1, 0);
    le->addWidget(lbSaidaEfetiva, 0, 1);
    le->addWidget(cpSaidaEfetiva, 1, 1);
    GrupoStatus = new QGroupBox(QStringLiteral("Status"), efetivas);
    GrupoStatus->setObjectName(QStringLiteral("GrupoStatus"));
    auto* ls = new QHBoxLayout(GrupoStatus);
    rgStatus = new QButtonGroup(this);
    for (const auto& [texto, idRadio] : {std::pair{"Reservado", kRadioReservado}, {"Ocupado", kRadioOcupado}}) {
        // fromLatin1 is enough here because both captions are plain ASCII; a caption with accents
        // would need fromUtf8 as in montarReserva.
        auto* r = new QRadioButton(QString::fromLatin1(texto), GrupoStatus);
        rgStatus->addButton(r, idRadio);
        ls->addWidget(r);
    }
    lbstatus = new QLabel(efetivas);
    lbstatus->setObjectName(QStringLiteral("lbstatus"));
    lbstatus->hide();
    le->addWidget(GrupoStatus, 0, 2, 2, 1);
    le->addWidget(lbstatus, 0, 3, 2, 1);
    // idClicked answers to user clicks, so the setChecked calls in adaptarAoStatus do not come
    // back here. The new status stays in the buffer until a later save or the closing of the
    // window stores it.
    connect(rgStatus, &QButtonGroup::idClicked, this, [this](int b) {
        registro().definir(QStringLiteral("status"), b == kRadioReservado ? kOcupacaoReservada : kOcupacaoOcupada);
        adaptarAoStatus();
    });
    // A moment changed by hand is counted at once, as the labels' clicks and the save do: the
    // quantity and the amounts on screen never tell a stay that is no longer there.
    for (QDateTimeEdit* campo : {cpEntradaEfetiva, cpSaidaEfetiva})
        connect(campo, &QDateTimeEdit::editingFinished, this, [this] {
            // editingFinished also fires when the field merely loses focus, so alterado() keeps a
            // visit without a change from writing. Both moments are required because a stay with
            // one of them cannot be counted yet.
            if (armazenada() && !registro().valor(QStringLiteral("entradaefetiva")).isNull() &&
                !registro().valor(QStringLiteral("saidaefetiva")).isNull() && registro().alterado())
                salvarOcupacao();
        });
    connect(lbEntradaEfetiva, &QPushButton::clicked, this,
            [this] { preencherAgora(cpEntradaEfetiva, QStringLiteral("entradaefetiva")); });
    connect(lbSaidaEfetiva, &QPushButton::clicked, this,
            [this] { preencherAgora(cpSaidaEfetiva, QStringLiteral("saidaefetiva")); });
    return efetivas;
}

// The five boxes are display only. Their amounts come from mostrarResumo, which has to run after
// anything that changes the sale, the payments or the guests.
QGroupBox* TformOcupacoesFormulario::caixaFinanceira(QWidget* pagina)
{
    auto* financeiras = new QGroupBox(QStringLiteral("Informações Financeiras"), pagina);
    auto* lf = new QGridLayout(financeiras);
    edTotalHospedagem = caixaMoeda(QStringLiteral("edTotalHospedagem"), financeiras);
    edTotalConsumo = caixaMoeda(QStringLiteral("edTotalConsumo"), financeiras);
    edTotalGeral = caixaMoeda(QStringLiteral("edTotalGeral"), financeiras);
    edRecebido = caixaMoeda(QStringLiteral("edRecebido"), financeiras);
    edFaltaReceber = caixaMoeda(QStringLiteral("edFaltaReceber"), financeiras);
    int coluna = 0;
    for (const auto& [rotulo, caixa] : {std::pair{"Hospedagem", edTotalHospedagem}, {"Consumo", edTotalConsumo},
                                        {"Total", edTotalGeral}, {"Recebido", edRecebido}, {"Falta Receber", edFaltaReceber}}) {
        lf->addWidget(new QLabel(QString::fromLatin1(rotulo), financeiras), 0, coluna);
        lf->addWidget(caixa, 1, coluna++);
    }
    return financeiras;
}

// Lists the stay's guests. Each row's key is also the id of that guest's own sale, which is what a
// double click opens.
QWidget* TformOcupacoesFormulario::paginaHospedes()
{
    auto* pagina = new QWidget(abas);
    auto* lh = new QVBoxLayout(pagina);
    auto* bh = new QHBoxLayout;
    btnAdicionarHospede = criarBotao(QStringLiteral("Adicionar Hóspede"), QStringLiteral("btnAdicionarHospede"), pagina);
    btnRemoverHospede = criarBotao(QStringLiteral("Remover"), QStringLiteral("btnRemoverHospede"), pagina);
    bh->addWidget(btnAdicionarHospede);
    bh->addWidget(btnRemoverHospede);
    bh->addStretch(1);
    gridHospedes = new TGradeConsulta(QStringLiteral("gridHospedes"), pagina);
    // The status column turns stored values into words: 1 reads "Sim" and -1 reads "Não". The -1
    // is the same value as kRemovido, which removerHospede writes, so the two have to change
    // together.
    gridHospedes->definirColunas({{"pessoadocfin", QStringLiteral("CPF "), 120, FormatoCampo::Documento},
                                  {"pessoanome", QStringLiteral("Nome do Hospéde"), 280},
                                  {"status", QStringLiteral("Hospedado?"), 80, FormatoCampo::Padrao, Qt::AlignCenter,
                                   {{QStringLiteral("1"), QStringLiteral("Sim")}, {QStringLiteral("-1"), QStringLiteral("Não")}}},
                                  {"consumo", QStringLiteral("Consumo Individual"), 120, FormatoCampo::Moeda}});
    lh->addLayout(bh);
    lh->addWidget(gridHospedes, 1);
    connect(btnAdicionarHospede, &QPushButton::clicked, this, &TformOcupacoesFormulario::adicionarHospede);
    connect(btnRemoverHospede, &QPushButton::clicked, this, &TformOcupacoesFormulario::removerHospede);
    connect(gridHospedes, &QTableView::doubleClicked, this, &TformOcupacoesFormulario::abrirVendaHospede);
    return pagina;
}

// Shows the financial entries tied to the stay. Adding and generating depend on functions that may
// not be available, so their buttons are enabled separately in aoMostrar and adaptarAoStatus.
QWidget* TformOcupacoesFormulario::paginaFinanceiro()
{
    auto* pagina = new QWidget(abas);
    auto* lfin = new QVBoxLayout(pagina);
    auto* bf = new QHBoxLayout;
    btnAdicionarLancamento = criarBotao(QStringLiteral("Adicionar"), QStringLiteral("btnAdicionarLancamento"), pagina);
    btnGerar = criarBotao(QStringLiteral("Gerar"), QStringLiteral("btnGerar"), pagina);
    btnRemoverLancamento = criarBotao(QStringLiteral("Remover"), QStringLiteral("btnRemoverLancamento"), pagina);
    for (QPushButton* b : {btnAdicionarLancamento, btnGerar, btnRemoverLancamento}) bf->addWidget(b);
    bf->addStretch(1);
    gridLancamentos = new TGradeConsulta(QStringLiteral("gridLancamentos"), pagina);
    gridLancamentos->definirColunas({{"operacaonome", QStringLiteral("Operação"), 130, FormatoCampo::Texto},
                                     {"categoria", QStringLiteral("Categoria"), 160},
                                     {"valor", QStringLiteral("Valor"), 100, FormatoCampo::Moeda},
                                     {"formadepagamento", QStringLiteral("Pagamento"), 120},
                                     {"pessoanome", QStringLiteral("Pessoa"), 220}});
    lfin->addLayout(bf);
    lfin->addWidget(gridLancamentos, 1);
    connect(btnAdicionarLancamento, &QPushButton::clicked, this, &TformOcupacoesFormulario::adicionarLancamento);
    connect(btnGerar, &QPushButton::clicked, this, &TformOcupacoesFormulario::gerarLancamentos);
    connect(btnRemoverLancamento, &QPushButton::clicked, this, &TformOcupacoesFormulario::removerLancamento);
    connect(gridLancamentos, &QTableView::doubleClicked, this, [this] {
        // Without a row there is no current key to open. After the entry's window closes the grid
        // and the totals are read again, since its value may have been edited or left alone and
        // this window is not told which.
        if (!gridLancamentos->temLinhas()) return;
        abrirLancamento(this, {.id = gridLancamentos->chaveAtual()});
        carregarListas();
        mostrarResumo();
    });
    return pagina;
}

QWidget* TformOcupacoesFormulario::paginaItens()
{
    auto* pagina = new QWidget(abas);
    auto* li = new QVBoxLayout(pagina);
    gridItens = new TGradeConsulta(QStringLiteral("gridItens"), pagina);
    gridItens->definirColunas({{"descricao", QStringLiteral("Descrição"), 320},
                               {"quantidade", QStringLiteral("Quantidade"), 100},
                               {"vendaunitario", QStringLiteral("Valor Unitário"), 110, FormatoCampo::Moeda},
                               {"vendatotal", QStringLiteral("Valor Total"), 110, FormatoCampo::Moeda}});
    li->addWidget(gridItens, 1);
    // Editing a sold item can change the stay's amounts. An open stay is therefore saved again,
    // which also reloads the lists; a closed one is not rewritten, so its lists are reloaded
    // directly.
    connect(gridItens, &QTableView::doubleClicked, this, [this] {
        if (!gridItens->temLinhas()) return;
        abrirLinhaSemCadastro(this, gridItens->chaveAtual(), id);
        if (ocupacaoEmAberto(statusAtual())) salvarOcupacao();
        else carregarListas();
    });
    return pagina;
}

// This page is the sole tab visible for a stay without a row, and its buttons decide between
// occupying and reserving. The room's name is filled in by aoCarregar.
QWidget* TformOcupacoesFormulario::paginaNovoRegistro()
{
    auto* pagina = new QWidget(abas);
    auto* ln = new QVBoxLayout(pagina);
    lbComodo = new QLabel(pagina);
    lbComodo->setObjectName(QStringLiteral("lbComodo"));
    lbComodo->setAlignment(Qt::AlignCenter);
    btnNovaOcupacao = criarBotao(QStringLiteral("Nova Ocupação"), QStringLiteral("btnNovaOcupacao"), pagina);
    btnNovaReserva = criarBotao(QStringLiteral("Nova Reserva"), QStringLiteral("btnNovaReserva"), pagina);
    ln->addStretch(1);
    ln->addWidget(lbComodo);
    ln->addWidget(btnNovaOcupacao);
    ln->addWidget(btnNovaReserva);
    ln->addStretch(1);
    connect(btnNovaOcupacao, &QPushButton::clicked, this, &TformOcupacoesFormulario::novaOcupacao);
    connect(btnNovaReserva, &QPushButton::clicked, this, &TformOcupacoesFormulario::novaReserva);
    return pagina;
}

// The base window's own cancel button is replaced by btnFecharJanela, whose caption changes
// between cancelling a new stay and closing a stored one.
void TformOcupacoesFormulario::montarBotoesDaJanela()
{
    // The save shows once the stay is stored (a new one is stored by its first save or count).
    btnSalvar->hide();
    btnCancelar->hide();
    btnConsumo = criarBotao(QStringLiteral("Venda de Itens (Consumo)"), QStringLiteral("btnConsumo"), barraBotoes());
    btnFinalizar = criarBotao(QStringLiteral("Finalizar (Check-out)"), QStringLiteral("btnFinalizar"), barraBotoes());
    btnFecharJanela = criarBotao(QStringLiteral("Fechar Janela [ESC]"), QStringLiteral("btnFecharJanela"), barraBotoes());
    btnConsumo->hide();
    btnFinalizar->hide();
    for (QPushButton* b : {btnConsumo, btnFinalizar, btnFecharJanela}) barraBotoes()->layout()->addWidget(b);
    // reject leads to done, so this button also stores pending changes of a stored stay, and the
    // window remains open if that save does not succeed.
    connect(btnFecharJanela, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnConsumo, &QPushButton::clicked, this, &TformOcupacoesFormulario::abrirConsumo);
    connect(btnFinalizar, &QPushButton::clicked, this, &TformOcupacoesFormulario::finalizar);
}

// The id is settled once per window. Spontaneous show events come from the window system, for
// instance on restoring a minimised window, and must not look the room up again. The base call
// comes last because it needs the id.
void TformOcupacoesFormulario::showEvent(QShowEvent* e)
{
    // An empty id is the room's current stay, or a new one: known before the row is read.
    if (!m_idResolvido && !e->spontaneous()) {
        m_idResolvido = true;
        if (id.isEmpty()) {
            QString erro;
            const std::optional<QString> atual = ocupacaoAtualDoComodo(formBanco().Banco(), localid, &erro);
            if (!atual) mensagens().erro(comSuporte(QStringLiteral("Ocorreu um erro ao carregar dados da ocupação"), erro));
            // An empty but present answer means the room has no current stay, so a fresh id is
            // taken and the window starts in its new-record state.
            id = atual && !atual->isEmpty() ? *atual : novoId();
        }
    }
    TformFormularioBase::showEvent(e);
}

QString TformOcupacoesFormulario::permissao() const { return textoPermissao(Permissao::IniciarRegistroOcupacoes); }

// Refills both m_tarifas and the combo from the current company's tariffs. The combo keeps the
// tariff id as item data, while the name is just what the user sees.
void TformOcupacoesFormulario::carregarTarifas()
{
    bool ok = true;
    QString erro;
    m_tarifas = lerTarifasOcupacao(formBanco().Banco(), lerSessao(&TSessaoGlobal::empresaId), &ok, &erro);
    if (!ok) mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar as tarifas."), erro));
    QList<OpcaoCombo> opcoes;
    for (const TarifaOcupacao& t : std::as_const(m_tarifas)) opcoes.append({t.nome, t.id});
    // aoMostrar may call this method twice, so the old items go first; without the clear the
    // second pass would list each tariff again.
    edComboTarifa->clear();
    for (const OpcaoCombo& o : opcoes) edComboTarifa->addItem(o.texto, o.valor);
}

// A stay needs a tariff, so with none registered the user is sent to the tariff window and the
// list is read once more. Returning false reports that the window cannot go on.
bool TformOcupacoesFormulario::aoMostrar()
{
    carregarTarifas();
    if (m_tarifas.isEmpty()) {
        mensagens().avisar(QStringLiteral("Você deve configurar pelo menos 1 tarifa de preços, antes de registrar ocupações..."));
        abrirTarifasHospedagem(this);
        carregarTarifas();
        if (m_tarifas.isEmpty()) {
            // The zero timer delays the rejection until control is back in the event loop, so the
            // dialog is not closed in the middle of the call that is showing it.
            QTimer::singleShot(0, this, &QDialog::reject);
            return false;
        }
    }
    // These buttons depend on functions provided elsewhere. The receipt is settled here alone,
    // while for the other three adaptarAoStatus later combines the same availability with the
    // stay's status.
    acCupom->setEnabled(cupomDisponivel());
    btnAdicionarLancamento->setEnabled(lancamentoDisponivel());
    btnGerar->setEnabled(ganchosVendas().gerarParcelas.definido());
    btnConsumo->setEnabled(vendaDisponivel());
    return true;
}

// Starting values of a stay that has no row yet. It begins as occupied, and novaReserva changes
// that if the user chooses to reserve; the registration moment is the time at which these values
// are asked for.
QVariantMap TformOcupacoesFormulario::valoresNovo() const
{
    return {{QStringLiteral("empresaid"), lerSessao(&TSessaoGlobal::empresaId)},
            {QStringLiteral("localid"), localid},
            {QStringLiteral("tarifaid"), tarifaid},
            {QStringLiteral("status"), kOcupacaoOcupada},
            {QStringLiteral("reserva"), QDateTime::currentDateTime()}};
}

// Fits the window to the record just read. The last three calls depend on what is set before them:
// m_tarifa for the price, m_podeAlterarTarifa and m_novo for the enabled controls.
void TformOcupacoesFormulario::aoCarregar()
{
    m_novo = registro().estado() == RegistroBuffer::Estado::Inserindo;
    // For a stored stay the record decides the room, replacing whatever localid the opener gave. A
    // new one keeps the opener's value.
    if (!m_novo) localid = registro().valor(QStringLiteral("localid")).toString();
    const QString nomeComodo = obterNomeID(QStringLiteral("locais"), QStringLiteral("nome"), localid, QString());
    lbComodo->setText(nomeComodo);
    for (QWidget* p : {pgPrincipal, pgHospedes, pgFinanceiro, pgItens}) abas->setTabVisible(abas->indexOf(p), !m_novo);
    abas->setTabVisible(abas->indexOf(pgNovo), m_novo);
    btnTransformarOcupacao->setVisible(!m_novo);
    btnFecharJanela->setText(m_novo ? QStringLiteral("Cancelar [ESC]") : QStringLiteral("Fechar Janela [ESC]"));
    btnConsumo->setVisible(!m_novo);
    btnFinalizar->setVisible(!m_novo);
    btnSalvar->setVisible(!m_novo);
    abas->setCurrentWidget(m_novo ? pgNovo : pgPrincipal);
    edQuantidade->setText(m_novo ? QString() : QString::number(registro().valor(QStringLiteral("quantidade")).toDouble()));
    // The lookup can come back empty when the stay's tariff is not in the loaded list; the warning
    // is then shown, and no other tariff takes its place.
    m_tarifa = tarifaDaOcupacao(m_tarifas, registro().valor(QStringLiteral("tarifaid")).toString());
    lbTarifaAviso->setText(mensagemTarifaIndisponivel());
    lbTarifaAviso->setVisible(!m_tarifa);
    // The answer is kept because adaptarAoStatus decides the combo's state again on each status
    // change and would otherwise re-enable it for a user without this permission.
    m_podeAlterarTarifa = verificarPermissao(Permissao::AlterarTarifaPadrao, false);
    if (!m_podeAlterarTarifa) {
        lbTarifa->setText(QStringLiteral("Tarifa de Cobrança (Sem permissão p/ alterar)"));
        edComboTarifa->setEnabled(false);
    }
    // The lists come before the summary, since the lodging price may depend on the guest count
    // taken from the grid.
    carregarListas();
    mostrarResumo();
    adaptarAoStatus();
}

int TformOcupacoesFormulario::statusAtual() const
{
    // registro() is not const, hence the cast; the record is only read here. It returns the status
    // in the buffer, which may differ from the stored one until the next save.
    return const_cast<TformOcupacoesFormulario*>(this)->registro().valor(QStringLiteral("status")).toInt();
}

// True once the stay has a row, whether or not it is being edited. While inserting or with the
// record closed it is false, which keeps tariff picks and window closing from creating a stay by
// themselves.
bool TformOcupacoesFormulario::armazenada() const
{
    const auto e = const_cast<TformOcupacoesFormulario*>(this)->registro().estado();
    return e == RegistroBuffer::Estado::Navegando || e == RegistroBuffer::Estado::Editando;
}

// Null stands for a stay without a known tariff. The pointer leads into m_tarifa, so it should be
// used at once and not kept across a change of that member.
const TarifaOcupacao* TformOcupacoesFormulario::tarifaEmVigor() const { return m_tarifa ? &*m_tarifa : nullptr; }

// This is the number of rows loaded, not a fresh count from the database, so carregarListas has to
// run after a guest is added or removed and before the stay is saved.
int TformOcupacoesFormulario::hospedesAtivos() const { return gridHospedes->modelo()->linhas(); }

// Reloads guests, entries and items for the current id and reports the outcome in lbmsg.
void TformOcupacoesFormulario::carregarListas()
{
    QString erro;
    const ConsultaSQL hospedes = consultaHospedesOcupacao(id);
    // Statements carry no personal data (values are bound), and are logged only outside
    // production, as every diagnostic.
    if (SessaoGlobal.modoProducao.load() == 0) gravarLog(hospedes.texto, QStringLiteral("sqlocupacoes"), QStringLiteral("info"));
    bool ok = gridHospedes->recarregar(hospedes, QString(), &erro);
    // The chain stops at the first failure: later grids keep their old rows, and erro still holds
    // the message of the query that failed.
    ok = ok && gridLancamentos->recarregar(consultaLancamentosOcupacao(id), QString(), &erro);
    ok = ok && gridItens->recarregar(consultaItensOcupacao(id), QString(), &erro);
    // Success also clears the label, so an error put there by an earlier action disappears with
    // the next good reload.
    lbmsg->setText(ok ? QString() : QStringLiteral("Erro: ") + erro);
    lbmsg->setVisible(!ok);
}

// Works out the lodging amount and fills the five boxes. It reads the buffer, the loaded tariff
// and the guest grid besides the database, so those must be up to date first.
void TformOcupacoesFormulario::mostrarResumo()
{
    const bool temDatas = !registro().valor(QStringLiteral("entradaefetiva")).isNull() &&
                          !registro().valor(QStringLiteral("saidaefetiva")).isNull();
    // Without both actual moments there is no stay to price, so the tariff box is hidden; the
    // missing tariff warning lies outside it and remains visible.
    GrupoTarifa->setVisible(temDatas);
    QString erro;
    const std::optional<SituacaoOcupacao> s = lerSituacaoOcupacao(formBanco().Banco(), id, &erro);
    if (!s) {
        // On a failed read the boxes keep their previous amounts, and the message tells that they
        // were not refreshed.
        lbmsg->setText(QStringLiteral("Erro: ") + erro);
        lbmsg->show();
        return;
    }
    // An open stay shows what its stored quantity costs by its tariff; a closed one what it was
    // charged.
    double hospedagem = 0;
    // A finished stay whose sale has a lodging line of R$ 300,00 shows R$ 300,00 even if the
    // tariff's price has changed since. An open stay, or a closed one without that line, is priced
    // from the tariff, and with no tariff the amount stays 0.
    if (!ocupacaoEmAberto(statusAtual()) && s->temLinhaHospedagem) hospedagem = s->linhaHospedagem;
    else if (m_tarifa)
        hospedagem = valorHospedagem(m_tarifa->valor, registro().valor(QStringLiteral("quantidade")).toDouble(),
                                     m_tarifa->porpessoa, hospedesAtivos());
    m_calculo.hospedagem = hospedagem;
    // The lodging worked out above and the line already in the sale are passed separately, because
    // for an open stay the two may differ until the next save.
    const ResumoOcupacao r =
        resumirOcupacao(hospedagem, s->totalVenda, s->temLinhaHospedagem ? s->linhaHospedagem : 0, s->recebido);
    edTotalHospedagem->setText(floatParaMoeda(r.hospedagem));
    edTotalConsumo->setText(floatParaMoeda(r.consumo));
    edTotalGeral->setText(floatParaMoeda(r.total));
    edRecebido->setText(floatParaMoeda(r.recebido));
    edFaltaReceber->setText(floatParaMoeda(r.faltaReceber));
}

// Derives visibility and enabled state from the status in the buffer. It writes nothing to the
// record, so it can be called again after any change, and it should be whenever the status may
// have moved.
void TformOcupacoesFormulario::adaptarAoStatus()
{
    const int s = statusAtual();
    const bool reserva = s == kOcupacaoReservada;
    const bool aberto = ocupacaoEmAberto(s);
    GrupoReserva->setVisible(reserva);
    // While the stay is new, novaOcupacao controls this tab itself. Afterwards a reservation hides
    // the main page and an occupation shows it.
    if (!m_novo) abas->setTabVisible(abas->indexOf(pgPrincipal), !reserva);
    btnFinalizar->setVisible(!reserva && !m_novo);
    // The list type is spelled out because the pointers are of different widget classes, and a
    // braced list would not deduce a common type by itself.
    for (QWidget* w : std::initializer_list<QWidget*>{cpEntradaEfetiva, cpSaidaEfetiva, lbEntradaEfetiva, lbSaidaEfetiva,
                                                      btnAdicionarHospede, btnRemoverHospede, btnRemoverLancamento,
                                                      btnFinalizar, gridHospedes, gridLancamentos, gridItens})
        w->setEnabled(aberto);
    // These three need both an open stay and an available function, which is why they are not in
    // the loop above.
    btnAdicionarLancamento->setEnabled(aberto && lancamentoDisponivel());
    btnGerar->setEnabled(aberto && ganchosVendas().gerarParcelas.definido());
    btnConsumo->setEnabled(aberto && vendaDisponivel());
    edComboTarifa->setEnabled(aberto && m_podeAlterarTarifa);
    acTrocarQuarto->setEnabled(aberto && !m_novo);
    acCancelar->setEnabled(!m_novo && s != kOcupacaoCancelada);
    // Reopening makes sense for a closed stay, so both actions are the exact opposite of the
    // editing controls.
    acReabrirOcupado->setEnabled(!aberto);
    acReabrirReserva->setEnabled(!aberto);
    const bool fechado = s == kOcupacaoFinalizada || s == kOcupacaoCancelada;
    GrupoStatus->setVisible(!fechado);
    lbstatus->setVisible(fechado);
    lbstatus->setText(s == kOcupacaoFinalizada ? QStringLiteral("FINALIZADO") : QStringLiteral("CANCELADO"));
    // An exclusive QButtonGroup does not let its checked button be unchecked, so exclusivity is
    // lifted while both are cleared. Without this a finished stay would keep the mark of its
    // former status.
    rgStatus->setExclusive(false);
    for (QAbstractButton* b : rgStatus->buttons()) b->setChecked(false);
    rgStatus->setExclusive(true);
    if (reserva) rgStatus->button(kRadioReservado)->setChecked(true);
    else if (s == kOcupacaoOcupada) rgStatus->button(kRadioOcupado)->setChecked(true);
}

// Shows the message and then brings the place to correct into view: the reservation box, or the
// main page for other areas. The tabs are shown first because a new reservation hides the whole
// tab widget.
void TformOcupacoesFormulario::mostrarRecusa(const RecusaOcupacao& r)
{
    mensagens().avisar(r.mensagem);
    if (r.area == AreaOcupacao::Reserva) {
        GrupoReserva->show();
    } else {
        abas->show();
        abas->setTabVisible(abas->indexOf(pgPrincipal), true);
        abas->setCurrentWidget(pgPrincipal);
    }
}

// Returns true just when the operation went through. The order of the tests matters: a refusal and
// a withdrawal by the user are not errors, so they are sorted out before ok is looked at and do
// not produce the support message.
bool TformOcupacoesFormulario::tratarResultado(const ResultadoOcupacao& r, const QString& mensagemErro)
{
    if (r.recusa.recusada()) {
        mostrarRecusa(r.recusa);
        return false;
    }
    if (r.desistiu) return false;
    // The conflict is recognised by comparing the error text with kMensagemRegistroAlterado, so
    // the data functions must return that constant unchanged for this branch to be taken.
    if (!r.ok && r.erro == kMensagemRegistroAlterado) {
        // Another station's save stays: the window shows the stay as it is now.
        mensagens().avisar(r.erro);
        // Reloading replaces the local edits, so the caller has to stop and the user repeats the
        // change on the fresh record.
        carregarRegistro();
        return false;
    }
    if (!r.ok) {
        mensagens().erro(comSuporte(mensagemErro, r.erro));
        return false;
    }
    return true;
}

// Checks the status and the moments in the buffer without writing, and shows a refusal the same
// way a refused save does.
bool TformOcupacoesFormulario::validar()
{
    const RecusaOcupacao r = validarOcupacao(registro().valor(QStringLiteral("status")), momentosOcupacao(registro()));
    if (!r.recusada()) return true;
    mostrarRecusa(r);
    return false;
}

// The central save: it writes the stay, recounts it and brings the window in line with the result.
// It returns false when nothing was accepted, and callers that go on to open other windows or add
// rows depend on that answer.
bool TformOcupacoesFormulario::salvarOcupacao()
{
    // A closed record holds no row to write, so the call ends without a message.
    if (registro().estado() == RegistroBuffer::Estado::Fechado) return false;
    const bool temDatas = !registro().valor(QStringLiteral("entradaefetiva")).isNull() &&
                          !registro().valor(QStringLiteral("saidaefetiva")).isNull();
    // The stay's own tariff or none: never another one in its place.
    if (!m_tarifa && temDatas && ocupacaoEmAberto(statusAtual())) mensagens().avisar(mensagemTarifaIndisponivel());
    // The missing tariff is announced but does not block the save; tarifaEmVigor then passes null.
    // The guest count comes from the grid as last loaded.
    const ResultadoOcupacao r = gravarOcupacao(formBanco().Banco(), registro(), tarifaEmVigor(), hospedesAtivos());
    if (!tratarResultado(r, QStringLiteral("Ocorreu um erro ao calcular quantidade."))) return false;
    // A result without a quantity leaves the earlier calculation in place.
    if (r.calculo.quantidade) m_calculo = r.calculo;
    // The first successful save turns the new stay into a stored one, which aoCarregar would
    // otherwise have shown with its pages and buttons. The main page and the check-out button are
    // left out because adaptarAoStatus, called below with m_novo already false, decides them by
    // status.
    if (m_novo) {
        m_novo = false;
        for (QWidget* p : {pgHospedes, pgFinanceiro, pgItens}) abas->setTabVisible(abas->indexOf(p), true);
        abas->setTabVisible(abas->indexOf(pgNovo), false);
        btnFecharJanela->setText(QStringLiteral("Fechar Janela [ESC]"));
        btnConsumo->show();
        btnTransformarOcupacao->show();
        btnSalvar->show();
    }
    // novaReserva hides the whole tab widget, so it has to be shown again once the reservation is
    // stored.
    abas->show();
    edQuantidade->setText(QString::number(registro().valor(QStringLiteral("quantidade")).toDouble()));
    // The save may have changed fields of the record, so the widgets are refreshed first, then the
    // lists, then the totals that depend on the guest rows.
    exibirRegistro();
    carregarListas();
    mostrarResumo();
    adaptarAoStatus();
    return true;
}

// The save keys only save: the check-out is its own button, never a key.
bool TformOcupacoesFormulario::salvar() { return salvarOcupacao(); }

// If the save fails or is refused, the window stays open so the edits are not lost. Results ending
// in Accepted skip it, as the check-out and the cancellation have already written the stay. A new
// stay that was not stored is dropped, because armazenada() is false for it.
void TformOcupacoesFormulario::done(int resultado)
{
    // Only what the user changed is stored on closing: opening a stay writes nothing.
    if (resultado != QDialog::Accepted && armazenada() && registro().alterado() && !salvarOcupacao()) return;
    TformFormularioBase::done(resultado);
}

// Moves a new stay to the main page without storing it; the row appears with the first save or
// count. The target tab is made visible before it is selected and before the starting tab is
// hidden, so there is a visible page throughout.
void TformOcupacoesFormulario::novaOcupacao()
{
    abas->setTabVisible(abas->indexOf(pgPrincipal), true);
    abas->setCurrentWidget(pgPrincipal);
    abas->setTabVisible(abas->indexOf(pgNovo), false);
    registro().definir(QStringLiteral("status"), kOcupacaoOcupada);
    adaptarAoStatus();
}

// A new reservation needs just the reservation box, which adaptarAoStatus shows for this status.
// The tabs return when the reservation is saved.
void TformOcupacoesFormulario::novaReserva()
{
    registro().definir(QStringLiteral("status"), kOcupacaoReservada);
    abas->hide();
    adaptarAoStatus();
}

void TformOcupacoesFormulario::confirmarReserva()
{
    // The former status is kept so that a refused or failed save can put it back, and the buffer
    // does not claim a reservation that was not accepted.
    const QVariant antes = registro().valor(QStringLiteral("status"));
    registro().definir(QStringLiteral("status"), kOcupacaoReservada);
    if (!salvarOcupacao()) {
        registro().definir(QStringLiteral("status"), antes);
        return;
    }
    btnTransformarOcupacao->show();
}

// Changes the buffer and the view but stores nothing yet. The new status is written by the next
// save, or by done when the window is closed.
void TformOcupacoesFormulario::transformarEmOcupacao()
{
    registro().definir(QStringLiteral("status"), kOcupacaoOcupada);
    abas->show();
    abas->setTabVisible(abas->indexOf(pgPrincipal), true);
    abas->setCurrentWidget(pgPrincipal);
    adaptarAoStatus();
}

// The column alone decides what is filled, so the field's pointer goes unused. A moment already
// present is kept: clicking the caption again does not move the entry, though it still recounts
// the stay when both moments are known.
void TformOcupacoesFormulario::preencherAgora(QDateTimeEdit*, const QString& coluna)
{
    if (registro().valor(coluna).isNull()) registro().definir(coluna, QDateTime::currentDateTime());
    exibirRegistro();
    // Both moments known: the stay is counted (and stored) as any calculation does.
    if (!registro().valor(QStringLiteral("entradaefetiva")).isNull() &&
        !registro().valor(QStringLiteral("saidaefetiva")).isNull())
        salvarOcupacao();
}

// The stay is saved first so that a row exists for the guest to belong to. A person window left
// without a choice returns an empty id and ends the action with the stay saved.
void TformOcupacoesFormulario::adicionarHospede()
{
    if (!salvarOcupacao()) return;
    const QString pessoa = escolherPessoa(this);
    if (pessoa.isEmpty()) return;
    bool incluido = false;
    QString erro;
    // The leading :: selects the free function that writes the guest; without it the name would
    // refer to this method.
    if (!::adicionarHospede(formBanco().Banco(), id, pessoa, &incluido, &erro)) {
        lbmsg->setText(QStringLiteral("Erro: ") + erro);
        lbmsg->show();
        return;
    }
    // The reload must come before the second save. With two guests loaded and a third just added,
    // the grid still counts 2 until it is read again, and a tariff charged per person would be
    // priced for 2 instead of 3.
    carregarListas();
    salvarOcupacao();
}

// Saving comes first, and a grid without rows ends the action, since there would be no key to
// remove.
void TformOcupacoesFormulario::removerHospede()
{
    if (!salvarOcupacao() || !gridHospedes->temLinhas()) return;
    // kRemovido is handed over as the row's new status. A false answer leaves lists and price as
    // they were; otherwise the same reload and save as in adicionarHospede recount the stay with
    // the new number of guests.
    if (!excluirLinha({.tabela = QStringLiteral("ocupacoespessoas"),
                       .id = gridHospedes->chaveAtual(),
                       .permissao = textoPermissao(Permissao::IniciarRegistroOcupacoes),
                       .rotulo = QStringLiteral("Hóspede"),
                       .novoStatus = kRemovido}))
        return;
    carregarListas();
    salvarOcupacao();
}

// comercioId is either the stay's id, for the shared consumption, or a guest row's key, for that
// guest's own sale. The free function of the same name does the opening.
void TformOcupacoesFormulario::abrirVenda(const QString& comercioId, const QString& pessoaId)
{
    // The sale window is kept for the whole run: every field it reads is set.
    ::abrirVenda(this, {.id = comercioId, .comanda = QStringLiteral("0"), .pessoaid = pessoaId});
}

// The guest in row 0 stands as the customer of the stay's own sale; with no guests the id is empty
// and the sale is opened without a person.
QString TformOcupacoesFormulario::primeiroHospede() const
{
    return gridHospedes->temLinhas() ? gridHospedes->modelo()->valor(0, "pessoaid").toString() : QString();
}

// The save comes first because it reloads the guest grid, from which the sale's id and the person
// are then read.
void TformOcupacoesFormulario::abrirVendaHospede()
{
    if (!salvarOcupacao() || !gridHospedes->temLinhas()) return;
    abrirVenda(gridHospedes->chaveAtual(), gridHospedes->valorAtual(QStringLiteral("pessoaid")).toString());
    carregarListas();
    mostrarResumo();
}

// Opens the stay's own sale, which shares its id, with the first guest as the customer.
void TformOcupacoesFormulario::abrirConsumo()
{
    if (!salvarOcupacao() || !armazenada()) return;
    abrirVenda(id, primeiroHospede());
    // A sale created just now takes the stay's lodging line.
    if (ocupacaoEmAberto(statusAtual())) salvarOcupacao();
    // The second save may have been skipped or refused, so lists and totals are read again here
    // whatever became of it.
    carregarListas();
    mostrarResumo();
}

void TformOcupacoesFormulario::adicionarLancamento()
{
    if (!salvarOcupacao()) return;
    // The entry gets a fresh id and is tied to the stay through comercioid, with the session's
    // cash register. The lists are read again afterwards whether or not the user completed it.
    abrirLancamento(this, {.id = novoId(), .caixaid = lerSessao(&TSessaoGlobal::caixaId), .comercioid = id});
    carregarListas();
    mostrarResumo();
}

void TformOcupacoesFormulario::gerarLancamentos()
{
    if (!salvarOcupacao()) return;
    // The values are keyed by names the installment window understands, and comercioid ties the
    // entries to this stay. The hook is called without a test because btnGerar is enabled only
    // while it is defined.
    ganchosVendas().gerarParcelas(this, {{QStringLiteral("comercioid"), id},
                                          {QStringLiteral("edCategoria"), QStringLiteral("HOSPEDAGEM A PRAZO")},
                                          {QStringLiteral("Intervalo"), QStringLiteral("Mensal")},
                                          {QStringLiteral("GrupoOperacao"), 0}});
    carregarListas();
    mostrarResumo();
}

void TformOcupacoesFormulario::removerLancamento()
{
    if (!salvarOcupacao() || !gridLancamentos->temLinhas()) return;
    // Removing an entry asks for the permission on financial entries, not the one for stays. The
    // guest count is untouched, so the totals are refreshed without saving the stay a second time.
    if (excluirLinha({.tabela = QStringLiteral("lancamentos"),
                      .id = gridLancamentos->chaveAtual(),
                      .permissao = textoPermissao(Permissao::ExcluirLancamentosFinanceiros),
                      .rotulo = QStringLiteral("Lançamento"),
                      .novoStatus = kRemovido})) {
        carregarListas();
        mostrarResumo();
    }
}

// The check-out goes in stages: save, prepare the sale, look for what still blocks it, close the
// stay, then offer the papers. Each blocked stage returns after opening the sale concerned, and
// the user presses the button again once it is settled.
void TformOcupacoesFormulario::finalizar()
{
    if (!verificarPermissao(Permissao::FinalizarRegistroOcupacoes, true)) return;
    if (!salvarOcupacao() || statusAtual() == kOcupacaoFinalizada) return;
    const QSqlDatabase db = formBanco().Banco();
    // The sale opens whole the first time: its lodging line (and the exit, when none was typed)
    // is written before it opens.
    const ResultadoOcupacao preparo = prepararCheckout(db, registro(), tarifaEmVigor(), hospedesAtivos(), primeiroHospede());
    if (!tratarResultado(preparo, QStringLiteral("Ocorreu um erro ao finalizar o registro de ocupação."))) return;
    // The preparation may have filled the exit and counted the stay, so the fields and totals are
    // refreshed before another window covers them.
    if (preparo.calculo.quantidade) m_calculo = preparo.calculo;
    exibirRegistro();
    mostrarResumo();
    // Asked after the preparation, because the answer depends on the sale that step may have
    // written to. The same variable is updated by finalizarOcupacao further down.
    BloqueioCheckout b = bloqueioCheckout(db, id);
    switch (b.motivo) {
    case BloqueioCheckout::Motivo::VendaAberta:
        abrirConsumo();
        // The status is read again once the sale window closes. If the user finished or cancelled
        // the sale there is no warning, but the check-out still has to be started again.
        if (statusComercio(db, id) == kStatusComercioAberto)
            mensagens().avisar(QStringLiteral("AVISO: O consumo continua em aberto...\n\nVocê pode finalizar ou cancelar a "
                                              "venda para conseguir finalizar o registro de ocupação!"));
        return;
    case BloqueioCheckout::Motivo::SemVenda: abrirConsumo(); return;
    case BloqueioCheckout::Motivo::VendaHospedeAberta: {
        mensagens().avisar(mensagemVendaHospedeAberta(b.hospedeNome));
        // The guest is looked up by key because the open sale need not belong to the selected row.
        // If the row is not in the grid, localizar gives a negative index and the sale opens
        // without a person.
        const int linha = gridHospedes->modelo()->localizar("id", b.hospedeId);
        abrirVenda(b.hospedeId, linha >= 0 ? gridHospedes->modelo()->valor(linha, "pessoaid").toString() : QString());
        carregarListas();
        mostrarResumo();
        return;
    }
    case BloqueioCheckout::Motivo::Falhou:
        mensagens().erro(comSuporte(QStringLiteral("Ocorreu um erro ao finalizar o registro de ocupação."), b.erro));
        return;
    // Pending lodging does not stop here: finalizarOcupacao handles it by putting the amount in
    // the sale, and the result is examined right after.
    case BloqueioCheckout::Motivo::HospedagemPendente:
    case BloqueioCheckout::Motivo::Nenhum: break;
    }
    const ResultadoOcupacao r = finalizarOcupacao(db, registro(), tarifaEmVigor(), hospedesAtivos(), &b);
    // The stay is not finished yet in this case, since the sale now contains an amount to be
    // received. It is tested before the general result so that the user gets this explanation and
    // is taken to the sale.
    if (b.motivo == BloqueioCheckout::Motivo::HospedagemPendente) {
        mensagens().avisar(QStringLiteral("A hospedagem de ") + floatParaMoeda(r.calculo.hospedagem) +
                           QStringLiteral(" foi lançada na venda desta ocupação, que foi reaberta para o recebimento.\n\n"
                                          "Receba e finalize a venda para conseguir finalizar o registro de ocupação!"));
        abrirConsumo();
        return;
    }
    // This has to come before tratarResultado, which would present the open sale as an unexpected
    // error with the support message.
    if (!r.ok && b.motivo != BloqueioCheckout::Motivo::Nenhum && b.motivo != BloqueioCheckout::Motivo::Falhou) {
        // Another station opened a sale of the stay meanwhile: the next check-out shows it.
        mensagens().avisar(QStringLiteral("AVISO: O consumo continua em aberto...\n\nVocê pode finalizar ou cancelar a "
                                          "venda para conseguir finalizar o registro de ocupação!"));
        return;
    }
    if (!tratarResultado(r, QStringLiteral("Ocorreu um erro ao finalizar o registro de ocupação."))) return;
    mensagens().informar(QStringLiteral("Registro de Ocupação Finalizado com Sucesso!"));
    btnFinalizar->setEnabled(false);
    carregarListas();
    if (gridHospedes->temLinhas()) {
        // abrirFNRH takes the guest from the current row, so the first row is selected for the
        // form to open with a guest.
        gridHospedes->definirLinhaAtual(0);
        abrirFNRH();
    }
    // Going through the action runs the same slot as the menu. accept then closes with Accepted,
    // so done does not save the finished stay again.
    if (cupomDisponivel()) acCupom->trigger();
    accept();
}

// Permission and confirmation come before anything is written. As the final message tells the
// user, sold items and financial entries are left as they are and have to be cancelled separately.
void TformOcupacoesFormulario::cancelarRegistro()
{
    if (!verificarPermissao(Permissao::CancelarOcupacoes, true)) return;
    if (!confirmarComTitulo(QStringLiteral("Tem certeza que deseja cancelar este registro de Ocupação?"),
                            QStringLiteral("Confirmar Cancelamento de Registro")))
        return;
    const ResultadoOcupacao r = cancelarOcupacao(formBanco().Banco(), registro());
    if (!tratarResultado(r, QStringLiteral("Ocorreu um erro ao tentar Cancelar este Registro de Ocupação."))) return;
    mensagens().informar(QStringLiteral("Este registro de ocupação foi marcado como \"Cancelado\".\nIMPORTANTE: Isso não "
                                        "Cancela os itens vendidos e lançamentos financeiros realizados!\n\nPara Cancelar "
                                        "os itens vendidos e lançamentos financeiros, acesse a tela de Negociação!"));
    accept();
}

// Takes the status the stay returns to. The window stays open, so the fields, the lists, the
// totals and the controls that were disabled for a closed stay are brought up to date, in the
// order the totals need.
void TformOcupacoesFormulario::reabrir(int status)
{
    const ResultadoOcupacao r = reabrirOcupacao(formBanco().Banco(), registro(), status, tarifaEmVigor(), hospedesAtivos());
    if (!tratarResultado(r, QStringLiteral("Ocorreu um erro ao reabrir o registro de ocupação."))) return;
    exibirRegistro();
    carregarListas();
    mostrarResumo();
    adaptarAoStatus();
}

// An empty choice leaves the stay where it is. localid follows the new room only after the change
// was accepted, so a refusal keeps the window on the old one.
void TformOcupacoesFormulario::trocarQuarto()
{
    const QString novo = escolherComodo(this);
    if (novo.isEmpty()) return;
    const ResultadoOcupacao r = trocarComodoOcupacao(formBanco().Banco(), registro(), novo);
    if (!tratarResultado(r, QStringLiteral("Ocorreu um erro ao trocar o quarto."))) return;
    localid = novo;
    mensagens().informar(QStringLiteral("Quarto alterado com sucesso!"));
}

void TformOcupacoesFormulario::imprimirCupom()
{
    // The receipt's "TOTAL A PAGAR" is the sale's total less what the receipt counts as paid:
    // what the guest still owes, read as it stands now (after the check-out's payments).
    QString erro;
    const std::optional<SituacaoOcupacao> s = lerSituacaoOcupacao(formBanco().Banco(), id, &erro);
    if (!s) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao ler os valores da ocupação."), erro));
        return;
    }
    // A stay whose sale has no total counts as 0. With a sale of R$ 500,00 and R$ 200,00 counted
    // as paid, the receipt asks for R$ 300,00.
    abrirCupom(this, id, s->totalVenda.value_or(0), pagoNoCupom(*s), QStringLiteral("CupomNaoFiscal"));
}

// The form is opened for the guest in the current row and for this stay. With no guests the
// person's id is empty, and the form still opens with the stay's id.
void TformOcupacoesFormulario::abrirFNRH()
{
    TformOcupacoesFNRH f(this);
    f.pessoaid = gridHospedes->temLinhas() ? gridHospedes->valorAtual(QStringLiteral("pessoaid")).toString() : QString();
    f.ocupacaoid = id;
    f.exec();
}
