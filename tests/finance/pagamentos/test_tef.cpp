#include "finance/caixasDeTeste.h"
#include "finance/pagamentos/funcaoDevidoCartao.h"
#include "core/access/tabelaPermissoes.h"
#include "core/ganchos.h"
#include "core/settings/funcaoConfigINI.h"
#include "finance/caixas/funcaoCaixas.h"
#include "finance/caixas/funcaoCaixasFechamento.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/pagamentos/tef/funcaoTEF.h"
#include "platform/pastaPrograma.h"
#include "core/session/uVariaveisGlobais.h"
#include "support/bancoTeste.h"
#include "support/esperarAte.h"
#include "support/morteContada.h"
#include "core/data/conexao/arquivoBanco.h"
#include "support/tabelasDeTeste.h"
#include "support/peers/peerImpressora.h"
#include "support/peers/peerTEF.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlRecord>

#include <cstdio>

namespace {
// Stands for the program being killed: nothing of it runs after this is thrown.
struct ProgramaParado
{
};

// What the settings window does with the events, minus the window: receipts to the
// receipt printer, every log line kept.
class EventosTeste : public EventosTEF
{
public:
    ConfigImpressoraPos impressora;
    QStringList linhas;
    QStringList mensagens;
    int confirmadas = 0, canceladas = 0;
    // The program stops (killed) when it logs a line that starts so.
    QString pararNoLog;
    void log(const QString& l) override
    {
        linhas << l;
        if (!pararNoLog.isEmpty() && l.startsWith(pararNoLog)) throw ProgramaParado{};
    }
    void mensagem(const QString& operador, const QString&) override { mensagens << operador; }
    bool imprimirVia(int, const QStringList& comprovante, QString* erro) override
    {
        return imprimirPos(QStringLiteral("</zera></linha_dupla>\n") + comprovante.join('\n') + QStringLiteral("\n</corte_total>"),
                           impressora, erro);
    }
    void depoisConfirmar(const TransacaoTEF&) override { ++confirmadas; }
    void depoisCancelar(const TransacaoTEF&) override { ++canceladas; }
};
}

class TefFixture : public CaixasFixture
{
protected:
    void SetUp() override
    {
        CaixasFixture::SetUp();
        caixa("C1", kStatusCaixaAberto);
        SessaoGlobal.caixaId = "C1";
        // Owes enough for every payment a test makes on it.
        venda("venda00001", 100000);
        cfg = lerConfiguracaoTEF();
        QString erro;
        ASSERT_TRUE(peer.iniciar(cfg.pastaRequisicao, cfg.pastaResposta, &erro)) << erro.toStdString();
        ASSERT_TRUE(impressora.iniciar(&erro)) << erro.toStdString();
        eventos.impressora.porta = QStringLiteral("TCP:127.0.0.1:%1").arg(impressora.porta());
        eventos.impressora.linhasEntreCupons = 2;
    }
    void TearDown() override
    {
        peer.parar();
        impressora.parar();
        limparGanchos();
        CaixasFixture::TearDown();
    }
    void venda(const QString& id, double total = 100)
    {
        executar("INSERT INTO \"comercios\" (\"id\", \"empresaid\", \"status\", \"tipo\", \"total\") VALUES (?, 'E1', 0, 0, ?)",
                 {id, total});
    }
    ServicoTEF servico()
    {
        // The stand-in answers every request; only a hung one runs into these, and the tests of
        // a client that cannot answer set their own.
        ServicoTEF s(cfg, eventos);
        s.cliente().esperaStatusMs = kGuardaEsperaMs;
        s.cliente().esperaRespostaMs = kGuardaEsperaMs;
        return s;
    }
    PagamentoTEF pagamento(const QString& comercio = "venda00001", double total = 100)
    {
        PagamentoTEF p;
        p.comercioId = comercio;
        p.valorTotal = total;
        return p;
    }
    QVariantMap lancamento(const QString& where)
    {
        QSqlQuery q(banco());
        q.exec("SELECT * FROM \"lancamentos\" WHERE " + where);
        QVariantMap r;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i) r.insert(q.record().fieldName(i).toLower(), q.value(i));
        return r;
    }

    ConfiguracaoTEF cfg;
    EventosTeste eventos;
    PeerTEF peer;
    PeerImpressora impressora;
};

TEST(TefTag, ValorDaTagSemAspasIgnorandoCaixaEBrancos)
{
    const QString conteudo = "000-000 = CRT\r\n   040-000 = \"VISA\"  \r\n719-000=12.345.678/0001-90\r\n"
                             "040-001 = OUTRO\r\n030-000 ";
    const struct { const char* tag; const char* valor; } casos[] = {
        {"040-000", "VISA"}, {"719-000", "12.345.678/0001-90"}, {"000-000", "CRT"}, {"030-000", ""}, {"999-999", ""}};
    for (const auto& c : casos) EXPECT_EQ(funcaoTEFRetornarValorTag(conteudo, c.tag), c.valor) << c.tag;
    EXPECT_EQ(funcaoTEFRetornarValorTag("040-000 = \"\"MASTER\"\"", "040-000"), "\"MASTER\"");
}

TEST_F(TefFixture, ConfiguracaoPadraoNaPrimeiraVezEGravadaDeVolta)
{
    EXPECT_EQ(cfg.impressora.modelo, 1);
    EXPECT_EQ(modelosImpressoraPos().value(cfg.impressora.modelo), "ppEscPosEpson");
    EXPECT_EQ(paginasCodigoPos().value(cfg.impressora.paginaCodigo), "pc850");
    EXPECT_EQ(cfg.impressora.colunas, 40);
    EXPECT_EQ(cfg.maxCartoes, 5);
    EXPECT_TRUE(cfg.multiplosCartoes && cfg.confirmarAntesComprovantes && cfg.suportaDesconto && cfg.suportaSaque &&
                cfg.suportaReajusteValor);
    EXPECT_EQ(cfg.qrCode, 0);
    EXPECT_TRUE(cfg.arquivoLog.isEmpty());
    EXPECT_EQ(cfg.pastaRequisicao, caminhoPrograma("tef/req"));

    ConfiguracaoTEF c = cfg;
    c.impressora.porta = "TCP:10.0.0.5:9100";
    c.trocoMaximo = 50;
    c.multiplosCartoes = false;
    c.razaoSocial = "LOJA X";
    c.pastaResposta = "/tmp/outra";
    // The folder the card client's answers are read from and the change limit are the card
    // settings' right's: without it nothing is written.
    msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "Configurar Maquininhas de Cartão");
    EXPECT_FALSE(gravarConfiguracaoTEF(c));
    msgs->verificarConsumidas();
    EXPECT_EQ(lerConfiguracaoTEF().pastaResposta, cfg.pastaResposta);
    EXPECT_EQ(lerConfiguracaoTEF().trocoMaximo, cfg.trocoMaximo);
    conceder(textoPermissao(Permissao::ConfigurarMaquininhas));
    ASSERT_TRUE(gravarConfiguracaoTEF(c));
    EXPECT_EQ(lerConfiguracaoTEF().pastaResposta, "/tmp/outra");
    EXPECT_EQ(lerINIString("TEF", "TrocoMaximo", kArquivoConfigTEF, ""), "50.0");
    gravarINIString("TEF", "TrocoMaximo", "73.9", kArquivoConfigTEF); // truncated when read
    const ConfiguracaoTEF lida = lerConfiguracaoTEF();
    EXPECT_EQ(lida.impressora.porta, "TCP:10.0.0.5:9100");
    EXPECT_EQ(lida.trocoMaximo, 73);
    EXPECT_FALSE(lida.multiplosCartoes);
    EXPECT_EQ(lida.razaoSocial, "LOJA X");
}

