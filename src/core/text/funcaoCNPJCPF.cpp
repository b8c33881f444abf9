/*
 * Checks, cleans and masks CPF and CNPJ numbers. Both validators test length and characters first,
 * then recompute two weighted modulus-11 digits, the second sum taking in the first check digit,
 * and compare them with the last two characters. They take bare text, so tipoDocumento strips the
 * mask and raises letters through caracteresDocumento before calling them, and formatarCNPJCPF
 * strips any mask before adding its own.
 */
#include "core/text/funcaoCNPJCPF.h"

namespace {
bool ehDigito(QChar c) { return c >= u'0' && c <= u'9'; }
bool ehLetra(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool soDigitos(const QString& t, int tamanho)
{
    if (t.size() != tamanho) return false;
    for (QChar c : t)
        if (!ehDigito(c)) return false;
    return true;
}

// t must not be empty, since at(0) is read; both callers test the length first.
bool umDigitoRepetido(const QString& t) { return t.count(t.at(0)) == t.size(); }

// The character's weight in the sums: its code minus 48 ("0" to "9" are 0 to 9, "A" is 17).
int valor(const QString& t, int i) { return t.at(i).unicode() - u'0'; }

// 11 - (S mod 11), and 0 when that is 10 or 11.
int digitoVerificador(int soma)
{
    // Remainder 0 gives 11 and remainder 1 gives 10, neither of them a single digit, so both
    // become 0; remainder 2 gives 9.
    const int d = 11 - soma % 11;
    return d >= 10 ? 0 : d;
}

// The check digit over the first n characters with the weights given, left to right.
int calcular(const QString& t, const int* pesos, int n)
{
    int soma = 0;
    for (int i = 0; i < n; ++i) soma += valor(t, i) * pesos[i];
    return digitoVerificador(soma);
}
}

bool validarCNPJ(const QString& texto)
{
    if (texto.size() != 14) return false;
    for (int i = 0; i < 14; ++i) {
        const QChar c = texto.at(i);
        if (!ehDigito(c) && !(i < 12 && c >= u'A' && c <= u'Z')) return false;
    }
    if (umDigitoRepetido(texto)) return false;
    static const int pesos1[12] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int pesos2[13] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    return calcular(texto, pesos1, 12) == valor(texto, 12) && calcular(texto, pesos2, 13) == valor(texto, 13);
}

bool validarCPF(const QString& texto)
{
    if (!soDigitos(texto, 11) || umDigitoRepetido(texto)) return false;
    static const int pesos1[9] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int pesos2[10] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    // For 12345678909 the first sum is 210, remainder 1, digit 0; the second is 255, remainder 2,
    // digit 9.
    return calcular(texto, pesos1, 9) == valor(texto, 9) && calcular(texto, pesos2, 10) == valor(texto, 10);
}

QString caracteresDocumento(const QString& texto)
{
    QString r;
    for (QChar c : texto)
        if (ehDigito(c) || ehLetra(c)) r += c.toUpper();
    return r;
}

QString formatarCNPJCPF(const QString& texto)
{
    const QString d = caracteresDocumento(texto);
    if (d.size() == 14)
        return d.left(2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' + d.mid(12, 2);
    if (soDigitos(d, 11)) return d.left(3) + u'.' + d.mid(3, 3) + u'.' + d.mid(6, 3) + u'-' + d.mid(9, 2);
    return d;
}

TipoDocumento tipoDocumento(const QString& texto)
{
    if (texto.trimmed().isEmpty()) return TipoDocumento::Vazio;
    for (QChar c : texto)
        if (!(ehDigito(c) || ehLetra(c) || c == u'.' || c == u'/' || c == u'-' || c.isSpace()))
            return TipoDocumento::Invalido;
    const QString d = caracteresDocumento(texto);
    // A text of mask characters alone, such as "-", leaves d empty; both length tests reject it
    // and the answer is Invalido.
    if (validarCPF(d)) return TipoDocumento::CPF;
    if (validarCNPJ(d)) return TipoDocumento::CNPJ;
    return TipoDocumento::Invalido;
}
