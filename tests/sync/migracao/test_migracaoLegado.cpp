// The migration of a legacy database into the account's database: a small shop built in the
// older layout on the test server, migrated, and checked the way its owner would check it.
#include "core/data/funcaoCarimbo.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/codigos/funcaoMD5.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"
#include "sync/migracao/bancoLegado.h"
#include "sync/migracao/funcaoMigracaoLegado.h"
#include "sync/migracao/funcaoQuitarFiadosMigrados.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>

namespace {

// The id a migrated row is expected to have: the MD5, in hex, of table name and code written
// together, so customer 7 is the hash of "CLIENTES7". It is worked out here instead of calling
// gerarIdLegado, so a change of the rule there makes the tests fail. It also lets a test reach a
// migrated row directly from its legacy code.
QString idLegado(const QString& tabela, int codigo)
{
    return QString::fromLatin1(
        QCryptographicHash::hash((tabela + QString::number(codigo)).toUtf8(), QCryptographicHash::Md5).toHex());
}

// The account that receives the data. The company, its register and its main property are expected
// to take this very id.
const QString kConta = QStringLiteral("contamigracao0000000000000000001");
// Who runs the migration, and so the employee expected on quote lines and school fees.
const QString kUsuario = QStringLiteral("usuariomigracao00000000000000001");

// Holds what a test needs around one migration: the legacy database's parameters, the lines the
// run reports and the flag that stops it. A test calls criarLegado once, then migrar as often as
// it likes, and reads the target through banco(). Google Test makes a new object for each test, so
// nothing set here reaches the next one.
class MigracaoLegado : public BancoModeloFixture
{
protected:
    // The base comes first, as the rest builds on it. A failed assertion here keeps the test body
    // from running. The session must hold the account and the user before anything is migrated.
    void SetUp() override
    {
        BancoModeloFixture::SetUp();
        QString erro;
        ASSERT_TRUE(garantirServidorTeste(&erro)) << erro.toStdString();
        gravarSessao(&TSessaoGlobal::firebaseLocalUID, kConta);
        gravarSessao(&TSessaoGlobal::usuarioId, kUsuario);
    }

    // An assertion that fails in here returns from this helper only; the calling test goes on with
    // its next line.
    void criarLegado(const OpcoesBancoLegado& o = {})
    {
        // The folder has to exist already, because creating a database file does not create its
        // parent.
        QDir().mkpath(caminho("Bravacor"));
        legado = parametrosServidorTeste(caminho("Bravacor/BRAVACOR_DADOS.FDB"));
        // The shop's own login on the server, not its administrator.
        ASSERT_TRUE(garantirUsuarioLegado(parametrosServidorTeste(caminho("admin.fdb")), "MIGRADOR", "migra-loja",
                                          &erroUsuario))
            << erroUsuario.toStdString();
        // Replaced before the database is built, so the file is created by this login and belongs
        // to it. The migration then connects with the same rights as its owner.
        legado.usuario = QStringLiteral("MIGRADOR");
        legado.senha = QStringLiteral("migra-loja");
        QString erro;
        ASSERT_TRUE(criarBancoLegado(legado, o, &erro)) << erro.toStdString();
    }

    // Runs one migration to its end and returns its result. By default all the tables the
    // migration offers are ticked. The text in erro is dropped, because the tests read the
    // messages from log and erros.
    ResultadoMigracao migrar(const QStringList& caixas = tabelasMigracao(), bool nuncaMigrado = false,
                             const std::function<void(const QString&)>& aoPasso = {})
    {
        // Emptied at each run, so a test that migrates twice sees only the latest messages. parar
        // is left as it is.
        log.clear();
        erros.clear();
        OpcoesMigracao o;
        o.origem = legado;
        // The base fixture's own database, the one the checks query afterwards.
        o.destino = formBanco().parametros();
        o.pastaBackup = caminho("backups/migracao");
        o.usuarioId = kUsuario;
        o.marcada = [caixas](const QString& t) { return caixas.contains(t); };
        o.nuncaMigrado = [nuncaMigrado]() { return nuncaMigrado; };
        o.log = [this](const QString& t) { log << t; };
        o.erro = [this](const QString& t) { erros << t; };
        // An empty std::function throws when called, and most tests pass none.
        o.progresso = [aoPasso](const QString& passo, int, int) {
            if (aoPasso) aoPasso(passo);
        };
        // A pointer to the fixture's member, so a step callback can raise the flag while the run
        // is under way.
        o.parar = &parar;
        QString erro;
        return executarMigracao(o, &erro);
    }

