/*
 * Shows and edits one support ticket with its notes, service orders and tasks. Fields and pickers
 * change the record buffer, and salvarChamado or gravarComNota then store it through gravar(),
 * with gravarRegistro writing the note and the ticket in one transaction. The note travels to that
 * write in m_nota, which is filled just before the save and emptied after it. Closing the window
 * saves a stored ticket in done(), unless m_fechado says that an action has already settled the
 * row. Orders and tasks open in their own windows, after which the lists are read again.
 */
#include "modules/servicos/atendimentos/windows/uChamadosFormulario.h"

#include "core/access/tabelaPermissoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/records/ganchosCadastros.h"
#include "core/mensagens.h"
#include "core/records/funcaoExcluirLinha.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/windows/base/uGradeConsulta.h"
#include "modules/servicos/atendimentos/funcaoChamados.h"
#include "modules/servicos/windows/campoVinculo.h"
#include "modules/servicos/os/windows/uOsFormulario.h"
#include "modules/servicos/tarefas/windows/uTarefasFormulario.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Shown in a link field once its picker has answered with no id and the column has been set to
// null.
const QString kNenhum = QStringLiteral("* Nenhum *");
constexpr int kAbaHistorico = 0;
}

TformChamadosFormulario::TformChamadosFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formChamadosFormulario"), QStringLiteral("chamados"), pai)
{
    // Closing is this window's own rule (it saves, or asks, itself).
    m_perguntarAoFechar = false;
    setWindowTitle(QStringLiteral(".:: Formulário de Registro de Chamado ::."));
    resize(900, 620);
    // The hook is looked up on each call, not copied here, so the picker in force at the time of
    // the click is the one used.
    escolherPessoa = [](QWidget* janela) { return ganchosCadastros().escolherPessoa(janela); };
    // The leading :: reaches the free function; without it the name would mean the member being
    // assigned.
    escolherDepartamento = [](QWidget* janela) { return ::escolherDepartamento(janela); };

    auto* menu = new QMenuBar(this);
    QMenu* extras = menu->addMenu(QStringLiteral("Extras"));
    acCancelar = extras->addAction(QStringLiteral("Cancelar Chamado..."));
    acReabrir = extras->addAction(QStringLiteral("Reabrir Chamado..."));

    auto* info = new QGroupBox(QStringLiteral("Informações do Chamado"), this);
    auto* li = new QGridLayout(info);
    // The cast gives null if criarCampo returns another kind of widget. validar() sets the focus
    // on edAbertura, so the date-time format and this type have to change together.
    edAbertura = qobject_cast<QDateTimeEdit*>(
        criarCampo(info, {.coluna = "abertura", .formato = FormatoEdicao::DataHora, .nome = "edAbertura"}));
    edFechamento = qobject_cast<QDateTimeEdit*>(
        criarCampo(info, {.coluna = "fechamento", .formato = FormatoEdicao::DataHora, .nome = "edFechamento"}));
    lbAbertura = criarRotuloClicavel(QStringLiteral("Abertura"), QStringLiteral("lbAbertura"), info);
    lbFechamento = criarRotuloClicavel(QStringLiteral("Fechamento"), QStringLiteral("lbFechamento"), info);
    edSolicitante = new CampoVinculo(QStringLiteral("edSolicitante"), info);
    edResponsavel = new CampoVinculo(QStringLiteral("edResponsavel"), info);
    edDepartamento = new CampoVinculo(QStringLiteral("edDepartamento"), info);
    edStatus = new QLineEdit(info);
    edStatus->setObjectName(QStringLiteral("edStatus"));
    // The text is a label worked out from the numeric status; the status itself changes through
    // the actions, not by typing.
    edStatus->setReadOnly(true);
    li->addWidget(lbAbertura, 0, 0);
    li->addWidget(edAbertura, 1, 0);
    li->addWidget(lbFechamento, 0, 1);
    li->addWidget(edFechamento, 1, 1);
    li->addWidget(new QLabel(QStringLiteral("Status"), info), 0, 2);
    li->addWidget(edStatus, 1, 2);
    li->addWidget(new QLabel(QStringLiteral("Solicitante"), info), 2, 0);
    li->addWidget(edSolicitante, 3, 0);
    li->addWidget(new QLabel(QStringLiteral("Responsável"), info), 2, 1);
    li->addWidget(edResponsavel, 3, 1);
    li->addWidget(new QLabel(QStringLiteral("Departamento"), info), 2, 2);
    li->addWidget(edDepartamento, 3, 2);

    abas = new QTabWidget(this);
    abas->setObjectName(QStringLiteral("abas"));
    auto* historico = new QWidget(abas);
    auto* lh = new QVBoxLayout(historico);
    memoHistorico = new QPlainTextEdit(historico);
    memoHistorico->setObjectName(QStringLiteral("memoHistorico"));
    memoHistorico->setReadOnly(true);
    memoHistorico->setStyleSheet(QStringLiteral("background-color: #e8e8e8;"));
    edNota = new QPlainTextEdit(historico);
    edNota->setObjectName(QStringLiteral("edNota"));
    edNota->setMaximumHeight(90);
    btnSalvarNota = criarBotao(QStringLiteral("Salvar"), QStringLiteral("btnSalvarNota"), historico);
    auto* linhaNota = new QHBoxLayout;
    linhaNota->addWidget(edNota, 1);
    linhaNota->addWidget(btnSalvarNota, 0, Qt::AlignBottom);
    lh->addWidget(memoHistorico, 1);
    lh->addLayout(linhaNota);
    abas->addTab(historico, QStringLiteral("Histórico do Chamado"));

    auto* ordens = new QWidget(abas);
    auto* lo = new QVBoxLayout(ordens);
    btnNovaOs = criarBotao(QStringLiteral("Criar Nova Ordem de Serviço..."), QStringLiteral("btnNovaOs"), ordens);
    gridOs = new TGradeConsulta(QStringLiteral("gridOs"), ordens);
    gridOs->definirColunas({{"categoria", QStringLiteral("Categoria"), 150},
                            {"abertura", QStringLiteral("Abertura"), 130},
                            {"fechamento", QStringLiteral("Fechamento"), 130},
                            {"descricao", QStringLiteral("Descrição"), 350}});
    lo->addWidget(btnNovaOs, 0, Qt::AlignLeft);
    lo->addWidget(gridOs, 1);
    abas->addTab(ordens, QStringLiteral("Ordens de Serviço"));

    auto* tarefas = new QWidget(abas);
    auto* lt = new QVBoxLayout(tarefas);
    btnNovaTarefa = criarBotao(QStringLiteral("Criar Nova Tarefa..."), QStringLiteral("btnNovaTarefa"), tarefas);
    gridTarefas = new TGradeConsulta(QStringLiteral("gridTarefas"), tarefas);
    gridTarefas->definirColunas({{"descricao", QStringLiteral("Descrição"), 250},
                                 {"responsavelnome", QStringLiteral("Responsável"), 150},
                                 {"serviconome", QStringLiteral("Serviço"), 150},
                                 {"imovelnome", QStringLiteral("Imóvel"), 120},
                                 {"comodonome", QStringLiteral("Local"), 120},
                                 {"inicio", QStringLiteral("Início"), 130},
                                 {"conclusaoprevista", QStringLiteral("Previsão"), 130},
                                 {"conclusaoefetiva", QStringLiteral("Conclusão"), 130}});
    lt->addWidget(btnNovaTarefa, 0, Qt::AlignLeft);
    lt->addWidget(gridTarefas, 1);
    abas->addTab(tarefas, QStringLiteral("Tarefas"));

    // The base form's own save and cancel buttons are hidden because this window stores on
    // closing, on saving a note and before opening an order.
    btnSalvar->hide();
    btnCancelar->hide();
    btnEncerrar = criarBotao(QStringLiteral("Encerrar Chamado"), QStringLiteral("btnEncerrar"), barraBotoes());
    btnFechar = criarBotao(QStringLiteral("Fechar Janela"), QStringLiteral("btnFechar"), barraBotoes());
    barraBotoes()->layout()->addWidget(btnEncerrar);
    barraBotoes()->layout()->addWidget(btnFechar);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addWidget(info);
    layout->addWidget(abas, 1);
    layout->addWidget(barraBotoes());

    // reject() leads to done(), so this button saves a stored ticket before the window goes away.
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnEncerrar, &QPushButton::clicked, this, &TformChamadosFormulario::encerrar);
    connect(acCancelar, &QAction::triggered, this, &TformChamadosFormulario::cancelarChamado);
    connect(acReabrir, &QAction::triggered, this, &TformChamadosFormulario::reabrir);
    connect(lbAbertura, &QPushButton::clicked, this, [this] { preencherAgora(QStringLiteral("abertura")); });
    connect(lbFechamento, &QPushButton::clicked, this, [this] { preencherAgora(QStringLiteral("fechamento")); });
    // Blank text keeps the button off, by the same trimmed test that salvarNota, encerrar and
    // done() use to decide whether there is a note.
    connect(edNota, &QPlainTextEdit::textChanged, this,
            [this] { btnSalvarNota->setEnabled(!edNota->toPlainText().trimmed().isEmpty()); });
    connect(btnSalvarNota, &QPushButton::clicked, this, &TformChamadosFormulario::salvarNota);
    connect(btnNovaOs, &QPushButton::clicked, this, &TformChamadosFormulario::novaOs);
    connect(btnNovaTarefa, &QPushButton::clicked, this, &TformChamadosFormulario::novaTarefa);
    connect(gridOs, &QTableView::doubleClicked, this, &TformChamadosFormulario::abrirOs);
    connect(gridTarefas, &QTableView::doubleClicked, this, &TformChamadosFormulario::abrirTarefa);
    // Kept as a callable on the field because validar() also runs it, to open the picker without a
    // click.
    edSolicitante->aoEscolher = [this] {
        escolher(edSolicitante, QStringLiteral("solicitanteid"), escolherPessoa, QStringLiteral("pessoas"));
    };
    edResponsavel->aoEscolher = [this] {
        escolher(edResponsavel, QStringLiteral("responsavelid"), escolherPessoa, QStringLiteral("pessoas"));
    };
    edDepartamento->aoEscolher = [this] {
        escolher(edDepartamento, QStringLiteral("departamentoid"), escolherDepartamento, QStringLiteral("grupos"));
    };
}

