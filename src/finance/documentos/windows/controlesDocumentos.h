#pragma once
#include <functional>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QString;
class QVBoxLayout;
class QWidget;

// The column of a document window: a caption and its control across the top (the model, the
// receipt's number); the window adds the rest below it.
QVBoxLayout* colunaDocumento(QDialog* janela, const QString& rotulo, QWidget* controle);

// The last line of the document windows (receipts, booklets): "Imprimir" (btnImprimir, running
// imprimir) and "Fechar [ESC]", on the right.
QHBoxLayout* linhaImprimirFechar(QDialog* janela, QPushButton*& btnImprimir, std::function<void()> imprimir);
