/*
 * Builds the dialogs of the synchronisation tools and runs their work. Pushes, pulls, profile
 * requests, clearing and the account transfer run in the global thread pool with values copied on
 * the GUI thread, and their results come back through naJanela. Company unification, the sync
 * restart and the fiscal operations file run directly on the GUI thread. The windows with long
 * exclusive runs set a flag before starting, refuse to close in done while it is set, and clear it
 * in the last call the worker queues.
 */
#include "sync/ferramentas/windows/uFerramentasSync.h"

#include "core/windows/base/campos/camposValor.h"
#include "core/data/conexao/uBanco.h"
#include "core/startup/ganchosInicio.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/startup/uConectarBanco.h"
#include "core/text/funcaoCNPJCPF.h"
#include "core/text/funcaoSoNumeros.h"
#include "sync/ferramentas/dataHoraRelatorio.h"
#include "sync/ferramentas/funcaoLimparDados.h"
#include "sync/ferramentas/funcaoMeusDados.h"
#include "sync/ferramentas/funcaoOperacoesFiscaisArquivo.h"
#include "sync/ferramentas/funcaoSyncManual.h"
#include "sync/ferramentas/funcaoTransferenciaConta.h"
#include "sync/ferramentas/funcaoUnificarEmpresa.h"
#include "sync/estadoSync.h"
#include "sync/funcaoReiniciarSync.h"
#include "sync/funcaoSyncEnvia.h"
#include "sync/funcaoSyncRecebe.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QTabWidget>
#include <QTableWidget>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Computed during static initialisation, so mensagemSomenteAdministrador must not depend on the
// application object or on globals of other files being ready.
const QString kSomenteAdministrador = mensagemSomenteAdministrador();

QPlainTextEdit* memo(QWidget* pai, const QString& nome, const QString& cor, const QString& texto = {})
{
    auto* m = new QPlainTextEdit(texto, pai);
    m->setObjectName(nome);
    m->setReadOnly(true);
    // The colour is pasted into the style sheet, so cor must be something Qt style sheets accept,
    // such as navy. The text is white, which needs a dark background to be readable.
    m->setStyleSheet("QPlainTextEdit { background: " + cor + "; color: white; }");
    return m;
}

QPushButton* botao(QWidget* pai, const QString& nome, const QString& legenda)
{
    auto* b = new QPushButton(legenda, pai);
    b->setObjectName(nome);
    // Push buttons in a QDialog are auto-default, so Enter in a line edit would press one of them.
    // Turning this off means that typing an id or a password and pressing Enter does not start an
    // operation.
    b->setAutoDefault(false);
    return b;
}

// Not the administrator: the message, and the window closes once shown.
bool recusarSeNaoAdministrador(QDialog* janela, const QString& mensagem = kSomenteAdministrador)
{
    if (SessaoGlobal.usuarioEhAdministrador()) return false;
    mensagens().avisar(mensagem);
    // Callers run this from showEvent, while the window is still being shown. The zero timer puts
    // the reject off until control is back in the event loop. The caller must return at once when
    // the answer is true, because the window stays alive until then.
    QTimer::singleShot(0, janela, &QDialog::reject);
    return true;
}

// Runs acao on the GUI thread while the window still exists.
template <typename Janela, typename F>
void naJanela(const QPointer<Janela>& janela, F acao)
{
    // The call is posted to qApp, which lives on the GUI thread, and the pointer is tested there.
    // Windows are destroyed on that same thread, so the window cannot vanish between the test and
    // the use. Queued calls from one worker run in the order they were posted, which keeps log
    // lines in sequence and makes a final reset run after them.
    QMetaObject::invokeMethod(
        qApp,
        [janela, acao = std::move(acao)]() mutable {
            if (janela) acao(janela.data());
        },
        Qt::QueuedConnection);
}
}

