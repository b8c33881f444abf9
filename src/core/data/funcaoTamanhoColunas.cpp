/*
 * Answers a column's text size and type through lookups the program supplies, and checks values
 * against number columns before they are written. A check takes the type text, turns it into a
 * FaixaNumero with faixaDoTipo, and compares the rounded value with its limit in
 * problemaValorFaixa. Ranges from the program's own lookup are cached per thread; a lookup passed
 * by the caller skips that cache. An empty answer means the value fits or the column is not
 * checked.
 */
#include "core/data/funcaoTamanhoColunas.h"

#include "core/text/formato/formatoRegional.h"
#include "core/text/formato/funcaoMoeda.h"

#include <QHash>
#include <QRegularExpression>

#include <atomic>
#include <cmath>

namespace {
FonteTamanhoColunas& fonte()
{
    static FonteTamanhoColunas f;
    return f;
}

FonteTiposColunas& fonteTipos()
{
    static FonteTiposColunas f;
    return f;
}
// Changes with the lookup, so that ranges read from an earlier one are read again.
std::atomic<int> geracaoTipos{0};

// What a number column accepts; with numerica false the other fields are ignored and no value is
// refused.
struct FaixaNumero
{
    bool numerica = false;
    int casas = 0;      // decimals kept
    double limite = 0;  // |value| must stay below it
    bool inteiro = false;
};

// Reads the range from the start of the type text, so what follows, such as "DEFAULT 0", does not
// matter. For decimal(15,2) casas is 2 and limite is 10^13; decimal(5) keeps no decimals and has
// limite 100000.
FaixaNumero faixaDoTipo(const QString& tipo)
{
    static const QRegularExpression decimal(QStringLiteral("^\\s*(?:decimal|numeric)\\s*\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression inteiro(QStringLiteral("^\\s*(smallint|integer|int|bigint)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    FaixaNumero f;
    if (const QRegularExpressionMatch m = decimal.match(tipo); m.hasMatch()) {
        const int precisao = m.captured(1).toInt();
        f.casas = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
        // A precision of 0 or above 18, or more decimals than digits, leaves the column unchecked.
        f.numerica = precisao > 0 && f.casas <= precisao && precisao <= 18;
        f.limite = std::pow(10.0, precisao - f.casas);
        return f;
    }
    if (const QRegularExpressionMatch m = inteiro.match(tipo); m.hasMatch()) {
        const QString t = m.captured(1).toLower();
        f.numerica = true;
        f.inteiro = true;
        f.limite = t == QLatin1String("smallint") ? 32768.0
                   : t == QLatin1String("bigint") ? 9223372036854775808.0
                                                  : 2147483648.0;
    }
    return f;
}

// With casas 0 the step is 1, so a smallint gives 32768 - 1 = 32767.
QString textoLimite(const FaixaNumero& f)
{
    // The largest value kept: 9.999.999.999.999,99 for decimal(15,2).
    const double maior = f.limite - std::pow(10.0, -f.casas);
    return localeBR().toString(maior, 'f', f.casas);
}
}

void definirFonteTamanhoColunas(FonteTamanhoColunas f) { fonte() = std::move(f); }

int tamanhoColuna(const QString& tabela, const QString& coluna)
{
    const FonteTamanhoColunas& f = fonte();
    // A negative answer counts as 0, that is, no limit.
    return f ? std::max(0, f(tabela, coluna)) : 0;
}

void definirFonteTiposColunas(FonteTiposColunas f)
{
    fonteTipos() = std::move(f);
    // Raised after the swap, so a thread that sees the new number refills its cache from the new
    // lookup.
    ++geracaoTipos;
}

QString tipoColuna(const QString& tabela, const QString& coluna)
{
    const FonteTiposColunas& f = fonteTipos();
    return f ? f(tabela, coluna) : QString();
}

namespace {
// The range of a column of the program's tables, read once per thread: every row written asks
// it for each of its columns.
const FaixaNumero& faixaDaColuna(const QString& tabela, const QString& coluna)
{
    thread_local QHash<QString, FaixaNumero> faixas;
    // Starts below any number geracaoTipos takes from its initial 0 upwards, so a thread's first
    // call loads it.
    thread_local int geracao = -1;
    if (geracao != geracaoTipos.load()) {
        faixas.clear();
        geracao = geracaoTipos.load();
    }
    const QString chave = tabela + QLatin1Char('.') + coluna;
    auto it = faixas.constFind(chave);
    if (it == faixas.cend()) it = faixas.insert(chave, faixaDoTipo(tipoColuna(tabela, coluna)));
    // The reference points into the hash, where a later insertion or clear can invalidate it: use
    // it before asking for another column.
    return *it;
}

QString problemaValorFaixa(const FaixaNumero& f, const QVariant& valor, const QString& rotulo)
{
    if (!valor.isValid() || valor.isNull() || !f.numerica) return {};
    const QString invalido = QStringLiteral("O valor de \"%1\" não é um número válido.").arg(rotulo);
    double v = 0;
    const int id = valor.typeId();
    if (id == QMetaType::QString || id == QMetaType::QByteArray) {
        // The form a database reads a number from; a regional or empty text would be stored as
        // 0 or refused by the server with a technical message.
        static const QRegularExpression numero(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
        const QString t = valor.toString().trimmed();
        if (!numero.match(t).hasMatch()) return invalido;
        v = t.toDouble();
    } else if (id == QMetaType::Bool) {
        // A bool is 0 or 1, which is below the limit of the integer types.
        return {};
    } else if (valor.canConvert<double>()) {
        bool ok = false;
        v = valor.toDouble(&ok);
        if (!ok) return invalido;
    } else {
        return invalido;
    }
    // Infinity and NaN can pass the conversion above; caught here, they get the "not a number"
    // message instead of the range one.
    if (!std::isfinite(v)) return invalido;
    // Rounded before the comparison because rounding can push a value over the limit: for a
    // smallint, 32767.4 becomes 32767 and fits, while 32767.5 becomes 32768 and is refused.
    const double guardado = f.inteiro ? std::round(v) : floatLimitarCasas(f.casas, v);
    if (std::fabs(guardado) < f.limite) return {};
    return QStringLiteral("O valor de \"%1\" está fora do limite permitido: no máximo %2, para mais ou para menos.")
        .arg(rotulo, textoLimite(f));
}
}

QString problemaValorTipo(const QString& tipo, const QVariant& valor, const QString& rotulo)
{
    if (!valor.isValid() || valor.isNull()) return {};
    return problemaValorFaixa(faixaDoTipo(tipo), valor, rotulo);
}

QString problemaValorColuna(const QString& tabela, const QString& coluna, const QVariant& valor, const QString& rotulo,
                            const FonteTiposColunas& tipos)
{
    const QString nome = rotulo.isEmpty() ? coluna : rotulo;
    // The cache belongs to the start-up lookup, and another lookup may give the same column a
    // different type, so its type is parsed on each call.
    if (tipos) return problemaValorTipo(tipos(tabela, coluna), valor, nome);
    if (!valor.isValid() || valor.isNull()) return {};
    return problemaValorFaixa(faixaDaColuna(tabela, coluna), valor, nome);
}

QString problemaValoresLinha(const QString& tabela, const QVariantMap& campos, const FonteTiposColunas& tipos)
{
    // QVariantMap runs in key order, so with several bad values the message names the column that
    // sorts first.
    for (auto it = campos.cbegin(); it != campos.cend(); ++it)
        if (QString p = problemaValorColuna(tabela, it.key(), it.value(), {}, tipos); !p.isEmpty()) return p;
    return {};
}

bool dataNaFaixa(const QDate& data)
{
    // Both end years count in full: 1900-01-01 and 2100-12-31 pass. An invalid date fails first.
    return data.isValid() && data.year() >= 1900 && data.year() <= 2100;
}
