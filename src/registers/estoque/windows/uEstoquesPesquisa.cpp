/*
 * Lists the prices of one property with their balances, and filters, prints, adjusts and optimises
 * them. Filtering has two levels: the item type and the property are part of the query, so
 * changing them reloads, while the text, quantity and situation filters only hide rows already
 * loaded. imovelid ties the two together: aoMostrar must have settled it before consulta runs, and
 * each reset of the model runs aplicarFiltros again. Hidden rows stay in the model, so code that
 * acts on the list has to test for them, as criarFormulario and otimizarEstoque do.
 */
#include "registers/estoque/windows/uEstoquesPesquisa.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/funcaoTamanhoColunas.h"
#include "core/mensagens.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/uGradeConsulta.h"
#include "registers/estoque/funcaoEstoqueManutencao.h"
#include "registers/estoque/funcaoEstoquePosicao.h"
#include "registers/estoque/funcaoMovimentarEstoque.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"
#include "registers/estoque/windows/uEstoquesFormulario.h"
#include "registers/imoveis/windows/uImoveisPesquisa.h"
#include "registers/itens/windows/uItensFormulario.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {
// Row colours and the situation text, from the row's balance.
class DelegadoSituacao : public QStyledItemDelegate
{
public:
    // The model is borrowed, not owned, and has to live as long as the delegate; the window passes
    // its own.
    DelegadoSituacao(ModeloConsulta* m, QObject* pai)
        : QStyledItemDelegate(pai)
        , m_modelo(m)
    {
    }

protected:
    // The row number of the view is used directly on the model, so the grid must show the model's
    // rows in the model's order. The base call comes first because it fills in the text and brush
    // that are replaced here.
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override
    {
        QStyledItemDelegate::initStyleOption(o, i);
        const SituacaoEstoque s = situacaoEstoque(m_modelo->valor(i.row(), "controlarestoque"),
                                                  m_modelo->valor(i.row(), "totalestoque").toDouble(),
                                                  m_modelo->valor(i.row(), "minestoque").toDouble());
        static const QColor cores[] = {QColor(212, 237, 201), QColor(255, 243, 205), QColor(248, 216, 217),
                                       QColor(209, 236, 241)};
        // The situation is used as an index, so its values must run from 0 to 3 in the order of
        // these colours; a new situation needs a colour of its own.
        o->backgroundBrush = cores[static_cast<int>(s)];
        o->palette.setColor(QPalette::Highlight, QColor(0, 128, 255));
        o->palette.setColor(QPalette::HighlightedText, Qt::black);
        // The situation text is worked out here from flag, balance and minimum, by the same call
        // that picks the colour, so the two cannot disagree.
        if (m_modelo->colunaDoCampo("situacao") == i.column()) o->text = textoSituacaoEstoque(s);
    }

private:
    ModeloConsulta* m_modelo;
};

// The purchase values are only in the grid (and so in its saved layout and the printout) for
// an employee who may edit items.
QList<ColunaGrade> colunasPosicao(bool comCompra)
{
    const Qt::Alignment centro = Qt::AlignCenter;
    QList<ColunaGrade> c{
        {"categorianome", "Categoria", 140},
        {"itemnome", "Descrição do Produto", 260},
        {"preconome", "Preço", 120},
        {"totalestoque", "Qtd. em Estoque", 100, FormatoCampo::Padrao, centro},
        {"compra", "Valor de Compra", 100, FormatoCampo::Moeda, centro},
        {"venda", "Valor de Venda", 100, FormatoCampo::Moeda, centro},
        {"totalcompra", "Total Compra", 100, FormatoCampo::Moeda, centro},
        {"totalvenda", "Total Venda", 100, FormatoCampo::Moeda, centro},
        {"minestoque", "Mín. Estoque", 90, FormatoCampo::Padrao, centro},
        {"situacao", "Situação", 110},
    };
    // Columns are removed by field name, so the list above can be reordered without touching this.
    // prepararImpressao looks for totalcompra to decide whether its total is printed.
    if (!comCompra)
        c.removeIf([](const ColunaGrade& g) { return g.campo == QLatin1String("compra") || g.campo == QLatin1String("totalcompra"); });
    return c;
}

