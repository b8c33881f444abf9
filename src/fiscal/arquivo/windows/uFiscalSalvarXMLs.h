#pragma once
#include "core/windows/base/uDialogoBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The monthly export for the accountant: the issuer's NF-e and NFC-e XML files of a month and
// their PDFs in one ZIP file, the unsent ones set aside first.
class TformFiscalSalvarXMLs : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformFiscalSalvarXMLs(QWidget* pai = nullptr);

    QString CNPJ_EMITENTE; // preset by the caller
    QString caminhoCNPJ;   // the issuer's archive folder, set on show

    QLabel* edCNPJ;
    QLineEdit* edAno;
    QComboBox* edMes;
    QPushButton* btnExcluir;
    QPushButton* btnFecharJanela;

    // "Exportar XMLs": checks the year and month, asks where to save, then exportarPara.
    void exportarXMLs();
    // The export into that file; false when nothing was written (the operator was told why).
    bool exportarPara(const QString& caminhoZip);
    // The proposed file name for the chosen month.
    QString nomeProposto() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool verificarPeriodo();
};
