#pragma once
#include "core/windows/base/uPesquisaBase.h"
#include "registers/pessoas/funcaoPessoas.h"

class CampoPesquisa;
class QAction;
class QToolButton;

// The people of the account: filters, register, edit, remove, print, the person picker of the
// whole program (modoPesquisa = 1) and the credit-sale accounts (modoFiados = 1).
class TformPessoasPesquisa : public TformPesquisaBase
{
    Q_OBJECT
public:
    explicit TformPessoasPesquisa(QWidget* pai = nullptr);

    int modoFiados = 0;
    QString categoriaid;        // category filter, set by the category box
    QString aniversariantesmes; // "01" to "12": born in that month
    QString filtroPermissao;    // not empty: employees only (people holding some right)

    CampoPesquisa* edCategoria;
    QToolButton* btnAniversariantes;
    QToolButton* btnConfiguracoes;
    QAction* acaoAtualizarOnline;
    QPushButton* btnVerConta;
    QLabel* lbTotal;

    // "Ver Conta": the person's credit-sale ledger.
    void verConta();
    // "Atualizar Dados Online...": the cloud refresh, on a pool thread.
    void atualizarOnline();

protected:
    ConsultaSQL consulta() override;
    std::function<FiltroSemPausa()> filtroSemPausa() override;
    bool aoMostrar() override;
    void cadastrar() override;
    void editar() override;
    void excluir() override;
    std::unique_ptr<TformFormularioBase> criarFormulario(bool novo) override;
    void teclaF3() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Enter in the search box; false leaves it to the standard Enter (on to the next control).
    bool enterNaBusca(Qt::KeyboardModifiers modificadores);
    // Enter on a list of exactly one row acts as a double click; false: it did nothing.
    bool enterNaLinhaUnica();
    FiltroPessoas filtroAtual() const;
};
