/*
 * Runs the window that opens a closed register or closes an open one, with the stored status
 * deciding which. recarregar reads that status and the user's rights, arranges the window and then
 * calls carregarBalanco, which fills the grid and the expected balances. confirmar reads the
 * register again, asks its questions and hands the operation to abrirFecharCaixa, printing the
 * report only after success. Withdrawals and new entries are made in their own form, after which
 * everything is reloaded. Printing and the chart take the loaded balance lines in the order the
 * grid shows them.
 */
#include "finance/caixas/windows/uCaixasFechamento.h"

#include "finance/windows/controlesFinanceiro.h"
#include "core/text/formato/funcaoExibicaoCampos.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/access/funcaoPermissoes.h"
#include "finance/ganchosFinanceiro.h"
#include "core/mensagens.h"
#include "core/mensagensTitulo.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/data/conexao/uBanco.h"
#include "core/data/conexao/bancoConcorrente.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/formatoRegional.h"
#include "core/windows/relatorios/uGraficosGerar.h"
#include "core/windows/relatorios/uRelatorioGenerico.h"
#include "finance/caixas/funcaoCaixas.h"
#include "finance/lancamentos/funcaoLancamentos.h"
#include "finance/caixas/windows/uCaixasEscolha.h"
#include "finance/lancamentos/windows/uLancamentosFormulario.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/controlesJanela.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// An amount shown as money that sorts by its value, not by its text.
class ItemValor final : public QTableWidgetItem
{
public:
    // The text shows the rounded amount, while the user role keeps the value as it came, which is
    // what sorting compares.
    explicit ItemValor(double valor) : QTableWidgetItem(textoMoedaRegional(arredondarDinheiro(valor))) { setData(Qt::UserRole, valor); }
    // sortItems orders a column through this operator. As text, 1000 would come before 200 because
    // of its first digit; as numbers, 200 comes first.
    bool operator<(const QTableWidgetItem& outro) const override
    {
        return data(Qt::UserRole).toDouble() < outro.data(Qt::UserRole).toDouble();
    }
};

QLineEdit* caixaSomenteLeitura(QWidget* pai, const char* nome)
{
    QLineEdit* e = campoSomenteLeitura(pai, QString::fromLatin1(nome));
    e->setAlignment(Qt::AlignCenter);
    return e;
}
}

