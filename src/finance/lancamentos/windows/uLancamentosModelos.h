#pragma once
#include "core/windows/base/uFormularioBase.h"
#include "core/windows/base/uPesquisaBase.h"

#include <QVariantMap>

class QButtonGroup;
class QLabel;
class TformLancamentosFormulario;

// The entry templates of the company (and those of every company): a template picked with
// "Selecionar" (or a double click) opens the entry form of a new entry filled with its values;
// the entry exists only if the user saves it there. The list closes after a use.
class TformLancamentosModelos : public TformPesquisaBase
{
    Q_OBJECT
public:
    explicit TformLancamentosModelos(QWidget* pai = nullptr);

    CampoPesquisa* edEmpresa;
    QButtonGroup* grupoOperacao;
    QLineEdit* edObservacoes;

    // "Selecionar": the entry form from the current template.
    void usarModelo();

protected:
    ConsultaSQL consulta() override;
    bool aoMostrar() override;
    void excluir() override;
    std::unique_ptr<TformFormularioBase> criarFormulario(bool novo) override;
    void teclaF3() override { usarModelo(); }
};

// The record of one template.
class TformLancamentosModelosFormulario : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformLancamentosModelosFormulario(QWidget* pai = nullptr);

    QLabel* lbValidacao;

protected:
    QVariantMap valoresNovo() const override;
    bool validar() override;
    QString permissao() const override;
    void aoCarregar() override;
};

// Presets a new entry's form with a template's values (predefinicoesDoModelo).
void aplicarModeloNoFormulario(TformLancamentosFormulario& formulario, const QVariantMap& modelo);
