#pragma once
#include "core/windows/base/uPesquisaBase.h"

class QCheckBox;
class QLabel;

// One row per active price of an active item: the picker of complements (for groups and
// product categories) and of ingredients, and the register of complements. A pick leaves the
// price in itemSelecionado and its item in itemItemID.
class TformComplementosPesquisa : public TformPesquisaBase
{
    Q_OBJECT
public:
    explicit TformComplementosPesquisa(QWidget* pai = nullptr);

    QString itemItemID;

    // The kinds listed (set before showing); complements only by default.
    QCheckBox* CheckComplementos;
    QCheckBox* CheckServicos;
    QCheckBox* CheckInsumos;
    QCheckBox* CheckItensPatrimoniais;
    QCheckBox* CheckProdutos;
    QLabel* lbTotal;

    void done(int resultado) override;

protected:
    ConsultaSQL consulta() override;
    bool aoMostrar() override;
    // New and edit open the complement record on its price.
    void cadastrar() override;
    void editar() override;
    void excluir() override;

private:
    void aoEnter();
    void abrirComplemento(bool novo);
};
