/*
 * Builds three list import windows and hands their text to the routines of funcaoImportarListas.h.
 * The helpers at the top make the memos, radio groups, result tabs and the "Arquivo" menu that the
 * windows share. Each window follows the same path: a button or menu action checks the choices
 * that window requires, passes the memo's text and the options to a routine, stops with a warning
 * when the result carries an error, and otherwise writes the returned lines to the result memos.
 * The parsing and the registering happen in those routines, not here.
 */
#include "sync/importacoes/windows/uImportarListas.h"

#include "core/mensagens.h"
#include "sync/importacoes/funcaoImportarListas.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Heading of the result memos; the people import writes it again at each run, above the new lines.
const QString kResultado = QStringLiteral("Resultado da Importação:");
const QString kFiltroTexto = QStringLiteral("Arquivo de Texto (*.txt)");

// The object name is set here so that a memo can be found by it; the default arguments give an
// empty, editable memo.
QPlainTextEdit* memo(QWidget* pai, const QString& nome, const QString& texto = {}, bool somenteLeitura = false)
{
    auto* m = new QPlainTextEdit(texto, pai);
    m->setObjectName(nome);
    m->setReadOnly(somenteLeitura);
    return m;
}

// Each button's id in the group is its index in opcoes, so checkedId() can be used directly as a
// position in the list the captions came from. A marcado outside the list, such as -1, leaves no
// button checked, and checkedId() then returns -1 until the user picks one.
QGroupBox* grupoRadios(QWidget* pai, const QString& titulo, const QStringList& opcoes, QButtonGroup* grupo, int marcado)
{
    auto* caixa = new QGroupBox(titulo, pai);
    auto* l = new QVBoxLayout(caixa);
    for (int i = 0; i < opcoes.size(); ++i) {
        auto* r = new QRadioButton(opcoes.at(i), caixa);
        grupo->addButton(r, i);
        l->addWidget(r);
        if (i == marcado) r->setChecked(true);
    }
    return caixa;
}

// The tab widget takes over both memos as its pages, so they need no place of their own in the
// window's layout.
QTabWidget* abasResultado(QWidget* pai, QPlainTextEdit* avisos, QPlainTextEdit* sucesso)
{
    auto* abas = new QTabWidget(pai);
    abas->addTab(avisos, QStringLiteral("AVISOS"));
    abas->addTab(sucesso, QStringLiteral("SUCESSO"));
    return abas;
}

// "Arquivo": load a list from a file or save the current one.
void menuArquivo(QDialog* janela, QMenuBar* barra, QPlainTextEdit* lista, QPlainTextEdit* resultado)
{
    QMenu* arquivo = barra->addMenu(QStringLiteral("Arquivo"));
    // janela is also the context object of the connection: the lambda, which holds bare pointers
    // to the window's widgets, is disconnected when the window is destroyed.
    arquivo->addAction(QStringLiteral("Carregar de um arquivo..."), janela, [janela, lista] {
        const QString f = QFileDialog::getOpenFileName(janela, QString(), QString(), kFiltroTexto);
        if (f.isEmpty()) return;
        QString texto, erro;
        // The list memo is replaced in both cases, by the file's text or by the error message.
        if (lerArquivoLista(f, &texto, &erro)) lista->setPlainText(texto);
        else lista->setPlainText(erro);
    });
    arquivo->addAction(QStringLiteral("Salvar o texto atual..."), janela, [janela, lista, resultado] {
        QString f = QFileDialog::getSaveFileName(janela, QString(), QString(), kFiltroTexto);
        if (f.isEmpty()) return;
        // The case is ignored: "lista.TXT" is kept, while "lista" becomes "lista.txt".
        if (!f.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)) f += QStringLiteral(".txt");
        QString erro;
        // A failed save is appended to the result memo, since the list must keep the text that
        // could not be written.
        if (!salvarArquivoLista(f, lista->toPlainText(), &erro)) resultado->appendPlainText(erro);
    });
}
}

