#include "core/settings/funcaoConfigINI.h"
#include "core/ganchos.h"
#include "core/windows/base/posicoes/posicoesFormulario.h"
#include "core/windows/inicio/uAssistenteInicial.h"
#include "core/windows/acesso/uConfigBanco.h"
#include "core/windows/inicio/uInicial.h"
#include "core/windows/acesso/uLoginFirebase.h"
#include "core/windows/acesso/uLoginFuncionario.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"
#include "core/windows/relatorios/uVisualizarRelatorio.h"
#include "support/fixtures.h"

#include <QDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {
class PosicoesFormulario : public PastaTesteFixture {};
}

// A window opened, closed and opened again, several times over, comes back exactly where it
// was: what is stored is the client area, and that is what is restored.
TEST_F(PosicoesFormulario, ReabrirVoltaAoMesmoLugar)
{
    const QRect colocada(140, 90, 900, 650);
    {
        QDialog w;
        w.setObjectName("formVaiEVolta");
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.setGeometry(colocada);
        salvarPosicaoFormulario(&w);
    }
    EXPECT_EQ(lerINIString("formVaiEVolta", "Top", "configs/0config-forms.ini", ""), "90");
    EXPECT_EQ(lerINIString("formVaiEVolta", "Left", "configs/0config-forms.ini", ""), "140");
    for (int vez = 1; vez <= 3; ++vez) {
        QDialog w;
        w.setObjectName("formVaiEVolta");
        carregarPosicaoFormulario(&w, true);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_EQ(w.geometry(), colocada) << "vez " << vez;
        salvarPosicaoFormulario(&w);
    }
}

// Every window of the core is designed within the smallest screen served with a taskbar and
// a title bar; the wizard, taller than that, scrolls its questions and keeps "Salvar
// Informações" in view.
TEST_F(PosicoesFormulario, JanelasCabemNaTelaMenor)
{
    msgs->tolerarTudo();
    EXPECT_LE(tamanhoMaximoJanela().width() + 16, 1366);
    EXPECT_LE(tamanhoMaximoJanela().height() + 48 + 32, 768);

    limparGanchos();
    const std::pair<const char*, std::function<std::unique_ptr<QWidget>()>> janelas[] = {
        {"inicial",
         [] {
             auto j = std::make_unique<TformInicial>();
             j->TimerComecarTudo()->stop();
             return std::unique_ptr<QWidget>(std::move(j));
         }},
        {"assistente", [] { return std::make_unique<TformAssistenteInicial>(); }},
        {"configBanco", [] { return std::make_unique<TformConfigBanco>(); }},
        {"loginNuvem", [] { return std::make_unique<TformLoginFirebase>(); }},
        {"loginFuncionario", [] { return std::make_unique<TformLoginFuncionario>(); }},
        {"relatorio", [] { return std::make_unique<TformRelatorioGenerico>(); }},
        {"visualizar", [] { return std::make_unique<TformVisualizarRelatorio>(RelatorioPronto{}, "T"); }},
    };
    for (const auto& [nome, criar] : janelas) {
        const auto w = criar();
        EXPECT_LE(w->width(), tamanhoMaximoJanela().width()) << nome;
        EXPECT_LE(w->height(), tamanhoMaximoJanela().height()) << nome;
        EXPECT_LE(w->minimumSizeHint().height(), tamanhoMaximoJanela().height()) << nome;
    }

    TformAssistenteInicial a;
    a.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&a));
    const QRect livre = a.screen()->availableGeometry();
    EXPECT_LE(a.frameGeometry().height(), livre.height());
    auto* salvar = a.findChild<QPushButton*>("btnSalvar");
    ASSERT_TRUE(salvar);
    const QRect noFormulario(salvar->mapTo(&a, QPoint(0, 0)), salvar->size());
    EXPECT_TRUE(a.rect().contains(noFormulario)) << noFormulario.y() << " de " << a.height();
    auto* rolagem = a.findChild<QScrollArea*>("rolagemPerguntas");
    ASSERT_TRUE(rolagem);
    // Its questions alone are taller than the window may be: they scroll.
    EXPECT_GT(rolagem->widget()->sizeHint().height(), tamanhoMaximoJanela().height() - salvar->height());
    EXPECT_GT(rolagem->verticalScrollBar()->maximum(), 0);
}
