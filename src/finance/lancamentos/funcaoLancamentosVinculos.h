#pragma once
#include <QString>

// How the entry form shows a linked sale document: its opening date and time and its
// identification, joined by a blank; empty when there is no such document.
QString textoComercioLancamento(const QString& comercioId);
