// Starts, stops or checks the program's own database server (the Linux form of the database
// service): quorvel-banco iniciar|parar|garantir [--pasta DIR] [--porta N]
// The SYSDBA password comes from the installation's setting, or from the environment
// variable QUORVEL_SENHA_SYSDBA, never from the command line.
#include "core/uBanco.h"
#include "core/funcaoTraducaoQt.h"
#include "platform/pastaPrograma.h"
#include "platform/servidorFirebird.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    instalarTraducaoQt();
    QCommandLineParser p;
    p.addPositionalArgument("acao", "iniciar, parar ou garantir");
    p.addOption({"pasta", "pasta do servidor", "pasta"});
    p.addOption({"porta", "porta TCP", "porta", "3053"});
    p.addHelpOption();
    p.process(app);
    const QStringList args = p.positionalArguments();
    if (args.size() != 1) p.showHelp(2);

    ConfigServidorFirebird c;
    c.pasta = p.isSet("pasta") ? p.value("pasta") : caminhoPrograma("firebird30");
    c.porta = static_cast<quint16>(p.value("porta").toUInt());
    c.senhaSysdba = qEnvironmentVariable("QUORVEL_SENHA_SYSDBA");
    if (c.senhaSysdba.isEmpty()) c.senhaSysdba = senhaAdministradorBanco();

    QString erro;
    bool ok = false;
    const QString acao = args.first();
    if (acao == "iniciar")
        ok = ServidorFirebird::iniciar(c, &erro);
    else if (acao == "garantir")
        ok = ServidorFirebird::garantir(c, &erro);
    else if (acao == "parar")
        ok = ServidorFirebird::parar(c);
    else
        p.showHelp(2);
    if (!ok) std::fprintf(stderr, "%s\n", qUtf8Printable(erro.isEmpty() ? QStringLiteral("falhou") : erro));
    return ok ? 0 : 1;
}
