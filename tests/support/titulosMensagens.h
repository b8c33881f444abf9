#pragma once
// The caption each message was shown with (mensagensTitulo.h), noted on the way to the
// messages installed before it (a test's scripted ones), which answer as they would. Lives
// inside one test: it puts the earlier messages back when it goes.
#include "core/mensagens.h"
#include "core/mensagensTitulo.h"

#include <QList>
#include <QPair>

class TitulosMensagens final : public Mensagens
{
public:
    TitulosMensagens() : m_alvo(mensagens()) { instalarMensagens(this); }
    ~TitulosMensagens() override { instalarMensagens(&m_alvo); }

    // The caption of the first message whose text contains trecho; empty when none.
    QString tituloDe(const QString& trecho) const
    {
        for (const auto& v : m_vistas)
            if (v.first.contains(trecho)) return v.second;
        return {};
    }

    void informar(const QString& t) override { notar(t), m_alvo.informar(t); }
    void avisar(const QString& t) override { notar(t), m_alvo.avisar(t); }
    void erro(const QString& t) override { notar(t), m_alvo.erro(t); }
    bool confirmar(const QString& t) override { return notar(t), m_alvo.confirmar(t); }
    bool perguntarTexto(const QString& titulo, const QString& rotulo, QString& valor, bool senha) override
    {
        return m_alvo.perguntarTexto(titulo, rotulo, valor, senha);
    }

private:
    void notar(const QString& t) { m_vistas.append({t, tituloMensagem()}); }
    Mensagens& m_alvo;
    QList<QPair<QString, QString>> m_vistas;
};