// ---------------------------------------------------------------------------------------------
TformSincronicaoStatus::TformSincronicaoStatus(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formSincronicaoStatus"), pai)
{
    setWindowTitle(QStringLiteral(".:: Ferramenta de Sincronização - Quorvel ::."));
    btnEnviarDadosPendentes = botao(this, "btnEnviarDadosPendentes", QStringLiteral("Enviar Dados Pendentes"));
    bntLimpar = botao(this, "bntLimpar", QStringLiteral("Limpar Logs"));
    btnReceberDados = botao(this, "btnReceberDados", QStringLiteral("Obter Dados de Outros Dispositivos"));
    btnFecharJanela = botao(this, "btnFecharJanela", QStringLiteral("Fechar Janela"));
    btnUnificarEmpresas = botao(this, "btnUnificarEmpresas", QStringLiteral("Unificar Empresas"));
    log = new QPlainTextEdit(this);
    log->setObjectName("log");
    log->setReadOnly(true);
    log->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    log->setStyleSheet(QStringLiteral("QPlainTextEdit { background: black; color: yellow; }"));
    edTabela = new QLineEdit(QStringLiteral("animais"), this);
    edTabela->setObjectName("edTabela");
    btnFuncaoNovaEnviaTabela = botao(this, "btnFuncaoNovaEnviaTabela", QStringLiteral("btnFuncaoNovaEnviaTabela"));
    btnFuncaoNovaRecebeTabela = botao(this, "btnFuncaoNovaRecebeTabela", QStringLiteral("btnFuncaoNovaRecebeTabela"));
    btnRecebeTabelaAntigo = botao(this, "Button2", QStringLiteral("recebe Tabel Antigo"));
    btnReiniciarSync = botao(this, "Button1", QStringLiteral("REICINAR SYNC"));
    btnMarcarSincronizado = botao(this, "Button3", QStringLiteral("Sincronizado = 1 para tudo"));
    btnSincronizacaoManual = botao(this, "btnSincronizacaoManual", QStringLiteral("btnSincronizacaoManual"));

    auto* topo = new QHBoxLayout;
    topo->addWidget(btnEnviarDadosPendentes);
    topo->addWidget(bntLimpar);
    topo->addStretch();
    topo->addWidget(btnReceberDados);
    auto* tecnicos = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{edTabela, btnFuncaoNovaEnviaTabela, btnFuncaoNovaRecebeTabela, btnRecebeTabelaAntigo, btnReiniciarSync,
                                                      btnMarcarSincronizado, btnSincronizacaoManual})
        tecnicos->addWidget(w);
    auto* base = new QHBoxLayout;
    base->addWidget(btnFecharJanela);
    base->addStretch();
    base->addWidget(btnUnificarEmpresas);
    auto* l = new QVBoxLayout(this);
    l->addLayout(topo);
    l->addWidget(log, 1);
    l->addLayout(tecnicos);
    l->addLayout(base);
    resize(900, 560);
    // How the last push and pull of each table went, failures first.
    ContextoSync conta;
    // Just the uid is filled in here, and the summary is looked up with that. The jobs below build
    // their full context with contextoSyncSessao when they run.
    conta.uid = lerSessao(&TSessaoGlobal::firebaseLocalUID);
    const QStringList situacao = resumoEstadoSync(conta);
    if (!situacao.isEmpty()) {
        adicionarLog(QStringLiteral("Situação da sincronização por tabela:"));
        adicionarLog(situacao.join('\n'));
    }

    connect(btnEnviarDadosPendentes, &QPushButton::clicked, this, [this] {
        btnEnviarDadosPendentes->setText(QStringLiteral("Inciando o envio de todos os dados!"));
        adicionarLog(dataHoraRelatorio() + " - Aguarde... isso pode demorar dependendo da quantidade de informações pendentes...");
        btnEnviarDadosPendentes->setEnabled(false);
        btnEnviarDadosPendentes->setText(QStringLiteral("Aguarde..."));
        emTarefa([] {
            const ContextoSync c = contextoSyncSessao();
            // A negative result means the push failed; zero counts as success, since there may
            // have been nothing to send. In both cases the per-table summary follows, so the user
            // can see which tables had trouble.
            const bool ok = SyncEnvia(c) >= 0;
            return dataHoraRelatorio() + (ok ? " - Envio terminado." : " - Envio terminado com falhas:") + '\n'
                + resumoEstadoSync(c).join('\n');
        });
    });
    connect(bntLimpar, &QPushButton::clicked, log, &QPlainTextEdit::clear);
    connect(btnReceberDados, &QPushButton::clicked, this, [this] {
        btnReceberDados->setText(QStringLiteral("Aguarde..."));
        btnReceberDados->setEnabled(false);
        emTarefa([] {
            const ContextoSync c = contextoSyncSessao();
            syncReceberTodasTabelas(c);
            return dataHoraRelatorio() + " - Recebimento terminado." + '\n' + resumoEstadoSync(c).join('\n');
        });
    });
    connect(btnFecharJanela, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnUnificarEmpresas, &QPushButton::clicked, this, [this] {
        TformUnificarEmpresa u(this);
        u.exec();
    });
    connect(btnFuncaoNovaEnviaTabela, &QPushButton::clicked, this, [this] {
        // The counter must be zeroed before the job is queued. The worker reads it after
        // SyncEnvia, and a later reset could wipe rows it had already counted.
        zerarContadorSyncEnvio();
        adicionarLog(dataHoraRelatorio() + " comecçou");
        emTarefa([] {
            SyncEnvia();
            return dataHoraRelatorio() + " terminou: " + QString::number(contadorSyncEnvio()) + " linhas";
        });
    });
    connect(btnFuncaoNovaRecebeTabela, &QPushButton::clicked, this, [this] {
        // The field is read here, on the GUI thread, and the lambda takes a copy, because a pool
        // thread may not touch widgets. When the pull answers with a negative number, the reason
        // is read back from the saved sync state of that table.
        const QString tabela = edTabela->text().trimmed();
        emTarefa([tabela] {
            const ContextoSync c = contextoSyncSessao();
            const int n = SyncRecebe(c, tabela);
            return n < 0 ? "Erro ao receber a tabela " + tabela + ": " + lerEstadoSync(c).value(tabela).falhaRecebimento
                         : tabela + ": " + QString::number(n) + " documentos";
        });
    });
    connect(btnRecebeTabelaAntigo, &QPushButton::clicked, this, [this] {
        const QString tabela = edTabela->text().trimmed();
        emTarefa([tabela] {
            const int n = SyncRecebe(contextoSyncSessao(), tabela);
            if (n < 0) {
                // A message box has to be opened on the GUI thread. This call goes to qApp without
                // checking the window, so the user gets the error even if the window was closed
                // meanwhile. The worker does not wait for the box and returns its log line
                // straight away.
                QMetaObject::invokeMethod(
                    qApp, [tabela] { mensagens().erro("Não foi possível receber a tabela " + tabela + " da nuvem."); },
                    Qt::QueuedConnection);
                return "Erro ao receber a tabela " + tabela;
            }
            return tabela + ": " + QString::number(n) + " documentos";
        });
    });
    connect(btnReiniciarSync, &QPushButton::clicked, this, [this] { reiniciarSync(0); });
    connect(btnMarcarSincronizado, &QPushButton::clicked, this, [this] { reiniciarSync(1); });
    connect(btnSincronizacaoManual, &QPushButton::clicked, this, [this] {
        TformSincronizacaoManual m(this);
        m.exec();
    });
}

void TformSincronicaoStatus::adicionarLog(const QString& linha) { log->appendPlainText(linha); }

void TformSincronicaoStatus::reiniciarSync(int modo)
{
    // The constructor lets any user open this window, so the check sits here, where both the
    // restart button (mode 0) and the mark-as-synchronised button (mode 1) pass.
    if (!SessaoGlobal.usuarioEhAdministrador()) {
        mensagens().avisar(kSomenteAdministrador);
        return;
    }
    // Mode 1 marks pending rows as already sent, so their changes would not reach the cloud; that
    // is why it asks first. Mode 0 goes ahead without a question.
    if (modo == 1
        && !mensagens().confirmar(QStringLiteral(
            "Todas as linhas de todas as tabelas serão marcadas como sincronizadas.\r\r"
            "As alterações pendentes NÃO serão enviadas para a nuvem.\r\rDeseja continuar?")))
        return;
    QString erro;
    // This runs on the GUI thread over the main connection, so the callback can write to the log
    // directly instead of going through naJanela.
    if (!ReiniciarSync(formBanco().Banco(), [this](const QString& l) { adicionarLog(l); }, modo, &erro))
        mensagens().erro("Erro ao reiniciar a sincronização: " + erro);
}

void TformSincronicaoStatus::emTarefa(std::function<QString()> trabalho)
{
    // The counter goes up here and down in the queued call, both on the GUI thread, so it needs no
    // lock. Two clicks in a row take it to 2, and it is back at 0 once both results have been
    // logged.
    ++m_tarefas;
    QPointer<TformSincronicaoStatus> janela(this);
    QThreadPool::globalInstance()->start([janela, trabalho = std::move(trabalho)] {
        QString linha;
        // trabalho runs on a pool thread: it must not use widgets or this, and should capture by
        // value because the window may close first. A standard exception becomes the log line, as
        // letting it leave a pool task would end the program.
        try {
            linha = trabalho();
        } catch (const std::exception& e) {
            linha = "Erro: " + QString::fromStdString(e.what());
        }
        naJanela(janela, [linha](TformSincronicaoStatus* j) {
            --j->m_tarefas;
            j->adicionarLog(linha);
        });
    });
}

