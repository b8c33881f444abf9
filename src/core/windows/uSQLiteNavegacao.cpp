/*
 * Builds the database browser window and drives one named connection through the table list, the
 * result model and the log memo. carregar() rebuilds the connection and fills the list;
 * exibirTabela() and executarSQL() open the model on it, and mostrarLinhas() puts the rows in the
 * grid. The statement generators only write text into the SQL editor, while excluirTabela() and
 * limparTabela() also run it through executarComando(). m_liberado, set when the window is shown,
 * gates carregar() and the saving of the path. The model has to be closed before the connection
 * beneath it.
 */
#include "core/windows/uSQLiteNavegacao.h"

#include "core/settings/funcaoConfigINI.h"
#include "core/data/sqlite/funcaoSQLiteNavegacao.h"
#include "core/mensagens.h"
#include "core/records/modeloConsulta.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/posicoes/posicoesDBGrid.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <atomic>

namespace {
const QString kArquivoINI = kArquivoConfigLocal;
const QString kSecao = QStringLiteral("formSQLiteNavegacao");
// Qt connection names are process-wide, and adding a name twice replaces the earlier connection.
// The counter gives each window its own name: the first one gets navegacao_1, the next
// navegacao_2.
std::atomic<int> contadorJanelas{0};
constexpr int kPaginaDados = 0;
constexpr int kPaginaSQL = 1;
// Button id compared in exibirTabela(); the other button has id 1.
constexpr int kFiltrarSim = 0;
}

