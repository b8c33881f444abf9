// Unattended printing through the print server of scripts/test: the production ticket of a
// posted order reaches its place's printer, the answer waiting for its try no longer than its
// bound; a printer that fails leaves the order saved and its lines to print again, and the
// waiter is told, in the order's answer and in the tab's view.
#include "filaDesligada.h"
#include "impressaoZambrelFixture.h"
#include "retencaoImpressaoZambrel.h"
#include "sales/ganchosVendas.h"
#include "core/settings/funcaoConfigINI.h"
#include "sales/impressao/funcaoImpressoraCupom.h"
#include "registers/imoveis/funcaoComodos.h"
#include "servers/zambrel/pedidos/impressaoZambrel.h"
#include "support/peers/peerImpressora.h"
#include <QJsonArray>
#include <QJsonDocument>
#include "support/esperarAte.h"
#include "servers/comum/logServidor.h"
#include "servers/comum/impressaoServidor.h"
#include "sales/comandas/funcaoComandasAtendimento.h"
#include "platform/pastaPrograma.h"
#include "support/mensagensRoteirizadas.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QFile>
#include <QMutex>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <utility>

TEST_F(ImpressaoZambrel, TicketReachesThePlacesPrinterAndMarksTheLines)
{
    // The print sound is asked for just before new tickets go out, and only then.
    QMutex trava;
    QStringList avisos;
    definirAvisoImpressaoZambrel([&](const QString& id) {
        QMutexLocker l(&trava);
        avisos << id;
    });
    const QString marcador = "PIZZA T" + novoId().left(8).toUpper();
    const QString venda =
        postar("/set_pedido", pedido(0, {linhaPost("p1", itemNaFila(marcador, "termica-cozinha"), 2)}), garcom).value("comercioid").toString();
    ASSERT_FALSE(venda.isEmpty());
    ASSERT_TRUE(FilaImpressaoZambrel::instancia().aguardarVazia(std::chrono::milliseconds(kGuardaEsperaMs)));
    EXPECT_TRUE(esperarTrabalhoImpressao("termica-cozinha", marcador).contains(marcador));
    EXPECT_EQ(impressos(venda), 1);
    EXPECT_TRUE(imprimirProducaoPedidoZambrel(venda)); // nothing new to print
    definirAvisoImpressaoZambrel({});
    EXPECT_EQ(avisos, QStringList{venda});
}

// What the kitchen reads: a paid extra without a place of its own under its burger, on the
// burger's ticket, and marked printed with it; lines another waiter ordered earlier (left
// unprinted) go out under that waiter's name beside the one who sent the new order.
TEST_F(ImpressaoZambrel, EveryChoiceAndEveryWaiterIsOnTheTicket)
{
    const QString marcador = "X-BURGER " + novoId().left(6).toUpper();
    const QString burger = itemNaFila(marcador, "termica-cozinha");
    const QString bacon = preco(linha("itens", {{"empresaid", kEmpresa}, {"categoriaid", pizzas}, {"nome", "BACON EXTRA"}, {"tipo", 1},
                                                {"status", 1}, {"controlarentrega", 0}}),
                                "", 4);
    linha("complementos", {{"categoriaid", pizzas}, {"precoid", bacon}, {"preconovo", 0}, {"status", 1}});
    const QString mariaId = pessoa("MARIA GARCOM", "maria@loja.com", "maria123");
    ASSERT_TRUE(gravarPermissao(mariaId, "Enviar Pedido do Móvel", true));

    ASSERT_TRUE(gravarOpcoesImpressaoZambrel({false, false, false}));
    const QString venda = postar("/set_pedido", pedido(7, {linhaPost("b1", burger, 1), linhaPost("b2", bacon, 1, "b1")}), garcom)
                              .value("comercioid").toString();
    ASSERT_FALSE(venda.isEmpty());
    ASSERT_TRUE(gravarOpcoesImpressaoZambrel({true, false, false}));
    EXPECT_EQ(postar("/set_pedido", pedido(7, {linhaPost(novoId(), burger, 2)}), tokenDe("maria@loja.com", "maria123"))
                  .value("comercioid").toString(),
              venda);
    ASSERT_TRUE(FilaImpressaoZambrel::instancia().aguardarVazia(std::chrono::milliseconds(kGuardaEsperaMs)));
    // Blanks fill the columns and a long name wraps: the words in their order.
    const QString t = esperarTrabalhoImpressao("termica-cozinha", marcador).simplified();
    EXPECT_TRUE(t.contains("1 " + marcador + " + BACON EXTRA 2 " + marcador)) << t.toStdString();
    EXPECT_TRUE(t.contains("rio: JOAO GARCOM, MARIA GARCOM")) << t.toStdString();
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"comerciositens\" WHERE \"comercioid\" = ? AND \"impresso\" = 0 AND \"tipo\" <> 3", {venda}), 0);
}

