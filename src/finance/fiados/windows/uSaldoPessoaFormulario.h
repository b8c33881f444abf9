#pragma once
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/base/uDialogoBase.h"
#include "finance/fiados/funcaoSaldoPessoa.h"

#include <QDateTime>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// Writes one entry of a customer's prepaid balance: a recharge, a consumption (possibly paying
// a sale) or an adjustment (funcaoSaldoPessoa.h).
class TformSaldoPessoaFormulario : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformSaldoPessoaFormulario(QWidget* pai = nullptr);

    QString pessoaid;
    QString lancamentoid;
    QString caixaid;
    int operacao = 6;
    double valorMaximo = 1000000;
    TfuncaoForm funcaoForm = TfuncaoForm::tpIndefinido;
    QString comercioid;
    QDateTime dataInicial = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    QDateTime dataFinal = QDateTime::currentDateTime();

    QLabel* lbValor;
    CampoMoeda* edValor;
    QComboBox* edFormaPagamento;
    QLabel* lbDescricao;
    QPlainTextEdit* edDescricao;
    QLineEdit* edPessoa;
    QLineEdit* edCaixa;
    QLabel* lbSaldoRestante;

    void confirmar();
    // Typing the amount: the rest the customer would have.
    void atualizarRestante();

protected:
    bool aoPrimeiraExibicao() override;

private:
    SaldoPessoa m_saldo;
    UltimaRecarga m_ultima;
};

// The "Saldo" payment of a sale: the consumption form for the rest to pay, or the message when
// nothing is left to pay.
void saldoPessoaPagarComercio(QWidget* pai, const QString& pessoaId, const QString& comercioId, double resto);
