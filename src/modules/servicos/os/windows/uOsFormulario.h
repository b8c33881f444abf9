#pragma once
#include "core/windows/base/uFormularioBase.h"
#include "modules/servicos/os/funcaoOs.h"

#include <QHash>

class CampoVinculo;
class QDateTimeEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TGradeConsulta;

// The record of one service order: client, opening and closing, description and status; its
// tasks, the statement of its entries and the lines of its four documents (sale, purchase,
// production, stock issue), which open in the sale window under the ids the order reserved.
// There is no save button: every action that opens another window saves the order first (a
// refused check stops it), the client pick stores it at once, and closing saves a stored order
// (a new one no action stored is dropped); F4 and F5 save it. "Encerrar O.S." (a button, never a
// key) closes the order when no task is pending and none of its documents is open. The opener
// sets id and, for a new order, the presets.
class TformOsFormulario : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformOsFormulario(QWidget* pai = nullptr);

    QString pessoaid, contratoid, projetoid, chamadoid, descricao;

    CampoVinculo* edCliente;
    QDateTimeEdit* edAbertura;
    QDateTimeEdit* edFechamento;
    QPushButton* lbAbertura;
    QPushButton* lbFechamento;
    QPlainTextEdit* edDescricao;
    QLabel* lbstatus;
    QTabWidget* abas;
    TGradeConsulta* gridTarefas;
    QPushButton* btnConcluida;
    QPushButton* btnPendente;
    QPushButton* btnAdicionarTarefa;
    TGradeConsulta* gridExtrato;
    QPushButton* btnGerar;
    QPushButton* btnAdicionarLancamento;
    QPushButton* btnEditarLancamento;
    QPushButton* btnExtrato;
    QPushButton* lbExtrato;
    QHash<DocumentoOs, QPushButton*> botoesDocumentos;
    QHash<DocumentoOs, TGradeConsulta*> gradesDocumentos;
    QPushButton* btnEncerrar;
    QPushButton* btnFechar;

    // Checks and stores the order; false when refused (the user was told).
    bool salvarOs();
    // "Encerrar O.S.".
    void encerrar();
    // "Venda", "Compra", "Produção", "Saída".
    void abrirDocumento(DocumentoOs documento);
    void escolherCliente();
    void carregarTarefas();
    void carregarExtrato();
    bool armazenada() const;

    // The person picker (tests replace it); answers the id, empty when closed without a pick.
    std::function<QString(QWidget*)> escolherPessoa;

public:
    void done(int resultado) override;

protected:
    QVariantMap valoresNovo() const override;
    QString permissao() const override;
    bool aoMostrar() override;
    void aoCarregar() override;
    bool validar() override;
    bool salvar() override;

private:
    // The client, dates and description, and the buttons of the order's documents.
    QWidget* montarTopo();
    QWidget* paginaTarefas();
    QWidget* paginaExtrato();

    QString coluna(const QString& nome) const;
    QHash<DocumentoOs, QString> idsDocumentos() const;
    void carregarItens(DocumentoOs documento);
    void mostrarCliente();
    void marcarTarefa(bool concluida);
    void abrirTarefa(bool nova);
    void abrirFinanceiro(const std::function<void()>& acao);
    void preencherAgora(const QString& coluna);
};
