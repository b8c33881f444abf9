#pragma once
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/base/uDialogoBase.h"

#include <QString>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The voucher of a payment or receipt: for one entry (lancamentoid) or for data typed by hand,
// printed as plain text on the receipt printer or as an A4 page from a report template. The
// amount in words follows the amount as it is typed.
class TformRecibo : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformRecibo(QWidget* pai = nullptr);

    QString lancamentoid; // empty: a blank receipt filled by hand

    QLineEdit* numero;
    QComboBox* modelo;
    QComboBox* tipoimpressora;
    QComboBox* edForma;
    QLineEdit* nome;
    QLineEdit* docfin;
    CampoMoeda* valor;
    QLineEdit* valorextenso;
    CampoData* data;
    QPlainTextEdit* referente;
    QPushButton* btnImprimir;

    // The amount in words of "Valor" (unchanged while the text is not a number).
    void carregarValorExtenso();
    // "Imprimir": the amount written with thousands and two decimals, then the chosen print.
    void imprimir();
    // The plain-text receipt as the receipt printer gets it.
    QString textoTermico(int colunas) const;
    // The A4 page of the chosen model; false with the reason in erro.
    bool montarA4(struct RelatorioPronto* r, QString* erro) const;

protected:
    bool aoPrimeiraExibicao() override;

public:
    void done(int resultado) override;

private:
    void carregarLancamento();
};
