/*
 * Builds the 44-character access key of a Brazilian electronic invoice (NF-e or NFC-e) from INI
 * values, and checks that key, the INI values and the XML. The three checks do not call one
 * another; each stops at the first broken rule and returns its status code and message, or an
 * empty RejeicaoSefaz when nothing is wrong. INI fields are read through valor, and amounts are
 * compared as whole cents. The parsed XML schema is the one state kept between calls, and a mutex
 * guards it.
 */
#include "validacaoDocumento.h"

#include <QDateTime>
#include <QDir>
#include <QMutex>
#include <QRegularExpression>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <cmath>

namespace {
const QString kSchema = QStringLiteral("225");

// The section and key are lower-cased and joined by a slash, so the map must hold its keys in that
// form.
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

// Plain ASCII range, narrower than QChar::isDigit, which also accepts the digits of other scripts;
// the sums below rely on the code minus '0' being 0 to 9.
bool ehDigito(QChar c) { return c >= u'0' && c <= u'9'; }
bool ehMaiuscula(QChar c) { return c >= u'A' && c <= u'Z'; }

// Zero-padded to n, never cut: a field too wide shows in the key's length.
QString largura(const QString& t, int n) { return t.rightJustified(n, QLatin1Char('0')); }

// Each character worth its code minus 48, weights 2 to 9 from the right; empty for a stray one.
QString digitoModulo11(const QString& t)
{
    // For "12" the sum is 2*2 + 1*3 = 7, so the digit is 11 - 7 = 4.
    int soma = 0, peso = 2;
    for (qsizetype i = t.size() - 1; i >= 0; --i) {
        const QChar c = t.at(i);
        if (!ehDigito(c) && !ehMaiuscula(c)) return {};
        soma += (c.unicode() - '0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, so both become 0.
    return QString::number(r < 2 ? 0 : 11 - r);
}

// The CNPJ's two check digits over its first 12 and 13 characters, each worth its code minus 48.
bool cnpjValido(const QString& c)
{
    if (c.size() != 14) return false;
    // Letters may stand in the first 12 places; the two check digits must be numeric.
    for (int i = 0; i < 14; ++i)
        if (!ehDigito(c.at(i)) && !(i < 12 && ehMaiuscula(c.at(i)))) return false;
    // Fourteen zeros would pass the arithmetic below: a sum of 0 gives 11, which becomes 0, the
    // digit found in both places.
    if (c.count(c.at(0)) == 14) return false;
    auto dv = [&](int n) {
        // The weights fall to 2 and restart at 9, so starting at n - 7 makes the last character
        // weigh 2: 5 4 3 2 9 8 7 6 5 4 3 2 for n = 12.
        int soma = 0, peso = n - 7; // 5 for the first digit, 6 for the second
        for (int i = 0; i < n; ++i) {
            soma += (c.at(i).unicode() - '0') * peso;
            peso = peso == 2 ? 9 : peso - 1;
        }
        const int d = 11 - soma % 11;
        return d >= 10 ? 0 : d;
    };
    // The second digit is computed over 13 characters, the first check digit included.
    return dv(12) == c.at(12).unicode() - '0' && dv(13) == c.at(13).unicode() - '0';
}

bool ufValida(int c)
{
    // The codes have gaps (18 to 20, 30, 34 and others), so a range test would not do.
    static const int estados[] = {11, 12, 13, 14, 15, 16, 17, 21, 22, 23, 24, 25, 26, 27,
                                  28, 29, 31, 32, 33, 35, 41, 42, 43, 50, 51, 52, 53};
    for (int e : estados)
        if (e == c) return true;
    return false;
}

// The model's own name of a field (the NFC-e's tables name them apart), else the other.
QString campo(const ValoresIni& v, const QString& secao, bool nfce, const char* nome55, const char* nome65)
{
    // A field that is present but blank counts as missing and gives way to the other name.
    const QString proprio = valor(v, secao, nfce ? nome65 : nome55);
    return proprio.isEmpty() ? valor(v, secao, nfce ? nome55 : nome65) : proprio;
}

RejeicaoSefaz rejeitar(const QString& cStat, const QString& motivo) { return {cStat, QStringLiteral("Rejeicao: ") + motivo}; }

// secaoLinha("Produto", 1) gives Produto001; from 1000 on the name simply grows wider.
QString secaoLinha(const QString& nome, int n) { return nome + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }
}

QString chaveDoDocumento(const ValoresIni& v, QString* cnpj)
{
    const QString mod = valor(v, "Identificacao", "mod");
    const bool nfce = mod == QLatin1String("65");
    QString emitente;
    // Drops the punctuation, so 12.345.678/0001-95 becomes 12345678000195, and raises letters to
    // upper case, the form the key checks accept.
    for (const QChar c : valor(v, "Emitente", nfce ? "CNPJ" : "CNPJCPF"))
        if (ehDigito(c) || c.isLetter()) emitente += c.toUpper();
    // The caller gets the identifier without the zero padding it receives in the key.
    if (cnpj) *cnpj = emitente;
    // The year and month as the date is written, even when they make no date (month 13).
    static const QRegularExpression data(QStringLiteral("^(\\d{2})/(\\d{2})/\\d{2}(\\d{2})"));
    // The groups are day, month and the last two digits of the year: 05/13/2024 yields 2413, which
    // validarChaveAcesso then refuses with 616.
    const auto m = data.match(valor(v, "Identificacao", nfce ? "dEmi" : "dhEmi"));
    // Without a readable date the key takes the machine's current month, so its value then depends
    // on the clock.
    const QString aamm = m.hasMatch() ? m.captured(3) + m.captured(2) : QDateTime::currentDateTime().toString("yyMM");
    QString tpEmis = valor(v, "Identificacao", "tpEmis");
    if (tpEmis.isEmpty()) tpEmis = QStringLiteral("1");
    bool ok = false;
    // Going through a number drops extra leading zeros: 0001 becomes 1 and then 001. Text that is
    // no number goes into the key as written, for the checks to refuse.
    const qint64 serie = valor(v, "Identificacao", "serie").toLongLong(&ok);
    // The widths are 2 + 4 + 14 + 2 + 3 + 9 + 1 + 8 = 43; validarChaveAcesso cuts the key at these
    // same offsets, so the two must change together.
    const QString base = largura(valor(v, "Emitente", "cUF"), 2) + aamm + largura(emitente, 14) + largura(mod, 2) +
                         largura(ok ? QString::number(serie) : valor(v, "Identificacao", "serie"), 3) +
                         largura(valor(v, "Identificacao", "nNF"), 9) + tpEmis + largura(valor(v, "Identificacao", "cNF"), 8);
    // A stray character makes the check digit empty, which leaves an otherwise well-sized key at
    // 43 characters and fails the length check.
    return base + digitoModulo11(base);
}

namespace {
// The authority refuses a check code equal to the document's number, one digit eight times, or
// eight digits each one above the last (9 followed by 0).
bool codigoNumericoInvalido(const QString& cNF, const QString& nNF)
{
    // Compared as numbers because the widths differ: code 00000123 equals number 000000123.
    if (cNF.toLongLong() == nNF.toLongLong()) return true;
    bool repetido = true, seguido = true;
    for (qsizetype i = 1; i < cNF.size(); ++i) {
        const int antes = cNF.at(i - 1).digitValue(), agora = cNF.at(i).digitValue();
        repetido = repetido && agora == antes;
        // The modulo lets 9 be followed by 0, so 78901234 counts as a sequence.
        seguido = seguido && agora == (antes + 1) % 10;
    }
    return repetido || seguido;
}
}

RejeicaoSefaz validarChaveAcesso(const QString& chave)
{
    if (chave.size() != 44) return rejeitar(kSchema, QStringLiteral("Falha no Schema XML do lote de NFe (chave de acesso)"));
    // Letters are allowed at 6 to 17, the first 12 characters of the CNPJ. The other slices
    // converted below are therefore plain digits.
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
    // Eight digits of code from position 35, against the nine of the document number from position
    // 25.
    if (codigoNumericoInvalido(chave.mid(35, 8), chave.mid(25, 9)))
        return rejeitar("897", QStringLiteral("Codigo numerico em formato invalido"));
    // Tested last, so a key with both a bad field and a bad digit is reported for the field.
    if (digitoModulo11(chave.left(43)) != chave.right(1))
        return rejeitar("236", QStringLiteral("Chave de Acesso com digito verificador invalido"));
    return {};
}

RejeicaoSefaz validarDocumentoIni(const ValoresIni& v)
{
    const bool nfce = valor(v, "Identificacao", "mod") == QLatin1String("65");
    bool ok = false;
    const qint64 serie = valor(v, "Identificacao", "serie").toLongLong(&ok);
    // The ok flag tells a real series 0, which is accepted, from text that toLongLong turned into
    // 0.
    if (!ok || serie < 0 || serie > 999) return rejeitar(kSchema, QStringLiteral("Falha no Schema XML do lote de NFe (serie)"));
    const qint64 nNF = valor(v, "Identificacao", "nNF").toLongLong(&ok);
    if (!ok || nNF < 1 || nNF > 999999999) return rejeitar(kSchema, QStringLiteral("Falha no Schema XML do lote de NFe (nNF)"));
    const QString tpEmisTexto = valor(v, "Identificacao", "tpEmis");
    // A missing tpEmis counts as 1, the same default chaveDoDocumento writes into the key.
    const int tpEmis = tpEmisTexto.isEmpty() ? 1 : tpEmisTexto.toInt(&ok);
    if ((!tpEmisTexto.isEmpty() && !ok) || tpEmis < 1 || tpEmis > 9)
        return rejeitar(kSchema, QStringLiteral("Falha no Schema XML do lote de NFe (tpEmis)"));

    // The lines, in their sections Produto001, ICMS001 ... until the first one missing.
    qint64 bc = 0, icms = 0, bcST = 0, st = 0, produtos = 0, pis = 0, cofins = 0;
    for (int n = 1;; ++n) {
        const QString p = secaoLinha(QStringLiteral("Produto"), n), i = secaoLinha(QStringLiteral("ICMS"), n);
        const QString q = campo(v, p, nfce, "qCom", "Quantidade");
        // A line ends the list when both its quantity and its total are blank. A gap at Produto002
        // thus leaves Produto003 unread and out of the sums.
        if (q.isEmpty() && campo(v, p, nfce, "vProd", "ValorTotal").isEmpty()) break;
        const double quantidade = numero(q);
        const double unitario = numero(campo(v, p, nfce, "vUnCom", "ValorUnitario"));
        const double total = numero(campo(v, p, nfce, "vProd", "ValorTotal"));
        // One cent of rounding is tolerated, and 1e-9 absorbs the binary error of the doubles: 3 x
        // 3,33 against 10,00 passes, against 10,01 gives 629.
        if (std::fabs(quantidade * unitario - total) > 0.01 + 1e-9)
            return rejeitar("629", QStringLiteral("Valor do Produto difere do produto Valor Unitario de Comercializacao e "
                                                  "Quantidade Comercial [nItem: %1]")
                                       .arg(n));
        // A line outside the total (indTot 0) does not count in the products' total.
        if (valor(v, p, "indTot") != QLatin1String("0")) produtos += centavos(total);
        // Taxes are summed even for lines with indTot 0; a missing section or field adds 0.
        pis += centavos(numero(campo(v, secaoLinha(QStringLiteral("PIS"), n), nfce, "vPIS", "Valor")));
        cofins += centavos(numero(campo(v, secaoLinha(QStringLiteral("COFINS"), n), nfce, "vCOFINS", "Valor")));
        bc += centavos(numero(campo(v, i, nfce, "vBC", "ValorBase")));
        icms += centavos(numero(campo(v, i, nfce, "vICMS", "Valor")));
        bcST += centavos(numero(valor(v, i, "vBCST")));
        st += centavos(numero(valor(v, i, "vICMSST")));
    }
    // A total left out reads as 0, so it is accepted when the lines also add up to 0.
    auto total = [&](const char* chave55, const char* chave65) {
        return centavos(numero(campo(v, "Total", nfce, chave55, chave65)));
    };
    if (total("vBC", "BaseICMS") != bc) return rejeitar("531", QStringLiteral("Total da BC ICMS difere do somatorio dos itens"));
    if (total("vICMS", "ValorICMS") != icms) return rejeitar("532", QStringLiteral("Total do ICMS difere do somatorio dos itens"));
    if (total("vBCST", "BaseICMSSubstituicao") != bcST)
        return rejeitar("533", QStringLiteral("Total da BC ICMS-ST difere do somatorio dos itens"));
    if (total("vST", "ValorICMSSubstituicao") != st)
        return rejeitar("534", QStringLiteral("Total do ICMS-ST difere do somatorio dos itens"));
    if (total("vProd", "ValorProduto") != produtos)
        return rejeitar("564", QStringLiteral("Total do Produto / Servico difere do somatorio dos itens"));
    if (total("vPIS", "ValorPIS") != pis) return rejeitar("602", QStringLiteral("Total do PIS difere do somatorio dos itens sujeitos ao ICMS"));
    if (total("vCOFINS", "ValorCOFINS") != cofins)
        return rejeitar("603", QStringLiteral("Total do COFINS difere do somatorio dos itens sujeitos ao ICMS"));
    // Products 100,00 less a discount of 10,00 plus freight of 5,00 make 9500 cents, which vNF
    // must match exactly. ICMS, PIS and COFINS are not added here.
    const qint64 composto = total("vProd", "ValorProduto") - total("vDesc", "ValorDesconto") -
                            total("vICMSDeson", "vICMSDeson") + total("vST", "ValorICMSSubstituicao") +
                            total("vFCPST", "vFCPST") + total("vFrete", "ValorFrete") + total("vSeg", "ValorSeguro") +
                            total("vOutro", "ValorOutrasDespesas") + total("vII", "vII") + total("vIPI", "ValorIPI") +
                            total("vIPIDevol", "vIPIDevol");
    if (total("vNF", "ValorNota") != composto)
        return rejeitar("610", QStringLiteral("Total da NF difere do somatorio dos Valores compoe o valor Total da NF"));

    // The payments: pag001, pag002 ... until the first without a form; "without payment" (90)
    // and "paid after the emission" (91) pay nothing, and excuse the payments falling short.
    qint64 pago = 0, troco = 0;
    bool semPagamento = false;
    for (int n = 1;; ++n) {
        const QString s = QStringLiteral("pag%1").arg(n, 3, 10, QLatin1Char('0'));
        const QString forma = valor(v, s, "tPag");
        if (forma.isEmpty()) break;
        // One such payment is enough to set the flag for the whole document.
        semPagamento = semPagamento || forma == QLatin1String("90") || forma == QLatin1String("91");
        // What is paid after the emission is declared at 0,00: the authority refuses a value there.
        if (forma == QLatin1String("91") && centavos(numero(valor(v, s, "vPag"))) != 0)
            return rejeitar("904", QStringLiteral("Informado indevidamente o valor do pagamento para pagamento posterior"));
        pago += centavos(numero(valor(v, s, "vPag")));
        troco += centavos(numero(valor(v, s, "vTroco")));
    }
    const qint64 vNF = total("vNF", "ValorNota");
    // With no payment section at all pago stays 0, so a document worth more than zero ends here.
    if (!semPagamento && pago < vNF)
        return rejeitar("865", QStringLiteral("Total dos pagamentos menor que o total da nota"));
    // For a note of 95,00 paid with 100,00, no change gives 866, change of 4,00 gives 869 below,
    // and 5,00 passes.
    if (pago > vNF && troco == 0)
        return rejeitar("866", QStringLiteral("Ausencia de troco quando o valor dos pagamentos informados for maior que o total da nota"));
    if (troco != 0 && troco != pago - vNF) return rejeitar("869", QStringLiteral("Valor do troco incorreto"));
    return {};
}

namespace {
// Guards esquema and pastaLida; lerEsquema does not lock, so its callers must already hold this.
QMutex travaEsquema;
xmlSchemaPtr esquema = nullptr;
QString pastaLida;

// The schema is read once; libxml2's validation contexts are one per call.
bool lerEsquema(const QString& pastaEsquemas)
{
    // A failed read leaves esquema null, so the next call tries again instead of remembering the
    // failure.
    if (esquema && pastaLida == pastaEsquemas) return true;
    const QByteArray caminho = QDir(pastaEsquemas).filePath(QStringLiteral("nfe_v4.00.xsd")).toLocal8Bit();
    xmlSchemaParserCtxtPtr p = xmlSchemaNewParserCtxt(caminho.constData());
    // Leaving here keeps the earlier schema and its folder paired as they were.
    if (!p) return false;
    // An empty handler keeps libxml2 from printing parse errors; the outcome is told by the
    // pointer xmlSchemaParse returns.
    xmlSchemaSetParserStructuredErrors(p, [](void*, xmlErrorPtr) {}, nullptr);
    // The cache owns its schema and holds one at a time, so reading another folder frees the
    // previous one.
    if (esquema) xmlSchemaFree(esquema);
    esquema = xmlSchemaParse(p);
    xmlSchemaFreeParserCtxt(p);
    pastaLida = pastaEsquemas;
    return esquema != nullptr;
}
}

// Lets a caller load the schema ahead of the first validation and learn whether it can be read.
bool prepararEsquemaNFe(const QString& pastaEsquemas)
{
    QMutexLocker l(&travaEsquema);
    return lerEsquema(pastaEsquemas);
}

RejeicaoSefaz validarEsquemaNFe(const QString& xml, const QString& pastaEsquemas)
{
    // Held until the return, so validations run one at a time and a call with another folder
    // cannot free the schema while it is in use.
    QMutexLocker l(&travaEsquema);
    if (!lerEsquema(pastaEsquemas)) {
        const QString caminho = QDir(pastaEsquemas).filePath(QStringLiteral("nfe_v4.00.xsd"));
        return rejeitar(kSchema, QStringLiteral("Falha no Schema XML do lote de NFe (esquema %1 ilegivel)").arg(caminho));
    }
    const QByteArray texto = xml.toUtf8();
    // The explicit UTF-8 matches the bytes from toUtf8 and overrides the encoding the XML
    // declares. NONET forbids network access while parsing.
    xmlDocPtr doc = xmlReadMemory(texto.constData(), int(texto.size()), "nfe.xml", "UTF-8", XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) return rejeitar(kSchema, QStringLiteral("Falha no Schema XML do lote de NFe (documento mal formado)"));
    QString primeiro;
    xmlSchemaValidCtxtPtr c = xmlSchemaNewValidCtxt(esquema);
    // The handler is a C function pointer and cannot capture, so the string reaches it through
    // destino; primeiro must outlive the validation.
    xmlSchemaSetValidStructuredErrors(
        c,
        [](void* destino, xmlErrorPtr e) {
            auto* t = static_cast<QString*>(destino);
            // Keeps the first message and ignores the rest; libxml2 ends its messages with a line
            // break, hence the trim.
            if (t->isEmpty() && e && e->message) t->append(QString::fromUtf8(e->message).trimmed());
        },
        &primeiro);
    // Zero means valid, a positive value is an error code and -1 an internal failure; both of the
    // latter are rejected, even if no message was collected.
    const int r = xmlSchemaValidateDoc(c, doc);
    xmlSchemaFreeValidCtxt(c);
    xmlFreeDoc(doc);
    if (r == 0) return {};
    return rejeitar(kSchema, QStringLiteral("Falha no Schema XML do lote de NFe: ") + primeiro);
}
