#include "servers/comum/travasChave.h"

TravasPorChave::Guarda::Guarda(TravasPorChave& travas, const QString& chave) : m_travas(travas)
{
    {
        QMutexLocker l(&m_travas.m_guarda);
        m_entrada = m_travas.m_entradas.try_emplace(chave).first;
        ++m_entrada->second.usuarios;
    }
    m_entrada->second.mutex.lock();
}

TravasPorChave::Guarda::~Guarda()
{
    m_entrada->second.mutex.unlock();
    QMutexLocker l(&m_travas.m_guarda);
    if (--m_entrada->second.usuarios == 0) m_travas.m_entradas.erase(m_entrada);
}
