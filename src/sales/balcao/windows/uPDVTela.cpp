#include "sales/documento/windows/uComerciosRemoverLinha.h"
#include "sales/documento/pagamento/windows/uPagamentosVenda.h"
#include "sales/balcao/windows/uPDVTela.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/filaGravacao.h"
#include "core/data/conexao/uBanco.h"
#include "sales/ganchosVendas.h"
#include "core/mensagens.h"
#include "core/mensagensTitulo.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/campos/camposValor.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/windows/base/posicoes/configINIJanelas.h"
#include "core/windows/base/campos/camposPadrao.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "finance/caixas/windows/uCaixasEscolha.h"
#include "registers/itens/funcaoItemCarregarFoto.h"
#include "registers/imoveis/windows/uImoveisPesquisa.h"
#include "registers/pessoas/windows/uPessoasPesquisa.h"
#include "sales/documento/entrada/funcaoBalancaEtiqueta.h"
#include "sales/documento/entrada/funcaoBuscarItemCodigo.h"
#include "sales/documento/funcaoComercioItens.h"
#include "sales/documento/funcaoComercioPreco.h"
#include "sales/documento/funcaoComercioStatus.h"
#include "sales/balcao/funcaoVendaEmAndamento.h"
#include "sales/documento/entrada/windows/entradaItensComercio.h"
#include "sales/balcao/windows/uComercioSemCadastro.h"
#include "sales/impressao/windows/uComerciosCupom.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QString kNaoInformado = QStringLiteral("* NÃO INFORMADO *");


struct EstadoPainel
{
    QString texto;
    QColor letra, fundo;
    bool financeiro; // the payment page's tab
};

EstadoPainel estadoPainel(const QString& caixaStatus, int status)
{
    if (caixaStatus == QLatin1String(kCaixaLivre)) return {QStringLiteral("CAIXA LIVRE"), Qt::white, QColor(0, 128, 0), false};
    if (caixaStatus == QLatin1String(kCaixaFechando))
        return {QStringLiteral("FECHAMENTO DE VENDA"), Qt::black, Qt::yellow, true};
    if (status == kStatusComercioAberto) return {QStringLiteral("VENDA EM ANDAMENTO"), Qt::white, Qt::red, false};
    if (status == kStatusComercioFinalizado)
        return {QStringLiteral("VENDA FINALIZADA"), Qt::white, Qt::blue, true};
    if (status < 0) return {QStringLiteral("VENDA CANCELADA"), Qt::black, Qt::gray, true};
    return {};
}
}

