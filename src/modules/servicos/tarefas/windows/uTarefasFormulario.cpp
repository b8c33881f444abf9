/*
 * Edits one task without a visible save button: it is stored when the description loses focus,
 * when an action is saved, before another window opens and when the window closes. These paths all
 * go through btnSalvarClick() into gravar(), with validar(), gravarRegistro() and aposGravar()
 * supplying this window's checks, its transaction and the tidying up. registro() buffers the
 * task's columns, while obsagora holds an action that a save moves into the history. People and
 * entries are rows of their own that point to the task's id, so the task is stored before any is
 * added.
 */
#include "modules/servicos/tarefas/windows/uTarefasFormulario.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/tabelaPermissoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/records/ganchosCadastros.h"
#include "sales/ganchosVendas.h"
#include "core/mensagens.h"
#include "core/records/funcaoExcluirLinha.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/uGradeConsulta.h"
#include "modules/servicos/tarefas/funcaoTarefas.h"
#include "modules/servicos/windows/campoVinculo.h"
#include "modules/servicos/windows/abrirPorNome.h"
#include "modules/servicos/contratos/windows/uContratosPesquisa.h"
#include "modules/servicos/tarefas/windows/uTarefasVinculos.h"
#include "registers/imoveis/windows/uComodosPesquisa.h"
#include "registers/imoveis/windows/uImoveisPesquisa.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TformTarefasFormulario::TformTarefasFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formTarefasFormulario"), QStringLiteral("tarefas"), pai)
{
    // Closing is this window's own rule (it saves, or asks, itself).
    m_perguntarAoFechar = false;
    setWindowTitle(QStringLiteral(".:: Adicionar Tarefa ::."));
    resize(900, 650);
    escolherPessoa = [](QWidget* janela) { return ganchosCadastros().escolherPessoa(janela); };

    QGroupBox* tarefa = caixaTarefaAtual();
    // The page functions below create their widgets as children of abas, so it has to exist before
    // they run.
    abas = new QTabWidget(this);
    abas->setObjectName(QStringLiteral("abas"));
    abas->addTab(paginaInformacoes(), QStringLiteral("Informações"));
    abas->addTab(paginaPessoas(), QStringLiteral("Pessoas"));
    abas->addTab(paginaFinanceiro(), QStringLiteral("Financeiro"));
    auto* historicos = new QWidget(abas);
    auto* lh = new QVBoxLayout(historicos);
    memoHistorico = new QPlainTextEdit(historicos);
    memoHistorico->setObjectName(QStringLiteral("memoHistorico"));
    // The history grows only through an action saved from obsagora; it is not edited here.
    memoHistorico->setReadOnly(true);
    lh->addWidget(memoHistorico);
    abas->addTab(historicos, QStringLiteral("Históricos"));

    // The two buttons are hidden, not deleted, as they belong to the base window. Storing and
    // leaving go through done() and btnFechar instead.
    btnSalvar->hide();
    btnCancelar->hide();
    btnFechar = criarBotao(QStringLiteral("Fechar Janela"), QStringLiteral("btnFechar"), barraBotoes());
    barraBotoes()->layout()->addWidget(btnFechar);
    // reject() ends in done(), as Esc does, so this button takes the same saving path as the other
    // ways of closing.
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tarefa);
    layout->addWidget(abas, 1);
    layout->addWidget(barraBotoes());
}

