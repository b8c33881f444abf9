/*
 * Runs the ranking in two stages, a database query and an in-memory search over its result. The
 * dates, the limit and the property, person and employee filters feed the query, so changing one
 * of them goes through carregar(). Category, text and brand feed only the row condition of the
 * grid's memory filter, so typing in them goes through aplicarPesquisa() without a new query. The
 * chart and the printed totals both start from linhasMostradas() and so cover just what the search
 * left visible. showEvent() makes the first load once the permission check passes.
 */
#include "sales/relatorios/windows/uItensMaisNegociados.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/funcaoLog.h"
#include "core/mensagens.h"
#include "core/records/modeloConsulta.h"
#include "core/records/modeloFiltroMemoria.h"
#include "core/reports/funcaoGerarGrafico.h"
#include "core/reports/funcaoRelatorio.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/relatorios/uGraficosGerar.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"
#include "registers/estoque/funcaoEstoqueManutencao.h"
#include "registers/pessoas/windows/uPessoasPesquisa.h"
#include "sales/windows/filtroImovel.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// A button's id is its position in textos, so the order of the texts is a contract with the code
// that reads checkedId(): in the limit group, id 2 is "Top 20". The list must hold at least one
// text, because button 0 is looked up at the end.
QButtonGroup* radios(QGroupBox* caixa, const QStringList& textos, QObject* dono)
{
    auto* g = new QButtonGroup(dono);
    auto* l = new QVBoxLayout(caixa);
    for (int i = 0; i < textos.size(); ++i) {
        auto* r = new QRadioButton(textos[i], caixa);
        g->addButton(r, i);
        l->addWidget(r);
    }
    // With one button checked from the start, checkedId() does not return -1, and an exclusive
    // group does not let a click uncheck it again.
    g->button(0)->setChecked(true);
    return g;
}

// Listens to textEdited, which Qt emits for the user's edits but not for setText(), so rewriting
// the text inside the handler does not call the handler again.
QLineEdit* maiusculas(QLineEdit* e)
{
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        // setText() moves the cursor to the end. Typing "x" after the A of "ABC" leaves the cursor
        // at 2; without restoring it, the next letter would land after "AXBC" instead of after the
        // X.
        const int pos = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(pos);
    });
    return e;
}
}

