/*
 * Totals sales documents of one tipo over a period, grouped by hour, day, month, year, person or
 * employee. The opener sets tipo before showing the window; showEvent then derives the title,
 * checks permission and makes the first load. carregar is the common end of each filter change and
 * fills the grid that both chart and print read. The items-by-hour chart runs apart, with two
 * queries of its own. Two flags tell dates set by the grouping from those set otherwise.
 */
#include "sales/relatorios/windows/uComerciosRelatorios.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/funcaoLog.h"
#include "core/startup/ganchosInicio.h"
#include "core/mensagens.h"
#include "core/records/modeloConsulta.h"
#include "core/reports/funcaoGerarGrafico.h"
#include "core/reports/funcaoRelatorio.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/relatorios/uGraficosGerar.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"
#include "sales/windows/filtroImovel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {
// The eighth chart type (bubble) needs a third value the totals do not have.
constexpr int kGraficoBolha = 7;

// Prepares and runs a query on the shared connection and hands each row to linha. erro must point
// to a string and is written on failure alone. A query without rows returns true and never calls
// linha.
bool lerLinhas(const ConsultaSQL& c, const std::function<void(const QSqlQuery&)>& linha, QString* erro)
{
    QSqlQuery q(formBanco().Banco());
    if (!q.prepare(c.texto)) {
        *erro = q.lastError().text();
        return false;
    }
    // Values are bound by position, so their order in valores has to match the placeholders in the
    // text.
    for (const QVariant& v : c.valores) q.addBindValue(v);
    if (!q.exec()) {
        *erro = q.lastError().text();
        return false;
    }
    while (q.next()) linha(q);
    return true;
}
}