TformSQLiteNavegacao::TformSQLiteNavegacao(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formSQLiteNavegacao"), pai, Qt::Window | Qt::WindowMaximizeButtonHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_conexao(QStringLiteral("navegacao_%1").arg(++contadorJanelas))
    , m_dados(new ModeloConsulta(this))
{
    setWindowTitle(QStringLiteral(".:: Ferramenta de Navegação em Banco de Dados SQLite ::."));

    auto* grupo = new QGroupBox(QStringLiteral("Escolha o arquivo de banco de dados SQLite"), this);
    grupo->setObjectName(QStringLiteral("GrupoFiltro"));
    edCaminhoDB = new QLineEdit(grupo);
    edCaminhoDB->setObjectName(QStringLiteral("edCaminhoDB"));
    // A double click of the path field opens the file dialog.
    aoDuploClique(edCaminhoDB, [this] {
        escolherArquivo();
        return true;
    });
    btnFiltrar = new QPushButton(QStringLiteral("Abrir Banco"), grupo);
    btnFiltrar->setObjectName(QStringLiteral("btnFiltrar"));
    auto* grupoEmpresa = new QGroupBox(QStringLiteral("Filtrar por Empresa?"), grupo);
    FiltrarEmpresa = new QButtonGroup(this);
    auto* sim = new QRadioButton(QStringLiteral("Sim"), grupoEmpresa);
    auto* nao = new QRadioButton(QStringLiteral("Não"), grupoEmpresa);
    FiltrarEmpresa->addButton(sim, kFiltrarSim);
    FiltrarEmpresa->addButton(nao, 1);
    // Checking the button in code does not emit idClicked, so the default choice cannot trigger
    // carregar() here.
    sim->setChecked(true);
    auto* le = new QHBoxLayout(grupoEmpresa);
    le->addWidget(sim);
    le->addWidget(nao);
    auto* lg = new QHBoxLayout(grupo);
    lg->addWidget(edCaminhoDB, 1);
    lg->addWidget(btnFiltrar);
    lg->addWidget(grupoEmpresa);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
    lbqtd = new QLabel(QStringLiteral("Quantidade: 0"), this);
    auto* esquerda = new QWidget(this);
    auto* ll = new QVBoxLayout(esquerda);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(ListBox1, 1);
    ll->addWidget(lbqtd);

    PageControl1 = new QTabWidget(this);
    ExibeDados = new QTableView(PageControl1);
    ExibeDados->setObjectName(QStringLiteral("ExibeDados"));
    ExibeDados->setModel(m_dados);
    ExibeDados->setContextMenuPolicy(Qt::CustomContextMenu);
    PageControl1->addTab(ExibeDados, QStringLiteral("Dados"));
    auto* paginaSQL = new QWidget(PageControl1);
    sql = new QPlainTextEdit(paginaSQL);
    sql->setObjectName(QStringLiteral("sql"));
    btnExecutarSQL = new QPushButton(QStringLiteral("Executar SQL"), paginaSQL);
    mostraResultado = new QCheckBox(QStringLiteral("Resultado? "), paginaSQL);
    auto* ls = new QVBoxLayout(paginaSQL);
    ls->addWidget(sql, 1);
    auto* lb = new QHBoxLayout;
    lb->addWidget(btnExecutarSQL);
    lb->addWidget(mostraResultado);
    lb->addStretch();
    ls->addLayout(lb);
    PageControl1->addTab(paginaSQL, QStringLiteral("SQL"));

    log = new QPlainTextEdit(this);
    log->setObjectName(QStringLiteral("log"));
    log->setReadOnly(true);

    auto* meio = new QSplitter(Qt::Horizontal, this);
    meio->addWidget(esquerda);
    meio->addWidget(PageControl1);
    meio->setStretchFactor(1, 1);
    auto* principal = new QVBoxLayout(this);
    principal->addWidget(grupo);
    principal->addWidget(meio, 1);
    principal->addWidget(log);

    connect(btnFiltrar, &QPushButton::clicked, this, &TformSQLiteNavegacao::escolherArquivo);
    // carregar() clears the list, so the row is remembered by index and restored afterwards. The
    // range test covers a reload that failed or found fewer tables. The rows themselves are not
    // reopened here; the new filter choice takes effect at the next exibirTabela().
    connect(FiltrarEmpresa, &QButtonGroup::idClicked, this, [this] {
        const int indice = ListBox1->currentRow();
        carregar();
        if (indice >= 0 && indice < ListBox1->count()) ListBox1->setCurrentRow(indice);
    });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TformSQLiteNavegacao::exibirTabela);
    connect(btnExecutarSQL, &QPushButton::clicked, this, &TformSQLiteNavegacao::executarSQL);
    connect(ExibeDados->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int coluna) { ordenarDBGrid(ExibeDados, coluna); });

    // The commands act on the list's current row, not on an item looked up at p. The point arrives
    // in viewport coordinates, hence the mapping through the viewport. The menu can live on the
    // stack because exec() blocks until it closes.
    connect(ListBox1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Gerar SELECT"), this, &TformSQLiteNavegacao::gerarSelect);
        menu.addAction(QStringLiteral("Gerar DELETE"), this, &TformSQLiteNavegacao::gerarDelete);
        menu.addAction(QStringLiteral("Excluir Tabela"), this, &TformSQLiteNavegacao::excluirTabela);
        menu.addAction(QStringLiteral("Limpar Tabela"), this, &TformSQLiteNavegacao::limparTabela);
        menu.addAction(QStringLiteral("Listar Campos"), this, [this] { listarCampos(0); });
        menu.addAction(QStringLiteral("Lista Campos: 2 tabs"), this, [this] { listarCampos(2); });
        menu.addAction(QStringLiteral("Lista Campos: 3 tabs"), this, [this] { listarCampos(3); });
        menu.addAction(QStringLiteral("Gerar Insert (FieldByName)"), this, &TformSQLiteNavegacao::gerarInsert);
        menu.exec(ListBox1->viewport()->mapToGlobal(p));
    });
    connect(ExibeDados, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Copiar em Formato Tabular (Excel)..."), this, &TformSQLiteNavegacao::copiarTabular);
        menu.exec(ExibeDados->viewport()->mapToGlobal(p));
    });
}

