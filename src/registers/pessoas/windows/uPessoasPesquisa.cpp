/*
 * Searches the people register and serves as list, as picker and, with modoFiados = 1, as the way
 * into a customer's account. The search box, category, status and birthday month are gathered by
 * filtroAtual, the one source for both the normal query and the filtering without pause. Rows
 * arrive in the background, so code that depends on their number has to wait for them and make
 * sure that no more are coming. Account and online refresh are hooks filled by other modules, and
 * their commands stay disabled while the hooks are empty.
 */
#include "registers/pessoas/windows/uPessoasPesquisa.h"

#include "core/windows/base/campos/delegadoMascara.h"
#include "core/text/formato/formatoRegional.h"
#include "core/access/funcaoPermissoes.h"
#include "core/text/codigos/funcaoUUID.h"
#include "registers/pessoas/ganchosPessoas.h"
#include "core/mensagens.h"
#include "core/records/modeloConsulta.h"
#include "core/records/statusRegistro.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/base/uGradeConsulta.h"
#include "registers/pessoas/funcaoPessoas.h"
#include "registers/categorias/windows/uCategoriasPesquisa.h"
#include "registers/pessoas/windows/uPessoasFormulario.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QThreadPool>
#include <QToolButton>

namespace {
// Index 0 is January, so the month number is the index plus one. The names hold UTF-8 text
// ("Março") and need fromUtf8 when they become a QString.
const char* const kMeses[] = {"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho",
                              "Julho", "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"};
}

TformPessoasPesquisa::TformPessoasPesquisa(QWidget* pai)
    : TformPesquisaBase(QStringLiteral("formPessoasPesquisa"), pai)
{
    setWindowTitle(QStringLiteral(".:: Pessoas - Busca ::."));
    tabela = QStringLiteral("pessoas");
    tituloCadastro = QStringLiteral("Pessoas");
    rotuloRegistro = QStringLiteral("Pessoa");
    direitos.pesquisar = textoPermissao(Permissao::PesquisarPessoas);
    direitos.cadastrar = textoPermissao(Permissao::CadastrarPessoas);
    direitos.excluir = textoPermissao(Permissao::ExcluirPessoas);
    // The right to edit is listed apart from the three above because aoMostrar and editar ask for
    // it themselves.
    direitosAoMostrar = {textoPermissao(Permissao::EditarPessoas)};
    // A register of many thousand people: the list shows at once and fills as it is read.
    carregarEmSegundoPlano = true;

    criarFiltroTexto(QStringLiteral("Faça sua busca.."), 2);
    // Enter in the box lists the text typed; a list of one row is then opened or picked.
    aoEnter(edPesquisa, [this](Qt::KeyboardModifiers m) { return enterNaBusca(m); });
    PesquisaCampo categoria;
    categoria.tabela = QStringLiteral("categorias");
    categoria.textoVazio = QStringLiteral("* Todas *");
    categoria.escolher = [](QWidget* janela) {
        return escolherNaPesquisa<TformCategoriasPesquisa>(janela, [](TformCategoriasPesquisa& p) {
            p.tipodecategoria = kTipoCategoriaPessoas;
            p.titulo = QStringLiteral("Categorias de Pessoas");
        });
    };
    edCategoria = new CampoPesquisa(categoria, painelFiltros());
    edCategoria->setObjectName(QStringLiteral("edCategoria"));
    // The chosen id is kept in categoriaid, where filtroAtual reads it, and the list is filtered
    // at once; an empty id stands for "* Todas *".
    connect(edCategoria, &CampoPesquisa::idEscolhido, this, [this](const QString& id) {
        categoriaid = id;
        filtrar();
    });
    layoutFiltros()->addWidget(new QLabel(QStringLiteral("Categoria:"), painelFiltros()));
    layoutFiltros()->addWidget(edCategoria, 1);
    criarFiltroStatus();
    auto* btnFiltrar = new QPushButton(QStringLiteral("Filtrar..."), painelFiltros());
    btnFiltrar->setObjectName(QStringLiteral("btnFiltrar"));
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { filtrar(); });
    layoutFiltros()->addWidget(btnFiltrar);
    lbTotal = new QLabel(QStringLiteral("Total: 0"), painelFiltros());
    lbTotal->setObjectName(QStringLiteral("lbTotal"));
    layoutFiltros()->addWidget(lbTotal);

    btnAniversariantes = new QToolButton(painelFiltros());
    btnAniversariantes->setText(QStringLiteral("Aniversariantes"));
    btnAniversariantes->setPopupMode(QToolButton::InstantPopup);
    auto* meses = new QMenu(btnAniversariantes);
    for (int m = 0; m < 12; ++m) {
        QAction* a = meses->addAction(QString::fromUtf8(kMeses[m]));
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, a, m] {
            // Triggering a checkable action flips its mark, so picking the same month twice would
            // clear the mark while the filter still applies.
            a->setChecked(true);
            // Two digits, padded with zero: m = 0 gives "01" and m = 11 gives "12". filtroAtual
            // turns the text back into a number.
            aniversariantesmes = QStringLiteral("%1").arg(m + 1, 2, 10, QLatin1Char('0'));
            filtrar();
        });
    }
    btnAniversariantes->setMenu(meses);
    layoutFiltros()->addWidget(btnAniversariantes);

    btnConfiguracoes = new QToolButton(painelFiltros());
    btnConfiguracoes->setText(QStringLiteral("Configurações"));
    btnConfiguracoes->setPopupMode(QToolButton::InstantPopup);
    auto* config = new QMenu(btnConfiguracoes);
    acaoAtualizarOnline = config->addAction(QStringLiteral("Atualizar Dados Online..."));
    connect(acaoAtualizarOnline, &QAction::triggered, this, [this] { atualizarOnline(); });
    btnConfiguracoes->setMenu(config);
    layoutFiltros()->addWidget(btnConfiguracoes);

    btnVerConta = new QPushButton(QStringLiteral("Ver Conta"), painelFiltros());
    btnVerConta->setObjectName(QStringLiteral("btnVerConta"));
    btnVerConta->hide();
    layoutFiltros()->addWidget(btnVerConta);
    connect(btnVerConta, &QPushButton::clicked, this, [this] { verConta(); });
    // A double click does what F3 does: in the credit-sales list it shows the account.
    disconnect(grade(), &QTableView::doubleClicked, this, nullptr);
    connect(grade(), &QTableView::doubleClicked, this, [this] { teclaF3(); });

    grade()->definirColunas({
        {"nome", QStringLiteral("Nome / Razão Social"), 250},
        {"docfin", QStringLiteral("CPF/CNPJ"), 130},
        {"apelido", QStringLiteral("Apelido / Nome Fantasia"), 180},
        {"docid", QStringLiteral("RG/ID/IE"), 110},
        {"fone1", QStringLiteral("Telefone 01"), 110},
        {"fone2", QStringLiteral("Telefone 02"), 110},
        {"fone3", QStringLiteral("Telefone 03"), 110},
        {"email", QStringLiteral("E-mail"), 180},
        {"nascimento", QStringLiteral("Dt. Nasc."), 90},
    });
    // Documents and phones as the person record shows them.
    grade()->setItemDelegate(new DelegadoMascara({{"docfin", Mascara::CPFouCNPJ}, {"fone1", Mascara::Telefone},
                                                  {"fone2", Mascara::Telefone}, {"fone3", Mascara::Telefone}},
                                                 grade()));
    // Counts the rows read so far. It listens to inserted rows as well as to resets because the
    // list grows in parts while it is read, and the total has to grow with it.
    auto contar = [this] { lbTotal->setText("Total: " + QString::number(modelo()->linhas())); };
    connect(modelo(), &QAbstractItemModel::modelReset, this, contar);
    connect(modelo(), &QAbstractItemModel::rowsInserted, this, contar);
}

