#include "servers/comum/travasChave.h"

TravasPorChave::Guarda::Guarda(TravasPorChave& travas, const QString& chave) : m_travas(travas)
{
    std::unique_lock l(m_travas.m_guarda);
    m_entrada = m_travas.m_entradas.try_emplace(chave).first;
    Entrada& e = m_entrada->second;
    ++e.usuarios;
    const std::uint64_t senha = e.proximaSenha++;
    e.vez.wait(l, [&] { return e.atendida == senha; });
}

TravasPorChave::Guarda::~Guarda()
{
    std::lock_guard l(m_travas.m_guarda);
    Entrada& e = m_entrada->second;
    ++e.atendida;
    if (--e.usuarios == 0) m_travas.m_entradas.erase(m_entrada);
    else e.vez.notify_all();
}

int TravasPorChave::usuarios(const QString& chave)
{
    std::lock_guard l(m_guarda);
    const auto e = m_entradas.find(chave);
    return e == m_entradas.end() ? 0 : e->second.usuarios;
}
