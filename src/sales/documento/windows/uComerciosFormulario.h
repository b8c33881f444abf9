#pragma once
#include "core/records/registroBuffer.h"
#include "core/records/registroDetalhe.h"
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/base/uFormularioBase.h"
#include "sales/documento/funcaoComercioTotais.h"
#include "core/text/formato/funcaoMoeda.h"

#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QWidget;
class TGradeConsulta;
class TformComerciosCupom;
class TformComerciosLancamento;
class TPagamentosVenda;

// The sale document window, for sales, purchases, quotes, purchase requests, stock issues and
// productions. One instance is made on first use and kept: before each modal opening the
// opener sets id (a new id from novoId for a new document), tipo, subtipo, comanda,
// identificacao and, where it has them, pessoaid, contratoid and projetoid.
//
// A document that does not exist is started in memory with those values and stored by the
// first action that needs it (choosing the customer, finalising) or when the window closes;
// closing a new document without customer, lines or entries stores nothing. Finalising,
// cancelling, reopening and converting go through the sale logic (funcaoComercioStatus) and
// reload the document.
//
// On the record base: the row is the document, its lines and its entries are the two sets
// shown in the items and finance grids. The document is stored by the actions themselves, so
// the base's save bar and its Esc question are off, and F4 and F5 are this window's keys.
class TformComerciosFormulario : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformComerciosFormulario(QWidget* pai = nullptr);

    int tipo = 0;
    int subtipo = 0;
    QString comanda;
    QString identificacao;
    QString pessoaid;
    QString contratoid;
    QString projetoid;
    double subtotal = 0;
    double total = 0;
    double totallancado = 0;
    QString formadepagamentoselecionada;

    RegistroBuffer& documento() { return registro(); }
    RegistroBuffer& enderecoEntrega() { return m_endereco.registro(); }
    int statusDocumento() const;

    // The window recalculation: the settled amount always, the amounts of an open document
    // into the pending row (stored by the next touch).
    void btnCalcularTotaisClick();
    // Stores the pending row (dataupdate, sincronizado = 0). False when it failed (told).
    bool tocarDocumento();
    // The header's one save. A sale put on a tab (a new one, or its number changed) meets the
    // tab's rule in the same transaction: when another station opened a sale there meanwhile,
    // nothing is written, outraNaComanda is that sale and erro says so.
    bool gravarDocumento(QString* erro, QString* outraNaComanda);

    // A double click on the tab box or its label: a tab number an order tab set becomes
    // editable while the document is open.
    void liberarComanda();
    void btnBuscarPessoaClick();
    void edImovelDblClick();
    void btnFinalizarClick();
    void CancelarPedido1Click();
    void MenuReabrirClick();
    void TransformarEmNegociacaoClick();
    // The delivery status from the radio: shows or hides the delivery groups and, for a
    // delivery, opens the address row (started from the customer's address when there is none).
    void StatusEntregaClick();
    void edEntregadorPesquisa();
    void btnEnderecoLinkClick();

    QGroupBox* GrupoInfo;
    QGroupBox* GrupoEdicao;
    QGroupBox* GrupoStatus;
    QPushButton* btnBuscarPessoa;
    QLineEdit* edPessoa;
    QLineEdit* edContatos;
    QLineEdit* edImovel;
    QLineEdit* edIdentificacao;
    QLineEdit* edComanda;
    QWidget* lbComanda; // "Comanda": a double click unlocks the tab number too
    QLineEdit* edPedidoCodigo;
    CampoMoeda* edDesconto;
    CampoMoeda* edAcrescimos;
    CampoMoeda* edServico;
    CampoMoeda* edFrete;
    QLabel* edSubtotal;
    QLabel* edTotal;
    QLabel* edTotalFinanceiro;
    QLabel* edTotalRestante;
    // The NF-e's total when it charges more than the sale (its ST, paid by the buyer), for the
    // operation stored on the sale; hidden otherwise.
    QLabel* lbTotalNFe;
    double m_totalNFe = 0; // 0: the invoice charges the sale's total
    double totalAReceber() const { return m_totalNFe > 0 ? m_totalNFe : total; }
    void atualizarTotalNFe();
    QLabel* lbvendedor;
    // The document's opening and closing times, beside the main buttons.
    QLabel* lbabertura;
    QLabel* lbfechamento;
    QLineEdit* edBarras;
    QWidget* PanelAdicionar;
    QTabWidget* abas;
    QWidget* TabItens;
    QWidget* TabLancamentos;
    QWidget* TabEntrega;
    QGroupBox* StatusEntrega;
    QButtonGroup* StatusEntregaOpcoes;
    QGroupBox* GrupoTipo;
    QButtonGroup* GrupoTipoOpcoes;
    QGroupBox* grupoEndereco;
    QLineEdit* edlogradouro;
    QLineEdit* ednumero;
    QLineEdit* edcomplemento;
    QLineEdit* edcep;
    QLineEdit* edmunicipio;
    QLineEdit* edbairro;
    QComboBox* Destinatario_UF;
    QGroupBox* GrupoEntregador;
    QLineEdit* edEntregador;
    QGroupBox* GrupoContatos;
    QGroupBox* GrupoEnderecoLink;
    QLineEdit* edLink;
    QPushButton* btnEnderecoLink;
    TGradeConsulta* GridItens;
    TGradeConsulta* ExibeFinanceiro;
    QPushButton* btnFinalizar;
    QPushButton* btnMenu;
    QPushButton* btnFecharJanela;
    QMenu* menuAcoes;
    QAction* MenuReabrir;
    QAction* CancelarPedido1;
    QAction* TransformarEmNegociacao;

    // The items tab: adding by code or by the item search, the free-text line, editing,
    // removing, copying and merging (uComerciosFormularioItens.cpp).
    void btnAdicionarClick();
    // Enter in the barcode box; true when the key was taken.
    bool edBarrasKeyPress(int tecla);
    void GridItensDblClick();
    void MenuAddSemCadastroClick();
    void btnRemoverItemClick();
    void MenuCopiarItensClick();
    void MenuMesclarJuntarClick();

    QPushButton* btnAdicionar = nullptr;
    QPushButton* btnRemoverItem = nullptr;
    QCheckBox* checkIncluirAutomaticamente = nullptr;
    QMenu* menuItens = nullptr;
    QAction* MenuRemoverItem = nullptr;
    QAction* MenuEditarItem = nullptr;
    QAction* MenuAddSemCadastro = nullptr;
    QAction* MenuCopiarItens = nullptr;
    QAction* MenuMesclarLinha = nullptr; // the separator above the merge
    QAction* MenuMesclarJuntar = nullptr;
    // The "Financeiro [F4]" tab (uComerciosFormularioFinanceiro.cpp): the payment panel, one
    // button per way of paying, shown and tagged from botoes.ini for the document's kind; plain
    // buttons open the payment dialog, terminal-bound ones hand the amount to the terminal's
    // hook (an open document only, and never while the hook is empty). A hidden button does
    // nothing, also when its key calls its handler.
    TPagamentosVenda* pagamentos = nullptr;
    // The change handed to the deliverer, a debit of the document.
    void btnTrocoClick();
    // The payment dialog for formadepagamentoselecionada.
    void btnAdicionarFinanceiroClick();
    void MenuDivisaoContaClick();
    // The payment-button settings of this window and kind, applied at once.
    void ConfigurarFormasdePagamentos1Click();
    // The payment buttons of the document's kind and the commands whose windows exist.
    void aplicarBotoesPagamento();

    QWidget* Panel2;
    QAction* MenuDivisaoConta;

    // Tickets, receipts, invoices and vouchers; the keyboard; the main buttons and the settings
    // menus (uComerciosFormularioComandos.cpp). Every print first stores the document.
    void btnProducaoNovosClick();
    void btnProducaoTodosClick();
    void btnSolicitadoClick();
    void btnProduzidoClick();
    void btnEntregueClick();
    void btnProducaoStatusEditarClick();
    void MenuFechamentoContaClick();
    void btnImprimirClick();
    void btnFinalizarImprimirNaoFiscalClick();
    // The invoices: the fiscal checks (ganchosVendas().prepararNotaFiscal), then the sale is
    // finished, then the emission (ganchosVendas().emitirNotaFiscal); a sale whose invoice
    // is pending is offered "Emitir Novamente". Disabled while the hooks are empty.
    void MenuImprimirNFCEClick();
    void FinalizareImprimirNFCeClick();
    void MenuEmitirNovamenteClick();
    void MenuImprimirNFEClick();
    void FinalizareImprimirNFeClick();
    void ImpressodeValeFichaindividual1Click();
    void MenuValeTodosItensClick();
    void formComercioCupomImpressaoAutomaticaClick();
    void MenuImpressaoAutomaticaClick();
    bool impressaoAutomatica() const;
    // The window's keys (seen before its controls), by tab: see the table in the source.
    void FormKeyDown(const QKeySequence& tecla);
    // The four main buttons from botoes.ini for the document's type: each configured button
    // takes over a named action of the window (caption, hint, width, enabled state, handler).
    void MenuAplicarBotoesClick();
    void ConfigurarBotesPrincipais1Click();
    void axadeServioconfiguraretc1Click();
    void TefPadraoNFCeClick(QAction* item);
    void CheckformComerciosFormularioAutoCloseClick();

    // A named action a main button can take over.
    struct AcaoPrincipal
    {
        QString nome;
        QAction* item = nullptr; // the menu item: caption, enabled state
        QString legendaBotao;    // the button's caption
        int largura = 150;
        std::function<void()> executar; // empty: no button
        int figura = 11;                 // the button's picture: a print, or 9 for finishing
    };
    const AcaoPrincipal* acaoPrincipal(const QString& nome) const;

    // A sale opened with a cancellation left halfway (its invoice's cancellation sent, its own
    // not done) is settled before it is read: the emitter is asked on a task of the pool, and
    // meanwhile the window is free but holds no sale, its commands off but closing. The
    // settle's outcome is told when it ends, also when the window was closed meanwhile.
    bool aguardandoCancelamentoComNota() const { return !m_acertando.isEmpty(); }

    QWidget* GrupoBotoes = nullptr;
    QPushButton* btn01 = nullptr;
    QPushButton* btn02 = nullptr;
    QPushButton* btn03 = nullptr;
    QPushButton* btn04 = nullptr;
    QPushButton* btnProducaoNovos = nullptr;
    QPushButton* btnProducaoTodos = nullptr;
    QPushButton* btnSolicitado = nullptr;
    QPushButton* btnProduzido = nullptr;
    QPushButton* btnEntregue = nullptr;
    QPushButton* btnProducaoStatusEditar = nullptr;
    QCheckBox* formComercioCupomImpressaoAutomatica = nullptr;
    QMenu* menuImpressoes = nullptr;
    QMenu* menuConfiguracoes = nullptr;
    QMenu* menuCupomPadrao = nullptr;
    QAction* btnFinalizarItem = nullptr; // "Finalizar..." (the action named btnFinalizar)
    QAction* btnFinalizarImprimirNaoFiscal = nullptr;
    QAction* MenuImprimirNFCE = nullptr;
    QAction* MenuEmitirNovamente = nullptr;
    QAction* FinalizareImprimirNFCe = nullptr;
    QAction* MenuImprimirNFE = nullptr;
    QAction* FinalizareImprimirNFe = nullptr;
    QAction* btnImprimir = nullptr;
    QAction* MenuFechamentoConta = nullptr;
    QAction* MenuProducaoNovosItens = nullptr;
    QAction* MenuProducaoTodosItens = nullptr;
    QAction* MenuValeTodosItens = nullptr;
    QAction* ImpressodeValeFichaindividual1 = nullptr;
    QAction* MenuRelatorioA4 = nullptr;
    QAction* MenuImpressaoAutomatica = nullptr;
    QAction* MenuAplicarBotoes = nullptr;
    QAction* ConfigurarBotesPrincipais1 = nullptr;
    QAction* ConfigurarFormasdePagamentos1 = nullptr;
    QAction* axadeServioconfiguraretc1 = nullptr;
    QAction* TefPadraoNFCe = nullptr;
    QAction* TefPadraoNFe = nullptr;
    QAction* TefPadraoNaoFiscal = nullptr;
    QAction* TefPadraoNenhum = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool aoMostrar() override;
    // Finds the document, or starts a new one (the property, the register, the header).
    bool abrirRegistro(const QSqlDatabase& db) override;
    // The names, the delivery, the kind and status, the totals; then the right to work with
    // this kind of document.
    void aoCarregar() override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

