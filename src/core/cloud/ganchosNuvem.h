#pragma once
#include "core/ganchos.h"

// The cloud's hooks: the cloud login's save step and the background sync's cycle.

// The cloud login's save step.
struct GanchosLoginNuvem
{
    // Opens the account's database after the save (ConectarBanco in the desktop program);
    // false when it could not be opened.
    Gancho<bool()> conectarBanco{"loginNuvem.conectarBanco"};
    // The menu hiding run after every log in attempt.
    Gancho<void()> ocultarMenus{"loginNuvem.ocultarMenus"};

    void limpar() { limparTodos(conectarBanco, ocultarMenus); }
};

inline GanchosLoginNuvem& ganchosLoginNuvem() { return grupoGanchos<GanchosLoginNuvem>(); }

// The background cloud sync: one cycle's work (pull the companies, pull every table, push
// every pending row), filled by the sync module; without it the cycle only waits.
struct GanchosSincronizacao
{
    Gancho<void()> passo{"sincronizacao.passo"};

    void limpar() { limparTodos(passo); }
};

inline GanchosSincronizacao& ganchosSincronizacao() { return grupoGanchos<GanchosSincronizacao>(); }
