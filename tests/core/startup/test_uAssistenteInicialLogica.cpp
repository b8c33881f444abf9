/*
 * Checks that the startup assistant's answers end up in the right places: button slots in
 * botoes.ini, module flags in menus.ini, and the first rows of a new database. Each test starts
 * from one complete set of answers and changes just the fields its case is about. The file tests
 * validate first, then save, then read the INI files back through two helpers. The database tests
 * also depend on the global session, whose account key has to be set before the records are
 * created.
 */
#include "core/settings/funcaoConfigINI.h"
#include "core/startup/uAssistenteInicialLogica.h"
#include "core/session/uVariaveisGlobais.h"
#include "support/fixtures.h"

#include <QSqlQuery>

namespace {
// A set of answers that passes validation as it stands. In the yes/no questions 0 means yes and 1
// means no, while -1 stands for a question not answered yet.
RespostasAssistente lojaSimples()
{
    RespostasAssistente r;
    // The blanks around the name matter: the database test expects them to survive the change to
    // upper case.
    r.nomeEmpresa = "  Padaria Pão Quente ";
    r.vendeProdutos = 0;
    r.vendeServicos = 1;
    r.alugueis = 1;
    r.agro = 1;
    // Here 0 is not a yes: it hides the lodging module, and producao works the same way. Other
    // values keep the module visible.
    r.hospedagem = 0;
    r.producao = 0;
    r.contratos = 1;
    r.projetos = 1;
    return r;
}

QStringList botoesGravados()
{
    ArquivoINI ini("botoes.ini");
    QStringList b;
    // The "?" default separates a slot that was never written from one written empty, so all
    // twenty keys must exist in the file.
    for (int i = 1; i <= 20; ++i) b << ini.lerString("botoes", "b" + QString::number(i), "?");
    return b;
}

// Returns the modules stored as "false". A module with a missing or unknown value comes back with
// a "?" in front, such as "?MenuAgro", so it fails the comparison instead of passing for visible.
QStringList ocultosGravados()
{
    ArquivoINI ini("menus.ini");
    QStringList o;
    for (const QString& m : modulosMenu())
        if (ini.lerString("Menus", m, "?") == "false") o << m;
        else if (ini.lerString("Menus", m, "?") != "true") o << "?" + m;
    return o;
}
}

using AssistenteArquivos = PastaTesteFixture;

TEST_F(AssistenteArquivos, RespostasViramBotoesEMenus)
{
    struct Caso
    {
        const char* nome;
        std::function<void(RespostasAssistente&)> ajustar;
        QStringList botoes;
        QStringList ocultos;
    };
    const QStringList basicos = {"MenuExtratoLancamentos", "MenuContasReceber", "MenuContasReceberCliente", "MenuFiados",
                                 "MenuContasPagar"};
    const Caso casos[] = {
        {"loja de produtos", [](RespostasAssistente&) {},
         QStringList{"MenuCadastroPessoas", "MenuVendaComandas", "MenuNovaVenda", "MenuNovaCompra", "MenuControleEstoques"}
             + basicos + QStringList{"MenuProdutos"},
         {"MenuAlugueis", "MenuAgro", "MenuOperacional", "MenuHospedagem", "MenuProducao"}},
        {"sem produtos nem serviços, com hospedagem",
         [](RespostasAssistente& r) {
             // With services already at 1 in the base answers, nothing is sold: the sale and
             // purchase buttons go, and the stock and item menus are hidden.
             r.vendeProdutos = 1;
             r.hospedagem = 3;
             r.producao = 1;
         },
         QStringList{"MenuCadastroPessoas"} + basicos,
         {"MenuAlugueis", "MenuAgro", "MenuOperacional", "MenuEstoques", "MenuItens"}},
        {"hotel com operacional, agro e chamados",
         [](RespostasAssistente& r) {
             // Value 1 adds the MenuOcupacoes and MenuFNRH buttons; value 3 in the case above
             // shows the module but adds no button.
             r.hospedagem = 1;
             r.agro = 0;
             r.operacional = true;
             r.agendamento = r.tarefas = r.chamados = true;
             r.vendeServicos = 0;
             r.contratos = 0;
             r.alugueis = 0;
             r.producao = 2;
         },
         QStringList{"MenuCadastroPessoas", "MenuVendaComandas", "MenuNovaVenda", "MenuOcupacoes", "MenuFNRH"} + basicos
             + QStringList{"MenuAgendamento", "MenuTarefas", "MenuAnimais", "MenuProdutos", "MenuServicos", "MenuContratos"},
         {}},
    };
    for (const Caso& c : casos) {
        RespostasAssistente r = lojaSimples();
        c.ajustar(r);
        ASSERT_TRUE(validarRespostasAssistente(r).isEmpty()) << c.nome;
        ASSERT_TRUE(gravarBotoesEMenusAssistente(r)) << c.nome;
        // Unused slots are expected empty. The first case names 11 buttons, so slots 12 to 20 must
        // hold an empty text.
        QStringList esperados = c.botoes;
        while (esperados.size() < 20) esperados << QString();
        EXPECT_EQ(botoesGravados(), esperados) << c.nome;
        // Buttons are compared in order because position is part of the result; hidden modules are
        // sorted first, as only their presence counts.
        QStringList gravados = ocultosGravados(), esperadosOcultos = c.ocultos;
        gravados.sort();
        esperadosOcultos.sort();
        EXPECT_EQ(gravados, esperadosOcultos) << c.nome;
    }
}

