#pragma once
#include "core/windows/base/uDialogoBase.h"
#include "sales/documento/funcaoComercioDivisao.h"

#include <QString>

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

// One unit made of fractions of several products of the same category and variant (half one
// flavour, half another). The opener (the line dialog) sets comercioid, categoriaid,
// primeiroprecoid, primeiropreconome and the work tables it owns (divisao; without them the
// window opens its own work file), shows it modally and then writes one line per fraction.
// Every opening starts with no fraction chosen; confirming needs at least quantidademinima.
class TformComerciosDivisao : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformComerciosDivisao(QWidget* pai = nullptr);
    ~TformComerciosDivisao() override;

    QString comercioid;
    QString categoriaid;
    QString primeiroprecoid;
    QString primeiropreconome;
    DivisaoItens* divisao = nullptr;
    int quantidademinima = kDivisaoMinimo;
    int quantidademaxima = kDivisaoMaximo;

    // Empties the fractions and reads the candidates again.
    void carregarCandidatos();
    // F2, double click: the current candidate becomes a fraction.
    void btnIncluirClick();
    // Delete, "Remover": the current fraction goes back.
    void btnRemoverClick();
    // F4, F5: closes when there are enough fractions.
    void btnConfirmarClick();

    QLabel* lbvariacao;
    QCheckBox* checkMeioAMeioMaiorValor;
    QCheckBox* checkMeioAMeioOutrasCategorias;
    QCheckBox* checkVariacoesDiferentes;
    QTableWidget* GridDisponiveis;
    QTableWidget* GridDivisao;
    QPushButton* btnIncluir;
    QPushButton* btnRemover;
    QPushButton* btnConfirmar;
    QPushButton* btnCancelar;

protected:
    void showEvent(QShowEvent* e) override;

private:
    DivisaoItens& trabalho();
    void exibirCandidatos();
    void exibirFracoes();

    std::unique_ptr<DivisaoItens> m_propria;
    QList<CandidatoDivisao> m_candidatos;
    QList<FracaoDivisao> m_fracoes;
};
