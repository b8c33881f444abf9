#pragma once
#include "core/windows/base/uDialogoBase.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TGradeConsulta;

// The counter's notebook of one customer's purchases on the tab: each purchase typed in the
// panel is an open receivable; the description "PAGAMENTO" turns the panel into a payment,
// spread over the open receivables by quitarFiadosPessoa (funcaoFiados.h). Lists the
// receivables (and payments), the totals, prints, opens a receipt and the person's trade.
class TformFiados : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformFiados(QWidget* pai = nullptr);

    QString pessoaid;
    double totaldebito = 0;
    double totalcredito = 0;

    QLineEdit* edNome;
    QCheckBox* formFiadoscheckCredito;
    QCheckBox* formFiadoscheckQuitados;
    TGradeConsulta* grade;
    QLabel* lbdebito;
    QLabel* lbtotalcredito;
    QLabel* lbsaldodevedor;
    QWidget* painel;
    QComboBox* edDescricao;
    QLineEdit* edQtd;
    QLineEdit* edValorUnitario;
    QLineEdit* edCredito;
    QLineEdit* edVrTotal;
    QPushButton* bntCadastrar;
    QPushButton* btnSalvar;
    QPushButton* btnCancelar;
    QPushButton* btnEditar;

    void btnCarregarLancamentos();
    void btnCalcularTotais();
    void habilitarPagamento();
    void btnSalvarClick();
    void novo();
    void cancelar();
    void editar();
    void trocarPessoa();
    void imprimirRecibo();
    void excluir();
    void imprimirLista();
    void imprimirComTotais();

protected:
    bool aoPrimeiraExibicao() override;

private:
    // The customer, with the change and print buttons and the list's two filters.
    QGroupBox* montarCliente();
    // The receivables and payments, coloured by state; a double click edits one.
    void montarGrade();
    // Debits, credits and the balance owed.
    QHBoxLayout* montarTotais();
    // The panel where a purchase or a payment is typed.
    void montarPainelLancamento();
    // New, save, cancel, edit, the prints, the person's trade and the employee.
    QHBoxLayout* montarBotoes();
    void ligarTeclas();
    void fecharPainel();
    void atualizarTotalDigitado();
    QString corDaLinha(int linha) const;
};
