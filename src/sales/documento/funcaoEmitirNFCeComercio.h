#pragma once
#include <QString>

class QWidget;

inline constexpr int kModeloNFCe = 65;
inline constexpr int kModeloNFe = 55;

// Hands a sale whose fiscal checks passed to the fiscal emission window for an NFC-e
// (ganchos().vendas.emitirNotaFiscal, model 65). A finished sale stays finished: only the
// authorisation writes the invoice's key, and a failed emission must not leave a sale that was
// paid and whose stock moved as open again. The sale is stamped afterwards so the invoice data
// travels. Answers what the emission answered. Without the fiscal documents in this installation the user is told,
// nothing changes and the answer is false.
bool emitirNFCeComercio(QWidget* pai, const QString& comercioId);