// A queue not marked thermal gets the drawn page, as the desktop sends it, never raw ESC/POS;
// and each ticket holds only the lines new since the last one.
TEST_F(ImpressaoZambrel, AnUnmarkedQueueGetsThePageWithTheNewLinesOnly)
{
    QMutex trava;
    QStringList paginas;
    ganchosVendas().imprimirTextoPagina = [&](const QString& fila, const QString&, const QString& texto, const QString&, QString*, int*) {
        QMutexLocker l(&trava);
        paginas << fila + "|" + texto;
        return true;
    };
    const QString nome = "PIZZA A" + novoId().left(8).toUpper();
    const QString pa = itemNaFila(nome, "termica-bar", false);
    const QString venda = postar("/set_pedido", pedido(21, {linhaPost(novoId(), pa, 1)}), garcom).value("comercioid").toString();
    ASSERT_TRUE(FilaImpressaoZambrel::instancia().aguardarVazia(std::chrono::minutes(2)));
    EXPECT_EQ(postar("/set_pedido", pedido(21, {linhaPost(novoId(), pa, 3)}), garcom).value("comercioid").toString(), venda);
    ASSERT_TRUE(FilaImpressaoZambrel::instancia().aguardarVazia(std::chrono::minutes(2)));
    ganchosVendas().imprimirTextoPagina = {};
    QMutexLocker l(&trava);
    ASSERT_EQ(paginas.size(), 2) << paginas.join("\n").toStdString();
    EXPECT_TRUE(paginas[0].startsWith("termica-bar|") && paginas[0].contains(nome));
    EXPECT_EQ(paginas[1].count(nome), 1) << paginas[1].toStdString();
    EXPECT_TRUE(paginas[1].contains("3 " + nome));
    EXPECT_EQ(impressos(venda), 2);
}

TEST_F(ImpressaoZambrel, AStoppedPrinterKeepsTheOrderAndTriesAgain)
{
    const qint64 antes = FilaImpressaoZambrel::instancia().falhas();
    const QString venda = postar("/set_pedido", pedido(0, {linhaPost("p1", itemNaFila("PIZZA PARADA", "termica-parada"), 1)}), garcom)
                              .value("comercioid")
                              .toString();
    ASSERT_FALSE(venda.isEmpty());
    // The failure is counted once and the print stays queued for its next try.
    QElapsedTimer guarda;
    guarda.start();
    while (FilaImpressaoZambrel::instancia().falhas() == antes && guarda.elapsed() < kGuardaEsperaMs) QThread::msleep(10);
    EXPECT_EQ(FilaImpressaoZambrel::instancia().falhas(), antes + 1);
    EXPECT_GE(FilaImpressaoZambrel::instancia().pendentes(), 1);
    EXPECT_FALSE(FilaImpressaoZambrel::instancia().aguardarVazia(std::chrono::milliseconds(300)));
    EXPECT_EQ(impressos(venda), 0);
    EXPECT_EQ(um("SELECT \"status\" FROM \"comercios\" WHERE \"id\" = ?", {venda}).value("status").toInt(), 0);
}

