#pragma once
#include "registers/categorias/ganchosCategorias.h"
#include "core/windows/base/uFormularioBase.h"

#include <functional>

class ModeloConsulta;
class QAction;
class QButtonGroup;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TGradeConsulta;

// The record window of one category; for product categories and groups of complements also
// the complement settings and the linked complements, for product categories the
// half-and-half settings.
class TformCategoriasFormulario : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformCategoriasFormulario(QWidget* pai = nullptr);

    QString tipodecategoria;
    QString titulo;

    // Neighbours provided by the complement registers (the hooks ganchosCategorias()); while
    // unset, including and editing links are hidden (removing a link needs neither).
    // The complement picker: the picked complement's price id, empty when none.
    static inline auto& escolherComplemento = ganchosCategorias().escolherComplemento;
    // The complement link window for the link id (new or existing) of this category; precoId
    // is the picked price for a new link, empty when editing.
    static inline auto& abrirVinculoComplemento = ganchosCategorias().abrirVinculoComplemento;

    QTabWidget* abas;
    QLineEdit* edNome;
    QPlainTextEdit* edDescricao;
    QButtonGroup* status;
    QButtonGroup* online;
    QWidget* grupoOnline;
    CampoPesquisa* edEmpresa;
    TGradeConsulta* GridComplementos;

    // The linked complements list.
    ModeloConsulta* complementos() const;
    void carregarComplementos(const QString& manterId = QString());
    void incluirComplemento();
    void editarComplemento();
    void removerComplemento();

    void done(int resultado) override;

protected:
    QVariantMap valoresNovo() const override;
    QString permissao() const override { return "Cadastrar " + titulo; }
    bool aoMostrar() override;
    void aoCarregar() override;

private:
    QString vinculoAtual() const;

    QPushButton* m_btnIncluir;
    QAction* m_acEditar;
    QAction* m_acIncluir;
};
