#pragma once
#include <QString>

class QLineEdit;
class QWidget;

// Pieces shared by the windows of a person's account: the credit-sale ledger, the settlement
// of several entries, the prepaid balance and the person's trade.

// The person picker; the picked id (empty when cancelled).
QString escolherPessoaConta(QWidget* pai);
// The picker for the window's person: a pick becomes *pessoaid and its name shows in nome.
// False, nothing changed, when none was picked.
bool trocarPessoaConta(QWidget* pai, QString* pessoaid, QLineEdit* nome);
