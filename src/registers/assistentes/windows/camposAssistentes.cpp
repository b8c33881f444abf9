/*
 * Makes a validator, owned by pai, that turns the text into upper case and accepts whatever it
 * holds, empty included.
 */
#include "registers/assistentes/windows/camposAssistentes.h"

#include <QRegularExpressionValidator>

namespace {
class ValidadorMaiusculas final : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& texto, int&) const override
    {
        texto = texto.toUpper();
        return Acceptable;
    }
};
}

QValidator* validadorMaiusculas(QObject* pai) { return new ValidadorMaiusculas(pai); }
