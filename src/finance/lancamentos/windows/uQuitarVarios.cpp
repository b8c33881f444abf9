/*
 * Settles one person's open entries in one direction, receivable or payable, with a single amount.
 * The constructor only builds widgets, since the opener sets operacaodestino and pessoaid
 * afterwards; aoPrimeiraExibicao then checks the right, obtains a person and fills in the texts
 * that depend on them. From there carregarLista is the centre: it runs the query, recomputes
 * saldodevedor and resets the amount, and it runs again after actions that may change the entries.
 * btnSalvarClick checks the boxes against that balance, passes a request to quitarVarios and
 * reloads. The register is not kept in the window but read from the session.
 */
#include "finance/lancamentos/windows/uQuitarVarios.h"

#include "finance/lancamentos/funcaoLancamentosCaixa.h"

#include "core/access/funcaoPermissoes.h"
#include "finance/ganchosFinanceiro.h"
#include "core/mensagens.h"
#include "core/records/funcaoExcluirLinha.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/startup/funcaoVersaoExe.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/posicoes/configINIJanelas.h"
#include "core/windows/base/uGradeConsulta.h"
#include "core/windows/base/campos/delegadoCoresLinha.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"
#include "core/windows/categoriasCombo.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/lancamentos/funcaoLancamentosPesquisa.h"
#include "finance/lancamentos/funcaoLancamentosQuitacao.h"
#include "finance/lancamentos/funcaoQuitarVarios.h"
#include "finance/fiados/windows/comumConta.h"
#include "finance/caixas/windows/uCaixasEscolha.h"
#include "finance/documentos/windows/uCarnes.h"
#include "finance/lancamentos/windows/uLancamentosFormulario.h"
#include "finance/lancamentos/windows/uLancamentosPesquisa.h"
#include "finance/lancamentos/windows/uLancamentosQuitacao.h"
#include "finance/documentos/windows/uRecibo.h"
#include "finance/lancamentos/windows/campoFormaPagamento.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {
}