QGroupBox* TformTarefasFormulario::caixaTarefaAtual()
{
    auto* grupoTarefa = new QGroupBox(QStringLiteral("Informações Sobre a Tarefa Atual"), this);
    auto* lt = new QGridLayout(grupoTarefa);
    // qobject_cast answers null when criarCampo() makes another kind of widget, so the format or
    // type asked for has to match the class of the member it fills. edDescricao below is used
    // right after its cast and would crash on null.
    edDataInicio = qobject_cast<QDateTimeEdit*>(criarCampo(
        grupoTarefa, {.coluna = "inicio", .formato = FormatoEdicao::DataHora, .nome = "edDataInicio"}));
    DBEdit4 = qobject_cast<QDateTimeEdit*>(criarCampo(
        grupoTarefa, {.coluna = "conclusaoprevista", .formato = FormatoEdicao::DataHora, .nome = "DBEdit4"}));
    DBEdit5 = qobject_cast<QDateTimeEdit*>(criarCampo(
        grupoTarefa, {.coluna = "conclusaoefetiva", .formato = FormatoEdicao::DataHora, .nome = "DBEdit5"}));
    lbDataInicio = criarRotuloClicavel(QStringLiteral("Data de Início"), QStringLiteral("lbDataInicio"), grupoTarefa);
    lbConclusaoPrevista =
        criarRotuloClicavel(QStringLiteral("Conclusão Prevista"), QStringLiteral("lbConclusaoPrevista"), grupoTarefa);
    lbConclusaoEfetiva =
        criarRotuloClicavel(QStringLiteral("Conclusão Efetiva"), QStringLiteral("lbConclusaoEfetiva"), grupoTarefa);
    lt->addWidget(lbDataInicio, 0, 0);
    lt->addWidget(lbConclusaoPrevista, 0, 1);
    lt->addWidget(lbConclusaoEfetiva, 0, 2);
    lt->addWidget(edDataInicio, 1, 0);
    lt->addWidget(DBEdit4, 1, 1);
    lt->addWidget(DBEdit5, 1, 2);
    auto* caixaStatus = criarCampo(grupoTarefa, {.rotulo = "Status", .coluna = "status", .nome = "grupoStatus",
                                                 .tipo = TipoCampo::Radios,
                                                 .opcoes = {{"Pendente", kTarefaPendente},
                                                            {"Cancelada", kTarefaCancelada},
                                                            {"Concluída", kTarefaConcluida}}});
    // Fetched after criarCampo(), which is what creates the radio buttons of the status column.
    // There is no radio for kTarefaRemovida.
    grupoStatus = grupo("status");
    lt->addWidget(caixaStatus, 0, 3, 2, 1);
    edDescricao = qobject_cast<QPlainTextEdit*>(criarCampo(
        grupoTarefa, {.coluna = "descricao", .nome = "edDescricao", .tipo = TipoCampo::Memo,
                      .mensagemTamanho = "A descrição pode ter no máximo %1 caracteres."}));
    edDescricao->setMaximumHeight(70);
    lt->addWidget(new QLabel(QStringLiteral("Descrição da Tarefa"), grupoTarefa), 2, 0, 1, 4);
    lt->addWidget(edDescricao, 3, 0, 1, 4);
    // Leaving a described task moves on and stores it.
    aoSair(edDescricao, [this] {
        // Focus is also lost while the window is being hidden, when done() has already dealt with
        // the save. A blank description is passed over because validar() would refuse it with a
        // message each time the user tabs through the field.
        if (!isVisible() || edDescricao->toPlainText().trimmed().isEmpty() ||
            registro().estado() == RegistroBuffer::Estado::Fechado)
            return;
        // Queued: the save may tell the user something, which must not happen inside the focus change.
        QMetaObject::invokeMethod(this, [this] { btnSalvarClick(); }, Qt::QueuedConnection);
    });

    // The three labels are buttons: a click fills their date with the current time through
    // preencherAgora().
    connect(lbDataInicio, &QPushButton::clicked, this, [this] { preencherAgora(QStringLiteral("inicio")); });
    connect(lbConclusaoPrevista, &QPushButton::clicked, this,
            [this] { preencherAgora(QStringLiteral("conclusaoprevista")); });
    connect(lbConclusaoEfetiva, &QPushButton::clicked, this,
            [this] { preencherAgora(QStringLiteral("conclusaoefetiva")); });
    return grupoTarefa;
}

