#include "core/data/filtroSQL.h"
#include "core/records/modeloConsulta.h"
#include "core/records/modeloFiltroMemoria.h"
#include "support/fixtures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QThreadPool>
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
    inserir("g", "A(1)[2]{3}|B^*+?-");
    const struct
    {
        QString texto;
        QStringList esperados;
    } casos[] = {
        {"D'ÁG", {"a"}},
        {"0%", {"b"}},
        {"A_B", {"d"}},
        {"C\\D", {"f"}},
        {"a(1)[2]{3}|b^*+?-", {"g"}},
        {"(1)[", {"g"}},
        {"A.B", {}},
        {"' OR 1=1 --", {}},
        {QString(300, u'X'), {}},
        {"   ", {"a", "b", "c", "d", "e", "f", "g"}},
    };
    for (const auto& c : casos) {
        FiltroSQL f;
        f.contem({"nome"}, c.texto);
        EXPECT_EQ(ids(f), c.esperados) << c.texto.left(20).toStdString();
    }
}

// The search text matches the way a user types: case and accents are ignored on both sides,
// on both dialects, and the value is still bound (a quote stays a quote).
TEST_F(Consulta, TextoIgnoraCaixaEAcentos)
{
    inserir("a", "PADARIA PÃO QUENTE");
    inserir("b", "Açaí da Esquina");
    inserir("c", "PAPELARIA");
    inserir("d", "D'ÁGUA");
    const struct
    {
        QString texto;
        QStringList esperados;
    } casos[] = {
        {"pão", {"a"}}, {"pao", {"a"}}, {"PAO", {"a"}}, {"Pão", {"a"}},
        {"ACAI", {"b"}}, {"açaí DA", {"b"}}, {"d'agua", {"d"}}, {"pa", {"a", "c"}}, {"' OR 1=1 --", {}},
    };
    QSqlDatabase lite = QSqlDatabase::addDatabase("QSQLITE", "consulta-sqlite");
    lite.setDatabaseName(":memory:");
    ASSERT_TRUE(lite.open());
    {
        QSqlQuery q(lite);
        ASSERT_TRUE(q.exec("CREATE TABLE \"nomes\" (\"id\" varchar(32), \"nome\" varchar(20))"));
        for (const auto& [id, nome] : {std::pair{"a", "PADARIA PÃO QUENTE"}, {"b", "Açaí da Esquina"}, {"c", "PAPELARIA"}, {"d", "D'ÁGUA"}}) {
            q.prepare("INSERT INTO \"nomes\" VALUES (?, ?)");
            q.addBindValue(id);
            q.addBindValue(nome);
            ASSERT_TRUE(q.exec());
        }
    }
    for (const auto& c : casos) {
        FiltroSQL f;
        f.contem({"nome"}, c.texto);
        EXPECT_EQ(ids(f), c.esperados) << "Firebird: " << c.texto.toStdString();

        FiltroSQL fl(DialetoSQL::SQLite);
        fl.contem({"nome"}, c.texto);
        ModeloConsulta m;
        QString erro;
        ASSERT_TRUE(m.abrir(lite, fl.montar("SELECT * FROM \"nomes\"", " ORDER BY \"id\""), &erro)) << erro.toStdString();
        m.buscarTodas();
        QStringList r;
        for (int i = 0; i < m.linhas(); ++i) r << m.valor(i, "id").toString();
        EXPECT_EQ(r, c.esperados) << "SQLite: " << c.texto.toStdString();
    }
    lite.close();
}

