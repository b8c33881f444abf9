#include "core/mensagensTitulo.h"
#include "core/windows/base/mensagensCaixa.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

// Enter answers the preselected button: "Não" for a question, "Sim" where the question says
// Enter must keep the user's work (the open sale after a crash); the caption is the one asked.
TEST(MensagensCaixa, EnterRespondeOBotaoPreSelecionado)
{
    MensagensCaixa::instalar();
    const struct
    {
        bool simPadrao;
        bool esperado;
    } casos[] = {{false, false}, {true, true}};
    for (const auto& c : casos) {
        QString titulo;
        QTimer t;
        t.setInterval(10);
        QObject::connect(&t, &QTimer::timeout, [&] {
            if (auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                t.stop();
                titulo = caixa->windowTitle();
                QTest::keyClick(caixa, Qt::Key_Return);
            }
        });
        t.start();
        const bool r = c.simPadrao ? confirmarComTituloSimPadrao("Deseja abri-la agora?", "*** VENDA EM ABERTO ***")
                                   : confirmarComTitulo("Deseja abri-la agora?", "*** VENDA EM ABERTO ***");
        EXPECT_EQ(r, c.esperado) << c.simPadrao;
        EXPECT_EQ(titulo, "*** VENDA EM ABERTO ***");
    }
    EXPECT_FALSE(simPadraoMensagem());
    instalarMensagens(nullptr);
}