QString TformChamadosFormulario::permissao() const { return textoPermissao(Permissao::CadastrarChamados); }

QVariantMap TformChamadosFormulario::valoresNovo() const
{
    return valoresNovoChamado(lerSessao(&TSessaoGlobal::empresaId), lerSessao(&TSessaoGlobal::usuarioId),
                              QDateTime::currentDateTime());
}

bool TformChamadosFormulario::aoMostrar()
{
    // Puts the window back to its starting state for this showing. A leftover m_fechado would make
    // done() skip the save, and a leftover note would be stored when the window closes.
    abas->setCurrentIndex(kAbaHistorico);
    edNota->clear();
    btnSalvarNota->setEnabled(false);
    m_fechado = false;
    return true;
}

QString TformChamadosFormulario::coluna(const QString& nome) const
{
    // registro() is not callable on a const object, hence the cast; the value is only read. A null
    // column comes back as an empty string, which is how the callers see "not set".
    return const_cast<TformChamadosFormulario*>(this)->registro().valor(nome).toString();
}

// True when the ticket already has a row: the buffer is either just showing it or editing it. A
// ticket still being inserted answers false, which keeps encerrar() from acting on it and done()
// from saving it.
bool TformChamadosFormulario::armazenado() const
{
    const auto e = const_cast<TformChamadosFormulario*>(this)->registro().estado();
    return e == RegistroBuffer::Estado::Navegando || e == RegistroBuffer::Estado::Editando;
}

