#pragma once
class QLineEdit;

// An amount box of the finance dialogs: digits, one decimal comma with two places, and "+" or
// "-" only at the start; any other key is dropped.
void configurarCaixaValor(QLineEdit* caixa);
