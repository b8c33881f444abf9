#pragma once
#include "core/windows/base/uDialogoBase.h"

class QLineEdit;
class QPushButton;
class TGradeConsulta;

// Numbered single animals made members of a group, copying the group's data; the numbers
// already there are refreshed instead of doubled. The opener sets loteid.
class TformAnimaisLoteGerar : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformAnimaisLoteGerar(QWidget* pai = nullptr);

    QString loteid;

    QLineEdit* edNome;
    QLineEdit* edInicial;
    QLineEdit* edFinal;
    QPushButton* btnConfirmar;
    QPushButton* btnCancelar;
    TGradeConsulta* gridMembros;

    void confirmar();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void carregarMembros();
};
