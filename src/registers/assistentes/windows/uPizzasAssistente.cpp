/*
 * Lets the user build a pizza menu in lists and hands it to gerarPizzas in one run. The first
 * showEvent checks the category and loads its stored menu into m_slots, one slot per row of
 * listaTamanhos. The column lists show the slot at m_posicao: carregarListas copies it to the
 * screen, salvarListas copies the screen back. Counters, totals and entrada() read the slots
 * rather than the column lists, so a change to those lists must be followed by salvarListas.
 * confirmar checks the input, asks the user, generates the records and closes the dialog on
 * success.
 */
#include "registers/assistentes/windows/uPizzasAssistente.h"

#include "core/data/conexao/uBanco.h"
#include "core/mensagens.h"
#include "core/windows/base/acoesControle.h"
#include "core/session/uVariaveisGlobais.h"
#include "registers/assistentes/funcaoAssistentesItens.h"
#include "core/windows/base/campos/camposValor.h"
#include "registers/assistentes/windows/camposAssistentes.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Reads the items in row order. Names and prices are read by separate calls and stay paired by
// index alone, so the order must not change here.
QStringList textos(const QListWidget* l)
{
    QStringList r;
    for (int i = 0; i < l->count(); ++i) r << l->item(i)->text();
    return r;
}

void preencher(QListWidget* l, const QStringList& linhas)
{
    l->clear();
    l->addItems(linhas);
}

// Returns the first row whose text matches, ignoring spaces at both ends, or -1 when there is
// none. Case counts: "Grande" and "GRANDE" are different entries.
int linhaIgual(const QListWidget* l, const QString& texto)
{
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->text().trimmed() == texto.trimmed()) return i;
    return -1;
}

// This table and the three below are indexed by the Coluna value, so their order must stay
// flavours, crusts, borders as in the enum.
const char* const kTitulos[] = {"SABORES", "MASSAS", "BORDAS"};
const char* const kRotulos[] = {"NOVO SABOR", "NOVA MASSA", "NOVA BORDA"};
const char* const kJaListado[] = {"Este Sabor já está na lista!", "Esta Massa já está na lista!", "Esta Borda já está na lista!"};
const char* const kRemover[] = {"Remover Sabor...", "Remove Massa...", "Remover Borda..."};
}

