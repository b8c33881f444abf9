#include "core/text/formato/funcaoMoeda.h"

#include "core/erros.h"
#include "core/text/formato/formatoRegional.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

namespace {
constexpr int maxCasas = 20;

std::string paraTexto(unsigned __int128 n)
{
    if (n == 0) return "0";
    std::string s;
    while (n > 0) {
        s.insert(s.begin(), char('0' + int(n % 10)));
        n /= 10;
    }
    return s;
}

// |valor| rounded to casas decimals, written "123.45" with exactly casas decimals (C form).
// Works on the exact binary value: valor = m * 2^e with m an integer below 2^53, so
// |valor| * 10^casas = m * 10^casas / 2^-e is split exactly into quotient and remainder,
// and the remainder decides the rounding (at least half: away from zero).
std::string arredondarAbsoluto(double valor, int casas, bool& zero)
{
    const double a = std::fabs(valor);
    std::string digitos;
    if (a == 0) {
        digitos.assign(size_t(casas) + 1, '0');
    } else {
        int exp = 0;
        const double f = std::frexp(a, &exp);
        const uint64_t m = uint64_t(std::ldexp(f, 53));
        const int e = exp - 53;
        if (e >= 0) {
            // An integer already: its exact digits, then zero decimals.
            char buf[400];
            const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, 0);
            digitos.assign(buf, r.ptr);
            for (int i = 0; i < casas; ++i) digitos += '0';
        } else {
            unsigned __int128 escala = 1;
            for (int i = 0; i < casas; ++i) escala *= 10;
            const unsigned __int128 n = (unsigned __int128)m * escala; // below 2^120
            const int s = -e;
            unsigned __int128 q = 0;
            if (s < 128) {
                q = n >> s;
                const unsigned __int128 resto = n - (q << s);
                if (resto >= ((unsigned __int128)1 << (s - 1))) ++q;
            } // else n < 2^120 <= half of 2^s: rounds to 0
            digitos = paraTexto(q);
            while (int(digitos.size()) < casas + 1) digitos.insert(digitos.begin(), '0');
        }
    }
    zero = digitos.find_first_not_of('0') == std::string::npos;
    if (casas > 0) digitos.insert(digitos.end() - casas, '.');
    return digitos;
}

double lerC(const std::string& s)
{
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// The value cut to 15 significant digits, as its general text and read back would give.
double quinzeDigitos(double valor)
{
    if (!std::isfinite(valor)) return valor;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::scientific, 14);
    double v = 0;
    if (std::from_chars(buf, r.ptr, v).ec == std::errc::result_out_of_range)
        // Just below the largest double the cut rounds past it; in the subnormals, to zero.
        return std::copysign(std::fabs(valor) > 1 ? HUGE_VAL : 0.0, valor);
    return v;
}
}

QString simboloMoeda()
{
    const QString s = localeBR().currencySymbol(QLocale::CurrencySymbol);
    return s.size() > 5 ? QString() : s;
}

