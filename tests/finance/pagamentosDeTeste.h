#pragma once
// The card-terminal services on stand-ins: a shop with an open register C1 as the working
// register, the account "CONTA1", and the stand-in of the service started and configured.
// The pieces that point a terminal at its stand-in stand alone too, for the windows of other
// areas that pay through a terminal.
#include "core/access/tabelaPermissoes.h"
#include "core/ganchos.h"
#include "core/settings/funcaoConfigINI.h"
#include "finance/caixasDeTeste.h"
#include "finance/caixas/funcaoCaixas.h"
#include "finance/pagamentos/mercadopago/funcaoMercadoPago.h"
#include "finance/pagamentos/stone/funcaoStone.h"
#include "support/peers/peerPagamentos.h"

#include <QJsonDocument>

// The terminals' state kept for the run, as a fresh run has it.
inline void limparEstadoTerminais()
{
    StoneVariaveis = TStoneVariaveis{};
    MercadoPagoVariaveis = TMercadoPagoVariaveis{};
}
// Stone at its stand-in with a secret key; the terminals are each test's.
inline void ligarStoneAoPeer(const PeerPagamentos& peer)
{
    peer.apontarConfiguracao("Stone", 1000);
    stoneCarregarConfiguracoes();
    StoneVariaveis.SecretKey = "sk_teste";
}
// Mercado Pago at its stand-in with a token and a terminal.
inline void ligarMercadoPagoAoPeer(const PeerPagamentos& peer)
{
    peer.apontarConfiguracao("MercadoPago", 1000);
    mercadoPagoCarregarConfiguracoes();
    MercadoPagoVariaveis.AccessToken = "APP_USR-teste";
    MercadoPagoVariaveis.TerminalId = "PAX_A910__SMARTPOS1234567890";
    MercadoPagoVariaveis.sal = "SAL1";
}
// The JSON body of a request the stand-in recorded.
inline QJsonObject corpoRequisicao(const QJsonValue& requisicao)
{
    return QJsonDocument::fromJson(requisicao.toObject().value("corpo").toString().toUtf8()).object();
}

class PagamentosFixture : public CaixasFixture
{
protected:
    explicit PagamentosFixture(const char* binario)
        : peer(QString::fromLatin1(binario))
    {
    }
    void SetUp() override
    {
        CaixasFixture::SetUp();
        caixa("C1", kStatusCaixaAberto);
        SessaoGlobal.caixaId = "C1";
        SessaoGlobal.firebaseLocalId = "CONTA1";
        // The open sale the terminals are sent for: a card is charged only while it owes.
        executar("INSERT INTO \"comercios\" (\"id\", \"empresaid\", \"tipo\", \"status\", \"total\") "
                 "VALUES ('abcdef0123', 'E1', 0, 0, 1000)");
        QString erro;
        ASSERT_TRUE(peer.iniciar(&erro)) << erro.toStdString();
        limparEstadoTerminais();
    }
    void TearDown() override
    {
        peer.parar();
        limparGanchos();
        limparEstadoTerminais();
        CaixasFixture::TearDown();
    }
    void concederMaquininhas() { conceder(textoPermissao(Permissao::ConfigurarMaquininhas)); }
    static QJsonObject cabecalhos(const QJsonValue& requisicao)
    {
        return requisicao.toObject().value("cabecalhos").toObject();
    }
    static QJsonObject corpo(const QJsonValue& requisicao) { return corpoRequisicao(requisicao); }

    // Each scripted answer (status, body) makes envio fail with a message holding its text.
    struct RespostaComErro
    {
        int status;
        const char* corpo;
        const char* trecho;
    };
    template <typename F>
    void esperarErros(std::initializer_list<RespostaComErro> casos, F envio)
    {
        for (const RespostaComErro& c : casos) {
            ASSERT_TRUE(peer.roteiro({{"status", c.status}, {"corpoBruto", c.corpo}, {"vezes", 1}}));
            try {
                envio();
                ADD_FAILURE() << c.corpo;
            } catch (const ErroPagamento& e) {
                EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(c.trecho))) << e.mensagem().toStdString();
            }
        }
    }

    PeerPagamentos peer;
};

class StoneFixture : public PagamentosFixture
{
protected:
    StoneFixture()
        : PagamentosFixture("quorvel-peer-stone")
    {
    }
    void SetUp() override
    {
        PagamentosFixture::SetUp();
        ligarStoneAoPeer(peer);
    }
    // An order for sale "abcdef0123" on terminal SN1, by pix.
    QString enviar(double valor = 25.9)
    {
        return funcaoStoneEnviarPedido("abcdef0123", 7, "MARIA", valor, "SN1", "pix", 1, "merchant");
    }
};

class MercadoPagoFixture : public PagamentosFixture
{
protected:
    MercadoPagoFixture()
        : PagamentosFixture("quorvel-peer-mercadopago")
    {
    }
    void SetUp() override
    {
        PagamentosFixture::SetUp();
        ligarMercadoPagoAoPeer(peer);
    }
    bool enviar(double valor = 25.9, const QString& tipo = "credit_card")
    {
        return funcaoMercadoPagoEnviarPedido(MercadoPagoVariaveis.TerminalId, "abcdef0123", tipo, valor);
    }
};
