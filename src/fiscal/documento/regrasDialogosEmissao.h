#pragma once
#include <QString>
#include <QStringList>

// The rules behind the small questions the emission asks the operator.

// The card brands of the NF-e payment group, "<code> - <name>", in the order the choice
// shows them; the last is "99 - Outros".
const QStringList& bandeirasCartao();
// The card-brand code of a row ("01") and its name ("Visa").
QString codigoBandeira(const QString& linha);
QString nomeBandeira(const QString& linha);

// The row of bandeirasCartao() a payment's detail text names: the first row whose text holds
// the detail (lower case, trimmed, " d" of a debit card removed), else the row whose brand name
// the detail begins with as a word ("MASTERCARD BLACK" -> "02"), else the row whose code is
// the detail as a number (7 or 007 -> "07"), else "99 - Outros". encontrada: whether the
// detail named it (false for the fallback).
int reconhecerBandeira(const QString& detalhe, bool* encontrada);

// A memo's text as one line for the invoice: each line break (CR LF or LF) becomes "; " and a
// lone CR goes.
QString juntarLinhasDadosAdicionais(const QString& texto);
