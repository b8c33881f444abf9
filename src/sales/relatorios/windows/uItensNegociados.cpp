/*
 * Lists document lines through a single query built from the window's state. Whatever changes a
 * filter (a date, a picked person, employee or variation, the description, a menu option) ends in
 * carregar(), which asks filtroAtual() for a fresh filter and reloads the grid. The picked ids are
 * the real filters, while the read-only boxes merely display them. The caller sets tipo before
 * showing the window, since showEvent() picks the permission from it and then starts the timer
 * that makes the first load. Opening a line's document also ends in a reload, so that edits show
 * up.
 */
#include "sales/relatorios/windows/uItensNegociados.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/statusComercio.h"
#include "core/funcaoLog.h"
#include "core/startup/ganchosInicio.h"
#include "core/mensagens.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"
#include "registers/itens/windows/uItensPesquisa.h"
#include "registers/pessoas/windows/uPessoasPesquisa.h"
#include "registers/itens/windows/uPrecosEscolha.h"
#include "sales/documento/funcaoComercioStatus.h"
#include "sales/windows/abridoresVendas.h"
#include "sales/documento/windows/uComerciosFormulario.h"
#include "sales/windows/filtroImovel.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// Display text for a box with no filter. It does not reach the query, which goes by the empty id.
const QString kTodos = QStringLiteral("* Todos *");
}

