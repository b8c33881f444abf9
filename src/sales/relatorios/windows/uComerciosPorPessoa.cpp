/*
 * Shows what one person has bought or owes, working from pessoaid and comerciotipo, which the
 * opener sets before the window is displayed. btnCarregar fills three grids: documents by period
 * and status, then items and entries by person and type. The two lower grids hold rows of many
 * documents and are narrowed in memory to the current one, so moving between documents runs no
 * query. Actions that open another window or dialog read the current row first and reload
 * afterwards. The open balance is computed apart from the grids, by calcularDebito.
 */
#include "sales/relatorios/windows/uComerciosPorPessoa.h"

#include "finance/lancamentos/funcaoLancamentosCaixa.h"

#include "core/access/funcaoPermissoes.h"
#include "core/mensagens.h"
#include "core/records/funcaoExcluirLinha.h"
#include "core/records/modeloConsulta.h"
#include "core/records/modeloFiltroMemoria.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/data/conexao/uBanco.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/fiados/windows/comumConta.h"
#include "finance/lancamentos/windows/uLancamentosFormulario.h"
#include "finance/lancamentos/windows/uLancamentosQuitacao.h"
#include "finance/lancamentos/windows/uQuitarVarios.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "sales/relatorios/funcaoComerciosPorPessoa.h"
#include "sales/documento/pagamento/funcaoDebitoPessoa.h"
#include "sales/windows/abridoresVendas.h"
#include "sales/balcao/windows/uComercioSemCadastro.h"
#include "sales/impressao/windows/uComerciosCupom.h"
#include "sales/documento/windows/uComerciosFormulario.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {
// The order code: the id's first five characters in upper case.
class DelegadoCodigoPedido final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Changes the displayed text and leaves the cell's value alone, so code reading the id from
    // the grid still gets it whole. An id starting "3f9a1c20" is shown as "3F9A1"; one shorter
    // than five characters is shown complete.
    QString displayText(const QVariant& valor, const QLocale&) const override { return valor.toString().left(5).toUpper(); }
};

// Gives a grid a context menu of name and callback pairs. The menu is built anew at each request,
// so habilitado, which receives the action's position in the list, judges the row that is current
// at that moment. Without habilitado every action stays enabled.
void menuDaGrade(TGradeConsulta* g, QWidget* janela, const QList<std::pair<QString, std::function<void()>>>& acoes,
                 std::function<bool(int)> habilitado = {})
{
    // Qt emits customContextMenuRequested under this policy alone; with the default one the
    // connection below would stay silent.
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    // The lambda copies the list and the function, because both parameters are gone by the time
    // the user asks for the menu. With janela as context, the connection ends when the window is
    // destroyed.
    QObject::connect(g, &QWidget::customContextMenuRequested, janela, [=](const QPoint& p) {
        QMenu m(janela);
        for (int i = 0; i < acoes.size(); ++i) {
            QAction* a = m.addAction(acoes[i].first, janela, acoes[i].second);
            if (habilitado) a->setEnabled(habilitado(i));
        }
        // A scroll area reports the point in viewport coordinates, so mapping it from the grid
        // itself would shift the menu by the headers. exec blocks until a choice is made, which
        // lets the menu live on the stack.
        m.exec(g->viewport()->mapToGlobal(p));
    });
}
}

