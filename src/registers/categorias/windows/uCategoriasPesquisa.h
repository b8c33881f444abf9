#pragma once
#include "core/windows/base/uPesquisaBase.h"
#include "registers/categorias/funcaoCategorias.h"

class CampoPesquisa;

// The categories of one kind for the selected company: filter, register, edit, remove, print,
// and a picker for the other windows (modoPesquisa = 1, then itemSelecionado).
class TformCategoriasPesquisa : public TformPesquisaBase
{
    Q_OBJECT
public:
    explicit TformCategoriasPesquisa(QWidget* pai = nullptr);

    QString tipodecategoria; // kind listed and given to new rows ("produtos" ...)
    QString titulo;          // the kind's title: captions, rights, report title

    // The selected company; picking another one switches it for the whole program.
    CampoPesquisa* edEmpresa;

protected:
    ConsultaSQL consulta() override;
    std::function<FiltroSemPausa()> filtroSemPausa() override;
    bool aoMostrar() override;
    std::unique_ptr<TformFormularioBase> criarFormulario(bool novo) override;

private:
    FiltroCategorias filtroAtual() const;
};