// Buttons the user has no right to are hidden, while commands whose hook is empty stay in sight
// but disabled. Deleting is also hidden when the window is a picker. The methods behind the
// buttons ask for the rights again.
bool TformPessoasPesquisa::aoMostrar()
{
    btnCadastrar->setVisible(temDireito(direitos.cadastrar));
    btnEditar->setVisible(temDireito(textoPermissao(Permissao::EditarPessoas)));
    btnExcluir->setVisible(modoPesquisa != kModoPesquisaSelecao && temDireito(direitos.excluir));
    btnVerConta->setVisible(modoFiados == 1);
    btnVerConta->setEnabled(ganchosPessoas().verConta.definido());
    // Without the sync module there is nothing to refresh from.
    acaoAtualizarOnline->setEnabled(ganchosPessoas().atualizarDaNuvem.definido());
    return true;
}

// Takes a snapshot of the filters by value, so it can be used later without touching the widgets.
// An empty aniversariantesmes becomes 0 and "03" becomes 3. Any text in filtroPermissao limits the
// list to employees.
FiltroPessoas TformPessoasPesquisa::filtroAtual() const
{
    FiltroPessoas f;
    f.status = statusFiltrado();
    f.texto = textoPesquisa();
    f.categoriaId = categoriaid;
    f.mesAniversario = aniversariantesmes.toInt();
    f.somenteFuncionarios = !filtroPermissao.isEmpty();
    return f;
}

ConsultaSQL TformPessoasPesquisa::consulta() { return consultaPessoas(filtroAtual()); }

std::function<TformPesquisaBase::FiltroSemPausa()> TformPessoasPesquisa::filtroSemPausa()
{
    // Passes the cost function and the query with the same filter as consulta(), so that what is
    // estimated is what is then run.
    return filtroSemPausaDe(filtroAtual(), &custoConsultaPessoas, &consultaPessoas);
}

