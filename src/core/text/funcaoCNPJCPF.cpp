#include "core/text/funcaoCNPJCPF.h"

#include "core/text/funcaoSoNumeros.h"

namespace {
bool soDigitos(const QString& t, int tamanho)
{
    if (t.size() != tamanho) return false;
    for (QChar c : t)
        if (c < u'0' || c > u'9') return false;
    return true;
}

bool umDigitoRepetido(const QString& t) { return t.count(t.at(0)) == t.size(); }

int digito(const QString& t, int i) { return t.at(i).unicode() - u'0'; }

// 11 - (S mod 11), and 0 when that is 10 or 11.
int digitoVerificador(int soma)
{
    const int d = 11 - soma % 11;
    return d >= 10 ? 0 : d;
}

// The check digit over the first n digits with the weights given, left to right.
int calcular(const QString& t, const int* pesos, int n)
{
    int soma = 0;
    for (int i = 0; i < n; ++i) soma += digito(t, i) * pesos[i];
    return digitoVerificador(soma);
}
}

bool validarCNPJ(const QString& texto)
{
    if (!soDigitos(texto, 14) || umDigitoRepetido(texto)) return false;
    static const int pesos1[12] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int pesos2[13] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    return calcular(texto, pesos1, 12) == digito(texto, 12) && calcular(texto, pesos2, 13) == digito(texto, 13);
}

bool validarCPF(const QString& texto)
{
    if (!soDigitos(texto, 11) || umDigitoRepetido(texto)) return false;
    static const int pesos1[9] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int pesos2[10] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    return calcular(texto, pesos1, 9) == digito(texto, 9) && calcular(texto, pesos2, 10) == digito(texto, 10);
}

QString formatarCNPJCPF(const QString& texto)
{
    const QString d = soNumeros(texto);
    if (d.size() == 14)
        return d.left(2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' + d.mid(12, 2);
    if (d.size() == 11) return d.left(3) + u'.' + d.mid(3, 3) + u'.' + d.mid(6, 3) + u'-' + d.mid(9, 2);
    return d;
}

TipoDocumento tipoDocumento(const QString& texto)
{
    if (texto.trimmed().isEmpty()) return TipoDocumento::Vazio;
    for (QChar c : texto)
        if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'/' || c == u'-' || c.isSpace()))
            return TipoDocumento::Invalido;
    const QString d = soNumeros(texto);
    if (d.size() == 11 && validarCPF(d)) return TipoDocumento::CPF;
    if (d.size() == 14 && validarCNPJ(d)) return TipoDocumento::CNPJ;
    return TipoDocumento::Invalido;
}
