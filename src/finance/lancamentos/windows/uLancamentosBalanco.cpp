/*
 * Shows financial entries summed in a grid with totals below, and offers a form for the monthly
 * MEI revenue report. In the balance window all data passes through carregar, which runs the
 * query, fills the grid and keeps the sums in m_totais. Printing takes its footer from m_totais,
 * while the spreadsheet copy and the chart read the grid's model directly. The opener has to set
 * condicoes before the window is shown, because the first display already runs the query. The MEI
 * form works without a grid: preencher fills the header boxes, montarRelatorio turns the boxes
 * into template variables, and imprimir previews the result.
 */
#include "finance/lancamentos/windows/uLancamentosBalanco.h"

#include "core/mensagens.h"
#include "core/records/modeloConsulta.h"
#include "core/reports/funcaoGerarGrafico.h"
#include "core/reports/funcaoRelatorio.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/relatorios/uGraficosGerar.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"
#include "core/windows/relatorios/uVisualizarRelatorio.h"
#include "platform/areaTransferencia.h"

#include <QAction>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TformLancamentosBalanco::TformLancamentosBalanco(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formLancamentosBalanco"), pai)
{
    setWindowTitle(QStringLiteral(".:: Financeiro - Balanço ::."));
    resize(800, 550);
    auto* menu = new QMenuBar(this);
    QMenu* agrupamento = menu->addMenu(QStringLiteral("Agrupamento"));
    acaoCategoria = agrupamento->addAction(QStringLiteral("Categoria"));
    acaoFormaPagamento = agrupamento->addAction(QStringLiteral("Forma de Pagamento"));
    for (QAction* a : {acaoCategoria, acaoFormaPagamento}) {
        a->setCheckable(true);
        // triggered comes only from the user's click. The setChecked calls here and in agrupar do
        // not emit it, so they start neither a second load nor a loop between the two items.
        connect(a, &QAction::triggered, this, [this, a] { agrupar(a); });
    }
    acaoCategoria->setChecked(true);

    grade = new TGradeConsulta(QStringLiteral("gradeBalanco"), this);
    // The key column is also the label column, and its field name stays "categoria" in both
    // groupings. Renaming it would have to reach carregar and grafico too.
    grade->campoChave = QStringLiteral("categoria");
    grade->definirColunas({
        {"operacaonome", QStringLiteral("Operação"), 130},
        {"categoria", QStringLiteral("Categoria"), 250},
        {"valor", QStringLiteral("Valor"), 110, FormatoCampo::Moeda},
        {"comissao", QStringLiteral("Comissão"), 110, FormatoCampo::Moeda},
    });
    grade->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* popup = new QMenu(this);
    popup->addAction(QStringLiteral("Copiar Dados Planilha (Excel)"), this, [this] { copiarPlanilha(); });
    connect(grade, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& p) { popup->popup(grade->viewport()->mapToGlobal(p)); });

    lbCredito = new QLabel(QStringLiteral("Credito: R$ 0,00"), this);
    lbDebito = new QLabel(QStringLiteral("Débito: R$ 0,00"), this);
    lbDiferenca = new QLabel(QStringLiteral("Diferença: R$ 0,00"), this);
    // These two labels stay hidden, yet carregar still fills them. The printed footer does not
    // depend on them, since it builds its texts again from m_totais.
    lbReceber = new QLabel(this);
    lbPagar = new QLabel(this);
    lbReceber->hide();
    lbPagar->hide();
    // The object names let the labels be found by name from outside, for instance with findChild.
    lbCredito->setObjectName(QStringLiteral("lbCredito"));
    lbDebito->setObjectName(QStringLiteral("lbDebito"));
    lbDiferenca->setObjectName(QStringLiteral("lbDiferenca"));
    auto* totais = new QHBoxLayout;
    for (QLabel* l : {lbCredito, lbDebito, lbDiferenca, lbReceber, lbPagar}) {
        l->setStyleSheet(QStringLiteral("font-weight: bold;"));
        totais->addWidget(l);
    }
    totais->addStretch();

    auto* btnFechar = botaoJanela(this, QString(), QStringLiteral("Fechar Janela [ESC]"));
    auto* btnImprimir = botaoJanela(this, QString(), QStringLiteral("Imprimir"));
    auto* btnGrafico = botaoJanela(this, QStringLiteral("btnGrafico"), QStringLiteral("Gráfico"));
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { imprimir(); });
    connect(btnGrafico, &QPushButton::clicked, this, [this] { grafico(); });
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnFechar);
    botoes->addStretch();
    botoes->addWidget(btnImprimir);
    botoes->addWidget(btnGrafico);

    auto* l = new QVBoxLayout(this);
    l->setMenuBar(menu);
    l->addWidget(grade, 1);
    l->addLayout(totais);
    l->addLayout(botoes);
    atalho(Qt::Key_Escape, [this] { reject(); });
}

