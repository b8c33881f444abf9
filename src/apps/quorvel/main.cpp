// Quorvel, the desktop program: single instance (a second launch restarts it), the main
// window, and the wiring of the windows that live in the upper modules.
#include "core/funcaoCicloSincronizacao.h"
#include "core/funcaoLoginFirebase.h"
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
#include "sync/funcaoSQLiteToFirebird.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>

namespace {
void ligarJanelas(TformInicial& inicial)
{
    GanchosConexao gc;
    gc.mostrarLoginNuvem = [&inicial](const QString& email) {
        TformLoginFirebase login(&inicial);
        login.edEmail()->setText(email);
        login.exec();
    };
    gc.loginAdministrador = [&inicial]() {
        TformLoginFirebase login(&inicial);
        login.exec();
    };
    gc.mostrarConfigBanco = [&inicial]() {
        TformConfigBanco config(&inicial);
        config.exec();
    };
    gc.encerrarCopias = []() { encerrarProcessosPorNome(QStringLiteral("quorvel")); };
    gc.converterBancoLegado = []() { SQLiteToFirebird(); };
    definirGanchosConexao(gc);

    TformInicial::Ganchos g;
    g.passesSchema = []() {
        // At start-up the pass's memo lines are discarded; its messages still reach the user.
        return executarPassesSchema(formBanco().Banco(), [](const QString&) {});
    };
    g.loginFuncionario = [&inicial]() {
        TformLoginFuncionario login(&inicial);
        login.exec();
    };
    g.exigirEmpresa = [&inicial]() {
        TformEmpresasPesquisa pesquisa(&inicial);
        pesquisa.modoTroca = 1;
        pesquisa.exec();
        return pesquisa.itemSelecionado;
    };
    g.abrirAssistente = [&inicial]() {
        TformAssistenteInicial assistente(&inicial);
        assistente.exec();
    };
    TformInicial::definirGanchos(g);
    // The cloud login's save step opens the account's database itself.
    definirConectarBancoAposLogin([]() { ConectarBanco(); });
    TformLoginFuncionario::definirLoginAdministrador([&inicial]() {
        TformLoginFirebase login(&inicial);
        login.exec();
    });
    TformAssistenteInicial::definirAbrirEmpresa([&inicial](const QString& id) {
        TformEmpresasFormulario form(&inicial);
        form.id = id;
        form.exec();
    });
}
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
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