TformComerciosRelatorios::TformComerciosRelatorios(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formComerciosRelatorios"), pai)
{
    setWindowTitle(QStringLiteral(".:: Relatórios ::."));
    resize(720, 560);
    const QDate hoje = QDate::currentDate();
    // The initial period reaches a month to each side of today: on 15/03/2025 it runs from
    // 15/02/2025 to 15/04/2025. m_mostrado holds back loads until showEvent has accepted the
    // window.
    const CamposPeriodo datas = camposPeriodo(
        this, QStringLiteral("dataInicial"), hoje.addMonths(-1), QStringLiteral("dataFinal"), hoje.addMonths(1),
        [this] {
            if (m_mostrado) carregar();
        },
        true);
    dataInicial = datas.inicial;
    dataFinal = datas.final;
    for (QDateEdit* d : {dataInicial, dataFinal})
        connect(d, &QDateEdit::dateChanged, this, [this] {
            // dateChanged also fires when code calls setDate, so the flag is needed to exclude the
            // changes made by escolherAgrupamento. Dates the opener assigns count as set by the
            // user and are kept.
            if (!m_periodoPelaEscolha) m_periodoDigitado = true;
        });
    auto* periodo = new QGroupBox(QStringLiteral("Filtro Entre Datas"), this);
    auto* lp = new QHBoxLayout(periodo);
    lp->addWidget(dataInicial);
    lp->addWidget(dataFinal);

    auto* caixa = new QGroupBox(QStringLiteral("Agrupamento"), this);
    auto* la = new QGridLayout(caixa);
    grupoAgrupamento = new QButtonGroup(this);
    const QStringList textos = {QStringLiteral("Hora"),   QStringLiteral("Diária"), QStringLiteral("Mensal"),
                                QStringLiteral("Anual"),  QStringLiteral("Pessoa"), QStringLiteral("Funcionário")};
    // The button ids 0 to 5 are cast straight to AgrupamentoComercios, so the texts must keep the
    // order of that type. Buttons fill columns of three: id 4, Pessoa, lands in row 1, column 1.
    for (int i = 0; i < textos.size(); ++i) {
        auto* r = new QRadioButton(textos[i], caixa);
        grupoAgrupamento->addButton(r, i);
        la->addWidget(r, i % 3, i / 3);
    }
    rbPessoa = qobject_cast<QRadioButton*>(grupoAgrupamento->button(4));
    // Daily is the initial grouping. idClicked comes from user clicks, so this call neither loads
    // nor moves the dates.
    grupoAgrupamento->button(1)->setChecked(true);
    connect(grupoAgrupamento, &QButtonGroup::idClicked, this, [this](int i) { escolherAgrupamento(i); });
    auto* btnFiltrar = botaoJanela(this, QString(), QStringLiteral("Filtrar..."), [this] { carregar(); });

    grade = new TGradeConsulta(QStringLiteral("DBGrid1"), this);
    grade->campoChave = QStringLiteral("agrupamento");
    grade->definirColunas({{"agrupamento", QStringLiteral("Agrupamento"), 398},
                           {"valortotal", QStringLiteral("Valor Total"), 173, FormatoCampo::Moeda, Qt::AlignCenter}});

    auto* btnItens = botaoJanela(this, QString(), QStringLiteral("Itens por Horário"), [this] { itensPorHorario(); });
    auto* btnGrafico = botaoJanela(this, QString(), QStringLiteral("Gráfico"), [this] { grafico(); });
    auto* btnImprimir = botaoJanela(this, QString(), QStringLiteral("Imprimir"), [this] { imprimir(); });
    auto* btnFechar = botaoJanela(this, QString(), QStringLiteral("Fechar Janela [ESC]"), [this] { reject(); });

    menu = new QMenuBar(this);
    QMenu* filtros = menu->addMenu(QStringLiteral("Filtros"));
    filtros->addAction(QStringLiteral("Trocar Empresa..."), this, [this] {
        ganchosInicial().exigirEmpresa();
        // The title is rebuilt because it carries the company's name, which may have changed in
        // the session; carregar then reads the new company's id.
        setWindowTitle(QStringLiteral(".:: ") + lerSessao(&TSessaoGlobal::empresaNome) + QStringLiteral(" - Relatório de ") +
                       titulo + QStringLiteral(" ::."));
        carregar();
    });
    acaoImovel = filtros->addAction(QString::fromUtf8(kLegendaFiltroImovel), this, [this] { filtrarPorImovel(); });

    auto* topo = new QHBoxLayout;
    topo->addWidget(periodo);
    topo->addWidget(caixa);
    topo->addWidget(btnFiltrar);
    auto* baixo = new QHBoxLayout;
    baixo->addWidget(btnItens);
    baixo->addWidget(btnGrafico);
    baixo->addWidget(btnImprimir);
    baixo->addStretch();
    baixo->addWidget(btnFechar);
    auto* l = new QVBoxLayout(this);
    l->setMenuBar(menu);
    l->addLayout(topo);
    l->addWidget(grade, 1);
    l->addLayout(baixo);
    atalho(Qt::Key_Escape, [this] { reject(); });
}

void TformComerciosRelatorios::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Spontaneous events come from the window system, for instance on restoring a minimised
    // window. Together with m_mostrado the test limits the setup to the first accepted display.
    if (e->spontaneous() || m_mostrado) return;
    if (tipo.isEmpty()) mensagens().avisar(QStringLiteral("*** AVISO : Tipo não informado"));
    // Title and person label depend on tipo, which the constructor could not know yet. The
    // permission's name below is built from this title, so it must be set first.
    titulo = tituloRelatorioComercios(tipoNumero());
    rbPessoa->setText(tituloAgrupamento(AgrupamentoComercios::Pessoa, tipoNumero()));
    // A refusal leaves m_mostrado false, so date changes go on loading nothing.
    if (!exigirPermissao(QStringLiteral("Pesquisar ") + titulo, true, this)) return;
    m_mostrado = true;
    setWindowTitle(QStringLiteral(".:: ") + lerSessao(&TSessaoGlobal::empresaNome) + QStringLiteral(" - Relatório de ") +
                   titulo + QStringLiteral(" ::."));
    carregar();
}

