/*
 * Checks the company search, the choice of the current company, the rule that one company stays
 * active, and the main address saved along with a company. The fixture stores one active, one
 * inactive and one removed company, and the expected results follow from those three rows.
 * Choosing a company acts on SessaoGlobal and config-local.ini, so that test reads both after each
 * step, and its steps depend on their order. The address test saves through gravarMestreDetalhe
 * and then opens the address again to see what was stored.
 */
#include "core/settings/funcaoConfigINI.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "registers/pessoas/funcaoEmpresas.h"
#include "support/fixtures.h"

#include <QSqlQuery>

namespace {
class Empresas : public BancoModeloFixture
{
protected:
    void SetUp() override
    {
        BancoModeloFixture::SetUp();
        QSqlQuery q(banco());
        // The statements hold accented names, so they are converted explicitly from UTF-8. A
        // failed insert ends SetUp, and the test body is then not run.
        for (const char* sql : {"INSERT INTO \"empresas\" (\"id\", \"descricao\", \"nome\", \"apelido\", \"docfin\", \"status\") "
                                "VALUES ('a', 'Padaria', 'PADARIA SÃO JOÃO LTDA', 'PÃO QUENTE', '11.222.333/0001-44', 1)",
                                "INSERT INTO \"empresas\" (\"id\", \"descricao\", \"nome\", \"status\") VALUES ('b', 'Filial', 'ARMAZÉM', 0)",
                                "INSERT INTO \"empresas\" (\"id\", \"descricao\", \"nome\", \"status\") VALUES ('c', 'Velha', 'BAR', -2)"})
            ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql;
    }
    // Takes the first column, so the queries passed in must select the id first.
    QStringList ids(const ConsultaSQL& c)
    {
        QSqlQuery q(banco());
        q.prepare(c.texto);
        for (const QVariant& v : c.valores) q.addBindValue(v);
        EXPECT_TRUE(q.exec());
        QStringList r;
        while (q.next()) r << q.value(0).toString();
        return r;
    }
};
}

TEST_F(Empresas, PesquisaPorTextoEExcluidas)
{
    EXPECT_EQ(ids(consultaEmpresas("", false)), QStringList{"a"});
    EXPECT_EQ(ids(consultaEmpresas("", true)), (QStringList{"b", "a"})); // by name; -2 never listed
    // Only the apelido "PÃO QUENTE" contains this text, so the search has to cover that column
    // too.
    EXPECT_EQ(ids(consultaEmpresas(QStringLiteral("PÃO"), false)), QStringList{"a"});
    // Part of docfin, matched with its punctuation as stored.
    EXPECT_EQ(ids(consultaEmpresas("333/0001", false)), QStringList{"a"});
    // The quote is ordinary search text. If it ended the SQL string, the OR condition would list
    // companies.
    EXPECT_TRUE(ids(consultaEmpresas("' OR 1=1 --", true)).isEmpty());
}

// Picking an inactive company changes nothing; only-pick leaves the selection; change mode
// switches the session and config-local.ini.
TEST_F(Empresas, SelecaoEModoTroca)
{
    // An id that belongs to no test company, so an unchanged session can be told from a switched
    // one.
    SessaoGlobal.empresaId = "x";
    QString msg;
    EXPECT_FALSE(selecionarEmpresaDaPesquisa("b", "ARMAZÉM", 0, true, &msg));
    EXPECT_EQ(msg, QStringLiteral("Esta empresa não está \"Ativa\""));
    EXPECT_EQ(SessaoGlobal.empresaId, "x");

    // The last argument is off, so the call succeeds but neither the session nor the file changes;
    // getting "?" back means the key was not written.
    EXPECT_TRUE(selecionarEmpresaDaPesquisa("a", "PADARIA", 1, false));
    EXPECT_EQ(SessaoGlobal.empresaId, "x");
    EXPECT_EQ(lerINIString("Quorvel", "empresaselecionadaid", "config-local.ini", "?"), "?");

    EXPECT_TRUE(selecionarEmpresaDaPesquisa("a", QStringLiteral("PADARIA SÃO JOÃO LTDA"), 1, true));
    EXPECT_EQ(SessaoGlobal.empresaId, "a");
    EXPECT_EQ(SessaoGlobal.empresaNome, QStringLiteral("PADARIA SÃO JOÃO LTDA"));
    EXPECT_EQ(lerINIString("Quorvel", "empresaselecionadaid", "config-local.ini", ""), "a");
    EXPECT_EQ(lerINIString("Quorvel", "empresaselecionadanome", "config-local.ini", ""), QStringLiteral("PADARIA SÃO JOÃO LTDA"));

    // A rename only counts for the company currently selected. Here that is a, so the new name for
    // b is ignored, while the next call updates both the session and the file.
    atualizarNomeEmpresaSelecionada("b", "OUTRO NOME");
    EXPECT_EQ(SessaoGlobal.empresaNome, QStringLiteral("PADARIA SÃO JOÃO LTDA"));
    atualizarNomeEmpresaSelecionada("a", "NOVO NOME");
    EXPECT_EQ(SessaoGlobal.empresaNome, "NOVO NOME");
    EXPECT_EQ(lerINIString("Quorvel", "empresaselecionadanome", "config-local.ini", ""), "NOVO NOME");
}