TformPizzasAssistente::TformPizzasAssistente(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formPizzasAssistente"), pai)
{
    setWindowTitle(QStringLiteral(".:: Assistente de Cadastro de Pizzas ::."));
    resize(1024, 640);
    // All slots are created up front and their number stays fixed, because row i of listaTamanhos
    // uses m_slots[i] without growing the list.
    for (int i = 0; i < kMaximoTamanhosPizza; ++i) m_slots.append(Slots{});

    auto* central = new QHBoxLayout;
    central->addWidget(montarTamanhos());
    for (int c = 0; c < 3; ++c) central->addWidget(montarColuna(Coluna(c)), 1);
    central->addWidget(montarInformacoes());
    QHBoxLayout* barra = montarBarraInferior();

    // Starts hidden and collects the lines that loading and generation append to it.
    memoLog = new QPlainTextEdit(QStringLiteral("Relatórios dos \nCadastros Gerados:"), this);
    memoLog->setObjectName(QStringLiteral("memoLog"));
    memoLog->setReadOnly(true);
    memoLog->hide();

    auto* l = new QVBoxLayout(this);
    l->addLayout(central, 1);
    l->addWidget(memoLog);
    l->addLayout(barra);

    atalho(QKeySequence(Qt::Key_F4), [this] { confirmar(); });
    atalho(QKeySequence(Qt::Key_F5), [this] { confirmar(); });
    // Most edits do not refresh the counters themselves; this timer picks them up from the slots
    // within about a second.
    auto* relogio = new QTimer(this);
    relogio->setInterval(1000);
    connect(relogio, &QTimer::timeout, this, &TformPizzasAssistente::atualizarContadores);
    relogio->start();
    // Must come after montarBarraInferior, which creates the labels written here.
    atualizarContadores();
}

// "TAMANHOS": the size box, its "+" and the list of sizes.
QWidget* TformPizzasAssistente::montarTamanhos()
{
    auto* gTamanhos = new QGroupBox(QStringLiteral("TAMANHOS"), this);
    auto* lt = new QVBoxLayout(gTamanhos);
    lbNovoTamanho = new QLabel(QStringLiteral("NOVO TAMANHO"), gTamanhos);
    lbNovoTamanho->setObjectName(QStringLiteral("lbNovoTamanho"));
    // A click on "NOVO TAMANHO" renames the first size to the box's text.
    aoClicar(lbNovoTamanho, [this] {
        // Slots are found by row and not by name, so a rename leaves the size's lists where they
        // are. edTamanho is created further down; that works because the lambda reads the member
        // at the click.
        if (listaTamanhos->count() > 0) listaTamanhos->item(0)->setText(edTamanho->text());
    }, Qt::AllButtons);
    edTamanho = new QLineEdit(gTamanhos);
    edTamanho->setObjectName(QStringLiteral("edTamanho"));
    edTamanho->setValidator(validadorMaiusculas(edTamanho));
    auto* btnTamanho = new QPushButton(QStringLiteral("+"), gTamanhos);
    btnTamanho->setObjectName(QStringLiteral("btnAdicionarTamanho"));
    listaTamanhos = new QListWidget(gTamanhos);
    listaTamanhos->setObjectName(QStringLiteral("listaTamanhos"));
    listaTamanhos->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* removerTamanhoAcao = new QAction(QStringLiteral("Remover Tamanho"), listaTamanhos);
    listaTamanhos->addAction(removerTamanhoAcao);
    connect(removerTamanhoAcao, &QAction::triggered, this, &TformPizzasAssistente::removerTamanho);
    connect(btnTamanho, &QPushButton::clicked, this, &TformPizzasAssistente::adicionarTamanho);
    connect(edTamanho, &QLineEdit::returnPressed, this, &TformPizzasAssistente::adicionarTamanho);
    // setCurrentRow does not emit itemClicked, so code that selects a size itself also has to set
    // m_posicao and call carregarListas.
    connect(listaTamanhos, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* it) { escolherTamanho(listaTamanhos->row(it)); });
    auto* linhaTamanho = new QHBoxLayout;
    linhaTamanho->addWidget(edTamanho, 1);
    linhaTamanho->addWidget(btnTamanho);
    lt->addWidget(lbNovoTamanho);
    lt->addLayout(linhaTamanho);
    lt->addWidget(listaTamanhos, 1);
    return gTamanhos;
}

// One of "SABORES", "MASSAS", "BORDAS": the name, the price, "+", and the two lists that
// move together.
QWidget* TformPizzasAssistente::montarColuna(Coluna coluna)
{
    const int c = coluna;
    auto* g = new QGroupBox(QString::fromUtf8(kTitulos[c]), this);
    auto* lg = new QGridLayout(g);
    // A reference, so the widgets created below land in colunas, where the other methods find them
    // by column.
    ControlesColuna& k = colunas[c];
    k.nome = new QLineEdit(g);
    k.nome->setObjectName(QStringLiteral("edNome%1").arg(c));
    k.nome->setValidator(validadorMaiusculas(k.nome));
    k.preco = new CampoMoeda(g);
    k.preco->setText(QStringLiteral("0,00"));
    k.preco->setObjectName(QStringLiteral("edPreco%1").arg(c));
    k.preco->definirRotulo(QStringLiteral("Preço"));
    k.adicionar = new QPushButton(QStringLiteral("+"), g);
    k.adicionar->setObjectName(QStringLiteral("btnAdicionar%1").arg(c));
    k.nomes = new QListWidget(g);
    k.nomes->setObjectName(QStringLiteral("listaNomes%1").arg(c));
    k.precos = new QListWidget(g);
    k.precos->setObjectName(QStringLiteral("listaPrecos%1").arg(c));
    k.precos->setMaximumWidth(110);
    lg->addWidget(new QLabel(QString::fromUtf8(kRotulos[c]), g), 0, 0);
    lg->addWidget(new QLabel(QStringLiteral("Preço (R$)"), g), 0, 1);
    lg->addWidget(k.nome, 1, 0);
    lg->addWidget(k.preco, 1, 1);
    lg->addWidget(k.adicionar, 1, 2);
    lg->addWidget(k.nomes, 2, 0);
    lg->addWidget(k.precos, 2, 1, 1, 2);
    connect(k.adicionar, &QPushButton::clicked, this, [this, coluna] { adicionar(coluna); });
    connect(k.preco, &QLineEdit::returnPressed, this, [this, coluna] { adicionar(coluna); });
    // Enter in the name moves on to the price, and Enter in the price adds the entry, so a list
    // can be typed without the mouse.
    connect(k.nome, &QLineEdit::returnPressed, k.preco, [p = k.preco] { p->setFocus(); });
    // The two lists of a column move together.
    connect(k.nomes, &QListWidget::currentRowChanged, k.precos, [l = k.precos](int r) { l->setCurrentRow(r); });
    // The two connections do not call each other endlessly: setting a row that is already current
    // emits no further currentRowChanged.
    connect(k.precos, &QListWidget::currentRowChanged, k.nomes, [l = k.nomes](int r) { l->setCurrentRow(r); });
    // Both lists get the handler, so a double click on a name or on its price loads the same row
    // into the boxes.
    for (QListWidget* l : {k.nomes, k.precos})
        connect(l, &QListWidget::itemDoubleClicked, this,
                [this, coluna, l](QListWidgetItem* it) { editarLinha(coluna, l->row(it)); });
    k.nomes->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* remover = new QAction(QString::fromUtf8(kRemover[c]), k.nomes);
    k.nomes->addAction(remover);
    connect(remover, &QAction::triggered, this, [this, coluna] { removerLinha(coluna); });
    return g;
}

