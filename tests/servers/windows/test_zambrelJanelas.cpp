// Zambrel's windows: the tray window's start, options and keys; the online orders waiting with
// their accept and refuse; the integrator's download when it fails.
#include "../zambrelFixture.h"
#include "servers/zambrel/dorvistaZambrel.h"
#include "servers/zambrel/pedidos/impressaoZambrel.h"
#include "servers/zambrel/pedidos/pendentesZambrel.h"
#include "servers/zambrel/syncZambrel.h"
#include "servers/zambrel/windows/uIFoodDownload.h"
#include "servers/zambrel/windows/uPedidosPendentes.h"
#include "servers/zambrel/windows/uZambrel.h"
#include "support/esperarAte.h"
#include "support/urlsAbertas.h"
#include "support/portaLivre.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
template <class T> T* filho(QWidget& w, const QString& nome) { return w.findChild<T*>(nome); }
// Takes the first action whose object name or visible text equals the argument, so either can be
// passed; null when nothing matches.
QAction* acao(QWidget& w, const QString& nome)
{
    for (QAction* a : w.findChildren<QAction*>())
        if (a->objectName() == nome || a->text() == nome) return a;
    return nullptr;
}
// Looks for the button by its text among those not hidden inside the window, which works even
// before the window itself is shown. The countdown of ordem comes last in the condition, so it
// moves only on a match: with ordem 1 the first match compares 1 with 0 and lowers it, and the
// second match is returned.
QPushButton* botao(QWidget& w, const QString& texto, int ordem = 0)
{
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == texto && b->isVisibleTo(&w) && ordem-- == 0) return b;
    return nullptr;
}
}

class ZambrelJanelas : public ZambrelFixture
{
protected:
    void SetUp() override
    {
        ZambrelFixture::SetUp();
        if (HasFatalFailure()) return;
        // The window under test starts a server of its own, so the fixture's one is dropped. The
        // inherited client still points at the dropped server's port.
        servidor.reset();
        // Has to be stored before a test builds its window, which is why it is done here and not
        // in the tests.
        gravarINIString("formZambrel", "portaservidor", QString::number(portaLivre()), kArquivoConfigLocal);
        // The argument is ignored, so each wait between print attempts is 50 ms and the tests that
        // wait for the queue to empty stay short.
        FilaImpressaoZambrel::instancia().definirEsperaRepeticao([](int) { return std::chrono::milliseconds(50); });
    }
    void TearDown() override
    {
        // The queue is one shared instance that outlives the test, so it is stopped while the
        // fixture's database is still there.
        FilaImpressaoZambrel::instancia().parar();
        ZambrelFixture::TearDown();
    }
    // Inserts a waiting delivery order and returns its id. The opening time is now plus the given
    // minutes, so a larger number means a newer order: pedido(5) is newer than pedido(0).
    QString pedido(int minutos)
    {
        return linha("comercios", {{"empresaid", kEmpresa}, {"tipo", 0}, {"status", kStatusComercioAguardando},
                                   {"abertura", QDateTime::currentDateTime().addSecs(60 * minutos)}, {"identificacao", "DELIVERY"}});
    }
    // Reads the status from the database, not from the window. A missing row gives -99, which no
    // test expects, so it cannot pass for 0 (accepted), -1 (refused) or 10 (waiting).
    int status(const QString& id)
    {
        QVariantList l;
        formBanco().linhaPreparada("SELECT \"status\" FROM \"comercios\" WHERE \"id\" = ?", {id}, &l);
        return l.isEmpty() ? -99 : l[0].toInt();
    }
};

