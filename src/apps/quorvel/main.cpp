// Quorvel, the desktop program: single instance (a second launch restarts it), the main
// window, and the wiring of the windows that live in the upper modules.
#include "apps/quorvel/ligarJanelas.h"
#include "core/cloud/funcaoCicloSincronizacao.h"
#include "core/cloud/funcaoLoginFirebase.h"
#include "core/menu/funcaoComandosMenu.h"
#include "core/startup/funcaoAtualizacao.h"
#include "core/startup/funcaoVersaoExe.h"
#include "core/startup/funcaoTraducaoQt.h"
#include "core/cloud/uLoginFirebaseLogica.h"
#include "core/data/conexao/uBanco.h"
#include "core/startup/uConectarBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/mensagensCaixa.h"
#include "core/windows/comandos/comandosProprios.h"
#include "core/windows/inicio/uAssistenteInicial.h"
#include "core/windows/acesso/uConfigBanco.h"
#include "core/windows/inicio/uInicial.h"
#include "core/windows/acesso/uLoginFirebase.h"
#include "core/windows/acesso/uLoginFuncionario.h"
#include "finance/windows/janelasFinanceiro.h"
#include "platform/inicioProcesso.h"
#include "platform/processos/instancia.h"
#include "platform/pastaPrograma.h"
#include "platform/processos/processos.h"
#include "platform/processos/sinais.h"
#include "registers/windows/janelasCadastros.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"
#include "registers/categorias/windows/uComplementosPesquisa.h"
#include "registers/pessoas/windows/uEmpresasFormulario.h"
#include "sales/windows/janelasVendas.h"
#include "schema/passesSchema.h"
#include "schema/tabelas/tabelasSchema.h"
#include "schema/windows/uVerificarCamposSQLite.h"
#include "sync/funcaoReiniciarSync.h"
#include "sync/funcaoSQLiteToFirebird.h"
#include "core/mensagens.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>

int main(int argc, char** argv)
{
    prepararProcesso();
    QApplication app(argc, argv);
    instalarTraducaoQt();
    // No display name: the platform would append it to every window's caption, which already
    // carries the system's name.
    QApplication::setApplicationName("Quorvel");
    // A shutdown or kill ends the program as closing its window does.
    PedidoEncerramento sinais([](int) {
        if (TformInicial* janela = TformInicial::instancia())
            janela->encerrarAPedidoDoSistema();
        else
            QCoreApplication::exit(0);
    });

    // A second launch restarts the program: the copies running from this folder end and one
    // fresh copy starts. Installations in other folders are left alone.
    TravaInstancia trava(QStringLiteral("sgehsffffrqqwdepkperwsnsp"), pastaExecutaveis());
    if (!trava.adquirir()) {
        const QString script =
            escreverScriptReinicio(pastaPrograma(), nomesDoPrograma(), QCoreApplication::applicationFilePath());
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
