#pragma once
#include "core/windows/base/uPesquisaBase.h"

class CampoVinculo;
class QButtonGroup;
class QDateEdit;
class QLineEdit;

// The projects of the selected company (and the shared ones) started in a period, by status,
// category, name or description: opens, creates, removes and prints them. With
// modoPesquisa = 1 it is the program's project picker.
class TformProjetosPesquisa : public TformPesquisaBase
{
    Q_OBJECT
public:
    explicit TformProjetosPesquisa(QWidget* pai = nullptr);

    CampoVinculo* edEmpresa;
    QDateEdit* datainicial;
    QDateEdit* datafinal;
    QLineEdit* edCategoria;
    QLineEdit* edNomeDescricao;
    QButtonGroup* grupoStatus; // ids: 0 Ativo, 1 Encerrado, 2 Cancelado
    QPushButton* btnFiltrar;

protected:
    ConsultaSQL consulta() override;
    std::unique_ptr<TformFormularioBase> criarFormulario(bool novo) override;
    void excluir() override;
    QString tituloRelatorio() const override;
    bool aoMostrar() override;
};
