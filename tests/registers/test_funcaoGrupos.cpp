/*
 * Runs the query builders and membership helpers for groups and properties against a test
 * database, then checks the switch of the selected property. The fixture seeds people, a function,
 * four properties and one place; two of the tests add their own groups on top. A builder returns
 * SQL text with its bound values, which linhas() executes and ids() narrows to the id column, so
 * expected results read as ordered lists of strings. The last test leaves the queries aside and
 * follows one selection into the session, the signal and the settings file.
 */
#include "core/settings/funcaoConfigINI.h"
#include "core/session/notificacaoSessao.h"
#include "core/session/uVariaveisGlobais.h"
#include "registers/categorias/funcaoGrupos.h"
#include "registers/imoveis/funcaoImoveis.h"
#include "support/fixtures.h"

#include <QSqlQuery>

namespace {
class GruposImoveis : public BancoModeloFixture
{
protected:
    void SetUp() override
    {
        BancoModeloFixture::SetUp();
        // The four properties differ in what should hide or show them from E1: i1 is its own and
        // has an owner, i2 has a NULL company, i3 belongs to E2 and i4 carries the removed status
        // -2.
        executar({"INSERT INTO \"pessoas\" (\"id\", \"nome\") VALUES ('p1', 'ANA')",
                  "INSERT INTO \"pessoas\" (\"id\", \"nome\") VALUES ('p2', 'BRUNO')",
                  "INSERT INTO \"categorias\" (\"id\", \"tipo\", \"nome\") VALUES ('f1', 'funcoes', 'GERENTE')",
                  "INSERT INTO \"imoveis\" (\"id\", \"empresaid\", \"nome\", \"status\", \"proprietarioid\") "
                  "VALUES ('i1', 'E1', 'SEDE', 1, 'p1')",
                  "INSERT INTO \"imoveis\" (\"id\", \"empresaid\", \"nome\", \"status\") VALUES ('i2', NULL, 'FAZENDA', 1)",
                  "INSERT INTO \"imoveis\" (\"id\", \"empresaid\", \"nome\", \"status\") VALUES ('i3', 'E2', 'OUTRA', 1)",
                  "INSERT INTO \"imoveis\" (\"id\", \"empresaid\", \"nome\", \"status\") VALUES ('i4', 'E1', 'VELHO', -2)",
                  "INSERT INTO \"locais\" (\"id\", \"empresaid\", \"imovelid\", \"tipo\", \"nome\", \"status\") "
                  "VALUES ('l1', 'E1', 'i1', 1, 'SALA 1', 1)"});
    }
    // ASSERT_TRUE leaves only this helper, so a failing statement skips the rest of its list while
    // a calling test body goes on. Called from SetUp, the same failure keeps the test body from
    // running.
    void executar(std::initializer_list<const char*> sqls)
    {
        QSqlQuery q(banco());
        for (const char* sql : sqls) ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql;
    }
    // Values are bound by position, so their order must follow the placeholders in the text. NULL
    // and empty text both come back as "", and a column name the query does not have would look
    // the same.
    QList<QStringList> linhas(const ConsultaSQL& c, const QStringList& colunas)
    {
        QSqlQuery q(banco());
        q.prepare(c.texto);
        for (const QVariant& v : c.valores) q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << c.texto.toStdString();
        QList<QStringList> r;
        while (q.next()) {
            QStringList l;
            for (const QString& col : colunas) l << q.value(col).toString();
            r << l;
        }
        return r;
    }
    QStringList ids(const ConsultaSQL& c)
    {
        QStringList r;
        for (const QStringList& l : linhas(c, {"id"})) r << l[0];
        return r;
    }
};
}

