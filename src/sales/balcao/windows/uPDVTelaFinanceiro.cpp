// The payment page ("Fechamento") of the point-of-sale screen: its buttons, what each opens

#include "finance/lancamentos/funcaoLancamentosCaixa.h"
// with which amounts, and the sale's entries.
#include "sales/balcao/windows/uPDVTela.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/uBanco.h"
#include "core/erros.h"
#include "core/ganchos.h"
#include "core/mensagens.h"
#include "core/mensagensTitulo.h"
#include "core/records/funcaoExcluirLinha.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/funcaoMoeda.h"
#include "core/text/funcaoUUID.h"
#include "core/windows/base/uGradeConsulta.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/pagamentos/windows/funcaoMostrarBotoesPagamentos.h"
#include "finance/pagamentos/windows/uConfigBotoesPagamentos.h"
#include "finance/lancamentos/windows/uLancamentosFormulario.h"
#include "platform/sistema.h"
#include "sales/documento/funcaoComercioPagamentos.h"
#include "sales/documento/windows/uComerciosLancamento.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {
// Entries coloured by state and kind: cancelled pink, pending yellow, confirmed receipts green,
// confirmed term entries blue.
class CoresLancamentosPDV : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override
    {
        QStyledItemDelegate::initStyleOption(opcao, indice);
        const auto* m = qobject_cast<const ModeloConsulta*>(indice.model());
        if (!m) return;
        const int status = m->valor(indice.row(), "status").toInt();
        const int operacao = qAbs(m->valor(indice.row(), "operacao").toInt());
        QColor cor;
        if (status == kStatusLancamentoRemovido) cor = QColor(0xF8, 0xD8, 0xD9);
        else if (status == kStatusLancamentoPendente) cor = QColor(0xFF, 0xF3, 0xCD);
        else if (status == kStatusLancamentoAtivo && operacao == kOperacaoCredito) cor = QColor(0xD4, 0xED, 0xC9);
        else if (status == kStatusLancamentoAtivo && operacao == kOperacaoReceber) cor = QColor(0xD1, 0xEC, 0xF1);
        if (cor.isValid()) opcao->backgroundBrush = cor;
    }
};

QString mensagemNaoConfigurado(int tag)
{
    switch (tag) {
    case kTagPagamentoTEF:
        return QStringLiteral("O TEF não está configurado nesta instalação: nenhum pagamento foi feito.");
    case kTagPagamentoStone:
        return QStringLiteral("A maquininha Stone não está configurada nesta instalação: nenhum pagamento foi feito.");
    default:
        return QStringLiteral(
            "A maquininha Mercado Pago não está configurada nesta instalação: nenhum pagamento foi feito.");
    }
}

QLineEdit* caixaValor(QWidget* pai, const QString& nome, bool somenteLeitura)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setReadOnly(somenteLeitura);
    e->setAlignment(Qt::AlignRight);
    return e;
}
}

