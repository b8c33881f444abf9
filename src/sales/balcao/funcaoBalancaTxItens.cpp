/*
 * Turns a company's items into fixed-width records for a scale to load. gerarTxItens reads the
 * rows and hands each one to registroTxItens, which either formats it or explains why it can't;
 * records go to linhas and refusals to logs, so one bad item doesn't stop the rest.
 * conteudoTxItens turns the lines into bytes, a separate step left to the caller.
 */
#include "sales/balcao/funcaoBalancaTxItens.h"

#include "core/data/conexao/uBanco.h"
#include "core/text/funcaoRemoverAcentos.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace {
const QString kUnidadePeso = QStringLiteral("KG");
constexpr int kLarguraCampo = 6;
// The largest value that fits in kLarguraCampo digits. The two change together, because arg() pads
// a short number but never cuts a long one.
constexpr qint64 kMaximoCampo = 999999;
constexpr int kLarguraInicio = 40;
}

QString registroTxItens(const ItemTxItens& item, QString* erro)
{
    static const QRegularExpression digitos(QStringLiteral("^[0-9]+$"));
    const QString barras = item.barras.trimmed();
    if (!digitos.match(barras).hasMatch()) {
        if (erro) *erro = QStringLiteral("o código de barras \"%1\" não é um número inteiro.").arg(barras);
        return {};
    }
    bool ok = false;
    // The limit is on the value, not the length: "0000000123" passes as 123 and is written as
    // 000123.
    const qint64 codigo = barras.toLongLong(&ok);
    if (!ok || codigo > kMaximoCampo) {
        if (erro) *erro = QStringLiteral("o código de barras %1 tem mais de 6 dígitos.").arg(barras);
        return {};
    }
    // Prices are kept to the cent: rounding (not truncating) keeps 0,29 from becoming 28 centavos.
    const double centavos = std::round(item.venda * 100);
    // NaN would pass both range tests, so it is refused before the cast to an integer.
    if (!std::isfinite(centavos) || centavos < 0 || centavos > double(kMaximoCampo)) {
        if (erro) *erro = QStringLiteral("o preço deve estar entre 0,00 e 9.999,99.");
        return {};
    }
    const QString descricao = removerAcentos((item.nome + QLatin1Char(' ') + item.unidade).trimmed());
    QString r = QStringLiteral("0101") +
                (item.unidade.compare(kUnidadePeso, Qt::CaseInsensitive) == 0 ? QStringLiteral("0") : QStringLiteral("1")) +
                QStringLiteral("%1").arg(codigo, kLarguraCampo, 10, QLatin1Char('0')) +
                QStringLiteral("%1").arg(qint64(centavos), kLarguraCampo, 10, QLatin1Char('0')) + QStringLiteral("000") +
                descricao;
    // The fixed fields take 20 characters, leaving 20 for name and unit, so a long name can push
    // the unit out. Barcode 123 in KG at 12,50 starts with 01010000123001250000.
    r.truncate(kLarguraInicio);
    return r.leftJustified(kTamanhoRegistroTxItens, QLatin1Char(' '), true);
}

ResultadoTxItens gerarTxItens(const QString& empresaId, bool somenteKG)
{
    ResultadoTxItens r;
    QSqlQuery q(formBanco().Banco());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT i.\"nome\", i.\"unidade\", i.\"barras\", p.\"venda\" FROM \"itensprecos\" p JOIN "
                             "\"itens\" i ON i.\"id\" = p.\"itemid\" WHERE p.\"status\" = 1 AND i.\"status\" = 1 AND "
                             "i.\"tipo\" = 0 AND i.\"empresaid\" = ? ORDER BY i.\"nome\", p.\"id\""));
    q.addBindValue(empresaId);
    if (!q.exec()) {
        r.ok = false;
        r.logs << QStringLiteral("Erro ao ler os itens: ") + q.lastError().text();
        return r;
    }
    while (q.next()) {
        // The unit is trimmed here because registroTxItens compares it as it comes: "KG " would be
        // marked as not sold by weight.
        const ItemTxItens item{q.value(0).toString(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                               q.value(3).toDouble()};
        if (somenteKG && item.unidade.compare(kUnidadePeso, Qt::CaseInsensitive) != 0) continue;
        if (item.barras.isEmpty()) {
            r.logs << QStringLiteral("Item: \"%1\" não foi incluido porque não tem nenhum código de barras cadastrado.")
                          .arg(item.nome);
            continue;
        }
        QString erro;
        const QString registro = registroTxItens(item, &erro);
        if (registro.isEmpty()) {
            r.logs << QStringLiteral("Erro no Item: \"") + item.nome + QStringLiteral("\" ") + erro;
            continue;
        }
        r.linhas << registro;
    }
    return r;
}

QByteArray conteudoTxItens(const QStringList& linhas)
{
    QByteArray b;
    for (const QString& l : linhas) {
        // One byte per character, with '?' for what doesn't fit, keeps the columns in place.
        for (const QChar c : l) b += c.unicode() < 256 ? char(c.unicode()) : '?';
        b += "\r\n";
    }
    return b;
}
