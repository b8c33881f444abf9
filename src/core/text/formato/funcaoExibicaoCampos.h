#pragma once
#include <QDateTime>
#include <QString>
#include <QVariant>

// How a grid or a report shows a value of a query column.
enum class FormatoCampo {
    Padrao,        // numbers and dates in the regional format, texts unchanged
    Texto,         // the value as text, unchanged (long texts built in SQL)
    Tempo,         // time elapsed since the value: "Tempo: 01:00"
    Moeda,         // money text without grouping: "R$ 1234,50"
    MoedaRegional, // currency display with grouping: "R$ 1.234,50"
    Documento,     // a CPF or CNPJ in its mask: "529.982.247-25"
};

// True for a value of an integer type (every width).
bool valorInteiro(const QVariant& valor);
// True for a value of a numeric type (integers of every width, floating point).
bool valorNumerico(const QVariant& valor);

// The regional text of a value: NULL empty, numbers with the decimal comma and no grouping,
// date-times as dd/MM/yyyy hh:mm:ss, dates as dd/MM/yyyy. Used by grids, reports and the tab
// export.
QString textoPadraoCampo(const QVariant& valor);

// "Tempo: " + hours and minutes of (agora - desde), time-of-day part only, so the display
// starts again at 00:00 after 24 hours. Empty for an empty value.
QString textoCampoTempo(const QVariant& desde, const QDateTime& agora = QDateTime::currentDateTime());

// floatParaMoeda of the value; the plain text when it is not a number; empty for NULL/empty.
QString textoCampoMoeda(const QVariant& valor);

// The regional currency with grouping and two decimals ("R$ 1.234,50"); empty for NULL.
QString textoMoedaRegional(const QVariant& valor);
// The same number without the symbol ("1.234,50").
QString numeroMoedaRegional(double valor);

QString textoCampo(const QVariant& valor, FormatoCampo formato);