// ---------------------------------------------------------------------------------------------
TformUnificarEmpresa::TformUnificarEmpresa(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formUnificarEmpresa"), pai)
{
    setWindowTitle(QStringLiteral(".:: Unificar / Modificar Empresa no Banco de Dados ::."));
    grade = new QTableWidget(0, 2, this);
    grade->setObjectName("grade");
    grade->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Nome")});
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->horizontalHeader()->setStretchLastSection(true);
    edSelecionada = new QLineEdit(this);
    edSelecionada->setObjectName("edSelecionada");
    edSelecionada->setReadOnly(true);
    edNovaId = new QLineEdit(this);
    edNovaId->setObjectName("edNovaId");
    btnAplicar = botao(this, "btnAplicar", QStringLiteral("Aplicar"));
    auto* fechar = botao(this, "btnFechar", QStringLiteral("Fechar Janela [ESC]"));
    log = new QPlainTextEdit(QStringLiteral("log"), this);
    log->setObjectName("log");
    log->setReadOnly(true);

    auto* campos = new QGridLayout;
    campos->addWidget(new QLabel(QStringLiteral("ID Selecionada"), this), 0, 0);
    campos->addWidget(edSelecionada, 0, 1);
    campos->addWidget(new QLabel(QStringLiteral("Nova ID (oficial agora)"), this), 1, 0);
    campos->addWidget(edNovaId, 1, 1);
    campos->addWidget(btnAplicar, 1, 2);
    auto* l = new QVBoxLayout(this);
    l->addWidget(grade, 1);
    l->addLayout(campos);
    l->addWidget(log, 1);
    l->addWidget(fechar, 0, Qt::AlignLeft);
    resize(700, 520);

    // The signal also carries the column and the previous cell; this lambda takes the new row
    // alone. The row is -1 when the grid is emptied, item then gives null and both fields are
    // cleared. Choosing another row overwrites whatever was typed in edNovaId.
    connect(grade, &QTableWidget::currentCellChanged, this, [this](int linha) {
        const QTableWidgetItem* it = grade->item(linha, 0);
        edSelecionada->setText(it ? it->text() : QString());
        edNovaId->setText(edSelecionada->text());
    });
    connect(btnAplicar, &QPushButton::clicked, this, &TformUnificarEmpresa::aplicar);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
}

void TformUnificarEmpresa::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    if (recusarSeNaoAdministrador(this)) return;
    // A window can receive more than one show event, so the grid is emptied before it is filled;
    // otherwise the companies would be listed twice.
    grade->setRowCount(0);
    for (const auto& [id, nomeEmpresa] : listarEmpresasAtivas(formBanco().Banco())) {
        const int r = grade->rowCount();
        grade->insertRow(r);
        grade->setItem(r, 0, new QTableWidgetItem(id));
        grade->setItem(r, 1, new QTableWidgetItem(nomeEmpresa));
    }
    // Setting the current cell fires the handler from the constructor. If the first row has id 3,
    // both the selected id and the new id start as 3.
    if (grade->rowCount() > 0) grade->setCurrentCell(0, 0);
}

void TformUnificarEmpresa::aplicar()
{
    if (!SessaoGlobal.usuarioEhAdministrador()) {
        mensagens().avisar(kSomenteAdministrador);
        return;
    }
    // The id may be typed by hand, so it need not be one of those in the grid. Surrounding spaces
    // are removed first, which makes a field of blanks count as empty.
    const QString novaId = edNovaId->text().trimmed();
    if (novaId.isEmpty()) {
        mensagens().avisar(QStringLiteral("Informe a nova ID da empresa."));
        return;
    }
    if (!mensagens().confirmar("Todas as linhas de todas as tabelas que têm empresa passarão para a empresa ID #" + novaId
                               + " e serão reenviadas para a nuvem.\r\rDeseja continuar?"))
        return;
    log->clear();
    // The colour tells the outcome: navy while running and after a failure, green after success.
    // unificarEmpresa works on this thread and returns when it is finished, so its log callback
    // may use the widget directly.
    log->setStyleSheet(QStringLiteral("QPlainTextEdit { color: navy; }"));
    QString erro;
    if (unificarEmpresa(formBanco().Banco(), novaId, [this](const QString& l) { log->appendPlainText(l); }, &erro))
        log->setStyleSheet(QStringLiteral("QPlainTextEdit { color: green; }"));
    else
        mensagens().erro("Erro ao unificar as empresas: " + erro + "\r\rNada foi alterado.");
}

// ---------------------------------------------------------------------------------------------
TformSincronizacaoManual::TformSincronizacaoManual(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formSincronizacaoManual"), pai)
{
    setWindowTitle(QStringLiteral(".:: Recuperação de Backup ::."));
    dataInicial = new CampoData(QDate::currentDate(), this);
    dataInicial->setObjectName("dataInicial");
    dataInicial->setCalendarPopup(true);
    dataFinal = new CampoData(QDate::currentDate(), this);
    dataFinal->setObjectName("dataFinal");
    dataFinal->setCalendarPopup(true);
    btnIniciar = botao(this, "btnIniciar", QStringLiteral("Iniciar Sincronização"));
    btnAbortar = botao(this, "btnAbortar", QStringLiteral("Abortar Sincronização"));
    btnAbortar->setEnabled(false);
    progresso = new QProgressBar(this);
    progresso->setRange(0, 100);
    progresso->setValue(0);
    log = new QPlainTextEdit(QStringLiteral("Log de Informações..."), this);
    log->setObjectName("log");
    log->setReadOnly(true);
    log->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(log, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        QMenu m(log);
        m.addAction(QStringLiteral("Limpar logs..."), log, &QPlainTextEdit::clear);
        m.exec(log->mapToGlobal(p));
    });
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(new QLabel(QStringLiteral("De:"), this));
    periodo->addWidget(dataInicial);
    periodo->addWidget(new QLabel(QStringLiteral("Até:"), this));
    periodo->addWidget(dataFinal);
    periodo->addWidget(btnIniciar);
    periodo->addWidget(btnAbortar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(periodo);
    l->addWidget(progresso);
    l->addWidget(log, 1);
    resize(760, 480);
    connect(btnIniciar, &QPushButton::clicked, this, &TformSincronizacaoManual::iniciar);
    connect(btnAbortar, &QPushButton::clicked, this, &TformSincronizacaoManual::abortar);
}

void TformSincronizacaoManual::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    recusarSeNaoAdministrador(this);
}

