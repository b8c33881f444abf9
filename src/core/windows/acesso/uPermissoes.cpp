/*
 * Builds and runs the dialog that edits one person's rights as check boxes, together with the cash
 * registers linked to that person. The constructor lays out the tabs from the page table, and
 * montarPagina fills m_caixas, the map from right to box through which rights are later loaded,
 * collected and changed. On the first show the user's own right is checked, then a preset person
 * is loaded or the picker opens. Loading sets the boxes and rereads the links. Ticks live only in
 * the boxes until salvarClick stores them as one set, while linking and unlinking a register write
 * immediately and then reread the list.
 */
#include "core/windows/acesso/uPermissoes.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/ganchosAcesso.h"
#include "core/records/ganchosCadastros.h"
#include "core/mensagens.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/startup/funcaoVersaoExe.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMetaObject>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Shared by the constructor and salvarClick, which puts this caption back after showing a busy
// one.
const QString kSalvar = QStringLiteral("Atualizar Permissões [F4]");
// Boxes per grid row, and also the column span of the group titles and the register table.
constexpr int kColunasDeCaixas = 3;
}

// Only lays out the controls; the session, the person and the stored rights are read from
// showEvent on.
TformPermissoes::TformPermissoes(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formPermissoes"), pai)
{
    setWindowTitle(QStringLiteral(".:: Configuração das Permissões dos Funcionários ::."));
    auto* raiz = new QVBoxLayout(this);

    auto* menu = new QMenuBar(this);
    QMenu* perfis = menu->addMenu(QStringLiteral("Perfis"));
    for (const DefinicaoPerfil& p : perfisPermissoes()) {
        // Copied by value because the menu action outlives the loop's reference p.
        const PerfilPermissoes perfil = p.perfil;
        perfis->addAction(QString::fromUtf8(p.menu), this, [this, perfil] { aplicarPerfilClick(perfil); });
    }
    QMenu* ferramentas = menu->addMenu(QStringLiteral("Ferramentas"));
    ferramentas->addAction(QStringLiteral("Remover Todas as Permissões..."), this, [this] { removerTodasClick(); });
    raiz->setMenuBar(menu);

    lbempresa = new QLabel(QStringLiteral("NOME DA PESSOA QUE TERÁ ACESSO AO SISTEMA"), this);
    lbempresa->setObjectName(QStringLiteral("lbempresa"));
    raiz->addWidget(lbempresa);
    edFuncionario = new QLineEdit(this);
    edFuncionario->setObjectName(QStringLiteral("edFuncionario"));
    // The name is never typed here; it changes when a person is picked or when a caller presets
    // it.
    edFuncionario->setReadOnly(true);
    edFuncionario->setStyleSheet(QStringLiteral("QLineEdit { background-color: #ffffe1; }"));
    // A double click or any typed key opens the person picker (the kit's lookup field opens on F9).
    edFuncionario->installEventFilter(this);
    raiz->addWidget(edFuncionario);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    raiz->addWidget(PageControl1, 1);
    // Top tabs in order; a top tab with inner tabs gets its inner page control once.
    QHash<QString, QTabWidget*> internas;
    // Object names of the inner tab widgets, keyed by the caption of their top tab. A caption not
    // listed here would leave its inner widget with an empty object name.
    const QHash<QString, QString> nomesInternas{{QStringLiteral("Negociações"), QStringLiteral("pagenegociacoes")},
                                                {QStringLiteral("Operacional"), QStringLiteral("pageoperacional")},
                                                {QStringLiteral("Financeiro"), QStringLiteral("pagefinanceiro")}};
    for (const PaginaEditorPermissoes& p : paginasEditorPermissoes()) {
        const QString aba = QString::fromUtf8(p.aba), sub = QString::fromUtf8(p.subAba);
        // Only this page carries the register table and its two buttons, so those member pointers
        // are set by exactly one montarPagina call and need the page to be in the table.
        const bool comVinculos = p.pagina == PaginaPermissoes::FinanceiroCaixas;
        if (sub.isEmpty()) {
            PageControl1->addTab(montarPagina(p.pagina, comVinculos), aba);
            continue;
        }
        // The hash creates a null entry for a caption seen for the first time, and the reference
        // writes the new widget back into it. Later pages with the same caption find it and share
        // the top tab.
        QTabWidget*& interna = internas[aba];
        if (!interna) {
            interna = new QTabWidget(PageControl1);
            interna->setObjectName(nomesInternas.value(aba));
            PageControl1->addTab(interna, aba);
        }
        QWidget* pagina = montarPagina(p.pagina, comVinculos);
        interna->addTab(pagina, sub);
        if (comVinculos) {
            // Showing the Caixas tab reloads the list.
            auto aoMostrar = [this, interna, pagina] {
                // Both levels must match: the inner widget can stay on this page while another top
                // tab is in front, and then no reload is wanted.
                if (PageControl1->currentWidget() == interna && interna->currentWidget() == pagina)
                    carregarCaixasVinculados();
            };
            // Two signals are needed because the page can come into view by changing the inner tab
            // or by returning to a top tab that already had it selected.
            connect(interna, &QTabWidget::currentChanged, this, aoMostrar);
            connect(PageControl1, &QTabWidget::currentChanged, this, aoMostrar);
        }
    }

    auto* botoes = new QHBoxLayout;
    btnSalvar = new QPushButton(kSalvar, this);
    btnSalvar->setObjectName(QStringLiteral("btnSalvar"));
    btnCancelar = new QPushButton(QStringLiteral("Fechar Janela [ESC]"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addStretch(1);
    botoes->addWidget(btnSalvar);
    botoes->addWidget(btnCancelar);
    raiz->addLayout(botoes);
    connect(btnSalvar, &QPushButton::clicked, this, [this] { salvarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, 620);
}

// Walks the whole rights table and keeps the rows of this page, so the table's order is the screen
// order. linha and coluna hold the next free cell. For example, a first group of four boxes has
// its title on row 0, three boxes on row 1 and one on row 2; the next group's title goes to row 3.
QWidget* TformPermissoes::montarPagina(PaginaPermissoes pagina, bool comVinculos)
{
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    auto* conteudo = new QWidget;
    auto* grade = new QGridLayout(conteudo);
    int linha = 0, coluna = 0;
    QString grupo;
    for (const DefinicaoPermissao& d : tabelaPermissoes()) {
        if (d.pagina != pagina) continue;
        const QString g = QString::fromUtf8(d.grupo);
        if (g != grupo) {
            grupo = g;
            // Leaves a partly filled row before the new title. When the row was just completed,
            // coluna is already 0 and linha has already moved on, so no empty row appears.
            if (coluna) ++linha;
            coluna = 0;
            // The title is rich text, so the group name is escaped to keep its characters from
            // being read as markup.
            auto* titulo = new QLabel("<b>" + g.toHtmlEscaped() + "</b>", conteudo);
            grade->addWidget(titulo, linha++, 0, 1, kColunasDeCaixas);
        }
        auto* box = new QCheckBox(textoPermissao(d.permissao), conteudo);
        // Ticks are set with the mouse; the keyboard's tab order stays on the buttons.
        box->setFocusPolicy(Qt::ClickFocus);
        box->setToolTip(dicaPermissao(d.permissao));
        m_caixas.insert(d.permissao, box);
        // Only rights that depend on a cash register react to being ticked; regraCaixa may then
        // open the register picker or undo the tick.
        if (precisaCaixa(d.permissao))
            connect(box, &QCheckBox::toggled, this, [this, box](bool marcada) { regraCaixa(box, marcada); });
        const QString nota = notaPermissao(d.permissao);
        if (nota.isEmpty()) {
            grade->addWidget(box, linha, coluna);
        } else {
            // The box and its note share one grid cell, so a right with a note still counts as a
            // single column.
            auto* bloco = new QWidget(conteudo);
            auto* v = new QVBoxLayout(bloco);
            v->setContentsMargins(0, 0, 0, 0);
            v->addWidget(box);
            auto* lb = new QLabel(nota, bloco);
            lb->setWordWrap(true);
            lb->setStyleSheet(d.permissao == Permissao::AlterarPermissoes ? QStringLiteral("color: #c00000;")
                                                                          : QStringLiteral("color: #555555;"));
            v->addWidget(lb);
            grade->addWidget(bloco, linha, coluna);
        }
        if (++coluna == kColunasDeCaixas) {
            coluna = 0;
            ++linha;
        }
    }
    // Closes a partly filled last row, so that what follows starts on a row of its own.
    if (coluna) ++linha;
    if (comVinculos) {
        grade->addWidget(new QLabel(QStringLiteral("<b>Caixas Vinculados à Este Funcionário</b>"), conteudo), linha++, 0, 1,
                         kColunasDeCaixas);
        // Rows here follow m_vinculos index by index; removerVinculoClick relies on that to find
        // the link behind the selected row.
        gradeCaixas = new QTableWidget(0, 1, conteudo);
        gradeCaixas->setObjectName(QStringLiteral("gradeCaixas"));
        gradeCaixas->setHorizontalHeaderLabels({QStringLiteral("Nome do Caixa")});
        gradeCaixas->horizontalHeader()->setStretchLastSection(true);
        gradeCaixas->setSelectionBehavior(QAbstractItemView::SelectRows);
        gradeCaixas->setSelectionMode(QAbstractItemView::SingleSelection);
        gradeCaixas->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grade->addWidget(gradeCaixas, linha++, 0, 1, kColunasDeCaixas);
        auto* b = new QHBoxLayout;
        btnVincularCaixa = new QPushButton(QStringLiteral("Vincular Caixa"), conteudo);
        btnVincularCaixa->setObjectName(QStringLiteral("btnVincularCaixa"));
        btnExcluir = new QPushButton(QStringLiteral("Remover Vínculo"), conteudo);
        btnExcluir->setObjectName(QStringLiteral("btnExcluir"));
        b->addWidget(btnVincularCaixa);
        b->addWidget(btnExcluir);
        b->addStretch(1);
        grade->addLayout(b, linha++, 0, 1, kColunasDeCaixas);
        connect(btnVincularCaixa, &QPushButton::clicked, this, [this] { vincularCaixaClick(); });
        connect(btnExcluir, &QPushButton::clicked, this, [this] { removerVinculoClick(); });
    }
    // linha is now the first unused row. Giving it the spare height keeps the boxes packed at the
    // top of a tall page.
    grade->setRowStretch(linha, 1);
    // The scroll area takes ownership of its content, and the area itself, created without a
    // parent, is adopted by the tab widget that receives it.
    area->setWidget(conteudo);
    return area;
}

void TformPermissoes::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // A window can be shown again after being hidden; the right check, the loading and the picker
    // belong to the first show only.
    if (m_mostrada) return;
    m_mostrada = true;
    lbempresa->setText("Empresa: " + lerSessao(&TSessaoGlobal::empresaNome));
    // Linking needs a register picker supplied through the hooks. vincularCaixaClick tests the
    // same condition, because regraCaixa can call it without the button.
    btnVincularCaixa->setEnabled(ganchosPermissoes().escolherCaixa.definido());
    // The right first: without it nobody is picked nor loaded.
    if (!exigirPermissao(Permissao::AlterarPermissoes, true, this)) return;
    // A preset person loads at once. Otherwise the picker is queued, so it opens from the event
    // loop after showEvent has returned instead of nesting a modal window inside it.
    if (!funcionarioid.isEmpty())
        carregarFuncionario();
    else
        QMetaObject::invokeMethod(this, [this] { escolherPessoa(); }, Qt::QueuedConnection);
}

bool TformPermissoes::eventFilter(QObject* alvo, QEvent* e)
{
    if (alvo == edFuncionario) {
        // Returning true consumes the double click, so the line edit does not also select a word.
        if (e->type() == QEvent::MouseButtonDblClick) {
            escolherPessoa();
            return true;
        }
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            // Arrows and function keys carry no text and pass through. Enter, Tab and Esc do carry
            // text, so they are excluded by name to keep their usual jobs in the dialog.
            const bool tecla = !k->text().isEmpty() && k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter
                               && k->key() != Qt::Key_Tab && k->key() != Qt::Key_Escape;
            if (tecla) {
                escolherPessoa();
                return true;
            }
        }
    }
    return TformDialogoBase::eventFilter(alvo, e);
}

// The close is queued so that the handler that asked for it finishes before the dialog is
// rejected.
void TformPermissoes::fecharDepois() { QMetaObject::invokeMethod(this, "reject", Qt::QueuedConnection); }

void TformPermissoes::escolherPessoa()
{
    const QString escolhida = ganchosCadastros().escolherPessoa(this);
    // An empty id means the picker was closed without a choice. The displayed name and
    // funcionarioid change together, so the box names the person whose rights are loaded.
    if (!escolhida.isEmpty()) {
        edFuncionario->setText(obterNomeID(QStringLiteral("pessoas"), QStringLiteral("nome"), escolhida, QString()));
        funcionarioid = escolhida;
    }
    // A cancelled picker keeps the person loaded before; with nobody, the window closes.
    if (!funcionarioid.isEmpty())
        carregarFuncionario();
    else
        fecharDepois();
}

// Collects the rights from the boxes as they stand on screen, including ticks not saved yet;
// salvarClick and the profiles both start from this set.
ConjuntoPermissoes TformPermissoes::marcadas() const
{
    ConjuntoPermissoes r;
    for (auto it = m_caixas.cbegin(); it != m_caixas.cend(); ++it)
        if (it.value()->isChecked()) r.insert(it.key());
    return r;
}

// Replaces the state of the boxes with the stored rights of funcionarioid, so ticks not yet saved
// give way to what was read, and then rereads the links.
void TformPermissoes::carregarFuncionario()
{
    // The stored rights are shown as they are: loading asks for no cash register.
    const ConjuntoPermissoes lidas = lerPermissoesPessoa(funcionarioid);
    // setChecked emits toggled before it returns, so the flag must cover the whole loop. Without
    // it, loading a register-dependent right for a person with no register would open the picker.
    m_carregando = true;
    for (auto it = m_caixas.cbegin(); it != m_caixas.cend(); ++it) it.value()->setChecked(lidas.contains(it.key()));
    m_carregando = false;
    carregarCaixasVinculados();
}

void TformPermissoes::carregarCaixasVinculados()
{
    QString erro;
    // On failure the error is reported and the grid is still refilled from m_vinculos, so the two
    // keep matching.
    if (!listarCaixasVinculados(funcionarioid, &m_vinculos, &erro))
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível carregar os caixas vinculados."), erro));
    // From the first load on, regraCaixa takes an empty m_vinculos to mean a person without
    // registers; until then it ignores ticks.
    m_listaAberta = true;
    gradeCaixas->setRowCount(int(m_vinculos.size()));
    // setItem hands the new item to the table, which deletes the one it replaces, so repeated
    // loads do not pile up items.
    for (int i = 0; i < m_vinculos.size(); ++i) gradeCaixas->setItem(i, 0, new QTableWidgetItem(m_vinculos[i].caixanome));
    // Preselects a row so that the remove button has a visible target.
    if (!m_vinculos.isEmpty()) gradeCaixas->selectRow(0);
}

// Keeps a register-dependent right from being ticked by hand for a person with no linked register:
// the tick opens the picker, and if there is still no link afterwards the tick is taken back.
void TformPermissoes::regraCaixa(QCheckBox* box, bool marcada)
{
    // Unticking, loading a person, a list not read yet and an existing link all need no register,
    // so the box keeps its new state.
    if (!marcada || m_carregando || !m_listaAberta || !m_vinculos.isEmpty()) return;
    vincularCaixaClick();
    if (m_vinculos.isEmpty()) {
        // Stops this correction from emitting toggled and entering the rule again.
        const QSignalBlocker b(box);
        box->setChecked(false);
    }
}

void TformPermissoes::vincularCaixaClick()
{
    if (funcionarioid.isEmpty() || !ganchosPermissoes().escolherCaixa.definido()) return;
    // This modal picker answers an empty id when nothing was chosen, and then no link is written.
    const QString caixaId = ganchosPermissoes().escolherCaixa(this);
    if (!caixaId.isEmpty()) {
        QString erro;
        if (!vincularCaixa(funcionarioid, caixaId, &erro)) mensagens().erro("Erro 368: " + erro);
    }
    // Runs after a cancel or a failed link as well, because regraCaixa decides from m_vinculos as
    // soon as this returns.
    carregarCaixasVinculados();
}

void TformPermissoes::removerVinculoClick()
{
    if (m_vinculos.isEmpty()) return;
    // currentRow is -1 when the table has no current cell; qMax turns that into 0, so the first
    // link is the one removed.
    const int linha = qMax(0, gradeCaixas->currentRow());
    if (linha >= m_vinculos.size()) return;
    QString erro;
    // The link id must be taken before the reload below, which refills m_vinculos and may shift
    // its rows.
    const bool removido = desvincularCaixa(m_vinculos[linha].vinculoid, &erro);
    carregarCaixasVinculados();
    if (removido)
        mensagens().informar(QStringLiteral("Caixa Desvinculado"));
    else
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível remover o vínculo do caixa."), erro));
}

// The new set is computed from the profile and the current ticks before any box changes. Boxes
// already in the right state emit nothing; a newly ticked register-dependent box opens the picker
// while the person has no link. Each right in the table needs a box, so its page must be among
// those the constructor built.
void TformPermissoes::aplicarPerfilClick(PerfilPermissoes perfil)
{
    const ConjuntoPermissoes novas = aplicarPerfil(perfil, marcadas());
    // Box by box, in screen order, so a register-dependent box runs its rule as a click would.
    for (const DefinicaoPermissao& d : tabelaPermissoes()) m_caixas.value(d.permissao)->setChecked(novas.contains(d.permissao));
}

void TformPermissoes::removerTodasClick()
{
    // Unticking passes through regraCaixa without opening the picker. Existing register links
    // stay, and the stored rights change only on saving. as_const avoids detaching the shared
    // hash.
    for (QCheckBox* box : std::as_const(m_caixas)) box->setChecked(false);
}

void TformPermissoes::salvarClick()
{
    // With nobody loaded there is no one to store the rights for.
    if (funcionarioid.isEmpty()) return;
    btnSalvar->setText(QStringLiteral("Atualizando..."));
    btnSalvar->setEnabled(false);
    QString erro;
    const bool gravado = gravarPermissoesPessoa(funcionarioid, marcadas(), &erro);
    // The button is restored before the result is examined, since the window stays open after a
    // failure and also when another person follows.
    btnSalvar->setEnabled(true);
    btnSalvar->setText(kSalvar);
    if (!gravado) {
        mensagens().erro(comDetalheTecnico(
            QStringLiteral("As permissões NÃO foram atualizadas: nada foi gravado. Verifique a conexão e tente novamente."),
            erro));
        // The window and its ticks stay as they are, so the same set can be saved again.
        return;
    }
    const bool outra = mensagens().confirmar("PERMISSÕES ATUALIZADAS - Quorvel v" + obterVersaoExe() + "\r\r"
                                             + "AS PERMISSÕES DE \"" + edFuncionario->text()
                                             + "\" FORAM ATUALIZADAS COM SUCESSO!\r\rDeseja configurar as permissões de "
                                               "outra pessoa agora?");
    // Yes goes on to the picker in this same window; No closes it with an accepted result.
    if (outra)
        escolherPessoa();
    else
        accept();
}
