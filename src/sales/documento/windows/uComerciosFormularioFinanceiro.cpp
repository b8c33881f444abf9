// The "Financeiro [F4]" tab of the sale window: payment buttons, the entries list and its

#include "finance/lancamentos/funcaoLancamentosCaixa.h"
// popup, the bill split.
#include "sales/documento/windows/uComerciosFormulario.h"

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
#include "sales/documento/windows/uComerciosFinanceiroDivisao.h"
#include "sales/documento/windows/uComerciosLancamento.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
enum { AbaFinanceiro = 1 };

// The entries' rows coloured by state and kind.
class CoresLancamentos : public QStyledItemDelegate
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

}

void TformComerciosFormulario::montarAbaFinanceiro()
{
    Panel2 = new QWidget(TabLancamentos);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* linha = new QHBoxLayout(Panel2);
    linha->setContentsMargins(0, 0, 0, 0);
    const auto botao = [&](const QString& nome, const QString& legenda, const QString& dica = QString()) {
        auto* b = new QPushButton(legenda, Panel2);
        b->setObjectName(nome);
        b->setToolTip(dica);
        b->setAutoDefault(false);
        linha->addWidget(b);
        return b;
    };
    btnDinheiro = botao(QStringLiteral("btnDinheiro"), QStringLiteral("Dinheiro [F1]"));
    btnPOS = botao(QStringLiteral("btnPOS"), QStringLiteral("POS [F7]"));
    btnTEF = botao(QStringLiteral("btnTEF"), QStringLiteral("TEF [F8]"));
    btnPix = botao(QStringLiteral("btnPix"), QStringLiteral("Pix [F2]"));
    btnCartaoCredito = botao(QStringLiteral("btnCartaoCredito"), QStringLiteral("Crédito [F3]"));
    btnCartaoDebito = botao(QStringLiteral("btnCartaoDebito"), QStringLiteral("Débito [F4]"));
    btnValeRefeicao = botao(QStringLiteral("btnValeRefeicao"), QStringLiteral("Vale Refeição [F5]"));
    btnPrazo = botao(QStringLiteral("btnPrazo"), QStringLiteral("Prazo [F8]"), QStringLiteral("Contas a Prazo, Fiado..."));
    btnParcelas = botao(QStringLiteral("btnParcelas"), QStringLiteral("Parcelas [F11]"));
    btnOutros = botao(QStringLiteral("btnOutros"), QStringLiteral("Outros"));
    btnTroco = botao(QStringLiteral("btnTroco"), QStringLiteral("Troco"),
                     QStringLiteral("Use esta forma de pagamento para registrar um valor que foi passado ao entregador "
                                    "para efetuar o troco do pedido..."));
    btnSaldo = botao(QStringLiteral("btnSaldo"), QStringLiteral("Saldo"),
                     QStringLiteral("Use essa forma de pagamento para Saldo do Cliente na Loja"));
    linha->addStretch(1);
    if (auto* l = qobject_cast<QBoxLayout*>(TabLancamentos->layout())) l->insertWidget(0, Panel2);

    const std::pair<QPushButton*, void (TformComerciosFormulario::*)()> acoes[] = {
        {btnDinheiro, &TformComerciosFormulario::btnDinheiroClick},
        {btnPOS, &TformComerciosFormulario::btnPOSClick},
        {btnTEF, &TformComerciosFormulario::btnTEFClick},
        {btnPix, &TformComerciosFormulario::btnPixClick},
        {btnCartaoCredito, &TformComerciosFormulario::btnCartaoCreditoClick},
        {btnCartaoDebito, &TformComerciosFormulario::btnCartaoDebitoClick},
        {btnValeRefeicao, &TformComerciosFormulario::btnValeRefeicaoClick},
        {btnPrazo, &TformComerciosFormulario::btnPrazoClick},
        {btnParcelas, &TformComerciosFormulario::btnParcelasClick},
        {btnOutros, &TformComerciosFormulario::btnOutrosClick},
        {btnTroco, &TformComerciosFormulario::btnTrocoClick},
        {btnSaldo, &TformComerciosFormulario::btnSaldoClick},
    };
    for (const auto& [b, acao] : acoes) connect(b, &QPushButton::clicked, this, acao);

    ExibeFinanceiro->setItemDelegate(new CoresLancamentos(ExibeFinanceiro));
    ExibeFinanceiro->setContextMenuPolicy(Qt::CustomContextMenu);
    PopLancamentos = new QMenu(ExibeFinanceiro);
    MenuConfirmarLancamento = PopLancamentos->addAction(QStringLiteral("Confirmar Lançamento..."));
    MenuExcluirLancamento = PopLancamentos->addAction(QStringLiteral("Cancelar Lançamento..."));
    connect(MenuConfirmarLancamento, &QAction::triggered, this, &TformComerciosFormulario::MenuConfirmarLancamentoClick);
    connect(MenuExcluirLancamento, &QAction::triggered, this, &TformComerciosFormulario::MenuExcluirLancamentoClick);
    connect(ExibeFinanceiro, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        const QModelIndex i = ExibeFinanceiro->indexAt(p);
        if (i.isValid()) ExibeFinanceiro->definirLinhaAtual(i.row());
        PopLancamentosPopup();
        PopLancamentos->popup(ExibeFinanceiro->viewport()->mapToGlobal(p));
    });
    connect(ExibeFinanceiro, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) ExibeFinanceiro->definirLinhaAtual(i.row());
        ExibeFinanceiroDblClick();
    });

    MenuDivisaoConta = menuAcoes->addAction(QStringLiteral("Divisão da Conta..."));
    connect(MenuDivisaoConta, &QAction::triggered, this, &TformComerciosFormulario::MenuDivisaoContaClick);
    aplicarBotoesPagamento();
}