QWidget* TformTarefasFormulario::paginaInformacoes()
{
    auto* info = new QWidget(abas);
    auto* li = new QVBoxLayout(info);
    li->addWidget(caixaVinculos(info));
    auto* grupoAcao = new QGroupBox(QStringLiteral("Descreva a ação que está sendo realizada agora nesta tarefa"), info);
    auto* la = new QVBoxLayout(grupoAcao);
    obsagora = new QPlainTextEdit(grupoAcao);
    obsagora->setObjectName(QStringLiteral("obsagora"));
    btnSalvarAcoes = criarBotao(QStringLiteral("Salvar Ações"), QStringLiteral("btnSalvarAcoes"), grupoAcao);
    // Starts off because obsagora is empty; the textChanged connection below turns it on once
    // there is more than blanks.
    btnSalvarAcoes->setEnabled(false);
    la->addWidget(obsagora);
    la->addWidget(btnSalvarAcoes, 0, Qt::AlignRight);
    li->addWidget(grupoAcao, 1);
    connect(obsagora, &QPlainTextEdit::textChanged, this,
            [this] { btnSalvarAcoes->setEnabled(!obsagora->toPlainText().trimmed().isEmpty()); });
    // An action has no save of its own: the whole task is stored, and gravarRegistro() picks up
    // the text from obsagora. The task's own checks therefore have to pass too.
    connect(btnSalvarAcoes, &QPushButton::clicked, this, [this] {
        if (!obsagora->toPlainText().trimmed().isEmpty()) btnSalvarClick();
    });
    return info;
}

QGroupBox* TformTarefasFormulario::caixaVinculos(QWidget* pai)
{
    auto* caixa = new QGroupBox(QStringLiteral("Vínculos"), pai);
    auto* lv = new QFormLayout(caixa);
    const struct
    {
        // Address of the form's member that the loop fills in, so one entry of the table is enough
        // to create the box, its row and its picker.
        CampoVinculo** campo;
        const char* nome;
        const char* rotulo;
        // The column of the task that receives the picked id; the box itself shows only the name.
        const char* coluna;
        std::function<QString()> escolher;
        QString textoCancelado; // shown when the picker is closed without a pick (empty: the box clears)
    } vinculos[] = {
        {&edPessoaNome, "edPessoaNome", "Responsável Atual", "responsavelid", [this] { return escolherPessoa(this); }, {}},
        {&edImovel, "edImovel", "Imóvel", "imovelid", [this] { return escolherNaPesquisa<TformImoveisPesquisa>(this); }, {}},
        {&edComodo, "edComodo", "Cômodo", "localid", [this] { return escolherNaPesquisa<TformComodosPesquisa>(this); },
         QStringLiteral("* Todos *")},
        {&edServico, "edServico", "Serviço", "servicoid", [this] { return escolherItemServicos(this, true); }, {}},
        {&edEquipamento, "edEquipamento", "Equipamento (Item Patrimonial)", "equipamentoid",
         [this] { return escolherItemServicos(this, false); }, {}},
        {&edContrato, "edContrato", "Contrato", "contratoid",
         [this] { return escolherNaPesquisa<TformContratosPesquisa>(this); }, {}},
    };
    for (const auto& v : vinculos) {
        auto* c = new CampoVinculo(QString::fromLatin1(v.nome), caixa);
        lv->addRow(QString::fromUtf8(v.rotulo), c);
        *v.campo = c;
        // Everything from v is captured by copy: the table is local to this function and gone by
        // the time the user clicks.
        c->aoEscolher = [this, c, coluna = QString::fromLatin1(v.coluna), escolher = v.escolher,
                         cancelado = v.textoCancelado] { escolherVinculo(c, coluna, escolher, cancelado); };
    }
    return caixa;
}

