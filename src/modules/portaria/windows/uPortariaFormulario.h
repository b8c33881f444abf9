#pragma once
#include "core/windows/base/uFormularioBase.h"

#include <functional>

class CampoVinculo;
class QButtonGroup;
class QLineEdit;

// One entry or exit at the gatehouse: the property or room, the person (or an observation), the
// employee who registered it and the moment. The opener sets id and, for a new one, tipo.
class TformPortariaFormulario : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformPortariaFormulario(QWidget* pai = nullptr);

    int tipo = 0;

    QLineEdit* edEmpresa;
    CampoVinculo* edImovel;
    CampoVinculo* edComodo;
    CampoVinculo* edPessoa;
    CampoVinculo* edFuncionario;
    QButtonGroup* grupoTipo;

    // The pickers (the tests replace them): the picked id, empty when none.
    std::function<QString(QWidget*)> escolherImovel, escolherComodo, escolherPessoa;

protected:
    QVariantMap valoresNovo() const override;
    QString permissao() const override;
    bool validar() override;
    void aoCarregar() override;

private:
    void mostrarNomes();
    void escolher(const QString& coluna, const std::function<QString(QWidget*)>& picker);
    void escolherFuncionario();
};