void TformPDVTela::montarPaginaFinanceiro()
{
    auto* raiz = new QVBoxLayout(TabFinanceiro);
    auto* grupo = new QGroupBox(QStringLiteral("  FORMA DE PAGAMENTO"), TabFinanceiro);
    auto* linha = new QHBoxLayout(grupo);
    const auto botao = [&](const QString& nome, const QString& legenda, const QString& dica = QString()) {
        auto* b = new QPushButton(legenda, grupo);
        b->setObjectName(nome);
        b->setToolTip(dica);
        b->setAutoDefault(false);
        linha->addWidget(b);
        return b;
    };
    btnDinheiro = botao(QStringLiteral("btnDinheiro"), QStringLiteral("Dinheiro [F1]"));
    btnPix = botao(QStringLiteral("btnPix"), QStringLiteral("Pix [F2]"));
    btnCartaoCredito = botao(QStringLiteral("btnCartaoCredito"), QStringLiteral("Crédito [F3]"));
    btnCartaoDebito = botao(QStringLiteral("btnCartaoDebito"), QStringLiteral("Débito [F4]"));
    btnValeRefeicao = botao(QStringLiteral("btnValeRefeicao"), QStringLiteral("Vale Refeição [F5]"));
    btnPOS = botao(QStringLiteral("btnPOS"), QStringLiteral("POS [F7]"));
    btnTEF = botao(QStringLiteral("btnTEF"), QStringLiteral("TEF [F8]"));
    btnPrazo = botao(QStringLiteral("btnPrazo"), QStringLiteral("Prazo [F8]"), QStringLiteral("Contas a Prazo, Fiado..."));
    btnParcelas = botao(QStringLiteral("btnParcelas"), QStringLiteral("Parcelas [F11]"));
    btnOutros = botao(QStringLiteral("btnOutros"), QStringLiteral("Outros"));
    btnTroco = botao(QStringLiteral("btnTroco"), QStringLiteral("Troco"),
                     QStringLiteral("Use esta forma de pagamento para registrar um valor que foi passado ao entregador "
                                    "para efetuar o troco do pedido..."));
    btnSaldo = botao(QStringLiteral("btnSaldo"), QStringLiteral("Saldo"),
                     QStringLiteral("Use essa forma de pagamento para Saldo do Cliente na Loja"));
    linha->addStretch(1);
    raiz->addWidget(grupo);

    const std::pair<QPushButton*, void (TformPDVTela::*)()> acoes[] = {
        {btnDinheiro, &TformPDVTela::btnDinheiroClick},       {btnPix, &TformPDVTela::btnPixClick},
        {btnCartaoCredito, &TformPDVTela::btnCartaoCreditoClick}, {btnCartaoDebito, &TformPDVTela::btnCartaoDebitoClick},
        {btnValeRefeicao, &TformPDVTela::btnValeRefeicaoClick}, {btnPOS, &TformPDVTela::btnPOSClick},
        {btnTEF, &TformPDVTela::btnTEFClick},                 {btnPrazo, &TformPDVTela::btnPrazoClick},
        {btnParcelas, &TformPDVTela::btnParcelasClick},       {btnOutros, &TformPDVTela::btnOutrosClick},
        {btnSaldo, &TformPDVTela::btnSaldoClick},
    };
    for (const auto& [b, acao] : acoes) connect(b, &QPushButton::clicked, this, acao);

    ExibeFinanceiro = new TGradeConsulta(QStringLiteral("ExibeFinanceiro"), TabFinanceiro);
    ExibeFinanceiro->definirColunas({{"operacaonome", QStringLiteral("Operação"), 120},
                                     {"formadepagamento", QStringLiteral("Forma de Pagamento"), 180},
                                     {"valor", QStringLiteral("Valor"), 100, FormatoCampo::Moeda},
                                     {"parcela", QStringLiteral("Parc.:"), 60},
                                     {"vencimento", QStringLiteral("Vencimento"), 100},
                                     {"comissao", QStringLiteral("Comissão"), 90, FormatoCampo::Moeda},
                                     {"statusnome", QStringLiteral("Status"), 100}});
    ExibeFinanceiro->setItemDelegate(new CoresLancamentosPDV(ExibeFinanceiro));
    auto* menu = new QMenu(ExibeFinanceiro);
    MenuConfirmarLancamento = menu->addAction(QStringLiteral("Confirmar Lançamento..."));
    MenuExcluirLancamento = menu->addAction(QStringLiteral("Cancelar Lançamento..."));
    connect(MenuConfirmarLancamento, &QAction::triggered, this, &TformPDVTela::MenuConfirmarLancamentoClick);
    connect(MenuExcluirLancamento, &QAction::triggered, this, &TformPDVTela::MenuExcluirLancamentoClick);
    ExibeFinanceiro->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ExibeFinanceiro, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint& p) {
        const QModelIndex i = ExibeFinanceiro->indexAt(p);
        if (i.isValid()) ExibeFinanceiro->definirLinhaAtual(i.row());
        menu->popup(ExibeFinanceiro->viewport()->mapToGlobal(p));
    });
    connect(ExibeFinanceiro, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) ExibeFinanceiro->definirLinhaAtual(i.row());
        ExibeFinanceiroDblClick();
    });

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
    for (const auto& [rotulo, caixa] :
         {std::pair<const char*, QLineEdit*>{"Sub-total", edSubtotal}, {"Descontos", edDesconto},
          {"Acréscimos", edAcrescimo}, {"Taxa de Serviço", edServico}, {"Frete", edFrete}, {"Total", edTotal},
          {"Recebido", edTotalFinanceiro}, {"Restante", edTotalRestante}}) {
        g->addWidget(new QLabel(QString::fromUtf8(rotulo), totais), n, 0);
        g->addWidget(caixa, n++, 1);
    }
    // The adjustment boxes turn light yellow when left, as the other edited boxes do.
    for (QLineEdit* e : {edDesconto, edAcrescimo, edServico, edFrete})
        e->setStyleSheet(QStringLiteral("QLineEdit:!focus { background: #FFFFC1; }"));
    baixo->addWidget(totais);
    raiz->addLayout(baixo, 1);

    auto* rodape = new QHBoxLayout;
    lbPessoa = new QLabel(QStringLiteral("Cliente [F9]"), TabFinanceiro);
    rodape->addWidget(lbPessoa);
    edPessoa = new QLineEdit(TabFinanceiro);
    edPessoa->setObjectName(QStringLiteral("edPessoa"));
    edPessoa->setReadOnly(true);
    edPessoa->setToolTip(QStringLiteral("Nome da Pessoa"));
    edPessoa->setText(QStringLiteral("* NÃO INFORMADO *"));
    rodape->addWidget(edPessoa, 1);
    formComercioCupomImpressaoAutomatica = new QCheckBox(QStringLiteral("Impressão Automática"), TabFinanceiro);
    formComercioCupomImpressaoAutomatica->setObjectName(QStringLiteral("formComercioCupomImpressaoAutomatica"));
    rodape->addWidget(formComercioCupomImpressaoAutomatica);
    btnImprimirNFCe = new QPushButton(QStringLiteral("Finalizar com NFCe [F5]"), TabFinanceiro);
    btnImprimirNFCe->setObjectName(QStringLiteral("btnImprimirNFCe"));
    btnCupomNaoFiscal = new QPushButton(QStringLiteral("Finalizar [F6]"), TabFinanceiro);
    btnCupomNaoFiscal->setObjectName(QStringLiteral("btnCupomNaoFiscal"));
    btnFecharJanela = new QPushButton(QStringLiteral("Voltar [ESC]"), TabFinanceiro);
    btnFecharJanela->setObjectName(QStringLiteral("btnFecharJanela"));
    for (QPushButton* b : {btnImprimirNFCe, btnCupomNaoFiscal, btnFecharJanela}) {
        b->setAutoDefault(false);
        rodape->addWidget(b);
    }
    raiz->addLayout(rodape);
}

