/*
 * Edits one tariff record; its overrides give the base a new record's starting values, the right
 * needed and the adjustments after loading.
 */
#pragma once
#include "core/access/tabelaPermissoes.h"
#include "core/windows/base/uFormularioBase.h"

// The record of one lodging tariff.
class TformOcupacoesTarifasFormulario : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformOcupacoesTarifasFormulario(QWidget* pai = nullptr);

protected:
    QVariantMap valoresNovo() const override;
    QString permissao() const override { return textoPermissao(Permissao::ConfigurarTarifas); }
    void aoCarregar() override;
};
