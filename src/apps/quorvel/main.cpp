// Quorvel, the desktop program: single instance (a second launch restarts it), the main
// window, and the wiring of the windows that live in the upper modules.
#include "core/funcaoCicloSincronizacao.h"
#include "core/funcaoLoginFirebase.h"
#include "core/ganchos.h"
#include "core/funcaoTraducaoQt.h"
#include "core/uLoginFirebaseLogica.h"
#include "core/uBanco.h"
#include "core/uConectarBanco.h"
#include "core/uVariaveisGlobais.h"
#include "core/windows/mensagensCaixa.h"
#include "core/windows/uAssistenteInicial.h"
#include "core/windows/uConfigBanco.h"
#include "core/windows/uInicial.h"
#include "core/windows/uLoginFirebase.h"
#include "core/windows/uLoginFuncionario.h"
#include "platform/instancia.h"
#include "platform/pastaPrograma.h"
#include "platform/processos.h"
#include "registers/windows/uEmpresasPesquisa.h"
#include "registers/windows/uEmpresasFormulario.h"
#include "schema/passesSchema.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>

namespace {
void ligarJanelas(TformInicial& inicial)
{
    Ganchos& g = ganchos();
    g.conexao.mostrarLoginNuvem = [&inicial](const QString& email) {
        TformLoginFirebase login(&inicial);
        login.edEmail()->setText(email);
        login.exec();
    };
    g.conexao.loginAdministrador = [&inicial]() {
        TformLoginFirebase login(&inicial);
        login.exec();
    };
    g.conexao.mostrarConfigBanco = [&inicial]() {
        TformConfigBanco config(&inicial);
        config.exec();
    };
    g.conexao.encerrarCopias = []() { encerrarProcessosPorNome(QStringLiteral("quorvel")); };

    g.inicial.passesSchema = []() {
        // At start-up the pass's memo lines are discarded; its messages still reach the user.
        return executarPassesSchema(formBanco().Banco(), [](const QString&) {});
    };
    g.inicial.loginFuncionario = [&inicial]() {
        TformLoginFuncionario login(&inicial);
        login.exec();
    };
    g.inicial.exigirEmpresa = [&inicial]() {
        TformEmpresasPesquisa pesquisa(&inicial);
        pesquisa.modoTroca = 1;
        pesquisa.exec();
        return pesquisa.itemSelecionado;
    };
    g.inicial.abrirAssistente = [&inicial]() {
        TformAssistenteInicial assistente(&inicial);
        assistente.exec();
    };
    // The cloud login's save step opens the account's database itself.
    g.loginNuvem.conectarBanco = []() { ConectarBanco(); };
    g.loginFuncionario.loginAdministrador = [&inicial]() {
        TformLoginFirebase login(&inicial);
        login.exec();
    };
    g.assistente.abrirEmpresa = [&inicial](const QString& id) {
        TformEmpresasFormulario form(&inicial);
        form.id = id;
        form.exec();
    };
}
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    instalarTraducaoQt();
    QApplication::setApplicationName("Quorvel");
    QApplication::setApplicationDisplayName("Quorvel");

    // A second launch restarts the program: every running copy ends and one fresh copy starts.
    TravaInstancia trava(QStringLiteral("sgehsffffrqqwdepkperwsnsp"));
    if (!trava.adquirir()) {
        const QString exe = QCoreApplication::applicationFilePath();
        const QString script =
            escreverScriptReinicio(pastaPrograma(), {QStringLiteral("quorvel"), QFileInfo(exe).fileName()}, exe);
        if (!script.isEmpty()) executarScriptDesanexado(script);
    }

    MensagensCaixa::instalar();
    TformInicial inicial;
    carregarChaveNuvemNaSessao();
    ligarJanelas(inicial);
    inicial.show();
    const int r = app.exec();
    pararCicloSincronizacao();
    formBanco().desconectar();
    return r;
}
