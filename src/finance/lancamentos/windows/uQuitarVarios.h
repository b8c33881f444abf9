#pragma once
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/base/uDialogoBase.h"

#include <QDateTime>
#include <QString>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TGradeConsulta;

// Settles a customer's open receivables (operacaodestino 1) or a supplier's open payables (-1)
// with one amount, oldest due date first (funcaoQuitarVarios.h), and optionally prints a
// receipt. Its openers set operacaodestino and may preset the person.
class TformQuitarVarios : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformQuitarVarios(QWidget* pai = nullptr);

    int operacaodestino = 1;
    QString pessoaid;
    double saldodevedor = 0;

    QLineEdit* edPessoa;
    QLineEdit* eddocfin;
    TGradeConsulta* grade;
    QLineEdit* edCaixa;
    CampoMoeda* edValorRecebido;
    QComboBox* edForma;
    QLineEdit* edEmissao;
    QLineEdit* edSaldoDevedor;
    QPlainTextEdit* edObs;
    QComboBox* edCategoria;
    QWidget* painelInfo;
    QCheckBox* formQuitarVariosCheckRecibo;
    QLabel* lbitenscomprados;
    QPushButton* btnSalvar;

    // The list, the balance and the texts of the direction; false when the window must close.
    bool carregarLista();
    void btnSalvarClick();
    void trocarPessoa();
    bool escolherCaixa();

protected:
    bool aoPrimeiraExibicao() override;
    // '%' in the amount: a percentage of the balance; a press on the balance gives the amount
    // the focus.
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    // The person line above the list (with the link to the person's account).
    QHBoxLayout* montarTopo();
    // The open entries, coloured by state; a double click opens one.
    void montarGrade();
    // Register, amount, payment method, dates, notes and category of the settlement.
    void montarCamposQuitacao();
    // "Opções": change person, settle or delete the selected entry, statements, reports.
    QMenuBar* montarMenu();
    void ligarTeclas();
    // "Lançamentos...": the list as a report titled with the company and the person.
    void imprimirLancamentos();
    void mostrarCaixa();
};