TEST_F(TefFixture, AprovadoGravaOLancamentoDaVendaConfirmaEImprimeOComprovante)
{
    ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"parcelas", 3}, {"nsu", "777001"}, {"bandeira", "ELO"}}}));
    SessaoGlobal.comissaoPercentual = 10;
    QString erro;
    ServicoTEF s = servico();
    ASSERT_EQ(s.pagar(pagamento(), kTefCredito, 42.5, &erro), ResultadoTEF::Aprovado) << erro.toStdString();
    SessaoGlobal.comissaoPercentual = 0;

    // The request names the method; the entry carries only what it needs.
    const QList<QJsonObject> crt = peer.requisicoes("CRT");
    ASSERT_EQ(crt.size(), 1);
    EXPECT_EQ(crt[0]["003-000"].toString(), "4250");
    EXPECT_EQ(crt[0]["731-000"].toString(), "1");
    EXPECT_EQ(crt[0]["730-000"].toString(), "1");
    EXPECT_EQ(crt[0]["740-000"].toString(), "919191");
    const QVariantMap e = lancamento("\"comercioid\" = 'venda00001'");
    ASSERT_FALSE(e.isEmpty());
    EXPECT_EQ(e["operacao"].toInt(), 1);
    EXPECT_EQ(e["categoria"].toString(), QStringLiteral("VENDAS CARTÃO DE CRÉDITO"));
    EXPECT_EQ(e["formadepagamento"].toString(), QStringLiteral("CARTÃO DE CRÉDITO"));
    EXPECT_EQ(e["parcela"].toString(), "3");
    EXPECT_EQ(e["documento"].toString(), "777001");
    EXPECT_DOUBLE_EQ(e["valor"].toDouble(), 42.5);
    EXPECT_DOUBLE_EQ(e["comissao"].toDouble(), 4.25);
    EXPECT_EQ(e["detalhepagamento"].toString(), "ELO");
    EXPECT_EQ(e["cnpjcredenciadora"].toString(), "01.027.058/0001-91");
    EXPECT_EQ(e["pessoaid"].toString(), QString(24, '*'));
    EXPECT_EQ(e["projetoid"].toString(), QString(24, '*'));
    EXPECT_EQ(e["caixaid"].toString(), "C1");
    EXPECT_EQ(e["funcionarioid"].toString(), "U1");
    EXPECT_EQ(e["status"].toInt(), 1);
    EXPECT_EQ(e["emissao"].toDateTime().date(), QDate::currentDate());
    EXPECT_FALSE(e["descricao"].toString().contains("COMPROVANTE"));
    EXPECT_TRUE(e["descricao"].toString().contains("#VENDA")) << e["descricao"].toString().toStdString();

    // Confirmed at the client, nothing left pending, and no copy of the answer anywhere.
    EXPECT_EQ(peer.estado("confirmadas"), QStringList{"777001"});
    ASSERT_EQ(peer.requisicoes("CNF").size(), 1);
    EXPECT_EQ(peer.requisicoes("CNF")[0]["027-000"].toString(), "FIN777001");
    EXPECT_TRUE(tefLerPendentes().isEmpty());
    EXPECT_FALSE(QFile::exists(caminhoPrograma("conteudo-tef.txt")));
    EXPECT_FALSE(eventos.linhas.join('\n').contains("COMPROVANTE"));
    EXPECT_EQ(eventos.confirmadas, 1);

    // The receipt reached the network printer as ESC/POS: reset, code page 850, the lines, cut.
    ASSERT_TRUE(impressora.esperar(1));
    const QByteArray job = impressora.trabalhos().value(0);
    EXPECT_TRUE(job.startsWith(QByteArray("\x1b@\x1bt\x02", 5)));
    EXPECT_TRUE(job.contains(QByteArray("COMPROVANTE DE CR\x90" "DITO")));
    EXPECT_TRUE(job.contains(QByteArray(40, '=')));
    EXPECT_TRUE(job.contains("NSU: 777001"));
    EXPECT_TRUE(job.endsWith(QByteArray("\n\n\x1dV\x00", 5)));
}

TEST_F(TefFixture, NegadoNaoGravaNemConfirmaEAvisaOOperador)
{
    ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"acao", "negar"}, {"mensagem", "SALDO INSUFICIENTE"}}}));
    QString erro;
    ServicoTEF s = servico();
    EXPECT_EQ(s.pagar(pagamento(), kTefDebito, 10, &erro), ResultadoTEF::Negado);
    EXPECT_EQ(erro, "SALDO INSUFICIENTE");
    EXPECT_EQ(eventos.mensagens, QStringList{"SALDO INSUFICIENTE"});
    EXPECT_EQ(peer.requisicoes("CRT").value(0)["731-000"].toString(), "2");
    EXPECT_EQ(contar("1 = 1"), 0);
    EXPECT_TRUE(peer.requisicoes("CNF").isEmpty());
    EXPECT_TRUE(tefLerPendentes().isEmpty());
    EXPECT_TRUE(impressora.trabalhos().isEmpty());
}

TEST_F(TefFixture, PendenteDeUmaVendaEConfirmadoNoProximoInicioComOCaixaEAVendaDele)
{
    venda("venda00002");
    ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"nsu", "555001"}}}));
    {
        // The program stops between the approval and its conclusion.
        ServicoTEF s = servico();
        ASSERT_TRUE(s.solicitar(pagamento(), kTefPix, 30, nullptr, nullptr).has_value());
    }
    EXPECT_EQ(peer.requisicoes("CRT").value(0)["749-000"].toString(), "8");
    EXPECT_EQ(peer.estado("pendentes"), QStringList{"555001"});
    ASSERT_EQ(tefLerPendentes().size(), 1);
    // The pending record holds the fields of the entry, never the receipt.
    QFile f(caminhoPrograma(kArquivoPendentesTEF));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray guardado = f.readAll();
    EXPECT_FALSE(guardado.contains("COMPROVANTE"));
    EXPECT_TRUE(guardado.contains("venda00001"));

    // Next start: another register and another sale in the session.
    caixa("C2", kStatusCaixaAberto);
    SessaoGlobal.caixaId = "C2";
    ServicoTEF depois = servico();
    EXPECT_EQ(depois.confirmarPendentes(), 0);
    const QVariantMap e = lancamento("\"documento\" = '555001'");
    EXPECT_EQ(e["comercioid"].toString(), "venda00001");
    EXPECT_EQ(e["caixaid"].toString(), "C1");
    EXPECT_EQ(e["formadepagamento"].toString(), "PIX");
    EXPECT_EQ(peer.estado("confirmadas"), QStringList{"555001"});
    EXPECT_TRUE(tefLerPendentes().isEmpty());
    // Once is enough.
    EXPECT_EQ(depois.confirmarPendentes(), 0);
    EXPECT_EQ(contar("1 = 1"), 1);
}

// An approval whose sale is gone is undone; one whose register was closed meanwhile (its
// operator gave up waiting) is what the customer paid for a sale that still owes it: it waits,
// pending, and goes into the register's next session, never undone.
TEST_F(TefFixture, PendenteSemVendaEDesfeitoEComCaixaFechadoEsperaOCaixaAbrir)
{
    venda("venda00002");
    ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"nsu", "600001"}}, QJsonObject{{"nsu", "600002"}}}));
    {
        ServicoTEF s = servico();
        ASSERT_TRUE(s.solicitar(pagamento("venda00001"), kTefCredito, 10, nullptr, nullptr));
        ASSERT_TRUE(s.solicitar(pagamento("venda00002"), kTefValeRefeicao, 20, nullptr, nullptr));
    }
    EXPECT_EQ(peer.requisicoes("CRT").value(1)["732-000"].toString(), "1");
    executar("DELETE FROM \"comercios\" WHERE \"id\" = 'venda00001'");
    executar("UPDATE \"caixas\" SET \"status\" = ? WHERE \"id\" = 'C1'", {kStatusCaixaFechado});
    ServicoTEF s = servico();
    EXPECT_EQ(s.confirmarPendentes(), 1);
    EXPECT_EQ(contar("1 = 1"), 0);
    EXPECT_EQ(peer.estado("desfeitas"), QStringList{"600001"});
    EXPECT_EQ(peer.requisicoes("NCN").size(), 1);
    EXPECT_TRUE(peer.requisicoes("CNF").isEmpty());
    EXPECT_EQ(eventos.canceladas, 1);
    ASSERT_EQ(tefLerPendentes().size(), 1);
    // The register opens again: the approval is booked into it, and confirmed.
    executar("UPDATE \"caixas\" SET \"status\" = ? WHERE \"id\" = 'C1'", {kStatusCaixaAberto});
    EXPECT_EQ(s.confirmarPendentes(), 0);
    EXPECT_EQ(contar("\"documento\" = '600002' AND \"caixaid\" = 'C1' AND \"comercioid\" = 'venda00002'"), 1);
    EXPECT_EQ(peer.estado("confirmadas"), QStringList{"600002"});
    EXPECT_TRUE(tefLerPendentes().isEmpty());
}

