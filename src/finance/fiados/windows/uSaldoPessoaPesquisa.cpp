/*
 * Shows one customer's prepaid balance over a period and starts the actions that change it. The
 * constructor builds two grids, one of entries and one of items bought, plus four figures, and
 * wires the filters and buttons to the methods below. aoPrimeiraExibicao settles who the customer
 * is and only then switches loading on through m_carregarLigado. From there carregar is the single
 * path that reads data: filters, new sales, forms, edits and deletions all end in it, so the grids
 * and figures come from the same customer and dates. Writing is left to the balance form, the
 * entry form, the sale hooks and the deletion options.
 */
#include "finance/fiados/windows/uSaldoPessoaPesquisa.h"

#include "finance/windows/controlesFinanceiro.h"
#include "finance/lancamentos/funcaoLancamentosCaixa.h"

#include "core/access/funcaoPermissoes.h"
#include "finance/ganchosFinanceiro.h"
#include "core/mensagens.h"
#include "core/records/funcaoExcluirLinha.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/base/campos/delegadoCoresLinha.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/fiados/funcaoSaldoPessoa.h"
#include "finance/fiados/windows/comumConta.h"
#include "finance/lancamentos/windows/uLancamentosFormulario.h"
#include "finance/fiados/windows/uSaldoPessoaFormulario.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Row colour by operation: green for 6 and -6, yellow for 1 and -1. Other operations get an empty
// string, meaning no colour is chosen for them.
QString corSaldo(int operacao)
{
    if (operacao == 6 || operacao == -6) return QStringLiteral("#D4EDC9");
    if (operacao == 1 || operacao == -1) return QStringLiteral("#FFF3CD");
    return {};
}
}