// Columns of digits and codes are compared exactly as given, on both dialects: nothing folded,
// and wildcards still plain characters.
TEST_F(Consulta, TextoExatoSemDobrar)
{
    const std::pair<const char*, const char*> linhas[] = {{"a", "PÃO 50%"}, {"b", "pão 500"}, {"c", "A_B"}, {"d", "AXB"}};
    for (const auto& [id, nome] : linhas) inserir(id, QString::fromUtf8(nome));
    QSqlDatabase lite = QSqlDatabase::addDatabase("QSQLITE", "exato-sqlite");
    lite.setDatabaseName(":memory:");
    ASSERT_TRUE(lite.open());
    {
        QSqlQuery q(lite);
        ASSERT_TRUE(q.exec("CREATE TABLE \"nomes\" (\"id\" varchar(32), \"nome\" varchar(20))"));
        for (const auto& [id, nome] : linhas) {
            q.prepare("INSERT INTO \"nomes\" VALUES (?, ?)");
            q.addBindValue(id);
            q.addBindValue(QString::fromUtf8(nome));
            ASSERT_TRUE(q.exec());
        }
    }
    const struct
    {
        QString texto;
        QStringList esperados;
    } casos[] = {
        {"50%", {"a"}}, {"0", {"a", "b"}}, {"PÃO", {"a"}}, {"pao", {}}, {"PAO", {}},
        {"A_B", {"c"}}, {"_", {"c"}}, {"' OR 1=1 --", {}},
    };
    for (const auto& c : casos) {
        FiltroSQL f;
        f.contemExato({"nome"}, c.texto);
        EXPECT_EQ(ids(f), c.esperados) << "Firebird: " << c.texto.toStdString();

        FiltroSQL fl(DialetoSQL::SQLite);
        fl.contemExato({"nome"}, c.texto);
        ModeloConsulta m;
        QString erro;
        ASSERT_TRUE(m.abrir(lite, fl.montar("SELECT * FROM \"nomes\"", " ORDER BY \"id\""), &erro)) << erro.toStdString();
        m.buscarTodas();
        QStringList r;
        for (int i = 0; i < m.linhas(); ++i) r << m.valor(i, "id").toString();
        EXPECT_EQ(r, c.esperados) << "SQLite: " << c.texto.toStdString();
    }
    lite.close();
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
    while ((m.carregando() || !m.completo()) && t.elapsed() < 10000) QCoreApplication::processEvents();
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

// A record's rows read whole through the kept statement: every row at once, the same fields,
// values and texts as the driver's reading, a row committed since seen at the next opening, and
// a failure told as abrir tells it.
TEST_F(Consulta, AberturaCompletaComoALeituraDoDriver)
{
    QSqlQuery q(banco());
    banco().transaction();
    q.prepare("INSERT INTO \"nomes\" (\"id\", \"nome\", \"valor\", \"status\") VALUES (?, ?, ?, ?)");
    for (int i = 0; i < 300; ++i) {
        q.addBindValue(QString("%1").arg(i, 5, 10, QChar('0')));
        q.addBindValue(i % 7 == 0 ? QVariant() : QVariant(QString("N%1").arg(i)));
        q.addBindValue(i % 5 == 0 ? QVariant() : QVariant(i * 1.25));
        q.addBindValue(i % 3);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    banco().commit();
    const QList<ColunaGrade> colunas = {{"nome", "Nome"},
                                        {"valor", "Valor", 100, FormatoCampo::Moeda},
                                        {"status", "Situação", 100, FormatoCampo::Padrao, Qt::AlignLeft, {{"1", "Ativa"}}},
                                        {"dobro", "Dobro"}};
    const ConsultaSQL sql{"SELECT n.*, n.\"valor\" * 2 AS dobro FROM \"nomes\" n WHERE n.\"status\" >= ? ORDER BY n.\"id\"", {0}};
    ModeloConsulta driver, completa;
    driver.definirColunas(colunas);
    completa.definirColunas(colunas);
    ASSERT_TRUE(driver.abrir(banco(), sql));
    driver.buscarTodas();
    QString erro;
    ASSERT_TRUE(completa.abrirCompleta(sql, &erro)) << erro.toStdString();
    EXPECT_TRUE(completa.completo());
    EXPECT_FALSE(completa.canFetchMore(QModelIndex()));
    ASSERT_EQ(completa.linhas(), 300);
    EXPECT_EQ(completa.campos(), driver.campos());
    for (int l = 0; l < 300; ++l) {
        for (const QString& campo : driver.campos()) {
            EXPECT_EQ(completa.valor(l, campo).isNull(), driver.valor(l, campo).isNull()) << l << campo.toStdString();
            EXPECT_EQ(completa.texto(l, campo), driver.texto(l, campo)) << l << campo.toStdString();
        }
        for (int c = 0; c < colunas.size(); ++c)
            EXPECT_EQ(completa.data(completa.index(l, c)), driver.data(driver.index(l, c))) << l << c;
    }

    inserir("99999", "ULTIMA", 1, 1);
    ASSERT_TRUE(completa.abrirCompleta(sql));
    ASSERT_EQ(completa.linhas(), 301);
    EXPECT_EQ(completa.valor(300, "nome").toString(), "ULTIMA");

    EXPECT_FALSE(completa.abrirCompleta({"SELECT * FROM \"naoexiste\"", {}}, &erro));
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_FALSE(completa.aberto());
    EXPECT_EQ(completa.rowCount(), 0);
}

// Firebird names an unquoted alias in upper case: the grid column and the callers still find
// the field by the name they give it, also when the query itself is read in the background.
TEST_F(Consulta, AliasSemAspasEncontradoPeloNome)
{
    inserir("a", "X", 2.5);
    const ConsultaSQL sql{"SELECT \"nome\", \"valor\" * 2 AS dobro, \"valor\" AS \"valor\" FROM \"nomes\"", {}};
    ModeloConsulta m;
    m.definirColunas({{"nome", "Nome"}, {"dobro", "Dobro"}, {"valor", "Valor"}});
    ASSERT_TRUE(m.abrir(banco(), sql));
    ASSERT_EQ(m.linhas(), 1);
    EXPECT_TRUE(m.campos().contains("DOBRO")) << m.campos().join(',').toStdString();
    EXPECT_EQ(m.indiceCampo("dobro"), m.indiceCampo("DOBRO"));
    EXPECT_DOUBLE_EQ(m.valor(0, "dobro").toDouble(), 5.0);
    // The column shows the value: the same text the field gives by its own name.
    EXPECT_FALSE(m.data(m.index(0, 1)).toString().isEmpty());
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), m.texto(0, "DOBRO"));
    EXPECT_EQ(m.indiceCampo("naoexiste"), -1);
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

// The in-memory filter: folded on both sides, a match never spans two fields, a longer text
// narrows the rows shown, coded values match by their texts, and rows read later and a sort of
// the source are followed.
TEST_F(Consulta, FiltroEmMemoria)
{
    inserir("a", "PADARIA PÃO QUENTE", 1, 1);
    inserir("b", "Açaí", 2, 0);
    inserir("c", "PAPELARIA", 3, 1);
    ModeloConsulta m;
    m.definirColunas({{"nome", "Nome"}, {"status", "Status", 60, FormatoCampo::Padrao, Qt::AlignLeft, {{"1", "Ativa"}, {"0", "Inativa"}}}});
    ASSERT_TRUE(m.abrir(banco(), {"SELECT * FROM \"nomes\" ORDER BY \"id\"", {}}));
    EXPECT_EQ(m.data(m.index(1, 1)).toString(), "Inativa");
    EXPECT_EQ(m.texto(0, "status"), "Ativa");
    ModeloFiltroMemoria f;
    f.definirFonte(&m);
    auto ids = [&] {
        QStringList r;
        for (int i = 0; i < f.rowCount(); ++i) r << m.valor(f.mapToSource(f.index(i, 0)).row(), "id").toString();
        return r;
    };
    const struct
    {
        QString texto;
        QStringList esperados;
    } casos[] = {
        {"pa", {"a", "c"}}, {"pao", {"a"}}, {"PÃO", {"a"}}, {"Pão q", {"a"}}, {"ACAI", {"b"}},
        {"inativa", {"b"}}, {"quente1", {}}, {"ria", {"a", "c"}}, {"  ", {"a", "b", "c"}},
    };
    for (const auto& c : casos) {
        f.filtrar(c.texto);
        EXPECT_EQ(ids(), c.esperados) << c.texto.toStdString();
    }
    f.filtrar("a");
    EXPECT_EQ(f.mapFromSource(m.index(1, 0)).row(), 1);
    m.ordenar("nome"); // Açaí, PADARIA, PAPELARIA
    EXPECT_EQ(ids(), (QStringList{"b", "a", "c"}));
    EXPECT_EQ(f.data(f.index(0, 0)).toString(), "Açaí");

    // Rows read in later batches are filtered as they arrive.
    for (int i = 0; i < 600; ++i) inserir(QString("z%1").arg(i, 3, 10, QChar('0')), i == 599 ? "ÚLTIMA PÃO" : "OUTRA");
    m.definirLeituraEmSegundoPlano(false);
    ASSERT_TRUE(m.abrir(banco(), {"SELECT * FROM \"nomes\" ORDER BY \"id\"", {}}));
    f.filtrar("pao");
    EXPECT_EQ(ids(), QStringList{"a"});
    m.buscarTodas();
    EXPECT_EQ(ids(), (QStringList{"a", "z599"}));
}

// A keystroke's filter in slices of the event loop: the rows shown stay until its pass ends,
// a newer text replaces a pass under way (only the newest is shown, one end told), rows read
// during a pass are looked at, and each text ends with the rows filtrar shows for it.
TEST_F(Consulta, FiltroEmEtapasNovoTextoVence)
{
    banco().transaction();
    for (int i = 0; i < 400; ++i)
        inserir(QString("r%1").arg(i, 3, 10, QChar('0')), i % 3 == 0 ? QString("PÃO %1").arg(i) : QString("BOLO %1").arg(i));
    banco().commit();
    ModeloConsulta m;
    m.definirColunas({{"nome", "Nome"}});
    m.definirLeituraEmSegundoPlano(false);
    ASSERT_TRUE(m.abrir(banco(), {"SELECT * FROM \"nomes\" ORDER BY \"id\"", {}}));
    ASSERT_FALSE(m.completo()); // the rest arrives during the first pass
    ModeloFiltroMemoria f;
    f.definirFonte(&m);
    // A condition slow enough that no pass ends in one slice.
    f.definirCondicao([](int) {
        QElapsedTimer t;
        t.start();
        while (t.nsecsElapsed() < 200000) {}
        return true;
    });
    int fins = 0;
    QObject::connect(&f, &ModeloFiltroMemoria::filtroConcluido, [&] { ++fins; });
    auto ids = [](const ModeloFiltroMemoria& x) {
        QStringList r;
        for (int i = 0; i < x.rowCount(); ++i) r << x.fonte()->valor(x.mapToSource(x.index(i, 0)).row(), "id").toString();
        return r;
    };
    auto esperar = [&] {
        while (f.filtrando()) QCoreApplication::processEvents();
    };
    const int antes = f.rowCount();
    f.filtrarEmEtapas("bolo");
    ASSERT_TRUE(f.filtrando());
    EXPECT_EQ(f.rowCount(), antes);
    m.buscarTodas();
    f.filtrarEmEtapas("pao");
    esperar();
    EXPECT_EQ(fins, 1);
    EXPECT_EQ(f.texto(), "pao");

    ModeloFiltroMemoria referencia;
    referencia.definirFonte(&m);
    for (const char* texto : {"pao", "pao 3", "pao 39", "bolo", "", "  ", "o 1", "nada"}) {
        f.filtrarEmEtapas(texto);
        esperar();
        referencia.filtrar(texto);
        EXPECT_EQ(ids(f), ids(referencia)) << texto;
    }
    EXPECT_EQ(ids(f), QStringList());
}

// A changed condition in slices: the rows shown stay until the pass ends, a newer pass replaces
// one under way (one end told), concluirPasso ends it at once, a pass over the rows shown looks
// at the extra rows named, and the text of a keystroke does not drop a condition's pass.
TEST_F(Consulta, CondicaoEmEtapasNovaVence)
{
    banco().transaction();
    for (int i = 0; i < 400; ++i) inserir(QString("r%1").arg(i, 3, 10, QChar('0')), QString("ITEM %1").arg(i));
    banco().commit();
    ModeloConsulta m;
    m.definirColunas({{"nome", "Nome"}});
    ASSERT_TRUE(m.abrir(banco(), {"SELECT * FROM \"nomes\" ORDER BY \"id\"", {}}));
    m.buscarTodas();
    int limite = 400; // rows below it pass
    ModeloFiltroMemoria f;
    f.definirFonte(&m);
    // A condition slow enough that no pass ends in one slice.
    f.definirCondicao([&](int l) {
        QElapsedTimer t;
        t.start();
        while (t.nsecsElapsed() < 200000) {}
        return l < limite;
    });
    int fins = 0;
    QObject::connect(&f, &ModeloFiltroMemoria::filtroConcluido, [&] { ++fins; });
    auto esperar = [&] {
        while (f.filtrando()) QCoreApplication::processEvents();
    };
    ASSERT_EQ(f.rowCount(), 400);
    limite = 100;
    f.reaplicarEmEtapas();
    ASSERT_TRUE(f.filtrando());
    EXPECT_EQ(f.rowCount(), 400);
    limite = 50;
    f.reaplicarEmEtapas();
    esperar();
    EXPECT_EQ(fins, 1);
    EXPECT_EQ(f.rowCount(), 50);

    limite = 10;
    f.reaplicarSobreListadasEmEtapas({300});
    f.concluirPasso();
    EXPECT_FALSE(f.filtrando());
    EXPECT_EQ(f.rowCount(), 10);
    limite = 400;
    f.reaplicarSobreListadasEmEtapas({300});
    f.concluirPasso();
    ASSERT_EQ(f.rowCount(), 11);
    EXPECT_EQ(f.mapToSource(f.index(10, 0)).row(), 300);

    limite = 20;
    f.reaplicarEmEtapas();
    f.filtrarEmEtapas(""); // the text as it stands
    esperar();
    EXPECT_EQ(f.rowCount(), 20);
}

// A list long enough that a keystroke compares it in blocks shared with pool threads: every
// text, typed on or changed, and with a condition of the window's, ends with the rows filtrar
// shows; a newer text replaces a pass under way, rows read during a pass are looked at, and an
// extra row named twice is listed once.
TEST_F(Consulta, FiltroEmEtapasSobreMuitasLinhas)
{
    constexpr int kLinhas = 30000;
    {
        QSqlDatabase lite = QSqlDatabase::addDatabase("QSQLITE", "muitas-linhas");
        lite.setDatabaseName(":memory:");
        ASSERT_TRUE(lite.open());
    }
    struct Remover
    {
        ~Remover() { QSqlDatabase::removeDatabase("muitas-linhas"); }
    } remover;
    const ConsultaSQL todas{QString("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                    "SELECT printf('%05d', i) AS id, 'ITEM ' || i || CASE i % 7 WHEN 0 THEN ' PÃO' "
                                    "ELSE ' BOLO' END AS nome FROM n")
                                .arg(kLinhas - 1),
                            {}};
    ModeloConsulta m;
    m.definirColunas({{"nome", "Nome"}});
    m.definirLeituraEmSegundoPlano(false);
    ASSERT_TRUE(m.abrir(QSqlDatabase::database("muitas-linhas"), todas));
    m.buscarTodas();
    ASSERT_EQ(m.linhas(), kLinhas);
    ModeloFiltroMemoria f, referencia;
    f.definirFonte(&m);
    referencia.definirFonte(&m);
    int fins = 0;
    QObject::connect(&f, &ModeloFiltroMemoria::filtroConcluido, [&] { ++fins; });
    auto linhas = [](const ModeloFiltroMemoria& x) {
        QVector<int> r;
        for (int i = 0; i < x.rowCount(); ++i) r << x.mapToSource(x.index(i, 0)).row();
        return r;
    };
    auto esperar = [&] {
        while (f.filtrando()) QCoreApplication::processEvents();
    };
    while (!f.textosProntos()) QCoreApplication::processEvents();

    // Typed on (each narrows the rows shown), then changed (a look at every row again).
    const QStringList textos = {"p", "pa", "pão", "i", "it", "item 1", "item 12", "item 129", "o", "ao", "bolo",
                                "item 29999 b", "nada", "", "0"};
    auto conferir = [&](const char* caso) {
        for (const QString& t : textos) {
            f.filtrarEmEtapas(t);
            esperar();
            referencia.filtrar(t);
            ASSERT_EQ(linhas(f), linhas(referencia)) << caso << ": " << t.toStdString();
        }
    };
    conferir("sem condição");
    EXPECT_EQ(fins, textos.size());
    f.definirCondicao([](int l) { return l % 3 != 0; });
    referencia.definirCondicao([](int l) { return l % 3 != 0; });
    conferir("com condição");

    // A condition slow enough that no pass ends in one slice: the newest text is the one shown.
    qint64 demoraNs = 2000;
    const auto lenta = [&](int l) {
        QElapsedTimer t;
        t.start();
        while (t.nsecsElapsed() < demoraNs) {}
        return l % 3 != 0;
    };
    f.definirCondicao(lenta);
    f.filtrarEmEtapas("");
    esperar();
    fins = 0;
    f.filtrarEmEtapas("o");
    ASSERT_TRUE(f.filtrando());
    f.filtrarEmEtapas("pao");
    esperar();
    EXPECT_EQ(fins, 1);
    referencia.filtrar("pao");
    EXPECT_EQ(linhas(f), linhas(referencia));

    // Rows read while a pass is under way (the first batch alone outlasts a slice).
    demoraNs = 50000;
    ASSERT_TRUE(m.abrir(QSqlDatabase::database("muitas-linhas"), todas));
    ASSERT_FALSE(m.completo());
    f.filtrarEmEtapas("item 2");
    ASSERT_TRUE(f.filtrando());
    m.buscarTodas();
    demoraNs = 0;
    esperar();
    referencia.filtrar("item 2");
    EXPECT_EQ(linhas(f), linhas(referencia));
    EXPECT_FALSE(linhas(f).isEmpty());

    int limite = 10;
    f.definirCondicao([&](int l) { return l < limite; });
    f.filtrar("");
    limite = kLinhas;
    for (bool emEtapas : {false, true}) {
        f.definirCondicao([&](int l) { return l < limite; });
        limite = 10;
        f.reaplicar();
        limite = kLinhas;
        if (emEtapas) {
            f.reaplicarSobreListadasEmEtapas({5000, 5000, 7});
            f.concluirPasso();
        } else {
            f.reaplicarSobreListadas({5000, 5000, 7});
        }
        EXPECT_EQ(linhas(f), (QVector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 5000})) << emEtapas;
    }
}