void TformSincronizacaoManual::iniciar()
{
    // The flag is set and cleared on the GUI thread, which makes this test enough to stop a second
    // run from starting beside the first.
    if (syncReceberEmAndamento == 1) return;
    if (!SessaoGlobal.usuarioEhAdministrador()) {
        mensagens().avisar(kSomenteAdministrador);
        return;
    }
    const QSqlDatabase db = formBanco().Banco();
    // The manual run is accepted just when the database connection points at this machine. On a
    // workstation connected to another host it stops here and shows that host's name.
    if (!ehServidorBanco(db)) {
        mensagens().avisar("AVISO: A sincronização manual só pode ser executada em ambiente local (127.0.0.1). Host atual: "
                           + db.hostName());
        return;
    }
    syncReceberEmAndamento = 1;
    // A new flag per run means an abort left over from an earlier run cannot stop this one. Window
    // and worker share ownership, so the flag outlives whichever of them ends first.
    m_abortar = std::make_shared<std::atomic_bool>(false);
    btnIniciar->setEnabled(false);
    btnAbortar->setEnabled(true);
    progresso->setValue(0);
    // The chosen days whole: from the first one's start to the last one's end.
    const QDateTime inicio(dataInicial->date(), QTime(0, 0));
    // Both limits are in local time. With 5 March picked in both fields, the period runs from
    // 00:00:00.000 to 23:59:59.999 of that day.
    const QDateTime fim(dataFinal->date(), QTime(23, 59, 59, 999));
    QPointer<TformSincronizacaoManual> janela(this);
    // The worker gets its own copy of the pointer, so it does not read the member m_abortar from
    // another thread.
    auto abortarFlag = m_abortar;
    QThreadPool::globalInstance()->start([janela, abortarFlag, inicio, fim] {
        try {
            syncManualExecutar(
                contextoSyncSessao(),
                [janela](const QString& l) { naJanela(janela, [l](TformSincronizacaoManual* j) { j->log->appendPlainText(l); }); },
                [janela](int i, int n, int, const QString&) {
                    // The step i of n is turned into a bar position in the worker, so a single
                    // number crosses to the GUI thread. It has to fit the bar's range of 0 to 100.
                    const int pos = posicaoProgressoSyncManual(i, n);
                    naJanela(janela, [pos](TformSincronizacaoManual* j) { j->progresso->setValue(pos); });
                },
                *abortarFlag, inicio, fim);
        } catch (const std::exception& e) {
            const QString m = QString::fromStdString(e.what());
            naJanela(janela, [m](TformSincronizacaoManual* j) { j->log->appendPlainText("Erro: " + m); });
        }
        // This stands after the try block, so it runs after a normal end, an abort and a caught
        // exception alike. Being queued last, it follows the log lines above. Without it the flag
        // would stay at 1 and done would go on refusing to close the window.
        naJanela(janela, [](TformSincronizacaoManual* j) {
            j->syncReceberEmAndamento = 0;
            j->btnIniciar->setEnabled(true);
            j->btnAbortar->setEnabled(false);
            j->progresso->setValue(100);
        });
    });
}

void TformSincronizacaoManual::abortar()
{
    // There is no flag before the first run, hence the test. Setting it just asks the run to stop:
    // the buttons and the running state change later, in the worker's final queued call.
    if (m_abortar) *m_abortar = true;
}

void TformSincronizacaoManual::done(int r)
{
    // QDialog sends accept and reject through done, so the Esc key and the title bar's close
    // button meet this check too. The user must abort and wait for the worker to finish before the
    // window goes.
    if (syncReceberEmAndamento == 1) {
        mensagens().avisar(QStringLiteral("Aborte a sincronização antes de fechar."));
        return;
    }
    TformDialogoBase::done(r);
}

// ---------------------------------------------------------------------------------------------
struct TformExportarOperacoesFiscais::Carregadas
{
    // The struct is completed here and merely declared in the class. The shared_ptr member works
    // with an incomplete type, so the header does not need the type of the fiscal operations data.
    OperacoesFiscaisCarregadas dados;
};

TformExportarOperacoesFiscais::TformExportarOperacoesFiscais(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formExportarOperacoesFiscais"), pai)
{
    setWindowTitle(QStringLiteral(".:: Ferramenta de Exportação / Importação das Operações Fiscais ::."));
    btnImportar = botao(this, "btnImportar", QStringLiteral("Importar"));
    btnExportar = botao(this, "btnExportar", QStringLiteral("Exportar"));
    auto* fechar = botao(this, "btnFechar", QStringLiteral("Fechar Janela [ESC]"));
    log = new QPlainTextEdit(QStringLiteral("RELATÓRIO DA IMPORTAÇÃO / EXPORTAÇÃO..."), this);
    log->setObjectName("log");
    log->setReadOnly(true);
    json = new QPlainTextEdit(this);
    json->setObjectName("json");
    json->setReadOnly(true);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnImportar);
    botoes->addWidget(btnExportar);
    botoes->addStretch();
    botoes->addWidget(fechar);
    auto* memos = new QHBoxLayout;
    memos->addWidget(log, 1);
    memos->addWidget(json, 1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(botoes);
    l->addLayout(memos, 1);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnExportar, &QPushButton::clicked, this, &TformExportarOperacoesFiscais::exportar);
    connect(btnImportar, &QPushButton::clicked, this, [this] {
        const QString f = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("Arquivo JSON (*.json)"));
        importarDe(f);
    });
}

void TformExportarOperacoesFiscais::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    if (m_carregadas) return;
    // Loaded once: every export of this opening writes the rows as they were now.
    m_carregadas = std::make_shared<Carregadas>();
    QString erro;
    if (!carregarOperacoesFiscais(formBanco().Banco(), &m_carregadas->dados, &erro))
        mensagens().erro("Erro ao carregar as operações fiscais: " + erro);
    showMaximized();
}

QJsonObject TformExportarOperacoesFiscais::montarExportacao()
{
    // exportarPara can be called without the window having been shown, and then showEvent has
    // loaded nothing. An empty set takes the place of the rows so that the pointer used below is
    // valid.
    if (!m_carregadas) m_carregadas = std::make_shared<Carregadas>();
    log->clear();
    json->clear();
    const QJsonObject arquivo = montarArquivoOperacoesFiscais(m_carregadas->dados, [this](const QString& l) { log->appendPlainText(l); });
    json->setPlainText(QString::fromUtf8(QJsonDocument(arquivo).toJson()));
    log->appendPlainText(QString());
    return arquivo;
}

void TformExportarOperacoesFiscais::exportar()
{
    const QJsonObject arquivo = montarExportacao();
    gravarExportacao(arquivo, QFileDialog::getSaveFileName(this, QString(), QStringLiteral("Operacoes Fiscais do Quorvel.json"),
                                                           QStringLiteral("Arquivo JSON (*.json)")));
}

// This is the path without a file dialog. It shares the report, the extension rule and the writing
// with exportar, and an empty destination still leaves the JSON on screen.
void TformExportarOperacoesFiscais::exportarPara(const QString& destino) { gravarExportacao(montarExportacao(), destino); }

void TformExportarOperacoesFiscais::gravarExportacao(const QJsonObject& arquivo, QString destino)
{
    if (destino.isEmpty()) return; // the dialog was cancelled: the JSON stays on screen, no file
    // The comparison ignores case: "operacoes" becomes "operacoes.json", while "OPERACOES.JSON" is
    // kept as it is.
    if (!destino.endsWith(QLatin1String(".json"), Qt::CaseInsensitive)) destino += QStringLiteral(".json");
    QSaveFile f(destino);
    const QByteArray texto = QJsonDocument(arquivo).toJson();
    // QSaveFile writes to a temporary file and replaces the destination in commit. The conditions
    // are evaluated in order, so commit is reached after a complete write and a failure before it
    // leaves an existing file untouched. The size check catches a short write, such as on a full
    // disk.
    if (!f.open(QIODevice::WriteOnly) || f.write(texto) != texto.size() || !f.commit()) {
        mensagens().erro("Não foi possível salvar o arquivo " + destino + ": " + f.errorString());
        return;
    }
    log->appendPlainText(QStringLiteral("Arquivo salvo em:"));
    log->appendPlainText(destino);
}

