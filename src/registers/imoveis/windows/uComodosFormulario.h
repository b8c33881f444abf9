#pragma once
#include "core/access/tabelaPermissoes.h"
#include "core/windows/base/uFormularioBase.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QSlider;
class QTabWidget;

// One room or place of a property, with the production-ticket printer of the place: the
// printer (by its queue name), the line width and the font, kept under the place's id in
// impressoracupom.ini. The printer settings of a room not saved yet are written with its
// first save; a new room closed without saving leaves none behind.
class TformComodosFormulario : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformComodosFormulario(QWidget* pai = nullptr);

    // For a new room only: its property and its use ("1" or empty).
    QString imovelid;
    QString entrega;
    QString locacao;

    QTabWidget* abas;
    QListWidget* listaImpressoras;
    QLabel* lbImpressora;
    QSlider* sliderColunas;
    QLabel* lbColunas;
    QPlainTextEdit* amostraFonte;

    // The printer list's choice (-1: "Não Imprimir").
    void escolherImpressora(int indice);
    void gravarColunas();
    void escolherFonte();

protected:
    QVariantMap valoresNovo() const override;
    QString permissao() const override { return textoPermissao(Permissao::CadastrarComodos); }
    bool validar() override;
    void aoCarregar() override;
    bool aposGravar() override;

private:
    void carregarImpressora();
    void mostrarImpressora();
    // Writes what changed when the room is stored; a new room's changes wait for its save.
    void gravarImpressoraSeGravado();

    bool m_carregando = false;
    bool m_impressoraAlterada = false;
    bool m_colunasAlteradas = false;
    bool m_fonteAlterada = false;
};
