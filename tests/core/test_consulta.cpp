#include "core/filtroSQL.h"
#include "core/modeloConsulta.h"
#include "support/fixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

namespace {
class Consulta : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        QSqlQuery q(banco());
        ASSERT_TRUE(q.exec("CREATE TABLE \"nomes\" (\"id\" varchar(32) NOT NULL PRIMARY KEY, \"nome\" varchar(20), "
                           "\"valor\" decimal(15,2), \"status\" integer)"))
            << q.lastError().text().toStdString();
    }
    void inserir(const QString& id, const QVariant& nome, const QVariant& valor = QVariant(), int status = 1)
    {
        QSqlQuery q(banco());
        q.prepare("INSERT INTO \"nomes\" (\"id\", \"nome\", \"valor\", \"status\") VALUES (?, ?, ?, ?)");
        q.addBindValue(id);
        q.addBindValue(nome);
        q.addBindValue(valor);
        q.addBindValue(status);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    QStringList ids(const FiltroSQL& f)
    {
        ModeloConsulta m;
        QString erro;
        EXPECT_TRUE(m.abrir(banco(), f.montar("SELECT * FROM \"nomes\"", " ORDER BY \"id\""), &erro))
            << erro.toStdString();
        m.buscarTodas();
        QStringList r;
        for (int i = 0; i < m.linhas(); ++i) r << m.valor(i, "id").toString();
        return r;
    }
};
}

// Whatever is typed reaches the database as data: quotes, "%", "_" and "\" are plain
// characters of a substring, and a text longer than the column simply finds nothing.
TEST_F(Consulta, TextoDigitadoEhSoDado)
{
    inserir("a", "D'ÁGUA");
    inserir("b", "50% OFF");
    inserir("c", "500 OFF");
    inserir("d", "A_B");
    inserir("e", "AXB");
    inserir("f", "C\\D");
    const struct
    {
        QString texto;
        QStringList esperados;
    } casos[] = {
        {"D'ÁG", {"a"}},
        {"0%", {"b"}},
        {"A_B", {"d"}},
        {"C\\D", {"f"}},
        {"' OR 1=1 --", {}},
        {QString(300, u'X'), {}},
        {"   ", {"a", "b", "c", "d", "e", "f"}},
    };
    for (const auto& c : casos) {
        FiltroSQL f;
        f.contem({"nome"}, c.texto);
        EXPECT_EQ(ids(f), c.esperados) << c.texto.left(20).toStdString();
    }
}

TEST_F(Consulta, CondicoesEstruturadas)
{
    inserir("a", "X", 1, 1);
    inserir("b", "", 2, 1);
    inserir("c", QVariant(), 3, 0);
    inserir("d", "Y", 4, -2);
    FiltroSQL f;
    f.maior("status", -1).igualOuVazio("nome", "X");
    EXPECT_EQ(ids(f), (QStringList{"a", "b", "c"}));

    FiltroSQL invalido;
    invalido.igual("status; DROP TABLE x", 1).igual("status", 1);
    EXPECT_FALSE(invalido.valido());
    EXPECT_EQ(invalido.clausula(), " WHERE \"status\" = ?"); // the bad name never reaches the text
    EXPECT_EQ(FiltroSQL::coluna("c.nome"), "c.\"nome\"");
    EXPECT_TRUE(FiltroSQL::coluna("C.Nome").isEmpty());
}

// Alternatives joined with OR keep their own values in order and stay inside the AND of the
// rest; empty ones add nothing and a bad one invalidates the filter.
TEST_F(Consulta, AlternativasComOu)
{
    inserir("a", "X", 1, 1);
    inserir("b", "Y", 2, 1);
    inserir("c", "Z", 2, 0);
    inserir("d", "X", 3, 0);
    FiltroSQL nomeX, valor2;
    nomeX.igual("nome", "X");
    valor2.igual("valor", 2);
    FiltroSQL f;
    f.igual("status", 1).algum({nomeX, valor2, FiltroSQL()});
    EXPECT_EQ(ids(f), (QStringList{"a", "b"}));

    FiltroSQL nada;
    nada.igual("status", 0).algum({FiltroSQL(), FiltroSQL()});
    EXPECT_EQ(ids(nada), (QStringList{"c", "d"}));

    FiltroSQL ruim;
    ruim.igual("x y", 1);
    FiltroSQL g;
    g.algum({nomeX, ruim});
    EXPECT_FALSE(g.valido());
}

