#pragma once
#include "core/reports/funcaoRelatorio.h"

#include "core/windows/base/uDialogoBase.h"

class QPrinter;
class QPrintPreviewWidget;

// The report preview: pages as they will print, zoom, print and save as PDF.
class TformVisualizarRelatorio : public TformDialogoBase
{
    Q_OBJECT
public:
    TformVisualizarRelatorio(const RelatorioPronto& relatorio, const QString& titulo, QWidget* pai = nullptr);
    ~TformVisualizarRelatorio() override;

    // The print dialog, then printing; false when cancelled or failed.
    bool imprimir();
    // Asks for a file name and saves the PDF there (a message tells when it failed).
    bool salvarPDF();
    // Saves the PDF at that path without asking.
    bool salvarPDF(const QString& caminho, QString* erro = nullptr);

    QPrintPreviewWidget* visualizacao() const { return m_visualizacao; }

private:
    RelatorioPronto m_relatorio;
    QPrinter* m_impressora;
    QPrintPreviewWidget* m_visualizacao;
};

// Shows the preview modally.
void visualizarRelatorio(const RelatorioPronto& relatorio, const QString& titulo, QWidget* pai);
