#pragma once
#include "core/windows/base/uFormularioBase.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

// One ICMS rate rule: a state's default, an exception by NCM or by product. The fields of the
// other kinds are disabled and emptied when the rule is saved.
class TformFiscalRegrasICMSFormulario : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformFiscalRegrasICMSFormulario(QWidget* pai = nullptr);

    QTabWidget* abas;
    QComboBox* cbTipo;
    QComboBox* cbUF;
    QLineEdit* edNCM;
    QLineEdit* edProduto;
    QPushButton* btnProduto;
    QLineEdit* edNomeProduto;

    int tipoAtual();
    void escolherProduto();

protected:
    QVariantMap valoresNovo() const override;
    QString permissao() const override;
    void aoCarregar() override;
    bool validar() override;
    bool aposGravar() override;

private:
    void aplicarTipo();
    void mostrarNomeProduto();

    QLineEdit* m_edId = nullptr;
};