std::unique_ptr<TformFormularioBase> TformPessoasPesquisa::criarFormulario(bool)
{
    return std::make_unique<TformPessoasFormulario>(this);
}

void TformPessoasPesquisa::cadastrar()
{
    if (!verificarPermissao(Permissao::CadastrarPessoas, true)) return;
    TformPessoasFormulario f(this);
    // The id is made before the window opens, so the list can look for exactly this person
    // afterwards. If the window was cancelled no row has this id, and the pick below does not
    // happen.
    f.id = novoId();
    f.exec();
    filtrar(f.id);
    // A person registered from a picker is the pick.
    if (modoPesquisa == kModoPesquisaSelecao && temLinhas() && idAtual() == f.id) selecionar();
}

void TformPessoasPesquisa::editar()
{
    // Asks for the right again here, because the button's visibility was settled when the window
    // was shown.
    if (!temLinhas() || !verificarPermissao(Permissao::EditarPessoas, true)) return;
    TformPessoasFormulario f(this);
    f.id = idAtual();
    f.exec();
    // Reads the list again even after a cancel and goes back to the same person.
    filtrar(f.id);
}

void TformPessoasPesquisa::excluir()
{
    if (!temLinhas()) return;
    // Checked before the base class does anything, so the administrator gets this explanation and
    // no question about deleting.
    if (ehAdministrador(idAtual())) {
        mensagens().avisar(QStringLiteral("Você não pode excluir este cadastro, pois ele é do Administrador"));
        return;
    }
    TformPesquisaBase::excluir();
}

// The common action of F3, the double click and Enter on a single row. A picker picks even in the
// credit-sales list; only outside it does modoFiados lead to the account.
void TformPessoasPesquisa::teclaF3()
{
    if (modoFiados == 1 && modoPesquisa != kModoPesquisaSelecao)
        verConta();
    else
        abrirOuSelecionar();
}

bool TformPessoasPesquisa::enterNaLinhaUnica()
{
    // With background reading the list may still be empty right after a filter, and its count
    // would say nothing yet.
    esperarPrimeirasLinhas();
    // The rows the grid shows (a filter in memory may show fewer than were read).
    if (grade()->model()->rowCount() != 1 || modelo()->canFetchMore(QModelIndex()) || modelo()->carregando())
        return false;
    // Reached only with one visible row, nothing left to fetch and no reading under way. One row
    // on show while others are still being read is not a single result, and acting on it could
    // open the wrong person.
    teclaF3();
    return true;
}

bool TformPessoasPesquisa::enterNaBusca(Qt::KeyboardModifiers modificadores)
{
    // Enter with a modifier such as Ctrl is not handled here, and false reports that.
    if (modificadores != Qt::NoModifier) return false;
    // The list of the text as typed, not of a filter still waiting for a pause.
    if (modoFiltro == ModoFiltro::SQL) filtrar();
    // Counts after the fresh filter above, so the decision is about the text now in the box and
    // not about the previous list.
    return enterNaLinhaUnica();
}

void TformPessoasPesquisa::keyPressEvent(QKeyEvent* e)
{
    // Covers Enter pressed outside the search box, and does not filter first. If there is not
    // exactly one row, the key goes on to the base class.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier
        && enterNaLinhaUnica())
        return;
    TformPesquisaBase::keyPressEvent(e);
}

void TformPessoasPesquisa::verConta()
{
    // The hook is tested as well as the row, because F3 and the double click arrive here without
    // passing through the button.
    if (temLinhas() && ganchosPessoas().verConta) ganchosPessoas().verConta(this, idAtual());
}

void TformPessoasPesquisa::atualizarOnline()
{
    // The function is copied out here, in the window's thread, so the worker carries its own copy
    // and does not read the hooks.
    const auto tarefa = ganchosPessoas().atualizarDaNuvem.funcao();
    if (!tarefa) return;
    // Disabled while the refresh runs, so a second one cannot be started beside it from this
    // window.
    acaoAtualizarOnline->setEnabled(false);
    QPointer<TformPessoasPesquisa> janela(this);
    QThreadPool::globalInstance()->start([tarefa, janela] {
        // An exception that left this function would end the whole program, since nothing above it
        // in the pool's thread catches it.
        try {
            tarefa();
        } catch (...) {
            return; // the item stays disabled, as after any failed refresh
        }
        if (!janela) return;
        // Widgets may only be touched in the GUI thread. The queued call runs there, in the
        // window's event loop, and then shows the time of the refresh and reads the list again.
        QMetaObject::invokeMethod(janela, [janela] {
            if (!janela) return;
            janela->acaoAtualizarOnline->setText("Atualizado: " + localeBR().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
            janela->acaoAtualizarOnline->setEnabled(true);
            janela->filtrar();
        }, Qt::QueuedConnection);
    });
}
