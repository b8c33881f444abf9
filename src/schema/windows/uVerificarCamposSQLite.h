#pragma once
#include "schema/tabelas/tabelasSchema.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The column-check tool. Its memo is where the column completion writes its lines: at start-up
// the window is created without being shown so that the pass has its memo; from the main menu
// it is shown modally, maximised, and the user runs the pass with "Verificar" or marks every
// row for upload again with "Reinciar Sync".
class TformVerificarCamposSQLite : public QDialog
{
    Q_OBJECT
public:
    explicit TformVerificarCamposSQLite(QWidget* pai = nullptr);

    QPlainTextEdit* log() const { return m_log; }
    // Appends each line to the memo.
    EscritorLog escritorLog();

public slots:
    // The column completion on the main connection, between two time-stamped lines.
    void verificar();
    // ReiniciarSync in mode 0 on the main connection, into the memo.
    void reiniciarSync();

private:
    QPlainTextEdit* m_log = nullptr;
    QPushButton* m_verificar = nullptr;
    QPushButton* m_reiniciarSync = nullptr;
    QPushButton* m_fechar = nullptr;
};