// A text filter as long as the column it searches; letters in capitals for the names.
QLineEdit* caixaTexto(QWidget* pai, const char* tabela, const char* coluna, bool maiusculas)
{
    auto* e = new QLineEdit(pai);
    // A size that is not positive leaves the box with Qt's own limit instead of a length of zero,
    // which would block typing.
    if (const int tamanho = tamanhoColuna(tabela, coluna); tamanho > 0) e->setMaxLength(tamanho);
    if (maiusculas)
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            // textEdited fires for typing and not for setText, so the handler does not call
            // itself. The comparison matters because setText sends the cursor to the end: text
            // already in capitals can be edited in the middle.
            if (t != t.toUpper()) e->setText(t.toUpper());
        });
    return e;
}
}

TformEstoquesPesquisa::TformEstoquesPesquisa(QWidget* pai)
    : TformPesquisaBase(QStringLiteral("TformEstoquesPesquisa"), pai)
{
    setWindowTitle(QStringLiteral(".:: Controle de Estoque ::."));
    direitos.pesquisar = textoPermissao(Permissao::ConsultarEstoque);
    // A row stands for a price, not an item: an item with three prices can take three rows, and
    // itemid would not tell them apart.
    grade()->campoChave = QStringLiteral("precoid");
    QWidget* painel = painelFiltros();

    auto* tipo = new QGroupBox(QStringLiteral("Tipo"), painel);
    auto* gradeTipo = new QGridLayout(tipo);
    rbTipoTodos = new QRadioButton(QStringLiteral("Todos"), tipo);
    rbTipoProdutos = new QRadioButton(QStringLiteral("Produtos"), tipo);
    rbTipoComplementos = new QRadioButton(QStringLiteral("Complementos"), tipo);
    rbTipoInsumos = new QRadioButton(QStringLiteral("Insumos"), tipo);
    int n = 0;
    for (QRadioButton* b : {rbTipoTodos, rbTipoProdutos, rbTipoComplementos, rbTipoInsumos}) {
        // Fills two columns row by row: the third button has n = 2, which gives row 1, column 0.
        gradeTipo->addWidget(b, n / 2, n % 2);
        ++n;
        connect(b, &QRadioButton::toggled, this, [this](bool marcado) {
            // A change of choice toggles two buttons, one off and one on; testing marcado keeps it
            // to one reload. isVisible stops the setChecked below from querying while the window
            // is still being built.
            if (marcado && isVisible()) carregar();
        });
    }
    rbTipoTodos->setChecked(true);

    auto* situacao = new QGroupBox(QStringLiteral("Situação do Estoque"), painel);
    auto* linhaSituacao = new QVBoxLayout(situacao);
    rbSituacaoTodos = new QRadioButton(QStringLiteral("Todos"), situacao);
    rbSituacaoBaixo = new QRadioButton(QStringLiteral("Baixo"), situacao);
    rbSituacaoZerado = new QRadioButton(QStringLiteral("Zerado"), situacao);
    rbSituacaoNormal = new QRadioButton(QStringLiteral("Normal"), situacao);
    // Marked before the signals are connected: aplicarFiltros reads the quantity and text boxes,
    // which are only created further down.
    rbSituacaoTodos->setChecked(true);
    for (QRadioButton* b : {rbSituacaoTodos, rbSituacaoBaixo, rbSituacaoZerado, rbSituacaoNormal}) {
        linhaSituacao->addWidget(b);
        connect(b, &QRadioButton::toggled, this, [this](bool marcado) {
            if (marcado) aplicarFiltros();
        });
    }

    edQtdMinima = new QLineEdit(painel);
    edQtdMaxima = new QLineEdit(painel);
    // The pattern takes digits only, so limits are whole and not negative; an empty box is also
    // accepted by it.
    for (QLineEdit* e : {edQtdMinima, edQtdMaxima})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
    edCategoria = caixaTexto(painel, "categorias", "nome", true);
    edNomePreco = caixaTexto(painel, "itensprecos", "nome", true);
    edBarras = caixaTexto(painel, "itens", "barras", false);
    edNomeItem = caixaTexto(painel, "itens", "nome", true);
    // The property listed; a pick also becomes the program's selected property.
    edImovel = new CampoPesquisa({trocarImovel, "imoveis", "nome", "* TODOS *"}, painel);
    connect(edImovel, &CampoPesquisa::idEscolhido, this, [this](const QString& id) {
        if (id.isEmpty()) {
            edImovel->definirId(imovelid); // the list always has a property
            return;
        }
        // Stored before aoMostrar, which then finds a property, does not ask for one, and brings
        // the title and columns up to date ahead of the reload.
        imovelid = id;
        if (aoMostrar()) carregar();
    });
    // Connected once all the boxes exist, since a change in one of them makes aplicarFiltros read
    // them all.
    for (QLineEdit* e : {edQtdMinima, edQtdMaxima, edCategoria, edNomePreco, edBarras, edNomeItem})
        connect(e, &QLineEdit::textChanged, this, [this] { aplicarFiltros(); });

    auto* campos = new QGridLayout;
    const QList<QPair<QString, QLineEdit*>> rotulos = {
        {"Qtd. Mín.", edQtdMinima},     {"Qtd. Máxima", edQtdMaxima},   {"Categoria", edCategoria},
        {"Nome do Preço", edNomePreco}, {"Código de Barras", edBarras}, {"Nome do Item", edNomeItem},
        {"Localização (Imóvel)", edImovel}};
    for (int i = 0; i < rotulos.size(); ++i) {
        // Four fields to a line, each line taking two grid rows, caption above box. Field i = 5
        // has its caption at row 2, column 1 and its box at row 3, column 1.
        campos->addWidget(new QLabel(rotulos[i].first, painel), (i / 4) * 2, i % 4);
        campos->addWidget(rotulos[i].second, (i / 4) * 2 + 1, i % 4);
    }
    btnConfiguracoes = new QPushButton(QStringLiteral("Configurações"), painel);
    auto* menu = new QMenu(btnConfiguracoes);
    connect(menu->addAction(QStringLiteral("Trocar Empresa...")), &QAction::triggered, this,
            &TformEstoquesPesquisa::trocarEmpresa);
    connect(menu->addAction(QStringLiteral("Otimizar Estoque...")), &QAction::triggered, this,
            &TformEstoquesPesquisa::otimizarEstoque);
    btnConfiguracoes->setMenu(menu);
    // The seven fields end at column 2 of the second line, which leaves this cell free; an eighth
    // field would land on the button.
    campos->addWidget(btnConfiguracoes, 3, 3);
    layoutFiltros()->addWidget(tipo);
    layoutFiltros()->addLayout(campos, 1);
    layoutFiltros()->addWidget(situacao);

    lblTotal = new QLabel(QStringLiteral("Total Filtrado: 0"), this);
    layout()->addWidget(lblTotal);

    btnCadastrar->setText(QStringLiteral("Alterar Estoque [F2]"));
    // A double click opens the movement; the button opens the row's item.
    btnEditar->setText(QStringLiteral("Editar Item"));
    // Removes every link from this button's click to the window, so that a click runs editarItem
    // alone. The same is done for the print button below.
    disconnect(btnEditar, &QPushButton::clicked, this, nullptr);
    connect(btnEditar, &QPushButton::clicked, this, &TformEstoquesPesquisa::editarItem);
    btnExcluir->hide();
    disconnect(btnImprimir, &QPushButton::clicked, this, nullptr);
    connect(btnImprimir, &QPushButton::clicked, this, &TformEstoquesPesquisa::imprimirPosicao);

    // A first set of columns; aoMostrar defines them again according to the employee's right to
    // edit items.
    grade()->definirColunas(colunasPosicao(true));
    grade()->setItemDelegate(new DelegadoSituacao(modelo(), this));
    // Row hiding belongs to the grid and not to the data, so after each reset the filters have to
    // be applied to the new rows and the total counted again.
    connect(modelo(), &QAbstractItemModel::modelReset, this, [this] { aplicarFiltros(); });
    atalho(QKeySequence(Qt::Key_F4), [this] { cadastrar(); });
    atalho(QKeySequence(Qt::Key_F5), [this] { carregar(); });
}