TformCaixasFechamento::TformCaixasFechamento(QWidget* pai) : TformDialogoBase(QStringLiteral("formCaixasFechamento"), pai)
{
    setWindowTitle(QStringLiteral(".:: Abertura / Fechamento de Caixa ::."));
    setMinimumSize(280, 330);
    edCaixa = caixaSomenteLeitura(this, "edCaixa");
    edValor = new CampoMoeda(this);
    edValor->definirComSimbolo(true);
    edValor->setObjectName(QStringLiteral("edValor"));
    edValor->setAlignment(Qt::AlignCenter);
    connect(edValor, &QLineEdit::returnPressed, this, [this] { confirmar(); });
    edSaldoAbertura = caixaSomenteLeitura(this, "edSaldoAbertura");
    edEsperadoDinheiro = caixaSomenteLeitura(this, "edEsperadoDinheiro");
    edEsperadoDinheiro->setToolTip(QStringLiteral("Saldo Final em Dinheiro - Considerando o Saldo Inicial de Abertura."));
    edEsperadoTotal = caixaSomenteLeitura(this, "edEsperadoTotal");
    rbPagamento = new QRadioButton(QStringLiteral("Pagamento"), this);
    rbCategoria = new QRadioButton(QStringLiteral("Categoria"), this);
    rbPagamento->setChecked(true);
    auto* agrupar = new QButtonGroup(this);
    agrupar->addButton(rbPagamento);
    agrupar->addButton(rbCategoria);
    // Listening to one button is enough: the two exclude each other, so this one toggles on a
    // change in either direction, and the balance is loaded once per change.
    connect(rbCategoria, &QRadioButton::toggled, this, [this] { carregarBalanco(); });
    gradeBalanco = new QTableWidget(0, 6, this);
    gradeBalanco->setObjectName(QStringLiteral("gradeBalanco"));
    gradeBalanco->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gradeBalanco->verticalHeader()->hide();
    // Rows come in the order of their groups; a click on a title sorts by that column (again:
    // the other way round). Sorting by itself on every load would turn that order around.
    auto* titulos = gradeBalanco->horizontalHeader();
    titulos->setSectionsClickable(true);
    connect(titulos, &QHeaderView::sectionClicked, this, [this, titulos](int coluna) {
        // The first click on a title sorts ascending, the second descending, the third ascending
        // again. Another title starts ascending, and so does the same one after a reload, because
        // loading hides the indicator.
        const bool inverter = titulos->isSortIndicatorShown() && titulos->sortIndicatorSection() == coluna &&
                              titulos->sortIndicatorOrder() == Qt::AscendingOrder;
        const Qt::SortOrder ordem = inverter ? Qt::DescendingOrder : Qt::AscendingOrder;
        titulos->setSortIndicatorShown(true);
        titulos->setSortIndicator(coluna, ordem);
        gradeBalanco->sortItems(coluna, ordem);
    });
    lbSemLancamentos = new QLabel(QStringLiteral("Sem lançamentos neste caixa, após a última abertura/fechamento!"), this);
    lbSemLancamentos->hide();
    lbNotasPendentes = new QLabel(this);
    lbNotasPendentes->setObjectName(QStringLiteral("lbNotasPendentes"));
    lbNotasPendentes->setStyleSheet(QStringLiteral("color: #b00000;"));
    lbNotasPendentes->setWordWrap(true);
    lbNotasPendentes->hide();

    btnConfirmar = botaoJanela(this, QStringLiteral("btnConfirmar"), QString(), [this] { confirmar(); });
    btnRetirada = botaoJanela(this, QString(), QStringLiteral("Retirada"), [this] { retirada(); });
    btnNovoLancamento = botaoJanela(this, QString(), QStringLiteral("Novo Lançamento"), [this] { novoLancamento(); });
    btnImprimir = botaoJanela(this, QStringLiteral("btnImprimir"), QStringLiteral("Imprimir"), [this] { imprimir(); });
    btnVerGrafico = botaoJanela(this, QStringLiteral("btnVerGrafico"), QStringLiteral("Ver Gráfico"), [this] { verGrafico(); });
    auto* btnFechar = botaoJanela(this, QString(), QStringLiteral("Fechar Janela [ESC]"), [this] { reject(); });
    atalho(Qt::Key_F4, [this] { confirmar(); });
    atalho(Qt::Key_F5, [this] { recarregar(); });
    atalho(Qt::Key_Escape, [this] { reject(); });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Caixa:"), edCaixa);
    form->addRow(QStringLiteral("Saldo Conferido"), edValor);
    form->addRow(QStringLiteral("Saldo de Abertura"), edSaldoAbertura);
    form->addRow(QStringLiteral("Saldo Esperado DINHEIRO"), edEsperadoDinheiro);
    form->addRow(QStringLiteral("Saldo Esperado Total"), edEsperadoTotal);
    auto* grupo = new QHBoxLayout;
    grupo->addWidget(new QLabel(QStringLiteral("Agrupar Balanço por:"), this));
    grupo->addWidget(rbPagamento);
    grupo->addWidget(rbCategoria);
    grupo->addStretch();
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnFechar);
    botoes->addWidget(btnRetirada);
    botoes->addWidget(btnNovoLancamento);
    botoes->addWidget(btnImprimir);
    botoes->addWidget(btnVerGrafico);
    botoes->addStretch();
    botoes->addWidget(btnConfirmar);
    auto* l = new QVBoxLayout(this);
    // The form has to remain the first item of this layout: recarregar finds it with itemAt(0) and
    // casts the result.
    l->addLayout(form);
    l->addLayout(grupo);
    l->addWidget(gradeBalanco);
    l->addWidget(lbSemLancamentos);
    l->addWidget(lbNotasPendentes);
    l->addLayout(botoes);
    // Clicking the label of one of the three balances calculates them again from what is loaded,
    // without a new read of the database.
    for (QWidget* w : {edSaldoAbertura, edEsperadoDinheiro, edEsperadoTotal})
        if (QWidget* rotulo = form->labelForField(w)) {
            rotulo->setCursor(Qt::PointingHandCursor);
            aoClicar(rotulo, [this] { calcularEsperados(); }, Qt::AllButtons);
        }
    carregarColunasBalanco();
}

