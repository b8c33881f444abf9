#pragma once
#include "core/access/tabelaPermissoes.h"
#include "core/windows/base/uFormularioBase.h"

// One order-tab card: number, barcode, name, notes and status. A new card belongs to the
// selected company, and no other active card of the company may have its number.
class TformComandasFormulario : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformComandasFormulario(QWidget* pai = nullptr);

protected:
    QVariantMap valoresNovo() const override;
    QString permissao() const override { return textoPermissao(Permissao::CadastrarComandas); }
    bool validar() override;
    QString recusaDaGravacao(bool gravado) override;
};