TEST_F(Empresas, UltimaEmpresaAtivaNaoPodeSerDesativada)
{
    QString msg;
    // The result is the status to store. Company a is the only active one, so the request to
    // deactivate it is answered with 1 and a message.
    EXPECT_EQ(statusEmpresaAoSalvar("a", 1, false, &msg), 1);
    EXPECT_EQ(msg, "Voce precisa manter pelo menos 1 empresa ativa!");
    // Emptied so that the check below cannot see the message of the previous call.
    msg.clear();
    EXPECT_EQ(statusEmpresaAoSalvar("b", 0, false, &msg), 0); // already inactive: accepted
    EXPECT_TRUE(msg.isEmpty());
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("UPDATE \"empresas\" SET \"status\" = 1 WHERE \"id\" = 'b'"));
    // With b active as well, a may now become 0. The call only answers and does not write, which
    // is why two companies still count as active afterwards.
    EXPECT_EQ(statusEmpresaAoSalvar("a", 1, false, &msg), 0);
    EXPECT_EQ(contarEmpresasAtivas(), 2);
}

// The company's address is its active "enderecos" row: a new one gets the default label and
// country; saved twice with the company it stays one row, stamped for upload.
TEST_F(Empresas, EnderecoPrincipalUmaLinhaPorEmpresa)
{
    RegistroBuffer empresa("empresas");
    ASSERT_TRUE(empresa.abrirParaEdicao(banco(), "a", {}));
    RegistroFilho e = enderecoEmpresa();
    ASSERT_TRUE(e.abrir(banco(), "a"));
    // No address exists yet for company a, so opening it starts a new record instead of failing.
    EXPECT_EQ(e.registro().estado(), RegistroBuffer::Estado::Inserindo);
    EXPECT_EQ(e.registro().valor("nome").toString(), "PRINCIPAL");
    EXPECT_EQ(e.registro().valor("pais").toString(), "BRASIL");
    e.registro().definir("logradouro", "RUA DAS FLORES");
    ASSERT_TRUE(gravarMestreDetalhe(banco(), empresa, {&e}));

    // A second object, so the values below come from the database and not from the record still
    // held in e.
    RegistroFilho de_novo = enderecoEmpresa();
    ASSERT_TRUE(de_novo.abrir(banco(), "a"));
    // The same id shows that the saved row was found again and no second one was started.
    EXPECT_EQ(de_novo.registro().id(), e.registro().id());
    EXPECT_EQ(de_novo.registro().valor("logradouro").toString(), "RUA DAS FLORES");
    EXPECT_EQ(de_novo.registro().valor("origemtabela").toString(), "empresas");
    EXPECT_EQ(de_novo.registro().valor("sincronizado").toInt(), 0);
    de_novo.registro().definir("numero", "10");
    ASSERT_TRUE(gravarMestreDetalhe(banco(), empresa, {&de_novo}));
    QSqlQuery q(banco());
    // Counts without a status filter, so a duplicate marked as removed would be noticed too.
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM \"enderecos\" WHERE \"origemid\" = 'a'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
}
