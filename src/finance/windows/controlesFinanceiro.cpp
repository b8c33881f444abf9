#include "finance/windows/controlesFinanceiro.h"

#include "core/windows/base/controlesJanela.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

QPushButton* botaoAcao(QWidget* pai, const QString& nome, const QString& legenda, std::function<void()> acao)
{
    QPushButton* b = botaoJanela(pai, nome, legenda);
    QObject::connect(b, &QPushButton::clicked, pai, [acao = std::move(acao)] { acao(); });
    return b;
}

QHBoxLayout* linhaRotulada(QWidget* pai, const QList<ControleRotulado>& controles)
{
    auto* linha = new QHBoxLayout;
    for (const ControleRotulado& c : controles) {
        linha->addWidget(new QLabel(c.rotulo, pai));
        linha->addWidget(c.controle, c.esticar);
    }
    return linha;
}
