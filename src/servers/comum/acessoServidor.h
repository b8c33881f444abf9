#pragma once
#include <QString>
#include <QStringList>

// Who may go on using a login of the servers' web pages. A login (a Zambrel token, a Velmora
// session) was given to a person of one company; it stays that person's only while the person
// is active, and that company's only while it is the servers' selected company. Both servers
// ask this at every request, beside the token's or session's own checks.

// The rights of the phones, in the order Zambrel's login answer lists them. A person holding
// any of them is staff on the phones; one holding none is a customer.
const QStringList& permissoesMovel();

enum class SituacaoPessoa { Ativa, Inativa, Falhou };
// Whether the person is active now: one read of "pessoas" by its key, its statement kept
// prepared on the thread's connection (formBanco().linhaPreparada), so it sees a change
// committed by any station a moment ago. A person who is not there is inactive.
SituacaoPessoa situacaoPessoaServidor(const QString& pessoaId, QString* erro = nullptr);

// The message for a login of a person no longer active, or of another company.
QString mensagemAcessoEncerrado();