TformSQLiteNavegacao::~TformSQLiteNavegacao()
{
    // The destructor body runs before Qt deletes the child objects, so m_dados is still alive
    // here. Its query must let go of the connection before the connection is closed.
    m_dados->fechar();
    fecharBancoNavegacao(m_conexao);
}

void TformSQLiteNavegacao::escreverLog(const QString& linha) { log->appendPlainText(linha); }

// Empty when no row is current; the table commands take that as "nothing to do".
QString TformSQLiteNavegacao::tabelaSelecionada() const
{
    const QListWidgetItem* item = ListBox1->currentItem();
    return item ? item->text() : QString();
}

// Runs at every show, so the administrator right is checked again and the database reconnected
// each time the window reappears.
void TformSQLiteNavegacao::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    QString erro;
    m_liberado = administradorNavegacao(&erro);
    if (!m_liberado) {
        mensagens().avisar(QStringLiteral("Somente o administrador pode usar a ferramenta de navegação em banco de dados."));
        // Queued so that the dialog closes after the show event has been fully handled, not in the
        // middle of it.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    PageControl1->setCurrentIndex(kPaginaDados);
    // A path already in the field, set by the opener or left from an earlier show, wins over the
    // stored one.
    if (edCaminhoDB->text().isEmpty())
        edCaminhoDB->setText(ArquivoINI(kArquivoINI).lerString(kSecao, QStringLiteral("Database"), QString()));
    escreverLog("Banco de Dados: " + edCaminhoDB->text());
    // An empty path or a file that no longer exists is only logged above, without an attempt to
    // connect.
    if (QFileInfo(edCaminhoDB->text()).isFile()) carregar();
}

void TformSQLiteNavegacao::salvarCaminho()
{
    // A refused user never had the field filled from the INI, so saving then could replace the
    // stored path with a blank one.
    if (m_liberado) gravarINIString(kSecao, QStringLiteral("Database"), edCaminhoDB->text(), kArquivoINI);
}

void TformSQLiteNavegacao::done(int r)
{
    // Every way of closing (Esc, the title bar, reject) ends here.
    if (isVisible()) salvarCaminho();
    // QDialog::done() hides the dialog, so the visibility test must come before the result is
    // passed up. A call on an already hidden window saves nothing.
    TformDialogoBase::done(r);
}

// Cancelling returns an empty name and leaves both the path and the open connection as they were.
// The field is set before carregar() because that method reads the path from it.
void TformSQLiteNavegacao::escolherArquivo()
{
    const QString escolhido = QFileDialog::getOpenFileName(this, QString(), edCaminhoDB->text());
    if (escolhido.isEmpty()) return;
    edCaminhoDB->setText(escolhido);
    carregar();
}

// Always starts from a closed state: if opening or listing fails, the list stays empty and the
// previous database is not reopened.
void TformSQLiteNavegacao::carregar()
{
    if (!m_liberado) return;
    {
        // The false argument keeps Qt from opening the connection as a side effect. The inner
        // block ends the life of this handle before the connection is closed below. On the first
        // load the connection does not exist yet and "nenhum" is logged.
        const QSqlDatabase atual = QSqlDatabase::database(m_conexao, false);
        escreverLog("Protocolo: " + (atual.isValid() ? protocoloNavegacao(atual) : QStringLiteral("nenhum")));
    }
    // Order matters: the model's query goes first, then the list, then the connection they
    // depended on.
    m_dados->fechar();
    ListBox1->clear();
    fecharBancoNavegacao(m_conexao);
    escreverLog(QStringLiteral("Banco desconectado..."));
    QString erro;
    if (!abrirBancoNavegacao(edCaminhoDB->text(), m_conexao, &erro)) {
        escreverLog("Erro 124 ===> " + erro);
        return;
    }
    escreverLog(QStringLiteral("Banco Conectado..."));
    const QSqlDatabase db = QSqlDatabase::database(m_conexao, false);
    escreverLog(consultaTabelasNavegacao(db));
    QStringList tabelas;
    if (!listarTabelasNavegacao(db, &tabelas, &erro)) {
        escreverLog("Erro 142 ===> " + erro);
        return;
    }
    escreverLog("O banco contém " + QString::number(tabelas.size()) + " tabelas.");
    ListBox1->addItems(tabelas);
    // Gives the menu commands a table to work on. No rows are loaded, since that takes a double
    // click.
    if (!tabelas.isEmpty()) ListBox1->setCurrentRow(0);
}

