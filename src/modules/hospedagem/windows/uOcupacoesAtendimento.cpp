/*
 * Shows the rooms as a grid of tiles and opens the window or question that fits the state of the
 * chosen one. filtrar() reads the rooms from the database into m_comodos, aplicarFiltros()
 * rebuilds the tiles from that list, and abrir() acts on the current tile and then refreshes. Each
 * tile carries only the room's id, which leads back to m_comodos. The numbers of rows and columns
 * are stored apart from the rooms and set the tile size.
 */
#include "modules/hospedagem/windows/uOcupacoesAtendimento.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/tabelaPermissoes.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/data/conexao/uBanco.h"
#include "core/funcaoLog.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/windows/base/campos/camposFormulario.h"
#include "modules/hospedagem/funcaoOcupacoesAtendimento.h"
#include "modules/hospedagem/windows/uOcupacoesFormulario.h"
#include "modules/hospedagem/windows/uOcupacoesPesquisa.h"
#include "registers/imoveis/windows/uComodosPesquisa.h"
#include "registers/pessoas/windows/uEmpresasPesquisa.h"
#include "registers/imoveis/windows/uImoveisPesquisa.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// A state outside the four known ones is drawn in black, so its tile still shows.
QColor corEstado(const QString& estado)
{
    if (estado == kComodoOcupado) return Qt::red;
    if (estado == kComodoLivre) return QColor(0, 128, 0);
    if (estado == kComodoReservado) return QColor(128, 0, 128);
    if (estado == kComodoLimpeza) return Qt::gray;
    return Qt::black;
}
}

