#pragma once
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/base/uDialogoBase.h"
#include "finance/lancamentos/funcaoLancamentosGerar.h"

#include <QStringList>

class QCheckBox;
class CampoPesquisa;
class QButtonGroup;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TGradeConsulta;

// The instalment series generator: one amount into one entry per instalment. The opener
// presets what it knows (public fields and boxes) and shows it modally; the window goes from
// the data page through the links page to the results, where the series can be printed as a
// booklet or cancelled. One window generates one series.
class TformLancamentosGerar : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformLancamentosGerar(QWidget* pai = nullptr);

    int operacao = 0;
    QString origemid, caixaid, pessoaid, funcionarioid;
    // The person of a payable or debit series, when the opener knows one apart from pessoaid
    // (a contract: its provider, while pessoaid is its client). Choosing the operation switches
    // between the two until the user picks a person.
    QString pessoaidPagar;
    QString comercioid, contratoid, projetoid, osid, itemid, animalid;

    QTabWidget* abas;
    QButtonGroup* grupoOperacao;
    QComboBox* edCategoria;
    QComboBox* edFormaPagamento;
    QLineEdit* edQuantidade;
    QLineEdit* edPrimeiraParcela;
    QLineEdit* edUltimaParcela;
    CampoMoeda* edValorTotal;
    CampoMoeda* edValorParcela;
    QLineEdit* edComissao;
    QLineEdit* edDocumento;
    QPlainTextEdit* edDescricao;
    CampoData* edVencimento;
    QDateTimeEdit* edEmissao;
    QComboBox* edCiclo;
    CampoPesquisa* edCaixa;
    QLineEdit* edEmpresa;
    QLineEdit* edContrato;
    QLineEdit* edNegociacao;
    CampoPesquisa* edPessoa;
    CampoPesquisa* edFuncionario;
    QLineEdit* edProjeto;
    QLabel* lbMensagem;
    TGradeConsulta* grade;
    // "Editar": a double click on an instalment's value edits it in place; the difference goes
    // to the other instalments, so the series total stays.
    QCheckBox* checkEditar;
    // The in-place editor on that row's value (nullptr when none is open).
    QLineEdit* editorParcela() const { return m_editor; }
    void editarParcela(int linha);
    QPushButton* btnContinuar;
    QPushButton* btnConfirmar;
    QPushButton* btnCancelarTudo;
    QPushButton* btnCarne;

    // The operation's option for a code (2, -2, 1, -1).
    void selecionarOperacao(int codigo);
    // "Valor da Parcela": total / quantity, to the cent; the total stays as typed.
    void calcularValorParcela();
    // "Valor Total": quantity × the instalment value typed.
    void calcularValorTotal();
    // "Tudo Certo! Continuar...": the first checks, then the links page.
    void continuar();
    // "Confirmar Geração de Parcelas".
    bool confirmarGeracao();
    // "Cancelar" and "Cancelar Tudo!": the generated rows removed, then the window closes.
    void cancelarTudo();
    // The ids written by this window.
    const QStringList& geradas() const { return m_geradas; }
    // The series as the boxes show it.
    SerieParcelas serieAtual() const;

protected:
    bool aoPrimeiraExibicao() override;

private:
    // The pages in order: the data of the series, its links, the series written.
    void montarPaginaDados();
    void montarPaginaVinculos();
    void montarPaginaResultado();
    // Cancel, booklet and close, the message line, and the window's layout around the pages.
    void montarBotoes();
    // Quantity, first and last number follow one another; total and instalment value too.
    void ligarNumerosEValores();
    void aplicarEdicaoParcela(const QString& id);
    QLineEdit* m_editor = nullptr;
    void mostrarVinculos();
    // The last number that follows quantity and first number, shown in the empty box.
    void mostrarUltimaPelaQuantidade();
    void falhar(const QString& mensagem, QWidget* foco);
    void recarregarGrade();
    int numero(const QLineEdit* caixa) const;

    QStringList m_geradas;
    bool m_atualizando = false;
    QString m_pessoaidReceber; // the opener's pessoaid, kept while the operation switches
    bool m_pessoaEscolhida = false;
    // The emission box was changed: the series keeps that time; untouched, it is made now.
    bool m_emissaoInformada = false;
};

// Opens the generator modally with those presets (the sale payments' "Parcelas" button and the
// item's finance tab): the link fields by name, and "edPessoa", "edDescricao", "edValorTotal",
// "edValorParcela", "GrupoOperacao" (0 receive, 1 pay), "pessoaidPagar".
void abrirGeradorParcelas(QWidget* pai, const QVariantMap& campos);