void TformComerciosFormulario::aplicarBotoesPagamento()
{
    // Read at every opening: the kept window serves every kind of document.
    mostrarBotoesPagamentos(this, tipo);
    btnParcelas->setEnabled(ganchos().vendas.gerarParcelas.definido());
    btnSaldo->setEnabled(ganchos().vendas.pagarComSaldo.definido());
    MenuDivisaoConta->setVisible(tipo == kTipoComercioVenda);
}

void TformComerciosFormulario::ConfigurarFormasdePagamentos1Click()
{
    {
        TformConfigBotoesPagamentos editor(this);
        editor.formulario = objectName();
        editor.tipo = tipo;
        editor.exec();
    }
    aplicarBotoesPagamento();
}

void TformComerciosFormulario::recarregarFinanceiro()
{
    btnCarregarFinanceiroClick();
    btnCalcularTotaisClick();
}

bool TformComerciosFormulario::exigirDocumentoAberto()
{
    if (documentoAberto()) return true;
    mensagens().avisar(mensagemDocumentoNaoAberto());
    return false;
}

bool TformComerciosFormulario::exigirDocumentoAbertoParaTerminal()
{
    if (!exigirDocumentoAberto()) return false;
    if (m_doc.estado() == RegistroBuffer::Estado::Inserindo) return tocarDocumento();
    // What is stored counts: another workstation may have closed the sale meanwhile.
    QString erro;
    const std::optional<int> status = statusComercioGravado(id, &erro);
    if (!erro.isEmpty()) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível ler a negociação."), erro));
        return false;
    }
    if (status && *status != kStatusComercioAberto) {
        mensagens().avisar(mensagemDocumentoNaoAberto());
        return false;
    }
    return true;
}

