/*
 * Fills the main menu's table with one window creator and a set of actions keyed by name, and sets
 * the hook that opens the permission editor for a given person. Nothing opens during registration:
 * each lambda runs when its command or hook is called. Most actions only forward to a routine,
 * while the offline copy and the order-tab server add their dialog or messages here.
 */
#include "core/windows/comandos/comandosProprios.h"

#include "core/ganchos.h"
#include "core/access/ganchosAcesso.h"
#include "core/mensagens.h"
#include "core/menu/funcaoComandosMenu.h"
#include "core/windows/acesso/uPermissoes.h"

#include <QFileDialog>

void registrarComandosProprios(QWidget* janela)
{
    GanchosMenu& m = ganchosMenu();
    // The presets and the last widget are ignored; the caller receives a new editor and owns its
    // showing.
    m.registrarJanela(QStringLiteral("TformPermissoes"), [](QWidget* pai, const QVariantMap&, QWidget*) -> QWidget* {
        return new TformPermissoes(pai);
    });
    // The person record's "Incluir Permissão": the editor with that person preset.
    ganchosPermissoes().abrirPermissoes = [](QWidget* pai, const QString& pessoaId, const QString& nome) {
        // Lives on the stack, which works because exec() returns only after the editor closes; the
        // person is set before that.
        TformPermissoes editor(pai);
        editor.funcionarioid = pessoaId;
        editor.edFuncionario->setText(nome);
        editor.exec();
    };
    // The lambda keeps the bare pointer, so the main window must still exist whenever this command
    // runs.
    m.registrarAcao(QStringLiteral("MenuExportarCopiaOfflineClick"), [janela] {
        // Cancelling the dialog gives an empty name, which goes back to the copy routine as it is.
        MenuExportarCopiaOfflineClick([janela](const QString& nome, const QString& filtro) {
            // An existing file is refused by the copy itself, with its message: no overwrite question.
            return QFileDialog::getSaveFileName(janela, QStringLiteral("Salvar Cópia Offline"), nome, filtro, nullptr,
                                                QFileDialog::DontConfirmOverwrite);
        });
    });
    m.registrarAcao(QStringLiteral("MenuLimparHistoricoNegociacoesClick"), [] { MenuLimparHistoricoNegociacoesClick(); });
    m.registrarAcao(QStringLiteral("LimparHistricodeEstoquesNestaMquina1Click"),
                    [] { LimparHistoricoEstoquesNestaMaquinaClick(); });
    m.registrarAcao(QStringLiteral("LimparLanamentosFinanceirosNestaMquina1Click"),
                    [] { LimparLancamentosFinanceirosNestaMaquinaClick(); });
    m.registrarAcao(QStringLiteral("MenuVendasSmartphoneTabletClick"), [] {
        // Only these two failures are told to the user; any other result ends silently.
        switch (MenuVendasSmartphoneTabletClick()) {
        case ResultadoServidorComandas::NaoEncontrado:
            mensagens().avisar("O servidor de vendas pelo smartphone ou tablet não foi encontrado em " + caminhoServidorComandas() + ".");
            break;
        case ResultadoServidorComandas::FalhaAoIniciar:
            mensagens().avisar(QStringLiteral("Não foi possível iniciar o servidor de vendas pelo smartphone ou tablet."));
            break;
        default: break;
        }
    });
    m.registrarAcao(QStringLiteral("MenuExportarMaisInformacoesClick"), [] { MenuExportarMaisInformacoesClick(); });
    m.registrarAcao(QStringLiteral("VerificarAtualizaes1Click"), [] { VerificarAtualizacoesClick(); });
    m.registrarAcao(QStringLiteral("ObterSuporteRemoto1Click"), [] { SuporteRemotoClick(); });
    m.registrarAcao(QStringLiteral("VdeosdeAjuda1Click"), [] { VideosAjudaClick(); });
    m.registrarAcao(QStringLiteral("MenuAcessarSiteClick"), [] { SiteSistemaClick(); });
}
