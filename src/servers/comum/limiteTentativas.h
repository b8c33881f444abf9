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

// One login attempt of a client address for an account (the typed login, compared without case
// and blanks around it): it waits while either has failed too often, and a failure counts for
// both. A success forgets the account's failures, never the address's.
class TentativaLogin
{
public:
    TentativaLogin(LimiteTentativas& limite, const QString& endereco, const QString& conta);
    int espera() const;
    void falhou() const;
    void acertou() const;

private:
    LimiteTentativas& m_limite;
    QString m_endereco, m_conta;
};

// How long a server's login or sign-up waits for a hash's turn (VezSenha, funcaoSenha.h) before
// the client is told to try again (429): a burst of guesses never piles up the pool's threads.
inline constexpr int kEsperaVezSenhaServidorMs = 2000;

// "Muitas tentativas sem sucesso. Aguarde 4 minutos e tente novamente."
QString mensagemAguardeTentativas(int segundos);
