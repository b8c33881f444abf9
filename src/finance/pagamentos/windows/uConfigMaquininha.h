#pragma once
#include "core/windows/base/uDialogoBase.h"

#include <QList>

class QFormLayout;
class QPushButton;

// What the card-terminal settings windows share: only a user allowed to configure the terminals
// sees them (told, then the window closes) or saves from them, the stored settings go into the
// boxes on every show, a save ends confirmed and closes the window, and the layout: the form over
// a line with the window's own buttons on the left and cancel and save on the right; F4 saves,
// Esc leaves.
class TformConfigMaquininha : public TformDialogoBase
{
    Q_OBJECT
public:
    // "Salvar [F4]".
    void salvar();

protected:
    using TformDialogoBase::TformDialogoBase;
    // The stored settings into the boxes; a stored secret never goes back into its box.
    virtual void exibirConfiguracoes() = 0;
    // The window's checks and write: the confirmation to show once saved; empty when nothing was
    // saved, erro telling why (empty when the window told already).
    virtual QString gravarConfiguracoes(QString* erro) = 0;
    void showEvent(QShowEvent* e) override;
    void montarJanela(QFormLayout* form, const QList<QPushButton*>& proprios, QPushButton* cancelar,
                      QPushButton* salvarBotao);
};
