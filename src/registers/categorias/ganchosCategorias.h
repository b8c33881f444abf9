#pragma once
#include "core/ganchos.h"

class QWidget;

// The category record window's complements.
struct GanchosCategorias
{
    // The complement picker; answers the picked complement's price id (empty: none).
    Gancho<QString(QWidget* pai)> escolherComplemento{"categorias.escolherComplemento"};
    // The link record window for a link (empty id: a new one).
    Gancho<void(QWidget* pai, const QString& vinculoId, const QString& categoriaId, const QString& precoId)>
        abrirVinculoComplemento{"categorias.abrirVinculoComplemento"};

    void limpar() { limparTodos(escolherComplemento, abrirVinculoComplemento); }
};

inline GanchosCategorias& ganchosCategorias() { return grupoGanchos<GanchosCategorias>(); }
