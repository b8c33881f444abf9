/*
 * Searches the egg batches of the session's company by start period, text, incubator and bird, and
 * shows them in a grid that opens the batch form. The incubator and bird filters live in the id
 * members, and their fields only display the matching names. A filter change takes effect through
 * filtrar, after which consulta reads controls, members and session together.
 */
#include "modules/fazenda/windows/uIncubacoesPesquisa.h"

#include "core/access/tabelaPermissoes.h"
#include "core/funcaoLog.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "modules/fazenda/funcaoIncubacoes.h"
#include "modules/fazenda/windows/grupoRadios.h"
#include "modules/fazenda/windows/uIncubacoesFormulario.h"
#include "modules/servicos/windows/campoVinculo.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TformIncubacoesPesquisa::TformIncubacoesPesquisa(QWidget* pai)
    : TformPesquisaBase(QStringLiteral("formIncubacoesPesquisa"), pai)
{
    setWindowTitle(QStringLiteral(".:: Controle de Incubações de Ovos ::."));
    tabela = QStringLiteral("incubacoes");
    rotuloRegistro = QStringLiteral("Registro Incubação");
    direitos.pesquisar = textoPermissao(Permissao::PesquisarIncubacoes);
    direitos.excluir = textoPermissao(Permissao::ExcluirIncubacoes);
    // Kept in a member so that it can be replaced; it is called only when the user opens the
    // incubator field.
    escolherChocadeira = [](QWidget* j) { return escolherItemServicos(j, false); };

    QWidget* p = painelFiltros();
    auto* lg = new QGridLayout;
    // The period starts as the last month up to today. addMonths keeps to valid dates: one month
    // before 31 March is the last day of February.
    const QDate hoje = QDate::currentDate();
    const DatasFiltro datas = criarDatasFiltro(p, lg, 0, hoje.addMonths(-1), hoje);
    datainicial = datas.inicial;
    datafinal = datas.final;
    edEmpresa = new QLineEdit(p);
    edEmpresa->setObjectName(QStringLiteral("edEmpresa"));
    edEmpresa->setReadOnly(true);
    edTexto = new QLineEdit(p);
    edTexto->setObjectName(QStringLiteral("edTexto"));
    edChocadeira = new CampoVinculo(QStringLiteral("edChocadeira"), p);
    // Matches the empty equipamentoid the window starts with: no incubator filter.
    edChocadeira->setText(QStringLiteral("* Todos *"));
    edAve = new QLineEdit(p);
    edAve->setObjectName(QStringLiteral("edAve"));
    edAve->setReadOnly(true);
    btnFiltrar = criarBotao(QStringLiteral("Filtrar..."), QStringLiteral("btnFiltrar"), p);
    lg->addWidget(new QLabel(QStringLiteral("Empresa"), p), 0, 2);
    lg->addWidget(edEmpresa, 1, 2);
    lg->addWidget(new QLabel(QStringLiteral("Nome / Descriçao"), p), 0, 3);
    lg->addWidget(edTexto, 1, 3);
    lg->addWidget(new QLabel(QStringLiteral("Chocadeira"), p), 2, 0);
    lg->addWidget(edChocadeira, 3, 0, 1, 2);
    lg->addWidget(new QLabel(QStringLiteral("Ave"), p), 2, 2);
    lg->addWidget(edAve, 3, 2);
    lg->addWidget(btnFiltrar, 3, 3);
    layoutFiltros()->addLayout(lg, 1);
    btnFechar->setText(QStringLiteral("Fechar Janela"));
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { filtrar(); });
    connect(edTexto, &QLineEdit::returnPressed, this, [this] { filtrar(); });
    edChocadeira->aoEscolher = [this] {
        equipamentoid = escolherChocadeira(this);
        edChocadeira->setText(equipamentoid.isEmpty()
                                  ? QStringLiteral("* Todos *")
                                  : obterNomeID(QStringLiteral("itens"), QStringLiteral("nome"), equipamentoid, QString()));
        filtrar();
    };

    grade()->definirColunas({
        {"nome", QStringLiteral("Nome"), 180},
        {"datainicio", QStringLiteral("Data de Início"), 90},
        {"dias", QStringLiteral("Qtd. Dias"), 60},
        {"quantidade", QStringLiteral("Qtd. Ovos"), 70},
        {"taxaeclosao", QStringLiteral("Taxa Eclosão"), 80},
        {"quantidadeeclosao", QStringLiteral("Qtd. Eclodida"), 80},
        {"equipamentonome", QStringLiteral("Chocadeira"), 140},
        {"animalnome", QStringLiteral("Ave"), 140},
        {"obs", QStringLiteral("Observações"), 220},
    });
}

// Also refreshes what the window shows about its own filters. The company comes from the session
// and may have changed since the last search.
ConsultaSQL TformIncubacoesPesquisa::consulta()
{
    const QString empresa = lerSessao(&TSessaoGlobal::empresaNome);
    setWindowTitle(".:: " + empresa + ": Controle de Incubações de Ovos ::.");
    edEmpresa->setText(empresa);
    // The bird has no picker here: animalid is set from outside, so its name is looked up at each
    // search to match the id in force.
    edAve->setText(obterNomeID(QStringLiteral("animais"), QStringLiteral("nome"), animalid, QString()));
    FiltroIncubacoes f;
    f.inicio = datainicial->date();
    f.fim = datafinal->date();
    f.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    f.texto = edTexto->text();
    // An empty id here, or in the next line, means that the batches are not narrowed by incubator
    // or bird.
    f.equipamentoId = equipamentoid;
    f.animalId = animalid;
    const ConsultaSQL c = consultaIncubacoes(f);
    // Only the query text is logged, without its bound values.
    gravarLog(c.texto, QStringLiteral("incubacoes_sql"), QStringLiteral("\\"));
    return c;
}

std::unique_ptr<TformFormularioBase> TformIncubacoesPesquisa::criarFormulario(bool)
{
    // The same form serves a new batch and an existing one, so the argument that tells them apart
    // is not used.
    return std::make_unique<TformIncubacoesFormulario>(this);
}

void TformIncubacoesPesquisa::excluir()
{
    excluirAtual(tabela, direitos.excluir, rotuloRegistro, kIncubacaoRemovida);
}

QString TformIncubacoesPesquisa::tituloRelatorio() const
{
    return lerSessao(&TSessaoGlobal::empresaNome).toUpper() + " - Relatório de Incubações";
}