TformOcupacoesAtendimento::TformOcupacoesAtendimento(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formOcupacoesAtendimento"), pai)
{
    setWindowTitle(QStringLiteral(".:: Ocupações dos Cômodos ::."));
    // The window is still hidden, so Qt holds the resize event back until it is shown. By then
    // grade and the two combo boxes that ajustarTiles() reads exist.
    resize(1000, 640);

    auto* menu = new QMenuBar(this);
    QMenu* opcoes = menu->addMenu(QStringLiteral("Opções"));
    connect(opcoes->addAction(QStringLiteral("Trocar Empresa")), &QAction::triggered, this, [this] {
        TformEmpresasPesquisa empresas(this);
        empresas.modoTroca = 1;
        empresas.exec();
        // exec() returns when the picker closes, so filtrar() then reads the company the session
        // holds by that time.
        filtrar();
    });
    connect(opcoes->addAction(QStringLiteral("Trocar Imóvel")), &QAction::triggered, this, [this] {
        // Only the panel's property: the program's selected one stays.
        imovelid = escolherNaPesquisa<TformImoveisPesquisa>(this);
        filtrar();
    });
    connect(opcoes->addAction(QStringLiteral("Cadastro de Cômodos...")), &QAction::triggered, this, [this] {
        TformComodosPesquisa comodos(this);
        comodos.imovelid = imovelid;
        comodos.exec();
        filtrar();
    });

    grade = new QListWidget(this);
    grade->setObjectName(QStringLiteral("grade"));
    grade->setViewMode(QListView::IconMode);
    grade->setResizeMode(QListView::Adjust);
    grade->setMovement(QListView::Static);
    grade->setWrapping(true);
    grade->setUniformItemSizes(true);
    grade->setStyleSheet(QStringLiteral("QListWidget::item:selected { background: rgb(210, 255, 210); color: black; }"));

    auto* lado = new QWidget(this);
    auto* ll = new QVBoxLayout(lado);
    auto* status = new QGroupBox(QStringLiteral("Status"), lado);
    auto* ls = new QVBoxLayout(status);
    checkLivre = new QCheckBox(QStringLiteral("Livre"), status);
    checkOcupado = new QCheckBox(QStringLiteral("Ocupado"), status);
    checkReservado = new QCheckBox(QStringLiteral("Reservado"), status);
    checkLimpeza = new QCheckBox(QStringLiteral("Limpeza"), status);
    for (QCheckBox* c : {checkLivre, checkOcupado, checkReservado, checkLimpeza}) {
        ls->addWidget(c);
        // The state boxes and the search text only rebuild the tiles from m_comodos; neither
        // queries the database.
        connect(c, &QCheckBox::toggled, this, &TformOcupacoesAtendimento::aplicarFiltros);
    }
    edPesquisa = new QLineEdit(lado);
    edPesquisa->setObjectName(QStringLiteral("edPesquisa"));
    edPesquisa->setPlaceholderText(QStringLiteral("Digite o Número, Nome ou Descrição para Localizar..."));
    connect(edPesquisa, &QLineEdit::textChanged, this, &TformOcupacoesAtendimento::aplicarFiltros);
    connect(edPesquisa, &QLineEdit::returnPressed, this, &TformOcupacoesAtendimento::abrir);
    edLinhas = new QComboBox(lado);
    edColunas = new QComboBox(lado);
    for (QComboBox* c : {edLinhas, edColunas}) {
        for (int i = 1; i <= 20; ++i) c->addItem(QString::number(i));
        // Connected after the items are added: the first addItem moves the index from -1 to 0,
        // which would otherwise save the grid while the window is being built.
        connect(c, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
            if (!m_carregandoGrade) gravarGrade();
        });
    }
    edLinhas->setObjectName(QStringLiteral("edLinhas"));
    edColunas->setObjectName(QStringLiteral("edColunas"));
    auto* dica = new QLabel(QStringLiteral("Dica: Na descrição do Cômodo pode ter palavras chaves para ajudar identificar. "
                                           "Ex.: #casal #suite #2camas #solteiro"),
                            lado);
    dica->setWordWrap(true);
    btnAbrir = new QPushButton(QStringLiteral("Abrir [F3]"), lado);
    btnFechar = new QPushButton(QStringLiteral("Fechar Janela [ESC]"), lado);
    ll->addWidget(status);
    ll->addWidget(edPesquisa);
    ll->addWidget(new QLabel(QStringLiteral("Linhas"), lado));
    ll->addWidget(edLinhas);
    ll->addWidget(new QLabel(QStringLiteral("Colunas"), lado));
    ll->addWidget(edColunas);
    ll->addWidget(dica);
    ll->addStretch(1);
    ll->addWidget(btnAbrir);
    ll->addWidget(btnFechar);
    lado->setMaximumWidth(260);

    auto* corpo = new QHBoxLayout;
    corpo->addWidget(grade, 1);
    corpo->addWidget(lado);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addLayout(corpo, 1);

    connect(btnAbrir, &QPushButton::clicked, this, &TformOcupacoesAtendimento::abrir);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(grade, &QListWidget::itemDoubleClicked, this, &TformOcupacoesAtendimento::abrir);
    for (int tecla : {Qt::Key_F2, Qt::Key_F3}) atalho(QKeySequence(tecla), [this] { abrir(); });
    for (int tecla : {Qt::Key_F4, Qt::Key_F5}) atalho(QKeySequence(tecla), [this] { filtrar(); });
}

void TformOcupacoesAtendimento::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Spontaneous events come from the window system, for example on restoring a minimised window.
    // Those and later shows are skipped, so the first load runs once per window.
    if (e->spontaneous() || m_mostrada) return;
    m_mostrada = true;
    filtrar();
    if (!exigirPermissao(Permissao::ConsultarAtendimentoOcupacoes, true, this)) return;
    carregarGrade();
}