void TformComerciosFormulario::btnAdicionarFinanceiroClick()
{
    if (!exigirDocumentoAberto()) return;
    recarregarFinanceiro();
    // Entries point to the document: it is stored before the first one.
    if (m_doc.estado() == RegistroBuffer::Estado::Inserindo && !tocarDocumento()) return;
    const QString forma = formadepagamentoselecionada;
    {
        TformComerciosLancamento d(this);
        d.comercioid = id;
        d.contratoid = m_doc.valor("contratoid").toString();
        d.projetoid = m_doc.valor("projetoid").toString();
        d.pessoaid = m_doc.valor("pessoaid").toString();
        d.edPessoa->setText(edPessoa->text());
        d.edValor->setText(textoValorDigitado(arredondarDinheiro(total - totallancado)));
        const PredefinicaoPagamento pre = predefinicaoPagamento(tipo, forma);
        if (pre.definida) {
            d.categoria = pre.categoria;
            d.operacao = pre.operacao;
        }
        d.formadepagamento = forma;
        d.edDescricao->setPlainText(descricaoPagamento(forma, id, obterNomeHost()));
        if (forma == QLatin1String(kFormaAPrazo)) {
            d.lbvencimento->show();
            d.edVencimento->show();
        }
        d.exec();
        if (d.pessoaid != m_doc.valor("pessoaid").toString()) {
            m_doc.definir("pessoaid", d.pessoaid);
            edPessoa->setText(d.edPessoa->text());
        }
    }
    recarregarFinanceiro();
}

void TformComerciosFormulario::pagarNoTEF(const QString& metodo, bool comDinheiro)
{
    if (!exigirDocumentoAbertoParaTerminal()) return;
    if (!ganchos().vendas.pagarTEF) {
        mensagens().avisar(mensagemNaoConfigurado(kTagPagamentoTEF));
        return;
    }
    btnCalcularTotaisClick();
    std::function<void()> dinheiro;
    if (comDinheiro)
        dinheiro = [this] {
            formadepagamentoselecionada = QString::fromUtf8(kFormaDinheiro);
            btnAdicionarFinanceiroClick();
        };
    const bool aprovado = ganchos().vendas.pagarTEF(this, id, total, metodo, dinheiro);
    recarregarFinanceiro();
    if (aprovado) executarDocumentoAposTEF();
}

void TformComerciosFormulario::executarDocumentoAposTEF()
{
    for (const QString& documento : documentosAposTEF()) {
        if (!isVisible()) return; // an earlier step closed the window
        if (documento == QLatin1String("Nenhum")) btnFinalizarClick();
        else ganchos().vendas.documentoAposTEF(this, documento);
    }
}

void TformComerciosFormulario::pagarNaMaquininha(int tag, const QString& metodo)
{
    if (!exigirDocumentoAbertoParaTerminal()) return;
    const bool stone = tag == kTagPagamentoStone;
    if (stone ? !ganchos().vendas.pagarStone : !ganchos().vendas.pagarMercadoPago) {
        mensagens().avisar(mensagemNaoConfigurado(tag));
        return;
    }
    btnCalcularTotaisClick();
    const QString comandaTexto = m_doc.valor("comanda").toString();
    const double restante = arredondarDinheiro(total - totallancado);
    if (stone) ganchos().vendas.pagarStone(this, id, comandaTexto, metodo, restante, edPessoa->text(), 1);
    else ganchos().vendas.pagarMercadoPago(this, id, comandaTexto, metodo, restante, edPessoa->text(), 1);
    recarregarFinanceiro();
}

void TformComerciosFormulario::pagarPeloBotao(QPushButton* botao, const QString& forma, const QString& tef,
                                              const QString& stone, const QString& mercadoPago)
{
    if (botao->isHidden()) return;
    switch (tagBotaoPagamento(botao)) {
    case kTagPagamentoTEF: return pagarNoTEF(tef, false);
    case kTagPagamentoStone: return pagarNaMaquininha(kTagPagamentoStone, stone);
    case kTagPagamentoMercadoPago: return pagarNaMaquininha(kTagPagamentoMercadoPago, mercadoPago);
    default:
        formadepagamentoselecionada = forma;
        btnAdicionarFinanceiroClick();
    }
}

void TformComerciosFormulario::btnDinheiroClick()
{
    if (btnDinheiro->isHidden()) return;
    formadepagamentoselecionada = QString::fromLatin1(kFormaDinheiro);
    btnAdicionarFinanceiroClick();
}

void TformComerciosFormulario::btnPixClick()
{
    pagarPeloBotao(btnPix, QString::fromLatin1(kFormaPix), QStringLiteral("pix"), QStringLiteral("pix"),
                   QStringLiteral("pix"));
}

