#pragma once
#include "core/records/registroDetalhe.h"
#include "core/windows/base/uFormularioBase.h"

// One company with its main address.
class TformEmpresasFormulario : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformEmpresasFormulario(QWidget* pai = nullptr);

    // The company's active address, posted with the company.
    RegistroFilho endereco;

protected:
    QVariantMap valoresNovo() const override;
    bool validar() override;
    bool aposGravar() override;
};