// The first order after the kitchen's printer stopped hears it in its own answer, and its tab's
// view says so while the ticket waits for its retry; once the printer is back the ticket goes
// out and neither says anything more.
TEST_F(ImpressaoZambrel, TheFirstOrderAfterThePrinterStopsIsWarned)
{
    QString local;
    const QString marcador = "PIZZA V" + novoId().left(8).toUpper();
    const QString pizza = itemNaFila(marcador, "termica-parada", true, &local);
    const QJsonObject r = postar("/set_pedido", pedido(0, {linhaPost(novoId(), pizza, 1)}), garcom);
    const QString venda = r.value("comercioid").toString();
    ASSERT_FALSE(venda.isEmpty());
    const std::string json = QJsonDocument(r).toJson().toStdString();
    EXPECT_FALSE(r.value("falhaimpressao").toString().isEmpty()) << json;
    const QString noEnvio = QStringLiteral("Pedido enviado, mas a impressão não saiu no local COZINHA ") + marcador + ": ";
    EXPECT_TRUE(r.value("avisoimpressao").toString().startsWith(noEnvio)) << json;
    EXPECT_FALSE(r.value("imprimindo").toBool()) << json;

    // The tab says the same of its last order.
    const auto [aviso, imprimindo] = impressaoNaComanda(venda);
    const QString naComanda = QStringLiteral("Último pedido desta comanda: a impressão não saiu no local COZINHA ") + marcador + ": ";
    EXPECT_TRUE(aviso.startsWith(naComanda)) << aviso.toStdString();
    EXPECT_EQ(aviso.mid(naComanda.size()), r.value("avisoimpressao").toString().mid(noEnvio.size()));
    EXPECT_EQ(imprimindo, 0);
    EXPECT_EQ(impressos(venda), 0);

    ConfigFilaTermica c;
    c.escPos = true;
    ASSERT_TRUE(gravarFilaTermica("termica-cozinha", c));
    ASSERT_TRUE(gravarImpressoraLocal(local, 7, "termica-cozinha"));
    ASSERT_TRUE(FilaImpressaoZambrel::instancia().aguardarVazia(std::chrono::milliseconds(kGuardaEsperaMs)));
    EXPECT_TRUE(esperarTrabalhoImpressao("termica-cozinha", marcador).contains(marcador));
    EXPECT_EQ(impressos(venda), 1);
    EXPECT_EQ(impressaoNaComanda(venda), std::make_pair(QString(), 0));
}

// With the kitchen's and the bar's printers off, the waiter is told of both places: the answer
// (whether the tries ended within its bound or not) and the tab's view name each one.
TEST_F(ImpressaoZambrel, EveryPlaceWhoseTicketIsHeldIsNamed)
{
    // The places are named for their items: "COZINHA PIZZA ..." and "COZINHA CAIPIRINHA ...".
    FilaDesligada cozinha, bar;
    const QString pizza = itemNaFila("PIZZA", cozinha.nome);
    const QString caipirinha = itemNaFila("CAIPIRINHA", bar.nome);
    const QJsonObject r = postar("/set_pedido", pedido(0, {linhaPost(novoId(), pizza, 1), linhaPost(novoId(), caipirinha, 1)}), garcom);
    const QString venda = r.value("comercioid").toString();
    ASSERT_FALSE(venda.isEmpty());
    const QString aviso = r.value("avisoimpressao").toString();
    EXPECT_TRUE(aviso.contains("COZINHA PIZZA") && aviso.contains("COZINHA CAIPIRINHA")) << aviso.toStdString();
    EXPECT_TRUE(impressaoNaComanda(venda).first.contains("COZINHA CAIPIRINHA")) << impressaoNaComanda(venda).first.toStdString();
    FilaImpressaoZambrel::instancia().parar();
    EXPECT_EQ(impressos(venda), 0);
}

