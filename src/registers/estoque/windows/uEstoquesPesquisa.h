#pragma once
#include "core/windows/base/uPesquisaBase.h"

class CampoPesquisa;
class QLabel;
class QLineEdit;
class QRadioButton;
class TformRelatorioGenerico;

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
    CampoPesquisa* edImovel;
    QLabel* lblTotal;
    QPushButton* btnConfiguracoes;

    // Reloads the list from the database and filters it.
    void carregar() { filtrar(); }
    // Hides the rows the filters leave out; false (told to the user) for a number box that
    // does not hold a number.
    bool aplicarFiltros();
    // "Editar Item": the item record window of the row's item.
    void editarItem();
    // "Otimizar Estoque...".
    void otimizarEstoque();
    // "Imprimir": the rows the filters keep, with their count and totals under them.
    void imprimirPosicao();
    void prepararImpressao(TformRelatorioGenerico& relatorio);

protected:
    ConsultaSQL consulta() override;
    bool aoMostrar() override;
    // "Alterar Estoque [F2]" (also F4 and a double click): the manual movement of the row's price.
    std::unique_ptr<TformFormularioBase> criarFormulario(bool novo) override;
    void editar() override { cadastrar(); }
    void teclaF3() override { carregar(); }
    QString tituloRelatorio() const override;

private:
    void trocarEmpresa();
};
