#include "finance/pagamentos/windows/uPagamentoTerminal.h"

#include "core/mensagens.h"
#include "finance/pagamentos/funcaoDevidoCartao.h"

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
    QTimer::singleShot(0, this, [this] { preparar(); });
}

void TformPagamentoTerminal::closeEvent(QCloseEvent* e)
{
    if (m_encerrando) return TformDialogoBase::closeEvent(e);
    e->ignore();
    fechar();
}

void TformPagamentoTerminal::recusar(const QString& mensagem)
{
    mensagens().avisar(mensagem);
    QTimer::singleShot(0, this, [this] { encerrar(QDialog::Rejected); });
}

void TformPagamentoTerminal::cobrancaEnviada(const QString& canal, const QString& identificacao)
{
    m_canalCobranca = canal;
    m_idCobranca = identificacao;
}

void TformPagamentoTerminal::encerrar(int resultado)
{
    if (!m_canalCobranca.isEmpty()) liberarCobrancaCartao(m_canalCobranca, m_idCobranca);
    m_canalCobranca.clear();
    m_encerrando = true;
    done(resultado);
}