void TformComerciosFormulario::btnCartaoCreditoClick()
{
    pagarPeloBotao(btnCartaoCredito, QString::fromUtf8(kFormaCartaoCredito), QStringLiteral("cartaocredito"),
                   QStringLiteral("credit"), QStringLiteral("credit_card"));
}

void TformComerciosFormulario::btnCartaoDebitoClick()
{
    pagarPeloBotao(btnCartaoDebito, QString::fromUtf8(kFormaCartaoDebito), QStringLiteral("cartaodebito"),
                   QStringLiteral("debit"), QStringLiteral("debit_card"));
}

void TformComerciosFormulario::btnValeRefeicaoClick()
{
    if (btnValeRefeicao->isHidden()) return;
    switch (tagBotaoPagamento(btnValeRefeicao)) {
    case kTagPagamentoTEF: return pagarNoTEF(QStringLiteral("valerefeicao"), false);
    case kTagPagamentoStone: return pagarNaMaquininha(kTagPagamentoStone, QStringLiteral("voucher"));
    default: mensagens().avisar(QStringLiteral("Implementar TEF - Vale Refeição!"));
    }
}

void TformComerciosFormulario::btnPrazoClick()
{
    if (btnPrazo->isHidden()) return;
    formadepagamentoselecionada = QString::fromUtf8(kFormaAPrazo);
    btnAdicionarFinanceiroClick();
}

void TformComerciosFormulario::btnTEFClick()
{
    if (btnTEF->isHidden()) return;
    pagarNoTEF(QStringLiteral("tef"), true);
}

void TformComerciosFormulario::btnPOSClick()
{
    if (btnPOS->isHidden()) return;
    const int tag = tagBotaoPagamento(btnPOS);
    if (tag == kTagPagamentoStone || tag == kTagPagamentoMercadoPago) pagarNaMaquininha(tag, QString());
}

void TformComerciosFormulario::btnOutrosClick()
{
    if (btnOutros->isHidden() || !exigirDocumentoAberto()) return;
    btnCalcularTotaisClick();
    if (m_doc.estado() == RegistroBuffer::Estado::Inserindo && !tocarDocumento()) return;
    {
        TformLancamentosFormulario f(this);
        f.id = novoId();
        f.comercioid = id;
        f.descricao = descricaoOutros(id, obterNomeHost());
        const PredefinicaoPagamento pre = predefinicaoOutros(tipo);
        if (pre.definida) {
            f.categoria = pre.categoria;
            f.operacao = pre.operacao;
        }
        f.valor = arredondarDinheiro(total - totallancado);
        f.pessoaid = m_doc.valor("pessoaid").toString();
        f.caixaid = lerSessao(&TSessaoGlobal::caixaId);
        f.exec();
    }
    recarregarFinanceiro();
}

void TformComerciosFormulario::btnParcelasClick()
{
    if (btnParcelas->isHidden() || !btnParcelas->isEnabled() || !ganchos().vendas.gerarParcelas) return;
    if (!exigirDocumentoAberto()) return;
    tocarDocumento();
    btnCalcularTotaisClick();
    const bool venda = tipo == kTipoComercioVenda || tipo == kTipoComercioOrcamento;
    ganchos().vendas.gerarParcelas(this, {{"comercioid", id},
                                          {"pessoaid", m_doc.valor("pessoaid").toString()},
                                          {"contratoid", m_doc.valor("contratoid").toString()},
                                          {"projetoid", m_doc.valor("projetoid").toString()},
                                          {"edPessoa", edPessoa->text()},
                                          {"edDescricao", descricaoParcelas(id, obterNomeHost())},
                                          {"edValorParcela", QStringLiteral("2")},
                                          {"GrupoOperacao", venda ? 0 : 1},
                                          {"edValorTotal", textoValorDigitado(total - totallancado)}});
    recarregarFinanceiro();
}

