#pragma once
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <functional>

// A text generator of the thermal print window: given the width W and the print option, the
// whole text. Called again whenever the width changes.
using TFuncaoGerarTexto = std::function<QString(int largura, const QString& opcaoimpressao)>;

// What the payment voucher fills before printing its receipt.
struct DadosReciboPagamento
{
    QString reciboCliente;      // the payer's name
    QString reciboDocumento;    // the line "CPF: " + the payer's document
    QString reciboForma;        // payment method
    QString reciboValorPago;    // "R$ 12,50" as the voucher shows it
    QString reciboReferente;    // what the payment refers to
    QString reciboValorExtenso; // the amount in words
};

// The payment receipt, W columns wide: the selected company's name, document and address
// centred, the print time, the payer, the amount, what it refers to, the employee, the
// thank-you lines, the site and the program's version; every line ends in CR LF. agora null:
// the current time.
QString gerarTextoRecibo(const QSqlDatabase& db, const DadosReciboPagamento& dados, int largura, const QDateTime& agora = {});