bool TformCaixasFechamento::aoPrimeiraExibicao()
{
    // Loading waits for the first display because the constructor receives only the parent, while
    // recarregar needs the register's id, name and initial balance.
    recarregar();
    return true;
}

void TformCaixasFechamento::recarregar()
{
    if (caixaid.isEmpty()) mensagens().erro(QStringLiteral("Erro: ID do Caixa não informado!"));
    const auto caixa = carregarCaixa(caixaid);
    if (!caixaid.isEmpty() && !caixa) mensagens().erro(QStringLiteral("Erro: ID do Caixa não encontrado mais nos dados"));
    // This flag selects the whole behaviour of the window until the next reload. A register that
    // could not be read leaves it false, so the closing layout appears; carregarBalanco then stops
    // on an empty id, and confirmar refuses a register it cannot load.
    m_abertura = caixa && caixa->status == kStatusCaixaFechado;
    m_verValores = verificarPermissao(QString::fromUtf8(kPermissaoVerValoresFechamento), false);
    auto* form = qobject_cast<QFormLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(0)->layout());
    if (m_abertura) {
        setWindowTitle(QStringLiteral(".:: Abertura de Caixa ::."));
        btnConfirmar->setText(QStringLiteral("Abrir o Caixa [F4]"));
        // labelForField returns a plain QWidget, so the text is set through the property and not
        // through QLabel.
        form->labelForField(edValor)->setProperty("text", QStringLiteral("Saldo de Abertura"));
        edCaixa->setText(caixanome + QStringLiteral(": Fechado"));
        edCaixa->setStyleSheet(QStringLiteral("color: white; background: red;"));
        for (QWidget* w : {static_cast<QWidget*>(gradeBalanco), static_cast<QWidget*>(btnNovoLancamento),
                           static_cast<QWidget*>(btnRetirada), static_cast<QWidget*>(btnImprimir),
                           static_cast<QWidget*>(btnVerGrafico), static_cast<QWidget*>(rbPagamento),
                           static_cast<QWidget*>(rbCategoria)})
            w->hide();
        form->setRowVisible(edEsperadoTotal, false);
        form->setRowVisible(edEsperadoDinheiro, false);
        form->setRowVisible(edSaldoAbertura, false);
        resize(281, 337);
    } else {
        setWindowTitle(QStringLiteral(".:: ") + lerSessao(&TSessaoGlobal::empresaNome) +
                       QStringLiteral(" - Fechamento de Caixa ::."));
        btnConfirmar->setText(QStringLiteral("Fechar o Caixa [F4]"));
        form->labelForField(edValor)->setProperty("text", QStringLiteral("Saldo Conferido"));
        edCaixa->setText(caixanome + QStringLiteral(": Aberto"));
        edCaixa->setStyleSheet(QStringLiteral("background: lime;"));
        for (QWidget* w : {edSaldoAbertura, edEsperadoDinheiro, edEsperadoTotal}) form->setRowVisible(w, m_verValores);
        // The printed grid and the chart show the values the right hides on screen.
        btnImprimir->setVisible(m_verValores);
        btnVerGrafico->setVisible(m_verValores);
        // One placement serves the opening and the closing: the closing's buttons and balance
        // never stay in the opening's small size.
        layout()->activate();
        // The window only grows here. At 281 by 337 with a hint of 700 by 500 it becomes 700 by
        // 500, while one the user widened to 900 by 400 becomes 900 by 500.
        resize(size().expandedTo(sizeHint()));
    }
    edSaldoAbertura->setText(textoMoedaRegional(arredondarDinheiro(saldoinicial)));
    // Every reload drops a typed amount, including the one after F5, a withdrawal or a new entry.
    // A closing therefore starts blank and the counted cash must be typed.
    edValor->clear();
    if (m_abertura && verificarPermissao(QString::fromUtf8(kPermissaoVerSaldoUltimoFechamento), false)) {
        QString erro;
        const auto ultima = caixaUltimaOperacaoLancamento(caixaid, &erro);
        if (!erro.isEmpty()) setWindowTitle(QStringLiteral("Erro 465: ") + erro);
        // An opening proposes the amount of the register's latest opening or closing: after a
        // closing with 150 the box starts at 150, and with no earlier operation at 0. The text is
        // selected so that typing replaces it.
        edValor->definirValor(ultima ? ultima->valor : 0);
        edValor->selectAll();
    }
    // Comes after the status and the rights are known, because the visibility of the grid and its
    // labels depends on both.
    carregarBalanco();
    edValor->setFocus();
}

