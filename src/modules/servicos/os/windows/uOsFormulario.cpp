/*
 * Runs the service-order window, where the order's row sits in the base form's record buffer and
 * the grids are filled from it. Loading goes through aoCarregar, which reads the client, tasks,
 * document items and statement in turn. Actions that attach something to the order call salvarOs
 * first, so its row exists before another window uses its id, and reload the affected lists
 * afterwards. The window closes by two paths: encerrar checks the order, marks it closed and saves
 * it, while a rejected dialog passes through done, which saves an order already stored.
 */
#include "modules/servicos/os/windows/uOsFormulario.h"

#include "core/access/funcaoPermissoes.h"
#include "core/access/tabelaPermissoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/records/ganchosCadastros.h"
#include "sales/ganchosVendas.h"
#include "core/mensagens.h"
#include "core/records/funcaoObterNomeID.h"
#include "core/records/modeloConsulta.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/windows/base/uGradeConsulta.h"
#include "modules/servicos/windows/campoVinculo.h"
#include "modules/servicos/windows/abrirPorNome.h"
#include "modules/servicos/tarefas/windows/uTarefasFormulario.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {


// Describes one document's part of the window: its button and the tab with the grid of its items.
// documento links both to the row of documentosOs that gives the id column.
struct AbaDocumento
{
    DocumentoOs documento;
    QString botao, nomeBotao, aba, nomeGrade;
    QList<ColunaGrade> colunas;
};

// List order is the order of the tabs: sale, production, purchase, stock issue. Each DocumentoOs
// value needs an entry, because carregarItens and the button row take their widgets from the
// hashes filled from this list and expect them to be there.
const QList<AbaDocumento>& abasDocumentos()
{
    // Shared by production and stock issue, whose tabs show no prices. The static list copies it
    // on the first call, so it may be a local.
    const QList<ColunaGrade> simples = {{"descricao", QStringLiteral("Descrição"), 300},
                                        {"quantidade", QStringLiteral("Quantidade"), 100}};
    static const QList<AbaDocumento> abas = {
        {DocumentoOs::Venda, QStringLiteral("Venda"), QStringLiteral("btnVenda"), QStringLiteral("Itens Vendidos"),
         QStringLiteral("gridItensVendidos"),
         {{"descricao", QStringLiteral("Descrição"), 300},
          {"quantidade", QStringLiteral("Quantidade"), 100},
          {"vendaunitario", QStringLiteral("Venda (Unitário)"), 110, FormatoCampo::Moeda},
          {"vendatotal", QStringLiteral("Venda (Total)"), 110, FormatoCampo::Moeda}}},
        {DocumentoOs::Producao, QStringLiteral("Produção"), QStringLiteral("btnProducao"),
         QStringLiteral("Itens Produzidos"), QStringLiteral("gridItensProduzidos"), simples},
        {DocumentoOs::Compra, QStringLiteral("Compra"), QStringLiteral("btnCompra"),
         QStringLiteral("Itens da Comprados"), QStringLiteral("gridItensComprados"),
         {{"descricao", QStringLiteral("Descrição"), 300},
          {"quantidade", QStringLiteral("Quantidade"), 100},
          {"compraunitario", QStringLiteral("Compra (Unitário)"), 110, FormatoCampo::Moeda},
          {"compratotal", QStringLiteral("Compra (Total)"), 110, FormatoCampo::Moeda}}},
        {DocumentoOs::Saida, QStringLiteral("Saída"), QStringLiteral("btnSaida"), QStringLiteral("Itens Saída"),
         QStringLiteral("gridItensSaida"), simples},
    };
    return abas;
}
}

