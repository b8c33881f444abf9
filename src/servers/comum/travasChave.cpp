#include "servers/comum/travasChave.h"

TravasPorChave::Guarda::Guarda(TravasPorChave& travas, const QString& chave, void* trabalho) : m_travas(travas)
{
    std::unique_lock l(m_travas.m_guarda);
    m_entrada = m_travas.m_entradas.try_emplace(chave).first;
    Entrada& e = m_entrada->second;
    ++e.usuarios;
    if (!e.tomada) {
        e.tomada = true;
        return;
    }
    Espera minha;
    minha.trabalho = trabalho;
    e.fila.push_back(&minha);
    minha.vez.wait(l, [&] { return minha.chegou; });
    m_tomada = !minha.feito;
}

std::vector<void*> TravasPorChave::Guarda::levarSeguintes(int maximo)
{
    std::lock_guard l(m_travas.m_guarda);
    std::vector<void*> trabalhos;
    if (!m_tomada) return trabalhos;
    auto& fila = m_entrada->second.fila;
    while (!fila.empty() && fila.front()->trabalho && int(trabalhos.size()) < maximo) {
        m_levados.push_back(fila.front());
        trabalhos.push_back(fila.front()->trabalho);
        fila.pop_front();
    }
    return trabalhos;
}

TravasPorChave::Guarda::~Guarda()
{
    std::lock_guard l(m_travas.m_guarda);
    Entrada& e = m_entrada->second;
    for (Espera* levado : m_levados) {
        levado->feito = levado->chegou = true;
        levado->vez.notify_one();
    }
    if (!m_tomada) {
        // Its work was done by the holder before: it hands nothing over.
    } else if (!e.fila.empty()) {
        // Handed over as it is let go: nobody that came later takes it in between.
        Espera* proxima = e.fila.front();
        e.fila.pop_front();
        proxima->chegou = true;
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