void TformPDVTela::aplicarBotoesPagamento()
{
    mostrarBotoesPagamentos(this, kTipoComercioVenda);
    btnParcelas->setEnabled(ganchos().vendas.gerarParcelas.definido());
    btnSaldo->setEnabled(ganchos().vendas.pagarComSaldo.definido());
    // The NFC-e belongs to the fiscal documents: without them the button stays disabled.
    btnImprimirNFCe->setEnabled(pdvNFCeDisponivel());
}

void TformPDVTela::btnTempConfiguraBotoesClick()
{
    {
        TformConfigBotoesPagamentos editor(this);
        editor.formulario = objectName();
        editor.tipo = kTipoComercioVenda;
        editor.exec();
    }
    aplicarBotoesPagamento();
}

void TformPDVTela::recarregarFinanceiro()
{
    pdvCarregarLancamentos();
    calcularTotais();
}

bool TformPDVTela::exigirVendaAberta()
{
    // What is stored counts: the sale may have been closed elsewhere meanwhile.
    QString erro;
    const std::optional<int> status = statusComercioGravado(comercioid, &erro);
    if (!erro.isEmpty()) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível ler a negociação."), erro));
        return false;
    }
    if (!status || *status != kStatusComercioAberto) {
        mensagens().avisar(mensagemDocumentoNaoAberto());
        return false;
    }
    return true;
}

void TformPDVTela::adicionarPagamento()
{
    if (!exigirVendaAberta()) return;
    calcularTotais();
    const QString forma = formadepagamentoselecionada;
    QString pessoaDialogo, nomeDialogo;
    try {
        TformComerciosLancamento d(this);
        d.comercioid = comercioid;
        d.pessoaid = m_totais.pessoaid;
        d.edPessoa->setText(edPessoa->text());
        d.edValor->setText(textoValorDigitado(arredondarDinheiro(total - totallancado)));
        const PredefinicaoPagamento pre = predefinicaoPagamento(kTipoComercioVenda, forma);
        d.categoria = pre.categoria;
        d.operacao = pre.operacao;
        d.formadepagamento = forma;
        d.edDescricao->setPlainText(descricaoPagamento(forma, comercioid, obterNomeHost()));
        if (forma == QLatin1String(kFormaAPrazo)) {
            d.lbvencimento->show();
            d.edVencimento->show();
        }
        d.exec();
        pessoaDialogo = d.pessoaid;
        nomeDialogo = d.edPessoa->text();
    } catch (const std::exception& e) {
        mensagens().erro(QStringLiteral("#234 - Erro ao adicionar pagamento.\r") + QString::fromUtf8(e.what()));
    }
    // A person chosen in the dialog becomes the sale's customer.
    if (!pessoaDialogo.isEmpty() && pessoaDialogo != m_totais.pessoaid &&
        atualizarLinha(formBanco().Banco(), QStringLiteral("comercios"), comercioid, {{"pessoaid", pessoaDialogo}}))
        edPessoa->setText(nomeDialogo);
    recarregarFinanceiro();
}

