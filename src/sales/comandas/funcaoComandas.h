#pragma once
#include "core/data/filtroSQL.h"

#include <QSqlDatabase>
#include <QString>

// Order-tab cards ("comandas"): the numbered cards a bar hands to its customers. A sale on a
// card carries the card's number in comercios.comanda. A card without a company serves every
// company.

inline constexpr int kStatusComandaAtiva = 1;
inline constexpr int kStatusComandaInativa = 0;
inline constexpr int kStatusComandaRemovida = -1;
inline constexpr int kMaiorNumeroComanda = 999;

// The card list: the active cards of the company (and those without a company; every active
// card when empresaId is empty), by number. A non-empty texto narrows it to the cards whose
// barcode equals it, whose name contains it or, for a whole number, whose number equals it.
ConsultaSQL consultaComandas(const QString& empresaId, const QString& texto);

// The id of a generated card: the MD5 of the number in decimal followed by the company id, in
// lower-case hex, so the same card gets the same id on every workstation.
QString idComandaGerada(int numero, const QString& empresaId);
// The barcode of a generated card: the number padded with zeros to the format's count of "0"
// ("000": 7 -> "007", 120 -> "120"). An empty format gives an empty barcode.
QString barrasComandaGerada(int numero, const QString& formato);

struct GeracaoComandas
{
    QString empresaId;
    int inicial = 0;
    int final = 0;
    QString formatoBarras;
};
// Creates or refreshes the cards inicial..final of the company in one transaction: a card of
// the company with that number or that generated id is updated in place (its id and notes
// kept), otherwise one is inserted with the generated id. Each becomes active, unnamed, with
// the generated barcode. The company's row is taken first, so that a second station numbering
// cards of the company waits and then finds this one's cards. False with the reason in erro
// (nothing written) on a database error or a range outside 0..999 or reversed.
bool gerarComandas(const QSqlDatabase& db, const GeracaoComandas& g, int* gravadas = nullptr, QString* erro = nullptr);

// A company has one active card of each number. Every writer of a card (the record window,
// the order-tab server) checks it with this, inside the transaction of its write, after or
// before the write: the card's company row is taken (another station's card of that company
// waits for this transaction), then the card as it stands in the transaction is compared with
// the company's other active cards. The refusal for the user when another active card has its
// number; empty when the card is free to stand (or is gone, inactive, numberless). A database
// error, or the company's row held past the wait, is the refusal too, with erroBanco set.
QString recusaNumeroComanda(const QSqlDatabase& db, const QString& comandaId, bool* erroBanco = nullptr);
