#pragma once
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/base/uFormularioBase.h"
#include "modules/servicos/contratos/funcaoContratos.h"

#include <QHash>
#include <QList>

class CampoVinculo;
class QAction;
class QButtonGroup;
class QCheckBox;
class QDateTimeEdit;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TGradeConsulta;

// The record of one service contract: its number, name, period, value and status, its six
// links (first and second person, property, room, service, equipment), and on further tabs
// what points at it: the entries (with a view filter kept in memory), the sale documents, the
// service orders and the tasks, each created from here with the contract's links preset and
// each printed through the generic report. There is no save button: "Continuar", every link
// pick and every action that opens a finance or sale window save it first (a refused check
// stops the action), and "Fechar Janela [ESC]" saves a stored contract. Closing with typed
// changes that were not saved asks whether to save them. The opener sets id (a new one
// creates the contract) and, from a project, projetoid.
class TformContratosFormulario : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformContratosFormulario(QWidget* pai = nullptr);

    QString projetoid;

    QTabWidget* abas;
    QLineEdit* edNumero;
    QLineEdit* edNome;
    QDateTimeEdit* datainicial;
    QDateTimeEdit* datafinal;
    QPushButton* lbHoje;
    CampoMoeda* edValor;
    QButtonGroup* grupoStatus;
    CampoVinculo* edContratante;
    CampoVinculo* edContratado;
    CampoVinculo* edImovel;
    CampoVinculo* edComodo;
    CampoVinculo* edServico;
    CampoVinculo* edEquipamento;
    QPushButton* btnContinuar;
    QPlainTextEdit* edDescricao;

    // "Financeiro".
    TGradeConsulta* GridFinanceiro;
    QCheckBox* checkReceber;
    QCheckBox* checkPagar;
    QCheckBox* checkCreditos;
    QCheckBox* checkDebitos;
    QCheckBox* checkTransferencias;
    QButtonGroup* grupoQuitacao; // ids: 0 Todos, 1 Pendente, 2 Quitado
    QPushButton* lbExtrato;
    QPushButton* btnGerar;
    QPushButton* btnAdicionar;
    QPushButton* btnEditar;
    QPushButton* btnExcluirLancamento;
    QPushButton* btnQuitar;
    QPushButton* btnExtrato;
    QPushButton* btnCarnes;
    QPushButton* btnImprimirFinanceiro;
    // "Negociações".
    TGradeConsulta* GridNegociacoes;
    QHash<int, QPushButton*> botoesNegociacao; // by comercios.tipo
    QPushButton* btnImprimirNegociacoes;
    // "Operacional".
    TGradeConsulta* GridOS;
    TGradeConsulta* GridTarefas;
    QPushButton* btnNovaOs;
    QPushButton* btnNovaTarefa;
    QPushButton* btnImprimirOperacional;
    QAction* acExcluirOs;
    QAction* acExcluirTarefa;

    QPushButton* btnFechar;
    QPushButton* btnImprimir;

    // Checks and stores the contract; false when refused (the user was told, first tab shown).
    bool salvarContrato();
    bool armazenado() const;
    // The entries the view filter shows now.
    int lancamentosVisiveis() const;

    void carregarLancamentos();
    void carregarNegociacoes();
    void carregarOperacional();
    void aplicarFiltroFinanceiro();
    FiltroFinanceiroContrato filtroFinanceiro() const;

    // The prints of the four lists (nothing for an empty list) and the bottom bar's all of them.
    void imprimirFinanceiro();
    void imprimirNegociacoes();
    void imprimirOperacional();
    void imprimirTudo();

    // "Quitar" on the current entry; the double click settles a term entry still open, else edits.
    void quitar();
    void abrirLancamentoAtual();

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
    // A link's box, the column that keeps its id and the table its name is read from.
    struct Vinculo
    {
        CampoVinculo* campo;
        QString coluna;
        QString tabela;
    };

    QWidget* paginaDadosBasicos();
    QGroupBox* caixaInformacoes(QWidget* pai);
    QGroupBox* caixaVinculos(QWidget* pai);
    QWidget* paginaFinanceiro();
    QHBoxLayout* filtrosFinanceiro(QWidget* financeiro);
    QHBoxLayout* botoesFinanceiro(QWidget* financeiro);
    TGradeConsulta* gradeFinanceiro(QWidget* financeiro);
    QWidget* paginaNegociacoes();
    QWidget* paginaOperacional();
    QTabWidget* abasOperacional(QWidget* operacional);
    QWidget* paginaDetalhes();
    // "Fechar Janela [ESC]" and "Imprimir" in place of the record's save and cancel.
    void montarBotoesDaJanela();

    QString coluna(const QString& nome) const;
    // The contract's person that an entry of that operation belongs to.
    QString pessoaDoLancamento(int operacao) const;
    void mostrarVinculos();
    void escolherVinculo(CampoVinculo* campo, const QString& coluna, const QString& tabela,
                         const std::function<QString()>& escolher);
    void abrirComSalvar(const std::function<void()>& acao);
    void abrirNegociacao(int tipo);
    void abrirOs(bool nova);
    void abrirTarefa(bool nova);
    void excluirOperacional(TGradeConsulta* grade, const QString& tabela, const QString& permissao,
                            const QString& rotulo);
    void imprimirLista(TGradeConsulta* grade, const QString& texto);
    // Typed changes not stored yet (a new contract that holds anything typed counts).
    bool edicoesPendentes() const;
    QString textoValor() const;
    QList<Vinculo> m_vinculos;
    bool m_fechando = false;
};
