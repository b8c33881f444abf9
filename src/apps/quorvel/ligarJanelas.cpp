#include "apps/quorvel/ligarJanelas.h"

#include "core/cloud/funcaoCicloSincronizacao.h"
#include "core/cloud/funcaoLoginFirebase.h"
#include "core/menu/funcaoComandosMenu.h"
#include "core/startup/funcaoAtualizacao.h"
#include "core/startup/funcaoVersaoExe.h"
#include "core/ganchos.h"
#include "core/cloud/ganchosNuvem.h"
#include "core/startup/ganchosInicio.h"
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
#include "finance/ganchosFinanceiro.h"
#include "finance/lancamentos/windows/uLancamentosGerar.h"
#include "finance/windows/janelasFinanceiro.h"
#include "fiscal/arquivo/notaXML.h"
#include "fiscal/documento/documentoFiscal.h"
#include "fiscal/documento/pendenciasFiscais.h"
#include "fiscal/documento/windows/uFiscalGerar.h"
#include "fiscal/emissor/consultaNFe.h"
#include "fiscal/eventos/windows/uCancelarNF.h"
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
#include "registers/itens/ganchosItens.h"
#include "registers/pessoas/ganchosPessoas.h"
#include "registers/windows/janelasCadastros.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"
#include "registers/pessoas/windows/uEmpresasFormulario.h"
#include "sales/ganchosVendas.h"
#include "sales/documento/funcaoComercioStatus.h"
#include "sales/windows/janelasVendas.h"
#include "schema/passesSchema.h"
#include "schema/tabelas/tabelasSchema.h"
#include "schema/windows/uVerificarCamposSQLite.h"
#include "sync/funcaoReiniciarSync.h"
#include "sync/funcaoSQLiteToFirebird.h"
#include "sync/contextoSync.h"
#include "sync/funcaoSyncGanchos.h"
#include "sync/funcaoSyncRecebe.h"
#include "sync/importacoes/windows/janelasImportacoes.h"
#include "sync/migracao/windows/janelasMigracao.h"
#include "sync/ferramentas/windows/janelasFerramentasSync.h"
#include "core/mensagens.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace {
// The sale side's steps that finance and the fiscal documents offer, wired here where the
// program links all three: neither area includes the other's hooks.
void ligarVendas()
{
    // The instalment generator of the sale payments and of the modules' records.
    ganchosVendas().gerarParcelas = [](QWidget* pai, const QVariantMap& campos) { abrirGeradorParcelas(pai, campos); };
    // The emission as the sale side reaches it: the checks before an invoice, the window, the
    // invoices left pending.
    ganchosVendas().prepararNotaFiscal = prepararNotaDoComercio;
    ganchosVendas().emitirNotaFiscal = emitirNotaDoComercio;
    ganchosVendas().conferirMontagemNotaFiscal = recusaMontagemNotaFiscalNaTransacao;
    ganchosVendas().marcarNotaPendente = [](QSqlDatabase& db, const QString& comercioid, int modelo, QString* erro) {
        return marcarNotaPendente(db, comercioid, modelo, {}, erro);
    };
    ganchosVendas().totalNotaFiscal = [](const QString& comercioid, int modelo) {
        double total = 0;
        return totalNotaFiscal(formBanco().Banco(), comercioid, modelo, &total) ? total : 0.0;
    };
    ganchosVendas().notaFiscalPendente = [](const QString& comercioid) { return modeloNotaPendente(formBanco().Banco(), comercioid); };
    // The sale window's cancellation of a sale with an invoice: true once the tax authority
    // confirmed the invoice's cancellation.
    ganchosVendas().cancelarNotaFiscal = [](const QString& comercioId, const QString& chaveNfe,
                                            const std::function<void()>& aoConfirmar) {
        TformCancelarNF f(QApplication::activeWindow());
        f.comercioid = comercioId;
        f.chavenfe = chaveNfe;
        f.aoConfirmar = aoConfirmar;
        f.exec();
        if (f.confirmado()) return SituacaoNotaVenda::Cancelada;
        // Sent and not refused: the authority may still register it.
        const bool semDesfecho = f.cancelamento().resultado() == ResultadoCancelamento::SemResposta ||
                                 (f.cancelamento().enviado() && f.cancelamento().resultado() == ResultadoCancelamento::Pendente);
        return semDesfecho ? SituacaoNotaVenda::Incerta : SituacaoNotaVenda::Autorizada;
    };
    ganchosVendas().desvincularNotaCancelada = [](QSqlDatabase& db, const QString& comercioId, int modelo, QString* erro) {
        return desvincularNotaCancelada(db, comercioId, modelo, erro);
    };
    // The explorer's cancellation of a sale's invoice goes through the sale side's one routine.
    ganchosFinanceiro().cancelarNotaDaVenda = cancelarNotaFiscalMantendoVenda;
    ganchosVendas().situacaoNotaFiscal = [](const QString& chaveNfe, bool consultar) {
        if (notaCancelada(chaveNfe)) return SituacaoNotaVenda::Cancelada;
        if (!consultar) return SituacaoNotaVenda::Autorizada;
        const SituacaoNFe s = consultarSituacaoNFe(chaveNfe, 20000);
        return !s.respondida                 ? SituacaoNotaVenda::Incerta
               : cStatCancelada(s.cStat) ? SituacaoNotaVenda::Cancelada
               : s.autorizada()          ? SituacaoNotaVenda::Autorizada
                                         : SituacaoNotaVenda::Incerta;
    };
}
}

