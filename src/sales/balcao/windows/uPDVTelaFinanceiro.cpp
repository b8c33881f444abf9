// The payment page ("Fechamento") of the point-of-sale screen: the payment panel over the
// sale's entries, the totals, the customer and the finishing buttons.
#include "sales/balcao/windows/uPDVTela.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/mensagens.h"
#include "core/mensagensTitulo.h"
#include "core/records/funcaoExcluirLinha.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/campos/camposValor.h"
#include "core/windows/base/uGradeConsulta.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/pagamentos/windows/uConfigBotoesPagamentos.h"
#include "finance/lancamentos/windows/uLancamentosFormulario.h"
#include "platform/sistema.h"
#include "sales/documento/pagamento/funcaoComercioPagamentos.h"
#include "sales/documento/pagamento/windows/uComerciosLancamento.h"
#include "sales/documento/pagamento/windows/uPagamentosVenda.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QRegularExpression>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {
// Builds the payment page and connects the shared payment panel to the sale on screen through
// callbacks that read its id, totals and customer. A chosen form of payment goes through
// adicionarPagamento, which checks that the stored sale is open, recomputes the totals, opens the
// entry dialog and then reloads through recarregarFinanceiro. montarPaginaFinanceiro has to run
// before the other methods here, because they use the widgets and the panel it creates.
CampoMoeda* caixaValor(QWidget* pai, const QString& nome, bool somenteLeitura)
{
    auto* e = new CampoMoeda(pai);
    e->setObjectName(nome);
    e->setReadOnly(somenteLeitura);
    e->definirComSimbolo(true);
    return e;
}
}

