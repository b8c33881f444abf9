#include "syncNuvemFixture.h"

#include "core/data/funcaoCarimbo.h"
#include "core/funcaoLog.h"
#include "core/text/funcaoDatas.h"
#include "support/esperarAte.h"
#include "sync/funcaoSyncEnvia.h"
#include "sync/funcaoSyncFormato.h"
#include "sync/funcaoSyncRecebe.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QSqlQuery>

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
    void gravarDocumento(const QString& tabela, const QJsonObject& campos)
    {
        RequisicaoHttp req;
        req.metodo = "PATCH";
        req.url = EmuladorFirestore::compartilhado().url() + "v1/projects/" + kProjetoTeste + "/databases/(default)/documents/dados/"
            + a.localId + '/' + tabela + '/' + campos["id"].toObject()["stringValue"].toString();
        req.cabecalhos = {{"Authorization", "Bearer owner"}};
        req.tipoConteudo = "application/json";
        req.corpo = QJsonDocument(QJsonObject{{"fields", campos}}).toJson();
        // The emulator (Java) answers late on a loaded machine; only a hung one fails the write.
        HttpCliente h;
        h.definirTempoLimite(kGuardaEsperaMs, kGuardaEsperaMs);
        h.definirPrazoTotal(kGuardaEsperaMs);
        ASSERT_TRUE(h.enviar(req).sucesso());
    }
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
    EXPECT_EQ(syncEnviarTabela(semToken, "itens"), 0);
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
        const char* remoto; // the document's dataupdate
        const char* nomeFinal;
        int sincFinal;
    };
    const Caso casos[] = {
        {"ausente", nullptr, "2024-05-01T12:00:00.000Z", "remoto", 1},
        {"igual", "2024-05-01 12:00:00.500", "2024-05-01T12:00:00.500Z", "local", 1},
        {"local mais novo", "2024-05-01 12:00:00.501", "2024-05-01T12:00:00.500Z", "local", 0},
        // Milliseconds count: one later is a newer edit.
        {"remoto mais novo", "2024-05-01 12:00:00.500", "2024-05-01T12:00:00.501Z", "remoto", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString id = QString(c.nome).replace(' ', '_');
        if (c.local) inserirItem(a.db, id, "local", utc(c.local), 1);
        ASSERT_TRUE(FirebaseToDb(a.db, "itens", campos(id, "remoto", c.remoto), 1));
        const QVariantMap l = linhaSQL(a.db, "itens", id);
        EXPECT_EQ(l["nome"].toString(), c.nomeFinal);
        EXPECT_EQ(l["sincronizado"].toInt(), c.sincFinal);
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

    // A station whose clock ran two minutes behind: its document is older than the watermark.
    gravarDocumento("itens", campos("atrasado", "relógio atrasado", "2024-06-03T07:58:00.000Z"));
    SyncRecebe(a, "itens");
    EXPECT_EQ(linhaSQL(a.db, "itens", "atrasado")["nome"].toString(), "relógio atrasado");
    EXPECT_EQ(lerUltimoSync(a, "itens"), "2024-06-03T08:00:00.000Z") << "the watermark only grows";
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
