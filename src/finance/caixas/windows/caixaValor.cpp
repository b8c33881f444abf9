/*
 * Restricts typing through a validator owned by the box: up to thirteen integer digits, and empty
 * text passes.
 */
#include "finance/caixas/windows/caixaValor.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

void configurarCaixaValor(QLineEdit* caixa)
{
    caixa->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[+-]?\\d{0,13}(,\\d{0,2})?")), caixa));
}
