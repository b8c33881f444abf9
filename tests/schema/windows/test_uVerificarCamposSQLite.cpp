/*
 * Drives the field-check window through its buttons and reads back what it writes in its log. Each
 * test starts from an embedded database on which the schema passes have run, then builds the
 * window, clicks and compares the log. The window opens with four lines of text, so tests skip
 * those to reach what a click added.
 */
#include "core/data/conexao/uBanco.h"
#include "schema/passesSchema.h"
#include "schema/windows/uVerificarCamposSQLite.h"
#include "support/fixtures.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>

namespace {
QStringList linhasMemo(const TformVerificarCamposSQLite& j) { return j.log()->toPlainText().split('\n'); }
// Finds the button by its object name, not by its caption; null when no child has that name.
QPushButton* botao(const TformVerificarCamposSQLite& j, const char* nome) { return j.findChild<QPushButton*>(nome); }
}

class JanelaVerificarCampos : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        QString erro;
        // With the passes run first, the only field the check can find missing is one that a test
        // drops itself.
        ASSERT_TRUE(executarPassesSchema(banco(), {}, &erro)) << erro.toStdString();
    }
};

TEST_F(JanelaVerificarCampos, ControlesETextoInicial)
{
    TformVerificarCamposSQLite j;
    EXPECT_EQ(j.windowTitle(), ".:: Ferramenta Avançada de Verificação de Campos Nas Tabelas ::.");
    for (auto [nome, texto] : {std::pair{"btnVerificar", "Verificar"}, std::pair{"btnReiniciarSync", "Reinciar Sync"},
                               std::pair{"btnFecharJanela", "Fechar Janela [ESC]"}}) {
        QPushButton* b = botao(j, nome);
        ASSERT_NE(b, nullptr) << nome;
        EXPECT_EQ(b->text(), QString::fromUtf8(texto));
    }
    EXPECT_EQ(linhasMemo(j), QStringList({"Clique para verificar se está tudo certo com os campos ", "das ", "suas ",
                                          "tabelas..."}));
}

TEST_F(JanelaVerificarCampos, VerificarEscreveEntreOsCarimbos)
{
    QSqlQuery q(banco());
    // One dropped column gives the check one field to report, the middle of the three lines
    // expected below.
    ASSERT_TRUE(q.exec("ALTER TABLE \"pessoas\" DROP \"indiedest\""));

    TformVerificarCamposSQLite j;
    botao(j, "btnVerificar")->click();
    QStringList novas = linhasMemo(j).mid(4);
    ASSERT_EQ(novas.size(), 3) << novas.join('\n').toStdString();
    EXPECT_TRUE(novas[0].endsWith(" - Verificando..."));
    EXPECT_EQ(novas[1], "Campo #indiedest@pessoas não existe e será criado agora!");
    EXPECT_TRUE(novas[2].endsWith(" - Concluído..."));
    // dd/MM/yyyy HH:mm:ss before the text
    EXPECT_TRUE(QDateTime::fromString(novas[0].left(19), "dd/MM/yyyy HH:mm:ss").isValid()) << novas[0].toStdString();

    // Nothing left to add: only the two stamps.
    botao(j, "btnVerificar")->click();
    // Seven lines are already there: four of opening text and three from the first click.
    novas = linhasMemo(j).mid(7);
    ASSERT_EQ(novas.size(), 2);
    EXPECT_TRUE(novas[0].endsWith(" - Verificando..."));
    EXPECT_TRUE(novas[1].endsWith(" - Concluído..."));
}

TEST_F(JanelaVerificarCampos, VerificarSemBancoEscreveOErro)
{
    // Disconnected before the window is built, so the click meets no database; the error is then
    // the last line written, after the opening one.
    formBanco().desconectar();
    TformVerificarCamposSQLite j;
    botao(j, "btnVerificar")->click();
    const QStringList novas = linhasMemo(j).mid(4);
    ASSERT_EQ(novas.size(), 2);
    EXPECT_TRUE(novas[1].startsWith("Erro ao verificar campos: ")) << novas[1].toStdString();
}

TEST_F(JanelaVerificarCampos, ReinciarSyncEscreveNoMemo)
{
    TformVerificarCamposSQLite j;
    botao(j, "btnReiniciarSync")->click();
    EXPECT_EQ(linhasMemo(j).last(), "Rotina de ReiniciarSync Terminado!");
}

TEST_F(JanelaVerificarCampos, EscEFecharJanelaFecham)
{
    {
        TformVerificarCamposSQLite j;
        j.show();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent delivers the key before it returns, so the result can be checked without
        // running an event loop.
        QApplication::sendEvent(&j, &esc);
        EXPECT_FALSE(j.isVisible());
        EXPECT_EQ(j.result(), QDialog::Rejected);
    }
    {
        TformVerificarCamposSQLite j;
        j.show();
        botao(j, "btnFecharJanela")->click();
        EXPECT_FALSE(j.isVisible());
    }
}
