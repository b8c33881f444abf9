#pragma once
#include "core/windows/base/uFormularioBase.h"

class CampoVinculo;
class QButtonGroup;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TGradeConsulta;

// The record of one task: its dates, description and status, what it is linked to (responsible
// person, property, room, service, equipment, contract), the people attending it, its entries
// and the history of the actions done. There is no save button: every action that opens
// another window saves the task first (a refused check stops the action), and closing saves a
// stored task (a new one closed untouched is dropped). The opener sets id (a new one for a new
// task) and, for a new task, its presets.
class TformTarefasFormulario : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformTarefasFormulario(QWidget* pai = nullptr);

    QString osid, responsavelid, descricao, equipamentoid, contratoid, projetoid, comercioid, servicoid, localid,
        imovelid, chamadoid;

    QDateTimeEdit* edDataInicio;
    QDateTimeEdit* DBEdit4; // planned end
    QDateTimeEdit* DBEdit5; // actual end
    QPlainTextEdit* edDescricao;
    QButtonGroup* grupoStatus;
    QPushButton* lbDataInicio;
    QPushButton* lbConclusaoPrevista;
    QPushButton* lbConclusaoEfetiva;
    QTabWidget* abas;
    CampoVinculo* edPessoaNome;
    CampoVinculo* edImovel;
    CampoVinculo* edComodo;
    CampoVinculo* edServico;
    CampoVinculo* edEquipamento;
    CampoVinculo* edContrato;
    QPlainTextEdit* obsagora;
    QPushButton* btnSalvarAcoes;
    QPlainTextEdit* memoHistorico;
    TGradeConsulta* gridPessoas;
    QComboBox* cbFiltroStatus;
    QPushButton* btnAdicionarPessoa;
    QPushButton* btnEditarPessoa;
    QPushButton* btnRemoverPessoa;
    TGradeConsulta* gridFinanceiro;
    QPushButton* btnGerar;
    QPushButton* btnAdicionarLancamento;
    QPushButton* btnEditarLancamento;
    QPushButton* btnExtrato;
    QPushButton* btnFechar;

    // Checks and stores the task (with the action typed, recorded once in the history); false
    // when refused (the user was told).
    bool btnSalvarClick();
    void btnCarregarPessoasClick();
    void btnCarregarFinanceiroClick();
    // Whether the task row is in the database.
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
    bool gravarRegistro(QString* erro) override;
    bool aposGravar() override;

private:
    // The task's dates, status and description, above the tabs.
    QGroupBox* caixaTarefaAtual();
    // The links, and the action being done now.
    QWidget* paginaInformacoes();
    QGroupBox* caixaVinculos(QWidget* pai);
    QWidget* paginaPessoas();
    QWidget* paginaFinanceiro();

    void escolherVinculo(CampoVinculo* campo, const QString& coluna, const std::function<QString()>& picker,
                         const QString& textoCancelado);
    void mostrarNomes();
    void mostrarHistorico();
    void adicionarPessoa();
    void editarPessoa();
    void removerPessoa();
    void abrirFinanceiro(const std::function<void()>& acao);
    void preencherAgora(const QString& coluna);

    bool m_acaoGravada = false;
};
