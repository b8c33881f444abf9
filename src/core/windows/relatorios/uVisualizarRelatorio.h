#pragma once
#include "core/reports/funcaoRelatorio.h"

#include "core/windows/base/uDialogoBase.h"

#include <QList>
#include <QStringList>

class QAction;
class QPrinter;
class QPrintPreviewWidget;

// The report preview: pages as they will print, zoom, print and save as PDF or HTML; with the
// report's rows as a table, also as a spreadsheet (.xlsx) and as text.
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

    // The rows of the report (titles first) for the spreadsheet and the text.
    void definirTabela(const QList<QStringList>& linhas);
    // Each asks for a file name and saves there (a message tells when it failed); with a
    // path, saves there without asking.
    bool salvarHTML();
    bool salvarHTML(const QString& caminho, QString* erro = nullptr);
    bool salvarPlanilha();
    bool salvarPlanilha(const QString& caminho, QString* erro = nullptr);
    bool salvarTexto();
    bool salvarTexto(const QString& caminho, QString* erro = nullptr);

    QPrintPreviewWidget* visualizacao() const { return m_visualizacao; }
    QAction* acaoPlanilha;
    QAction* acaoTexto;

private:
    bool salvarComo(const QString& tituloDialogo, const QString& arquivo, const QString& filtro,
                    bool (TformVisualizarRelatorio::*salvar)(const QString&, QString*));
    RelatorioPronto m_relatorio;
    QString m_titulo;
    QList<QStringList> m_tabela;
    QPrinter* m_impressora;
    QPrintPreviewWidget* m_visualizacao;
};

// Shows the preview modally.
void visualizarRelatorio(const RelatorioPronto& relatorio, const QString& titulo, QWidget* pai,
                         const QList<QStringList>& tabela = {});