void TformExportarOperacoesFiscais::importarDe(const QString& arquivo)
{
    log->clear();
    if (arquivo.isEmpty()) return;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        log->appendPlainText("Erro: não foi possível abrir o arquivo " + arquivo + ".");
        return;
    }
    const QByteArray texto = f.readAll();
    // The text is put on screen before the import, so it can be inspected even when it turns out
    // not to be readable. The decoding is for display: the import receives the raw bytes.
    json->setPlainText(QString::fromUtf8(texto));
    log->appendPlainText(QStringLiteral("Arquivo carregado de: "));
    log->appendPlainText(arquivo);
    const ResultadoImportacaoOperacoes r =
        importarOperacoesFiscais(formBanco().Banco(), texto, [this](const QString& l) { log->appendPlainText(l); });
    // The box appears when the file was read and some records failed. With 40 imported and 2
    // failed it shows both numbers; with no failures, or with an unreadable file, the report in
    // the log is all there is.
    if (r.lido && r.falhas > 0)
        mensagens().avisar(QString::number(r.falhas) + " registros do arquivo não puderam ser importados; veja o relatório. "
                           + QString::number(r.importadas) + " foram importados.");
}

// ---------------------------------------------------------------------------------------------
TformMeusDados::TformMeusDados(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formMeusDados"), pai)
{
    setWindowTitle(QStringLiteral(".:: Dados da Conta do Administrador do Sistema  ::."));
    // textEdited is emitted for the user's typing and not for setText, so changing the text inside
    // the handler does not call it again. setText moves the cursor to the end, so its position is
    // put back: a "b" typed between A and C leaves the cursor at 2, right after the B.
    auto maiusculas = [](QLineEdit* e) {
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            if (t != t.toUpper()) {
                const int c = e->cursorPosition();
                e->setText(t.toUpper());
                e->setCursorPosition(c);
            }
        });
    };
    email = new QLineEdit(this);
    email->setObjectName("email");
    email->setReadOnly(true);
    nome = new QLineEdit(this);
    nome->setObjectName("nome");
    nome->setMaxLength(99);
    nome->setPlaceholderText(QStringLiteral("Informe seu nome e sobrenome..."));
    maiusculas(nome);
    telefone = new QLineEdit(this);
    telefone->setObjectName("telefone");
    telefone->setMaxLength(15);
    telefone->setPlaceholderText(QStringLiteral("(99) 99999-9999"));
    telefone->setStyleSheet(QStringLiteral("QLineEdit { background: #ffffe0; } QLineEdit:focus { background: #e0ffe0; }"));
    lbdocfin = new QLabel(QStringLiteral("CNPJ/CPF"), this);
    lbdocfin->setObjectName("lbdocfin");
    docfin = new QLineEdit(this);
    docfin->setObjectName("docfin");
    docfin->setMaxLength(100);
    docfin->setPlaceholderText(QStringLiteral("CPF (opcional)"));
    chavepix = new QLineEdit(this);
    chavepix->setObjectName("chavepix");
    chavepix->setMaxLength(100);
    chavepix->setPlaceholderText(QStringLiteral("Chave Pix (opcional)"));
    connect(chavepix, &QLineEdit::textEdited, chavepix, [this](const QString& t) {
        if (t != t.toLower()) chavepix->setText(t.toLower());
    });
    // The starting value is also the latest date the range accepts. It is what the field still
    // holds after loading when the profile has no valid birth date.
    nascimento = new CampoData(QDate(2020, 1, 1), this);
    nascimento->setObjectName("nascimento");
    nascimento->setDateRange(QDate(1900, 1, 1), QDate(2020, 1, 1));
    nascimento->setCalendarPopup(true);
    uf = new QComboBox(this);
    uf->setObjectName("uf");
    // The empty first entry stands for no state chosen. The box is not editable, so a profile
    // value missing from this list leaves the selection where it was.
    uf->addItems({"", "AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                  "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"});
    municipio = new QLineEdit(this);
    municipio->setObjectName("municipio");
    municipio->setMaxLength(99);
    municipio->setPlaceholderText(QStringLiteral("Informe a cidade onde você reside..."));
    maiusculas(municipio);
    btnSalvar = botao(this, "btnSalvar", QStringLiteral("Atualizar Informações da Conta"));

    auto* g = new QGridLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Informações de Contato"), this);
    QFont fonte = titulo->font();
    fonte.setBold(true);
    titulo->setFont(fonte);
    g->addWidget(titulo, 0, 0, 1, 2);
    int r = 1;
    // r is captured by reference and moves on after the second widget, so the order of the calls
    // is the order on screen. The e-mail note and the save button are placed by hand and use the
    // same counter.
    auto linha = [&](QWidget* rotulo, QWidget* campo) {
        g->addWidget(rotulo, r, 0);
        g->addWidget(campo, r++, 1);
    };
    linha(new QLabel(QStringLiteral("Email"), this), email);
    g->addWidget(new QLabel(QStringLiteral("Você não pode alterar o e-mail após o cadastro"), this), r++, 1);
    linha(new QLabel(QStringLiteral("Nome da pessoa responsável"), this), nome);
    linha(new QLabel(QStringLiteral("Telefone (WhatsApp)"), this), telefone);
    linha(lbdocfin, docfin);
    linha(new QLabel(QStringLiteral("Chave PIX"), this), chavepix);
    linha(new QLabel(QStringLiteral("Data de Nascimento"), this), nascimento);
    linha(new QLabel(QStringLiteral("UF"), this), uf);
    linha(new QLabel(QStringLiteral("Município"), this), municipio);
    g->addWidget(btnSalvar, r, 0, 1, 2);

    // editingFinished comes when the field loses focus or Enter is pressed, so the label and the
    // digits are normalised before saving. salvar runs the same check again and uses its answer.
    connect(docfin, &QLineEdit::editingFinished, this, [this] { conferirDocumento(); });
    connect(btnSalvar, &QPushButton::clicked, this, &TformMeusDados::salvar);
}

void TformMeusDados::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Later show events stop here. Loading the profile again would overwrite what the user has
    // typed since the first one.
    if (m_iniciado) return;
    m_iniciado = true;
    if (recusarSeNaoAdministrador(this, QStringLiteral("Você precisa está logado como ADMINISTRADOR para ter acesso à essa tela."))) return;
    email->setText(lerSessao(&TSessaoGlobal::firebaseEmail));
    // The delay lets the window appear before carregar, which may first have to go through the
    // administrator login.
    QTimer::singleShot(500, this, &TformMeusDados::carregar);
}

