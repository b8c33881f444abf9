#include "finance/caixas/funcaoCaixasSaldoMantido.h"

#include "core/data/conexao/uBanco.h"
#include "schema/derivados/funcaoSaldosCaixa.h"

std::optional<SaldoCaixaMantido> lerSaldoCaixaMantido(const QString& caixaId, bool porCategoria, const QDateTime& fim)
{
    QStringList campos;
    QList<QVector<QVariant>> linhas;
    // A database without the kept rows (not upgraded yet) fails this read: the sum answers.
    if (!formBanco().linhasPreparadas(consultaSaldosCaixa(),
                                      {porCategoria ? QStringLiteral("C") : QStringLiteral("F"), caixaId}, &campos,
                                      &linhas))
        return std::nullopt;
    if (linhas.isEmpty() || linhas[0].size() < 9 || linhas[0][0].toInt() != 1) return std::nullopt;
    const QDateTime inicio = linhas[0][1].toDateTime();
    const QVariant ultima = linhas[0][2];
    if (!inicio.isValid() || inicio > fim || (!ultima.isNull() && ultima.toDateTime() > fim)) return std::nullopt;
    SaldoCaixaMantido s;
    // The kept start of a register never opened is the start of time.
    if (inicio.date().year() > 1900) s.inicio = inicio;
    for (const QVector<QVariant>& l : linhas) {
        if (l[3].isNull()) continue;
        s.grupos << GrupoSaldoCaixaMantido{l[3].toString(), l[4].toDouble(), l[5].toDouble(),
                                           l[6].toDouble(),  l[7].toDouble(), l[8].toDouble()};
    }
    return s;
}