// A membership is stamped for upload; the person counts as a member until it is removed; the
// group's list shows the members stored under the selected company, with their names.
TEST_F(GruposImoveis, MembrosDoGrupo)
{
    executar({"INSERT INTO \"grupos\" (\"id\", \"empresaid\", \"nome\", \"status\", \"tipo\") VALUES ('g1', 'E2', 'EQUIPE', 1, 1)"});
    QString erro;
    // A plain "no" leaves erro empty, which is how a caller tells it from a query that failed.
    EXPECT_FALSE(membroAtivo(banco(), "p1", "g1", "E1", &erro));
    EXPECT_TRUE(erro.isEmpty());
    // The group belongs to E2; the member is added while E1 is selected.
    const QString m1 = incluirMembro(banco(), "g1", "E1", {"p1", "f1", "i1", "l1"}, &erro);
    ASSERT_FALSE(m1.isEmpty()) << erro.toStdString();
    const QString m2 = incluirMembro(banco(), "g1", "E1", {"p2", "", "", ""});
    // The same person in the same group under E2 must not show up in E1's list, which is expected
    // to hold two rows further down.
    incluirMembro(banco(), "g1", "E2", {"p2", "", "", ""});
    EXPECT_TRUE(membroAtivo(banco(), "p1", "g1", "E1"));
    EXPECT_FALSE(membroAtivo(banco(), "p1", "g1", "E2"));

    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("SELECT \"sincronizado\", \"dataupdate\", \"status\", \"funcaoid\" FROM \"pessoasgrupos\" "
                       "WHERE \"id\" = '" + m2 + "'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
    EXPECT_FALSE(q.value(1).isNull());
    EXPECT_EQ(q.value(2).toInt(), 1);
    EXPECT_TRUE(q.value(3).isNull()); // nothing chosen is stored as nothing

    const auto membros = linhas(consultaMembros("g1", "E1"), {"id", "pessoanome", "funcaonome", "imovelnome", "comodonome"});
    // Asserted, since the lines below index into the list.
    ASSERT_EQ(membros.size(), 2);
    EXPECT_EQ(membros[0], (QStringList{m1, "ANA", "GERENTE", "SEDE", "SALA 1"}));
    EXPECT_EQ(membros[1][1], "BRUNO");

    // The new data replaces the old as a whole: the empty function clears GERENTE, and the
    // property moves to i2.
    ASSERT_TRUE(alterarMembro(banco(), m1, {"p1", "", "i2", ""}));
    EXPECT_EQ(linhas(consultaMembros("g1", "E1"), {"imovelnome", "funcaonome"})[0], (QStringList{"FAZENDA", ""}));
    // Removed: no longer listed, and the person may be added again.
    ASSERT_TRUE(q.exec("UPDATE \"pessoasgrupos\" SET \"status\" = 0 WHERE \"id\" = '" + m1 + "'"));
    EXPECT_FALSE(membroAtivo(banco(), "p1", "g1", "E1"));
    EXPECT_EQ(ids(consultaMembros("g1", "E1")), QStringList{m2});
}

TEST_F(GruposImoveis, GruposPorEmpresaTipoEStatus)
{
    executar({"INSERT INTO \"grupos\" (\"id\", \"empresaid\", \"nome\", \"status\", \"tipo\") VALUES ('a', 'E1', 'VENDAS', 1, 0)",
              "INSERT INTO \"grupos\" (\"id\", \"empresaid\", \"nome\", \"status\", \"tipo\") VALUES ('b', '', 'CLIENTES VIP', 1, 0)",
              "INSERT INTO \"grupos\" (\"id\", \"empresaid\", \"nome\", \"status\", \"tipo\") VALUES ('c', NULL, 'AMIGOS', 1, 0)",
              "INSERT INTO \"grupos\" (\"id\", \"empresaid\", \"nome\", \"status\", \"tipo\") VALUES ('d', 'E2', 'ALHEIO', 1, 0)",
              "INSERT INTO \"grupos\" (\"id\", \"empresaid\", \"nome\", \"status\", \"tipo\") VALUES ('e', 'E1', 'RH', 1, 1)",
              "INSERT INTO \"grupos\" (\"id\", \"empresaid\", \"nome\", \"status\", \"tipo\") VALUES ('f', 'E1', 'ANTIGO', 0, 0)",
              "INSERT INTO \"grupos\" (\"id\", \"empresaid\", \"nome\", \"status\", \"tipo\") VALUES ('g', 'E1', 'APAGADO', -2, 0)"});
    // With only the company given, the defaults leave out e (type 1), f (status 0) and g (-2), and
    // d belongs to E2. NULL and empty company both count as shared, and the order is by name:
    // AMIGOS, CLIENTES VIP, VENDAS.
    FiltroGrupos f{.empresaId = "E1"};
    EXPECT_EQ(ids(consultaGrupos(f)), (QStringList{"c", "b", "a"}));
    f.tipo = kGrupoAdministrativo;
    EXPECT_EQ(ids(consultaGrupos(f)), QStringList{"e"});
    f.tipo = kGrupoComum;
    f.status = 0;
    EXPECT_EQ(linhas(consultaGrupos(f), {"id", "statusnome"}), (QList<QStringList>{{"f", "Inativo"}}));
    f.status = 1;
    // Lower case on purpose: the text matches "CLIENTES VIP" in the middle of the name and
    // whatever the case.
    f.texto = "vip";
    EXPECT_EQ(ids(consultaGrupos(f)), QStringList{"b"});
}

// Properties of the selected company and of none, never removed ones; the owner filter and the
// text, bound as typed.
TEST_F(GruposImoveis, ImoveisDaEmpresa)
{
    FiltroImoveis f{.empresaId = "E1"};
    EXPECT_EQ(ids(consultaImoveis(f)), (QStringList{"i2", "i1"}));
    f.proprietarioId = "p1";
    EXPECT_EQ(linhas(consultaImoveis(f), {"id", "proprietarionome"}), (QList<QStringList>{{"i1", "ANA"}}));
    // The owner has to be cleared first, because FAZENDA has none and the text alone should find
    // it.
    f.proprietarioId.clear();
    f.texto = "zend";
    EXPECT_EQ(ids(consultaImoveis(f)), QStringList{"i2"});
    // Pasted into the SQL, this text would close the literal and match every row; bound as a
    // value, it is only a name nobody has.
    f.texto = "' OR 1=1 --";
    EXPECT_TRUE(ids(consultaImoveis(f)).isEmpty());
    // Resets the text and the company too. Asking outright for status -2 still does not bring back
    // i4.
    f = {};
    f.status = -2;
    EXPECT_TRUE(ids(consultaImoveis(f)).isEmpty());
    EXPECT_EQ(ids(consultaLocaisDoImovel("i1", kLocalComodo)), QStringList{"l1"});
    EXPECT_TRUE(ids(consultaLocaisDoImovel("i1", kLocalArea)).isEmpty());
}

TEST_F(GruposImoveis, TrocaDeImovel)
{
    // A start value that no selection produces, so a signal that never came differs from one with
    // an empty id.
    QString avisado = "?";
    // The lambda refers to a local variable, so the connection must be cut before the test ends.
    // The checks in between are EXPECTs, which do not return early and skip the disconnect.
    const auto ligacao = QObject::connect(&notificacaoSessao(), &NotificacaoSessao::imovelTrocado, [&](const QString& id) { avisado = id; });
    selecionarImovel("i2", "FAZENDA");
    EXPECT_EQ(SessaoGlobal.imovelId, "i2");
    EXPECT_EQ(SessaoGlobal.imovelNome, "FAZENDA");
    EXPECT_EQ(avisado, "i2");
    EXPECT_EQ(lerINIString("Quorvel", "imovel_selecionado_id", "config-local.ini", ""), "i2");
    EXPECT_EQ(lerINIString("Quorvel", "imovel_selecionado_nome", "config-local.ini", ""), "FAZENDA");
    QObject::disconnect(ligacao);
}
