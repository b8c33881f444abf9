#include "fiscal/documento/funcaoChaveNFe.h"

namespace {
bool ehDigito(QChar c) { return c >= u'0' && c <= u'9'; }
bool ehMaiuscula(QChar c) { return c >= u'A' && c <= u'Z'; }
}

QString funcaoModulo11(const QString& digitos, int pesoMaximo, ModoModulo11 modo)
{
    if (pesoMaximo < 2) return {};
    int soma = 0, peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        const QChar c = digitos.at(i);
        if (!ehDigito(c) && !ehMaiuscula(c)) return {};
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
    // The CNPJ root is the key's 7th to 18th characters (index 6 to 17).
    for (qsizetype i = 0; i < chave.size(); ++i)
        if (!ehDigito(chave.at(i)) && !(i >= 6 && i < 18 && ehMaiuscula(chave.at(i)))) return false;
    const QString corpo = chave.left(43);
    // A key of zeros has the sum 0 and its "digit" 0: no key at all.
    if (corpo.count(QLatin1Char('0')) == corpo.size()) return false;
    return funcaoModulo11(corpo) == chave.right(1);
}
