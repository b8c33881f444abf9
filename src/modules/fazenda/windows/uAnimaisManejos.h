#pragma once
#include "core/windows/base/uFormularioBase.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;

// One handling of an animal (a task row with the animal's id): its type, moment, weight,
// description and status; it may become a service order or be followed as a task. The opener
// sets id and, for a new handling, animalid.
class TformAnimaisManejos : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformAnimaisManejos(QWidget* pai = nullptr);

    QString animalid;

    QComboBox* cbTipo;
    QLineEdit* edAnimal;
    QButtonGroup* grupoStatus;
    QPushButton* btnAbrirOs;
    QPushButton* btnAcessarTarefa;

protected:
    QVariantMap valoresNovo() const override;
    QString permissao() const override;
    bool aoMostrar() override;
    void aoCarregar() override;

private:
    void abrirOs();
    void acessarTarefa();
};
