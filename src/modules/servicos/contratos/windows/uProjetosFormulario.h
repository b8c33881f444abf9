#pragma once
#include "core/windows/base/uFormularioBase.h"

#include <QHash>

class CampoVinculo;
class QButtonGroup;
class QDateTimeEdit;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TGradeConsulta;

// The record of one project: company, name, category, period, description, parent project
// and status, and on further tabs what points at it (its statement of entries, contracts, sale
// documents, service orders and tasks) and the people who work on it with their function.
// Each list is created from here already linked to the project and printed through the generic
// report. "Continuar..." saves the project, and so does every action that creates an entry or
// a sale document and every member action (a refused check stops it). Closing with typed
// changes that were not saved asks whether to save them. The opener sets id.
class TformProjetosFormulario : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformProjetosFormulario(QWidget* pai = nullptr);

    QTabWidget* abas;
    CampoVinculo* edEmpresa;
    QLineEdit* edNome;
    QLineEdit* edCategoria;
    QDateTimeEdit* datainicial;
    QDateTimeEdit* datafinal;
    QPlainTextEdit* edDescricao;
    CampoVinculo* edProjetoPai;
    QButtonGroup* grupoStatus;
    QPushButton* btnContinuar;

    TGradeConsulta* gridFinanceiro;
    QPushButton* btnGerar;
    QPushButton* btnAdicionarLancamento;
    QPushButton* btnEditarLancamento;
    QPushButton* btnExtrato;
    QPushButton* btnExcluirLancamento;
    QPushButton* btnQuitar;
    QPushButton* lbExtrato;
    TGradeConsulta* gridContratos;
    QPushButton* btnAdicionarContrato;
    QPushButton* btnEditarContrato;
    TGradeConsulta* gridNegociacoes;
    QHash<int, QPushButton*> botoesNegociacao; // by comercios.tipo
    TGradeConsulta* gridOs;
    TGradeConsulta* gridTarefas;
    QPushButton* btnNovaOs;
    QPushButton* btnNovaTarefa;
    TGradeConsulta* gridMembros;
    QPushButton* btnAdicionarMembro;
    QPushButton* btnRemoverMembro;
    QHash<QString, QPushButton*> botoesImprimir; // by list: "financeiro", "contratos", ...
    QPushButton* btnImprimir;
    QPushButton* btnFechar;

    // Checks and stores the project; false when refused (the user was told, "Dados" shown).
    bool salvarProjeto();
    bool armazenado() const;
    void carregarListas();
    void carregarMembros();
    void adicionarMembro();
    void removerMembro();
    void imprimirTudo();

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
    // F4 saves and the window stays open: there is no save that closes it.
    bool salvar() override;

private:
    // Each tab: its fields or its list, with the buttons that act on it.
    void montarDados();
    void montarFinanceiro();
    void montarContratos();
    void montarNegociacoes();
    void montarOperacional();
    void montarResponsaveis();
    // "Imprimir" and "Fechar Janela" in place of the record's save and cancel.
    void montarBotoesDaJanela();
    // A list's "Imprimir" at the end of its tab's bar (the service orders' prints the tasks too).
    void botaoImprimirLista(QWidget* pagina, QHBoxLayout* barra, const QString& lista);
    QString coluna(const QString& nome) const;
    void mostrarNomes();
    void abrirComSalvar(const std::function<void()>& acao);
    void abrirNegociacao(int tipo);
    void abrirContrato(bool novo);
    void abrirOs(bool nova);
    void abrirTarefa(bool nova);
    void imprimirLista(const QString& lista);
    bool edicoesPendentes() const;
    bool m_fechando = false;
};