// A query run on a pool thread: only the latest request's rows reach the model, a query
// started on this thread afterwards makes a pending one stale, and a failure empties the model
// and says why.
TEST_F(Consulta, AberturaEmSegundoPlanoDescartaPedidoVelho)
{
    inserir("a", "ALFA");
    inserir("b", "BETA");
    ModeloConsulta m;
    m.definirColunas({{"nome", "Nome"}});
    QList<std::pair<bool, QString>> fim;
    QObject::connect(&m, &ModeloConsulta::aberturaConcluida, [&](bool ok, const QString& erro) { fim.append({ok, erro}); });
    auto esperar = [&](int vezes) {
        QElapsedTimer t;
        t.start();
        while (fim.count() < vezes && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    FiltroSQL velho, novo;
    velho.contem({"nome"}, "alfa");
    novo.contem({"nome"}, "beta");
    m.abrirEmSegundoPlano(velho.montar("SELECT * FROM \"nomes\""));
    m.abrirEmSegundoPlano(novo.montar("SELECT * FROM \"nomes\""));
    EXPECT_TRUE(m.carregando());
    esperar(1);
    poolConsultas()->waitForDone();
    QCoreApplication::processEvents();
    ASSERT_EQ(fim.count(), 1);
    EXPECT_TRUE(fim[0].first);
    EXPECT_FALSE(m.carregando());
    ASSERT_EQ(m.linhas(), 1);
    EXPECT_EQ(m.valor(0, "nome").toString(), "BETA");

    m.abrirEmSegundoPlano({"SELECT * FROM \"nomes\"", {}});
    ASSERT_TRUE(m.abrir(banco(), velho.montar("SELECT * FROM \"nomes\"")));
    poolConsultas()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(fim.count(), 1);
    ASSERT_EQ(m.linhas(), 1);
    EXPECT_EQ(m.valor(0, "nome").toString(), "ALFA");

    m.abrirEmSegundoPlano({"SELECT * FROM \"semtabela\"", {}});
    esperar(2);
    ASSERT_EQ(fim.count(), 2);
    EXPECT_FALSE(fim[1].first);
    EXPECT_FALSE(fim[1].second.isEmpty());
    EXPECT_EQ(m.linhas(), 0);
    EXPECT_FALSE(m.aberto());

    // A long text column (a blob) is read too, twice in a row, both ways of delivery.
    const QString comNota = "SELECT \"id\", CAST(\"nome\" AS BLOB SUB_TYPE TEXT) AS \"nota\" FROM \"nomes\" ORDER BY \"id\"";
    for (const auto entrega : {ModeloConsulta::Entrega::Inteira, ModeloConsulta::Entrega::EmLotes,
                               ModeloConsulta::Entrega::Inteira}) {
        const qsizetype antes = fim.count();
        m.abrirEmSegundoPlano({comNota, {}}, entrega);
        esperar(static_cast<int>(antes) + 1);
        ASSERT_EQ(fim.count(), antes + 1);
        EXPECT_TRUE(fim.last().first) << fim.last().second.toStdString();
        m.buscarTodas();
        ASSERT_EQ(m.linhas(), 2);
        EXPECT_EQ(m.valor(1, "nota").toString(), "BETA");
    }
}

// Rows in batches from a pool thread: the first rows show before the rest is read, every row
// reaches the views in order and exactly once, localizar and buscarTodas wait for rows still
// on their way, a later request or a cancel stops the old one (nothing of it arrives after),
// a failure says why, and a model destroyed while rows are on their way is left alone.
TEST_F(Consulta, AberturaEmLotes)
{
    ASSERT_TRUE(banco().transaction());
    for (int i = 0; i < 5000; ++i) inserir(QString("%1").arg(i, 5, 10, QChar('0')), QString("N%1").arg(i));
    ASSERT_TRUE(banco().commit());
    const ConsultaSQL todas{"SELECT * FROM \"nomes\" ORDER BY \"id\"", {}};
    auto esperarFim = [] {
        poolConsultas()->waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };

    ModeloConsulta m;
    m.definirColunas({{"nome", "Nome"}});
    QList<std::pair<bool, QString>> aberturas;
    int concluidas = 0, anunciadas = 0;
    QObject::connect(&m, &ModeloConsulta::aberturaConcluida, [&](bool ok, const QString& e) { aberturas.append({ok, e}); });
    QObject::connect(&m, &ModeloConsulta::leituraConcluida, [&] { ++concluidas; });
    QObject::connect(&m, &QAbstractItemModel::modelReset, [&] { anunciadas = m.rowCount(); });
    QObject::connect(&m, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int a, int b) { anunciadas += b - a + 1; });

    m.abrirEmSegundoPlano(todas, ModeloConsulta::Entrega::EmLotes);
    EXPECT_TRUE(m.carregando());
    EXPECT_FALSE(m.aberto());
    m.esperarAbertura();
    EXPECT_FALSE(m.carregando());
    EXPECT_TRUE(m.aberto());
    ASSERT_EQ(aberturas.count(), 1);
    EXPECT_TRUE(aberturas[0].first);
    EXPECT_GE(m.linhas(), 256);
    EXPECT_EQ(m.localizar("id", "04999"), 4999);
    m.buscarTodas();
    EXPECT_TRUE(m.completo());
    esperarFim();
    EXPECT_EQ(m.linhas(), 5000);
    EXPECT_EQ(anunciadas, 5000);
    EXPECT_EQ(concluidas, 1);
    for (int i = 0; i < m.linhas(); ++i)
        if (m.valor(i, "id").toInt() != i) {
            ADD_FAILURE() << "linha " << i << " fora de ordem";
            break;
        }

    // Left to the event loop: the rows come in batches and the last one says so.
    m.abrirEmSegundoPlano(todas, ModeloConsulta::Entrega::EmLotes);
    QElapsedTimer t;
    t.start();
    while ((m.carregando() || !m.completo()) && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(m.linhas(), 5000);
    EXPECT_EQ(anunciadas, 5000);
    EXPECT_EQ(concluidas, 2);

    // A newer request, a query on this thread and a cancel each stop the rows on their way.
    FiltroSQL um;
    um.igual("id", "00007");
    m.abrirEmSegundoPlano(todas, ModeloConsulta::Entrega::EmLotes);
    m.abrirEmSegundoPlano(um.montar("SELECT * FROM \"nomes\""), ModeloConsulta::Entrega::EmLotes);
    m.buscarTodas();
    esperarFim();
    ASSERT_EQ(m.linhas(), 1);
    EXPECT_EQ(m.valor(0, "id").toString(), "00007");
    m.abrirEmSegundoPlano(todas, ModeloConsulta::Entrega::EmLotes);
    m.esperarAbertura();
    ASSERT_TRUE(m.abrir(banco(), um.montar("SELECT * FROM \"nomes\"")));
    esperarFim();
    EXPECT_EQ(m.linhas(), 1);
    EXPECT_EQ(anunciadas, 1);
    m.abrirEmSegundoPlano(todas, ModeloConsulta::Entrega::EmLotes);
    m.esperarAbertura();
    m.cancelarSegundoPlano();
    const int ficaram = m.linhas();
    EXPECT_TRUE(m.completo());
    EXPECT_EQ(m.localizar("id", "inexistente"), -1);
    esperarFim();
    EXPECT_EQ(m.linhas(), ficaram);

    m.abrirEmSegundoPlano({"SELECT * FROM \"semtabela\"", {}}, ModeloConsulta::Entrega::EmLotes);
    m.esperarAbertura();
    ASSERT_FALSE(aberturas.isEmpty());
    EXPECT_FALSE(aberturas.last().first);
    EXPECT_FALSE(aberturas.last().second.isEmpty());
    EXPECT_FALSE(m.aberto());
    EXPECT_EQ(m.linhas(), 0);

    auto* passageiro = new ModeloConsulta;
    passageiro->abrirEmSegundoPlano(todas, ModeloConsulta::Entrega::EmLotes);
    passageiro->esperarAbertura();
    delete passageiro;
    esperarFim();
}

// Rows found where the list was read (a pool thread) replace the pass over every row at the
// next reset, but only when they are sound and no text narrows the rows; a list that never
// filters by text folds nothing ahead.
TEST_F(Consulta, LinhasDaTrocaEDobraAntecipada)
{
    ModeloConsulta m;
    m.definirColunas({{"nome", "Nome"}});
    ModeloFiltroMemoria f;
    f.definirFonte(&m);
    f.definirDobraAntecipada(false);
    int olhadas = 0;
    f.definirCondicao([&](int) {
        ++olhadas;
        return true;
    });
    const QList<QVector<QVariant>> linhas = {{"a", "PÃO"}, {"b", "BOLO"}, {"c", "PÃO DOCE"}, {"d", "CAFÉ"}};
    auto listadas = [&] {
        QVector<int> r;
        for (int i = 0; i < f.rowCount(); ++i) r << f.mapToSource(f.index(i, 0)).row();
        return r;
    };
    const struct
    {
        const char* caso;
        QString texto;
        QVector<int> daTroca, esperadas;
        bool tomadas;
    } casos[] = {
        {"tomadas", "", {1, 3}, {1, 3}, true},
        {"nenhuma passa", "", {}, {}, true},
        {"fora do alcance", "", {1, 4}, {0, 1, 2, 3}, false},
        {"fora de ordem", "", {3, 1}, {0, 1, 2, 3}, false},
        {"com texto", "pao", {1}, {0, 2}, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        f.filtrar(c.texto);
        olhadas = 0;
        f.definirLinhasDaTroca(c.daTroca);
        m.definirLinhas({"id", "nome"}, linhas);
        EXPECT_EQ(listadas(), c.esperadas);
        EXPECT_EQ(olhadas == 0, c.tomadas);
        EXPECT_EQ(f.mapFromSource(m.index(c.esperadas.value(0, 0), 0)).isValid(), !c.esperadas.isEmpty());
    }
    // Given once: the next reset looks at every row again.
    f.filtrar("");
    f.definirLinhasDaTroca({2});
    m.definirLinhas({"id", "nome"}, linhas);
    m.definirLinhas({"id", "nome"}, linhas);
    EXPECT_EQ(listadas(), (QVector<int>{0, 1, 2, 3}));

    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(f.textosProntos());
    f.definirDobraAntecipada(true);
    while (!f.textosProntos()) QCoreApplication::processEvents();
}
