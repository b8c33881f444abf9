/*
 * Converts between a stored column value and the text of its edit field. textoDoValor goes from
 * value to text and valorDoTexto from text to value; in both, a mask takes precedence over the
 * format. Masked texts pass through caracteresMascara in both directions, so the field shows the
 * same characters that are stored, and modelo then picks the pattern that aplicarMascara fills.
 */
#include "core/text/formato/formatoEdicao.h"

#include "core/text/formato/formatoRegional.h"
#include "core/text/funcaoCNPJCPF.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/funcaoSoNumeros.h"

#include <optional>

namespace {
// The characters a mask takes from a text and stores: a CNPJ (and a CPF-or-CNPJ field) keeps
// its letters too, in capitals, since a CNPJ may be alphanumeric; the others take digits only.
QString caracteresMascara(Mascara m, const QString& texto)
{
    const bool documento = m == Mascara::CNPJ || m == Mascara::CPFouCNPJ;
    // Filtering comes before the cut, so separators already in the text do not use up the mask's
    // length.
    return (documento ? caracteresDocumento(texto) : soNumeros(texto)).left(digitosMascara(m));
}

// '9' stands for one character taken; the other characters are put between them.
QString modelo(Mascara m, const QString& caracteres)
{
    const int digitos = int(caracteres.size());
    switch (m) {
    case Mascara::Nenhuma: return {};
    case Mascara::CPF: return QStringLiteral("999.999.999-99");
    case Mascara::CNPJ: return QStringLiteral("99.999.999/9999-99");
    case Mascara::CPFouCNPJ:
        // A letter is only ever part of a CNPJ.
        return modelo(digitos > 11 || soNumeros(caracteres) != caracteres ? Mascara::CNPJ : Mascara::CPF, caracteres);
    case Mascara::CEP: return QStringLiteral("99999-999");
    case Mascara::Telefone: return digitos > 10 ? QStringLiteral("(99) 99999-9999") : QStringLiteral("(99) 9999-9999");
    }
    return {};
}
}

int digitosMascara(Mascara m)
{
    switch (m) {
    case Mascara::Nenhuma: return 0;
    case Mascara::CPF: return 11;
    case Mascara::CNPJ:
    case Mascara::CPFouCNPJ: return 14;
    case Mascara::CEP: return 8;
    case Mascara::Telefone: return 11;
    }
    return 0;
}

QString aplicarMascara(Mascara m, const QString& texto)
{
    if (m == Mascara::Nenhuma) return texto;
    const QString digitos = caracteresMascara(m, texto);
    const QString padrao = modelo(m, digitos);
    QString r;
    int i = 0;
    for (QChar c : padrao) {
        // Stopping once the characters run out leaves no separator hanging: "123" as a CPF stays
        // "123", and an empty text does not show the "(" of a telephone.
        if (i == digitos.size()) break;
        r += c == QLatin1Char('9') ? digitos[i++] : c;
    }
    return r;
}

QString textoDoValor(FormatoEdicao f, Mascara m, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return {};
    if (m != Mascara::Nenhuma) return aplicarMascara(m, v.toString());
    switch (f) {
    case FormatoEdicao::Inteiro: return QString::number(v.toLongLong());
    case FormatoEdicao::Moeda:
    case FormatoEdicao::Quantidade: {
        // A copy is changed because localeBR gives the one shared object.
        QLocale l = localeBR();
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        // A stored -0 (a rounded -0,004) shows as 0: the box reads back what it shows.
        const double n = v.toDouble();
        return l.toString(n == 0 ? 0.0 : n, 'f', f == FormatoEdicao::Moeda ? 2 : 3);
    }
    case FormatoEdicao::Data: return localeBR().toString(v.toDate(), QStringLiteral("dd/MM/yyyy"));
    case FormatoEdicao::DataHora: return localeBR().toString(v.toDateTime(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    default: return v.toString();
    }
}

std::optional<QVariant> valorDoTexto(FormatoEdicao f, Mascara m, const QString& t)
{
    if (m != Mascara::Nenhuma) return QVariant(caracteresMascara(m, t));
    switch (f) {
    case FormatoEdicao::Texto: return QVariant(t);
    case FormatoEdicao::Maiusculas: return QVariant(t.toUpper());
    case FormatoEdicao::Minusculas: return QVariant(t.toLower());
    case FormatoEdicao::Inteiro: {
        // A lone minus is a number still being typed, so it counts as 0 instead of being refused;
        // a number outside the range of int gives nullopt.
        if (t.isEmpty() || t == QLatin1String("-")) return QVariant(0);
        bool ok = false;
        const int n = t.toInt(&ok);
        return ok ? std::optional<QVariant>(n) : std::nullopt;
    }
    case FormatoEdicao::Moeda:
    case FormatoEdicao::Quantidade: {
        if (t.trimmed().isEmpty()) return QVariant(0.0);
        // The typed digits are rounded inside these readers: 2,675 as money gives 2.68, where
        // rounding its double would give 2.67. The same text may differ by format: "2.500" is 2500
        // as money and 2.5 as a quantity.
        const std::optional<double> n = f == FormatoEdicao::Moeda ? moedaDigitada(t) : quantidadeDigitada(t);
        if (!n) return std::nullopt;
        return QVariant(f == FormatoEdicao::Moeda ? arredondarDinheiro(*n) : arredondarQuantidade(*n));
    }
    case FormatoEdicao::Data:
    // This is a filled optional holding an invalid QVariant, which callers can tell from the
    // nullopt of a refused text.
    case FormatoEdicao::DataHora: return QVariant();
    }
    return std::nullopt;
}
