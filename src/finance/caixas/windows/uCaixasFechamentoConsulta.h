#pragma once
#include "core/windows/base/uDialogoBase.h"
#include "finance/caixas/funcaoCaixasFechamentoConsulta.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class TGradeConsulta;

// The review of one opening or closing: its values, its stored report, and the automatic
// transfers it put into the general register, which a person linked to that register confirms.
class TformCaixasFechamentoConsulta : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformCaixasFechamentoConsulta(QWidget* pai = nullptr);

    QString fechamentoid;

    QLabel* lbTransferencia;
    QWidget* painelTransferencias;
    TGradeConsulta* gradeTransferencias;
    QPlainTextEdit* memoImpressao;
    QPushButton* btnConfirmarTudo;
    QPushButton* btnConfirmarFechamento;
    QPushButton* btnEditarFechamento;
    QPushButton* btnImprimir;
    QRadioButton* rbSaldoReal;
    QRadioButton* rbSaldoConferido;

    void confirmarTudo();
    void confirmarFechamento();
    // "Editar Fechamento...": the current transfer in the entry form, with the general
    // register's link and the right to edit entries.
    void editarFechamento();

protected:
    bool aoPrimeiraExibicao() override;

private:
    void carregar();
    void alterarSaldo(bool conferido);
    FechamentoRevisao m_fechamento;
    QLineEdit* m_caixa;
    QLineEdit* m_valor;
    QLineEdit* m_emissao;
    QLineEdit* m_funcionario;
};
