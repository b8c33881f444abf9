#pragma once
// The hand-written NF-e of the import tests and ways to spoil or grow it.
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

inline QByteArray notaDeTeste()
{
    QFile f(QStringLiteral(QV_DADOS_TESTES_IMPORTACOES "/nfe_compra.xml"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    return f.readAll();
}

// The invoice with its two product lines replaced by n copies of the first one (nItem 1..n).
inline QByteArray notaComLinhas(int n)
{
    const QString xml = QString::fromUtf8(notaDeTeste());
    const qsizetype inicio = xml.indexOf(QStringLiteral("<det nItem=\"1\">"));
    const qsizetype fimPrimeira = xml.indexOf(QStringLiteral("</det>"), inicio) + 6;
    const qsizetype fim = xml.lastIndexOf(QStringLiteral("</det>")) + 6;
    const QString det = xml.mid(inicio, fimPrimeira - inicio);
    QString linhas;
    for (int i = 1; i <= n; ++i) {
        QString d = det;
        d.replace(QStringLiteral("nItem=\"1\""), QStringLiteral("nItem=\"%1\"").arg(i));
        d.replace(QStringLiteral("d'ouro 500g"), QStringLiteral("d'ouro %1").arg(i));
        d.replace(QStringLiteral("7891234567895"), QStringLiteral("78900%1").arg(i, 8, 10, QLatin1Char('0')));
        linhas += d;
    }
    return (xml.left(inicio) + linhas + xml.mid(fim)).toUtf8();
}
