#pragma once
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/base/uDialogoBase.h"

class LeitorBalanca;
class QLabel;
struct LeituraBalanca;

// The quick sale's quantity (".:: Quorvel :: Editar Quantidade :: [F7 = REINICIAR PESO]  ::."):
// typed, or taken from the main scale while the dialog is open. There is no cancel result: the
// caller reads qtd's text however the dialog was closed.
class TformComercioRapidoQtd : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformComercioRapidoQtd(QWidget* pai = nullptr);

    QLabel* lbQuantidade;
    CampoQuantidade* qtd;

    // "Confirmar [F4]": an empty or non-positive quantity keeps the dialog open.
    void btnConfirmarClick();
    void receberLeitura(const LeituraBalanca& l);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int resultado) override;

private:
    LeitorBalanca* m_balanca;
};