TformItensMaisNegociados::TformItensMaisNegociados(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formItensMaisNegociados"), pai)
{
    setWindowTitle(QStringLiteral(".:: Itens Mais Vendidos ::."));
    resize(1100, 650);
    const CamposPeriodo periodo = camposPeriodo(
        this, QStringLiteral("dataInicial"), QDate::currentDate(), QStringLiteral("dataFinal"), QDate::currentDate(),
        [this] {
            // A date change before the first successful showEvent() must not query, as the
            // permission check has not passed yet.
            if (m_mostrado) carregar();
        },
        true);
    dataInicial = periodo.inicial;
    dataFinal = periodo.final;
    edCategoria = new QComboBox(this);
    edCategoria->setObjectName(QStringLiteral("edCategoria"));
    edCategoria->setEditable(true);
    // lineEdit() is null while the combo box is not editable, so this has to follow
    // setEditable(true).
    maiusculas(edCategoria->lineEdit());
    edPesquisa = maiusculas(new QLineEdit(this));
    edPesquisa->setObjectName(QStringLiteral("edPesquisa"));
    edFabricante = maiusculas(new QLineEdit(this));
    edFabricante->setObjectName(QStringLiteral("edFabricante"));
    // editTextChanged covers both typing and choosing an entry of the list, so either one
    // refreshes the search.
    connect(edCategoria, &QComboBox::editTextChanged, this, [this] { aplicarPesquisa(); });
    for (QLineEdit* e : {edPesquisa, edFabricante}) connect(e, &QLineEdit::textChanged, this, [this] { aplicarPesquisa(); });
    auto* caixaLimite = new QGroupBox(QStringLiteral("Limite"), this);
    grupoLimite = radios(caixaLimite,
                         {QStringLiteral("Todos"), QStringLiteral("Top 10"), QStringLiteral("Top 20"), QStringLiteral("Top 50"),
                          QStringLiteral("Top 100")},
                         this);
    // The limit is part of the query, so a new choice needs a reload; filtering the rows in memory
    // could not bring back items that a smaller limit had left out. buttonClicked comes from a
    // click, not from the setChecked() in radios().
    connect(grupoLimite, &QButtonGroup::buttonClicked, this, [this] { carregar(); });
    auto* btnFiltrar = botaoJanela(this, QString(), QStringLiteral("Filtrar..."), [this] { aplicarPesquisa(); });

    grade = new TGradeConsulta(QStringLiteral("DBGrid1"), this);
    grade->campoChave = QStringLiteral("precoid");
    const Qt::Alignment centro = Qt::AlignCenter;
    grade->definirColunas({
        {"categorianome", QStringLiteral("Categoria"), 146},
        {"itemnome", QStringLiteral("Item"), 330},
        {"preconome", QStringLiteral("Variação"), 100},
        {"quantidadevendida", QStringLiteral("Qtd. Negociada"), 115, FormatoCampo::Padrao, centro},
        {"compratotal", QStringLiteral("Vr. de Compra Total"), 151, FormatoCampo::Moeda, centro},
        {"vendatotal", QStringLiteral("Vr. de Venda Total"), 145, FormatoCampo::Moeda, centro},
        {"lucro", QStringLiteral("Lucro"), 100, FormatoCampo::Moeda, centro},
        {"compraatual", QStringLiteral("Vr. de Compra Atual"), 156, FormatoCampo::Moeda, centro},
        {"vendaatual", QStringLiteral("Vr. Venda Atual"), 130, FormatoCampo::Moeda, centro},
    });
    // The memory filter has to be switched on before filtroMemoria() is used to set its condition.
    grade->usarFiltroEmMemoria();
    // The condition reads the search boxes each time it runs and keeps no copy of their text. That
    // is why every change in them has to end in reaplicar(). The row it receives is used directly
    // as a row of grade->modelo().
    grade->filtroMemoria()->definirCondicao([this](int linha) {
        const ModeloConsulta* m = grade->modelo();
        // itembarras and fabricante are tested here although the grid has no column for them, so
        // the query must keep returning both fields.
        return passaPesquisaMaisNegociados(m->valor(linha, "categorianome").toString(), m->valor(linha, "itemnome").toString(),
                                           m->valor(linha, "itembarras").toString(), m->valor(linha, "fabricante").toString(),
                                           edCategoria->currentText(), edPesquisa->text(), edFabricante->text());
    });

    auto* btnImprimir = botaoJanela(this, QString(), QStringLiteral("Imprimir"), [this] { imprimir(); });
    auto* btnGrafico = botaoJanela(this, QString(), QStringLiteral("Ver Gráfico"), [this] { verGrafico(); });
    auto* btnFechar = botaoJanela(this, QString(), QStringLiteral("Fechar Janela [ESC]"), [this] { reject(); });
    auto* caixaGrafico = new QGroupBox(QStringLiteral("Gráfico por"), this);
    grupoGrafico = radios(caixaGrafico, {QStringLiteral("Quantidade"), QStringLiteral("Valor de Venda")}, this);

    menu = new QMenuBar(this);
    QMenu* filtros = menu->addMenu(QStringLiteral("Filtros..."));
    acaoImovel = filtros->addAction(QString::fromUtf8(kLegendaFiltroImovel), this, [this] { filtrarPorImovel(); });
    acaoPessoa = filtros->addAction(QStringLiteral("Filtro por Pessoa..."), this, [this] { escolherPessoa(false); });
    acaoFuncionario =
        filtros->addAction(QStringLiteral("Filtro por Funcionário..."), this, [this] { escolherPessoa(true); });

    auto* esquerda = new QFormLayout;
    esquerda->addRow(QStringLiteral("Data Inicial"), dataInicial);
    esquerda->addRow(QStringLiteral("Data Final"), dataFinal);
    esquerda->addRow(QStringLiteral("Categoria"), edCategoria);
    esquerda->addRow(QStringLiteral("Nome ou Código de Barras"), edPesquisa);
    esquerda->addRow(caixaLimite);
    esquerda->addRow(QStringLiteral("Fabricante (Marca)"), edFabricante);
    esquerda->addRow(btnFiltrar);
    auto* meio = new QHBoxLayout;
    meio->addLayout(esquerda);
    meio->addWidget(grade, 1);
    auto* baixo = new QHBoxLayout;
    baixo->addWidget(btnImprimir);
    baixo->addWidget(btnGrafico);
    baixo->addWidget(caixaGrafico);
    baixo->addStretch();
    baixo->addWidget(btnFechar);
    auto* l = new QVBoxLayout(this);
    l->setMenuBar(menu);
    l->addLayout(meio, 1);
    l->addLayout(baixo);
    // Escape and the close button both go through reject(), which ends in done(), where the grid
    // layout is saved.
    atalho(Qt::Key_Escape, [this] { reject(); });
}

void TformItensMaisNegociados::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored; they and later shows must not repeat the first load.
    if (e->spontaneous() || m_mostrado) return;
    // A refusal leaves m_mostrado false: nothing is loaded here, date changes stay without effect
    // and done() does not save the layout.
    if (!exigirPermissao(Permissao::PesquisarVendas, true, this)) return;
    m_mostrado = true;
    carregar();
    grade->carregarLayout();
}

// The layout is written only if showEvent() got past the permission check, since otherwise the
// saved layout was never applied to this grid.
void TformItensMaisNegociados::done(int resultado)
{
    if (m_mostrado) grade->salvarLayout();
    TformDialogoBase::done(resultado);
}

