// Zambrel, the order-tab server for phones: one copy per program folder (a second start brings
// the first one's window forward), its tray window, and the event loop until the window asks
// to end or to restart. Both end the server's work gracefully; a restart then starts a fresh
// copy of the program once this one has let go of its lock and its port.
#include "core/mensagens.h"
#include "core/windows/base/mensagensCaixa.h"
#include "platform/inicioProcesso.h"
#include "platform/processos/instancia.h"
#include "platform/pastaPrograma.h"
#include "platform/processos/processos.h"
#include "platform/processos/sinais.h"
#include "sales/windows/janelasVendas.h"
#include "servers/zambrel/windows/uZambrel.h"

#include "core/startup/funcaoTraducaoQt.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {
constexpr int kCodigoReinicio = 75;
// The close path after SIGTERM ends within this, whatever the database does.
constexpr int kPrazoEncerramentoSegundos = 30;
}

int main(int argc, char** argv)
{
    prepararProcesso();
    QApplication app(argc, argv);
    // The dialogs' own buttons ("OK", "Cancel") in Portuguese, as at the counter.
    instalarTraducaoQt();
    QApplication::setApplicationName(QStringLiteral("Zambrel"));
    QApplication::setQuitOnLastWindowClosed(false);
    const bool mostrar = app.arguments().contains(QStringLiteral("--mostrar"));

    TravaInstancia trava(QString::fromLatin1(kInstanciaZambrel), pastaExecutaveis());
    const QString canal = canalJanelaInstancia(trava);
    if (!trava.adquirir()) {
        pedirMostrarJanela(canal);
        std::fprintf(stderr, "O Zambrel já está em execução nesta pasta.\n");
        return 0;
    }
    PedidoEncerramento sinais([](int) { QApplication::exit(0); }, kPrazoEncerramentoSegundos);
    registrarJanelasVendas();
    // Messages to the operator are message boxes, not lines on the console.
    MensagensCaixa::instalar();

    TformZambrel janela;
    QObject::connect(&janela, &TformZambrel::servicoIniciado, [](const QString& endereco) {
        std::printf("Zambrel: %s\n", endereco.toUtf8().constData());
        std::fflush(stdout);
    });
    QObject::connect(&janela, &TformZambrel::semEmpresa, [](const QString& aviso) {
        mensagens().avisar(aviso);
        // Quorvel is where the company is chosen.
        const QString script = escreverScriptReinicio(pastaPrograma(), {QStringLiteral("quorvel")}, pastaExecutaveis() + "quorvel");
        if (!script.isEmpty()) executarScriptDesanexado(script);
        QApplication::exit(1);
    });
    QObject::connect(&janela, &TformZambrel::reinicioPedido, [] { QApplication::exit(kCodigoReinicio); });
    QObject::connect(&janela, &TformZambrel::encerramentoPedido, [] { QApplication::exit(0); });

    OuvinteJanelaInstancia mostrarJanela(canal, [&janela] { janela.mostrarJanela(); });
    janela.show();
    if (mostrar) QTimer::singleShot(1500, &janela, &TformZambrel::mostrarJanela);
    const int r = app.exec();

    mostrarJanela.fechar();
    const bool parado = encerrarZambrel(janela.zambrel());
    int saida = r;
    if (r == kCodigoReinicio) {
        trava.liberar();
        if (!iniciarProcessoDesanexado(QApplication::applicationFilePath(), {}, QDir::currentPath()))
            std::fprintf(stderr, "Não foi possível reiniciar o Zambrel.\n");
        saida = 0;
    }
    // A worker left behind by the database may still use what the destructors would end.
    if (!parado) {
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(saida);
    }
    return saida;
}