// Puts the settings on the left and the list above its result on the right. The button and the
// "Ações" menu both lead to iniciar().
TformImportarPessoas::TformImportarPessoas(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formImportarPessoas"), pai)
{
    setWindowTitle(QStringLiteral(".:: Ferramenta para Importação de Clientes e Fornecedores por Lista de Texto ::."));
    auto* barra = new QMenuBar(this);
    ListaTabelas = new QComboBox(this);
    // The member initializers have already run, so tabela holds "pessoas" here and becomes the
    // combo's only entry.
    ListaTabelas->addItem(tabela);
    btnIniciar = new QPushButton(QStringLiteral("Iniciar.."), this);
    MemoLista = memo(this, QStringLiteral("MemoLista"));
    MemoResultado = memo(this, QStringLiteral("MemoResultado"), QStringLiteral("Resultado da Importação..."), true);
    auto* config = new QGroupBox(QStringLiteral("Configurações..."), this);
    auto* lc = new QVBoxLayout(config);
    lc->addWidget(ListaTabelas);
    lc->addWidget(btnIniciar);
    lc->addStretch(1);
    auto* ajuda = new QLabel(QStringLiteral("Você pode colocar uma lista de nomes, um nome por linha, ao clicar em \"Iniciar\" "
                                            "todos estes nomes serão cadastrados como \"Clientes\" ou \"Fornecedores\"..."),
                             this);
    ajuda->setWordWrap(true);
    auto* direita = new QVBoxLayout;
    direita->addWidget(ajuda);
    direita->addWidget(MemoLista, 3);
    direita->addWidget(MemoResultado, 2);
    auto* layout = new QHBoxLayout(this);
    layout->setMenuBar(barra);
    layout->addWidget(config);
    layout->addLayout(direita, 1);
    menuArquivo(this, barra, MemoLista, MemoResultado);
    barra->addMenu(QStringLiteral("Ações"))->addAction(QStringLiteral("Iniciar Importação..."), this,
                                                        &TformImportarPessoas::iniciar);
    connect(btnIniciar, &QPushButton::clicked, this, &TformImportarPessoas::iniciar);
    atalho(QKeySequence(Qt::Key_Escape), [this] { close(); });
}

// Imports the names in MemoLista into the chosen table. The result is judged in order: an error
// ends with a warning, a run that was not executed ends silently, and in both cases MemoResultado
// keeps what it showed before.
void TformImportarPessoas::iniciar()
{
    if (MemoLista->toPlainText().trimmed().isEmpty()) {
        mensagens().informar(QStringLiteral("A lista está vazia, copie cole no espaço ao lado a lista de nomes."));
        MemoLista->setFocus();
        return;
    }
    // The member is refreshed from the combo, so after a run it tells which table was used.
    tabela = ListaTabelas->currentText();
    const ResultadoLista r = importarListaPessoas(MemoLista->toPlainText(), tabela);
    if (!r.erro.isEmpty()) {
        mensagens().avisar(r.erro);
        return;
    }
    if (!r.executado) return;
    // Replaces the text of the previous run, so the success lines below belong to this one alone.
    MemoResultado->setPlainText(kResultado);
    for (const QString& l : r.sucessos) MemoResultado->appendPlainText(l);
    mensagens().informar(QStringLiteral("Importação de Dados Finalizada - Confira o resultado abaixo!"));
}

// Loads a list without the file dialog, with the same outcome as the menu action. The condition is
// evaluated before either branch is read, so texto or erro is already filled when it is passed on.
void TformImportarPessoas::carregarArquivo(const QString& caminho)
{
    QString texto, erro;
    MemoLista->setPlainText(lerArquivoLista(caminho, &texto, &erro) ? texto : erro);
}

// Saves without the file dialog. Unlike the menu action it uses the path as given and adds no
// ".txt".
void TformImportarPessoas::salvarArquivo(const QString& caminho)
{
    QString erro;
    if (!salvarArquivoLista(caminho, MemoLista->toPlainText(), &erro)) MemoResultado->appendPlainText(erro);
}

// Operacao starts with nothing checked, which forces a deliberate choice between registering and
// associating; Tipo starts on its first option, so it has a checked button from the start.
TformImportarCategoriaItens::TformImportarCategoriaItens(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formImportarCategoriaItens"), pai)
{
    setWindowTitle(QStringLiteral(".:: Importar Categorias e Associar aos Itens ::."));
    MemoLista = memo(this, QStringLiteral("MemoLista"));
    Operacao = new QButtonGroup(this);
    Tipo = new QButtonGroup(this);
    btnComecar = new QPushButton(QStringLiteral("Começar"), this);
    logaviso = memo(this, QStringLiteral("logaviso"), kResultado, true);
    sucesso = memo(this, QStringLiteral("sucesso"), {}, true);
    auto* fechar = new QPushButton(QStringLiteral("Fechar Janela [ESC]"), this);
    auto* opcoes = new QHBoxLayout;
    opcoes->addWidget(grupoRadios(this, QStringLiteral("Operação"), {"Cadastrar", "Associar"}, Operacao, -1));
    opcoes->addWidget(grupoRadios(this, QStringLiteral("Tipo"), {"produtos", "complementos", "insumos", "itenspatrimoniais"},
                                  Tipo, 0));
    opcoes->addWidget(btnComecar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Para cadastrar cole a lista  com 1 coluna. Para associar cole 2 colunas: "
                                                "CATEGORIA e ITEM"),
                                 this));
    layout->addWidget(MemoLista, 3);
    layout->addLayout(opcoes);
    layout->addWidget(abasResultado(this, logaviso, sucesso), 2);
    layout->addWidget(fechar, 0, Qt::AlignRight);
    connect(btnComecar, &QPushButton::clicked, this, &TformImportarCategoriaItens::comecar);
    connect(fechar, &QPushButton::clicked, this, &QDialog::close);
    atalho(QKeySequence(Qt::Key_Escape), [this] { close(); });
}

