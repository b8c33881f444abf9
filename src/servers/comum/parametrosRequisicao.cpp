/*
 * Turns the raw body, query values and Authorization header of a request into checked Qt values.
 * Query values are matched against a pattern for their kind and returned as text, so converting
 * them is left to the caller. Absent input and rejected input both give an empty result; for a
 * query value, the flag tells them apart.
 */
#include "servers/comum/parametrosRequisicao.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QStringDecoder>

std::optional<QJsonObject> funcaoJSONBodyFromRequestInfo(const httplib::Request& req)
{
    if (req.body.empty()) return std::nullopt;
    // Wraps the request's bytes without copying, so they must outlive this array.
    const QByteArray dados = QByteArray::fromRawData(req.body.data(), qsizetype(req.body.size()));
    // The decoded text is dropped; decoding serves to detect malformed UTF-8 before parsing.
    QStringDecoder utf8(QStringConverter::Utf8);
    (void)QString(utf8.decode(dados));
    if (utf8.hasError()) return std::nullopt;
    QJsonParseError erro{};
    const QJsonDocument doc = QJsonDocument::fromJson(dados, &erro);
    if (erro.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

// *valido is written on failure alone: set it to true first, and one flag can then cover several
// calls.
QString parametro(const httplib::Request& req, const char* nome, TipoParametro tipo, bool* valido)
{
    const size_t n = req.get_param_value_count(nome);
    if (n == 0) return {};
    if (n > 1) {
        *valido = false;
        return {};
    }
    const QString v = QString::fromUtf8(req.get_param_value(nome));
    if (v.isEmpty()) return {};
    static const QRegularExpression palavra(QStringLiteral("^[A-Za-z]{1,20}$"));
    // Nine digits keep the value within a 32-bit int: 999999999 is below 2147483647.
    static const QRegularExpression inteiro(QStringLiteral("^-?[0-9]{1,9}$"));
    static const QRegularExpression data(
        QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}( [0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]{1,3})?)?$"));
    bool ok = false;
    switch (tipo) {
    case TipoParametro::Id: ok = idValido(v); break;
    case TipoParametro::Palavra: ok = palavra.match(v).hasMatch(); break;
    case TipoParametro::Inteiro: ok = inteiro.match(v).hasMatch(); break;
    case TipoParametro::Data: {
        if (!data.match(v).hasMatch()) break;
        const QString formato = v.size() == 10 ? QStringLiteral("yyyy-MM-dd")
                                : v.size() == 19 ? QStringLiteral("yyyy-MM-dd hh:mm:ss")
                                                 : QStringLiteral("yyyy-MM-dd hh:mm:ss.z");
        // The pattern checks the shape, this the calendar: "2024-02-30" matches but is no date.
        // The appended midnight serves the check; v is returned as it came.
        ok = QDateTime::fromString(v.size() == 10 ? v + " 00:00:00" : v,
                                   v.size() == 10 ? QStringLiteral("yyyy-MM-dd hh:mm:ss") : formato)
                 .isValid();
        break;
    }
    }
    if (!ok) {
        *valido = false;
        return {};
    }
    return v;
}

QString tokenDaRequisicao(const httplib::Request& req)
{
    const std::string h = req.get_header_value("Authorization");
    static const std::string prefixo = "Bearer ";
    // The prefix is compared case-sensitively, and "Bearer " with nothing after it counts as no
    // token.
    if (h.size() <= prefixo.size() || h.compare(0, prefixo.size(), prefixo) != 0) return {};
    return QString::fromLatin1(h.data() + prefixo.size(), qsizetype(h.size() - prefixo.size())).trimmed();
}

bool idValido(const QString& id)
{
    static const QRegularExpression forma(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return forma.match(id).hasMatch();
}