TformItensNegociados::TformItensNegociados(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formItensNegociados"), pai)
{
    setWindowTitle(QStringLiteral(".:: Itens Negociados ::."));
    resize(1100, 650);
    const CamposPeriodo periodo = camposPeriodo(
        this, QStringLiteral("dataInicial"), QDate(2021, 1, 1), QStringLiteral("dataFinal"), QDate(2025, 12, 31),
        [this] {
            // Dates set before the permission check in showEvent() must not start a query.
            if (m_mostrado) carregar();
        },
        true);
    dataInicial = periodo.inicial;
    dataFinal = periodo.final;
    const auto caixa = [this](const char* nome) {
        QLineEdit* e = campoSomenteLeitura(this, QString::fromLatin1(nome));
        e->setText(kTodos);
        return e;
    };
    edPessoa = caixa("edPessoa");
    edFuncionario = caixa("edFuncionario");
    edPreco = caixa("edPreco");
    // The pairs tie each box to the flag escolherPessoa() expects. The flag is captured by value
    // because the loop variable no longer exists when the double click comes.
    for (auto [e, funcionario] : {std::pair{edPessoa, false}, std::pair{edFuncionario, true}})
        aoDuploClique(e, [this, funcionario] { escolherPessoa(funcionario); return true; });
    aoDuploClique(edPreco, [this] { escolherPreco(); return true; });
    edDescricao = new QLineEdit(this);
    edDescricao->setObjectName(QStringLiteral("edDescricao"));
    // textEdited is not emitted by setText(), so the upper-casing does not call this handler
    // again. The cursor is put back because setText() sends it to the end. Unlike a search in
    // memory, each edit here runs the query again.
    connect(edDescricao, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int pos = edDescricao->cursorPosition();
        edDescricao->setText(t.toUpper());
        edDescricao->setCursorPosition(pos);
        if (m_mostrado) carregar();
    });
    btnPesquisar = botaoJanela(this, QString(), QStringLiteral("Pesquisar..."), [this] { carregar(); });
    auto* btnImprimir = botaoJanela(this, QString(), QStringLiteral("Imprimir"), [this] { imprimir(); });
    auto* btnFechar = botaoJanela(this, QString(), QStringLiteral("Fechar Janela [ESC]"), [this] { reject(); });

    grade = new TGradeConsulta(QStringLiteral("DBGrid1"), this);
    const Qt::Alignment centro = Qt::AlignCenter;
    // abrirDocumento() also reads comerciotipo and comerciosubtipo from the current row. They have
    // no column here, so the query must keep returning them.
    grade->definirColunas({
        {"tipo", QStringLiteral("Tipo"), 40, FormatoCampo::Padrao, centro},
        {"datainclusao", QStringLiteral("Data Inclusão"), 170},
        {"descricao", QStringLiteral("Descrição"), 357},
        {"quantidade", QStringLiteral("Quantidade"), 89, FormatoCampo::Padrao, centro},
        {"compraunitario", QStringLiteral("Compra Unitário"), 120, FormatoCampo::Moeda, centro},
        {"compratotal", QStringLiteral("Compra Total"), 120, FormatoCampo::Moeda, centro},
        {"vendaunitario", QStringLiteral("Venda Unitário"), 120, FormatoCampo::Moeda, centro},
        {"vendatotal", QStringLiteral("Venda Total"), 120, FormatoCampo::Moeda, centro},
        {"funcionarionome", QStringLiteral("Funcionário"), 278},
        {"comissao", QStringLiteral("Comissão"), 120, FormatoCampo::Moeda, centro},
        {"identificacao", QStringLiteral("Identificação"), 121},
        {"pessoanome", QStringLiteral("Pessoa"), 341},
        {"comercioid", QStringLiteral("ID da Negociação"), 250},
    });
    connect(grade, &QTableView::doubleClicked, this, [this] { abrirDocumento(); });

    menu = new QMenuBar(this);
    QMenu* filtros = menu->addMenu(QStringLiteral("Filtros"));
    // Needs no further update after the company changes, because carregar() reads the company's id
    // and name from the session on each run.
    filtros->addAction(QStringLiteral("Trocar Empresa"), this, [this] {
        ganchosInicial().exigirEmpresa();
        carregar();
    });
    acaoImovel = filtros->addAction(QString::fromUtf8(kLegendaFiltroImovel), this, [this] { filtrarPorImovel(); });
    acaoTodosTipos = filtros->addAction(QStringLiteral("Mostrar todos os tipos..."), this, [this] { mostrarTodosTipos(); });
    acaoTodosTipos->setCheckable(true);
    acaoPendentes = filtros->addAction(QStringLiteral("Incluir Pendentes..."));
    acaoExcluidos = filtros->addAction(QStringLiteral("Somente Excluídos..."));
    // Qt switches the check mark before emitting triggered, so filtroAtual() already sees the new
    // state when the reload runs.
    for (QAction* a : {acaoPendentes, acaoExcluidos}) {
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this] { carregar(); });
    }

    auto* esquerda = new QFormLayout;
    esquerda->addRow(QStringLiteral("Data Inicial"), dataInicial);
    esquerda->addRow(QStringLiteral("Data Final"), dataFinal);
    esquerda->addRow(QStringLiteral("Cliente / Fornecedor"), edPessoa);
    esquerda->addRow(QStringLiteral("Funcionário"), edFuncionario);
    esquerda->addRow(QStringLiteral("Item (variação)"), edPreco);
    esquerda->addRow(QStringLiteral("Descrição"), edDescricao);
    esquerda->addRow(btnPesquisar);
    auto* meio = new QHBoxLayout;
    meio->addLayout(esquerda);
    meio->addWidget(grade, 1);
    auto* botoes = linhaNasPontas(btnImprimir, btnFechar);
    auto* l = new QVBoxLayout(this);
    l->setMenuBar(menu);
    l->addLayout(meio, 1);
    l->addLayout(botoes);
    atalho(Qt::Key_Escape, [this] { reject(); });

    // Without single shot the timer would repeat the query every 100 ms. The saved layout is
    // applied after the load, once the grid has its result.
    m_carga.setSingleShot(true);
    connect(&m_carga, &QTimer::timeout, this, [this] {
        carregar();
        grade->carregarLayout();
    });
}

