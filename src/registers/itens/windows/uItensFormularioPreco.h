#pragma once
#include "core/records/registroBuffer.h"
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/base/uDialogoBase.h"

class QButtonGroup;
class QLineEdit;

// One priced variant of an item, edited on a copy: "Salvar [F4]" (F4, F5) checks it and
// leaves it in preco for the item window, which stores it with the item; Esc and "Cancelar"
// drop it. precoDescricaoBranco: the variant may go without a name (the item's only one).
class TformItensFormularioPreco : public TformDialogoBase
{
    Q_OBJECT
public:
    TformItensFormularioPreco(const RegistroBuffer& preco, QWidget* pai = nullptr);

    bool precoDescricaoBranco = false;
    RegistroBuffer preco;

    QLineEdit* edNome;
    QLineEdit* edBarras;
    CampoMoeda* edCompra;
    CampoMoeda* edVenda;
    QButtonGroup* status;

    bool salvar();
};
