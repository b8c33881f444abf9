#pragma once
#include <QString>

// Checks of the start-up: a company that really exists and is active, a property that is still
// active or none, and the account owner's own person row.

// True when an active company has that id (an empty id gives false). A database error is
// told to the user and gives false.
bool empresaValida(const QString& id);

// Drops the session's property when it is no longer active (config-local.ini is kept).
void validarImovelSelecionado();

// Starts, in the background, the creation of the administrator's person row when it is
// missing; afterwards, when the administrator is logged in, the account data were never
// updated and no reseller branding is set, the hook ganchosInicial().abrirMeusDados is
// queued to the GUI thread.
void cadastrarAdministrador();
// The task body, run on the calling thread (tests).
bool cadastrarAdministradorAgora();

// The four company settings of the start-up into the session.
void carregarConfiguracoesEmpresa();

// Selects a company: session and config-local.ini; then tells the windows
// (notificacaoSessao().empresaTrocada).
void selecionarEmpresa(const QString& id, const QString& nome);
