/*
 * Types into the record windows for complements, complement links and people, saves with F4 and
 * checks in the database whether the save got through. The fixture seeds one row for each stored
 * record and signs in a user who is not the owner. A table of cases then pairs a window with the
 * right it needs, the keys to send and a query that tells whether the value arrived. One loop runs
 * the same keys twice, first without the right and then with it. The last block saves the user's
 * own record with no right granted.
 */
#include "core/access/funcaoPermissoes.h"
#include "core/ganchos.h"
#include "core/session/uVariaveisGlobais.h"
#include "registers/categorias/windows/uComplementosFormulario.h"
#include "registers/categorias/windows/uComplementosVinculo.h"
#include "registers/pessoas/windows/uPessoasFormulario.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"
#include "support/janelasTeste.h"
#include "support/tabelasDeTeste.h"

#include <QLineEdit>

#include <functional>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

// An employee (not the account's owner) before the record windows of a stored complement at
// 5,00, its link to a group at 2,00, and two people: another one and herself.
class DireitosCadastrosJanelas : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {"pessoas", "enderecos", "permissoes", "categorias", "pessoasgrupos", "grupos",
                                    "empresas", "imoveis", "locais", "complementos", "itens", "itensprecos",
                                    "itensinsumos"});
        // The two ids must differ: a session whose user id equals the owner's uid holds every
        // right, and no save would be refused.
        SessaoGlobal.firebaseLocalUID = "dono";
        SessaoGlobal.usuarioId = "func";
        SessaoGlobal.empresaId = "E1";
        // The rows form a chain: link L1 joins group G1 to price pc, and pc belongs to item ic.
        // The stored prices, 5 and 2, differ from the 0.5 typed later, so the queries answer false
        // until a save really writes.
        executar("INSERT INTO \"categorias\" (\"id\", \"empresaid\", \"nome\", \"tipo\", \"status\") VALUES ('G1', 'E1', "
                 "'MOLHOS', 'gruposdecomplementos', 1)");
        executar("INSERT INTO \"itens\" (\"id\", \"empresaid\", \"nome\", \"tipo\", \"status\") VALUES ('ic', 'E1', 'BACON', 1, 1)");
        executar("INSERT INTO \"itensprecos\" (\"id\", \"itemid\", \"nome\", \"compra\", \"venda\", \"status\") VALUES ('pc', "
                 "'ic', 'UNICO', 1, 5, 1)");
        executar("INSERT INTO \"complementos\" (\"id\", \"categoriaid\", \"precoid\", \"preconovo\", \"quantidade\", "
                 "\"status\") VALUES ('L1', 'G1', 'pc', 2, 1, 1)");
        for (const char* p : {"outra", "func"})
            executar("INSERT INTO \"pessoas\" (\"id\", \"empresaid\", \"nome\", \"status\") VALUES (?, 'E1', ?, 1)",
                     {p, QString(p).toUpper()});
    }
    void TearDown() override
    {
        limparGanchos();
        BancoEmbutidoFixture::TearDown();
    }
    void executar(const QString& sql, const QVariantList& v = {}) { executarSQL(banco(), sql, v); }
    QVariant valor(const QString& sql, const QVariantList& v = {}) { return valorSQL(banco(), sql, v); }
    // Static, so the cases' lambdas can call it without capturing the fixture. With filho set, the
    // field is looked up in that child record. A missing field fails the test but returns only
    // from this helper, so the caller's next lines still run.
    static void digitar(TformFormularioBase& f, const QString& coluna, const QString& texto, const RegistroFilho* filho = nullptr)
    {
        auto* e = f.controle<QLineEdit>(coluna, filho);
        ASSERT_NE(e, nullptr) << coluna.toStdString();
        // insert() replaces the selected text; without the selection the new text would be added
        // to the stored value.
        e->selectAll();
        e->insert(texto);
    }
};
}

