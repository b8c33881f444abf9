/*
 * Lets the user choose legacy tables, give the source login and run the migration on a worker
 * thread while the window stays responsive. Choices and flags live in a shared Estado, which the
 * worker reads through the callbacks packed into OpcoesMigracao, so ticks changed during a run are
 * seen when next asked for. Log lines, errors and progress come back as queued calls on the GUI
 * thread. When the watcher reports the end, terminar restores the controls. Between start and end,
 * m_emExecucao blocks a second start, the settling of credit sales and the closing of the window.
 */
#include "sync/migracao/windows/uMigracaoInicial.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "platform/pastaPrograma.h"
#include "sync/migracao/funcaoMigracaoLegado.h"
#include "sync/migracao/funcaoQuitarFiadosMigrados.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace {
// The box captions as the older product's users know them.
QString legenda(const QString& tabela)
{
    // Only the caption changes: object names, m_caixas and the marked set use the plain table
    // name, so the trailing blank and the asterisk do not reach a look-up.
    if (tabela == QLatin1String("ORDENS_SERVICO")) return QStringLiteral("ORDENS_SERVICO ");
    if (tabela == QLatin1String("PATRIMONIOS")) return QStringLiteral("PATRIMONIOS*");
    return tabela;
}

// Read-only stops the user's typing but not appendPlainText, which is how later lines arrive.
QPlainTextEdit* lista(const QString& nome, const QStringList& primeiras, QWidget* pai)
{
    auto* m = new QPlainTextEdit(pai);
    m->setObjectName(nome);
    m->setReadOnly(true);
    m->setStyleSheet(QStringLiteral("QPlainTextEdit { color: yellow; background-color: navy; }"));
    for (const QString& l : primeiras) m->appendPlainText(l);
    return m;
}
} // namespace

TformMigracaoInicial::TformMigracaoInicial(QWidget* pai) : TformDialogoBase(QStringLiteral("formMigracaoInicial"), pai)
{
    setWindowTitle(QString::fromUtf8(
        ".:: Migração do Tobrelan 1.5 / Bravacor 2.0 / Miscova 1.5 / Lupardi 1.0  para o Quorvel ::."));
    auto* externo = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    QMenu* opcoes = menu->addMenu(QString::fromUtf8("Opções"));
    MenuNuncaMigrado = opcoes->addAction(QStringLiteral("Nunca Migrado..."));
    MenuNuncaMigrado->setObjectName(QStringLiteral("MenuNuncaMigrado"));
    MenuNuncaMigrado->setCheckable(true);
    // Written without the mutex because the worker reads this flag with an atomic load.
    connect(MenuNuncaMigrado, &QAction::toggled, this, [this](bool v) { m_estado->nuncaMigrado = v; });
    MenuQuitarFiados = opcoes->addAction(QStringLiteral("Quitar Fiados..."));
    MenuQuitarFiados->setObjectName(QStringLiteral("MenuQuitarFiados"));
    connect(MenuQuitarFiados, &QAction::triggered, this, &TformMigracaoInicial::quitarFiadosClick);
    externo->setMenuBar(menu);

    auto* corpo = new QHBoxLayout;
    auto* grupo = new QGroupBox(QStringLiteral("Escolha os dados desejados"), this);
    auto* esquerda = new QVBoxLayout(grupo);
    btnIniciarMigracao = new QPushButton(QString::fromUtf8("Iniciar Migração [F5]"), grupo);
    btnIniciarMigracao->setObjectName(QStringLiteral("btnIniciarMigracao"));
    connect(btnIniciarMigracao, &QPushButton::clicked, this, &TformMigracaoInicial::btnIniciarMigracaoClick);
    esquerda->addWidget(btnIniciarMigracao);

    // Where the legacy database is and who opens it: the user's own login on that server.
    auto* origem = new QFormLayout;
    // Only the folder is prefilled; user and password must be typed each time the window is
    // created.
    edPasta = new QLineEdit(pastaOrigemMigracao(), grupo);
    edPasta->setObjectName(QStringLiteral("edPasta"));
    edUsuario = new QLineEdit(grupo);
    edUsuario->setObjectName(QStringLiteral("edUsuario"));
    edSenha = new QLineEdit(grupo);
    edSenha->setObjectName(QStringLiteral("edSenha"));
    edSenha->setEchoMode(QLineEdit::Password);
    origem->addRow(QStringLiteral("Pasta do banco de origem"), edPasta);
    origem->addRow(QString::fromUtf8("Usuário"), edUsuario);
    origem->addRow(QStringLiteral("Senha"), edSenha);
    esquerda->addLayout(origem);

    // Two columns of boxes, so that the window fits the smallest screen served.
    auto* caixas = new QGridLayout;
    const QStringList& tabelas = tabelasMigracao();
    // Rounded up so that an odd count fits: 5 tables give 3 rows, with indexes 0 to 2 in the first
    // column and 3 and 4 in the second. Index 3 lands at row 3 % 3 = 0, column 3 / 3 = 1.
    const int linhas = (tabelas.size() + 1) / 2;
    for (int i = 0; i < tabelas.size(); ++i) {
        const QString t = tabelas.at(i);
        auto* c = new QCheckBox(legenda(t), grupo);
        c->setObjectName("Check" + t);
        // The name is captured by value, since the loop's variable is gone when the box is
        // clicked.
        connect(c, &QCheckBox::toggled, this, [this, t](bool v) { marcar(t, v); });
        caixas->addWidget(c, i % linhas, i / linhas);
        m_caixas.insert(t, c);
    }
    esquerda->addLayout(caixas);
    // Items and their prices go together.
    QCheckBox* produtos = m_caixas.value(QStringLiteral("PRODUTOS"));
    QCheckBox* precos = m_caixas.value(QStringLiteral("PRODUTOS_PRECOS"));
    // The pair does not loop, because setChecked emits toggled only when the state changes. Each
    // box still runs its own marcar, so both names enter or leave the marked set.
    connect(produtos, &QCheckBox::toggled, precos, &QCheckBox::setChecked);
    connect(precos, &QCheckBox::toggled, produtos, &QCheckBox::setChecked);

    lblPasso = new QLabel(grupo);
    lblPasso->setObjectName(QStringLiteral("lblPasso"));
    progresso = new QProgressBar(grupo);
    progresso->setObjectName(QStringLiteral("progresso"));
    progresso->setValue(0);
    btnParar = new QPushButton(QString::fromUtf8("Parar após o passo atual"), grupo);
    btnParar->setObjectName(QStringLiteral("btnParar"));
    btnParar->setEnabled(false);
    connect(btnParar, &QPushButton::clicked, this, &TformMigracaoInicial::btnPararClick);
    esquerda->addWidget(lblPasso);
    esquerda->addWidget(progresso);
    esquerda->addWidget(btnParar);
    esquerda->addStretch();
    corpo->addWidget(grupo);

    abas = new QTabWidget(this);
    abas->setObjectName(QStringLiteral("abas"));
    log = lista(QStringLiteral("log"), {QStringLiteral("LOGS DO RESULTADOS...")}, abas);
    erros = lista(QStringLiteral("erros"),
                  {QString::fromUtf8("Se houver alguma falha, será mostrada "), QStringLiteral("aqui...")}, abas);
    abas->addTab(log, QStringLiteral("Resultado"));
    abas->addTab(erros, QStringLiteral("Erros"));
    abas->setCurrentIndex(0);
    corpo->addWidget(abas, 1);
    externo->addLayout(corpo);

    atalho(QKeySequence(Qt::Key_F5), [this]() { btnIniciarMigracaoClick(); });
    // Connected once: the same watcher serves every run started from this window.
    connect(&m_tarefa, &QFutureWatcher<void>::finished, this, &TformMigracaoInicial::terminar);
}

