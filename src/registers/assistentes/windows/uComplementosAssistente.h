#pragma once
#include "core/windows/base/uDialogoBase.h"
#include "registers/assistentes/funcaoAssistentesItens.h"
#include "registers/assistentes/funcaoComplementosAssistente.h"

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

// Creates in one run, for one product category, the products typed or pasted as lines
// "NAME;PRICE", up to three groups of complements with their options, and complements offered
// for the whole category (funcaoComplementosAssistente), then closes. The category's own
// options for its general complements are written as soon as they change.
class TformComplementosAssistente : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformComplementosAssistente(QWidget* pai = nullptr);

    QString categoriaid;

    struct ControlesGrupo
    {
        QLineEdit* nome;
        QSpinBox* minimo;
        QSpinBox* maximo;
        QCheckBox* diversos;
        QPlainTextEdit* lista;
    };

    QLabel* edCatProd;
    QPlainTextEdit* ListaProdutos;
    std::array<ControlesGrupo, 3> grupos;
    QLineEdit* edCategoria;
    QSpinBox* edMinCat;
    QSpinBox* edMaxCat;
    QCheckBox* VariosCat;
    QPlainTextEdit* ListaCplCategorias;
    QLabel* lbProdutos;
    QLabel* lbComplementos;
    QLabel* lbTotal;
    QPlainTextEdit* memoLog;

    // "Gerar Cadastros dos Produtos e Complementos [F4]".
    void btnSalvarClick();
    void atualizarContadores();
    int totalItens() const;
    EntradaComplementos entrada() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void mostrarOpcoesCategoria();
    CategoriaAssistente m_categoria;
    bool m_preparado = false;
};
