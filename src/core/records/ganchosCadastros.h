#pragma once
#include "core/ganchos.h"

class QWidget;

// The registers' shared pickers, for windows built before the register they pick from.
struct GanchosCadastros
{
    // The person picker; answers the picked person's id (empty: none).
    Gancho<QString(QWidget* pai)> escolherPessoa{"cadastros.escolherPessoa"};

    void limpar() { limparTodos(escolherPessoa); }
};

inline GanchosCadastros& ganchosCadastros() { return grupoGanchos<GanchosCadastros>(); }
