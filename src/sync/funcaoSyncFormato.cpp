/*
 * Turns a database row into the JSON fields of a cloud document, and reads the members of a
 * received document back into column values. On the way out, SyncDbToFirebase wraps the fields
 * SyncCamposDocumento builds, where the column's kind picks the value kind of each member. On the
 * way in, SyncLerValor takes one member at a time and also answers whether the column is to be
 * written at all. The stamp functions serve the conflict rule, which compares edit times in UTC.
 * The functions keep no state between calls.
 */
#include "sync/funcaoSyncFormato.h"

#include "core/data/funcaoSyncConverteTipos.h"
#include "sync/contextoSync.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/formato/funcaoDatas.h"

#include <QJsonValue>
#include <QLocale>
#include <QSqlField>
#include <QTimeZone>

#include <cmath>
#include <cstdlib>
#include <exception>

namespace {
// Whole numbers up to 2^53 are exact in a JSON number; the store's own form beyond.
constexpr qint64 kMaiorInteiroExato = qint64(1) << 53;

// NULL and a value that does not convert both give 0, so the member is never left without a value.
// 9007199254740992 (2^53) still goes out as a number; 9007199254740993 goes out as text, since a
// double would round it to its neighbour.
QJsonValue valorInteiro(const QVariant& v)
{
    if (v.isNull()) return 0;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (!ok) return 0;
    if (n > kMaiorInteiroExato || n < -kMaiorInteiroExato) return QString::number(n);
    return double(n);
}

// A date goes out at midnight and a time on the fixed day 1899-12-30, so 08:30 is written as that
// day at 08:30. That day is not one of the zero dates SyncLerValor blanks.
QString textoData(const QVariant& v)
{
    if (v.isNull()) return {};
    if (v.metaType().id() == QMetaType::QDate) return dataParaTextoSQL(QDateTime(v.toDate(), QTime(0, 0), Qt::UTC));
    if (v.metaType().id() == QMetaType::QTime)
        return dataParaTextoSQL(QDateTime(QDate(1899, 12, 30), v.toTime(), Qt::UTC));
    return dataParaTextoSQL(dataUTC(v.toDateTime()));
}

// A whole number of a member: a JSON number, or a text of digits.
bool lerInteiro(const QJsonValue& v, qint64* n)
{
    if (v.isDouble()) {
        const double d = v.toDouble();
        // The range is checked before the cast, because converting a double outside qint64 is
        // undefined; 9.2e18 lies just under 2^63. Fractions such as 3.5 are refused rather than
        // cut.
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.2e18) return false;
        *n = qint64(d);
        return true;
    }
    if (!v.isString()) return false;
    bool ok = false;
    *n = v.toString().trimmed().toLongLong(&ok);
    return ok;
}

// The Brazilian reading is tried first and the plain one only when it fails, so the order settles
// any text both would accept. Infinity and NaN are refused even when the text parses.
bool lerDecimal(const QJsonValue& v, double* d)
{
    if (v.isDouble()) {
        *d = v.toDouble();
        return true;
    }
    if (!v.isString()) return false;
    const QString t = v.toString().trimmed();
    bool ok = false;
    *d = localeBR().toDouble(t, &ok);
    if (!ok) *d = QLocale::c().toDouble(t, &ok);
    return ok && std::isfinite(*d);
}

QString textoMembro(const QJsonObject& membro, const char* tipo)
{
    const QJsonValue v = membro.value(QLatin1String(tipo));
    return v.isString() ? v.toString() : QString();
}

bool vazioOuNulo(const QString& t) { return t.isEmpty() || t.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0; }
}

QString SyncTipoValor(const QString& tipo)
{
    if (tipo == QLatin1String("varchar") || tipo == QLatin1String("date") || tipo == QLatin1String("datetime"))
        return QStringLiteral("stringValue");
    if (tipo == QLatin1String("integer")) return QStringLiteral("integerValue");
    if (tipo == QLatin1String("decimal")) return QStringLiteral("doubleValue");
    if (tipo == QLatin1String("timestamp")) return QStringLiteral("timestampValue");
    return tipo;
}