TformPDVTela::TformPDVTela(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formPDVTela"), pai, Opcoes{.guardarPosicao = false, .pintarCampos = true}),
      m_gravacoes(std::make_unique<FilaGravacao>())
{
    setWindowTitle(QStringLiteral(".:: Venda PDV ::."));
    auto* raiz = new QVBoxLayout(this);

    // The sale's id is kept for the code, never shown: a cashier cannot act on it.
    lbId = new QLabel(this);
    lbId->setObjectName(QStringLiteral("lbId"));
    lbId->setVisible(false);
    raiz->addWidget(lbId);

    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Operador:"), this));
    lbFuncionario = new QLabel(this);
    topo->addWidget(lbFuncionario);
    topo->addWidget(new QLabel(QStringLiteral("Caixa: "), this));
    lbCaixa = new QLabel(this);
    topo->addWidget(lbCaixa);
    panelStatus = new QWidget(this);
    panelStatus->setObjectName(QStringLiteral("panelStatus"));
    panelStatus->setAutoFillBackground(true);
    auto* status = new QHBoxLayout(panelStatus);
    lbStatus = new QLabel(QStringLiteral("CARREGANDO PDV"), panelStatus);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    QFont grande = lbStatus->font();
    grande.setPointSize(grande.pointSize() * 2);
    grande.setBold(true);
    lbStatus->setFont(grande);
    status->addWidget(lbStatus, 0, Qt::AlignCenter);
    topo->addWidget(panelStatus, 1);
    lbHorario = new QLabel(this);
    lbHorario->setFont(grande);
    topo->addWidget(lbHorario);
    raiz->addLayout(topo);

    panelPesquisa = new QWidget(this);
    auto* pesquisa = new QHBoxLayout(panelPesquisa);
    pesquisa->addWidget(new QLabel(QStringLiteral("Código do Produto"), panelPesquisa));
    edPesquisa = new QLineEdit(panelPesquisa);
    edPesquisa->setObjectName(QStringLiteral("edPesquisa"));
    edPesquisa->setToolTip(QStringLiteral("Código..."));
    edPesquisa->setFont(grande);
    pesquisa->addWidget(edPesquisa, 1);
    CheckformComerciosFormularioAutoClose =
        caixaSelecao(panelPesquisa, QStringLiteral("CheckformComerciosFormularioAutoClose"),
                     QStringLiteral("Incluir Automaticamente [F1]"));
    pesquisa->addWidget(CheckformComerciosFormularioAutoClose);
    pesquisa->addWidget(new QLabel(QStringLiteral("Descrição"), panelPesquisa));
    lbDescricao = new QLabel(panelPesquisa);
    lbDescricao->setObjectName(QStringLiteral("lbDescricao"));
    lbDescricao->setFont(grande);
    pesquisa->addWidget(lbDescricao, 2);
    raiz->addWidget(panelPesquisa);

    auto* meio = new QHBoxLayout;
    panelLateral = new QWidget(this);
    auto* lateral = new QVBoxLayout(panelLateral);
    imgFoto = new QLabel(panelLateral);
    imgFoto->setMinimumSize(160, 160);
    imgFoto->setAlignment(Qt::AlignCenter);
    lateral->addWidget(imgFoto);
    lateral->addWidget(new QLabel(QStringLiteral("Quantidade"), panelLateral));
    lbQuantidade = new QLabel(panelLateral);
    lbQuantidade->setFont(grande);
    lateral->addWidget(lbQuantidade);
    lateral->addWidget(new QLabel(QStringLiteral("Valor"), panelLateral));
    lbValor = new QLabel(panelLateral);
    lbValor->setFont(grande);
    lateral->addWidget(lbValor);
    lateral->addWidget(new QLabel(QStringLiteral("Total:"), panelLateral));
    lbTotalLinha = new QLabel(panelLateral);
    lbTotalLinha->setFont(grande);
    lateral->addWidget(lbTotalLinha);
    lateral->addStretch(1);
    btnFechamento = botaoJanela(panelLateral, QStringLiteral("btnFechamento"), QStringLiteral("Receber [F5]"),
                                [this] { btnFechamentoClick(); });
    lateral->addWidget(btnFechamento);
    btnTempConfiguraBotoes =
        botaoJanela(panelLateral, QStringLiteral("btnTempConfiguraBotoes"), QStringLiteral("Configurar Botões..."),
                    [this] { btnTempConfiguraBotoesClick(); });
    lateral->addWidget(btnTempConfiguraBotoes);
    // The way out a free register has too (Esc leaves only a sale in progress).
    btnFecharTela = botaoJanela(panelLateral, QStringLiteral("btnFecharTela"), QStringLiteral("Fechar Tela"),
                                [this] { executar(AcaoPDV::FecharTela); });
    lateral->addWidget(btnFecharTela);
    meio->addWidget(panelLateral);

    paginas = new QTabWidget(this);
    paginas->setObjectName(QStringLiteral("paginas"));
    TabItens = novaPagina(paginas, QStringLiteral("Itens"));
    TabFinanceiro = novaPagina(paginas, QStringLiteral("Fechamento"));
    meio->addWidget(paginas, 1);
    raiz->addLayout(meio, 1);

    montarPaginaItens();
    montarPaginaFinanceiro();

    manterEventosProprios(edPesquisa, EventoCampo::Enter); // Enter looks the code up
    edPesquisa->installEventFilter(this);
    edPessoa->installEventFilter(this);
    for (CampoMoeda* e : {edDesconto, edAcrescimo, edServico, edFrete})
        connect(e, &QLineEdit::editingFinished, this, &TformPDVTela::gravarAjustes);
    connect(btnCupomNaoFiscal, &QPushButton::clicked, this, &TformPDVTela::btnCupomNaoFiscalClick);
    connect(btnImprimirNFCe, &QPushButton::clicked, this, &TformPDVTela::btnImprimirNFCeClick);
    connect(btnFecharJanela, &QPushButton::clicked, this, [this] { executar(AcaoPDV::Voltar); });

    for (int tecla : {Qt::Key_Escape, Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7,
                      Qt::Key_F8, Qt::Key_F9, Qt::Key_F11})
        atalho(QKeySequence(tecla), [this, tecla] { tratarTecla(tecla); });

    m_relogio = new QTimer(this);
    m_relogio->setInterval(1000);
    connect(m_relogio, &QTimer::timeout, this,
            [this] { lbHorario->setText(QTime::currentTime().toString(QStringLiteral("hh:mm"))); });

    aplicarBotoesPagamento();
    try {
        balancaEtiquetaCarregar();
    } catch (...) {
    }
    paginas->setCurrentWidget(TabItens);
    paginas->setTabVisible(1, false);
    carregarCheckBox(formComercioCupomImpressaoAutomatica, false);
}

void TformPDVTela::montarPaginaItens()
{
    auto* l = static_cast<QVBoxLayout*>(TabItens->layout());
    GridItens = new TGradeConsulta(QStringLiteral("GridItens"), TabItens);
    GridItens->definirColunas({{"quantidade", QStringLiteral("Qtd"), 70},
                               {"descricao", QStringLiteral("Descrição"), 420},
                               {"vendaunitario", QStringLiteral("Valor Unitário"), 120, FormatoCampo::Moeda},
                               {"vendatotal", QStringLiteral("Valor Total"), 120, FormatoCampo::Moeda}});
    l->addWidget(GridItens, 1);
    lbSubtotalItens = new QLabel(TabItens);
    lbSubtotalItens->setObjectName(QStringLiteral("lbSubtotalItens"));
    lbSubtotalItens->setAlignment(Qt::AlignRight);
    l->addWidget(lbSubtotalItens);

    auto* menu = new QMenu(GridItens);
    MenuRemoverItem = menu->addAction(QStringLiteral("Remover Item..."));
    MenuEditarItem = menu->addAction(QStringLiteral("Editar Item..."));
    connect(MenuRemoverItem, &QAction::triggered, this, &TformPDVTela::removerItem);
    connect(MenuEditarItem, &QAction::triggered, this, &TformPDVTela::editarItem);
    GridItens->oferecerMenuLinha(menu);
    GridItens->aoDuploCliqueLinha([this] { editarItem(); });
    GridItens->installEventFilter(this);
    // The side panel shows the line under the cursor, wherever the keys or the mouse move it.
    connect(GridItens->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { mostrarLinhaAtual(); });
}

void TformPDVTela::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    if (!exigirPermissao(QStringLiteral("Iniciar Venda"), true, this)) return;
    // A sale this counter left open when it died comes back first, to finish or cancel.
    if (comercioid.isEmpty()) comercioid = oferecerVendaEmAndamento(QString::fromLatin1(kTelaPDV));
    if (comercioid.isEmpty()) pdvCaixaLivre();
    else pdvCarregarVenda();
    if (lerSessao(&TSessaoGlobal::caixaId).isEmpty()) {
        const QString escolhido = escolherCaixaTrabalho(this);
        if (!escolhido.isEmpty()) gravarSessao(&TSessaoGlobal::caixaId, escolhido);
    }
    // A station without a property picks one now, as the sale window does, so its sales are
    // never stopped at the finish to ask where their items are.
    if (lerSessao(&TSessaoGlobal::imovelId).isEmpty())
        escolherNaPesquisa<TformImoveisPesquisa>(this, [](TformImoveisPesquisa& p) { p.modoTroca = 1; });
    lbFuncionario->setText(lerSessao(&TSessaoGlobal::usuarioNome));
    lbCaixa->setText(obterNomeID(QStringLiteral("caixas"), QStringLiteral("nome"), lerSessao(&TSessaoGlobal::caixaId),
                                 QStringLiteral("- Sem Caixa")));
    GridItens->carregarLayout();
    ExibeFinanceiro->carregarLayout();
    lbHorario->setText(QTime::currentTime().toString(QStringLiteral("hh:mm")));
    m_relogio->start();
    edPesquisa->setFocus();
    // The first scan as quick as the next ones: the code lookup's statement prepared (a code of
    // none finds nothing), then the line dialog readied, each step from the event loop.
    QTimer::singleShot(0, this, [this] {
        itemPorCodigo(QString());
        ganchosVendas().prepararDialogoLinha(this);
    });
}