void TformCaixasFechamento::carregarBalanco()
{
    if (caixaid.isEmpty()) return;
    // Both reads below use this one instant, so the grouping on screen and the one by payment form
    // cover the same period.
    const QDateTime agora = agoraDoBanco();
    const AgrupamentoBalanco a = rbCategoria->isChecked() ? AgrupamentoBalanco::Categoria
                                                           : AgrupamentoBalanco::FormaPagamento;
    QString erro;
    // m_balanco follows the chosen grouping, while m_porPagamento is by payment form whatever the
    // user picked. If either read fails, the grid keeps its rows and the expected balances are not
    // recalculated.
    if (!carregarBalancoCaixa(formBanco().Banco(), caixaid, a, agora, &m_balanco, &erro) ||
        !carregarBalancoCaixa(formBanco().Banco(), caixaid, AgrupamentoBalanco::FormaPagamento, agora, &m_porPagamento,
                              &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar o balanço do caixa."), erro));
        return;
    }
    // The new rows come in the order of their groups, so an arrow left from an earlier sort would
    // be untrue.
    gradeBalanco->horizontalHeader()->setSortIndicatorShown(false);
    gradeBalanco->setHorizontalHeaderLabels({a == AgrupamentoBalanco::Categoria ? QStringLiteral("Categoria")
                                                                                : QStringLiteral("Forma de Pagamento"),
                                             QStringLiteral("Crédito"), QStringLiteral("Débito"),
                                             QStringLiteral("Receber"), QStringLiteral("Pagar"),
                                             QStringLiteral("Transferência")});
    gradeBalanco->setRowCount(m_balanco.linhas.size());
    // Each title whole, whatever width a former layout stored.
    for (int c = 0; c < gradeBalanco->columnCount(); ++c)
        gradeBalanco->setColumnWidth(c, std::max(gradeBalanco->columnWidth(c),
                                                 gradeBalanco->horizontalHeader()->sectionSizeHint(c)));
    for (int i = 0; i < m_balanco.linhas.size(); ++i) {
        const LinhaBalancoCaixa& b = m_balanco.linhas[i];
        auto* grupo = new QTableWidgetItem(b.grupo);
        // The item remembers its position in m_balanco.linhas. It moves with the row when the grid
        // is sorted, which is how linhasNaOrdemDaGrade finds the line again.
        grupo->setData(Qt::UserRole, i);
        gradeBalanco->setItem(i, 0, grupo);
        int c = 1;
        // The order of these values has to match the titles set above and the field names in
        // imprimir, as all three are tied together only by column number.
        for (double v : {b.credito, b.debito, b.receber, b.pagar, b.transferencia}) {
            auto* item = new ItemValor(v);
            item->setTextAlignment(Qt::AlignCenter);
            gradeBalanco->setItem(i, c++, item);
        }
    }
    const bool vazio = m_balanco.linhas.isEmpty();
    // Without the right to see values, a register with entries shows neither the grid nor the "no
    // entries" label, since that label depends on the lines alone.
    gradeBalanco->setVisible(!m_abertura && !vazio && m_verValores);
    lbSemLancamentos->setVisible(!m_abertura && vazio);
    const auto pendentes = ganchosFinanceiro().notasPendentesCaixa.funcao();
    // The hook may be unset, and an opening does not ask it. In both cases the text stays empty
    // and the warning is hidden.
    const QString notas = pendentes && !m_abertura ? pendentes(caixaid) : QString();
    lbNotasPendentes->setText(QStringLiteral("Vendas com nota fiscal pendente (emita novamente pela venda):\n") + notas);
    lbNotasPendentes->setVisible(!notas.isEmpty());
    calcularEsperados();
}

void TformCaixasFechamento::confirmar()
{
    // The right depends on the direction: opening and closing have separate ones.
    if (!verificarPermissao(QString::fromUtf8(m_abertura ? kPermissaoAbrirCaixas : kPermissaoFecharCaixas), true))
        return;
    // The test is on the presence of a value, not on its size, so an amount of zero can be
    // confirmed.
    const std::optional<double> lido = edValor->valorInformado();
    if (!lido) {
        mensagens().avisar(QStringLiteral("Informe o valor do saldo verificado."));
        edValor->setFocus();
        return;
    }
    const double contado = *lido;
    const auto caixa = carregarCaixa(caixaid);
    // Another station may have opened or closed it since the window showed it.
    if (caixa && caixa->status != kStatusCaixaRemovido && (caixa->status == kStatusCaixaFechado) != m_abertura) {
        mensagens().erro(mensagemCaixaMudouEmOutraEstacao(caixa->nome, caixa->status == kStatusCaixaAberto));
        return reject();
    }
    // What remains is a register that no longer exists, one removed while an opening was on
    // screen, or a last operation that does not fit the status. The window closes because what it
    // shows can no longer be relied on.
    if (!caixa || (caixa->status == kStatusCaixaFechado) != m_abertura || !caixaUltimaOperacao(caixaid, caixa->status)) {
        mensagens().erro(QStringLiteral("Houve um problema ao realizar essa operação, tente novamente..."));
        return reject();
    }
    const QString valorTexto = textoMoedaRegional(contado);
    if (!m_abertura) {
        // Open sales matter only to a closing. Looking at them or aborting returns without closing
        // the window, so the typed amount is still there for the next attempt.
        switch (verificarVendasAbertasCaixa()) {
        case VendasPendentes::VerVendas:
            // The sales window closes itself only: the closing waits here to be done again.
            ganchosFinanceiro().abrirVendasAbertas(this);
            return;
        case VendasPendentes::Abortar: return;
        case VendasPendentes::Seguir: break;
        }
        // The user typed the amount and confirmed it with F4: Enter on the question goes on.
        if (!confirmarComTituloSimPadrao(QStringLiteral("\nO valor real do saldo em DINHEIRO conferido em ") + caixanome +
                                             QStringLiteral(" foi de \"") + valorTexto + QStringLiteral("\"?"),
                                         {}))
            return;
    } else if (!confirmarComTituloSimPadrao(QStringLiteral("\nDeseja realizar a abertura do ") + caixanome +
                                                QStringLiteral(" com o valor em DINHEIRO de \"") + valorTexto +
                                                QStringLiteral("\"?\n"),
                                            {})) {
        return;
    }
    // The request is built only after the questions are answered. The grouping chosen on screen is
    // also the one used in the report, and the right to see values goes along with it.
    PedidoOperacaoCaixa p;
    p.caixaId = caixaid;
    p.valorInformado = contado;
    p.abrir = m_abertura;
    p.agrupamentoRelatorio = rbCategoria->isChecked() ? AgrupamentoBalanco::Categoria : AgrupamentoBalanco::FormaPagamento;
    p.verValores = m_verValores;
    ResultadoOperacaoCaixa r;
    QString erro;
    switch (abrirFecharCaixa(p, &r, &erro)) {
    // This is the one failure that closes the window; the two below keep it open with the typed
    // amount for another attempt.
    case FalhaOperacaoCaixa::Inconsistente:
        mensagens().erro(erro);
        return reject();
    case FalhaOperacaoCaixa::CartaoSemResposta:
        // The window stays: once the answer is in (or given up) the closing is confirmed again.
        mensagens().avisar(erro);
        return;
    case FalhaOperacaoCaixa::Banco:
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao abrir/fechar caixa: nada foi gravado, tente novamente."),
                                           erro));
        return;
    case FalhaOperacaoCaixa::Nenhuma: break;
    }
    // Reached only when the operation succeeded, so no report is printed for one that failed.
    // Openings and closings use the same print name.
    ganchosFinanceiro().imprimirTexto(this, r.relatorio, QStringLiteral("caixafechamento"));
    accept();
}

