/*
 * Runs the rights editor's functions against a test database: stored rights are read as a set, a
 * profile is applied to that set in memory, and the result is saved whole and then checked through
 * the same verificarPermissao the program calls. The second test makes one row of a save fail and
 * looks at what remains, and the third links cash registers to a person. Rights and links are
 * stored under the company in SessaoGlobal, so the order in which a test switches company and
 * writes decides what it proves.
 */
#include "core/access/funcaoEditorPermissoes.h"
#include "core/access/funcaoPermissoes.h"

#include "core/data/funcaoCarimbo.h"
#include "core/session/uVariaveisGlobais.h"
#include "support/fixtures.h"
#include "support/tabelasDeTeste.h"

#include <QSqlQuery>

namespace {
const QString kAdmin = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kJoao = QStringLiteral("a1b2c3d4e5f60718293a4b5c6d7e8f90");
const QString kEmpresaA = QStringLiteral("0f0e0d0c0b0a09080706050403020100");
const QString kEmpresaB = QStringLiteral("1f0e0d0c0b0a09080706050403020100");
}

// Logs in the account owner in company A over newly created tables. Since the owner passes
// permission checks by identity, the tests name kJoao explicitly when they check a stored right.
class EditorPermissoes : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {"permissoes", "pessoasvinculos", "caixas"});
        SessaoGlobal.firebaseLocalUID = kAdmin;
        SessaoGlobal.empresaId = kEmpresaA;
        SessaoGlobal.usuarioId = kAdmin;
    }
    // Counts the whole table, whatever the person, company or status, so a revoked right or an
    // inactive link that keeps its row still counts.
    int linhas(const QString& tabela)
    {
        QSqlQuery q(banco());
        q.exec("SELECT COUNT(*) FROM \"" + tabela + "\"");
        q.next();
        return q.value(0).toInt();
    }
};

TEST_F(EditorPermissoes, PerfilAplicadoEGravadoLidoPelasChecagens)
{
    // A right in company B, and a hidden menu the owner profile will untick.
    SessaoGlobal.empresaId = kEmpresaB;
    // gravarPermissao takes the company from the session, so the switch to company B has to come
    // before it.
    ASSERT_TRUE(gravarPermissao(kJoao, Permissao::ExcluirPessoas, true));
    SessaoGlobal.empresaId = kEmpresaA;
    ASSERT_TRUE(gravarPermissoesPessoa(kJoao, {Permissao::OcultarMenuAgro}));
    EXPECT_TRUE(verificarPermissao(Permissao::OcultarMenuAgro, false, kJoao));

    // aplicarPerfil only returns a new set; nothing is stored until the save below.
    const ConjuntoPermissoes dono = aplicarPerfil(PerfilPermissoes::Proprietario, lerPermissoesPessoa(kJoao));
    QString erro;
    ASSERT_TRUE(gravarPermissoesPessoa(kJoao, dono, &erro)) << erro.toStdString();
    for (const DefinicaoPermissao& d : tabelaPermissoes())
        EXPECT_EQ(verificarPermissao(d.permissao, false, kJoao), !ocultaMenu(d.permissao)) << d.texto;
    // The checks find the right by its text too, with one blank or two.
    EXPECT_TRUE(verificarPermissao(QStringLiteral("Pesquisar ") + QStringLiteral("Espécies"), false, kJoao));

    // A seller profile over nothing: its rights only; "Finalizar Venda" is not among them.
    ASSERT_TRUE(gravarPermissoesPessoa(kJoao, aplicarPerfil(PerfilPermissoes::VendedorSemFinanceiro, {})));
    // The owner's rights were stored just before, so reading back only 11 shows that a save also
    // revokes what its set leaves out. Finalizar Venda, for one, was held a moment ago.
    const ConjuntoPermissoes lidas = lerPermissoesPessoa(kJoao);
    EXPECT_EQ(lidas.size(), 11);
    EXPECT_TRUE(lidas.contains(Permissao::IniciarVenda));
    EXPECT_FALSE(lidas.contains(Permissao::FinalizarVenda));
    EXPECT_FALSE(lidas.contains(Permissao::ExcluirPessoas));
    // A profile adds to the ticks, the owner's also takes the hidden menus away.
    EXPECT_TRUE(aplicarPerfil(PerfilPermissoes::EntregadorMovel, lidas).contains(Permissao::IniciarVenda));
    EXPECT_FALSE(aplicarPerfil(PerfilPermissoes::Proprietario, {Permissao::OcultarMenuAjuda}).contains(Permissao::OcultarMenuAjuda));

    // Company B kept its own right.
    SessaoGlobal.empresaId = kEmpresaB;
    EXPECT_TRUE(verificarPermissao(Permissao::ExcluirPessoas, false, kJoao));
    EXPECT_EQ(lerPermissoesPessoa(kJoao).size(), 1);
    // The administrator's own row shows every box ticked.
    EXPECT_EQ(static_cast<size_t>(lerPermissoesPessoa(kAdmin).size()), tabelaPermissoes().size());
}

