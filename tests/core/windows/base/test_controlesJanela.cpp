#include "core/windows/base/controlesJanela.h"
#include "support/janelasTeste.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>

// A double click runs the action before the control sees it; a control that is not to get
// the click (it would select a word of a picked path) does not.
TEST(ControlesJanela, DuploCliqueRodaAAcao)
{
    for (const bool engolir : {false, true}) {
        SCOPED_TRACE(engolir);
        QDialog janela;
        auto* campo = new QLineEdit(QStringLiteral("pasta dos arquivos"), &janela);
        campo->setReadOnly(true);
        (new QVBoxLayout(&janela))->addWidget(campo);
        int vezes = 0;
        bool tinhaSelecao = true;
        aoDuploClique(
            campo,
            [&] {
                ++vezes;
                tinhaSelecao = campo->hasSelectedText();
            },
            engolir);
        ativarJanela(&janela);
        QTest::mouseClick(campo, Qt::LeftButton);
        EXPECT_EQ(vezes, 0);
        QTest::mouseDClick(campo, Qt::LeftButton);
        EXPECT_EQ(vezes, 1);
        EXPECT_FALSE(tinhaSelecao);
        EXPECT_EQ(campo->hasSelectedText(), !engolir);
    }
}

// A read-only edit or memo turns editable on a double click, or with umClique on any press;
// a single click leaves one that waits for a double click read-only. The memo's clicks land
// on its viewport.
TEST(ControlesJanela, LiberaEdicaoAoClicar)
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

// A click on a caption runs its action once, with whatever button; a press alone does not.
TEST(ControlesJanela, CliqueNoRotuloRodaAAcao)
{
    QDialog janela;
    auto* rotulo = new QLabel(QStringLiteral("<u>Custo Total</u>"), &janela);
    (new QVBoxLayout(&janela))->addWidget(rotulo);
    int vezes = 0;
    aoClicar(rotulo, [&] { ++vezes; });
    ativarJanela(&janela);
    QTest::mousePress(rotulo, Qt::LeftButton);
    EXPECT_EQ(vezes, 0);
    QTest::mouseRelease(rotulo, Qt::LeftButton);
    EXPECT_EQ(vezes, 1);
    QTest::mouseClick(rotulo, Qt::RightButton);
    EXPECT_EQ(vezes, 2);
}
