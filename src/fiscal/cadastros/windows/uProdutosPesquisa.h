#pragma once
#include "core/windows/base/uPesquisaBase.h"

class QLineEdit;

// The item-price picker of the fiscal set-up: every active price with its item and category,
// narrowed in memory by category, item name and price name. After a pick its rows stay
// readable: the price's columns, then the item's, plus itemnome, precoid and categorianome
// (a name both tables share reads the price's).
class TformProdutosPesquisa : public TformPesquisaBase
{
    Q_OBJECT
public:
    explicit TformProdutosPesquisa(QWidget* pai = nullptr);

    QLineEdit* edCategoria;
    QLineEdit* edNome;
    QLineEdit* edPreco;

    void aplicarFiltro();

protected:
    ConsultaSQL consulta() override;
    bool aoSelecionar() override;
};
