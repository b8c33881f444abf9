#pragma once
#include "peers/balanca/protocoloBalanca.h"

#include <QByteArray>
#include <QString>
#include <memory>

class QSocketNotifier;

// A scale of one test on a pseudo-terminal, answering every ENQ with its current state (see
// tests/peers/balanca). Its port is nome(); the test keeps the terminal's other side open so
// that the scale survives the program's closing and reopening the port.
class BalancaFalsa
{
public:
    BalancaFalsa();
    ~BalancaFalsa();
    bool valida() const { return m_mestre >= 0; }
    QString nome() const { return m_nome; }

    void peso(double kg) { definir(balancafalsa::Estado::Peso, kg); }
    void definir(balancafalsa::Estado estado, double kg = 0);
    // A raw answer of its own instead of the state's (empty: none).
    void responder(const QByteArray& bruta) { m_resposta = bruta; }

    int perguntas = 0;

private:
    int m_mestre = -1;
    int m_escravo = -1;
    QString m_nome;
    QByteArray m_resposta;
    std::unique_ptr<QSocketNotifier> m_notificador;
};
