/*
 * Spells an amount of money in Portuguese words. funcaoMoedaExtenso splits the amount into whole
 * reais and cents, inteiroPorExtenso cuts the reais into five groups of three digits, and ate999
 * and ate99 take the words of each group from constant tables. The five groups reach up to the
 * trillions, which is why larger amounts are turned away before the split.
 */
#include "finance/documentos/funcaoMoedaExtenso.h"

#include "core/text/formato/funcaoMoeda.h"

#include <QStringList>

#include <cmath>

namespace {
// The index is the number itself, 0 to 19.
const char* const kUnidades[] = {"",      "um",    "dois",     "três",     "quatro",  "cinco",     "seis",
                                 "sete",  "oito",  "nove",     "dez",      "onze",    "doze",      "treze",
                                 "quatorze", "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
// Indexed by the tens digit. The first two stay empty because ate99 takes numbers below 20 from
// kUnidades.
const char* const kDezenas[] = {"", "", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta", "oitenta",
                                "noventa"};
const char* const kCentenas[] = {"",           "cento",      "duzentos",   "trezentos", "quatrocentos",
                                 "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};
// Scale of each group from the thousands on: singular, plural.
const char* const kEscalas[][2] = {{"mil", "mil"}, {"milhão", "milhões"}, {"bilhão", "bilhões"}, {"trilhão", "trilhões"}};

QString ate99(int n)
{
    if (n < 20) return QString::fromUtf8(kUnidades[n]);
    QString t = QString::fromUtf8(kDezenas[n / 10]);
    if (n % 10) t += QStringLiteral(" e ") + QString::fromUtf8(kUnidades[n % 10]);
    return t;
}

// Expects 0 to 999, and 0 gives an empty text. "cem" is only for exactly 100; 101 goes through the
// table and reads "cento e um".
QString ate999(int n)
{
    if (n == 100) return QStringLiteral("cem");
    QStringList partes;
    if (n >= 100) partes << QString::fromUtf8(kCentenas[n / 100]);
    if (n % 100) partes << ate99(n % 100);
    return partes.join(QStringLiteral(" e "));
}

// The words of a group with its scale; a thousands group of one is "mil" alone.
QString grupoComEscala(int n, int escala)
{
    if (escala == 0) return ate999(n);
    if (escala == 1 && n == 1) return QStringLiteral("mil");
    return ate999(n) + ' ' + QString::fromUtf8(kEscalas[escala - 1][n == 1 ? 0 : 1]);
}

// Expects a number that is not negative. The lowest group comes first: 1234567 gives 567, 234 and
// 1.
QString inteiroPorExtenso(qint64 n)
{
    int grupos[5] = {};
    for (int g = 0; g < 5; ++g) {
        grupos[g] = static_cast<int>(n % 1000);
        n /= 1000;
    }
    int ultimo = -1; // the lowest group that is not zero
    for (int g = 0; g < 5 && ultimo < 0; ++g)
        if (grupos[g]) ultimo = g;
    QString texto;
    int anterior = -1;
    for (int g = 4; g >= 0; --g) {
        if (!grupos[g]) continue;
        const QString palavras = grupoComEscala(grupos[g], g);
        if (anterior >= 0) {
            // 1200 has 200 as its last group, a round hundred, and reads "mil e duzentos"; 1234
            // reads "mil duzentos e trinta e quatro".
            if (g == ultimo && (grupos[g] < 100 || grupos[g] % 100 == 0))
                texto += QStringLiteral(" e ");
            else
                texto += anterior == 1 ? QStringLiteral(" ") : QStringLiteral(", ");
        }
        texto += palavras;
        anterior = g;
    }
    return texto;
}
}

QString funcaoMoedaExtenso(double valor)
{
    if (!std::isfinite(valor)) return QStringLiteral("Erro: valor superior a 999 trilhões.");
    if (valor < 0) {
        // An amount that rounds to nothing, such as -0.001, stays "zero" without "menos", and an
        // error text is passed on as it is.
        const QString t = funcaoMoedaExtenso(-valor);
        return t.startsWith(QStringLiteral("Erro")) || t == QLatin1String("zero") ? t : QStringLiteral("menos ") + t;
    }
    if (std::trunc(valor) > 999999999999999.0) return QStringLiteral("Erro: valor superior a 999 trilhões.");
    qint64 inteiro;
    int centavosResto;
    if (valor < 1e12) {
        // To the cent with the money rounding, as every stored amount is.
        const qint64 total = centavos(valor);
        inteiro = total / 100;
        centavosResto = static_cast<int>(total % 100);
    } else {
        // Past the precision of cents in a double: the integer part as it is.
        inteiro = static_cast<qint64>(std::trunc(valor));
        centavosResto = static_cast<int>(std::nearbyint((valor - std::trunc(valor)) * 100.0));
        // A fraction of 0.996 rounds to 100 cents, which is carried over as one more real.
        if (centavosResto >= 100) {
            ++inteiro;
            centavosResto -= 100;
        }
    }
    if (inteiro == 0 && centavosResto == 0) return QStringLiteral("zero");

    QString texto;
    if (inteiro > 0) {
        texto = inteiroPorExtenso(inteiro);
        // "de" is needed when nothing follows the millions: 2000000 leaves 0 here and reads "dois
        // milhões de reais", while 2000500 leaves 500 and takes plain "reais".
        const qint64 unidadesEMilhares = inteiro % 1000000;
        if (inteiro == 1)
            texto += QStringLiteral(" real");
        else if (unidadesEMilhares != 0)
            texto += QStringLiteral(" reais");
        else
            texto += QStringLiteral(" de reais");
    }
    if (centavosResto > 0) {
        if (!texto.isEmpty()) texto += QStringLiteral(" e ");
        texto += ate99(centavosResto) + (centavosResto == 1 ? QStringLiteral(" centavo") : QStringLiteral(" centavos"));
    }
    return texto;
}