// Runs on the first display and not in the constructor, because carregar needs the condicoes that
// the opener assigns in between. The saved grid layout is applied after carregar, which defines
// the columns again.
bool TformLancamentosBalanco::aoPrimeiraExibicao()
{
    setWindowTitle(QStringLiteral(".:: ") + lerSessao(&TSessaoGlobal::empresaNome) +
                   QStringLiteral(": Financeiro - Balanço ::."));
    carregar();
    grade->carregarLayout();
    return true;
}

void TformLancamentosBalanco::agrupar(QAction* item)
{
    // The triggered item has already toggled itself; only the other one is unchecked here.
    QAction* outro = item == acaoCategoria ? acaoFormaPagamento : acaoCategoria;
    // With Categoria checked, a click on Forma de Pagamento checks it and clears Categoria. A
    // second click on the checked item leaves both unchecked; carregar then groups by category,
    // because it asks only about the other item.
    if (item->isChecked()) outro->setChecked(false);
    carregar();
}

void TformLancamentosBalanco::carregar()
{
    const bool porForma = acaoFormaPagamento->isChecked();
    // Works on a copy of the columns and changes one title. The field keeps its name whatever the
    // grouping, so only the heading tells whether a row is a category or a payment form.
    QList<ColunaGrade> colunas = grade->modelo()->colunas();
    for (ColunaGrade& c : colunas)
        if (c.campo == QLatin1String("categoria"))
            c.titulo = porForma ? QStringLiteral("Forma de Pagamento") : QStringLiteral("Categoria");
    grade->definirColunas(colunas);
    QString erro;
    // On failure the method leaves before the sums, so m_totais and the labels still belong to the
    // last load that worked.
    if (!grade->recarregar(consultaBalanco(condicoes, porForma), QString(), &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar o balanço."), erro));
        return;
    }
    // Must come before the loop: the loop runs up to linhas(), and the totals have to cover the
    // whole result, not just the rows fetched so far.
    grade->modelo()->buscarTodas();
    // somarBalanco gets the operation's name with each value, as the name is what tells credits
    // from debits here. The commission column is shown in the grid but does not enter the sums.
    QList<QPair<QString, double>> linhas;
    for (int i = 0; i < grade->modelo()->linhas(); ++i)
        linhas << qMakePair(grade->modelo()->valor(i, "operacaonome").toString(),
                            grade->modelo()->valor(i, "valor").toDouble());
    m_totais = somarBalanco(linhas);
    if (linhas.isEmpty()) return;
    // The order of the list is fixed by position: credit, debit, difference, receivable, payable.
    // value(i) gives an empty text for a missing position, where an index with [] would be out of
    // range.
    const QStringList t = textosTotaisBalanco(m_totais);
    lbCredito->setText(t.value(0));
    lbDebito->setText(t.value(1));
    lbDiferenca->setText(t.value(2));
    lbReceber->setText(t.value(3));
    lbPagar->setText(t.value(4));
}

void TformLancamentosBalanco::imprimir()
{
    // The totals are joined with " | " and escaped before they go between the tags, because the
    // footer is passed as markup and a stray < or & in a text would otherwise be read as HTML.
    imprimirGrade(this, lerSessao(&TSessaoGlobal::empresaNome).toUpper() + QStringLiteral(" - Balanço Financeiro"), grade,
                  QString(),
                  QStringLiteral("<p class=\"total\" align=\"right\"><b>") +
                      textosTotaisBalanco(m_totais).join(QStringLiteral(" | ")).toHtmlEscaped() + QStringLiteral("</b></p>"));
}

void TformLancamentosBalanco::copiarPlanilha()
{
    // Copies from the model and not from the selection, so what the user has marked in the grid
    // makes no difference.
    copiarTextoAreaTransferencia(dataSetParaTextoTab(*grade->modelo()));
    mensagens().informar(QStringLiteral("Dados copiados!\nAbra o aplicativo de planilha e cole o conteúdo."));
}

void TformLancamentosBalanco::grafico()
{
    // fonte wraps the grid's own model, so the chart is built from the rows of the last load,
    // without another query.
    FonteModeloConsulta fonte(*grade->modelo());
    TformGraficosGerar g(this);
    g.data = funcaoGerarGrafico(fonte, QStringLiteral("operacaonome"), QStringLiteral("valor"), QStringLiteral("categoria"),
                                QStringLiteral("Balanço Financeiro"), 1000);
    // The title serves as the chart's identifier. After the first display it contains the
    // company's name, so changing the title format also changes this identifier.
    g.idgrafico = windowTitle();
    g.exec();
}

namespace {
// The order carries meaning: entry i labels box valor(i + 1), and each run of three belongs to one
// group of kBlocosMEI. The sums in brackets are label text only; nothing in this form adds the
// boxes up. The accents and dashes are why the texts are read with fromUtf8.
const char* const kLinhasMEI[] = {
    "I – Revenda de mercadorias com dispensa de emissão de documento fiscal",
    "II – Revenda de mercadorias com documento fiscal emitido",
    "III – Total das receitas com revenda de mercadorias (I + II)",
    "IV – Venda de produtos industrializados com dispensa de emissão de",
    "V – Venda de produtos industrializados com documento fiscal emitido",
    "VI – Total das receitas com venda de produtos industrializados (IV + V)",
    "VII – Receita com prestação de serviços com dispensa de emissão de documento fiscal",
    "VIII – Receita com prestação de serviços com documento fiscal emitido",
    "IX – Total das receitas com prestação de serviços (VII + VIII)",
    "X - Total geral das receitas brutas no mês (III + VI + IX)",
};
const char* const kBlocosMEI[] = {"RECEITA BRUTA MENSAL – REVENDA DE MERCADORIAS (COMÉRCIO)",
                                  "RECEITA BRUTA MENSAL – VENDA DE PRODUTOS INDUSTRIALIZADOS",
                                  "RECEITA BRUTA MENSAL – PRESTAÇÃO DE SERVIÇOS", "Total"};
}

TformRelatorioMensalMEI::TformRelatorioMensalMEI(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formRelatorioMensalMEI"), pai)
{
    setWindowTitle(QStringLiteral(".:: MEI: RELATÓRIO MENSAL DAS RECEITAS BRUTAS - Quorvel ::."));
    auto* l = new QVBoxLayout(this);
    auto* cabecalho = new QFormLayout;
    // Each box gets its object name here, the same name that montarRelatorio uses as the variable
    // for that box.
    const auto caixa = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        return e;
    };
    CNPJ = caixa("CNPJ");
    Razao = caixa("Razao");
    Periodo = caixa("Periodo");
    localdata = caixa("localdata");
    cabecalho->addRow(QStringLiteral("CNPJ do EI"), CNPJ);
    cabecalho->addRow(QStringLiteral("Empreendedor"), Razao);
    cabecalho->addRow(QStringLiteral("Período"), Periodo);
    l->addLayout(cabecalho);
    for (int b = 0; b < 4; ++b) {
        auto* grupo = new QGroupBox(QString::fromUtf8(kBlocosMEI[b]), this);
        auto* f = new QFormLayout(grupo);
        // Three lines per group, cut off at ten. Group 0 takes i = 0 to 2 (valor1 to valor3) and
        // group 2 takes 6 to 8. Group 3 would run from 9 to 11, but qMin stops it at 10, so it
        // holds valor10 alone.
        for (int i = b * 3; i < qMin(10, b * 3 + 3); ++i) {
            // The temporary byte array lives until the end of this statement, and caixa copies the
            // name into a QString before that. Keeping the pointer in a variable would leave it
            // dangling.
            QLineEdit* e = caixa(QStringLiteral("valor%1").arg(i + 1).toLatin1().constData());
            // Appended in line order, since montarRelatorio numbers the variables by position in
            // this list.
            valores << e;
            f->addRow(QString::fromUtf8(kLinhasMEI[i]), e);
        }
        l->addWidget(grupo);
    }
    auto* rodape = new QFormLayout;
    rodape->addRow(QStringLiteral("Local e Data"), localdata);
    l->addLayout(rodape);
    auto* btnImprimir = botaoJanela(this, QString(), QStringLiteral("Imprimir"));
    auto* btnFechar = botaoJanela(this, QString(), QStringLiteral("Fechar Janela [ESC]"));
    connect(btnImprimir, &QPushButton::clicked, this, [this] { imprimir(); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnFechar);
    botoes->addStretch();
    botoes->addWidget(btnImprimir);
    l->addLayout(botoes);
    atalho(Qt::Key_Escape, [this] { reject(); });
}

// The constructor does not call this, so the opener has to. After an error the boxes still take
// what c holds, and the user can type the rest.
void TformRelatorioMensalMEI::preencher(const QDate& hoje)
{
    CabecalhoMEI c;
    QString erro;
    if (!cabecalhoMEI(lerSessao(&TSessaoGlobal::empresaId), hoje, &c, &erro)) mensagens().erro(QStringLiteral("Erro: ") + erro);
    CNPJ->setText(c.cnpj);
    Razao->setText(c.razao);
    Periodo->setText(c.periodo);
    localdata->setText(c.localdata);
}

// r is written only when the template could be read. On false it is untouched and erro holds the
// reason given by the reader.
bool TformRelatorioMensalMEI::montarRelatorio(RelatorioPronto* r, QString* erro)
{
    QString modelo;
    if (!lerModeloRelatorio(QStringLiteral("RelatorioMensalMEI.html"), &modelo, erro)) return false;
    // Starts from the standard variables. QMap::insert replaces an existing key, so a box's text
    // wins over a standard variable of the same name.
    QMap<QString, QString> v = variaveisPadraoRelatorio(windowTitle());
    v.insert(QStringLiteral("CNPJ"), CNPJ->text());
    v.insert(QStringLiteral("Razao"), Razao->text());
    v.insert(QStringLiteral("Periodo"), Periodo->text());
    v.insert(QStringLiteral("localdata"), localdata->text());
    // Turns the position from 0 into the template's count from 1: valores[0] becomes "valor1" and
    // valores[9] becomes "valor10".
    for (int i = 0; i < valores.size(); ++i) v.insert(QStringLiteral("valor%1").arg(i + 1), valores[i]->text());
    *r = expandirModeloRelatorio(modelo, v, nullptr);
    return true;
}

void TformRelatorioMensalMEI::imprimir()
{
    RelatorioPronto r;
    QString erro;
    if (!montarRelatorio(&r, &erro)) {
        mensagens().erro(erro);
        return;
    }
    visualizarRelatorio(r, windowTitle(), this);
}
