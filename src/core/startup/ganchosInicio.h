#pragma once
#include "core/ganchos.h"

class QToolButton;
class QWidget;

// The start-up's hooks: opening the main database, the main window's start and menus, the
// setup wizard. Core calls them; the program fills them at start-up.

// Opening the main database (ConectarBanco): the windows it may need and the main
// window's log and caption. The servers and the tests leave them empty.
struct GanchosConexao
{
    Gancho<void(const QString& linha)> log{"conexao.log"};
    Gancho<void(const QString& email)> mostrarLoginNuvem{"conexao.mostrarLoginNuvem"};
    Gancho<void()> loginAdministrador{"conexao.loginAdministrador"};
    Gancho<void()> mostrarConfigBanco{"conexao.mostrarConfigBanco"};
    Gancho<void()> encerrarAplicacao{"conexao.encerrarAplicacao"};
    // Ends every running copy of the program on this PC.
    Gancho<void()> encerrarCopias{"conexao.encerrarCopias"};
    Gancho<void(const QString& titulo)> definirTitulo{"conexao.definirTitulo"};
    Gancho<void()> converterBancoLegado{"conexao.converterBancoLegado"};

    void limpar()
    {
        limparTodos(log, mostrarLoginNuvem, loginAdministrador, mostrarConfigBanco, encerrarAplicacao, encerrarCopias,
                    definirTitulo, converterBancoLegado);
    }
};

inline GanchosConexao& ganchosConexao() { return grupoGanchos<GanchosConexao>(); }

// The main window's start-up and menus.
struct GanchosInicial
{
    // Tables, columns and indexes; false when the pass could not run.
    Gancho<bool()> passesSchema{"inicial.passesSchema"};
    // The employee login window (modal); the session says who logged in.
    Gancho<void()> loginFuncionario{"inicial.loginFuncionario"};
    // The company picker in change mode; answers the picked id (empty: none).
    Gancho<QString()> exigirEmpresa{"inicial.exigirEmpresa"};
    // The setup wizard (modal).
    Gancho<void()> abrirAssistente{"inicial.abrirAssistente"};
    // Pull of the companies table from the cloud (errors are the hook's own business).
    Gancho<void()> sincronizarEmpresas{"inicial.sincronizarEmpresas"};
    // The account data window, offered to the owner once (queued to the GUI thread).
    Gancho<void()> abrirMeusDados{"inicial.abrirMeusDados"};
    // Dresses a shortcut button from its botoes.ini value; without it buttons stay hidden.
    Gancho<void(QToolButton* botao, const QString& valor)> carregarBotaoInicial{"inicial.carregarBotaoInicial"};
    // Hides the module menus that menus.ini switches off.
    Gancho<void()> ocultarMenus{"inicial.ocultarMenus"};
    // The update check (starts its own task).
    Gancho<void()> verificarAtualizacoes{"inicial.verificarAtualizacoes"};
    // Concludes the card payments a previous run left approved and unconfirmed.
    Gancho<void()> concluirPendenciasTEF{"inicial.concluirPendenciasTEF"};
    // Records the invoices a previous run left authorised by the emitter but not stored.
    Gancho<void()> concluirPendenciasFiscais{"inicial.concluirPendenciasFiscais"};

    void limpar()
    {
        limparTodos(passesSchema, loginFuncionario, exigirEmpresa, abrirAssistente, sincronizarEmpresas, abrirMeusDados,
                    carregarBotaoInicial, ocultarMenus, verificarAtualizacoes, concluirPendenciasTEF,
                    concluirPendenciasFiscais);
    }
};

inline GanchosInicial& ganchosInicial() { return grupoGanchos<GanchosInicial>(); }

// The setup wizard.
struct GanchosAssistente
{
    // The company's record window for that id.
    Gancho<void(const QString& id)> abrirEmpresa{"assistente.abrirEmpresa"};
    // The import from the earlier programs; without it its button is disabled.
    Gancho<void()> abrirMigracao{"assistente.abrirMigracao"};

    void limpar() { limparTodos(abrirEmpresa, abrirMigracao); }
};

inline GanchosAssistente& ganchosAssistente() { return grupoGanchos<GanchosAssistente>(); }