QString SyncConverteTipos(const QSqlField& campo, int modo)
{
    const QString tipo = SyncConverteTipos(campo);
    return modo == 1 ? SyncTipoValor(tipo) : tipo;
}

// Relabels the date and time fields as UTC without shifting them: 10:00 marked as local time
// becomes 10:00 UTC. toUTC() would move it by the zone's offset, to 13:00 at UTC-3, and break
// every comparison of stamps.
QDateTime dataUTC(const QDateTime& valor)
{
    if (!valor.isValid()) return {};
    return QDateTime(valor.date(), valor.time(), Qt::UTC);
}

QString textoNuvem(const QVariant& dataupdate)
{
    if (dataupdate.isNull()) return dataParaTextoISO(QDateTime());
    return dataParaTextoISO(dataUTC(dataupdate.toDateTime()));
}

QJsonObject SyncCamposDocumento(const QSqlRecord& linha)
{
    QJsonObject campos;
    for (int i = 0; i < linha.count(); ++i) {
        const QSqlField f = linha.field(i);
        const QString tipo = SyncConverteTipos(f);
        const QVariant v = f.value();
        QJsonObject membro;
        if (tipo == QLatin1String("timestamp")) membro.insert("timestampValue", textoNuvem(v));
        else if (tipo == QLatin1String("varchar")) membro.insert("stringValue", v.isNull() ? QString() : v.toString());
        else if (tipo == QLatin1String("integer")) membro.insert("integerValue", valorInteiro(v));
        else if (tipo == QLatin1String("decimal")) membro.insert("doubleValue", v.isNull() ? 0.0 : v.toDouble());
        else if (tipo == QLatin1String("date") || tipo == QLatin1String("datetime")) membro.insert("stringValue", textoData(v));
        // Inserted even when no branch filled it. For such a kind SyncLerValor answers gravar
        // false, so the receiving column keeps its value.
        campos.insert(f.name(), membro);
    }
    return campos;
}

QJsonObject SyncDbToFirebase(const QString& tabela, const QSqlRecord& linha)
{
    if (linha.indexOf(QStringLiteral("id")) < 0 || linha.indexOf(QStringLiteral("dataupdate")) < 0) return {};
    const QString momento = textoNuvem(linha.value(QStringLiteral("dataupdate")));
    QJsonObject documento{{"name", tabela + '/' + linha.value(QStringLiteral("id")).toString()},
                          {"fields", SyncCamposDocumento(linha)},
                          {"createTime", momento},
                          {"updateTime", momento}};
    return QJsonObject{{"document", documento}, {"readTime", dataParaTextoISO(agoraUTC())}};
}

QDateTime dataupdateDocumento(const QJsonObject& campos)
{
    const QJsonObject m = campos.value(QStringLiteral("dataupdate")).toObject();
    // A text that throws or gives no valid date moves on to the next kind, so a damaged
    // timestampValue does not hide a readable stringValue.
    for (const char* tipo : {"timestampValue", "stringValue"}) {
        const QString t = textoMembro(m, tipo);
        if (vazioOuNulo(t)) continue;
        try {
            const QDateTime d = textoSQLParaData(t.left(10) == QLatin1String("1899-12-31") ? QString() : t);
            if (d.isValid()) return d;
        } catch (const std::exception&) {
        }
    }
    return {};
}

QDateTime instanteNuvem(const QString& texto)
{
    // Cut, not rounded, to the millisecond: an edit stamped from it is never later than the write.
    const bool micro = texto.size() > 24 && texto.endsWith(u'Z') && texto.at(19) == u'.';
    // "2024-05-01T10:20:30.123987Z" has its point at index 19, so the first 23 characters end in
    // ".123" and the Z is put back. A text of 24 characters already ends at the millisecond and is
    // read as it stands.
    QDateTime d = QDateTime::fromString(micro ? texto.left(23) + u'Z' : texto, Qt::ISODateWithMs);
    if (!d.isValid()) {
        try {
            d = textoSQLParaData(texto.left(23));
        } catch (const std::exception&) {
            return {};
        }
    }
    return d.toUTC();
}

