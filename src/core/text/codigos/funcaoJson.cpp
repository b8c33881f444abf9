/*
 * Reads values out of parsed JSON and writes JSON text with members in a chosen order. The four
 * path readers clear their output first, find the value through membro, and fill the output only
 * when the kind fits. The jsonLer functions look up one member directly and fall back to an empty
 * text or zero instead of reporting failure. ObjetoJsonOrdenado keeps each member as a name and
 * its already written JSON value, and json() joins them in the order of the calls.
 */
#include "core/text/codigos/funcaoJson.h"

#include <QStringList>

namespace {

// The member at the end of the path, or an undefined value.
QJsonValue membro(const QJsonValue& json, const QString& caminho)
{
    QJsonValue atual = json;
    // Only objects are walked: an array on the way ends the search, and a part such as "0" is a
    // member name, not an index. An empty path splits into one empty part, so it looks for a
    // member with an empty name rather than giving json itself.
    for (const QString& parte : caminho.split(QLatin1Char('.'))) {
        if (!atual.isObject()) return QJsonValue(QJsonValue::Undefined);
        const QJsonObject o = atual.toObject();
        if (!o.contains(parte)) return QJsonValue(QJsonValue::Undefined);
        atual = o.value(parte);
    }
    return atual;
}

QString textoNumero(double v)
{
    // 17 significant digits let the text read back as the same double; 0.1 therefore comes out as
    // 0.10000000000000001, while 15 stays "15".
    return QString::number(v, 'g', 17);
}

}

bool jsonObterTexto(const QJsonValue& json, const QString& caminho, QString& texto)
{
    texto.clear();
    const QJsonValue v = membro(json, caminho);
    if (v.isString()) {
        texto = v.toString();
        return true;
    }
    if (v.isDouble()) {
        texto = textoNumero(v.toDouble());
        return true;
    }
    // A boolean or null counts as another kind here, unlike in jsonLerTexto, which writes booleans
    // as words.
    return false;
}

bool jsonObterBooleano(const QJsonValue& json, const QString& caminho, bool& valor)
{
    valor = false;
    const QJsonValue v = membro(json, caminho);
    if (!v.isBool()) return false;
    valor = v.toBool();
    return true;
}

bool jsonObterObjeto(const QJsonValue& json, const QString& caminho, QJsonObject& objeto)
{
    objeto = {};
    const QJsonValue v = membro(json, caminho);
    if (!v.isObject()) return false;
    objeto = v.toObject();
    return true;
}

bool jsonObterArray(const QJsonValue& json, const QString& caminho, QJsonArray& array)
{
    array = {};
    const QJsonValue v = membro(json, caminho);
    if (!v.isArray()) return false;
    array = v.toArray();
    return true;
}

QString jsonLerTexto(const QJsonObject& objeto, const QString& nome)
{
    const QJsonValue v = objeto.value(nome);
    if (v.isString()) return v.toString();
    if (v.isDouble()) return textoNumero(v.toDouble());
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

int jsonLerInteiro(const QJsonObject& objeto, const QString& nome)
{
    const QJsonValue v = objeto.value(nome);
    // A JSON number loses its fraction toward zero (12.9 gives 12), but the text "12.9" fails
    // toInt below and gives 0.
    if (v.isDouble()) return int(v.toDouble());
    bool ok = false;
    const int n = jsonLerTexto(objeto, nome).trimmed().toInt(&ok);
    return ok ? n : 0;
}

double jsonLerDecimal(const QJsonObject& objeto, const QString& nome)
{
    const QJsonValue v = objeto.value(nome);
    if (v.isDouble()) return v.toDouble();
    bool ok = false;
    const double d = jsonLerTexto(objeto, nome).trimmed().toDouble(&ok);
    return ok ? d : 0.0;
}

QByteArray ObjetoJsonOrdenado::textoJson(const QString& valor)
{
    QByteArray r;
    r.reserve(valor.size() + 2);
    r.append('"');
    for (const QChar c : valor) {
        const ushort u = c.unicode();
        // The quote and the backslash are tested first, since both lie within the plain ASCII
        // range that the last branch copies unchanged.
        if (u == '"') r.append("\\\"");
        else if (u == '\\') r.append("\\\\");
        else if (u < 32 || u > 127) r.append("\\u" + QByteArray::number(u, 16).rightJustified(4, '0'));
        else r.append(char(u));
    }
    r.append('"');
    return r;
}

ObjetoJsonOrdenado& ObjetoJsonOrdenado::texto(const QString& nome, const QString& valor)
{
    // Members are appended without looking for the name, so adding the same name twice writes it
    // twice.
    m_membros.append({nome, textoJson(valor)});
    return *this;
}

ObjetoJsonOrdenado& ObjetoJsonOrdenado::inteiro(const QString& nome, qint64 valor)
{
    m_membros.append({nome, QByteArray::number(valor)});
    return *this;
}

ObjetoJsonOrdenado& ObjetoJsonOrdenado::booleano(const QString& nome, bool valor)
{
    m_membros.append({nome, valor ? QByteArray("true") : QByteArray("false")});
    return *this;
}

ObjetoJsonOrdenado& ObjetoJsonOrdenado::objeto(const QString& nome, const ObjetoJsonOrdenado& valor)
{
    // The nested object is written out now; members added to valor afterwards do not appear here.
    m_membros.append({nome, valor.json()});
    return *this;
}

ObjetoJsonOrdenado& ObjetoJsonOrdenado::array(const QString& nome, const QList<QByteArray>& valores)
{
    QByteArray r = "[";
    for (qsizetype i = 0; i < valores.size(); ++i) {
        if (i) r.append(',');
        // Each value is copied as it is, so a text must have gone through textoJson before it is
        // put in the list.
        r.append(valores[i]);
    }
    r.append(']');
    m_membros.append({nome, r});
    return *this;
}

QByteArray ObjetoJsonOrdenado::json() const
{
    QByteArray r = "{";
    for (qsizetype i = 0; i < m_membros.size(); ++i) {
        if (i) r.append(',');
        r.append(textoJson(m_membros[i].first));
        r.append(':');
        r.append(m_membros[i].second);
    }
    r.append('}');
    return r;
}
