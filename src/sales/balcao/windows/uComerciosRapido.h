#pragma once
#include <optional>
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/base/uDialogoBase.h"
#include "sales/balcao/funcaoVendaRapida.h"

#include <QDateTime>
#include <QString>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class TGradeConsulta;

// The quick counter sale by category (".:: Tela de Venda Rápida por Categoria ::."): products
// picked with double clicks or read by barcode go into the cart (a work file of this
// workstation); confirming writes the whole sale at once and starts the next one.
class TformComerciosRapido : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformComerciosRapido(QWidget* pai = nullptr);

    QString comercioid;
    QDateTime abertura;
    QString pessoaid;
    double total = 0;

    TGradeConsulta* gridCategorias;
    TGradeConsulta* gridProdutos;
    QTableWidget* gridPedido;
    QLineEdit* edBarras;
    QComboBox* cbFormaPagamento;
    QLabel* lbValorRecebido;
    CampoMoeda* edValorRecebido;
    QLabel* lbTroco;
    CampoMoeda* edTroco;
    QLabel* lbTrocoValor;
    QLineEdit* edPessoa;
    QLabel* lbTotal;
    QLineEdit* edTotal;
    QLabel* lbMensagem;
    QCheckBox* checkEditarQuantidade;
    QCheckBox* checkAutoReceberValorTotal;
    QCheckBox* checkImprimirCupom;
    QPushButton* btnConfirmar;

    void novaVenda();
    void reiniciarVenda();
    void adicionarProduto();
    void edBarrasEnter();
    void removerUmaUnidade();
    void editarQuantidade();
    void excluirItem();
    void calcularTotal();
    void confirmarVenda();
    void escolherPessoa();
    void trocarCaixa();
    void trocarImovel();

    CarrinhoVendaRapida& carrinho() { return m_carrinho; }

protected:
    void showEvent(QShowEvent* e) override;
    void done(int resultado) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    // Left: the categories over their products.
    void montarCategoriasEProdutos(QHBoxLayout* raiz);
    // Right: the barcode, the cart, the payment boxes, the options and the confirm button.
    void montarPedido(QHBoxLayout* raiz);
    // Payment method, change, received value, customer and total, one row each.
    QGridLayout* montarPagamento();
    // The cart's context menu and its double click (one unit less).
    void ligarMenuDoPedido();
    // Picking a category or product, the change as the cash is typed, the message's timeout.
    void ligarGradesETroco();
    // The fields' own Enter, the payment method on leaving, the customer picker, the cart's
    // Backspace and the window's function keys.
    void ligarTeclas();
    void recarregarPedido();
    void recarregarProdutos();
    void formaPagamentoSaida();
    // totalEtiqueta: the price a scale label printed, the line's total unless the quantity
    // dialog changes the quantity.
    bool adicionarPreco(const QString& precoId, double quantidade, std::optional<double> totalEtiqueta = std::nullopt);
    bool exigirCaixa();
    QString linhaAtual() const;
    // The cart's change on the current line (none: nothing), its refusal told, the order shown again.
    void alterarLinhaAtual(bool (CarrinhoVendaRapida::*alterar)(const QString&, QString*));

    CarrinhoVendaRapida m_carrinho;
    QTimer* m_timerMensagem;
    bool m_fechar = false;
};
