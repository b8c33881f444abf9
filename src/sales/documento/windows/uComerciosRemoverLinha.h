#pragma once
#include <QString>

class TGradeConsulta;

// Removing the selected line of a sale's grid, as the sale window and the point-of-sale screen
// do it: the user confirms, the right "Remover Item Adicionado" is asked for, and a refusal or
// a failure is told.
enum class RemocaoLinha {
    NaoConfirmada, // the user said no: nothing asked, nothing changed
    SemDireito,    // the right was refused
    Tentada,       // removed, or the reason told
};
RemocaoLinha removerLinhaSelecionada(const QString& comercioId, const TGradeConsulta& grade);
