#pragma once
#include "core/windows/base/uFormularioBase.h"

// The quick record of a complement: one item of kind 1 with its single price, saved together.
// id is the item (new or existing); precoid the price to edit, empty for the item's first (a
// complement without a price gets one whose id derives from the item's).
class TformComplementosFormulario : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformComplementosFormulario(QWidget* pai = nullptr);

    QString precoid;
    RegistroFilho preco;

protected:
    QVariantMap valoresNovo() const override;
    bool validar() override;
    QString recusaDaGravacao(bool gravado) override;
    void aoCarregar() override;
};
