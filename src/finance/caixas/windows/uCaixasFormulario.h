#pragma once
#include "core/windows/base/uFormularioBase.h"

// One cash register. A new register starts closed, under the id its opener gave, and must be
// opened before it can be the working register.
class TformCaixasFormulario : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformCaixasFormulario(QWidget* pai = nullptr);

protected:
    QVariantMap valoresNovo() const override;
    bool validar() override;
    QString permissao() const override;
};