void TformCaixasFechamento::retirada()
{
    mensagens().informar(QStringLiteral(
        "A retirada é a operação de transferir o dinheiro do caixa para outro local, sem gerar um débito (despesa), "
        "transferência para uma conta bancária, uma outro caixa, retirada para carteira pessoal, etc.\n\n\n"
        "Na próxima tela todos os campos já virão preenchidos, informe apenas o valor da retirada e clique em Salvar"));
    // The lookup chooser is used so that picking a destination does not change the session's
    // working register. Withdrawal registers are listed, as that is its default.
    const QString destino = escolherCaixaPesquisa(this);
    if (destino.isEmpty()) return;
    // An empty text means the destination is accepted; otherwise it is the message for the user.
    const QString recusa = validarDestinoRetirada(caixaid, destino);
    if (!recusa.isEmpty()) {
        mensagens().avisar(recusa);
        return;
    }
    {
        TformLancamentosFormulario f(this);
        f.id = novoId();
        // The money leaves this register, so it is the origin, and the entry itself belongs to the
        // destination. In novoLancamento this register is the owner instead.
        f.caixaorigemid = caixaid;
        f.caixaid = destino;
        f.categoria = QStringLiteral("RETIRADA");
        f.descricao = QStringLiteral("Retirada / Transferência de valores do caixa ") + caixanome;
        f.operacao = kOperacaoTransferencia;
        f.formadepagamento = QStringLiteral("DINHEIRO");
        // Both registers are locked in the form, so the destination checked above cannot be
        // swapped for an unchecked one.
        f.caixaBloqueado = f.caixaOrigemBloqueado = true;
        f.exec();
    }
    // Reloads whether the form was saved or cancelled, after it has been destroyed at the end of
    // its block.
    recarregar();
}

