#pragma once
#include "core/access/tabelaPermissoes.h"
#include "core/windows/base/uFormularioBase.h"

class QTabWidget;
class TGradeConsulta;

// One property with the lists of its rooms and its areas. Each room or area action saves the
// property first; a save from the rooms or areas tab keeps the window open.
class TformImoveisFormulario : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformImoveisFormulario(QWidget* pai = nullptr);

    QTabWidget* abas;
    TGradeConsulta* GridComodos;
    TGradeConsulta* GridAreas;

    void novoComodo();
    void editarComodo();
    void excluirComodo();
    void novaArea();
    void editarArea();
    void excluirArea();
    void carregarComodos(const QString& manterId = QString());
    void carregarAreas(const QString& manterId = QString());

protected:
    QVariantMap valoresNovo() const override;
    QString permissao() const override { return textoPermissao(Permissao::CadastrarImoveis); }
    bool validar() override;
    void aoCarregar() override;
    bool aposGravar() override;

private:
    // The property's save before a room or area window opens.
    bool gravarAntes();
    bool m_gravandoAntes = false;
};
