#pragma once
#include "core/windows/base/uPesquisaBase.h"
#include "finance/documentos/funcaoCarnes.h"
#include "finance/lancamentos/funcaoLancamentosPesquisa.h"

#include <QDate>
#include <QHash>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QMenuBar;
class QRadioButton;
class QTimeEdit;
class CampoPesquisa;

// The one list of the selected company's financial entries: the statement of a period, the
// payables and receivables with what was settled of them and their due-date colours, quick
// filters, the documents of the entries, the per-person totals, settlement and a picker mode.
// Its openers preset the public fields and the filter boxes before showing it; the first
// filter of the show takes them.
class TformLancamentosPesquisa : public TformPesquisaBase
{
    Q_OBJECT
public:
    explicit TformLancamentosPesquisa(QWidget* pai = nullptr);

    QString caixaid, pessoaid, funcionarioid, contratoid, projetoid, itemid, animalid, comercioid;
    // A service order's entries: its own and those of its documents.
    QString osid;
    QStringList osDocumentos;
    bool formularioExibido = false;

    // The operation boxes by code (1, -1, 0, 2, -2, 3).
    QHash<int, QCheckBox*> checkOperacao;
    QCheckBox* checkVencimento;
    QDateEdit* dataInicio;
    QDateEdit* dataFim;
    QTimeEdit* horaInicio;
    QTimeEdit* horaFim;
    CampoPesquisa* edPessoa;
    CampoPesquisa* edCaixa;
    QComboBox* edCategoria;
    QComboBox* edForma;
    QLineEdit* edObservacoes;
    QLineEdit* edDocumento;
    QRadioButton* rbTodos;
    QRadioButton* rbPendente;
    QRadioButton* rbQuitado;
    QLabel* lbTotal;
    QPushButton* btnFiltrar;
    QPushButton* btnQuitar;
    QPushButton* btnBalanco;
    QPushButton* btnGerar;
    QMenuBar* menu;
    QAction* acaoFuncionario;
    QAction* acaoAtualizarOnline;
    QAction* acaoTrocarEmpresa;

    // Unticks every operation box and clears the link filters (a kept window opened again).
    void limparPredefinicoes();
    // Ticks exactly those operation boxes.
    void marcarOperacoes(const QList<int>& operacoes);
    // The period from the first to the last day of this month.
    void periodoMesAtual();
    // The filters as the boxes show them.
    FiltroLancamentos filtroAtual() const;
    FiltroQuitacao quitacaoEscolhida() const;
    // "Quitação": the loaded rows narrowed again, the count label updated.
    void aplicarFiltroQuitacao();
    // A quick filter of the menu.
    void aplicarFiltroRapido(const FiltroRapidoLancamentos& f);
    // The query of the last filter (what "para Todos do Filtro Atual..." prints).
    ConsultaSQL consultaAtual() const { return m_consultaAtual; }
    // The rows the grid shows now (after "Quitação").
    int linhasMostradas() const;
    // The background of a row of the model.
    QString corDaLinha(int linha) const;

    void quitar();
    void mostrarExcluidos();
    void relatorioSaldoPorPessoa(int operacao, const QDate& inicio, const QDate& fim);
    void filtrarPorFuncionario();
    void atualizarOnline();
    // A document of the menu: for the selected entry, its series, or the current filter.
    enum class AlvoDocumento { Selecionado, Serie, FiltroAtual };
    void imprimirDocumento(ModeloDocumento modelo, AlvoDocumento alvo);
    void imprimirRecibo();
    void imprimirLista();
    // "Balanço" on the current filter, "Gerar" with the list's links, the monthly MEI report.
    void abrirBalanco();
    void gerarParcelasDaLista();
    void relatorioMensalMEI();

protected:
    ConsultaSQL consulta() override;
    bool aoMostrar() override;
    void editar() override;
    void excluir() override;
    std::unique_ptr<TformFormularioBase> criarFormulario(bool novo) override;
    QString tituloRelatorio() const override;
    void showEvent(QShowEvent* e) override;

private:
    void montarMenu();
    void filtrarSePronto();
    bool m_mostrarExcluidos = false;
    bool m_condicaoInstalada = false;
    ConsultaSQL m_consultaAtual;
};

// Opens the list modally with one register's entries of today.
void abrirExtratoCaixa(QWidget* pai, const QString& caixaId, const QString& caixaNome);
