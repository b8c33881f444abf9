/*
 * Gives each test a running HTTP server with Zambrel's routes, a client connected to it and a
 * session for one selected company. SetUp works in a fixed order: the database from the base
 * class, then settings and session, then column sizes, then the server, and last the client, which
 * needs the server's port. Tests insert rows straight into the database through linha and pessoa,
 * log in through the real route to get a token, and read answers back with get, post and ler.
 * Settings changed for the whole process are undone in TearDown, so one test does not affect the
 * next.
 */
#pragma once
// Zambrel's routes on a loopback port over a copy of the model database, with the session of
// a selected company and a small register of the shop's rows.
#include "core/access/funcaoPermissoes.h"
#include "core/access/funcaoSenha.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/funcaoTamanhoColunas.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/settings/uCriptografia.h"
#include "sales/impressao/funcaoCupomTexto.h"
#include "servers/comum/servidorHttp.h"
#include "schema/tabelas/tabelasSchema.h"
#include "servers/comum/tokensServidor.h"
#include "servers/zambrel/rotasZambrel.h"
#include "support/bancoTeste.h"
#include "support/fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <httplib.h>

inline const QString kEmpresa = QStringLiteral("e0000000000000000000000000000001");
// Not the company the session selects, for rows that belong to someone else.
inline const QString kOutraEmpresa = QStringLiteral("e0000000000000000000000000000002");
inline const QString kContaId = QStringLiteral("contaLocalId123");
inline const QString kContaUid = QStringLiteral("a1b2c3d4e5f60718293a4b5c6d7e8f90");
inline const QString kEmailConta = QStringLiteral("dono@loja.com.br");

// The descriptions on the production ticket of the sale's new lines for that place, in their
// order; empty when the place is not among the sale's production places.
inline QStringList linhasDoTicket(const QSqlDatabase& db, const QString& venda, const QString& local)
{
    QString erro;
    DadosCupom d;
    QStringList r;
    // The data is loaded first and the place checked only if that worked. A failed load and a
    // place not in the sale both give an empty list, and the error text is dropped, so a caller
    // cannot tell them apart.
    if (!carregarDadosProducaoNovos(db, venda, &d, &erro) ||
        !locaisProducaoComercio(db, venda, kImpressaoEntregaNovos, VarianteCupom::Desktop, &erro).contains(local))
        return r;
    for (const QVariantMap& l : itensDoLocal(d.itens, local, kImpressaoEntregaNovos)) r << l.value("descricao").toString();
    return r;
}

class ZambrelFixture : public BancoModeloFixture
{
protected:
    void SetUp() override
    {
        BancoModeloFixture::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // setup would go on with no database.
        if (HasFatalFailure()) return;
        // Makes the password hashes cheap, as pessoa computes one for each person; switched back
        // in TearDown.
        usarCustoMinimoSenhaEmTestes(true);
        gravarINIValores("Quorvel",
                         {{"empresaselecionadaid", kEmpresa},
                          {"FirebaseLocalId", kContaId},
                          {"FirebaseLocalUID", kContaUid},
                          {"Firebaseemail", kEmailConta},
                          {"SenhaAdministrador", criptografar("Conta#Forte")}},
                         kArquivoConfigLocal);
        // The same values as in the settings file, so code that reads either source sees the same
        // company and account.
        SessaoGlobal.empresaId = kEmpresa;
        SessaoGlobal.firebaseLocalId = kContaId;
        SessaoGlobal.firebaseLocalUID = kContaUid;
        registrarTamanhoColunasSchema(); // as the server's start does
        servidor = std::make_unique<ServidorHttp>(montarRoteadorZambrel());
        QString erro;
        // Port 0 lets the system choose a free one, so runs side by side do not collide; the
        // client asks the server which it got.
        ASSERT_TRUE(servidor->iniciar("127.0.0.1", 0, &erro)) << erro.toStdString();
        cliente = std::make_unique<httplib::Client>("127.0.0.1", servidor->porta());
        cliente->set_read_timeout(10, 0);
        // Sends small requests at once instead of holding them back to be joined with later data.
        cliente->set_tcp_nodelay(true);
    }
    void TearDown() override
    {
        // The client closes its connection before its server goes, and the server goes before the
        // database its routes read.
        cliente.reset();
        servidor.reset();
        definirFonteTamanhoColunas({});
        usarCustoMinimoSenhaEmTestes(false);
        BancoModeloFixture::TearDown();
    }

