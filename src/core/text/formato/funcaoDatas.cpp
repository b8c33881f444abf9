/*
 * Writes date-times as SQL or ISO text and reads both forms back. Reading turns the "T" into a
 * blank, so that interpretar needs a single grammar, built from lerNumero and lerCaractere, which
 * move a shared position forward as they match. The day diaZero stands for "no date" in both
 * directions: the SQL writer gives an empty text for it and the reader a null value.
 */
#include "core/text/formato/funcaoDatas.h"

#include "core/erros.h"

namespace {
const QDate diaZero(1899, 12, 30);

bool ehZero(const QDate& d, const QTime& t)
{
    // Midnight of the zero day and everything earlier count as no date; 00:01 on that day is
    // already a real value.
    return d < diaZero || (d == diaZero && t == QTime(0, 0));
}

// Reads up to maxDigitos ASCII digits at pos; false when there is none.
bool lerNumero(const QString& s, qsizetype& pos, int maxDigitos, int& valor, int* lidos = nullptr)
{
    int n = 0;
    valor = 0;
    // Digits past maxDigitos stay unread, so a five-digit year fails at the hyphen expected next.
    while (pos < s.size() && n < maxDigitos && s[pos] >= u'0' && s[pos] <= u'9') {
        valor = valor * 10 + (s[pos].unicode() - u'0');
        ++pos;
        ++n;
    }
    if (lidos) *lidos = n;
    return n > 0;
}

bool lerCaractere(const QString& s, qsizetype& pos, char16_t c)
{
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// yyyy-m-d [h[:m[:s[.fraction]]][Z]]
bool interpretar(const QString& s, QDate& data, QTime& hora)
{
    qsizetype p = 0;
    int ano, mes, dia;
    if (!lerNumero(s, p, 4, ano) || !lerCaractere(s, p, u'-') || !lerNumero(s, p, 2, mes)
        || !lerCaractere(s, p, u'-') || !lerNumero(s, p, 2, dia))
        return false;
    int h = 0, m = 0, seg = 0, ms = 0;
    // With the date alone, the time stays at midnight; anything after the date must start with a
    // blank.
    if (p < s.size()) {
        if (!lerCaractere(s, p, u' ')) return false;
        while (lerCaractere(s, p, u' ')) {}
        if (!lerNumero(s, p, 2, h)) return false;
        if (lerCaractere(s, p, u':')) {
            if (!lerNumero(s, p, 2, m)) return false;
            if (lerCaractere(s, p, u':')) {
                if (!lerNumero(s, p, 2, seg)) return false;
                if (lerCaractere(s, p, u'.')) {
                    // A decimal fraction of the second of any length, kept to the millisecond.
                    int lidos = 0;
                    if (!lerNumero(s, p, 3, ms, &lidos)) return false;
                    // Fewer than three digits are scaled up to milliseconds: ".5" reads 5 with one
                    // digit, then becomes 50 and 500.
                    for (; lidos < 3; ++lidos) ms *= 10;
                    int resto = 0;
                    // Further digits are skipped, not rounded: ".1239" gives 123 ms.
                    while (lerNumero(s, p, 9, resto)) {}
                }
            }
        }
        if (p < s.size() && (s[p] == u'Z' || s[p] == u'z')) ++p;
        if (p != s.size()) return false;
    }
    data = QDate(ano, mes, dia);
    hora = QTime(h, m, seg, ms);
    // Range errors surface only here: 2024-02-30 or an hour of 24 matches the pattern but gives an
    // invalid date or time.
    return data.isValid() && hora.isValid();
}
}

QString dataParaTextoSQL(const QDateTime& data)
{
    if (!data.isValid() || ehZero(data.date(), data.time())) return QString();
    const QDate d = data.date();
    const QTime t = data.time();
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year(), d.month(), d.day(),
                             t.hour(), t.minute(), t.second(), t.msec());
}

QString dataParaTextoISO(const QDateTime& data)
{
    // A null value gets the zero day's text here, where the SQL form gives an empty one.
    const QDate d = data.isValid() ? data.date() : diaZero;
    const QTime t = data.isValid() ? data.time() : QTime(0, 0);
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", d.year(), d.month(), d.day(),
                             t.hour(), t.minute(), t.second(), t.msec());
}

QDateTime textoSQLParaData(const QString& texto)
{
    // The whole text is read: anything after the date-time is an error, not ignored.
    QString s = texto;
    s.replace(u'T', u' ').replace(u't', u' ');
    s = s.trimmed();
    if (s.isEmpty() || s == u"0000-00-00") return QDateTime();
    QDate data;
    QTime hora;
    // A date before the zero day would be written back as an empty text, that is, lost.
    if (!interpretar(s, data, hora) || data < diaZero)
        throw ErroConversao(QStringLiteral("'%1' is not a valid date and time").arg(texto));
    if (data == diaZero && hora == QTime(0, 0)) return QDateTime();
    return QDateTime(data, hora, Qt::UTC);
}

QDateTime textoSQLParaDataSemHora(const QString& texto)
{
    // The cut comes before the reading, so an invalid time after the tenth character raises no
    // error.
    return textoSQLParaData(texto.left(10));
}

QDateTime agoraUTC()
{
    return QDateTime::currentDateTimeUtc();
}
