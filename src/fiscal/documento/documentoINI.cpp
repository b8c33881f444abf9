#include "fiscal/documento/documentoINI.h"

#include "fiscal/emissor/arquivosEmissor.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {
// A section with more keys than this keeps an index of them.
constexpr qsizetype kChavesSemIndice = 64;
}

int DocumentoINI::Secao::posicao(const QString& chave) const
{
    if (!indice.isEmpty()) return indice.value(chave, -1);
    for (qsizetype i = 0; i < chaves.size(); ++i)
        if (chaves[i].first == chave) return int(i);
    return -1;
}

void DocumentoINI::Secao::acrescentar(const QString& chave, const QString& valor)
{
    chaves.append({chave, valor});
    if (!indice.isEmpty()) indice.insert(chave, int(chaves.size() - 1));
    else if (chaves.size() > kChavesSemIndice)
        for (qsizetype i = 0; i < chaves.size(); ++i) indice.insert(chaves[i].first, int(i));
}

DocumentoINI::Secao* DocumentoINI::secao(const QString& nome, bool criar)
{
    // The writers fill one section after another: the last one is asked for most.
    if (m_ultima >= 0 && m_secoes[m_ultima].nome == nome) return &m_secoes[m_ultima];
    const auto it = m_indice.constFind(nome);
    if (it != m_indice.constEnd()) {
        m_ultima = *it;
        return &m_secoes[*it];
    }
    if (!criar) return nullptr;
    m_ultima = int(m_secoes.size());
    m_indice.insert(nome, m_ultima);
    m_secoes.append(Secao{nome, {}, {}});
    m_secoes.last().chaves.reserve(8); // most sections hold fewer; a line's longest some 50
    return &m_secoes.last();
}

const DocumentoINI::Secao* DocumentoINI::secao(const QString& nome) const
{
    const auto it = m_indice.constFind(nome);
    return it == m_indice.constEnd() ? nullptr : &m_secoes[*it];
}

void DocumentoINI::gravar(const QString& nomeSecao, const QString& chave, const QString& valor)
{
    Secao* s = secao(nomeSecao, true);
    const int i = s->posicao(chave);
    if (i >= 0) s->chaves[i].second = valor;
    else s->acrescentar(chave, valor);
}

QString DocumentoINI::ler(const QString& nomeSecao, const QString& chave) const
{
    const Secao* s = secao(nomeSecao);
    const int i = s ? s->posicao(chave) : -1;
    return i < 0 ? QString() : s->chaves.at(i).second;
}

bool DocumentoINI::temSecao(const QString& nomeSecao) const { return secao(nomeSecao) != nullptr; }

bool DocumentoINI::temChave(const QString& nomeSecao, const QString& chave) const
{
    const Secao* s = secao(nomeSecao);
    return s && s->posicao(chave) >= 0;
}

QStringList DocumentoINI::secoes() const
{
    QStringList r;
    r.reserve(m_secoes.size());
    for (const Secao& s : m_secoes) r << s.nome;
    return r;
}

QByteArray DocumentoINI::bytes() const
{
    // Written straight into the file's code page, in one buffer of the exact size.
    qsizetype tamanho = 0;
    for (const Secao& s : m_secoes) {
        tamanho += s.nome.size() + 6; // "[", "]\r\n" and the blank line
        for (const auto& [k, v] : s.chaves) tamanho += k.size() + v.size() + 3;
    }
    QByteArray r(tamanho, Qt::Uninitialized);
    char* p = r.data();
    auto texto = [&p](const QString& t) {
        for (const QChar c : t) *p++ = c.unicode() < 0x80 ? char(c.unicode()) : byteWindows1252(c.unicode());
    };
    auto fim = [&p] {
        *p++ = '\r';
        *p++ = '\n';
    };
    for (const Secao& s : m_secoes) {
        *p++ = '[';
        texto(s.nome);
        *p++ = ']';
        fim();
        for (const auto& [k, v] : s.chaves) {
            texto(k);
            *p++ = '=';
            // A value is one line of the file: a line break inside it would start another key.
            for (const QChar c : v) {
                const char16_t u = c.unicode();
                *p++ = u == u'\r' || u == u'\n' ? ' ' : u < 0x80 ? char(u) : byteWindows1252(u);
            }
            fim();
        }
        fim();
    }
    return r;
}

bool DocumentoINI::salvar(const QString& caminho, QString* erro) const
{
    return gravarArquivoInteiro(caminho, bytes(), erro);
}

