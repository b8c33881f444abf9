// The "Financeiro [F4]" tab of the sale window: the payment panel over the entries list, the
// payment dialog, the change handed to the deliverer, the bill split.
#include "sales/documento/windows/uComerciosFormulario.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/erros.h"
#include "sales/ganchosVendas.h"
#include "core/mensagens.h"
#include "core/mensagensTitulo.h"
#include "core/records/funcaoExcluirLinha.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/windows/base/uGradeConsulta.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/pagamentos/windows/uConfigBotoesPagamentos.h"
#include "finance/lancamentos/windows/uLancamentosFormulario.h"
#include "platform/sistema.h"
#include "sales/documento/funcaoDocumentoVenda.h"
#include "sales/documento/pagamento/funcaoComercioPagamentos.h"
#include "sales/documento/pagamento/windows/uComerciosFinanceiroDivisao.h"
#include "sales/documento/pagamento/windows/uComerciosLancamento.h"
#include "sales/documento/pagamento/windows/uPagamentosVenda.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Position of the tab inside abas. The caption handler compares against it and the bill split
// selects by it, so it has to change together with the order in which the tabs are added.
enum { AbaFinanceiro = 1 };
}

// The payment panel knows nothing of this class: it gets a Tela filled with callbacks and asks
// through them each time, so it sees the current tipo, id and totals instead of values frozen at
// construction. aplicarBotoesPagamento comes last because it uses both pagamentos and
// MenuDivisaoConta, which are created here.
void TformComerciosFormulario::montarAbaFinanceiro()
{
    Panel2 = new QWidget(TabLancamentos);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* linha = new QHBoxLayout(Panel2);
    linha->setContentsMargins(0, 0, 0, 0);
    TPagamentosVenda::Tela tela;
    tela.janela = this;
    tela.tipo = [this] { return tipo; };
    tela.comercioId = [this] { return id; };
    tela.exigirAberto = [this] { return exigirDocumentoAberto(); };
    tela.exigirAbertoParaTerminal = [this] { return exigirDocumentoAbertoParaTerminal(); };
    // A document already stored passes at once, without another write; for one still being
    // inserted the answer is whether tocarDocumento succeeded.
    tela.gravarNovo = [this] { return registro().estado() != RegistroBuffer::Estado::Inserindo || tocarDocumento(); };
    tela.antesDasParcelas = [this] { tocarDocumento(); };
    tela.calcularTotais = [this] { btnCalcularTotaisClick(); };
    tela.total = [this] { return total; };
    tela.totalLancado = [this] { return totallancado; };
    tela.pessoaId = [this] { return registro().valor("pessoaid").toString(); };
    tela.nomePessoa = [this] { return edPessoa->text(); };
    tela.escolherPessoa = [this] { btnBuscarPessoaClick(); };
    tela.contratoId = [this] { return registro().valor("contratoid").toString(); };
    tela.projetoId = [this] { return registro().valor("projetoid").toString(); };
    tela.comanda = [this] { return registro().valor("comanda").toString(); };
    // The click handler takes no argument, so the payment form travels in
    // formadepagamentoselecionada and must be set before the call.
    tela.adicionarPagamento = [this](const QString& forma) {
        formadepagamentoselecionada = forma;
        btnAdicionarFinanceiroClick();
    };
    tela.troco = [this] { btnTrocoClick(); };
    tela.aposTEF = [this] { executarDocumentoAposTEF(); };
    tela.recarregar = [this] { recarregarFinanceiro(); };
    using B = TPagamentosVenda::Botao;
    pagamentos = new TPagamentosVenda(std::move(tela),
                                      {B::Dinheiro, B::POS, B::TEF, B::Pix, B::Credito, B::Debito, B::ValeRefeicao,
                                       B::Prazo, B::Parcelas, B::Outros, B::Troco, B::Saldo},
                                      Panel2, linha, ExibeFinanceiro);
    linha->addStretch(1);
    // Index 0 puts the panel above whatever the tab already holds. A tab layout that is not a box
    // layout would leave the panel without a managed position.
    if (auto* l = qobject_cast<QBoxLayout*>(TabLancamentos->layout())) l->insertWidget(0, Panel2);
    // One key, one action on each screen: F4 brings this tab from the others and pays by debit
    // card on it, so its caption names the key only where the key leads to it.
    connect(abas, &QTabWidget::currentChanged, this, [this](int aba) {
        abas->setTabText(AbaFinanceiro, aba == AbaFinanceiro ? QStringLiteral("Financeiro") : QStringLiteral("Financeiro [F4]"));
    });

    MenuDivisaoConta = menuAcoes->addAction(QStringLiteral("Divisão da Conta..."));
    connect(MenuDivisaoConta, &QAction::triggered, this, &TformComerciosFormulario::MenuDivisaoContaClick);
    aplicarBotoesPagamento();
}