void TformOcupacoesAtendimento::filtrar()
{
    setWindowTitle(".:: " + lerSessao(&TSessaoGlobal::empresaNome) +
                   ": Painel de Atendimento - Ocupações dos Cômodos ::.");
    // The id is copied because atual points into m_comodos, which is cleared below. It is used at
    // the end to select the same room again.
    const Comodo* atual = comodoAtual();
    const QString manter = atual ? atual->id : QString();
    const ConsultaSQL c = consultaComodosAtendimento(lerSessao(&TSessaoGlobal::empresaId), imovelid);
    // The query text is logged only while modoProducao is 0, and without its bound values.
    if (SessaoGlobal.modoProducao.load() == 0) {
        gravarLog(c.texto, QStringLiteral("Ocupacoes_Atendimento_SQL"), QStringLiteral("\\"));
        gravarLog(c.texto, QStringLiteral("comodos.sql"), QStringLiteral("\\"));
    }
    // Cleared before the query, so that after a failed read the panel is empty instead of showing
    // old states as current.
    m_comodos.clear();
    QSqlQuery q(formBanco().Banco());
    QString erro;
    if (!executarSQL(q, c.texto, c.valores, &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar os cômodos."), erro));
    } else {
        while (q.next())
            m_comodos.append({q.value(QStringLiteral("id")).toString(), q.value(QStringLiteral("codigo")).toString(),
                              q.value(QStringLiteral("nome")).toString(), q.value(QStringLiteral("nomedescricao")).toString(),
                              q.value(QStringLiteral("statuscomodo")).toString(),
                              q.value(QStringLiteral("tarifaid")).toString()});
    }
    aplicarFiltros();
    // If the room is gone or filtered out, this finds no tile and the selection made by
    // aplicarFiltros() stays.
    if (!manter.isEmpty()) selecionarComodo(manter);
}

// Collects the states of the checked boxes and lets passaFiltroComodo judge each room by text and
// state together. With no box checked it receives an empty list of states. The order of m_comodos
// is kept.
QList<TformOcupacoesAtendimento::Comodo> TformOcupacoesAtendimento::comodosVisiveis() const
{
    QStringList estados;
    const std::pair<QCheckBox*, QString> caixas[] = {{checkLivre, kComodoLivre},
                                                     {checkOcupado, kComodoOcupado},
                                                     {checkReservado, kComodoReservado},
                                                     {checkLimpeza, kComodoLimpeza}};
    for (const auto& [caixa, estado] : caixas)
        if (caixa->isChecked()) estados << estado;
    QList<Comodo> r;
    for (const Comodo& c : m_comodos)
        if (passaFiltroComodo(c.nomedescricao, c.codigo, c.statuscomodo, edPesquisa->text(), estados)) r << c;
    return r;
}

void TformOcupacoesAtendimento::aplicarFiltros()
{
    const Comodo* atual = comodoAtual();
    const QString manter = atual ? atual->id : QString();
    // clear() deletes the items, so the current room's id had to be taken before it.
    grade->clear();
    for (const Comodo& c : comodosVisiveis()) {
        // Giving grade as the parent both inserts the item into the list and hands over its
        // ownership.
        auto* item = new QListWidgetItem(c.codigo + QStringLiteral("\n") + c.nomedescricao + QStringLiteral("\n") +
                                             c.statuscomodo,
                                         grade);
        // Filters make the row of a tile differ from its position in m_comodos, so the id is the
        // link between them.
        item->setData(Qt::UserRole, c.id);
        item->setForeground(corEstado(c.statuscomodo));
        item->setTextAlignment(Qt::AlignCenter);
    }
    grade->setVisible(grade->count() > 0);
    // The first tile is the fallback; the room selected before replaces it when it is still
    // visible.
    if (grade->count() > 0) grade->setCurrentRow(0);
    if (!manter.isEmpty()) selecionarComodo(manter);
    ajustarTiles();
}

// Finds the room by the id in the current tile. The pointer leads into m_comodos and is valid only
// until the next filtrar(), so a caller that refreshes must copy what it needs first.
const TformOcupacoesAtendimento::Comodo* TformOcupacoesAtendimento::comodoAtual() const
{
    const QListWidgetItem* item = grade->currentItem();
    if (!item) return nullptr;
    const QString id = item->data(Qt::UserRole).toString();
    for (const Comodo& c : m_comodos)
        if (c.id == id) return &c;
    return nullptr;
}

void TformOcupacoesAtendimento::selecionarComodo(const QString& id)
{
    for (int i = 0; i < grade->count(); ++i)
        if (grade->item(i)->data(Qt::UserRole).toString() == id) grade->setCurrentRow(i);
}

void TformOcupacoesAtendimento::abrir()
{
    const Comodo* atual = comodoAtual();
    // With no current tile there is nothing to open, so the key or button works as a refresh.
    if (!atual) {
        filtrar();
        return;
    }
    // A copy, because a pointer into m_comodos would not survive a refresh while a dialog is open.
    const Comodo c = *atual;
    const QSqlDatabase db = formBanco().Banco();
    // A reserved room whose reservation is not found, or cannot be checked, takes the next branch
    // and opens the occupation form, as free and occupied rooms do.
    if (c.statuscomodo == kComodoReservado && comodoTemReserva(db, c.id).value_or(false)) {
        TformOcupacoesPesquisa reservas(this);
        reservas.mostrarReservasDoComodo(c.id, c.nome, c.tarifaid);
        reservas.exec();
    } else if (c.statuscomodo != kComodoLimpeza) {
        TformOcupacoesFormulario f(this);
        // The room and its tariff must be set before exec(), which returns only when the form
        // closes.
        f.localid = c.id;
        f.tarifaid = c.tarifaid;
        f.exec();
    } else if (mensagens().confirmar(QStringLiteral("Registrar a limpeza e liberar para uso?"))) {
        QString erro;
        // A false result with an empty erro shows no message; the refresh below then shows the
        // room's state as it stands.
        if (!liberarLimpezaComodo(db, c.id, &erro) && !erro.isEmpty())
            mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao registrar a limpeza."), erro));
    }
    // Runs after each branch, a refused question included, since the room may have changed
    // meanwhile.
    filtrar();
}

void TformOcupacoesAtendimento::carregarGrade()
{
    const GradeAtendimento g = lerGradeAtendimento();
    // Without the flag the first setCurrentIndex would call gravarGrade() with the new row index
    // and the old column index, overwriting the stored columns before they were shown.
    m_carregandoGrade = true;
    edLinhas->setCurrentIndex(g.linhas);
    edColunas->setCurrentIndex(g.colunas);
    m_carregandoGrade = false;
    ajustarTiles();
}

void TformOcupacoesAtendimento::gravarGrade()
{
    // The values stored are list indexes, one less than the number shown: 5 rows are saved as 4.
    // Reading them back makes the boxes show what was really stored.
    gravarGradeAtendimento({edLinhas->currentIndex(), edColunas->currentIndex()});
    carregarGrade();
}

void TformOcupacoesAtendimento::ajustarTiles()
{
    // Linhas × Colunas tiles fill the visible grid; more rooms scroll.
    const int colunas = edColunas->currentIndex() + 1;
    const int linhas = edLinhas->currentIndex() + 1;
    const QSize area = grade->viewport()->size();
    // A viewport of 740 × 600 with 5 columns and 4 rows gives 740 / 5 - 6 = 142 by 600 / 4 - 6 =
    // 144. The minimum of 60 × 40 applies in small windows. The divisors need a selected item in
    // both boxes, as index -1 would make them 0.
    const QSize tile(std::max(area.width() / colunas - 6, 60), std::max(area.height() / linhas - 6, 40));
    grade->setGridSize(tile);
}

void TformOcupacoesAtendimento::resizeEvent(QResizeEvent* e)
{
    TformDialogoBase::resizeEvent(e);
    ajustarTiles();
}

void TformOcupacoesAtendimento::keyPressEvent(QKeyEvent* e)
{
    // Keys that the focused child does not use arrive here, so the tile can be changed while the
    // cursor is in the search text. Up and Down move one tile in list order, not one grid row. The
    // count test also keeps the upper bound of clamp from falling below 0.
    if ((e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) && grade->count() > 0) {
        const int passo = e->key() == Qt::Key_Up ? -1 : 1;
        grade->setCurrentRow(std::clamp(grade->currentRow() + passo, 0, grade->count() - 1));
        return;
    }
    TformDialogoBase::keyPressEvent(e);
}
