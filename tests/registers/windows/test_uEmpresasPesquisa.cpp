#include "core/records/modeloConsulta.h"
#include "support/tabelasDeTeste.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/uGradeConsulta.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSqlQuery>

namespace {
class EmpresasPesquisa : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {"empresas", "permissoes"});
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = "dono";
        SessaoGlobal.empresaId = "E1";
        SessaoGlobal.empresaNome = "LOJA";
        QSqlQuery q(banco());
        for (const auto& [id, nome, status] : {std::tuple{"E1", "LOJA", 1}, {"E2", "PADARIA PÃO QUENTE", 1}, {"E3", "FILIAL FECHADA", 0}}) {
            q.prepare("INSERT INTO \"empresas\" (\"id\", \"nome\", \"status\") VALUES (?, ?, ?)");
            q.addBindValue(id);
            q.addBindValue(nome);
            q.addBindValue(status);
            ASSERT_TRUE(q.exec());
        }
    }
    // Waits for the rows of a typed filter (pause in typing, then the pool thread): on the
    // window's own state, since a busy machine may fire the typing timer late.
    void esperarFiltro(TformEmpresasPesquisa& p)
    {
        QElapsedTimer t;
        t.start();
        do QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        while ((p.filtroAguardandoDigitacao() || p.modelo()->carregando()) && t.elapsed() < 30000);
    }
};
}

// The switcher: typing filters after a pause, off the GUI thread, the way the user types; an
// inactive company is refused with its message and the window stays; an active one becomes the
// program's company. Status shows as text; F3 has one action (filter and back to the box).
TEST_F(EmpresasPesquisa, TrocaDeEmpresa)
{
    TformEmpresasPesquisa p;
    p.modoTroca = 1;
    ativarJanela(&p);
    EXPECT_TRUE(p.findChild<QPushButton*>("btnSelecionar")->isVisible());
    EXPECT_FALSE(p.findChild<QPushButton*>("btnExcluir")->isVisible());
    ASSERT_EQ(p.modelo()->linhas(), 2);
    int f3 = 0;
    for (QShortcut* s : p.findChildren<QShortcut*>()) f3 += s->key() == QKeySequence(Qt::Key_F3);
    EXPECT_EQ(f3, 1);

    p.checkMostrarExcluidas->setChecked(true);
    ASSERT_EQ(p.modelo()->linhas(), 3);
    p.edPesquisa->setText("fechada");
    EXPECT_EQ(p.modelo()->linhas(), 3); // nothing waits for the database while typing
    esperarFiltro(p);
    ASSERT_EQ(p.modelo()->linhas(), 1);
    EXPECT_EQ(p.grade()->model()->index(0, 8).data().toString(), "Inativa");
    msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "Esta empresa não está \"Ativa\"");
    p.selecionar();
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(SessaoGlobal.empresaId, "E1");

    p.edPesquisa->setText("Pao");
    esperarFiltro(p);
    ASSERT_EQ(p.modelo()->linhas(), 1);
    EXPECT_EQ(p.grade()->model()->index(0, 8).data().toString(), "Ativa");
    p.selecionar();
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(p.itemSelecionado, "E2");
    EXPECT_EQ(lerSessao(&TSessaoGlobal::empresaId), "E2");
    EXPECT_EQ(lerSessao(&TSessaoGlobal::empresaNome), QString("PADARIA PÃO QUENTE"));
}

// The plain picker chooses without switching; registering and editing are for the
// administrator only, told before any record window opens.
TEST_F(EmpresasPesquisa, SeletorEDireitoDeAdministrador)
{
    TformEmpresasPesquisa p;
    p.somentePesquisa = 1;
    ativarJanela(&p);
    EXPECT_EQ(p.modoPesquisa, 1);
    p.moverLinha(1); // PADARIA, after LOJA
    p.abrirOuSelecionar();
    EXPECT_EQ(p.itemSelecionado, "E2");
    EXPECT_EQ(SessaoGlobal.empresaId, "E1");

    SessaoGlobal.usuarioId = "outro";
    TformEmpresasPesquisa r;
    ativarJanela(&r);
    msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "ADMINISTRADOR DO SISTEMA");
    r.findChild<QPushButton*>("btnCadastrar")->click();
    msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "ADMINISTRADOR DO SISTEMA");
    r.findChild<QPushButton*>("btnEditar")->click();
    EXPECT_TRUE(r.isVisible());
}
