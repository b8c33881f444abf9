#pragma once
#include "core/mensagens.h"

#include <QList>
#include <QString>

// Scripted messages for tests: each expected message names its kind and a part of its text
// and gives the answer; a message nobody expected fails the test.
class MensagensRoteirizadas final : public Mensagens
{
public:
    enum class Tipo { Informar, Avisar, Erro, Confirmar, PerguntarTexto, Qualquer };
    struct Registro
    {
        Tipo tipo;
        QString texto;
        bool simPadrao = false; // a question shown with "Sim" preselected (Enter answers yes)
    };

    MensagensRoteirizadas();
    ~MensagensRoteirizadas() override;

    // Expect a message whose text contains trecho; confirm answers with resposta, a text
    // question with textoResposta (cancelled when resposta is false).
    MensagensRoteirizadas& esperar(Tipo tipo, const QString& trecho, bool resposta = true,
                                   const QString& textoResposta = {});
    // Accept any number of messages without failing (answer "no").
    void tolerarTudo(bool t = true) { m_tolerar = t; }
    // Fails the test when expected messages were not shown.
    void verificarConsumidas();

    const QList<Registro>& registros() const { return m_registros; }
    bool houve(const QString& trecho) const;

    void informar(const QString& texto) override;
    void avisar(const QString& texto) override;
    void erro(const QString& texto) override;
    bool confirmar(const QString& texto) override;
    bool perguntarTexto(const QString& titulo, const QString& rotulo, QString& valor, bool senha) override;

private:
    struct Esperada
    {
        Tipo tipo;
        QString trecho;
        bool resposta;
        QString textoResposta;
    };
    bool consumir(Tipo tipo, const QString& texto, Esperada* encontrada);
    QList<Esperada> m_esperadas;
    QList<Registro> m_registros;
    bool m_tolerar = false;
};
