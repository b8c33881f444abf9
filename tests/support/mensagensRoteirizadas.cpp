/*
 * Stands in for the program's message boxes during a test, answering from a script instead of a
 * user. A test queues expectations with esperar; each message then goes through consumir, which
 * records it, looks for the first expectation that fits and takes it off the list. The answer of
 * that expectation goes back to the caller. verificarConsumidas reports whatever is still queued,
 * so it belongs after the code under test has run.
 */
#include "support/mensagensRoteirizadas.h"

#include "core/mensagensTitulo.h"

#include <gtest/gtest.h>

namespace {
const char* nomeTipo(MensagensRoteirizadas::Tipo t)
{
    switch (t) {
    case MensagensRoteirizadas::Tipo::Informar: return "informar";
    case MensagensRoteirizadas::Tipo::Avisar: return "avisar";
    case MensagensRoteirizadas::Tipo::Erro: return "erro";
    case MensagensRoteirizadas::Tipo::Confirmar: return "confirmar";
    case MensagensRoteirizadas::Tipo::PerguntarTexto: return "perguntarTexto";
    case MensagensRoteirizadas::Tipo::Qualquer: return "qualquer";
    }
    return "?";
}
}

// The handler is registered as a raw pointer to this object, so the destructor puts nullptr in its
// place before the object goes.
MensagensRoteirizadas::MensagensRoteirizadas() { instalarMensagens(this); }
MensagensRoteirizadas::~MensagensRoteirizadas() { instalarMensagens(nullptr); }

MensagensRoteirizadas& MensagensRoteirizadas::esperar(Tipo tipo, const QString& trecho, bool resposta,
                                                      const QString& textoResposta)
{
    m_esperadas.append({tipo, trecho, resposta, textoResposta});
    return *this;
}

void MensagensRoteirizadas::verificarConsumidas()
{
    // ADD_FAILURE does not end the test, so every leftover is listed; clearing the list afterwards
    // keeps a second call from reporting the same ones again.
    for (const Esperada& e : m_esperadas)
        ADD_FAILURE() << "Mensagem esperada não mostrada (" << nomeTipo(e.tipo) << "): " << e.trecho.toStdString();
    m_esperadas.clear();
}

bool MensagensRoteirizadas::houve(const QString& trecho) const
{
    for (const Registro& r : m_registros)
        if (r.texto.contains(trecho)) return true;
    return false;
}

// Expectations are tried in the order they were added, and each serves one message: two equal
// warnings need two esperar calls.
bool MensagensRoteirizadas::consumir(Tipo tipo, const QString& texto, Esperada* encontrada)
{
    // Recorded before the search, so houve and registros also know messages that nobody expected.
    m_registros.append({tipo, texto, tipo == Tipo::Confirmar && simPadraoMensagem()});
    for (int i = 0; i < m_esperadas.size(); ++i) {
        const Esperada& e = m_esperadas[i];
        if ((e.tipo == tipo || e.tipo == Tipo::Qualquer) && texto.contains(e.trecho)) {
            *encontrada = e;
            // The copy into encontrada has to come first, because e refers to the element removed
            // here.
            m_esperadas.removeAt(i);
            return true;
        }
    }
    if (!m_tolerar) ADD_FAILURE() << "Mensagem inesperada (" << nomeTipo(tipo) << "): " << texto.toStdString();
    return false;
}

void MensagensRoteirizadas::informar(const QString& t)
{
    Esperada e;
    consumir(Tipo::Informar, t, &e);
}
void MensagensRoteirizadas::avisar(const QString& t)
{
    Esperada e;
    consumir(Tipo::Avisar, t, &e);
}
void MensagensRoteirizadas::erro(const QString& t)
{
    Esperada e;
    consumir(Tipo::Erro, t, &e);
}
bool MensagensRoteirizadas::confirmar(const QString& t)
{
    Esperada e;
    // resposta has no initial value, so it may be read only after consumir has found a match and
    // filled e; without one the answer is no.
    return consumir(Tipo::Confirmar, t, &e) && e.resposta;
}
bool MensagensRoteirizadas::perguntarTexto(const QString& titulo, const QString& rotulo, QString& valor, bool)
{
    Esperada e;
    // Title and label are matched as one text: "Acesso" and "Senha:" become "Acesso Senha:", so
    // trecho may come from either. On a cancel valor keeps what the caller had in it.
    if (!consumir(Tipo::PerguntarTexto, titulo + " " + rotulo, &e) || !e.resposta) return false;
    valor = e.textoResposta;
    return true;
}
