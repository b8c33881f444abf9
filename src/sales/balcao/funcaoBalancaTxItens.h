#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// The item file a label-printing scale loads its product list from: one record per active
// price of an active product of the running company, 310 characters, fixed fields:
//   1-4 "0101" | 5 "0" sold by KG, else "1" | 6-11 product code, zero-padded |
//   12-17 sale price in centavos, zero-padded | 18-20 "000" |
//   21-40 name and unit without accents | 41-310 blanks.
// A field never grows: an item whose code has more than 6 digits or whose price is 10.000,00 or
// more cannot be told to the scale and is left out with a log line, so that every other
// record keeps its columns.

inline constexpr int kTamanhoRegistroTxItens = 310;

struct ItemTxItens
{
    QString nome;
    QString unidade;
    QString barras;
    double venda = 0;
};

// The record of one item, or empty with erro set when it cannot be built.
QString registroTxItens(const ItemTxItens& item, QString* erro = nullptr);

struct ResultadoTxItens
{
    QStringList linhas;
    QStringList logs;
    bool ok = true; // false when the items could not be read (logs say why)
};

// Every record of the company's items; with somenteKG only items sold by "KG".
ResultadoTxItens gerarTxItens(const QString& empresaId, bool somenteKG);

// The file's bytes: the records in the workstation's code page (Windows-1252), CR LF after each.
QByteArray conteudoTxItens(const QStringList& linhas);
