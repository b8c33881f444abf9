/*
 * Answers a request for one sale with a single JSON text built from the sale's row and the rows
 * tied to it. The handler checks the login and the id, obtains the condition that limits which
 * sales the login may see, and passes both to funcaoObterPedidoJSON. There the first query alone
 * tests company and visibility; the address, lines, entries and people are read only after it
 * found the sale. Rows become text through objeto, and a failed query throws, so no half-built
 * answer is returned.
 */
#include "servers/zambrel/pedidos/pedidoJSONZambrel.h"

#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"
#include "servers/comum/parametrosRequisicao.h"
#include "servers/comum/servidorHttp.h"
#include "servers/zambrel/loginZambrel.h"
#include "servers/zambrel/tabelasZambrel.h"

#include <QDate>
#include <QDateTime>

#include <cmath>
#include <stdexcept>

namespace {
const QString kSenha = QStringLiteral("senha");

struct Linhas
{
    QStringList campos;
    QList<QVector<QVariant>> linhas;
};

// Throws both without a connection and on a failed query, so callers can use the result without
// checking it. No rows is a normal result, not an error.
Linhas consultar(const QString& sql, const QVariantList& valores)
{
    if (!formBanco().conectado())
        throw std::runtime_error("ZConn não foi atribuído. Aponte funcaoObterPedidoJSON.ZConn para sua TZConnection conectada.");
    Linhas l;
    QString erro;
    if (!formBanco().linhasPreparadas(sql, valores, &l.campos, &l.linhas, &erro)) throw std::runtime_error(erro.toStdString());
    return l;
}

QByteArray objeto(const QStringList& campos, const QVector<QVariant>& linha)
{
    QByteArray o = "{";
    bool primeiro = true;
    for (int i = 0; i < campos.size() && i < linha.size(); ++i) {
        if (campos[i].compare(kSenha, Qt::CaseInsensitive) == 0) continue;
        // The comma depends on what was already written, not on the index: if the first column is
        // the skipped one, the object still starts without a comma.
        if (!primeiro) o += ',';
        primeiro = false;
        o += textoJSON(campos[i]) + ':' + campoParaJSON(linha[i]);
    }
    return o + '}';
}

// An absent row is null, never an empty object, so the reader can tell the two apart.
QByteArray primeiroObjeto(const Linhas& l) { return l.linhas.isEmpty() ? QByteArray("null") : objeto(l.campos, l.linhas.first()); }

QByteArray lista(const Linhas& l)
{
    QByteArray a = "[";
    for (int i = 0; i < l.linhas.size(); ++i) a += (i ? "," : "") + objeto(l.campos, l.linhas[i]);
    return a + ']';
}

QByteArray pessoa(const QString& id)
{
    // A sale that names nobody gives null without a query.
    if (id.trimmed().isEmpty()) return "null";
    // No status test: a removed customer still is the one the order names.
    return primeiroObjeto(consultar(QStringLiteral("SELECT FIRST 1 * FROM \"pessoas\" WHERE \"id\" = ?"), {id.trimmed()}));
}

QString valorDe(const Linhas& l, const QString& coluna)
{
    const int i = l.campos.indexOf(coluna);
    // The column name must match in case. An unknown column, a missing row or a NULL gives empty
    // text, which pessoa turns into null.
    return i < 0 || l.linhas.isEmpty() ? QString() : l.linhas.first().value(i).toString();
}
}

QByteArray textoJSON(const QString& texto)
{
    QByteArray s = "\"";
    for (const QChar c : texto) {
        const ushort u = c.unicode();
        if (u == '"') s += "\\\"";
        else if (u == '\\') s += "\\\\";
        else if (u >= 32 && u < 127) s += char(u);
        else s += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0')).toLatin1();
    }
    return s + '"';
}

