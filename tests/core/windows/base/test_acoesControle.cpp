#include "core/windows/base/acoesControle.h"
#include "core/windows/base/campos/camposPadrao.h"
#include "support/janelasTeste.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

// A click runs the action for the buttons asked only, and goes no further: the box it hangs on
// is not ticked by it.
TEST(AcoesControle, CliqueDosBotoesPedidosNaoChegaAoControle)
{
    QDialog w;
    auto* esquerdo = new QCheckBox("esquerdo", &w);
    auto* qualquer = new QCheckBox("qualquer", &w);
    auto* l = new QVBoxLayout(&w);
    l->addWidget(esquerdo);
    l->addWidget(qualquer);
    int cliquesEsquerdo = 0, cliquesQualquer = 0;
    aoClicar(esquerdo, [&] { ++cliquesEsquerdo; });
    aoClicar(qualquer, [&] { ++cliquesQualquer; }, Qt::AllButtons);
    ativarJanela(&w);

    QTest::mouseClick(esquerdo, Qt::LeftButton);
    QTest::mouseClick(esquerdo, Qt::RightButton);
    QTest::mouseClick(qualquer, Qt::RightButton);
    EXPECT_EQ(cliquesEsquerdo, 1);
    EXPECT_EQ(cliquesQualquer, 1);
    EXPECT_FALSE(esquerdo->isChecked());
}

// A double click reaches a memo's action through the viewport that gets the mouse; an action
// that declines leaves the click to the control (the word is selected), one that takes it does not.
TEST(AcoesControle, DuploCliqueTomadoOuDeixadoAoControle)
{
    QDialog w;
    auto* memo = new QPlainTextEdit("palavra outra", &w);
    auto* caixa = new QLineEdit("palavra outra", &w);
    caixa->setReadOnly(true);
    auto* l = new QVBoxLayout(&w);
    l->addWidget(memo);
    l->addWidget(caixa);
    int noMemo = 0, naCaixa = 0;
    aoDuploClique(memo, [&] { ++noMemo; return false; });
    aoDuploClique(caixa, [&] { ++naCaixa; return true; });
    ativarJanela(&w);

    QTextCursor dentroDaPalavra(memo->document());
    dentroDaPalavra.setPosition(2);
    QTest::mouseDClick(memo->viewport(), Qt::LeftButton, {}, memo->cursorRect(dentroDaPalavra).center());
    QTest::mouseDClick(caixa, Qt::LeftButton, {}, QPoint(caixa->width() / 4, caixa->height() / 2));
    EXPECT_EQ(noMemo, 1);
    EXPECT_TRUE(memo->textCursor().hasSelection());
    EXPECT_EQ(naCaixa, 1);
    EXPECT_FALSE(caixa->hasSelectedText());
}

// Leaving an edit runs the action after the standard colours: an action that sends the focus
// back (a code refused on exit) leaves the edit focused and green.
TEST(AcoesControle, SaidaDepoisDasCoresPadrao)
{
    QDialog w;
    auto* codigo = new QLineEdit(&w);
    auto* outro = new QLineEdit(&w);
    auto* l = new QVBoxLayout(&w);
    for (QWidget* c : {codigo, outro}) l->addWidget(c);
    QColor corNaSaida;
    int saidas = 0;
    aoSair(codigo, [&] {
        if (++saidas > 1) return;
        corNaSaida = corCampo(codigo);
        codigo->setFocus();
    });
    ativarJanela(&w);
    AplicarEventosPadrao(&w, true);
    codigo->setFocus();

    outro->setFocus();
    EXPECT_EQ(saidas, 1);
    EXPECT_EQ(corNaSaida, kCorCampoRepouso);
    EXPECT_EQ(QApplication::focusWidget(), codigo);
    EXPECT_EQ(corCampo(codigo), kCorCampoFoco);
}

// Enter runs the control's action once, whether or not the standard behaviour is on the
// control; declined, the standard Enter moves on as Tab (unless the window keeps Enter for
// itself); taken, the focus stays.
TEST(AcoesControle, EnterDaJanelaAntesDoEnterPadrao)
{
    QDialog w;
    auto* busca = new QLineEdit(&w);
    auto* seguinte = new QLineEdit(&w);
    auto* proprio = new QLineEdit(&w);
    auto* somenteLeitura = new QLineEdit(&w);
    somenteLeitura->setReadOnly(true); // outside the standard behaviour
    auto* l = new QVBoxLayout(&w);
    for (QWidget* c : {busca, seguinte, proprio, somenteLeitura}) l->addWidget(c);
    bool tomar = true;
    int naBusca = 0, noProprio = 0, naLeitura = 0;
    aoEnter(busca, [&](Qt::KeyboardModifiers) { ++naBusca; return tomar; });
    manterEventosProprios(proprio, EventoCampo::Enter);
    aoEnter(proprio, [&](Qt::KeyboardModifiers) { ++noProprio; return false; });
    aoEnter(somenteLeitura, [&](Qt::KeyboardModifiers m) {
        naLeitura += m == Qt::NoModifier;
        return true;
    });
    ativarJanela(&w);
    AplicarEventosPadrao(&w, true);
    ASSERT_TRUE(comEventosPadrao(busca));
    ASSERT_FALSE(comEventosPadrao(somenteLeitura));

    busca->setFocus();
    teclaEnter(busca);
    EXPECT_EQ(naBusca, 1);
    EXPECT_EQ(QApplication::focusWidget(), busca);

    tomar = false;
    teclaEnter(busca);
    EXPECT_EQ(naBusca, 2);
    EXPECT_EQ(QApplication::focusWidget(), seguinte);

    proprio->setFocus();
    teclaEnter(proprio);
    EXPECT_EQ(noProprio, 1);
    EXPECT_EQ(QApplication::focusWidget(), proprio);

    teclaEnter(somenteLeitura);
    EXPECT_EQ(naLeitura, 1);
}

// A read-only edit or memo turns editable on a double click, or with umClique on any press;
// a single click leaves one that waits for a double click read-only. The memo's clicks land
// on its viewport.
TEST(AcoesControle, LiberaEdicaoAoClicar)
{
    const struct
    {
        bool memo;
        bool umClique;
        bool duplo;
        bool liberado;
    } casos[] = {
        {false, false, false, false}, {false, false, true, true}, {true, false, false, false},
        {true, false, true, true},    {true, true, false, true},  {false, true, false, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << "memo " << c.memo << " umClique " << c.umClique << " duplo " << c.duplo);
        QDialog janela;
        auto* l = new QVBoxLayout(&janela);
        QWidget* controle;
        QWidget* ondeClicar;
        std::function<bool()> somenteLeitura;
        if (c.memo) {
            auto* m = new QPlainTextEdit(QStringLiteral("Resultado"), &janela);
            m->setReadOnly(true);
            controle = m;
            ondeClicar = m->viewport();
            somenteLeitura = [m] { return m->isReadOnly(); };
        } else {
            auto* e = new QLineEdit(QStringLiteral("1"), &janela);
            e->setReadOnly(true);
            controle = e;
            ondeClicar = e;
            somenteLeitura = [e] { return e->isReadOnly(); };
        }
        l->addWidget(controle);
        liberarEdicaoAoClicar(controle, c.umClique);
        ativarJanela(&janela);
        if (c.duplo) QTest::mouseDClick(ondeClicar, Qt::LeftButton);
        else QTest::mouseClick(ondeClicar, Qt::LeftButton);
        EXPECT_EQ(somenteLeitura(), !c.liberado);
    }
}
