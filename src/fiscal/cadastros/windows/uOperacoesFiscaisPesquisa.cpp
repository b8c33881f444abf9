/*
 * Builds the list of fiscal operations: a filter box, a tools menu and a two-column grid over the
 * query made by consulta(). The public fields and the typed text make up the filter, so a caller
 * sets them before the list is read. aoMostrar prepares each showing by modoPesquisa and arms
 * m_escolhaUnica, which the next filtrar uses up. The tools in the menu call filtrar afterwards to
 * show what they changed.
 */
#include "fiscal/cadastros/windows/uOperacoesFiscaisPesquisa.h"

#include "core/access/tabelaPermissoes.h"
#include "core/ganchos.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "fiscal/cadastros/funcaoOperacoesFiscais.h"
#include "fiscal/cadastros/windows/uOperacoesFiscaisFormulario.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

TformOperacoesFiscaisPesquisa::TformOperacoesFiscaisPesquisa(QWidget* pai)
    : TformPesquisaBase(QStringLiteral("formOperacoesFiscaisPesquisa"), pai)
{
    setWindowTitle(QStringLiteral(".:: Operações Fiscais ::."));
    tabela = QStringLiteral("fiscaloperacoes");
    rotuloRegistro = QStringLiteral("Operação Fiscal");
    direitos.pesquisar = textoPermissao(Permissao::FinalizarVenda);
    direitos.cadastrar = textoPermissao(Permissao::CadastrarOperacoesFiscais);
    direitos.excluir = textoPermissao(Permissao::ExcluirOperacoesFiscais);

    criarFiltroTexto(QStringLiteral("Texto para filtrar..."), 2);
    connect(edPesquisa, &QLineEdit::textEdited, this, [this](const QString& t) {
        // textEdited comes only from typing, not from setText, so this does not call itself again.
        // Text already in capitals is left alone because setText would send the cursor to the end.
        if (t != t.toUpper()) edPesquisa->setText(t.toUpper());
    });
    auto* btnFiltrar = new QPushButton(QStringLiteral("Filtrar..."), painelFiltros());
    btnFiltrar->setObjectName(QStringLiteral("btnFiltrar"));
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { filtrar(); });
    layoutFiltros()->addWidget(btnFiltrar);

    btnFerramentas = new QPushButton(QStringLiteral("Ferramentas"), painelFiltros());
    btnFerramentas->setObjectName(QStringLiteral("btnFerramentas"));
    auto* menu = new QMenu(btnFerramentas);
    acOperacoesPadrao = menu->addAction(QStringLiteral("Cadastrar Operações Padrões..."), this,
                                        &TformOperacoesFiscaisPesquisa::cadastrarOperacoesPadrao);
    QMenu* modelos = menu->addMenu(QStringLiteral("Modelos Prontos"));
    acDevolucaoFornecedor = modelos->addAction(QStringLiteral("Devolução para Fornecedor..."), this,
                                               &TformOperacoesFiscaisPesquisa::cadastrarDevolucaoFornecedor);
    // The export and import tool is reached through its hook; until it is there it is off.
    acExportarImportar = menu->addAction(QStringLiteral("Exportar/Importar Operações Fiscais..."), this, [this] {
        // Looked up again on each click, since the hook may be registered after this form is
        // built; an empty one does nothing.
        if (auto abrir = ganchosMenu().acao(QStringLiteral("TformFiscalExportarImportar"))) {
            abrir();
            filtrar();
        }
    });
    btnFerramentas->setMenu(menu);
    layoutFiltros()->addWidget(btnFerramentas);

    grade()->definirColunas({
        {"tiponome", QStringLiteral("Tipo"), 90, FormatoCampo::Texto},
        {"nome", QStringLiteral("Operação"), 420},
    });
}

bool TformOperacoesFiscaisPesquisa::aoMostrar()
{
    acExportarImportar->setEnabled(static_cast<bool>(ganchosMenu().acao(QStringLiteral("TformFiscalExportarImportar"))));
    btnFerramentas->setVisible(modoPesquisa != 1);
    // Armed anew on each showing as a picker. It has to be set before that showing's first
    // filtrar, or a lone operation would not be taken.
    m_escolhaUnica = modoPesquisa == 1;
    return true;
}

ConsultaSQL TformOperacoesFiscaisPesquisa::consulta()
{
    FiltroOperacoesFiscais f;
    f.nfe = nfe;
    f.nfce = nfce;
    f.comerciotipo = comerciotipo;
    f.texto = textoPesquisa();
    return consultaOperacoesFiscais(f);
}

void TformOperacoesFiscaisPesquisa::filtrar(const QString& manterId)
{
    TformPesquisaBase::filtrar(manterId);
    // The first list of a picker with a single operation: that one is the choice.
    if (m_escolhaUnica) {
        // Cleared before the count, so only the first list can choose by itself: if it brings
        // three operations and the user then types until one is left, that one still waits to be
        // picked.
        m_escolhaUnica = false;
        // The pick waits for the event loop, so filtrar and its callers finish first; with this as
        // context, it is dropped if the form is destroyed meanwhile.
        if (modelo() && temLinhas() && grade()->model()->rowCount() == 1)
            QTimer::singleShot(0, this, [this] { selecionar(); });
    }
}

std::unique_ptr<TformFormularioBase> TformOperacoesFiscaisPesquisa::criarFormulario(bool)
{
    return std::make_unique<TformOperacoesFiscaisFormulario>(this);
}

void TformOperacoesFiscaisPesquisa::excluir()
{
    excluirAtual(tabela, textoPermissao(Permissao::ExcluirOperacoesFiscais), QStringLiteral("Operação Fiscal"), -1);
}

QString TformOperacoesFiscaisPesquisa::tituloRelatorio() const
{
    return (lerSessao(&TSessaoGlobal::empresaNome) + QStringLiteral(" - Operações Fiscais ") +
            QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")))
        .toUpper();
}

void TformOperacoesFiscaisPesquisa::cadastrarOperacoesPadrao()
{
    QString erro;
    // The leading :: is needed: without it the name would find this method itself, which takes no
    // argument. A failure with an empty erro shows no message and leaves the list as it is.
    if (::cadastrarOperacoesPadrao(&erro)) filtrar();
    else if (!erro.isEmpty()) mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao cadastrar as operações padrões."), erro));
}

void TformOperacoesFiscaisPesquisa::cadastrarDevolucaoFornecedor()
{
    QString erro;
    if (cadastrarOperacaoDevolucaoFornecedor(&erro)) filtrar();
    else if (!erro.isEmpty()) mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao cadastrar a operação de devolução."), erro));
}
