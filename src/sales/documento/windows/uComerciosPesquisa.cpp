/*
 * Search window for commercial documents of one type, with filters by code, people, status,
 * delivery, period, property and fiscal note. The widgets and the ids kept beside them are the
 * only filter state: filtroAtual gathers them into a FiltroComercios, and consulta turns that into
 * the SQL for the list. Handlers change the state first and call filtrar afterwards, since setting
 * a button from code does not start a query. The same list feeds the printout and the deliveries
 * report, and the commands that create, edit or delete a document refresh it when they finish. The
 * opener should set tipo and titulo before showing the window.
 */
#include "sales/documento/windows/uComerciosPesquisa.h"

#include "core/funcaoLog.h"
#include "core/startup/ganchosInicio.h"
#include "sales/ganchosVendas.h"
#include "core/mensagens.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"
#include "registers/pessoas/windows/uPessoasPesquisa.h"
#include "sales/documento/funcaoComercioStatus.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "sales/entregas/funcaoEntregas.h"
#include "sales/relatorios/funcaoItensNegociados.h"
#include "sales/windows/abridoresVendas.h"
#include "sales/documento/windows/uComerciosFormulario.h"
#include "sales/relatorios/windows/uComerciosRelatorioComissoes.h"
#include "sales/windows/filtroImovel.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QThreadPool>
#include <QVBoxLayout>

#include <exception>

namespace {
// Fills the box with one radio per option, none ticked. The ids are given explicitly because the
// filter reads the choice back through checkedId. The box owns the radios and dono owns the group.
QButtonGroup* radios(QGroupBox* caixa, const QList<std::pair<QString, int>>& opcoes, QObject* dono)
{
    auto* grupo = new QButtonGroup(dono);
    auto* l = new QVBoxLayout(caixa);
    for (const auto& [texto, id] : opcoes) {
        auto* r = new QRadioButton(texto, caixa);
        grupo->addButton(r, id);
        l->addWidget(r);
    }
    return grupo;
}

// A radio group may show no choice: unticking needs the group non-exclusive for a moment.
void limparEscolha(QButtonGroup* grupo)
{
    grupo->setExclusive(false);
    for (QAbstractButton* b : grupo->buttons()) b->setChecked(false);
    grupo->setExclusive(true);
}

}