// Operation 0 registers the list's categories under the chosen type; operation 1 associates the
// pairs and does not look at Tipo.
void TformImportarCategoriaItens::comecar()
{
    if (Operacao->checkedId() < 0) {
        mensagens().avisar(QStringLiteral("Escolha a operação"));
        return;
    }
    // The radio's caption is itself the type passed on: with "insumos" checked, the routine
    // receives "insumos". Rewording a caption in the constructor would therefore change the
    // argument.
    const ResultadoLista r = Operacao->checkedId() == 0
                                 ? cadastrarListaCategorias(MemoLista->toPlainText(), Tipo->checkedButton()->text())
                                 : associarListaCategorias(MemoLista->toPlainText());
    if (!r.erro.isEmpty()) {
        mensagens().avisar(r.erro);
        return;
    }
    // Lines are appended, so the results of successive runs accumulate in both memos.
    for (const QString& l : r.avisos) logaviso->appendPlainText(l);
    for (const QString& l : r.sucessos) sucesso->appendPlainText(l);
}

// Fills the type and layout choices from funcaoImportarListas.h, then connects the button and menu
// paths to the same methods. The signal that refills Categoria is connected after the initial type
// is cleared, so the constructor itself does not trigger it.
TformImportarItens::TformImportarItens(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formImportarItens"), pai)
{
    setWindowTitle(QStringLiteral(".:: Importar Produtos de Lista de Texto ::."));
    auto* barra = new QMenuBar(this);
    MemoLista = memo(this, QStringLiteral("MemoLista"));
    MemoLista->setLineWrapMode(QPlainTextEdit::NoWrap);
    TipoItem = new QComboBox(this);
    TipoItem->setObjectName(QStringLiteral("TipoItem"));
    TipoItem->addItems(tiposListaItens());
    // Adding items to an empty combo selects the first one; clearing the selection makes iniciar()
    // able to tell that no type was chosen.
    TipoItem->setCurrentIndex(-1);
    Categoria = new QComboBox(this);
    Categoria->setObjectName(QStringLiteral("Categoria"));
    // Editable, so a category that is not in the suggested list can be typed.
    Categoria->setEditable(true);
    TipoLista = new QButtonGroup(this);
    QStringList legendas;
    // The captions keep the order of leiautesListaItens(), which makes a radio's id the index of
    // its layout there. validar(), iniciar() and copiarCabecalho() rely on that match.
    for (const LeiauteLista& l : leiautesListaItens()) legendas << QString::fromUtf8(l.legenda);
    QGroupBox* leiautes = grupoRadios(this, QStringLiteral("Tipo de Lista:"), legendas, TipoLista, kLeiautePadraoItens);
    // With this policy a right click on the group shows the actions added to it, here just "Copiar
    // Cabeçalho...".
    leiautes->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* copiar = new QAction(QStringLiteral("Copiar Cabeçalho..."), leiautes);
    leiautes->addAction(copiar);
    btnValidar = new QPushButton(QStringLiteral("Validar Lista"), this);
    btnIniciar = new QPushButton(QStringLiteral("Iniciar Importação"), this);
    logaviso = memo(this, QStringLiteral("logaviso"), kResultado, true);
    sucesso = memo(this, QStringLiteral("sucesso"), {}, true);

    auto* config = new QGroupBox(QStringLiteral("Configurações da Lista:"), this);
    auto* lc = new QVBoxLayout(config);
    lc->addWidget(new QLabel(QStringLiteral("Tipo de Item: "), config));
    lc->addWidget(TipoItem);
    lc->addWidget(new QLabel(QStringLiteral("Categoria:"), config));
    lc->addWidget(Categoria);
    lc->addWidget(leiautes);
    lc->addWidget(btnValidar);
    lc->addWidget(btnIniciar);
    lc->addStretch(1);
    auto* esquerda = new QVBoxLayout;
    auto* ajuda = new QLabel(QStringLiteral("Cole a lista de Itens, separadas por tabulações (tecla TAB). Dica: Pode copiar do "
                                            "Excel, na ordem do tipo de lista desejada."),
                             this);
    ajuda->setWordWrap(true);
    esquerda->addWidget(ajuda);
    esquerda->addWidget(MemoLista, 3);
    esquerda->addWidget(abasResultado(this, logaviso, sucesso), 2);
    auto* layout = new QHBoxLayout(this);
    layout->setMenuBar(barra);
    layout->addLayout(esquerda, 1);
    layout->addWidget(config);

    menuArquivo(this, barra, MemoLista, logaviso);
    QMenu* acoes = barra->addMenu(QStringLiteral("Ações"));
    acoes->addAction(QStringLiteral("Validar Lista..."), this, &TformImportarItens::validar);
    acoes->addAction(QStringLiteral("Iniciar Importação..."), this, &TformImportarItens::iniciar);
    // The category window lives on the stack: exec() blocks until it is closed, and it is
    // destroyed on return.
    acoes->addAction(QStringLiteral("Cadastrar e Associar Categorias..."), this, [this] {
        TformImportarCategoriaItens c(this);
        c.exec();
    });
    connect(btnValidar, &QPushButton::clicked, this, &TformImportarItens::validar);
    connect(btnIniciar, &QPushButton::clicked, this, &TformImportarItens::iniciar);
    connect(copiar, &QAction::triggered, this, &TformImportarItens::copiarCabecalho);
    connect(TipoItem, &QComboBox::currentTextChanged, this, [this](const QString& tipo) {
        const QStringList nomes = categoriasDoTipoLista(tipo);
        // A type without categories leaves the combo as it was, text typed by the user included.
        // Otherwise clear() drops that text and the first category added becomes the current one.
        if (nomes.isEmpty()) return;
        Categoria->clear();
        Categoria->addItems(nomes);
    });
    atalho(QKeySequence(Qt::Key_Escape), [this] { close(); });
}

// Checks the list against the checked layout without importing it. The warnings replace those
// shown before, so an empty result clears logaviso.
void TformImportarItens::validar()
{
    const ValidacaoLista v = validarListaItens(MemoLista->toPlainText(), TipoLista->checkedId());
    logaviso->setPlainText(v.avisos.join(QLatin1Char('\n')));
    // A list that was not examined says nothing about validity, so the earlier value of
    // LISTA_VALIDA stays.
    if (v.examinada) LISTA_VALIDA = v.valida ? 1 : 0;
}

// Imports the list with the checked layout, the type and the category text. A type is required
// here, while the category is passed as it stands, even when empty.
void TformImportarItens::iniciar()
{
    if (TipoItem->currentIndex() < 0) {
        mensagens().avisar(QStringLiteral("Informe o tipo de item que você está importando..."));
        TipoItem->setFocus();
        return;
    }
    const ResultadoLista r =
        importarListaItens(MemoLista->toPlainText(), TipoLista->checkedId(), TipoItem->currentText(), Categoria->currentText());
    // On an error both LISTA_VALIDA and the warnings on screen keep their earlier state.
    if (!r.erro.isEmpty()) {
        mensagens().avisar(r.erro);
        return;
    }
    // From here on the flag reflects whether the import was executed, overwriting what validar()
    // left.
    LISTA_VALIDA = r.executado ? 1 : 0;
    logaviso->setPlainText(r.avisos.join(QLatin1Char('\n')));
}

// Copies the header row of the checked layout, so that a spreadsheet can be filled in the column
// order the import expects.
void TformImportarItens::copiarCabecalho()
{
    const int i = TipoLista->checkedId();
    // checkedId() is -1 when nothing is checked, which would be out of range for at().
    if (i >= 0) QApplication::clipboard()->setText(QString::fromUtf8(leiautesListaItens().at(i).cabecalho));
}
