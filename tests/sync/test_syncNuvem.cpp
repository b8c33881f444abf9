#include "syncNuvemFixture.h"

#include "core/data/funcaoCarimbo.h"
#include "core/funcaoLog.h"
#include "core/text/formato/funcaoDatas.h"
#include "sync/estadoSync.h"
#include "support/esperarAte.h"
#include "sync/funcaoSyncEnvia.h"
#include "sync/funcaoSyncFormato.h"
#include "sync/funcaoSyncRecebe.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QSqlQuery>
#include <QSqlRecord>

#include <csignal>
#include <thread>

namespace {
QString textoData(const QVariant& v) { return dataParaTextoSQL(dataUTC(v.toDateTime())); }

void inserirItem(const QSqlDatabase& db, const QString& id, const QString& nome, const QDateTime& quando, int sinc = 0)
{
    executarSQL(db, "INSERT INTO \"itens\" (\"id\", \"nome\", \"status\", \"dataupdate\", \"sincronizado\") VALUES (?, ?, 1, ?, ?)",
                {id, nome, valorDataHora(db, quando), sinc});
}

QDateTime utc(const char* texto) { return textoSQLParaData(texto); }

// A connection of the calling thread to the database of origem (another host name for the same
// server plays a station of the network).
QSqlDatabase clonarConexao(const QSqlDatabase& origem, const QString& nome, const QString& host = {})
{
    QSqlDatabase db = QSqlDatabase::addDatabase(kDriverFirebird, nome);
    db.setHostName(host.isEmpty() ? origem.hostName() : host);
    db.setPort(origem.port());
    db.setDatabaseName(origem.databaseName());
    db.setUserName(origem.userName());
    db.setPassword(origem.password());
    db.setConnectOptions(origem.connectOptions());
    db.open();
    return db;
}
}

class SyncNuvemTeste : public SyncNuvemFixture
{
protected:
    // The store's own copy of a row, read with the account's token through the query service.
    QJsonObject documento(const QString& tabela, const QString& id)
    {
        const QJsonObject consulta{
            {"from", QJsonArray{QJsonObject{{"collectionId", tabela}}}},
            {"where", QJsonObject{{"fieldFilter", QJsonObject{{"field", QJsonObject{{"fieldPath", "id"}}},
                                                               {"op", "EQUAL"},
                                                               {"value", QJsonObject{{"stringValue", id}}}}}}}};
        const auto r = syncExecutarConsulta(a, tabela, QJsonDocument(QJsonObject{{"structuredQuery", consulta}}).toJson());
        if (!r) return {};
        for (const QJsonValue& e : *r)
            if (e.toObject().contains("document")) return e.toObject()["document"].toObject()["fields"].toObject();
        return {};
    }
    // A document written straight into the store (another installation's push).
    void gravarDocumento(const QString& tabela, const QJsonObject& campos) { gravarDocumentos(tabela, {campos}); }
    static QJsonObject campos(const QString& id, const QString& nome, const QString& quando)
    {
        return {{"id", QJsonObject{{"stringValue", id}}},
                {"nome", QJsonObject{{"stringValue", nome}}},
                {"dataupdate", QJsonObject{{"timestampValue", quando}}}};
    }
};

TEST_F(SyncNuvemTeste, EnvioGuardaADataDaEdicaoEMarcaSoOQueOArmazemGuardou)
{
    const QDateTime edicao = utc("2024-03-01 10:00:00.123");
    for (int i = 0; i < 5; ++i) inserirItem(a.db, QString("item%1").arg(i), QString("Item %1").arg(i), edicao);
    inserirItem(a.db, "nulo", "Sem marca", edicao);
    executarSQL(a.db, "UPDATE \"itens\" SET \"sincronizado\" = NULL WHERE \"id\" = 'nulo'");
    inserirItem(a.db, "feito", "Já enviado", edicao, 1);
    a.loteEnvio = 2; // three batches

    EXPECT_EQ(syncEnviarTabela(a, "itens"), 6);
    for (const QString id : {"item0", "item4", "nulo"}) {
        const QVariantMap l = linhaSQL(a.db, "itens", id);
        EXPECT_EQ(l["sincronizado"].toInt(), 1) << id.toStdString();
        EXPECT_EQ(textoData(l["dataupdate"]), "2024-03-01 10:00:00.123") << "the edit's time, not the push's";
        EXPECT_EQ(documento("itens", id)["dataupdate"].toObject()["timestampValue"].toString(), "2024-03-01T10:00:00.123Z");
    }
    EXPECT_TRUE(documento("itens", "feito").isEmpty());

    // An expired or refused token: nothing marked.
    inserirItem(a.db, "recusado", "X", edicao);
    ContextoSync semToken = a;
    semToken.token = [] { return QStringLiteral("token.invalido.x"); };
    EXPECT_EQ(syncEnviarTabela(semToken, "itens"), -1) << "a refused push is a failure, not nothing to send";
    EXPECT_EQ(linhaSQL(a.db, "itens", "recusado")["sincronizado"].toInt(), 0);

    // Another PC of the network sends nothing.
    ContextoSync outroPC = a;
    QSqlDatabase rede = clonarConexao(a.db, "rede", "localhost");
    ASSERT_TRUE(rede.isOpen());
    m_conexoes << "rede";
    outroPC.db = rede;
    EXPECT_EQ(SyncEnvia(outroPC), 0);
    EXPECT_EQ(linhaSQL(a.db, "itens", "recusado")["sincronizado"].toInt(), 0);
}

