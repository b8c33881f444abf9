#pragma once
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/base/uDialogoBase.h"
#include "sales/balcao/funcaoPDV.h"
#include "sales/documento/entrada/windows/entradaItensComercio.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class FilaGravacao;
struct LinhaPrecoComercio;
struct LinhaProdutoComercio;
enum class ResultadoLinha;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class TPagamentosVenda;
class QPushButton;
class QTabWidget;
class QTimer;
class QWidget;
class TGradeConsulta;

// The full-screen counter (".:: Venda PDV ::."), driven from the keyboard: codes scanned into
// a free register open a sale, "Receber" turns to the payment page, and a paid sale finishes
// with a receipt or an NFC-e, after which the register is free again. One instance lives for
// the whole run; the opener clears comercioid before every showing (a preset one is loaded).
//
// Lines, payments and the finish go through the sale routines (funcaoComercioItens, the
// payment dialog and terminal hooks, finalizarComercio), so the screen writes nothing of its
// own but the header of a new sale.
//
// A scan never waits for a commit: the new sale's header and each scanned line, or the set
// the line dialog confirms for it (with the stored totals after it), go to a write queue of
// the screen's own, committed in order on a connection of their own, while the lines show at
// once from the rows the write will store. A line whose write fails stays on the grid marked
// "*** NÃO GRAVADO ***" (with the rest of its set), out of the totals, and the cashier is
// told; a refused header is told and frees the register. Every other step (payment page,
// removal, customer, closing the screen...) first waits for the queue, so it reads and writes
// a sale that holds every line shown.
class TformPDVTela : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformPDVTela(QWidget* pai = nullptr);
    ~TformPDVTela() override;

    QString comercioid;
    double subtotal = 0;
    double total = 0;
    double totallancado = 0;
    QString caixaStatus = QString::fromLatin1(kCaixaLivre);
    QString formadepagamentoselecionada;

    QLabel* lbId;
    QLabel* lbFuncionario;
    QLabel* lbCaixa;
    QWidget* panelStatus;
    QLabel* lbStatus;
    QLabel* lbHorario;
    QWidget* panelPesquisa;
    QLineEdit* edPesquisa;
    QCheckBox* CheckformComerciosFormularioAutoClose;
    QLabel* lbDescricao;
    QWidget* panelLateral;
    QLabel* lbQuantidade;
    QLabel* lbValor;
    QLabel* lbTotalLinha;
    QLabel* imgFoto;
    QPushButton* btnFechamento;
    QPushButton* btnTempConfiguraBotoes;
    QPushButton* btnFecharTela;
    QTabWidget* paginas;
    QWidget* TabItens;
    QWidget* TabFinanceiro;
    TGradeConsulta* GridItens;
    QLabel* lbSubtotalItens;
    QAction* MenuRemoverItem;
    QAction* MenuEditarItem;

    // The payment page.
    TGradeConsulta* ExibeFinanceiro;
    CampoMoeda* edSubtotal;
    CampoMoeda* edDesconto;
    CampoMoeda* edAcrescimo;
    CampoMoeda* edServico;
    CampoMoeda* edFrete;
    CampoMoeda* edTotal;
    CampoMoeda* edTotalFinanceiro;
    CampoMoeda* edTotalRestante;
    QLabel* lbPessoa;
    QLineEdit* edPessoa;
    QPushButton* btnImprimirNFCe;
    QPushButton* btnCupomNaoFiscal;
    QPushButton* btnFecharJanela;
    QCheckBox* formComercioCupomImpressaoAutomatica;

    void pdvCarregarCabecalho();
    void pdvCarregarVenda();
    void pdvCarregarItens();
    void pdvCarregarLancamentos();
    bool pdvNovaVenda();
    void pdvCaixaLivre();

    // The key map; true when the key was bound.
    bool tratarTecla(int tecla);
    // Esc on a sale in progress and "Fechar Tela": asks what becomes of the sale first.
    void fecharTela();
    // The totals shown; with gravar the open sale's subtotal and total are stored as well.
    void calcularTotais(bool gravar = true);
    void edPesquisaEnter();
    void edPessoaDblClick();
    void editarItem();
    void removerItem();
    void btnFechamentoClick();
    void btnCupomNaoFiscalClick();
    void btnImprimirNFCeClick();
    void btnTempConfiguraBotoesClick();

    // Waits until every header and line queued is stored or has failed (and was told).
    void aguardarGravacoes();
    int gravacoesPendentes() const;
    // The mark a line whose write failed carries on the grid, before its description.
    static QString marcaNaoGravada();

    // The payment buttons and the entries' menu (uPagamentosVenda.h).
    TPagamentosVenda* pagamentos = nullptr;

signals:
    // A scanned line's write has committed (gravada) or failed.
    void linhaGravada(const QString& linhaId, bool gravada);

protected:
    void showEvent(QShowEvent* e) override;
    void done(int resultado) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void montarPaginaItens();
    void montarPaginaFinanceiro();
    void aplicarEstado();
    void aplicarBotoesPagamento();
    void mostrarLinhaAtual();
    // After a scan: the new line's money from the lines just reloaded and the amounts already
    // read, without another trip to the database.
    void totaisDaGrade();
    void exibirTotais();
    // The sale's money in the boxes (calcularTotais without the reading); ok false shows erro
    // in place of the amount settled.
    void mostrarTotais(const TotaisPDV& t, bool ok = true, const QString& erro = QString());
    void gravarAjustes();
    bool vendaAberta() const;
    bool exigirVendaAberta();
    void recarregarFinanceiro();
    void adicionarPagamento();
    OpcoesFinalizar opcoesFinalizar();
    void executar(AcaoPDV acao);
    void imprimirCupom();
    // The writers a scan and the add-item command hand to the line's entry: the write queue.
    GravarLinhaComercio gravarNaFila();
    GravarLinhaPrecoComercio gravarConjuntoNaFila();
    // After a line's entry: the last line current and the money from the grid.
    void mostrarLinhaIncluida();
    // The scan's line shown at once and its write queued; the refusals as comercioIncluirLinha's.
    ResultadoLinha enfileirarLinha(const LinhaProdutoComercio& linha, QString* erro);
    // The same for the set the line dialog confirms; the refusals as comercioGravarLinhaPreco's.
    ResultadoLinha enfileirarLinhaPreco(const LinhaPrecoComercio& linha, QString* erro);
    // The rows just shown (the set's line first) written by gravar on the queue's thread, with
    // the stored totals in the same commit (the line writer stores them); a failure marks every one
    // of them.
    void enfileirarGravacao(const QString& venda, const QStringList& ids, std::function<ResultadoLinha(QString*)> gravar);
    void enfileirarCabecalho();
    // The rows at the end of the grid; the first is of the item itemId.
    void acrescentarLinhasNaGrade(const QList<QVariantMap>& linhas, const QString& itemId);
    void linhaConcluida(const QString& venda, const QStringList& ids, bool ok, const QString& erro);
    void marcarNaoGravadas(const QStringList& ids);

    TotaisPDV m_totais;
    std::unique_ptr<FilaGravacao> m_gravacoes;
    QSet<QString> m_naoGravadas; // lines of the grid whose write failed
    QString m_vendaRecusada;     // the sale whose header the database refused (told once)
    QString m_idLivre; // the id the free register made, until its sale is opened
    QTimer* m_relogio;
};

// The kept screen (made on first use) and the menu's opening: comercioid cleared, borderless,
// the whole screen, modal.
TformPDVTela* janelaPDV(QWidget* pai = nullptr);
void abrirTelaPDV();
