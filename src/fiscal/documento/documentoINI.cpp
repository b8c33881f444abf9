#include "fiscal/documento/documentoINI.h"

#include "fiscal/emissor/arquivosEmissor.h"

#include <QStringList>

#include <cmath>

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
    m_secoes.last().chaves.reserve(48);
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
    const auto it = s->indice.constFind(chave);
    if (it != s->indice.constEnd()) {
        s->chaves[*it].second = valor;
        return;
    }
    s->indice.insert(chave, int(s->chaves.size()));
    s->chaves.append({chave, valor});
}

QString DocumentoINI::ler(const QString& nomeSecao, const QString& chave) const
{
    const Secao* s = secao(nomeSecao);
    if (!s) return {};
    const auto it = s->indice.constFind(chave);
    return it == s->indice.constEnd() ? QString() : s->chaves.at(*it).second;
}

bool DocumentoINI::temSecao(const QString& nomeSecao) const { return secao(nomeSecao) != nullptr; }

bool DocumentoINI::temChave(const QString& nomeSecao, const QString& chave) const
{
    const Secao* s = secao(nomeSecao);
    return s && s->indice.contains(chave);
}

QStringList DocumentoINI::secoes() const
{
    QStringList r;
    for (const Secao& s : m_secoes) r << s.nome;
    return r;
}

QByteArray DocumentoINI::bytes() const
{
    QString t;
    t.reserve(int(m_secoes.size()) * 300);
    for (const Secao& s : m_secoes) {
        t += QLatin1Char('[') + s.nome + QLatin1String("]\r\n");
        for (const auto& [k, v] : s.chaves) {
            t += k;
            t += QLatin1Char('=');
            // A value is one line of the file: a line break inside it would start another key.
            if (v.contains(QLatin1Char('\r')) || v.contains(QLatin1Char('\n'))) {
                QString valor = v;
                t += valor.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            } else {
                t += v;
            }
            t += QLatin1String("\r\n");
        }
        t += QLatin1String("\r\n");
    }
    return paraWindows1252(t);
}

bool DocumentoINI::salvar(const QString& caminho, QString* erro) const
{
    return gravarArquivoInteiro(caminho, bytes(), erro);
}

QString textoDecimalFiscal(double valor)
{
    if (!std::isfinite(valor))
        throw ErroDocumentoFiscal(QStringLiteral("Valor numérico inválido no documento fiscal (divisão por zero?)."));
    if (valor == 0) return QStringLiteral("0");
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

QString textoDataHoraFiscal(const QDateTime& quando)
{
    // An explicit pattern of digits only: no month or day names that a locale would translate.
    return quando.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString numeroSecaoFiscal(int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }

double arredondarValor(double valor, int casas, double tolerancia)
{
    if (!std::isfinite(valor)) return valor;
    const bool negativo = valor < 0;
    const double v = std::fabs(valor);
    const double escala = std::pow(10.0, casas);
    const double inteiro = std::trunc(v);
    // The decimals as a number whose integral part holds the kept digits, snapped to 9 places
    // so that 2.345 (stored as 2.34499999…) is read as the half it was written as.
    const double x = std::round((v - inteiro) * escala * 1e9) / 1e9;
    const double mantidos = std::floor(x);
    const double resto = x - mantidos; // what follows the kept digits, as a fraction of one
    const double duas = std::floor(std::round(resto * 1e9) / 1e7); // the next two digits, 0..99
    bool subir;
    if (duas > 50) subir = true;
    else if (duas < 50) subir = false;
    else {
        const bool impar = std::fmod(mantidos, 2.0) != 0;
        subir = impar || (resto - 0.5) > tolerancia;
    }
    const double r = (inteiro * escala + mantidos + (subir ? 1 : 0)) / escala;
    return negativo ? -r : r;
}
