#pragma once
#include "core/ganchos.h"

class QWidget;

// The item record window's finance tab: the finance windows for the item.
struct GanchosItens
{
    // The instalment generator for the item.
    Gancho<void(QWidget* pai, const QString& itemId)> gerarLancamentos{"itens.gerarLancamentos"};
    // The entry window for an entry (a new id for a new one) of the item.
    Gancho<void(QWidget* pai, const QString& lancamentoId, const QString& itemId)> abrirLancamento{
        "itens.abrirLancamento"};
    // The entry search of the item's entries.
    Gancho<void(QWidget* pai, const QString& itemId)> extratoLancamentos{"itens.extratoLancamentos"};
    // Upload of every pending row, then the pull of items, prices, ingredients, categories
    // and complements; runs on a pool thread and throws on a failure.
    Gancho<void()> atualizarDaNuvem{"itens.atualizarDaNuvem"};

    void limpar() { limparTodos(gerarLancamentos, abrirLancamento, extratoLancamentos, atualizarDaNuvem); }
};

inline GanchosItens& ganchosItens() { return grupoGanchos<GanchosItens>(); }