// "Informações Padrão": the category, the name prefix, delivery, and the half-and-half
// settings, written as they change.
QWidget* TformPizzasAssistente::montarInformacoes()
{
    auto* gInfo = new QGroupBox(QStringLiteral("Informações Padrão"), this);
    auto* fi = new QFormLayout(gInfo);
    edCategoriaNome = new QLineEdit(gInfo);
    edCategoriaNome->setObjectName(QStringLiteral("edCategoriaNome"));
    edCategoriaNome->setReadOnly(true);
    edPrefixoPizza = new QComboBox(gInfo);
    edPrefixoPizza->setObjectName(QStringLiteral("edPrefixoPizza"));
    edPrefixoPizza->addItems({QStringLiteral("PIZZA DE"), QStringLiteral("PIZZA")});
    CheckControlarEntrega = new QCheckBox(QStringLiteral("Controlar Entrega"), gInfo);
    CheckControlarEntrega->setObjectName(QStringLiteral("CheckControlarEntrega"));
    CheckControlarEntrega->setChecked(true);
    edComboLocal = new QComboBox(gInfo);
    edComboLocal->setObjectName(QStringLiteral("edComboLocal"));
    // Placeholder for a category without production places; showEvent replaces it when it finds
    // some.
    edComboLocal->addItem(QStringLiteral("Nenhum"));
    checkMeioAMeio = new QCheckBox(QStringLiteral("Divisão Meio a Meio?"), gInfo);
    checkMeioAMeio->setObjectName(QStringLiteral("checkMeioAMeio"));
    edMinimo = new QSpinBox(gInfo);
    edMinimo->setObjectName(QStringLiteral("edMinimo"));
    edMaximo = new QSpinBox(gInfo);
    edMaximo->setObjectName(QStringLiteral("edMaximo"));
    for (QSpinBox* s : {edMinimo, edMaximo}) s->setRange(0, 99);
    auto* limpar = new QPushButton(QStringLiteral("Limpar Tudo"), gInfo);
    limpar->setObjectName(QStringLiteral("btnLimparTudo"));
    fi->addRow(QStringLiteral("Categoria"), edCategoriaNome);
    fi->addRow(QStringLiteral("Pré-fixo"), edPrefixoPizza);
    fi->addRow(CheckControlarEntrega);
    fi->addRow(QStringLiteral("Local"), edComboLocal);
    fi->addRow(checkMeioAMeio);
    fi->addRow(QStringLiteral("Mínimo:"), edMinimo);
    fi->addRow(QStringLiteral("Máximo:"), edMaximo);
    fi->addRow(limpar);
    connect(limpar, &QPushButton::clicked, this, &TformPizzasAssistente::limparTudo);
    // clicked fires on the user's action and not on setChecked, so the refresh in mostrarCategoria
    // does not write the setting again.
    connect(checkMeioAMeio, &QCheckBox::clicked, this, [this](bool marcado) {
        QString erro;
        if (!marcarMeioAMeioPizza(formBanco().Banco(), categoriaid, marcado, &erro))
            mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao gravar a divisão meio a meio."), erro));
        // Rereads the category even after an error, so the tick and the limits go back to what the
        // database holds.
        mostrarCategoria();
    });
    // editingFinished comes on Enter or when the box loses focus, so half-typed numbers are not
    // written.
    for (QSpinBox* s : {edMinimo, edMaximo})
        connect(s, &QSpinBox::editingFinished, this, [this] {
            // Both limits are sent together whichever box changed, as local copies passed by
            // address; the boxes get their values from the reread below.
            int minimo = edMinimo->value(), maximo = edMaximo->value();
            QString erro;
            if (!gravarLimitesMeioAMeio(formBanco().Banco(), categoriaid, &minimo, &maximo, &erro))
                mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao gravar a divisão meio a meio."), erro));
            mostrarCategoria();
        });
    return gInfo;
}

