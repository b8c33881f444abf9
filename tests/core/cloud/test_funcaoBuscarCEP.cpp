/*
 * Checks the postal code search against a local peer that plays the web service. buscarCEP answers
 * in the calling thread and throws ErroCEP, while buscarCEPEmSegundoPlano returns at once and
 * reports through callbacks that need a running event loop. The last tests cover how an address
 * found is merged into a RegistroBuffer and what happens when the window goes away first. The peer
 * has to be started and the configuration pointed at it before a search.
 */
#include "core/cloud/funcaoBuscarCEP.h"
#include "core/records/registroBuffer.h"
#include "support/tabelasDeTeste.h"
#include "support/fixtures.h"
#include "support/peers/peerCEP.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTimer>

namespace {
// Runs a peer of its own for each test, next to the embedded database that the record tests need.
class CEP : public BancoEmbutidoFixture
{
protected:
    void SetUp() override
    {
        BancoEmbutidoFixture::SetUp();
        QString erro;
        ASSERT_TRUE(peer.iniciar(&erro)) << erro.toStdString();
        // Sends the searches of the test to the peer; a test may call it again with other time
        // limits.
        peer.apontarConfiguracao();
    }
    void TearDown() override
    {
        peer.parar();
        BancoEmbutidoFixture::TearDown();
    }

    // The message buscarCEP raises, empty when it found the address.
    static QString erroDe(const QString& cep)
    {
        // Turns the exception into text so that a test can compare it; other exception types pass
        // through and fail the test.
        try {
            buscarCEP(cep);
            return QString();
        } catch (const ErroCEP& e) {
            return e.mensagem();
        }
    }

    // An enderecos row in browse state.
    void linhaEndereco(RegistroBuffer& r, const QVariantMap& valores)
    {
        // Creates the table, opens the record end1 with the given values and saves it. Saving puts
        // the row in the database and the buffer in browse state, from which a later change to
        // Editando can be noticed.
        criarTabelasTeste(banco(), {"enderecos"});
        QVariantMap padroes = valores;
        ASSERT_TRUE(r.abrirParaEdicao(banco(), "end1", padroes));
        ASSERT_TRUE(r.gravar(banco()));
        ASSERT_EQ(r.estado(), RegistroBuffer::Estado::Navegando);
    }

    PeerCEP peer;
};

// Runs the event loop until cond holds or ms pass.
bool esperar(const std::function<bool()>& cond, int ms = 8000)
{
    // Callbacks of a background search are delivered by the event loop of this thread, so a plain
    // sleep would hold them back. The result is cond evaluated once more at the end, so false
    // means that the time ran out.
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms) {
        QEventLoop laco;
        // Each turn lasts about 10 ms, which lets events through without keeping the processor
        // busy.
        QTimer::singleShot(10, &laco, &QEventLoop::quit);
        laco.exec();
    }
    return cond();
}
}

TEST_F(CEP, CodigoLimpoOuRecusadoAntesDeConsultar)
{
    // Cleaning keeps the digits and adds none: "1310-100" gives the seven digits 1310100 and is
    // not padded to eight.
    const struct
    {
        const char* digitado;
        const char* limpo;
    } casos[] = {{"01310-100", "01310100"}, {"01.310-100", "01310100"}, {" 01310100 ", "01310100"}, {"1310-100", "1310100"}};
    for (const auto& c : casos) EXPECT_EQ(limparCEP(c.digitado), c.limpo) << c.digitado;

    QObject janela;
    // Seven, zero and nine digits: both forms of the search refuse them, one with a message and
    // the other by returning false.
    for (const char* curto : {"1310-100", "", "013101000"}) {
        EXPECT_EQ(erroDe(curto), "CEP inválido ou tamanho incorreto.") << curto;
        EXPECT_FALSE(buscarCEPEmSegundoPlano(&janela, curto, [](const TDadosEndereco&) {})) << curto;
    }
    EXPECT_EQ(peer.consultas(), 0) << "um CEP inválido não chega ao serviço";
}

TEST_F(CEP, RespostasDoServico)
{
    const TDadosEndereco e = buscarCEP("01.310-100");
    EXPECT_EQ(e.Logradouro, "Avenida Paulista");
    EXPECT_EQ(e.Complemento, "de 612 a 1510 - lado par");
    EXPECT_EQ(e.Bairro, "Bela Vista");
    EXPECT_EQ(e.Cidade, "São Paulo");
    EXPECT_EQ(e.UF, "SP");
    EXPECT_EQ(e.CEP, "01310-100");

    // Eight digits are well formed, so this code does reach the service, which has no address for
    // it.
    EXPECT_EQ(erroDe("99999-999"), "Erro ao buscar CEP: Nenhum endereço encontrado para este CEP.");

    // A JSON text cut short, valid JSON that is an array where an object is needed, and an HTTP
    // error status; the first two share one message.
    const struct
    {
        QJsonObject roteiro;
        const char* mensagem;
    } falhas[] = {
        {{{"corpoBruto", "{\"cep\": \"01310-100\", \"logradouro\""}}, "Erro ao buscar CEP: resposta inválida do serviço de CEP."},
        {{{"corpoBruto", "[]"}}, "Erro ao buscar CEP: resposta inválida do serviço de CEP."},
        {{{"status", 503}}, "Erro ao buscar CEP: o serviço de CEP respondeu com o status 503."},
    };
    for (const auto& f : falhas) {
        ASSERT_TRUE(peer.roteiro(f.roteiro));
        EXPECT_EQ(erroDe("01310100"), f.mensagem);
    }
}

