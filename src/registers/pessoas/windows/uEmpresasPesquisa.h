#pragma once
#include "core/windows/base/uPesquisaBase.h"

class QCheckBox;

// The companies of the account: the register, the company picker of the whole program and
// the switcher of the selected company (modoTroca = 1).
class TformEmpresasPesquisa : public TformPesquisaBase
{
    Q_OBJECT
public:
    explicit TformEmpresasPesquisa(QWidget* pai = nullptr);

    int somentePesquisa = 0; // 1: only pick, the selection stays
    bool ocultarSelecionar = false; // the register of the main menu offers no "Selecionar"

    QCheckBox* checkMostrarExcluidas;

protected:
    ConsultaSQL consulta() override;
    void definirModo() override;
    bool aoMostrar() override;
    bool aoSelecionar() override;
    std::unique_ptr<TformFormularioBase> criarFormulario(bool novo) override;
    void teclaF3() override;
};