// Stacks three bands in the page: the payment buttons, the entries grid beside the totals, and the
// customer footer. TabFinanceiro must already own a QVBoxLayout, since the cast below is not
// checked.
void TformPDVTela::montarPaginaFinanceiro()
{
    auto* raiz = static_cast<QVBoxLayout*>(TabFinanceiro->layout());
    auto* grupo = new QGroupBox(QStringLiteral("  FORMA DE PAGAMENTO"), TabFinanceiro);
    auto* linha = new QHBoxLayout(grupo);
    // Created ahead of its place in the layout because the payment panel takes the grid in its
    // constructor.
    ExibeFinanceiro = new TGradeConsulta(QStringLiteral("ExibeFinanceiro"), TabFinanceiro);
    ExibeFinanceiro->definirColunas({{"operacaonome", QStringLiteral("Operação"), 120},
                                     {"formadepagamento", QStringLiteral("Forma de Pagamento"), 180},
                                     {"valor", QStringLiteral("Valor"), 100, FormatoCampo::Moeda},
                                     {"parcela", QStringLiteral("Parc.:"), 60},
                                     {"vencimento", QStringLiteral("Vencimento"), 100},
                                     {"comissao", QStringLiteral("Comissão"), 90, FormatoCampo::Moeda},
                                     {"statusnome", QStringLiteral("Status"), 100}});
    // The lambdas capture this and read the members when they are called. Copies taken here would
    // freeze the id, totals and customer as they stood when the page was built.
    TPagamentosVenda::Tela tela;
    tela.janela = this;
    tela.tipo = [] { return kTipoComercioVenda; };
    tela.comercioId = [this] { return comercioid; };
    tela.exigirAberto = [this] { return exigirVendaAberta(); };
    // Payments through the terminal pass the same stored-status check as the others.
    tela.exigirAbertoParaTerminal = [this] { return exigirVendaAberta(); };
    tela.gravarNovo = [] { return true; }; // the screen's sale is stored from its first line
    tela.calcularTotais = [this] { calcularTotais(); };
    tela.total = [this] { return total; };
    tela.totalLancado = [this] { return totallancado; };
    tela.pessoaId = [this] { return m_totais.pessoaid; };
    tela.nomePessoa = [this] { return edPessoa->text(); };
    tela.escolherPessoa = [this] { edPessoaDblClick(); };
    tela.comanda = [] { return QStringLiteral("0"); };
    // The chosen form travels through the member formadepagamentoselecionada, which
    // adicionarPagamento reads, so it must be set before the call.
    tela.adicionarPagamento = [this](const QString& forma) {
        formadepagamentoselecionada = forma;
        adicionarPagamento();
    };
    // A payment that completed the sale goes straight on to its invoice.
    tela.aposTEF = [this] {
        // With total 50.00 and 50.00 launched the difference is 0 and the invoice starts; with
        // 30.00 launched, 20.00 is left and nothing happens. The zero test is needed because an
        // empty sale would also give 0 - 0 <= 0. Rounding removes binary residue that could leave
        // a tiny positive remainder.
        if (!dinheiroZero(total) && arredondarDinheiro(total - totallancado) <= 0) btnImprimirNFCeClick();
    };
    tela.recarregar = [this] { recarregarFinanceiro(); };
    // No change for the deliverer at the counter: its button does nothing. F11 reaches the
    // instalments even when their button is hidden.
    tela.parcelasSemBotao = true;
    using B = TPagamentosVenda::Botao;
    // The callbacks are moved into the panel, so each has to be assigned before this line and tela
    // must not be used after it.
    pagamentos = new TPagamentosVenda(std::move(tela),
                                      {B::Dinheiro, B::Pix, B::Credito, B::Debito, B::ValeRefeicao, B::POS, B::TEF,
                                       B::Prazo, B::Parcelas, B::Outros, B::Troco, B::Saldo},
                                      grupo, linha, ExibeFinanceiro);
    linha->addStretch(1);
    raiz->addWidget(grupo);

    auto* baixo = new QHBoxLayout;
    baixo->addWidget(ExibeFinanceiro, 1);
    auto* totais = new QGroupBox(TabFinanceiro);
    auto* g = new QGridLayout(totais);
    edSubtotal = caixaValor(totais, QStringLiteral("edSubtotal"), true);
    edDesconto = caixaValor(totais, QStringLiteral("edDesconto"), false);
    edAcrescimo = caixaValor(totais, QStringLiteral("edAcrescimo"), false);
    edServico = caixaValor(totais, QStringLiteral("edServico"), false);
    edFrete = caixaValor(totais, QStringLiteral("edFrete"), false);
    edTotal = caixaValor(totais, QStringLiteral("edTotal"), true);
    edTotalFinanceiro = caixaValor(totais, QStringLiteral("edTotalFinanceiro"), true);
    edTotalFinanceiro->setText(QStringLiteral("R$ 0,00"));
    edTotalRestante = caixaValor(totais, QStringLiteral("edTotalRestante"), true);
    edTotalRestante->setText(QStringLiteral("R$ 0,00"));
    int n = 0;
    // The list copies the pointers, so the eight boxes must exist by now. The label and its box
    // share row n, and n advances after the box is placed: "Sub-total" takes row 0, "Descontos"
    // row 1. The captions hold accents, hence fromUtf8.
    for (const auto& [rotulo, caixa] :
         {std::pair<const char*, CampoMoeda*>{"Sub-total", edSubtotal}, {"Descontos", edDesconto},
          {"Acréscimos", edAcrescimo}, {"Taxa de Serviço", edServico}, {"Frete", edFrete}, {"Total", edTotal},
          {"Recebido", edTotalFinanceiro}, {"Restante", edTotalRestante}}) {
        caixa->definirRotulo(QString::fromUtf8(rotulo));
        g->addWidget(new QLabel(QString::fromUtf8(rotulo), totais), n, 0);
        g->addWidget(caixa, n++, 1);
    }
    // The adjustment boxes turn light yellow when left, as the other edited boxes do.
    for (QLineEdit* e : {edDesconto, edAcrescimo, edServico, edFrete})
        e->setStyleSheet(QStringLiteral("QLineEdit:!focus { background: #FFFFC1; }"));
    baixo->addWidget(totais);
    // The stretch factor gives this row the spare height, so the grid grows with the window while
    // the buttons and footer keep theirs.
    raiz->addLayout(baixo, 1);

    auto* rodape = new QHBoxLayout;
    lbPessoa = new QLabel(QStringLiteral("Cliente [F9]"), TabFinanceiro);
    rodape->addWidget(lbPessoa);
    edPessoa = campoSomenteLeitura(TabFinanceiro, QStringLiteral("edPessoa"));
    edPessoa->setToolTip(QStringLiteral("Nome da Pessoa"));
    // This text is also what nomePessoa and the payment dialog receive until a customer's name
    // replaces it.
    edPessoa->setText(QStringLiteral("* NÃO INFORMADO *"));
    rodape->addWidget(edPessoa, 1);
    formComercioCupomImpressaoAutomatica =
        caixaSelecao(TabFinanceiro, QStringLiteral("formComercioCupomImpressaoAutomatica"),
                     QStringLiteral("Impressão Automática"));
    rodape->addWidget(formComercioCupomImpressaoAutomatica);
    btnImprimirNFCe =
        botaoJanela(TabFinanceiro, QStringLiteral("btnImprimirNFCe"), QStringLiteral("Finalizar com NFCe [F5]"));
    btnCupomNaoFiscal =
        botaoJanela(TabFinanceiro, QStringLiteral("btnCupomNaoFiscal"), QStringLiteral("Finalizar [F6]"));
    btnFecharJanela = botaoJanela(TabFinanceiro, QStringLiteral("btnFecharJanela"), QStringLiteral("Voltar [ESC]"));
    for (QPushButton* b : {btnImprimirNFCe, btnCupomNaoFiscal, btnFecharJanela}) rodape->addWidget(b);
    raiz->addLayout(rodape);
}