// The counters, "Fechar Janela [ESC]" and "Confirmar Cadastro de Pizzas [F4]".
QHBoxLayout* TformPizzasAssistente::montarBarraInferior()
{
    auto* barra = new QHBoxLayout;
    lbSabores = new QLabel(this);
    lbMassas = new QLabel(this);
    lbBordas = new QLabel(this);
    lbTotal = new QLabel(this);
    lbTotal->setObjectName(QStringLiteral("lbTotal"));
    auto* fechar = new QPushButton(QStringLiteral("Fechar Janela [ESC]"), this);
    fechar->setObjectName(QStringLiteral("btnFechar"));
    auto* confirmarBotao = new QPushButton(QStringLiteral("Confirmar Cadastro de Pizzas [F4]"), this);
    confirmarBotao->setObjectName(QStringLiteral("btnConfirmar"));
    for (QWidget* w : std::initializer_list<QWidget*>{lbSabores, lbMassas, lbBordas, lbTotal}) barra->addWidget(w);
    barra->addStretch(1);
    barra->addWidget(fechar);
    barra->addWidget(confirmarBotao);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirmarBotao, &QPushButton::clicked, this, &TformPizzasAssistente::confirmar);
    return barra;
}

// Prepares the dialog on its first real show, not in the constructor, because the caller sets
// categoriaid after construction. Spontaneous events, such as a restore from minimised, and later
// shows are skipped, so edited lists are not overwritten by a reload.
void TformPizzasAssistente::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    if (e->spontaneous() || m_preparado) return;
    // Set before the first message box, whose event loop could otherwise let another show event
    // start the preparation again.
    m_preparado = true;
    CategoriaAssistente c;
    QString erro;
    // A successful read that leaves the id empty is treated like a failed one: there is no
    // category to work on.
    if (!lerCategoriaAssistente(formBanco().Banco(), categoriaid, &c, &erro) || c.id.isEmpty()) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Categoria não localizada no banco de dados..."), erro));
        // Deferred to the event loop, so the dialog closes after this show event has finished
        // instead of in the middle of it.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    edCategoriaNome->setText(c.nome);
    mostrarCategoria();

    QList<LocalProducao> locais;
    lerLocaisProducaoPizza(formBanco().Banco(), lerSessao(&TSessaoGlobal::empresaId), &locais, &erro);
    if (locais.isEmpty()) {
        CheckControlarEntrega->setEnabled(false);
        edComboLocal->setEnabled(false);
    } else {
        edComboLocal->clear();
        for (const LocalProducao& p : std::as_const(locais)) edComboLocal->addItem(p.nome, p.id);
        // Starts with no place chosen, so the user has to pick one for localid to be filled from
        // here.
        edComboLocal->setCurrentIndex(-1);
        // activated reports the user's choices and not changes made by code. The id travels as
        // item data, so the shown name never has to be looked up.
        connect(edComboLocal, &QComboBox::activated, this,
                [this](int i) { localid = edComboLocal->itemData(i).toString(); });
    }
    carregarDoBanco();
}