TformPDVTela::~TformPDVTela()
{
    // The outcomes still to come reach the screen while all of it is there.
    m_gravacoes->encerrar();
}

void TformPDVTela::done(int resultado)
{
    // The sale's writes land before the screen lets it go; the queue's thread and connection
    // go with the screen and come back at its next sale.
    m_gravacoes->encerrar();
    // Closed as it should: an open sale stays open, but nothing is left to offer after a crash.
    esquecerVendaEmAndamento(QString::fromLatin1(kTelaPDV));
    m_relogio->stop();
    GridItens->salvarLayout();
    ExibeFinanceiro->salvarLayout();
    salvarCheckBox(formComercioCupomImpressaoAutomatica);
    TformDialogoBase::done(resultado);
}

bool TformPDVTela::eventFilter(QObject* alvo, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (alvo == edPesquisa && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)) {
            edPesquisaEnter();
            return true;
        }
        if (alvo == GridItens && tecla == Qt::Key_Delete) {
            removerItem();
            return true;
        }
    }
    if (alvo == edPessoa && e->type() == QEvent::MouseButtonDblClick) {
        edPessoaDblClick();
        return true;
    }
    return TformDialogoBase::eventFilter(alvo, e);
}

void TformPDVTela::pdvCarregarCabecalho()
{
    m_totais = pdvCalcularTotais(comercioid, false);
    lbId->setText(comercioid);
}

void TformPDVTela::pdvCarregarVenda()
{
    aguardarGravacoes();
    if (comercioid.isEmpty()) {
        mensagens().avisar(QStringLiteral("Erro: ID de venda não informado..."));
        comercioid = novoId();
    }
    // The free register's own new id: no header, line or entry can refer to it yet.
    const bool nova = !m_idLivre.isEmpty() && comercioid == m_idLivre;
    m_idLivre.clear();
    // The free register's sale: its header goes to the write queue ahead of the scanned lines
    // (whether the screen or the line dialog confirms them, they follow it on the queue).
    if (nova) {
        enfileirarCabecalho();
        m_totais = pdvTotaisNovaVenda();
    } else {
        pdvCarregarCabecalho();
    }
    if (!m_totais.existe && !pdvNovaVenda()) {
        // Without its header the sale cannot take lines: the register stays free (and the next
        // try reads the header first, in case the failure came after the write).
        caixaStatus = QString::fromLatin1(kCaixaLivre);
        aplicarEstado();
        return;
    }
    caixaStatus = QString::fromLatin1(kCaixaOcupado);
    // A queued header keeps its mark itself, on the queue's thread: the mark is written
    // to disk, which a scan does not wait for either.
    if (m_totais.status == kStatusComercioAberto && !nova)
        guardarVendaEmAndamento(QString::fromLatin1(kTelaPDV), comercioid);
    lbId->setText(comercioid);
    if (nova) {
        // Just written and still empty, as the free register shows it: nothing to read back.
        mostrarTotais(pdvTotaisNovaVenda());
        edPessoa->setText(kNaoInformado);
        aplicarEstado();
        return;
    }
    pdvCarregarItens();
    pdvCarregarLancamentos();
    calcularTotais(false);
    if (m_totais.pessoaid.isEmpty()) edPessoa->setText(kNaoInformado);
    else edPessoa->setText(obterNomeID(QStringLiteral("pessoas"), QStringLiteral("nome"), m_totais.pessoaid, kNaoInformado));
    aplicarEstado();
}