// An answer that cannot wait for the end of the ticket's try (a printer slow to refuse) says the
// print is still being tried, and so does the tab's view until the try ends; then the view says
// the kitchen did not get it.
TEST_F(ImpressaoZambrel, AnAnswerBeforeTheTryEndsSaysItIsStillBeingTried)
{
    FilaImpressaoZambrel::instancia().definirEsperaResposta(std::chrono::milliseconds(100));
    RetencaoImpressaoZambrel impressora; // the try holds just before its ticket goes out
    const qint64 antes = FilaImpressaoZambrel::instancia().falhas();
    const QJsonObject r = postar("/set_pedido", pedido(0, {linhaPost(novoId(), itemNaFila("PIZZA LENTA", "termica-parada"), 1)}), garcom);
    const QString venda = r.value("comercioid").toString();
    ASSERT_FALSE(venda.isEmpty());
    const std::string json = QJsonDocument(r).toJson().toStdString();
    EXPECT_TRUE(r.value("imprimindo").toBool()) << json;
    EXPECT_FALSE(r.contains("falhaimpressao")) << json;
    EXPECT_TRUE(r.value("avisoimpressao").toString().startsWith("Pedido enviado, mas a impressão no local COZINHA PIZZA LENTA ainda não saiu")) << json;
    const auto [tentando, aindaImprimindo] = impressaoNaComanda(venda);
    EXPECT_EQ(aindaImprimindo, 1);
    EXPECT_TRUE(tentando.contains("ainda não saiu")) << tentando.toStdString();
    impressora.soltar();
    ASSERT_TRUE(esperarAte([&] { return FilaImpressaoZambrel::instancia().falhas() > antes; }));
    const auto [falhou, imprimindo] = impressaoNaComanda(venda);
    EXPECT_EQ(imprimindo, 0);
    EXPECT_TRUE(falhou.contains("a impressão não saiu no local COZINHA PIZZA LENTA")) << falhou.toStdString();
}

// A kitchen printer that is not there (the print server down): the order is saved, its lines
// stay to print, the server's log says why, and the phone's answer, the first one's as each
// after it, warns that the kitchen did not get it.
TEST_F(ImpressaoZambrel, AnOrderThatCannotBePrintedIsSaidSo)
{
    QMutex trava;
    QStringList log;
    definirSaidaLogServidor([&](const QString& l) {
        QMutexLocker m(&trava);
        log << l;
    });
    const QString local = linha("locais", {{"empresaid", kEmpresa}, {"nome", "COZINHA SUMIDA"}, {"entrega", 1}, {"status", 1}});
    ASSERT_TRUE(gravarImpressoraLocal(local, 7, "fila-que-sumiu"));
    const QString lanche = preco(linha("itens", {{"empresaid", kEmpresa}, {"categoriaid", pizzas}, {"nome", "LANCHE"}, {"status", 1},
                                                 {"controlarentrega", 1}, {"localid", local}}),
                                 "", 20);
    const QJsonObject primeiro = postar("/set_pedido", pedido(0, {linhaPost(novoId(), lanche, 1)}), garcom);
    ASSERT_FALSE(primeiro.value("comercioid").toString().isEmpty());
    EXPECT_TRUE(primeiro.value("falhaimpressao").toString().contains("fila-que-sumiu")) << QJsonDocument(primeiro).toJson().toStdString();
    const QJsonObject segundo = postar("/set_pedido", pedido(0, {linhaPost(novoId(), lanche, 1)}), garcom);
    EXPECT_TRUE(segundo.value("falhaimpressao").toString().contains("fila-que-sumiu")) << QJsonDocument(segundo).toJson().toStdString();
    FilaImpressaoZambrel::instancia().parar();
    definirSaidaLogServidor({});
    QMutexLocker m(&trava);
    EXPECT_FALSE(log.filter("Erro ao imprimir o pedido #").filter("COZINHA SUMIDA").isEmpty()) << log.join("\n").toStdString();
    EXPECT_EQ(impressos(primeiro.value("comercioid").toString()), 0);
}

