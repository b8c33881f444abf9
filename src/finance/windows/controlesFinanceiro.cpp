/*
 * Builds one line of captions and controls; the returned layout has no parent until the caller
 * places it.
 */
#include "finance/windows/controlesFinanceiro.h"

#include <QHBoxLayout>
#include <QLabel>

QHBoxLayout* linhaRotulada(QWidget* pai, const QList<ControleRotulado>& controles)
{
    auto* linha = new QHBoxLayout;
    for (const ControleRotulado& c : controles) {
        linha->addWidget(new QLabel(c.rotulo, pai));
        linha->addWidget(c.controle, c.esticar);
    }
    return linha;
}
