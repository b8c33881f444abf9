/*
 * Declares the form that edits a fiscal operation together with its CFOP rules. The base class
 * drives it through the protected overrides, while the public rule methods each open or change a
 * rule and then reload the grid through carregarRegras.
 */
#pragma once
#include "core/windows/base/uFormularioBase.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TGradeConsulta;

// One fiscal operation with the grid of its CFOP rules. Rules are added once the operation
// has been saved and opened again.
class TformOperacoesFiscaisFormulario : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformOperacoesFiscaisFormulario(QWidget* pai = nullptr);

    QTabWidget* abas;
    TGradeConsulta* GridRegras;
    QPushButton* btnCadastrarRegra;
    QPushButton* btnEditarRegra;
    QPushButton* btnExcluirRegra;
    QPushButton* btnFecharRegras;
    QPushButton* btnPadraoSimples;
    QPushButton* btnPadraoTributos;
    QPushButton* btnAliquotasUF;
    // Held as a plain QLabel because the clickable class behind it exists only inside the .cpp
    // file.
    QLabel* lbAliquotaExterno;
    QPlainTextEdit* memoAvancado;

    // Reads the rules of the current id, so the record must be loaded first.
    void carregarRegras(const QString& manterId = QString());
    void cadastrarRegra();
    void editarRegra();
    void excluirRegra();
    void abrirRegrasICMS();
    void abrirAliquotasUF();

protected:
    QVariantMap valoresNovo() const override;
    QString permissao() const override;
    bool aoMostrar() override;
    void aoCarregar() override;
    bool validar() override;
    bool aposGravar() override;

private:
    // The window's pages.
    QWidget* montarAbaRegras();
    QWidget* montarAbaAliquotas();
    QWidget* montarAbaIdentificacao();
    QWidget* montarAbaTransporte();
    QWidget* montarAbaAdicionais();
};
