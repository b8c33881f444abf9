// Zambrel, the order-tab server for phones: one copy per program folder, the start-up of the
// server library, and the event loop until a shutdown asks it to end.
#include "core/session/uVariaveisGlobais.h"
#include "platform/instancia.h"
#include "platform/pastaPrograma.h"
#include "platform/sinais.h"
#include "servers/zambrel/impressaoZambrel.h"
#include "servers/zambrel/inicioZambrel.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("Zambrel");

    TravaInstancia trava(QStringLiteral("efxexnkjyrfoeusztprw51051tvc2"), pastaExecutaveis());
    if (!trava.adquirir()) {
        std::fprintf(stderr, "O Zambrel já está em execução nesta pasta.\n");
        return 0;
    }
    PedidoEncerramento sinais([](int) { QCoreApplication::exit(0); });

    ZambrelIniciado z;
    QString erro;
    if (!iniciarZambrel(z, &erro)) {
        std::fprintf(stderr, "%s\n", erro.toUtf8().constData());
        return 1;
    }
    std::printf("Zambrel: %s\n", z.enderecoLocal.toUtf8().constData());
    std::fflush(stdout);
    const int r = app.exec();
    z.servidor->parar();
    FilaImpressaoZambrel::instancia().parar();
    return r;
}
