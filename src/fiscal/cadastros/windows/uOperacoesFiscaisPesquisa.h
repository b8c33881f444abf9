#pragma once
#include "core/windows/base/uPesquisaBase.h"

class QAction;
class QPushButton;

// The fiscal operations: list, and picker of the emission (set nfe or nfce and the sale's
// comerciotipo; with exactly one operation left the picker takes it at once).
class TformOperacoesFiscaisPesquisa : public TformPesquisaBase
{
    Q_OBJECT
public:
    explicit TformOperacoesFiscaisPesquisa(QWidget* pai = nullptr);

    int nfe = 0;
    int nfce = 0;
    int comerciotipo = -2;

    QPushButton* btnFerramentas;
    QAction* acOperacoesPadrao;
    QAction* acDevolucaoFornecedor;
    QAction* acExportarImportar;

    void filtrar(const QString& manterId = QString()) override;
    void cadastrarOperacoesPadrao();
    void cadastrarDevolucaoFornecedor();

protected:
    ConsultaSQL consulta() override;
    bool aoMostrar() override;
    std::unique_ptr<TformFormularioBase> criarFormulario(bool novo) override;
    void excluir() override;
    QString tituloRelatorio() const override;

private:
    bool m_escolhaUnica = false;
};