QWidget* TformTarefasFormulario::paginaPessoas()
{
    auto* pessoas = new QWidget(abas);
    auto* lp = new QVBoxLayout(pessoas);
    auto* barraPessoas = new QHBoxLayout;
    cbFiltroStatus = new QComboBox(pessoas);
    cbFiltroStatus->setObjectName(QStringLiteral("cbFiltroStatus"));
    // The blank item has no data, so currentData() is invalid and consultaPessoasTarefa() lists
    // the people of every status but removed.
    cbFiltroStatus->addItem(QString());
    // The filter goes by the number stored with each item, so the wording here may differ from the
    // statusnome shown in the grid.
    cbFiltroStatus->addItem(QStringLiteral("AGUARDANDO"), kVinculoAguardando);
    cbFiltroStatus->addItem(QStringLiteral("CONCLUIDO"), kVinculoAtendido);
    cbFiltroStatus->addItem(QStringLiteral("CANCELADO"), kVinculoCancelado);
    btnAdicionarPessoa = criarBotao(QStringLiteral("Adicionar"), QStringLiteral("btnAdicionarPessoa"), pessoas);
    btnEditarPessoa = criarBotao(QStringLiteral("Editar"), QStringLiteral("btnEditarPessoa"), pessoas);
    btnRemoverPessoa = criarBotao(QStringLiteral("Remover"), QStringLiteral("btnRemoverPessoa"), pessoas);
    barraPessoas->addWidget(new QLabel(QStringLiteral("Filtrar pro Status"), pessoas));
    barraPessoas->addWidget(cbFiltroStatus);
    barraPessoas->addStretch(1);
    barraPessoas->addWidget(btnAdicionarPessoa);
    barraPessoas->addWidget(btnEditarPessoa);
    barraPessoas->addWidget(btnRemoverPessoa);
    gridPessoas = new TGradeConsulta(QStringLiteral("gridPessoas"), pessoas);
    gridPessoas->definirColunas({{"pessoanome", QStringLiteral("Nome"), 250},
                                 {"data", QStringLiteral("Data Inclusão"), 130},
                                 {"statusnome", QStringLiteral("Status"), 100, FormatoCampo::Texto},
                                 {"obs", QStringLiteral("Observações"), 300}});
    lp->addLayout(barraPessoas);
    lp->addWidget(gridPessoas, 1);
    // Connected only after the items are in and the grid exists. The first addItem() moves the
    // index from -1 to 0, and an earlier connection would load the list through a gridPessoas not
    // yet set.
    connect(cbFiltroStatus, &QComboBox::currentIndexChanged, this, [this] { btnCarregarPessoasClick(); });
    connect(btnAdicionarPessoa, &QPushButton::clicked, this, &TformTarefasFormulario::adicionarPessoa);
    connect(btnEditarPessoa, &QPushButton::clicked, this, &TformTarefasFormulario::editarPessoa);
    connect(gridPessoas, &QTableView::doubleClicked, this, &TformTarefasFormulario::editarPessoa);
    connect(btnRemoverPessoa, &QPushButton::clicked, this, &TformTarefasFormulario::removerPessoa);
    return pessoas;
}

QWidget* TformTarefasFormulario::paginaFinanceiro()
{
    auto* financeiro = new QWidget(abas);
    auto* lf = new QVBoxLayout(financeiro);
    auto* barraFin = new QHBoxLayout;
    btnGerar = criarBotao(QStringLiteral("Gerar"), QStringLiteral("btnGerar"), financeiro);
    btnAdicionarLancamento = criarBotao(QStringLiteral("Adicionar"), QStringLiteral("btnAdicionarLancamento"), financeiro);
    btnEditarLancamento = criarBotao(QStringLiteral("Editar"), QStringLiteral("btnEditarLancamento"), financeiro);
    btnExtrato = criarBotao(QStringLiteral("Extrato"), QStringLiteral("btnExtrato"), financeiro);
    barraFin->addStretch(1);
    for (QPushButton* b : {btnGerar, btnAdicionarLancamento, btnEditarLancamento, btnExtrato}) barraFin->addWidget(b);
    gridFinanceiro = new TGradeConsulta(QStringLiteral("gridFinanceiro"), financeiro);
    gridFinanceiro->definirColunas(colunasLancamentosVinculados(QStringLiteral("Nome")));
    lf->addLayout(barraFin);
    lf->addWidget(gridFinanceiro, 1);

    // Like the other buttons of this page, it acts through abrirFinanceiro(), so the task is
    // stored first and the list is reloaded afterwards.
    connect(btnGerar, &QPushButton::clicked, this, [this] {
        abrirFinanceiro([this] { ganchosVendas().gerarParcelas(this, {{QStringLiteral("comercioid"), id}}); });
    });
    connect(btnAdicionarLancamento, &QPushButton::clicked, this, [this] {
        abrirFinanceiro([this] {
            // comercioid is what ties the new entry to the task: consultaFinanceiroTarefa() lists
            // by that column, so an entry without it would not appear here.
            abrirLancamento(this, {.id = novoId(), .caixaid = lerSessao(&TSessaoGlobal::caixaId), .comercioid = id});
        });
    });
    // Shared by the button and the double click. On an empty list the task is still saved and the
    // list reloaded, but no window opens.
    const auto editarLancamento = [this] {
        abrirFinanceiro([this] {
            if (gridFinanceiro->temLinhas())
                abrirLancamento(this, {.id = gridFinanceiro->chaveAtual()});
        });
    };
    connect(btnEditarLancamento, &QPushButton::clicked, this, editarLancamento);
    connect(gridFinanceiro, &QTableView::doubleClicked, this, editarLancamento);
    connect(btnExtrato, &QPushButton::clicked, this, [this] {
        abrirFinanceiro([this] {
            ExtratoLancamentos extrato;
            extrato.comercioid = id;
            abrirExtrato(this, extrato);
        });
    });
    return financeiro;
}

