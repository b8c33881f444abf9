#include "core/data/conexao/condicaoTexto.h"

#include "core/text/funcaoRemoverAcentos.h"

#include <algorithm>

namespace {
// "%", "_" and the escape character itself as plain characters of a LIKE pattern (ESCAPE '\').
QString escaparLike(QString texto)
{
    texto.replace(u'\\', QLatin1String("\\\\"));
    texto.replace(u'%', QLatin1String("\\%"));
    texto.replace(u'_', QLatin1String("\\_"));
    return texto;
}

// Every form a letter of the (accent-free) search text may take in a stored value: both cases
// and the accented letters that removerAcentos reduces to it.
QString formasDaLetra(QChar letra)
{
    static const QString acentuadas = QStringLiteral("áàâäãéèêëíìîïóòôöõúùûüñçÁÀÂÄÃÉÈÊËÍÌÎÏÓÒÔÖÕÚÙÛÜÑÇ");
    static const QString semAcento = removerAcentos(acentuadas);
    QString formas = QString(letra.toLower()) + letra.toUpper();
    for (int i = 0; i < acentuadas.size(); ++i)
        if (semAcento[i].toLower() == letra.toLower()) formas += acentuadas[i];
    return formas;
}

// The longest text a cast search value may have (a UTF-8 VARCHAR holds 8191 characters).
constexpr int kTamanhoValorFirebird = 8191;
}

CondicaoTexto condicaoContem(DialetoSQL dialeto, const QString& coluna, const QString& texto)
{
    const QString simples = removerAcentos(texto);
    if (dialeto == DialetoSQL::Firebird) {
        // Without letters there is no case or accent to ignore, and the plain comparison is
        // many times cheaper than the collation's.
        if (std::none_of(simples.cbegin(), simples.cend(), [](QChar c) { return c.isLetter(); }))
            return condicaoContemExato(dialeto, coluna, simples);
        // Each letter as the class of its forms: SIMILAR TO over the stored text is several
        // times cheaper than folding every value under an accent-insensitive collation, which
        // costs a pass of the table per column. Characters that mean something to SIMILAR TO
        // are escaped; any other may not be.
        static const QString especiais = QStringLiteral("[]()|^-+*%_?{}\\");
        QString padrao = QStringLiteral("%");
        for (const QChar c : simples) {
            if (c.isLetter())
                padrao += '[' + formasDaLetra(c) + ']';
            else
                padrao += especiais.contains(c) ? QString(u'\\') + c : QString(c);
        }
        padrao += '%';
        // A text too long for that (hundreds of letters) keeps the collation, whatever it costs.
        // The value is cast to a text of its own: one longer than the column compares (and
        // finds nothing) instead of raising a truncation error.
        if (padrao.size() > kTamanhoValorFirebird)
            return {coluna + QStringLiteral(" COLLATE UNICODE_CI_AI LIKE CAST(? AS VARCHAR(%1)) ESCAPE '\\'").arg(2002),
                    '%' + escaparLike(simples) + '%'};
        return {coluna + QStringLiteral(" SIMILAR TO CAST(? AS VARCHAR(%1)) ESCAPE '\\'").arg(kTamanhoValorFirebird), padrao};
    }
    QString padrao = QStringLiteral("*");
    for (const QChar c : simples) {
        if (!c.isLetter()) {
            // Inside a class every character is plain, "*", "?" and "[" included.
            padrao += c == u']' ? QString(c) : QStringLiteral("[%1]").arg(c);
            continue;
        }
        padrao += '[' + formasDaLetra(c) + ']';
    }
    return {coluna + QStringLiteral(" GLOB ?"), padrao + '*'};
}

CondicaoTexto condicaoContemExato(DialetoSQL dialeto, const QString& coluna, const QString& texto)
{
    if (dialeto == DialetoSQL::Firebird)
        return {coluna + QStringLiteral(" LIKE CAST(? AS VARCHAR(%1)) ESCAPE '\\'").arg(2002), '%' + escaparLike(texto) + '%'};
    return {QStringLiteral("instr(%1, ?) > 0").arg(coluna), texto};
}