// Runs at construction and again after the buttons are reconfigured, so it must work from any
// previous state. mostrar goes first, because the key captions below depend on which buttons it
// left hidden.
void TformComerciosFormulario::aplicarBotoesPagamento()
{
    pagamentos->mostrar(tipo);
    // F5 here is the second main button ("Finalizar e Imprimir") and F8 the TEF when it is
    // offered: those buttons name no key then.
    TPagamentosVenda::semTecla({pagamentos->btnValeRefeicao});
    // isHidden tells whether the button itself was hidden; isVisible would also be false while the
    // window or the tab is not on screen yet. The else branch puts the key back in case an earlier
    // pass removed it.
    if (!pagamentos->btnTEF->isHidden()) TPagamentosVenda::semTecla({pagamentos->btnPrazo});
    else pagamentos->btnPrazo->setText(QStringLiteral("Prazo [F8]"));
    MenuDivisaoConta->setVisible(tipo == kTipoComercioVenda);
}

void TformComerciosFormulario::ConfigurarFormasdePagamentos1Click()
{
    editarBotoesPagamento(this, tipo);
    aplicarBotoesPagamento();
}

// The order matters: entries are loaded first, then the totals, and the NF-e line last, since it
// reads total and totallancado.
void TformComerciosFormulario::recarregarFinanceiro()
{
    btnCarregarFinanceiroClick();
    btnCalcularTotaisClick();
    atualizarTotalNFe();
}

void TformComerciosFormulario::atualizarTotalNFe()
{
    // The invoice total is looked up only for a sale that is already stored; a new document or
    // another type counts as 0.
    const double nota = tipo == kTipoComercioVenda && registro().estado() != RegistroBuffer::Estado::Inserindo
                            ? ganchosVendas().totalNotaFiscal(id, kModeloNFe)
                            : 0.0;
    // Zero means there is no separate invoice total to show. With total 100.00 and an invoice of
    // 112.50, m_totalNFe becomes 112.50 and the label shows 12.50 of ICMS-ST; an invoice of 100.00
    // gives 0 and hides the label.
    m_totalNFe = nota > 0 && !dinheiroIgual(nota, total) ? nota : 0.0;
    lbTotalNFe->setVisible(m_totalNFe > 0);
    if (m_totalNFe > 0)
        lbTotalNFe->setText(QStringLiteral("Total da NF-e (com %1 de ICMS-ST): %2")
                                .arg(moedaParaExibir(arredondarDinheiro(m_totalNFe - total)), moedaParaExibir(m_totalNFe)));
    // Refreshed even when the label is hidden, so the remaining amount also follows a change in
    // the entries.
    edTotalRestante->setText(moedaParaExibir(totalAReceber() - totallancado));
}

// Shows the warning itself, so callers only have to return when it gives false.
bool TformComerciosFormulario::exigirDocumentoAberto()
{
    if (documentoAberto()) return true;
    mensagens().avisar(mensagemDocumentoNaoAberto());
    return false;
}

bool TformComerciosFormulario::exigirDocumentoAbertoParaTerminal()
{
    if (!exigirDocumentoAberto()) return false;
    // A new document has no stored status to compare, so storing it is the whole check and a
    // failed write stops the terminal.
    if (registro().estado() == RegistroBuffer::Estado::Inserindo) return tocarDocumento();
    // What is stored counts: another workstation may have closed the sale meanwhile.
    QString erro;
    const std::optional<int> status = statusComercioGravado(id, &erro);
    if (!erro.isEmpty()) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível ler a negociação."), erro));
        return false;
    }
    // Only a status that was read and is not open blocks here. An empty result without an error
    // goes on, while a failed read has already returned false above.
    if (status && *status != kStatusComercioAberto) {
        mensagens().avisar(mensagemDocumentoNaoAberto());
        return false;
    }
    return true;
}

