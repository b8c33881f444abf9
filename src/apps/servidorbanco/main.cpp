// Starts, stops or checks the program's own database server (the Linux form of the database
// service): quorvel-banco iniciar|parar|garantir [--pasta DIR] [--porta N] [--bancos DIR]
// Folder, port, listening address and database folder come from the installation's settings
// unless given. The SYSDBA password comes from the installation's setting, or from the
// environment variable QUORVEL_SENHA_SYSDBA, never from the command line.
#include "core/data/servidor/funcaoServidorBanco.h"
#include "core/startup/funcaoTraducaoQt.h"
#include "platform/firebird/servidorFirebird.h"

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
    p.addOption({"porta", "porta TCP", "porta"});
    p.addOption({"bancos", "pasta dos bancos de dados que o servidor pode abrir (pode repetir)", "pasta"});
    p.addHelpOption();
    p.process(app);
    const QStringList args = p.positionalArguments();
    if (args.size() != 1) p.showHelp(2);

    ConfigServidorFirebird c = configServidorLocal();
    if (p.isSet("pasta")) c.pasta = p.value("pasta");
    if (p.isSet("porta")) {
        const uint porta = p.value("porta").toUInt();
        if (porta == 0 || porta > 65535) p.showHelp(2);
        c.porta = static_cast<quint16>(porta);
    }
    if (p.isSet("bancos")) c.pastasBancos = p.values("bancos");
    const QString senhaAmbiente = qEnvironmentVariable("QUORVEL_SENHA_SYSDBA");
    if (!senhaAmbiente.isEmpty()) c.senhaSysdba = senhaAmbiente;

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
