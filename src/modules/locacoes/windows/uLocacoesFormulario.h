#pragma once
#include "core/windows/base/uFormularioBase.h"

#include <functional>

class CampoVinculo;
class QButtonGroup;
class QDateTimeEdit;
class QPushButton;

// One rental of an item: to whom, by which employee, when it left, is due and came back, the
// quantity and the amounts agreed and received. The opener sets id and, for a new rental, may
// preset the person and the item.
class TformLocacoesFormulario : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformLocacoesFormulario(QWidget* pai = nullptr);

    QString pessoaid, itemid;

    CampoVinculo* edEmpresa;
    CampoVinculo* edPessoa;
    CampoVinculo* edItem;
    CampoVinculo* edFuncionario;
    QButtonGroup* grupoStatus;
    QPushButton* lbDataLocacao;
    QPushButton* lbDataDevolucao;

    // The pickers (the tests replace them): the picked id, empty when none.
    std::function<QString(QWidget*)> escolherEmpresa, escolherPessoa, escolherItem;

protected:
    QVariantMap valoresNovo() const override;
    QString permissao() const override;
    bool validar() override;
    void aoCarregar() override;

private:
    void mostrarNomes();
    void escolher(const QString& coluna, const std::function<QString(QWidget*)>& picker);
};

// The item search as the rentals' item picker: products and assets, the other kinds left out.
QString escolherItemLocacao(QWidget* pai);
