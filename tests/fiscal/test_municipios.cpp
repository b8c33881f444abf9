/*
 * Checks the lookup of state and municipality codes and the creation of the note tables. Names are
 * normalised before they are searched with their state in the delivered SQLite list, and 0 stands
 * for not found throughout. The table tests work on a database in a temporary working folder,
 * where an older table is placed before the creation runs.
 */
#include "fiscal/cadastros/funcaoCriarTabelasNotas.h"
#include "fiscal/cadastros/funcaoObterCodigoMunicipio.h"
#include "core/settings/funcaoConfigINI.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Outer blanks and case are ignored, but a blank inside is not removed, so "S P" is unknown and
// gives 0.
TEST(Municipios, CodigoDoEstadoPelaSigla)
{
    const std::pair<const char*, int> casos[] = {{"sp", 35}, {"Sp", 35}, {"  SP ", 35}, {"RO", 11}, {"DF", 53},
                                                 {"XX", 0},  {"", 0},    {"S P", 0}};
    for (const auto& [uf, codigo] : casos) EXPECT_EQ(obterCodigoUF(uf), codigo) << uf;
}

// Accents, blanks, hyphens and apostrophes go and the rest is upper case, so different spellings
// of a name meet in one form.
TEST(Municipios, NomeNormalizado)
{
    const std::pair<const char*, const char*> casos[] = {{"São Paulo", "SAOPAULO"},
                                                         {"  são  PAULO ", "SAOPAULO"},
                                                         {"Embu-Guaçu", "EMBUGUACU"},
                                                         {"Santa Bárbara d'Oeste", "SANTABARBARADOESTE"},
                                                         {"São João d'Aliança", "SAOJOAODALIANCA"}};
    for (const auto& [nome, forma] : casos) EXPECT_EQ(normalizarNomeMunicipio(QString::fromUtf8(nome)), forma) << nome;
}

// The name alone is not enough, so an existing name with the wrong state gives 0. The first two
// digits of each code are the state's, as in 3550308 for SP, 35.
TEST(Municipios, CodigoPeloNomeEEstadoNaListaEntregue)
{
    struct Caso
    {
        const char* nome;
        const char* uf;
        int codigo;
    };
    const Caso casos[] = {
        {"São Paulo", "SP", 3550308},     {"SAO PAULO", "sp", 3550308},     {" São  Paulo ", "SP", 3550308},
        {"Embu-Guaçu", "SP", 3515103},    {"santa barbara d'oeste", "SP", 3545803},
        {"São João d'Aliança", "GO", 5220009},
        // One name, five states: the state decides.
        {"Bom Jesus", "PI", 2201903},     {"Bom Jesus", "RN", 2401701},     {"Bom Jesus", "PB", 2502201},
        {"Bom Jesus", "SC", 4202537},     {"bom jesus", "RS", 4302303},     {"Bom Jesus", "SP", 0},
        {"CAMPINAS", "RJ", 0},            {"Campinas", "SP", 3509502},      {"Campinas", "XX", 0},
        {"", "SP", 0},
    };
    for (const Caso& c : casos) EXPECT_EQ(obterCodigoMunicipio(QString::fromUtf8(c.nome), c.uf), c.codigo) << c.nome << "/" << c.uf;

    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "contagem");
    db.setDatabaseName(caminhoBinario("municipios.db"));
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    // Equal counts mean that no code is repeated or null in the list.
    ASSERT_TRUE(q.exec("SELECT COUNT(*), COUNT(DISTINCT \"municipiocodigo\") FROM \"municipios\"") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 5570);
    EXPECT_EQ(q.value(1).toInt(), 5570);
    // Qt wants no query or connection object left in use when a connection is removed, so both are
    // replaced by empty ones first.
    q = QSqlQuery();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("contagem");
}

TEST(Municipios, ListaAusenteOuSemTabelaDaZeroSemCriarArquivo)
{
    QTemporaryDir d;
    const QString ausente = d.filePath("municipios.db");
    EXPECT_EQ(obterCodigoMunicipioEm(ausente, "São Paulo", "SP"), 0);
    // SQLite creates a missing file when it opens one for writing, so the lookup must not leave an
    // empty list behind.
    EXPECT_FALSE(QFile::exists(ausente));
    // A file of zero bytes opens as a valid SQLite database without tables, so here the query
    // fails and not the opening.
    QFile vazio(d.filePath("vazio.db"));
    ASSERT_TRUE(vazio.open(QIODevice::WriteOnly));
    vazio.close();
    EXPECT_EQ(obterCodigoMunicipioEm(vazio.fileName(), "São Paulo", "SP"), 0);
}

class TabelasNotas : public PastaTesteFixture
{
};

TEST_F(TabelasNotas, CriadasNaPastaDeTrabalhoDuasVezesSemErroEAntigasMantidas)
{
    ASSERT_TRUE(gravarINIValores("EmissorFiscal", {{"PastaTrabalho", "trabalho"}}, "emitente.ini"));
    QDir().mkpath(pasta() + "trabalho");
    // An older table with fewer columns keeps them.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "antiga");
        db.setDatabaseName(pasta() + "trabalho/nfdados.db");
        ASSERT_TRUE(db.open());
        // A single column makes it easy to tell later whether the table was kept or created again.
        ASSERT_TRUE(QSqlQuery(db).exec("CREATE TABLE [nfce_PIS] ([id] varchar(32) NOT NULL PRIMARY KEY)"));
        db.close();
    }
    QSqlDatabase::removeDatabase("antiga");
    QString erro;
    ASSERT_TRUE(criarTabelasNotas(&erro)) << erro.toStdString();
    // The second run meets every table already in place and must succeed too.
    ASSERT_TRUE(criarTabelasNotas(&erro)) << erro.toStdString();
    EXPECT_EQ(formBanco().arquivoNF(), pasta() + "trabalho/nfdados.db");
    QSqlDatabase nf = formBanco().ConexaNF();
    const QStringList tabelas = nf.tables();
    EXPECT_EQ(tabelas.size(), 26);
    for (const char* t : {"nfce_COFINS", "nfce_Total", "nfe_ICMS", "nfe_Transportador", "produtos"})
        EXPECT_TRUE(tabelas.contains(t)) << t;
    // Still one column: an existing table is neither replaced nor extended.
    EXPECT_EQ(nf.record("nfce_PIS").count(), 1);
    EXPECT_EQ(nf.record("nfe_ICMS").count(), 48);
    EXPECT_EQ(nf.record("produtos").count(), 88);
    QSqlQuery q(nf);
    // Giving just the id makes the other columns take their defaults, which are read back below:
    // "102", two blanks and an empty text.
    ASSERT_TRUE(q.exec("INSERT INTO [nfe_ICMS] ([id]) VALUES ('x')"));
    ASSERT_TRUE(q.exec("SELECT [CSOSN], [vFCP], [CST] FROM [nfe_ICMS]") && q.next());
    EXPECT_EQ(q.value(0).toString(), "102");
    EXPECT_EQ(q.value(1).toString(), "  ");
    EXPECT_EQ(q.value(2).toString(), "");
}
}