TEST_F(TefFixture, PastaDeRespostaAusenteDeixaPendenteEOLancamentoEntraUmaVezSo)
{
    ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"nsu", "700001"}}}));
    ServicoTEF s = servico();
    ASSERT_TRUE(s.solicitar(pagamento(), kTefCredito, 15, nullptr, nullptr));
    ASSERT_TRUE(QDir(cfg.pastaResposta).removeRecursively());

    // The entry is written for its sale; the confirmation cannot go out and stays pending.
    s.cliente().esperaStatusMs = 500; // no answer can come without the folder
    EXPECT_EQ(s.confirmarPendentes(), 1);
    s.cliente().esperaStatusMs = kGuardaEsperaMs;
    EXPECT_EQ(contar("\"comercioid\" = 'venda00001'"), 1);
    EXPECT_EQ(tefLerPendentes().size(), 1);
    EXPECT_TRUE(eventos.linhas.join('\n').contains("pasta de respostas")) << eventos.linhas.join('\n').toStdString();

    ASSERT_TRUE(QDir().mkpath(cfg.pastaResposta));
    EXPECT_EQ(s.confirmarPendentes(), 0);
    EXPECT_EQ(contar("\"comercioid\" = 'venda00001'"), 1);
    EXPECT_EQ(peer.estado("confirmadas"), QStringList{"700001"});
    EXPECT_TRUE(tefLerPendentes().isEmpty());
}

TEST_F(TefFixture, ClienteParadoEFalhaSemGravarNada)
{
    peer.parar();
    ServicoTEF s = servico();
    s.cliente().esperaStatusMs = 300;
    QString erro;
    EXPECT_EQ(s.pagar(pagamento(), kTefCredito, 10, &erro), ResultadoTEF::Falhou);
    EXPECT_TRUE(erro.contains("não está ativo")) << erro.toStdString();
    EXPECT_THROW(s.ativar(), ErroTEF);
    EXPECT_EQ(contar("1 = 1"), 0);
    EXPECT_TRUE(tefLerPendentes().isEmpty());
    // The unread request does not block the next one.
    EXPECT_TRUE(QDir(cfg.pastaRequisicao).entryList(QDir::Files).isEmpty());
}

TEST_F(TefFixture, MenuAdministrativoExigeODireitoEImprimeEConfirma)
{
    QString erro;
    ServicoTEF s = servico();
    msgs->esperar(MensagensRoteirizadas::Tipo::Avisar, "Configurar Maquininhas de Cartão");
    EXPECT_FALSE(s.administrativo(&erro));
    msgs->verificarConsumidas();
    EXPECT_TRUE(peer.requisicoes().isEmpty());

    conceder(textoPermissao(Permissao::ConfigurarMaquininhas));
    ASSERT_TRUE(s.administrativo(&erro)) << erro.toStdString();
    EXPECT_EQ(peer.requisicoes("ATV").size(), 1);
    EXPECT_EQ(peer.requisicoes("ADM").size(), 1);
    EXPECT_EQ(peer.requisicoes("CNF").size(), 1);
    EXPECT_EQ(contar("1 = 1"), 0);
    ASSERT_TRUE(impressora.esperar(1));
    EXPECT_TRUE(impressora.trabalhos().value(0).contains("ADMINISTRATIVO"));
}

TEST_F(TefFixture, ComprovanteNaoImpressoComConfirmacaoDepoisDesfazOPagamento)
{
    cfg.confirmarAntesComprovantes = false;
    eventos.impressora.porta.clear();
    ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"nsu", "800001"}, {"viasSeparadas", true}}}));
    QString erro;
    ServicoTEF s = servico();
    EXPECT_EQ(s.pagar(pagamento(), kTefCredito, 10, &erro), ResultadoTEF::Falhou);
    EXPECT_TRUE(erro.contains("Porta não definida")) << erro.toStdString();
    EXPECT_EQ(peer.estado("desfeitas"), QStringList{"800001"});
    EXPECT_EQ(contar("1 = 1"), 0);

    // With a printer both copies go out, one job each.
    eventos.impressora.porta = QStringLiteral("TCP:127.0.0.1:%1").arg(impressora.porta());
    ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"nsu", "800002"}, {"viasSeparadas", true}}}));
    ServicoTEF s2 = servico();
    ASSERT_EQ(s2.pagar(pagamento(), kTefCredito, 10, &erro), ResultadoTEF::Aprovado) << erro.toStdString();
    ASSERT_TRUE(impressora.esperar(2));
    const QByteArray jobs = impressora.trabalhos().value(0) + impressora.trabalhos().value(1);
    EXPECT_EQ(jobs.count("VIA CLIENTE COMPROVANTE"), 1);
    EXPECT_EQ(jobs.count("VIA LOJA COMPROVANTE"), 1);
    EXPECT_EQ(peer.estado("confirmadas"), QStringList{"800002"});
}

// "Imprimir Via Reduzida": the customer gets the client's short copy when it gives one, the
// shop the full receipt; without the setting, or without a short copy, the usual copies.
TEST_F(TefFixture, ViaReduzidaDoClienteQuandoPedidaEDada)
{
    const struct
    {
        bool pedida;
        bool dada;
        bool separadas;
        int reduzidas, clientes, lojas, completos;
    } casos[] = {
        {true, true, true, 1, 0, 1, 0},
        {true, true, false, 1, 0, 0, 1},
        {false, true, true, 0, 1, 1, 0},
        {true, false, true, 0, 1, 1, 0},
    };
    int nsu = 810000;
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.pedida << c.dada << c.separadas);
        cfg.imprimirViaReduzida = c.pedida;
        ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"nsu", QString::number(++nsu)}, {"viasSeparadas", c.separadas},
                                                        {"viaReduzida", c.dada}}}));
        const int antes = int(impressora.trabalhos().size());
        const int copias = c.reduzidas + c.clientes + c.lojas + c.completos;
        QString erro;
        ServicoTEF s = servico();
        ASSERT_EQ(s.pagar(pagamento(), kTefCredito, 1, &erro), ResultadoTEF::Aprovado) << erro.toStdString();
        ASSERT_TRUE(impressora.esperar(antes + copias));
        QByteArray jobs;
        for (int i = antes; i < impressora.trabalhos().size(); ++i) jobs += impressora.trabalhos().value(i);
        EXPECT_EQ(int(impressora.trabalhos().size()), antes + copias);
        EXPECT_EQ(jobs.count("VIA REDUZIDA NSU: " + QByteArray::number(nsu)), c.reduzidas);
        EXPECT_EQ(jobs.count("VIA CLIENTE COMPROVANTE"), c.clientes);
        EXPECT_EQ(jobs.count("VIA LOJA COMPROVANTE"), c.lojas);
        EXPECT_EQ(jobs.count("\nCOMPROVANTE DE CR"), c.completos);
    }
}

TEST(TefEventos, ComandosDeImpressoraFiscalRespondemFalha)
{
    EventosTEF e;
    EXPECT_FALSE(e.comandaECF("AbreVinculado"));
    EXPECT_FALSE(e.comandaECFPagamento("01", 10));
    EXPECT_FALSE(e.comandaECFSubtotaliza(0));
    QString erro;
    EXPECT_FALSE(e.imprimirVia(1, {"X"}, &erro));
    EXPECT_FALSE(erro.isEmpty());
}

TEST(ImpressoraPos, EtiquetasViramComandosEscPos)
{
    ConfigImpressoraPos c;
    c.colunas = 10;
    c.linhasEntreCupons = 1;
    const struct { const char* texto; QByteArray bytes; } casos[] = {
        {"</zera>", QByteArray("\x1b@\x1bt\x02", 5)},
        {"</linha_dupla>", "==========\n"},
        {"<e>A</e>", QByteArray("\x1b!\x20" "A\x1b!\x00", 7)},
        {"<N>B</n><s>C</S>", QByteArray("\x1b!\x08" "B\x1b!\x00\x1b!\x80" "C\x1b!\x00", 14)},
        {"<in>D</in>", QByteArray("\x1d" "B\x01" "D\x1d" "B\x00", 7)},
        {"<i>E</i>", "E"},
        {"</ce>F</lf>", QByteArray("\x1b" "a\x01" "F\n", 5)},
        {"</corte_total>", QByteArray("\n\x1dV\x00", 4)},
        {"<x>ção", QByteArray("<x>\x87\xc6o")},
        {"<qrcode_largura>8</qrcode_largura><qrcode>AB</qrcode>",
         QByteArray("\x1d(k\x04\x00\x31\x41\x32\x00" "\x1d(k\x03\x00\x31\x43\x08" "\x1d(k\x03\x00\x31\x45\x30"
                    "\x1d(k\x05\x00\x31\x50\x30" "AB" "\x1d(k\x03\x00\x31\x51\x30", 43)},
    };
    for (const auto& k : casos) EXPECT_EQ(gerarEscPos(QString::fromUtf8(k.texto), c).toHex(), k.bytes.toHex()) << k.texto;

    // The text-only model drops every code but keeps the layout.
    c.modelo = kModeloPosTexto;
    EXPECT_EQ(gerarEscPos("</zera><n>X</n></linha_simples></corte_total>", c), QByteArray("X----------\n\n"));
    c.modelo = 1;
    c.paginaCodigo = kPaginaCodigoNenhuma;
    EXPECT_EQ(gerarEscPos(QStringLiteral("AÇÃO"), c), "ACAO");

    QString erro;
    EXPECT_FALSE(imprimirPos("x", ConfigImpressoraPos{}, &erro));
    EXPECT_EQ(erro, "Porta não definida");
}

