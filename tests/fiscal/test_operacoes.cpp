/*
 * Checks the fiscal registers against an embedded test database: the listing of operations, the
 * validation of CFOP rules, the default sets of operations and rules, and the choice of the
 * internal ICMS rate. The fixture creates the tables and signs in a session whose user is also its
 * owner; each test then writes rows by raw SQL or through the code under test and compares what
 * comes back. Nearly all assertions read the tables again by SQL, so they see what was stored and
 * not only what a call returned.
 */
#include "core/access/funcaoPermissoes.h"
#include "core/data/funcaoCarimbo.h"
#include "core/session/uVariaveisGlobais.h"
#include "fiscal/cadastros/funcaoOperacoesFiscais.h"
#include "fiscal/cadastros/funcaoRegrasICMS.h"
#include "support/fixtures.h"
#include "support/tabelasDeTeste.h"

#include <QSqlQuery>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

// Holds the database helpers that the tests share. Rows go in through executar, single numbers
// come out through contar, and nomes runs a query built by the program with its bound values.
class CadastrosFiscais : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the tables are created in the database that banco()
        // returns.
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {"fiscaloperacoes", "fiscalregrascfops", "fiscalicms", "permissoes"});
        // Both identifiers are equal here, which lets the default sets be written without a stored
        // permission. The permission test changes only usuarioId, and the same calls are then
        // refused.
        SessaoGlobal.firebaseLocalUID = SessaoGlobal.usuarioId = "dono";
        SessaoGlobal.empresaId = "E1";
    }
    void executar(const QString& sql)
    {
        QSqlQuery q(banco());
        // A fatal assertion leaves only this helper, not the test that called it, so a failed
        // statement is reported and the test goes on to its own checks.
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }
    int contar(const QString& sql)
    {
        QSqlQuery q(banco());
        // A query that fails or gives no row yields -1, which no COUNT can return, so an SQL error
        // is never mistaken for an expected 0.
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }
    QStringList nomes(const ConsultaSQL& c)
    {
        QSqlQuery q(banco());
        q.prepare(c.texto);
        // Values are bound by position, so their order in the list has to follow the placeholders
        // in the text.
        for (const QVariant& v : c.valores) q.addBindValue(v);
        QStringList r;
        // The database error becomes the only element of the list, so the comparison fails and
        // prints the reason.
        if (!q.exec()) return {"erro: " + q.lastError().text()};
        while (q.next()) r << q.value("nome").toString() + "/" + q.value("tiponome").toString();
        return r;
    }
};

