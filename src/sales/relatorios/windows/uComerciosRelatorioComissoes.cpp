/*
 * Loads and prints employee commissions on three tabs, one grid each. carregar reads the period
 * and the session's company, builds the three queries and fills the grids in turn; imprimir prints
 * the tab in view. Lancamentos, itens and taxas keep the same order in the tabs, in the query list
 * and in the print arrays, which are matched by position.
 */
#include "sales/relatorios/windows/uComerciosRelatorioComissoes.h"

#include "core/funcaoLog.h"
#include "core/mensagens.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"
#include "platform/pastaPrograma.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

TformComerciosRelatorioComissoes::TformComerciosRelatorioComissoes(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formComerciosRelatorioComissoes"), pai)
{
    setWindowTitle(QStringLiteral(".:: Relatório de Comissões por Funcionário ::."));
    resize(700, 500);
    const CamposPeriodo periodo =
        camposPeriodo(this, QStringLiteral("dataInicial"), QDate::currentDate(), QStringLiteral("dataFinal"),
                      QDate::currentDate(), [this] {
                          // The opener can set both dates before showing the window without
                          // starting a load; aoPrimeiraExibicao then loads once with the final
                          // values.
                          if (exibida()) carregar();
                      });
    dataInicial = periodo.inicial;
    dataFinal = periodo.final;
    auto* btnFiltrar = botaoJanela(this, QString(), QStringLiteral("Filtrar..."), [this] { carregar(); });
    auto* btnImprimir = botaoJanela(this, QString(), QStringLiteral("Imprimir"), [this] { imprimir(); });
    auto* btnFechar = botaoJanela(this, QString(), QStringLiteral("Fechar Janela [ESC]"), [this] { reject(); });

    paginas = new QTabWidget(this);
    // Creates a tab and its grid. Field names are parameters because the service-fee query returns
    // funcionarionome and servicosporitens where the other two return nome and comissao.
    const auto pagina = [this](const char* nome, const QString& titulo, const char* campoNome, const char* campoValor) {
        auto* g = new TGradeConsulta(QString::fromLatin1(nome), paginas);
        g->campoChave = QStringLiteral("funcionarioid");
        g->definirColunas({{QString::fromLatin1(campoNome), QStringLiteral("Funcionário"), 300},
                           {QString::fromLatin1(campoValor), QStringLiteral("Comissão"), 120, FormatoCampo::Moeda}});
        paginas->addTab(g, titulo);
        return g;
    };
    // The order of these calls fixes the tab indexes 0, 1 and 2 that imprimir uses to pick grid,
    // title and total field.
    gradeLancamentos = pagina("gradeComissoesLancamentos", QStringLiteral("Comissões por Lançamentos"), "nome", "comissao");
    gradeItens = pagina("gradeComissoesItens", QStringLiteral("Comissões por Itens"), "nome", "comissao");
    gradeTaxas = pagina("gradeComissoesTaxas", QStringLiteral("Comissões por Taxas de Serviços"), "funcionarionome",
                        "servicosporitens");

    auto* filtros = new QHBoxLayout;
    filtros->addWidget(new QLabel(QStringLiteral("De"), this));
    filtros->addWidget(dataInicial);
    filtros->addWidget(new QLabel(QStringLiteral("Até"), this));
    filtros->addWidget(dataFinal);
    filtros->addWidget(btnFiltrar);
    filtros->addStretch();
    filtros->addWidget(btnImprimir);
    auto* l = new QVBoxLayout(this);
    l->addLayout(filtros);
    l->addWidget(paginas, 1);
    l->addWidget(btnFechar, 0, Qt::AlignRight);
    atalho(Qt::Key_Escape, [this] { reject(); });
}

bool TformComerciosRelatorioComissoes::aoPrimeiraExibicao()
{
    paginas->setCurrentIndex(0);
    carregar();
    return true;
}

void TformComerciosRelatorioComissoes::carregar()
{
    const QDate ini = dataInicial->date(), fim = dataFinal->date();
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    // The three queries are built before any runs, so they share the same dates and company. The
    // company is read from the session at each load.
    const std::pair<TGradeConsulta*, ConsultaSQL> consultas[] = {
        {gradeLancamentos, consultaComissoesLancamentos(ini, fim, empresa)},
        {gradeItens, consultaComissoesItens(ini, fim, empresa)},
        {gradeTaxas, consultaComissoesTaxaServico(ini, fim, empresa)},
    };
    if (SessaoGlobal.modoProducao.load() == 0) {
        // The service-fee query, for support: one file, replaced at every load.
        QDir().mkpath(caminhoPrograma(QStringLiteral("logs")));
        // QSaveFile writes to a temporary file and replaces the old one at commit; without commit
        // the previous file would remain. Just the SQL text is saved, not the bound values, and
        // index 2 is the service-fee query in the list above.
        QSaveFile f(caminhoPrograma(QStringLiteral("logs/comissao_taxa_servico.sql")));
        if (f.open(QIODevice::WriteOnly)) {
            f.write(consultas[2].second.texto.toUtf8());
            f.commit();
        }
    }
    // Stops at the first failure, so a broken connection gives one message instead of three. Grids
    // after the failed one are not reloaded.
    for (const auto& [grade, consulta] : consultas)
        if (!grade->recarregarTodas(consulta, QStringLiteral("Erro ao carregar as comissões."))) return;
}

void TformComerciosRelatorioComissoes::imprimir()
{
    const int i = paginas->currentIndex();
    TGradeConsulta* grades[] = {gradeLancamentos, gradeItens, gradeTaxas};
    const PaginaComissoes tipos[] = {PaginaComissoes::Lancamentos, PaginaComissoes::Itens, PaginaComissoes::TaxasServicos};
    // currentIndex is -1 when there is no tab; the test keeps such an index from reaching the
    // arrays.
    if (i < 0 || i > 2) return;
    imprimirGrade(this,
                  tituloRelatorioComissoes(tipos[i], lerSessao(&TSessaoGlobal::empresaNome), dataInicial->date(),
                                           dataFinal->date()),
                  grades[i], i == 2 ? QStringLiteral("servicosporitens") : QStringLiteral("comissao"));
}