void TformPDVTela::pagarNoTEF(const QString& metodo, bool comDinheiro)
{
    if (!exigirVendaAberta()) return;
    if (!ganchos().vendas.pagarTEF) {
        mensagens().avisar(mensagemNaoConfigurado(kTagPagamentoTEF));
        return;
    }
    calcularTotais();
    std::function<void()> dinheiro;
    if (comDinheiro) dinheiro = [this] { btnDinheiroClick(); };
    const bool aprovado = ganchos().vendas.pagarTEF(this, comercioid, total, metodo, dinheiro);
    recarregarFinanceiro();
    // A payment that completed the sale goes straight on to its invoice.
    if (aprovado && !dinheiroZero(total) && arredondarDinheiro(total - totallancado) <= 0) btnImprimirNFCeClick();
}

void TformPDVTela::pagarNaMaquininha(int tag, const QString& metodo)
{
    if (!exigirVendaAberta()) return;
    const bool stone = tag == kTagPagamentoStone;
    if (stone ? !ganchos().vendas.pagarStone : !ganchos().vendas.pagarMercadoPago) {
        mensagens().avisar(mensagemNaoConfigurado(tag));
        return;
    }
    calcularTotais();
    const QString comanda = QStringLiteral("0");
    const double restante = arredondarDinheiro(total - totallancado);
    if (stone) ganchos().vendas.pagarStone(this, comercioid, comanda, metodo, restante, edPessoa->text(), 1);
    else ganchos().vendas.pagarMercadoPago(this, comercioid, comanda, metodo, restante, edPessoa->text(), 1);
    recarregarFinanceiro();
}

void TformPDVTela::pagarPeloBotao(QPushButton* botao, const QString& forma, const QString& tef, const QString& stone,
                                  const QString& mercadoPago)
{
    if (botao->isHidden()) return;
    switch (tagBotaoPagamento(botao)) {
    case kTagPagamentoTEF: return pagarNoTEF(tef, false);
    case kTagPagamentoStone: return pagarNaMaquininha(kTagPagamentoStone, stone);
    case kTagPagamentoMercadoPago: return pagarNaMaquininha(kTagPagamentoMercadoPago, mercadoPago);
    default:
        formadepagamentoselecionada = forma;
        adicionarPagamento();
    }
}

void TformPDVTela::btnDinheiroClick()
{
    if (btnDinheiro->isHidden()) return;
    formadepagamentoselecionada = QString::fromLatin1(kFormaDinheiro);
    adicionarPagamento();
}

void TformPDVTela::btnPixClick()
{
    pagarPeloBotao(btnPix, QString::fromLatin1(kFormaPix), QStringLiteral("pix"), QStringLiteral("pix"),
                   QStringLiteral("pix"));
}

void TformPDVTela::btnCartaoCreditoClick()
{
    pagarPeloBotao(btnCartaoCredito, QString::fromUtf8(kFormaCartaoCredito), QStringLiteral("cartaocredito"),
                   QStringLiteral("credit"), QStringLiteral("credit_card"));
}

void TformPDVTela::btnCartaoDebitoClick()
{
    pagarPeloBotao(btnCartaoDebito, QString::fromUtf8(kFormaCartaoDebito), QStringLiteral("cartaodebito"),
                   QStringLiteral("debit"), QStringLiteral("debit_card"));
}

void TformPDVTela::btnValeRefeicaoClick()
{
    if (btnValeRefeicao->isHidden()) return;
    switch (tagBotaoPagamento(btnValeRefeicao)) {
    case kTagPagamentoTEF: return pagarNoTEF(QStringLiteral("valerefeicao"), false);
    case kTagPagamentoStone: return pagarNaMaquininha(kTagPagamentoStone, QStringLiteral("voucher"));
    default: mensagens().avisar(QStringLiteral("Implementar TEF - Vale Refeição!"));
    }
}

void TformPDVTela::btnPOSClick()
{
    if (btnPOS->isHidden()) return;
    const int tag = tagBotaoPagamento(btnPOS);
    if (tag == kTagPagamentoStone || tag == kTagPagamentoMercadoPago) pagarNaMaquininha(tag, QString());
}

