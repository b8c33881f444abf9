#include "fiscal/documento/funcaoChaveNFe.h"

QString funcaoModulo11(const QString& digitos, int pesoMaximo, ModoModulo11 modo)
{
    if (pesoMaximo < 2) return {};
    int soma = 0, peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        const QChar c = digitos.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return {};
        soma += (c.unicode() - '0') * peso;
        peso = peso == pesoMaximo ? 2 : peso + 1;
    }
    const int r = soma % 11;
    if (modo == ModoModulo11::Resto) return QString::number(r);
    return QString::number(r < 2 ? 0 : 11 - r);
}

bool funcaoValidarDVChaveNFe(const QString& chave)
{
    if (chave.size() != 44) return false;
    const QString corpo = chave.left(43);
    for (const QChar c : chave)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    // A key of zeros has the sum 0 and its "digit" 0: no key at all.
    if (corpo.count(QLatin1Char('0')) == corpo.size()) return false;
    return funcaoModulo11(corpo) == chave.right(1);
}