void TformMeusDados::carregar()
{
    if (lerSessao(&TSessaoGlobal::firebaseLocalId).isEmpty()) ganchosConexao().loginAdministrador();
    // The id is read again because the login above may have just set it. If it is still empty
    // there is no account whose profile could be asked for, and the window closes.
    const QString localId = lerSessao(&TSessaoGlobal::firebaseLocalId);
    if (localId.isEmpty()) {
        mensagens().avisar(QStringLiteral("#FirebaseLocalId não definido ainda..."));
        reject();
        return;
    }
    QPointer<TformMeusDados> janela(this);
    QThreadPool::globalInstance()->start([janela, localId] {
        // The worker fills the profile and then hands it to the queued call without touching it
        // again, so the two threads need no lock. Shared ownership keeps it alive between them.
        auto perfil = std::make_shared<PerfilConta>();
        const bool ok = carregarMeusDados(localId, perfil.get());
        naJanela(janela, [ok, perfil](TformMeusDados* j) {
            // A profile that cannot be read closes the window: nothing could be saved over it.
            if (!ok) {
                j->reject();
                return;
            }
            j->nome->setText(perfil->nome);
            j->telefone->setText(perfil->telefone);
            j->docfin->setText(perfil->docfin);
            j->chavepix->setText(perfil->chavepix);
            if (perfil->nascimento.isValid()) j->nascimento->setDate(perfil->nascimento);
            j->uf->setCurrentText(perfil->uf);
            j->municipio->setText(perfil->municipio);
            j->carregado = true;
        });
    });
}

bool TformMeusDados::conferirDocumento()
{
    const QString digitos = soNumeros(docfin->text());
    // The length is tested on the digits, not on the text: a CPF typed as 999.999.999-99 has 14
    // characters but 11 digits. A valid number sets the label and replaces the field's text with
    // the bare digits, which is the form salvar sends.
    if (digitos.size() == 11 && validarCPF(digitos)) {
        lbdocfin->setText(QStringLiteral("CPF"));
        docfin->setText(digitos);
        return true;
    }
    if (digitos.size() == 14 && validarCNPJ(digitos)) {
        lbdocfin->setText(QStringLiteral("CNPJ"));
        docfin->setText(digitos);
        return true;
    }
    // The raw text decides whether the optional field is empty. Letters alone give no digits but
    // are not empty, so they fall through to the warning.
    if (docfin->text().trimmed().isEmpty()) return true;
    mensagens().avisar(QStringLiteral("CNPJ/CPF inválido"));
    docfin->setFocus();
    return false;
}

void TformMeusDados::salvar()
{
    PerfilConta p;
    p.nome = nome->text();
    p.telefone = soNumeros(telefone->text());
    p.docfin = docfin->text();
    p.chavepix = chavepix->text();
    p.nascimento = nascimento->date();
    p.uf = uf->currentText();
    p.municipio = municipio->text();
    const FalhaPerfil falha = validarMeusDados(p);
    if (!falha.mensagem.isEmpty()) {
        mensagens().avisar(falha.mensagem);
        // falha.campo is looked up as an object name. The names set in the constructor must match
        // those validarMeusDados returns, or the message is shown without moving the focus.
        if (QWidget* w = findChild<QWidget*>(falha.campo)) w->setFocus();
        return;
    }
    if (!conferirDocumento()) return;
    // conferirDocumento may have just rewritten the field to bare digits, so the copy taken before
    // validation is replaced. Without this the punctuation would be sent.
    p.docfin = docfin->text();
    // The button stays off while the request is under way, so a second click cannot send the
    // profile again. The queued call turns it back on before any message box blocks.
    btnSalvar->setEnabled(false);
    btnSalvar->setText(QStringLiteral("Atualizando..."));
    QPointer<TformMeusDados> janela(this);
    QThreadPool::globalInstance()->start([janela, p] {
        const RespostaMeusDados r = salvarMeusDados(p);
        naJanela(janela, [r](TformMeusDados* j) {
            j->btnSalvar->setEnabled(true);
            j->btnSalvar->setText(QStringLiteral("Salvar"));
            // Two failures are kept apart. When the request was not sent, a fixed text points to
            // the connection and the site; when it was sent but not saved, the answer's own
            // message is shown. Both leave the window open with the typed data, and a successful
            // save closes it.
            if (!r.enviado) {
                mensagens().erro("Houve um erro ao atualizar seus dados. Verifique se está conectado à Internet ou tente fazer isso "
                                 "diretamente do site "
                                 + lerSessao(&TSessaoGlobal::sistemaSite));
                return;
            }
            if (r.salvo) {
                mensagens().informar(r.mensagem);
                j->accept();
            } else {
                mensagens().avisar(r.mensagem);
            }
        });
    });
}

// ---------------------------------------------------------------------------------------------
TformLimparDados::TformLimparDados(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formLimparDados"), pai)
{
    setWindowTitle(".:: Ferramenta para Limpar Cadastros Permanentemente | " + lerSessao(&TSessaoGlobal::firebaseEmail) + " ::.");
    auto* titulo = new QLabel(QStringLiteral("ISSO PODE LEVAR HORAS DEPENDENDO DA QUANTIDADE DE DADOS QUE VOCÊ TIVER"), this);
    auto* aviso = new QPlainTextEdit(
        QStringLiteral("AVISO: Essa é uma ferramenta avançada e que deve ser usada com muito cuidado, pois irá remover "
                       "permanentemente uma quantidade muito grande de dados.\n\nVocê pode remover todos os dados de uma coleção "
                       "específica, como \"estoques\", \"lancamentos\", etc.\n\nISSO VAI REMOVER TODOS OS DADOS DA MÁQUINA LOCAL "
                       "E DA SUA CONTA EM NUVEM!\n\nCuidado! Não há como voltar atrás, evite fazer essa operação sem a orientação "
                       "do Suporte..."),
        this);
    aviso->setReadOnly(true);
    // The controls that choose and start a deletion share this parent, so executar can hide them
    // together and show the abort button in their place.
    painelSuperior = new QWidget(this);
    colecao = new QComboBox(painelSuperior);
    colecao->setObjectName("colecao");
    btnExcluirColecao = botao(painelSuperior, "btnExcluirColecao", QStringLiteral("Excluir Coleção Selecionada"));
    btnExcluirTudo = botao(painelSuperior, "btnExcluirTudo", QStringLiteral("Eu Quero Excluir Tudo!!!"));
    auto* carregar = botao(painelSuperior, "btnCarregarColecoes", QStringLiteral("btnCarregarColecoes"));
    auto* topo = new QHBoxLayout(painelSuperior);
    topo->addWidget(new QLabel(QStringLiteral("Coleção:"), painelSuperior));
    topo->addWidget(colecao, 1);
    topo->addWidget(btnExcluirColecao);
    topo->addWidget(btnExcluirTudo);
    topo->addWidget(carregar);
    relatorio = memo(this, "relatorio", "navy", QStringLiteral("Relatório da Exclusão de Dados"));
    btnFechar = botao(this, "btnFechar", QStringLiteral("Fechar Janela [ESC]"));
    btnAbortar = botao(this, "btnAbortar", QStringLiteral("Abortar Operação"));
    btnAbortar->setVisible(false);
    auto* base = new QHBoxLayout;
    base->addWidget(btnFechar);
    base->addStretch();
    base->addWidget(btnAbortar);
    auto* l = new QVBoxLayout(this);
    l->addWidget(titulo);
    l->addWidget(aviso);
    l->addWidget(painelSuperior);
    l->addWidget(relatorio, 1);
    l->addLayout(base);
    connect(carregar, &QPushButton::clicked, this, &TformLimparDados::carregarColecoes);
    connect(btnExcluirColecao, &QPushButton::clicked, this, &TformLimparDados::excluirColecao);
    connect(btnExcluirTudo, &QPushButton::clicked, this, &TformLimparDados::excluirTudo);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    // Stops the run between two rows; the program goes on.
    connect(btnAbortar, &QPushButton::clicked, this, [this] {
        if (m_abortar) *m_abortar = true;
        // One request is enough, because the flag stays set for the rest of this run. executar
        // enables the button again together with a new flag.
        btnAbortar->setEnabled(false);
    });
}

void TformLimparDados::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    if (recusarSeNaoAdministrador(this)) return;
    // Filling the list just when it is empty keeps the user's selection on later show events. The
    // btnCarregarColecoes button reloads it on demand.
    if (colecao->count() == 0) carregarColecoes();
    showMaximized();
}

