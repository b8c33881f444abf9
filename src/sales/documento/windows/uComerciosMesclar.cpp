/*
 * Lets the user mark open documents in a grid and brings them, one after another, into the
 * document the window was opened for, either by copying their items or by merging them whole. The
 * names run against the flow: comercioorigemid, shown in the "Origem" box, receives, and the rows
 * of GridDestino give. The opener fills comercioorigemid and acao before showing the window; the
 * show event then loads the header, takes the type from it and uses that type to list the
 * candidates. Confirming hands each marked id to the copy or merge function and sets
 * mesclagemConcluida only when all went through.
 */
#include "sales/documento/windows/uComerciosMesclar.h"

#include "core/data/conexao/uBanco.h"
#include "core/data/statusComercio.h"
#include "core/erros.h"
#include "core/mensagens.h"
#include "core/session/uVariaveisGlobais.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/windows/base/acoesControle.h"
#include "core/windows/base/controlesJanela.h"
#include "core/windows/base/uGradeConsulta.h"
#include "sales/documento/funcaoComercioMesclar.h"
#include "sales/documento/pagamento/funcaoComercioPagamentos.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Read-only boxes still take the focus by default; without it, Tab skips them and goes to the
// controls that can be used.
QLineEdit* caixaSomenteLeitura(QWidget* pai, const QString& nome)
{
    QLineEdit* e = campoSomenteLeitura(pai, nome);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}
}

// Builds the widgets only. No data is read here, because the opener sets comercioorigemid and acao
// after construction.
TformComerciosMesclar::TformComerciosMesclar(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formComerciosMesclar"), pai)
{
    setWindowTitle(QStringLiteral(",:: Mesclar Duas Negociações em Aberto ::."));
    resize(820, 560);
    auto* raiz = new QVBoxLayout(this);

    auto* origem = new QGroupBox(QStringLiteral("Origem"), this);
    auto* formOrigem = new QFormLayout(origem);
    edCodigo = caixaSomenteLeitura(origem, QStringLiteral("edCodigo"));
    edIdentificacao = caixaSomenteLeitura(origem, QStringLiteral("edIdentificacao"));
    edComanda = caixaSomenteLeitura(origem, QStringLiteral("edComanda"));
    edPessoa = caixaSomenteLeitura(origem, QStringLiteral("edPessoa"));
    edSubtotal = caixaSomenteLeitura(origem, QStringLiteral("edSubtotal"));
    formOrigem->addRow(QStringLiteral("Código"), edCodigo);
    formOrigem->addRow(QStringLiteral("Identificação"), edIdentificacao);
    formOrigem->addRow(QStringLiteral("Comanda"), edComanda);
    formOrigem->addRow(QStringLiteral("Pessoa"), edPessoa);
    formOrigem->addRow(QStringLiteral("Sub-total"), edSubtotal);
    raiz->addWidget(origem);

    auto* destino = new QGroupBox(QStringLiteral("Destino"), this);
    auto* colDestino = new QVBoxLayout(destino);
    lbEscolha = new QLabel(QStringLiteral("Escolha as negociações em aberto para transferir os itens para o pedido acima."),
                           destino);
    lbEscolha->setCursor(Qt::PointingHandCursor);
    // A click on the caption with any mouse button reads the candidates again, which also drops
    // the current marks.
    aoClicar(lbEscolha, [this] { carregarCandidatos(); }, Qt::AllButtons);
    colDestino->addWidget(lbEscolha);
    GridDestino = new TGradeConsulta(QStringLiteral("GridDestino"), destino);
    // In this mode a plain click adds or removes a row without Ctrl, so marks pile up; that is why
    // the popup offers to clear them all.
    GridDestino->setSelectionMode(QAbstractItemView::MultiSelection);
    GridDestino->definirColunas({{"comanda", QStringLiteral("Comanda"), 70},
                                 {"pedido", QStringLiteral("Pedido"), 70},
                                 {"identificacao", QStringLiteral("Identificação"), 200},
                                 {"pessoa", QStringLiteral("Pessoa"), 200},
                                 {"subtotal", QStringLiteral("Sub-total"), 100, FormatoCampo::Moeda}});
    colDestino->addWidget(GridDestino, 1);
    raiz->addWidget(destino, 1);

    PopDestino = new QMenu(GridDestino);
    MenuDesmarcarTodos = PopDestino->addAction(QStringLiteral("Desmarcar Todos..."));
    GridDestino->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GridDestino, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopDestino->popup(GridDestino->viewport()->mapToGlobal(p)); });
    connect(MenuDesmarcarTodos, &QAction::triggered, this, &TformComerciosMesclar::DesmarcarTodosClick);
    // A double click confirms every marked row, not just the one under the pointer.
    connect(GridDestino, &QAbstractItemView::doubleClicked, this, [this] { btnConfirmarClick(); });

    btnConfirmar = new QPushButton(QStringLiteral("Confirmar a União"), this);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar [ESC]"), this);
    raiz->addLayout(linhaBotoesDireita({btnConfirmar, btnCancelar}));
    connect(btnConfirmar, &QPushButton::clicked, this, &TformComerciosMesclar::btnConfirmarClick);
    connect(btnCancelar, &QPushButton::clicked, this, [this] { reject(); });
    atalho(Qt::Key_Escape, [this] { reject(); });
}

// Each showing starts afresh: the result is zeroed, so the opener cannot read that of an earlier
// run.
void TformComerciosMesclar::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // Spontaneous events come from the window system, for instance on restoring a minimized
    // window. Loading again then would lose the rows the user has marked.
    if (e->spontaneous()) return;
    mesclagemConcluida = 0;
    // The closing is put off to the event loop. exec() shows the dialog before it starts its loop,
    // so a reject() made right here would come too early to end it.
    if (!carregar()) QTimer::singleShot(0, this, [this] { reject(); });
}

