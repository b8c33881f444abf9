#pragma once
#include "core/windows/base/uPesquisaBase.h"

class QRadioButton;

// The lodging tariffs of the selected company; the tariff picker.
class TformOcupacoesTarifasPesquisa : public TformPesquisaBase
{
    Q_OBJECT
public:
    explicit TformOcupacoesTarifasPesquisa(QWidget* pai = nullptr);

    QRadioButton* rbAtivada;
    QRadioButton* rbDesativada;

protected:
    ConsultaSQL consulta() override;
    std::unique_ptr<TformFormularioBase> criarFormulario(bool novo) override;
    void excluir() override;
};
