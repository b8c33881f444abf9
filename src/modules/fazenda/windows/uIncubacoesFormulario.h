#pragma once
#include "core/windows/base/uFormularioBase.h"

#include <functional>

class CampoVinculo;
class QLineEdit;

// One batch of eggs: its name, start day, cycle, eggs and hatched eggs with the hatch rate,
// the incubator and the bird used. The opener sets id and, for a new batch, may preset the
// incubator and the bird.
class TformIncubacoesFormulario : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformIncubacoesFormulario(QWidget* pai = nullptr);

    QString equipamentoid, animalid;

    QLineEdit* edQuantidade;
    QLineEdit* edQuantidadeEclosao;
    QLineEdit* edTaxa;
    CampoVinculo* edEmpresa;
    CampoVinculo* edChocadeira;
    CampoVinculo* edAnimal;

    // The pickers (the tests replace them): the picked id, empty when none.
    std::function<QString(QWidget*)> escolherEmpresa, escolherChocadeira, escolherAnimal;

    // The rate from the eggs and the hatched ones; kept as it was when it cannot be computed.
    void calcularTaxa();

protected:
    QVariantMap valoresNovo() const override;
    QString permissao() const override;
    bool validar() override;
    void aoCarregar() override;

private:
    void mostrarNomes();
};