// Reads the receiving document, then the candidates. The order matters: carregarCandidatos uses
// comerciotipo, which is only known after the query.
bool TformComerciosMesclar::carregar()
{
    if (comercioorigemid.isEmpty()) mensagens().informar(QStringLiteral("Erro: Comércio ID não informado"));
    if (acao.isEmpty()) mensagens().informar(QStringLiteral("Erro: ação não informada"));
    QSqlQuery q(formBanco().Banco());
    // The LEFT JOIN keeps a document that has no person; the name is then null and its box stays
    // empty. The values below are read by position, with the name as 4, after the subtotal as 3.
    q.prepare(QStringLiteral("SELECT c.\"tipo\", c.\"identificacao\", c.\"comanda\", c.\"subtotal\", p.\"nome\" "
                             "FROM \"comercios\" c LEFT JOIN \"pessoas\" p ON p.\"id\" = c.\"pessoaid\" "
                             "WHERE c.\"id\" = ? AND c.\"empresaid\" = ? AND c.\"status\" = ?"));
    q.addBindValue(comercioorigemid);
    q.addBindValue(lerSessao(&TSessaoGlobal::empresaId));
    q.addBindValue(kStatusComercioAberto);
    // A document that is missing, closed or of another company closes the window.
    if (!q.exec() || !q.next()) return false;
    comerciotipo = QString::number(q.value(0).toInt());
    edCodigo->setText(codigoPedido(comercioorigemid));
    edIdentificacao->setText(q.value(1).toString());
    edComanda->setText(q.value(2).toString());
    edPessoa->setText(q.value(4).toString());
    // The subtotal is for display only, so a value that cannot be formatted empties its box and
    // does not stop the loading.
    try {
        edSubtotal->setText(floatParaMoeda(q.value(3).toDouble()));
    } catch (const ErroConversao&) {
        edSubtotal->clear();
    }
    carregarCandidatos();
    if (!GridDestino->temLinhas()) {
        mensagens().informar(QStringLiteral("Não existe outras negociações em aberto no momento!"));
        return false;
    }
    return true;
}

// Runs on showing, on a click on the caption and after a failed document. All rows are fetched at
// once and the selection is cleared, so no mark survives on a row that may now hold another
// document.
void TformComerciosMesclar::carregarCandidatos()
{
    QString erro;
    const ConsultaSQL c =
        consultaCandidatosMesclar(acao, comercioorigemid, comerciotipo.toInt(), lerSessao(&TSessaoGlobal::empresaId));
    if (!GridDestino->recarregar(c, QString(), &erro)) mensagens().erro(erro);
    GridDestino->modelo()->buscarTodas();
    GridDestino->clearSelection();
}

void TformComerciosMesclar::DesmarcarTodosClick() { GridDestino->clearSelection(); }

// An empty list closes the window, while a list with nothing marked only warns and stays open for
// a choice.
void TformComerciosMesclar::btnConfirmarClick()
{
    if (!GridDestino->temLinhas()) {
        mensagens().informar(QStringLiteral("Nenhum pedido aberto disponível"));
        reject();
        return;
    }
    QList<int> linhas;
    for (const QModelIndex& i : GridDestino->selectionModel()->selectedRows()) linhas << i.row();
    if (linhas.isEmpty()) {
        mensagens().informar(QStringLiteral("Você precisa selecionar pelo menos 1 item da lista."));
        return;
    }
    // The selection model does not promise rows in list order. Sorted, marks on rows 4, 1 and 2
    // are handled as 1, 2, 4, the order the user sees.
    std::sort(linhas.begin(), linhas.end());
    const QString atual = codigoPedido(comercioorigemid);
    const bool copiar = acao == kAcaoCopiar;
    // The ids are copied out before anything is written, so the loop no longer depends on the
    // grid, which a failure fills again.
    QStringList ids;
    for (int linha : linhas) ids << GridDestino->modelo()->valor(linha, "id").toString();
    for (const QString& candidato : ids) {
        const QString codigo = codigoPedido(candidato);
        QString erro;
        bool recusado = false;
        // The copy answers with a number and the merge with a bool. Zero from the copy still
        // counts as success; only a negative number is a failure.
        const bool ok = copiar ? comercioCopiarItens(candidato, comercioorigemid, &erro, &recusado) >= 0
                               : comercioMesclar(candidato, comercioorigemid, &erro, &recusado);
        if (!ok) {
            // A refusal brings a text meant for the user and is shown as a warning as it stands;
            // other failures get a plain sentence with the number of the document, and the error
            // goes in as technical detail.
            if (recusado) mensagens().avisar(erro);
            else mensagens().erro(comDetalheTecnico(QStringLiteral("Não foi possível ") +
                                                   (copiar ? QStringLiteral("copiar os itens da negociação #")
                                                           : QStringLiteral("unir o pedido #")) +
                                                   codigo + QStringLiteral(": nada foi alterado nele."),
                                               erro));
            // With three documents marked and the second failing, the first stays done, the third
            // is not tried and mesclagemConcluida remains 0. The list is read again for the next
            // attempt.
            carregarCandidatos();
            return;
        }
        if (copiar)
            mensagens().informar(QStringLiteral("Itens da Negociação #") + codigo +
                                 QStringLiteral(" foram incluídos com sucesso na ") + atual + QStringLiteral("."));
        else
            mensagens().informar(QStringLiteral("O pedido #") + codigo +
                                 QStringLiteral(" foi cancelado e os itens e lancamentos foram movidos para o pedido #") +
                                 atual);
    }
    mesclagemConcluida = 1;
    accept();
}
