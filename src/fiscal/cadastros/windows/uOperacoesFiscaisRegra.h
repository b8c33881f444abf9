#pragma once
#include "core/windows/base/uFormularioBase.h"

class QCheckBox;
class QComboBox;

// One CFOP rule of an operation.
class TformOperacoesFiscaisRegra : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformOperacoesFiscaisRegra(QWidget* pai = nullptr);

    QString operacaoid;

    QComboBox* cbCSOSN;
    QComboBox* cbCST;
    QComboBox* cbCSOSNNovo; // free text: its digits are stored
    QComboBox* cbOrigem;
    QCheckBox* ckForaDoEstado; // ticked: interno 0

protected:
    QVariantMap valoresNovo() const override;
    QString permissao() const override;
    void aoCarregar() override;
    bool validar() override;

private:
    int m_tipoOperacao = 1;
};
