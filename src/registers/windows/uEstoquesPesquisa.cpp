/*
 * Shows the stock position of one property's items, coloured by balance, and opens the movement
 * window for the current row. Filtering has two levels: the type buttons change the SQL built in
 * consulta and need a reload, while the texts and situation buttons hide loaded rows in
 * aplicarFiltros. A model reset runs aplicarFiltros again, so hidden rows and the total follow new
 * data. imovelid must be set before the window is shown. Stock changes and the list of balances to
 * optimise leave hidden rows out.
 */
#include "registers/windows/uEstoquesPesquisa.h"

#include "core/access/funcaoPermissoes.h"
#include "core/text/funcaoUUID.h"
#include "core/mensagens.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "registers/funcaoEstoqueManutencao.h"
#include "registers/funcaoEstoquePosicao.h"
#include "registers/funcaoMovimentarEstoque.h"
#include "registers/windows/uEmpresasPesquisa.h"
#include "registers/windows/uEstoquesFormulario.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Row colours and the situation text, from the row's balance.
class DelegadoSituacao : public QStyledItemDelegate
{
public:
    DelegadoSituacao(ModeloConsulta* m, QObject* pai)
        : QStyledItemDelegate(pai)
        , m_modelo(m)
    {
    }

protected:
    // The base class fills the option from the model first; the colours and text set afterwards
    // would otherwise be overwritten.
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override
    {
        QStyledItemDelegate::initStyleOption(o, i);
        // Worked out from the row's fields and not from the cell being drawn, so every cell of a
        // row gets the same colour.
        const SituacaoEstoque s = situacaoEstoque(m_modelo->valor(i.row(), "controlarestoque"),
                                                  m_modelo->valor(i.row(), "totalestoque").toDouble(),
                                                  m_modelo->valor(i.row(), "minestoque").toDouble());
        // Indexed by the numeric value of SituacaoEstoque, so the order must follow that enum:
        // value 2 takes the third colour. Adding a situation there requires a colour here.
        static const QColor cores[] = {QColor(212, 237, 201), QColor(255, 243, 205), QColor(248, 216, 217),
                                       QColor(209, 236, 241)};
        o->backgroundBrush = cores[static_cast<int>(s)];
        o->palette.setColor(QPalette::Highlight, QColor(0, 128, 255));
        o->palette.setColor(QPalette::HighlightedText, Qt::black);
        // The situation column shows the text derived from the balance, in place of whatever the
        // model holds for that cell.
        if (m_modelo->colunaDoCampo("situacao") == i.column()) o->text = textoSituacaoEstoque(s);
    }

private:
    // Not owned. Rows of the view are used directly as rows of this model, so a sorting or
    // filtering proxy between them would break the match.
    ModeloConsulta* m_modelo;
};

// Makes an edit with a length limit and, if asked, capitals while typing. The edit is also the
// context of its connection, so the handler goes away with it.
QLineEdit* caixa(int tamanho, bool maiusculas = false)
{
    auto* e = new QLineEdit;
    e->setMaxLength(tamanho);
    if (maiusculas)
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            // The comparison avoids a needless setText, which would move the cursor to the end
            // even when the text is already in capitals. setText does not emit textEdited, so this
            // does not repeat.
            if (t != t.toUpper()) e->setText(t.toUpper());
        });
    return e;
}
}