    // Inserts a stamped row; fails the test when it cannot.
    QString linha(const QString& tabela, QVariantMap campos)
    {
        // EXPECT is used because ASSERT cannot appear in a function that returns a value; after a
        // failure the caller gets an empty id and runs on.
        QString erro;
        const QString id = inserirLinha(banco(), tabela, campos, &erro);
        EXPECT_FALSE(id.isEmpty()) << tabela.toStdString() << ": " << erro.toStdString();
        return id;
    }
    QString pessoa(const QString& nome, const QString& email, const QString& senha, const QString& docfin = {},
                   const QString& fone = {})
    {
        // Only the hash is stored, so a test logs in with the plain password it passed here. The
        // person is active under the selected company.
        return linha("pessoas", {{"nome", nome}, {"email", email}, {"senha", gerarHashSenha(senha)}, {"docfin", docfin},
                                 {"fone1", fone}, {"status", 1}, {"empresaid", kEmpresa}});
    }

    // With an empty token no Authorization header is sent at all, which is how a test calls a
    // route as an anonymous visitor. The result is empty when the connection fails, so check it
    // before reading the status or body.
    httplib::Result get(const std::string& caminho, const QString& token = {})
    {
        httplib::Headers h;
        if (!token.isEmpty()) h.emplace("Authorization", "Bearer " + token.toStdString());
        return cliente->Get(caminho.c_str(), h);
    }
    httplib::Result post(const std::string& caminho, const std::string& corpo, const QString& token = {})
    {
        httplib::Headers h;
        if (!token.isEmpty()) h.emplace("Authorization", "Bearer " + token.toStdString());
        return cliente->Post(caminho.c_str(), h, corpo, "application/json");
    }
    // Reads the body without checking the result, so the caller must have done that. A body that
    // is not a JSON object gives an empty one.
    static QJsonObject objeto(const httplib::Result& r) { return QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object(); }
    static QJsonArray lista(const httplib::Result& r) { return QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).array(); }
    // A table route's rows, the answer's status checked.
    QJsonArray ler(const std::string& caminho, const QString& token, int status = 200)
    {
        auto r = get(caminho, token);
        EXPECT_TRUE(r) << caminho;
        // EXPECT does not stop the function, and reading the status of an empty result would
        // crash.
        if (!r) return {};
        EXPECT_EQ(r->status, status) << caminho << " " << r->body;
        return lista(r);
    }
    // The ids of a table answer's row documents, sorted.
    static QStringList ids(const QJsonArray& a)
    {
        QStringList s;
        // Keeps what follows the first slash of the document name: "pessoas/abc" gives "abc".
        // Sorting makes comparisons independent of the order of the answer.
        for (const QJsonValue& v : a) s << v.toObject().value("document").toObject().value("name").toString().section('/', 1);
        s.sort();
        return s;
    }

    // The answer of /set_login for these texts.
    QJsonObject login(const QString& usuario, const QString& senha, const QJsonValue& comanda = QJsonValue::Undefined)
    {
        QJsonObject corpo{{"usuario", usuario}, {"senha", senha}};
        // Undefined leaves the key out of the body, while a JSON null is sent as null, so a test
        // can try both.
        if (!comanda.isUndefined()) corpo.insert("comanda", comanda);
        auto r = post("/set_login", QJsonDocument(corpo).toJson().toStdString());
        EXPECT_TRUE(r);
        return r ? objeto(r) : QJsonObject();
    }
    // The signed code a table's QR carries.
    static QString codigoMesa(int comanda) { return codigoQrComanda(kContaId, kEmpresa, comanda); }
    QString tokenDe(const QString& usuario, const QString& senha)
    {
        // A refused login gives an empty token and fails the test here, not later at some route.
        const QString t = login(usuario, senha).value("token").toString();
        EXPECT_FALSE(t.isEmpty());
        return t;
    }

    std::unique_ptr<ServidorHttp> servidor;
    std::unique_ptr<httplib::Client> cliente;
};
