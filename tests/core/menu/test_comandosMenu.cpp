/*
 * Checks which menu modules are hidden from a user and how the commands of the menu become
 * buttons. Hiding joins two sources, the rights stored in the database and the file menus.ini, and
 * depends on who is logged in through SessaoGlobal. Buttons start from the table of commands: a
 * key finds its command, the command gives the captions, and botoes.ini says which key sits in
 * which position. The tests write the INI files and then call the reading function again, because
 * the result is worked out on each call.
 */
#include "core/menu/comandosMenu.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/menu/funcaoOcultarMenus.h"
#include "core/access/funcaoPermissoes.h"
#include "core/settings/funcaoRevenda.h"
#include "core/session/uVariaveisGlobais.h"
#include "support/fixtures.h"
#include "support/tabelasDeTeste.h"

namespace {
const QString kAdmin = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kJoao = QStringLiteral("joao0000000000000000000000000000");

// The administrator is whoever has usuarioId equal to firebaseLocalUID, so entrar() changes the
// role just by changing the user.
class OcultarMenus : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        // The base comes first: banco() has no database to create the table in before it.
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {QStringLiteral("permissoes")});
        SessaoGlobal.firebaseLocalUID = kAdmin;
        SessaoGlobal.empresaId = QStringLiteral("empresa1");
    }
    void entrar(const QString& usuario) { SessaoGlobal.usuarioId = usuario; }
};
}

// Rights hide modules from the employee who holds them, never from the administrator;
// menus.ini hides them from everybody (Ajuda from employees only), "false" exactly.
TEST_F(OcultarMenus, DireitosEMenusIniEscondemModulos)
{
    ASSERT_TRUE(gravarPermissao(kJoao, "Ocultar Menu Vendas", true));
    ASSERT_TRUE(gravarPermissao(kJoao, "Ocultar Menu Alugueis", true));
    // The Ferramentas menu holds the logins and the connection: its right hides nothing.
    ASSERT_TRUE(gravarPermissao(kJoao, "Ocultar Menu Ferramentas", true));

    entrar(kJoao);
    OcultacaoMenus o = calcularOcultacaoMenus();
    EXPECT_EQ(o.ocultos, QSet<QString>({"MenuVendas", "MenuAlugueis"}));
    EXPECT_TRUE(o.marcados.isEmpty());
    entrar(kAdmin);
    EXPECT_TRUE(calcularOcultacaoMenus().ocultos.isEmpty());

    // "False" with a capital does not count, so MenuAgro stays visible in every check below.
    gravarINIValores("Menus", {{"MenuCompras", "false"}, {"MenuAgro", "False"}, {"MenuAjuda", "false"}}, "menus.ini");
    entrar(kAdmin);
    o = calcularOcultacaoMenus();
    EXPECT_EQ(o.ocultos, QSet<QString>({"MenuCompras"}));
    // marcados holds the names of the menu's own hide items, the module's name with "Ocultar" in
    // front. MenuAjuda is missing because for the administrator it is not hidden.
    EXPECT_EQ(o.marcados, QSet<QString>({"OcultarMenuCompras"}));
    entrar(kJoao);
    o = calcularOcultacaoMenus();
    // Both sources add up for the employee: two modules from the rights and two from the file.
    EXPECT_EQ(o.ocultos, QSet<QString>({"MenuVendas", "MenuAlugueis", "MenuCompras", "MenuAjuda"}));
    EXPECT_EQ(o.marcados, QSet<QString>({"OcultarMenuCompras", "OcultarMenuAjuda"}));

    // A right revoked shows the module again at the next run.
    ASSERT_TRUE(gravarPermissao(kJoao, "Ocultar Menu Vendas", false));
    EXPECT_FALSE(calcularOcultacaoMenus().ocultos.contains("MenuVendas"));
}

TEST_F(OcultarMenus, AlternarGravaAChaveDoModulo)
{
    EXPECT_EQ(chaveMenusIni("OcultarMenuVendas"), "MenuVendas");
    // The prefix is removed whatever its case, and the "_" and "&" are dropped, so all spellings
    // of an item lead to one key.
    EXPECT_EQ(chaveMenusIni("oCULTARMenu_&Agro"), "MenuAgro");
    entrar(kAdmin);
    // The second argument is what gets written for the module: false hides it, true shows it
    // again.
    ASSERT_TRUE(alternarOcultarMenu("OcultarMenuVendas", false));
    // The fallback "x" tells a missing key from one that was written.
    EXPECT_EQ(lerINIString("Menus", "MenuVendas", "menus.ini", "x"), "false");
    EXPECT_TRUE(calcularOcultacaoMenus().ocultos.contains("MenuVendas"));
    ASSERT_TRUE(alternarOcultarMenu("OcultarMenuVendas", true));
    EXPECT_EQ(lerINIString("Menus", "MenuVendas", "menus.ini", "x"), "true");
    EXPECT_TRUE(calcularOcultacaoMenus().ocultos.isEmpty());
}

class ComandosMenu : public PastaTesteFixture {};

