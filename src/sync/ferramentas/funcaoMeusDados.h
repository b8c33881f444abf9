#pragma once
#include <QDate>
#include <QString>

// The account owner's contact data kept by the account-data service at
// <siteURL>central/cadastro_notifica.php, reached with the scheme of siteURL.
//
// Both requests carry the account's id token as a bearer ("Authorization: Bearer <token>"),
// renewed first; the administrator's password never leaves this computer.
//   GET  ?uid=<localId>&refresh=<new id>   answer: a JSON object with the text members
//        nome, telefone, docfin, chavepix, nascimento, uf, municipio (uf and municipio required)
//   POST application/json {email, nome, telefone, docfin, chavepix, nascimento, uf, municipio,
//        versaodesktop}   answer: {"sucesso": true|false, "mensagem": "..."}; an answer that is
//        not such an object is shown as text and counts as saved only with an HTTP success

struct PerfilConta
{
    QString nome;
    QString telefone; // digits only
    QString docfin;
    QString chavepix;
    QDate nascimento; // invalid when the service has none in the accepted range
    QString uf;
    QString municipio;
};

QString urlMeusDados();

// Loads the profile; false (the reason in erro) on a network failure, an answer that is not a
// JSON object, or one without uf or municipio.
bool carregarMeusDados(const QString& localId, PerfilConta* perfil, QString* erro = nullptr);

// The first failing check of a save, and which field gets the focus; empty when it may be sent.
struct FalhaPerfil
{
    QString mensagem;
    QString campo; // "nome", "telefone" or "nascimento"
};
FalhaPerfil validarMeusDados(const PerfilConta& perfil);

struct RespostaMeusDados
{
    bool enviado = false; // an answer arrived
    bool salvo = false;   // the service said it saved the data
    QString mensagem;     // what the user is shown
};
// Sends the profile; when the service says it was saved, config-local.ini [MeusDados]
// atualizado becomes "sim".
RespostaMeusDados salvarMeusDados(const PerfilConta& perfil);

// A stored birth date is shown only inside (1930-01-01, 2020-01-01).
bool nascimentoAceito(const QDate& data);