QString TformTarefasFormulario::permissao() const { return textoPermissao(Permissao::CadastrarTarefas); }

// responsavelid is only a preset, read by valoresNovo(): the limit shapes a new task and does not
// change the responsible of a stored one.
bool TformTarefasFormulario::aoMostrar()
{
    abas->setCurrentIndex(0);
    // An employee who may not see everybody's tasks only gets tasks of his own.
    if (!verificarPermissao(Permissao::ConsultarTarefasTodos, false))
        responsavelid = lerSessao(&TSessaoGlobal::usuarioId);
    // The windows behind these buttons may be unavailable, and then the button is disabled. This
    // is tested at each showing, not in the constructor.
    btnGerar->setEnabled(ganchosVendas().gerarParcelas.definido());
    btnAdicionarLancamento->setEnabled(lancamentoDisponivel());
    btnEditarLancamento->setEnabled(lancamentoDisponivel());
    btnExtrato->setEnabled(extratoDisponivel());
    return true;
}

QVariantMap TformTarefasFormulario::valoresNovo() const
{
    // Filled by position, so the order has to be that of the fields in PredefinicoesTarefa. All
    // are QString, and two swapped names would compile and land in each other's columns.
    PredefinicoesTarefa p{osid,       responsavelid, descricao, equipamentoid, contratoid, projetoid,
                          comercioid, servicoid,     localid,   imovelid,      chamadoid};
    return valoresNovaTarefa(id, p, lerSessao(&TSessaoGlobal::empresaId), QDateTime::currentDateTime());
}

// Fills what the bound fields do not show by themselves: the names behind the ids, the history and
// the two lists.
void TformTarefasFormulario::aoCarregar()
{
    mostrarNomes();
    mostrarHistorico();
    btnCarregarPessoasClick();
    btnCarregarFinanceiroClick();
}

// True when the task already has a row, being viewed or edited; a new task (Inserindo) or a closed
// register answers false. The const_cast is there because registro() is not const; only the state
// is read.
bool TformTarefasFormulario::armazenada() const
{
    const auto e = const_cast<TformTarefasFormulario*>(this)->registro().estado();
    return e == RegistroBuffer::Estado::Navegando || e == RegistroBuffer::Estado::Editando;
}

// Reads the ids from the register, so it shows a pick not stored yet as well as loaded values. An
// empty id clears its box without a query; each filled one costs a lookup.
void TformTarefasFormulario::mostrarNomes()
{
    const auto nome = [this](const QString& tabela, const QString& coluna) {
        const QString valor = registro().valor(coluna).toString();
        return valor.isEmpty() ? QString() : obterNomeID(tabela, QStringLiteral("nome"), valor, QString());
    };
    edPessoaNome->setText(nome(QStringLiteral("pessoas"), QStringLiteral("responsavelid")));
    edImovel->setText(nome(QStringLiteral("imoveis"), QStringLiteral("imovelid")));
    edComodo->setText(nome(QStringLiteral("locais"), QStringLiteral("localid")));
    edServico->setText(nome(QStringLiteral("itens"), QStringLiteral("servicoid")));
    edEquipamento->setText(nome(QStringLiteral("itens"), QStringLiteral("equipamentoid")));
    edContrato->setText(nome(QStringLiteral("contratos"), QStringLiteral("contratoid")));
}

void TformTarefasFormulario::mostrarHistorico()
{
    // Entries end their lines with a carriage return, which is turned into a line feed only in the
    // copy shown. No erro is passed, so a failed read shows the task's obs without a message.
    memoHistorico->setPlainText(
        historicoTarefa(formBanco().Banco(), id, registro().valor(QStringLiteral("obs")).toString())
            .replace(QLatin1Char('\r'), QLatin1Char('\n')));
}