// Builds the filter bar, columns, menu and shortcuts once. Whatever has to be fresh at each
// showing is set in aoMostrar, so the captions and empty boxes given here are only starting
// values.
TformComerciosPesquisa::TformComerciosPesquisa(QWidget* pai)
    : TformPesquisaBase(QStringLiteral("formComerciosPesquisa"), pai)
{
    setWindowTitle(QStringLiteral(".:: Negócios - Pesquisa ::."));
    setMinimumSize(1005, 675);
    tabela = QStringLiteral("comercios");

    auto* campos = new QWidget(painelFiltros());
    auto* lc = new QGridLayout(campos);
    lc->setContentsMargins(0, 0, 0, 0);
    edCodigo = new QLineEdit(campos);
    edCodigo->setObjectName(QStringLiteral("edCodigo"));
    edCodigo->setPlaceholderText(QStringLiteral("Código ou Identificação..."));
    // editingFinished comes on Enter and also when the box loses the focus, which can happen while
    // the window is being hidden. The test keeps that from starting a query nobody will see.
    connect(edCodigo, &QLineEdit::editingFinished, this, [this] {
        if (isVisible()) filtrar();
    });
    // On two lines where the filters leave it no room on one: the caption shows whole.
    auto* rotuloCodigo = new QLabel(QStringLiteral("Código, Identificação ou Comanda"), campos);
    rotuloCodigo->setWordWrap(true);
    lc->addWidget(rotuloCodigo, 0, 0);
    lc->addWidget(edCodigo, 0, 1);
    // Pointers to the members, so the loop can create the three boxes and store each in its own
    // field. Their order is the role number that escolherPessoa uses as an index.
    const std::pair<QLineEdit**, const char*> caixas[] = {
        {&edPessoa, "Pessoa"}, {&edEntregador, "Entregador"}, {&edFuncionario, "Funcionário"}};
    // Row 0 holds the code box. The role is taken from linha before it is incremented: the
    // deliverer's box sits on row 2 and captures 1. Each lambda keeps its own copy, so the later
    // increments do not reach it.
    int linha = 1;
    for (const auto& [caixa, rotulo] : caixas) {
        *caixa = new QLineEdit(campos);
        (*caixa)->setReadOnly(true);
        // A double click picks the person of that role (0, 1, 2 as the boxes stand).
        aoDuploClique(*caixa, [this, papel = linha - 1] {
            escolherPessoa(papel);
            return true;
        });
        lc->addWidget(new QLabel(QString::fromUtf8(rotulo), campos), linha, 0);
        lc->addWidget(*caixa, linha++, 1);
    }
    edPessoa->setObjectName(QStringLiteral("edPessoa"));
    edEntregador->setObjectName(QStringLiteral("edEntregador"));
    edFuncionario->setObjectName(QStringLiteral("edFuncionario"));

    // The box is kept in a member because its title also shows the number of rows.
    caixaStatusNegociacao = new QGroupBox(QStringLiteral("Status da Negociação"), painelFiltros());
    caixaStatusNegociacao->setObjectName(QStringLiteral("RadioStatus"));
    grupoStatusNegociacao = radios(caixaStatusNegociacao,
                                   {{QStringLiteral("Pendente"), 0}, {QStringLiteral("Concluída"), 1}, {QStringLiteral("Cancelada"), 2}},
                                   this);
    auto* caixaTipo = new QGroupBox(QStringLiteral("Tipo da Entrega"), painelFiltros());
    grupoTipoEntrega = radios(caixaTipo,
                              {{QStringLiteral("Endereço"), 0}, {QStringLiteral("Retirada"), 1}, {QStringLiteral("Consumo"), 2}},
                              this);
    auto* caixaEntrega = new QGroupBox(QStringLiteral("Status de Entrega"), painelFiltros());
    grupoStatusEntrega = radios(caixaEntrega,
                                {{QStringLiteral("- Sem Entrega"), 0},
                                 {QStringLiteral("Iniciada"), 1},
                                 {QStringLiteral("Em trânsito"), 2},
                                 {QStringLiteral("Concluída"), 3}},
                                this);
    // buttonClicked answers to the user's click, not to setChecked. That lets escolherStatus and
    // limparEscolha change the radios without a query for each step.
    for (QButtonGroup* g : {grupoStatusNegociacao, grupoTipoEntrega, grupoStatusEntrega})
        connect(g, &QButtonGroup::buttonClicked, this, [this] { filtrar(); });

    auto* periodo = new QGroupBox(QStringLiteral("Filtro Entre Datas"), painelFiltros());
    auto* lp = new QVBoxLayout(periodo);
    // The period starts a month back and ends a month ahead: opened on 15 May, it runs from 15
    // April to 15 June. Where the day does not exist, Qt takes the last day of that month.
    const QDate hoje = QDate::currentDate();
    const CamposPeriodo datas =
        camposPeriodo(periodo, QStringLiteral("dataInicio"), hoje.addMonths(-1), QStringLiteral("dataFim"),
                      hoje.addMonths(1), [this] {
                          // Dates changed while the window is hidden start no query.
                          if (isVisible()) filtrar();
                      });
    dataInicio = datas.inicial;
    dataFim = datas.final;
    lp->addWidget(dataInicio);
    lp->addWidget(dataFim);
    btnFiltrar = botaoJanela(periodo, QStringLiteral("btnFiltrar"), QStringLiteral("Filtrar"), [this] { filtrar(); });
    lp->addWidget(btnFiltrar);

    layoutFiltros()->addWidget(campos, 1);
    layoutFiltros()->addWidget(caixaStatusNegociacao);
    layoutFiltros()->addWidget(caixaTipo);
    layoutFiltros()->addWidget(caixaEntrega);
    layoutFiltros()->addWidget(periodo);

    // Only a first caption: aoMostrar replaces it with the title of the listed type.
    btnCadastrar->setText(QStringLiteral("Nova [F2]"));
    btnEditar->setText(QStringLiteral("Abrir [F3]"));
    btnExcluir->setText(QString());
    btnExcluir->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    btnExcluir->setToolTip(QStringLiteral("Excluir"));
    btnImprimir->setText(QStringLiteral("Imprimir"));
    btnFechar->setText(QStringLiteral("Fechar Janela [ESC]"));
    // Drops everything connected to this button's click so far. Otherwise a handler set up by the
    // base class would run as well as imprimirLista.
    disconnect(btnImprimir, &QPushButton::clicked, nullptr, nullptr);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { imprimirLista(); });

    // The first entry of each column is the field name in the query's result. relatorioEntregas
    // reads pessoanome, identificacao, total and frete from the same model, so a renamed field has
    // to be changed there too.
    grade()->definirColunas({
        {"abertura", QStringLiteral("Abertura"), 125},
        {"identificacao", QStringLiteral("Identificação"), 140},
        {"pessoanome", QStringLiteral("Pessoa"), 160},
        {"entregadornome", QStringLiteral("Entregador"), 120},
        {"funcionarionome", QStringLiteral("Funcionário"), 120},
        {"entregastatusnome", QStringLiteral("Status da Entrega"), 110},
        {"entregatiponome", QStringLiteral("Tipo de Entrega"), 100},
        {"fechamento", QStringLiteral("Fechamento"), 125},
        {"subtotal", QStringLiteral("Sub-total"), 90, FormatoCampo::Moeda},
        {"desconto", QStringLiteral("Descontos"), 90, FormatoCampo::Moeda},
        {"acrescimo", QStringLiteral("Acréscimos"), 90, FormatoCampo::Moeda},
        {"servico", QStringLiteral("Serviços"), 90, FormatoCampo::Moeda},
        {"frete", QStringLiteral("Frete"), 90, FormatoCampo::Moeda},
        {"total", QStringLiteral("Total"), 90, FormatoCampo::Moeda},
        {"statusnome", QStringLiteral("Status"), 80},
        {"chavenfe", QStringLiteral("Chave NF-e"), 200},
        {"numeronfe", QStringLiteral("N° NF-e"), 70},
        {"comanda", QStringLiteral("Comanda"), 70},
    });
    grade()->oferecerMenuColunas(QStringLiteral("abertura, total"));
    // Puts the number of loaded rows in the status title. It listens to both the reset and the
    // insertion of rows, because the model can receive further rows after a query and the count
    // would otherwise stay at the first batch.
    auto contar = [this] {
        caixaStatusNegociacao->setTitle(QStringLiteral("Status da Negociação (%1)").arg(modelo()->linhas()));
    };
    connect(modelo(), &QAbstractItemModel::modelReset, this, contar);
    connect(modelo(), &QAbstractItemModel::rowsInserted, this, contar);
    montarMenu();
    atalho(Qt::Key_F5, [this] { filtrar(); });
    atalho(Qt::Key_Escape, [this] { reject(); });
    // The flag is added to the current state, so other window flags are kept.
    setWindowState(windowState() | Qt::WindowMaximized);
}

