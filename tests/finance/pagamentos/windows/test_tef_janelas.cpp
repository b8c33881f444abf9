#include "finance/caixasDeTeste.h"
#include "core/ganchos.h"
#include "finance/caixas/funcaoCaixas.h"
#include "finance/pagamentos/tef/windows/uTefPagamento.h"
#include "finance/tefDeTeste.h"

#include <QApplication>
#include <QTimer>

namespace {
using Tipo = MensagensRoteirizadas::Tipo;

class TefJanelas : public CaixasFixture
{
protected:
    void SetUp() override
    {
        CaixasFixture::SetUp();
        caixa("C1", kStatusCaixaAberto);
        SessaoGlobal.caixaId = "C1";
        // Owes more than any payment the tests make on it.
        executar("INSERT INTO \"comercios\" (\"id\", \"empresaid\", \"status\", \"tipo\", \"total\") VALUES ('venda00001', 'E1', 0, 0, 1000)");
        QString erro;
        ASSERT_TRUE(tef.iniciar(&erro)) << erro.toStdString();
    }
    void TearDown() override
    {
        tef.parar();
        limparGanchos();
        CaixasFixture::TearDown();
    }
    static void digitarValor(const QString& valor) { TefDeTeste::digitarValor(valor); }

    TefDeTeste tef;
    PeerTEF& peer = tef.peer;
    PeerImpressora& impressora = tef.impressora;
};
}

TEST_F(TefJanelas, DoisPagamentosQueChegamAoTotalFinalizamAVendaComOsComprovantesNaImpressora)
{
    ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"nsu", "910001"}}, QJsonObject{{"nsu", "910002"}}}));
    digitarValor("30,00");
    EXPECT_FALSE(funcaoTEFChamarPagamento(nullptr, "venda00001", 50, "cartaocredito", {}));
    EXPECT_EQ(contar("\"comercioid\" = 'venda00001'"), 1);

    // The second payment leaves 0.04 unpaid: within the tolerance the sale is paid.
    digitarValor("19,96");
    EXPECT_TRUE(funcaoTEFChamarPagamento(nullptr, "venda00001", 50, "cartaodebito", {}));
    EXPECT_DOUBLE_EQ(funcaoTEFCalcularLancamentos("venda00001").value_or(0), 49.96);
    EXPECT_EQ(peer.estado("confirmadas"), (QStringList{"910001", "910002"}));
    EXPECT_EQ(peer.requisicoes("ATV").size(), 1); // the client is checked once per run
    ASSERT_TRUE(impressora.esperar(2));
    QByteArray segundo;
    for (const QByteArray& t : impressora.trabalhos())
        if (t.contains("NSU: 910002")) segundo = t;
    EXPECT_TRUE(segundo.startsWith(QByteArray("\x1b@", 2)));
    EXPECT_TRUE(segundo.endsWith(QByteArray("\x1dV\x00", 3)));
    msgs->verificarConsumidas();
}

TEST_F(TefJanelas, LancadorRecusaVendaJaPagaOuAcimaDoLimite)
{
    msgs->esperar(Tipo::Avisar, "Não resta nenhum valor à receber nessa venda.");
    EXPECT_FALSE(funcaoTEFChamarPagamento(nullptr, "venda00001", 0, "pix", {}));
    msgs->esperar(Tipo::Avisar, "não é permitido para operações TEF.");
    EXPECT_FALSE(funcaoTEFChamarPagamento(nullptr, "venda00001", 300000.01, "pix", {}));
    msgs->verificarConsumidas();
    EXPECT_TRUE(peer.requisicoes("CRT").isEmpty());
}

TEST_F(TefJanelas, ValorAcimaDoRestanteMaisATolerancia)
{
    TformTefValor d;
    d.restante = 10;
    const struct { const char* texto; bool aceito; } casos[] = {{"10,05", false}, {"11", false}, {"10,04", true}};
    for (const auto& c : casos) {
        if (!c.aceito) msgs->esperar(Tipo::Avisar, "O valor restante é R$ 10,00");
        d.setResult(0);
        d.edValor->setText(c.texto);
        d.confirmar();
        EXPECT_EQ(d.result() == QDialog::Accepted, c.aceito) << c.texto;
    }
    EXPECT_DOUBLE_EQ(d.valorDigitado, 10.04);
    msgs->esperar(Tipo::Avisar, "Digite um valor válido.");
    d.edValor->clear();
    d.confirmar();
    d.cancelar();
    EXPECT_DOUBLE_EQ(d.valorDigitado, 0);
    // The box keeps every key typed (a dropped one would charge another amount); what is no
    // amount is refused.
    for (const char* lixo : {"1,2,3-x", "1e2", "100000000000000000000"}) {
        d.edValor->clear();
        d.edValor->setFocus();
        digitarTexto(d.edValor, lixo);
        EXPECT_EQ(d.edValor->text(), QString::fromLatin1(lixo));
        msgs->esperar(Tipo::Avisar, "Digite um valor válido");
        d.setResult(0);
        d.confirmar();
        EXPECT_NE(d.result(), QDialog::Accepted) << lixo;
    }
    msgs->verificarConsumidas();
}

TEST_F(TefJanelas, MenuAdministrativoSemDireitoNaoChamaOCliente)
{
    TformTefConfig* c = formTefConfig();
    msgs->esperar(Tipo::Avisar, "Configurar Maquininhas de Cartão");
    c->btAdministrativoClick();
    msgs->verificarConsumidas();
    EXPECT_TRUE(peer.requisicoes().isEmpty());
}