TformEstoquesPesquisa::TformEstoquesPesquisa(QWidget* pai)
    : TformPesquisaBase(QStringLiteral("TformEstoquesPesquisa"), pai)
{
    setWindowTitle(QStringLiteral(".:: Controle de Estoque ::."));
    auto* tipo = new QGroupBox(QStringLiteral("Tipo"));
    auto* gradeTipo = new QGridLayout(tipo);
    rbTipoTodos = new QRadioButton(QStringLiteral("Todos"));
    rbTipoProdutos = new QRadioButton(QStringLiteral("Produtos"));
    rbTipoComplementos = new QRadioButton(QStringLiteral("Complementos"));
    rbTipoInsumos = new QRadioButton(QStringLiteral("Insumos"));
    int n = 0;
    for (QRadioButton* b : {rbTipoTodos, rbTipoProdutos, rbTipoComplementos, rbTipoInsumos}) {
        // Places the four buttons in two columns: the third one, with n = 2, goes to row 1, column
        // 0.
        gradeTipo->addWidget(b, n / 2, n % 2);
        ++n;
        // Changing the choice toggles two buttons, so only the one becoming marked reloads. The
        // visibility test keeps the initial setChecked below from running a query while the window
        // is still being built.
        connect(b, &QRadioButton::toggled, this, [this](bool marcado) {
            if (marcado && isVisible()) carregar();
        });
    }
    rbTipoTodos->setChecked(true);

    auto* situacao = new QGroupBox(QStringLiteral("Situação do Estoque"));
    auto* linhaSituacao = new QVBoxLayout(situacao);
    rbSituacaoTodos = new QRadioButton(QStringLiteral("Todos"));
    rbSituacaoBaixo = new QRadioButton(QStringLiteral("Baixo"));
    rbSituacaoZerado = new QRadioButton(QStringLiteral("Zerado"));
    rbSituacaoNormal = new QRadioButton(QStringLiteral("Normal"));
    // Marked before the toggled connections are made: aplicarFiltros reads the edits and the total
    // label, which are created further down.
    rbSituacaoTodos->setChecked(true);
    for (QRadioButton* b : {rbSituacaoTodos, rbSituacaoBaixo, rbSituacaoZerado, rbSituacaoNormal}) {
        linhaSituacao->addWidget(b);
        connect(b, &QRadioButton::toggled, this, [this](bool marcado) {
            if (marcado) aplicarFiltros();
        });
    }

    edQtdMinima = caixa(15);
    edQtdMaxima = caixa(15);
    // Accepts digits or nothing, so a limit is either absent or a whole number without a sign.
    for (QLineEdit* e : {edQtdMinima, edQtdMaxima})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), e));
    edCategoria = caixa(50, true);
    edNomePreco = caixa(25, true);
    edBarras = caixa(50);
    edNomeItem = caixa(100, true);
    edImovel = new QLineEdit(QStringLiteral("* TODOS *"));
    edImovel->setReadOnly(true);
    // The property edit is left out because it only displays a name and takes no part in the row
    // filter.
    for (QLineEdit* e : {edQtdMinima, edQtdMaxima, edCategoria, edNomePreco, edBarras, edNomeItem})
        connect(e, &QLineEdit::textChanged, this, [this] { aplicarFiltros(); });

    auto* campos = new QGridLayout;
    const QList<QPair<QString, QLineEdit*>> rotulos = {
        {"Qtd. Mín.", edQtdMinima},   {"Qtd. Máxima", edQtdMaxima},      {"Categoria", edCategoria},
        {"Nome do Preço", edNomePreco}, {"Código de Barras", edBarras}, {"Nome do Item", edNomeItem},
        {"Localização (Imóvel)", edImovel}};
    // Each group of four fields takes two grid rows, labels above edits. For i = 5 the label goes
    // to row 2, column 1, and its edit to row 3, column 1.
    for (int i = 0; i < rotulos.size(); ++i) {
        campos->addWidget(new QLabel(rotulos[i].first), (i / 4) * 2, i % 4);
        campos->addWidget(rotulos[i].second, (i / 4) * 2 + 1, i % 4);
    }
    btnConfiguracoes = new QPushButton(QStringLiteral("Configurações"));
    auto* menu = new QMenu(btnConfiguracoes);
    connect(menu->addAction(QStringLiteral("Trocar Empresa...")), &QAction::triggered, this,
            &TformEstoquesPesquisa::trocarEmpresa);
    connect(menu->addAction(QStringLiteral("Otimizar Estoque...")), &QAction::triggered, this,
            &TformEstoquesPesquisa::otimizarEstoque);
    btnConfiguracoes->setMenu(menu);
    // This cell is free because the seven fields end at i = 6, in column 2. An eighth field would
    // put its edit in this same place.
    campos->addWidget(btnConfiguracoes, 3, 3);
    layoutFiltros()->addWidget(tipo);
    layoutFiltros()->addLayout(campos, 1);
    layoutFiltros()->addWidget(situacao);

    lblTotal = new QLabel(QStringLiteral("Total Filtrado: 0"));
    layout()->addWidget(lblTotal);

    btnCadastrar->setText(QStringLiteral("Alterar Estoque [F2]"));
    // The item record window comes with the item register; until then there is nothing to open.
    btnEditar->setText(QStringLiteral("Editar Item"));
    btnEditar->setEnabled(false);
    // Disabling alone would keep the button's connections; this drops the ones made so far,
    // including any from the base class.
    disconnect(btnEditar, nullptr, nullptr, nullptr);
    btnExcluir->hide();
    btnSelecionar->hide();

    // The delegate and aoMostrar look columns up by field name, so the order can change freely,
    // but a renamed field must be changed there too.
    modelo()->definirColunas({
        {"categorianome", "Categoria", 140},
        {"itemnome", "Descrição do Produto", 260},
        {"preconome", "Preço", 120},
        {"totalestoque", "Qtd. em Estoque", 100, FormatoCampo::Padrao, Qt::AlignCenter},
        {"compra", "Valor de Compra", 100, FormatoCampo::Moeda, Qt::AlignCenter},
        {"venda", "Valor de Venda", 100, FormatoCampo::Moeda, Qt::AlignCenter},
        {"totalcompra", "Total Compra", 100, FormatoCampo::Moeda, Qt::AlignCenter},
        {"totalvenda", "Total Venda", 100, FormatoCampo::Moeda, Qt::AlignCenter},
        {"minestoque", "Mín. Estoque", 90, FormatoCampo::Padrao, Qt::AlignCenter},
        {"situacao", "Situação", 110},
    });
    grade()->setItemDelegate(new DelegadoSituacao(modelo(), this));
    // Row hiding belongs to the view and not to the data, so it has to be worked out again
    // whenever the model is reset.
    connect(modelo(), &QAbstractItemModel::modelReset, this, [this] { aplicarFiltros(); });
    atalho(QKeySequence(Qt::Key_F4), [this] { alterarEstoque(); });
    atalho(QKeySequence(Qt::Key_F5), [this] { carregar(); });
}