// Called from the constructor, before any query: filtroAtual reads acaoComNota and acaoSemNota,
// and aoMostrar uses the other actions, all without testing for null.
void TformComerciosPesquisa::montarMenu()
{
    menu = new QMenuBar(this);
    layout()->setMenuBar(menu);
    QMenu* novo = menu->addMenu(QStringLiteral("Novo"));
    const std::pair<const char*, int> novos[] = {{"Venda...", kTipoComercioVenda},
                                                 {"Orçamento...", kTipoComercioOrcamento},
                                                 {"Compra...", kTipoComercioCompra},
                                                 {"Solicitação...", kTipoComercioPedidoCompra},
                                                 {"Produção...", kTipoComercioProducao},
                                                 {"Saída...", kTipoComercioConsumo}};
    // The init capture gives each action its own copy of the type; a structured binding could not
    // be captured directly before C++20.
    for (const auto& [rotulo, t] : novos)
        novo->addAction(QString::fromUtf8(rotulo), this, [this, t = t] {
            // The entry's type goes only to the new document. tipo stays as it was, so a purchase
            // created from a list of sales does not turn the list into purchases. exec() blocks,
            // so the refresh comes after the form has closed.
            novoDocumento(t);
            filtrar();
        });
    QMenu* filtros = menu->addMenu(QStringLiteral("Filtros"));
    acaoComNota = filtros->addAction(QStringLiteral("Com NF-e/NFC-e..."));
    acaoSemNota = filtros->addAction(QStringLiteral("Sem NF-e/NFC-e..."));
    // Two separate checkable actions and no exclusive group, because having neither ticked is a
    // valid state, meaning all documents. alternarNota keeps both from being ticked together.
    for (QAction* a : {acaoComNota, acaoSemNota}) {
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, a] { alternarNota(a); });
    }
    acaoImovel = filtros->addAction(QString::fromUtf8(kLegendaFiltroImovel), this, [this] { filtrarPorImovel(); });
    QMenu* relatorios = menu->addMenu(QStringLiteral("Relatórios..."));
    acaoEntregador = relatorios->addAction(QStringLiteral("Relatório de Entregas por Entregador..."), this,
                                           [this] { relatorioEntregas(); });
    acaoComissoes = relatorios->addAction(QStringLiteral("Comissões por Funcionário..."), this, [this] { abrirComissoes(); });
    QMenu* config = menu->addMenu(QStringLiteral("Configurações"));
    // An empty answer leaves the list alone. Otherwise a refresh is enough, as filtroAtual and
    // consulta take the company from the session each time.
    acaoTrocarEmpresa = config->addAction(QStringLiteral("Trocar Empresa"), this, [this] {
        if (!ganchosInicial().exigirEmpresa().isEmpty()) filtrar();
    });
    acaoAtualizarOnline = config->addAction(QStringLiteral("Atualizar Dados Online..."), this, [this] { atualizarOnline(); });
    acaoAtualizarOnline->setObjectName(QStringLiteral("AtualizarDadosOnline1"));
}