// Rebuilds the whole filter from the controls and the chosen ids, so callers change their own
// field first and then call this. The company is read from the session on each load.
void TformItensMaisNegociados::carregar()
{
    estoqueCategoriaGeral();
    FiltroItensMaisNegociados f;
    f.inicio = dataInicial->date();
    f.fim = dataFinal->date();
    f.limite = limiteItensMaisNegociados(grupoLimite->checkedId());
    f.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    f.imovelid = imovelid;
    f.pessoaid = pessoaid;
    f.funcionarioid = funcionarioid;
    // The summary is used only with no property, person or employee chosen. The order of the &&
    // matters: with pessoaid "7", the test stops there and prepararResumoMaisNegociados() is not
    // run; with all three empty, its result decides.
    f.usarResumo = f.imovelid.isEmpty() && f.pessoaid.isEmpty() && f.funcionarioid.isEmpty() &&
                   prepararResumoMaisNegociados(formBanco().Banco());
    const ConsultaSQL c = consultaItensMaisNegociados(f);
    if (SessaoGlobal.modoProducao.load() == 0) gravarLog(c.texto, QStringLiteral("sqlitensmaisnegociados"), {});
    // The search boxes keep their text across a reload, so the condition is applied again to the
    // new rows. After a failed load this step is skipped.
    if (grade->recarregarTodas(c, QStringLiteral("Erro ao carregar os itens mais vendidos."))) aplicarPesquisa();
}

void TformItensMaisNegociados::aplicarPesquisa()
{
    if (ModeloFiltroMemoria* f = grade->filtroMemoria()) f->reaplicar();
}

// Translates each row of the memory filter back to its row in the model. If the search keeps only
// model rows 1 and 3, filter rows 0 and 1 give the list 1, 3. With no filter, or no row left, the
// list is empty.
QList<int> TformItensMaisNegociados::linhasMostradas() const
{
    QList<int> r;
    const ModeloFiltroMemoria* f = grade->filtroMemoria();
    for (int i = 0; f && i < f->rowCount(); ++i) r << f->mapToSource(f->index(i, 0)).row();
    return r;
}

void TformItensMaisNegociados::verGrafico()
{
    const QString titulo = tituloGraficoMaisNegociados(grupoLimite->checkedId());
    // The chart source takes model row numbers, which is why the list comes from linhasMostradas()
    // and not from the filter's own numbering.
    FonteModeloConsulta fonte(*grade->modelo(), linhasMostradas());
    TformGraficosGerar g(this);
    // Id 1 of the chart group charts the sale total; any other id charts the quantity sold.
    g.data = funcaoGerarGrafico(fonte, QStringLiteral("itemnome"),
                                grupoGrafico->checkedId() == 1 ? QStringLiteral("vendatotal") : QStringLiteral("quantidadevendida"),
                                QStringLiteral("preconome"), titulo, 100);
    g.idgrafico = windowTitle();
    g.exec();
}

// Adds up the four totals over the visible rows, so the footer agrees with a narrowed search: two
// rows left with quantities 3 and 2 give 5, whatever else was loaded.
void TformItensMaisNegociados::imprimir()
{
    double quantidade = 0, compra = 0, venda = 0, lucro = 0;
    const ModeloConsulta* m = grade->modelo();
    for (int i : linhasMostradas()) {
        quantidade += m->valor(i, "quantidadevendida").toDouble();
        compra += m->valor(i, "compratotal").toDouble();
        venda += m->valor(i, "vendatotal").toDouble();
        lucro += m->valor(i, "lucro").toDouble();
    }
    imprimirGrade(this, (lerSessao(&TSessaoGlobal::empresaNome) + QStringLiteral(" - Relatório de Itens")).toUpper(), grade,
                  QString(), rodapeItensMaisNegociados(quantidade, compra, venda, lucro));
}

// One routine serves both filters; the flag decides which id and which menu caption are replaced.
// An empty id from the picker removes the filter and restores the caption, and the reload follows
// in both cases.
void TformItensMaisNegociados::escolherPessoa(bool funcionario)
{
    TformPessoasPesquisa p(this);
    const QString id = escolherNaPesquisa<TformPessoasPesquisa>(p, [funcionario](TformPessoasPesquisa& pessoas) {
        if (funcionario) pessoas.filtroPermissao = QStringLiteral("*");
    });
    // The name is read from the search window's selection, so p has to stay alive until here.
    const QString nome = id.isEmpty() ? QString() : p.valorSelecionado(QStringLiteral("nome")).toString();
    if (funcionario) {
        funcionarioid = id;
        acaoFuncionario->setText(id.isEmpty() ? QStringLiteral("Filtro por Funcionário...") : QStringLiteral("Funcionario: ") + nome);
    } else {
        pessoaid = id;
        acaoPessoa->setText(id.isEmpty() ? QStringLiteral("Filtro por Pessoa...") : QStringLiteral("Pessoa: ") + nome);
    }
    carregar();
}

// The returned id replaces the previous one even when empty. A non-empty id also makes carregar()
// do without the summary.
void TformItensMaisNegociados::filtrarPorImovel()
{
    imovelid = escolherImovelDoFiltro(this, acaoImovel);
    carregar();
}
