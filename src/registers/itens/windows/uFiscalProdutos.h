#pragma once
#include "core/windows/base/uDialogoBase.h"

#include <QString>

class QMenu;
class QPushButton;
class TGradeConsulta;

// The fiscal data of every active price of every active item, for the accountant: shown in a
// grid and handed out as tab-separated text (clipboard or file), as an .xlsx workbook, or as
// the generic report.
class TformFiscalProdutos : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformFiscalProdutos(QWidget* pai = nullptr);

    TGradeConsulta* DBGrid;
    QPushButton *btnFechar, *btnImprimir, *btnExportarExcel, *btnCopiarTexto;
    QMenu* popup;

    void btnFiltrarClick();
    void copiarTexto();
    // "Salvar Texto...": asks the file; salvarTextoEm writes it (false: told the user).
    void salvarTexto();
    bool salvarTextoEm(const QString& caminho);
    // "Exportar Excel": asks the file, writes the workbook and opens it with the desktop's program.
    void exportarExcel();
    bool exportarExcelEm(const QString& caminho);
    void imprimir();
    QString tituloRelatorio() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool tabelaVazia() const;
};