ConsultaSQL TformEstoquesPesquisa::consulta()
{
    TipoItemEstoque tipo = TipoItemEstoque::Todos;
    if (rbTipoProdutos->isChecked()) tipo = TipoItemEstoque::Produtos;
    if (rbTipoComplementos->isChecked()) tipo = TipoItemEstoque::Complementos;
    if (rbTipoInsumos->isChecked()) tipo = TipoItemEstoque::Insumos;
    return consultaPosicaoEstoque(imovelid, tipo, lerSessao(&TSessaoGlobal::empresaId));
}

// Also called by trocarEmpresa, so permission, title and column visibility are set up again after
// a switch and not just on first display.
bool TformEstoquesPesquisa::aoMostrar()
{
    if (!exigirPermissao(Permissao::ConsultarEstoque, true, this)) return false;
    estoqueCategoriaGeral();
    setWindowTitle(QStringLiteral(".:: ") + lerSessao(&TSessaoGlobal::empresaNome) + QStringLiteral(" @ ") +
                   lerSessao(&TSessaoGlobal::imovelNome) + QStringLiteral(": Controle de Estoque ::."));
    // The property picker comes with the property register; without a property there is nothing to list.
    if (imovelid.isEmpty()) {
        // Queued so that the closing happens after control returns to the event loop, and not in
        // the middle of showing the window.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return false;
    }
    if (!lerSessao(&TSessaoGlobal::imovelNome).isEmpty()) edImovel->setText(lerSessao(&TSessaoGlobal::imovelNome));
    // Purchase figures appear only for users who may edit items. Both states are set explicitly,
    // so a later call can bring the columns back.
    const bool verCompra = verificarPermissao(Permissao::EditarItens, false);
    for (const char* campo : {"compra", "totalcompra"})
        grade()->setColumnHidden(modelo()->colunaDoCampo(campo), !verCompra);
    return true;
}