// Runs its checks on the first show and leaves the load to the timer, so the show event returns
// before the query starts. Events from the window system, such as restoring a minimised window,
// are ignored.
void TformItensNegociados::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    if (e->spontaneous() || m_mostrado) return;
    bool ok = false;
    const int t = tipo.toInt(&ok);
    // An empty or non-numeric tipo has no permission of its own, so the one for sales opens the
    // window; filtroAtual() then narrows the rows to the types the user holds.
    if (!exigirPermissao(permissaoPesquisarTipo(ok ? t : kTipoComercioVenda), true, this)) return;
    m_mostrado = true;
    m_carga.start(100);
}

// Stopping the timer first keeps a window closed within its first 100 ms from loading after it is
// gone. The layout is saved only when the permission check had passed.
void TformItensNegociados::done(int resultado)
{
    m_carga.stop();
    if (m_mostrado) grade->salvarLayout();
    TformDialogoBase::done(resultado);
}

// Turns the window's state into the query's filter without changing anything. With tipo "1" the
// result has tipo 1 and an empty tiposPermitidos; with an empty tipo it has -1 and the list of
// types granted to the user.
FiltroItensNegociados TformItensNegociados::filtroAtual() const
{
    FiltroItensNegociados f;
    f.inicio = dataInicial->date();
    f.fim = dataFinal->date();
    bool ok = false;
    const int t = tipo.toInt(&ok);
    f.tipo = ok ? t : -1;
    if (!ok) {
        // "Every type" means every type this user may search.
        const QList<int> todos = {kTipoComercioVenda,        kTipoComercioCompra,  kTipoComercioOrcamento,
                                  kTipoComercioPedidoCompra, kTipoComercioConsumo, kTipoComercioProducao};
        // The rights of all the types are gathered first and checked in one call, then matched
        // back to their types in the order of the list above.
        QStringList direitos;
        for (int x : todos) direitos << permissaoPesquisarTipo(x);
        const QSet<QString> concedidos = permissoesConcedidas(direitos);
        for (int x : todos)
            if (concedidos.contains(permissaoPesquisarTipo(x))) f.tiposPermitidos << x;
    }
    f.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    f.imovelid = imovelid;
    f.pessoaid = pessoaid;
    f.funcionarioid = funcionarioid;
    f.precoid = precoid;
    // Trimming makes a description of spaces alone reach the query as an empty one.
    f.descricao = edDescricao->text().trimmed();
    f.incluirPendentes = acaoPendentes->isChecked();
    f.somenteExcluidos = acaoExcluidos->isChecked();
    return f;
}

