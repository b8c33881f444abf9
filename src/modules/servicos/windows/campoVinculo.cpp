/*
 * Builds the pickers, filter controls and page parts from which the service windows are put
 * together. The pickers run a modal search and hand back the chosen id. The builders create
 * widgets under the parent they are given, place them in its grid or layout and return them, so
 * the calling window keeps the pointers while Qt's parent chain frees the widgets. Nothing is
 * shared between calls.
 */
#include "modules/servicos/windows/campoVinculo.h"

#include "core/windows/base/campos/camposValor.h"
#include "core/mensagens.h"
#include "core/records/modeloConsulta.h"
#include "core/records/registroBuffer.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/uGradeConsulta.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"
#include "registers/categorias/windows/uGruposPesquisa.h"
#include "registers/itens/windows/uItensPesquisa.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

QString escolherItemServicos(QWidget* pai, bool servicos)
{
    // The search window is kept between calls, so the filters are cleared first and the kind is
    // ticked afterwards; in the other order the clearing could undo the tick.
    return escolherNaPesquisa<TformItensPesquisa>(*formItensPesquisa(pai), [servicos](TformItensPesquisa& p) {
        p.limparFiltros();
        (servicos ? p.CheckServicos : p.CheckItensPatrimoniais)->setChecked(true);
    });
}

QString escolherDepartamento(QWidget* pai)
{
    // Title and tipo are set in the preparation step, which receives the search window made for
    // this pick.
    return escolherNaPesquisa<TformGruposPesquisa>(pai, [](TformGruposPesquisa& g) {
        g.titulo = QStringLiteral("Estrutura Administrativa");
        g.tipo = 1;
    });
}

QString trocarEmpresa(QWidget* pai)
{
    TformEmpresasPesquisa empresas(pai);
    // Must be set before exec(), since it puts the search in the mode that switches the company.
    empresas.modoTroca = 1;
    empresas.exec();
    return empresas.itemSelecionado;
}

PeriodoFiltro criarPeriodoFiltro(QWidget* pai, QGridLayout* grade, int coluna)
{
    // Both ends come from one reading of the date. addMonths clamps to the month's last day: on 31
    // March the period runs from the last day of February to 30 April.
    const QDate hoje = QDate::currentDate();
    PeriodoFiltro p{new CampoData(hoje.addMonths(-1), pai), new CampoData(hoje.addMonths(1), pai)};
    p.inicial->setObjectName(QStringLiteral("datainicial"));
    p.final->setObjectName(QStringLiteral("datafinal"));
    int c = coluna;
    // Each caption goes in row 0 with its date below in row 1; c moves on after each pair, so
    // coluna 2 fills columns 2 and 3.
    for (const auto& [edicao, rotulo] : {std::pair{p.inicial, QStringLiteral("Data Inicial")},
                                         std::pair{p.final, QStringLiteral("Data Final")}}) {
        edicao->setCalendarPopup(true);
        edicao->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        grade->addWidget(new QLabel(rotulo, pai), 0, c);
        grade->addWidget(edicao, 1, c++);
    }
    return p;
}

QButtonGroup* criarStatusFiltro(QWidget* pai, QGridLayout* grade, int linha, int coluna, const QStringList& textos)
{
    auto* caixa = new QGroupBox(QStringLiteral("Status"), pai);
    auto* layout = new QHBoxLayout(caixa);
    // The group belongs to the box and goes with it; being exclusive by default, it keeps one
    // radio ticked at a time.
    auto* grupo = new QButtonGroup(caixa);
    int id = 0;
    for (const QString& t : textos) {
        auto* r = new QRadioButton(t, caixa);
        // Ids count from 0 in the order of textos, so a caller that reads checkedId() depends on
        // that order.
        grupo->addButton(r, id++);
        layout->addWidget(r);
    }
    // textos must hold at least one text, because button 0 is used without a test.
    grupo->button(0)->setChecked(true);
    grade->addWidget(caixa, linha, coluna, 2, 1);
    return grupo;
}

QPushButton* criarBotao(const QString& texto, const QString& nome, QWidget* pai)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    return b;
}

QPushButton* criarRotuloClicavel(const QString& texto, const QString& nome, QWidget* pai)
{
    QPushButton* b = criarBotao(texto, nome, pai);
    b->setFlat(true);
    // Clicking the caption leaves the focus in the field being edited, and Tab skips it.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QHBoxLayout* barraNaPagina(QWidget* pagina)
{
    auto* b = new QHBoxLayout;
    // The cast is unchecked: the page must already have a QVBoxLayout.
    static_cast<QVBoxLayout*>(pagina->layout())->addLayout(b);
    return b;
}

TGradeConsulta* gradeNaPagina(QWidget* pagina, const QString& nome, const QList<ColunaGrade>& colunas)
{
    auto* g = new TGradeConsulta(nome, pagina);
    g->definirColunas(colunas);
    // Added after whatever the layout holds, so the order of calls to barraNaPagina and
    // gradeNaPagina is the order on screen.
    pagina->layout()->addWidget(g);
    return g;
}

QList<ColunaGrade> colunasLancamentosVinculados(const QString& tituloPessoa, int larguraPessoa)
{
    return {{"operacaonome", QStringLiteral("Operação"), 130, FormatoCampo::Texto},
            {"parcela", QStringLiteral("Parc."), 60},
            {"vencimento", QStringLiteral("Vencimento"), 100},
            {"valor", QStringLiteral("Valor"), 100, FormatoCampo::Moeda},
            {"valorquitado", QStringLiteral("Valor Quitado"), 100, FormatoCampo::Moeda},
            {"pessoanome", tituloPessoa, larguraPessoa}};
}
