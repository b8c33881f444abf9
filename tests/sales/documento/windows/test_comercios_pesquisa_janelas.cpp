/*
 * Drives the sales search window through the menu hook against a test database and checks which
 * documents it lists, how its delete button acts and how its online refresh reports back. The
 * fixture seeds one document per status, and each test reopens the window with an opener's
 * presets, then compares the ids in its model or the status stored in the database. Expected
 * messages are scripted before the click that raises them, because the click handler consumes
 * them.
 */
#include "core/ganchos.h"
#include "sales/ganchosVendas.h"
#include "core/records/modeloConsulta.h"
#include "core/windows/base/uGradeConsulta.h"
#include "sales/comercioDeTeste.h"
#include "sales/windows/janelasVendas.h"
#include "sales/documento/windows/uComerciosPesquisa.h"
#include "support/janelasTeste.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QPushButton>

#include <stdexcept>
#include <thread>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

class PesquisaJanela : public ComercioFixture
{
protected:
    void SetUp() override
    {
        ComercioFixture::SetUp();
        registrarJanelasVendas();
        const QDateTime ontem = QDateTime::currentDateTime().addDays(-1);
        documento("aberta", 0, 0);
        documento("fechada", 0, 1);
        documento("cancelada", 0, -1);
        // With no WHERE, all three rows get the same times, the open one included, so only the
        // status tells them apart in the lists.
        executar("UPDATE \"comercios\" SET \"abertura\" = ?, \"fechamento\" = ?", {ontem, ontem});
    }
    void TearDown() override
    {
        // A test may end with the window still showing, so it is closed before the hooks and the
        // fixture go.
        if (janela && janela->isVisible()) janela->reject();
        limparGanchos();
        ComercioFixture::TearDown();
    }
    // Through the menu's window hook, with the presets of an opener.
    void mostrar(const QVariantMap& presets)
    {
        janela = qobject_cast<TformComerciosPesquisa*>(ganchosMenu().janela("TformComerciosPesquisa")(nullptr, presets, nullptr));
        ASSERT_TRUE(janela);
        ativarJanela(janela);
    }
    QStringList ids()
    {
        QStringList r;
        for (int i = 0; i < janela->modelo()->linhas(); ++i) r << janela->modelo()->valor(i, "id").toString();
        return r;
    }
    // Pumps the event loop so that work finished on another thread can reach the window. It gives
    // up after 5 seconds without failing, so the caller must check the condition's effect
    // afterwards.
    void esperar(const std::function<bool()>& pronto)
    {
        QElapsedTimer t;
        t.start();
        while (!pronto() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    TformComerciosPesquisa* janela = nullptr;
};
}

// The finished-sales opener lists concluded sales; the next showing starts on "Pendente";
// the delete button cancels a pending sale and, on the cancelled list, removes it for good.
TEST_F(PesquisaJanela, StatusDoAbridorEExclusao)
{
    mostrar({{"titulo", "Vendas"}, {"tipo", 0}, {"status", 1}});
    EXPECT_EQ(ids(), QStringList{"fechada"});
    EXPECT_EQ(janela->caixaStatusNegociacao->title(), "Status da Negociação (1)");
    EXPECT_EQ(janela->windowTitle(), ".:: LOJA: Vendas - Pesquisa ::.");
    janela->reject();

    mostrar({{"titulo", "Vendas"}, {"tipo", 0}});
    EXPECT_EQ(ids(), QStringList{"aberta"});
    msgs->esperar(Tipo::Confirmar, "Tem certeza cancelar", true).esperar(Tipo::Informar, "cancelado com sucesso");
    janela->findChild<QPushButton*>("btnExcluir")->click();
    EXPECT_TRUE(ids().isEmpty());

    janela->grupoStatusNegociacao->button(2)->click();
    // Sorted because the test does not depend on the order of the rows.
    QStringList canceladas = ids();
    canceladas.sort();
    EXPECT_EQ(canceladas, QStringList({"aberta", "cancelada"}));
    msgs->esperar(Tipo::Confirmar, "Tem certeza que deseja excluir Registro?", true);
    janela->findChild<QPushButton*>("btnExcluir")->click();
    msgs->verificarConsumidas();
    EXPECT_EQ(ids().size(), 1);
    // Either row may have been the selected one, so the sum is checked: -1 for the one still
    // cancelled and -2 for the removed one, whose row stays in the table.
    EXPECT_EQ(doc("aberta")["status"].toInt() + doc("cancelada")["status"].toInt(), -3);
}

// The cloud refresh runs off the GUI thread; a failure is told and the command stays usable,
// a success stamps the command's caption. Without the sync hook the command is disabled.
TEST_F(PesquisaJanela, AtualizacaoOnline)
{
    mostrar({{"titulo", "Vendas"}, {"tipo", 0}});
    EXPECT_FALSE(janela->acaoAtualizarOnline->isEnabled());
    janela->reject();

    const std::thread::id gui = std::this_thread::get_id();
    // Atomic because the hook writes them on the worker thread while the test reads on this one.
    // The hook holds them by reference, so both runs must end before the test returns.
    std::atomic<bool> foraDaInterface{false};
    std::atomic<int> chamadas{0};
    ganchosVendas().atualizarDaNuvem = [&] {
        foraDaInterface = std::this_thread::get_id() != gui;
        // The first call sees 0 and throws; the second sees 1 and succeeds.
        if (chamadas++ == 0) throw std::runtime_error("sem rede");
    };
    mostrar({{"titulo", "Vendas"}, {"tipo", 0}});
    ASSERT_TRUE(janela->acaoAtualizarOnline->isEnabled());
    msgs->esperar(Tipo::Erro, "Não foi possível atualizar os dados online.");
    janela->acaoAtualizarOnline->trigger();
    // Disabled as soon as it is triggered, which lets the wait below take re-enabling as the end
    // of the run.
    EXPECT_FALSE(janela->acaoAtualizarOnline->isEnabled());
    esperar([&] { return janela->acaoAtualizarOnline->isEnabled(); });
    msgs->verificarConsumidas();
    EXPECT_TRUE(foraDaInterface);
    EXPECT_EQ(janela->acaoAtualizarOnline->text(), "Atualizar Dados Online...");

    janela->acaoAtualizarOnline->trigger();
    esperar([&] { return janela->acaoAtualizarOnline->isEnabled(); });
    EXPECT_TRUE(janela->acaoAtualizarOnline->text().startsWith("Atualizado: "));
}