void TformCaixasFechamento::novoLancamento()
{
    {
        TformLancamentosFormulario f(this);
        f.id = novoId();
        f.caixaid = caixaid;
        f.caixaBloqueado = true;
        f.exec();
    }
    recarregar();
}

QList<LinhaBalancoCaixa> TformCaixasFechamento::linhasNaOrdemDaGrade() const
{
    QList<LinhaBalancoCaixa> linhas;
    for (int r = 0; r < gradeBalanco->rowCount(); ++r) {
        const QTableWidgetItem* item = gradeBalanco->item(r, 0);
        const int i = item ? item->data(Qt::UserRole).toInt() : -1;
        // A row without an item gives -1 and is skipped, as is an index beyond the loaded lines.
        if (i >= 0 && i < m_balanco.linhas.size()) linhas << m_balanco.linhas[i];
    }
    return linhas;
}

void TformCaixasFechamento::imprimir()
{
    // Repeats the condition under which the button is shown, so the values are not printed by a
    // call from elsewhere either.
    if (m_abertura || !m_verValores) return;
    static const char* const kCampos[] = {"grupo", "credito", "debito", "receber", "pagar", "transferencia"};
    QList<ColunaRelatorio> colunas;
    const QHeaderView* h = gradeBalanco->horizontalHeader();
    for (int v = 0; v < h->count(); ++v) {
        // Walks the titles as they stand on screen and translates each to its logical column. If
        // column 2 were shown before column 1, position 1 would give 2 and "debito" would be
        // printed first.
        const int c = h->logicalIndex(v);
        if (c < 0 || c >= 6 || h->isSectionHidden(c)) continue;
        colunas << ColunaRelatorio{QString::fromLatin1(kCampos[c]), gradeBalanco->horizontalHeaderItem(c)->text(),
                                   h->sectionSize(c)};
    }
    // The report keeps only the address of this source, so it must live until exec returns.
    // Declared before the report, it is also destroyed after it.
    const FonteBalancoCaixa fonte(linhasNaOrdemDaGrade());
    TformRelatorioGenerico r(this);
    r.titulorelatorio = (lerSessao(&TSessaoGlobal::empresaNome) + QStringLiteral(" - CAIXA: ") + edCaixa->text() +
                         u' ' + localeBR().toString(QDateTime::currentDateTime(), QStringLiteral("dd/MM/yyyy HH:mm:ss")))
                            .toUpper();
    r.fonteRecebida = &fonte;
    r.definirColunas(colunas);
    r.exec();
}

void TformCaixasFechamento::verGrafico()
{
    // The same rule as for printing: no chart for an opening or for a user who may not see the
    // values.
    if (m_abertura || !m_verValores) return;
    TformGraficosGerar g(this);
    // The chart receives the lines in the grid's current order, so sorting the grid first also
    // changes the order handed to the chart.
    g.data = dadosGraficoBalancoCaixa(linhasNaOrdemDaGrade());
    g.idgrafico = windowTitle();
    g.exec();
}
