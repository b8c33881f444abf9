/*
 * Runs the main window's menu commands and checks which dialog each one opens and with which
 * presets. The fixture clears the hooks, fills the session and the matching rows, registers the
 * register windows and only then builds and shows the main window. Since a dialog opens inside the
 * call that asks for it, each test first leaves a callback to inspect it and then makes the call.
 * The second test skips the menu and reaches the person search through its hook.
 */
#include "core/ganchos.h"
#include "core/records/ganchosCadastros.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "core/windows/inicio/uInicial.h"
#include "registers/imoveis/funcaoComodos.h"
#include "registers/windows/janelasCadastros.h"
#include "registers/imoveis/windows/uComodosPesquisa.h"
#include "registers/estoque/windows/uEstoquesPesquisa.h"
#include "registers/categorias/windows/uGruposPesquisa.h"
#include "registers/imoveis/windows/uImoveisPesquisa.h"
#include "registers/imoveis/windows/uOcupacoesTarifasPesquisa.h"
#include "registers/pessoas/windows/uPessoasPesquisa.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace {
class MenuCadastros : public BancoModeloFixture
{
protected:
    void SetUp() override
    {
        BancoModeloFixture::SetUp();
        // Starting from cleared hooks, the tests see only what registrarJanelasCadastros() sets
        // further down.
        limparGanchos();
        // The account owner holds every right.
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = "dono";
        SessaoGlobal.empresaId = "E1";
        SessaoGlobal.empresaNome = "LOJA";
        // The same id and name as the row inserted below; the stock window is expected to open
        // with them.
        SessaoGlobal.imovelId = "i1";
        SessaoGlobal.imovelNome = "HOTEL";
        QSqlQuery q(banco());
        for (const char* sql : {"INSERT INTO \"empresas\" (\"id\", \"nome\", \"status\") VALUES ('E1', 'LOJA', 1)",
                                "INSERT INTO \"imoveis\" (\"id\", \"empresaid\", \"nome\", \"status\") VALUES ('i1', 'E1', 'HOTEL', 1)"})
            ASSERT_TRUE(q.exec(sql)) << sql;
        // These two actions are static, so they are set before the window exists and do nothing,
        // which keeps an exit or a shutdown from acting on the test process.
        TformInicial::definirAcaoSaida([] {});
        TformInicial::definirEncerramento([](int) {});
        registrarJanelasCadastros();
        janela = std::make_unique<TformInicial>();
        // Stopped before the wait below runs the event loop, where the timer could otherwise fire.
        janela->TimerComecarTudo()->stop();
        janela->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
        // Both are enabled by hand, whatever state the window left them in.
        janela->centralWidget()->setEnabled(true);
        janela->menuBar()->setEnabled(true);
    }
    void TearDown() override
    {
        // The window goes first, while the do-nothing actions are still set and the database is
        // still there for its destructor.
        janela.reset();
        TformInicial::definirAcaoSaida({});
        TformInicial::definirEncerramento({});
        limparGanchos();
        BancoModeloFixture::TearDown();
    }
    std::unique_ptr<TformInicial> janela;
};

// A dialog of another class fails the test with its real class name but does not stop it, so
// callers that use the result must check it for null.
template <typename T>
T* como(QDialog* d)
{
    auto* t = qobject_cast<T*>(d);
    EXPECT_NE(t, nullptr) << d->metaObject()->className();
    return t;
}
}