TEST_F(TefFixture, ImpressoraPosGravaEmArquivo)
{
    ConfigImpressoraPos c;
    c.porta = caminhoPrograma("cupom.prn");
    QString erro;
    ASSERT_TRUE(imprimirPos("A", c, &erro)) << erro.toStdString();
    ASSERT_TRUE(imprimirPos("B", c, &erro)) << erro.toStdString();
    QFile f(c.porta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "AB");
    c.porta = "TCP:127.0.0.1:notaporta";
    EXPECT_FALSE(imprimirPos("A", c, &erro));
}

TEST(ImpressoraPosFila, TrabalhoCruNaFilaChegaComOsComandosEscPos)
{
    if (filasImpressaoTeste().isEmpty()) GTEST_SKIP() << "sem o servidor de impressão de scripts/test";
    const QString fila = QStringLiteral("termica-cozinha");
    ASSERT_TRUE(filasImpressaoTeste().contains(fila));
    ConfigImpressoraPos c;
    c.porta = "RAW:" + fila;
    const QString marcador = "TEF" + QString::number(QDateTime::currentMSecsSinceEpoch());
    QString erro;
    ASSERT_TRUE(imprimirPos("</zera><n>" + marcador + "</n>\n</corte_total>", c, &erro)) << erro.toStdString();
    const QString texto = esperarTrabalhoImpressao(fila, marcador);
    ASSERT_FALSE(texto.isEmpty());
    EXPECT_TRUE(texto.startsWith(QStringLiteral("\x1b@"))) << texto.left(20).toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("\x1b!\x08") + marcador));
}

TEST(TefStatus, LegendaDeCadaStatusDoLancamento)
{
    const QPair<int, const char*> casos[] = {
        {kStatusLancamentoAtivo, "Confirmado"}, {kStatusLancamentoPendente, "Pendente"},
        {kStatusLancamentoRemovido, "Cancelado"}, {-2, "Desconhecido"}, {7, "Desconhecido"}};
    for (const auto& [status, legenda] : casos) EXPECT_EQ(tefStatusTexto(status), legenda) << status;
}

// The program stops once the request is recorded as sent but before it went to the client:
// no answer can come for it, so the next start clears the record (it is not reported as
// waiting at every start) and nothing is charged or entered; the next payment goes on.
TEST_F(TefFixture, EnviadaQueNaoChegouAoClienteELimpaNoInicio)
{
    {
        ServicoTEF s = servico();
        eventos.pararNoLog = QStringLiteral("Enviando: CRT");
        EXPECT_THROW(s.solicitar(pagamento(), kTefCredito, 10, nullptr, nullptr), ProgramaParado);
        eventos.pararNoLog.clear();
    }
    ASSERT_EQ(tefLerEnviadas().size(), 1);
    ServicoTEF depois = servico();
    EXPECT_EQ(depois.confirmarPendentes(), 0);
    EXPECT_TRUE(tefLerEnviadas().isEmpty());
    EXPECT_TRUE(eventos.linhas.filter("Descartada: CRT ID: ").size() == 1) << eventos.linhas.join('\n').toStdString();
    EXPECT_TRUE(tefLerPendentes().isEmpty());
    EXPECT_EQ(contar("\"comercioid\" = 'venda00001'"), 0);
    EXPECT_TRUE(peer.requisicoes("CRT").isEmpty());
    ASSERT_TRUE(depois.solicitar(pagamento(), kTefCredito, 10, nullptr, nullptr).has_value());
}

// The program stops with an approval on the way, at the two points where it used to be lost:
// the customer still at the PIN pad (the answer comes while the program is away), and the
// answer read but not yet stored. The next start stores it, writes its entry once and
// confirms it.
TEST_F(TefFixture, AprovacaoNuncaSePerdeQuandoOProgramaPara)
{
    struct Ponto
    {
        const char* nome;
        bool noPinPad;
    };
    const Ponto pontos[] = {{"cliente no PIN pad", true}, {"resposta lida", false}};
    int nsu = 800000;
    for (const Ponto& p : pontos) {
        for (int rodada = 0; rodada < 20; ++rodada) {
            SCOPED_TRACE(std::string(p.nome) + " #" + std::to_string(rodada));
            const QString esperado = QString::number(++nsu);
            ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"nsu", esperado}}}));
            {
                ServicoTEF s = servico();
                if (p.noPinPad)
                    s.cliente().aoAguardar = [] { throw ProgramaParado{}; };
                else
                    eventos.pararNoLog = QStringLiteral("Resposta: CRT");
                EXPECT_THROW(s.solicitar(pagamento(), kTefCredito, 10, nullptr, nullptr), ProgramaParado);
                eventos.pararNoLog.clear();
            }
            // The client answers while the program is away.
            QElapsedTimer espera;
            espera.start();
            const auto respondeu = [&] {
                for (const QString& n : QDir(cfg.pastaResposta).entryList(QDir::Files))
                    if (n.compare("intpos.001", Qt::CaseInsensitive) == 0) return true;
                return false;
            };
            while (!respondeu() && espera.elapsed() < kGuardaEsperaMs) QThread::msleep(10);
            ASSERT_TRUE(respondeu());
            EXPECT_TRUE(peer.estado("pendentes").contains(esperado));
            ServicoTEF depois = servico();
            EXPECT_EQ(depois.confirmarPendentes(), 0);
            EXPECT_EQ(contar("\"documento\" = ?", {esperado}), 1);
            EXPECT_TRUE(peer.estado("confirmadas").contains(esperado));
            EXPECT_TRUE(tefLerPendentes().isEmpty());
            EXPECT_TRUE(tefLerEnviadas().isEmpty());
        }
    }
    EXPECT_EQ(contar("\"comercioid\" = 'venda00001'"), 40);
    EXPECT_TRUE(peer.requisicoes("NCN").isEmpty());
}