// False leaves everything unsaved, with the focus on the field to correct. The start and the
// description are read from the register, the action from its box, as it has no column.
bool TformTarefasFormulario::validar()
{
    const RecusaTarefa r =
        validarTarefa(registro().valor(QStringLiteral("inicio")), registro().valor(QStringLiteral("descricao")).toString());
    if (r.recusada()) {
        mensagens().avisar(r.mensagem);
        (r.campo == CampoTarefa::Inicio ? static_cast<QWidget*>(edDataInicio) : edDescricao)->setFocus();
        return false;
    }
    // The trimmed text is measured, the same one gravarRegistro() stores; exactly 2500 characters
    // pass. Without this check nothing here would limit the action's length.
    if (obsagora->toPlainText().trimmed().size() > 2500) {
        mensagens().avisar(QStringLiteral("A ação pode ter no máximo 2500 caracteres."));
        obsagora->setFocus();
        return false;
    }
    return true;
}

// A task only being viewed is put into edit state before it is stored; a new one or one already in
// edit goes straight on. Callers have to stop on false, since the task was then not stored.
bool TformTarefasFormulario::btnSalvarClick()
{
    if (registro().estado() == RegistroBuffer::Estado::Navegando) registro().editar();
    return gravar();
}

bool TformTarefasFormulario::salvar() { return btnSalvarClick(); }

// Writes the history rows and the task in one transaction, so an action never enters the history
// without the task's obs, nor the other way round.
bool TformTarefasFormulario::gravarRegistro(QString* erro)
{
    const QString acao = obsagora->toPlainText().trimmed();
    // Kept to undo the change to the register: a rollback restores the database but not the
    // buffer.
    const QVariant obsAntes = registro().valor(QStringLiteral("obs"));
    // Taken once, so the time written in the entry's text and the date of its row agree.
    const QDateTime agora = QDateTime::currentDateTime();
    // Cleared before the attempt, so a failed save cannot leave the true of an earlier one for
    // aposGravar().
    m_acaoGravada = false;
    const bool ok = Transacao{.tentativas = 1}.executar(
        formBanco().Banco(),
        [&](QSqlDatabase& db, QString* e) {
            if (!acao.isEmpty()) {
                QString obs;
                if (!registrarHistoricoTarefa(db, id, lerSessao(&TSessaoGlobal::empresaId),
                                              lerSessao(&TSessaoGlobal::usuarioId), agora,
                                              entradaHistoricoTarefa(agora, lerSessao(&TSessaoGlobal::usuarioNome), acao),
                                              obsAntes.toString(), &obs, e))
                    return false;
                // Set before the task is written, so the new obs goes out in the same write as the
                // other columns.
                registro().definir(QStringLiteral("obs"), obs);
            }
            return registro().gravar(db, e);
        },
        erro);
    // Without this a retry would pass the failed entry as the old obs. With "A" before, the
    // register would hold the entry plus "A", and on a task without rows that whole text would be
    // imported as row 0 and the entry recorded once more.
    if (!ok && !acao.isEmpty()) registro().definir(QStringLiteral("obs"), obsAntes);
    m_acaoGravada = ok && !acao.isEmpty();
    return ok;
}

bool TformTarefasFormulario::aposGravar()
{
    // Each action enters the history once.
    if (m_acaoGravada) {
        // The box is emptied only after the action was stored; after a failed save the text stays
        // there for another try.
        obsagora->clear();
        btnSalvarAcoes->setEnabled(false);
        mostrarHistorico();
    }
    return true;
}

void TformTarefasFormulario::done(int resultado)
{
    // A typed description is a task the user means to keep, however the window is closed (a
    // click on the close button, Esc): it is saved as leaving the description saves it.
    const bool descrita = registro().estado() == RegistroBuffer::Estado::Inserindo &&
                          !edDescricao->toPlainText().trimmed().isEmpty();
    // A refused save keeps the window open, so a stored task whose description was erased cannot
    // be closed until it is filled in. A new task without a description is neither armazenada()
    // nor descrita, so it closes unsaved. Accepted skips the save.
    if (resultado != QDialog::Accepted && (armazenada() || descrita) && !btnSalvarClick()) return;
    TformFormularioBase::done(resultado);
}