TEST_F(CadastrosFiscais, ListaFiltraPorModeloTipoDeVendaStatusETexto)
{
    // The five rows differ in the columns the filter reads. Row d has status 2 and must not appear
    // in any result; row e has type 7, which is neither entry nor exit and must still be listed,
    // as Desconhecido.
    executar("INSERT INTO \"fiscaloperacoes\" (\"id\", \"nome\", \"tipo\", \"nfe\", \"nfce\", \"comerciotipo\", \"status\") "
             "VALUES ('a', 'VENDA CONSUMIDOR', 1, 0, 1, 0, 1)");
    executar("INSERT INTO \"fiscaloperacoes\" (\"id\", \"nome\", \"tipo\", \"nfe\", \"nfce\", \"comerciotipo\", \"status\") "
             "VALUES ('b', 'VENDA 100% ATACADO', 1, 1, 0, 0, 1)");
    executar("INSERT INTO \"fiscaloperacoes\" (\"id\", \"nome\", \"tipo\", \"nfe\", \"nfce\", \"comerciotipo\", \"status\") "
             "VALUES ('c', 'COMPRA', 0, 1, 1, 3, 1)");
    executar("INSERT INTO \"fiscaloperacoes\" (\"id\", \"nome\", \"tipo\", \"nfe\", \"nfce\", \"comerciotipo\", \"status\") "
             "VALUES ('d', 'VENDA INATIVA', 1, 1, 1, 0, 2)");
    executar("INSERT INTO \"fiscaloperacoes\" (\"id\", \"nome\", \"tipo\", \"nfe\", \"nfce\", \"comerciotipo\", \"status\") "
             "VALUES ('e', 'ESTRANHA', 7, 1, 1, 0, 1)");
    struct Caso
    {
        FiltroOperacoesFiscais filtro;
        QStringList esperado;
    };
    // Results come in name order. With nfce 1 and comerciotipo 0, b drops out for its nfce 0, c
    // for its comerciotipo 3 and d for its status, which leaves e and a. The text " venda " finds
    // the names in capitals, so outer spaces and case do not count.
    const Caso casos[] = {
        {{}, {"COMPRA/Entrada", "ESTRANHA/Desconhecido", "VENDA 100% ATACADO/Saída", "VENDA CONSUMIDOR/Saída"}},
        {{.nfce = 1, .comerciotipo = 0}, {"ESTRANHA/Desconhecido", "VENDA CONSUMIDOR/Saída"}},
        {{.nfe = 1, .comerciotipo = 3}, {"COMPRA/Entrada"}},
        {{.texto = " venda "}, {"VENDA 100% ATACADO/Saída", "VENDA CONSUMIDOR/Saída"}},
        // The typed text is data: "%" is only a percent sign.
        {{.texto = "100%"}, {"VENDA 100% ATACADO/Saída"}},
        {{.texto = "' OR 1=1 --"}, {}},
    };
    for (const Caso& c : casos) EXPECT_EQ(nomes(consultaOperacoesFiscais(c.filtro)), c.esperado) << c.filtro.texto.toStdString();
}

TEST_F(CadastrosFiscais, RegrasDeCFOPRecusadasComAMensagemDoPrimeiroErro)
{
    struct Caso
    {
        int tipo;
        RegraCFOP regra;
        QString mensagem;
    };
    // The rules receive the option text as the lists offer it; validation has to reduce these two
    // to "102" and "0", so the positions 2 and 1 matter.
    const QString csosn102 = opcoesCSOSN().at(2).second;
    const QString origem0 = opcoesOrigem().at(1).second;
    // The last field and the operation type together fix the first digit of the CFOP: with 1 an
    // exit needs 5 and an entry needs 1, with 0 they need 6 and 2. Each refused row has one fault,
    // so the message can only come from that check.
    const Caso casos[] = {
        {kOperacaoSaida, {"5.102", csosn102, "", "00", "", origem0, 1}, ""},
        {kOperacaoSaida, {"510", csosn102, "", "00", "", origem0, 1}, "O Código CFOP deve ter 4 dígitos"},
        // Without a CSOSN a rule is refused, also for an issuer of the normal regime.
        {kOperacaoSaida, {"5102", "", "", "00", "", origem0, 1}, "O Código csosn deve ter 3 dígitos"},
        {kOperacaoSaida, {"5102", csosn102, "90", "00", "", origem0, 1}, "CSOSN Substituir não é valido"},
        {kOperacaoSaida, {"5102", csosn102, "", "00", "", origem0, 0}, "deve começar com número 6."},
        {kOperacaoEntrada, {"2102", csosn102, "", "00", "", origem0, 1}, "deve começar com número 1."},
        {kOperacaoEntrada, {"1102", csosn102, "", "00", "", origem0, 0}, "deve começar com número 2."},
        {kOperacaoSaida, {"5102", csosn102, "", "00", "", "", 1}, "O código origem \"\" não é valido"},
        {kOperacaoSaida, {"5102", csosn102, "", "0", "", origem0, 1}, "O Código cst deve ter 2 dígitos"},
    };
    for (const Caso& c : casos) {
        // Validation rewrites the rule it receives, for example "5.102" to "5102", so it works on
        // a copy of the constant case.
        RegraCFOP r = c.regra;
        const QString m = validarRegraCFOP(r, c.tipo);
        if (c.mensagem.isEmpty()) {
            EXPECT_TRUE(m.isEmpty()) << m.toStdString();
            EXPECT_EQ(r.cfop, "5102");
            EXPECT_EQ(r.csosn, "102");
            EXPECT_EQ(r.origem, "0");
        } else {
            // Some cases give only the end of the message, so it is searched for and not compared
            // whole.
            EXPECT_TRUE(m.contains(c.mensagem)) << m.toStdString() << " / " << c.mensagem.toStdString();
        }
    }
}

