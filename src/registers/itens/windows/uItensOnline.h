#pragma once
#include "core/windows/base/uFormularioBase.h"

// What the online and mobile order pages show of an item: its description and whether it is
// shown ("Sim" 1, "Não" 0, "Funcionário" 2: to employees only). id is the item. The save
// stamps the row, so a change after the item was uploaded travels too.
class TformItensOnline : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformItensOnline(QWidget* pai = nullptr);

protected:
    void aoCarregar() override;

private:
    class QLabel* m_nome;
};
