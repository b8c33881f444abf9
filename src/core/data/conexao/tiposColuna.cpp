#include "core/data/conexao/tiposColuna.h"
#include "core/data/conexao/bancoInterno.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QSqlResult>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

using namespace bancoInterno;

namespace {
// A parameter as the text the server converts to the type it described.
QByteArray textoParametro(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toUtf8();
    case QMetaType::Double:
    case QMetaType::Float: return QByteArray::number(v.toDouble(), 'g', 17);
    case QMetaType::Bool: return v.toBool() ? "TRUE" : "FALSE";
    default: return v.toString().toUtf8();
    }
}

QVariant valorColuna(const XSQLVAR& v)
{
    if (*v.sqlind < 0) return QVariant();
    const char* p = v.sqldata;
    switch (v.sqltype & ~1) {
    case SQL_DOUBLE: return *reinterpret_cast<const double*>(p);
    case SQL_INT64: return static_cast<qlonglong>(*reinterpret_cast<const ISC_INT64*>(p));
    case SQL_VARYING: return QString::fromUtf8(p + 2, *reinterpret_cast<const short*>(p));
    case SQL_TEXT: return QString::fromUtf8(p, v.sqllen);
    case SQL_BOOLEAN: return *p != 0;
    case SQL_TIMESTAMP: {
        tm t{};
        isc_decode_timestamp(reinterpret_cast<const ISC_TIMESTAMP*>(p), &t);
        const int ms = static_cast<int>(reinterpret_cast<const ISC_TIMESTAMP*>(p)->timestamp_time % 10000) / 10;
        return QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday), QTime(t.tm_hour, t.tm_min, t.tm_sec, ms));
    }
    case SQL_TYPE_DATE: {
        tm t{};
        isc_decode_sql_date(reinterpret_cast<const ISC_DATE*>(p), &t);
        return QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    }
    case SQL_TYPE_TIME: {
        tm t{};
        isc_decode_sql_time(reinterpret_cast<const ISC_TIME*>(p), &t);
        const int ms = static_cast<int>(*reinterpret_cast<const ISC_TIME*>(p) % 10000) / 10;
        return QTime(t.tm_hour, t.tm_min, t.tm_sec, ms);
    }
    }
    return QVariant();
}
}

namespace bancoInterno {
// The output columns as the program reads them: numbers with decimals (and every float) as
// doubles, whole numbers as 64-bit integers, texts, dates and times as they are; all nullable.
// A column of another type (a blob) fails, *semLeitura then true.
bool prepararSaidas(DeclaracaoPreparada* d, QString* erro, bool* semLeitura)
{
    d->dados.clear();
    for (short i = 0; i < d->saida->sqld; ++i) {
        XSQLVAR& v = d->saida->sqlvar[i];
        const short tipo = v.sqltype & ~1;
        int bytes = v.sqllen;
        switch (tipo) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            v.sqltype = static_cast<short>(v.sqlscale < 0 ? SQL_DOUBLE : SQL_INT64);
            v.sqlscale = 0;
            v.sqllen = bytes = 8;
            break;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            v.sqltype = SQL_DOUBLE;
            v.sqllen = bytes = 8;
            break;
        case SQL_VARYING: bytes = v.sqllen + 2; break;
        case SQL_TEXT:
        case SQL_TIMESTAMP:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_BOOLEAN: break;
        default:
            if (erro) *erro = QStringLiteral("Tipo de coluna sem leitura: %1").arg(tipo);
            if (semLeitura) *semLeitura = true;
            return false;
        }
        v.sqltype |= 1;
        d->dados.push_back(std::make_unique<char[]>(static_cast<size_t>(std::max(bytes, 8))));
    }
    d->nulos.assign(static_cast<size_t>(d->saida->sqld), 0);
    for (short i = 0; i < d->saida->sqld; ++i) {
        d->saida->sqlvar[i].sqldata = d->dados[static_cast<size_t>(i)].get();
        d->saida->sqlvar[i].sqlind = &d->nulos[static_cast<size_t>(i)];
    }
    return true;
}