void TformPDVTela::pdvCarregarItens()
{
    aguardarGravacoes();
    m_naoGravadas.clear(); // a line that was not stored is not read back
    // After every scan: a statement kept prepared, its rows read whole. The same row number
    // stays current, as after any reload of a grid.
    const QModelIndex atual = GridItens->currentIndex();
    const int linha = atual.isValid() ? atual.row() : 0;
    QStringList campos;
    QList<QVector<QVariant>> linhas;
    QString erro;
    const ConsultaSQL c = pdvConsultaItens(comercioid);
    const bool ok = formBanco().linhasPreparadas(c.texto, c.valores, &campos, &linhas, &erro);
    GridItens->modelo()->definirLinhas(ok ? campos : GridItens->modelo()->campos(), std::move(linhas));
    if (!ok) mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível carregar os itens da venda."), erro));
    if (GridItens->temLinhas()) GridItens->definirLinhaAtual(std::clamp(linha, 0, GridItens->modelo()->linhas() - 1));
    mostrarLinhaAtual();
}

void TformPDVTela::pdvCarregarLancamentos()
{
    if (comercioid.isEmpty()) {
        mensagens().avisar(QStringLiteral("Erro ao carregar lançamentos, #comercioid não informado..."));
        return;
    }
    ExibeFinanceiro->recarregar(pdvConsultaLancamentos(comercioid));
}

bool TformPDVTela::pdvNovaVenda()
{
    QString erro;
    if (::pdvNovaVenda(comercioid, &erro)) return true;
    mensagens().erro(QStringLiteral("#158 - Erro ao criar venda: \r") + erro);
    return false;
}

void TformPDVTela::pdvCaixaLivre()
{
    // A new id has nothing in the database yet: the empty sale is shown without asking the server.
    comercioid = novoId();
    m_idLivre = comercioid;
    caixaStatus = QString::fromLatin1(kCaixaLivre);
    edPessoa->setText(kNaoInformado);
    lbId->setText(comercioid);
    GridItens->modelo()->definirLinhas(GridItens->modelo()->campos(), {});
    ExibeFinanceiro->modelo()->definirLinhas(ExibeFinanceiro->modelo()->campos(), {});
    mostrarLinhaAtual();
    mostrarTotais(TotaisPDV{});
    aplicarEstado();
}

void TformPDVTela::aplicarEstado()
{
    const EstadoPainel p = estadoPainel(caixaStatus, m_totais.status);
    if (p.texto.isEmpty()) return; // another status (an online order waiting) keeps the panel as it was
    lbStatus->setText(p.texto);
    QPalette cores = panelStatus->palette();
    cores.setColor(QPalette::Window, p.fundo);
    cores.setColor(QPalette::WindowText, p.letra);
    panelStatus->setPalette(cores);
    lbStatus->setPalette(cores);
    const bool fechando = caixaStatus == QLatin1String(kCaixaFechando);
    // Set again as it was, it would still relayout and repaint the whole page area, at the
    // sale's first scan while the line dialog opens.
    if (paginas->isTabVisible(1) != p.financeiro) paginas->setTabVisible(1, p.financeiro);
    paginas->setCurrentWidget(fechando ? TabFinanceiro : TabItens);
    panelPesquisa->setVisible(!fechando);
    panelLateral->setVisible(!fechando);
    if (!fechando) edPesquisa->setFocus();
}

void TformPDVTela::calcularTotais(bool gravar)
{
    aguardarGravacoes();
    bool ok = true;
    QString erro;
    mostrarTotais(pdvCalcularTotais(comercioid, gravar, &ok, &erro), ok, erro);
}

void TformPDVTela::mostrarTotais(const TotaisPDV& t, bool ok, const QString& erro)
{
    const bool aberta = !t.existe || t.status == kStatusComercioAberto;
    m_totais = t;
    totallancado = t.totallancado;
    edTotalFinanceiro->setText(ok ? moedaParaExibir(totallancado) : erro);
    if (aberta) {
        subtotal = t.subtotal;
        total = t.total;
        edTotalRestante->setText(moedaParaExibir(total - totallancado));
    }
    exibirTotais();
}

void TformPDVTela::exibirTotais()
{
    const TotaisPDV& t = m_totais;
    edSubtotal->setText(moedaParaExibir(t.subtotal));
    edDesconto->setText(moedaParaExibir(t.desconto));
    edAcrescimo->setText(moedaParaExibir(t.acrescimo));
    edServico->setText(moedaParaExibir(t.servico));
    edFrete->setText(moedaParaExibir(t.frete));
    edTotal->setText(moedaParaExibir(total));
    lbSubtotalItens->setText(QStringLiteral("Sub-total: ") + moedaParaExibir(t.subtotal));
}

