#pragma once
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/base/uDialogoBase.h"
#include "registers/assistentes/funcaoPizzasAssistente.h"

#include <array>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

// The pizza menu of one product category as lists: the sizes, and per size the flavours with
// their prices and the crusts and borders with their extra prices. Opening reads the menu the
// category has; every change is kept at once in the size's slots, so switching sizes loses
// nothing; "Confirmar Cadastro de Pizzas [F4]" writes the whole menu (funcaoPizzasAssistente)
// and closes. Only the category's half-and-half settings are written while editing.
class TformPizzasAssistente : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformPizzasAssistente(QWidget* pai = nullptr);

    QString categoriaid;

    // One of the three columns: flavours, crusts or borders.
    enum Coluna { Sabores, Massas, Bordas };
    struct ControlesColuna
    {
        QLineEdit* nome;
        CampoMoeda* preco;
        QPushButton* adicionar;
        QListWidget* nomes;
        QListWidget* precos;
    };

    QLineEdit* edTamanho;
    QLabel* lbNovoTamanho;
    QListWidget* listaTamanhos;
    std::array<ControlesColuna, 3> colunas;
    QLineEdit* edCategoriaNome;
    QComboBox* edPrefixoPizza;
    QCheckBox* CheckControlarEntrega;
    QComboBox* edComboLocal;
    QCheckBox* checkMeioAMeio;
    QSpinBox* edMinimo;
    QSpinBox* edMaximo;
    QLabel* lbSabores;
    QLabel* lbMassas;
    QLabel* lbBordas;
    QLabel* lbTotal;
    QPlainTextEdit* memoLog;
    QString localid;

    void adicionarTamanho();
    void adicionar(Coluna c);
    void removerLinha(Coluna c);
    void removerTamanho();
    // A click on a size.
    void escolherTamanho(int posicao);
    void limparTudo();
    // The bottom bar's counters (also once a second).
    void atualizarContadores();
    int totalItens() const;
    // "Confirmar Cadastro de Pizzas [F4]".
    void confirmar();

    // The menu as the lists hold it now, for the generation.
    EntradaPizzas entrada() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QWidget* montarTamanhos();
    QWidget* montarColuna(Coluna coluna);
    QWidget* montarInformacoes();
    QHBoxLayout* montarBarraInferior();
    // The six slots of a size position: names and prices of flavours, crusts, borders.
    using Slots = std::array<QStringList, 6>;
    void salvarListas();
    void carregarListas();
    void carregarDoBanco();
    void mostrarCategoria();
    void editarLinha(Coluna c, int linha);

    QList<Slots> m_slots;
    int m_posicao = 0;
    bool m_preparado = false;
};