void TformChamadosFormulario::aoCarregar()
{
    mostrarNomes();
    edStatus->setText(rotuloStatusChamado(registro().valor(QStringLiteral("status")).toInt()));
    carregarHistorico();
    carregarListas();
}

void TformChamadosFormulario::mostrarNomes()
{
    const auto nome = [this](const QString& tabela, const QString& col) {
        return obterNomeID(tabela, QStringLiteral("nome"), coluna(col), QString());
    };
    edSolicitante->setText(nome(QStringLiteral("pessoas"), QStringLiteral("solicitanteid")));
    edResponsavel->setText(nome(QStringLiteral("pessoas"), QStringLiteral("responsavelid")));
    edDepartamento->setText(nome(QStringLiteral("grupos"), QStringLiteral("departamentoid")));
}

void TformChamadosFormulario::carregarHistorico()
{
    QList<NotaChamado> notas;
    QString erro;
    // On failure the memo keeps the text it had, since the notes are put there only after a
    // complete read.
    if (!lerNotasChamado(formBanco().Banco(), id, &notas, &erro)) {
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar o histórico do chamado."), erro));
        return;
    }
    memoHistorico->setPlainText(textoHistoricoChamado(notas));
}

void TformChamadosFormulario::carregarListas()
{
    // A failed refresh leaves the list as it was; the lists are read again after each action.
    gridOs->recarregar(consultaOsChamado(id));
    gridTarefas->recarregar(consultaTarefasChamado(id));
}

