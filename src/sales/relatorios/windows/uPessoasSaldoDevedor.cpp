/*
 * Shows a dialog with a grid of people and what each still owes. The first display schedules
 * carregar(), which runs the unfiltered query, swaps the progress bar for the grid and leaves the
 * SQL in SQLBase as the sign that loading is done. After that, typing restarts a timer whose
 * timeout calls filtrar(), and m_filtroAplicado holds the text last queried so that equal text is
 * not asked for twice. Opening a person's detail window reads the list again under that same
 * filter.
 */
#include "sales/relatorios/windows/uPessoasSaldoDevedor.h"

#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/campos/delegadoMascara.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/funcaoLog.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"
#include "sales/relatorios/funcaoPessoasSaldoDevedor.h"
#include "sales/relatorios/windows/uComerciosPorPessoa.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TformPessoasSaldoDevedor::TformPessoasSaldoDevedor(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formPessoasSaldoDevedor"), pai)
{
    setWindowTitle(QStringLiteral(".:: Pessoas - Saldo Devedor ::."));
    auto* grupo = new QGroupBox(QStringLiteral("Filtro por Nome..."), this);
    edPesquisa = new QLineEdit(grupo);
    edPesquisa->setObjectName(QStringLiteral("edPesquisa"));
    edPesquisa->setPlaceholderText(QStringLiteral("Digite os termos da sua busca..."));
    (new QHBoxLayout(grupo))->addWidget(edPesquisa);
    // Each edit restarts the 500 ms countdown: four letters typed 200 ms apart lead to one query,
    // 500 ms after the last.
    m_espera.setSingleShot(true);
    m_espera.setInterval(500);
    connect(&m_espera, &QTimer::timeout, this, [this] { filtrar(); });
    connect(edPesquisa, &QLineEdit::textEdited, this, [this] { m_espera.start(); });
    // Enter opens a person only when exactly one row is left, so an ambiguous search opens nobody.
    // The grid is created further down, but the lambda reads the member only when the key is
    // pressed.
    connect(edPesquisa, &QLineEdit::returnPressed, this, [this] {
        if (grade->modelo()->linhas() == 1) detalhar();
    });
    m_progresso = new QProgressBar(this);
    // A range of 0 to 0 makes Qt draw a busy indicator, as nothing here reports how far the query
    // has got.
    m_progresso->setRange(0, 0);
    grade = new TGradeConsulta(QStringLiteral("gridSaldoDevedor"), this);
    grade->campoChave = QStringLiteral("pessoaid");
    grade->definirColunas({{"nome", QStringLiteral("Nome"), 240},
                           {"contasapagar", QStringLiteral("Total da Conta"), 100, FormatoCampo::Moeda},
                           {"totalpago", QStringLiteral("Total Pago"), 100, FormatoCampo::Moeda},
                           {"saldodevedor", QStringLiteral("Saldo Devedor"), 100, FormatoCampo::Moeda},
                           {"limite", QStringLiteral("Limite de Crédito"), 100, FormatoCampo::Moeda},
                           {"fone1", QStringLiteral("Telefone Principal"), 110},
                           {"fone2", QStringLiteral("Telefone 2"), 100},
                           {"fone3", QStringLiteral("Telefone 3"), 100},
                           {"email", QStringLiteral("E-mail"), 160}});
    grade->setItemDelegate(new DelegadoMascara({{"fone1", Mascara::Telefone}, {"fone2", Mascara::Telefone},
                                                {"fone3", Mascara::Telefone}},
                                               grade));
    // The progress bar stands in for the grid until carregar() has run its query.
    grade->hide();
    connect(grade, &QAbstractItemView::doubleClicked, this, [this] { detalhar(); });
    auto* btnDetalhar = botaoJanela(this, QStringLiteral("btnDetalhar"), QStringLiteral("Detalhar [F3]"),
                                    [this] { detalhar(); });
    auto* btnImprimir = botaoJanela(this, QStringLiteral("btnImprimir"), QStringLiteral("Imprimir"),
                                    [this] { imprimir(); });
    auto* btnFecharJanela = botaoJanela(this, QStringLiteral("btnFecharJanela"), QStringLiteral("Fechar Janela [ESC]"),
                                        [this] { reject(); });
    auto* l = new QVBoxLayout(this);
    l->addWidget(grupo);
    l->addWidget(m_progresso);
    l->addWidget(grade, 1);
    l->addLayout(linhaBotoesDireita({btnDetalhar, btnImprimir, btnFecharJanela}));
    resize(950, 600);
    // F4 and F5 do the same as the F3 named on the button.
    for (int tecla : {Qt::Key_F3, Qt::Key_F4, Qt::Key_F5}) atalho(tecla, [this] { detalhar(); });
    atalho(Qt::Key_Escape, [this] { reject(); });
}

bool TformPessoasSaldoDevedor::aoPrimeiraExibicao()
{
    // The delay goes back to the event loop first, so the window can be painted with its busy bar
    // before the query starts.
    QTimer::singleShot(100, this, [this] { carregar(); });
    return true;
}

void TformPessoasSaldoDevedor::carregar()
{
    const ConsultaSQL c = consultaPessoasSaldoDevedor();
    SQLBase = c.texto;
    if (SessaoGlobal.modoProducao.load() == 0) gravarLog(SQLBase, QStringLiteral("saldodeveodor.extrato.sql"), QString());
    QString erro;
    if (!grade->recarregar(c, grade->chaveAtual(), &erro)) mensagens().erro(erro);
    m_progresso->hide();
    grade->show();
    // With the remembered filter empty, filtrar() queries again only if something was typed during
    // the load; for an empty box the texts are equal and it returns at once.
    m_filtroAplicado.clear();
    filtrar();
    grade->carregarLayout();
    edPesquisa->setFocus();
}

void TformPessoasSaldoDevedor::filtrar()
{
    // A timeout that comes before the first load is ignored; the call in carregar() picks up the
    // typed text.
    if (SQLBase.isEmpty()) return;
    // Trimmed, so going from "ana" to "ana " asks nothing new.
    const QString texto = edPesquisa->text().trimmed();
    if (texto == m_filtroAplicado) return;
    m_filtroAplicado = texto;
    QString erro;
    if (!grade->recarregar(consultaPessoasSaldoDevedor(texto), grade->chaveAtual(), &erro)) mensagens().erro(erro);
}

void TformPessoasSaldoDevedor::detalhar()
{
    if (!grade->temLinhas()) return;
    TformComerciosPorPessoa j(this);
    j.pessoaid = grade->chaveAtual();
    j.comerciotipo = 0;
    j.exec();
    QString erro;
    // What was done in the modal window may have changed the balances, so the rows are read again
    // with the filter last applied.
    if (!grade->recarregar(consultaPessoasSaldoDevedor(m_filtroAplicado), grade->chaveAtual(), &erro))
        mensagens().erro(erro);
}

void TformPessoasSaldoDevedor::imprimir()
{
    imprimirGrade(this, (lerSessao(&TSessaoGlobal::empresaNome) + QStringLiteral(" - Pessoas com Saldo Devedor")).toUpper(),
                  grade, QStringLiteral("saldodevedor"));
}
