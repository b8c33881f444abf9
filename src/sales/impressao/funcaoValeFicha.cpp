/*
 * Turns sale rows into voucher rows: the quantity column is found, read as a number, and a row of
 * whole units is copied once per unit with that column set to 1. Rows with a fraction, zero, a
 * negative or no quantity pass through as one unchanged copy.
 */
#include "sales/impressao/funcaoValeFicha.h"

#include "core/text/formato/formatoRegional.h"
#include "core/text/formato/funcaoExibicaoCampos.h"

#include <cmath>

QString acharCampoQuantidade(const QVariantMap& linha)
{
    // The list is the outer loop, so its order wins over the map's: a row with both qtd and
    // Quantidade answers Quantidade, in the row's own spelling.
    for (const QString& c : kCamposQuantidade)
        for (auto it = linha.cbegin(); it != linha.cend(); ++it)
            if (it.key().compare(c, Qt::CaseInsensitive) == 0) return it.key();
    return {};
}

double lerQuantidadeCampo(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return 0;
    if (valorInteiro(v)) return double(v.toLongLong());
    if (valorNumerico(v)) return v.toDouble();
    bool ok = false;
    const double d = localeBR().toDouble(v.toString().trimmed(), &ok);
    return ok ? d : 0;
}

QVariant definirQuantidadeUm(const QVariant& v)
{
    if (valorInteiro(v)) {
        QVariant r = 1;
        r.convert(v.metaType());
        return r;
    }
    if (valorNumerico(v)) return 1.0;
    return QStringLiteral("1");
}

bool ehNumeroInteiro(double numero)
{
    // The tolerance itself counts as whole (3.0000001 is three units).
    double inteira = 0;
    return std::abs(std::modf(numero, &inteira)) <= 1e-7 + 1e-12;
}

QList<QVariantMap> expandirValesPorQuantidade(const QList<QVariantMap>& linhas)
{
    QList<QVariantMap> r;
    for (const QVariantMap& l : linhas) {
        const QString campo = acharCampoQuantidade(l);
        const double q = campo.isEmpty() ? 0 : lerQuantidadeCampo(l.value(campo));
        const bool inteira = !campo.isEmpty() && q >= 1 - 1e-7 && ehNumeroInteiro(q);
        // 3 gives three copies of quantity 1; 2.5 gives one copy still at 2.5.
        const qint64 copias = inteira ? qint64(std::floor(q + 1e-7)) : 1;
        for (qint64 i = 0; i < copias; ++i) {
            QVariantMap c = l;
            if (inteira) c[campo] = definirQuantidadeUm(l.value(campo));
            r << c;
        }
    }
    return r;
}
