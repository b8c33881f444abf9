#pragma once
#include "core/windows/base/uPesquisaBase.h"
#include "registers/imoveis/funcaoComodos.h"

class CampoPesquisa;
class QPushButton;
class QRadioButton;

// The rooms and places of the selected company: the register, the picker, the generation of
// numbered rooms and the change of the default tariff of every listed room.
class TformComodosPesquisa : public TformPesquisaBase
{
    Q_OBJECT
public:
    explicit TformComodosPesquisa(QWidget* pai = nullptr);

    QString imovelid; // only this property's rooms; set by the property box too

    CampoPesquisa* edEmpresa;
    CampoPesquisa* edImovel;
    QRadioButton* rbTodos;
    QRadioButton* rbEntrega;
    QRadioButton* rbLocacao;
    QPushButton* btnGerarVarios;
    QPushButton* btnFerramentas;

    // Which use the list shows ("Tipo"); callers may preset it before showing.
    UsoComodo uso() const;
    void definirUso(UsoComodo uso);

    // Shows each room's state in a "Situação" column (a picker of rooms for a stay).
    void mostrarSituacao(const QString& expressaoEstado);

    void gerarVarios();
    // "Alterar Tarifa Padrão de Todos os Cômodos Filtrados...": asks, needs the right to register
    // rooms, and writes every listed room in one go.
    void alterarTarifaFiltrados();

protected:
    QString m_expressaoEstado;
    ConsultaSQL consulta() override;
    std::unique_ptr<TformFormularioBase> criarFormulario(bool novo) override;
};
