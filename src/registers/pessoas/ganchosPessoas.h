#pragma once
#include "core/ganchos.h"

class QWidget;

// The person register's commands whose windows other modules build; each stays disabled
// while its hook is empty.
struct GanchosPessoas
{
    // The customer balance report of one person (modal).
    Gancho<void(QWidget* pai, const QString& pessoaId)> consultarSaldo{"pessoas.consultarSaldo"};
    // The credit-sale ledger of one person (modal).
    Gancho<void(QWidget* pai, const QString& pessoaId)> verConta{"pessoas.verConta"};
    // Upload of every pending row, then the pull of people and addresses; runs on a pool
    // thread and throws on a failure.
    Gancho<void()> atualizarDaNuvem{"pessoas.atualizarDaNuvem"};

    void limpar() { limparTodos(consultarSaldo, verConta, atualizarDaNuvem); }
};

inline GanchosPessoas& ganchosPessoas() { return grupoGanchos<GanchosPessoas>(); }