// Runs the picker and puts its answer in the buffer and on screen; nothing is written to the
// database here. The name is looked up in tabela by the chosen id, so tabela has to be the one the
// picker chooses from.
void TformChamadosFormulario::escolher(CampoVinculo* campo, const QString& col,
                                       const std::function<QString(QWidget*)>& picker, const QString& tabela)
{
    const QString escolhido = picker(this);
    if (escolhido.isEmpty()) {
        // An empty answer clears the link: the column becomes null, even if it held an id before.
        registro().definir(col, QVariant(QMetaType(QMetaType::QString)));
        campo->setText(kNenhum);
        return;
    }
    registro().definir(col, escolhido);
    campo->setText(obterNomeID(tabela, QStringLiteral("nome"), escolhido, QString()));
}

void TformChamadosFormulario::preencherAgora(const QString& col)
{
    // Only an empty column is filled, so clicking the caption again does not replace a time
    // already set.
    if (!registro().valor(col).isNull()) return;
    registro().definir(col, QDateTime::currentDateTime());
    // The value went into the buffer directly, so the fields have to be redrawn to show it.
    exibirRegistro();
}

bool TformChamadosFormulario::validar()
{
    RecusaChamado r = validarChamado(registro().valor(QStringLiteral("abertura")), coluna(QStringLiteral("solicitanteid")),
                                     coluna(QStringLiteral("responsavelid")), coluna(QStringLiteral("departamentoid")));
    if (r.campo == CampoChamado::Solicitante) {
        // The picker opens by itself to help; a pick there lets the save go on.
        edSolicitante->aoEscolher();
        // The whole check runs again because the pick may uncover the next problem. With requester
        // and responsible both empty, choosing a requester can turn the refusal into one about the
        // responsible.
        r = validarChamado(registro().valor(QStringLiteral("abertura")), coluna(QStringLiteral("solicitanteid")),
                           coluna(QStringLiteral("responsavelid")), coluna(QStringLiteral("departamentoid")));
    }
    if (!r.recusada()) return true;
    mensagens().avisar(r.mensagem);
    if (r.campo == CampoChamado::Abertura) edAbertura->setFocus();
    // A person picked here stays set for the next save.
    if (r.campo == CampoChamado::Responsavel) edResponsavel->aoEscolher();
    return false;
}