// The settings window opens only with the card settings' right: without it the user is told
// and it closes; its save asks the right again (the routine that writes).
TEST_F(TefJanelas, ConfiguracoesSoComODireitoDasMaquininhas)
{
    TformTefConfig* c = formTefConfig();
    msgs->esperar(Tipo::Avisar, "Configurar Maquininhas de Cartão");
    c->show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    msgs->verificarConsumidas();
    EXPECT_FALSE(c->isVisible());

    conceder(textoPermissao(Permissao::ConfigurarMaquininhas));
    c->show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(c->isVisible());
    c->seTrocoMaximo->setValue(40);
    c->GravarConfiguracao();
    EXPECT_EQ(lerConfiguracaoTEF().trocoMaximo, 40);
    c->hide();
}

TEST_F(TefJanelas, NoInicioOPagamentoAprovadoENaoConfirmadoEntraNaVendaDele)
{
    ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"nsu", "920001"}}}));
    {
        // The run that took the card ends before confirming it.
        EventosTEF eventos;
        ServicoTEF s(lerConfiguracaoTEF(), eventos);
        PagamentoTEF p;
        p.comercioId = "venda00001";
        p.valorTotal = 80;
        ASSERT_TRUE(s.solicitar(p, kTefCredito, 80, nullptr, nullptr));
    }
    SessaoGlobal.caixaId.clear(); // a new run: no working register chosen yet
    tefConcluirPendenciasAoIniciar();
    EXPECT_EQ(contar("\"comercioid\" = 'venda00001' AND \"caixaid\" = 'C1' AND \"documento\" = '920001'"), 1);
    EXPECT_EQ(peer.estado("confirmadas"), QStringList{"920001"});
    EXPECT_TRUE(tefLerPendentes().isEmpty());
    msgs->verificarConsumidas();
}

// The customer stays at the PIN pad and the client never answers: the operator stops waiting
// long before the client's time runs out, the request is kept and shown with its choices (on
// the screen, and at the next start, where the operator gives it up). Its approval that still
// comes for a sale paid meanwhile in cash is not entered but undone, and told.
TEST_F(TefJanelas, EsperaInterrompidaGuardaARequisicaoEAAprovacaoTardiaEDesfeita)
{
    ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"acao", "semResposta"}}}));
    digitarValor("20,00");
    // As the operator, once the client took the request: "Parar de aguardar".
    QTimer parar;
    QObject::connect(&parar, &QTimer::timeout, [&] {
        if (tefLerEnviadas().isEmpty()) return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<TformTefPagamento*>(w); t && !t->btnPararEspera->isHidden()) {
                t->btnPararEspera->click();
                parar.stop();
            }
    });
    parar.start(50);
    msgs->esperar(Tipo::Erro, "A espera pela resposta do TEF foi interrompida");
    msgs->esperar(Tipo::Confirmar, "Há um pagamento com cartão sem resposta do gerenciador TEF", false);
    EXPECT_FALSE(funcaoTEFChamarPagamento(nullptr, "venda00001", 50, "cartaocredito", {}));
    msgs->verificarConsumidas();
    ASSERT_EQ(tefRequisicoesIncertas("venda00001").size(), 1);
    const TransacaoTEF enviada = tefRequisicoesIncertas("venda00001").first();
    EXPECT_DOUBLE_EQ(enviada.valor, 20);
    EXPECT_TRUE(enviada.dataHora.isValid());
    EXPECT_EQ(contar("\"comercioid\" = 'venda00001'"), 0);

    // The next start shows it again; the operator gives it up, and the sale is paid in cash.
    msgs->esperar(Tipo::Confirmar, "Venda: #VENDA", true);
    tefConcluirPendenciasAoIniciar();
    msgs->verificarConsumidas();
    EXPECT_TRUE(tefRequisicoesIncertas().isEmpty());
    ASSERT_EQ(tefLerEnviadas().size(), 1);
    executar("INSERT INTO \"lancamentos\" (\"id\", \"empresaid\", \"operacao\", \"valor\", \"formadepagamento\", \"caixaid\", "
             "\"comercioid\", \"status\") VALUES ('din1', 'E1', 1, 1000, 'DINHEIRO', 'C1', 'venda00001', 1)");

    // The customer's approval comes after all.
    CamposTEF r;
    r.definir("000-000", "CRT");
    r.definir("001-000", enviada.chave);
    for (const auto& [tag, valor] : {std::pair{"003-000", "2000"}, {"009-000", "0"}, {"010-000", "REDETESTE"},
                                     {"012-000", "930001"}, {"027-000", "FIN930001"}})
        r.definir(tag, QString::fromLatin1(valor));
    {
        QFile f(QDir(lerConfiguracaoTEF().pastaResposta).filePath("intpos.tmp"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(r.texto());
    }
    ASSERT_TRUE(QFile::rename(QDir(lerConfiguracaoTEF().pastaResposta).filePath("intpos.tmp"),
                              QDir(lerConfiguracaoTEF().pastaResposta).filePath("INTPOS.001")));
    msgs->esperar(Tipo::Avisar, "foi desfeito");
    tefConcluirPendenciasAoIniciar();
    msgs->verificarConsumidas();
    EXPECT_EQ(contar("\"documento\" = '930001'"), 0);
    ASSERT_EQ(peer.requisicoes("NCN").size(), 1);
    EXPECT_EQ(peer.requisicoes("NCN")[0]["012-000"].toString(), "930001");
    EXPECT_TRUE(peer.requisicoes("CNF").isEmpty());
    EXPECT_TRUE(tefLerEnviadas().isEmpty());
    EXPECT_TRUE(tefLerPendentes().isEmpty());
}
