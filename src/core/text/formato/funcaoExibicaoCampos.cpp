/*
 * Turns the values of query columns into display text. textoCampo picks the routine for the
 * requested format, and textoPadraoCampo decides by the value's own type. The money routines
 * return the plain text when the value cannot be read as a number, so a grid shows the content
 * instead of failing.
 */
#include "core/text/formato/funcaoExibicaoCampos.h"

#include "core/text/funcaoCNPJCPF.h"

#include "core/erros.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/formato/funcaoMoeda.h"

#include <cmath>

bool valorInteiro(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool valorNumerico(const QVariant& v)
{
    return valorInteiro(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

namespace {
// An empty string counts as empty too, besides NULL and an invalid value.
bool vazio(const QVariant& v) { return !v.isValid() || v.isNull() || v.toString().isEmpty(); }

const QLocale& localeSemGrupos()
{
    // The options are set on a copy, built once, so the shared regional locale keeps its grouping
    // for the currency display.
    static const QLocale l = [] {
        QLocale c = localeBR();
        c.setNumberOptions(QLocale::OmitGroupSeparator);
        return c;
    }();
    return l;
}
}

QString textoPadraoCampo(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d)) return v.toString();
        // The shortest form writes only the digits needed to read the value back: 1234.5 gives
        // "1234,5", with no zeros added.
        return localeSemGrupos().toString(d, 'f', QLocale::FloatingPointShortest);
    }
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    default:
        return v.toString();
    }
}

QString textoCampoTempo(const QVariant& desde, const QDateTime& agora)
{
    if (vazio(desde)) return QString();
    const QDateTime inicio = desde.toDateTime();
    if (!inicio.isValid()) return QString();
    // Whole days are dropped: 25 hours are 90000 seconds, which leaves 3600 and shows 01:00. A
    // start one hour after agora gives -3600, and adding a day makes it 23:00.
    qint64 segundos = inicio.secsTo(agora) % 86400;
    if (segundos < 0) segundos += 86400;
    const QTime t = QTime(0, 0).addSecs(static_cast<int>(segundos));
    return "Tempo: " + t.toString(QStringLiteral("hh:mm"));
}

QString textoCampoMoeda(const QVariant& v)
{
    if (vazio(v)) return QString();
    bool ok = valorNumerico(v);
    // Texts are tried in the regional form first, so "1.234,50" is 1234.5; "1234.50" does not fit
    // that form and is read by the second attempt, with the point as decimal separator.
    double d = ok ? v.toDouble() : localeBR().toDouble(v.toString(), &ok);
    if (!ok) d = v.toString().toDouble(&ok);
    if (!ok) return v.toString();
    try {
        return floatParaMoeda(d);
    } catch (const ErroConversao&) {
        return v.toString(); // no money text for it (not finite, too large)
    }
}

QString numeroMoedaRegional(double valor)
{
    // Rounding with arredondarDinheiro first keeps the display equal to the rounded amounts used
    // elsewhere, and -0.004 shows as "0,00" without a sign.
    return localeBR().toString(arredondarDinheiro(valor), 'f', 2);
}

QString textoMoedaRegional(const QVariant& v)
{
    if (vazio(v)) return QString();
    bool ok = false;
    // Text values are read only with a decimal point here; "12,5" is returned unchanged.
    const double d = v.toDouble(&ok);
    if (!ok) return v.toString();
    // The sign follows the symbol: -5 gives "R$ -5,00".
    return simboloMoeda() + ' ' + numeroMoedaRegional(d);
}

QString textoCampo(const QVariant& valor, FormatoCampo formato)
{
    switch (formato) {
    case FormatoCampo::Texto:
        return valor.isNull() ? QString() : valor.toString();
    case FormatoCampo::Tempo:
        // The elapsed time is measured up to the moment of this call, through the default of
        // agora.
        return textoCampoTempo(valor);
    case FormatoCampo::Moeda:
        return textoCampoMoeda(valor);
    case FormatoCampo::MoedaRegional:
        return textoMoedaRegional(valor);
    case FormatoCampo::Documento:
        return valor.isNull() ? QString() : formatarCNPJCPF(valor.toString());
    case FormatoCampo::Padrao:
        break;
    }
    return textoPadraoCampo(valor);
}
