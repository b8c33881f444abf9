#pragma once
#include "core/mensagens.h"

// A message with its own caption ("*** CONFIRMAR REMOÇÃO ***"). The text goes through the
// installed messages (mensagens()) as any other, with the caption in force on this thread for
// that one call: the message boxes read it with tituloMensagem(); an implementation that shows
// no caption (the servers' error output) simply never asks for it.
void informarComTitulo(const QString& texto, const QString& titulo);
void avisarComTitulo(const QString& texto, const QString& titulo);
void erroComTitulo(const QString& texto, const QString& titulo);
bool confirmarComTitulo(const QString& texto, const QString& titulo);
// The same question with "Sim" preselected, where Enter must not undo the user's work (an open
// sale offered after a crash, whose "Não" cancels it; changes not saved yet) nor refuse the
// command the user just gave (turn this quote into a sale). An empty caption is the program's.
bool confirmarComTituloSimPadrao(const QString& texto, const QString& titulo);

// The caption of the message being shown on this thread; empty: the program's own.
QString tituloMensagem();
// Whether the question being asked on this thread preselects "Sim".
bool simPadraoMensagem();