TformMigracaoInicial::~TformMigracaoInicial()
{
    // The task posts its lines to this window: it never outlives it.
    m_estado->parar = true;
    // Waits for the running step, so destroying the window can block for a while. The stop flag
    // has to be set first, or this would wait for all the remaining steps.
    m_tarefa.waitForFinished();
}

void TformMigracaoInicial::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // A show event comes again whenever the window is hidden and shown, but maximising and the
    // permission check belong to the first time only.
    if (m_mostrada) return;
    m_mostrada = true;
    setWindowState(windowState() | Qt::WindowMaximized);
    exigirPermissao(Permissao::ImportarDados, true, this);
}

void TformMigracaoInicial::marcar(const QString& tabela, bool marcada)
{
    // The worker reads the same set through the marcada callback, so both sides take this lock.
    QMutexLocker l(&m_estado->trava);
    if (marcada)
        m_estado->marcadas.insert(tabela);
    else
        m_estado->marcadas.remove(tabela);
}

// Recolours only the result list, as a sign of state: navy while migrating, blue while settling
// credit sales, green when finished.
void TformMigracaoInicial::corDaLista(const char* cor)
{
    log->setStyleSheet(
        QStringLiteral("QPlainTextEdit { color: yellow; background-color: %1; }").arg(QLatin1String(cor)));
}