    // SUM over no rows is NULL, which reads as 0 here: an expected total other than zero also
    // shows that rows were found.
    double soma(const QString& sql, const QVariantList& v = {}) { return valorSQL(banco(), sql, v).toDouble(); }
    int contar(const QString& sql, const QVariantList& v = {}) { return valorSQL(banco(), sql, v).toInt(); }
    // Looks for a piece of a line, capitals included, so an expectation can leave out the changing
    // parts of a message.
    bool temLinha(const QStringList& lista, const QString& trecho)
    {
        return std::any_of(lista.begin(), lista.end(), [&](const QString& l) { return l.contains(trecho); });
    }

    // Rows and latest stamp of every table the migration writes: equal before and after a run
    // that wrote nothing.
    QStringList retrato()
    {
        QStringList r;
        // A new table in the migration has to be added here by hand, or a second run could write
        // to it unnoticed.
        for (const char* t : {"pessoas", "enderecos", "categorias", "itens", "itensprecos", "itensinsumos",
                              "complementos", "locais", "comercios", "comerciositens", "empresas", "caixas", "imoveis",
                              "lancamentos", "estoques", "comandas", "os", "tarefas", "contratos"}) {
            QSqlQuery q(banco());
            // The count shows rows added or removed, and the latest stamp shows an update,
            // provided the update raises dataupdate.
            q.exec(QStringLiteral("SELECT COUNT(*), MAX(\"dataupdate\") FROM \"%1\"").arg(QLatin1String(t)));
            // An aggregate without GROUP BY returns one row even for an empty table, which then
            // reads as a count of 0 and no stamp.
            q.next();
            r << QLatin1String(t) + QStringLiteral(": ") + q.value(0).toString() + " " + q.value(1).toString();
        }
        return r;
    }