// Needs the page already built. It runs again after the button configuration is edited, so it must
// stay repeatable.
void TformPDVTela::aplicarBotoesPagamento()
{
    pagamentos->mostrar(kTipoComercioVenda);
    // Here F5 finishes with the NFC-e and F8 is the TEF: these two buttons name no key.
    TPagamentosVenda::semTecla({pagamentos->btnValeRefeicao, pagamentos->btnPrazo});
    // The NFC-e belongs to the fiscal documents: without them the button stays disabled.
    btnImprimirNFCe->setEnabled(pdvNFCeDisponivel());
}

void TformPDVTela::btnTempConfiguraBotoesClick()
{
    // The outcome of the editor is not examined: the buttons are applied again even when nothing
    // was changed.
    editarBotoesPagamento(this, kTipoComercioVenda);
    aplicarBotoesPagamento();
}

// Common refresh after a payment changes. The entries are loaded first so that the totals are
// computed after the fresh load.
void TformPDVTela::recarregarFinanceiro()
{
    pdvCarregarLancamentos();
    calcularTotais();
}

// Shows its own message in both refusals, so a caller that gets false can just return.
bool TformPDVTela::exigirVendaAberta()
{
    // What is stored counts: the sale may have been closed elsewhere meanwhile.
    QString erro;
    const std::optional<int> status = statusComercioGravado(comercioid, &erro);
    // The error is tested first because an empty status alone could not tell a failed read from a
    // sale that is not stored.
    if (!erro.isEmpty()) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível ler a negociação."), erro));
        return false;
    }
    // A sale with no stored status is refused in the same way as one that is no longer open.
    if (!status || *status != kStatusComercioAberto) {
        mensagens().avisar(mensagemDocumentoNaoAberto());
        return false;
    }
    return true;
}

// Launches one payment in the form held by formadepagamentoselecionada, and may change the sale's
// customer on the way.
void TformPDVTela::adicionarPagamento()
{
    if (!exigirVendaAberta()) return;
    // Refreshes total and totallancado, whose difference is handed to the dialog below.
    calcularTotais();
    const QString forma = formadepagamentoselecionada;
    // Declared outside the try so they outlive the dialog. If opening it throws, pessoaDialogo
    // stays empty and the customer is left alone.
    QString pessoaDialogo, nomeDialogo;
    try {
        TformComerciosLancamento d(this);
        d.comercioid = comercioid;
        d.pessoaid = m_totais.pessoaid;
        d.edPessoa->setText(edPessoa->text());
        // The amount passed is what is still owed: a total of 80.00 with 30.00 launched gives
        // 50.00.
        d.prepararForma(kTipoComercioVenda, forma, comercioid, total - totallancado);
        d.exec();
        // Read without looking at the result of exec, so a person picked in a dialog that was then
        // cancelled is still taken over.
        pessoaDialogo = d.pessoaid;
        nomeDialogo = d.edPessoa->text();
    } catch (const std::exception& e) {
        mensagens().erro(QStringLiteral("#234 - Erro ao adicionar pagamento.\r") + QString::fromUtf8(e.what()));
    }
    // A person chosen in the dialog becomes the sale's customer.
    if (!pessoaDialogo.isEmpty() && pessoaDialogo != m_totais.pessoaid &&
        atualizarLinha(formBanco().Banco(), QStringLiteral("comercios"), comercioid, {{"pessoaid", pessoaDialogo}}))
        edPessoa->setText(nomeDialogo);
    // Runs after a cancel or an error as well, so the page shows whatever is stored by then.
    recarregarFinanceiro();
}
