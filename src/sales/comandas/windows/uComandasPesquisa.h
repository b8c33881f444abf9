#pragma once
#include "core/windows/base/uPesquisaBase.h"

class CampoPesquisa;
class QPushButton;

// The order-tab cards of the selected company (and those of every company): the register, and
// the picker of the order-tab screen's "Novo Pedido" (modoPesquisa = 1, then itemSelecionado).
// The number box (edPesquisa) finds a card by barcode, number or part of its name.
class TformComandasPesquisa : public TformPesquisaBase
{
    Q_OBJECT
public:
    explicit TformComandasPesquisa(QWidget* pai = nullptr);

    CampoPesquisa* edEmpresa;
    QPushButton* btnGerarVarias;
    QPushButton* btnPesquisar;

    // "Gerar Várias": the range generator (preset with the given texts), then the list again.
    void gerarVarias(const QString& inicial = QString(), const QString& final = QString(),
                     const QString& formato = QString());
    // Enter in the number box: one card listed opens or picks it; none selects the text.
    void confirmarNumero();

protected:
    ConsultaSQL consulta() override;
    void definirModo() override;
    bool aoMostrar() override;
    std::unique_ptr<TformFormularioBase> criarFormulario(bool novo) override;
    void teclaF3() override;
    // A removed card leaves every list (status -1); the generator brings it back.
    void excluir() override;
    void showEvent(QShowEvent* e) override;
};
