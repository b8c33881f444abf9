#pragma once
#include "core/windows/base/uDialogoBase.h"

class QLineEdit;

// Generates the cards of a number range of the selected company at once (see gerarComandas):
// running it again, or on another workstation, refreshes the same cards.
class TformComandasGerar : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformComandasGerar(QWidget* pai = nullptr);

    QLineEdit* edInicial;
    QLineEdit* edFinal;
    QLineEdit* edFormato;

    // "Confirmar [F4]": an incomplete or reversed range does nothing; otherwise generates and
    // closes. A database error is told and nothing is written.
    void confirmar();

protected:
    bool aoPrimeiraExibicao() override;

private:
};