void TformPDVTela::totaisDaGrade()
{
    if (!m_totais.existe || m_totais.status != kStatusComercioAberto) return calcularTotais(false);
    EntradaTotaisComercio e;
    e.tipo = m_totais.tipo;
    e.desconto = m_totais.desconto;
    e.acrescimo = m_totais.acrescimo;
    e.frete = m_totais.frete;
    e.servico = m_totais.servico;
    const ModeloConsulta* m = GridItens->modelo();
    for (int i = 0; i < m->linhas(); ++i)
        if (!m_naoGravadas.contains(m->valor(i, "id").toString()))
            e.linhas.append({m->valor(i, "vendatotal").toDouble(), m->valor(i, "compratotal").toDouble()});
    const TotaisComercio c = calcularTotaisComercio(e);
    const double subtotalNovo = arredondarDinheiro(c.subtotal);
    const double totalNovo = arredondarDinheiro(subtotalNovo + e.acrescimo + e.frete + e.servico - e.desconto);
    // The stored sale follows every scan through the write queue (each line's write stores the
    // totals after it), so whoever reads it meanwhile (a report, another workstation, the next
    // start after a crash) sees what the screen shows once the line is stored.
    m_totais.linhas = static_cast<int>(e.linhas.size());
    m_totais.subtotal = subtotalNovo;
    m_totais.total = totalNovo;
    subtotal = m_totais.subtotal;
    total = m_totais.total;
    edTotalRestante->setText(moedaParaExibir(total - totallancado));
    exibirTotais();
}

void TformPDVTela::gravarAjustes()
{
    aguardarGravacoes();
    if (!vendaAberta() || !m_totais.existe) return;
    // A text that is not an amount is told and left to be mended, never saved as zero.
    double lidos[4];
    int i = 0;
    for (CampoMoeda* caixa : {edDesconto, edAcrescimo, edServico, edFrete}) {
        const std::optional<double> v = caixa->lerValor();
        if (!v) return;
        lidos[i++] = *v;
    }
    const double d = lidos[0], a = lidos[1], s = lidos[2], f = lidos[3];
    if (dinheiroIgual(d, m_totais.desconto) && dinheiroIgual(a, m_totais.acrescimo) &&
        dinheiroIgual(s, m_totais.servico) && dinheiroIgual(f, m_totais.frete))
        return;
    QString erro;
    if (!pdvGravarAjustes(comercioid, d, a, s, f, &erro))
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível gravar os valores da venda."), erro));
    calcularTotais();
}