// A long list shows its first rows at once and the rest arrives while the event loop is idle;
// the query is released once everything is read.
TEST_F(Consulta, LinhasChegamEmLotes)
{
    QSqlQuery q(banco());
    banco().transaction();
    q.prepare("INSERT INTO \"nomes\" (\"id\", \"nome\", \"status\") VALUES (?, ?, 1)");
    for (int i = 0; i < 3000; ++i) {
        q.addBindValue(QString("%1").arg(i, 5, 10, QChar('0')));
        q.addBindValue(QString("N%1").arg(i));
        ASSERT_TRUE(q.exec());
    }
    banco().commit();

    ModeloConsulta m;
    m.definirColunas({{"nome", "Nome"}});
    ASSERT_TRUE(m.abrir(banco(), {"SELECT * FROM \"nomes\" ORDER BY \"id\"", {}}));
    EXPECT_LT(m.linhas(), 3000);
    EXPECT_GT(m.linhas(), 0);
    EXPECT_FALSE(m.completo());
    EXPECT_TRUE(m.canFetchMore(QModelIndex()));

    // A row not read yet is still found.
    EXPECT_EQ(m.localizar("id", "02500"), 2500);

    QElapsedTimer t;
    t.start();
    while (!m.completo() && t.elapsed() < 10000) QCoreApplication::processEvents();
    EXPECT_TRUE(m.completo());
    EXPECT_EQ(m.linhas(), 3000);
    EXPECT_EQ(m.rowCount(), 3000);
}

TEST_F(Consulta, ErroDaConsultaDeixaModeloVazio)
{
    inserir("a", "X");
    ModeloConsulta m;
    m.definirColunas({{"nome", "Nome"}});
    ASSERT_TRUE(m.abrir(banco(), {"SELECT * FROM \"nomes\"", {}}));
    QString erro;
    EXPECT_FALSE(m.abrir(banco(), {"SELECT * FROM \"naoexiste\"", {}}, &erro));
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_FALSE(m.aberto());
    EXPECT_EQ(m.rowCount(), 0);
}

// Sorting works on the rows in memory: ascending, then descending on the same field; texts by
// the regional collation, NULL first, numbers by value.
TEST_F(Consulta, OrdenarAlternaDirecao)
{
    inserir("1", "banana", 10);
    inserir("2", QVariant(), 2);
    inserir("3", "Ábaco", 100);
    inserir("4", "cereja", 9.5);
    ModeloConsulta m;
    m.definirColunas({{"nome", "Nome"}, {"valor", "Valor"}});
    ASSERT_TRUE(m.abrir(banco(), {"SELECT * FROM \"nomes\" ORDER BY \"id\"", {}}));
    auto ordem = [&] {
        QStringList r;
        for (int i = 0; i < m.linhas(); ++i) r << m.valor(i, "id").toString();
        return r;
    };
    m.ordenar("nome");
    EXPECT_EQ(ordem(), (QStringList{"2", "3", "1", "4"}));
    m.ordenar("nome");
    EXPECT_EQ(ordem(), (QStringList{"4", "1", "3", "2"}));
    EXPECT_EQ(m.ordem(), Qt::DescendingOrder);
    m.ordenar("valor");
    EXPECT_EQ(ordem(), (QStringList{"2", "4", "1", "3"}));

    ModeloConsulta vazio;
    ASSERT_TRUE(vazio.abrir(banco(), {"SELECT * FROM \"nomes\" WHERE 1 = 0", {}}));
    vazio.ordenar("nome");
    EXPECT_TRUE(vazio.campoOrdenado().isEmpty());
}

// Fields a, b and one row holding x and a two-line value: "a\tb\t\r" then "x\ty\\nz\t\r\n".
TEST_F(Consulta, TextoTabularParaPlanilha)
{
    QSqlQuery q(banco());
    ASSERT_TRUE(q.exec("CREATE TABLE \"ab\" (\"a\" varchar(10), \"b\" varchar(10), \"n\" decimal(15,2))"));
    q.prepare("INSERT INTO \"ab\" VALUES (?, ?, ?)");
    q.addBindValue("x");
    q.addBindValue("y\r\nz");
    q.addBindValue(1234.5);
    ASSERT_TRUE(q.exec());
    ModeloConsulta m;
    ASSERT_TRUE(m.abrir(banco(), {"SELECT \"a\", \"b\", \"n\" FROM \"ab\"", {}}));
    EXPECT_EQ(dataSetParaTextoTab(m), QString("a\tb\tn\t\rx\ty\\nz\t1234,5\t\r\n"));
}
