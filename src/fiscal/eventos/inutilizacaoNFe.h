#pragma once
#include "fiscal/emissor/comandosEmissor.h"

#include <QString>

// The invalidation of a range of skipped invoice numbers through the emitter: the checks of
// the fields, the justification's cleaning and the command. Nothing of the database or of the
// issuer's numbering changes.

inline constexpr int kMinimoJustificativaInutilizacao = 15;

struct DadosInutilizacao
{
    QString cnpj;
    QString ano;
    QString modelo; // "55", "65" or empty (none chosen)
    QString serie;
    QString numeroInicial;
    QString numeroFinal;
    QString justificativa;
};

enum class CampoInutilizacao { Nenhum, CNPJ, Ano, Modelo, Serie, NumeroInicial, NumeroFinal, Justificativa };
struct ProblemaInutilizacao
{
    CampoInutilizacao campo = CampoInutilizacao::Nenhum;
    QString mensagem;
};

// The checks in the window's order; a number too large for the comparison is told, not
// compared.
ProblemaInutilizacao verificarInutilizacao(const DadosInutilizacao& d);

// Apostrophes removed, each CR LF one blank; and, so that it stays one bare argument, commas,
// double quotes and parentheses removed and any other line break a blank.
QString limparJustificativaInutilizacao(const QString& texto);

// The command of the (checked, cleaned) fields, as typed.
ComandoEmissor comandoInutilizacao(const DadosInutilizacao& d);
