// Every command of the program's own menu, run through its menu item and through its key by an
// employee who holds every right, on the program's main window as the program wires it. A
// command passes when something opens while it runs: a window or dialog (caught as it shows,
// so windows that free themselves on closing count), a message that is not a refusal, the
// desktop's opener for a web page, or the program's exit. Commands whose window or action no
// module registers are out of use on purpose and only listed.
#include "vigiaJanelas.h"

#include "core/ganchos.h"
#include "finance/ganchosFinanceiro.h"
#include "sales/ganchosVendas.h"
#include "core/menu/comandosMenu.h"
#include "core/windows/inicio/uInicial.h"
#include "support/mensagensRoteirizadas.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include <iostream>

namespace {
enum class Meio { Menu, Tecla };

// The refusals a command shows when the user may not run it.
const char* const kRecusas[] = {"Você não tem permissão", "exclusiva para o Administrador"};

// Commands the main window offers to the account owner alone: the support tools, the
// connection, and the set-up wizard it shows only to the owner.
bool doDono(const ComandoMenu& c)
{
    return c.somenteAdministrador || c.menu == QLatin1String("MenuDev") || c.item == QLatin1String("MenuAssistente");
}

int linhasDoArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
}

// The item can be reached by the mouse: it and every menu above it shown and enabled.
bool alcancavel(TformInicial& inicial, QAction* a)
{
    if (!a->isVisible() || !a->isEnabled() || !inicial.menuBar()->isEnabled()) return false;
    for (QObject* o : a->associatedObjects())
        if (auto* m = qobject_cast<QMenu*>(o)) {
            for (QMenu* acima = m; acima; acima = qobject_cast<QMenu*>(acima->parentWidget()))
                if (!acima->menuAction()->isVisible() || !acima->menuAction()->isEnabled()) return false;
            return true;
        }
    return false;
}

class PasseioMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(amb.erro.isEmpty()) << amb.erro.toStdString();
        TformInicial::definirEncerramento([this](int) { ++saidas; });
        vigia.poupadas << amb.inicial.get();
    }
    void TearDown() override
    {
        TformInicial::definirEncerramento([](int) {});
        amb.entrarComo(AmbientePasseio::kAdministrador);
    }

    // What runs the command through one way shows; empty when something opened.
    QString rodar(const ComandoMenu& c, Meio meio)
    {
        TformInicial& inicial = *amb.inicial;
        if (!inicial.isVisible()) inicial.show();
        QApplication::setActiveWindow(&inicial);
        vigia.limpar();
        const int mensagensAntes = amb.msgs->registros().size();
        const int paginasAntes = linhasDoArquivo(amb.arquivoUrls);
        const int saidasAntes = saidas;
        if (meio == Meio::Menu) {
            QAction* a = inicial.acaoMenu(c.item);
            if (!a || !alcancavel(inicial, a)) return QStringLiteral("o item não está à vista ou está desativado");
            a->trigger();
        } else {
            QTest::keySequence(&inicial, QKeySequence::fromString(c.tecla, QKeySequence::PortableText));
        }
        QCoreApplication::processEvents();
        vigia.tratarPendentes();
        QStringList mensagens;
        for (int i = mensagensAntes; i < amb.msgs->registros().size(); ++i) mensagens << amb.msgs->registros().at(i).texto;
        for (const QString& m : mensagens)
            for (const char* r : kRecusas)
                if (m.contains(QLatin1String(r))) return "recusado: " + m;
        if (!vigia.abertas.isEmpty() || saidas != saidasAntes) return {};
        if (c.janela.isEmpty() && !mensagens.isEmpty()) return {};
        // A web page goes to the desktop's opener, a program of its own that takes a moment.
        if (c.janela.isEmpty() && QTest::qWaitFor([&] { return linhasDoArquivo(amb.arquivoUrls) > paginasAntes; }, 10000))
            return {};
        return mensagens.isEmpty() ? QStringLiteral("nada abriu") : "nada abriu; mensagens: " + mensagens.join(" | ");
    }

    AmbientePasseio& amb = AmbientePasseio::obter();
    VigiaJanelas vigia;
    int saidas = 0;
};
}

// The sale side's steps that finance and the fiscal documents offer are wired by the program
// itself, so neither area includes the other's hooks.
TEST_F(PasseioMenu, PassosDaVendaLigadosPeloPrograma)
{
    const GanchosVendas& g = ganchosVendas();
    const std::pair<const char*, bool> ligados[] = {
        {"gerarParcelas", g.gerarParcelas.definido()},
        {"prepararNotaFiscal", g.prepararNotaFiscal.definido()},
        {"emitirNotaFiscal", g.emitirNotaFiscal.definido()},
        {"notaFiscalPendente", g.notaFiscalPendente.definido()},
        {"cancelarNotaFiscal", g.cancelarNotaFiscal.definido()},
        {"situacaoNotaFiscal", g.situacaoNotaFiscal.definido()},
        {"desvincularNotaCancelada", g.desvincularNotaCancelada.definido()},
        {"cancelarNotaDaVenda", ganchosFinanceiro().cancelarNotaDaVenda.definido()},
    };
    for (const auto& [nome, definido] : ligados) EXPECT_TRUE(definido) << nome;
}

TEST_F(PasseioMenu, CadaComandoAbrePeloMenuEPelaTecla)
{
    QStringList falhas, naoConstruidos;
    bool modoSuporte = false;
    for (const ComandoMenu& c : comandosMenu()) {
        const bool registrado = c.janela.isEmpty() ? bool(ganchosMenu().acao(c.acao)) : bool(ganchosMenu().janela(c.janela));
        if (!registrado) {
            naoConstruidos << c.item;
            EXPECT_FALSE(amb.inicial->acaoMenu(c.item)->isEnabled()) << c.item.toStdString();
            continue;
        }
        const bool dono = doDono(c);
        amb.entrarComo(dono ? AmbientePasseio::kAdministrador : AmbientePasseio::kFuncionario);
        if (dono) {
            // The owner's own items show once the owner is logged in (an employee's login,
            // walked before, hid them), the support tools after six presses of F11.
            amb.inicial->MenuLoginFuncionarioClick();
            vigia.tratarPendentes();
            QApplication::setActiveWindow(amb.inicial.get());
            if (!modoSuporte)
                for (int i = 0; i < 6; ++i) QTest::keyClick(amb.inicial.get(), Qt::Key_F11);
            modoSuporte = true;
        }
        // A hidden item is reached by its key first; once allowed it shows in the menu.
        QList<Meio> meios{Meio::Menu};
        if (!c.tecla.isEmpty()) c.oculto ? meios.prepend(Meio::Tecla) : meios.append(Meio::Tecla);
        for (Meio meio : meios) {
            const QString r = rodar(c, meio);
            if (!r.isEmpty())
                falhas << c.item + (meio == Meio::Menu ? " pelo menu: " : " pela tecla " + c.tecla + ": ") + r;
        }
        if (!vigia.recusaramFechar.isEmpty())
            std::cout << c.item.toStdString() << ": fechada à força " << vigia.recusaramFechar.join(", ").toStdString() << std::endl;
    }
    EXPECT_TRUE(falhas.isEmpty()) << falhas.join('\n').toStdString();
    // Out of use on purpose: no module builds them yet.
    std::cout << "Comandos não construídos (desativados): " << naoConstruidos.join(", ").toStdString() << std::endl;
}
