/*
 * Keeps a fixed set of panels, built once and refilled from the pending list, with the order id of
 * each slot held in m_pedidoIds. Slots count from 1 in the methods and from 0 in the arrays, so
 * slot 3 is index 2. Showing the window loads the list; a button click goes through aceitarPedido
 * or recusarPedido to alterarStatus, or to recusarPedidosDaMesa, and a completed decision loads it
 * again. An empty id marks an unused slot, and the handlers do nothing for one.
 */
#include "servers/zambrel/windows/uPedidosPendentes.h"

#include "core/mensagens.h"
#include "servers/zambrel/pedidos/impressaoZambrel.h"
#include "servers/zambrel/pedidos/pendentesZambrel.h"
#include "sales/documento/funcaoComercioTotais.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TformPedidosPendentes::TformPedidosPendentes(std::function<bool()> somAtivo, std::function<void(const QString&)> tocarSom,
                                             QWidget* parent)
    : QDialog(parent), m_somAtivo(std::move(somAtivo)), m_tocarSom(std::move(tocarSom))
{
    setObjectName(QStringLiteral("formPedidosPendentes"));
    setWindowTitle(QStringLiteral(".:: Pedidos Online / Delivery ::."));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto* layout = new QVBoxLayout(this);
    // The panel group: one panel per order, a caption button over its body; expanding one
    // collapses the others.
    CategoryPanelGroup1 = new QWidget(this);
    auto* grupo = new QVBoxLayout(CategoryPanelGroup1);
    grupo->setContentsMargins(0, 0, 0, 0);
    // The panels are made once and stay hidden until a load fills them, so the k captured by the
    // buttons stays valid whatever order the slot holds.
    for (int k = 0; k < kPaineis; ++k) {
        auto* painel = new QWidget(CategoryPanelGroup1);
        painel->setProperty("tag", k + 1);
        auto* v = new QVBoxLayout(painel);
        v->setContentsMargins(0, 0, 0, 0);
        m_cabecalhos[k] = new QPushButton(painel);
        m_cabecalhos[k]->setStyleSheet(QStringLiteral("text-align: left; font-weight: bold;"));
        connect(m_cabecalhos[k], &QPushButton::clicked, this, [this, k] { expandir(k + 1); });
        m_corpos[k] = new QWidget(painel);
        auto* corpo = new QVBoxLayout(m_corpos[k]);
        m_memos[k] = new QPlainTextEdit(m_corpos[k]);
        m_memos[k]->setReadOnly(true);
        m_memos[k]->setStyleSheet(QStringLiteral("QPlainTextEdit { font-family: monospace; }"));
        auto* botoes = new QHBoxLayout;
        auto* aceitar = new QPushButton(QStringLiteral("Aceitar"), m_corpos[k]);
        auto* recusar = new QPushButton(QStringLiteral("Recusar"), m_corpos[k]);
        aceitar->setProperty("tag", k + 1);
        recusar->setProperty("tag", k + 1);
        connect(aceitar, &QPushButton::clicked, this, [this, k] { aceitarPedido(k + 1); });
        connect(recusar, &QPushButton::clicked, this, [this, k] { recusarPedido(k + 1); });
        auto* recusarMesa = new QPushButton(QStringLiteral("Recusar todos da mesa"), m_corpos[k]);
        recusarMesa->setObjectName(QStringLiteral("recusarMesa%1").arg(k + 1));
        connect(recusarMesa, &QPushButton::clicked, this, [this, k] { recusarPedidosDaMesa(k + 1); });
        botoes->addWidget(aceitar);
        botoes->addWidget(recusar);
        botoes->addWidget(recusarMesa);
        corpo->addWidget(m_memos[k], 1);
        corpo->addLayout(botoes);
        v->addWidget(m_cabecalhos[k]);
        v->addWidget(m_corpos[k], 1);
        grupo->addWidget(painel, 1);
        m_paineis[k] = painel;
        painel->hide();
    }
    grupo->addStretch(0);
    auto* fechar = new QPushButton(QStringLiteral("Fechar Janela [ESC]"), this);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(CategoryPanelGroup1, 1);
    layout->addWidget(fechar);

    TimerSom = new QTimer(this);
    TimerSom->setInterval(10000);
    connect(TimerSom, &QTimer::timeout, this, &TformPedidosPendentes::TimerSomTimer);

    // At the right edge, from the top down to just above the task bar.
    if (const QScreen* tela = screen()) {
        const QRect area = tela->geometry();
        // The height is the full screen less 48 pixels, so a 1080-pixel screen gives 1032, and the
        // move puts the right side on the screen's edge.
        resize(420, area.height() - 48);
        move(area.x() + area.width() - width(), area.y());
    }
}

void TformPedidosPendentes::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    btnCarregarPedidosClick();
}