AgrupamentoComercios TformComerciosRelatorios::agrupamento() const
{
    const int i = grupoAgrupamento->checkedId();
    // checkedId is -1 when no button is checked; that or any other value outside 0 to 5 falls back
    // to 1, the daily grouping.
    return static_cast<AgrupamentoComercios>(i >= 0 && i <= 5 ? i : 1);
}

void TformComerciosRelatorios::escolherAgrupamento(int indice)
{
    // A period the user set is the one asked about: only an untouched one follows the grouping.
    if (!m_periodoDigitado) {
        const QDate hoje = QDate::currentDate();
        // setDate emits dateChanged before it returns, so the flag must be up around both calls.
        // Without it the first grouping chosen would mark the period as typed, and later choices
        // would stop adjusting it.
        m_periodoPelaEscolha = true;
        dataInicial->setDate(inicioAgrupamento(static_cast<AgrupamentoComercios>(indice), hoje));
        dataFinal->setDate(hoje);
        m_periodoPelaEscolha = false;
    }
    carregar();
}

void TformComerciosRelatorios::carregar()
{
    const ConsultaSQL c = consultaComerciosRelatorio(tipoNumero(), agrupamento(), dataInicial->date(), dataFinal->date(),
                                                     lerSessao(&TSessaoGlobal::empresaId), imovelid);
    if (SessaoGlobal.modoProducao.load() == 0) gravarLog(c.texto, QStringLiteral("sqlcomerciosrelatorios"), {});
    // The columns are defined again at each load because the first heading names the grouping in
    // use.
    grade->definirColunas({{"agrupamento", tituloAgrupamento(agrupamento(), tipoNumero()), 398},
                           {"valortotal", QStringLiteral("Valor Total"), 173, FormatoCampo::Moeda, Qt::AlignCenter}});
    grade->recarregarTodas(c, QStringLiteral("Erro ao carregar o relatório."));
}

void TformComerciosRelatorios::grafico()
{
    const QString coluna = tituloAgrupamento(agrupamento(), tipoNumero());
    // The chart takes its data from the rows already in the grid, so it shows the last load and
    // runs no query.
    FonteModeloConsulta fonte(*grade->modelo());
    TformGraficosGerar g(this);
    g.data = funcaoGerarGrafico(fonte, QStringLiteral("agrupamento"), QStringLiteral("valortotal"), QString(),
                                QStringLiteral("Gráfico de ") + titulo + QStringLiteral(" por ") + coluna, 100);
    // The grouping's number is appended to the title, so each grouping has its own chart id: daily
    // adds "1", monthly "2".
    g.idgrafico = windowTitle() + QString::number(grupoAgrupamento->checkedId());
    // takeItem removes the entry and hands over its ownership, hence the delete. The count is
    // checked first because a shorter list has no such row.
    if (g.listaTipos->count() > kGraficoBolha) delete g.listaTipos->takeItem(kGraficoBolha);
    g.exec();
}

void TformComerciosRelatorios::imprimir()
{
    imprimirGrade(this, (lerSessao(&TSessaoGlobal::empresaNome) + QStringLiteral(" - Relatório de ") + titulo).toUpper(), grade,
                  QStringLiteral("valortotal"));
}