void TformComerciosFormulario::btnTrocoClick()
{
    if (btnTroco->isHidden() || !exigirDocumentoAberto()) return;
    btnCalcularTotaisClick();
    if (m_doc.estado() == RegistroBuffer::Estado::Inserindo && !tocarDocumento()) return;
    {
        TformComerciosLancamento d(this);
        d.comercioid = id;
        d.contratoid = m_doc.valor("contratoid").toString();
        d.projetoid = m_doc.valor("projetoid").toString();
        d.pessoaid = m_doc.valor("pessoaid").toString();
        d.edPessoa->setText(edPessoa->text());
        d.operacao = kOperacaoDebito;
        d.categoria = QString::fromLatin1(kCategoriaTroco);
        d.formadepagamento = QString::fromLatin1(kFormaDinheiro);
        d.edDescricao->setPlainText(descricaoTroco(id, obterNomeHost()));
        const std::optional<double> troco = trocoSugerido(total - totallancado);
        d.edValor->setText(troco ? textoValorDigitado(*troco) : QString());
        d.exec();
        if (d.pessoaid != m_doc.valor("pessoaid").toString()) {
            m_doc.definir("pessoaid", d.pessoaid);
            edPessoa->setText(d.edPessoa->text());
        }
    }
    recarregarFinanceiro();
}

void TformComerciosFormulario::btnSaldoClick()
{
    if (btnSaldo->isHidden() || !btnSaldo->isEnabled() || !ganchos().vendas.pagarComSaldo) return;
    if (!exigirDocumentoAberto()) return;
    if (m_doc.valor("pessoaid").toString().isEmpty()) {
        btnBuscarPessoaClick();
        if (m_doc.valor("pessoaid").toString().isEmpty()) return;
    }
    recarregarFinanceiro();
    if (m_doc.estado() == RegistroBuffer::Estado::Inserindo && !tocarDocumento()) return;
    ganchos().vendas.pagarComSaldo(this, m_doc.valor("pessoaid").toString(), id, total - totallancado);
    recarregarFinanceiro();
}

void TformComerciosFormulario::PopLancamentosPopup()
{
    const bool tem = ExibeFinanceiro->temLinhas();
    const int status = ExibeFinanceiro->valorAtual("status").toInt();
    MenuConfirmarLancamento->setVisible(tem && status == kStatusLancamentoPendente);
    MenuExcluirLancamento->setText(tem && status == kStatusLancamentoRemovido ? QStringLiteral("Excluir Lançamento...")
                                                                               : QStringLiteral("Cancelar Lançamento..."));
}

void TformComerciosFormulario::MenuConfirmarLancamentoClick()
{
    if (ExibeFinanceiro->temLinhas() && verificarPermissao(QString::fromUtf8(kPermissaoCadastrarLancamentos), true)) {
        QString erro;
        if (!atualizarLinha(formBanco().Banco(), QStringLiteral("lancamentos"), ExibeFinanceiro->chaveAtual(),
                            {{"status", kStatusLancamentoAtivo}}, &erro))
            mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível confirmar o lançamento."), erro));
    }
    recarregarFinanceiro();
}

void TformComerciosFormulario::MenuExcluirLancamentoClick()
{
    if (ExibeFinanceiro->temLinhas()) {
        const bool cancelado = ExibeFinanceiro->valorAtual("status").toInt() == kStatusLancamentoRemovido;
        excluirLinha(opcoesExcluirLancamento(ExibeFinanceiro->chaveAtual(),
                                             cancelado ? kStatusExcluido : kStatusLancamentoRemovido,
                                             cancelado ? QStringLiteral("Remover") : QStringLiteral("Excluir")));
    }
    recarregarFinanceiro();
}

void TformComerciosFormulario::ExibeFinanceiroDblClick()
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

void TformComerciosFormulario::MenuDivisaoContaClick()
{
    if (tipo != kTipoComercioVenda) return;
    abas->setCurrentIndex(AbaFinanceiro);
    {
        TformComerciosFinanceiroDivisao divisao(this);
        divisao.comercioid = id;
        divisao.exec();
    }
    recarregarFinanceiro();
}