ConsultaSQL TformEstoquesPesquisa::consulta()
{
    // Only items with a category are listed: every load first gives the others the general one.
    estoqueCategoriaGeral();
    TipoItemEstoque tipo = TipoItemEstoque::Todos;
    if (rbTipoProdutos->isChecked()) tipo = TipoItemEstoque::Produtos;
    if (rbTipoComplementos->isChecked()) tipo = TipoItemEstoque::Complementos;
    if (rbTipoInsumos->isChecked()) tipo = TipoItemEstoque::Insumos;
    return consultaPosicaoEstoque(imovelid, tipo, lerSessao(&TSessaoGlobal::empresaId));
}

// Also called after a new property or company is picked, not only on showing, so it has to give
// the right title, field and columns each time. A false result tells the callers here not to load.
bool TformEstoquesPesquisa::aoMostrar()
{
    // Without a property the user picks one (after the right, so a denied employee is not
    // asked); picking none closes the window, as there is nothing to list.
    if (imovelid.isEmpty()) {
        if (!direitos.pesquisar.isEmpty() && !exigirPermissao(direitos.pesquisar, true, this)) return false;
        imovelid = trocarImovel(this);
    }
    setWindowTitle(QStringLiteral(".:: ") + lerSessao(&TSessaoGlobal::empresaNome) + QStringLiteral(" @ ") +
                   lerSessao(&TSessaoGlobal::imovelNome) + QStringLiteral(": Controle de Estoque ::."));
    if (imovelid.isEmpty()) {
        // Queued so that the window is closed once control is back in the event loop, not in the
        // middle of the call that is showing it.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return false;
    }
    edImovel->definirId(imovelid);
    // Decided again on each pass, so the purchase columns follow the right the employee holds at
    // that moment.
    grade()->definirColunas(colunasPosicao(verificarPermissao(Permissao::EditarItens, false)));
    return true;
}

