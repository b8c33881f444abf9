#pragma once
#include "core/windows/base/uDialogoBase.h"

#include <QStringList>

class QComboBox;
class QPushButton;

// The editor of the main window's twenty shortcut buttons: one chooser per button with the
// commands a button may carry, grouped by module. It starts from the buttons as the main window
// shows them and writes botoes.ini on "Salvar [F4]"; Esc leaves without saving.
class TformBotoesInicial : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformBotoesInicial(QWidget* pai = nullptr);

    QComboBox* chooser(int n) const { return m_choosers.value(n - 1); } // 1..20
    // The action key of each choice row ("" for the empty row and the group headers).
    const QStringList& chaves() const { return m_chaves; }

    // Fills the lists and preselects the buttons of the main window (done once after showing).
    void carregarListas();
    void btnSalvarClick();
    void btnLimparClick();

    int grupoatual = 0;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QList<QComboBox*> m_choosers;
    QStringList m_chaves;
    QPushButton* m_salvar = nullptr;
    bool m_carregado = false;
};
