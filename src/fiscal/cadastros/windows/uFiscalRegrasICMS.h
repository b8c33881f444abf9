#pragma once
#include "core/windows/base/uPesquisaBase.h"

// The ICMS rate rules (states, NCM groups and products). Rules are never removed here: the
// list's "Excluir" and "Imprimir" do nothing.
class TformFiscalRegrasICMS : public TformPesquisaBase
{
    Q_OBJECT
public:
    explicit TformFiscalRegrasICMS(QWidget* pai = nullptr);

protected:
    ConsultaSQL consulta() override;
    std::unique_ptr<TformFormularioBase> criarFormulario(bool novo) override;
    void excluir() override {}
};