// The queue's account of one sale: a print asked again while its try is failing goes out once
// more, not twice; the sale's failure stands until a try of it goes out, and another sale's or
// another kind's failure is not this one's.
TEST(FilaImpressaoServidor, ASalesOutcomeIsItsOwnUntilItsTicketGoesOut)
{
    std::mutex trava;
    std::condition_variable sinal;
    bool soltar = false;
    QStringList feitos;
    FilaImpressaoServidor fila([&](int, const QString& id, bool, QString* erro) {
        std::unique_lock l(trava);
        feitos << id;
        if (id == "a" && feitos.count("a") == 1) {
            sinal.wait(l, [&] { return soltar; }); // a printer slow to refuse
            *erro = "sem papel";
            return false;
        }
        if (id == "b") *erro = "desligada";
        return id != "b";
    });
    fila.definirEsperaResposta(std::chrono::milliseconds(50));
    fila.pedir(0, "a");
    ASSERT_TRUE(esperarAte([&] {
        std::lock_guard l(trava);
        return feitos.contains("a");
    }));
    const SituacaoImpressao tentando = fila.aguardarTentativa(0, "a");
    EXPECT_TRUE(tentando.aguardando);
    EXPECT_TRUE(tentando.falha.isEmpty());
    fila.pedir(0, "a"); // new lines while its first try is held
    {
        std::lock_guard l(trava);
        soltar = true;
    }
    sinal.notify_all();
    ASSERT_TRUE(fila.aguardarVazia(std::chrono::milliseconds(kGuardaEsperaMs)));
    {
        std::lock_guard l(trava);
        EXPECT_EQ(feitos, QStringList({"a", "a"}));
    }
    EXPECT_EQ(fila.falhas(), 1);
    const SituacaoImpressao a = fila.situacao(0, "a");
    EXPECT_FALSE(a.aguardando);
    EXPECT_TRUE(a.falha.isEmpty()) << a.falha.toStdString();

    fila.definirEsperaResposta(std::chrono::milliseconds(kGuardaEsperaMs));
    fila.pedir(0, "b");
    const SituacaoImpressao b = fila.aguardarTentativa(0, "b");
    EXPECT_FALSE(b.aguardando);
    EXPECT_EQ(b.falha, "desligada");
    EXPECT_EQ(avisoImpressaoPedido(b), "Pedido enviado, mas a cozinha não recebeu a impressão: desligada. O pedido está gravado e será "
                                       "impresso quando a impressora voltar; avise a cozinha.");
    EXPECT_TRUE(fila.situacao(0, "a").falha.isEmpty());
    EXPECT_TRUE(fila.situacao(1, "b").falha.isEmpty());
    EXPECT_TRUE(avisoImpressaoPedido(fila.situacao(0, "a")).isEmpty());
    fila.parar();
}

// The switches are read after every order: a change another program writes to the file, however
// soon after the last read, is what the next read answers; so is the file going away.
class OpcoesImpressaoZambrelArquivo : public PastaTesteFixture
{
};

TEST_F(OpcoesImpressaoZambrelArquivo, EveryChangeOfTheFileIsSeenAtTheNextRead)
{
    EXPECT_FALSE(lerOpcoesImpressaoZambrel().imprimirNovosPedidos);
    for (const bool novos : {true, false, true, true, false}) {
        ASSERT_TRUE(gravarINIBoolean("ConfigsCheckboxs", "checkPedidosOnlineImpressaoAutomatica", novos, kArquivoConfigLocal));
        const OpcoesImpressaoZambrel o = lerOpcoesImpressaoZambrel();
        EXPECT_EQ(o.imprimirNovosPedidos, novos);
        EXPECT_EQ(lerOpcoesImpressaoZambrel().imprimirNovosPedidos, novos);
        EXPECT_FALSE(o.imprimirCupomEntregas);
    }
    ASSERT_TRUE(gravarINIValores("ConfigsCheckboxs",
                                 {{"checkPedidosOnlineImprimirCupomEntrega", "1"}, {"checkPedidosOnlineImprimirCupom", "1"}},
                                 kArquivoConfigLocal));
    const OpcoesImpressaoZambrel o = lerOpcoesImpressaoZambrel();
    EXPECT_TRUE(o.imprimirCupomEntregas);
    EXPECT_TRUE(o.imprimirCupomFinalizar);
    ASSERT_TRUE(QFile::remove(caminhoArquivoINI(kArquivoConfigLocal)));
    EXPECT_FALSE(lerOpcoesImpressaoZambrel().imprimirCupomEntregas);
}

