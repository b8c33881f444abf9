#pragma once
#include <QDateTime>
#include <QMutex>
#include <QString>

#include <atomic>
#include <cstdint>

// The running session: one process-wide block of plain fields. Nothing here is saved at exit;
// what must survive a restart lives in config-local.ini or in the database.
//
// Worker tasks read the text and date-time fields (and the token renewal rewrites some of
// them) under travaSessao(): copy the value under the lock and use the copy.
struct TSessaoGlobal
{
    std::atomic<uint8_t> modoProducao{0};
    std::atomic<uint8_t> telaVendaAberta{0};
    QString usuarioId;
    QString usuarioNome;
    // The stored form of the password the employee logged in with ("pessoas"."senha" as the
    // login found or rewrote it): her session lasts while it is still the stored one. Empty for
    // the administrator and for a session not opened by the employee login.
    QString usuarioSenha;
    QString empresaId;
    QString empresaNome;
    QString caixaId;
    QString imovelId;
    QString imovelNome;
    QString firebaseApiKey;
    QString firebaseProjetoId;
    QString firebaseLocalId;
    QString firebaseIdToken;
    QString firebaseRefreshToken;
    QString firebaseLocalUID;
    QString firebaseEmail;
    QString firebaseEmailVerificado;
    QDateTime firebaseTokenValidade;
    QString siteURL;
    double comissaoPercentual = 0;
    QString taxaServicoTipo;
    double taxaServicoValor = 0;
    double taxaServicoCouvert = 0;
    int32_t proximaSenha = 0;
    QString revendaUid;
    QString sistemaNome;
    QString sistemaTitulo;
    QString sistemaSite;
    QString sistemaVideosAjuda;

    // Back to the state of a fresh process (tests and account changes).
    void limpar();
    // Whether the logged user is the administrator (ehAdministrador).
    bool usuarioEhAdministrador() const;
};

extern TSessaoGlobal SessaoGlobal;
// Log switch: gravarLog writes files only while it is 1.
extern std::atomic<uint8_t> logAtivo;
// Build date of the program, ISO form.
extern const QString dataBuild;

// Support mode: the administrator's diagnostics (the log of SQL texts, technical detail in the
// messages, modoProducao 0). It lasts while the administrator works: any other login ends it
// (the main window hides the support menu when told of the login).
void ativarModoSuporte();
void encerrarModoSuporte();

// The administrator is the account owner: the person whose id is the first 32 characters of
// the account's UID. Every administrator test goes through these two. Without an account
// there is no administrator, so an empty UID never matches, nor an empty person id.
QString idAdministrador(const QString& uidConta);
// Against the session's account (firebaseLocalUID).
bool ehAdministrador(const QString& pessoaId);

// Guards the text and date-time fields of SessaoGlobal that worker tasks read or rewrite.
QMutex& travaSessao();

// Copy of one session text field under the session lock.
QString lerSessao(const QString TSessaoGlobal::*campo);
void gravarSessao(QString TSessaoGlobal::*campo, const QString& valor);