// Every register window the menu names is wired: its command is enabled and opens that window
// with the command's presets.
TEST_F(MenuCadastros, ComandosAbremSuasJanelasComAsPredefinicoes)
{
    struct Caso
    {
        const char* item;
        std::function<void(QDialog*)> conferir;
    };
    // Each factory returns a check for one set of presets. The values are captured by copy because
    // the check runs long after the factory's arguments are gone. isVisible() is true only while
    // the dialog itself is shown, so the button has to be checked with the window open.
    auto comodos = [](UsoComodo uso, bool gerar) {
        return [uso, gerar](QDialog* d) {
            if (auto* c = como<TformComodosPesquisa>(d)) {
                EXPECT_EQ(c->uso(), uso);
                EXPECT_EQ(c->btnGerarVarios->isVisible(), gerar);
            }
        };
    };
    auto pessoas = [](int modoFiados) {
        return [modoFiados](QDialog* d) {
            if (auto* p = como<TformPessoasPesquisa>(d)) EXPECT_EQ(p->modoFiados, modoFiados);
        };
    };
    // One window serves both group commands, so only the type and the title tell them apart: 0 for
    // "Grupos de Pessoas", 1 for "Estrutura Administrativa".
    auto grupos = [](int tipo, const QString& titulo) {
        return [tipo, titulo](QDialog* d) {
            if (auto* g = como<TformGruposPesquisa>(d)) {
                EXPECT_EQ(g->tipo, tipo);
                EXPECT_EQ(g->titulo, titulo);
            }
        };
    };
    auto estoques = [](QDialog* d) {
        if (auto* e = como<TformEstoquesPesquisa>(d)) {
            EXPECT_EQ(e->imovelid, "i1");
            EXPECT_EQ(e->edImovel->text(), "HOTEL");
        }
    };
    const Caso casos[] = {
        {"MenuImoveis", [](QDialog* d) { como<TformImoveisPesquisa>(d); }},
        {"MenuComodos", comodos(UsoComodo::Locacao, true)},
        {"MenuCadastroComodos", comodos(UsoComodo::Locacao, true)},
        {"MenuLocaisEntrega", comodos(UsoComodo::Entrega, false)},
        {"MenuCadastroPessoas", pessoas(0)},
        {"MenuFiados", pessoas(1)},
        {"MenuGrupoPessoas", grupos(0, "Grupos de Pessoas")},
        {"MenuEstruturaAdministrativa", grupos(1, "Estrutura Administrativa")},
        {"MenuControleEstoques3", estoques},
        {"MenuControleEstoques", estoques},
        {"MenuOcupacoesTarifas", [](QDialog* d) { como<TformOcupacoesTarifasPesquisa>(d); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.item);
        ASSERT_NE(janela->acaoMenu(c.item), nullptr);
        EXPECT_TRUE(janela->acaoMenu(c.item)->isEnabled());
        // Without this flag a command that returned true but opened nothing would pass, as its
        // checks would never run.
        bool aberta = false;
        quandoAbrirModal<QDialog>([&](QDialog* d) {
            aberta = true;
            c.conferir(d);
        });
        EXPECT_TRUE(janela->executarComando(c.item));
        EXPECT_TRUE(aberta);
    }
    // A command whose window is not built yet stays disabled.
    EXPECT_FALSE(janela->acaoMenu("MenuContratos")->isEnabled());
}

// The person fields of other registers pick in the person register: a pick answers the
// person's id, closing the picker without one answers nothing.
TEST_F(MenuCadastros, EscolherPessoaAbreAPesquisaDePessoas)
{
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("INSERT INTO \"pessoas\" (\"id\", \"nome\", \"status\") VALUES ('p1', 'ANA', 1)"));
    // SetUp cleared the hooks, so this one can be defined only by the registration that followed.
    ASSERT_TRUE(ganchosCadastros().escolherPessoa.definido());
    int modo = -1;
    quandoAbrirModal<TformPessoasPesquisa>([&](TformPessoasPesquisa* p) {
        modo = p->modoPesquisa;
        p->selecionar();
    });
    EXPECT_EQ(ganchosCadastros().escolherPessoa(janela.get()), "p1");
    EXPECT_EQ(modo, kModoPesquisaSelecao);
    // The second call comes after a successful pick, so the empty answer also shows that the
    // earlier id is not kept.
    quandoAbrirModal<TformPessoasPesquisa>([](TformPessoasPesquisa* p) { p->reject(); });
    EXPECT_EQ(ganchosCadastros().escolherPessoa(janela.get()), "");
}