// A shop that stored no printer: the program's window always sets its print sound, and still
// an order's try reads nothing, plays nothing and answers at once without a warning.
TEST_F(ImpressaoZambrel, AShopWithoutPrintersAnswersAtOnceWhateverTheSound)
{
    QMutex trava;
    QStringList avisos;
    definirAvisoImpressaoZambrel([&](const QString& id) {
        QMutexLocker l(&trava);
        avisos << id;
    });
    const QString local = linha("locais", {{"empresaid", kEmpresa}, {"nome", "COZINHA SEM IMPRESSORA"}, {"entrega", 1}, {"status", 1}});
    const QString item = preco(linha("itens", {{"empresaid", kEmpresa}, {"categoriaid", pizzas}, {"nome", "PIZZA SEM PAPEL"}, {"status", 1},
                                               {"controlarentrega", 1}, {"localid", local}}),
                               "", 30);
    ASSERT_FALSE(algumaImpressoraCupomGuardada());
    QString venda;
    for (int i = 0; i < 3; ++i) {
        const QJsonObject r = postar("/set_pedido", pedido(14, {linhaPost(novoId(), item, 1)}), garcom);
        EXPECT_FALSE(r.contains("avisoimpressao")) << QJsonDocument(r).toJson().toStdString();
        EXPECT_FALSE(r.contains("imprimindo"));
        venda = r.value("comercioid").toString();
    }
    ASSERT_TRUE(FilaImpressaoZambrel::instancia().aguardarVazia(std::chrono::milliseconds(kGuardaEsperaMs)));
    definirAvisoImpressaoZambrel({});
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join(',').toStdString();
    EXPECT_EQ(impressos(venda), 0);
}

// The kitchen's printer switched off: the queue takes the ticket and holds it. The waiter is
// told in the order's answer and in the tab's view, the lines stay unprinted (the counter's
// card tells so), and once the printer answers the ticket prints once and the lines are marked.
TEST_F(ImpressaoZambrel, APrinterSwitchedOffIsToldAtOnceAndPrintsOnceWhenBack)
{
    FilaDesligada fila;
    const QString marcador = "PIZZA D" + novoId().left(8).toUpper();
    const QString item = itemNaFila(marcador, fila.nome);
    const QJsonObject r = postar("/set_pedido", pedido(15, {linhaPost("d1", item, 1)}), garcom);
    const QString venda = r.value("comercioid").toString();
    ASSERT_FALSE(venda.isEmpty());
    EXPECT_TRUE(r.value("avisoimpressao").toString().startsWith("Pedido enviado, mas")) << QJsonDocument(r).toJson().toStdString();
    EXPECT_TRUE(esperarAte([&] { return impressaoNaComanda(venda).first.contains("ainda não imprimiu"); }))
        << impressaoNaComanda(venda).first.toStdString();
    EXPECT_EQ(impressos(venda), 0);

    fila.ligar();
    EXPECT_TRUE(esperarAte([&] { return impressos(venda) == 1; }));
    EXPECT_TRUE(esperarAte([&] { return impressaoNaComanda(venda).first.isEmpty(); }));
    ASSERT_TRUE(FilaImpressaoZambrel::instancia().aguardarVazia(std::chrono::milliseconds(kGuardaEsperaMs)));
    const QStringList recebidos = trabalhosImpressao(fila.pasta.path());
    ASSERT_EQ(recebidos.size(), 1);
    EXPECT_TRUE(textoTrabalhoImpressao(recebidos.first()).contains(marcador));
}

namespace {
// The print system's jobs of a queue: those not finished yet, or those it finished.
int trabalhosDaFila(const QString& fila, bool concluidos)
{
    QProcess p;
    p.start("lpstat", concluidos ? QStringList{"-W", "completed", "-o", fila} : QStringList{"-o", fila});
    p.waitForFinished(-1);
    return int(QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).size());
}