    // Filled by criarLegado. Tests may alter it afterwards, for instance to connect with a wrong
    // password.
    ParametrosBanco legado;
    QString erroUsuario;
    // Two channels: log takes the course of the run and erros the rows or tables that were
    // refused. A run can fill erros and still end as Concluida.
    QStringList log, erros;
    std::atomic<bool> parar{false};
};

// Checks the id rule on records made by hand, without a database. The trailing blanks are tested
// through a small trick: table "T" with code "A1" and table "TA" with code 1 both give the text
// "TA1", so idLegado can supply the expected hash.
TEST(IdLegado, dependeDaTabelaEDoCodigo)
{
    // The code stands third, behind two fields without a value, so taking the first column as the
    // code would fail. The field gets the type of the value, which also allows a typed NULL.
    const auto linha = [](const QString& coluna, const QVariant& valor) {
        QSqlRecord r;
        r.append(QSqlField(QStringLiteral("ID"), QMetaType(QMetaType::QString)));
        r.append(QSqlField(QStringLiteral("NOME"), QMetaType(QMetaType::QString)));
        QSqlField f(coluna, valor.metaType());
        f.setValue(valor);
        r.append(f);
        return r;
    };
    const QSqlRecord cliente = linha(QStringLiteral("CLI_CODIGO"), 7);
    EXPECT_EQ(gerarIdLegado(cliente, QStringLiteral("CLIENTES")), idLegado(QStringLiteral("CLIENTES"), 7));
    // The table name may come in either case; the hash is taken from the capitals.
    EXPECT_EQ(gerarIdLegado(cliente, QStringLiteral("clientes")), idLegado(QStringLiteral("CLIENTES"), 7));
    // Code 7 exists in both tables, and only the table name keeps the two ids apart.
    EXPECT_NE(gerarIdLegado(cliente, QStringLiteral("CLIENTES")),
              gerarIdLegado(cliente, QStringLiteral("FORNECEDORES")));
    // A fixed-width code loses its trailing blanks.
    EXPECT_EQ(gerarIdLegado(linha(QStringLiteral("CODIGO"), QStringLiteral("A1  ")), QStringLiteral("T")),
              idLegado(QStringLiteral("TA"), 1));
    // No code: a random id, another at every call.
    const QSqlRecord semCodigo = linha(QStringLiteral("CLI_CODIGO"), QVariant(QMetaType(QMetaType::Int)));
    const QString a = gerarIdLegado(semCodigo, QStringLiteral("CLIENTES"));
    // As long as the hex of an MD5, so random and derived ids fit the same column.
    EXPECT_EQ(a.size(), 32);
    EXPECT_NE(a, gerarIdLegado(semCodigo, QStringLiteral("CLIENTES")));
}

// Migrates the whole shop once, compares each area with the seeded rows, then migrates again. The
// checks in between only read, so the picture taken before the second run is the state the first
// one left.
TEST_F(MigracaoLegado, migraALojaComOsTotaisDoDonoESegundaPassadaNaoMudaNada)
{
    criarLegado();
    ASSERT_EQ(migrar(), ResultadoMigracao::Concluida) << log.join('\n').toStdString();

    // The legacy database was copied before it was changed.
    const QString linhaBackup =
        log.filter(QStringLiteral("Cópia de segurança do banco de origem gravada em: ")).value(0);
    // value(0) of an empty list is an empty string, so a missing line stops the test here, before
    // a path is cut out of it.
    ASSERT_FALSE(linhaBackup.isEmpty());
    // Keeps everything after the first ": ", which is the path. A file that does not exist has
    // size 0, so this checks its presence as well.
    EXPECT_TRUE(QFileInfo(linhaBackup.section(QStringLiteral(": "), 1)).size() > 0);

    // The company with its register and main property, under the account's id.
    EXPECT_EQ(valorSQL(banco(), "SELECT \"nome\" FROM \"empresas\" WHERE \"id\" = ?", {kConta}).toString(),
              "Mercadinho Boa Vista");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"caixas\" WHERE \"id\" = ?", {kConta}), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"imoveis\" WHERE \"id\" = ?", {kConta}), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"locais\" WHERE \"imovelid\" = ? AND \"tipo\" = 1", {kConta}), 1);

    // People: one supplier, two employees, three customers and a student, each with an address.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"pessoas\""), 7);
    // The legacy employees have no address filled in at all, and still get a row each.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"enderecos\" WHERE \"origemtabela\" = 'pessoas'"), 7);
    // Code 1 is used in all three tables, so this also shows that they do not overwrite each
    // other.
    for (const char* t : {"FORNECEDORES", "FUNCIONARIOS", "CLIENTES"})
        EXPECT_EQ(contar("SELECT COUNT(*) FROM \"pessoas\" WHERE \"id\" = ?", {idLegado(QLatin1String(t), 1)}), 1) << t;
    const QVariantMap carlos = linhaSQL(banco(), "pessoas", idLegado("CLIENTES", 1));
    // Carlos has neither birth date nor salary: the date stays NULL, the salary reads as 0.
    EXPECT_TRUE(carlos.value("nascimento").isNull());
    EXPECT_EQ(carlos.value("salario").toDouble(), 0.0);
    // A student's id comes from the code alone, without the table name. The document loses its
    // punctuation: 123.456.789-09 becomes 12345678909.
    EXPECT_EQ(linhaSQL(banco(), "pessoas", gerarMD5("1", 1)).value("docfin").toString(), "12345678909");
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"categorias\" WHERE \"tipo\" = 'pessoas'"), 2);

    // Catalogue: three products and the course, the prices of the shop, the categories' kinds.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"itens\""), 4);
    // Legacy price code and the retail price expected for it. In the seed price n belongs to
    // product n, so one number finds both.
    const QList<std::pair<int, double>> precos = {{1, 0.75}, {2, 35.90}, {3, 5.0}};
    for (const auto& [codigo, venda] : precos) {
        const QVariantMap p = linhaSQL(banco(), "itensprecos", idLegado("PRODUTOS_PRECOS", codigo));
        EXPECT_DOUBLE_EQ(p.value("venda").toDouble(), venda) << codigo;
        EXPECT_EQ(p.value("itemid").toString(), idLegado("PRODUTOS", codigo)) << codigo;
    }
    EXPECT_EQ(linhaSQL(banco(), "itens", idLegado("PRODUTOS", 1)).value("categoriaid").toString(),
              idLegado("CATEGORIAS", 1));
    const QVariantMap paes = linhaSQL(banco(), "categorias", idLegado("CATEGORIAS", 1));
    // The seed is "pães" with blanks on both sides. They are trimmed and the plain letters are
    // raised, while the accented one stays in lower case.
    EXPECT_EQ(paes.value("nome").toString(), QString::fromUtf8("PãES"));
    // Category 1 is marked both as product and as complement, and product wins. Category 3 has
    // neither mark and gets no kind.
    EXPECT_EQ(paes.value("tipo").toString(), "produtos");
    EXPECT_TRUE(linhaSQL(banco(), "categorias", idLegado("CATEGORIAS", 3)).value("tipo").isNull());
    // PRI_INSUMO holds the code of a price, not of a product, so the expected id is hashed with
    // PRODUTOS_PRECOS.
    EXPECT_EQ(linhaSQL(banco(), "itensinsumos", idLegado("PRODUTOS_INSUMOS", 1)).value("insumoid").toString(),
              idLegado("PRODUTOS_PRECOS", 3));
    EXPECT_EQ(linhaSQL(banco(), "complementos", idLegado("CATEGORIAS_COMPLEMENTOS", 1)).value("precoid").toString(),
              idLegado("PRODUTOS_PRECOS", 2));

    // Every sale with its lines; a line of a price that does not exist is kept and reported.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comercios\" WHERE \"tipo\" = 0"), 2);
    // Sale code and number of lines. The line with the unknown price is worth 0, so sale 2 still
    // adds up: 7.50 + 35.90 + 0 = 43.40.
    for (const auto& [codigo, linhas] : QList<std::pair<int, int>>{{1, 1}, {2, 3}}) {
        const QString venda = idLegado("PEDIDOS", codigo);
        EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"comercioid\" = ?", {venda}), linhas)
            << codigo;
        EXPECT_DOUBLE_EQ(soma("SELECT SUM(\"vendatotal\") FROM \"comerciositens\" WHERE \"comercioid\" = ?", {venda}),
                         soma("SELECT \"total\" FROM \"comercios\" WHERE \"id\" = ?", {venda}))
            << codigo;
    }
    EXPECT_EQ(linhaSQL(banco(), "comercios", idLegado("PEDIDOS", 1)).value("pessoaid").toString(),
              idLegado("CLIENTES", 2));
    EXPECT_TRUE(temLinha(erros, "Erro PEDIDOS_ITENS: IPED_PRECOID em vazio!"));
    // Quote and purchase lines only under a document that was written.
    const QVariantMap linhaOrcamento = linhaSQL(banco(), "comerciositens", idLegado("ORCAMENTOS_ITENS", 1));
    // The legacy line names employee 1, but the migrated one carries the user who migrates.
    EXPECT_EQ(linhaOrcamento.value("funcionarioid").toString(), kUsuario);
    EXPECT_TRUE(linhaSQL(banco(), "comerciositens", idLegado("ORCAMENTOS_ITENS", 2)).isEmpty());
    EXPECT_TRUE(temLinha(erros, "Erro Insert ORCAMENTOS_ITENS: o documento"));
    // The purchase keeps its legacy status 0, while its line is stored with 1.
    EXPECT_EQ(linhaSQL(banco(), "comercios", idLegado("COMPRAS", 1)).value("status").toInt(), 0);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"comercioid\" = ? AND \"status\" = 1",
                     {idLegado("COMPRAS", 1)}),
              1);
    // The service order: its sale document is its own id; the rows of an order that does not
    // exist are not written.
    const QString os = idLegado("ORDENS_SERVICO", 1);
    EXPECT_EQ(linhaSQL(banco(), "os", os).value("vendaid").toString(), os);
    // The seeded order has a summary and a NULL conclusion; the text still ends in a carriage
    // return.
    EXPECT_TRUE(linhaSQL(banco(), "os", os).value("descricao").toString().endsWith(QChar(13)));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"comercioid\" = ?", {os}), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"tarefas\""), 1);
    // The legacy tabs have status 0 and 1, and both arrive with 1.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comandas\" WHERE \"status\" = 1"), 2);

    // Receivables: 100 + 50 of the register, 1,50 on the tab, two fees of 150; settled 40 and 150.
    EXPECT_DOUBLE_EQ(soma("SELECT SUM(\"valor\") FROM \"lancamentos\" WHERE \"operacao\" = 2"), 451.50);
    // operacao 2 and -2 hold what is to be received and paid, 1 and -1 the money that came in and
    // went out. The tab purchase of 5, paid on the spot, and the fee of 99 without an enrolment
    // are in neither sum.
    EXPECT_DOUBLE_EQ(soma("SELECT SUM(\"valor\") FROM \"lancamentos\" WHERE \"operacao\" = 1 AND \"quitacaoid\" <> ''"),
                     190.0);
    EXPECT_DOUBLE_EQ(soma("SELECT SUM(\"valor\") FROM \"lancamentos\" WHERE \"operacao\" = -2"), 280.0);
    // The two payables are 200 and 80, and only the first was paid. These settlements must stay
    // out of the register's cash: with them the 191 checked below would be 191 + 40 + 150 - 200 =
    // 181.
    EXPECT_DOUBLE_EQ(
        soma("SELECT SUM(\"valor\") FROM \"lancamentos\" WHERE \"operacao\" = -1 AND \"quitacaoid\" <> ''"), 200.0);
    const QVariantMap receber = linhaSQL(banco(), "lancamentos", idLegado("RECEBER", 1));
    EXPECT_EQ(receber.value("funcionarioid").toString(), idLegado("FUNCIONARIOS", 2));
    EXPECT_EQ(linhaSQL(banco(), "lancamentos", idLegado("PAGAR", 1)).value("funcionarioid").toString(),
              idLegado("FUNCIONARIOS", 1));
    // The fee: the employee is who migrated; paid on the 8th, due on the 10th.
    const QString fee = gerarMD5("mensalidade1", 1);
    EXPECT_EQ(linhaSQL(banco(), "lancamentos", fee).value("funcionarioid").toString(), kUsuario);
    // The settlement's id is derived from the fee's id, so it can be found without a search.
    EXPECT_EQ(linhaSQL(banco(), "lancamentos", gerarMD5("quitacao" + fee, 1)).value("emissao").toDateTime().date(),
              QDate(2026, 2, 8));
    // Fee 3 belongs to enrolment 7, which the seed does not have.
    EXPECT_TRUE(linhaSQL(banco(), "lancamentos", gerarMD5("mensalidade3", 1)).isEmpty());

    // Cash: +100 -30 +0 of the book, -30 +150 of the school's records, the tab's payment of 1,00.
    EXPECT_DOUBLE_EQ(
        soma("SELECT SUM(CASE WHEN \"operacao\" = 1 THEN \"valor\" ELSE -\"valor\" END) FROM \"lancamentos\" "
             "WHERE \"caixaid\" = ? AND \"operacao\" IN (1, -1)",
             {kConta}),
        191.0);
    // Row 1 of the cash book names a customer, a supplier and an employee, all with code 1; the
    // customer is the one kept as the person.
    const QVariantMap livro = linhaSQL(banco(), "lancamentos", idLegado("CAIXA", 1));
    EXPECT_EQ(livro.value("pessoaid").toString(), idLegado("CLIENTES", 1));
    EXPECT_TRUE(livro.value("animalid").toString().isEmpty());
    EXPECT_TRUE(linhaSQL(banco(), "lancamentos", idLegado("CAIXA_CONTROLE", 1)).value("animalid").toString().isEmpty());

    // Stock per price: 100 in, 20 out, a correction of -5; 10 in and +3; a movement of an unknown
    // kind is reported, not turned into a count.
    const QString saldo = "SELECT SUM(\"operacao\" * \"quantidade\") FROM \"estoques\" WHERE \"precoid\" = ?";
    // operacao carries the direction and quantidade the amount, so their product gives the
    // balance: 100 - 20 - 5 = 75.
    EXPECT_DOUBLE_EQ(soma(saldo, {idLegado("PRODUTOS_PRECOS", 1)}), 75.0);
    EXPECT_DOUBLE_EQ(soma(saldo, {idLegado("PRODUTOS_PRECOS", 2)}), 13.0);
    // The kind is matched with its capitals, so the 50 units of "entrada" give no row rather than
    // a wrong one.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"estoques\" WHERE \"precoid\" = ?", {idLegado("PRODUTOS_PRECOS", 3)}), 0);
    EXPECT_TRUE(temLinha(erros, "Erro Insert ESTOQUE: tipo de movimento desconhecido \"entrada\""));

    // A second run finds every row and writes nothing.
    const QStringList antes = retrato();
    ASSERT_EQ(migrar(), ResultadoMigracao::Concluida) << log.join('\n').toStdString();
    EXPECT_EQ(retrato(), antes);
    // Looks at the second run alone, since migrar emptied the log before it.
    EXPECT_FALSE(temLinha(log, "inserido com sucesso!"));
    EXPECT_TRUE(
        temLinha(log, "AVISO: Registro CLIENTES#" + idLegado("CLIENTES", 1) + " Carlos Souza já existe no destino."));
    EXPECT_TRUE(
        temLinha(log, "AVISO: Já foi identificado um registro de quitação da conta #" + idLegado("RECEBER", 1)));
}

