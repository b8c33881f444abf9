/*
 * Runs the life of a card-terminal payment window and clears the holds that card charges leave on
 * a sale. The derived window calls cobrancaEnviada once its charge is out, and encerrar gives that
 * hold back before the dialog ends. Until encerrar sets m_encerrando, closeEvent turns a close
 * into fechar, so the derived window decides whether it may go. Holds whose window is gone are
 * handled by two free functions, one asking about other stations and one releasing this station's
 * at start-up.
 */
#include "finance/pagamentos/windows/uPagamentoTerminal.h"

#include "core/mensagens.h"
#include "core/text/formato/funcaoMoeda.h"
#include "finance/pagamentos/funcaoDevidoCartao.h"
#include "finance/pagamentos/mercadopago/funcaoMercadoPago.h"
#include "finance/pagamentos/stone/funcaoStone.h"

#include <QSet>

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

QLabel* rotuloTotalPagamento(QWidget* pai, int pontos, const QString& texto)
{
    auto* r = new QLabel(texto, pai);
    r->setObjectName(QStringLiteral("lbTotal"));
    r->setAlignment(Qt::AlignCenter);
    QFont f = r->font();
    f.setPointSize(pontos);
    f.setBold(true);
    r->setFont(f);
    return r;
}

QLabel* rotuloMensagemPagamento(QWidget* pai)
{
    auto* r = new QLabel(QStringLiteral("Escolha a forma de pagamento..."), pai);
    r->setObjectName(QStringLiteral("lbMsg"));
    r->setAlignment(Qt::AlignCenter);
    r->setWordWrap(true);
    return r;
}

void oferecerAssumirCobrancas(const QString& comercioId)
{
    const std::optional<QList<CobrancaEmAndamento>> outras = cobrancasDeOutraEstacao(comercioId);
    if (!outras) return; // the charge's own check tells what it finds
    QSet<QString> perguntadas;
    for (const CobrancaEmAndamento& c : *outras) {
        // The takeover is made per station, so each station is asked about once: two old holds of
        // A and one of B give two questions. A hold below the age limit is skipped before its
        // station is noted, so an older one of the same station later in the list still asks.
        if (c.idade < kIdadeCobrancaAbandonadaS || perguntadas.contains(c.estacao)) continue;
        perguntadas << c.estacao;
        const QString texto =
            QStringLiteral("A estação %1 começou a cobrar %2 desta venda no cartão em %3 e não deu resposta (%4).\n\n"
                           "Se aquela estação não vai voltar, esta pode assumir a cobrança: um pagamento daquela que ainda "
                           "chegue só entra se a venda ainda dever, e é desfeito se não dever.\n\nAssumir a cobrança desta venda?")
                .arg(c.estacao, floatParaMoeda(c.valor), c.desde.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), idadeCobranca(c));
        if (mensagens().confirmar(texto)) assumirCobrancasAbandonadas(comercioId, c.estacao);
    }
}

void liberarCobrancasDeTerminaisAoIniciar()
{
    QStringList linhas;
    for (const auto& [canal, nome] : {std::pair{kCanalCobrancaStone, QStringLiteral("Stone")},
                                      std::pair{kCanalCobrancaMercadoPago, QStringLiteral("Mercado Pago")}}) {
        const std::optional<QList<CobrancaEmAndamento>> liberadas = liberarCobrancasSemDono(canal, {});
        if (!liberadas) continue; // tried again at the next start
        // The sale is named by the first five characters of its id in capitals: an id starting
        // with "3fa9c1" shows as #3FA9C.
        for (const CobrancaEmAndamento& c : *liberadas)
            linhas << QStringLiteral("- venda #%1, %2 na maquininha %3, desde %4")
                          .arg(c.comercioId.left(5).toUpper(), floatParaMoeda(c.valor), nome,
                               c.desde.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    }
    if (linhas.isEmpty()) return;
    mensagens().avisar(QStringLiteral("O programa foi fechado com cobrança(s) na maquininha em andamento:\n") + linhas.join('\n') +
                       QStringLiteral("\n\nConfira na maquininha se foram pagas: um pagamento feito nela entra na venda pelo "
                                      "serviço; as vendas já podem ser cobradas de novo."));
}

TformPagamentoTerminal::TformPagamentoTerminal(const QString& nome, QWidget* pai)
    : TformDialogoBase(nome, pai, Opcoes{.guardarPosicao = false}, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    lbTotal = rotuloTotalPagamento(this, 24);
    lbMsg = rotuloMensagemPagamento(this);
    m_corpo = new QVBoxLayout(this);
    m_corpo->addWidget(lbTotal);
    m_corpo->addWidget(lbMsg);
}

void TformPagamentoTerminal::adicionarRodape(QPushButton* sair, QPushButton* confirmar)
{
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(sair);
    rodape->addStretch();
    rodape->addWidget(confirmar);
    m_corpo->addLayout(rodape);
}

void TformPagamentoTerminal::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    // The zero timer runs preparar after the show has been handled, so a refusal there can close
    // the window; with this as context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this] { preparar(); });
}

void TformPagamentoTerminal::closeEvent(QCloseEvent* e)
{
    // done may send a close event of its own; the flag, set before done, lets that one through
    // instead of starting fechar again.
    if (m_encerrando) return TformDialogoBase::closeEvent(e);
    e->ignore();
    fechar();
}

void TformPagamentoTerminal::recusar(const QString& mensagem)
{
    mensagens().avisar(mensagem);
    // Deferred so that the derived window's code that called recusar returns before the dialog
    // ends.
    QTimer::singleShot(0, this, [this] { encerrar(QDialog::Rejected); });
}

void TformPagamentoTerminal::cobrancaEnviada(const QString& canal, const QString& identificacao)
{
    m_canalCobranca = canal;
    m_idCobranca = identificacao;
}

void TformPagamentoTerminal::encerrar(int resultado)
{
    // An empty channel means that no charge left this window. Clearing it afterwards keeps a
    // second call from releasing the hold twice.
    if (!m_canalCobranca.isEmpty()) liberarCobrancaCartao(m_canalCobranca, m_idCobranca);
    m_canalCobranca.clear();
    m_encerrando = true;
    done(resultado);
}