// Zambrel and Velmora are two programs beside one database: the other server here is a second
// process of the test program on the same database, settings folder and print server.
class ImpressaoDoisServidores : public ImpressaoZambrel
{
protected:
    void SetUp() override
    {
        pelaRede = true;
        ImpressaoZambrel::SetUp();
    }
    QString outroServidorImprime(const QString& venda)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QV_IMPRESSAO_BANCO", arquivoBanco);
        env.insert("QV_IMPRESSAO_PASTA", pasta());
        env.insert("QV_IMPRESSAO_VENDA", venda);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ImpressaoOutroServidor.ImprimeAVenda"});
        EXPECT_TRUE(p.waitForFinished(-1));
        const QString saida = QString::fromUtf8(p.readAll());
        EXPECT_EQ(p.exitCode(), 0) << saida.toStdString();
        EXPECT_FALSE(saida.contains("SKIPPED")) << saida.toStdString();
        return saida;
    }
};
}

// The other server of the two-server test: prints the sale's new lines once, as its print queue
// would, and ends (what it holds in memory ends with it).
TEST(ImpressaoOutroServidor, ImprimeAVenda)
{
    const QString arquivo = qEnvironmentVariable("QV_IMPRESSAO_BANCO");
    if (arquivo.isEmpty()) GTEST_SKIP() << "run by ImpressaoDoisServidores";
    definirPastaPrograma(qEnvironmentVariable("QV_IMPRESSAO_PASTA"));
    MensagensRoteirizadas msgs;
    formBanco().configurar(parametrosServidorTeste(arquivo));
    QString erro;
    ASSERT_TRUE(formBanco().conectar(&erro)) << erro.toStdString();
    const bool ok = imprimirProducaoNovosServidor(qEnvironmentVariable("QV_IMPRESSAO_VENDA"), {}, &erro);
    std::fprintf(stdout, "impressao %d: %s\n", ok ? 1 : 0, qPrintable(erro));
    formBanco().desconectar();
}

// A ticket one server handed to a switched-off kitchen printer is the database's fact: the other
// server's try (Zambrel's sync cycle prints every open sale's unprinted lines, Velmora's too)
// sends no second ticket, the counter's card says at once that it did not print, and when the
// printer answers the kitchen gets it once and the lines are marked printed.
TEST_F(ImpressaoDoisServidores, ATicketHeldByOneServerIsNotPrintedAgainByTheOther)
{
    FilaDesligada fila;
    const QString marcador = "PORCAO " + novoId().left(8).toUpper();
    const QString item = itemNaFila(marcador, fila.nome);
    const QJsonObject r = postar("/set_pedido", pedido(16, {linhaPost("c1", item, 1)}), garcom);
    const QString venda = r.value("comercioid").toString();
    ASSERT_FALSE(venda.isEmpty());
    EXPECT_TRUE(r.value("avisoimpressao").toString().startsWith("Pedido enviado, mas")) << QJsonDocument(r).toJson().toStdString();
    ASSERT_EQ(trabalhosDaFila(fila.nome, false), 1);
    // The counter's card tells at once, as the waiter was told.
    QSqlQuery q(banco());
    const ConsultaSQL cartoes = consultaComandasAbertas(kEmpresa, OrdemComandas::Comanda);
    q.prepare(cartoes.texto);
    for (const QVariant& v : cartoes.valores) q.addBindValue(v);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value("naoimpresso").toInt(), 1);

    const QString saida = outroServidorImprime(venda);
    EXPECT_TRUE(saida.contains("impressao 0: ")) << saida.toStdString();
    EXPECT_EQ(trabalhosDaFila(fila.nome, false), 1) << saida.toStdString();

    fila.ligar();
    EXPECT_TRUE(esperarAte([&] { return impressos(venda) == 1; }));
    ASSERT_TRUE(esperarAte([&] { return trabalhosDaFila(fila.nome, false) == 0; }));
    const int concluidos = trabalhosDaFila(fila.nome, true);
    ASSERT_TRUE(esperarAte([&] { return int(trabalhosImpressao(fila.pasta.path()).size()) == concluidos; }));
    const QStringList recebidos = trabalhosImpressao(fila.pasta.path());
    ASSERT_EQ(recebidos.size(), 1);
    EXPECT_TRUE(textoTrabalhoImpressao(recebidos.first()).contains(marcador));
    EXPECT_EQ(contar("SELECT COUNT(*) FROM \"impressoesproducao\" WHERE \"comercioid\" = ?", {venda}), 0);
}