QDateTime dataupdateEfetivaDocumento(const QJsonObject& campos)
{
    QDateTime edicao = dataupdateDocumento(campos);
    if (!edicao.isValid()) return edicao;
    const auto instante = [&](const QString& campo) {
        return instanteNuvem(campos.value(campo).toObject().value(QStringLiteral("timestampValue")).toString());
    };
    const QDateTime recebida = instante(kCampoDataNuvem);
    const QDateTime enviada = instante(kCampoDataEnvio);
    // The sender's clock ran that far from the store's when it sent: its edit, stamped on that
    // clock, is read on the store's.
    if (recebida.isValid() && enviada.isValid()) {
        // Negative when the sender's clock ran ahead: sent at 10:10 by its clock and received at
        // 10:00 gives minus ten minutes. If that exceeds kToleranciaRelogioMs, an edit stamped
        // 10:05 is read as 09:55.
        const qint64 desvio = enviada.msecsTo(recebida);
        if (std::abs(desvio) > kToleranciaRelogioMs) edicao = edicao.addMSecs(desvio);
    }
    // The cap comes after the clock correction and also works without a send time: an edit stamped
    // 10:05 but received at 10:00 counts as 10:00. Without a receive time the edit's own stamp
    // stands.
    return recebida.isValid() && recebida < edicao ? recebida : edicao;
}

// A member lacking its value kind is treated by column kind: text and decimal columns keep their
// value, an integer column gets 0, and a date column gets NULL, or the current time for
// dataupdate. Callers must test gravar before using valor, since an untouched valor is also null.
ValorRecebido SyncLerValor(const QString& tipoColuna, const QString& coluna, const QJsonObject& membro)
{
    ValorRecebido r;
    const QString tipo = tipoColuna.toLower();
    if (tipo == QLatin1String("varchar")) {
        const QJsonValue v = membro.value(QStringLiteral("stringValue"));
        if (v.isString()) {
            r.gravar = true;
            r.valor = v.toString();
        }
        return r;
    }
    if (tipo == QLatin1String("integer")) {
        if (!membro.contains(QStringLiteral("integerValue"))) {
            r.gravar = true;
            r.valor = 0;
            return r;
        }
        qint64 n = 0;
        if (lerInteiro(membro.value(QStringLiteral("integerValue")), &n)) {
            r.gravar = true;
            r.valor = n;
        }
        return r;
    }
    if (tipo == QLatin1String("decimal")) {
        double d = 0;
        qint64 n = 0;
        // Presence decides, not success: a doubleValue that does not read leaves the column alone,
        // even when an integerValue stands beside it.
        if (membro.contains(QStringLiteral("doubleValue"))) {
            if (lerDecimal(membro.value(QStringLiteral("doubleValue")), &d)) {
                r.gravar = true;
                r.valor = d;
            }
        } else if (membro.contains(QStringLiteral("integerValue"))) {
            if (lerInteiro(membro.value(QStringLiteral("integerValue")), &n)) {
                r.gravar = true;
                r.valor = double(n);
            }
        }
        return r;
    }
    if (tipo == QLatin1String("date") || tipo == QLatin1String("datetime") || tipo == QLatin1String("timestamp")) {
        QString t = textoMembro(membro, "stringValue");
        if (vazioOuNulo(t)) t = textoMembro(membro, "timestampValue");
        if (vazioOuNulo(t)) t.clear();
        if (t.left(10) == QLatin1String("1899-12-31") || t.left(10) == QLatin1String("0000-00-00")) t.clear();
        QDateTime d;
        if (!t.isEmpty()) {
            try {
                d = tipo == QLatin1String("date") ? textoSQLParaDataSemHora(t) : textoSQLParaData(t);
            } catch (const std::exception&) {
                return r; // a text that does not read: only this column is passed over
            }
        }
        r.gravar = true;
        if (d.isValid()) {
            if (tipo == QLatin1String("date")) r.valor = d.date();
            else r.valor = d;
        } else if (coluna == QLatin1String("dataupdate")) {
            r.valor = agoraUTC();
        } else {
            // A null that carries the column's type; valorParaBanco passes nulls through
            // unchanged, so the type reaches the bind.
            r.valor = QVariant(QMetaType(tipo == QLatin1String("date") ? QMetaType::QDate : QMetaType::QDateTime));
        }
        return r;
    }
    return r;
}
