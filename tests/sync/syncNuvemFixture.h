#pragma once
// One cloud account on the document store's emulator and the identity stand-in, with the
// query stand-in running beside them, and one installation (database on the test server,
// sync.ini) per call.
#include "core/cloud/funcaoLoginFirebase.h"
#include "core/cloud/httpCliente.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "support/bancoTeste.h"
#include "support/esperarAte.h"
#include "support/fixtures.h"
#include "support/peers/peerFirestore.h"
#include "sync/contextoSync.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

inline const QString kProjetoTeste = QStringLiteral("demo-quorvel");

// A connection named nome of the calling thread to a database of the test server.
inline QSqlDatabase abrirConexaoTeste(const ParametrosBanco& p, const QString& nome)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(kDriverFirebird, nome);
    db.setHostName(p.host);
    db.setPort(p.porta);
    db.setDatabaseName(p.arquivo);
    db.setUserName(p.usuario);
    db.setPassword(p.senha);
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    db.open();
    return db;
}

class SyncNuvemFixture : public PastaTesteFixture
{
protected:
    void SetUp() override
    {
        PastaTesteFixture::SetUp();
        QString erro;
        ASSERT_TRUE(garantirServidorTeste(&erro)) << erro.toStdString();
        ASSERT_TRUE(EmuladorFirestore::compartilhado().garantir(&erro)) << erro.toStdString();
        ASSERT_TRUE(identidade.iniciar({}, &erro)) << erro.toStdString();
        identidade.apontarConfiguracao();
        ASSERT_TRUE(consulta.iniciar(identidade, EmuladorFirestore::compartilhado().url(), kProjetoTeste, 0, &erro))
            << erro.toStdString();
        gravarINIString("Nuvem", "UrlDocumentos", EmuladorFirestore::compartilhado().url(), "config-local.ini");
        // The queries go to the store's own run-query; the stand-in of the maker's query
        // function is pointed at only by the test of that path (and relays for the benchmarks).
        gravarSessao(&TSessaoGlobal::firebaseProjetoId, kProjetoTeste);

        const QString email = QUuid::createUuid().toString(QUuid::Id128) + "@teste.com.br";
        identidade.criarConta(email, "senha-123456");
        const RespostaHttp r = enviarIdentidade("v1/accounts:signInWithPassword",
                                                QJsonObject{{"email", email}, {"password", "senha-123456"}, {"returnSecureToken", true}});
        const DadosLoginNuvem d = lerDadosLogin(objetoResposta(r));
        ASSERT_FALSE(d.idToken.isEmpty()) << r.corpo.toStdString();
        aplicarLoginNaSessao(d, true);

        const ParametrosBanco p = abrirBanco("a");
        formBanco().configurar(p);
        formBanco().definirArquivoNF(caminho("nfdados.db"));
        ASSERT_TRUE(formBanco().conectar(&erro)) << erro.toStdString();
        a = contextoSyncSessao();
        a.arquivoSync = caminho("a/sync.ini");
    }

    void TearDown() override
    {
        for (const QString& n : m_conexoes) {
            QSqlDatabase::database(n, false).close();
            QSqlDatabase::removeDatabase(n);
        }
        consulta.parar();
        identidade.parar();
        PastaTesteFixture::TearDown();
    }

    // A copy of the model database for installation nome, on the test server.
    ParametrosBanco abrirBanco(const QString& nome)
    {
        QDir().mkpath(caminho(nome));
        const QString arquivo = caminho(nome + "/banco.fdb");
        EXPECT_TRUE(QFile::copy(caminhoBinario("modelo.fdb"), arquivo));
        QFile::setPermissions(arquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return parametrosServidorTeste(arquivo);
    }

    // Another installation of the same account: its own database and sync.ini, a connection of
    // this thread (or of the thread that calls it).
    ContextoSync instalacao(const QString& nome, const QString& conexao = {})
    {
        const ParametrosBanco p = abrirBanco(nome);
        const QString n = conexao.isEmpty() ? "instalacao-" + nome : conexao;
        QSqlDatabase db = abrirConexaoTeste(p, n);
        EXPECT_TRUE(db.isOpen()) << db.lastError().text().toStdString();
        m_conexoes << n;
        ContextoSync c = a;
        c.db = db;
        c.arquivoSync = caminho(nome + "/sync.ini");
        return c;
    }

    // Documents written straight into the store, in batches (another installation's push). Each
    // is named by its "id" field (else "chave"), or by nomes, in order, when given.
    void gravarDocumentos(const QString& tabela, const QList<QJsonObject>& campos, const QStringList& nomes = {})
    {
        for (qsizetype i = 0; i < campos.size(); i += 200) {
            QJsonArray escritas;
            for (qsizetype k = i; k < qMin(i + 200, campos.size()); ++k) {
                const QJsonObject& c = campos[k];
                const QString id = k < nomes.size() ? nomes[k]
                                                    : c.value("id").toObject().value("stringValue").toString(
                                                          c.value("chave").toObject().value("stringValue").toString());
                escritas.append(QJsonObject{{"update", QJsonObject{{"name", "projects/" + kProjetoTeste + "/databases/(default)/documents/dados/"
                                                                                   + a.localId + '/' + tabela + '/' + id},
                                                                  {"fields", c}}}});
            }
            RequisicaoHttp req;
            req.metodo = "POST";
            req.url = EmuladorFirestore::compartilhado().url() + "v1/projects/" + kProjetoTeste + "/databases/(default)/documents:commit";
            req.cabecalhos = {{"Authorization", "Bearer owner"}};
            req.tipoConteudo = "application/json";
            req.corpo = QJsonDocument(QJsonObject{{"writes", escritas}}).toJson();
            // The emulator (Java) answers late on a loaded machine; only a hung one fails the write.
            HttpCliente h;
            h.definirTempoLimite(kGuardaEsperaMs, kGuardaEsperaMs);
            h.definirPrazoTotal(kGuardaEsperaMs);
            const RespostaHttp r = h.enviar(req);
            ASSERT_TRUE(r.sucesso()) << r.corpo.toStdString();
        }
    }

    PeerIdentidade identidade;
    PeerConsulta consulta;
    ContextoSync a;
    QStringList m_conexoes;
};