void TformPDVTela::btnTEFClick()
{
    if (btnTEF->isHidden()) return;
    pagarNoTEF(QStringLiteral("tef"), true);
}

void TformPDVTela::btnPrazoClick()
{
    formadepagamentoselecionada = QString::fromUtf8(kFormaAPrazo);
    adicionarPagamento();
}

void TformPDVTela::btnOutrosClick()
{
    if (!exigirVendaAberta()) return;
    calcularTotais();
    {
        TformLancamentosFormulario f(this);
        f.id = novoId();
        f.comercioid = comercioid;
        f.descricao = descricaoOutros(comercioid, obterNomeHost());
        const PredefinicaoPagamento pre = predefinicaoOutros(kTipoComercioVenda);
        f.categoria = pre.categoria;
        f.operacao = pre.operacao;
        f.valor = arredondarDinheiro(total - totallancado);
        f.pessoaid = m_totais.pessoaid;
        f.caixaid = lerSessao(&TSessaoGlobal::caixaId);
        f.exec();
    }
    recarregarFinanceiro();
}

void TformPDVTela::btnParcelasClick()
{
    // F11 reaches the generator even when the button is hidden; without it there is none.
    if (!ganchos().vendas.gerarParcelas) return;
    if (!exigirVendaAberta()) return;
    calcularTotais();
    ganchos().vendas.gerarParcelas(this, {{"comercioid", comercioid},
                                          {"pessoaid", m_totais.pessoaid},
                                          {"contratoid", QString()},
                                          {"projetoid", QString()},
                                          {"edPessoa", edPessoa->text()},
                                          {"edDescricao", descricaoParcelas(comercioid, obterNomeHost())},
                                          {"edValorParcela", QStringLiteral("2")},
                                          {"GrupoOperacao", 0},
                                          {"edValorTotal", textoValorDigitado(total - totallancado)}});
    recarregarFinanceiro();
}

void TformPDVTela::btnSaldoClick()
{
    if (!ganchos().vendas.pagarComSaldo || !exigirVendaAberta()) return;
    if (m_totais.pessoaid.isEmpty()) {
        edPessoaDblClick();
        if (m_totais.pessoaid.isEmpty()) return;
    }
    recarregarFinanceiro();
    ganchos().vendas.pagarComSaldo(this, m_totais.pessoaid, comercioid, total - totallancado);
    recarregarFinanceiro();
}

void TformPDVTela::MenuConfirmarLancamentoClick()
{
    if (ExibeFinanceiro->temLinhas() && verificarPermissao(QString::fromUtf8(kPermissaoCadastrarLancamentos), true)) {
        QString erro;
        if (!atualizarLinha(formBanco().Banco(), QStringLiteral("lancamentos"), ExibeFinanceiro->chaveAtual(),
                            {{"status", kStatusLancamentoAtivo}}, &erro))
            mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível confirmar o lançamento."), erro));
    }
    recarregarFinanceiro();
}

void TformPDVTela::MenuExcluirLancamentoClick()
{
    if (ExibeFinanceiro->temLinhas()) {
        const bool cancelado = ExibeFinanceiro->valorAtual("status").toInt() == kStatusLancamentoRemovido;
        excluirLinha(opcoesExcluirLancamento(ExibeFinanceiro->chaveAtual(),
                                             cancelado ? kStatusExcluido : kStatusLancamentoRemovido,
                                             cancelado ? QStringLiteral("Remover") : QStringLiteral("Excluir")));
    }
    recarregarFinanceiro();
}

void TformPDVTela::ExibeFinanceiroDblClick()
{
    if (!ExibeFinanceiro->temLinhas()) return;
    if (ExibeFinanceiro->valorAtual("status").toInt() == kStatusLancamentoPendente) {
        QString valor;
        try {
            valor = floatParaMoeda(ExibeFinanceiro->valorAtual("valor").toDouble());
        } catch (const ErroConversao&) {
        }
        if (confirmarComTitulo(QStringLiteral("Deseja Confirmar o Lançamento no valor de ") + valor +
                                  QStringLiteral(" em ") + ExibeFinanceiro->valorAtual("formadepagamento").toString() +
                                      QStringLiteral("?"),
                                  QStringLiteral("Confirmação")))
            MenuConfirmarLancamentoClick();
        return;
    }
    {
        TformLancamentosFormulario f(this);
        f.id = ExibeFinanceiro->chaveAtual();
        f.exec();
    }
    recarregarFinanceiro();
}
