#include "apps/quorvel/ligarJanelas.h"

#include "core/cloud/funcaoCicloSincronizacao.h"
#include "core/cloud/funcaoLoginFirebase.h"
#include "core/menu/funcaoComandosMenu.h"
#include "core/startup/funcaoAtualizacao.h"
#include "core/startup/funcaoVersaoExe.h"
#include "core/ganchos.h"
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
#include "fiscal/windows/janelasFiscal.h"
#include "modules/fazenda/windows/janelasFazenda.h"
#include "modules/hospedagem/windows/janelasHospedagem.h"
#include "modules/locacoes/windows/janelasLocacoes.h"
#include "modules/portaria/windows/janelasPortaria.h"
#include "modules/servicos/windows/janelasServicos.h"
#include "platform/processos/instancia.h"
#include "platform/pastaPrograma.h"
#include "platform/processos/processos.h"
#include "platform/processos/sinais.h"
#include "registers/windows/janelasCadastros.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"
#include "registers/pessoas/windows/uEmpresasFormulario.h"
#include "sales/windows/janelasVendas.h"
#include "schema/passesSchema.h"
#include "schema/tabelas/tabelasSchema.h"
#include "schema/windows/uVerificarCamposSQLite.h"
#include "sync/funcaoReiniciarSync.h"
#include "sync/funcaoSQLiteToFirebird.h"
#include "sync/funcaoSyncGanchos.h"
#include "sync/importacoes/windows/janelasImportacoes.h"
#include "sync/migracao/windows/janelasMigracao.h"
#include "sync/ferramentas/windows/janelasFerramentasSync.h"
#include "core/mensagens.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>

// The program's file names: its usual one and the one it runs under, when it was renamed.
QStringList nomesDoPrograma()
{
    return {QStringLiteral("quorvel"), QFileInfo(QCoreApplication::applicationFilePath()).fileName()};
}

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
    g.conexao.encerrarCopias = []() { encerrarProcessosDaPasta(pastaExecutaveis(), nomesDoPrograma()); };
    g.conexao.converterBancoLegado = []() { SQLiteToFirebird(); };

    g.inicial.passesSchema = []() {
        // At start-up the pass's memo lines are discarded; its messages still reach the user.
        QString erro;
        if (executarPassesSchema(formBanco().Banco(), [](const QString&) {}, &erro)) return true;
        mensagens().erro("Erro ao verificar campos: " + erro);
        return false;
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
    // The update check: on a pool task; its prompt back here; a blocked version ends the program.
    g.inicial.verificarAtualizacoes = [&inicial]() {
        verificarAtualizacoes(
            [janela = QPointer<TformInicial>(&inicial)](const ResultadoAtualizacao& r) {
                if (janela && avisoAtualizacao(r, VerificarAtualizacoesClick)) janela->encerrarAPedidoDoSistema();
            },
            obterVersaoExe());
    };
    // The cloud login's save step opens the account's database itself.
    g.loginNuvem.conectarBanco = []() { return ConectarBanco(); };
    g.assistente.abrirEmpresa = [&inicial](const QString& id) {
        TformEmpresasFormulario form(&inicial);
        form.id = id;
        form.exec();
    };

    registrarJanelasCadastros();
    registrarJanelasFinanceiro();
    registrarJanelasFiscal();
    registrarComandosProprios(&inicial);
    g.menu.registrarAcao("ReiniciarSincronizaonaNuvem1Click", [&inicial]() {
        // Every local row goes up again, except the stock movements.
        ReiniciarSync(formBanco().Banco(), [&inicial](const QString& linha) { inicial.adicionarLog(linha); }, 0);
        mensagens().informar("Todos os dados locais serão reenviados para nuvem!");
    });
    registrarJanelasVendas();
    registrarGanchosSync();
    registrarJanelasImportacoes();
    registrarJanelasMigracao();
    registrarJanelasFerramentasSync();
    registrarJanelasServicos();
    registrarJanelasHospedagem();
    registrarJanelasFazenda();
    registrarJanelasLocacoes();
    registrarJanelasPortaria();
    g.menu.registrarJanela("TformVerificarCamposSQLite", [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
        return new TformVerificarCamposSQLite(pai);
    });
}