// A missing table costs only its own data: it is named in erros and the run still ends as
// Concluida. People arrive without their groups, sales without their lines, and the stock as well.
TEST_F(MigracaoLegado, tabelaDeDetalheAusenteEhRelatadaEORestoSegue)
{
    criarLegado({.semTabelas = {"CLIENTES_GRUPO", "PEDIDOS_ITENS"}});
    ASSERT_EQ(migrar(), ResultadoMigracao::Concluida) << log.join('\n').toStdString();
    EXPECT_TRUE(temLinha(erros, "A tabela CLIENTES_GRUPO não existe no banco de origem"));
    EXPECT_TRUE(temLinha(erros, "A tabela PEDIDOS_ITENS não existe no banco de origem"));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"pessoas\""), 7);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comercios\" WHERE \"tipo\" = 0"), 2);
    EXPECT_GT(contar("SELECT COUNT(*) FROM \"estoques\""), 0);
}

// Three runs over the same legacy file: unmarked rows are taken, rows marked for this account are
// passed over, and rows marked for another company are taken again.
TEST_F(MigracaoLegado, nuncaMigradoSelecionaAsLinhasNuncaMarcadasEAsDeOutraEmpresa)
{
    criarLegado();
    const QStringList caixa = {"CAIXA"};
    ASSERT_EQ(migrar(caixa, true), ResultadoMigracao::Concluida) << log.join('\n').toStdString();
    // With only CAIXA ticked, the school's records come along: one enrolment and its two fees.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"contratos\""), 1);
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"lancamentos\" WHERE \"categoria\" = 'MENSALIDADES'"), 2);

    // The first run marked the rows for this account, so nothing is pending now.
    ASSERT_EQ(migrar(caixa, true), ResultadoMigracao::Concluida);
    EXPECT_TRUE(temLinha(log, "Nenhuma MATRÍCULA pendente de migração encontrada..."));
    EXPECT_TRUE(temLinha(log, "Nenhuma mensalidade pendente de migração encontrada..."));

    // A separate connection to the legacy file, with the shop's login, to change the mark behind
    // the migration's back.
    QSqlDatabase db = QSqlDatabase::addDatabase(kDriverFirebird, "marcarOutra");
    {
        db.setHostName(legado.host);
        db.setPort(legado.porta);
        db.setDatabaseName(legado.arquivo);
        db.setUserName(legado.usuario);
        db.setPassword(legado.senha);
        ASSERT_TRUE(db.open());
        executarSQL(db, "UPDATE MATRICULAS SET MIGRADOPARA = ?", {"outraempresa"});
        db.close();
    }
    // db is declared outside the block here, so it has to be emptied by hand before the connection
    // can be removed.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("marcarOutra");
    ASSERT_EQ(migrar(caixa, true), ResultadoMigracao::Concluida);
    // The enrolment is selected again, but its id depends only on table and code, so the row is
    // found in the target and not written twice.
    EXPECT_TRUE(temLinha(log, "AVISO: Registro MATRICULAS#" + idLegado("MATRICULAS", 1) + " 1 já existe no destino."));
}