void TformComerciosRelatorios::itensPorHorario()
{
    const QDate ini = dataInicial->date(), fim = dataFinal->date();
    QDialog d(this);
    d.setWindowTitle(QStringLiteral("De ") + ini.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" até ") +
                     fim.toString(QStringLiteral("dd/MM/yyyy")));
    QFont fonte(QStringLiteral("Segoe UI"), 12);
    d.setFont(fonte);
    auto* l = new QVBoxLayout(&d);
    l->setContentsMargins(32, 32, 32, 32);
    QComboBox* horas[2];
    const char* rotulos[] = {"Hora Inicial", "Hora Final"};
    for (int i = 0; i < 2; ++i) {
        l->addWidget(new QLabel(QString::fromUtf8(rotulos[i]), &d));
        horas[i] = new QComboBox(&d);
        // Entries run from "00" to "23" in order, so an entry's index is the hour itself and is
        // used as such below.
        for (int h = 0; h < 24; ++h) horas[i]->addItem(QStringLiteral("%1").arg(h, 2, 10, QChar('0')));
        l->addWidget(horas[i]);
    }
    auto* confirmar = new QPushButton(QStringLiteral("Confirmar"), &d);
    confirmar->setMinimumHeight(60);
    l->addWidget(confirmar);
    connect(confirmar, &QPushButton::clicked, &d, &QDialog::accept);
    // The section joins window title and tipo. The title includes the company's name, so the hours
    // are remembered separately for each company and report.
    const QString secao = windowTitle() + tipo;
    const QString arquivo = kArquivoConfigLocal;
    // Without a saved value the range is the whole day, 0 to 23. A saved index outside the list
    // leaves the box with no selection, index -1.
    horas[0]->setCurrentIndex(lerINIInteger(secao, QStringLiteral("combo1"), arquivo, 0));
    horas[1]->setCurrentIndex(lerINIInteger(secao, QStringLiteral("combo2"), arquivo, 23));
    d.exec();
    // However the dialog closed, the hours chosen stand and are remembered.
    int horaInicial = 0, horaFinal = 23;
    if (horas[0]->currentIndex() >= 0 && horas[1]->currentIndex() >= 0) {
        horaInicial = horas[0]->currentIndex();
        horaFinal = horas[1]->currentIndex();
        gravarINIInteger(secao, QStringLiteral("combo1"), horaInicial, arquivo);
        gravarINIInteger(secao, QStringLiteral("combo2"), horaFinal, arquivo);
    } else {
        // Reached when at least one box has no selection. The valid one is used, the other keeps
        // its default, and nothing is saved: with -1 and 18 the range is 0 to 18.
        if (horas[0]->currentIndex() >= 0) horaInicial = horas[0]->currentIndex();
        if (horas[1]->currentIndex() >= 0) horaFinal = horas[1]->currentIndex();
    }

    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    // The chosen hours do not go into the queries, which cover the full days of the period; the
    // range is applied when the chart data is put together.
    const ConsultaSQL cItens = consultaItensPorHorario(tipoNumero(), ini, fim, empresa);
    const ConsultaSQL cSomas = consultaSomasPorHorario(tipoNumero(), ini, fim, empresa);
    if (SessaoGlobal.modoProducao.load() == 0) gravarLog(cItens.texto, QStringLiteral("sqlitensporhorario"), {});
    QStringList itens;
    QList<SomaHoraria> somas;
    QString erro;
    // The second query runs only if the first succeeded, so erro belongs to whichever failed.
    // Fields are read by position: one text for the items; two texts and a number for the sums.
    if (!lerLinhas(cItens, [&](const QSqlQuery& q) { itens << q.value(0).toString(); }, &erro) ||
        !lerLinhas(
            cSomas,
            [&](const QSqlQuery& q) { somas << SomaHoraria{q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble()}; },
            &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar os itens por horário."), erro));
        return;
    }
    TformGraficosGerar g(this);
    g.data = dadosItensPorHorario(itens, somas, horaInicial, horaFinal);
    // This id is the title without a grouping number, which keeps it apart from the ids used by
    // grafico.
    g.idgrafico = windowTitle();
    g.exec();
}

void TformComerciosRelatorios::filtrarPorImovel()
{
    // The value returned replaces the previous property and stays in imovelid, so later loads from
    // dates, grouping or company keep using it.
    imovelid = escolherImovelDoFiltro(this, acaoImovel);
    carregar();
}