void TformPDVTela::mostrarLinhaAtual()
{
    if (!GridItens->temLinhas()) {
        lbDescricao->clear();
        lbQuantidade->clear();
        lbValor->clear();
        lbTotalLinha->clear();
        imgFoto->clear();
        return;
    }
    lbDescricao->setText(GridItens->valorAtual("descricao").toString());
    lbQuantidade->setText(localeBR().toString(GridItens->valorAtual("quantidade").toDouble(), 'f', 3));
    lbValor->setText(moedaParaExibir(GridItens->valorAtual("vendaunitario").toDouble()));
    lbTotalLinha->setText(moedaParaExibir(GridItens->valorAtual("vendatotal").toDouble()));
    const QString item = GridItens->valorAtual("itemid").toString();
    const QPixmap foto(item.isEmpty() ? QString() : itemCaminhoFoto(item));
    if (foto.isNull()) imgFoto->clear();
    else imgFoto->setPixmap(foto.scaled(imgFoto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TformPDVTela::edPesquisaEnter()
{
    if (edPesquisa->text().isEmpty()) return;
    if (caixaStatus == QLatin1String(kCaixaLivre)) {
        pdvCarregarVenda();
        if (caixaStatus != QLatin1String(kCaixaOcupado)) return;
    }
    if (!vendaAberta()) {
        mensagens().avisar(QStringLiteral("Você só pode adicionar itens em uma negociação que esteja aberta!\r\r"
                                          "Você pode ir no Menu -> Opções -> Reabrir Negociação..."));
        return;
    }
    itemBuscarPorCodigo(this, Qt::Key_Return, comercioid, kTipoComercioVenda, edPesquisa,
                        CheckformComerciosFormularioAutoClose->isChecked(), gravarNaFila(), gravarConjuntoNaFila());
    mostrarLinhaIncluida();
}

GravarLinhaComercio TformPDVTela::gravarNaFila()
{
    return [this](const LinhaProdutoComercio& l, QString* erro) { return enfileirarLinha(l, erro); };
}

GravarLinhaPrecoComercio TformPDVTela::gravarConjuntoNaFila()
{
    return [this](const LinhaPrecoComercio& l, QString* erro) { return enfileirarLinhaPreco(l, erro); };
}

void TformPDVTela::mostrarLinhaIncluida()
{
    if (GridItens->temLinhas()) {
        GridItens->definirLinhaAtual(GridItens->modelo()->linhas() - 1);
        mostrarLinhaAtual();
    }
    totaisDaGrade();
}

bool TformPDVTela::vendaAberta() const { return !m_totais.existe || m_totais.status == kStatusComercioAberto; }

void TformPDVTela::edPessoaDblClick()
{
    aguardarGravacoes();
    if (!m_totais.existe || m_totais.status != kStatusComercioAberto) {
        lbPessoa->setText(QStringLiteral("Venda não está aberta..."));
        return;
    }
    const QString escolhida = escolherNaPesquisa<TformPessoasPesquisa>(this);
    pdvGravarCliente(comercioid, escolhida); // a failure here only loses the customer's name on the sale
    edPessoa->setText(escolhida.isEmpty()
                          ? kNaoInformado
                          : obterNomeID(QStringLiteral("pessoas"), QStringLiteral("nome"), escolhida, kNaoInformado));
    m_totais.pessoaid = escolhida;
}

void TformPDVTela::editarItem()
{
    aguardarGravacoes();
    if (!GridItens->temLinhas()) return;
    if (!verificarPermissao(QStringLiteral("Editar Detalhes dos Itens"), false)) return;
    {
        TformComercioSemCadastro d(this);
        d.id = GridItens->chaveAtual();
        d.comercioid = comercioid;
        d.exec();
    }
    pdvCarregarItens();
    calcularTotais();
}

void TformPDVTela::removerItem()
{
    aguardarGravacoes();
    if (!GridItens->temLinhas()) return;
    const RemocaoLinha r = removerLinhaSelecionada(comercioid, *GridItens);
    if (r == RemocaoLinha::NaoConfirmada) return;
    if (r == RemocaoLinha::Tentada) pdvCarregarItens();
    calcularTotais();
    edPesquisa->setFocus();
}

void TformPDVTela::btnFechamentoClick()
{
    if (!GridItens->temLinhas()) {
        mensagens().avisar(QStringLiteral("AVISO: Nenhum produto adicionado à venda..."));
        return;
    }
    caixaStatus = QString::fromLatin1(kCaixaFechando);
    calcularTotais();
    // The payment page shows the sale as stored: a line that was not is gone from it.
    if (!m_naoGravadas.isEmpty()) pdvCarregarItens();
    aplicarEstado();
}

OpcoesFinalizar TformPDVTela::opcoesFinalizar()
{
    OpcoesFinalizar o;
    // The screen has no property box: its sale is the station's property's, as in the sale window.
    o.imovelDaEstacao = lerSessao(&TSessaoGlobal::imovelId);
    // The counter's buttons let off the counter's cents (pdvRecusaFinalizar): the finish they
    // lead to lets off the same.
    o.tolerancia = kToleranciaQuitacaoBalcao;
    o.escolherImovel = [this] {
        const QString escolhido =
            escolherNaPesquisa<TformImoveisPesquisa>(this, [](TformImoveisPesquisa& p) { p.modoTroca = 1; });
        if (escolhido.isEmpty()) return QString();
        mensagens().informar(QStringLiteral("* Os Itens Já Adicionados Ficarão Relacionados ao Imóvel de Antes *"));
        return escolhido;
    };
    return o;
}

void TformPDVTela::btnCupomNaoFiscalClick()
{
    calcularTotais();
    const QString recusa = pdvRecusaFinalizar(m_totais);
    if (!recusa.isEmpty()) {
        mensagens().avisar(recusa);
        return;
    }
    // The finish checks payment, lines and property before it writes anything, then writes
    // the status and the stock movements together.
    if (finalizarComercio(comercioid, opcoesFinalizar()) != ResultadoComercio::Concluido) {
        calcularTotais();
        return;
    }
    esquecerVendaEmAndamento(QString::fromLatin1(kTelaPDV), comercioid);
    imprimirCupom();
    comercioid.clear();
    pdvCaixaLivre();
    edPesquisa->setFocus();
}

void TformPDVTela::imprimirCupom()
{
    TformComerciosCupom cupom(this);
    cupom.comercioid = comercioid;
    cupom.total = total;
    cupom.totallancado = totallancado;
    cupom.OrigemID = QStringLiteral("CupomNaoFiscal") + QString::number(m_totais.tipo);
    cupom.tipodeimpressao = kImpressaoCupom;
    if (formComercioCupomImpressaoAutomatica->isChecked()) {
        cupom.aoMostrar();
        if (cupom.btnImprimirClick()) return;
        if (SessaoGlobal.modoProducao == 0) mensagens().erro(QStringLiteral("Erro 2446: ") + cupom.ultimoErro());
    }
    cupom.exec();
}

void TformPDVTela::btnImprimirNFCeClick()
{
    if (!pdvNFCeDisponivel()) return;
    bool emitida = pdvFinalizarNFCe(this, comercioid, opcoesFinalizar());
    // A refused or failed invoice leaves the sale finished: it is issued again now, or later
    // from the sale (the register's closing lists it), and the register goes on.
    while (!emitida && pdvNotaPendente(comercioid)) {
        if (!mensagens().confirmar(QStringLiteral("A venda foi finalizada, mas a NFC-e não foi autorizada.\r\rDeseja emitir "
                                                  "novamente agora?\r\r(Não: a nota fica pendente e pode ser emitida depois "
                                                  "pela venda; o fechamento do caixa a mostra.)")))
            break;
        emitida = pdvFinalizarNFCe(this, comercioid, opcoesFinalizar());
    }
    if (emitida || pdvNotaPendente(comercioid)) {
        esquecerVendaEmAndamento(QString::fromLatin1(kTelaPDV), comercioid);
        comercioid.clear();
        pdvCaixaLivre();
        edPesquisa->setFocus();
        return;
    }
    calcularTotais();
    aplicarEstado();
}

void TformPDVTela::fecharTela()
{
    // A sale in progress is never left behind unasked: cancelled, kept open for later, or the
    // cashier stays on it.
    if (caixaStatus != QLatin1String(kCaixaLivre) && GridItens->temLinhas()) {
        if (mensagens().confirmar(QStringLiteral("Existe uma venda em andamento nesta tela.\n\nDeseja cancelar esta "
                                                 "venda antes de fechar a tela?"))) {
            aguardarGravacoes();
            if (cancelarComercio(comercioid) != ResultadoComercio::Concluido) return;
            reject();
            return;
        }
        if (!mensagens().confirmar(QStringLiteral("Deseja fechar a tela e deixar esta venda em aberto para continuar "
                                                  "depois?")))
            return;
    }
    calcularTotais(); // the open sale keeps its amounts stored for whoever opens it next
    reject();
}

bool TformPDVTela::tratarTecla(int tecla)
{
    const QList<AcaoPDV> acoes = pdvAcoesTecla(tecla, caixaStatus, total, totallancado, GridItens->temLinhas());
    for (AcaoPDV a : acoes) {
        executar(a);
        // "Receber" refused (no line): the payment page's part of the key does not run.
        if (a == AcaoPDV::Receber && caixaStatus != QLatin1String(kCaixaFechando)) break;
        if (a == AcaoPDV::CarregarVenda && caixaStatus != QLatin1String(kCaixaOcupado)) break;
    }
    return !acoes.isEmpty();
}

void TformPDVTela::executar(AcaoPDV acao)
{
    switch (acao) {
    case AcaoPDV::FecharTela:
        fecharTela();
        return;
    case AcaoPDV::Voltar:
        pdvCarregarVenda();
        return;
    case AcaoPDV::AlternarAuto:
        CheckformComerciosFormularioAutoClose->toggle();
        return;
    case AcaoPDV::CarregarVenda:
        pdvCarregarVenda();
        return;
    case AcaoPDV::AdicionarItem:
        // As a scan: the picked line shows at once and its write goes to the queue, behind the
        // sale's header; reading the lines back here would lose the ones still on their way.
        if (comercioAdicionarItem(this, comercioid, kTipoComercioVenda, m_totais.status, gravarNaFila(),
                                  gravarConjuntoNaFila()))
            mostrarLinhaIncluida();
        return;
    case AcaoPDV::FocarCodigo:
        edPesquisa->setFocus();
        return;
    case AcaoPDV::Receber:
        btnFechamentoClick();
        return;
    case AcaoPDV::Dinheiro: return pagamentos->btnDinheiroClick();
    case AcaoPDV::Pix: return pagamentos->btnPixClick();
    case AcaoPDV::Credito: return pagamentos->btnCartaoCreditoClick();
    case AcaoPDV::Debito: return pagamentos->btnCartaoDebitoClick();
    case AcaoPDV::POS: return pagamentos->btnPOSClick();
    case AcaoPDV::TEF: return pagamentos->btnTEFClick();
    case AcaoPDV::Parcelas: return pagamentos->btnParcelasClick();
    case AcaoPDV::FinalizarNFCe: return btnImprimirNFCeClick();
    case AcaoPDV::Finalizar: return btnCupomNaoFiscalClick();
    case AcaoPDV::EscolherCliente: return edPessoaDblClick();
    }
}

QString TformPDVTela::marcaNaoGravada() { return QStringLiteral("*** NÃO GRAVADO *** "); }

void TformPDVTela::aguardarGravacoes() { m_gravacoes->aguardar(); }

int TformPDVTela::gravacoesPendentes() const { return m_gravacoes->pendentes(); }

void TformPDVTela::enfileirarCabecalho()
{
    const QString venda = comercioid;
    m_gravacoes->enfileirar([venda](QString* erro) { return ::pdvNovaVenda(venda, erro); },
                            [this, venda](bool ok, const QString& erro) {
                                if (ok) return;
                                // Its lines fail after it: told once, here.
                                m_vendaRecusada = venda;
                                if (venda == comercioid) {
                                    esquecerVendaEmAndamento(QString::fromLatin1(kTelaPDV), venda);
                                    pdvCaixaLivre();
                                }
                                mensagens().erro(QStringLiteral("#158 - Erro ao criar venda: \r") + erro);
                            });
}

ResultadoLinha TformPDVTela::enfileirarLinha(const LinhaProdutoComercio& linha, QString* erro)
{
    QVariantMap campos;
    const ResultadoLinha r = previsaoLinhaComercio(linha, kTipoComercioVenda, &campos, erro);
    if (r != ResultadoLinha::Gravada) return r;
    acrescentarLinhasNaGrade({campos}, linha.itemId);
    enfileirarGravacao(linha.comercioId, {linha.id}, [linha](QString* e) { return comercioIncluirLinha(linha, e); });
    return ResultadoLinha::Gravada;
}

ResultadoLinha TformPDVTela::enfileirarLinhaPreco(const LinhaPrecoComercio& linha, QString* erro)
{
    QList<QVariantMap> linhas;
    const ResultadoLinha r = previsaoLinhaPreco(linha, kTipoComercioVenda, &linhas, erro);
    if (r != ResultadoLinha::Gravada) return r;
    acrescentarLinhasNaGrade(linhas, linha.itemId);
    QStringList ids;
    for (const QVariantMap& l : std::as_const(linhas)) ids << l.value("id").toString();
    enfileirarGravacao(linha.comercioId, ids, [linha](QString* e) { return comercioGravarLinhaPreco(linha, e); });
    return ResultadoLinha::Gravada;
}

void TformPDVTela::enfileirarGravacao(const QString& venda, const QStringList& ids,
                                      std::function<ResultadoLinha(QString*)> gravar)
{
    m_gravacoes->enfileirar(
        // The line's writer stores the sale's totals with it: the open-sales cards never lag.
        [gravar = std::move(gravar)](QString* e) { return gravar(e) == ResultadoLinha::Gravada; },
        [this, venda, ids](bool ok, const QString& e) { linhaConcluida(venda, ids, ok, e); });
}

void TformPDVTela::acrescentarLinhasNaGrade(const QList<QVariantMap>& novas, const QString& itemId)
{
    ModeloConsulta* m = GridItens->modelo();
    const QStringList campos = m->campos().isEmpty() ? pdvCamposItens() : m->campos();
    QList<QVector<QVariant>> linhas;
    linhas.reserve(m->linhas() + novas.size());
    for (int i = 0; i < m->linhas(); ++i) {
        QVector<QVariant> l(campos.size());
        for (int c = 0; c < campos.size(); ++c) l[c] = m->valor(i, c);
        linhas.append(std::move(l));
    }
    for (int n = 0; n < novas.size(); ++n) {
        // The set's other lines are of the complements' and fractions' own items, which the
        // grid reads back with the sale.
        QVector<QVariant> nova(campos.size());
        for (int c = 0; c < campos.size(); ++c)
            nova[c] = campos[c] == QLatin1String("itemid") ? QVariant(n == 0 ? itemId : QString())
                                                           : novas[n].value(campos[c]);
        linhas.append(std::move(nova));
    }
    m->definirLinhas(campos, std::move(linhas));
}

void TformPDVTela::linhaConcluida(const QString& venda, const QStringList& ids, bool ok, const QString& erro)
{
    emit linhaGravada(ids.value(0), ok);
    if (ok || venda == m_vendaRecusada) return;
    QString descricao;
    if (venda == comercioid) {
        const int linha = GridItens->modelo()->localizar(QStringLiteral("id"), ids.value(0));
        if (linha >= 0) descricao = GridItens->modelo()->valor(linha, "descricao").toString();
        marcarNaoGravadas(ids);
    }
    mensagens().erro(comDetalheTecnico(QStringLiteral("ATENÇÃO: o item ") + descricao +
                                           QStringLiteral(" não foi gravado e não faz parte da venda.\r\r"
                                                          "Leia o código novamente."),
                                       erro));
}

void TformPDVTela::marcarNaoGravadas(const QStringList& ids)
{
    ModeloConsulta* m = GridItens->modelo();
    QSet<int> alvos;
    for (const QString& id : ids) {
        const int alvo = m->localizar(QStringLiteral("id"), id);
        if (alvo < 0 || m_naoGravadas.contains(id)) continue;
        m_naoGravadas.insert(id);
        alvos.insert(alvo);
    }
    if (alvos.isEmpty()) return;
    const QStringList campos = m->campos();
    const int iDescricao = m->indiceCampo(QStringLiteral("descricao"));
    QList<QVector<QVariant>> linhas;
    for (int i = 0; i < m->linhas(); ++i) {
        QVector<QVariant> l(campos.size());
        for (int c = 0; c < campos.size(); ++c) l[c] = m->valor(i, c);
        if (alvos.contains(i) && iDescricao >= 0) l[iDescricao] = marcaNaoGravada() + l[iDescricao].toString();
        linhas.append(std::move(l));
    }
    const int atual = GridItens->linhaAtual();
    m->definirLinhas(campos, std::move(linhas));
    if (GridItens->temLinhas()) GridItens->definirLinhaAtual(std::clamp(atual, 0, m->linhas() - 1));
    mostrarLinhaAtual();
    totaisDaGrade();
}

TformPDVTela* janelaPDV(QWidget* pai) { return janelaUnica<TformPDVTela>(pai); }

void abrirTelaPDV()
{
    TformPDVTela* j = janelaPDV(QApplication::activeWindow());
    j->comercioid.clear();
    j->setWindowFlag(Qt::FramelessWindowHint, true);
    if (const QScreen* tela = j->screen() ? j->screen() : QGuiApplication::primaryScreen())
        j->setGeometry(QRect(QPoint(0, 0), tela->size()));
    j->exec();
}
