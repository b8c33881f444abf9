/*
 * Checks how settings are stored and read back per company, and how category names are listed,
 * against tables created anew for each test. The tests write through gravarConfiguracao and read
 * through lerConfiguracao, then look at the stored row with plain SQL, so a mistake shared by both
 * functions would still show. The company selected in SessaoGlobal is shared state: it decides
 * what "*" means, so a test that changes it does so before the call that depends on it.
 */
#include "core/data/funcaoConfiguracoes.h"

#include "core/data/funcaoCarimbo.h"
#include "core/session/uVariaveisGlobais.h"
#include "support/tabelasDeTeste.h"
#include "support/fixtures.h"

#include <QSqlQuery>

class Configuracoes : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first because the lines below already use its database.
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {QStringLiteral("configuracoes"), QStringLiteral("categorias"),
                                    QStringLiteral("lancamentos")});
        // From here "*" stands for E1 until a test selects another company.
        SessaoGlobal.empresaId = QStringLiteral("E1");
    }
    struct Linha
    {
        QString empresaid, valor;
        // -1 tells a row that was not found from one stored with 0.
        int sincronizado = -1;
        bool existe = false;
    };
    Linha linha(const QString& id)
    {
        Linha l;
        QSqlQuery q(banco());
        q.prepare("SELECT \"empresaid\", \"valor\", \"sincronizado\" FROM \"configuracoes\" WHERE \"id\" = ?");
        q.addBindValue(id);
        // A failed query and a missing row both leave the defaults, so callers check existe first.
        if (q.exec() && q.next()) l = {q.value(0).toString(), q.value(1).toString(), q.value(2).toInt(), true};
        return l;
    }
    int contar(const QString& tabela)
    {
        QSqlQuery q(banco());
        q.exec("SELECT COUNT(*) FROM \"" + tabela + "\"");
        q.next();
        return q.value(0).toInt();
    }
    // Returns void because ASSERT_ macros need it; a failed insert leaves only this helper and the
    // test goes on.
    void inserir(const QString& tabela, const QVariantMap& campos)
    {
        QString erro;
        ASSERT_FALSE(inserirLinha(banco(), tabela, campos, &erro).isEmpty()) << erro.toStdString();
    }
};

TEST_F(Configuracoes, GravarELerPorEmpresa)
{
    const QString chave = QStringLiteral("financeiro_comissao");
    EXPECT_EQ(lerConfiguracao(chave, "*", "0"), "0");
    // The caller's default comes back as given, even when it is empty.
    EXPECT_EQ(lerConfiguracao(chave, "*", ""), "");

    ASSERT_TRUE(gravarConfiguracao(chave, "5", "*"));
    EXPECT_EQ(lerConfiguracao(chave, "*", "0"), "5");
    EXPECT_EQ(lerConfiguracao(chave, "E1", "0"), "5");
    EXPECT_EQ(lerConfiguracao(chave, "E2", "0"), "0");
    // The id is written out instead of calling idConfiguracao, so a change in how ids are built
    // fails here.
    const Linha l = linha(QStringLiteral("4abf67e7f74e811866dac00aadb14551")); // md5(key + company)
    ASSERT_TRUE(l.existe);
    EXPECT_EQ(l.empresaid, "E1");
    EXPECT_EQ(l.sincronizado, 0);

    // Same key and company: one row, updated and marked for upload again; another company:
    // a row of its own.
    QSqlQuery q(banco());
    // Set to 1 first, so the 0 read below can only come from the second write.
    ASSERT_TRUE(q.exec("UPDATE \"configuracoes\" SET \"sincronizado\" = 1"));
    ASSERT_TRUE(gravarConfiguracao(chave, "7,5", "E1"));
    ASSERT_TRUE(gravarConfiguracao(chave, "2", "E2"));
    // Three writes leave two rows: E1 was written twice and E2 once.
    EXPECT_EQ(contar("configuracoes"), 2);
    EXPECT_EQ(linha(idConfiguracao(chave, "E1")).valor, "7,5");
    EXPECT_EQ(linha(idConfiguracao(chave, "E1")).sincronizado, 0);
    EXPECT_EQ(lerConfiguracao(chave, "E2", "0"), "2");

    // A NULL value reads as empty, not as the default.
    ASSERT_TRUE(q.exec("UPDATE \"configuracoes\" SET \"valor\" = NULL WHERE \"empresaid\" = 'E2'"));
    EXPECT_EQ(lerConfiguracao(chave, "E2", "0"), "");
}

