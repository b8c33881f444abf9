#pragma once
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The balance of a register read from the rows the database keeps as entries are written
// (schema/funcaoSaldosCaixa.h), on this thread's main connection.

struct GrupoSaldoCaixaMantido
{
    QString grupo;
    double credito = 0, debito = 0, receber = 0, pagar = 0, transferencia = 0;
};

struct SaldoCaixaMantido
{
    QDateTime inicio; // invalid when the register has no opening or closing
    QList<GrupoSaldoCaixaMantido> grupos; // in the order of their names
};

// The register's kept groups up to fim. Nothing when the kept rows cannot answer: not built
// or not there, the register not seen yet, or an opening or entry after fim (a balance asked
// for an earlier instant); the caller then sums the entries.
std::optional<SaldoCaixaMantido> lerSaldoCaixaMantido(const QString& caixaId, bool porCategoria, const QDateTime& fim);
