#pragma once
#include "core/windows/base/uDialogoBase.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QPushButton;

// Fills a board with vacancies in one run: the ticked weekdays and half hours each get the
// chosen number of free slots. The board view opens it with the board's id.
class TformHorariosGerar : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformHorariosGerar(QWidget* pai = nullptr);

    QString quadroid;

    QList<QCheckBox*> caixasHora; // h_0000 .. h_2330, in time order
    QList<QCheckBox*> caixasDia;  // Domingo .. Sabado
    QComboBox* ed_vagas;          // "01" .. "10"
    QPushButton* bntSalvar;

    // "Salvar Horas Marcadas no Quadro": writes the whole run and closes; a failure writes
    // nothing, says why and leaves the window as it was.
    void salvar();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_preparado = false;
};
