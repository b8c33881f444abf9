/*
 * Downloads the photos of the active products one after another and shows each as it arrives.
 * Showing the window loads the product grid; atualizar copies its rows and hands them to one pool
 * task, which does the downloads and queues each change of the controls back to the GUI thread.
 * FCancel links the two sides: it is false during a run, and setting it to true asks the task to
 * stop before the next product. m_fotos is a separate flag, for the loading of local photos into
 * the label, raised when the window closes.
 */
#include "registers/itens/windows/uItensFotosAtualizar.h"

#include "core/data/conexao/uBanco.h"
#include "core/mensagens.h"
#include "core/windows/base/uGradeConsulta.h"
#include "registers/itens/windows/fotoItemJanela.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

namespace {
// Window height once the failure report is visible: the initial 560 plus the 140 of memoFalhas.
constexpr int kAlturaComFalhas = 700;

// The order by name is also the order of the downloads, since atualizar takes the products from
// the grid row by row.
ConsultaSQL consultaProdutosAtivos()
{
    return {QStringLiteral("SELECT \"id\", \"nome\" FROM \"itens\" WHERE \"status\" = 1 AND \"tipo\" = 0 ORDER BY \"nome\""),
            {}};
}
}

TformItensFotosAtualizar::TformItensFotosAtualizar(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formItensFotosAtualizar"), pai)
{
    setWindowTitle(QStringLiteral(".:: Atualizar Fotos dos Itens ::."));
    resize(820, 560);
    gridItens = new TGradeConsulta(QStringLiteral("gridItens"), this);
    gridItens->definirColunas({{"id", QStringLiteral("ID (Código PDV)"), 240}, {"nome", QStringLiteral("Nome do Item"), 300}});

    grupoDetalhes = new QGroupBox(QStringLiteral("Detalhes"), this);
    auto* ld = new QVBoxLayout(grupoDetalhes);
    foto = new QLabel(grupoDetalhes);
    foto->setObjectName(QStringLiteral("foto"));
    foto->setFixedSize(220, 220);
    foto->setScaledContents(true);
    lbSemFoto = new QLabel(QStringLiteral("SEM FOTO"), grupoDetalhes);
    lbSemFoto->setObjectName(QStringLiteral("lbSemFoto"));
    lbSemFoto->setAlignment(Qt::AlignCenter);
    edId = new QLineEdit(grupoDetalhes);
    edId->setObjectName(QStringLiteral("edId"));
    edId->setReadOnly(true);
    edNome = new QLineEdit(grupoDetalhes);
    edNome->setObjectName(QStringLiteral("edNome"));
    edNome->setReadOnly(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("ID (Código PDV)"), edId);
    form->addRow(QStringLiteral("Nome do Item"), edNome);
    btnAtualizar = new QPushButton(QStringLiteral("Atualizar Fotos Online [F5]"), grupoDetalhes);
    btnAtualizar->setObjectName(QStringLiteral("btnAtualizar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar [ESC]"), grupoDetalhes);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    // Enabled only by atualizar: the button stops a run, while Esc also closes the idle window.
    btnCancelar->setEnabled(false);
    ld->addWidget(foto, 0, Qt::AlignHCenter);
    ld->addWidget(lbSemFoto);
    ld->addLayout(form);
    ld->addStretch(1);
    ld->addWidget(btnAtualizar);
    ld->addWidget(btnCancelar);

    progresso = new QProgressBar(this);
    progresso->setObjectName(QStringLiteral("progresso"));
    progresso->setValue(0);
    memoFalhas = new QPlainTextEdit(QStringLiteral("RELATÓRIO DE FALHAS"), this);
    memoFalhas->setObjectName(QStringLiteral("memoFalhas"));
    memoFalhas->setReadOnly(true);
    memoFalhas->setFixedHeight(140);
    memoFalhas->hide();

    auto* topo = new QHBoxLayout;
    topo->addWidget(gridItens, 1);
    topo->addWidget(grupoDetalhes);
    auto* l = new QVBoxLayout(this);
    l->addLayout(topo, 1);
    l->addWidget(progresso);
    l->addWidget(memoFalhas);

    connect(btnAtualizar, &QPushButton::clicked, this, &TformItensFotosAtualizar::atualizar);
    connect(btnCancelar, &QPushButton::clicked, this, [this] { FCancel->store(true); });
    // The shortcut does not go through the button, so it has to check for itself that the button
    // is enabled.
    atalho(QKeySequence(Qt::Key_F5), [this] {
        if (btnAtualizar->isEnabled()) atualizar();
    });
    // Idle until "Atualizar".
    FCancel->store(true);
}

void TformItensFotosAtualizar::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    if (e->spontaneous()) return;
    // done leaves this flag true; without the reset, a window shown again would pass an already
    // cancelled flag to its photo loads.
    m_fotos->store(false);
    QString erro;
    if (!gridItens->recarregar(consultaProdutosAtivos(), QString(), &erro))
        mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível ler a lista de itens."), erro));
    // Counted after the reload: with 12 products the caption reads "Atualizar 12 Fotos Online
    // [F5]".
    btnAtualizar->setText(QStringLiteral("Atualizar %1 Fotos Online [F5]").arg(gridItens->modelo()->linhas()));
    if (gridItens->temLinhas()) mostrarLinha(0);
}