// Fills the half-and-half controls from the database. If the read fails, they keep what they show.
void TformPizzasAssistente::mostrarCategoria()
{
    CategoriaAssistente c;
    if (!lerCategoriaAssistente(formBanco().Banco(), categoriaid, &c)) return;
    // Keeps the two boxes silent while they are filled by code and releases them when the method
    // returns.
    const QSignalBlocker b1(edMinimo), b2(edMaximo);
    edMinimo->setValue(c.meiominimo);
    edMaximo->setValue(c.meiomaximo);
    // There is no separate flag in use here: the tick follows from the minimum. A minimum of 2
    // shows it ticked, 0 or 1 unticked.
    checkMeioAMeio->setChecked(c.meiominimo > 1);
}

// Replaces sizes and slots with the stored menu. Both are emptied before the read, so a failed
// load leaves no sizes from before in the list.
void TformPizzasAssistente::carregarDoBanco()
{
    QList<TamanhoPizza> tamanhos;
    QStringList consultas;
    QString erro;
    listaTamanhos->clear();
    for (Slots& s : m_slots) s = Slots{};
    if (!carregarPizzasDoBanco(formBanco().Banco(), categoriaid, &tamanhos, &consultas, &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro a carregar lista..."), erro));
        return;
    }
    for (const QString& c : std::as_const(consultas)) memoLog->appendPlainText(c);
    for (int i = 0; i < tamanhos.size(); ++i) {
        const TamanhoPizza& t = tamanhos.at(i);
        listaTamanhos->addItem(t.nome);
        // The order is fixed: names then prices, for flavours, crusts and borders. salvarListas,
        // carregarListas and entrada() rely on these positions.
        m_slots[i] = {t.sabores.nomes, t.sabores.precos, t.massas.nomes, t.massas.precos, t.bordas.nomes, t.bordas.precos};
        // Ends on the last size loaded, which is then selected: with three sizes, m_posicao is 2.
        m_posicao = i;
    }
    if (listaTamanhos->count() > 0) listaTamanhos->setCurrentRow(m_posicao);
    else m_posicao = 0;
    // Needed even with no sizes, since it empties the columns from the blank slot 0.
    carregarListas();
    atualizarContadores();
}

// Copies the column lists into the slot at m_posicao. It has to run before m_posicao moves to
// another size, or the lists would be stored under the wrong one.
void TformPizzasAssistente::salvarListas()
{
    if (m_posicao < 0 || m_posicao >= m_slots.size()) return;
    Slots& s = m_slots[m_posicao];
    for (int c = 0; c < 3; ++c) {
        // Column c uses slots 2c and 2c + 1: crusts (c = 1) keep names in slot 2 and prices in
        // slot 3.
        s[2 * c] = textos(colunas[c].nomes);
        s[2 * c + 1] = textos(colunas[c].precos);
    }
}

// The reverse of salvarListas. It overwrites the column lists without storing them first, so
// pending changes must already be in the slots.
void TformPizzasAssistente::carregarListas()
{
    if (m_posicao < 0 || m_posicao >= m_slots.size()) return;
    const Slots& s = m_slots.at(m_posicao);
    for (int c = 0; c < 3; ++c) {
        preencher(colunas[c].nomes, s[2 * c]);
        preencher(colunas[c].precos, s[2 * c + 1]);
    }
}

// Switches the columns to another size. Nothing is saved here because adicionar and removerLinha
// store their change as they make it.
void TformPizzasAssistente::escolherTamanho(int posicao)
{
    if (posicao < 0 || posicao >= listaTamanhos->count()) return;
    m_posicao = posicao;
    listaTamanhos->setCurrentRow(posicao);
    carregarListas();
}

void TformPizzasAssistente::adicionarTamanho()
{
    const QString tamanho = edTamanho->text().trimmed();
    if (tamanho.isEmpty()) return;
    // A repeated name is refused and the text stays in the box for correction.
    if (linhaIgual(listaTamanhos, tamanho) >= 0) {
        mensagens().avisar(QStringLiteral("Este Tamanho já está na lista!"));
        return;
    }
    // Also keeps the new row within m_slots, which has exactly this many entries.
    if (listaTamanhos->count() >= kMaximoTamanhosPizza) {
        mensagens().avisar(QStringLiteral("Você pode gerar no máximo 10 tamanhos por vez!"));
        return;
    }
    listaTamanhos->addItem(tamanho);
    // The new size takes the last row and the slot of the same index: after two existing sizes,
    // row 2 and slot 2. The slot is blanked before carregarListas, so the columns start empty.
    m_posicao = listaTamanhos->count() - 1;
    m_slots[m_posicao] = Slots{};
    listaTamanhos->setCurrentRow(m_posicao);
    carregarListas();
    edTamanho->clear();
    edTamanho->setFocus();
    salvarListas();
}

// Adds the boxes' name and price to the column, or updates the entry when the name is already
// listed. Together with editarLinha this is also how a price is changed: load the row, alter the
// price and add it again. If the name was altered to an unlisted one, a new row is added and the
// old one stays.
void TformPizzasAssistente::adicionar(Coluna c)
{
    ControlesColuna& k = colunas[c];
    const QString nome = k.nome->text().trimmed();
    if (nome.isEmpty()) return;
    // A price that is no amount is told here; the lists keep the amount read, in one form.
    const std::optional<double> preco = k.preco->lerValor();
    if (!preco) return;
    const QString precoLido = k.preco->textoDe(*preco);
    const int existente = linhaIgual(k.nomes, nome);
    if (existente < 0) {
        // Without a selected size there is no slot the entry would belong to. The boxes keep their
        // text, so the user can pick a size and add again.
        if (listaTamanhos->currentRow() < 0) {
            mensagens().avisar(QStringLiteral("Selecione o Tamanho..."));
            return;
        }
        // Name and price are appended as a pair; row n of one list must match row n of the other.
        k.nomes->addItem(nome);
        k.precos->addItem(precoLido);
        salvarListas();
        k.nome->clear();
        k.preco->clear();
        k.nome->setFocus();
        return;
    }
    mensagens().avisar(QString::fromUtf8(kJaListado[c]));
    // Listed already: the entry takes the boxes' name and price.
    k.nomes->item(existente)->setText(k.nome->text());
    // The price list can be shorter than the name list, for instance after loading; the price is
    // then appended instead of set.
    if (existente < k.precos->count()) k.precos->item(existente)->setText(precoLido);
    else k.precos->addItem(precoLido);
    k.nome->clear();
    k.preco->clear();
    salvarListas();
}

// Copies a row into the boxes and changes nothing in the lists; adicionar writes the result back.
void TformPizzasAssistente::editarLinha(Coluna c, int linha)
{
    ControlesColuna& k = colunas[c];
    if (linha < 0 || linha >= k.nomes->count()) return;
    k.nomes->setCurrentRow(linha);
    k.precos->setCurrentRow(linha);
    k.nome->setText(k.nomes->item(linha)->text());
    // A name without a price row gives an empty price instead of reading past the list.
    QString preco = linha < k.precos->count() ? k.precos->item(linha)->text() : QString();
    // The price box takes the bare amount: "R$ 35,00" becomes "35,00" once the symbol is removed
    // and the leading space trimmed.
    preco.remove(QStringLiteral("R$"), Qt::CaseInsensitive);
    k.preco->setText(preco.trimmed());
}

void TformPizzasAssistente::removerLinha(Coluna c)
{
    ControlesColuna& k = colunas[c];
    // Read once and kept, because taking the current item moves the list's current row before the
    // price is removed.
    const int linha = k.nomes->currentRow();
    if (linha < 0) return;
    // takeItem hands the item over to the caller, so it must be deleted here.
    delete k.nomes->takeItem(linha);
    if (linha < k.precos->count()) delete k.precos->takeItem(linha);
    salvarListas();
}

void TformPizzasAssistente::removerTamanho()
{
    const int linha = listaTamanhos->currentRow();
    if (linha < 0) return;
    delete listaTamanhos->takeItem(linha);
    // Removing the slot shifts later ones down together with their rows, and the blank one
    // appended keeps the count fixed. With sizes A, B and C, removing B moves C to row 1 and its
    // slot from index 2 to 1.
    m_slots.removeAt(linha);
    m_slots.append(Slots{});
    // The first remaining size is shown next. Its slot is loaded without a save, since the columns
    // still hold the removed size's entries.
    m_posicao = 0;
    if (listaTamanhos->count() > 0) listaTamanhos->setCurrentRow(0);
    carregarListas();
}

// Empties sizes and columns on screen; the stored menu is not touched here. Loading the blank slot
// 0 is what clears the columns.
void TformPizzasAssistente::limparTudo()
{
    listaTamanhos->clear();
    for (Slots& s : m_slots) s = Slots{};
    m_posicao = 0;
    carregarListas();
    atualizarContadores();
}

// Counts names per size, so a flavour offered in two sizes counts twice. Two sizes with 10
// flavours, 2 crusts and 1 border each give 26.
int TformPizzasAssistente::totalItens() const
{
    int total = 0;
    for (const Slots& s : m_slots) total += int(s[0].size() + s[2].size() + s[4].size());
    return total;
}

void TformPizzasAssistente::atualizarContadores()
{
    int sabores = 0, massas = 0, bordas = 0;
    // Adds up names over all sizes, not just the one shown, by the same rule as totalItens().
    for (const Slots& s : std::as_const(m_slots)) {
        sabores += int(s[0].size());
        massas += int(s[2].size());
        bordas += int(s[4].size());
    }
    lbSabores->setText(QStringLiteral("Sabores: %1").arg(sabores));
    lbMassas->setText(QStringLiteral("Massas: %1").arg(massas));
    lbBordas->setText(QStringLiteral("Bordas %1").arg(bordas));
    lbTotal->setText(QStringLiteral("Total de Itens: %1").arg(sabores + massas + bordas));
}

// Builds the input for the generation. Column entries come from the slots, so salvarListas must
// have run for the size on screen.
EntradaPizzas TformPizzasAssistente::entrada() const
{
    EntradaPizzas e;
    e.categoriaId = categoriaid;
    e.empresaId = lerSessao(&TSessaoGlobal::empresaId);
    e.prefixo = edPrefixoPizza->currentText();
    e.controlarEntrega = CheckControlarEntrega->isChecked();
    e.localId = localid;
    // Goes by the rows of listaTamanhos, so unused slots are left out. Size names are taken from
    // the list because the slots do not hold them.
    for (int i = 0; i < listaTamanhos->count(); ++i) {
        const Slots& s = m_slots.at(i);
        e.tamanhos.append({listaTamanhos->item(i)->text(), {s[0], s[1]}, {s[2], s[3]}, {s[4], s[5]}});
    }
    return e;
}

void TformPizzasAssistente::confirmar()
{
    // Brings the slot on screen up to date before totalItens() and entrada() read it.
    salvarListas();
    if (listaTamanhos->count() == 0) {
        mensagens().avisar(QStringLiteral("Informe pelo menos um tamamho!"));
        edTamanho->setFocus();
        return;
    }
    if (colunas[Sabores].nomes->count() == 0) {
        mensagens().avisar(QStringLiteral("Informe pelo menos um sabor!"));
        colunas[Sabores].nome->setFocus();
        return;
    }
    if (!mensagens().confirmar(QStringLiteral("*** CONFIRMAR GERAÇÃO AUTOMÁTICA DE CADASTROS ***\r\r"
                                              "Você deseja confirmar a inclusão automática de %1 opçãos de no Sistema?")
                                   .arg(totalItens())))
        return;
    const EntradaPizzas e = entrada();
    // Prices are checked before gerarPizzas is called. An error stops the run, while warnings are
    // shown one by one and the run goes on.
    const ConferenciaPizzas c = conferirPrecosPizzas(e);
    if (!c.erro.isEmpty()) {
        mensagens().erro(c.erro);
        return;
    }
    for (const QString& aviso : c.avisos) mensagens().avisar(aviso);
    const ResultadoPizzas r = gerarPizzas(formBanco().Banco(), e);
    // Appended before the result is examined, so the log lines are kept for refused and failed
    // runs too.
    for (const QString& linha : r.log) memoLog->appendPlainText(linha);
    // A refusal carries its own message and is shown as a warning; other failures show the
    // technical detail. Both leave the dialog open with the lists intact, so the user can correct
    // and confirm again.
    if (!r.ok && !r.recusa.isEmpty()) {
        mensagens().avisar(r.recusa);
        return;
    }
    if (!r.ok) {
        mensagens().erro(comDetalheTecnico(
            QStringLiteral("Não foi possível cadastrar as pizzas. Nenhum cadastro foi gravado."), r.erro));
        return;
    }
    mensagens().informar(
        QStringLiteral("Parabéns! O processo de cadastramento automático de Pizzas foi concluído com sucesso!"));
    accept();
}