namespace {
// The status radio's positions (a button group takes no id -1).
const int kStatusPorPosicao[] = {kStatusComercioAberto, kStatusComercioFinalizado, kStatusComercioCancelado};
}

// Turns the ticked position into a status: position 2 gives kStatusComercioCancelado. With nothing
// ticked checkedId is -1, and the open status is used.
int TformComerciosPesquisa::statusEscolhido() const
{
    const int i = grupoStatusNegociacao->checkedId();
    return i >= 0 && i < 3 ? kStatusPorPosicao[i] : kStatusComercioAberto;
}

// The reverse of statusEscolhido. The group is exclusive, so ticking one radio unticks the former;
// a status outside the table changes nothing. It does not refresh the list: the caller must do
// that when needed.
void TformComerciosPesquisa::escolherStatus(int status)
{
    for (int i = 0; i < 3; ++i)
        if (kStatusPorPosicao[i] == status) grupoStatusNegociacao->button(i)->setChecked(true);
}

// Takes a snapshot of the filters. The people are passed by id, never by the names in the boxes,
// and the code is trimmed so that pasted spaces do not spoil the search.
FiltroComercios TformComerciosPesquisa::filtroAtual() const
{
    FiltroComercios f;
    f.tipo = tipo;
    f.inicio = dataInicio->date();
    f.fim = dataFim->date();
    f.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    f.imovelId = imovelid;
    f.status = statusEscolhido();
    f.codigo = edCodigo->text().trimmed();
    f.pessoaid = pessoaid;
    f.entregadorid = entregadorid;
    f.funcionarioid = funcionarioid;
    // Minus 1 stands for no choice. Zero cannot do so, as it is a real option in both groups: "-
    // Sem Entrega" in one and "Endereço" in the other.
    f.entregaStatus = grupoStatusEntrega->checkedButton() ? grupoStatusEntrega->checkedId() : -1;
    f.entregaTipo = grupoTipoEntrega->checkedButton() ? grupoTipoEntrega->checkedId() : -1;
    f.notaFiscal = acaoComNota->isChecked()   ? FiltroNotaFiscal::ComNota
                   : acaoSemNota->isChecked() ? FiltroNotaFiscal::SemNota
                                              : FiltroNotaFiscal::Todos;
    return f;
}