void TformItensFotosAtualizar::mostrarLinha(int linha)
{
    gridItens->definirLinhaAtual(linha);
    edId->setText(gridItens->modelo()->valor(linha, QStringLiteral("id")).toString());
    edNome->setText(gridItens->modelo()->valor(linha, QStringLiteral("nome")).toString());
}

void TformItensFotosAtualizar::mostrarFoto(const QString& itemId, bool temFoto)
{
    // Reads the local copy, so the download must be finished by now. Without a photo the label
    // keeps its old picture and is only hidden below.
    if (temFoto) ItemCarregarFotoLocal(itemId, foto, true, m_fotos);
    lbSemFoto->setVisible(!temFoto);
    foto->setVisible(temFoto);
}

void TformItensFotosAtualizar::registrarFalha(const QString& nome, const QString& erro)
{
    // True only until the first failure, so the window is resized once and a size the user sets
    // later is kept.
    if (memoFalhas->isHidden()) {
        memoFalhas->show();
        resize(width(), kAlturaComFalhas);
    }
    memoFalhas->appendPlainText(nome + QStringLiteral(" # ") + erro);
}

void TformItensFotosAtualizar::atualizar()
{
    if (executando()) return;
    struct Produto
    {
        QString id;
        QString nome;
    };
    // The task gets plain copies because the grid's model belongs to the GUI thread. Position i in
    // this list is also the grid row that mostrarLinha selects, so the rows must keep their order
    // during the run.
    QList<Produto> produtos;
    const ModeloConsulta* m = gridItens->modelo();
    for (int i = 0; i < m->linhas(); ++i)
        produtos.append({m->valor(i, QStringLiteral("id")).toString(), m->valor(i, QStringLiteral("nome")).toString()});
    // Must come before the task starts, which would otherwise read true at the first product and
    // report a cancelled run.
    FCancel->store(false);
    btnAtualizar->setEnabled(false);
    btnCancelar->setEnabled(true);
    progresso->setMaximum(int(produtos.size()));
    progresso->setValue(0);

    // Every change of the controls is queued to the GUI thread, in the order of the run.
    QPointer<TformItensFotosAtualizar> janela(this);
    // The task holds its own handle to the same flag and so can read it without touching the
    // window.
    const CancelamentoFotos parar = FCancel;
    // Posted to qApp, not to the window, because the window may be gone when the step's turn
    // comes. The pointer is tested on the GUI thread, right before the step uses it.
    const auto naJanela = [janela](std::function<void(TformItensFotosAtualizar*)> passo) {
        QMetaObject::invokeMethod(qApp, [janela, passo] {
            if (janela) passo(janela);
        }, Qt::QueuedConnection);
    };
    QThreadPool::globalInstance()->start([produtos, parar, naJanela] {
        for (int i = 0; i < produtos.size(); ++i) {
            // Checked between products only. A stop asked for during the third of ten lets that
            // download finish and the bar reach 3; then the message appears and the window closes.
            if (parar->load()) {
                naJanela([](TformItensFotosAtualizar* j) {
                    mensagens().informar(QStringLiteral("Operação cancelada pelo usuário."));
                    j->reject();
                });
                return;
            }
            const Produto p = produtos.at(i);
            naJanela([i](TformItensFotosAtualizar* j) { j->mostrarLinha(i); });
            // An exception must not leave the pool task. Caught here, it becomes one line of the
            // report and the run goes on with the next product.
            try {
                baixarFotoDoItem(p.id);
                // A download that ends without an exception but leaves no file shows "SEM FOTO"
                // and adds nothing to the failure report.
                const bool temFoto = QFile::exists(itemCaminhoFoto(p.id));
                naJanela([p, temFoto](TformItensFotosAtualizar* j) { j->mostrarFoto(p.id, temFoto); });
            } catch (const std::exception& e) {
                // Copied to a string now, because the exception is gone by the time the queued
                // step runs.
                const QString erro = QString::fromUtf8(e.what());
                naJanela([p, erro](TformItensFotosAtualizar* j) {
                    j->registrarFalha(p.nome, erro);
                    j->mostrarFoto(p.id, false);
                });
            }
            // Counts failed products too, so a full run ends at the maximum.
            naJanela([](TformItensFotosAtualizar* j) { j->progresso->setValue(j->progresso->value() + 1); });
        }
        // Queued after the steps of the last product, so the message comes once their results are
        // shown. The flag then returns to the idle value set in the constructor.
        naJanela([parar](TformItensFotosAtualizar* j) {
            mensagens().informar(QStringLiteral("Atualização concluída."));
            j->btnCancelar->setEnabled(false);
            parar->store(true);
        });
    });
}

void TformItensFotosAtualizar::reject()
{
    // Esc and "Cancelar [ESC]" stop a run before the next product; the run closes the window.
    if (executando()) {
        FCancel->store(true);
        return;
    }
    TformDialogoBase::reject();
}

// Also stops closings that do not pass through reject. Raising m_fotos before the base class
// closes the window tells photo loads still under way to leave the label alone.
void TformItensFotosAtualizar::done(int resultado)
{
    if (executando()) return;
    m_fotos->store(true);
    TformDialogoBase::done(resultado);
}

// The title bar's close button is ignored during a run and, unlike Esc, does not ask the run to
// stop.
void TformItensFotosAtualizar::closeEvent(QCloseEvent* e)
{
    if (executando()) {
        e->ignore();
        return;
    }
    TformDialogoBase::closeEvent(e);
}