// Builds the widgets and connects them without reading any customer data, since pessoaid is set by
// the caller after construction or picked at the first showing.
TformSaldoPessoaPesquisa::TformSaldoPessoaPesquisa(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formSaldoPessoaPesquisa"), pai)
{
    setWindowTitle(QStringLiteral(".:: Relatório de Saldo do Pessoa ::."));
    edPessoa = new QLineEdit(this);
    edPessoa->setObjectName(QStringLiteral("edPessoa"));
    edPessoa->setReadOnly(true);
    // The field is read-only, so a double click is how the customer is changed. trocarPessoaConta
    // receives both pessoaid and the field to update, and the lists are read again only when it
    // reports a change.
    aoDuploClique(
        edPessoa, [this] {
            if (trocarPessoaConta(this, &pessoaid, edPessoa)) carregar();
            return true;
        });
    datainicial = new CampoData(QDate(2000, 1, 1), this);
    datainicial->setObjectName(QStringLiteral("datainicial"));
    datafinal = new CampoData(QDate::currentDate(), this);
    datafinal->setObjectName(QStringLiteral("datafinal"));
    // Connected after the initial dates are in place, so building the window does not trigger a
    // load. Later changes go straight to carregar, with no search button in between.
    for (QDateEdit* d : {datainicial, datafinal}) {
        connect(d, &QDateEdit::dateChanged, this, [this] { carregar(); });
    }
    checkRecargas = new QCheckBox(QStringLiteral("Recargas"), this);
    checkRecargas->setObjectName(QStringLiteral("checkRecargas"));
    checkConsumos = new QCheckBox(QStringLiteral("Consumos"), this);
    checkConsumos->setObjectName(QStringLiteral("checkConsumos"));
    for (QCheckBox* c : {checkRecargas, checkConsumos}) {
        // Checked before the connection on the next line, so this first setting does not call
        // carregar.
        c->setChecked(true);
        connect(c, &QCheckBox::toggled, this, [this] { carregar(); });
    }
    QHBoxLayout* topo = linhaRotulada(this, {{QStringLiteral("Pessoa"), edPessoa, 1},
                                             {QStringLiteral("Data Inicial"), datainicial},
                                             {QStringLiteral("Data Final"), datafinal}});
    topo->addWidget(checkRecargas);
    topo->addWidget(checkConsumos);

    abas = new QTabWidget(this);
    auto* aba1 = new QWidget(abas);
    gradeLancamentos = new TGradeConsulta(QStringLiteral("gridLancamentos"), aba1);
    // Labels by the operation number as text. Both 1 and -1 read "Consumo", matching corSaldo,
    // which paints the two signs alike; 6 is the recharge.
    QHash<QString, QString> nomes = {{"-2", QStringLiteral("Contas a Pagar")}, {"-1", QStringLiteral("Consumo")},
                                     {"0", QStringLiteral("Transferência")},  {"1", QStringLiteral("Consumo")},
                                     {"2", QStringLiteral("Contas a Receber")}, {"3", QStringLiteral("Fechamento")},
                                     {"6", QStringLiteral("Recarga Saldo")}};
    gradeLancamentos->definirColunas({{"operacao", QStringLiteral("Operação"), 110, FormatoCampo::Padrao,
                                       Qt::AlignLeft | Qt::AlignVCenter, nomes},
                                      {"categoria", QStringLiteral("Categoria"), 140},
                                      {"valor", QStringLiteral("Valor Total"), 100, FormatoCampo::Moeda, Qt::AlignCenter},
                                      {"emissao", QStringLiteral("Emissao"), 140},
                                      {"formadepagamento", QStringLiteral("Pagamento"), 120},
                                      {"descricao", QStringLiteral("Descricao"), 260, FormatoCampo::Texto},
                                      {"funcionarionome", QStringLiteral("Responsável"), 120}});
    // The delegate asks for a colour by row index, and the operation is read from the model at
    // that moment, so the colours follow the rows after a reload without being stored.
    gradeLancamentos->setItemDelegate(new DelegadoCoresLinha(
        gradeLancamentos, [this](int l) { return corSaldo(gradeLancamentos->modelo()->valor(l, "operacao").toInt()); }));
    gradeLancamentos->oferecerMenuColunas(QStringLiteral("emissao, valor"));
    connect(gradeLancamentos, &QAbstractItemView::doubleClicked, this, [this] { editar(); });
    auto* btnEditar = botaoJanela(aba1, QString(), QStringLiteral("Editar"));
    auto* btnExcluir = botaoJanela(aba1, QString(), QStringLiteral("Excluir"));
    auto* btnNovaVenda = botaoJanela(aba1, QString(), QStringLiteral("Nova Venda"));
    auto* btnConsumo = botaoJanela(aba1, QString(), QStringLiteral("Consumo Direto"));
    auto* btnRecarregar = botaoJanela(aba1, QString(), QStringLiteral("Recarregar"));
    btnRecarregar->setObjectName(QStringLiteral("btnRecarregar"));
    btnConsumo->setObjectName(QStringLiteral("btnConsumo"));
    connect(btnEditar, &QPushButton::clicked, this, [this] { editar(); });
    connect(btnExcluir, &QPushButton::clicked, this, [this] { excluir(); });
    connect(btnNovaVenda, &QPushButton::clicked, this, [this] { novaVenda(); });
    connect(btnConsumo, &QPushButton::clicked, this, [this] { consumoDireto(); });
    connect(btnRecarregar, &QPushButton::clicked, this, [this] { recarregar(); });
    // Tested once, while the window is built: the sale side must have filled novaVendaPessoa
    // before this window is created, or the button stays disabled for the window's whole life.
    btnNovaVenda->setEnabled(ganchosFinanceiro().novaVendaPessoa.definido());
    auto* painel1 = new QWidget(aba1);
    auto* lb1 = new QHBoxLayout(painel1);
    lb1->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* b : {btnEditar, btnExcluir, btnNovaVenda, btnConsumo, btnRecarregar}) lb1->addWidget(b);
    lb1->addStretch(1);
    auto* l1 = new QVBoxLayout(aba1);
    l1->addWidget(gradeLancamentos, 1);
    l1->addWidget(painel1);
    // The doubled ampersand shows as a single one. Qt takes a lone & in a tab title as the mark of
    // a shortcut letter and would not display it.
    abas->addTab(aba1, QStringLiteral("Recargas && Consumos"));

    auto* aba2 = new QWidget(abas);
    gradeItens = new TGradeConsulta(QStringLiteral("gridItens"), aba2);
    gradeItens->definirColunas({{"datainclusao", QStringLiteral("Dt. de Inclusão"), 140},
                                {"quantidade", QStringLiteral("Qtd."), 60},
                                {"descricao", QStringLiteral("Descrição"), 260},
                                {"vendaunitario", QStringLiteral("Valor Unitário"), 100, FormatoCampo::Moeda},
                                {"vendatotal", QStringLiteral("Valor Total"), 100, FormatoCampo::Moeda},
                                {"funcionarionome", QStringLiteral("Funcionário"), 120}});
    gradeItens->oferecerMenuColunas(QStringLiteral("quantidade, descricao, vendatotal"));
    // Opens the sale the line belongs to. comercioid is not among the columns defined above but
    // comes with the row, so consultaSaldoItens has to keep answering it. The sale window is
    // modal, so the reload runs after it closes and picks up what was changed there.
    connect(gradeItens, &QAbstractItemView::doubleClicked, this, [this] {
        if (!gradeItens->temLinhas()) return;
        ganchosFinanceiro().abrirVenda(this, gradeItens->valorAtual("comercioid").toString());
        carregar();
    });
    auto* btnNovaVenda2 = botaoJanela(aba2, QString(), QStringLiteral("Nova Venda"));
    btnNovaVenda2->setEnabled(ganchosFinanceiro().novaVendaPessoa.definido());
    connect(btnNovaVenda2, &QPushButton::clicked, this, [this] { novaVenda(); });
    auto* painel2 = new QWidget(aba2);
    auto* lb2 = new QHBoxLayout(painel2);
    lb2->setContentsMargins(0, 0, 0, 0);
    lb2->addWidget(btnNovaVenda2);
    lb2->addStretch(1);
    auto* l2 = new QVBoxLayout(aba2);
    l2->addWidget(gradeItens, 1);
    l2->addWidget(painel2);
    abas->addTab(aba2, QStringLiteral("Itens Consumidos"));
    // Kept so that aoPrimeiraExibicao can hide the commands of both tabs at once. The report and
    // close buttons are outside these panels and remain visible with ocultarBotoes.
    m_paineisBotoes = {painel1, painel2};

    lbSaldoTotal = new QLabel(this);
    lbSaldoUsado = new QLabel(this);
    lbSaldoRestante = new QLabel(this);
    lbLimite = new QLabel(this);
    lbSaldoTotal->setObjectName(QStringLiteral("lbSaldoTotal"));
    lbSaldoUsado->setObjectName(QStringLiteral("lbSaldoUsado"));
    lbSaldoRestante->setObjectName(QStringLiteral("lbSaldoRestante"));
    lbLimite->setObjectName(QStringLiteral("lbLimite"));
    auto* figuras = new QHBoxLayout;
    const std::pair<const char*, QLabel*> rotulos[] = {
        {"Saldo Total", lbSaldoTotal}, {"Saldo Usado", lbSaldoUsado}, {"Saldo Restante", lbSaldoRestante},
        {"Limite de Crédito", lbLimite}};
    // The texts are plain char literals with accents, hence fromUtf8 instead of a Latin-1 reading.
    for (const auto& [t, lb] : rotulos) {
        figuras->addWidget(new QLabel(QString::fromUtf8(t), this));
        figuras->addWidget(lb);
    }
    figuras->addStretch(1);
    auto* btnRelatorio = botaoJanela(this, QString(), QStringLiteral("Relatório"));
    auto* btnFechar = botaoJanela(this, QString(), QStringLiteral("Fechar Janela [ESC]"));
    connect(btnRelatorio, &QPushButton::clicked, this, [this] { relatorio(); });
    connect(btnFechar, &QPushButton::clicked, this, [this] { reject(); });
    figuras->addWidget(btnRelatorio);
    figuras->addWidget(btnFechar);

    auto* l = new QVBoxLayout(this);
    l->addLayout(topo);
    l->addWidget(abas, 1);
    l->addLayout(figuras);
    resize(950, 600);
    atalho(Qt::Key_Escape, [this] { reject(); });
}