// Reads the boxes into one filter, tests each loaded row against it, and hides or shows the row
// while counting those kept. No query is built here, so it can run on every keystroke.
bool TformEstoquesPesquisa::aplicarFiltros()
{
    FiltroPosicaoEstoque f;
    QString erro;
    // The second limit is read only if the first is good, so one message at most appears. Leaving
    // here keeps the rows and the total of the last valid filter.
    if (!lerLimiteQuantidade(edQtdMinima->text(), QStringLiteral("Qtd. Mín."), &f.quantidadeMinima, &erro) ||
        !lerLimiteQuantidade(edQtdMaxima->text(), QStringLiteral("Qtd. Máxima"), &f.quantidadeMaxima, &erro)) {
        mensagens().avisar(erro);
        return false;
    }
    if (rbSituacaoBaixo->isChecked()) f.situacao = FiltroSituacaoEstoque::Baixo;
    if (rbSituacaoZerado->isChecked()) f.situacao = FiltroSituacaoEstoque::Zerado;
    if (rbSituacaoNormal->isChecked()) f.situacao = FiltroSituacaoEstoque::Normal;
    f.barras = edBarras->text();
    f.nomeItem = edNomeItem->text();
    f.categoria = edCategoria->text();
    f.nomePreco = edNomePreco->text();
    ModeloConsulta* m = modelo();
    m->buscarTodas();
    int mantidas = 0;
    for (int i = 0; i < m->linhas(); ++i) {
        const bool passa = passaFiltroPosicao(linhaPosicaoEstoque(*m, i), f);
        // Called for rows that pass as well, since an earlier filter may have hidden them.
        grade()->setRowHidden(i, !passa);
        mantidas += passa ? 1 : 0;
    }
    lblTotal->setText(QStringLiteral("Total Filtrado: ") + QString::number(mantidas));
    return true;
}

// The flag for a new record is ignored: there is no editing of an old movement here, and editar
// leads to the same place.
std::unique_ptr<TformFormularioBase> TformEstoquesPesquisa::criarFormulario(bool)
{
    // Hiding a row does not stop it from being the current one, so without this test a movement
    // could be opened for a price the user no longer sees.
    if (!temLinhas() || grade()->isRowHidden(linhaAtual())) return nullptr;
    // The base gives it a new id: every change of stock is a movement of its own.
    auto f = std::make_unique<TformEstoquesFormulario>(this);
    f->precoid = valorSelecionado(QStringLiteral("precoid")).toString();
    // The balance shown is the one in the list, as last loaded; it is not read again for the
    // title.
    f->setWindowTitle(QStringLiteral(".:: Alteraração de Estoque - Qtd. Atual: ") +
                      textoQuantidadeEstoque(valorSelecionado(QStringLiteral("totalestoque")).toDouble()) +
                      QStringLiteral(" ::."));
    return f;
}

