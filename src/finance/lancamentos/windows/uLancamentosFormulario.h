#pragma once
#include "core/windows/base/uFormularioBase.h"
#include "finance/documentos/funcaoCarnes.h"
#include "finance/lancamentos/funcaoLancamentos.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QToolButton;
class QTabWidget;
class TGradeConsulta;

// One financial entry, new or existing. Its openers preset the public fields for a new entry
// (a new id) or give the id of an existing one. An existing entry's money (operation, value,
// category, registers, payment form, issue date, commission, employee) is changed only with
// "Editar Lançamentos Financeiros"; openings, closings and removed entries are not saved
// from here. Failed checks are told in the red label under the fields.
class TformLancamentosFormulario : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformLancamentosFormulario(QWidget* pai = nullptr);

    int operacao = kOperacaoNenhuma;
    QString caixaid, caixaorigemid, comercioid, contratoid, projetoid, osid, itemid, origemid, animalid, pessoaid;
    QString categoria, parcela, documento, formadepagamento, descricao;
    QString funcionarioid;
    // The person of a new payable or debit, when the opener knows one apart from pessoaid (a
    // contract: its provider, while pessoaid is its client). Choosing the operation switches
    // between the two while the person is still one of them.
    QString pessoaidPagar;
    double valor = 0;
    double comissao = 0;
    // The register boxes may be fixed by the opener (a withdrawal, a new entry of a register).
    bool caixaBloqueado = false;
    bool caixaOrigemBloqueado = false;

    QLabel* lbValidacao;
    QTabWidget* abas;
    TGradeConsulta* gradeQuitacoes;
    QLabel* lbTotalQuitado;
    QCheckBox* checkSincronizado;
    QAction* acaoCriarCopia;
    QLabel* lbVerNegociacao;
    QLabel* lbRelatorioQuitacoes;
    QToolButton* btnCategorias;
    QCheckBox* checkRecibo; // "Imprimir Recibo?", remembered on this PC
    QMenu* menuDocumentos;
    QAction *MenuRecibo, *MenuCarne, *MenuPromissoria, *MenuDuplicata;
    QAction* acaoImprimirDescricao;

    // Reloads the settlements tab (hidden when there are none).
    void carregarQuitacoes();
    // "Excluir Quitação..." on the current settlement.
    void excluirQuitacao();
    // "Criar uma copia desse lançamento...": a new unsaved entry with this one's values and
    // links (not its settlements, card details or company), written only by a later save.
    void criarCopia();
    // "Ver Negociação": the linked sale in the sale window.
    void verNegociacao();
    // The category picture: the entry-categories register, then the category list again.
    void abrirCategorias();
    // The description memo's "Imprimir...": the plain-text print window.
    void imprimirDescricao();
    // The "Documentos" items: the entry is saved first (a refused save stops), then the
    // receipt window, the booklet window, or a promissory note or duplicate printed at once.
    void imprimirDocumento(ModeloDocumento modelo);
    void imprimirRecibo();
    // What the documents menu and the links offer for the entry as it stands.
    void atualizarDocumentos();

protected:
    QVariantMap valoresNovo() const override;
    bool validar() override;
    QString permissao() const override;
    bool aoMostrar() override;
    void aoCarregar() override;
    bool aposGravar() override;
    // A new entry whose issue time is still the one the window opened with is money moved
    // now: written through the entry writer, dated by the server inside the write (in the
    // register's session open then). A typed issue time, and every edit, are written as they are.
    bool gravarRegistro(QString* erro) override;
    // An entry of a sale, edited or dated by hand, takes no more than the sale owes as the
    // save's transaction finds it: the same rule as the entry writer's.
    bool conferirNaGravacao(const QSqlDatabase& db, QString* erro) override;

private:
    void atualizarVisibilidade();
    void seguirPessoaDaOperacao(int operacao);
    void montarVinculos(QWidget* pagina);
    void montarExtrasPrincipais();
    void montarDocumentos(QMenu* documentos);
    void carregarListas();
    void falhar(const QString& mensagem, const QString& coluna);
    QFormLayout* m_principal = nullptr;
    QDateTime m_emissaoInicial; // the issue time a new entry opened with
    QWidget* m_paginaQuitacoes = nullptr;
};

// The entry id in its form, shown modally (the lists' double click and "Editar").
void abrirLancamento(QWidget* pai, const QString& id);
// The grid's current entry in its form; false, and nothing opened, when the grid is empty. The
// caller reloads what the form may have changed.
bool abrirLancamentoDaGrade(QWidget* pai, const TGradeConsulta* grade);