// The order matters: permission first, then the customer, then the loading. A refused permission
// or a cancelled choice returns false before anything about a customer is read. A caller that
// fills pessoaid beforehand skips the picker.
bool TformSaldoPessoaPesquisa::aoPrimeiraExibicao()
{
    if (!verificarPermissao(QStringLiteral("Pesquisar Lançamentos Financeiros"), true)) return false;
    if (pessoaid.isEmpty()) pessoaid = escolherPessoaConta(this);
    if (pessoaid.isEmpty()) return false;
    for (QWidget* p : m_paineisBotoes) p->setVisible(!ocultarBotoes);
    gradeLancamentos->carregarLayout();
    edPessoa->setText(obterNomeID(QStringLiteral("pessoas"), QStringLiteral("nome"), pessoaid, {}));
    // Raised once the customer is known and the column layout restored. Until then a signal from
    // the dates or checkboxes would query with an empty pessoaid, and carregar returns at once.
    m_carregarLigado = true;
    carregar();
    return true;
}

// Reads the entries, the items and the figures again for the current customer and dates. The two
// checkboxes filter the entries alone: hiding the recharges shortens the first list but leaves the
// items and the four figures as they were.
void TformSaldoPessoaPesquisa::carregar()
{
    if (!m_carregarLigado) return;
    // The start goes as a moment and the end as a plain date: a start of 1 January 2000 becomes
    // that day at 00:00, so entries from its first second are inside the period.
    const QDateTime inicio(datainicial->date(), QTime(0, 0));
    QString erro;
    // The key of the current row is taken before the reload replaces the rows. A failure shows its
    // message and the method goes on to the items and figures.
    if (!gradeLancamentos->recarregar(consultaSaldoLancamentos(pessoaid, inicio, datafinal->date(),
                                                               checkRecargas->isChecked(), checkConsumos->isChecked()),
                                      gradeLancamentos->chaveAtual(), &erro))
        mensagens().erro(QStringLiteral("Ocorreu o seguinte erro ao carregar seus lançamentos: \n\n") + erro +
                         QStringLiteral("\n\nEntre em contato com o suporte se o problema continuar..."));
    gradeItens->recarregar(consultaSaldoItens(pessoaid, inicio, datafinal->date()), gradeItens->chaveAtual(), &erro);
    // Calculated from the customer and period, not summed from the grid, so the figures hold
    // whatever rows are shown.
    const SaldoPessoa s = saldoCalcularPessoa(pessoaid, inicio, datafinal->date());
    lbSaldoTotal->setText(floatParaMoeda(s.saldoPessoaTotal));
    lbSaldoUsado->setText(floatParaMoeda(s.saldoPessoaUsado));
    lbSaldoRestante->setText(floatParaMoeda(s.saldoPessoaRestante()));
    lbLimite->setText(floatParaMoeda(s.saldoPessoaLimite));
}

