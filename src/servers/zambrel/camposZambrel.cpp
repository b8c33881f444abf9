/*
 * Reads typed values out of a posted fields object and builds the JSON text that answers a write.
 * The field readers return nothing for a missing member, a wrong kind or a malformed value, and
 * report no error. numeroCampo falls back on inteiroCampo, so both take whole numbers by the same
 * rules.
 */
#include "servers/zambrel/camposZambrel.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

std::optional<QString> textoCampo(const QJsonObject& campos, const QString& nome)
{
    // toObject() on a missing or non-object member gives an empty object, so the chain needs no
    // test at each level.
    const QJsonValue v = campos.value(nome).toObject().value(QStringLiteral("stringValue"));
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

std::optional<qint64> inteiroCampo(const QJsonObject& campos, const QString& nome)
{
    const QJsonValue v = campos.value(nome).toObject().value(QStringLiteral("integerValue"));
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().toLongLong(&ok);
        if (ok) return n;
        return std::nullopt;
    }
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Whole numbers only: 12.0 gives 12, 12.5 gives nothing. The bound lies under 2^53 (about
        // 9.007e15), up to which a double holds every whole number exactly.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15) return static_cast<qint64>(d);
    }
    return std::nullopt;
}

std::optional<double> numeroCampo(const QJsonObject& campos, const QString& nome)
{
    const QJsonObject o = campos.value(nome).toObject();
    const QJsonValue v = o.value(QStringLiteral("doubleValue"));
    if (v.isDouble() && std::isfinite(v.toDouble())) return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().toDouble(&ok);
        if (ok && std::isfinite(d)) return d;
        return std::nullopt;
    }
    if (const auto n = inteiroCampo(campos, nome)) return static_cast<double>(*n);
    return std::nullopt;
}

std::optional<QStringList> listaTextoCampo(const QJsonObject& campos, const QString& nome)
{
    const QJsonValue a = campos.value(nome).toObject().value(QStringLiteral("arrayValue")).toObject().value(QStringLiteral("values"));
    if (!a.isArray()) return std::nullopt;
    QStringList r;
    for (const QJsonValue& v : a.toArray()) {
        const QJsonValue s = v.toObject().value(QStringLiteral("stringValue"));
        // One element that is no text refuses the whole list, never shortens it; an empty values
        // array gives an empty list.
        if (!s.isString()) return std::nullopt;
        r << s.toString();
    }
    return r;
}

QJsonObject camposDoDocumento(const QJsonValue& elemento)
{
    const QJsonObject o = elemento.toObject();
    if (o.contains(QStringLiteral("document")))
        return o.value(QStringLiteral("document")).toObject().value(QStringLiteral("fields")).toObject();
    return o;
}

QByteArray respostaEscrita(int code, const QString& mensagem, const QList<QPair<QString, QJsonValue>>& extras,
                           const char* nomeCodigo)
{
    // Members in a fixed order, as the web app's older pages read them.
    QByteArray s = "{\"" + QByteArray(nomeCodigo) + "\":" + QByteArray::number(code) + ",\"mensagem\":";
    // QJsonDocument holds only an array or an object, so the text is wrapped in an array and the
    // brackets are cut off again, which leaves it quoted and escaped.
    s += QJsonDocument(QJsonArray{mensagem}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    for (const auto& [nome, valor] : extras) {
        s += ",\"" + nome.toUtf8() + "\":";
        s += QJsonDocument(QJsonArray{valor}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    }
    s += '}';
    return s;
}