// Besides building the query it renews the window title, so a change of company shows there with
// the next search. The SQL text is logged only while modoProducao is 0.
ConsultaSQL TformComerciosPesquisa::consulta()
{
    setWindowTitle(QStringLiteral(".:: ") + lerSessao(&TSessaoGlobal::empresaNome) + QStringLiteral(": ") + titulo +
                   QStringLiteral(" - Pesquisa ::."));
    const ConsultaSQL c = consultaComercios(filtroAtual());
    if (SessaoGlobal.modoProducao.load() == 0) gravarLog(c.texto, QStringLiteral("sqlcomerciospesquisa"), {});
    return c;
}

// Prepares the window for each showing: people, code, property and both delivery choices start
// empty. The period and the fiscal note marks are not touched, so they keep what the user last
// set.
bool TformComerciosPesquisa::aoMostrar()
{
    if (titulo.isEmpty()) mensagens().avisar(QStringLiteral("*** AVISO : Título não informado"));
    btnCadastrar->setText(titulo + QStringLiteral(" [F2]"));
    // The boxes hold only captions for the ids below. Both must be cleared together, or the list
    // would be filtered by a person no longer shown.
    for (QLineEdit* e : {edPessoa, edCodigo, edEntregador, edFuncionario}) e->clear();
    pessoaid.clear();
    entregadorid.clear();
    funcionarioid.clear();
    imovelid.clear();
    // The entry's text tells about the chosen property, so it returns to its default together with
    // the id.
    acaoImovel->setText(QString::fromUtf8(kLegendaFiltroImovel));
    // statusAoMostrar serves one showing. An opener that wants the cancelled list sets it
    // beforehand; it then goes back to open, so the next opener is not given that choice.
    escolherStatus(statusAoMostrar);
    statusAoMostrar = kStatusComercioAberto;
    limparEscolha(grupoTipoEntrega);
    limparEscolha(grupoStatusEntrega);
    // These two commands come from hooks that may not be defined, and are greyed out in that case.
    acaoTrocarEmpresa->setEnabled(ganchosInicial().exigirEmpresa.definido());
    acaoAtualizarOnline->setEnabled(ganchosVendas().atualizarDaNuvem.definido());
    dataInicio->setFocus();
    // The right of the listed type: the picker of the entry form lists sales too.
    direitos.pesquisar = permissaoPesquisarTipo(tipo);
    return true;
}

void TformComerciosPesquisa::cadastrar() { novoDocumento(tipo); }

// The id is made here and the form receives it with the type, subtype 0, comanda "0" and no
// identification. These fields are set explicitly so that nothing from a document shown earlier in
// the form can slip into the new one.
void TformComerciosPesquisa::novoDocumento(int tipoDocumento)
{
    TformComerciosFormulario* j = janelaComercios(this);
    j->id = novoId();
    j->tipo = tipoDocumento;
    j->subtipo = 0;
    j->comanda = QStringLiteral("0");
    j->identificacao.clear();
    j->exec();
}

