// Velmora, the waiters' pages server: one copy per program folder; a second start brings the
// first one's window forward. The window lives in the tray; the server runs until it is ended.
#include "core/windows/base/mensagensCaixa.h"
#include "platform/inicioProcesso.h"
#include "platform/processos/instancia.h"
#include "platform/pastaPrograma.h"
#include "platform/processos/sinais.h"
#include "sales/windows/janelasVendas.h"
#include "servers/velmora/windows/uStatusMovel.h"

#include "core/startup/funcaoTraducaoQt.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    prepararProcesso();
    QApplication app(argc, argv);
    // The dialogs' own buttons ("OK", "Cancel") in Portuguese, as at the counter.
    instalarTraducaoQt();
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Servidor de Vendas Móvel do Quorvel"));
    QApplication::setQuitOnLastWindowClosed(false);

    TravaInstancia trava(QStringLiteral("efxexnkjyrfoeusztprw51051tvc"), pastaExecutaveis());
    const QString canal = canalJanelaInstancia(trava);
    if (!trava.adquirir()) {
        pedirMostrarJanela(canal);
        std::fprintf(stderr, "O Velmora já está em execução nesta pasta.\n");
        return 0;
    }
    // The close path after SIGTERM ends within this, whatever the database does.
    constexpr int kPrazoEncerramentoSegundos = 30;
    PedidoEncerramento sinais([](int) { QApplication::exit(0); }, kPrazoEncerramentoSegundos);
    // The production tickets of the orders print through the sales' receipt printing.
    registrarJanelasVendas();
    // Messages to the operator are message boxes, not lines on the console.
    MensagensCaixa::instalar();

    TformStatusMovel janela;
    QObject::connect(&janela, &TformStatusMovel::servicoIniciado, [](const QString& endereco) {
        std::printf("Velmora: %s\n", endereco.toUtf8().constData());
        std::fflush(stdout);
    });
    OuvinteJanelaInstancia mostrar(canal, [&janela] { janela.mostrarJanela(); });
    janela.show();
    const int r = app.exec();
    // A worker left behind by the database may still use what the destructors would end.
    if (!janela.encerrar()) {
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(r);
    }
    return r;
}
