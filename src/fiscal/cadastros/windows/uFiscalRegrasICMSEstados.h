#pragma once
#include "core/windows/base/uDialogoBase.h"

class QPushButton;
class QTableWidget;

// The internal ICMS rate, FCP and CST of every state in one editable grid. Showing it first
// writes the state rows that are missing (under ids derived from the state), so every machine
// of the account writes the same 27 rows.
class TformFiscalRegrasICMSEstados : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformFiscalRegrasICMSEstados(QWidget* pai = nullptr);

    QTableWidget* grade;
    QPushButton* btnInicializar;

    void inicializar();
    void carregar();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void gravarLinha(int linha);
    bool m_carregando = false;
};
