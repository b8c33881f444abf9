/*
 * Keeps the menu's windows and actions by name, and the emptying steps that limparGanchos runs, in
 * function-local statics made on first use, so they are ready whichever part of the program
 * registers first.
 */
#include "core/ganchos.h"

#include <vector>

namespace {
struct LimpezasGanchos
{
    std::mutex trava;
    std::vector<std::function<void()>> limpezas;
};

LimpezasGanchos& limpezasGanchos()
{
    static LimpezasGanchos l;
    return l;
}
}

void GanchosMenu::registrarJanela(const QString& nome, CriarJanela criar)
{
    std::lock_guard l(m_trava);
    if (criar)
        m_janelas.insert(nome, std::move(criar));
    else
        m_janelas.remove(nome);
}

void GanchosMenu::registrarAcao(const QString& nome, Acao acao)
{
    std::lock_guard l(m_trava);
    if (acao)
        m_acoes.insert(nome, std::move(acao));
    else
        m_acoes.remove(nome);
}

// An unknown name gives an empty function. The caller gets a copy and runs it after the lock is
// released.
GanchosMenu::CriarJanela GanchosMenu::janela(const QString& nome) const
{
    std::lock_guard l(m_trava);
    return m_janelas.value(nome);
}

GanchosMenu::Acao GanchosMenu::acao(const QString& nome) const
{
    std::lock_guard l(m_trava);
    return m_acoes.value(nome);
}

void GanchosMenu::limpar()
{
    std::lock_guard l(m_trava);
    m_janelas.clear();
    m_acoes.clear();
}

GanchosMenu& ganchosMenu()
{
    static GanchosMenu m;
    return m;
}

void inscreverLimpezaGanchos(std::function<void()> limpar)
{
    LimpezasGanchos& l = limpezasGanchos();
    std::lock_guard trava(l.trava);
    l.limpezas.push_back(std::move(limpar));
}

void limparGanchos()
{
    ganchosMenu().limpar();
    LimpezasGanchos& l = limpezasGanchos();
    std::vector<std::function<void()>> limpezas;
    {
        std::lock_guard trava(l.trava);
        // Steps run from a copy, outside the lock, because one that enrols another step would
        // otherwise deadlock on this non-recursive mutex.
        limpezas = l.limpezas;
    }
    for (const auto& limpar : limpezas) limpar();
}