// Goes from the selected price to its item, so the window that opens covers the item and not just
// this row.
void TformEstoquesPesquisa::editarItem()
{
    if (!temLinhas() || !verificarPermissao(Permissao::EditarItens, true)) return;
    TformItensFormulario item(this);
    item.id = valorSelecionado(QStringLiteral("itemid")).toString();
    item.exec();
    // Reloads however the window was closed, as names, prices and the minimum shown here may have
    // changed in it.
    filtrar();
}

// Works in two steps on the same property: the counts are corrected first, then the balances of
// the visible rows are optimised. recusada separates a refusal, shown as a plain warning, from a
// technical error.
void TformEstoquesPesquisa::otimizarEstoque()
{
    QString erro;
    bool recusada = false;
    if (!estoqueCorrigirContagem(&erro, imovelid, &recusada)) {
        if (recusada) return mensagens().avisar(erro);
        mensagens().erro(QStringLiteral("ERRO 962 => ") + erro);
    }
    // Pairs of price and listed balance. Rows hidden by the filters are left out, so the filters
    // decide what gets optimised.
    QList<QPair<QString, double>> saldos;
    for (int i = 0; i < modelo()->linhas(); ++i)
        if (!grade()->isRowHidden(i))
            saldos.append({modelo()->valor(i, "precoid").toString(), modelo()->valor(i, "totalestoque").toDouble()});
    if (!otimizarSaldos(saldos, imovelid, &erro, &recusada)) {
        if (recusada) return mensagens().avisar(erro);
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível otimizar o estoque."), erro));
        return;
    }
    // Reloaded before the message, so the list behind it already has the new balances.
    carregar();
    mensagens().informar(QStringLiteral("Otimização de Estoque realizada com sucesso!"));
}

// Hands the report the live grid and model, so both must exist until the report has finished;
// imprimirPosicao ensures it by running the report modally.
void TformEstoquesPesquisa::prepararImpressao(TformRelatorioGenerico& relatorio)
{
    relatorio.titulorelatorio = tituloRelatorio();
    relatorio.dbgridRecebida = grade();
    relatorio.queryRecebida = modelo();
    // The footer is HTML, so the currency symbol is escaped before it is joined in.
    const QString moeda = simboloMoeda().toHtmlEscaped();
    // The marks in double braces are left for the report to fill in; the name after soma must be a
    // field of the model.
    QStringList linhas{QStringLiteral("Qtd.: {{linhas}}")};
    // Whoever does not see the purchase values in the grid does not get their total either.
    if (modelo()->colunaDoCampo(QStringLiteral("totalcompra")) >= 0)
        linhas << QStringLiteral("Total Compra: ") + moeda + QStringLiteral("{{soma:totalcompra}}");
    linhas << QStringLiteral("Total Venda: ") + moeda + QStringLiteral("{{soma:totalvenda}}");
    relatorio.conteudorodape = QStringLiteral("<p class=\"total\" align=\"right\" style=\"font-family: Arial; "
                                              "font-weight: bold;\">")
                               + linhas.join(QStringLiteral("<br>")) + QStringLiteral("</p>");
}

void TformEstoquesPesquisa::imprimirPosicao()
{
    TformRelatorioGenerico relatorio(this);
    prepararImpressao(relatorio);
    relatorio.exec();
}

void TformEstoquesPesquisa::trocarEmpresa()
{
    TformEmpresasPesquisa empresas(this);
    empresas.modoTroca = 1;
    empresas.exec();
    // Both the session's property and the window's are emptied, because aoMostrar asks for one
    // only when imovelid is empty. Picking none there closes the window.
    gravarSessao(&TSessaoGlobal::imovelId, QString());
    gravarSessao(&TSessaoGlobal::imovelNome, QString());
    imovelid.clear();
    edImovel->limpar();
    if (aoMostrar()) carregar();
}

QString TformEstoquesPesquisa::tituloRelatorio() const
{
    return lerSessao(&TSessaoGlobal::empresaNome).toUpper() + QStringLiteral(" - Relatório de Estoque");
}
