#pragma once
#include <QString>

class QComboBox;
class QWidget;

// The payment-method box of the dialogs that write or print one entry: editable, the standard
// methods listed, "DINHEIRO" shown, typed text in upper case (the methods are kept and
// compared as the list spells them) and at most 50 characters.
QComboBox* campoFormaPagamento(QWidget* pai, const QString& nome);
