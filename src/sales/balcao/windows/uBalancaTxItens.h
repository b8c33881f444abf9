#pragma once
#include "core/windows/base/uDialogoBase.h"

#include <QStringList>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// The item file for a label-printing scale (see funcaoBalancaTxItens.h): "Gerar Arquivo TXT"
// builds the records of the running company's items, "Exportar Arquivo TXT" saves them.
class TformBalancaTxItens : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformBalancaTxItens(QWidget* pai = nullptr);

    void btnGerarClick();
    // Asks for the file; false when cancelled or not written (told).
    bool btnExportarClick();
    bool exportarPara(const QString& caminho);
    const QStringList& linhas() const { return m_linhas; }

    QCheckBox* checkSomenteKG;
    QPushButton* btnGerar;
    QPushButton* btnExportar;
    QPushButton* btnFechar;
    QTabWidget* abas;
    QPlainTextEdit* memoResultado;
    QPlainTextEdit* memoLogs;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QStringList m_linhas;
};
