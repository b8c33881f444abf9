#pragma once
#include "peers/balanca/protocoloBalanca.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <string>

class QSocketNotifier;
class QTimer;

// A scale of one test on a pseudo-terminal, answering every request with its current state in
// the wire format of its family (see tests/peers/balanca). Its port is nome(); the test keeps the terminal's other side open so
// that the scale survives the program's closing and reopening the port.
class BalancaFalsa
{
public:
    BalancaFalsa();
    ~BalancaFalsa();
    bool valida() const { return m_mestre >= 0; }
    QString nome() const { return m_nome; }

    // The wire format; the state set before is answered in the new one from then on.
    void familia(balancafalsa::Familia f) { m_familia = f; }
    balancafalsa::Familia familia() const { return m_familia; }
    void peso(double kg) { definir(balancafalsa::Estado::Peso, kg); }
    void definir(balancafalsa::Estado estado, double kg = 0);
    // A raw answer of its own instead of the state's (empty: none).
    void responder(const QByteArray& bruta) { m_bruta = bruta; }
    // An answer written in two pieces, the second only after the program has read the first,
    // as a slow line delivers a frame.
    void responderEmPartes(const QByteArray& primeira, const QByteArray& segunda)
    {
        m_bruta = primeira;
        m_segunda = segunda;
    }

    int perguntas = 0;

private:
    int m_mestre = -1;
    int m_escravo = -1;
    QString m_nome;
    balancafalsa::Estado m_estado = balancafalsa::Estado::Mudo;
    double m_kg = 0;
    std::optional<QByteArray> m_bruta;
    QByteArray m_segunda;
    std::unique_ptr<QTimer> m_espera;
    balancafalsa::Familia m_familia = balancafalsa::Familia::Curto;
    std::string m_pendente;
    std::unique_ptr<QSocketNotifier> m_notificador;
};
