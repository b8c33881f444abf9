#pragma once
#include "core/data/servidor/funcaoServidorBanco.h" // hostBancoConfigurado, portaBancoConfigurada

#include <QString>

// Opening the main database for the account stored on this installation.
//
// The windows the connection may need (cloud login, administrator login, host window) and the
// main window's log and caption are reached through the hooks ganchosConexao(), which the
// desktop program fills at start-up; without a hook the step is skipped, which is what the
// servers and the tests want.

// Reads the selection and account keys of config-local.ini into the session.
void carregarVariaveisLocais();

// Path of the account's database file beside the program.
QString arquivoBancoConta(const QString& uidConta);

// Ensures the account's database file exists, copying the model beside the program when it is
// missing. Reports a missing model or a failed copy and answers false then.
bool criarBancoFirebird(const QString& uidConta);

// Starts the program's own database server of this PC (port 3053) when it does not answer.
bool iniciarServicoFirebird(QString* erro = nullptr);

// The whole connection step. Answers true when Banco is connected at the end.
bool ConectarBanco();

// The message for a database server that did not answer at a typed or stored address.
QString mensagemFalhaConexaoRemota(const QString& host, const QString& erro);

// A log line as the main window's memo keeps it: local date and time, then the text.
QString linhaLog(const QString& texto);