// The program stops while the client holds the request it took but had not acknowledged yet,
// or had acknowledged without the program reading it in time: an answer may still come, so the
// record waits for it (never "did not arrive"), and the answer that comes is stored, entered
// once and confirmed.
TEST_F(TefFixture, RequisicaoTomadaSemRecebimentoEsperaPelaResposta)
{
    peer.parar();
    QString chave;
    {
        ServicoTEF s = servico();
        s.cliente().esperaStatusMs = 300;
        // As the client takes the request and says nothing.
        s.cliente().aoAguardar = [&] { QFile::remove(QDir(cfg.pastaRequisicao).filePath("intpos.001")); };
        try {
            s.solicitar(pagamento(), kTefCredito, 10, nullptr, nullptr);
            ADD_FAILURE() << "sem recebimento, sem resposta";
        } catch (const ErroTEF& e) {
            EXPECT_TRUE(e.recebida()) << e.mensagem().toStdString();
        }
    }
    ASSERT_EQ(tefLerEnviadas().size(), 1);
    chave = tefLerEnviadas().first().chave;
    EXPECT_EQ(servico().recuperarEnviadas(), 1);
    EXPECT_TRUE(eventos.linhas.filter("Descartada").isEmpty()) << eventos.linhas.join('\n').toStdString();
    ASSERT_EQ(tefLerEnviadas().size(), 1);

    // The client answers later, as it would.
    CamposTEF r;
    r.definir("000-000", "CRT");
    r.definir("001-000", chave);
    for (const auto& [tag, valor] : {std::pair{"003-000", "1000"}, {"009-000", "0"}, {"010-000", "REDETESTE"},
                                     {"012-000", "777001"}, {"013-000", "AUT001"}})
        r.definir(tag, QString::fromLatin1(valor));
    {
        QFile f(QDir(cfg.pastaResposta).filePath("intpos.tmp"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(r.texto());
    }
    ASSERT_TRUE(QFile::rename(QDir(cfg.pastaResposta).filePath("intpos.tmp"), QDir(cfg.pastaResposta).filePath("INTPOS.001")));
    QString erro;
    ASSERT_TRUE(peer.iniciar(cfg.pastaRequisicao, cfg.pastaResposta, &erro)) << erro.toStdString();
    EXPECT_EQ(servico().confirmarPendentes(), 0);
    EXPECT_EQ(contar("\"documento\" = ?", {"777001"}), 1);
    EXPECT_TRUE(tefLerEnviadas().isEmpty());
    EXPECT_TRUE(tefLerPendentes().isEmpty());
}

namespace {
// One card payment run by a child process that the test kills at an event of the exchange.
class EventosFilho : public EventosTEF
{
public:
    void log(const QString&) override {}
    void mensagem(const QString&, const QString&) override {}
    bool imprimirVia(int, const QStringList&, QString*) override { return true; }
};

}

TEST(TefInterrompido, Filho)
{
    const QString pasta = qEnvironmentVariable("QV_TEF_PASTA");
    if (pasta.isEmpty()) GTEST_SKIP() << "run by MortoEmCadaEventoDoPedidoAAprovacaoNuncaSePerde";
    // What the sale owes is read before the card is charged: the child keeps a database of its
    // own holding the sale (an embedded file is one process's at a time), the exchange files
    // are the test's.
    definirPastaPrograma(pasta);
    ParametrosBanco banco;
    banco.arquivo = QDir(pasta).filePath("filho.fdb");
    banco.senha = kSenhaAdministradorPadrao;
    QString erro;
    const bool novo = !QFile::exists(banco.arquivo);
    ASSERT_TRUE(!novo || criarBancoFirebirdVazio(banco, &erro)) << erro.toStdString();
    formBanco().configurar(banco);
    ASSERT_TRUE(formBanco().conectar(&erro)) << erro.toStdString();
    if (novo) {
        criarTabelasTeste(formBanco().Banco(), {"lancamentos", "comercios", "caixas"});
        QSqlQuery q(formBanco().Banco());
        ASSERT_TRUE(q.exec("INSERT INTO \"comercios\" (\"id\", \"empresaid\", \"status\", \"tipo\", \"total\") "
                           "VALUES ('venda00001', 'E1', 0, 0, 100000)"));
        // The register the charge goes to, open: a charge holds it.
        ASSERT_TRUE(q.exec("INSERT INTO \"caixas\" (\"id\", \"empresaid\", \"tipo\", \"nome\", \"status\") "
                           "VALUES ('C1', 'E1', '1', 'CAIXA C1', 0)"));
    }
    SessaoGlobal.caixaId = "C1";
    SessaoGlobal.empresaId = "E1";
    SessaoGlobal.usuarioId = "U1";
    EventosFilho eventos;
    ServicoTEF s(lerConfiguracaoTEF(), eventos);
    s.cliente().esperaStatusMs = kGuardaEsperaMs;
    s.cliente().esperaRespostaMs = kGuardaEsperaMs;
    PagamentoTEF p;
    p.comercioId = "venda00001";
    p.valorTotal = 100;
    armarMorteContada();
    s.solicitar(p, kTefCredito, 10, nullptr, nullptr);
    std::fprintf(stdout, "FIM\n");
    std::fflush(stdout);
    for (;;) QThread::sleep(60);
}

// Killed right after each file event of the payment in turn, from its record on file to the
// approval stored (among them the request handed over, the client's acknowledgement read and
// removed, the answer stored), while the customer is still at the PIN pad: the next start comes
// before the approval and never discards a request the client may hold, and the start after the
// approval stores it, enters it once and confirms it. The customer is never charged for a sale
// left unpaid; a request that never left is cleared.
TEST_F(TefFixture, MortoEmCadaEventoDoPedidoAAprovacaoNuncaSePerde)
{
    const auto rodar = [&](int evento, QByteArray* erros) {
        QProcess filho;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QV_TEF_PASTA", pastaPrograma());
        prepararMorteContada(env, evento);
        filho.setProcessEnvironment(env);
        filho.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=TefInterrompido.Filho"});
        EXPECT_TRUE(filho.waitForStarted());
        QByteArray saida;
        while (filho.state() == QProcess::Running && !saida.contains("FIM")) {
            filho.waitForReadyRead(100);
            saida += filho.readAllStandardOutput();
        }
        if (filho.state() == QProcess::Running) filho.kill(); // done: its part is over
        filho.waitForFinished(60000);
        if (erros) *erros = filho.readAllStandardError();
        return saida.contains("FIM");
    };
    const auto respostaNaPasta = [&] { return !QDir(cfg.pastaResposta).entryList({"intpos.001"}, QDir::Files).isEmpty(); };
    const auto requisicaoNaPasta = [&] { return !QDir(cfg.pastaRequisicao).entryList({"intpos.001"}, QDir::Files).isEmpty(); };
    int nsu = 900000;
    const auto pagarAte = [&](int evento) {
        const QString esperado = QString::number(++nsu);
        // The customer takes a while at the PIN pad: the next start comes before the answer.
        EXPECT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"nsu", esperado}, {"atrasoMs", 1500}}}));
        const qsizetype pedidosAntes = peer.requisicoes("CRT").size();
        QByteArray erros;
        const bool inteiro = rodar(evento, &erros);
        servico().confirmarPendentes();
        // The client takes what was handed over, and answers it in its time.
        EXPECT_TRUE(esperarAte([&] { return !requisicaoNaPasta(); }));
        const bool pedido = peer.requisicoes("CRT").size() > pedidosAntes;
        if (pedido)
            EXPECT_TRUE(esperarAte([&] { return respostaNaPasta() || peer.estado("confirmadas").contains(esperado); }));
        servico().confirmarPendentes();
        EXPECT_EQ(contar("\"documento\" = ?", {esperado}), pedido ? 1 : 0);
        EXPECT_EQ(peer.estado("confirmadas").contains(esperado), pedido);
        EXPECT_TRUE(tefLerEnviadas().isEmpty());
        EXPECT_TRUE(tefLerPendentes().isEmpty());
        EXPECT_FALSE(respostaNaPasta());
        return std::pair{inteiro, eventosContados(erros)};
    };
    const auto [inteiro, eventosDoPagamento] = pagarAte(0);
    ASSERT_TRUE(inteiro);
    ASSERT_GE(eventosDoPagamento, 4);
    for (int evento = 1; evento <= eventosDoPagamento; ++evento) {
        SCOPED_TRACE("morto após o evento " + std::to_string(evento) + " de " + std::to_string(eventosDoPagamento));
        pagarAte(evento);
    }
    EXPECT_TRUE(peer.requisicoes("NCN").isEmpty());
}

// Each process draws identifications no other process draws, even when they pay within the
// same second (two stations, or the program and its restart).
TEST(TefIdentificacao, Filho)
{
    if (qEnvironmentVariable("QV_TEF_IDENTIFICACOES").isEmpty()) GTEST_SKIP() << "run by UnicaEntreProcessos";
    for (int i = 0; i < 5; ++i) std::fprintf(stdout, "ID %s\n", qPrintable(ClienteTEF::novaIdentificacao()));
    std::fflush(stdout);
}

TEST(TefIdentificacao, UnicaEntreProcessos)
{
    std::vector<std::unique_ptr<QProcess>> filhos;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QV_TEF_IDENTIFICACOES", "1");
    for (int i = 0; i < 3; ++i) {
        filhos.push_back(std::make_unique<QProcess>());
        filhos.back()->setProcessEnvironment(env);
        filhos.back()->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=TefIdentificacao.Filho"});
    }
    QStringList ids;
    for (const auto& f : filhos) {
        ASSERT_TRUE(f->waitForFinished(60000));
        for (const QByteArray& l : f->readAllStandardOutput().split('\n'))
            if (l.startsWith("ID ")) ids << QString::fromLatin1(l.mid(3)).trimmed();
    }
    ASSERT_EQ(ids.size(), 15);
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 15) << ids.join(' ').toStdString();
    for (const QString& id : ids) EXPECT_EQ(id.size(), 10) << id.toStdString();
}