TEST_F(ZambrelJanelas, StartsShowsItsAddressAndQrAndKeepsItsOptions)
{
    TformZambrel janela(false);
    // If the start asks for a cloud login, it is declined at once and no dialog holds up the test.
    janela.abrirLoginNuvem = [] { return false; };
    janela.show();
    // Connected before the start, because the signal is counted right after the call with no wait
    // in between.
    QSignalSpy iniciado(&janela, &TformZambrel::servicoIniciado);
    janela.iniciarServico();
    // The server pointer is tested before it is used, and on failure the window's own log gives
    // the reason.
    ASSERT_TRUE(janela.zambrel().servidor && janela.zambrel().servidor->ativo()) << janela.textoLog().toStdString();
    ASSERT_EQ(iniciado.size(), 1);
    const QString endereco = iniciado[0][0].toString();
    EXPECT_TRUE(endereco.endsWith(":" + QString::number(janela.zambrel().servidor->porta()))) << endereco.toStdString();
    QLabel* qr = filho<QLabel>(janela, "Image1");
    ASSERT_NE(qr, nullptr);
    EXPECT_TRUE(qr->isVisible());
    EXPECT_FALSE(qr->pixmap().isNull());
    EXPECT_TRUE(janela.textoLog().contains("Servidor Iniciado na porta: "));

    // "Imprimir Novos Pedidos?" starts ticked and stored; its menu item mirrors it both ways.
    QCheckBox* novos = filho<QCheckBox>(janela, "checkPedidosOnlineImpressaoAutomatica");
    QAction* menuNovos = acao(janela, "menuPedidosOnlineImpressaoAutomatica");
    ASSERT_TRUE(novos && menuNovos);
    EXPECT_TRUE(novos->isChecked());
    EXPECT_TRUE(menuNovos->isChecked());
    EXPECT_TRUE(lerOpcoesImpressaoZambrel().imprimirNovosPedidos);
    // A change made from the menu has to reach the box, the menu item and the stored option. The
    // click on the delivery box below checks the opposite direction.
    menuNovos->trigger();
    EXPECT_FALSE(novos->isChecked());
    EXPECT_FALSE(menuNovos->isChecked());
    EXPECT_FALSE(lerOpcoesImpressaoZambrel().imprimirNovosPedidos);
    QCheckBox* entrega = filho<QCheckBox>(janela, "checkPedidosOnlineImprimirCupomEntrega");
    entrega->click();
    EXPECT_TRUE(acao(janela, "menuPedidosOnlineImprimirCupomEntrega")->isChecked());
    EXPECT_TRUE(lerOpcoesImpressaoZambrel().imprimirCupomEntregas);
    QAction* monitorar = acao(janela, "MenuMonitorarPendentes");
    EXPECT_TRUE(monitorar->isChecked());
    monitorar->trigger();
    // The default passed is true, so a false answer can only come from a stored entry: the untick
    // was really written.
    EXPECT_FALSE(lerINIBoolean("ConfigsMenusCheckeds", "formZambrel_MenuMonitorarPendentes", kArquivoConfigLocal, true));

    // The autostart box writes and removes the user's entry.
    QCheckBox* autostart = filho<QCheckBox>(janela, "checkInicioAutomatico");
    ASSERT_NE(autostart, nullptr);
    // The two clicks count on this state: the first has to create the file and the second remove
    // it.
    EXPECT_FALSE(autostart->isChecked());
    autostart->click();
    EXPECT_TRUE(QFile::exists(qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart/Zambrel do Quorvel.desktop"));
    autostart->click();
    EXPECT_FALSE(QFile::exists(qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart/Zambrel do Quorvel.desktop"));

    // Stopped, the port can change and the QR goes; started again, it comes back.
    janela.btnAtivaServidorClick();
    EXPECT_FALSE(janela.zambrel().servidor->ativo());
    EXPECT_TRUE(filho<QWidget>(janela, "edPortaMovel")->isEnabled());
    EXPECT_FALSE(qr->isVisible());
    // The same handler stops and starts, depending on the server's state.
    janela.btnAtivaServidorClick();
    EXPECT_TRUE(janela.zambrel().servidor->ativo());
    EXPECT_TRUE(qr->isVisible());

    // Esc and the title bar only hide it; F11 is development mode; "Reiniciar" asks for the restart.
    QTest::keyClick(&janela, Qt::Key_F11);
    EXPECT_TRUE(janela.textoLog().contains("Modo Desenvolvedor Ativado!"));
    QTest::keyClick(&janela, Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
    janela.mostrarJanela();
    janela.close();
    EXPECT_FALSE(janela.isVisible());
    EXPECT_TRUE(janela.zambrel().servidor->ativo());
    QSignalSpy reinicio(&janela, &TformZambrel::reinicioPedido);
    janela.mostrarJanela();
    botao(janela, "Reiniciar")->click();
    EXPECT_EQ(reinicio.size(), 1);
    // Hiding the window left the server running, so the test shuts it down itself while the window
    // that holds its state still exists.
    encerrarZambrel(janela.zambrel());
}

// The timer handler opens a modal window and does not return until that closes, so whatever
// happens inside the window is scheduled before the call.
TEST_F(ZambrelJanelas, TheWatchShowsWaitingOrdersAndAcceptingTheLastClosesIt)
{
    // The watch needs only the database connection and its two menu ticks, not the server.
    TformZambrel janela(false);
    // Without iniciarServico the item is still unticked, so this trigger ticks it and the one near
    // the end of the test unticks it.
    acao(janela, "MenuMonitorarPendentes")->trigger();
    acao(janela, "MenuAvisoSonoroDelivery")->trigger();
    QStringList sons;
    // Records the name of each sound instead of playing it.
    janela.tocarSom = [&](const QString& s) { sons << s; };
    // Nothing waiting: no window.
    janela.TimerPedidosPendentesTimer();
    EXPECT_FALSE(janela.textoLog().contains("Você recebeu novos pedidos..."));

    const QString id = pedido(0);
    bool viu = false, somLigado = false;
    // Runs inside the modal window's event loop, since nothing processes events before that. The
    // results go into flags checked after the call returns; if the window is not the expected one,
    // both stay false and the checks fail.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<TformPedidosPendentes*>(QApplication::activeModalWidget());
        if (!w) return;
        viu = w->titulos().size() == 1 && w->pedidoId(1) == id;
        somLigado = w->somLigado();
        // Called by hand instead of waiting for the timer. The single entry expected in sons also
        // shows that opening the window played nothing on its own.
        w->TimerSomTimer();
        // Needed for the test to go on: with its only order accepted the window closes, and the
        // blocked call below returns.
        w->aceitarPedido(1);
    });
    janela.TimerPedidosPendentesTimer(); // returns once the window closed by itself
    EXPECT_TRUE(viu);
    EXPECT_TRUE(somLigado);
    EXPECT_EQ(sons, QStringList{"PedidosPendentes"});
    EXPECT_EQ(status(id), 0);
    EXPECT_TRUE(janela.textoLog().contains("Você recebeu novos pedidos..."));
    // Lets any printing started by the acceptance finish before the next part adds another order.
    EXPECT_TRUE(FilaImpressaoZambrel::instancia().aguardarVazia(std::chrono::milliseconds(kGuardaEsperaMs)));

    // "Monitorar Pendentes" unticked: the watch shows nothing.
    pedido(1);
    acao(janela, "MenuMonitorarPendentes")->trigger();
    janela.TimerPedidosPendentesTimer();
    // The one occurrence is from the first order; the second was not announced.
    EXPECT_EQ(janela.textoLog().count("Você recebeu novos pedidos..."), 1);
}

TEST_F(ZambrelJanelas, PendingOrdersListTheTenNewestAndNeverOverwriteANewerStatus)
{
    QStringList ids;
    // Each order is newer than the one before and goes to the front, so ids runs from newest to
    // oldest: ids[0] was opened ten minutes ahead and ids[10], the eleventh, does not fit in the
    // list of ten.
    for (int i = 0; i < 11; ++i) ids.prepend(pedido(i));
    QStringList sons;
    bool somAtivo = false;
    TformPedidosPendentes janela([&] { return somAtivo; }, [&](const QString& s) { sons << s; });
    janela.show();
    ASSERT_EQ(janela.titulos().size(), 10);
    // A title shows the position and the first five characters of the id in capitals.
    EXPECT_TRUE(janela.titulos()[0].startsWith("1° Pedido #" + ids[0].left(5).toUpper() + " | ")) << janela.titulos()[0].toStdString();
    // Positions count from 1 and ids from 0, so position 10 is ids[9].
    EXPECT_EQ(janela.pedidoId(10), ids[9]);
    janela.TimerSomTimer();
    EXPECT_TRUE(sons.isEmpty()); // "Aviso Sonoro: Delivery" unticked

    // A refusal keeps its reason; a cancelled question refuses nothing.
    msgs->esperar(MensagensRoteirizadas::Tipo::PerguntarTexto, "Motivo da recusa", false);
    janela.recusarPedido(1);
    EXPECT_EQ(status(ids[0]), 10);
    msgs->esperar(MensagensRoteirizadas::Tipo::PerguntarTexto, "Motivo da recusa", true, "SEM ENTREGADOR NO BAIRRO");
    // Position 1 is still ids[0], because the cancelled question left the list as it was.
    janela.recusarPedido(1);
    EXPECT_EQ(status(ids[0]), -1);
    EXPECT_EQ(primeiraLinha(banco(), "SELECT \"obs\" FROM \"comercios\" WHERE \"id\" = ?", {ids[0]}).value("obs").toString(),
              "Recusado: SEM ENTREGADOR NO BAIRRO");
    // Eleven orders less the refused one leave ten, so the list is full again and now runs from
    // ids[1] to ids[10].
    ASSERT_EQ(janela.titulos().size(), 10);
    EXPECT_EQ(janela.pedidoId(10), ids[10]); // the eleventh came in

    // Accepted elsewhere between the load and the click: the click says so and changes nothing.
    ASSERT_TRUE(atualizarLinha(banco(), "comercios", janela.pedidoId(1), {{"status", 0}}));
    // The id is kept now because the list reloads after the click, and position 1 then belongs to
    // another order.
    const QString outro = janela.pedidoId(1);
    msgs->esperar(MensagensRoteirizadas::Tipo::PerguntarTexto, "Motivo da recusa", true, "X");
    msgs->esperar(MensagensRoteirizadas::Tipo::Informar, "já foi aceito, recusado ou removido em outro lugar");
    janela.recusarPedido(1);
    EXPECT_EQ(status(outro), 0);
    // Ten were waiting and one was accepted elsewhere; no further order is left to fill the gap.
    EXPECT_EQ(janela.titulos().size(), 9);

    // Esc closes it with orders left.
    QTest::keyClick(&janela, Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
}

// "Recusar todos da mesa" refuses, with one reason, every order waiting on that order's tab,
// and none of another tab's.
TEST_F(ZambrelJanelas, PendingOrdersOfATableAreRefusedAtOnce)
{
    QStringList daMesa;
    for (int i = 0; i < 3; ++i) {
        daMesa << pedido(i);
        // pedido sets no tab, so it is written afterwards.
        ASSERT_TRUE(atualizarLinha(banco(), "comercios", daMesa.last(), {{"comanda", 42}}));
    }
    const QString outra = pedido(5);
    TformPedidosPendentes janela([] { return false; }, [](const QString&) {});
    janela.show();
    ASSERT_EQ(janela.titulos().size(), 4);
    // Finds a position that belongs to the table. The other order is the newest and should be
    // first, which makes 2 one of the table's; were it second, 1 would be.
    const int posicao = janela.pedidoId(2) == outra ? 1 : 2;
    msgs->esperar(MensagensRoteirizadas::Tipo::PerguntarTexto, "todos os pedidos aguardando na mesa", true, "QR FOTOGRAFADO");
    msgs->esperar(MensagensRoteirizadas::Tipo::Informar, "3 pedido(s) da comanda 42 recusado(s).");
    janela.recusarPedidosDaMesa(posicao);
    for (const QString& id : daMesa) EXPECT_EQ(status(id), -1);
    EXPECT_EQ(status(outra), 10);
    EXPECT_EQ(janela.titulos().size(), 1);
}

TEST_F(ZambrelJanelas, AFailedIntegratorDownloadSaysWhyAndOpensTheBrowser)
{
    // No route is registered, so httplib answers the download with 404, the failure this test
    // needs, without leaving the machine.
    httplib::Server site;
    // Binding comes first because the URL needs the port the system picked; listening then blocks,
    // hence its own thread.
    const int porta = site.bind_to_any_port("127.0.0.1");
    std::thread fio([&] { site.listen_after_bind(); });
    while (!site.is_running()) std::this_thread::yield();
    const QString url = QStringLiteral("http://127.0.0.1:%1/download/Dorvista").arg(porta);
    gravarINIString("Nuvem", "UrlDownloadDorvista", url, kArquivoConfigLocal);
    UrlsAbertas abertas;
    {
        TformIFoodDownload janela;
        janela.show();
        msgs->esperar(MensagensRoteirizadas::Tipo::Erro, "Erro ao baixar arquivo, tente baixar pelo navegador: \r\r");
        botao(janela, "Baixar Dorvista")->click();
        // The download goes on after the click returns, so the end is awaited: no transfer running
        // and the button usable again.
        EXPECT_TRUE(esperarAte([&] { return !janela.baixando() && botao(janela, "Baixar Dorvista")->isEnabled(); }));
        EXPECT_TRUE(msgs->houve("404"));
        EXPECT_FALSE(janela.sucesso());
        ASSERT_EQ(abertas.urls.size(), 1);
        EXPECT_EQ(abertas.urls[0].toString(), url);
        QTest::keyClick(&janela, Qt::Key_Escape);
    }
    // A failed download leaves neither the partial file nor the final one.
    EXPECT_FALSE(QFile::exists(arquivoDorvistaBaixando()));
    EXPECT_FALSE(QFile::exists(arquivoDorvista()));
    // Makes the listening call return; without it the join would wait forever.
    site.stop();
    fio.join();
}

TEST_F(ZambrelJanelas, FailedCloudLoginAsksTheAdministratorAndStartsTheSyncOnceLoggedIn)
{
    // No cloud here: the silent login with the saved account fails.
    gravarINIValores("Nuvem", {{"UrlIdentidade", "http://127.0.0.1:9/"}, {"UrlToken", "http://127.0.0.1:9/"},
                               {"UrlDocumentos", "http://127.0.0.1:9/"}}, kArquivoConfigLocal);
    // With no token in the session, the start has to try the cloud login.
    gravarSessao(&TSessaoGlobal::firebaseIdToken, QString());
    struct Caso
    {
        const char* nome;
        bool entra;
    };
    for (const Caso& caso : {Caso{"declines", false}, Caso{"logs in", true}}) {
        SCOPED_TRACE(caso.nome);
        TformZambrel janela(false);
        int aberturas = 0;
        QString situacaoAoAbrir;
        // The label's text is taken at the moment the login opens, because a successful login
        // changes it afterwards. Success means both a token in the session and true returned.
        janela.abrirLoginNuvem = [&] {
            ++aberturas;
            situacaoAoAbrir = filho<QLabel>(janela, "lbSincronizacao")->text();
            if (caso.entra) gravarSessao(&TSessaoGlobal::firebaseIdToken, QStringLiteral("token-do-administrador"));
            return caso.entra;
        };
        janela.show();
        janela.iniciarServico();
        // The login may be asked for after iniciarServico has returned, so it is awaited.
        ASSERT_TRUE(esperarAte([&] { return aberturas == 1; }));
        EXPECT_EQ(situacaoAoAbrir, kSyncZambrelSemLogin) << "the tray window says the sync is stopped, and why";
        EXPECT_EQ(sincronizacaoIniciada(), caso.entra);
        QLabel* situacao = filho<QLabel>(janela, "lbSincronizacao");
        if (caso.entra) {
            // The thread's first cycle meets no cloud: the window says so.
            EXPECT_TRUE(esperarAte([&] { return situacao->text().startsWith("Sincronização com falha"); }))
                << situacao->text().toStdString();
            EXPECT_TRUE(janela.textoLog().contains("Login na Nuvem Efetuado com Sucesso!"));
        } else {
            EXPECT_EQ(situacao->text(), kSyncZambrelSemLogin);
        }
        // Ends this round's server and sync, and the token is cleared below, so the next case
        // starts logged out with no sync running.
        encerrarZambrel(janela.zambrel());
        gravarSessao(&TSessaoGlobal::firebaseIdToken, QString());
    }
}
