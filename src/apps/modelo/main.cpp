// Builds the model database: an empty Firebird database completed by the schema passes,
// copied for every new account. quorvel-modelo <destination.fdb>
#include "core/data/conexao/uBanco.h"
#include "core/data/conexao/arquivoBanco.h"
#include "core/startup/funcaoTraducaoQt.h"
#include "schema/passesSchema.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    instalarTraducaoQt();
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "uso: quorvel-modelo <destino.fdb>\n");
        return 2;
    }
    const QString destino = app.arguments().at(1);
    const QString temporario = destino + ".novo";
    QFile::remove(temporario);
    ParametrosBanco p;
    p.arquivo = temporario;
    p.senha = kSenhaAdministradorPadrao;
    QString erro;
    if (!criarBancoFirebirdVazio(p, &erro)) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(erro));
        return 1;
    }
    // Built without flushing every statement; the accounts' copies keep forced writes on.
    definirEscritaForcada(p, false);
    formBanco().configurar(p);
    bool ok = formBanco().conectar(&erro) && executarPassesSchema(formBanco().Banco(), [](const QString&) {}, &erro);
    formBanco().desconectar();
    ok = ok && definirEscritaForcada(p, true, &erro);
    if (!ok) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(erro));
        QFile::remove(temporario);
        return 1;
    }
    QFile::remove(destino);
    return QFile::rename(temporario, destino) ? 0 : 1;
}