// Shared path of payments and change. The common fields are filled before preparar runs, so it can
// override them, and exec blocks until the window closes, which keeps the locals captured by
// reference in the callers' lambdas alive. The document must already be stored, because the entry
// takes its id.
void TformComerciosFormulario::abrirLancamentoDoDocumento(const std::function<void(TformComerciosLancamento&)>& preparar)
{
    TformComerciosLancamento d(this);
    d.comercioid = id;
    d.contratoid = registro().valor("contratoid").toString();
    d.projetoid = registro().valor("projetoid").toString();
    d.pessoaid = registro().valor("pessoaid").toString();
    d.edPessoa->setText(edPessoa->text());
    preparar(d);
    d.exec();
    // The person may be changed in the entry window: the document follows it.
    if (d.pessoaid != registro().valor("pessoaid").toString()) {
        registro().definir("pessoaid", d.pessoaid);
        edPessoa->setText(d.edPessoa->text());
    }
}

void TformComerciosFormulario::btnAdicionarFinanceiroClick()
{
    if (!exigirDocumentoAberto()) return;
    // Reloading first makes the suggested amount count the entries already stored, including those
    // added since the last load.
    recarregarFinanceiro();
    // Entries point to the document: it is stored before the first one.
    if (registro().estado() == RegistroBuffer::Estado::Inserindo && !tocarDocumento()) return;
    const QString forma = formadepagamentoselecionada;
    abrirLancamentoDoDocumento([&](TformComerciosLancamento& d) {
        // With total 100.00, 112.50 to receive and 40.00 already entered, the dialog gets 72.50 as
        // the open amount and 12.50 as the part above the document total.
        d.prepararForma(tipo, forma, id, totalAReceber() - totallancado, arredondarDinheiro(totalAReceber() - total));
    });
    recarregarFinanceiro();
}

// Steps run in the order of the configured list. "Nenhum" finalizes the document directly, and
// each other name is handed to the sales hook. Visibility is tested again before each step because
// any of them may close this window.
void TformComerciosFormulario::executarDocumentoAposTEF()
{
    for (const QString& documento : documentosAposTEF()) {
        if (!isVisible()) return; // an earlier step closed the window
        if (documento == QLatin1String("Nenhum")) btnFinalizarClick();
        else ganchosVendas().documentoAposTEF(this, documento);
    }
}

// Change is recorded as a cash debit under its own category, through the same entry window as a
// payment. Totals are recalculated first because the suggestion is worked out from total minus
// totallancado.
void TformComerciosFormulario::btnTrocoClick()
{
    if (!exigirDocumentoAberto()) return;
    btnCalcularTotaisClick();
    if (registro().estado() == RegistroBuffer::Estado::Inserindo && !tocarDocumento()) return;
    abrirLancamentoDoDocumento([&](TformComerciosLancamento& d) {
        d.operacao = kOperacaoDebito;
        d.categoria = QString::fromLatin1(kCategoriaTroco);
        d.formadepagamento = QString::fromLatin1(kFormaDinheiro);
        d.edDescricao->setPlainText(descricaoTroco(id, obterNomeHost()));
        // When there is no suggestion the field stays empty and the operator types the amount; a 0
        // is not filled in.
        const std::optional<double> troco = trocoSugerido(total - totallancado);
        d.edValor->setText(troco ? textoValorDigitado(*troco) : QString());
    });
    recarregarFinanceiro();
}

void TformComerciosFormulario::MenuDivisaoContaClick()
{
    // Repeats the condition that hides the menu item, so the split stays limited to sales even if
    // the slot is called another way.
    if (tipo != kTipoComercioVenda) return;
    abas->setCurrentIndex(AbaFinanceiro);
    {
        // The inner block destroys the dialog before the entries and totals are reloaded. The
        // reload happens however the dialog was closed.
        TformComerciosFinanceiroDivisao divisao(this);
        divisao.comercioid = id;
        divisao.exec();
    }
    recarregarFinanceiro();
}