// The values bound to the statement's parameters in order, as texts kept in textos and nulos
// while it runs. False when their number is not the statement's.
bool vincularValores(DeclaracaoPreparada* d, const QVariantList& valores, std::vector<QByteArray>* textos,
                     std::vector<short>* nulos, QString* erro)
{
    if (valores.size() != d->entrada->sqld) {
        if (erro) *erro = QStringLiteral("A consulta espera %1 valores, recebeu %2.").arg(d->entrada->sqld).arg(valores.size());
        return false;
    }
    textos->clear();
    textos->reserve(static_cast<size_t>(valores.size()));
    nulos->assign(static_cast<size_t>(valores.size()), 0);
    for (int i = 0; i < valores.size(); ++i) {
        XSQLVAR& v = d->entrada->sqlvar[i];
        const QVariant& valor = valores[i];
        // A flag into a number column goes as the number, as the Qt driver binds it.
        const bool logico = valor.typeId() == QMetaType::Bool && (v.sqltype & ~1) != SQL_BOOLEAN;
        const QByteArray texto = valor.isNull() ? QByteArray()
                                 : logico       ? QByteArray(valor.toBool() ? "1" : "0")
                                                : textoParametro(valor);
        QByteArray buffer(2 + texto.size(), '\0');
        *reinterpret_cast<short*>(buffer.data()) = static_cast<short>(texto.size());
        std::memcpy(buffer.data() + 2, texto.constData(), static_cast<size_t>(texto.size()));
        textos->push_back(buffer);
        v.sqltype = SQL_VARYING | 1;
        v.sqlscale = 0;
        v.sqlsubtype = 0;
        v.sqllen = static_cast<short>(texto.size());
        v.sqldata = textos->back().data();
        (*nulos)[static_cast<size_t>(i)] = valor.isNull() ? -1 : 0;
        v.sqlind = &(*nulos)[static_cast<size_t>(i)];
    }
    return true;
}

// The row a fetch left in the statement's output columns.
QVector<QVariant> linhaDaSaida(const DeclaracaoPreparada* d)
{
    QVector<QVariant> linha;
    linha.reserve(d->saida->sqld);
    for (short i = 0; i < d->saida->sqld; ++i) linha.append(valorColuna(d->saida->sqlvar[i]));
    return linha;
}
}

QStringList camposDaConsulta(const QSqlQuery& q)
{
    QStringList campos;
    // On Firebird the statement describes its own columns; record() would also ask the
    // catalogue for the precision of every decimal column, one query each, at every open.
    const QVariant h = q.result() ? q.result()->handle() : QVariant();
    if (q.isActive() && q.driver() && q.driver()->dbmsType() == QSqlDriver::Interbase && h.isValid() &&
        h.metaType().sizeOf() == static_cast<int>(sizeof(isc_stmt_handle))) {
        isc_stmt_handle stmt = *static_cast<const isc_stmt_handle*>(h.constData());
        ISC_STATUS_ARRAY st{};
        std::unique_ptr<XSQLDA, decltype(&std::free)> da(novaDescricao(32), &std::free);
        isc_dsql_describe(st, &stmt, SQLDA_VERSION1, da.get());
        if (!falhou(st) && da->sqld > da->sqln) {
            da.reset(novaDescricao(da->sqld));
            isc_dsql_describe(st, &stmt, SQLDA_VERSION1, da.get());
        }
        if (stmt && !falhou(st)) {
            for (short i = 0; i < da->sqld; ++i)
                campos << QString::fromUtf8(da->sqlvar[i].aliasname, da->sqlvar[i].aliasname_length).simplified();
            return campos;
        }
    }
    const QSqlRecord registro = q.record();
    for (int i = 0; i < registro.count(); ++i) campos << registro.fieldName(i);
    return campos;
}
