#pragma once
#include "core/windows/base/uFormularioBase.h"

class CampoPesquisa;
class QButtonGroup;
class QLineEdit;
class QPlainTextEdit;

// One slot of a board edited by hand: its time, weekday and notes, and the person and
// professional booked in it. The opener sets id (a new one for a new slot) and, for a new
// slot, quadroid.
class TformHorariosFormulario : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformHorariosFormulario(QWidget* pai = nullptr);

    QString quadroid;

    QLineEdit* edHora;
    QButtonGroup* grupoSemanadia;
    QPlainTextEdit* edObs;
    CampoPesquisa* edPessoaNome;
    CampoPesquisa* edProfissionalNome;

protected:
    QVariantMap valoresNovo() const override;
    QString permissao() const override;
    bool validar() override;
};
