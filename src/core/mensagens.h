#pragma once
#include <QString>

// How routines and windows ask or tell the user something. The windows library installs a
// message-box implementation; tests install a scripted one; programs without windows (the
// servers) keep the default, which writes to the error output and answers "no".
class Mensagens
{
public:
    virtual ~Mensagens() = default;
    virtual void informar(const QString& texto) = 0;
    virtual void avisar(const QString& texto) = 0;
    virtual void erro(const QString& texto) = 0;
    // Yes/no question: true for "Sim".
    virtual bool confirmar(const QString& texto) = 0;
    // Asks for a text; false when cancelled. valor holds the initial text and the answer.
    virtual bool perguntarTexto(const QString& titulo, const QString& rotulo, QString& valor,
                                bool senha = false) = 0;
};

// The installed implementation (never null).
Mensagens& mensagens();
// Installs an implementation (not owned); nullptr restores the default.
void instalarMensagens(Mensagens* m);

// Technical detail (exception text, SQL) is shown only when the production flag is off.
QString comDetalheTecnico(const QString& texto, const QString& detalhe);

// The texts of the database server and of the system that a user cannot act on, told in
// Portuguese: a row another station is changing, a full disk, a read-only or forbidden folder,
// a missing file. Lines of other texts stay as they are. Every message box shows its text
// through it, and the technical detail passes through it too.
QString textoParaUsuario(const QString& texto);
