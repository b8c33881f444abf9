#pragma once
#include "core/windows/base/uDialogoBase.h"

class QLabel;
class TGradeConsulta;

// Picks one active variant of an item. The caller sets itemid and the text of lbitem (the item's
// name), shows the window modally and reads itemSelecionado: the chosen price, empty when
// cancelled. An item with one variant answers it without asking; one without any is told so.
class TformPrecosEscolha : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformPrecosEscolha(QWidget* pai = nullptr);

    QString itemid;
    QString itemSelecionado;

    QLabel* lbitem;
    TGradeConsulta* grade;

    // "Selecionar [F3]": the current row, and close.
    void selecionar();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void carregar();
};