// Both things are tried from the progress callback, which runs inside the migration, as it reports
// a step.
TEST_F(MigracaoLegado, paraEntrePassosEQuitarFiadosEsperaOFimDaMigracao)
{
    criarLegado();
    // Starts as true, so the check below fails if the callback is never reached.
    bool quitou = true;
    QString motivo;
    const auto aoPasso = [&](const QString& passo) {
        if (passo != QLatin1String("Empresa")) return;
        quitou = quitarFiadosTodos({}, &motivo);
        // The flag is read between steps, so the run ends before people are written.
        parar = true;
    };
    EXPECT_EQ(migrar(tabelasMigracao(), false, aoPasso), ResultadoMigracao::Interrompida);
    EXPECT_FALSE(quitou);
    EXPECT_EQ(motivo, "Aguarde o fim da migração para quitar os fiados.");
    EXPECT_TRUE(temLinha(log, "Migração interrompida pelo usuário."));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"pessoas\""), 0);
}

// Dora bought 1.50 on the tab and paid 1.00, and both rows are migrated. The settlement has to use
// that payment and leave alone other money she paid.
TEST_F(MigracaoLegado, quitarFiadosUsaSoOsPagamentosMigrados)
{
    criarLegado();
    ASSERT_EQ(migrar({"CLIENTES", "FIADOS"}), ResultadoMigracao::Concluida) << log.join('\n').toStdString();
    const QString dora = idLegado("CLIENTES", 2);
    // An open register to book on, and an ordinary payment of a sale of the same customer.
    const QString caixa = inserirLinha(banco(), "caixas", {{"empresaid", kConta}, {"nome", "Caixa 1"}, {"status", 0}});
    // The settlement works with the register and company of the session, so both are set before it
    // runs.
    gravarSessao(&TSessaoGlobal::caixaId, caixa);
    gravarSessao(&TSessaoGlobal::empresaId, kConta);
    // A decoy: same customer, and at 20.00 more than enough for the tab. It is dated 21 January,
    // between the purchase and the tab's payment, so its date does not rule it out.
    const QString venda = inserirLinha(banco(), "lancamentos",
                                       {{"empresaid", kConta},
                                        {"operacao", 1},
                                        {"status", 1},
                                        {"valor", 20.0},
                                        {"categoria", "VENDAS A PRAZO"},
                                        {"comercioid", "vendacomum"},
                                        {"pessoaid", dora},
                                        {"emissao", QDateTime(QDate(2026, 1, 21), QTime(9, 0))}});
    QStringList linhas;
    QString erro;
    ASSERT_TRUE(quitarFiadosTodos([&](const QString& t) { linhas << t; }, &erro)) << erro.toStdString();

    EXPECT_EQ(linhaSQL(banco(), "lancamentos", venda).value("status").toInt(), 1);
    // No row may have been split off from the ordinary payment.
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"lancamentos\" WHERE \"origemid\" = ?", {venda}), 0);
    const QString pagamento = idLegado("FIADOS", 2);
    // The used payment is marked as processed, and the rows made from it add up to its 1.00.
    EXPECT_EQ(linhaSQL(banco(), "lancamentos", pagamento).value("status").toInt(), kStatusPagamentoProcessado);
    EXPECT_DOUBLE_EQ(
        soma("SELECT SUM(\"valor\") FROM \"lancamentos\" WHERE \"origemid\" = ? AND \"status\" = 1", {pagamento}), 1.0);
    EXPECT_TRUE(temLinha(linhas, "- PessoaID #" + idLegado("CLIENTES", 1) + " sem PAGAMENTOS"));

    // A second run finds nothing loose.
    const int antes = contar("SELECT COUNT(*) FROM \"lancamentos\"");
    // Otherwise the message checked below could come from the first pass.
    linhas.clear();
    ASSERT_TRUE(quitarFiadosTodos([&](const QString& t) { linhas << t; }, &erro));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"lancamentos\""), antes);
    // Her only tab payment is processed by now, so she is reported like a customer who never paid.
    EXPECT_TRUE(temLinha(linhas, "- PessoaID #" + dora + " sem PAGAMENTOS"));
}

// The database is built with the right password and only then is the wrong one set, so it is the
// migration's own connection that fails.
TEST_F(MigracaoLegado, credenciaisRecusadasNaoTocamNaOrigem)
{
    criarLegado();
    legado.senha = QStringLiteral("senha-errada");
    EXPECT_EQ(migrar(), ResultadoMigracao::Falhou);
    EXPECT_TRUE(temLinha(log, "Erro 290:"));
    EXPECT_TRUE(temLinha(log, "Erro ao Migrar Dados #281"));
    // The copy is made before the source is changed, so the absence of its folder shows that the
    // run ended earlier than that.
    EXPECT_FALSE(QDir(caminho("backups/migracao")).exists());
}

} // namespace
