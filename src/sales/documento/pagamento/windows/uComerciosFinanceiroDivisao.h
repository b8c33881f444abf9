#pragma once
#include "core/windows/base/uDialogoBase.h"

#include <QString>

class QLabel;
class QPushButton;
class QSpinBox;
class TGradeConsulta;
class TformComerciosFormulario;
class TPagamentosVenda;

// The bill split of the open sale in the sale window that opens it (".:: Divisão da Conta ::.").
// Double clicking a line marks it as being paid now (or takes its mark off); the payment
// buttons are the sale window's own, so a button hidden there does nothing here. Once the
// amount settled covers every marked line (within 0.10), the lines being paid become paid.
// The marks are the lines' own split marks: their production state is never touched.
class TformComerciosFinanceiroDivisao : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformComerciosFinanceiroDivisao(TformComerciosFormulario* venda);

    QString comercioid;

    TGradeConsulta* gradeItens;
    TGradeConsulta* gradePagamentos;
    QSpinBox* edPessoas;
    QLabel* lbTotal;
    QLabel* lbRecebido;
    QLabel* lbRestante;
    QLabel* lbVrPessoa;
    QLabel* lbRestanteDividido;
    QLabel* lbVrItens;
    QPushButton* btnDinheiro;
    QPushButton* btnPix;
    QPushButton* btnCartaoCredito;
    QPushButton* btnCartaoDebito;
    QPushButton* btnPrazo;
    QPushButton* btnOutros;

    // The figures again, from the sale window's entries and totals.
    void calcularValores();
    // Double click on the current line.
    void alternarLinha();
    void excluirLancamento();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void carregarLinhas(const QString& manterChave = QString());
    void carregarPagamentos();
    // A payment button of the sale window, then the figures and the paid lines.
    void pagar(void (TPagamentosVenda::*botao)());
    void pessoasAlteradas(int pessoas);
    TformComerciosFormulario* m_venda;
    QString m_titulo;
    bool m_carregando = false;
};