namespace {
// The value as Qt writes it; kept for magnitudes that no sale has, so that their texts stay
// what they always were.
QString textoDecimalQt(double valor)
{
    int precisao = 1;
    for (; precisao < 15; ++precisao)
        if (QByteArray::number(valor, 'g', precisao).toDouble() == valor) break;
    // The exponent of the first significant digit, as the 'e' form of the same precision has it.
    const QByteArray e = QByteArray::number(valor, 'e', precisao - 1);
    const int expoente = e.mid(e.indexOf('e') + 1).toInt();
    const int casas = qMax(0, precisao - 1 - expoente);
    QString t = QString::number(valor, 'f', casas);
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    if (t == QLatin1String("-0")) t = QStringLiteral("0");
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

// The digits and exponent of a text in the 'e' form ("1.2345e+02" -> "12345", 2).
struct Digitos
{
    char d[24];
    int n = 0, expoente = 0;
};

Digitos digitosCientificos(const char* inicio, const char* fim)
{
    Digitos r;
    const char* c = inicio;
    for (; c < fim && *c != 'e'; ++c)
        if (*c >= '0' && *c <= '9' && r.n < int(sizeof r.d)) r.d[r.n++] = *c;
    if (c + 1 < fim) std::from_chars(c + 1 + (c[1] == '+'), fim, r.expoente);
    return r;
}

double lerCientifico(const char* inicio, const char* fim)
{
    double v = 0;
    std::from_chars(inicio, fim, v);
    return v;
}
}

QString textoDecimalFiscal(double valor)
{
    if (!std::isfinite(valor))
        throw ErroDocumentoFiscal(QStringLiteral("Valor numérico inválido no documento fiscal (divisão por zero?)."));
    if (valor == 0) return QStringLiteral("0");
    const double absoluto = std::fabs(valor);
    if (absoluto < 1e-9 || absoluto >= 1e15) return textoDecimalQt(valor);
    // The same texts without Qt's formatting and parsing at every precision. The shortest
    // digits that read back as the value are the least precision's own: no fewer digits read
    // back, and in this range the value rounded to that many digits reads back too, except
    // where the neighbours of a power of two are closer on one side.
    char b[48];
    const char* const fim = std::to_chars(b, b + sizeof b, absoluto, std::chars_format::scientific).ptr;
    Digitos d = digitosCientificos(b, fim);
    while (d.n > 1 && d.d[d.n - 1] == '0') --d.n;
    int expoente = 0;
    const bool potenciaDeDois = std::frexp(absoluto, &expoente) == 0.5;
    if (d.n > 15 || potenciaDeDois) {
        // Exact halves at the 15th digit: Qt rounds them up, the standard library to even.
        if (d.n == 16 && d.d[15] == '5') return textoDecimalQt(valor);
        int precisao = potenciaDeDois ? d.n : 15;
        for (;; ++precisao) {
            const char* const f = std::to_chars(b, b + sizeof b, absoluto, std::chars_format::scientific,
                                                qMin(precisao, 15) - 1).ptr;
            if (precisao >= 15 || lerCientifico(b, f) == absoluto) {
                d = digitosCientificos(b, f);
                break;
            }
        }
    }
    // Laid out with a decimal comma, the kept digits and no more.
    char t[48];
    char* p = t;
    if (valor < 0) *p++ = '-';
    int i = 0;
    if (d.expoente >= 0) {
        for (; i <= d.expoente; ++i) *p++ = i < d.n ? d.d[i] : '0';
    } else {
        *p++ = '0';
    }
    int ultimo = d.n;
    while (ultimo > i && d.d[ultimo - 1] == '0') --ultimo;
    if (ultimo > i) {
        *p++ = ',';
        for (int z = d.expoente + 1; z < 0; ++z) *p++ = '0';
        for (; i < ultimo; ++i) *p++ = d.d[i];
    }
    return QString::fromLatin1(t, p - t);
}

QString textoDataHoraFiscal(const QDateTime& quando)
{
    // An explicit pattern of digits only: no month or day names that a locale would translate.
    return quando.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString numeroSecaoFiscal(int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }

double arredondarValor(double valor, int casas)
{
    if (!std::isfinite(valor) || valor == 0 || casas < 0 || casas > 10) return valor;
    // The value is read as the decimal it was written or computed as: its first 15
    // significant digits, where a double's own error (and the noise of a product or a
    // quotient) is gone at every magnitude, so 444350.555 is the half it looks like.
    char b[48];
    const char* const fim = std::to_chars(b, b + sizeof b, std::fabs(valor), std::chars_format::scientific, 14).ptr;
    const Digitos d = digitosCientificos(b, fim);
    // d.d[0] stands at 10^expoente: the first digit dropped, at 10^-(casas + 1), is d.d[k].
    const int k = d.expoente + casas + 1;
    if (k >= d.n) return valor; // nothing beyond the kept places
    bool subir = false;
    if (k >= 0) {
        const char seguinte = d.d[k];
        bool alemDaMetade = false;
        for (int i = k + 1; i < d.n; ++i) alemDaMetade = alemDaMetade || d.d[i] != '0';
        const bool ultimoImpar = k > 0 && (d.d[k - 1] - '0') % 2 != 0;
        subir = seguinte > '5' || (seguinte == '5' && (alemDaMetade || ultimoImpar));
    }
    qint64 mantidos = 0;
    for (int i = 0; i < k; ++i) mantidos = mantidos * 10 + (d.d[i] - '0');
    static constexpr double kPotencias[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    const double r = double(mantidos + (subir ? 1 : 0)) / kPotencias[casas];
    return valor < 0 ? -r : r;
}