TEST_F(CadastrosFiscais, ConjuntosPadraoGravadosPelosIdsFixosEDevolvidosAoPadrao)
{
    ASSERT_TRUE(cadastrarOperacoesPadrao());
    // The second call must find the rows by their fixed ids: one operation and six rules remain,
    // not two and twelve.
    ASSERT_TRUE(cadastrarOperacoesPadrao());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"fiscaloperacoes\""), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"fiscalregrascfops\" WHERE \"operacaoid\" = '9b82fba0e02540a506f8edb4cfe7a386' "
                     "AND \"status\" = 1 AND \"sincronizado\" = 0"),
              6);
    EXPECT_TRUE(operacaoPadraoExiste(banco()));
    // Edited, removed and a rule of the user's own: the set comes back, the user's rule stays.
    executar("UPDATE \"fiscalregrascfops\" SET \"cfop\" = '5999', \"sincronizado\" = 1 WHERE \"id\" = "
             "'d1c26616c4c89a5e0ef04274e63c7849'");
    // Status -1 is enough for operacaoPadraoExiste to answer false although the row is still
    // there. The rate of 18 is set to see whether writing the set again keeps it.
    executar("UPDATE \"fiscaloperacoes\" SET \"status\" = -1, \"icmsaliquota\" = 18 WHERE \"id\" = "
             "'9b82fba0e02540a506f8edb4cfe7a386'");
    EXPECT_FALSE(operacaoPadraoExiste(banco()));
    executar("INSERT INTO \"fiscalregrascfops\" (\"id\", \"operacaoid\", \"cfop\", \"status\") VALUES ('minha', "
             "'9b82fba0e02540a506f8edb4cfe7a386', '5101', 1)");
    ASSERT_TRUE(cadastrarOperacoesPadrao());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"fiscalregrascfops\" WHERE \"id\" = 'd1c26616c4c89a5e0ef04274e63c7849' AND "
                     "\"cfop\" = '5102' AND \"sincronizado\" = 0"),
              1);
    // Writing the set again brings the status back to 1 but leaves the user's rate of 18 as it
    // was.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"fiscaloperacoes\" WHERE \"status\" = 1 AND \"icmsaliquota\" = 18"), 1);
    // Six rules of the set and the user's own one make seven; a rule inserted anew instead of
    // updated would make eight.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"fiscalregrascfops\""), 7);

    // The supplier return set has its own operation id, so its six rules are counted apart from
    // those above. It is meant for NF-e only, and each rule carries the replacement codes 900 and
    // 90.
    ASSERT_TRUE(cadastrarOperacaoDevolucaoFornecedor());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"fiscaloperacoes\" WHERE \"id\" = '35eca165128a422cb198fb16814a847c' AND "
                     "\"nfce\" = 0 AND \"nfe\" = 1"),
              1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"fiscalregrascfops\" WHERE \"operacaoid\" = '35eca165128a422cb198fb16814a847c' "
                     "AND \"csosnnovo\" = '900' AND \"cstnovo\" = '90'"),
              6);
}