void TformMigracaoInicial::btnIniciarMigracaoClick()
{
    // Needed although the button is disabled during a run, because F5 calls this method directly.
    if (m_emExecucao) return;
    // The user name is trimmed but the password is not, since blanks may be part of it.
    if (edUsuario->text().trimmed().isEmpty() || edSenha->text().isEmpty()) {
        mensagens().avisar(QString::fromUtf8("Informe o usuário e a senha do banco de origem."));
        return;
    }
    // Stored before the connection parameters are made, because parametrosOrigemMigracao is given
    // only the login.
    definirPastaOrigemMigracao(edPasta->text().trimmed());
    OpcoesMigracao o;
    o.origem = parametrosOrigemMigracao(edUsuario->text().trimmed(), edSenha->text());
    o.destino = formBanco().parametros();
    o.pastaBackup = caminhoPrograma(QStringLiteral("backups/migracao"));
    o.usuarioId = lerSessao(&TSessaoGlobal::usuarioId);
    // The callbacks hold their own reference to the state, which also keeps the raw pointer in
    // o.parar valid for as long as the options exist.
    const std::shared_ptr<Estado> estado = m_estado;
    // Clears the stop request of an earlier run, which would otherwise end this one early.
    estado->parar = false;
    o.marcada = [estado](const QString& t) {
        QMutexLocker l(&estado->trava);
        return estado->marcadas.contains(t);
    };
    o.nuncaMigrado = [estado]() { return estado->nuncaMigrado.load(); };
    o.parar = &estado->parar;
    // Every change to the window goes through the GUI thread, in the order made.
    QPointer<TformMigracaoInicial> janela(this);
    // The text is copied into the queued call, since it runs after the worker has moved on. The
    // window pointer is tested again at that moment.
    o.log = [janela](const QString& t) {
        QMetaObject::invokeMethod(
            janela,
            [janela, t]() {
                if (janela) janela->log->appendPlainText(t);
            },
            Qt::QueuedConnection);
    };
    o.erro = [janela](const QString& t) {
        QMetaObject::invokeMethod(
            janela,
            [janela, t]() {
                if (janela) janela->erros->appendPlainText(t);
            },
            Qt::QueuedConnection);
    };
    o.progresso = [janela](const QString& passo, int feitos, int total) {
        QMetaObject::invokeMethod(
            janela,
            [janela, passo, feitos, total]() {
                if (!janela) return;
                // The range is set before the value because QProgressBar ignores a value outside
                // its current range.
                janela->progresso->setRange(0, total);
                janela->progresso->setValue(feitos);
                // feitos counts finished steps, so 2 of 5 shows "Passo 3 de 5: " and the step's
                // name. When all are done, the text is shown alone.
                janela->lblPasso->setText(feitos < total ? "Passo " + QString::number(feitos + 1) + " de " +
                                                               QString::number(total) + ": " + passo
                                                         : passo);
            },
            Qt::QueuedConnection);
    };

    corDaLista("navy");
    // Set before the task is handed over, so the window already refuses to close or start again
    // when the worker begins.
    m_emExecucao = true;
    btnIniciarMigracao->setEnabled(false);
    btnParar->setEnabled(true);
    MenuQuitarFiados->setEnabled(false);
    // The options are copied into the task, so the worker does not depend on this method's local
    // variables.
    m_tarefa.setFuture(QtConcurrent::run([o]() { executarMigracao(o); }));
}

void TformMigracaoInicial::btnPararClick()
{
    // Only a request: m_emExecucao stays true and the window stays open until terminar runs.
    m_estado->parar = true;
    btnParar->setEnabled(false);
    log->appendPlainText(QString::fromUtf8("A migração vai parar ao fim do passo atual..."));
}

void TformMigracaoInicial::terminar()
{
    // Cleared before the signal is emitted, so that a listener may close the window. Green means
    // the run ended, also after a stop request; failures are to be read in the lists.
    m_emExecucao = false;
    btnIniciarMigracao->setEnabled(true);
    btnParar->setEnabled(false);
    MenuQuitarFiados->setEnabled(true);
    corDaLista("green");
    emit migracaoTerminada();
}

void TformMigracaoInicial::quitarFiadosClick()
{
    // The second test is not tied to this window's own flag, so a migration this window did not
    // start is respected too.
    if (m_emExecucao || migracaoEmAndamento()) {
        mensagens().avisar(QString::fromUtf8("Aguarde o fim da migração para quitar os fiados."));
        return;
    }
    corDaLista("blue");
    QString erro;
    // Runs directly on the GUI thread, so the callback can write to the list without the queued
    // calls the migration needs. On failure the list stays blue, as green is set only on success.
    if (!quitarFiadosTodos([this](const QString& t) { log->appendPlainText(t); }, &erro)) {
        mensagens().erro(QString::fromUtf8("Não foi possível quitar os fiados: ") + erro);
        return;
    }
    corDaLista("green");
}

void TformMigracaoInicial::closeEvent(QCloseEvent* e)
{
    // Closing is refused during a run; the user has to request a stop and wait for the step to
    // end.
    if (m_emExecucao) {
        e->ignore();
        return;
    }
    TformDialogoBase::closeEvent(e);
}

void TformMigracaoInicial::reject()
{
    // Esc reaches the dialog through reject without a close event, so the same refusal is needed
    // here.
    if (m_emExecucao) return;
    TformDialogoBase::reject();
}
