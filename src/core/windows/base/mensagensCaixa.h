#pragma once
#include "core/mensagens.h"

// Message boxes for the desktop program.
class MensagensCaixa final : public Mensagens
{
public:
    void informar(const QString& texto) override;
    void avisar(const QString& texto) override;
    void erro(const QString& texto) override;
    bool confirmar(const QString& texto) override;
    bool perguntarTexto(const QString& titulo, const QString& rotulo, QString& valor, bool senha) override;

    // Installs one process-wide instance as the program's messages.
    static void instalar();
};