namespace {
// Money and quantities read alike but for one form: "2.500" with no comma is 2500 as money (a
// point before exactly three digits groups thousands) and 2,5 as a quantity (the scale's and
// the keypad's decimal point on kilos and litres). Answers the number as plain decimal text,
// sign, digits and at most one point ("-1234.5", ".5"), so that it may be rounded on the digits
// typed before it becomes a double.
QString decimalDigitado(const QString& texto, bool pontoUnicoAgrupa)
{
    const auto erro = [&] {
        return ErroConversao(QStringLiteral("'%1' is not a valid floating point value").arg(texto));
    };
    QString s = texto.isEmpty() ? QStringLiteral("0") : texto;
    const QString simbolo = simboloMoeda();
    if (!simbolo.isEmpty()) s.replace(simbolo, QStringLiteral("$"), Qt::CaseInsensitive);
    // The currency marks may stand before or after the amount, never inside it: "12r50" is
    // not 1250.
    QString numero;
    bool numeroComecou = false, marcaDepois = false;
    for (const QChar c : std::as_const(s)) {
        if (c == u'R' || c == u'r' || c == u'$') {
            marcaDepois = numeroComecou;
            continue;
        }
        const bool parteDoNumero = (c >= u'0' && c <= u'9') || c == u',' || c == u'.';
        if (parteDoNumero && marcaDepois) throw erro();
        numeroComecou = numeroComecou || parteDoNumero;
        numero += c;
    }
    numero = numero.trimmed();
    // The regional currency text puts the sign before the symbol and a (no-break) blank after
    // it: "-R$ 3,00" leaves "- 3,00" here.
    if (numero.startsWith(u'-') || numero.startsWith(u'+')) {
        qsizetype i = 1;
        while (i < numero.size() && numero.at(i).isSpace()) ++i;
        numero.remove(1, i - 1);
    }
    // With a comma, the points before it group thousands, three digits each ("1.234,56", what
    // the regional display writes). Without one, points each followed by exactly three digits
    // group thousands ("2.500", "1.234.567"; a quantity needs two of them), and any other
    // single point is the decimal comma ("12.50", "0.500", the keypad's key). No exponent
    // ("1e5"), which nobody types as an amount.
    static const QRegularExpression comVirgula(
        QStringLiteral("^[+-]?(([0-9]+|[0-9]{1,3}(\\.[0-9]{3})+)(,[0-9]*)?|,[0-9]+)$"));
    static const QRegularExpression comPonto(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    static const QRegularExpression agrupadoMoeda(QStringLiteral("^[+-]?[1-9][0-9]{0,2}(\\.[0-9]{3})+$"));
    static const QRegularExpression agrupadoQuantidade(QStringLiteral("^[+-]?[0-9]{1,3}(\\.[0-9]{3}){2,}$"));
    const QRegularExpression& agrupado = pontoUnicoAgrupa ? agrupadoMoeda : agrupadoQuantidade;
    if (numero.contains(u',') ? comVirgula.match(numero).hasMatch() : agrupado.match(numero).hasMatch())
        return numero.remove(u'.').replace(u',', u'.');
    if (comPonto.match(numero).hasMatch()) return numero;
    throw erro();
}

// The plain decimal text rounded to casas places on its own digits, half away from zero:
// "2.675" is "2.68" and "1.005" "1.01", though the doubles nearest them lie just below.
QString arredondarDecimal(const QString& decimal, int casas)
{
    QString d = decimal;
    QString sinal;
    if (d.startsWith(u'-') || d.startsWith(u'+')) {
        if (d.front() == u'-') sinal = QStringLiteral("-");
        d.remove(0, 1);
    }
    const qsizetype ponto = d.indexOf(u'.');
    const QString fracao = ponto < 0 ? QString() : d.mid(ponto + 1);
    if (fracao.size() <= casas) return decimal;
    QString digitos = (ponto <= 0 ? QStringLiteral("0") : d.left(ponto)) + fracao.left(casas);
    if (fracao.at(casas) >= u'5') {
        qsizetype i = digitos.size() - 1;
        while (i >= 0 && digitos.at(i) == u'9') digitos[i--] = u'0';
        if (i < 0) digitos.prepend(u'1');
        else digitos[i] = QChar(digitos.at(i).unicode() + 1);
    }
    const qsizetype inteiros = digitos.size() - casas;
    return sinal + digitos.left(inteiros) + u'.' + digitos.mid(inteiros);
}

double paraDouble(const QString& decimal, const QString& texto)
{
    bool ok = false;
    const double v = decimal.toDouble(&ok);
    // NaN or infinity would pass into stored amounts and every sum after them.
    if (!ok || !std::isfinite(v))
        throw ErroConversao(QStringLiteral("'%1' is not a valid floating point value").arg(texto));
    return v;
}

double lerNumeroDigitado(const QString& texto, bool pontoUnicoAgrupa)
{
    return paraDouble(decimalDigitado(texto, pontoUnicoAgrupa), texto);
}
}

double moedaParaFloat(const QString& texto) { return lerNumeroDigitado(texto, true); }

double quantidadeParaFloat(const QString& texto) { return lerNumeroDigitado(texto, false); }

QString moedaParaExibir(double valor, const QString& semTexto)
{
    try {
        return floatParaMoeda(valor);
    } catch (const ErroConversao&) {
        return semTexto;
    }
}

namespace {
// A sign goes with a number: "-0" typed is a slip, not a zero. The value is rounded on the
// digits typed (casas places; none: as typed), never on the double nearest them.
std::optional<double> digitado(const QString& texto, bool moeda, std::optional<int> casas)
{
    const QString t = texto.trimmed();
    try {
        const QString decimal = decimalDigitado(t, moeda);
        const double exato = paraDouble(decimal, t);
        if (exato == 0 && t.contains(u'-')) return std::nullopt;
        return casas ? paraDouble(arredondarDecimal(decimal, *casas), t) : exato;
    } catch (const ErroConversao&) {
        return std::nullopt;
    }
}
}

std::optional<double> moedaDigitada(const QString& texto) { return digitado(texto, true, 2); }

std::optional<double> numeroDigitado(const QString& texto) { return digitado(texto, true, std::nullopt); }

std::optional<double> quantidadeDigitada(const QString& texto) { return digitado(texto, false, 3); }

std::optional<double> numeroDeFormulario(const QString& texto, int casas)
{
    // A browser sends a number field with a point as its decimal separator and no grouping
    // ("2.500" is 2,5); a plain text field may carry the comma typed on a phone.
    static const QRegularExpression numero(QStringLiteral("^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)$"));
    const QString t = texto.trimmed();
    if (!numero.match(t).hasMatch()) return std::nullopt;
    try {
        const QString decimal = QString(t).replace(u',', u'.');
        return paraDouble(arredondarDecimal(decimal, std::clamp(casas, 0, maxCasas)), t);
    } catch (const ErroConversao&) {
        return std::nullopt;
    }
}

QString floatParaMoeda(double valor)
{
    const double v = quinzeDigitos(valor);
    // Beyond the largest double once cut to 15 digits, or not finite: no money text reads
    // back as the value.
    if (!std::isfinite(v)) {
        const QString geral = floatParaTextoSQL(valor).replace(u'.', localeBR().decimalPoint());
        throw ErroConversao(QStringLiteral("'%1' is not a valid floating point value").arg(geral));
    }
    bool zero = false;
    std::string t = arredondarAbsoluto(v, 2, zero);
    if (std::signbit(v) && !zero) t.insert(t.begin(), '-');
    QString r = QString::fromLatin1(t.data(), qsizetype(t.size()));
    r.replace(u'.', localeBR().decimalPoint());
    return simboloMoeda() + u' ' + r;
}

QString floatParaTextoSQL(double valor)
{
    if (std::isnan(valor)) return QStringLiteral("NAN");
    if (std::isinf(valor)) return valor > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (valor == 0) return QStringLiteral("0");

    // 15 significant digits: d.dddddddddddddde±x
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(valor),
                                 std::chars_format::scientific, 14);
    const std::string sci(buf, r.ptr);
    const size_t posE = sci.find('e');
    std::string digitos = sci.substr(0, 1) + sci.substr(2, posE - 2);
    const int expoente = std::stoi(sci.substr(posE + 1));
    while (digitos.size() > 1 && digitos.back() == '0') digitos.pop_back();

