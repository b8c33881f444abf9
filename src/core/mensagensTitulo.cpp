#include "core/mensagensTitulo.h"

namespace {
thread_local QString g_titulo;
thread_local bool g_simPadrao = false;

// The caption for the length of one message; a message shown from inside another (a box
// that asks again) gets its own and gives the outer one back.
class TituloEmVigor
{
public:
    explicit TituloEmVigor(const QString& titulo) : m_anterior(g_titulo) { g_titulo = titulo; }
    ~TituloEmVigor() { g_titulo = m_anterior; }
    TituloEmVigor(const TituloEmVigor&) = delete;
    TituloEmVigor& operator=(const TituloEmVigor&) = delete;

private:
    QString m_anterior;
};
}

void informarComTitulo(const QString& texto, const QString& titulo)
{
    TituloEmVigor t(titulo);
    mensagens().informar(texto);
}

void avisarComTitulo(const QString& texto, const QString& titulo)
{
    TituloEmVigor t(titulo);
    mensagens().avisar(texto);
}

void erroComTitulo(const QString& texto, const QString& titulo)
{
    TituloEmVigor t(titulo);
    mensagens().erro(texto);
}

bool confirmarComTitulo(const QString& texto, const QString& titulo)
{
    TituloEmVigor t(titulo);
    return mensagens().confirmar(texto);
}

bool confirmarComTituloSimPadrao(const QString& texto, const QString& titulo)
{
    TituloEmVigor t(titulo);
    const bool antes = g_simPadrao;
    g_simPadrao = true;
    const bool r = mensagens().confirmar(texto);
    g_simPadrao = antes;
    return r;
}

QString tituloMensagem() { return g_titulo; }

bool simPadraoMensagem() { return g_simPadrao; }