// With no company selected "*" means no company: the write stores an empty company under
// md5(key); the read finds the key in any company, the row without a company first.
TEST_F(Configuracoes, SemEmpresaSelecionada)
{
    const QString chave = QStringLiteral("comercio_taxaservicotipo");
    SessaoGlobal.empresaId = QStringLiteral("E9");
    ASSERT_TRUE(gravarConfiguracao(chave, "fixo", "*"));
    SessaoGlobal.empresaId.clear();
    EXPECT_EQ(lerConfiguracao(chave, "*", ""), "fixo");

    // Two rows now hold the key, "fixo" under E9 and this one with no company, so the reads below
    // show which one wins.
    ASSERT_TRUE(gravarConfiguracao(chave, "porcentagem", "*"));
    const Linha l = linha(QStringLiteral("a512fc7ab77a357e4df2a4ebfe1dfc87")); // md5(key)
    ASSERT_TRUE(l.existe);
    EXPECT_EQ(l.empresaid, "");
    EXPECT_EQ(lerConfiguracao(chave, "*", ""), "porcentagem");
    EXPECT_EQ(lerConfiguracao(chave, "", ""), "porcentagem");
}

TEST_F(Configuracoes, ErroDeBancoAvisaERespondePadrao)
{
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("DROP TABLE \"configuracoes\""));
    // The expected message is registered before the call that raises it.
    msgs->esperar(MensagensRoteirizadas::Tipo::Erro, "Não foi possível ler a configuração \"financeiro_comissao\"");
    EXPECT_EQ(lerConfiguracao("financeiro_comissao", "*", "0"), "0");
    msgs->esperar(MensagensRoteirizadas::Tipo::Erro, "Não foi possível gravar a configuração \"financeiro_comissao\"");
    EXPECT_FALSE(gravarConfiguracao("financeiro_comissao", "5", "*"));
}

TEST_F(Configuracoes, ListasDeCategorias)
{
    // PIX belongs to E2 while E1 is selected and is still listed; going in before BOLETO, it also
    // shows that the result is sorted.
    inserir("categorias", {{"tipo", "formasdepagamentos"}, {"nome", "PIX"}, {"status", 1}, {"empresaid", "E2"}});
    inserir("categorias", {{"tipo", "formasdepagamentos"}, {"nome", "BOLETO"}, {"status", 1}});
    inserir("categorias", {{"tipo", "formasdepagamentos"}, {"nome", "CHEQUE"}, {"status", 0}});
    inserir("categorias", {{"tipo", "produtos"}, {"nome", "BEBIDAS"}, {"status", 1}});
    // The old entry must be gone afterwards: the list is replaced, not appended to.
    QStringList nomes{"antigo"};
    ASSERT_TRUE(listarCategorias("formasdepagamentos", nomes));
    EXPECT_EQ(nomes, QStringList({"BOLETO", "PIX"}));
    // A type with no rows is a success with an empty list, not a failure.
    ASSERT_TRUE(listarCategorias("racas", nomes));
    EXPECT_TRUE(nomes.isEmpty());

    inserir("lancamentos", {{"empresaid", "E1"}, {"status", 1}, {"categoria", "VENDAS"}});
    inserir("lancamentos", {{"empresaid", "E1"}, {"status", 1}, {"categoria", "ALUGUEL"}});
    inserir("lancamentos", {{"empresaid", "E1"}, {"status", 1}, {"categoria", "VENDAS"}});
    inserir("lancamentos", {{"empresaid", "E1"}, {"status", 1}, {"categoria", ""}});
    inserir("lancamentos", {{"empresaid", "E1"}, {"status", -1}, {"categoria", "CANCELADA"}});
    inserir("lancamentos", {{"empresaid", "E2"}, {"status", 1}, {"categoria", "OUTRA EMPRESA"}});
    QStringList cats;
    ASSERT_TRUE(listarCategoriasLancamentos(cats));
    // VENDAS appears once despite two rows, the empty category is kept and sorts first, and the
    // rows with status -1 or of E2 are left out.
    EXPECT_EQ(cats, QStringList({"", "ALUGUEL", "VENDAS"}));
}
