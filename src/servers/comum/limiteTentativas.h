#pragma once
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>

#include <deque>
#include <functional>

// How often a key (a client address, an account) may fail before it waits: at most `maximo`
// failures inside a sliding window of `janela` seconds; a key that reached them is refused until
// the oldest of them leaves the window. What is refused costs the server nothing (no hash, no
// query), so guessing is slow for the guesser and cheap for the shop.
//
// The same counter serves a limit of attempts of any kind (a sign-up without a login counts
// every try, not only the failed ones): the caller decides what it records.
class LimiteTentativas
{
public:
    using Relogio = std::function<QDateTime()>;
    LimiteTentativas(int maximo, int janelaSegundos, Relogio relogio = {});

    // Seconds the key still has to wait; 0 when it may try now.
    int espera(const QString& chave);
    void registrar(const QString& chave);
    // Forgets the key's failures (a successful login of that account).
    void esquecer(const QString& chave);

private:
    QDateTime agora() const;
    void descartarVelhas(std::deque<QDateTime>& lista, const QDateTime& agora) const;

    const int m_maximo;
    const int m_janela;
    Relogio m_relogio;
    QMutex m_trava;
    QHash<QString, std::deque<QDateTime>> m_falhas;
};

// Failed logins: 10 in 5 minutes for an address and for an account.
inline constexpr int kMaximoFalhasLogin = 10;
inline constexpr int kJanelaFalhasLoginSegundos = 5 * 60;

// The failed logins of a server, so that guessing is slow for the guesser and nobody else:
// - a client address: at most kMaximoFalhasLogin failures in kJanelaFalhasLoginSegundos, over
//   every login it tries;
// - an address with one login together: kMaximoFalhasLogin failures free, then each one more
//   doubles the wait (1 minute, 2, 4 … up to an hour); the count is forgotten a day after the
//   last failure, or at a success;
// - one login from every address together (guesses spread over many addresses): the same
//   growing wait after kMaximoFalhasLogin failures, up to 15 minutes, for addresses that have not
//   logged in as it before: a phone that logged in as that person in the last 30 days is never
//   held up by a stranger's failures elsewhere. A table's QR login has no such count: its code
//   cannot be guessed, and the customers at a table are always new addresses.
// The login is what it finds: the caller passes the person found (its id), else the typed text
// normalised (chaveContaLogin), so another spelling of the same digits is the same login.
//
// The check and the count are one step (reservar): an attempt allowed is counted as failed
// before its password is checked and uncounted at its success, so a burst of guesses at once
// cannot pass the limit. With a file the counts survive a restart of the server (written at
// most once a second and when the object ends).
class LimiteLogin
{
public:
    using Relogio = std::function<QDateTime()>;
    explicit LimiteLogin(QString arquivo = {}, Relogio relogio = {});
    ~LimiteLogin();
    LimiteLogin(const LimiteLogin&) = delete;
    LimiteLogin& operator=(const LimiteLogin&) = delete;

    // Seconds the address still waits for any login; 0 when it may try (nothing counted).
    int esperaEndereco(const QString& endereco);
    // Seconds this attempt has to wait (nothing counted), or 0: it may check now and counts as
    // a failure until acertou.
    int reservar(const QString& endereco, const QString& conta, bool porConta = true);
    // The attempt reserved was right: it is uncounted, the address's count for the login is
    // forgotten and the address is known for that login from now on.
    void acertou(const QString& endereco, const QString& conta);
    // The attempt reserved was never checked (the server was busy): it is uncounted.
    void desfazer(const QString& endereco, const QString& conta);
    // Writes the counts to the file now.
    void gravar();

private:
    struct Contagem
    {
        int falhas = 0;
        QDateTime ultima;
    };
    QDateTime agora() const;
    static int esperaCrescente(const Contagem& c, const QDateTime& agora, int tetoSegundos);
    void limpar(const QDateTime& agora);
    void descontar(const QString& endereco, const QString& conta);
    void carregar();
    void gravarSeHora(const QDateTime& agora);

    const QString m_arquivo;
    Relogio m_relogio;
    QMutex m_trava;
    QHash<QString, std::deque<QDateTime>> m_enderecos;
    QHash<QString, Contagem> m_pares;  // address + "\n" + login
    QHash<QString, Contagem> m_contas; // login
    QHash<QString, QDateTime> m_conhecidos; // address + "\n" + login: its last success
    QDateTime m_gravado;
    bool m_mudou = false;
};

// The login key of a typed text no person was found for: an e-mail in lower case, else its
// digits (a CPF or phone however it is punctuated), else the text in lower case.
QString chaveContaLogin(const QString& digitado);

// How long a server's login or sign-up waits for a hash's turn (VezSenha, funcaoSenha.h) before
// the client is told to try again (429): a burst of guesses never piles up the pool's threads.
inline constexpr int kEsperaVezSenhaServidorMs = 2000;

// "Muitas tentativas sem sucesso. Aguarde 4 minutos e tente novamente."
QString mensagemAguardeTentativas(int segundos);
