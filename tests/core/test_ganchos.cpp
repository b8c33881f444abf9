#include "core/settings/funcaoConfigINI.h"
#include "core/startup/funcaoEmpresaImovel.h"
#include "core/ganchos.h"
#include "core/startup/ganchosInicio.h"
#include "core/session/notificacaoSessao.h"
#include "core/settings/uCriptografia.h"
#include "core/access/uLoginFuncionarioLogica.h"
#include "core/session/uVariaveisGlobais.h"
#include "support/fixtures.h"

#include <QFuture>
#include <QtConcurrent>

// An empty hook is absent: it answers false, calling it does nothing and gives an empty
// answer. Filled, it is called with the caller's values, also from a pool thread; emptying
// every hook leaves none behind.
TEST(Ganchos, VazioAusentePreenchidoChamado)
{
    limparGanchos();
    auto& exigir = ganchosInicial().exigirEmpresa;
    auto& log = ganchosConexao().log;
    auto& passes = ganchosInicial().passesSchema;
    EXPECT_STREQ(exigir.nome(), "inicial.exigirEmpresa");
    EXPECT_FALSE(exigir);
    EXPECT_FALSE(log.definido());
    EXPECT_EQ(exigir(), QString());
    EXPECT_FALSE(passes());
    log("nada acontece");

    QStringList linhas;
    log = [&](const QString& l) { linhas << l; };
    exigir = [] { return QStringLiteral("E1"); };
    passes = [] { return true; };
    EXPECT_TRUE(exigir);
    EXPECT_EQ(exigir(), "E1");
    EXPECT_TRUE(passes());
    log("linha 1");
    EXPECT_EQ(linhas, QStringList{"linha 1"});
    EXPECT_EQ(QtConcurrent::run([&] { return exigir(); }).result(), "E1");

    limparGanchos();
    EXPECT_FALSE(exigir);
    EXPECT_FALSE(log);
    EXPECT_FALSE(passes);
    log("depois de limpar");
    EXPECT_EQ(linhas.size(), 1);
}

namespace {
// An area's group as the upper areas declare theirs, outside core.
struct GanchosDeOutraArea
{
    Gancho<QString()> escolher{"outraArea.escolher"};
    Gancho<void(int)> avisar{"outraArea.avisar"};
    void limpar() { limparTodos(escolher, avisar); }
};
}

// Every area's group, made wherever it is declared, is one object that emptying every hook
// reaches too; a hook that is no group's member is left alone.
TEST(Ganchos, LimparAlcancaOsGruposDeCadaArea)
{
    GanchosDeOutraArea& g = grupoGanchos<GanchosDeOutraArea>();
    EXPECT_EQ(&g, &grupoGanchos<GanchosDeOutraArea>());
    g.escolher = [] { return QStringLiteral("x"); };
    g.avisar = [](int) {};
    Gancho<void()> solto{"solto"};
    solto = [] {};
    ganchosMenu().registrarAcao("AcaoTeste", [] {});

    limparGanchos();
    EXPECT_FALSE(g.escolher);
    EXPECT_FALSE(g.avisar);
    EXPECT_FALSE(ganchosMenu().acao("AcaoTeste"));
    EXPECT_TRUE(solto);
}

namespace {
class Notificacao : public PastaTesteFixture
{
protected:
    void TearDown() override
    {
        for (const auto& c : ligacoes) QObject::disconnect(c);
        PastaTesteFixture::TearDown();
    }
    QList<QMetaObject::Connection> ligacoes;
};
}

// Selecting a company and an employee's login tell the windows, after the session holds the
// new values; a login that drops the selected property tells that too.
TEST_F(Notificacao, TrocasDaSessaoAvisamAsJanelas)
{
    QStringList avisos;
    NotificacaoSessao& n = notificacaoSessao();
    ligacoes << QObject::connect(&n, &NotificacaoSessao::empresaTrocada, [&](const QString& id) {
        avisos << "empresa " + id + " " + lerSessao(&TSessaoGlobal::empresaNome);
    });
    ligacoes << QObject::connect(&n, &NotificacaoSessao::usuarioTrocado, [&](const QString& id) {
        avisos << "usuario " + id + " " + lerSessao(&TSessaoGlobal::usuarioNome);
    });
    ligacoes << QObject::connect(&n, &NotificacaoSessao::imovelTrocado, [&](const QString& id) {
        avisos << "imovel [" + id + "] " + lerSessao(&TSessaoGlobal::imovelNome);
    });

    selecionarEmpresa("E2", "LOJA 2");
    EXPECT_EQ(avisos, QStringList{"empresa E2 LOJA 2"});
    EXPECT_EQ(lerINIString("Quorvel", "empresaselecionadaid", "config-local.ini", ""), "E2");

    // The account's administrator logs in (no database needed) while a property was selected.
    const QString uid = QStringLiteral("0123456789abcdef0123456789abcdef");
    gravarINIString("Quorvel", "Firebaseemail", "dona@loja.com.br", "config-local.ini");
    gravarINIString("Quorvel", "FirebaseLocalUID", uid, "config-local.ini");
    gravarINIString("Quorvel", "SenhaAdministrador", criptografar("Conta#Forte"), "config-local.ini");
    SessaoGlobal.firebaseEmail = "dona@loja.com.br";
    SessaoGlobal.imovelId = "imovel1";
    SessaoGlobal.imovelNome = "SÍTIO";
    avisos.clear();
    ASSERT_EQ(efetuarLoginFuncionario("dona@loja.com.br", "Conta#Forte", false), ResultadoLoginFuncionario::Administrador);
    EXPECT_EQ(avisos, QStringList({"usuario " + uid + " Administrador", "imovel [] "}));
}