// The order of the building steps matters: the montar methods create the widgets that the layouts
// below take, and montarMenu already shows or hides painelInfo, so it must come after
// montarCamposQuitacao. Nothing here may depend on the direction or the person, which are not
// known yet.
TformQuitarVarios::TformQuitarVarios(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formQuitarVarios"), pai)
{
    setWindowTitle(QStringLiteral(".:: Quitar Vários Lançamentos ::."));
    auto* topo = montarTopo();
    montarGrade();
    montarCamposQuitacao();
    btnSalvar = botaoJanela(this, QStringLiteral("btnSalvar"), QStringLiteral("Realizar Quitação [F4]"));
    auto* button2 = botaoJanela(this, QStringLiteral("Button2"), QStringLiteral("Fechar Janela [ESC]"));
    connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
    connect(button2, &QPushButton::clicked, this, [this] { reject(); });

    auto* menu = montarMenu();
    auto* bntRelatorios = botaoJanela(this, QStringLiteral("bntRelatorios"), QStringLiteral("Relatório"));
    connect(bntRelatorios, &QPushButton::clicked, this, [this] { imprimirLancamentos(); });

    auto* valores = new QFormLayout;
    valores->addRow(QStringLiteral("Caixa"), edCaixa);
    valores->addRow(QStringLiteral("Saldo Devedor"), edSaldoDevedor);
    valores->addRow(QStringLiteral("Valor"), edValorRecebido);
    valores->addRow(QStringLiteral("Forma de Pagamento"), edForma);
    valores->addRow(QStringLiteral("Emissão"), edEmissao);
    auto* baixo = new QHBoxLayout;
    baixo->addLayout(valores);
    baixo->addWidget(painelInfo, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(formQuitarVariosCheckRecibo);
    botoes->addWidget(bntRelatorios);
    botoes->addStretch(1);
    botoes->addWidget(btnSalvar);
    botoes->addWidget(button2);
    auto* l = new QVBoxLayout(this);
    l->setMenuBar(menu);
    l->addLayout(topo);
    l->addWidget(grade, 1);
    l->addLayout(baixo);
    l->addLayout(botoes);
    resize(900, 600);

    ligarTeclas();
}

QHBoxLayout* TformQuitarVarios::montarTopo()
{
    edPessoa = new QLineEdit(this);
    edPessoa->setObjectName(QStringLiteral("edPessoa"));
    edPessoa->setReadOnly(true);
    eddocfin = new QLineEdit(this);
    eddocfin->setObjectName(QStringLiteral("eddocfin"));
    eddocfin->setReadOnly(true);
    auto* btnFiltrar = botaoJanela(this, QStringLiteral("btnFiltrar"), QStringLiteral("Trocar [F9]"));
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { trocarPessoa(); });
    lbitenscomprados = new QLabel(this);
    lbitenscomprados->setObjectName(QStringLiteral("lbitenscomprados"));
    // The account window may change what is owed, so the list and the balance are read again once
    // the call returns.
    connect(lbitenscomprados, &QLabel::linkActivated, this, [this] {
        ganchosFinanceiro().abrirContaPessoa(this, pessoaid);
        carregarLista();
    });
    auto* topo = new QHBoxLayout;
    topo->addWidget(edPessoa, 2);
    topo->addWidget(eddocfin, 1);
    topo->addWidget(btnFiltrar);
    topo->addWidget(lbitenscomprados);
    return topo;
}

void TformQuitarVarios::montarGrade()
{
    grade = new TGradeConsulta(QStringLiteral("gridQuitarVarios"), this);
    const Qt::Alignment centro = Qt::AlignCenter;
    grade->definirColunas({{"categoria", QStringLiteral("Categoria"), 140},
                           {"parcela", QStringLiteral("Parc"), 50},
                           {"documento", QStringLiteral("Documento"), 80},
                           {"valor", QStringLiteral("Valor Total"), 100, FormatoCampo::Moeda, centro},
                           {"valorquitado", QStringLiteral("Valor Quitado"), 100, FormatoCampo::Moeda, centro},
                           {"comissao", QStringLiteral("Comissão"), 80, FormatoCampo::Moeda, centro},
                           {"vencimento", QStringLiteral("Vencimento"), 90, FormatoCampo::Padrao, centro},
                           {"emissao", QStringLiteral("Emissão"), 130},
                           {"descricao", QStringLiteral("Descrição"), 250, FormatoCampo::Texto}});
    // The delegate looks the values up by row through the grid's model. "operacao" is not among
    // the columns defined above, so the query must return it even though the grid does not show
    // it; the menu's settle action needs it too.
    grade->setItemDelegate(new DelegadoCoresLinha(grade, [this](int l) {
        const ModeloConsulta* m = grade->modelo();
        return corLinhaLancamento(m->valor(l, "operacao").toInt(), m->valor(l, "valor").toDouble(),
                                  m->valor(l, "valorquitado").toDouble(), m->valor(l, "vencimento").toDate(),
                                  QDate::currentDate());
    }));
    // The list is reloaded only when abrirLancamentoDaGrade returns true, because a reload also
    // wipes an amount already typed.
    connect(grade, &QAbstractItemView::doubleClicked, this, [this] {
        if (abrirLancamentoDaGrade(this, grade)) carregarLista();
    });
}

void TformQuitarVarios::montarCamposQuitacao()
{
    edCaixa = new QLineEdit(this);
    edCaixa->setObjectName(QStringLiteral("edCaixa"));
    edCaixa->setReadOnly(true);
    aoDuploClique(edCaixa, [this] { escolherCaixa(); return true; });
    edValorRecebido = new CampoMoeda(this);
    edValorRecebido->setObjectName(QStringLiteral("edValorRecebido"));
    edValorRecebido->setPlaceholderText(QStringLiteral("VALOR QUITAÇÃO"));
    // Without this filter the "%" key would reach the box as ordinary input instead of going
    // through eventFilter.
    edValorRecebido->installEventFilter(this);
    edForma = campoFormaPagamento(this, QStringLiteral("edForma"));
    edEmissao = campoSomenteLeitura(this, QStringLiteral("edEmissao"));
    edSaldoDevedor = campoSomenteLeitura(this, QStringLiteral("edSaldoDevedor"));
    edSaldoDevedor->installEventFilter(this);
    painelInfo = new QWidget(this);
    edObs = new QPlainTextEdit(painelInfo);
    edObs->setObjectName(QStringLiteral("edObs"));
    edCategoria = new QComboBox(painelInfo);
    edCategoria->setObjectName(QStringLiteral("edCategoria"));
    edCategoria->setEditable(true);
    edCategoria->addItems({"VENDAS A VISTA", "VENDAS A PRAZO", "COMPRAS A VISTA", "COMPRAS A PRAZO",
                           "TRANSFÊNCIAS BANCÁRIAS", "ESTORNOS"});
    edCategoria->lineEdit()->setMaxLength(50);
    edCategoria->lineEdit()->setPlaceholderText(QStringLiteral("ESCOLHA OU DIGITE"));
    // Typed text is forced to upper case in both editable combos. textEdited fires for user input
    // but not for setText, so the handler cannot call itself, and the comparison avoids resetting
    // text that is already upper case, which would send the cursor to the end.
    for (QComboBox* c : {edForma, edCategoria})
        connect(c->lineEdit(), &QLineEdit::textEdited, c, [c](const QString& t) {
            if (t != t.toUpper()) c->lineEdit()->setText(t.toUpper());
        });
    auto* fi = new QFormLayout(painelInfo);
    fi->addRow(QStringLiteral("Observações"), edObs);
    fi->addRow(QStringLiteral("Categoria"), edCategoria);
    formQuitarVariosCheckRecibo = new QCheckBox(QStringLiteral("Imprimir Recibo?"), this);
    formQuitarVariosCheckRecibo->setObjectName(QStringLiteral("formQuitarVariosCheckRecibo"));
    // clicked is emitted for user action and not for setChecked, so restoring the stored state in
    // aoPrimeiraExibicao does not write it back.
    connect(formQuitarVariosCheckRecibo, &QCheckBox::clicked, this, [this] { salvarCheckBox(formQuitarVariosCheckRecibo); });
}

QMenuBar* TformQuitarVarios::montarMenu()
{
    auto* menu = new QMenuBar(this);
    QMenu* opcoes = menu->addMenu(QStringLiteral("Opções"));
    opcoes->addAction(QStringLiteral("Trocar Pessoa..."), this, [this] { trocarPessoa(); });
    // The settlement's result is ignored and the list reloaded in either case, so the balance
    // follows whatever happened in that window.
    opcoes->addAction(QStringLiteral("Quitar Conta Selecionada..."), this, [this] {
        if (!grade->temLinhas()) return;
        lancamentoVerificarQuitacao(this, grade->chaveAtual(), grade->valorAtual("operacao").toInt(),
                                    grade->valorAtual("valor").toDouble());
        carregarLista();
    });
    opcoes->addAction(QStringLiteral("Excluir Lançamento Selecionado..."), this, [this] {
        // The && chain keeps an empty grid from reaching the deletion with no key, and reloads
        // only after a deletion that succeeded.
        if (grade->temLinhas() &&
            excluirLinha(opcoesExcluirLancamento(grade->chaveAtual())))
            carregarLista();
    });
    opcoes->addAction(QStringLiteral("Extratos dos Lançamentos..."), this, [this] {
        TformLancamentosPesquisa p(this);
        p.marcarOperacoes({kOperacaoCredito, kOperacaoDebito, kOperacaoReceber, kOperacaoPagar});
        p.pessoaid = pessoaid;
        // The statement opens on a span of six years centred on today, so that old entries and
        // instalments due far ahead both fall inside it.
        p.dataInicio->setDate(QDate::currentDate().addMonths(-36));
        p.dataFim->setDate(QDate::currentDate().addMonths(36));
        p.exec();
    });
    QAction* info = opcoes->addAction(QStringLiteral("Informações Adicionais"));
    info->setCheckable(true);
    // Any stored text other than "false" counts as shown, and so does a missing key, whose default
    // is "true".
    info->setChecked(lerINIString(QStringLiteral("formQuitarVarios"), QStringLiteral("showinfo"),
                                  kArquivoConfigLocal, QStringLiteral("true")) != QLatin1String("false"));
    painelInfo->setVisible(info->isChecked());
    // Connected after setChecked, so that restoring the stored choice does not write the setting
    // again.
    connect(info, &QAction::toggled, this, [this](bool marcado) {
        painelInfo->setVisible(marcado);
        gravarINIString(QStringLiteral("formQuitarVarios"), QStringLiteral("showinfo"),
                        marcado ? QStringLiteral("true") : QStringLiteral("false"), kArquivoConfigLocal);
    });
    opcoes->addAction(QStringLiteral("Lançamentos..."), this, [this] { imprimirLancamentos(); });
    opcoes->addAction(QStringLiteral("Carnê de Pagamento..."), this, [this] {
        if (!grade->temLinhas()) {
            mensagens().avisar(QStringLiteral("Nenhum lançamento disponível para emissão de carnê!"));
            return;
        }
        TformCarnes c(this);
        // This is the same query that fills the grid, with the same person and direction, so the
        // booklet is built from the entries listed here.
        c.definirConsulta(consultaQuitarVarios(pessoaid, operacaodestino));
        c.exec();
    });
    return menu;
}

void TformQuitarVarios::ligarTeclas()
{
    // The shortcuts call btnSalvarClick directly and would not notice that btnSalvar is disabled,
    // so the balance test from carregarLista is repeated here.
    auto confirmar = [this] {
        if (saldodevedor > 0) btnSalvarClick();
    };
    atalho(Qt::Key_F4, confirmar);
    atalho(Qt::Key_F5, confirmar);
    atalho(Qt::Key_F9, [this] { trocarPessoa(); });
    atalho(Qt::Key_Escape, [this] { reject(); });
}

void TformQuitarVarios::imprimirLancamentos()
{
    const QString titulo = lerSessao(&TSessaoGlobal::empresaNome) + QStringLiteral(": Lançamentos - ") + edPessoa->text();
    imprimirGrade(this, titulo.toUpper(), grade);
}

// Returns false, before anything is loaded, when the user lacks the right for this direction or no
// person is chosen. The right is checked first, so a refused user is not asked for a person.
bool TformQuitarVarios::aoPrimeiraExibicao()
{
    const bool receber = operacaodestino == kQuitarReceber;
    if (!verificarPermissao(QString::fromUtf8(receber ? kPermissaoQuitarReceber : kPermissaoQuitarPagar), true))
        return false;
    // A preset pessoaid skips this block, and edPessoa and eddocfin then keep what they already
    // hold, so an opener that presets the person has to fill those two boxes as well.
    if (pessoaid.isEmpty()) {
        pessoaid = escolherPessoaConta(this);
        if (pessoaid.isEmpty()) return false;
        edPessoa->setText(obterNomeID(QStringLiteral("pessoas"), QStringLiteral("nome"), pessoaid, {}));
        eddocfin->setText(obterNomeID(QStringLiteral("pessoas"), QStringLiteral("docfin"), pessoaid, {}));
    }
    const QString versao = obterVersaoExe();
    const QString empresa = lerSessao(&TSessaoGlobal::empresaNome);
    setWindowTitle(QStringLiteral(".:: v") + versao + QStringLiteral(" - ") + empresa +
                   (receber ? QStringLiteral(": Contas a Receber por Cliente ::.")
                            : QStringLiteral(": Contas a Pagar por Fornecedor ::.")));
    edCategoria->setCurrentText(receber ? QStringLiteral("RECEBIMENTO A PRAZO") : QStringLiteral("PAGAMENTO A PRAZO"));
    btnSalvar->setText(receber ? QStringLiteral("Confirmar Recebimento [F4]") : QStringLiteral("Confirmar Pagamento [F4]"));
    lbitenscomprados->setText(QStringLiteral("<a href=\"#\">") +
                              (receber ? QStringLiteral("Consultar Itens Vendidos") : QStringLiteral("Consultar Itens Comprados")) +
                              QStringLiteral("</a>"));
    // The link is useful only if the account hook has been set, so it is hidden otherwise.
    lbitenscomprados->setVisible(ganchosFinanceiro().abrirContaPessoa.definido());
    // Hiding the box does not clear it: the stored state loaded next may still tick it for
    // payables, which is why btnSalvarClick tests the direction again before printing.
    formQuitarVariosCheckRecibo->setVisible(receber);
    carregarCheckBox(formQuitarVariosCheckRecibo, false);
    carregarCategoriasComboBox(QStringLiteral("formasdepagamentos"), edForma);
    carregarCategoriasComboBox(QStringLiteral("categoriasdelancamentos"), edCategoria);
    carregarLista();
    grade->carregarLayout();
    mostrarCaixa();
    edValorRecebido->setFocus();
    return true;
}

// Rebuilds all that depends on the entries: rows, balance, amount box, time shown and the state of
// btnSalvar. It needs pessoaid and operacaodestino to be set, and it clears the amount, so callers
// must use the typed value before calling it.
bool TformQuitarVarios::carregarLista()
{
    QString erro;
    if (!grade->recarregar(consultaQuitarVarios(pessoaid, operacaodestino), {}, &erro))
        mensagens().erro(QStringLiteral("Erro ao carregar lançamentos: ") + erro);
    // The rows are fetched completely before the sum, because a total over a partly loaded model
    // would be too low.
    grade->modelo()->buscarTodas();
    // The sum is kept in whole cents to avoid drift from adding doubles. An entry of 100.10 with
    // 30.05 paid adds 10010 - 3005 = 7005, which alone gives a balance of 70.05.
    qint64 devido = 0;
    for (int i = 0; i < grade->modelo()->linhas(); ++i)
        devido += centavos(grade->modelo()->valor(i, "valor").toDouble()) -
                  centavos(grade->modelo()->valor(i, "valorquitado").toDouble());
    saldodevedor = static_cast<double>(devido) / 100.0;
    edSaldoDevedor->setText(floatParaMoeda(saldodevedor));
    edValorRecebido->clear();
    edEmissao->setText(localeBR().toString(QDateTime::currentDateTime(), QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    btnSalvar->setEnabled(saldodevedor > 0);
    if (grade->temLinhas()) grade->definirLinhaAtual(0);
    edValorRecebido->setFocus();
    return true;
}

// The chooser's own result is not used; the session is read afterwards instead. The answer is
// therefore true also when the user picks nothing but a register was already set.
bool TformQuitarVarios::escolherCaixa()
{
    escolherCaixaTrabalho(this);
    mostrarCaixa();
    return !lerSessao(&TSessaoGlobal::caixaId).isEmpty();
}

void TformQuitarVarios::mostrarCaixa()
{
    edCaixa->setText(obterNomeID(QStringLiteral("caixas"), QStringLiteral("nome"), lerSessao(&TSessaoGlobal::caixaId), {}));
}

// trocarPessoaConta receives pointers to the id and the name box, so only the document box is left
// to refresh here. When it returns false the current list and typed amount stay.
void TformQuitarVarios::trocarPessoa()
{
    if (!trocarPessoaConta(this, &pessoaid, edPessoa)) return;
    eddocfin->setText(obterNomeID(QStringLiteral("pessoas"), QStringLiteral("docfin"), pessoaid, {}));
    carregarLista();
}

// Runs in a fixed order: register, validation, writing, receipt, reload. Each failure returns
// early with the typed values kept, so the user can correct them and confirm again.
void TformQuitarVarios::btnSalvarClick()
{
    // The chooser opens only when the session has no register, and the warning appears only if
    // there is still none afterwards.
    if (lerSessao(&TSessaoGlobal::caixaId).isEmpty() && !escolherCaixa()) {
        mensagens().avisar(QStringLiteral("Você deve escolher um caixa destino."));
        return;
    }
    const FalhaQuitarVarios f =
        validarQuitarVarios(saldodevedor, edValorRecebido->text(), edForma->currentText(), edCategoria->currentText());
    if (f) {
        mensagens().avisar(f.mensagem);
        if (f.campo == CampoQuitarVarios::Forma) edForma->setFocus();
        else if (f.campo == CampoQuitarVarios::Categoria) {
            // The panel may have been hidden through the menu, and a hidden box cannot take the
            // focus. This shows it without changing the menu's tick or the stored setting.
            painelInfo->show();
            edCategoria->setFocus();
        } else edValorRecebido->setFocus();
        return;
    }
    PedidoQuitarVarios p;
    p.pessoaId = pessoaid;
    p.operacaodestino = operacaodestino;
    p.valor = edValorRecebido->valor().value_or(0); // validarQuitarVarios refused any other text
    p.formaPagamento = edForma->currentText().trimmed();
    p.categoria = edCategoria->currentText().trimmed();
    p.observacao = edObs->toPlainText();
    p.caixaId = lerSessao(&TSessaoGlobal::caixaId);
    QString erro;
    // An empty result means that nothing was settled and erro holds the reason.
    if (quitarVarios(p, &erro).isEmpty()) {
        mensagens().erro(erro);
        return;
    }
    // The receipt must come before carregarLista, which clears edValorRecebido, the source of its
    // amount.
    if (formQuitarVariosCheckRecibo->isChecked() && operacaodestino == kQuitarReceber) {
        TformRecibo r(this);
        r.nome->setText(edPessoa->text());
        r.docfin->setText(eddocfin->text());
        r.valor->setText(edValorRecebido->text());
        r.referente->setPlainText(QStringLiteral("Referente a pagamento de conta prazo"));
        r.exec();
    }
    mensagens().informar(QStringLiteral("Quitação registrada com sucesso!"));
    carregarLista();
    // saldodevedor was just recomputed by carregarLista. Paying 150 of 200 leaves 50 and keeps the
    // window open for another payment; paying the full 200 closes it.
    if (saldodevedor <= 0) accept();
}

bool TformQuitarVarios::eventFilter(QObject* objeto, QEvent* evento)
{
    // Returning false lets the press still reach the balance box after the focus has been moved.
    if (objeto == edSaldoDevedor && evento->type() == QEvent::MouseButtonPress) {
        edValorRecebido->setFocus();
        return false;
    }
    // With 50 typed and a balance of 200, pressing "%" replaces the amount with 100. The key is
    // consumed even when the box is empty or no percentage can be computed, so the sign does not
    // enter the text.
    if (objeto == edValorRecebido && evento->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(evento)->text() == QLatin1String("%")) {
        if (!edValorRecebido->text().trimmed().isEmpty())
            if (const std::optional<double> v = valorPercentualSaldo(edValorRecebido->text(), saldodevedor))
                edValorRecebido->definirValor(*v);
        return true;
    }
    return TformDialogoBase::eventFilter(objeto, evento);
}