// One failing write rolls the whole save back and says so, naming the right.
TEST_F(EditorPermissoes, EscritaQueFalhaDesfazTudoEAvisa)
{
    // One right stored beforehand tells a rollback, which keeps it, from a save that wiped
    // everything.
    ASSERT_TRUE(gravarPermissoesPessoa(kJoao, {Permissao::AbrirCaixas}));
    const int antes = linhas("permissoes");
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("CREATE EXCEPTION \"e_recusada\" 'escrita recusada'"));
    // Refuses a single row, João's Assumir Entrega in company A, on insert or update alike. The
    // profile's other rows would be accepted, so a partial save would show in the checks below.
    ASSERT_TRUE(q.exec("CREATE TRIGGER \"t_recusa\" FOR \"permissoes\" BEFORE INSERT OR UPDATE AS BEGIN IF (NEW.\"id\" = '"
                       + idLinhaPermissao(kJoao, textoPermissao(Permissao::AssumirEntrega), kEmpresaA)
                       + "') THEN EXCEPTION \"e_recusada\"; END"));
    QString erro;
    EXPECT_FALSE(gravarPermissoesPessoa(kJoao, aplicarPerfil(PerfilPermissoes::Proprietario, {}), &erro));
    EXPECT_TRUE(erro.contains("Assumir Entrega")) << erro.toStdString();
    EXPECT_TRUE(erro.contains("escrita recusada")) << erro.toStdString();
    EXPECT_EQ(linhas("permissoes"), antes);
    EXPECT_EQ(lerPermissoesPessoa(kJoao), ConjuntoPermissoes{Permissao::AbrirCaixas});

    // Nothing is left open: the next save goes through.
    EXPECT_TRUE(gravarPermissoesPessoa(kJoao, {Permissao::IniciarVenda}));
    // The trigger is still there, but it refuses only the Assumir Entrega row, which this save
    // does not grant.
    EXPECT_EQ(lerPermissoesPessoa(kJoao), ConjuntoPermissoes{Permissao::IniciarVenda});
}

TEST_F(EditorPermissoes, VinculosDeCaixa)
{
    // The registers belong to company B while the session is in A, so the checks below can tell
    // which company a link records.
    for (auto [id, nome] : {std::pair{"c1", "Caixa Balcão"}, {"c2", "Adega"}})
        ASSERT_FALSE(inserirLinha(banco(), "caixas", {{"id", id}, {"nome", nome}, {"empresaid", kEmpresaB}}).isEmpty());
    QString erro;
    ASSERT_TRUE(vincularCaixa(kJoao, "c1", &erro)) << erro.toStdString();
    ASSERT_TRUE(vincularCaixa(kJoao, "c2"));
    QList<VinculoCaixa> v;
    ASSERT_TRUE(listarCaixasVinculados(kJoao, &v));
    ASSERT_EQ(v.size(), 2);
    EXPECT_EQ(v[0].caixanome, "Adega"); // by register name, whatever the company
    // Adega was linked second but sorts first, which leaves c1 at index 1. Its link id derives
    // from person and register.
    EXPECT_EQ(v[1].vinculoid, idVinculoCaixa(kJoao, "c1"));

    QSqlQuery q(banco());
    q.prepare("SELECT \"tabela\", \"empresaid\", \"pessoaid\", \"tabelaid\", \"status\", \"sincronizado\" FROM "
              "\"pessoasvinculos\" WHERE \"id\" = ?");
    q.addBindValue(idVinculoCaixa(kJoao, "c1"));
    ASSERT_TRUE(q.exec() && q.next());
    EXPECT_EQ(q.value(0).toString(), "caixas");
    // The link carries the session's company, not the register's.
    EXPECT_EQ(q.value(1).toString(), kEmpresaA);
    EXPECT_EQ(q.value(2).toString(), kJoao);
    EXPECT_EQ(q.value(3).toString(), "c1");
    EXPECT_EQ(q.value(4).toInt(), 1);
    EXPECT_EQ(q.value(5).toInt(), 0);
    // Closes the cursor left open after reading one row, before the table is changed again.
    q.finish();

    // Removing reports its real outcome; linking again reuses the row.
    ASSERT_TRUE(desvincularCaixa(v[1].vinculoid));
    ASSERT_TRUE(listarCaixasVinculados(kJoao, &v));
    // The same list goes from two entries to one, so listing replaces its contents rather than
    // appending.
    ASSERT_EQ(v.size(), 1);
    EXPECT_FALSE(desvincularCaixa("nao-existe", &erro));
    EXPECT_FALSE(erro.isEmpty());
    ASSERT_TRUE(vincularCaixa(kJoao, "c1"));
    // Three links were made, c1 twice, yet there are two rows: the id is the same for the same
    // person and register.
    EXPECT_EQ(linhas("pessoasvinculos"), 2);
    ASSERT_TRUE(listarCaixasVinculados(kJoao, &v));
    EXPECT_EQ(v.size(), 2);
}