// Shared by recarregar and consumoDireto. The form takes its input through public fields, so they
// must all be set before exec. modo travels as an int because the header does not include the
// declaration of TfuncaoForm, and is cast back here.
void TformSaldoPessoaPesquisa::abrirFormulario(int op, int modo)
{
    TformSaldoPessoaFormulario f(this);
    f.pessoaid = pessoaid;
    f.operacao = op;
    f.funcaoForm = static_cast<TfuncaoForm>(modo);
    f.dataInicial = QDateTime(datainicial->date(), QTime(0, 0));
    // The form wants moments at both ends, so the last day is stretched to 23:59:59; midnight
    // would leave out that day's own entries.
    f.dataFinal = QDateTime(datafinal->date(), QTime(23, 59, 59));
    if (op == kOperacaoRecargaSaldo)
        f.edDescricao->setPlainText(QStringLiteral("Recarga de saldo do cliente: ") + edPessoa->text());
    // The result is not looked at: the lists are read again even after a cancelled form, which
    // costs one query and cannot leave old figures on screen.
    f.exec();
    carregar();
}

void TformSaldoPessoaPesquisa::recarregar()
{
    abrirFormulario(kOperacaoRecargaSaldo, static_cast<int>(TfuncaoForm::tpRecarregar));
}

// A direct consumption goes as a credit operation; the mode tpConsumir is what tells the form to
// treat it as a use of the balance.
void TformSaldoPessoaPesquisa::consumoDireto()
{
    abrirFormulario(kOperacaoCredito, static_cast<int>(TfuncaoForm::tpConsumir));
}

// The hook's sale window is modal, so the reload happens after it closes, with the sale's
// consumption and items already stored.
void TformSaldoPessoaPesquisa::novaVenda()
{
    ganchosFinanceiro().novaVendaPessoa(this, pessoaid);
    carregar();
}

// Reached from the button and from a double click on a row, so the permission is checked here,
// where both paths meet. Being allowed to open this window is not enough to edit.
void TformSaldoPessoaPesquisa::editar()
{
    if (!verificarPermissao(QString::fromUtf8(kPermissaoEditarLancamentos), true)) return;
    if (abrirLancamentoDaGrade(this, gradeLancamentos)) carregar();
}

// The test for rows comes first, so no deletion is prepared for an empty grid. The options carry
// the permission to delete and route the write through alterarStatusLancamento, which also handles
// the change and the settlements tied to the entry.
void TformSaldoPessoaPesquisa::excluir()
{
    if (gradeLancamentos->temLinhas() &&
        excluirLinha(opcoesExcluirLancamento(gradeLancamentos->chaveAtual())))
        carregar();
}

// Prints the tab in view. The title joins the customer and the period and is upper-cased as a
// whole, so "de" and "até" come out as "DE" and "ATÉ".
void TformSaldoPessoaPesquisa::relatorio()
{
    const QString periodo = QStringLiteral("* | de ") + datainicial->date().toString(QStringLiteral("dd/MM/yyyy")) +
                            QStringLiteral(" até ") + datafinal->date().toString(QStringLiteral("dd/MM/yyyy"));
    if (abas->currentIndex() == 0) {
        // The totals are copied from the labels, so the paper shows the figures of the last load.
        // The credit limit is left out.
        const QString rodape = QStringLiteral("<p align=\"right\"><b>Saldo Total: ") + lbSaldoTotal->text() +
                               QStringLiteral(" | Saldo Usado: ") + lbSaldoUsado->text() +
                               QStringLiteral(" | Saldo Restante: ") + lbSaldoRestante->text() + QStringLiteral("</b></p>");
        imprimirGrade(this, (QStringLiteral("Relatório de Recargas e Consumos: *") + edPessoa->text() + periodo).toUpper(),
                      gradeLancamentos, {}, rodape);
    } else {
        imprimirGrade(this, (QStringLiteral("Relatório de Itens Consumidos: *") + edPessoa->text() + periodo).toUpper(),
                      gradeItens, QStringLiteral("vendatotal"));
    }
}