// Each record window's save asks the right of what it writes, whoever opened it: without it
// the standard refusal is told and nothing is written; granted, the same keys write.
TEST_F(DireitosCadastrosJanelas, CadaGravacaoPedeSeuDireito)
{
    struct Caso
    {
        const char* janela;
        const char* direito;
        std::function<void()> agir;
        std::function<bool()> gravou;
    };
    const Caso casos[] = {
        {"a stored complement's price", "Editar Itens",
         [] {
             TformComplementosFormulario f;
             f.id = "ic";
             f.precoid = "pc";
             ativarJanela(&f);
             // The sale price is a column of the child price record, hence the third argument.
             // 0,50 is typed with a decimal comma and read back as 0.5, which a double holds
             // exactly, so the query may compare with ==.
             digitar(f, "venda", "0,50", &f.preco);
             teclaJanela(&f, Qt::Key_F4);
             // The query runs after the window is closed, so a refused value must not be written
             // on closing either.
             f.reject();
         },
         [this] { return valor("SELECT \"venda\" FROM \"itensprecos\" WHERE \"id\" = 'pc'").toDouble() == 0.5; }},
        {"a new complement", "Cadastrar Itens",
         [] {
             TformComplementosFormulario f;
             // No item has this id, so the window works on a new record and needs the right to
             // register, not the one to edit. The refused run writes nothing, which leaves the id
             // free for the second run.
             f.id = "novo";
             ativarJanela(&f);
             digitar(f, "nome", "CHEDDAR");
             digitar(f, "venda", "3", &f.preco);
             teclaJanela(&f, Qt::Key_F4);
             f.reject();
         },
         [this] { return valor("SELECT COUNT(*) FROM \"itens\" WHERE \"nome\" = 'CHEDDAR'").toInt() > 0; }},
        {"a complement's link", "Cadastrar Categorias de Produtos",
         [] {
             TformComplementosVinculo v;
             v.id = "L1";
             ativarJanela(&v);
             v.edPrecoNovo->selectAll();
             v.edPrecoNovo->insert("0,50");
             teclaJanela(&v, Qt::Key_F4);
             v.reject();
         },
         [this] { return valor("SELECT \"preconovo\" FROM \"complementos\" WHERE \"id\" = 'L1'").toDouble() == 0.5; }},
        {"another stored person", "Editar Pessoas",
         [] {
             TformPessoasFormulario f;
             f.id = "outra";
             ativarJanela(&f);
             digitar(f, "nome", "OUTRA MUDADA");
             teclaJanela(&f, Qt::Key_F4);
             f.reject();
         },
         [this] { return valor("SELECT \"nome\" FROM \"pessoas\" WHERE \"id\" = 'outra'").toString() == "OUTRA MUDADA"; }},
        {"a new person", "Cadastrar Pessoas",
         [] {
             TformPessoasFormulario f;
             f.id = "nova";
             ativarJanela(&f);
             digitar(f, "nome", "NOVA PESSOA");
             teclaJanela(&f, Qt::Key_F4);
             f.reject();
         },
         [this] { return valor("SELECT COUNT(*) FROM \"pessoas\" WHERE \"id\" = 'nova'").toInt() > 0; }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.janela);
        // The warning is scripted before the keys are sent and carries the right's name in quotes,
        // which ties each refusal to its own right.
        msgs->esperar(Tipo::Avisar, QString("\"") + c.direito + "\"");
        c.agir();
        msgs->verificarConsumidas();
        EXPECT_FALSE(c.gravou());

        // The second run scripts no message and opens a new window, so nothing typed in the
        // refused run carries over.
        ASSERT_TRUE(gravarPermissao("func", c.direito, true));
        c.agir();
        msgs->verificarConsumidas();
        EXPECT_TRUE(c.gravou());
        // The right is withdrawn again so that each case starts without any: "Editar Itens" from
        // the first case must not help the second.
        ASSERT_TRUE(gravarPermissao("func", c.direito, false));
    }

    // Her own register she changes without "Editar Pessoas".
    TformPessoasFormulario f;
    // All the rights granted in the loop are withdrawn by now, so this save can pass only because
    // the id equals the session's usuarioId.
    f.id = "func";
    ativarJanela(&f);
    digitar(f, "nome", "FUNC MUDADA");
    teclaJanela(&f, Qt::Key_F4);
    msgs->verificarConsumidas();
    EXPECT_EQ(valor("SELECT \"nome\" FROM \"pessoas\" WHERE \"id\" = 'func'").toString(), "FUNC MUDADA");
}
