#pragma once
#include <QString>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

// Locks named by a text (a tab, a sale): two writers with the same name wait for each other,
// writers with different names never do. A name's lock exists while someone holds or waits
// for it, so names used once (a delivery's sale) leave nothing behind.
//
// Writers of one name take it in the order they asked for it: the phones of a busy tab each
// wait for those ahead of them only, never for one that came later and took the lock as it
// was let go.
class TravasPorChave
{
    // A writer waiting for its turn; the one that lets the lock go hands it to the first of
    // them and wakes that one alone.
    struct Espera
    {
        std::condition_variable vez;
        bool chegou = false;
    };
    struct Entrada
    {
        std::deque<Espera*> fila;
        bool tomada = false;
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

    // How many writers hold or wait for the name now.
    int usuarios(const QString& chave);

private:
    std::mutex m_guarda;
    std::map<QString, Entrada> m_entradas;
};