TEST_F(SyncNuvemTeste, LinhaEditadaDuranteOEnvioContinuaPendente)
{
    inserirItem(a.db, "x", "Antes", utc("2024-03-01 10:00:00.000"));
    inserirItem(a.db, "y", "Outro", utc("2024-03-01 10:00:00.000"));
    a.loteEnvio = 1;
    bool editou = false;
    a.aoConfirmarLote = [&](const QString&, int) {
        if (editou) return;
        editou = true;
        // The edit lands between the store's confirmation and the marking (another station).
        QSqlDatabase outra = clonarConexao(a.db, "estacao");
        ASSERT_TRUE(outra.isOpen());
        ASSERT_TRUE(atualizarLinha(outra, "itens", "x", {{"nome", "Depois"}}));
        outra.close();
    };
    EXPECT_EQ(syncEnviarTabela(a, "itens"), 1);
    QSqlDatabase::removeDatabase("estacao");
    const QVariantMap x = linhaSQL(a.db, "itens", "x");
    EXPECT_EQ(x["sincronizado"].toInt(), 0) << "the edit was not sent yet";
    EXPECT_EQ(x["nome"].toString(), "Depois");
    a.aoConfirmarLote = {};
    EXPECT_EQ(syncEnviarTabela(a, "itens"), 1);
    EXPECT_EQ(documento("itens", "x")["nome"].toObject()["stringValue"].toString(), "Depois");
}

