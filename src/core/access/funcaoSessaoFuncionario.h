#pragma once
#include <QString>

// The employee's session at this computer lasts while her register is active and her password is
// the one she logged in with (usuarioSenha, recorded by the employee login). The rights read
// (funcaoPermissoes) reads her row with the rights, in the same statement, and ends the session
// as soon as either no longer holds: a cashier deactivated at another station, or whose password
// the owner changed, keeps no right until somebody logs in again. The administrator (the
// account's owner) logs in without a row and is never ended here.

enum class FimSessao {
    CadastroInativo, // her row is inactive, removed, or gone
    SenhaAlterada,   // her stored password is no longer the one she logged in with
};

// The text she is told.
QString mensagemFimSessao(FimSessao motivo);

// Ends the session when the person is still its user: user, name, password stamp and working
// cash register cleared at once (every later check of hers, on any thread, is refused), then,
// on the GUI thread, she is told (mensagens()) and the windows are told (sessaoEncerrada), where
// the main window asks for a login. False when she was no longer the session's user (ended
// already, or somebody else logged in): nothing is told twice.
bool encerrarSessaoFuncionario(const QString& pessoaId, FimSessao motivo);