TEST_F(AssistenteArquivos, PrimeiraPerguntaSemRespostaEAQueFalta)
{
    RespostasAssistente r = lojaSimples();
    r.nomeEmpresa = "   ";
    bool nome = false;
    EXPECT_EQ(validarRespostasAssistente(r, &nome), "Informe o nome da sua empresa ou negócio.");
    EXPECT_TRUE(nome);
    r = lojaSimples();
    r.agro = -1;
    // Two answers are missing, yet the message must begin with Agro, the earlier question.
    r.projetos = -1;
    EXPECT_TRUE(validarRespostasAssistente(r).startsWith("Informe se você quer ou não usar o módulo Agro."));
}

class AssistenteBanco : public BancoModeloFixture {};

// A fresh database gets the first company (with the account's key as id, its name in upper
// case with its blanks), the first cash register and property; the selection is stored.
TEST_F(AssistenteBanco, PrimeirosRegistrosEASelecao)
{
    SessaoGlobal.firebaseLocalUID = "0123456789abcdef0123456789abcdef";
    QString erro;
    ASSERT_TRUE(criarPrimeirosRegistrosAssistente(lojaSimples(), &erro)) << erro.toStdString();
    EXPECT_EQ(SessaoGlobal.empresaId, SessaoGlobal.firebaseLocalUID);
    EXPECT_EQ(SessaoGlobal.empresaNome, QStringLiteral("  PADARIA PÃO QUENTE "));
    EXPECT_EQ(lerINIString("Quorvel", "empresaselecionadaid", "config-local.ini", ""), SessaoGlobal.firebaseLocalUID);
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("SELECT \"nome\", \"status\", \"sincronizado\" FROM \"empresas\""));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("  PADARIA PÃO QUENTE "));
    EXPECT_EQ(q.value(2).toInt(), 0);
    ASSERT_TRUE(q.exec("SELECT \"id\", \"nome\", \"tipo\" FROM \"caixas\""));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), "CAIXA 01");
    ASSERT_TRUE(q.exec("SELECT \"id\" FROM \"imoveis\""));
    ASSERT_TRUE(q.next());
    // The first property takes the same id as the company.
    EXPECT_EQ(q.value(0).toString(), SessaoGlobal.empresaId);

    // A second save finds every table filled and creates nothing.
    ASSERT_TRUE(criarPrimeirosRegistrosAssistente(lojaSimples(), &erro));
    // RDB$DATABASE is Firebird's one-row system table, so the sum comes back once: one company
    // plus one cash register gives 2.
    ASSERT_TRUE(q.exec("SELECT (SELECT COUNT(*) FROM \"empresas\") + (SELECT COUNT(*) FROM \"caixas\") FROM RDB$DATABASE"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
}

TEST_F(AssistenteBanco, FalhaAoCriarEReportada)
{
    SessaoGlobal.firebaseLocalUID = "0123456789abcdef0123456789abcdef";
    QSqlQuery q(banco());
    // A cash register id longer than the column: the insert fails and says so.
    SessaoGlobal.empresaId = QString(60, 'x');
    // A company already in the table lets the run get past that step and reach the cash register,
    // where the failure is wanted.
    ASSERT_TRUE(q.exec("INSERT INTO \"empresas\" (\"id\", \"nome\", \"status\") VALUES ('outra', 'Outra', 1)"));
    QString erro;
    EXPECT_FALSE(criarPrimeirosRegistrosAssistente(lojaSimples(), &erro));
    EXPECT_TRUE(erro.startsWith("Erro ao criar o primeiro caixa")) << erro.toStdString();
}
