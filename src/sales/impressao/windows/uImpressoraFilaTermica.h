#pragma once
#include "core/windows/base/uDialogoBase.h"
#include "sales/impressao/funcaoImpressoraCupom.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

// Marks a print queue as a thermal receipt printer, with its model, code page and the lines
// fed before the cut. The settings warn when the code page cannot be honoured by the model.
class TformImpressoraFilaTermica : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformImpressoraFilaTermica(const QString& fila, QWidget* pai = nullptr);

    QCheckBox* checkEscPos;
    QComboBox* cbxModelo;
    QComboBox* cbxPagCodigo;
    QSpinBox* seLinhasCorte;
    QLabel* lbAviso;

    ConfigFilaTermica configuracao() const;
    // Stores the settings and closes.
    bool btnSalvarClick();

private:
    void atualizarAviso();
    QString m_fila;
};
