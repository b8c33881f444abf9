/*
 * Drives the window that opens a SQLite file given by path, against a small file rebuilt before
 * each test. The fixture writes that file through a temporary connection, drops the connection and
 * gives the session matching owner and user ids. The tests then work through the window's own
 * widgets and methods: showing it reads the file into ListBox1, the selected row feeds
 * exibirTabela, and questions are answered by replies queued in msgs beforehand. A reply has to be
 * queued before the call that asks.
 */
#include "core/settings/funcaoConfigINI.h"
#include "core/data/sqlite/funcaoSQLiteNavegacao.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/uSQLiteNavegacao.h"
#include "support/fixtures.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTest>

namespace {
// The quote inside the name is deliberate test data: statements on this table hold only if the
// identifier is escaped, since pasting it between plain quotes would end the name early.
const QString kTabela = QStringLiteral("ven\"das");

class JanelaNavegacao : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        arquivo = caminho("antigo.db");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "preparo");
            db.setDatabaseName(arquivo);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            for (const QString& s : {"CREATE TABLE " + aspasIdentificador(kTabela) + " (\"id\" text, \"empresaid\" text)",
                                     "INSERT INTO " + aspasIdentificador(kTabela) + " VALUES ('1', 'E1')",
                                     "INSERT INTO " + aspasIdentificador(kTabela) + " VALUES ('2', 'E2')",
                                     QString("CREATE TABLE \"outra\" (\"id\" text)")})
                ASSERT_TRUE(q.exec(s));
        }
        // Qt needs the query and the database handle gone before the connection is removed, which
        // is why both live in the inner block above.
        QSqlDatabase::removeDatabase("preparo");
        SessaoGlobal.firebaseLocalUID = "dono";
        SessaoGlobal.usuarioId = "dono";
    }
    QString arquivo;
};
}

TEST_F(JanelaNavegacao, SoOAdministradorAbre)
{
    SessaoGlobal.usuarioId = "funcionario";
    msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "Somente o administrador");
    TformSQLiteNavegacao j;
    j.edCaminhoDB->setText(arquivo);
    j.show();
    // Waits with the event loop running, so a close that happens after show() returns is still
    // seen.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !j.isVisible(); }, 30000));
    EXPECT_EQ(j.ListBox1->count(), 0) << "nada do arquivo foi lido";
}

TEST_F(JanelaNavegacao, AbreOArquivoFiltraPorEmpresaEPerguntaAntesDeExcluir)
{
    const QString principal = formBanco().parametros().arquivo;
    auto j = std::make_unique<TformSQLiteNavegacao>();
    j->empresa_id = "E1";
    j->edCaminhoDB->setText(arquivo);
    j->show();
    ASSERT_EQ(j->ListBox1->count(), 2) << j->log->toPlainText().toStdString();
    EXPECT_EQ(j->ListBox1->item(0)->text(), kTabela);

    j->ListBox1->setCurrentRow(0);
    j->exibirTabela();
    // The window starts filtered by empresa_id, so only row '1' of company E1 counts; button 1
    // lifts the filter and row '2' of E2 joins it.
    EXPECT_EQ(j->lbqtd->text(), "Quantidade: 1");
    j->FiltrarEmpresa->button(1)->click();
    j->exibirTabela();
    EXPECT_EQ(j->lbqtd->text(), "Quantidade: 2");

    msgs->esperar(MensagensRoteirizadas::Tipo::Confirmar, "Apagar todos os registros", false);
    j->limparTabela();
    j->exibirTabela();
    EXPECT_EQ(j->lbqtd->text(), "Quantidade: 2") << "recusado, nada apagado";

    msgs->esperar(MensagensRoteirizadas::Tipo::Confirmar, "Excluir a tabela", false);
    j->excluirTabela();
    EXPECT_EQ(j->ListBox1->count(), 2);
    msgs->esperar(MensagensRoteirizadas::Tipo::Confirmar, "Excluir a tabela", true);
    j->ListBox1->setCurrentRow(0);
    j->excluirTabela();
    EXPECT_TRUE(j->sql->toPlainText().contains("Tabela excluída com sucesso!"));
    ASSERT_EQ(j->ListBox1->count(), 1);
    EXPECT_EQ(j->ListBox1->item(0)->text(), "outra");

    // The program's own connection was never re-pointed.
    EXPECT_EQ(formBanco().parametros().arquivo, principal);
    EXPECT_TRUE(banco().isOpen());

    j->close();
    EXPECT_EQ(lerINIString("formSQLiteNavegacao", "Database", "config-local.ini", ""), arquivo);
    msgs->verificarConsumidas();
}

TEST_F(JanelaNavegacao, ArquivoIlegivelFicaNoLog)
{
    {
        QFile f(caminho("lixo.db"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // SQLite checks a file's header when it first reads it, not when it opens it, so the
        // failure can surface as late as the listing of tables.
        f.write("texto qualquer");
    }
    TformSQLiteNavegacao j;
    j.edCaminhoDB->setText(caminho("lixo.db"));
    j.show();
    EXPECT_TRUE(j.log->toPlainText().contains("Erro 124 ===> ")) << j.log->toPlainText().toStdString();
    EXPECT_EQ(j.ListBox1->count(), 0);
}