// An answer the client gives for an earlier request while the next payment waits for its own:
// a client that acknowledged late (the program gave up on the acknowledgement, the request
// kept), or a program killed at the PIN pad and started again while the customer approves. The
// earlier approval is read into its record, entered once and confirmed; nothing is discarded.
TEST_F(TefFixture, RespostaAtrasadaDeOutroPagamentoEGuardadaNuncaApagada)
{
    enum class Modo { ConfirmacaoAtrasada, MortoNoPinPad };
    const struct
    {
        const char* nome;
        Modo modo;
    } casos[] = {{"cliente confirma tarde e responde no próximo pagamento", Modo::ConfirmacaoAtrasada},
                 {"programa morto no PIN pad, cliente aprova durante a nova tentativa", Modo::MortoNoPinPad}};
    int nsu = 610000;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString primeira = QString::number(++nsu), segunda = QString::number(++nsu);
        if (c.modo == Modo::ConfirmacaoAtrasada) {
            ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"nsu", primeira}, {"atrasoStatusMs", 1500}},
                                                QJsonObject{{"nsu", segunda}}}));
            ServicoTEF s = servico();
            s.cliente().esperaStatusMs = 300;
            try {
                s.solicitar(pagamento(), kTefCredito, 10, nullptr, nullptr);
                ADD_FAILURE() << "sem recebimento a tempo";
            } catch (const ErroTEF& e) {
                EXPECT_TRUE(e.recebida()) << e.mensagem().toStdString();
            }
        } else {
            ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"nsu", primeira}, {"atrasoMs", 3000}},
                                                QJsonObject{{"nsu", segunda}}}));
            const qsizetype antes = peer.requisicoes("CRT").size();
            QProcess filho;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("QV_TEF_PASTA", pastaPrograma());
            filho.setProcessEnvironment(env);
            filho.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=TefInterrompido.Filho"});
            ASSERT_TRUE(filho.waitForStarted());
            // The customer is at the PIN pad: the client took the request and acknowledged it.
            ASSERT_TRUE(esperarAte([&] { return peer.requisicoes("CRT").size() > antes && tefLerEnviadas().size() == 1 &&
                                                !tefLerEnviadas().first().chave.isEmpty() &&
                                                ArquivoINI(kArquivoEnviadasTEF).lerString(tefLerEnviadas().first().chave,
                                                                                          "Recebida", "") == "1"; }));
            filho.kill();
            filho.waitForFinished(60000);
        }
        ASSERT_EQ(tefLerEnviadas().size(), 1);
        // The operator tries the card again; the first answer comes while this one waits.
        {
            ServicoTEF s = servico();
            const std::optional<TransacaoTEF> t = s.solicitar(pagamento(), kTefCredito, 10, nullptr, nullptr);
            ASSERT_TRUE(t.has_value());
            EXPECT_EQ(t->nsu, segunda);
            QString erro;
            EXPECT_TRUE(s.concluir(*t, &erro)) << erro.toStdString();
            EXPECT_EQ(s.confirmarPendentes(), 0);
        }
        EXPECT_EQ(contar("\"documento\" = ?", {primeira}), 1) << eventos.linhas.join('\n').toStdString();
        EXPECT_EQ(contar("\"documento\" = ?", {segunda}), 1);
        EXPECT_TRUE(peer.estado("confirmadas").contains(primeira));
        EXPECT_TRUE(peer.estado("confirmadas").contains(segunda));
        EXPECT_TRUE(tefLerEnviadas().isEmpty());
        EXPECT_TRUE(tefLerPendentes().isEmpty());
    }
    EXPECT_TRUE(peer.requisicoes("NCN").isEmpty());
}

// A card is charged only up to what the sale owes when the request leaves, read then from the
// stored total and the entries: not the amount the window was opened with, and not what
// another card request of the same sale still waiting for its answer covers. Nothing is sent
// to the client when it is refused.
TEST_F(TefFixture, CartaoRecusadoAcimaDoQueAVendaDeveAoEnviar)
{
    const struct
    {
        const char* nome;
        double totalGravado;  // the sale's stored total when the card is sent
        double recebido;      // cash entered meanwhile
        double emCurso;       // another request of the sale still waiting for its answer
        double valor;         // what the window asks to charge (opened with total 100)
        const char* recusa;   // the refusal's words; none: it goes
    } casos[] = {
        {"outra estação tirou um item", 60, 0, 0, 100, "O total da negociação mudou"},
        {"pago em dinheiro por outra estação", 100, 100, 0, 100, "Não resta nenhum valor"},
        {"outro cartão aguardando resposta", 100, 0, 70, 50, "aguardando resposta"},
        {"o que sobra além do cartão em curso", 100, 0, 70, 30, nullptr},
        {"dentro do que falta", 100, 40, 0, 60, nullptr},
        {"venda finalizada", -1, 0, 0, 10, "não está mais aberta"},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString venda = QStringLiteral("vendacart%1").arg(++n);
        this->venda(venda, c.totalGravado < 0 ? 100 : c.totalGravado);
        if (c.totalGravado < 0) executar("UPDATE \"comercios\" SET \"status\" = 1 WHERE \"id\" = ?", {venda});
        if (c.recebido > 0)
            executar("INSERT INTO \"lancamentos\" (\"id\", \"empresaid\", \"operacao\", \"valor\", \"formadepagamento\", "
                     "\"caixaid\", \"comercioid\", \"status\") VALUES (?, 'E1', 1, ?, 'DINHEIRO', 'C1', ?, 1)",
                     {venda + "din", c.recebido, venda});
        if (c.emCurso > 0) {
            TransacaoTEF outra;
            outra.chave = "99" + QString::number(n);
            outra.cabecalho = "CRT";
            outra.comercioId = venda;
            outra.valor = c.emCurso;
            ASSERT_TRUE(gravarINIValores(outra.chave, {{"Cabecalho", "CRT"}, {"ComercioId", venda},
                                                       {"Valor", QString::number(c.emCurso, 'f', 2)}, {"Entregue", "1"}},
                                         kArquivoEnviadasTEF));
        }
        const qsizetype antes = peer.requisicoes("CRT").size();
        ServicoTEF s = servico();
        PagamentoTEF p = pagamento(venda, 100);
        if (c.recusa) {
            try {
                s.solicitar(p, kTefCredito, c.valor, nullptr, nullptr);
                ADD_FAILURE() << "cobrado acima do que a venda deve";
            } catch (const ErroTEF& e) {
                EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(c.recusa))) << e.mensagem().toStdString();
                EXPECT_FALSE(e.recebida());
            }
            EXPECT_EQ(peer.requisicoes("CRT").size(), antes);
        } else {
            const std::optional<TransacaoTEF> t = s.solicitar(p, kTefCredito, c.valor, nullptr, nullptr);
            ASSERT_TRUE(t.has_value());
            QString erro;
            EXPECT_TRUE(s.concluir(*t, &erro)) << erro.toStdString();
            EXPECT_EQ(contar("\"id\" = ?", {t->lancamentoId}), 1);
        }
        for (const TransacaoTEF& t : tefLerEnviadas()) apagarINISecao(t.chave, kArquivoEnviadasTEF);
    }
}

namespace {
// Another station's send of a card for the sale (only checked: it holds nothing itself).
std::optional<QString> cobrancaDeOutraEstacao(const QString& venda, double valor)
{
    CobrancaCartao c;
    c.comercioId = venda;
    c.canal = QStringLiteral("TEF");
    c.valor = valor;
    c.estacao = QStringLiteral("CAIXA-2");
    return reservarCobrancaCartao(c);
}
}

TEST_F(TefFixture, OutraEstacaoNaoCobraAVendaEnquantoOCartaoDestaEstaEmCurso)
{
    const struct
    {
        const char* nome;
        QJsonObject resposta;
        bool pagaEmDinheiro; // paid in cash before the approval is entered: undone (NCN)
        bool aprovada;
    } casos[] = {
        {"aprovada e confirmada", QJsonObject{{"nsu", "910001"}}, false, true},
        {"negada pelo cliente", QJsonObject{{"acao", "negar"}, {"mensagem", "NEGADA"}}, false, false},
        {"aprovada e desfeita", QJsonObject{{"nsu", "910003"}}, true, true},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString venda = QStringLiteral("vendaest%1").arg(++n);
        this->venda(venda, 100);
        ASSERT_TRUE(peer.roteiro(QJsonArray{c.resposta}));
        ServicoTEF s = servico();
        const std::optional<TransacaoTEF> t = s.solicitar(pagamento(venda, 100), kTefCredito, 100, nullptr, nullptr);
        ASSERT_EQ(t.has_value(), c.aprovada);
        if (!t) {
            EXPECT_EQ(cobrancaDeOutraEstacao(venda, 100), std::nullopt);
            continue;
        }
        // Approved, its entry not written yet: the sale is still this station's.
        const std::optional<QString> recusa = cobrancaDeOutraEstacao(venda, 100);
        ASSERT_TRUE(recusa.has_value());
        EXPECT_TRUE(recusa->startsWith(QStringLiteral("Outra estação (") + estacaoCartao() +
                                       QStringLiteral(") está cobrando esta venda no cartão desde ")))
            << recusa->toStdString();
        if (c.pagaEmDinheiro)
            executar("INSERT INTO \"lancamentos\" (\"id\", \"empresaid\", \"operacao\", \"valor\", \"formadepagamento\", "
                     "\"caixaid\", \"comercioid\", \"status\") VALUES (?, 'E1', 1, 100, 'DINHEIRO', 'C1', ?, 1)",
                     {venda + "din", venda});
        QString erro;
        EXPECT_EQ(s.concluir(*t, &erro), !c.pagaEmDinheiro) << erro.toStdString();
        EXPECT_EQ(peer.requisicoes(c.pagaEmDinheiro ? "NCN" : "CNF").size() > 0, true);
        // Settled: the other station may charge what the sale still owes (nothing when paid).
        const std::optional<QString> depois = cobrancaDeOutraEstacao(venda, c.pagaEmDinheiro ? 100 : 0.01);
        ASSERT_TRUE(depois.has_value());
        EXPECT_FALSE(depois->startsWith(QStringLiteral("Outra estação"))) << depois->toStdString();
    }
}

