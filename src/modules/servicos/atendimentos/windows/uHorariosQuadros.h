#pragma once
#include "core/windows/base/uFormularioBase.h"

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;

// The record of one schedule board: its name, description and validity. The opener sets id
// (a new one for a new board).
class TformHorariosQuadros : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformHorariosQuadros(QWidget* pai = nullptr);

    QLineEdit* edNome;
    QPlainTextEdit* edDescricao;
    QDateEdit* edDataInicial;
    QDateEdit* edDataFinal;

protected:
    QVariantMap valoresNovo() const override;
    QString permissao() const override;
    bool validar() override;
};
