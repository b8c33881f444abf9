#pragma once
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/base/uDialogoBase.h"
#include "finance/caixas/funcaoCaixasFechamento.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

// Opening (a closed register) or closing (an open one) of a register: the cash counted, the
// register's balance since its last opening or closing, and the expected values. Confirming
// writes the entry, the transfers and the new status in one go and shows the closing report.
class TformCaixasFechamento : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformCaixasFechamento(QWidget* pai = nullptr);

    QString caixaid;
    QString caixanome;
    double saldoinicial = 0;

    bool modoAbertura() const { return m_abertura; }
    QLineEdit* edCaixa;
    CampoMoeda* edValor;
    QLineEdit* edSaldoAbertura;
    QLineEdit* edEsperadoDinheiro;
    QLineEdit* edEsperadoTotal;
    QRadioButton* rbPagamento;
    QRadioButton* rbCategoria;
    QTableWidget* gradeBalanco;
    QLabel* lbSemLancamentos;
    QLabel* lbNotasPendentes; // finished sales of the register whose invoice is pending
    QPushButton* btnConfirmar;
    QPushButton* btnRetirada;
    QPushButton* btnNovoLancamento;
    QPushButton* btnImprimir;
    QPushButton* btnVerGrafico;

    void confirmar();
    void retirada();
    void novoLancamento();
    // The balance grid in the generic report, and as a chart.
    void imprimir();
    void verGrafico();
    // F5: the register, its balance and the expected values again.
    void recarregar();

    void done(int resultado) override;

protected:
    bool aoPrimeiraExibicao() override;

private:
    void carregarBalanco();
    // The expected values over the balance rows as loaded (on show and a click on their labels).
    void calcularEsperados();
    // The balance grid's column order and widths, kept per installation.
    void carregarColunasBalanco();
    void salvarColunasBalanco();
    // The balance rows in the order the grid shows them (the user may have sorted it).
    QList<LinhaBalancoCaixa> linhasNaOrdemDaGrade() const;
    bool m_abertura = false;
    bool m_verValores = true;
    BalancoCaixa m_balanco;
    BalancoCaixa m_porPagamento;
};