void TformEstoquesPesquisa::carregar() { filtrar(); }

// Hides the loaded rows that fail the filters and shows how many remain, without a new query. It
// returns false when a quantity limit cannot be read.
bool TformEstoquesPesquisa::aplicarFiltros()
{
    FiltroPosicaoEstoque f;
    QString erro;
    // The second limit is read only if the first is valid, so one message appears at a time.
    // Leaving here keeps the previous row visibility and total.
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
    // Must come before the loop, which goes through the rows once: a row arriving later would be
    // neither tested nor counted.
    m->buscarTodas();
    int mantidas = 0;
    for (int i = 0; i < m->linhas(); ++i) {
        const bool passa = passaFiltroPosicao(linhaPosicaoEstoque(*m, i), f);
        // Set for passing rows too, otherwise a row hidden by an earlier filter would stay hidden.
        // With 10 rows and 3 matches, 7 are hidden and the total shows 3.
        grade()->setRowHidden(i, !passa);
        mantidas += passa ? 1 : 0;
    }
    lblTotal->setText(QStringLiteral("Total Filtrado: ") + QString::number(mantidas));
    return true;
}

void TformEstoquesPesquisa::alterarEstoque()
{
    // The current row can remain current after a filter hides it, so the visibility test prevents
    // changing the stock of an item the user cannot see.
    if (!temLinhas() || grade()->isRowHidden(linhaAtual())) return;
    TformEstoquesFormulario janela(this);
    // Each change is a new movement with its own id; the price id only tells which stock it
    // concerns.
    janela.id = novoId();
    janela.precoid = valorSelecionado(QStringLiteral("precoid")).toString();
    janela.setWindowTitle(QStringLiteral(".:: Alteraração de Estoque - Qtd. Atual: ") +
                          textoQuantidadeEstoque(valorSelecionado(QStringLiteral("totalestoque")).toDouble()) +
                          QStringLiteral(" ::."));
    janela.exec();
    // Reloads however the window was closed. The grid still holds the old rows at this point, so
    // the price id is that of the row just worked on.
    filtrar(valorSelecionado(QStringLiteral("precoid")).toString());
}

// Runs the count correction for the property, then hands over the balances of the visible rows.
// The filters therefore set the scope: with 10 rows loaded and 3 visible, three price and balance
// pairs are passed.
void TformEstoquesPesquisa::otimizarEstoque()
{
    QString erro;
    if (!estoqueCorrigirContagem(&erro, imovelid)) mensagens().erro(QStringLiteral("ERRO 962 => ") + erro);
    QList<QPair<QString, double>> saldos;
    for (int i = 0; i < modelo()->linhas(); ++i)
        if (!grade()->isRowHidden(i))
            saldos.append({modelo()->valor(i, "precoid").toString(), modelo()->valor(i, "totalestoque").toDouble()});
    if (!otimizarSaldos(saldos, imovelid, &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível otimizar o estoque."), erro));
        return;
    }
    // The list is reloaded before the message, so the grid behind it already shows the new
    // figures.
    carregar();
    mensagens().informar(QStringLiteral("Otimização de Estoque realizada com sucesso!"));
}

// Opens the company search in switch mode and then starts this window over. The property is
// cleared in both places because the session's name feeds the title, while imovelid feeds the
// query.
void TformEstoquesPesquisa::trocarEmpresa()
{
    TformEmpresasPesquisa empresas(this);
    empresas.modoTroca = 1;
    empresas.exec();
    gravarSessao(&TSessaoGlobal::imovelId, QString());
    gravarSessao(&TSessaoGlobal::imovelNome, QString());
    imovelid.clear();
    edImovel->clear();
    if (aoMostrar()) carregar();
}

// Reads the company name when called, so the report title follows a switch made from this window.
QString TformEstoquesPesquisa::tituloRelatorio() const
{
    return lerSessao(&TSessaoGlobal::empresaNome).toUpper() + QStringLiteral(" - Relatório de Estoque");
}