QByteArray campoParaJSON(const QVariant& valor)
{
    // Must come before the switch: a NULL in an integer column still has its type and would
    // otherwise be written as 0.
    if (!valor.isValid() || valor.isNull()) return "null";
    switch (valor.typeId()) {
    case QMetaType::Bool: return valor.toBool() ? "true" : "false";
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong: return QByteArray::number(valor.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: return QByteArray::number(valor.toULongLong());
    case QMetaType::Float:
    case QMetaType::Double: {
        const double d = valor.toDouble();
        // JSON has no form for infinity or NaN.
        if (!std::isfinite(d)) return "null";
        // Writes the fewest digits that read back as the same double: 12.50 gives 12.5, and 3.0
        // gives 3 without a point.
        return QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QDate: return textoJSON(valor.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case QMetaType::QDateTime: return textoJSON(valor.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")));
    // Any other type goes out as a quoted string, including a number that the driver delivers as
    // text.
    default: return textoJSON(valor.toString());
    }
}

QByteArray funcaoObterPedidoJSON(const QString& comercioId, const QString& condicaoExtra, const QVariantList& valoresExtra)
{
    const QString id = comercioId.trimmed();
    // Returns before the database is touched, so a blank id gets its answer even without a
    // connection.
    if (id.isEmpty()) return "{}";
    QVariantList v{id, lerSessao(&TSessaoGlobal::empresaId)};
    QString sql = QStringLiteral("SELECT FIRST 1 c.* FROM \"comercios\" c WHERE c.\"id\" = ? AND c.\"empresaid\" = ?");
    if (!condicaoExtra.isEmpty()) {
        // The condition is joined as SQL text, so its values must be ? marks, with valoresExtra in
        // the same order after the id and the company. An OR in it needs its own parentheses, or
        // it would bypass the tests before it.
        sql += " AND " + condicaoExtra;
        v += valoresExtra;
    }
    const Linhas comercio = consultar(sql, v);
    if (comercio.linhas.isEmpty())
        return R"({"comercio":null,"endereco":null,"comerciositens":[],"lancamentos":[],"cliente":null,"entregador":null,"funcionario":null})";

    QByteArray r = "{\"comercio\":" + objeto(comercio.campos, comercio.linhas.first());
    // With several addresses the highest status wins, then the lowest id: of rows with status 0
    // and 1, the one with 1 is taken.
    r += ",\"endereco\":" + primeiroObjeto(consultar(QStringLiteral("SELECT FIRST 1 * FROM \"enderecos\" WHERE \"origemid\" = ? AND "
                                                                    "\"origemtabela\" = 'comercios' ORDER BY \"status\" DESC, \"id\""),
                                                     {id}));
    // Neither list filters by status or sets an order, so the reader gets rows of every status and
    // must not rely on their sequence.
    r += ",\"comerciositens\":" + lista(consultar(QStringLiteral("SELECT * FROM \"comerciositens\" WHERE \"comercioid\" = ?"), {id}));
    r += ",\"lancamentos\":" + lista(consultar(QStringLiteral("SELECT * FROM \"lancamentos\" WHERE \"comercioid\" = ?"), {id}));
    r += ",\"cliente\":" + pessoa(valorDe(comercio, QStringLiteral("pessoaid")));
    r += ",\"entregador\":" + pessoa(valorDe(comercio, QStringLiteral("entregadorid")));
    r += ",\"funcionario\":" + pessoa(valorDe(comercio, QStringLiteral("funcionarioid")));
    return r + '}';
}

void obterPedidoZambrel(const httplib::Request& req, httplib::Response& res)
{
    const std::optional<DadosToken> token = exigirLogin(req, res);
    if (!token) return;
    // An id of blanks is no id: the answer is the empty object, not a refusal.
    if (QString::fromStdString(req.get_param_value("comercioid")).trimmed().isEmpty() && req.get_param_value_count("comercioid") <= 1) {
        // Taken only when the parameter appears at most once; a repeated one goes on to parametro,
        // even if its first value is blank.
        responderTexto(res, "{}", "application/json");
        return;
    }
    bool valido = true;
    const QString id = parametro(req, "comercioid", TipoParametro::Id, &valido);
    if (!valido) {
        responderErro(res, 400, QStringLiteral("requisicao_invalida"), QStringLiteral("Parâmetro inválido na consulta."));
        return;
    }
    QVariantList valores;
    // Fills valores along with the condition's text, so the two must be passed on together and
    // unchanged.
    const QString condicao = condicaoVendaVisivelZambrel(*token, valores);
    // A database error is not caught here; the exception leaves the handler.
    responderTexto(res, funcaoObterPedidoJSON(id, condicao, valores), "application/json");
}
