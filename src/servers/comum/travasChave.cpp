/*
 * Grants each named lock in order of arrival; one mutex, m_guarda, protects the map and every
 * entry.
 */
#include "servers/comum/travasChave.h"

TravasPorChave::Guarda::Guarda(TravasPorChave& travas, const QString& chave) : m_travas(travas)
{
    std::unique_lock l(m_travas.m_guarda);
    m_entrada = m_travas.m_entradas.try_emplace(chave).first;
    Entrada& e = m_entrada->second;
    // Counted before waiting, so the entry stays in the map while anyone needs it.
    ++e.usuarios;
    if (!e.tomada) {
        e.tomada = true;
        return;
    }
    Espera minha;
    e.fila.push_back(&minha);
    minha.vez.wait(l, [&] { return minha.chegou; });
}

TravasPorChave::Guarda::~Guarda()
{
    std::lock_guard l(m_travas.m_guarda);
    Entrada& e = m_entrada->second;
    if (!e.fila.empty()) {
        // Handed over as it is let go: nobody that came later takes it in between.
        Espera* proxima = e.fila.front();
        e.fila.pop_front();
        proxima->chegou = true;
        // Notified with the mutex held: proxima lives on the waiter's stack and would be gone once
        // that thread could return.
        proxima->vez.notify_one();
    } else {
        e.tomada = false;
    }
    if (--e.usuarios == 0) m_travas.m_entradas.erase(m_entrada);
}

int TravasPorChave::usuarios(const QString& chave)
{
    std::lock_guard l(m_guarda);
    const auto e = m_entradas.find(chave);
    return e == m_entradas.end() ? 0 : e->second.usuarios;
}