// Stores the pending note and the ticket together. The lambda returns false as soon as one part
// fails, which undoes the other.
bool TformChamadosFormulario::gravarRegistro(QString* erro)
{
    const QString nota = m_nota;
    const PartesChamado partes{coluna(QStringLiteral("empresaid")), coluna(QStringLiteral("solicitanteid")),
                               coluna(QStringLiteral("responsavelid")), coluna(QStringLiteral("departamentoid"))};
    // A stored ticket with no changes is not written again, so saving just a note adds the note
    // and leaves the ticket's row alone. A new ticket is written even if nothing was altered.
    const bool gravarLinha = registro().estado() == RegistroBuffer::Estado::Inserindo || registro().alterado();
    // The note first: when the ticket's write fails, both roll back and the buffer keeps its
    // changes for the next try.
    return Transacao{.tentativas = 1}.executar(
        formBanco().Banco(),
        [&](QSqlDatabase& db, QString* e) {
            if (!nota.isEmpty() &&
                !registrarNotaChamado(db, id, partes, nota, lerSessao(&TSessaoGlobal::usuarioId),
                                      QDateTime::currentDateTime(), e))
                return false;
            // With nothing to write this is already true and gravar is not called.
            return !gravarLinha || registro().gravar(db, e);
        },
        erro);
}

bool TformChamadosFormulario::salvarChamado()
{
    // A ticket that is only being shown has to enter editing before it can be saved; a new one
    // stays in its inserting state.
    if (registro().estado() == RegistroBuffer::Estado::Navegando) registro().editar();
    // Makes this a save without a note. Text still in edNota is neither stored nor erased.
    m_nota.clear();
    return gravar();
}

bool TformChamadosFormulario::gravarComNota(bool reabrirComNota)
{
    // Taken before the status may change, so that a failed save can put it back and a later save
    // does not reopen the ticket by accident.
    const QVariant antes = registro().valor(QStringLiteral("status"));
    // A note reopens a closed or cancelled ticket, stored with the note itself.
    if (reabrirComNota) registro().definir(QStringLiteral("status"), kChamadoAberto);
    m_nota = edNota->toPlainText().trimmed();
    const bool ok = gravar();
    // Emptied whether the save worked or not; a note left here would go along with the next call
    // to gravarRegistro.
    m_nota.clear();
    if (!ok) {
        // When encerrar() is the caller, this value is already the closed status, and encerrar()
        // itself then restores the one from before.
        registro().definir(QStringLiteral("status"), antes);
        return false;
    }
    // The box is emptied only after a successful save. A refused note stays there to be tried
    // again, and a stored one must go or done() would record it twice.
    edNota->clear();
    btnSalvarNota->setEnabled(false);
    carregarHistorico();
    return true;
}

bool TformChamadosFormulario::salvarNota()
{
    if (edNota->toPlainText().trimmed().isEmpty()) {
        // The focus moves only when the history tab is in front, as the box is not visible on the
        // others.
        if (abas->currentIndex() == kAbaHistorico) edNota->setFocus();
        // Having nothing to save does not count as a failure.
        return true;
    }
    if (registro().estado() == RegistroBuffer::Estado::Navegando) registro().editar();
    return gravarComNota(true);
}

void TformChamadosFormulario::encerrar()
{
    // A ticket that has no row yet cannot be closed.
    if (!armazenado()) return;
    const QVariant antes = registro().valor(QStringLiteral("status"));
    registro().definir(QStringLiteral("status"), kChamadoEncerrado);
    // A typed note is stored in the same transaction as the closed status. The false matters: with
    // true, gravarComNota would set the status back to open.
    const bool ok = edNota->toPlainText().trimmed().isEmpty() ? salvarChamado() : gravarComNota(false);
    if (!ok) {
        // The window stays open after a failure, so the buffer must not keep a closed status that
        // the next save would store.
        registro().definir(QStringLiteral("status"), antes);
        return;
    }
    mensagens().informar(QStringLiteral("Chamado Encerrado com Sucesso!"));
    // Set before accept(), which runs done() at once.
    m_fechado = true;
    accept();
}

