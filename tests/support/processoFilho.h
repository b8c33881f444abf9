#pragma once
// The start of a test's child program: the program folder and the embedded database file the
// test hands it, the connection opened. False (the reason on stderr) when it would not open.
#include "core/data/conexao/uBanco.h"
#include "core/data/conexao/arquivoBanco.h"
#include "platform/pastaPrograma.h"

#include <cstdio>

inline bool abrirBancoDoFilho(const QString& pasta, const QString& arquivo)
{
    definirPastaPrograma(pasta);
    ParametrosBanco p;
    p.arquivo = arquivo;
    p.senha = kSenhaAdministradorPadrao;
    formBanco().configurar(p);
    QString erro;
    if (formBanco().conectar(&erro)) return true;
    std::fprintf(stderr, "%s\n", qUtf8Printable(erro));
    return false;
}
