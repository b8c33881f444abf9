#pragma once
#include "core/access/tabelaPermissoes.h"
#include "core/windows/base/uFormularioBase.h"

// One area (a plot of land measured in hectares) of a property; opened from the property.
class TformAreasFormulario : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformAreasFormulario(QWidget* pai = nullptr);

    QString imovelid; // the property of a new area

protected:
    QVariantMap valoresNovo() const override;
    QString permissao() const override { return textoPermissao(Permissao::CadastrarAreasImoveis); }
    bool validar() override;
    void aoCarregar() override;
};