// The order of construction matters: abas must exist before the pages, which take it as their
// parent, and the pages create the grids that aoCarregar fills later.
TformOsFormulario::TformOsFormulario(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formOsFormulario"), QStringLiteral("os"), pai)
{
    // Closing is this window's own rule (it saves, or asks, itself).
    m_perguntarAoFechar = false;
    setWindowTitle(QStringLiteral(".:: Ordem de Serviço - Formulário ::."));
    resize(1000, 660);
    escolherPessoa = [](QWidget* janela) { return ganchosCadastros().escolherPessoa(janela); };

    QWidget* topo = montarTopo();
    abas = new QTabWidget(this);
    abas->setObjectName(QStringLiteral("abas"));
    // Must stay the first tab: aoMostrar and encerrar select the tasks by index 0.
    abas->addTab(paginaTarefas(), QStringLiteral("Tarefas"));
    abas->addTab(paginaExtrato(), QStringLiteral("Extrato Financeiro"));
    for (const AbaDocumento& a : abasDocumentos()) {
        auto* pagina = new QWidget(abas);
        auto* l = new QVBoxLayout(pagina);
        auto* g = new TGradeConsulta(a.nomeGrade, pagina);
        g->definirColunas(a.colunas);
        l->addWidget(g);
        gradesDocumentos.insert(a.documento, g);
        abas->addTab(pagina, a.aba);
    }

    // The base form's own save and cancel buttons are hidden because here saving happens with the
    // keys, before linked actions and on closing.
    btnSalvar->hide();
    btnCancelar->hide();
    btnEncerrar = criarBotao(QStringLiteral("Encerrar O.S."), QStringLiteral("btnEncerrar"), barraBotoes());
    btnFechar = criarBotao(QStringLiteral("Fechar Janela [ESC]"), QStringLiteral("btnFechar"), barraBotoes());
    barraBotoes()->layout()->addWidget(btnEncerrar);
    barraBotoes()->layout()->addWidget(btnFechar);
    connect(btnEncerrar, &QPushButton::clicked, this, &TformOsFormulario::encerrar);
    // Goes through reject to done, so this button saves an order that is already stored instead of
    // discarding its edits.
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(topo);
    layout->addWidget(abas, 1);
    layout->addWidget(barraBotoes());
}

QWidget* TformOsFormulario::montarTopo()
{
    auto* topo = new QWidget(this);
    auto* lt = new QGridLayout(topo);
    edCliente = new CampoVinculo(QStringLiteral("edCliente"), topo);
    edCliente->aoEscolher = [this] { escolherCliente(); };
    // The cast gives null if criarCampo returns another widget type, so the format asked for and
    // the member's type have to change together.
    edAbertura = qobject_cast<QDateTimeEdit*>(
        criarCampo(topo, {.coluna = "abertura", .formato = FormatoEdicao::DataHora, .nome = "edAbertura"}));
    edFechamento = qobject_cast<QDateTimeEdit*>(
        criarCampo(topo, {.coluna = "fechamento", .formato = FormatoEdicao::DataHora, .nome = "edFechamento"}));
    lbAbertura = criarRotuloClicavel(QStringLiteral("Abertura"), QStringLiteral("lbAbertura"), topo);
    lbFechamento = criarRotuloClicavel(QStringLiteral("Fechamento"), QStringLiteral("lbFechamento"), topo);
    lbstatus = new QLabel(topo);
    lbstatus->setObjectName(QStringLiteral("lbstatus"));
    lt->addWidget(new QLabel(QStringLiteral("Cliente [F9]"), topo), 0, 0);
    lt->addWidget(edCliente, 1, 0);
    lt->addWidget(lbAbertura, 0, 1);
    lt->addWidget(edAbertura, 1, 1);
    lt->addWidget(lbFechamento, 0, 2);
    lt->addWidget(edFechamento, 1, 2);
    lt->addWidget(lbstatus, 1, 3);
    edDescricao = qobject_cast<QPlainTextEdit*>(
        criarCampo(topo, {.coluna = "descricao", .nome = "edDescricao", .tipo = TipoCampo::Memo,
                          .mensagemTamanho = "A descrição pode ter no máximo %1 caracteres."}));
    edDescricao->setMaximumHeight(80);
    lt->addWidget(new QLabel(QStringLiteral("Descrição"), topo), 2, 0, 1, 4);
    lt->addWidget(edDescricao, 3, 0, 1, 4);
    auto* nota = new QLabel(QStringLiteral("Você pode usar o campo descrição para descrever de forma resumida as "
                                           "atividades a serem realizadas nesta Ordem de Serviço"),
                            topo);
    nota->setWordWrap(true);
    lt->addWidget(nota, 4, 0, 1, 4);
    auto* docs = new QHBoxLayout;
    for (const AbaDocumento& a : abasDocumentos()) {
        // Made in tab order but only stored here; the next loop lays them out in another order,
        // sale, purchase, production, stock issue, which is why they go through the hash.
        QPushButton* b = criarBotao(a.botao, a.nomeBotao, topo);
        botoesDocumentos.insert(a.documento, b);
        connect(b, &QPushButton::clicked, this, [this, d = a.documento] { abrirDocumento(d); });
    }
    for (DocumentoOs d : {DocumentoOs::Venda, DocumentoOs::Compra, DocumentoOs::Producao, DocumentoOs::Saida})
        docs->addWidget(botoesDocumentos.value(d));
    docs->addStretch(1);
    lt->addLayout(docs, 5, 0, 1, 4);

    atalho(QKeySequence(Qt::Key_F9), [this] { escolherCliente(); });
    connect(lbAbertura, &QPushButton::clicked, this, [this] { preencherAgora(QStringLiteral("abertura")); });
    connect(lbFechamento, &QPushButton::clicked, this, [this] { preencherAgora(QStringLiteral("fechamento")); });
    return topo;
}

QWidget* TformOsFormulario::paginaTarefas()
{
    auto* tarefas = new QWidget(abas);
    auto* ltar = new QVBoxLayout(tarefas);
    auto* barraTarefas = new QHBoxLayout;
    btnConcluida = criarBotao(QStringLiteral("Concluída"), QStringLiteral("btnConcluida"), tarefas);
    btnPendente = criarBotao(QStringLiteral("Pendente"), QStringLiteral("btnPendente"), tarefas);
    btnAdicionarTarefa = criarBotao(QStringLiteral("Adicionar"), QStringLiteral("btnAdicionarTarefa"), tarefas);
    barraTarefas->addStretch(1);
    for (QPushButton* b : {btnConcluida, btnPendente, btnAdicionarTarefa}) barraTarefas->addWidget(b);
    gridTarefas = new TGradeConsulta(QStringLiteral("gridTarefas"), tarefas);
    // The keys must match column names of consultaTarefasPor: the ones ending in nome are aliases
    // made there, the others come straight from tarefas.
    gridTarefas->definirColunas({{"statusnome", QStringLiteral("Status"), 90, FormatoCampo::Texto},
                                 {"descricao", QStringLiteral("Descrição"), 250},
                                 {"responsavelnome", QStringLiteral("Responsável"), 150},
                                 {"serviconome", QStringLiteral("Serviço"), 150},
                                 {"imovelnome", QStringLiteral("Imóvel"), 120},
                                 {"comodonome", QStringLiteral("Local"), 120},
                                 {"inicio", QStringLiteral("Início"), 130},
                                 {"conclusaoprevista", QStringLiteral("Previsão"), 130},
                                 {"conclusaoefetiva", QStringLiteral("Conclusão"), 130}});
    ltar->addLayout(barraTarefas);
    ltar->addWidget(gridTarefas, 1);
    connect(btnConcluida, &QPushButton::clicked, this, [this] { marcarTarefa(true); });
    connect(btnPendente, &QPushButton::clicked, this, [this] { marcarTarefa(false); });
    connect(btnAdicionarTarefa, &QPushButton::clicked, this, [this] { abrirTarefa(true); });
    connect(gridTarefas, &QTableView::doubleClicked, this, [this] { abrirTarefa(false); });
    return tarefas;
}

QWidget* TformOsFormulario::paginaExtrato()
{
    auto* extrato = new QWidget(abas);
    auto* lext = new QVBoxLayout(extrato);
    auto* barraExtrato = new QHBoxLayout;
    lbExtrato = criarRotuloClicavel(QStringLiteral("Extrato dos Lançamentos Financeiros"), QStringLiteral("lbExtrato"), extrato);
    btnGerar = criarBotao(QStringLiteral("Gerar"), QStringLiteral("btnGerar"), extrato);
    btnAdicionarLancamento = criarBotao(QStringLiteral("Adicionar"), QStringLiteral("btnAdicionarLancamento"), extrato);
    btnEditarLancamento = criarBotao(QStringLiteral("Editar"), QStringLiteral("btnEditarLancamento"), extrato);
    btnExtrato = criarBotao(QStringLiteral("Extrato"), QStringLiteral("btnExtrato"), extrato);
    barraExtrato->addWidget(lbExtrato);
    barraExtrato->addStretch(1);
    for (QPushButton* b : {btnGerar, btnAdicionarLancamento, btnEditarLancamento, btnExtrato}) barraExtrato->addWidget(b);
    gridExtrato = new TGradeConsulta(QStringLiteral("gridExtrato"), extrato);
    gridExtrato->definirColunas(colunasLancamentosVinculados());
    lext->addLayout(barraExtrato);
    lext->addWidget(gridExtrato, 1);

    connect(lbExtrato, &QPushButton::clicked, this, &TformOsFormulario::carregarExtrato);
    connect(btnGerar, &QPushButton::clicked, this, [this] {
        abrirFinanceiro([this] {
            ganchosVendas().gerarParcelas(
                this, {{QStringLiteral("contratoid"), coluna(QStringLiteral("contratoid"))}, {QStringLiteral("osid"), id}});
        });
    });
    connect(btnAdicionarLancamento, &QPushButton::clicked, this, [this] {
        abrirFinanceiro([this] {
            // The id is drawn here and osid ties the new entry to the order; contract and project
            // are passed on from the order's own columns.
            abrirLancamento(this, {.id = novoId(),
                                   .caixaid = lerSessao(&TSessaoGlobal::caixaId),
                                   .contratoid = coluna(QStringLiteral("contratoid")),
                                   .projetoid = coluna(QStringLiteral("projetoid")),
                                   .osid = id});
        });
    });
    const auto editarLancamento = [this] {
        abrirFinanceiro([this] {
            // Checked inside the action, after the save, so an empty list still saves the order
            // but opens nothing.
            if (gridExtrato->temLinhas())
                abrirLancamento(this, {.id = gridExtrato->chaveAtual()});
        });
    };
    connect(btnEditarLancamento, &QPushButton::clicked, this, editarLancamento);
    connect(gridExtrato, &QTableView::doubleClicked, this, editarLancamento);
    // The order's own entries and those of its documents: the same rows as the statement.
    connect(btnExtrato, &QPushButton::clicked, this, [this] {
        abrirFinanceiro([this] {
            QStringList documentos;
            for (const DefinicaoDocumentoOs& d : documentosOs()) documentos << coluna(d.coluna);
            ExtratoLancamentos extrato;
            extrato.osid = id;
            extrato.documentos = documentos;
            abrirExtrato(this, extrato);
        });
    });
    return extrato;
}

QString TformOsFormulario::permissao() const { return textoPermissao(Permissao::IniciarOrdensServicos); }

bool TformOsFormulario::aoMostrar()
{
    abas->setCurrentIndex(0);
    const bool venda = vendaDisponivel();
    // One test serves all four buttons, because abrirDocumento opens every document through
    // abrirVenda.
    for (QPushButton* b : std::as_const(botoesDocumentos)) b->setEnabled(venda);
    btnGerar->setEnabled(ganchosVendas().gerarParcelas.definido());
    btnAdicionarLancamento->setEnabled(lancamentoDisponivel());
    btnEditarLancamento->setEnabled(lancamentoDisponivel());
    btnExtrato->setEnabled(extratoDisponivel());
    return true;
}

QVariantMap TformOsFormulario::valoresNovo() const
{
    // The braces fill PredefinicoesOs by position. All five members are QString, so a swapped pair
    // would compile and store one id in the other's column; keep the order of the declaration.
    return valoresNovaOs({pessoaid, contratoid, projetoid, chamadoid, descricao}, lerSessao(&TSessaoGlobal::empresaId),
                         lerSessao(&TSessaoGlobal::usuarioId), QDateTime::currentDateTime());
}

// Reads a column of the loaded record as text; a null value becomes an empty string, which the
// callers take as no client or no document. The cast is needed because registro() is not const,
// and nothing is changed through it.
QString TformOsFormulario::coluna(const QString& nome) const
{
    return const_cast<TformOsFormulario*>(this)->registro().valor(nome).toString();
}

// Pairs a document with the id in its column, such as Saida with the text of consumoid. Columns
// without an id still get a key, with an empty string that bloqueioEncerramentoOs skips.
QHash<DocumentoOs, QString> TformOsFormulario::idsDocumentos() const
{
    QHash<DocumentoOs, QString> ids;
    for (const DefinicaoDocumentoOs& d : documentosOs()) ids.insert(d.documento, coluna(d.coluna));
    return ids;
}

// True once the order has a row in the database, whether viewed or being edited. done relies on
// it: a new order that was never saved can be closed without creating it.
bool TformOsFormulario::armazenada() const
{
    const auto e = const_cast<TformOsFormulario*>(this)->registro().estado();
    return e == RegistroBuffer::Estado::Navegando || e == RegistroBuffer::Estado::Editando;
}

// The order's id and columns must be loaded by now, since the lists are queried with them. A list
// that fails shows its message and the others are still loaded.
void TformOsFormulario::aoCarregar()
{
    mostrarCliente();
    carregarTarefas();
    for (const DefinicaoDocumentoOs& d : documentosOs()) carregarItens(d.documento);
    carregarExtrato();
}

void TformOsFormulario::mostrarCliente()
{
    const QString cliente = coluna(QStringLiteral("pessoaid"));
    edCliente->setText(cliente.isEmpty() ? QString() : obterNomeID(QStringLiteral("pessoas"), QStringLiteral("nome"), cliente, QString()));
    // A null status converts to 0 and shows ABERTA, while a value unknown to rotuloStatusOs leaves
    // the label empty.
    lbstatus->setText(rotuloStatusOs(registro().valor(QStringLiteral("status")).toInt()));
}

void TformOsFormulario::carregarTarefas()
{
    QString erro;
    if (!gridTarefas->recarregar(consultaTarefasOs(id), QString(), &erro))
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar as tarefas."), erro));
}

// Goes from document to column to id to lines: Compra gives compraid, whose value selects the
// comerciositens rows for the purchase grid.
void TformOsFormulario::carregarItens(DocumentoOs documento)
{
    QString erro;
    if (!gradesDocumentos.value(documento)->recarregar(consultaItensDocumentoOs(coluna(documentoOs(documento).coluna)),
                                                        QString(), &erro))
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar os itens."), erro));
}

void TformOsFormulario::carregarExtrato()
{
    QStringList documentos;
    for (const DefinicaoDocumentoOs& d : documentosOs()) documentos << coluna(d.coluna);
    QString erro;
    if (!gridExtrato->recarregar(consultaExtratoOs(id, documentos), QString(), &erro))
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao carregar o extrato."), erro));
}

// Reads the record buffer and moves the focus to the field refused. Only two fields can be
// refused, so anything but the opening means the description.
bool TformOsFormulario::validar()
{
    const RecusaOs r = validarOs(registro().valor(QStringLiteral("abertura")), coluna(QStringLiteral("descricao")));
    if (!r.recusada()) return true;
    mensagens().avisar(r.mensagem);
    (r.campo == CampoOs::Abertura ? static_cast<QWidget*>(edAbertura) : edDescricao)->setFocus();
    return false;
}

// The common save behind the keys, the linked actions and the closing. Callers return at once on
// false, so no linked window opens for an order that was not saved.
bool TformOsFormulario::salvarOs()
{
    // A record that is only being viewed is switched to editing before gravar; a new or already
    // edited one keeps its state.
    if (registro().estado() == RegistroBuffer::Estado::Navegando) registro().editar();
    if (!gravar()) return false;
    lbstatus->setText(rotuloStatusOs(registro().valor(QStringLiteral("status")).toInt()));
    return true;
}

// The save keys only save: closing the order is its own button, never a key.
bool TformOsFormulario::salvar() { return salvarOs(); }

// Leaving without acceptance saves a stored order first, and a failed save returns before the base
// call, so the window stays open with the edits. Acceptance comes from encerrar, which has already
// saved, so the order is not saved twice.
void TformOsFormulario::done(int resultado)
{
    if (resultado != QDialog::Accepted && armazenada() && !salvarOs()) return;
    TformFormularioBase::done(resultado);
}

void TformOsFormulario::preencherAgora(const QString& nome)
{
    // A time already set is kept; to take the current one it has to be cleared first.
    if (!registro().valor(nome).isNull()) return;
    registro().definir(nome, QDateTime::currentDateTime());
    exibirRegistro();
}

void TformOsFormulario::escolherCliente()
{
    const QString escolhido = escolherPessoa(this);
    // An empty pick is stored as a null string, so the column holds null rather than an empty
    // text.
    registro().definir(QStringLiteral("pessoaid"),
                       escolhido.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(escolhido));
    // The pick is stored at once (a new order comes into being here), without the save's checks.
    QString erro;
    if (!registro().gravar(formBanco().Banco(), &erro)) {
        // This text marks a record that changed in the meantime: the window warns, loads it again
        // and returns, while other errors show their technical detail.
        if (erro == kMensagemRegistroAlterado) {
            mensagens().avisar(erro);
            carregarRegistro();
            return;
        }
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao salvar o registro."), erro));
    }
    mostrarCliente();
}

// The order is saved first so that its row, with the reserved id of the document, exists before
// the sale window works under that id.
void TformOsFormulario::abrirDocumento(DocumentoOs documento)
{
    if (!salvarOs()) return;
    const DefinicaoDocumentoOs& d = documentoOs(documento);
    // The sale window is kept for the whole run: shown here, never freed here.
    abrirVenda(this, {.id = coluna(d.coluna),
                      .tipo = d.tipoComercio,
                      .pessoaid = coluna(QStringLiteral("pessoaid")),
                      .contratoid = coluna(QStringLiteral("contratoid")),
                      .projetoid = coluna(QStringLiteral("projetoid"))});
    carregarItens(documento);
    carregarExtrato();
}

// A new task needs the order saved, since it refers to it by osid; an existing one needs only a
// current row and leaves the order unsaved.
void TformOsFormulario::abrirTarefa(bool nova)
{
    if (nova && !salvarOs()) return;
    if (!nova && !gridTarefas->temLinhas()) return;
    TformTarefasFormulario t(this);
    if (nova) {
        t.id = novoId();
        t.osid = id;
        t.contratoid = coluna(QStringLiteral("contratoid"));
        t.projetoid = coluna(QStringLiteral("projetoid"));
        t.chamadoid = coluna(QStringLiteral("chamadoid"));
    } else {
        t.id = gridTarefas->chaveAtual();
        t.osid = gridTarefas->valorAtual(QStringLiteral("osid")).toString();
    }
    t.exec();
    carregarTarefas();
}

void TformOsFormulario::marcarTarefa(bool concluida)
{
    if (!gridTarefas->temLinhas()) return;
    const QString tarefa = gridTarefas->chaveAtual();
    QString erro;
    switch (marcarTarefaOs(formBanco().Banco(), tarefa, concluida, QDateTime::currentDateTime(), &erro)) {
    case ResultadoTarefaOs::NaoLocalizada:
        mensagens().avisar(QStringLiteral("Ocorreu um erro ao salvar esta tarefa. #id Não Localizado"));
        break;
    case ResultadoTarefaOs::Falhou:
        mensagens().erro(comDetalheTecnico(QStringLiteral("Ocorreu um erro ao salvar esta tarefa."), erro));
        break;
    case ResultadoTarefaOs::Gravada: break;
    }
    // Also runs after a failure: a task no longer found then leaves the list.
    carregarTarefas();
}

// The frame for the financial buttons: save, act, reload. If the save fails, acao is not run.
void TformOsFormulario::abrirFinanceiro(const std::function<void()>& acao)
{
    if (!salvarOs()) return;
    acao();
    carregarExtrato();
}

// The steps run from permission through required fields, pending tasks and open documents to the
// change itself. Each obstacle returns with the status untouched, so the user presses the button
// again once it is cleared.
void TformOsFormulario::encerrar()
{
    if (!verificarPermissao(Permissao::FinalizarOrdensServicos, true)) return;
    // A closed order is checked like any save: no order is closed without its opening and
    // description.
    if (!validar()) return;
    const BloqueioEncerramento b = bloqueioEncerramentoOs(formBanco().Banco(), id, idsDocumentos());
    switch (b.motivo) {
    case BloqueioEncerramento::Motivo::TarefaPendente:
        mensagens().avisar(b.mensagem);
        abas->setCurrentIndex(0);
        return;
    case BloqueioEncerramento::Motivo::DocumentoAberto:
        mensagens().avisar(b.mensagem);
        // Takes the user straight to the document that blocks; closing is not resumed on return.
        abrirDocumento(b.documento);
        return;
    case BloqueioEncerramento::Motivo::Falhou:
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao verificar a Ordem de Serviço."), b.mensagem));
        return;
    case BloqueioEncerramento::Motivo::Nenhum: break;
    }
    // Kept so that a failed save can be undone in the buffer. Without it the status would stay at
    // 1 while the stored order is open, and a later save, such as the one in done, would store it
    // as closed.
    const QVariant antes = registro().valor(QStringLiteral("status"));
    const QVariant fechamentoAntes = registro().valor(QStringLiteral("fechamento"));
    registro().definir(QStringLiteral("status"), kOsFechada);
    // A closed order says when it closed: a closing time not typed is the moment it closes.
    if (fechamentoAntes.isNull()) registro().definir(QStringLiteral("fechamento"), QDateTime::currentDateTime());
    if (!salvarOs()) {
        registro().definir(QStringLiteral("status"), antes);
        registro().definir(QStringLiteral("fechamento"), fechamentoAntes);
        return;
    }
    mensagens().informar(QStringLiteral("Ordem de Serviço finalizada com Sucesso!"));
    // Accepting makes done skip its own save.
    accept();
}
