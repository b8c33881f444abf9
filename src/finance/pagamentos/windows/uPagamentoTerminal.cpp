#include "finance/pagamentos/windows/uPagamentoTerminal.h"

#include "core/mensagens.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTimer>

TformPagamentoTerminal::TformPagamentoTerminal(const QString& nome, QWidget* pai)
    : TformDialogoBase(nome, pai, Opcoes{.guardarPosicao = false}, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    lbTotal = new QLabel(this);
    lbTotal->setObjectName(QStringLiteral("lbTotal"));
    lbTotal->setAlignment(Qt::AlignCenter);
    QFont f = lbTotal->font();
    f.setPointSize(24);
    f.setBold(true);
    lbTotal->setFont(f);
    lbMsg = new QLabel(QStringLiteral("Escolha a forma de pagamento..."), this);
    lbMsg->setObjectName(QStringLiteral("lbMsg"));
    lbMsg->setAlignment(Qt::AlignCenter);
    lbMsg->setWordWrap(true);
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

void TformPagamentoTerminal::encerrar(int resultado)
{
    m_encerrando = true;
    done(resultado);
}
