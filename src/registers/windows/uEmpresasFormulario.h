/*
 * Declares the company edit window, whose overrides take part in loading, checking and saving,
 * with the address state kept between those steps.
 */
#pragma once
#include "core/windows/uFormularioBase.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

// One company with its main address.
class TformEmpresasFormulario : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformEmpresasFormulario(QWidget* pai = nullptr);

    QLineEdit *edDescricao, *edNome, *edApelido, *edDocfin, *edDocid, *edFone1, *edEmail, *edSlogan;
    QRadioButton *rbAtiva, *rbDesativada;
    QLineEdit *edLogradouro, *edNumero, *edComplemento, *edCep, *edMunicipio, *edBairro, *edPais;
    QComboBox* cbUf;

protected:
    QVariantMap valoresNovo() const override;
    bool aoMostrar() override;
    void aoCarregar() override;
    bool validar() override;
    bool aposGravar() override;

private:
    // Address as loaded; saving copies it and replaces only the edited keys.
    QVariantMap m_endereco;
    // Handed to the load, which can change it, and false after a successful address save.
    bool m_enderecoNovo = true;
};