TEST_F(SyncNuvemTeste, RegraDeConflito)
{
    struct Caso
    {
        const char* nome;
        const char* local;  // nullptr: no local row
        int sincLocal;
        const char* remoto; // the document's dataupdate
        const char* nuvem;  // its datanuvem, the store's time of the write; nullptr: none
        const char* nomeFinal;
        int sincFinal;
        const char* dataFinal; // the row's dataupdate after; nullptr: not looked at
    };
    const Caso casos[] = {
        {"ausente", nullptr, 1, "2024-05-01T12:00:00.000Z", nullptr, "remoto", 1, nullptr},
        // Equal stamps: the store's copy is the one it received last, unless the local row
        // is not sent yet (it reaches the store later still).
        {"igual", "2024-05-01 12:00:00.500", 1, "2024-05-01T12:00:00.500Z", nullptr, "remoto", 1, nullptr},
        {"igual nao enviado", "2024-05-01 12:00:00.500", 0, "2024-05-01T12:00:00.500Z", nullptr, "local", 0, nullptr},
        {"local mais novo", "2024-05-01 12:00:00.501", 1, "2024-05-01T12:00:00.500Z", nullptr, "local", 0, nullptr},
        // Milliseconds count: one later is a newer edit.
        {"remoto mais novo", "2024-05-01 12:00:00.500", 1, "2024-05-01T12:00:00.501Z", nullptr, "remoto", 1, nullptr},
        // An edit is no later than its arrival at the store: a day ahead loses to a local edit
        // made after it arrived, and wins over one made before, kept with its arrival time.
        {"remoto adiantado", "2024-05-01 12:00:05.000", 1, "2024-05-02T12:00:00.000Z", "2024-05-01T12:00:01.234567Z", "local", 0, nullptr},
        {"remoto adiantado e mais novo", "2024-05-01 11:00:00.000", 1, "2024-05-02T12:00:00.000Z", "2024-05-01T12:00:01.234567Z", "remoto", 1,
         "2024-05-01 12:00:01.234"},
        {"chegou depois da edicao", "2024-05-01 11:00:00.000", 1, "2024-05-01T12:00:00.000Z", "2024-05-01T12:00:01.234567Z", "remoto", 1,
         "2024-05-01 12:00:00.000"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString id = QString(c.nome).replace(' ', '_');
        if (c.local) inserirItem(a.db, id, "local", utc(c.local), c.sincLocal);
        QJsonObject documento = campos(id, "remoto", c.remoto);
        if (c.nuvem) documento.insert("datanuvem", QJsonObject{{"timestampValue", c.nuvem}});
        ASSERT_TRUE(FirebaseToDb(a.db, "itens", documento, 1));
        const QVariantMap l = linhaSQL(a.db, "itens", id);
        EXPECT_EQ(l["nome"].toString(), c.nomeFinal);
        EXPECT_EQ(l["sincronizado"].toInt(), c.sincFinal);
        if (c.dataFinal) EXPECT_EQ(textoData(l["dataupdate"]), c.dataFinal);
    }
    QJsonObject semId = campos("", "x", "2024-05-01T12:00:00.000Z");
    EXPECT_FALSE(FirebaseToDb(a.db, "itens", semId, 1));
}

TEST_F(SyncNuvemTeste, RecebimentoNaoPulaDocumentos)
{
    // Seven documents with one dataupdate across pages of three.
    for (int i = 0; i < 7; ++i) gravarDocumento("itens", campos(QString("mesmo%1").arg(i), "igual", "2024-06-01T08:00:00.000Z"));
    a.paginaRecebe = 3;
    EXPECT_EQ(SyncRecebe(a, "itens"), 7);
    EXPECT_EQ(valorSQL(a.db, "SELECT COUNT(*) FROM \"itens\" WHERE \"nome\" = 'igual'").toInt(), 7);
    EXPECT_EQ(lerUltimoSync(a, "itens"), "2024-06-01T08:00:00.000Z");

    // A document that fails to save holds the watermark; fixed in the store, the next pull takes it.
    QJsonObject ruim = campos("ruim", QString(300, 'x'), "2024-06-02T08:00:00.000Z"); // too long for the name
    gravarDocumento("itens", ruim);
    gravarDocumento("itens", campos("depois", "ok", "2024-06-03T08:00:00.000Z"));
    SyncRecebe(a, "itens");
    EXPECT_TRUE(linhaSQL(a.db, "itens", "ruim").isEmpty());
    EXPECT_FALSE(linhaSQL(a.db, "itens", "depois").isEmpty());
    EXPECT_EQ(lerUltimoSync(a, "itens"), "2024-06-01T08:00:00.000Z") << "never past a document not saved";
    gravarDocumento("itens", campos("ruim", "consertado", "2024-06-02T08:00:00.000Z"));
    SyncRecebe(a, "itens");
    EXPECT_EQ(linhaSQL(a.db, "itens", "ruim")["nome"].toString(), "consertado");
    EXPECT_EQ(lerUltimoSync(a, "itens"), "2024-06-03T08:00:00.000Z");

    // A document that can never be saved holds the watermark only for a few pulls; every
    // later document still arrives, and then the watermark passes it.
    gravarDocumento("itens", campos("nunca", QString(300, 'y'), "2024-06-04T08:00:00.000Z"));
    gravarDocumento("itens", campos("seguinte", "ok", "2024-06-05T08:00:00.000Z"));
    for (int i = 1; i < kTentativasDocumento; ++i) {
        EXPECT_EQ(SyncRecebe(a, "itens"), -1) << "a document not saved is a failed pull";
        EXPECT_EQ(lerUltimoSync(a, "itens"), "2024-06-03T08:00:00.000Z") << i;
    }
    EXPECT_TRUE(lerEstadoSync(a)["itens"].falhaRecebimento.contains("não puderam ser gravados"));
    EXPECT_FALSE(linhaSQL(a.db, "itens", "seguinte").isEmpty());
    SyncRecebe(a, "itens");
    EXPECT_EQ(lerUltimoSync(a, "itens"), "2024-06-05T08:00:00.000Z") << "passed over after the last try";
    EXPECT_TRUE(linhaSQL(a.db, "itens", "nunca").isEmpty());
    EXPECT_GE(SyncRecebe(a, "itens"), 0);
    EXPECT_TRUE(lerEstadoSync(a)["itens"].falhaRecebimento.isEmpty());

    // A station whose clock ran two minutes behind: its document is older than the watermark.
    gravarDocumento("itens", campos("atrasado", "relógio atrasado", "2024-06-05T07:58:00.000Z"));
    SyncRecebe(a, "itens");
    EXPECT_EQ(linhaSQL(a.db, "itens", "atrasado")["nome"].toString(), "relógio atrasado");
    EXPECT_EQ(lerUltimoSync(a, "itens"), "2024-06-05T08:00:00.000Z") << "the watermark only grows";
}

// Rows new to the local database are written many to a statement. A document among them that
// cannot be written, or whose id another document of the page wrote just before it (as a row
// another station inserts meanwhile), fails alone: every other one arrives, and the failed one
// is handled as it would be alone.
TEST_F(SyncNuvemTeste, DocumentoRecusadoNoMeioDeUmLoteFalhaSozinho)
{
    const QDateTime inicio = utc("2024-07-01 08:00:00.000");
    const int total = 90; // blocks and some left over, in one page
    QList<QJsonObject> docs;
    QStringList nomes;
    for (int i = 0; i < total; ++i) {
        const QString nome = QString("lote%1").arg(i, 2, 10, QChar('0'));
        const QString quando = dataParaTextoISO(inicio.addMSecs(i));
        if (i == 10) docs << campos(nome, QString(300, 'x'), quando); // too long for the column
        else if (i == 40) docs << campos("lote20", "Item 40", quando); // the id of an earlier document
        else docs << campos(nome, QString("Item %1").arg(i), quando);
        nomes << nome;
    }
    gravarDocumentos("itens", docs, nomes);

    EXPECT_EQ(SyncRecebe(a, "itens"), -1) << "a document not saved is a failed pull";
    EXPECT_EQ(valorSQL(a.db, "SELECT COUNT(*) FROM \"itens\" WHERE \"id\" STARTING WITH 'lote'").toInt(), total - 2);
    EXPECT_TRUE(linhaSQL(a.db, "itens", "lote10").isEmpty());
    EXPECT_EQ(linhaSQL(a.db, "itens", "lote20")["nome"].toString(), "Item 20");
    for (const int i : {0, 9, 11, 39, 41, 63, 64, total - 1})
        EXPECT_EQ(linhaSQL(a.db, "itens", nomes[i])["nome"].toString(), QString("Item %1").arg(i)) << i;
    EXPECT_EQ(lerUltimoSync(a, "itens"), dataParaTextoISO(inicio.addMSecs(9))) << "never past a document not saved";

    // The next pull finds that id's row there: the later edit wins by the conflict rule.
    SyncRecebe(a, "itens");
    EXPECT_EQ(linhaSQL(a.db, "itens", "lote20")["nome"].toString(), "Item 40");
    EXPECT_TRUE(linhaSQL(a.db, "itens", "lote10").isEmpty());
}

// Texts of every size a column takes, in letters of one to four bytes in UTF-8, arrive as they
// left, many rows to a statement: the statement's text parameters are declared only as long as
// each block's longest value needs.
TEST_F(SyncNuvemTeste, TextosDeTodosOsTamanhosChegamComoSairam)
{
    struct Caso
    {
        const char* letra;
        int tamanho;
    };
    // In the order of the sizes the blocks are declared with, each reached in another letter;
    // the last with notes of 2,500 characters (blocks of a few rows).
    const Caso casos[] = {{"a", 0},  {"ç", 8},  {"€", 9},   {"😀", 8}, {"a", 17},
                          {"ç", 64}, {"€", 65}, {"😀", 100}, {"ç", 100}};
    const QDateTime quando = utc("2024-08-01 08:00:00.000");
    int n = 0;
    for (const Caso& c : casos) {
        const QString letra = QString::fromUtf8(c.letra);
        const bool ultimo = &c == &casos[std::size(casos) - 1];
        // A block's worth of rows each, so that a block holds one size.
        for (int k = 0; k < 32; ++k, ++n)
            executarSQL(a.db,
                        "INSERT INTO \"pessoas\" (\"id\", \"nome\", \"apelido\", \"obs\", \"dataupdate\", \"sincronizado\") "
                        "VALUES (?, ?, ?, ?, ?, 0)",
                        {QString("t%1").arg(n, 4, 10, QChar('0')), letra.repeated(c.tamanho), letra.repeated(k % 4),
                         ultimo ? letra.repeated(2500) : QString(), valorDataHora(a.db, quando.addMSecs(n))});
    }
    ASSERT_EQ(syncEnviarTabela(a, "pessoas"), n);
    ContextoSync b = instalacao("b");
    ASSERT_EQ(SyncRecebe(b, "pessoas"), n);

    auto linhas = [](const QSqlDatabase& db, const QString& sql) {
        QStringList r;
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        while (q.next()) {
            QStringList colunas;
            for (int i = 0; i < q.record().count(); ++i) colunas << q.value(i).toString();
            r << colunas.join('|');
        }
        return r;
    };
    const QString pessoas = "SELECT \"id\", \"nome\", \"apelido\", \"obs\" FROM \"pessoas\" WHERE \"id\" STARTING WITH 't' ORDER BY \"id\"";
    const QStringList origem = linhas(a.db, pessoas);
    ASSERT_EQ(origem.size(), n);
    EXPECT_EQ(linhas(b.db, pessoas), origem);
    // Each row's search trigrams are those of a row written alone.
    const QString trigramas = "SELECT \"linhaid\", \"trigrama\" FROM \"pessoastrigramas\" WHERE \"linhaid\" STARTING WITH 't' "
                              "ORDER BY \"linhaid\", \"trigrama\"";
    EXPECT_EQ(linhas(b.db, trigramas), linhas(a.db, trigramas));
}

TEST_F(SyncNuvemTeste, MarcaDoSyncIniNuncaNoFuturoENuncaRecua)
{
    EXPECT_EQ(lerUltimoSync(a, "itens"), "2000-01-01T01:00:00.000Z");
    ASSERT_TRUE(gravarUltimoSync(a, "itens", "2024-01-01T00:00:00.000Z"));
    ASSERT_TRUE(gravarUltimoSync(a, "itens", "2023-01-01T00:00:00.000Z"));
    EXPECT_EQ(lerUltimoSync(a, "itens"), "2024-01-01T00:00:00.000Z");
    ASSERT_TRUE(gravarUltimoSync(a, "itens", "2999-01-01T00:00:00.000Z"));
    EXPECT_LE(textoSQLParaData(lerUltimoSync(a, "itens")), agoraUTC());
    EXPECT_TRUE(QFile::exists(a.arquivoSync));
}

TEST_F(SyncNuvemTeste, NomesDeLogFeitosDeIdsRecebidosFicamNaPastaDeLogs)
{
    logAtivo = 1;
    SessaoGlobal.modoProducao = 0;
    ASSERT_TRUE(FirebaseToDb(a.db, "itens", campos("../../../fora", "x", "2024-05-01T12:00:00.000Z"), 1));
    logAtivo = 0;
    QDirIterator it(pasta(), QDir::Files, QDirIterator::Subdirectories);
    int logs = 0;
    while (it.hasNext()) {
        const QString f = it.next();
        if (!f.contains("_idLog_")) continue;
        ++logs;
        EXPECT_TRUE(f.startsWith(pasta() + "logs/")) << f.toStdString();
    }
    EXPECT_GT(logs, 0);
}

TEST_F(SyncNuvemTeste, DuasInstalacoesDaMesmaContaConvergem)
{
    ContextoSync b = instalacao("b");
    // Both start from the same rows.
    for (int i = 0; i < 6; ++i) inserirItem(a.db, QString("r%1").arg(i), "original", utc("2024-01-01 00:00:00.000"));
    ASSERT_EQ(syncEnviarTabela(a, "itens"), 6);
    SyncRecebe(b, "itens");
    ASSERT_EQ(valorSQL(b.db, "SELECT COUNT(*) FROM \"itens\"").toInt(), 6);

    // Each edits every row; the later edit of each row must win everywhere.
    auto editar = [](const QSqlDatabase& db, int i, const QString& quem, const QDateTime& quando) {
        executarSQL(db, "UPDATE \"itens\" SET \"nome\" = ?, \"dataupdate\" = ?, \"sincronizado\" = 0 WHERE \"id\" = ?",
                    {quem, valorDataHora(db, quando), QString("r%1").arg(i)});
    };
    QStringList vencedor;
    for (int i = 0; i < 6; ++i) {
        const QDateTime ta = utc("2024-02-01 00:00:00.000").addMSecs(i % 2 ? 10 : 20);
        const QDateTime tb = utc("2024-02-01 00:00:00.000").addMSecs(i % 2 ? 20 : 10);
        editar(a.db, i, "a", ta);
        editar(b.db, i, "b", tb);
        vencedor << (ta > tb ? "a" : "b");
    }
    // In turn: a pushes, b pulls (its later rows are re-queued) and pushes, a pulls.
    SyncEnvia(a);
    SyncRecebe(b, "itens");
    SyncEnvia(b);
    SyncRecebe(a, "itens");

    // Then both at once, on connections of their own threads, after one more edit each.
    editar(a.db, 0, "a2", utc("2024-03-01 00:00:00.000"));
    editar(b.db, 1, "b2", utc("2024-03-01 00:00:00.000"));
    vencedor[0] = "a2";
    vencedor[1] = "b2";
    auto ciclo = [](ContextoSync c, const QString& conexao) {
        {
            QSqlDatabase db = clonarConexao(c.db, conexao);
            c.db = db;
            for (int i = 0; i < 2; ++i) {
                SyncRecebe(c, "itens");
                SyncEnvia(c);
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(conexao);
    };
    std::thread ta(ciclo, a, "ciclo-a"), tb(ciclo, b, "ciclo-b");
    ta.join();
    tb.join();
    // One quiet round each settles what crossed in flight.
    for (int i = 0; i < 2; ++i) {
        SyncRecebe(a, "itens");
        SyncEnvia(a);
        SyncRecebe(b, "itens");
        SyncEnvia(b);
    }
    for (int i = 0; i < 6; ++i) {
        const QString id = QString("r%1").arg(i);
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(linhaSQL(a.db, "itens", id)["nome"].toString(), vencedor[i]);
        EXPECT_EQ(linhaSQL(b.db, "itens", id)["nome"].toString(), vencedor[i]);
        EXPECT_EQ(documento("itens", id)["nome"].toObject()["stringValue"].toString(), vencedor[i]);
        EXPECT_EQ(linhaSQL(a.db, "itens", id)["sincronizado"].toInt(), 1);
        EXPECT_EQ(linhaSQL(b.db, "itens", id)["sincronizado"].toInt(), 1);
    }
}

// Two installations of one account, through the store: an installation whose clock runs a day
// (or ten minutes) ahead edits a row and another corrects it a moment later with a right clock;
// and two edits with the same stamp to the millisecond. After a few cycles of both, both and
// the store hold the same copy: the correction, and for equal stamps the copy sent last.
TEST_F(SyncNuvemTeste, AClockAheadDoesNotWinEveryConflictAndEqualStampsConverge)
{
    ContextoSync b = instalacao("b");
    const auto editar = [](const QSqlDatabase& db, const QString& id, const QString& nome, const QDateTime& quando) {
        executarSQL(db, "UPDATE \"itens\" SET \"nome\" = ?, \"dataupdate\" = ?, \"sincronizado\" = 0 WHERE \"id\" = ?",
                    {nome, valorDataHora(db, quando), id});
    };
    const auto ciclos = [&] {
        for (int i = 0; i < 2; ++i) {
            SyncRecebe(a, "itens");
            syncEnviarTabela(a, "itens");
            SyncRecebe(b, "itens");
            syncEnviarTabela(b, "itens");
        }
    };
    struct Caso
    {
        const char* id;
        qint64 adiantoSegundos; // of a's clock; 0: both stamp the same moment
    };
    for (const Caso& c : {Caso{"um_dia", 24 * 3600}, Caso{"dez_minutos", 600}, Caso{"empate", 0}}) {
        SCOPED_TRACE(c.id);
        inserirItem(a.db, c.id, "original", agoraUTC().addSecs(-3600));
        ASSERT_EQ(syncEnviarTabela(a, "itens"), 1);
        SyncRecebe(b, "itens");
        ASSERT_EQ(linhaSQL(b.db, "itens", c.id)["nome"].toString(), "original");
        QString esperado;
        if (c.adiantoSegundos > 0) {
            editar(a.db, c.id, "adiantada", agoraUTC().addSecs(c.adiantoSegundos));
            ASSERT_EQ(syncEnviarTabela(a, "itens"), 1);
            SyncRecebe(b, "itens");
            // The correction, made after the fast edit reached the store.
            // b keeps the fast edit with its arrival at the store, not with a's clock.
            const QDateTime recebida = dataUTC(linhaSQL(b.db, "itens", c.id)["dataupdate"].toDateTime());
            ASSERT_LE(recebida, agoraUTC());
            ASSERT_TRUE(esperarAte([&] { return agoraUTC() > recebida; }));
            editar(b.db, c.id, "corrigida", agoraUTC());
            ASSERT_EQ(syncEnviarTabela(b, "itens"), 1);
            esperado = "corrigida";
        } else {
            const QDateTime mesmo = agoraUTC();
            editar(a.db, c.id, "de a", mesmo);
            editar(b.db, c.id, "de b", mesmo);
            ASSERT_EQ(syncEnviarTabela(a, "itens"), 1);
            ASSERT_EQ(syncEnviarTabela(b, "itens"), 1);
            esperado = "de b";
        }
        ciclos();
        EXPECT_EQ(linhaSQL(a.db, "itens", c.id)["nome"].toString(), esperado);
        EXPECT_EQ(linhaSQL(b.db, "itens", c.id)["nome"].toString(), esperado);
        EXPECT_EQ(documento("itens", c.id)["nome"].toObject()["stringValue"].toString(), esperado);
        EXPECT_EQ(linhaSQL(a.db, "itens", c.id)["sincronizado"].toInt(), 1);
        EXPECT_EQ(linhaSQL(b.db, "itens", c.id)["sincronizado"].toInt(), 1);
    }
}

// Two installations whose clocks disagree, each reading its own clock for its edits and its
// pushes: one edits a row, the other corrects it a moment later; the correction wins
// everywhere whichever clock runs behind or ahead (ten minutes, a day), whether the one that
// corrected pushes before its next pull or pulls first.
TEST_F(SyncNuvemTeste, AClockBehindOrAheadLosesNoCorrection)
{
    struct Caso
    {
        const char* id;
        qint64 desvioSegundos; // of x's clock; x corrects when it runs behind, edits first when ahead
        bool corrigeEEnvia;    // the one that corrected pushes before the cycles (else pulls first)
    };
    const Caso casos[] = {
        {"atrasado_dez_minutos", -600, true},   {"atrasado_dez_minutos_recebe", -600, false},
        {"atrasado_um_dia", -24 * 3600, true},  {"atrasado_um_dia_recebe", -24 * 3600, false},
        {"adiantado_dez_minutos", 600, true},   {"adiantado_um_dia_recebe", 24 * 3600, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.id);
        const qint64 desvio = c.desvioSegundos;
        ContextoSync x = instalacao(QString("x_") + c.id);
        x.relogio = [desvio] { return QDateTime::currentDateTimeUtc().addSecs(desvio); };
        ContextoSync y = instalacao(QString("y_") + c.id);
        const auto editar = [](const ContextoSync& quem, const QString& id, const QString& nome) {
            executarSQL(quem.db, "UPDATE \"itens\" SET \"nome\" = ?, \"dataupdate\" = ?, \"sincronizado\" = 0 WHERE \"id\" = ?",
                        {nome, valorDataHora(quem.db, agoraSync(quem)), id});
        };
        inserirItem(y.db, c.id, "original", agoraUTC().addSecs(-3600));
        ASSERT_EQ(syncEnviarTabela(y, "itens"), 1);
        SyncRecebe(x, "itens");
        ASSERT_EQ(linhaSQL(x.db, "itens", c.id)["nome"].toString(), "original");

        const ContextoSync& primeiro = desvio < 0 ? y : x;
        const ContextoSync& corretor = desvio < 0 ? x : y;
        editar(primeiro, c.id, "primeira");
        ASSERT_EQ(syncEnviarTabela(primeiro, "itens"), 1);
        SyncRecebe(corretor, "itens");
        ASSERT_EQ(linhaSQL(corretor.db, "itens", c.id)["nome"].toString(), "primeira");
        const QDateTime vista = agoraUTC();
        ASSERT_TRUE(esperarAte([&] { return agoraUTC() > vista.addMSecs(20); }));
        editar(corretor, c.id, "corrigida");
        if (c.corrigeEEnvia) ASSERT_EQ(syncEnviarTabela(corretor, "itens"), 1);
        for (int i = 0; i < 2; ++i)
            for (const ContextoSync* quem : {&corretor, &primeiro}) {
                SyncRecebe(*quem, "itens");
                syncEnviarTabela(*quem, "itens");
            }
        EXPECT_EQ(linhaSQL(x.db, "itens", c.id)["nome"].toString(), "corrigida");
        EXPECT_EQ(linhaSQL(y.db, "itens", c.id)["nome"].toString(), "corrigida");
        EXPECT_EQ(documento("itens", c.id)["nome"].toObject()["stringValue"].toString(), "corrigida");
        EXPECT_EQ(linhaSQL(x.db, "itens", c.id)["sincronizado"].toInt(), 1);
        EXPECT_EQ(linhaSQL(y.db, "itens", c.id)["sincronizado"].toInt(), 1);
        // The same copies read again on a page that came back seconds quicker: x reads the
        // store's clock a little differently, and no row it holds is sent back.
        x.relogio = [desvio] { return QDateTime::currentDateTimeUtc().addSecs(desvio - 5); };
        SyncRecebe(x, "itens");
        EXPECT_EQ(syncEnviarTabela(x, "itens"), 0);
        EXPECT_EQ(linhaSQL(x.db, "itens", c.id)["nome"].toString(), "corrigida");
    }
}

TEST_F(SyncNuvemTeste, LancamentosDeUmaVendaVemDaNuvem)
{
    QJsonObject l = campos("pag1", "", "2024-05-01T12:00:00.000Z");
    l.remove("nome");
    l.insert("comercioid", QJsonObject{{"stringValue", "venda1"}});
    l.insert("valor", QJsonObject{{"doubleValue", 25.5}});
    l.insert("operacao", QJsonObject{{"integerValue", "1"}});
    gravarDocumento("lancamentos", l);
    QJsonObject outra = l;
    outra["id"] = QJsonObject{{"stringValue", "pag2"}};
    outra["comercioid"] = QJsonObject{{"stringValue", "venda2"}};
    gravarDocumento("lancamentos", outra);

    EXPECT_EQ(syncReceberLancamentosComercio(a, "venda1"), 1);
    EXPECT_EQ(syncReceberLancamentosComercio(a, "sem-pagamento"), 0);
    const QVariantMap row = linhaSQL(a.db, "lancamentos", "pag1");
    EXPECT_DOUBLE_EQ(row["valor"].toDouble(), 25.5);
    EXPECT_EQ(row["operacao"].toInt(), 1);
    EXPECT_TRUE(linhaSQL(a.db, "lancamentos", "pag2").isEmpty());
}

namespace {
// One cycle of the background loop: pull, then push.
void ciclo(const ContextoSync& c, const QString& tabela = QStringLiteral("itens"))
{
    SyncRecebe(c, tabela);
    SyncEnvia(c);
}

void editar(const QSqlDatabase& db, const QString& id, const QString& nome, const QDateTime& quando)
{
    executarSQL(db, "UPDATE \"itens\" SET \"nome\" = ?, \"dataupdate\" = ?, \"sincronizado\" = 0 WHERE \"id\" = ?",
                {nome, valorDataHora(db, quando), id});
}
}

TEST_F(SyncNuvemTeste, EdicaoQueChegaTardeANuvemNaoFicaParaTras)
{
    ContextoSync b = instalacao("b");
    const QDateTime agora = agoraUTC();
    for (const char* id : {"offline", "pendente", "ambos"}) inserirItem(a.db, id, "original", agora.addSecs(-3 * 3600));
    ASSERT_EQ(syncEnviarTabela(a, "itens"), 3);
    ASSERT_EQ(SyncRecebe(b, "itens"), 3);

    // The clock shim: A's edits carry the times they were made, while A's push is held back:
    // an hour offline, and eight minutes waiting for its ten-minute push.
    editar(a.db, "offline", "preço de A", agora.addSecs(-3600));
    editar(a.db, "pendente", "preço de A", agora.addSecs(-8 * 60));
    // Meanwhile B edits a row after A did, and syncs on ("Atualizar Dados Online..." pushes
    // and pulls at once): both of B's watermarks pass A's edit times.
    editar(a.db, "ambos", "de A", agora.addSecs(-50 * 60));
    editar(b.db, "ambos", "de B", agora.addSecs(-30 * 60));
    inserirItem(b.db, "novo", "de B", agora.addSecs(-60));
    SyncEnvia(b);
    SyncRecebe(b, "itens");
    EXPECT_GT(textoSQLParaData(lerUltimoSync(b, "itens")), agora.addSecs(-5 * 60));
    EXPECT_GT(textoSQLParaData(lerUltimoSync(b, "itens", true)), agora.addSecs(-5 * 60));

    // A comes back: its cycle, then B's.
    ciclo(a);
    ciclo(b);
    ciclo(a);
    const QList<QPair<QString, QString>> esperado{{"offline", "preço de A"}, {"pendente", "preço de A"}, {"ambos", "de B"}, {"novo", "de B"}};
    for (const auto& [id, nome] : esperado) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(linhaSQL(a.db, "itens", id)["nome"].toString(), nome);
        EXPECT_EQ(linhaSQL(b.db, "itens", id)["nome"].toString(), nome);
        EXPECT_EQ(documento("itens", id)["nome"].toObject()["stringValue"].toString(), nome);
        EXPECT_EQ(linhaSQL(b.db, "itens", id)["sincronizado"].toInt(), 1);
    }
}

TEST_F(SyncNuvemTeste, EnvioEMenuDeRecebimentoAoMesmoTempoNaoDeixamCopiaVelhaNaNuvem)
{
    ContextoSync b = instalacao("b");
    constexpr int kLinhas = 60;
    const QDateTime base = utc("2024-04-01 00:00:00.000");
    for (int i = 0; i < kLinhas; ++i) inserirItem(a.db, QString("c%1").arg(i), "original", base);
    ASSERT_EQ(syncEnviarTabela(a, "itens"), kLinhas);
    ASSERT_EQ(SyncRecebe(b, "itens"), kLinhas);
    // B's later edit of every even row is in the store; A edits every row, older than B's on
    // the even rows and newer on the odd ones.
    QStringList vencedor;
    for (int i = 0; i < kLinhas; ++i) {
        const QString id = QString("c%1").arg(i);
        editar(a.db, id, "a", base.addSecs(i % 2 ? 200 : 100));
        if (i % 2 == 0) editar(b.db, id, "b", base.addSecs(150));
        vencedor << (i % 2 ? "a" : "b");
    }
    ASSERT_EQ(syncEnviarTabela(b, "itens"), kLinhas / 2);

    // A's ten-minute cycle and A's menu pull of the same rows, each on its own connection.
    a.loteEnvio = 10;
    auto rodar = [](ContextoSync c, const QString& conexao, bool envio) {
        {
            QSqlDatabase db = clonarConexao(c.db, conexao);
            c.db = db;
            if (envio) SyncEnvia(c);
            else SyncRecebe(c, "itens");
            db.close();
        }
        QSqlDatabase::removeDatabase(conexao);
    };
    std::thread envio(rodar, a, "ciclo-envio", true), menu(rodar, a, "menu-recebe", false);
    envio.join();
    menu.join();
    // Whatever their order, no row is marked in sync that the store holds in another version.
    QHash<QString, qint64> armazem;
    for (int i = 0; i < kLinhas; ++i) {
        const QString id = QString("c%1").arg(i);
        armazem[id] = dataupdateDocumento(documento("itens", id)).toMSecsSinceEpoch();
    }
    QSqlQuery q(a.db);
    ASSERT_TRUE(q.exec("SELECT \"id\", \"dataupdate\" FROM \"itens\" WHERE \"sincronizado\" = 1"));
    int marcadasErradas = 0;
    while (q.next())
        if (armazem.value(q.value(0).toString()) != dataUTC(q.value(1).toDateTime()).toMSecsSinceEpoch()) ++marcadasErradas;
    EXPECT_EQ(marcadasErradas, 0);
    // And the next cycles settle every row on the later edit.
    ciclo(a);
    ciclo(b);
    ciclo(a);
    const auto nomes = [](const QSqlDatabase& db) {
        QHash<QString, QString> r;
        QSqlQuery q(db);
        q.exec("SELECT \"id\", \"nome\" FROM \"itens\"");
        while (q.next()) r.insert(q.value(0).toString(), q.value(1).toString());
        return r;
    };
    const QHash<QString, QString> emA = nomes(a.db), emB = nomes(b.db);
    int erradas = 0;
    for (int i = 0; i < kLinhas; ++i) {
        const QString id = QString("c%1").arg(i);
        if (documento("itens", id)["nome"].toObject()["stringValue"].toString() != vencedor[i] || emA.value(id) != vencedor[i]
            || emB.value(id) != vencedor[i])
            ++erradas;
    }
    EXPECT_EQ(erradas, 0);
    EXPECT_EQ(valorSQL(a.db, "SELECT COUNT(*) FROM \"itens\" WHERE \"sincronizado\" <> 1").toInt(), 0);
}

TEST_F(SyncNuvemTeste, ConsultaPelaFuncaoDoFabricanteOuPeloArmazem)
{
    gravarDocumento("itens", campos("f1", "pela função", "2024-07-01T00:00:00.000Z"));
    // The maker's query function (our stand-in) answers like the store's own run-query.
    ContextoSync fabricante = a;
    fabricante.urlConsulta = consulta.url();
    EXPECT_EQ(SyncRecebe(fabricante, "itens"), 1);
    EXPECT_EQ(linhaSQL(a.db, "itens", "f1")["nome"].toString(), "pela função");
    ContextoSync recusado = fabricante;
    recusado.token = [] { return QStringLiteral("token.invalido.x"); };
    EXPECT_EQ(SyncRecebe(recusado, "itens"), -1);
    EXPECT_TRUE(lerEstadoSync(a)["itens"].falhaRecebimento.contains("recusado pela nuvem (login): HTTP 401"))
        << lerEstadoSync(a)["itens"].falhaRecebimento.toStdString();

    // A store that does not know the address answers 404: a failed pull, with its reason.
    ContextoSync errado = a;
    errado.urlDocumentos = identidade.url();
    EXPECT_EQ(SyncRecebe(errado, "itens"), -1);
    EXPECT_TRUE(lerEstadoSync(a)["itens"].falhaRecebimento.contains("HTTP 404"))
        << lerEstadoSync(a)["itens"].falhaRecebimento.toStdString();
    EXPECT_FALSE(lerEstadoSync(a)["itens"].recebimentoOk.isEmpty()) << "the earlier success is kept";
}

TEST_F(SyncNuvemTeste, ArmazemParadoOuSemRespostaNaoMarcaNadaEDizPorque)
{
    PeerConsulta relay;
    QString erro;
    ASSERT_TRUE(relay.iniciar(identidade, EmuladorFirestore::compartilhado().url(), kProjetoTeste, 0, &erro)) << erro.toStdString();
    ContextoSync c = a;
    c.urlDocumentos = relay.url();
    c.tempoConexaoMs = 1000;
    c.tempoLeituraMs = 1500;
    for (int i = 0; i < 30; ++i) inserirItem(a.db, QString("p%1").arg(i), "pendente", utc("2024-05-01 00:00:00.000"));

    // Frozen (the process stopped): the push ends at its time-out, not as "nothing to send".
    ASSERT_EQ(::kill(pid_t(relay.pid()), SIGSTOP), 0);
    EXPECT_EQ(syncEnviarTabela(c, "itens"), -1);
    EXPECT_EQ(SyncRecebe(c, "itens"), -1);
    ::kill(pid_t(relay.pid()), SIGCONT);
    EstadoTabelaSync e = lerEstadoSync(a)["itens"];
    EXPECT_TRUE(e.falhaEnvio.contains("tempo esgotado")) << e.falhaEnvio.toStdString();
    EXPECT_TRUE(e.falhaRecebimento.contains("tempo esgotado")) << e.falhaRecebimento.toStdString();
    EXPECT_TRUE(falhaDeConexaoSync(e.falhaEnvio));
    EXPECT_EQ(valorSQL(a.db, "SELECT COUNT(*) FROM \"itens\" WHERE \"sincronizado\" = 1").toInt(), 0);

    // Stopped in the middle of a push: what it confirmed is marked, the rest stays pending.
    c.tempoLeituraMs = 60000; // the relay answers again: only the stop may end this push
    c.loteEnvio = 1;          // one row a batch: the rows after the stop are still to go
    int confirmados = 0;
    c.aoConfirmarLote = [&](const QString&, int) {
        if (++confirmados == 1) relay.parar();
    };
    EXPECT_EQ(syncEnviarTabela(c, "itens"), -1);
    c.aoConfirmarLote = {};
    const int marcadas = valorSQL(a.db, "SELECT COUNT(*) FROM \"itens\" WHERE \"sincronizado\" = 1").toInt();
    EXPECT_GE(marcadas, 1);
    EXPECT_LT(marcadas, 30);

    // Gone: unreachable, said so; the whole push stops at the first table that met it.
    relay.parar();
    EXPECT_EQ(SyncEnvia(c), -1);
    e = lerEstadoSync(a)["itens"];
    EXPECT_TRUE(e.falhaEnvio.contains("armazém inacessível")) << e.falhaEnvio.toStdString();
    EXPECT_EQ(valorSQL(a.db, "SELECT COUNT(*) FROM \"itens\" WHERE \"sincronizado\" = 1").toInt(), marcadas);
    EXPECT_TRUE(resumoEstadoSync(a).first().startsWith("itens: ")) << "failures first";

    // Back: the next cycle sends the rest and the failure is cleared.
    EXPECT_EQ(syncEnviarTabela(a, "itens"), 30 - marcadas);
    e = lerEstadoSync(a)["itens"];
    EXPECT_TRUE(e.falhaEnvio.isEmpty());
    EXPECT_FALSE(e.envioOk.isEmpty());
    EXPECT_EQ(documento("itens", "p7")["nome"].toObject()["stringValue"].toString(), "pendente");
}
