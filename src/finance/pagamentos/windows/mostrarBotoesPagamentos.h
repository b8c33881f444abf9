#pragma once
#include "finance/pagamentos/funcaoBotoesPagamentos.h"

class QAbstractButton;
class QWidget;

// Applies the window's botoes.ini section (its objectName and the kind of document) to its
// payment buttons, found by their names (btnDinheiro, btnPOS, btnTEF, btnPix, ...; a name the
// window lacks is skipped): hides them all, shows those the section enables with the tag of the
// way they pay, lines the shown ones up left to right in their fixed order within their
// layout, and captions btnPOS for its terminal. Reads the file once; keeps nothing.
void mostrarBotoesPagamentos(QWidget* janela, int tipo);

// The way the button pays (kTagPagamento...), as the last mostrarBotoesPagamentos set it.
int tagBotaoPagamento(const QAbstractButton* botao);