public:
    void done(int resultado) override;

private:
    // The entry window for this document, preset with its person, contract and project, then
    // with preparar; the person chosen there becomes the document's.
    void abrirLancamentoDoDocumento(const std::function<void(TformComerciosLancamento&)>& preparar);
    // What the window is built of, top to bottom.
    QGroupBox* montarInformacoes();
    QTabWidget* montarAbas();
    QWidget* montarAbaEntrega();
    QGroupBox* montarValores();
    QLayout* montarTotais();
    QLayout* montarRodape();
    // What the header's fields do when changed, clicked or left.
    void ligarCampos();
    void btnCarregarItensClick();
    void btnCarregarFinanceiroClick();
    void aplicarTipoEStatus();
    void calcularTotais(bool recarregarLinhas);
    // Whether the stored amounts differ from what the engine makes of the lines shown.
    bool totaisDesencontrados();
    // The row as stored now, this window's unposted changes kept (RegistroBuffer::acompanhar);
    // changed by another station in what was changed here: the window reloaded, false.
    bool acompanharDocumento();
    // Stores a typed discount, addition, freight or fee with the totals, through the engine.
    bool guardarAjuste(const QString& coluna, double valor);
    void exibirValores();
    void aplicarAvisoCredito();
    void lerValorDigitado(CampoMoeda* caixa, const QString& coluna);
    // "%" typed after a number: the column becomes that percentage of the stored subtotal.
    void aplicarPorcentagem(CampoMoeda* caixa, const QString& coluna, const QString& numero);
    void btnCarregarEnderecoClick();
    void edContatosEnter();
    // The customer's active address into the delivery row, when it is open (stored when it
    // has a street).
    void copiarEnderecoDoCliente(const QString& pessoaId, bool comLink);
    void exibirEndereco();
    bool gravarEndereco();
    bool documentoAberto() const { return statusDocumento() == kStatusComercioAberto; }
    void montarAbaItens();
    // The items tab's commands by document type and status.
    void aplicarAbaItens();
    // After lines changed: reload, recalculate.
    void aposMudarItens();
    // The finance tab's pieces (uComerciosFormularioFinanceiro.cpp); the bill split works on
    // the same entries and totals.
    friend class TformComerciosFinanceiroDivisao;
    void montarAbaFinanceiro();
    void recarregarFinanceiro();
    bool exigirDocumentoAberto();
    bool exigirDocumentoAbertoParaTerminal();
    void executarDocumentoAposTEF();
    // The commands' helpers (uComerciosFormularioComandos.cpp).
    void montarComandos();
    void aplicarComandos();
    // Finalises without closing the window; true when the stored status is finalised after it.
    bool finalizarSemFechar(double tolerancia = kToleranciaQuitacaoDocumento, int modeloNota = 0);
    // Stores the document (recalculated first when asked) and its address before a print.
    void gravarAntesDeImprimir(bool recalcular);
    // A receipt of this document: its id and its amounts as the window shows them.
    void prepararCupom(TformComerciosCupom& cupom) const;
    // total - totallancado within the receipt and invoice tolerance (10 cents).
    bool lancamentosCompletos() const;
    // Keeps an open sale as this workstation's sale in progress (offered after a crash).
    void marcarEmAndamento();
    bool imprimirProducao(const QString& tipoImpressao, bool automatico);
    void definirStatusProducao(const QString& status, bool ignorarErros);
    void imprimirVales(const QList<QVariantMap>& linhas, bool marcarEntregues);
    // The invoice of modelo for the open document, then its finalising; finalizar false for
    // an invoice that must not close the sale.
    void emitirNotaFiscal(int modelo, bool finalizar);
    int m_modeloPendente = 0; // the model of the sale's pending invoice, 0: none
    bool devolucaoFiscal() const;
    bool prepararNotaFiscal(int modelo, bool finalizar);
    void clicarBotaoPrincipal(int indice);

    void acertarCancelamentoAntesDeAbrir();
    void liberarAposAcerto();
    QString m_acertando; // the sale waiting for its settle, empty when none
    QList<QPointer<QWidget>> m_bloqueados; // what the wait turned off, turned on after it

    QList<AcaoPrincipal> m_acoesPrincipais;
    std::function<void()> m_acoesBotoes[4];

    // The delivery address: opened only for a delivery, stored when it has a street.
    RegistroFilho m_endereco;
    RegistroBuffer& endereco() { return m_endereco.registro(); }
    QString m_titulo;
    bool m_servicoManual = false;
};
