#pragma once
#include <QString>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

// Locks named by a text (a tab, a sale): two writers with the same name wait for each other,
// writers with different names never do. A name's lock exists while someone holds or waits
// for it, so names used once (a delivery's sale) leave nothing behind.
//
// Writers of one name take it in the order they asked for it: the phones of a busy tab each
// wait for those ahead of them only, never for one that came later and took the lock as it
// was let go.
//
// A writer may wait with its work in hand (trabalho): the holder may take the work of the
// writers waiting right behind it and do it with its own (gravacaoAgrupada.h). Those writers
// then wake without the lock, their work done.
class TravasPorChave
{
    // A writer waiting for its turn; the one that lets the lock go hands it to the first of
    // them and wakes that one alone.
    struct Espera
    {
        std::condition_variable vez;
        bool chegou = false;
        void* trabalho = nullptr;
        bool feito = false; // woken by a holder that did its work: the lock is not its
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
        Guarda(TravasPorChave& travas, const QString& chave, void* trabalho = nullptr);
        ~Guarda();
        Guarda(const Guarda&) = delete;
        Guarda& operator=(const Guarda&) = delete;

        // False when a holder before did this writer's work while it waited: it holds nothing.
        bool tomada() const { return m_tomada; }
        // The work of the writers waiting right behind this holder that wait with theirs, in
        // the order they came, at most maximo, up to the first one waiting without: they leave
        // the queue and wake, their work done, when this guard goes.
        std::vector<void*> levarSeguintes(int maximo);

    private:
        TravasPorChave& m_travas;
        std::map<QString, Entrada>::iterator m_entrada;
        bool m_tomada = true;
        std::vector<Espera*> m_levados;
    };

    // How many writers hold or wait for the name now.
    int usuarios(const QString& chave);

private:
    std::mutex m_guarda;
    std::map<QString, Entrada> m_entradas;
};