void TformLimparDados::carregarColecoes()
{
    colecao->clear();
    colecao->addItems(listarTabelasLimpeza(formBanco().Banco()));
    // With no tables the index is -1 and currentText is empty, which excluirColecao takes as
    // nothing to do.
    colecao->setCurrentIndex(colecao->count() > 0 ? 0 : -1);
}

void TformLimparDados::excluirColecao()
{
    const QString tabela = colecao->currentText();
    if (tabela.isEmpty()) return;
    if (!mensagens().confirmar("Está mesmo certo disso?\r\r Não terá como recuperar seus dados de " + tabela
                               + " depois dessa operação, você quer mesmo começar do zero?"))
        return;
    executar({tabela}, false);
}

void TformLimparDados::excluirTudo()
{
    if (!mensagens().confirmar(QStringLiteral("Está mesmo certo disso?\r\r Não terá como recuperar nenhum dos seus dados depois dessa "
                                              "operação, você quer mesmo começar do zero?")))
        return;
    QStringList tabelas;
    // The run covers the tables as they stand in the box, in the same order, so it follows the
    // list the user could see when confirming.
    for (int i = 0; i < colecao->count(); ++i) tabelas << colecao->itemText(i);
    executar(tabelas, true);
}

void TformLimparDados::executar(const QStringList& tabelas, bool tudo)
{
    if (!SessaoGlobal.usuarioEhAdministrador()) {
        mensagens().avisar(kSomenteAdministrador);
        return;
    }
    // The flag is set before the worker starts, so a close request arriving right after is already
    // refused. executar does not test it itself: a second run is kept out by hiding the panel with
    // the start buttons.
    executando = true;
    m_abortar = std::make_shared<std::atomic_bool>(false);
    painelSuperior->setVisible(false);
    btnAbortar->setEnabled(true);
    btnAbortar->setVisible(true);
    QPointer<TformLimparDados> janela(this);
    auto abortarFlag = m_abortar;
    QThreadPool::globalInstance()->start([janela, abortarFlag, tabelas, tudo] {
        // The worker reports through this callback. It holds the window pointer by value and
        // queues each line, so it can be called from the pool thread and goes quiet if the window
        // no longer exists.
        auto linha = [janela](const QString& l) { naJanela(janela, [l](TformLimparDados* j) { j->relatorio->appendPlainText(l); }); };
        const ContextoSync c = contextoSyncSessao();
        // Deleting everything is handed over as one operation with the whole list, not as a loop
        // over limparTabela. The other branch gets the single table chosen in excluirColecao.
        if (tudo) {
            limparTudo(c, tabelas, linha, *abortarFlag);
        } else {
            for (const QString& t : tabelas) limparTabela(c, t, linha, *abortarFlag);
        }
        // Queued after the report lines, this makes the window closable again and brings back the
        // choice panel, whether the run ended by itself or was aborted.
        naJanela(janela, [](TformLimparDados* j) {
            j->executando = false;
            j->btnAbortar->setVisible(false);
            j->painelSuperior->setVisible(true);
        });
    });
}

void TformLimparDados::done(int r)
{
    if (executando) return; // closing waits for the run (abort first)
    TformDialogoBase::done(r);
}

// ---------------------------------------------------------------------------------------------
TformTransferenciaConta::TformTransferenciaConta(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formTransferenciaConta"), pai)
{
    setWindowTitle(QStringLiteral(".:: Ferramenta para Importação de Dados de Outra Conta ::."));
    paginas = new QTabWidget(this);
    auto* config = new QWidget(paginas);
    auto* grupo = new QGroupBox(QStringLiteral("Transferir"), config);
    transferir = new QButtonGroup(this);
    auto* lg = new QVBoxLayout(grupo);
    const QList<QPair<QString, EscolhaTransferencia>> opcoes{{QStringLiteral("Tudo"), EscolhaTransferencia::Tudo},
                                                             {QStringLiteral("Pessoas"), EscolhaTransferencia::Pessoas},
                                                             {QStringLiteral("Itens"), EscolhaTransferencia::Itens},
                                                             {QStringLiteral("Lançamentos"), EscolhaTransferencia::Lancamentos}};
    for (const auto& [legenda, escolha] : opcoes) {
        auto* r = new QRadioButton(legenda, grupo);
        // The button id is the enum value: Tudo is 1, Pessoas 2, Itens 3 and Lancamentos 4.
        // comecar casts the checked id back to the enum, so both ends must keep using the same
        // numbers.
        transferir->addButton(r, static_cast<int>(escolha));
        lg->addWidget(r);
    }
    auto* conta = new QGroupBox(QStringLiteral("Conta Origem (antiga)"), config);
    edEmail = new QLineEdit(conta);
    edEmail->setObjectName("edEmail");
    edSenha = new QLineEdit(conta);
    edSenha->setObjectName("edSenha");
    edSenha->setEchoMode(QLineEdit::Password);
    btnAutorizar = botao(conta, "btnAutorizar", QStringLiteral("Autorizar Transferência"));
    auto* lc = new QGridLayout(conta);
    lc->addWidget(new QLabel(QStringLiteral("E-mail"), conta), 0, 0);
    lc->addWidget(edEmail, 0, 1);
    lc->addWidget(new QLabel(QStringLiteral("Senha"), conta), 1, 0);
    lc->addWidget(edSenha, 1, 1);
    lc->addWidget(btnAutorizar, 2, 1);
    auto* fechar1 = botao(config, "btnFechar1", QStringLiteral("Fechar Janela [ESC]"));
    auto* lconf = new QVBoxLayout(config);
    lconf->addWidget(grupo);
    lconf->addWidget(conta);
    lconf->addStretch();
    lconf->addWidget(fechar1, 0, Qt::AlignLeft);
    paginas->addTab(config, QStringLiteral("Configurações"));
    info = memo(this, "info", "navy");
    erros = memo(this, "erros", "black");

    botoes = new QWidget(this);
    empresa = new QComboBox(botoes);
    empresa->setObjectName("empresa");
    auto* fechar2 = botao(botoes, "btnFechar2", QStringLiteral("Fechar Janela [ESC]"));
    btnComecar = botao(botoes, "btnComecar", QStringLiteral("Começar Importação..."));
    auto* lb = new QHBoxLayout(botoes);
    lb->addWidget(fechar2);
    lb->addStretch();
    lb->addWidget(new QLabel(QStringLiteral("Empresa de destino:"), botoes));
    lb->addWidget(empresa);
    lb->addWidget(btnComecar);
    // The bar with the company box and the start button appears once autorizar has accepted the
    // other account and found its database.
    botoes->setVisible(false);
    auto* l = new QVBoxLayout(this);
    l->addWidget(paginas, 1);
    l->addWidget(botoes);
    resize(640, 480);
    connect(fechar1, &QPushButton::clicked, this, &QDialog::reject);
    connect(fechar2, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAutorizar, &QPushButton::clicked, this, &TformTransferenciaConta::autorizar);
    connect(btnComecar, &QPushButton::clicked, this, &TformTransferenciaConta::comecar);
}

void TformTransferenciaConta::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    recusarSeNaoAdministrador(this);
}