// Sets the title on each load because the menu can change the company while the window is open. On
// failure the user gets the message with the technical detail from erro.
void TformItensNegociados::carregar()
{
    setWindowTitle(QStringLiteral(".:: ") + lerSessao(&TSessaoGlobal::empresaNome) + QStringLiteral(": Itens Negociados ::."));
    const ConsultaSQL c = consultaItensNegociados(filtroAtual());
    if (SessaoGlobal.modoProducao.load() == 0) gravarLog(c.texto, QStringLiteral("sqlitensnegociados"), {});
    QString erro;
    if (!grade->recarregar(c, QString(), &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar os itens negociados."), erro));
        return;
    }
}

void TformItensNegociados::imprimir()
{
    ModeloConsulta* m = grade->modelo();
    // The rows must all be fetched before the loop, because linhas() counts what the model holds
    // and the totals would otherwise miss the rest.
    m->buscarTodas();
    double quantidade = 0, compra = 0, venda = 0, comissao = 0;
    for (int i = 0; i < m->linhas(); ++i) {
        quantidade += m->valor(i, "quantidade").toDouble();
        compra += m->valor(i, "compratotal").toDouble();
        venda += m->valor(i, "vendatotal").toDouble();
        comissao += m->valor(i, "comissao").toDouble();
    }
    imprimirGrade(this, (lerSessao(&TSessaoGlobal::empresaNome) + QStringLiteral(" - Relatório de Itens Negociados")).toUpper(),
                  grade, QString(), rodapeItensNegociados(quantidade, compra, venda, comissao));
}

// The type and subtype come from the row and not from the window's tipo, which is empty when every
// type is listed and the rows are mixed. With no rows, a double click does nothing.
void TformItensNegociados::abrirDocumento()
{
    if (!grade->temLinhas()) return;
    TformComerciosFormulario* j = janelaComercios(this);
    const QString id = grade->valorAtual(QStringLiteral("comercioid")).toString();
    j->id = id;
    j->tipo = grade->valorAtual(QStringLiteral("comerciotipo")).toInt();
    j->subtipo = grade->valorAtual(QStringLiteral("comerciosubtipo")).toInt();
    j->exec();
    // Marking and reloading happen whatever exec() returns, so closing the document without
    // changes marks it too. The id is the row's, read before the document window ran.
    marcarComercioParaEnvio(id);
    carregar();
}

// A click toggles a checkable action, so a second click would remove the mark although tipo stays
// empty. Setting it again keeps the menu true to the filter; this window has no way back to a
// single type.
void TformItensNegociados::mostrarTodosTipos()
{
    acaoTodosTipos->setChecked(true);
    tipo.clear();
    carregar();
}

// alvo and caixa refer to the same person or employee filter, so id and text change together. An
// empty id clears the filter and shows the text for no filter; the name is read while p still
// exists.
void TformItensNegociados::escolherPessoa(bool funcionario)
{
    TformPessoasPesquisa p(this);
    QString& alvo = funcionario ? funcionarioid : pessoaid;
    QLineEdit* caixa = funcionario ? edFuncionario : edPessoa;
    alvo = escolherNaPesquisa<TformPessoasPesquisa>(p, [funcionario](TformPessoasPesquisa& pessoas) {
        if (funcionario) pessoas.filtroPermissao = QStringLiteral("*");
    });
    caixa->setText(alvo.isEmpty() ? kTodos : p.valorSelecionado(QStringLiteral("nome")).toString());
    carregar();
}

// Picks in two steps, the item and then its variation, and only the variation's id filters. The
// old filter is dropped first, so giving up at either step leaves all items listed, even when an
// item had been chosen.
void TformItensNegociados::escolherPreco()
{
    edPreco->setText(kTodos);
    precoid.clear();
    TformItensPesquisa* itens = formItensPesquisa(this);
    const QString itemId = escolherNaPesquisa<TformItensPesquisa>(*itens, [](TformItensPesquisa& p) {
        // The filters are cleared before the two boxes are checked; the other way round, clearing
        // could undo the checks.
        p.limparFiltros();
        p.CheckProdutos->setChecked(true);
        p.CheckComplementos->setChecked(true);
    });
    if (!itemId.isEmpty()) {
        const QString nomeItem = itens->valorSelecionado(QStringLiteral("nome")).toString();
        // Shows the item's name while the variation window is open; the final text is set after it
        // closes.
        edPreco->setText(nomeItem);
        TformPrecosEscolha precos(this);
        precos.itemid = itemId;
        precos.lbitem->setText(nomeItem);
        precos.exec();
        precoid = precos.itemSelecionado;
        // Item "CAMISA" with a variation named "AZUL" gives "CAMISA AZUL". With no variation
        // chosen, the item's name is taken away again because nothing is being filtered.
        edPreco->setText(precoid.isEmpty() ? kTodos : nomeItem + QStringLiteral(" ") + obterNomeID(QStringLiteral("itensprecos"), QStringLiteral("nome"), precoid, {}));
    }
    carregar();
}

// The returned id replaces the previous property even when it is empty, and the reload runs either
// way.
void TformItensNegociados::filtrarPorImovel()
{
    imovelid = escolherImovelDoFiltro(this, acaoImovel);
    carregar();
}