void TformPedidosPendentes::btnCarregarPedidosClick()
{
    raise();
    QList<PedidoPendente> pedidos;
    QString erro;
    // On a read error the old panels, ids and sound timer stay as they were, because nothing is
    // cleared before the list has been read. kPaineis is passed as the limit, and the filling loop
    // below relies on it to stay inside the arrays.
    if (!listarPedidosPendentes(&pedidos, kPaineis, &erro)) {
        mensagens().erro("Não foi possível ler os pedidos pendentes: " + erro);
        return;
    }
    // Every slot is emptied first, so that a shorter list leaves no old order behind: going from 5
    // orders to 3 hides panels 4 and 5.
    for (int k = 0; k < kPaineis; ++k) {
        m_pedidoIds[k].clear();
        m_paineis[k]->hide();
    }
    if (pedidos.isEmpty()) {
        TimerSom->stop();
        // Closes once the handler that asked for the list has finished.
        QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
        return;
    }
    // Starting a running timer begins its 10 seconds again, so each reload puts off the next
    // sound.
    TimerSom->start();
    for (int k = 0; k < pedidos.size(); ++k) {
        const PedidoPendente& p = pedidos[k];
        m_pedidoIds[k] = p.id;
        QString erroCupom;
        const QString texto = textoCupomZambrel(p.id, QStringLiteral("CupomNaoFiscal0"), &erroCupom);
        // A receipt that can't be built puts the reason in its own panel; the order can still be
        // accepted or refused.
        m_memos[k]->setPlainText(erroCupom.isEmpty() ? texto : "Não foi possível montar o cupom: " + erroCupom);
        m_cabecalhos[k]->setText(tituloPedidoPendente(k + 1, p));
        m_paineis[k]->show();
    }
    expandir(1);
}

void TformPedidosPendentes::expandir(int posicao)
{
    // One pass shows the chosen body and hides the rest, so a click on the caption of the open
    // panel leaves it open.
    for (int k = 0; k < kPaineis; ++k) m_corpos[k]->setVisible(k + 1 == posicao);
}

// An unused slot, a cancelled prompt or a failed change returns with the list as it is. An order
// already handled elsewhere still leads to a reload, which brings the panels up to date.
void TformPedidosPendentes::alterarStatus(int posicao, int statusNovo)
{
    if (posicao < 1 || posicao > kPaineis || m_pedidoIds[posicao - 1].isEmpty()) return;
    // The copy keeps the order fixed while the prompt is open, even if a reload refills the slot.
    const QString id = m_pedidoIds[posicao - 1];
    QString erro, motivo, venda;
    if (statusNovo == kStatusComercioCancelado
        && !mensagens().perguntarTexto(QStringLiteral("Recusar Pedido"), "Motivo da recusa do pedido #" + id.left(5).toUpper() + ":", motivo))
        return;
    switch (alterarStatusPedidoPendente(id, statusNovo, &erro, motivo, &venda)) {
    case ResultadoPedidoPendente::Erro:
        mensagens().erro("Não foi possível alterar o pedido #" + id.left(5).toUpper() + ": " + erro);
        return;
    case ResultadoPedidoPendente::JaTratado:
        mensagens().informar("O pedido #" + id.left(5).toUpper() + " já foi aceito, recusado ou removido em outro lugar; "
                             "nada foi alterado.");
        break;
    case ResultadoPedidoPendente::Alterado:
        // The tickets go through the print queue, which retries a printer that fails.
        if (statusNovo == kStatusComercioAberto) FilaImpressaoZambrel::instancia().pedir(TipoImpressaoZambrel::Producao, venda);
        break;
    }
    btnCarregarPedidosClick();
}

void TformPedidosPendentes::recusarPedidosDaMesa(int posicao)
{
    if (posicao < 1 || posicao > kPaineis || m_pedidoIds[posicao - 1].isEmpty()) return;
    const QString id = m_pedidoIds[posicao - 1];
    QString motivo, erro;
    if (!mensagens().perguntarTexto(QStringLiteral("Recusar Pedidos da Mesa"),
                                    "Motivo da recusa de todos os pedidos aguardando na mesa do pedido #" + id.left(5).toUpper() + ":", motivo))
        return;
    int recusados = 0, comanda = 0;
    // A failure may come after some orders were refused, so the message adds their count when it
    // isn't zero, and the list is loaded again on both outcomes.
    if (!recusarPedidosDaComanda(id, motivo, &recusados, &comanda, &erro))
        mensagens().erro("Não foi possível recusar todos os pedidos da mesa: " + erro
                         + (recusados ? QStringLiteral(" (%1 já recusados)").arg(recusados) : QString()));
    else
        mensagens().informar(comanda > 0 ? QStringLiteral("%1 pedido(s) da comanda %2 recusado(s).").arg(recusados).arg(comanda)
                                         : QStringLiteral("%1 pedido(s) recusado(s).").arg(recusados));
    btnCarregarPedidosClick();
}

void TformPedidosPendentes::aceitarPedido(int posicao) { alterarStatus(posicao, kStatusComercioAberto); }
void TformPedidosPendentes::recusarPedido(int posicao) { alterarStatus(posicao, kStatusComercioCancelado); }

QString TformPedidosPendentes::pedidoId(int posicao) const
{
    // The range is tested before the array is read, so 0 or 11 gives an empty string.
    return posicao >= 1 && posicao <= kPaineis ? m_pedidoIds[posicao - 1] : QString();
}

QStringList TformPedidosPendentes::titulos() const
{
    QStringList t;
    for (int k = 0; k < kPaineis; ++k)
        if (!m_pedidoIds[k].isEmpty()) t << m_cabecalhos[k]->text();
    return t;
}

bool TformPedidosPendentes::somLigado() const { return TimerSom->isActive(); }

void TformPedidosPendentes::TimerSomTimer()
{
    // The sound setting is asked for at each tick, so a change takes effect while the window is
    // open; either callback may be empty, which means silence.
    if (isVisible() && m_somAtivo && m_somAtivo() && m_tocarSom) m_tocarSom(QStringLiteral("PedidosPendentes"));
}