TEST_F(ComandosMenu, LegendasDosBotoesEDoEditor)
{
    // The search ignores case but returns the table's own spelling, as with "menunovavenda". The
    // editor's caption loses the "&" and may be a different text from the button's, as with
    // "Ocupações".
    const struct
    {
        const char* chave;
        const char* encontrado;
        const char* botao;
        const char* editor;
    } casos[] = {
        {"MenuNovaVenda", "MenuNovaVenda", "Nova &Venda", "Iniciar uma Nova Venda..."},
        {"menunovavenda", "MenuNovaVenda", "Nova &Venda", "Iniciar uma Nova Venda..."},
        {"MenuSAIR", "MenuSair", "Sair", "Sair..."},
        {"MenuImoveis", "MenuImoveis", "Cadastro de Imóveis", "Cadastro de Imóveis..."},
        {"MenuOcupacoes", "MenuOcupacoes", "Ocupações", "Ocupações (Check-in e Check-out)"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.chave);
        const ComandoMenu* cmd = comandoMenu(c.chave);
        ASSERT_NE(cmd, nullptr);
        EXPECT_EQ(cmd->item, c.encontrado);
        EXPECT_EQ(legendaBotao(*cmd), QString::fromUtf8(c.botao));
        EXPECT_EQ(legendaEditorBotoes(*cmd), QString::fromUtf8(c.editor));
    }
    // An empty key, as an unused button has, and an unknown one both give a null pointer, so
    // callers must test before use.
    EXPECT_EQ(comandoMenu(""), nullptr);
    EXPECT_EQ(comandoMenu("btnSalvar"), nullptr);
}

// The editor lists the offerable commands group by group, each group in reverse menu order;
// items without a picture (reports, delivery, the second stock entry) are not offered.
TEST_F(ComandosMenu, AcoesDosBotoesNaOrdemDoEditor)
{
    QStringList vendas, todas;
    int grupoAnterior = 0;
    for (const ComandoMenu* c : acoesBotoes()) {
        // Groups may repeat or grow but never go back, which is what keeps the commands of one
        // group together.
        EXPECT_GE(c->grupo, grupoAnterior);
        grupoAnterior = c->grupo;
        todas << c->item;
        if (c->grupo == 4) vendas << c->item;
    }
    EXPECT_EQ(vendas.first(), "MenuHistoricoItensOrcados");
    EXPECT_EQ(vendas.last(), "MenuNovaVenda");
    for (const char* fora : {"ControledeEntregasDelivery1", "ModoPDV1", "RelatriosdeVendas1", "MenuControleEstoques3",
                             "MenuLoginAdministrador", "MenuPersonalizarBotoes"})
        EXPECT_FALSE(todas.contains(fora)) << fora;
    EXPECT_TRUE(todas.contains("MenuLoginFuncionario"));
    EXPECT_EQ(todas.last(), "ObterSuporteRemoto1");
    EXPECT_EQ(nomeGrupoBotoes(9), QStringLiteral("Aluguéis"));
}

TEST_F(ComandosMenu, BotoesIniComPadroesEChavesVazias)
{
    // Without a botoes.ini the 20 positions get their defaults. Position 0 is the key b1 and
    // position 19 is b20; the default "MenuSAIR" relies on the search ignoring case.
    QStringList b = botoesConfigurados();
    EXPECT_EQ(b.at(0), "MenuCadastroPessoas");
    EXPECT_EQ(b.at(19), "MenuSAIR");
    gravarINIValores("botoes", {{"b1", ""}, {"b2", "MenuEmpresas"}}, "botoes.ini");
    b = botoesConfigurados();
    EXPECT_EQ(b.at(0), ""); // present and empty: no button
    EXPECT_EQ(b.at(1), "MenuEmpresas");
    EXPECT_EQ(b.at(2), "MenuNovaVenda"); // missing: the default

    QStringList novas(20);
    novas[4] = "MenuSair";
    ASSERT_TRUE(gravarBotoes(novas));
    b = botoesConfigurados();
    // The 19 unused positions are written as empty keys. Had they been left out, reading would
    // bring their default buttons back.
    EXPECT_EQ(b.count(QString()), 19);
    EXPECT_EQ(b.at(4), "MenuSair");
}

TEST_F(ComandosMenu, MarcaDaRevendaVemDoRevendaIni)
{
    // There is no revenda.ini yet, so this first load gives the program's own brand.
    carregarDadosRevenda();
    EXPECT_EQ(SessaoGlobal.sistemaNome, "Quorvel");
    EXPECT_TRUE(SessaoGlobal.revendaUid.isEmpty());
    EXPECT_EQ(SessaoGlobal.sistemaSite, QString::fromUtf8(kSitePadrao));
    gravarINIValores("revendedor", {{"uid", "r1"}, {"sistema_nome", "Loja Fácil"}, {"sistema_site", "lojafacil.exemplo"}},
                     "revenda.ini");
    carregarDadosRevenda();
    EXPECT_EQ(SessaoGlobal.revendaUid, "r1");
    EXPECT_EQ(SessaoGlobal.sistemaNome, QStringLiteral("Loja Fácil"));
    // The file gives no title, so the default stays while the name and the site change: each key
    // falls back separately.
    EXPECT_EQ(SessaoGlobal.sistemaTitulo, QString::fromUtf8(kTituloWebPadrao));
    EXPECT_EQ(SessaoGlobal.sistemaSite, "lojafacil.exemplo");
}