void TformTransferenciaConta::autorizar()
{
    // checkedId is -1 while no option is marked. The choice has to be made now, because the tab
    // that holds the options is removed after authorisation.
    if (transferir->checkedId() < 0) {
        mensagens().avisar(QStringLiteral("Escolha o que você quer transferir..."));
        return;
    }
    const AutorizacaoTransferencia a = autorizarContaOrigem(edEmail->text(), edSenha->text());
    if (!a.ok) {
        mensagens().avisar(a.mensagem);
        if (a.focoEmail) edEmail->setFocus();
        return;
    }
    // The password has served its purpose once the account is accepted; from here on the uid alone
    // identifies the source.
    edSenha->clear();
    // This is the link to comecar, which does nothing while BancoID1 is empty and opens the
    // database of this uid otherwise.
    BancoID1 = a.uid;
    const QString arquivo = arquivoBancoConta(BancoID1);
    if (!QFile::exists(arquivo)) {
        mensagens().avisar(QStringLiteral(
            "Não existe dados desse usuário neste computador, para importar você primeiro deve fazer o login com essa conta e "
            "aguardar que todos os dados desejados sejam baixados da nuvem, somente depois disso você pode fazer essa importação"));
        // Without the other account's database on this computer there is nothing to copy. The
        // login hook is called so that the user can enter with that account, and this window
        // closes.
        ganchosConexao().loginAdministrador();
        reject();
        return;
    }
    info->appendPlainText("Conectando em: " + arquivo);
    empresa->clear();
    // These are the companies of the current account, the destination, not of the account being
    // copied. The box shows the name and carries the id as item data, which is what comecar reads.
    for (const auto& [id, nomeEmpresa] : listarEmpresasAtivas(formBanco().Banco())) empresa->addItem(nomeEmpresa, id);
    // removeTab takes the page out without deleting it, and the button group belongs to the
    // window. The user can no longer change the choice or the account, yet comecar can still read
    // the checked option.
    paginas->removeTab(0);
    paginas->addTab(info, QStringLiteral("Informações"));
    paginas->addTab(erros, QStringLiteral("Erros"));
    paginas->setCurrentIndex(0);
    botoes->setVisible(true);
    showMaximized();
}

void TformTransferenciaConta::comecar()
{
    if (executando || BancoID1.isEmpty()) return;
    // The id is empty when no company is selected, for instance because the account has no active
    // one. The run stops here, before anything is copied, instead of failing at the step that
    // moves the rows to a company.
    const QString empresaId = empresa->currentData().toString();
    if (empresaId.isEmpty()) {
        mensagens().avisar(QStringLiteral("Empresa não localizado ou informada!"));
        return;
    }
    if (!mensagens().confirmar("Os dados da outra conta serão copiados para esta conta e vinculados à empresa \""
                               + empresa->currentText() + "\".\r\rDeseja continuar?"))
        return;
    executando = true;
    btnComecar->setEnabled(false);
    info->clear();
    // The choice and the uid are read into locals on the GUI thread. The worker uses those copies
    // and leaves the window's members alone.
    const auto escolha = static_cast<EscolhaTransferencia>(transferir->checkedId());
    QPointer<TformTransferenciaConta> janela(this);
    const QString uid = BancoID1;
    QThreadPool::globalInstance()->start([janela, uid, escolha, empresaId] {
        // This makes the two log writers: para(true) writes to the errors tab and para(false) to
        // the information tab. The writers copy the window pointer, so they remain usable after
        // this lambda is gone.
        auto para = [janela](bool deErro) {
            return [janela, deErro](const QString& l) {
                naJanela(janela, [l, deErro](TformTransferenciaConta* j) { (deErro ? j->erros : j->info)->appendPlainText(l); });
            };
        };
        // A Qt database connection may be used just in the thread that created it, so the worker
        // opens its own under a name built from the uid. The same name is needed below to remove
        // it.
        const QString conexao = "transferencia-" + uid;
        {
            // The inner block ends the life of origem before removeDatabase. Qt expects no
            // QSqlDatabase object to refer to a connection that is being removed, and would warn
            // that it is still in use.
            QSqlDatabase origem;
            QString erro;
            if (!abrirBancoOrigem(uid, conexao, &origem, &erro)) {
                para(true)("Erro ao conectar no banco da outra conta: " + erro);
            } else {
                para(false)(QStringLiteral("OK! Conectado."));
                const ResultadoTransferencia r = executarTransferencia(escolha, origem, contextoSyncSessao(), empresaId, para(false), para(true));
                para(false)(QStringLiteral("Transferência concluída: %1 registros copiados.").arg(r.linhas));
                origem.close();
            }
        }
        // Removing the connection on success and failure alike frees the name, so another attempt
        // with the same account can register it again.
        QSqlDatabase::removeDatabase(conexao);
        // This is queued after the log lines and the removal of the connection. It allows closing
        // and a further run, which adds to the errors already listed, as comecar clears the
        // information tab alone.
        naJanela(janela, [](TformTransferenciaConta* j) {
            j->executando = false;
            j->btnComecar->setEnabled(true);
            j->info->setStyleSheet(QStringLiteral("QPlainTextEdit { background: green; color: white; }"));
        });
    });
}

void TformTransferenciaConta::done(int r)
{
    // Closing is ignored without a message while the copy runs. This window has no abort button,
    // so the user waits for the worker's last queued call to clear the flag.
    if (executando) return;
    TformDialogoBase::done(r);
}
