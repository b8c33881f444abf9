#pragma once
#include "core/data/filtroSQL.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// ICMS rate rules (fiscalicms, shared by the whole account): the internal rate of each
// destination state, and exceptions for groups of goods (by NCM) and for single products (by
// price), which apply to every destination.

inline constexpr int kICMSPadraoUF = 0;
inline constexpr int kICMSExcecaoNCM = 1;
inline constexpr int kICMSExcecaoProduto = 2;

// The 27 states in the order of the bulk window and the state choice.
const QStringList& ufsICMS();
// The captions of the kinds, by position.
QStringList tiposRegraICMS();

// A state row's id: the same on every machine of the account (lower-case MD5 of the state).
QString idRegraICMSEstado(const QString& uf);

// A new rule's columns.
QVariantMap valoresNovaRegraICMS();
// What every save stores: status 1, and the columns of the other kinds emptied.
void prepararRegraICMSParaGravar(QVariantMap& campos, int tipo);

// Active rules, for the list.
ConsultaSQL consultaRegrasICMS();
// State rows (kind 0) ordered by state, for the bulk grid.
ConsultaSQL consultaRegrasICMSEstados();

// Inserts the state rows that are missing, under their derived ids; rows already there are
// left as they are. False with the database's text in erro (rows written before it stay).
bool inicializarRegrasICMSEstados(const QSqlDatabase& db, QString* erro = nullptr);

// The internal rate of the destination state for an item, as the tax engine reads it: an
// active exception for the item's price; else the most specific active exception by NCM whose
// NCM the item's NCM begins with (a full eight-digit NCM matches that NCM only, four digits
// match their group); else the state's default; else 0.
double aliquotaInternaICMS(const QSqlDatabase& db, const QString& precoId, const QString& ncm, const QString& ufDestino);

// The active rules read once, for a document that asks for many items: the same answer as
// above without a query per item.
struct RegrasAliquotaICMS
{
    QHash<QString, double> porPreco;        // price id -> rate
    QList<QPair<QString, double>> porNCM;   // NCM digits -> rate
    QHash<QString, double> porUF;           // state -> rate
    QHash<QString, double> fcpPorUF;        // state -> its poverty fund's rate
};
RegrasAliquotaICMS carregarRegrasAliquotaICMS(const QSqlDatabase& db, bool* ok = nullptr, QString* erro = nullptr);
double aliquotaInternaICMS(const RegrasAliquotaICMS& regras, const QString& precoId, const QString& ncm,
                           const QString& ufDestino);
// The rate of the destination state's poverty fund (FCP) its rule holds, charged with the
// destination's share on a sale to a consumer there; 0 without one.
double fcpDestinoICMS(const RegrasAliquotaICMS& regras, const QString& ufDestino);