// The program's file names: its usual one and the one it runs under, when it was renamed.
QStringList nomesDoPrograma()
{
    return {QStringLiteral("quorvel"), QFileInfo(QCoreApplication::applicationFilePath()).fileName()};
}

void ligarJanelas(TformInicial& inicial)
{
    ganchosConexao().mostrarLoginNuvem = [&inicial](const QString& email) {
        TformLoginFirebase login(&inicial);
        login.edEmail()->setText(email);
        login.exec();
    };
    ganchosConexao().loginAdministrador = [&inicial]() {
        TformLoginFirebase login(&inicial);
        login.exec();
    };
    ganchosConexao().mostrarConfigBanco = [&inicial]() {
        TformConfigBanco config(&inicial);
        config.exec();
    };
    ganchosConexao().encerrarCopias = []() { encerrarProcessosDaPasta(pastaExecutaveis(), nomesDoPrograma()); };
    ganchosConexao().converterBancoLegado = []() { SQLiteToFirebird(); };

    ganchosInicial().passesSchema = []() {
        // At start-up the pass's memo lines are discarded; its messages still reach the user.
        QString erro;
        if (executarPassesSchema(formBanco().Banco(), [](const QString&) {}, &erro)) return true;
        mensagens().erro("Erro ao verificar campos: " + erro);
        return false;
    };
    ganchosInicial().loginFuncionario = [&inicial]() {
        TformLoginFuncionario login(&inicial);
        login.exec();
    };
    ganchosInicial().exigirEmpresa = [&inicial]() {
        TformEmpresasPesquisa pesquisa(&inicial);
        pesquisa.modoTroca = 1;
        pesquisa.exec();
        return pesquisa.itemSelecionado;
    };
    ganchosInicial().abrirAssistente = [&inicial]() {
        TformAssistenteInicial assistente(&inicial);
        assistente.exec();
    };
    // The update check: on a pool task; its prompt back here; a blocked version ends the program.
    ganchosInicial().verificarAtualizacoes = [&inicial]() {
        verificarAtualizacoes(
            [janela = QPointer<TformInicial>(&inicial)](const ResultadoAtualizacao& r) {
                if (janela && avisoAtualizacao(r, VerificarAtualizacoesClick)) janela->encerrarAPedidoDoSistema();
            },
            obterVersaoExe());
    };
    // The cloud login's save step opens the account's database itself.
    ganchosLoginNuvem().conectarBanco = []() { return ConectarBanco(); };
    ganchosAssistente().abrirEmpresa = [&inicial](const QString& id) {
        TformEmpresasFormulario form(&inicial);
        form.id = id;
        form.exec();
    };

    registrarJanelasCadastros();
    registrarJanelasFinanceiro();
    registrarJanelasFiscal();
    ligarVendas();
    registrarComandosProprios(&inicial);
    ganchosMenu().registrarAcao("ReiniciarSincronizaonaNuvem1Click", [&inicial]() {
        // Every local row goes up again, except the stock movements.
        ReiniciarSync(formBanco().Banco(), [&inicial](const QString& linha) { inicial.adicionarLog(linha); }, 0);
        mensagens().informar("Todos os dados locais serão reenviados para nuvem!");
    });
    registrarJanelasVendas();
    // A sale whose invoice was cancelled while the program ended before the sale followed is
    // cancelled at the start, after the invoices' own pending pass, on a task of its own.
    ganchosInicial().concluirPendenciasFiscais = [fiscais = ganchosInicial().concluirPendenciasFiscais.funcao()] {
        if (fiscais) fiscais();
        QtConcurrent::run([] { return concluirCancelamentosComNota(); }).then(qApp, [](const ResumoCancelamentosComNota& r) {
            const QString texto = textoCancelamentosComNota(r);
            if (!texto.isEmpty()) mensagens().informar(texto);
        });
    };
    registrarGanchosSync();
    // The search windows' "Atualizar Dados Online..." (push, then the pull of their tables) and
    // the per-sale refresh of the entries, through the cloud sync.
    ganchosItens().atualizarDaNuvem = [] {
        atualizarTabelasDaNuvem({"itens", "itensprecos", "itensinsumos", "categorias", "complementos"});
    };
    ganchosPessoas().atualizarDaNuvem = [] { atualizarTabelasDaNuvem({"pessoas", "enderecos"}); };
    ganchosVendas().atualizarDaNuvem = [] {
        atualizarTabelasDaNuvem({"comercios", "comerciositens", "lancamentos", "enderecos", "pessoas"});
    };
    ganchosFinanceiro().atualizarDaNuvem = [] { atualizarTabelasDaNuvem({"lancamentos"}); };
    ganchosFinanceiro().atualizarLancamentosComercio = [](const QString& comercioId) {
        return syncReceberLancamentosComercio(contextoSyncSessao(), comercioId) > 0;
    };
    registrarJanelasImportacoes();
    registrarJanelasMigracao();
    registrarJanelasFerramentasSync();
    registrarJanelasServicos();
    registrarJanelasHospedagem();
    registrarJanelasFazenda();
    registrarJanelasLocacoes();
    registrarJanelasPortaria();
    ganchosMenu().registrarJanela("TformVerificarCamposSQLite", [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
        return new TformVerificarCamposSQLite(pai);
    });
}