// A date already filled in is kept, so a click on the label by mistake loses nothing. The value
// goes into the register, and exibirRegistro() brings it to the field; it is not written to the
// database here.
void TformTarefasFormulario::preencherAgora(const QString& coluna)
{
    if (!registro().valor(coluna).isNull()) return;
    registro().definir(coluna, QDateTime::currentDateTime());
    exibirRegistro();
}

void TformTarefasFormulario::escolherVinculo(CampoVinculo* campo, const QString& coluna,
                                             const std::function<QString()>& picker, const QString& textoCancelado)
{
    // A refused save stops here, before the picker opens, so the user corrects the task first.
    if (!btnSalvarClick()) return;
    const QString escolhido = picker();
    if (escolhido.isEmpty()) {
        // Closing the picker without a pick removes the link. The value is a null of type string,
        // so the column becomes null and not an empty text.
        registro().definir(coluna, QVariant(QMetaType(QMetaType::QString)));
        campo->setText(textoCancelado);
        return;
    }
    // The new id is only in the register at this point and reaches the database with the next
    // save, at the latest the one in done().
    registro().definir(coluna, escolhido);
    mostrarNomes();
}

void TformTarefasFormulario::btnCarregarPessoasClick()
{
    // A failed load leaves the list empty; the filter is tried again at the next change.
    gridPessoas->recarregar(consultaPessoasTarefa(id, cbFiltroStatus->currentData()));
}

// Runs on loading and after each window that may have changed the entries. Unlike the people list,
// a failed load is told to the user.
void TformTarefasFormulario::btnCarregarFinanceiroClick()
{
    QString erro;
    if (!gridFinanceiro->recarregar(consultaFinanceiroTarefa(id), QString(), &erro))
        mensagens().erro(QStringLiteral("Erro 172: ") + erro);
}

// The task is stored first because the link row holds its id; a new task dropped later would leave
// a link to nothing. The list is reloaded even when no person was picked.
void TformTarefasFormulario::adicionarPessoa()
{
    if (!btnSalvarClick()) return;
    const QString pessoa = escolherPessoa(this);
    if (!pessoa.isEmpty()) {
        QString erro;
        // Each result has its own case and there is no default, so a compiler that checks enum
        // switches can point out a value added later.
        switch (adicionarPessoaTarefa(formBanco().Banco(), id, pessoa, QDateTime::currentDateTime(), &erro)) {
        case ResultadoVinculo::JaAdicionado:
            mensagens().avisar(QStringLiteral("Esta pessoa já está adicionada na lista."));
            break;
        case ResultadoVinculo::Falhou:
            mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao adicionar a pessoa."), erro));
            break;
        case ResultadoVinculo::Adicionado: break;
        }
    }
    btnCarregarPessoasClick();
}

// The key of the current row is the id of the link, not of the person. exec() returns only when
// the link's window closes, so both lists are reloaded with its changes in place.
void TformTarefasFormulario::editarPessoa()
{
    if (!btnSalvarClick()) return;
    if (gridPessoas->temLinhas()) {
        TformTarefasVinculos v(this);
        v.id = gridPessoas->chaveAtual();
        v.exec();
    }
    btnCarregarFinanceiroClick();
    btnCarregarPessoasClick();
}

// The link row is not erased: its status becomes kVinculoRemovido, which hides it from the list
// and lets the person be added again. The task itself is not saved first, as only the link
// changes, and the list is reloaded only when the removal went through.
void TformTarefasFormulario::removerPessoa()
{
    if (!gridPessoas->temLinhas()) return;
    if (excluirLinha({.tabela = QStringLiteral("tarefasvinculos"),
                      .id = gridPessoas->chaveAtual(),
                      .permissao = textoPermissao(Permissao::CadastrarTarefas),
                      .rotulo = QStringLiteral("Vínculo"),
                      .novoStatus = kVinculoRemovido}))
        btnCarregarPessoasClick();
}

// The common frame of the financial buttons: store the task, run the action, reload the entries. A
// refused save means acao never runs, so no entry is booked on a task that does not exist yet.
void TformTarefasFormulario::abrirFinanceiro(const std::function<void()>& acao)
{
    if (!btnSalvarClick()) return;
    acao();
    btnCarregarFinanceiroClick();
}
