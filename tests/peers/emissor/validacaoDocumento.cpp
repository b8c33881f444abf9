#include "validacaoDocumento.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace {
const QString kSchema = QStringLiteral("225");

QString valor(const ValoresIni& v, const QString& secao, const QString& chave)
{
    return v.value(secao.toLower() + QLatin1Char('/') + chave.toLower()).trimmed();
}

// An amount of the INI, with a decimal comma (or a point, as some fixed codes are written).
double numero(const QString& t)
{
    QString s = t.trimmed();
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    return s.toDouble();
}

// The XML carries money with two decimals: what the authority adds up.
qint64 centavos(double v) { return std::llround(v * 100); }

bool ehDigito(QChar c) { return c >= u'0' && c <= u'9'; }
bool ehMaiuscula(QChar c) { return c >= u'A' && c <= u'Z'; }

// Zero-padded to n, never cut: a field too wide shows in the key's length.
QString largura(const QString& t, int n) { return t.rightJustified(n, QLatin1Char('0')); }

// Each character worth its code minus 48, weights 2 to 9 from the right; empty for a stray one.
QString digitoModulo11(const QString& t)
{
    int soma = 0, peso = 2;
    for (qsizetype i = t.size() - 1; i >= 0; --i) {
        const QChar c = t.at(i);
        if (!ehDigito(c) && !ehMaiuscula(c)) return {};
        soma += (c.unicode() - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    return QString::number(r < 2 ? 0 : 11 - r);
}

// The CNPJ's two check digits over its first 12 and 13 characters, each worth its code minus 48.
bool cnpjValido(const QString& c)
{
    if (c.size() != 14) return false;
    for (int i = 0; i < 14; ++i)
        if (!ehDigito(c.at(i)) && !(i < 12 && ehMaiuscula(c.at(i)))) return false;
    if (c.count(c.at(0)) == 14) return false;
    auto dv = [&](int n) {
        int soma = 0, peso = n - 7; // 5 for the first digit, 6 for the second
        for (int i = 0; i < n; ++i) {
            soma += (c.at(i).unicode() - '0') * peso;
            peso = peso == 2 ? 9 : peso - 1;
        }
        const int d = 11 - soma % 11;
        return d >= 10 ? 0 : d;
    };
    return dv(12) == c.at(12).unicode() - '0' && dv(13) == c.at(13).unicode() - '0';
}

bool ufValida(int c)
{
    static const int estados[] = {11, 12, 13, 14, 15, 16, 17, 21, 22, 23, 24, 25, 26, 27,
                                  28, 29, 31, 32, 33, 35, 41, 42, 43, 50, 51, 52, 53};
    for (int e : estados)
        if (e == c) return true;
    return false;
}

RejeicaoSefaz rejeitar(const QString& cStat, const QString& motivo) { return {cStat, QStringLiteral("Rejeicao: ") + motivo}; }

QString secaoLinha(const QString& nome, int n) { return nome + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }
}

QString chaveDoDocumento(const ValoresIni& v, QString* cnpj)
{
    const QString mod = valor(v, "Identificacao", "mod");
    const bool nfce = mod == QLatin1String("65");
    QString emitente;
    for (const QChar c : valor(v, "Emitente", nfce ? "CNPJ" : "CNPJCPF"))
        if (ehDigito(c) || c.isLetter()) emitente += c.toUpper();
    if (cnpj) *cnpj = emitente;
    // The year and month as the date is written, even when they make no date (month 13).
    static const QRegularExpression data(QStringLiteral("^(\\d{2})/(\\d{2})/\\d{2}(\\d{2})"));
    const auto m = data.match(valor(v, "Identificacao", nfce ? "dEmi" : "dhEmi"));
    const QString aamm = m.hasMatch() ? m.captured(3) + m.captured(2) : QDateTime::currentDateTime().toString("yyMM");
    QString tpEmis = valor(v, "Identificacao", "tpEmis");
    if (tpEmis.isEmpty()) tpEmis = QStringLiteral("1");
    bool ok = false;
    const qint64 serie = valor(v, "Identificacao", "serie").toLongLong(&ok);
    const QString base = largura(valor(v, "Emitente", "cUF"), 2) + aamm + largura(emitente, 14) + largura(mod, 2) +
                         largura(ok ? QString::number(serie) : valor(v, "Identificacao", "serie"), 3) +
                         largura(valor(v, "Identificacao", "nNF"), 9) + tpEmis + largura(valor(v, "Identificacao", "cNF"), 8);
    return base + digitoModulo11(base);
}

RejeicaoSefaz validarChaveAcesso(const QString& chave)
{
    if (chave.size() != 44) return rejeitar(kSchema, QStringLiteral("Falha no Schema XML do lote de NFe (chave de acesso)"));
    for (qsizetype i = 0; i < chave.size(); ++i)
        if (!ehDigito(chave.at(i)) && !(i >= 6 && i < 18 && ehMaiuscula(chave.at(i))))
            return rejeitar(kSchema, QStringLiteral("Falha no Schema XML do lote de NFe (chave de acesso)"));
    if (!ufValida(chave.left(2).toInt())) return rejeitar("614", QStringLiteral("Chave de Acesso invalida (Codigo UF invalido)"));
    if (chave.mid(2, 2).toInt() < 6)
        return rejeitar("615", QStringLiteral("Chave de Acesso invalida (Ano menor que 06 ou Ano maior que Ano corrente)"));
    const int mes = chave.mid(4, 2).toInt();
    if (mes < 1 || mes > 12) return rejeitar("616", QStringLiteral("Chave de Acesso invalida (Mes menor que 1 ou Mes maior que 12)"));
    if (!cnpjValido(chave.mid(6, 14)))
        return rejeitar("617", QStringLiteral("Chave de Acesso invalida (CNPJ zerado ou digito invalido)"));
    const QString modelo = chave.mid(20, 2);
    if (modelo != QLatin1String("55") && modelo != QLatin1String("65"))
        return rejeitar("618", QStringLiteral("Chave de Acesso invalida (modelo diferente de 55 e 65)"));
    if (chave.mid(25, 9).toLongLong() == 0) return rejeitar("619", QStringLiteral("Chave de Acesso invalida (numero NF = 0)"));
    if (chave.at(34) == u'0') return rejeitar(kSchema, QStringLiteral("Falha no Schema XML do lote de NFe (tpEmis)"));
    if (digitoModulo11(chave.left(43)) != chave.right(1))
        return rejeitar("236", QStringLiteral("Chave de Acesso com digito verificador invalido"));
    return {};
}

RejeicaoSefaz validarDocumentoIni(const ValoresIni& v)
{
    const bool nfce = valor(v, "Identificacao", "mod") == QLatin1String("65");
    bool ok = false;
    const qint64 serie = valor(v, "Identificacao", "serie").toLongLong(&ok);
    if (!ok || serie < 0 || serie > 999) return rejeitar(kSchema, QStringLiteral("Falha no Schema XML do lote de NFe (serie)"));
    const qint64 nNF = valor(v, "Identificacao", "nNF").toLongLong(&ok);
    if (!ok || nNF < 1 || nNF > 999999999) return rejeitar(kSchema, QStringLiteral("Falha no Schema XML do lote de NFe (nNF)"));
    const QString tpEmisTexto = valor(v, "Identificacao", "tpEmis");
    const int tpEmis = tpEmisTexto.isEmpty() ? 1 : tpEmisTexto.toInt(&ok);
    if ((!tpEmisTexto.isEmpty() && !ok) || tpEmis < 1 || tpEmis > 9)
        return rejeitar(kSchema, QStringLiteral("Falha no Schema XML do lote de NFe (tpEmis)"));

    // The lines, in their sections Produto001, ICMS001 ... until the first one missing.
    qint64 bc = 0, icms = 0, bcST = 0, st = 0;
    for (int n = 1;; ++n) {
        const QString p = secaoLinha(QStringLiteral("Produto"), n), i = secaoLinha(QStringLiteral("ICMS"), n);
        const QString q = valor(v, p, nfce ? "Quantidade" : "qCom");
        if (q.isEmpty() && valor(v, p, nfce ? "ValorTotal" : "vProd").isEmpty()) break;
        const double quantidade = numero(q);
        const double unitario = numero(valor(v, p, nfce ? "ValorUnitario" : "vUnCom"));
        const double total = numero(valor(v, p, nfce ? "ValorTotal" : "vProd"));
        if (std::fabs(quantidade * unitario - total) > 0.01 + 1e-9)
            return rejeitar("629", QStringLiteral("Valor do Produto difere do produto Valor Unitario de Comercializacao e "
                                                  "Quantidade Comercial [nItem: %1]")
                                       .arg(n));
        bc += centavos(numero(valor(v, i, nfce ? "ValorBase" : "vBC")));
        icms += centavos(numero(valor(v, i, nfce ? "Valor" : "vICMS")));
        bcST += centavos(numero(valor(v, i, "vBCST")));
        st += centavos(numero(valor(v, i, "vICMSST")));
    }
    auto total = [&](const char* chave55, const char* chave65) {
        return centavos(numero(valor(v, "Total", nfce ? chave65 : chave55)));
    };
    if (total("vBC", "BaseICMS") != bc) return rejeitar("531", QStringLiteral("Total da BC ICMS difere do somatorio dos itens"));
    if (total("vICMS", "ValorICMS") != icms) return rejeitar("532", QStringLiteral("Total do ICMS difere do somatorio dos itens"));
    if (total("vBCST", "BaseICMSSubstituicao") != bcST)
        return rejeitar("533", QStringLiteral("Total da BC ICMS-ST difere do somatorio dos itens"));
    if (total("vST", "ValorICMSSubstituicao") != st)
        return rejeitar("534", QStringLiteral("Total do ICMS-ST difere do somatorio dos itens"));
    const qint64 composto = total("vProd", "ValorProduto") - total("vDesc", "ValorDesconto") -
                            total("vICMSDeson", "vICMSDeson") + total("vST", "ValorICMSSubstituicao") +
                            total("vFCPST", "vFCPST") + total("vFrete", "ValorFrete") + total("vSeg", "ValorSeguro") +
                            total("vOutro", "ValorOutrasDespesas") + total("vII", "vII") + total("vIPI", "ValorIPI") +
                            total("vIPIDevol", "vIPIDevol");
    if (total("vNF", "ValorNota") != composto)
        return rejeitar("610", QStringLiteral("Total da NF difere do somatorio dos Valores compoe o valor Total da NF"));
    return {};
}
