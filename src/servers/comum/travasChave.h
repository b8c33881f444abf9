#pragma once
#include <QMutex>
#include <QString>

#include <map>

// Locks named by a text (a tab, a sale): two writers with the same name wait for each other,
// writers with different names never do. A name's lock exists while someone holds or waits
// for it, so names used once (a delivery's sale) leave nothing behind.
class TravasPorChave
{
    struct Entrada
    {
        QMutex mutex;
        int usuarios = 0;
    };

public:
    // Holds the lock of one name from its making until it goes.
    class Guarda
    {
    public:
        Guarda(TravasPorChave& travas, const QString& chave);
        ~Guarda();
        Guarda(const Guarda&) = delete;
        Guarda& operator=(const Guarda&) = delete;

    private:
        TravasPorChave& m_travas;
        std::map<QString, Entrada>::iterator m_entrada;
    };

private:
    QMutex m_guarda;
    std::map<QString, Entrada> m_entradas;
};