TEST_F(CadastrosFiscais, ConjuntosPadraoExigemODireitoDeCadastrarOperacoes)
{
    SessaoGlobal.usuarioId = "func";
    // One warning is announced for each of the two calls below, before they run.
    msgs->esperar(Tipo::Avisar, "Cadastrar Operações Fiscais - (Administrador)");
    msgs->esperar(Tipo::Avisar, "Cadastrar Operações Fiscais - (Administrador)");
    QString erro;
    EXPECT_FALSE(cadastrarOperacoesPadrao(&erro));
    EXPECT_FALSE(cadastrarOperacaoDevolucaoFornecedor(&erro));
    // A refusal for lack of permission is told by the warning alone; the error text stays empty.
    EXPECT_TRUE(erro.isEmpty());
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"fiscaloperacoes\""), 0);
    // Granting the permission to the same user is the only change before the call succeeds.
    ASSERT_TRUE(gravarPermissao("func", Permissao::CadastrarOperacoesFiscais, true));
    EXPECT_TRUE(cadastrarOperacoesPadrao(&erro)) << erro.toStdString();
}

TEST_F(CadastrosFiscais, AliquotaInternaPorProdutoNCMOuEstado)
{
    // Run twice to show that the rows are not doubled: 27 remain, one for each of the 26 states
    // and the Federal District.
    ASSERT_TRUE(inicializarRegrasICMSEstados(banco()));
    ASSERT_TRUE(inicializarRegrasICMSEstados(banco()));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"fiscalicms\""), 27);
    // The id is the same for " sp" and "SP", so the state is trimmed and put in capitals before
    // the id is formed.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"fiscalicms\" WHERE \"id\" = '" + idRegraICMSEstado(" sp") + "' AND \"uf\" = 'SP'"), 1);
    executar("UPDATE \"fiscalicms\" SET \"aliquotainterna\" = 18 WHERE \"uf\" = 'SP'");
    // Builds an exception from the defaults for a new rule and the preparation done before saving.
    // The status goes in after the preparation, so the value asked for here is the one stored.
    const auto regra = [&](const QString& id, int tipo, const QString& ncm, const QString& preco, double aliquota, int status = 1) {
        QVariantMap c = valoresNovaRegraICMS();
        c.insert("id", id);
        c.insert("ncm", ncm);
        c.insert("precoid", preco);
        c.insert("aliquotainterna", aliquota);
        prepararRegraICMSParaGravar(c, tipo);
        c.insert("status", status);
        ASSERT_FALSE(inserirLinha(banco(), "fiscalicms", c).isEmpty());
    };
    regra("n4", kICMSExcecaoNCM, "2203", "", 12);
    regra("n8", kICMSExcecaoNCM, "22030000", "", 7);
    regra("n8b", kICMSExcecaoNCM, "22039999", "", 4);
    regra("inativa", kICMSExcecaoNCM, "2204", "", 1, 2);
    regra("prod", kICMSExcecaoProduto, "99999999", "preco1", 25);
    struct Caso
    {
        const char* preco;
        const char* ncm;
        const char* uf;
        double aliquota;
    };
    // The order is product, full NCM, four-digit group, then state. Thus "22031000" misses both
    // eight-digit rules and takes 12 from "2203", while "220" is too short for a group and falls
    // to the 18 of SP. RJ has its row but no rate set, and XX has no row; both give 0.
    const Caso casos[] = {
        {"preco1", "22030000", "SP", 25}, // the product first, with its NCM emptied on save
        {"", "22030000", "SP", 7},        // the full NCM matches that NCM only
        {"", "2203.99.99", "SP", 4},
        {"", "22031000", "SP", 12},       // another NCM of the group takes the group's rate
        {"", "2204", "SP", 18},           // an inactive exception counts for nothing
        {"", "220", "sp ", 18},
        {"", "", "RJ", 0},
        {"", "", "XX", 0},
    };
    for (const Caso& c : casos) EXPECT_EQ(aliquotaInternaICMS(banco(), c.preco, c.ncm, c.uf), c.aliquota) << c.ncm << "/" << c.uf;
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"fiscalicms\" WHERE \"id\" = 'prod' AND \"ncm\" = ''"), 1);
}
}