// Expects m_dados to have been opened by the caller. All rows are fetched before linhas() is read
// for the count label.
void TformSQLiteNavegacao::mostrarLinhas()
{
    m_dados->buscarTodas();
    QList<ColunaGrade> colunas;
    // Each field name serves twice in its column entry. The 100 is provisional, as the widths are
    // recalculated from the contents below.
    for (const QString& campo : m_dados->campos()) colunas.append({campo, campo, 100});
    m_dados->definirColunas(colunas);
    lbqtd->setText("Quantidade: " + QString::number(m_dados->linhas()));
    ExibeDados->resizeColumnsToContents();
    // Adds 10 pixels of air to the fitted width: a column fitted at 64 ends at 74.
    for (int i = 0; i < colunas.size(); ++i) ExibeDados->setColumnWidth(i, ExibeDados->columnWidth(i) + 10);
    PageControl1->setCurrentIndex(kPaginaDados);
}

void TformSQLiteNavegacao::exibirTabela()
{
    const QString tabela = tabelaSelecionada();
    if (tabela.isEmpty()) return;
    const QSqlDatabase db = QSqlDatabase::database(m_conexao, false);
    // The filter button and empresa_id are read at each call, so a change applies to the next
    // table shown.
    const ConsultaSQL c = consultaDadosNavegacao(db, tabela, FiltrarEmpresa->checkedId() == kFiltrarSim, empresa_id);
    escreverLog(c.texto);
    QString erro;
    // On failure the page and the count label are left alone; only the log tells.
    if (!m_dados->abrir(db, c, &erro)) {
        escreverLog(erro);
        return;
    }
    mostrarLinhas();
}

// Runs a statement whose rows are not shown and logs the affected count. The query is local, so it
// is gone before a caller such as excluirTabela() reconnects.
bool TformSQLiteNavegacao::executarComando(const QString& comando)
{
    const QSqlDatabase db = QSqlDatabase::database(m_conexao, false);
    QString erro;
    // A result still being read can keep a SQLite table locked, which would make a DROP fail. The
    // model therefore stays closed afterwards, even when the statement fails.
    m_dados->fechar();
    QSqlQuery q(db);
    int afetadas = 0;
    if (!executarSQLNavegacao(q, comando, false, &afetadas, &erro)) {
        escreverLog("Ocorreu o seguinte erro: \r" + erro);
        return false;
    }
    escreverLog("Como SQL executado com sucesso e afetou " + QString::number(afetadas) + " linhas!");
    return true;
}

// The check box picks the path: unticked goes to executarComando(), ticked opens the text as a
// query with no bound values and shows the rows.
bool TformSQLiteNavegacao::executarSQL()
{
    const QString texto = sql->toPlainText();
    if (!mostraResultado->isChecked()) return executarComando(texto);
    QString erro;
    const QSqlDatabase db = QSqlDatabase::database(m_conexao, false);
    // The || stops at the first failure, so the query is not opened without the administrator
    // right, and erro holds the reason of whichever test failed.
    if (!administradorNavegacao(&erro) || !m_dados->abrir(db, {texto, {}}, &erro)) {
        escreverLog("Ocorreu o seguinte erro: \r" + erro);
        return false;
    }
    mostrarLinhas();
    // Here the number is the rows fetched: a SELECT returning 12 rows logs 12.
    escreverLog("Como SQL executado com sucesso e afetou " + QString::number(m_dados->linhas()) + " linhas!");
    return true;
}

