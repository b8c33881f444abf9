#pragma once
#include "core/windows/base/uPesquisaBase.h"

class QLabel;
class QLineEdit;
class QRadioButton;

// ".:: Controle de Estoque ::.": every listed price of one property with its balance, values
// and situation, filtered in memory; opens the manual movement of a price and optimises the
// counts of the listed rows. The caller sets imovelid (the selected property) and shows it
// modally.
class TformEstoquesPesquisa : public TformPesquisaBase
{
    Q_OBJECT
public:
    explicit TformEstoquesPesquisa(QWidget* pai = nullptr);

    QString imovelid;

    QRadioButton* rbTipoTodos;
    QRadioButton* rbTipoProdutos;
    QRadioButton* rbTipoComplementos;
    QRadioButton* rbTipoInsumos;
    QLineEdit* edQtdMinima;
    QLineEdit* edQtdMaxima;
    QLineEdit* edCategoria;
    QRadioButton* rbSituacaoTodos;
    QRadioButton* rbSituacaoBaixo;
    QRadioButton* rbSituacaoZerado;
    QRadioButton* rbSituacaoNormal;
    QLineEdit* edNomePreco;
    QLineEdit* edBarras;
    QLineEdit* edNomeItem;
    QLineEdit* edImovel;
    QLabel* lblTotal;
    QPushButton* btnConfiguracoes;

    // Reloads the list from the database and filters it.
    void carregar();
    // Hides the rows the filters leave out; false (told to the user) for a number box that
    // does not hold a number.
    bool aplicarFiltros();
    // "Alterar Estoque [F2]".
    void alterarEstoque();
    // "Otimizar Estoque...".
    void otimizarEstoque();

protected:
    ConsultaSQL consulta() override;
    bool aoMostrar() override;
    void cadastrar() override { alterarEstoque(); }
    void editar() override { alterarEstoque(); }
    QString tituloRelatorio() const override;

private:
    void trocarEmpresa();
};
