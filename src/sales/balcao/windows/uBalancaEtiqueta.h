#pragma once
#include "core/windows/base/uDialogoBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// How the sale screens read the labels of a label-printing scale (section [Etiqueta] of
// balancas.ini): the prefix, the digits of the product code and whether the value is a price
// or a weight, with a test on a label read from a real product. The boxes open on the rules in
// force; "Testar" puts the boxes in use for the whole program at once, and "Salvar [F4]"
// stores what the boxes show.
class TformBalancaEtiqueta : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformBalancaEtiqueta(QWidget* pai = nullptr);

    void btnTestarClick();
    bool btnSalvarClick();
    void atualizarDica();

    QLineEdit* edPrefixo;
    QComboBox* cmbDigitos;
    QComboBox* cmbTipo;
    QLineEdit* edCodigo;
    QLabel* lbDica;
    QPlainTextEdit* memoResultado;
    QPushButton* btnTestar;
    QPushButton* btnSalvar;
    QPushButton* btnCancelar;

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The boxes become the rules in use (an empty prefix is "2").
    void aplicarCampos();
};