    std::string s;
    if (expoente < -5 || expoente >= 15) {
        s = digitos.substr(0, 1);
        if (digitos.size() > 1) s += '.' + digitos.substr(1);
        s += 'E' + std::to_string(expoente);
    } else if (expoente < 0) {
        s = "0." + std::string(size_t(-expoente - 1), '0') + digitos;
    } else if (int(digitos.size()) <= expoente + 1) {
        s = digitos + std::string(size_t(expoente + 1 - int(digitos.size())), '0');
    } else {
        s = digitos.substr(0, size_t(expoente + 1)) + '.' + digitos.substr(size_t(expoente + 1));
    }
    if (valor < 0) s.insert(s.begin(), '-');
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

double floatLimitarCasas(int casas, double valor)
{
    if (!std::isfinite(valor)) return valor;
    casas = std::clamp(casas, 0, maxCasas);
    bool zero = false;
    const double v = lerC(arredondarAbsoluto(valor, casas, zero));
    return (std::signbit(valor) && !zero) ? -v : v;
}

QString floatLimitarCasasTexto(int casas, double valor)
{
    return floatParaTextoSQL(floatLimitarCasas(casas, valor));
}

double arredondarDinheiro(double valor)
{
    return floatLimitarCasas(2, valor);
}

double arredondarQuantidade(double valor)
{
    return floatLimitarCasas(3, valor);
}

bool dinheiroIgual(double a, double b)
{
    return arredondarDinheiro(a) == arredondarDinheiro(b);
}

bool dinheiroZero(double valor)
{
    return arredondarDinheiro(valor) == 0;
}

qint64 centavos(double valor)
{
    return qRound64(arredondarDinheiro(valor) * 100.0);
}

bool dentroDaTolerancia(double diferenca, double tolerancia)
{
    return !(diferenca > tolerancia) || dinheiroIgual(diferenca, tolerancia);
}

bool quantidadeIgual(double a, double b)
{
    return arredondarQuantidade(a) == arredondarQuantidade(b);
}

bool quantidadeZero(double valor)
{
    return arredondarQuantidade(valor) == 0;
}
