#pragma once
#include "core/ganchos.h"

class QWidget;

// The access windows' hooks: the employee login and the permission editor.

// The employee login window.
struct GanchosLoginFuncionario
{
    Gancho<void()> ocultarMenus{"loginFuncionario.ocultarMenus"};
    // The cloud login of the account's owner (its button).
    Gancho<void()> loginAdministrador{"loginFuncionario.loginAdministrador"};
    // What closing the window without a login does; empty: the application quits.
    Gancho<void()> encerrarPrograma{"loginFuncionario.encerrarPrograma"};

    void limpar() { limparTodos(ocultarMenus, loginAdministrador, encerrarPrograma); }
};

inline GanchosLoginFuncionario& ganchosLoginFuncionario() { return grupoGanchos<GanchosLoginFuncionario>(); }

// The permission editor's hooks: its cash-register picker, filled by the module that owns it,
// and the editor itself for the person record, filled by core's own commands.
struct GanchosPermissoes
{
    // The cash-register picker of the registers; answers the register's id (empty: none).
    Gancho<QString(QWidget* pai)> escolherCaixa{"permissoes.escolherCaixa"};
    // The person record's "Incluir Permissão": the permission editor of one employee (modal).
    Gancho<void(QWidget* pai, const QString& pessoaId, const QString& nome)> abrirPermissoes{"pessoas.abrirPermissoes"};

    void limpar() { limparTodos(escolherCaixa, abrirPermissoes); }
};

inline GanchosPermissoes& ganchosPermissoes() { return grupoGanchos<GanchosPermissoes>(); }
