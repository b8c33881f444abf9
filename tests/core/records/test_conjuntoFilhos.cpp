#include "core/records/conjuntoFilhos.h"
#include "core/records/registroBuffer.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"
#include "support/tabelasDeTeste.h"

#include <QSqlQuery>

namespace {
// The guests of two occupations on Firebird: the active ones of o1 are the set.
class ConjuntoFilhosTeste : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        criarTabelasTeste(banco(), {"ocupacoes", "ocupacoespessoas", "pessoas"});
        executarSQL(banco(), "INSERT INTO \"ocupacoes\" (\"id\", \"status\") VALUES ('o1', 0)");
        executarSQL(banco(), "INSERT INTO \"pessoas\" (\"id\", \"nome\") VALUES ('p1', 'ANA')");
        executarSQL(banco(), "INSERT INTO \"ocupacoespessoas\" (\"id\", \"ocupacaoid\", \"pessoaid\", \"status\") VALUES "
                             "('g1', 'o1', 'p1', 1)");
        executarSQL(banco(), "INSERT INTO \"ocupacoespessoas\" (\"id\", \"ocupacaoid\", \"pessoaid\", \"status\") VALUES "
                             "('g2', 'o1', 'p2', -1)");
        executarSQL(banco(), "INSERT INTO \"ocupacoespessoas\" (\"id\", \"ocupacaoid\", \"pessoaid\", \"status\") VALUES "
                             "('g3', 'o2', 'p2', 1)");
    }
    const ConjuntoFilhos hospedes{"ocupacoespessoas", "ocupacaoid", {{"status", 1}}};
};
}

// The set is the key's rows that pass the filters: counted, searched, listed with joins; a row
// added carries the key, the filters and the stamp, and a unique column keeps the row there is.
TEST_F(ConjuntoFilhosTeste, ListaContaEIncluiSemRepetir)
{
    EXPECT_EQ(hospedes.contar(banco(), "o1"), 1);
    EXPECT_EQ(hospedes.procurar(banco(), "o1", "pessoaid", "p1").value_or("?"), "g1");
    // A removed guest and another occupation's are not in the set.
    EXPECT_EQ(hospedes.procurar(banco(), "o1", "pessoaid", "p2").value_or("?"), "");

    bool incluido = true;
    QString erro;
    EXPECT_EQ(hospedes.incluir(banco(), "o1", {{"pessoaid", "p1"}}, "pessoaid", &incluido, &erro), "g1");
    EXPECT_FALSE(incluido);
    const QString novo = hospedes.incluir(banco(), "o1", {{"pessoaid", "p2"}}, "pessoaid", &incluido, &erro);
    ASSERT_FALSE(novo.isEmpty()) << erro.toStdString();
    EXPECT_TRUE(incluido);
    EXPECT_EQ(valorSQL(banco(), "SELECT \"status\" FROM \"ocupacoespessoas\" WHERE \"id\" = ?", {novo}).toInt(), 1);
    EXPECT_EQ(valorSQL(banco(), "SELECT \"sincronizado\" FROM \"ocupacoespessoas\" WHERE \"id\" = ?", {novo}).toInt(), 0);
    EXPECT_EQ(hospedes.contar(banco(), "o1"), 2);

    const ConsultaSQL c = hospedes.consulta("o1", "p.\"nome\" AS \"pessoanome\"",
                                            "LEFT JOIN \"pessoas\" p ON p.\"id\" = f.\"pessoaid\"", "f.\"id\"");
    QSqlQuery q(banco());
    q.prepare(c.texto);
    for (const QVariant& v : c.valores) q.addBindValue(v);
    ASSERT_TRUE(q.exec());
    QStringList nomes;
    while (q.next()) nomes << q.value("pessoaid").toString() + ":" + q.value("pessoanome").toString();
    nomes.sort();
    EXPECT_EQ(nomes, (QStringList{"p1:ANA", "p2:"}));
    // A name that is not an identifier never reaches the database as SQL.
    const ConjuntoFilhos ruim("ocupacoespessoas", "ocupacaoid; DROP", {});
    EXPECT_EQ(ruim.contar(banco(), "o1"), -1);
}

// The main row and the writes that go with it are stored together or not at all; a failure
// leaves the buffer in edit with its changes.
TEST_F(ConjuntoFilhosTeste, MestreComFilhosNumaTransacao)
{
    RegistroBuffer ocupacao("ocupacoes");
    ASSERT_TRUE(ocupacao.carregar(banco(), "o1"));
    ocupacao.definir("status", -1);
    QString erro;
    // The step writes its row and then fails: the row goes with the rollback.
    EXPECT_FALSE(gravarMestreComFilhos(banco(), ocupacao, [this](QSqlDatabase& db, QString* motivo) {
        hospedes.incluir(db, "o1", {{"pessoaid", "p8"}}, {}, nullptr, motivo);
        *motivo = "falhou";
        return false;
    }, &erro));
    EXPECT_EQ(hospedes.contar(banco(), "o1"), 1);
    EXPECT_EQ(erro, "falhou");
    EXPECT_EQ(ocupacao.estado(), RegistroBuffer::Estado::Editando);
    EXPECT_EQ(ocupacao.valor("status").toInt(), -1);
    EXPECT_EQ(valorSQL(banco(), "SELECT \"status\" FROM \"ocupacoes\" WHERE \"id\" = 'o1'").toInt(), 0);

    ASSERT_TRUE(gravarMestreComFilhos(banco(), ocupacao, [this](QSqlDatabase& db, QString* motivo) {
        return !hospedes.incluir(db, "o1", {{"pessoaid", "p9"}}, {}, nullptr, motivo).isEmpty();
    }, &erro)) << erro.toStdString();
    EXPECT_EQ(valorSQL(banco(), "SELECT \"status\" FROM \"ocupacoes\" WHERE \"id\" = 'o1'").toInt(), -1);
    EXPECT_EQ(hospedes.contar(banco(), "o1"), 2);
}

// A window's listing narrows the set further: a row whose column differs from the value or is
// NULL stays, one holding the value is left out; a bad column gives no listing of other rows.
TEST_F(ConjuntoFilhosTeste, ListagemComCondicoes)
{
    executarSQL(banco(), "INSERT INTO \"ocupacoespessoas\" (\"id\", \"ocupacaoid\", \"pessoaid\", \"status\") VALUES ('g4', 'o1', 'p4', NULL)");
    const ConjuntoFilhos todos{"ocupacoespessoas", "ocupacaoid"};
    const auto ids = [this](const ConsultaSQL& c) {
        QSqlQuery q(banco());
        QStringList r;
        if (!q.prepare(c.texto)) return QStringList{"recusada"};
        for (const QVariant& v : c.valores) q.addBindValue(v);
        if (!q.exec()) return QStringList{"recusada"};
        while (q.next()) r << q.value("id").toString();
        return r;
    };
    EXPECT_EQ(ids(todos.consulta("o1", {}, {}, "f.\"id\"", "f", FiltroSQL().diferenteOuNulo("f.status", -1))),
              (QStringList{"g1", "g4"}));
    EXPECT_EQ(ids(todos.consulta("o1", {}, {}, "f.\"id\"", "f", FiltroSQL().maior("f.status", -1))), (QStringList{"g1"}));
    EXPECT_EQ(ids(todos.consulta("o1", {}, {}, {}, "f", FiltroSQL().igual("f.status; DROP", 1))), (QStringList{"recusada"}));
}