TEST_F(TefFixture, CartaoEmCursoEmOutraEstacaoRecusaOEnvioAteEIaSerResolvido)
{
    // The other station's charge, held as its send holds it.
    CobrancaCartao outra;
    outra.comercioId = "venda00001";
    outra.canal = "TEF";
    outra.identificacao = "5550001";
    outra.valor = 30;
    outra.estacao = "CAIXA-2";
    ASSERT_EQ(reservarCobrancaCartao(outra), std::nullopt);
    ServicoTEF s = servico();
    try {
        s.solicitar(pagamento(), kTefCredito, 10, nullptr, nullptr);
        ADD_FAILURE() << "cobrado com outra estação cobrando a venda";
    } catch (const ErroTEF& e) {
        EXPECT_TRUE(e.mensagem().startsWith("Outra estação (CAIXA-2) está cobrando esta venda no cartão desde "))
            << e.mensagem().toStdString();
        EXPECT_TRUE(e.mensagem().contains("aguarde a resposta dela ou receba de outra forma.")) << e.mensagem().toStdString();
    }
    EXPECT_TRUE(peer.requisicoes("CRT").isEmpty());
    // This station's start-up never discards the other's hold.
    s.recuperarEnviadas();
    EXPECT_THROW(s.solicitar(pagamento(), kTefCredito, 10, nullptr, nullptr), ErroTEF);
    // Another sale is not held by it.
    venda("venda00009", 50);
    ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"nsu", "920001"}}}));
    const std::optional<TransacaoTEF> livre = s.solicitar(pagamento("venda00009", 50), kTefCredito, 50, nullptr, nullptr);
    ASSERT_TRUE(livre.has_value());
    QString erro;
    EXPECT_TRUE(s.concluir(*livre, &erro)) << erro.toStdString();
    // Settled there: this station's card goes.
    ASSERT_TRUE(liberarCobrancaCartao("TEF", "5550001"));
    ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"nsu", "920002"}}}));
    const std::optional<TransacaoTEF> t = s.solicitar(pagamento(), kTefCredito, 10, nullptr, nullptr);
    ASSERT_TRUE(t.has_value());
    EXPECT_TRUE(s.concluir(*t, &erro)) << erro.toStdString();
}

TEST_F(TefFixture, RequisicaoSemRespostaDestaEstacaoSeguraAVendaAteADesistencia)
{
    // A request handed to the client whose answer never came (the program stopped at the PIN
    // pad): its record and its hold, as the send leaves them.
    ASSERT_TRUE(gravarINIValores("8880001", {{"Cabecalho", "CRT"}, {"ComercioId", "venda00001"}, {"Valor", "40.00"},
                                             {"LancamentoId", "lanc8880001"}, {"Entregue", "1"}},
                                 kArquivoEnviadasTEF));
    CobrancaCartao esta;
    esta.comercioId = "venda00001";
    esta.canal = "TEF";
    esta.identificacao = "8880001";
    esta.valor = 40;
    ASSERT_EQ(reservarCobrancaCartao(esta), std::nullopt);
    ServicoTEF s = servico();
    // The start-up keeps a request that may have reached the client, and with it the hold.
    EXPECT_EQ(s.recuperarEnviadas(), 1);
    ASSERT_EQ(tefRequisicoesIncertas("venda00001").size(), 1);
    EXPECT_TRUE(cobrancaDeOutraEstacao("venda00001", 10).value_or("").startsWith("Outra estação ("));
    // The operator gives up waiting: the other station may charge it.
    ASSERT_TRUE(tefDesistirRequisicao("8880001"));
    EXPECT_EQ(cobrancaDeOutraEstacao("venda00001", 10), std::nullopt);
}

// An approval that comes after the sale moved on is entered only while the sale still owes it:
// one the operator then took cash for, one another card or station paid, one finished or
// cancelled meanwhile is not confirmed but undone (NCN), and told; one still owed is entered
// and confirmed.
TEST_F(TefFixture, AprovacaoAtrasadaSoEntraNaVendaQueAindaDeve)
{
    const struct
    {
        const char* nome;
        const char* depois; // what happens to the sale while the answer is on its way
        bool entra;
    } casos[] = {
        {"paga em dinheiro e finalizada", "UPDATE \"comercios\" SET \"status\" = 1 WHERE \"id\" = ?", false},
        {"cancelada", "UPDATE \"comercios\" SET \"status\" = -1 WHERE \"id\" = ?", false},
        {"paga por outro cartão", "INSERT INTO \"lancamentos\" (\"id\", \"empresaid\", \"operacao\", \"valor\", "
                                  "\"formadepagamento\", \"caixaid\", \"comercioid\", \"status\") "
                                  "SELECT 'outro' || \"id\", 'E1', 1, 100, 'CARTÃO DE CRÉDITO', 'C1', \"id\", 1 "
                                  "FROM \"comercios\" WHERE \"id\" = ?", false},
        {"um item a menos, ainda deve", "UPDATE \"comercios\" SET \"total\" = 40 WHERE \"id\" = ?", true},
        {"um item a menos, deve menos que o cartão", "UPDATE \"comercios\" SET \"total\" = 20 WHERE \"id\" = ?", false},
    };
    int n = 0, nsu = 620000;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString venda = QStringLiteral("vendatard%1").arg(++n);
        const QString esperado = QString::number(++nsu);
        this->venda(venda, 100);
        ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"nsu", esperado}, {"atrasoMs", 1500}}}));
        {
            ServicoTEF s = servico();
            s.cliente().esperaRespostaMs = 300;
            try {
                s.solicitar(pagamento(venda, 100), kTefCredito, 30, nullptr, nullptr);
                ADD_FAILURE() << "respondeu antes do prazo";
            } catch (const ErroTEF& e) {
                EXPECT_TRUE(e.recebida()) << e.mensagem().toStdString();
            }
        }
        executar(c.depois, {venda});
        // The customer approves after all: the answer lies in the response folder.
        ASSERT_TRUE(esperarAte([&] { return !QDir(cfg.pastaResposta).entryList({"intpos.001"}, QDir::Files).isEmpty(); }));
        const qsizetype linhas = eventos.linhas.size();
        ServicoTEF s = servico();
        EXPECT_EQ(s.confirmarPendentes(), 0);
        EXPECT_EQ(contar("\"documento\" = ?", {esperado}), c.entra ? 1 : 0);
        EXPECT_EQ(peer.estado("confirmadas").contains(esperado), c.entra);
        EXPECT_EQ(peer.estado("desfeitas").contains(esperado), !c.entra);
        const QStringList ditas = eventos.linhas.mid(linhas);
        if (!c.entra)
            EXPECT_FALSE(ditas.filter("foi desfeito").isEmpty()) << ditas.join('\n').toStdString();
        EXPECT_TRUE(tefLerEnviadas().isEmpty());
        EXPECT_TRUE(tefLerPendentes().isEmpty());
    }
}