// The id is copied before the form opens, because the mark for sending and the refresh both need
// it afterwards. The form's result is not read, so the document is marked even when the user
// changed nothing.
void TformComerciosPesquisa::editar()
{
    if (!temLinhas()) return;
    const QString id = idAtual();
    TformComerciosFormulario* j = janelaComercios(this);
    j->id = id;
    j->tipo = valorSelecionado("tipo").toInt();
    j->subtipo = valorSelecionado("subtipo").toInt();
    j->exec();
    marcarComercioParaEnvio(id);
    filtrar(id);
}

void TformComerciosPesquisa::excluir()
{
    if (!temLinhas()) return;
    const QString id = idAtual();
    // On the cancelled list the removal takes the document off every list; elsewhere it is
    // cancelled, with its stock and entries.
    if (statusEscolhido() == kStatusComercioCancelado)
        removerComercioCancelado(id);
    else
        cancelarComercio(id, true);
    filtrar();
}

QString TformComerciosPesquisa::tituloRelatorio() const
{
    return (lerSessao(&TSessaoGlobal::empresaNome) + QStringLiteral(" - Relatório de Negociações")).toUpper();
}

void TformComerciosPesquisa::imprimirLista()
{
    imprimirGrade(this, tituloRelatorio(), grade(), QString(), rodapeRelatorioComercios());
}

// The action has already switched its own mark when this runs. With "Com" ticked, a click on "Sem"
// unticks "Com"; a second click on "Sem" leaves both off and lists all documents. Unticking the
// other from code does not emit triggered, so this method is not entered again.
void TformComerciosPesquisa::alternarNota(QAction* clicada)
{
    QAction* outra = clicada == acaoComNota ? acaoSemNota : acaoComNota;
    if (clicada->isChecked()) outra->setChecked(false);
    filtrar();
}

// Chooses the person for role 0, 1 or 2; another number would read past the two tables below.
// Giving up in the picker returns an empty id, which removes that person from the filter and
// empties the box.
void TformComerciosPesquisa::escolherPessoa(int qual)
{
    TformPessoasPesquisa p(this);
    const QString id = escolherNaPesquisa<TformPessoasPesquisa>(p, [qual](TformPessoasPesquisa& pessoas) {
        // Role 0 keeps the picker's own title and permission filter; the deliverer and the
        // employee change both.
        if (qual > 0) {
            pessoas.filtroPermissao = QStringLiteral("*");
            pessoas.setWindowTitle(qual == 1 ? QStringLiteral(".:: Entregadores - Pesquisa ::.")
                                             : QStringLiteral(".:: Funcionários - Pesquisa ::."));
        }
    });
    // The name comes from the picker's selected row, so it must be read while p still exists. It
    // is skipped without an id, because the selected row would then be nobody's choice.
    const QString nome = id.isEmpty() ? QString() : p.valorSelecionado(QStringLiteral("nome")).toString();
    // Both tables follow the order of the boxes in the constructor: 1 is entregadorid with
    // edEntregador. An item moved in one has to be moved in the other.
    QString* alvos[] = {&pessoaid, &entregadorid, &funcionarioid};
    QLineEdit* caixas[] = {edPessoa, edEntregador, edFuncionario};
    *alvos[qual] = id;
    caixas[qual]->setText(nome);
    filtrar();
}

// The result is stored as it comes, and an empty id lifts the property filter. The action is
// passed along so that its text can follow the choice.
void TformComerciosPesquisa::filtrarPorImovel()
{
    imovelid = escolherImovelDoFiltro(this, acaoImovel);
    filtrar();
}

