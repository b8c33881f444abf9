#pragma once
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <deque>
#include <functional>
#include <thread>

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
//   every login it tries, known or not;
// - an address with one login together: kMaximoFalhasLogin failures free, then each one more
//   doubles the wait (1 minute, 2, 4 … up to an hour); the count is forgotten a day after the
//   last failure, or at a success;
// - one login from every address together (guesses spread over many addresses): the same
//   growing wait after kMaximoFalhasLogin failures, up to 15 minutes, for the addresses that
//   failed for it; an address that never failed for it waits at most the first minute, so a
//   stranger's failures hold the person on a new phone up only that long; a phone that logged in
//   as that person in the last 30 days is never held up. A right password forgets the count for
//   the new addresses, and the whole count is forgotten an hour after its last failure. A
//   table's QR login has no such count: its code cannot be guessed, and the customers at a
//   table are always new addresses;
// - successful logins too: kMaximoAcertosLogin in kJanelaAcertosLoginSegundos for an address
//   with one login, so that logging in again and again cannot make sessions or tokens without end.
// The login is what it finds: the caller passes the person found (its id) or the account's own
// login; a login that names nobody passes an empty text and costs its address's count only,
// never an entry of its own.
//
// The check and the count are one step (reservar): an attempt allowed is counted as failed
// before its password is checked and uncounted at its success, so a burst of guesses at once
// cannot pass the limit. Each table holds at most kMaximoChavesLogin keys, the oldest dropped
// first, so a flood from many addresses costs a bounded memory. With a file the counts survive a
// restart of the server: a thread of its own writes them at most once a second, off the logins
// and off their lock, and once more when the object ends; at start a stored time that is
// unreadable or in the future is dropped.
inline constexpr int kMaximoAcertosLogin = 20;
inline constexpr int kJanelaAcertosLoginSegundos = 10 * 60;
inline constexpr int kMaximoChavesLogin = 8192;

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
    // a failure until acertou. An empty login is one that names nobody: only the address counts.
    int reservar(const QString& endereco, const QString& conta, bool porConta = true);
    // The attempt reserved was right: it is uncounted, the address's count for the login and the
    // login's count for new addresses are forgotten, and the address is known for that login.
    void acertou(const QString& endereco, const QString& conta);
    // The attempt reserved was never checked (the server was busy): it is uncounted.
    void desfazer(const QString& endereco, const QString& conta);
    // Writes the counts to the file now.
    void gravar();
    // Keys held in memory over every table (for the tests and the benches of a flood).
    qsizetype chaves();

private:
    struct Contagem
    {
        int falhas = 0;
        QDateTime ultima;
        QDateTime anterior; // the last failure before the attempt now being checked
    };
    struct ContagemConta
    {
        Contagem todas;        // from every address
        Contagem desdeAcerto;  // since the login's last success
    };
    struct Conhecido
    {
        QDateTime ultima;      // its last success
        QDateTime inicio;      // of the window of its successes
        int acertos = 0;
    };
    struct Copia;
    QDateTime agora() const;
    static int esperaCrescente(const Contagem& c, const QDateTime& agora, int tetoSegundos);
    int esperaEnderecoTravado(const QString& endereco, const QDateTime& agora);
    void limpar(const QDateTime& agora);
    void aparar(const QDateTime& agora);
    void descontar(const QString& endereco, const QString& conta);
    void carregar();
    void escrever(const Copia& c);
    void gravador();

    const QString m_arquivo;
    Relogio m_relogio;
    QMutex m_trava;
    QHash<QString, std::deque<QDateTime>> m_enderecos;
    QHash<QString, Contagem> m_pares;  // address + "\n" + login
    QHash<QString, ContagemConta> m_contas; // login
    QHash<QString, Conhecido> m_conhecidos; // address + "\n" + login
    bool m_mudou = false;
    bool m_parar = false;
    QWaitCondition m_acordar;
    QMutex m_travaArquivo; // one writer of the file at a time
    std::thread m_gravador;
};

// The login key of a typed text no person was found for: an e-mail in lower case, else its
// digits (a CPF or phone however it is punctuated), else the text in lower case.
QString chaveContaLogin(const QString& digitado);

// How long a server's login or sign-up waits for a hash's turn (VezSenha, funcaoSenha.h) before
// the client is told to try again (429): a burst of guesses never piles up the pool's threads.
inline constexpr int kEsperaVezSenhaServidorMs = 2000;

// "Muitas tentativas sem sucesso. Aguarde 4 minutos e tente novamente."
QString mensagemAguardeTentativas(int segundos);
// The sign-ups' own limit (an address's sign-ups in the last hour, successful ones too): "Muitos
// cadastros feitos deste endereço na última hora. Aguarde 4 minutos e tente novamente."
QString mensagemAguardeCadastros(int segundos);