// Another station holds the sale or its register (stopped in the middle of a write) when an
// approval is to be entered: nothing says the sale no longer owes it, so it is neither entered
// nor undone but stays pending, and is entered and confirmed once the row is free.
TEST_F(TefFixture, AprovacaoComAVendaPresaPorOutraEstacaoFicaPendente)
{
    const struct
    {
        const char* presa;
        const char* nsu;
        const char* sql;
    } casos[] = {{"a venda", "640001", "UPDATE \"comercios\" SET \"obs\" = 'ocupada' WHERE \"id\" = 'venda00001'"},
                 {"o caixa", "640002", "UPDATE \"caixas\" SET \"nome\" = 'OCUPADO' WHERE \"id\" = 'C1'"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.presa);
        ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"nsu", c.nsu}}}));
        ServicoTEF s = servico();
        const std::optional<TransacaoTEF> t = s.solicitar(pagamento(), kTefCredito, 10, nullptr, nullptr);
        ASSERT_TRUE(t.has_value());
        const int desfeitas = int(peer.requisicoes("NCN").size());
        {
            QSqlDatabase outra = QSqlDatabase::cloneDatabase(banco(), "outra-estacao");
            ASSERT_TRUE(outra.open()) << outra.lastError().text().toStdString();
            ASSERT_TRUE(outra.transaction());
            QSqlQuery q(outra);
            ASSERT_TRUE(q.exec(c.sql));
            EXPECT_EQ(s.confirmarPendentes(), 1);
            EXPECT_EQ(contar(QStringLiteral("\"documento\" = '%1'").arg(c.nsu)), 0);
            EXPECT_EQ(int(peer.requisicoes("NCN").size()), desfeitas);
            EXPECT_EQ(tefLerPendentes().size(), 1);
            outra.rollback();
            q = QSqlQuery();
            outra.close();
        }
        QSqlDatabase::removeDatabase("outra-estacao");
        EXPECT_EQ(s.confirmarPendentes(), 0);
        EXPECT_EQ(contar(QStringLiteral("\"documento\" = '%1'").arg(c.nsu)), 1);
        EXPECT_TRUE(peer.estado("confirmadas").contains(c.nsu));
        EXPECT_TRUE(tefLerPendentes().isEmpty());
    }
}

namespace {
// A hold as a station leaves it in "cartoesandamento", aged by minutos.
void deixarCobranca(const QSqlDatabase& db, const QString& canal, const QString& id, const QString& venda, const QString& estacao,
                    int minutos = 0, const QString& caixa = QStringLiteral("C1"))
{
    executarSQL(db, "INSERT INTO \"cartoesandamento\" (\"canal\", \"identificacao\", \"comercioid\", \"estacao\", \"caixaid\", "
                    "\"valor\", \"datahora\") VALUES (?, ?, ?, ?, ?, 10, ?)",
                {canal, id, venda, estacao, caixa, QDateTime::currentDateTime().addSecs(-60 * minutos)});
}
int cobrancas(const QSqlDatabase& db, const QString& onde = "1 = 1")
{
    return valorSQL(db, "SELECT COUNT(*) FROM \"cartoesandamento\" WHERE " + onde).toInt();
}
}

// Every hold ends: the holds this station left with nobody behind them (a stop between the hold
// and its record, a terminal window that died) are released by its own start, while a request
// it still waits for, an approval not yet settled and another station's hold stay; another
// station's hold older than any request waits is taken over by the operator who asks, a young
// one never.
TEST_F(TefFixture, CadaCobrancaTemQuemATermine)
{
    const QSqlDatabase db = banco();
    // This station: a request still awaited, one never recorded, Stone and Mercado Pago windows gone.
    ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"nsu", "930001"}, {"atrasoStatusMs", 1500}}}));
    {
        ServicoTEF s = servico();
        s.cliente().esperaStatusMs = 300;
        EXPECT_THROW(s.solicitar(pagamento(), kTefCredito, 10, nullptr, nullptr), ErroTEF);
    }
    ASSERT_EQ(tefRequisicoesIncertas().size(), 1);
    const QString aguardada = tefRequisicoesIncertas().first().chave;
    deixarCobranca(db, "TEF", "sem-registro", "venda00001", estacaoCartao());
    deixarCobranca(db, "STONE", "venda00001", "venda00001", estacaoCartao());
    deixarCobranca(db, "MERCADOPAGO", "venda00001", "venda00001", estacaoCartao());
    deixarCobranca(db, "TEF", "de-outra", "venda00001", "CAIXA-2-1a2b3c4d");
    EXPECT_EQ(tefLiberarCobrancasSemRequisicao(), 1);
    for (const char* canal : {"STONE", "MERCADOPAGO"}) {
        const std::optional<QList<CobrancaEmAndamento>> liberadas = liberarCobrancasSemDono(canal, {});
        ASSERT_TRUE(liberadas);
        ASSERT_EQ(liberadas->size(), 1) << canal;
        EXPECT_EQ(liberadas->first().comercioId, "venda00001");
    }
    EXPECT_EQ(cobrancas(db), 2);
    EXPECT_EQ(cobrancas(db, "\"identificacao\" = '" + aguardada + "'"), 1);
    EXPECT_EQ(cobrancas(db, "\"identificacao\" = 'de-outra'"), 1);

    // Another station's young hold is not taken over; once it is older than any wait, it is.
    venda("vendaassumida", 100);
    deixarCobranca(db, "TEF", "morta", "vendaassumida", "CAIXA-9-0badf00d", 5);
    std::optional<QString> recusa = conferirCobrancaCartao("vendaassumida", 100);
    ASSERT_TRUE(recusa);
    EXPECT_TRUE(recusa->contains("Outra estação (CAIXA-9-0badf00d) está cobrando esta venda no cartão desde ")) << recusa->toStdString();
    EXPECT_TRUE(recusa->contains("(há 5 min)")) << recusa->toStdString();
    EXPECT_FALSE(recusa->contains("assuma")) << recusa->toStdString();
    EXPECT_EQ(assumirCobrancasAbandonadas("vendaassumida", "CAIXA-9-0badf00d"), 0);
    executarSQL(db, "UPDATE \"cartoesandamento\" SET \"datahora\" = ? WHERE \"identificacao\" = 'morta'",
                {QDateTime::currentDateTime().addSecs(-(kIdadeCobrancaAbandonadaS + 60))});
    recusa = conferirCobrancaCartao("vendaassumida", 100);
    ASSERT_TRUE(recusa);
    EXPECT_TRUE(recusa->contains("assuma a cobrança")) << recusa->toStdString();
    EXPECT_EQ(assumirCobrancasAbandonadas("vendaassumida", "CAIXA-9-0badf00d"), 1);
    EXPECT_EQ(conferirCobrancaCartao("vendaassumida", 100), std::nullopt);
}

// A register is not closed over a card request of its own whose answer is not known: the closing
// names it (sale, amount, time) and writes nothing; the request given up, it closes, and the
// approval that still comes waits for the register's next session (the test above). A closed
// register takes no card charge.
TEST_F(TefFixture, CaixaNaoFechaSobreCartaoSemResposta)
{
    ASSERT_TRUE(peer.roteiro(QJsonArray{QJsonObject{{"nsu", "940001"}, {"atrasoStatusMs", 1500}}}));
    {
        ServicoTEF s = servico();
        s.cliente().esperaStatusMs = 300;
        EXPECT_THROW(s.solicitar(pagamento(), kTefCredito, 25, nullptr, nullptr), ErroTEF);
    }
    ASSERT_EQ(tefRequisicoesIncertas().size(), 1);
    executar("INSERT INTO \"lancamentos\" (\"id\", \"empresaid\", \"caixaid\", \"operacao\", \"valor\", \"status\", \"categoria\", "
             "\"emissao\", \"formadepagamento\") VALUES ('abertura', 'E1', 'C1', 3, 0, 1, 'ABERTURA DE CAIXA', ?, 'DINHEIRO')",
             {QDateTime::currentDateTime().addSecs(-3600)});
    PedidoOperacaoCaixa fechar;
    fechar.caixaId = "C1";
    fechar.abrir = false;
    ResultadoOperacaoCaixa r;
    QString erro;
    EXPECT_EQ(abrirFecharCaixa(fechar, &r, &erro), FalhaOperacaoCaixa::CartaoSemResposta);
    EXPECT_TRUE(erro.contains("venda #VENDA, R$ 25,00, enviado em ")) << erro.toStdString();
    EXPECT_EQ(carregarCaixa("C1")->status, kStatusCaixaAberto);
    ASSERT_TRUE(tefDesistirRequisicao(tefRequisicoesIncertas().first().chave));
    erro.clear();
    EXPECT_EQ(abrirFecharCaixa(fechar, &r, &erro), FalhaOperacaoCaixa::Nenhuma) << erro.toStdString();
    EXPECT_EQ(carregarCaixa("C1")->status, kStatusCaixaFechado);
    ServicoTEF s = servico();
    try {
        s.solicitar(pagamento(), kTefCredito, 10, nullptr, nullptr);
        ADD_FAILURE() << "cobrado num caixa fechado";
    } catch (const ErroTEF& e) {
        EXPECT_TRUE(e.mensagem().contains("Nada foi cobrado no cartão.")) << e.mensagem().toStdString();
    }
}