// Replaces the editor's text and shows it; nothing runs until the user executes it.
void TformSQLiteNavegacao::gerarSelect()
{
    const QString t = tabelaSelecionada();
    if (t.isEmpty()) return;
    sql->setPlainText(gerarSelectTabela(t));
    PageControl1->setCurrentIndex(kPaginaSQL);
}

// Only writes the DELETE; limparTabela() is the command that also runs it.
void TformSQLiteNavegacao::gerarDelete()
{
    const QString t = tabelaSelecionada();
    if (t.isEmpty()) return;
    sql->setPlainText(gerarDeleteTabela(t));
    PageControl1->setCurrentIndex(kPaginaSQL);
}

// The name is read once, before the question, so the confirmation and the statement refer to the
// same table.
void TformSQLiteNavegacao::excluirTabela()
{
    const QString t = tabelaSelecionada();
    if (t.isEmpty()) return;
    if (!mensagens().confirmar("Excluir a tabela " + t + " e todos os seus registros?")) return;
    sql->clear();
    sql->setPlainText(gerarDropTabela(t));
    // Run as a statement whatever "Resultado? " says: it returns no rows.
    if (executarComando(sql->toPlainText())) sql->appendPlainText(QStringLiteral("Tabela excluída com sucesso!"));
    PageControl1->setCurrentIndex(kPaginaSQL);
    // Runs after a failure too, and rebuilds the list over a new connection. The selection returns
    // to the first table, which becomes the target of the next menu command.
    carregar();
}

// The table itself remains, so the list needs no reload.
void TformSQLiteNavegacao::limparTabela()
{
    const QString t = tabelaSelecionada();
    if (t.isEmpty()) return;
    if (!mensagens().confirmar("Apagar todos os registros da tabela " + t + "?")) return;
    sql->setPlainText(gerarDeleteTabela(t));
    PageControl1->setCurrentIndex(kPaginaSQL);
    executarComando(sql->toPlainText());
}

// Values other than 2 and 3 give the plain name list. Lines are appended, so successive listings
// accumulate in the editor, and only the plain list switches to the SQL page.
void TformSQLiteNavegacao::listarCampos(int tabs)
{
    const QString t = tabelaSelecionada();
    if (t.isEmpty()) return;
    const FormatoListaCampos f = tabs == 3 ? FormatoListaCampos::TresTabs
                                 : tabs == 2 ? FormatoListaCampos::DuasTabs
                                             : FormatoListaCampos::Nome;
    QStringList linhas;
    QString erro;
    if (!listarCamposTabela(QSqlDatabase::database(m_conexao, false), t, f, &linhas, &erro)) {
        mensagens().erro(erro);
        return;
    }
    for (const QString& l : std::as_const(linhas)) sql->appendPlainText(l);
    if (f == FormatoListaCampos::Nome) PageControl1->setCurrentIndex(kPaginaSQL);
}

void TformSQLiteNavegacao::gerarInsert()
{
    const QString t = tabelaSelecionada();
    if (t.isEmpty()) return;
    QStringList linhas;
    QString erro;
    if (!gerarInsertTabela(QSqlDatabase::database(m_conexao, false), t, &linhas, &erro)) {
        mensagens().erro(erro);
        return;
    }
    // Set only after success, so a failure leaves the editor's text untouched.
    sql->setPlainText(linhas.join('\n'));
    PageControl1->setCurrentIndex(kPaginaSQL);
}

void TformSQLiteNavegacao::copiarTabular()
{
    // The model is closed after a reload or a command; the clipboard then keeps its content.
    // Otherwise the whole result is copied, not the grid's selection.
    if (!m_dados->aberto()) return;
    QApplication::clipboard()->setText(dataSetParaTextoTab(*m_dados));
}