void TformChamadosFormulario::cancelarChamado()
{
    // Cancelling changes the row's status and does not delete it, under the removal permission,
    // which is separate from the one for editing tickets. If it is refused or fails, the window
    // stays as it was.
    if (!excluirLinha({.tabela = QStringLiteral("chamados"),
                       .id = id,
                       .permissao = textoPermissao(Permissao::ExcluirChamados),
                       .rotulo = QStringLiteral("Chamado"),
                       .novoStatus = kChamadoCancelado}))
        return;
    mensagens().informar(QStringLiteral("Chamado Cancelado com Sucesso!"));
    // The row was written by the removal: what the window holds is not stored over it.
    m_fechado = true;
    accept();
}

void TformChamadosFormulario::reabrir()
{
    // Changes the status in the buffer only; no write happens in this method.
    registro().definir(QStringLiteral("status"), kChamadoAberto);
    mensagens().informar(QStringLiteral("Chamado reaberto com sucesso!"));
}

// Brings the window up to date after an order or a new task was handled in another window. Loading
// replaces the buffer, so the callers save first or unsaved edits would be lost.
void TformChamadosFormulario::reler()
{
    QString erro;
    // If the read fails the fields are not redrawn, but the names and lists below are still
    // refreshed.
    if (registro().carregar(formBanco().Banco(), id, &erro)) exibirRegistro();
    mostrarNomes();
    carregarListas();
}

void TformChamadosFormulario::novaOs()
{
    // The ticket has to be stored before the order that will carry its id, and a refused save
    // stops here with no window opened.
    if (!salvarChamado()) return;
    TformOsFormulario os(this);
    // The id is made before the window opens, so the order has its key from the start.
    os.id = novoId();
    os.pessoaid = coluna(QStringLiteral("solicitanteid"));
    os.chamadoid = id;
    os.exec();
    reler();
}

void TformChamadosFormulario::abrirOs()
{
    // With no rows there is no current key to open.
    if (!gridOs->temLinhas()) return;
    if (!salvarChamado()) return;
    TformOsFormulario os(this);
    os.id = gridOs->chaveAtual();
    os.exec();
    reler();
}

void TformChamadosFormulario::novaTarefa()
{
    if (!salvarChamado()) return;
    TformTarefasFormulario t(this);
    t.id = novoId();
    t.osid = id;
    // The ticket's responsible is handed over as the task's responsible.
    t.responsavelid = coluna(QStringLiteral("responsavelid"));
    t.chamadoid = id;
    t.exec();
    reler();
}

void TformChamadosFormulario::abrirTarefa()
{
    if (!gridTarefas->temLinhas()) return;
    // Unlike abrirOs, this neither saves nor reloads the ticket: unsaved edits stay in the buffer
    // and only the task list is read again.
    TformTarefasFormulario t(this);
    t.id = gridTarefas->chaveAtual();
    t.osid = gridTarefas->valorAtual(QStringLiteral("osid")).toString();
    t.exec();
    gridTarefas->recarregar(consultaTarefasChamado(id));
}

// accept() and reject() both end here, as do Escape and the title bar's close button, so this one
// place covers every way of closing the dialog.
void TformChamadosFormulario::done(int resultado)
{
    // A stored ticket keeps what was typed (the note too); a refused save keeps the window open.
    if (!m_fechado && resultado != QDialog::Accepted && armazenado()) {
        if (registro().estado() == RegistroBuffer::Estado::Navegando) registro().editar();
        // A note left in the box counts as one being saved, so closing the window with it reopens
        // a closed or cancelled ticket, just as salvarNota does.
        const bool ok = edNota->toPlainText().trimmed().isEmpty() ? salvarChamado() : gravarComNota(true);
        // Returning without calling the base is what keeps the dialog open.
        if (!ok) return;
    }
    TformFormularioBase::done(resultado);
}