TformComerciosPorPessoa::TformComerciosPorPessoa(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formComerciosPorPessoa"), pai)
{
    setWindowTitle(QStringLiteral(".:: Negociações por Pessoa ::."));
    // The period starts as the last twelve months: opened on 15/03/2025, it runs from 15/03/2024
    // to 15/03/2025. The callback may fire while the window is still being built; btnCarregar
    // ignores it until the window is displayed.
    const CamposPeriodo periodo =
        camposPeriodo(this, QStringLiteral("datainicial"), QDate::currentDate().addMonths(-12),
                      QStringLiteral("datafinal"), QDate::currentDate(), [this] { btnCarregar(); });
    datainicial = periodo.inicial;
    datafinal = periodo.final;
    checkAberta = caixaSelecao(this, QStringLiteral("checkAberta"), QStringLiteral("Abertas"));
    checkFinalizada = caixaSelecao(this, QStringLiteral("checkFinalizada"), QStringLiteral("Finalizadas"));
    // Finalised documents are the ones listed at opening. The reload is tied to clicked, which
    // setChecked does not emit, so presetting a box loads nothing.
    checkFinalizada->setChecked(true);
    checkCanceladas = caixaSelecao(this, QStringLiteral("checkCanceladas"), QStringLiteral("Canceladas"));
    for (QCheckBox* c : {checkAberta, checkFinalizada, checkCanceladas})
        connect(c, &QCheckBox::clicked, this, [this] { btnCarregar(); });
    edNome = campoSomenteLeitura(this, QStringLiteral("edNome"));
    edDocfin = campoSomenteLeitura(this, QStringLiteral("edDocfin"));
    for (QLineEdit* e : {edNome, edDocfin})
        aoDuploClique(e, [this] { trocar(); return true; });
    auto* btnTrocar = botaoJanela(this, "btnTrocar", QStringLiteral("Trocar [F9]"), [this] { trocar(); });
    auto* btnPessoa = botaoJanela(this, "carregarPessoa", QStringLiteral("Pessoa"), [this] { carregarPessoa(); });
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Data Inicial"), this));
    topo->addWidget(datainicial);
    topo->addWidget(new QLabel(QStringLiteral("Data Final"), this));
    topo->addWidget(datafinal);
    topo->addWidget(checkAberta);
    topo->addWidget(checkFinalizada);
    topo->addWidget(checkCanceladas);
    topo->addWidget(btnPessoa);
    topo->addWidget(edNome, 2);
    topo->addWidget(edDocfin, 1);
    topo->addWidget(btnTrocar);

    gradeComercios = new TGradeConsulta(QStringLiteral("gridComercios"), this);
    gradeComercios->definirColunas({{"id", QStringLiteral("ID"), 70},
                                    {"abertura", QStringLiteral("Abertura"), 140},
                                    {"fechamento", QStringLiteral("Fechamento"), 140},
                                    {"total", QStringLiteral("Total"), 100, FormatoCampo::Moeda}});
    // Column 0 is the id in the list above; if the columns change places, this index and the one
    // in the print action below must follow. The view does not take ownership of a delegate, so
    // the grid is passed as its parent.
    gradeComercios->setItemDelegateForColumn(0, new DelegadoCodigoPedido(gradeComercios));
    gradeItens = new TGradeConsulta(QStringLiteral("gridItens"), this);
    gradeItens->definirColunas({{"datainclusao", QStringLiteral("Dt. de Inclusão"), 140},
                                {"quantidade", QStringLiteral("Qtd."), 60},
                                {"descricao", QStringLiteral("Descrição"), 240},
                                {"vendaunitario", QStringLiteral("Valor Unitário"), 100, FormatoCampo::Moeda},
                                {"vendatotal", QStringLiteral("Valor Total"), 100, FormatoCampo::Moeda},
                                {"funcionarionome", QStringLiteral("Funcionário"), 120}});
    // Display names for the entry's operacao, keyed by the code written as text: an entry with -1
    // shows "Débito", one with 2 shows "Receber". The stored code does not change, and the menu
    // below tests it as a number.
    QHash<QString, QString> nomes = {{"-2", QStringLiteral("Pagar")},        {"-1", QStringLiteral("Débito")},
                                     {"0", QStringLiteral("Transferência")}, {"1", QStringLiteral("Crédito")},
                                     {"2", QStringLiteral("Receber")},       {"3", QStringLiteral("Fechamento")}};
    gradeLancamentos = new TGradeConsulta(QStringLiteral("gridLancamentos"), this);
    gradeLancamentos->definirColunas({{"operacao", QStringLiteral("Operação"), 90, FormatoCampo::Padrao,
                                       Qt::AlignLeft | Qt::AlignVCenter, nomes},
                                      {"emissao", QStringLiteral("Dt. Emissão"), 130},
                                      {"vencimento", QStringLiteral("Dt. Vencimento"), 100},
                                      {"valor", QStringLiteral("Valor"), 90, FormatoCampo::Moeda},
                                      {"comissao", QStringLiteral("Comissão"), 80, FormatoCampo::Moeda},
                                      {"formadepagamento", QStringLiteral("Forma de Pagamento"), 120},
                                      {"categoria", QStringLiteral("Categoria"), 120},
                                      {"descricao", QStringLiteral("Descrição"), 200, FormatoCampo::Texto}});
    for (TGradeConsulta* g : {gradeItens, gradeLancamentos}) {
        g->usarFiltroEmMemoria();
        // The current document's key is read each time a row is tested, not when the condition is
        // defined. The filter therefore has to be reapplied whenever the current document changes.
        // comercioid is fetched from the model by name, as it is not among the grid's columns.
        g->filtroMemoria()->definirCondicao([this, g](int linha) {
            return g->modelo()->valor(linha, "comercioid").toString() == gradeComercios->chaveAtual();
        });
    }
    // Changing document refilters the rows already loaded. The connection belongs to the selection
    // model the grid has now; setModel would install another one, and the link would have to be
    // made again.
    connect(gradeComercios->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { filtrarDetalhes(); });
    connect(gradeComercios, &QAbstractItemView::doubleClicked, this, [this] { abrirComercio(); });
    connect(gradeItens, &QAbstractItemView::doubleClicked, this, [this] { editarItem(); });
    connect(gradeLancamentos, &QAbstractItemView::doubleClicked, this, [this] { editarLancamento(); });
    menuDaGrade(gradeComercios, this,
                {{QStringLiteral("Abrir Negociação..."), [this] { abrirComercio(); }},
                 {QStringLiteral("Imprimir Cupom..."), [this] { imprimirCupom(); }},
                 {QStringLiteral("Imprimir Lista..."), [this] {
                      // The column is hidden on the window's own grid, so it has to be shown again
                      // once the print call returns; otherwise the list would stay without its
                      // order codes.
                      gradeComercios->setColumnHidden(0, true);
                      imprimirGrade(this, (lerSessao(&TSessaoGlobal::empresaNome) +
                                           QStringLiteral(" - Relatório de Negociações")).toUpper(),
                                    gradeComercios, QStringLiteral("total"));
                      gradeComercios->setColumnHidden(0, false);
                  }}});
    menuDaGrade(gradeItens, this,
                {{QStringLiteral("Imprimir..."), [this] {
                      imprimirGrade(this, (lerSessao(&TSessaoGlobal::empresaNome) +
                                           QStringLiteral(" - Relatório de Itens")).toUpper(),
                                    gradeItens, QStringLiteral("vendatotal"));
                  }}});
    menuDaGrade(gradeLancamentos, this,
                {{QStringLiteral("Quitar Conta..."), [this] { quitarLancamento(); }},
                 {QStringLiteral("Editar Lançamento..."), [this] { editarLancamento(); }},
                 {QStringLiteral("Excluir Lançamento..."), [this] { excluirLancamento(); }},
                 {QStringLiteral("Imprimir Lista..."), [this] {
                      imprimirGrade(this, (lerSessao(&TSessaoGlobal::empresaNome) +
                                           QStringLiteral(" - Relatório de Lançamentos")).toUpper(),
                                    gradeLancamentos);
                  }}},
                [this](int i) {
                    // The condition goes by position: 0 is "Quitar Conta..." in the list above,
                    // and the other actions stay enabled. Putting another action first would pass
                    // the restriction on to it.
                    if (i != 0) return true;
                    // The row has to be tested as well as the code: toInt turns a missing value
                    // into 0, which is itself a valid operacao in the names above.
                    const int op = gradeLancamentos->valorAtual("operacao").toInt();
                    return gradeLancamentos->linhaAtual() >= 0 && operacaoAPrazo(op);
                });
    auto* divisor = new QSplitter(Qt::Vertical, this);
    divisor->addWidget(gradeComercios);
    divisor->addWidget(gradeItens);
    divisor->addWidget(gradeLancamentos);

    lbtotaldebitopessoa = new QLabel(this);
    lbtotaldebitopessoa->setObjectName(QStringLiteral("lbtotaldebitopessoa"));
    auto* bntCadastrar = botaoJanela(this, "bntCadastrar", QStringLiteral("Quitar"), [this] { quitar(); });
    auto* button1 = botaoJanela(this, "Button1", QStringLiteral("Relatório (A4)"), [this] { relatorioA4(); });
    auto* btnFecharJanela = botaoJanela(this, "btnFecharJanela", QStringLiteral("Fechar Janela [ESC]"),
                                        [this] { reject(); });
    auto* baixo = new QHBoxLayout;
    baixo->addWidget(lbtotaldebitopessoa);
    baixo->addStretch(1);
    baixo->addWidget(bntCadastrar);
    baixo->addWidget(button1);
    baixo->addWidget(btnFecharJanela);
    auto* l = new QVBoxLayout(this);
    l->addLayout(topo);
    l->addWidget(divisor, 1);
    l->addLayout(baixo);
    resize(950, 650);
    atalho(Qt::Key_F9, [this] { trocar(); });
    atalho(Qt::Key_Escape, [this] { reject(); });
}

// The first load waits for this point because the constructor runs before the opener can assign
// pessoaid and comerciotipo. Grids, name and balance each read pessoaid on their own, and the
// saved grid layouts are applied after the data has arrived.
bool TformComerciosPorPessoa::aoPrimeiraExibicao()
{
    btnCarregar();
    carregarPessoa();
    calcularDebito();
    for (TGradeConsulta* g : {gradeComercios, gradeItens, gradeLancamentos}) g->carregarLayout();
    return true;
}

// Translates the boxes into status codes: 0 open, 1 finalised, -1 cancelled. With Abertas and
// Canceladas ticked the list is 0, -1; with no box ticked it is empty and goes to the query that
// way.
QList<int> TformComerciosPorPessoa::statusMarcados() const
{
    QList<int> s;
    if (checkAberta->isChecked()) s << 0;
    if (checkFinalizada->isChecked()) s << 1;
    if (checkCanceladas->isChecked()) s << -1;
    return s;
}

// Reloads the three grids from the current fields. It does not touch the balance, so a caller
// whose action may alter the debt also calls calcularDebito.
void TformComerciosPorPessoa::btnCarregar()
{
    // The first test drops calls made before the window is displayed, such as those from the date
    // fields; the second drops a call that arrives while a load is still running.
    if (!exibida() || m_carregando) return;
    m_carregando = true;
    const FiltroComerciosPessoa f{pessoaid, comerciotipo, datainicial->date(), datafinal->date(), statusMarcados()};
    QString erro;
    // The key of the current document is taken before the reload replaces the rows. Period and
    // status restrict this query; the two detail queries receive just the person and the type.
    bool ok = gradeComercios->recarregar(consultaComerciosPessoa(f), gradeComercios->chaveAtual(), &erro);
    // Each step runs if the one before succeeded, so the first failure skips the rest and erro
    // keeps its text for the single message below.
    ok = ok && gradeItens->recarregar(consultaItensPessoa(pessoaid, comerciotipo), {}, &erro);
    ok = ok && gradeLancamentos->recarregar(consultaLancamentosPessoa(pessoaid, comerciotipo), {}, &erro);
    if (!ok) mensagens().erro(erro);
    // Failure passes through here too. An early return above this line would leave the flag raised
    // and block every later reload.
    m_carregando = false;
    // The filter runs last because the reload may have changed both the current document and the
    // detail rows. It compares against the new current key.
    filtrarDetalhes();
}

void TformComerciosPorPessoa::filtrarDetalhes()
{
    // A grid without a memory filter is passed over. reaplicar makes the filter test the rows
    // again against the document that is current now.
    for (TGradeConsulta* g : {gradeItens, gradeLancamentos})
        if (g->filtroMemoria()) g->filtroMemoria()->reaplicar();
}

// Fills the name and document fields from the database. If the query fails or finds no such id,
// the fields keep the text they had.
void TformComerciosPorPessoa::carregarPessoa()
{
    QSqlQuery q(formBanco().Banco());
    q.prepare("SELECT \"nome\", \"apelido\", \"docfin\" FROM \"pessoas\" WHERE \"id\" = ?");
    q.addBindValue(pessoaid);
    if (!q.exec() || !q.next()) return;
    const QString nome = q.value(0).toString(), apelido = q.value(1).toString();
    // The nickname is added when it says something new: nome "Ana" with apelido "Aninha" gives
    // "Ana (Aninha)", while an empty, null or identical apelido gives "Ana". The concatenation
    // binds tighter than the conditional, so the parentheses belong to the first case alone.
    edNome->setText(!apelido.isEmpty() && apelido != nome ? nome + QStringLiteral(" (") + apelido + QStringLiteral(")") : nome);
    edDocfin->setText(q.value(2).toString());
}

void TformComerciosPorPessoa::calcularDebito()
{
    // Only the person is passed, so changing the period or the status boxes does not alter this
    // balance and needs no new calculation.
    lbtotaldebitopessoa->setText(QStringLiteral("Saldo Devedor ") + floatParaMoeda(calcularDebitoPessoa(pessoaid).debito));
}

void TformComerciosPorPessoa::trocar()
{
    const QString id = escolherPessoaConta(this);
    // An empty id means nobody was chosen, and the window stays with the current person. Otherwise
    // pessoaid is assigned before the three calls below, since each of them reads it.
    if (id.isEmpty()) return;
    pessoaid = id;
    carregarPessoa();
    btnCarregar();
    calcularDebito();
}

// Opens the joint settlement for this person. Name and document are copied from the fields on
// screen, so carregarPessoa must have filled them. The result of exec is not consulted: balance
// and grids are read again however the dialog closes.
void TformComerciosPorPessoa::quitar()
{
    TformQuitarVarios q(this);
    q.operacaodestino = 1;
    q.pessoaid = pessoaid;
    q.edPessoa->setText(edNome->text());
    q.eddocfin->setText(edDocfin->text());
    q.exec();
    calcularDebito();
    btnCarregar();
}

void TformComerciosPorPessoa::abrirComercio()
{
    if (!gradeComercios->temLinhas()) return;
    TformComerciosFormulario* j = janelaComercios(this);
    // Key, tipo and subtipo are all assigned before exec, because the form works on the document
    // they describe. Both types come from the query's row, although the grid has no column for
    // them.
    j->id = gradeComercios->chaveAtual();
    j->tipo = gradeComercios->valorAtual("tipo").toInt();
    j->subtipo = gradeComercios->valorAtual("subtipo").toInt();
    j->exec();
    // The document may have changed status or total while open, and so may no longer belong in the
    // filtered list.
    btnCarregar();
}

// Prints the receipt without running the dialog's exec: the fields are filled first, then
// aoMostrar and btnImprimirClick are called directly, in that order. A false result is reported
// with the text from ultimoErro.
void TformComerciosPorPessoa::imprimirCupom()
{
    if (!gradeComercios->temLinhas()) return;
    const QString id = gradeComercios->chaveAtual();
    TformComerciosCupom cupom(this);
    cupom.comercioid = id;
    cupom.tipodeimpressao = kImpressaoCupom;
    cupom.OrigemID = QStringLiteral("CupomNaoFiscal0");
    cupom.total = gradeComercios->valorAtual("total").toDouble();
    // The document's total comes from the grid row, but the amount entered is worked out from
    // entries read afresh from the database, not from the rows in the lower grid.
    cupom.totallancado = comercioTotalLancado(gradeComercios->valorAtual("tipo").toInt(),
                                              lerLancamentosComercio(formBanco().Banco(), id));
    cupom.aoMostrar();
    if (!cupom.btnImprimirClick()) mensagens().erro(cupom.ultimoErro());
}

void TformComerciosPorPessoa::editarItem()
{
    // Both a document and a line are needed. The line belongs to that document because the filter
    // shows no others, so the two keys passed below match.
    if (!gradeComercios->temLinhas() || gradeItens->linhaAtual() < 0) return;
    if (!verificarPermissao(QStringLiteral("Editar Detalhes dos Itens"), false)) return;
    TformComercioSemCadastro j(this);
    j.id = gradeItens->chaveAtual();
    j.comercioid = gradeComercios->chaveAtual();
    j.exec();
    btnCarregar();
}

// Hands the entry's key, operacao and value to the settlement routine. The reload follows whether
// or not anything was settled, and the balance is recomputed because a settlement changes what is
// owed.
void TformComerciosPorPessoa::quitarLancamento()
{
    if (gradeLancamentos->linhaAtual() < 0) return;
    lancamentoVerificarQuitacao(this, gradeLancamentos->chaveAtual(), gradeLancamentos->valorAtual("operacao").toInt(),
                                gradeLancamentos->valorAtual("valor").toDouble());
    btnCarregar();
    calcularDebito();
}

void TformComerciosPorPessoa::editarLancamento()
{
    // Permission is asked before the row is looked at. With permission but no current row no form
    // opens, and the reload still takes place.
    if (!verificarPermissao(QString::fromUtf8(kPermissaoEditarLancamentos), true)) return;
    if (gradeLancamentos->linhaAtual() >= 0) {
        TformLancamentosFormulario f(this);
        f.id = gradeLancamentos->chaveAtual();
        f.exec();
    }
    btnCarregar();
    calcularDebito();
}

void TformComerciosPorPessoa::excluirLancamento()
{
    if (gradeLancamentos->linhaAtual() < 0) return;
    // The outcome is not examined here; after a refused or failed deletion the reload simply reads
    // the same entry again.
    excluirLinha(opcoesExcluirLancamento(gradeLancamentos->chaveAtual()));
    btnCarregar();
    calcularDebito();
}

// Reports the items of the documents in the period and statuses now on screen, not just those of
// the current document. That takes its own query and a temporary grid, so the visible rows and
// their filter remain untouched.
void TformComerciosPorPessoa::relatorioA4()
{
    const FiltroComerciosPessoa f{pessoaid, comerciotipo, datainicial->date(), datafinal->date(), statusMarcados()};
    TGradeConsulta relatorio(QStringLiteral("gridRelatorioA4"), this);
    // The temporary grid is a child of this window, and hiding it explicitly keeps it from being
    // painted over the controls. It is a local object, destroyed on return.
    relatorio.hide();
    // Columns are copied from the items grid, so the report follows any change made there. The
    // report's query must return fields of the same names.
    relatorio.definirColunas(gradeItens->modelo()->colunas());
    QString erro;
    if (!relatorio.recarregar(consultaRelatorioItensPessoa(f), {}, &erro)) {
        mensagens().erro(erro);
        return;
    }
    imprimirGrade(this, (lerSessao(&TSessaoGlobal::empresaNome) + QStringLiteral(" - Relatório de Itens")).toUpper(),
                  &relatorio, QStringLiteral("vendatotal"));
}