TEST_F(CEP, ServicoForaDoArOuLentoDaMensagemSemPrenderATela)
{
    // Nobody listens on a port just released.
    quint16 livre = 0;
    {
        QTcpServer s;
        ASSERT_TRUE(s.listen(QHostAddress::LocalHost));
        livre = s.serverPort();
    }
    PeerCEP::apontarPara(QStringLiteral("http://127.0.0.1:%1/ws/").arg(livre), 2000, 3000);
    EXPECT_TRUE(erroDe("01310100").startsWith("Erro ao buscar CEP: ")) << erroDe("01310100").toStdString();

    // The answer is delayed by 3000 ms, far beyond the limits of 300 and 600 ms, so the search
    // must give up before it comes.
    peer.apontarConfiguracao(300, 600);
    ASSERT_TRUE(peer.roteiro({{"atrasoMs", 3000}}));
    QObject janela;
    QString mensagem;
    bool achou = false;
    int tiques = 0;
    QTimer relogio;
    // The clock ticks every 20 ms on this thread's event loop; if the search blocked the thread,
    // the count would stay near zero.
    QObject::connect(&relogio, &QTimer::timeout, [&] { ++tiques; });
    relogio.start(20);
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(buscarCEPEmSegundoPlano(&janela, "01310100", [&](const TDadosEndereco&) { achou = true; },
                                        [&](const QString& m) { mensagem = m; }));
    EXPECT_LT(t.elapsed(), 200) << "a busca prendeu a chamada";
    ASSERT_TRUE(esperar([&] { return !mensagem.isEmpty(); }));
    EXPECT_FALSE(achou);
    EXPECT_TRUE(mensagem.startsWith("Erro ao buscar CEP: ")) << mensagem.toStdString();
    // 2500 ms is less than the peer's delay of 3000 ms, so passing shows that the deadline ended
    // the search and not the late answer.
    EXPECT_LT(t.elapsed(), 2500) << "o prazo da consulta não foi respeitado";
    EXPECT_GT(tiques, 5) << "a tela ficou parada durante a consulta";
}

TEST_F(CEP, PreencheORegistroNaTelaMantendoOQueFoiDigitado)
{
    RegistroBuffer r("enderecos");
    // The street, city and state start filled, and the district and complement empty, to show
    // which of them the service may replace.
    linhaEndereco(r, {{"logradouro", "Rua Digitada"}, {"municipio", "Velha"}, {"uf", "XX"}});
    QObject janela;
    ASSERT_TRUE(preencheCEPDBPadrao(&janela, &r, "01310-100"));
    ASSERT_TRUE(esperar([&] { return r.valor("uf").toString() == "SP"; }));
    EXPECT_EQ(r.estado(), RegistroBuffer::Estado::Editando);
    // A street already filled is kept, while the city and state beside it are replaced by those of
    // the service.
    EXPECT_EQ(r.valor("logradouro").toString(), "Rua Digitada");
    EXPECT_EQ(r.valor("municipio").toString(), "São Paulo");
    EXPECT_EQ(r.valor("bairro").toString(), "Bela Vista");
    EXPECT_EQ(r.valor("complemento").toString(), "de 612 a 1510 - lado par");
    EXPECT_EQ(r.valor("pais").toString(), "BRASIL");
    // Not posted: the window's own save does that.
    QSqlQuery q(banco());
    // Reads the table and not the buffer: the row still has the state it was saved with.
    ASSERT_TRUE(q.exec("SELECT \"uf\" FROM \"enderecos\" WHERE \"id\" = 'end1'") && q.next());
    EXPECT_EQ(q.value(0).toString(), "XX");
}

TEST_F(CEP, SemEstadoOPaisFicaComoEstava)
{
    ASSERT_TRUE(peer.endereco({{"cep", "11111111"}, {"logradouro", "Estrada Velha"}, {"uf", ""}, {"localidade", ""}}));
    TDadosEndereco e = buscarCEP("11111111");
    RegistroBuffer r("enderecos");
    linhaEndereco(r, {{"municipio", "Antiga"}});
    preencherEnderecoDataSet(e, r);
    // BRASIL is filled in only along with a state, and this answer has none.
    EXPECT_TRUE(r.valor("pais").toString().isEmpty());
    EXPECT_EQ(r.valor("logradouro").toString(), "Estrada Velha");
    EXPECT_EQ(r.valor("municipio").toString(), "Antiga") << "um valor vazio do serviço não apaga o que havia";

    // Now there is a state, but a country already present is not overwritten.
    e.UF = "SP";
    r.definir("pais", "PORTUGAL");
    preencherEnderecoDataSet(e, r);
    EXPECT_EQ(r.valor("pais").toString(), "PORTUGAL");
}

TEST_F(CEP, JanelaFechadaAntesDaRespostaNaoETocada)
{
    // The delay leaves time to delete the window while the answer is still on its way.
    ASSERT_TRUE(peer.roteiro({{"atrasoMs", 300}}));
    bool chamado = false;
    auto* janela = new QObject;
    // Both callbacks set the same flag, so an error report to the closed window would count as
    // well.
    ASSERT_TRUE(buscarCEPEmSegundoPlano(janela, "01310100", [&](const TDadosEndereco&) { chamado = true; },
                                        [&](const QString&) { chamado = true; }));
    delete janela;
    ASSERT_TRUE(esperar([&] { return peer.consultas() == 1; }));
    // The condition is never true, so this runs the event loop for the full 800 ms, well past the
    // 300 ms delay, and gives a late callback its chance to show.
    esperar([] { return false; }, 800);
    EXPECT_FALSE(chamado);
}
