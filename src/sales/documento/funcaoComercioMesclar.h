#pragma once
#include "core/data/filtroSQL.h"

#include <QString>

#include <optional>

// Moving the content of other open documents into the one being worked on: a merge joins a
// document into another (its lines and entries move, the source is cancelled), a copy adds
// the lines of a quote or purchase request to a sale or purchase (the source stays).
//
// Each source is written in one transaction: a failure leaves both documents as they were.
// Stored totals are not recomputed here; the sale window recalculates the target afterwards.

inline const QString kAcaoMesclar = QStringLiteral("mesclar");
inline const QString kAcaoCopiar = QStringLiteral("copiar");

// Moves every line and entry of origem (whatever their status) into destino and cancels
// origem (status -1), stamped, together. Both must be open documents of the same company; a
// document closed meanwhile on another workstation is refused: recusado is set and erro holds
// the sentence for the user (otherwise erro is the database's text).
bool comercioMesclar(const QString& origemId, const QString& destinoId, QString* erro = nullptr,
                     bool* recusado = nullptr);

// Copies the lines of origem into destino (open) as new lines: cancelled lines are left out,
// and the copies start as lines just added do: not printed, not part of a bill split, and a
// line of an item whose production is followed starts as "SOLICITADO" again, so the copied
// order reaches the production places. An ingredient line keeps pointing to the copy of the
// line it belongs to. Answers how many lines were copied; -1 on failure (erro and recusado as
// for comercioMesclar; the source must still be open).
int comercioCopiarItens(const QString& origemId, const QString& destinoId, QString* erro = nullptr,
                        bool* recusado = nullptr);

// The type the candidates of the merge window must have for the action and the current
// document's type: the same type for a merge; quotes for a sale and purchase requests for a
// purchase on a copy; nothing (any type) for a copy into any other type.
std::optional<int> tipoCandidatosMesclar(const QString& acao, int tipoAtual);

// The open documents of the company that may be merged into or copied into the current one, in
// order of opening, with "comanda", "pedido" (the order code), "identificacao", "pessoa" (the
// name) and "subtotal".
ConsultaSQL consultaCandidatosMesclar(const QString& acao, const QString& comercioId, int tipoAtual,
                                      const QString& empresaId);