// Builds the report from the list itself, so it obeys the other filters on the screen. The chosen
// deliverer stays as a filter afterwards; only the status is put back.
void TformComerciosPesquisa::relatorioEntregas()
{
    escolherPessoa(1);
    // No deliverer means the picker was left without a choice. escolherPessoa has already
    // refreshed the list, so nothing remains to be undone.
    if (entregadorid.isEmpty()) return;
    // The deliverer's concluded documents of the period with the other filters; the status
    // choice comes back afterwards.
    const int antes = statusEscolhido();
    // Ticking the radio from code starts no query, hence the explicit filtrar.
    escolherStatus(kStatusComercioFinalizado);
    filtrar();
    // linhas() counts only the rows loaded so far. Without fetching the rest, a long list would
    // give a report with deliveries and amounts missing.
    modelo()->buscarTodas();
    QList<VendaEntregador> vendas;
    for (int i = 0; i < modelo()->linhas(); ++i) {
        VendaEntregador v;
        v.id = modelo()->valor(i, "id").toString();
        v.pessoanome = modelo()->valor(i, "pessoanome").toString();
        v.identificacao = modelo()->valor(i, "identificacao").toString();
        v.total = modelo()->valor(i, "total").toDouble();
        v.frete = modelo()->valor(i, "frete").toDouble();
        vendas << v;
    }
    relatorioEntregador(entregadorid, vendas, dataInicio->date(), dataFim->date());
    // The list is searched again so that the rows match the restored status; excluir relies on the
    // two agreeing.
    escolherStatus(antes);
    filtrar();
}

// The report opens with the period of the list, which the user can change there without affecting
// this window.
void TformComerciosPesquisa::abrirComissoes()
{
    TformComerciosRelatorioComissoes r(this);
    r.dataInicial->setDate(dataInicio->date());
    r.dataFinal->setDate(dataFim->date());
    r.exec();
}

// Runs the update on a pool thread so that the window keeps responding, and comes back to the GUI
// thread to report. The task is copied into the lambda, so it does not depend on this method's
// locals.
void TformComerciosPesquisa::atualizarOnline()
{
    const auto tarefa = ganchosVendas().atualizarDaNuvem.funcao();
    if (!tarefa) return;
    acaoAtualizarOnline->setEnabled(false);
    // The window may be destroyed while the task runs. The guarded pointer then becomes null,
    // where a plain this would dangle.
    QPointer<TformComerciosPesquisa> janela(this);
    // The task reaches the database through formBanco() on its pool thread, which gives it a
    // connection of its own: the GUI thread's is never used off its thread.
    QThreadPool::globalInstance()->start([tarefa, janela] {
        QString erro;
        // An exception leaving a pool thread would end the program. It is turned into text here,
        // with a fixed one when it carries no message, because an empty erro means success further
        // on.
        try {
            tarefa();
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
            if (erro.isEmpty()) erro = QStringLiteral("erro desconhecido");
        } catch (...) {
            erro = QStringLiteral("erro desconhecido");
        }
        // Widgets may be touched only on the GUI thread, where the application object lives, so
        // the call is queued to it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [janela, erro] {
                // Tested here and not on the pool thread: the window is destroyed on this same
                // thread, so it cannot vanish between the test and its use.
                if (!janela) return;
                // Comes before the look at the error, so that a failed update can be tried again.
                janela->acaoAtualizarOnline->setEnabled(true);
                if (!erro.isEmpty()) {
                    mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível atualizar os dados online."), erro));
                    return;
                }
                // The menu entry itself keeps the time of the last successful update; after a
                // failure its former text stays.
                janela->acaoAtualizarOnline->setText(
                    QStringLiteral("Atualizado: ") +
                    localeBR().toString(QDateTime::currentDateTime(), QStringLiteral("dd/MM/yyyy HH:mm:ss")));
                // A hidden window is not searched again.
                if (janela->isVisible()) janela->filtrar();
            },
            Qt::QueuedConnection);
    });
}

TformComerciosPesquisa* janelaComerciosPesquisa(QWidget* pai) { return janelaUnica<TformComerciosPesquisa>(pai); }
