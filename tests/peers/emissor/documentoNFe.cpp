/*
 * Turns the values of an INI request into the XML of an NF-e (model 55) or NFC-e (model 65), and
 * turns such an XML back into a printable PDF. The first half reads the INI through small lookup
 * helpers, writes infNFe element by element into one string, hashes that string, and only then
 * adds the NFC-e's QR code block and the signature block, because both carry the digest or come
 * after it. The PDF half works from the XML alone: it parses the text into a few fields, builds
 * HTML from them and lays that out on the page. The access key is the link between the halves,
 * since it goes out in the Id attribute and is read back from there. Elements are written in the
 * order the layout asks for, so moving a line changes the document's validity.
 */
#include "documentoNFe.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QHash>
#include <QCryptographicHash>
#include <QDate>
#include <QImage>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTimeZone>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <qrencode.h>

namespace {
// The lookup name is built in lower case as section/key, so "Emitente" and "CNPJ" look for
// "emitente/cnpj" and the map has to hold its names in that form. Callers treat an empty result as
// an absent value.
QString ler(const ValoresIni& v, const QString& secao, const QString& chave)
{
    return v.value(secao.toLower() + QLatin1Char('/') + chave.toLower()).trimmed();
}

// Tries the names in the order given and stops at the first one with text, so the layout's own
// name comes before its alias, as in xNome before Razao. A value of "0" counts as text and ends
// the search; defaults are applied later by the callers.
QString primeiro(const ValoresIni& v, const QString& secao, std::initializer_list<const char*> chaves)
{
    for (const char* c : chaves) {
        const QString t = ler(v, secao, QLatin1String(c));
        if (!t.isEmpty()) return t;
    }
    return {};
}


// Points are dropped only when there is a comma: "1.234,50" gives 1234.5, while "1.234" alone is
// read as 1.234. Empty or unreadable text gives 0, which the "greater than 0" tests further down
// rely on to skip blank amounts.
double numeroIni(const QString& valor)
{
    QString t = valor.trimmed();
    // "1.234,50": the point groups thousands; "15,1" and "15.1" are the same value.
    if (t.contains(QLatin1Char(','))) t = t.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

// Gives a null image when the text can't be encoded. Version 0 lets the library pick the smallest
// symbol that holds the text, and the last argument keeps upper and lower case apart.
QImage imagemQR(const QString& texto)
{
    QRcode* qr = QRcode_encodeString(texto.toUtf8().constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!qr) return {};
    // The size in pixels comes from the modules plus a white border of 2 on each side, at 6 pixels
    // each: a symbol of 21 modules gives (21 + 4) * 6 = 150 pixels a side.
    const int borda = 2, lado = qr->width + 2 * borda, escala = 6;
    QImage img(lado * escala, lado * escala, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // The library returns one byte per module, row after row, and the lowest bit tells black from
    // white; the other bits are about the symbol's structure and have to be masked out.
    for (int y = 0; y < qr->width; ++y)
        for (int x = 0; x < qr->width; ++x)
            if (qr->data[y * qr->width + x] & 1)
                p.fillRect((x + borda) * escala, (y + borda) * escala, escala, escala, Qt::black);
    p.end();
    // The caller owns the symbol the library allocated, so it is released here, after its last
    // read.
    QRcode_free(qr);
    return img;
}
}

// Keeps the digits in their order, so "01310-100" becomes "01310100". Text without digits gives an
// empty string, which lets the optional elements drop out. Letters are lost, so it doesn't suit an
// alphanumeric CNPJ.
QString digitos(const QString& t)
{
    QString r;
    for (const QChar c : t)
        if (c.isDigit()) r += c;
    return r;
}

// With casas of 0 or more the number gets exactly that many places, so an empty value with 2 gives
// "0.00". A negative casas keeps the places the text came with, held between 2 and 10: "1,5" gives
// "1.50" and "0,12345" stays at five places.
QString decimalXML(const QString& valor, int casas)
{
    const QString t = valor.trimmed();
    if (casas >= 0) return QString::number(numeroIni(t), 'f', casas);
    // The comma is turned into a point as in numeroIni, but the result stays text, since the
    // places can be counted in the text and not in a double.
    QString n = t.contains(QLatin1Char(',')) ? QString(t).remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.')) : t;
    const int ponto = n.indexOf(QLatin1Char('.'));
    // For "12.345" the point is at index 2 of 6 characters, which leaves 6 - 2 - 1 = 3 places.
    const int dadas = ponto < 0 ? 0 : int(n.size()) - ponto - 1;
    return QString::number(n.toDouble(), 'f', qBound(2, dadas, 10));
}

namespace {
// The NFC-e addresses of each state's authority, by cUF: the QR code's and the consultation by
// key (urlChave), for homologation (tpAmb 2) and production (1). The table holds the state the
// tests and the demo issue in; another state gets addresses of the stand-in's own, under
// .example, of the same form.
struct EnderecosNFCe
{
    // The struct is filled by position, QR addresses first and then the key consultation,
    // homologation before production in each pair. All four are plain strings, so a swapped pair
    // would still compile.
    QString qrHomologacao, qrProducao, chaveHomologacao, chaveProducao;
};
// Takes the state as the two-character code that opens the access key, and falls back to built
// addresses for a code the table doesn't hold, so the result has no empty member.
EnderecosNFCe enderecosNFCe(const QString& cUF)
{
    static const QHash<QString, EnderecosNFCe> tabela{
        {QStringLiteral("35"),
         {QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode"), QStringLiteral("https://www.nfce.fazenda.sp.gov.br/qrcode"),
          QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta"),
          QStringLiteral("https://www.nfce.fazenda.sp.gov.br/consulta")}},
    };
    if (tabela.contains(cUF)) return tabela.value(cUF);
    const QString base = QStringLiteral("https://nfce.uf%1.example/").arg(cUF);
    return {base + QStringLiteral("homologacao/qrcode"), base + QStringLiteral("qrcode"), base + QStringLiteral("homologacao/consulta"),
            base + QStringLiteral("consulta")};
}

// Hashes the UTF-8 bytes and gives 40 upper-case hexadecimal characters, the form of the hash that
// closes the QR code's parameters.
QString sha1Hex(const QString& t)
{
    return QString::fromLatin1(QCryptographicHash::hash(t.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
}

// A decimal of the INI written with between minimo and maximo places (the layout's patterns);
// empty stays empty.
QString decimalCasas(const QString& valor, int minimo, int maximo)
{
    // Checked before the conversion, because numeroIni would turn a blank into 0 and the element
    // would then show a value nobody gave.
    if (valor.trimmed().isEmpty()) return {};
    // The number is first written with the most places and the spare zeros are then cut down to
    // minimo: "2,5" with 2 to 10 places goes from "2.5000000000" to "2.50".
    QString r = QString::number(numeroIni(valor), 'f', maximo);
    const qsizetype ponto = r.indexOf(QLatin1Char('.'));
    // There is no point when maximo is 0, and the zeros at the end are then part of the whole
    // number and must stay.
    if (ponto < 0) return r;
    while (r.size() - ponto - 1 > minimo && r.endsWith(QLatin1Char('0'))) r.chop(1);
    // With minimo at 0 the cut can leave a bare point, as in "3.", which is removed to give "3".
    if (r.endsWith(QLatin1Char('.'))) r.chop(1);
    return r;
}

// A thin layer over the XML writer whose methods differ in what they do with an empty value: texto
// writes the element anyway, opcional leaves it out, valor and taxa write a zero, and the SeHouver
// pair asks for an amount above zero. Picking one of them decides whether a blank INI key shows in
// the document.
class Escritor
{
public:
    // The XML goes straight into destino as it is written, so that string has to outlive the
    // writer and is complete only after the last fechar.
    explicit Escritor(QString* destino)
        : w(destino)
    {
    }
    // Open to callers because attributes are written directly on it, right after the element is
    // opened and before any text or child.
    QXmlStreamWriter w;
    void abrir(const QString& nome) { w.writeStartElement(nome); }
    // Closes the innermost open element without naming it, so each abrir needs its own fechar; one
    // too many or too few shifts everything that follows to another level.
    void fechar() { w.writeEndElement(); }
    void texto(const QString& nome, const QString& valor) { w.writeTextElement(nome, valor); }
    void opcional(const QString& nome, const QString& valor)
    {
        // The blank test ignores spaces, and the value is written trimmed, since the schema's text
        // patterns refuse spaces at the ends.
        if (!valor.trimmed().isEmpty()) w.writeTextElement(nome, valor.trimmed());
    }
    // Money and other two-place values, 0 when empty.
    void valor(const QString& nome, const QString& v) { w.writeTextElement(nome, decimalXML(v, 2)); }
    // Rates: two to four places.
    void taxa(const QString& nome, const QString& v) { w.writeTextElement(nome, decimalCasas(v.isEmpty() ? QStringLiteral("0") : v, 2, 4)); }
    // The optional values whose pattern has no zero: written only when above it.
    void valorSeHouver(const QString& nome, const QString& v)
    {
        // The test is on the number and not on the text, so "0,00" is left out just like a blank.
        if (numeroIni(v) > 0) valor(nome, v);
    }
    void taxaSeHouver(const QString& nome, const QString& v)
    {
        if (numeroIni(v) > 0) taxa(nome, v);
    }
};
}

// Writes infNFe into a string of its own, hashes it, then wraps it in NFe with the QR code block
// (NFC-e) and the signature. The chave has to be the 44-character access key: the state, the
// issuer's CNPJ, the random code and the check digit are cut out of it, while model, series and
// number come from the INI, so the caller has to pass a key built from the same values.
QString xmlDocumentoNFe(const ValoresIni& v, const QString& chave, const QDateTime& emissao, const QString& tpEmis,
                        const DadosCSC& csc)
{
    const QString mod = ler(v, "Identificacao", "mod");
    const bool nfce = mod == QLatin1String("65");
    // These four bind the INI section, so the code below names only the keys to try.
    auto id = [&](std::initializer_list<const char*> k) { return primeiro(v, "Identificacao", k); };
    auto em = [&](std::initializer_list<const char*> k) { return primeiro(v, "Emitente", k); };
    auto de = [&](std::initializer_list<const char*> k) { return primeiro(v, "Destinatario", k); };
    auto tot = [&](std::initializer_list<const char*> k) { return primeiro(v, "Total", k); };
    // The default replaces only an empty text; a "0" in the INI is kept.
    auto ou = [](const QString& t, const QString& padrao) { return t.isEmpty() ? padrao : t; };
    // Without tpAmb the document counts as homologation, so production has to be asked for
    // explicitly.
    const QString tpAmb = ou(id({"tpAmb"}), "2");
    const QString crt = em({"CRT"});
    // Regimes 1 and 4 use the CSOSN groups of the Simples Nacional; any other CRT, 2 and an empty
    // one included, goes through the CST groups.
    const bool simples = crt == QLatin1String("1") || crt == QLatin1String("4");

    // Holds infNFe alone, without the XML declaration or the outer NFe, because the digest is
    // taken over exactly this text.
    QString corpo;
    Escritor e(&corpo);
    QXmlStreamWriter& w = e.w;
    e.abrir(QStringLiteral("infNFe"));
    w.writeAttribute(QStringLiteral("versao"), QStringLiteral("4.00"));
    // The same "NFe" plus key is the target of the signature's Reference, and pdfDanfe cuts these
    // three letters off to get the key back.
    w.writeAttribute(QStringLiteral("Id"), QStringLiteral("NFe") + chave);

    e.abrir(QStringLiteral("ide"));
    e.texto(QStringLiteral("cUF"), chave.left(2));
    // In the key the state takes 2 characters, year and month 4, CNPJ 14, model 2, series 3,
    // number 9 and emission type 1, which adds up to 35; the 8 of cNF start there and the check
    // digit is the 44th.
    e.texto(QStringLiteral("cNF"), chave.mid(35, 8));
    e.texto(QStringLiteral("natOp"), ou(id({"natOp"}), "VENDA"));
    e.texto(QStringLiteral("mod"), mod);
    // Going through a number removes leading zeros, which the layout doesn't accept: "001" becomes
    // "1". An empty series becomes "0".
    e.texto(QStringLiteral("serie"), QString::number(id({"serie"}).toInt()));
    e.texto(QStringLiteral("nNF"), QString::number(id({"nNF"}).toLongLong()));
    // The clock reading is kept and only labelled with the offset, not converted: 14:30 comes out
    // as 14:30:00-03:00 whatever zone emissao carries. The layout requires an offset in this
    // field.
    const QString dhEmi = QDateTime(emissao.date(), emissao.time(), QTimeZone(-3 * 3600)).toString(Qt::ISODate);
    e.texto(QStringLiteral("dhEmi"), dhEmi);
    e.texto(QStringLiteral("tpNF"), ou(id({"tpNF"}), "1"));
    e.texto(QStringLiteral("idDest"), ou(id({"idDest"}), "1"));
    e.texto(QStringLiteral("cMunFG"), em({"cMunFG", "cMun", "CidadeCod"}));
    // An NFC-e gets 4, the receipt format, whatever the INI says; an NF-e defaults to 1, portrait.
    e.texto(QStringLiteral("tpImp"), nfce ? QStringLiteral("4") : ou(id({"tpImp", "tpimp"}), "1"));
    e.texto(QStringLiteral("tpEmis"), tpEmis);
    e.texto(QStringLiteral("cDV"), chave.right(1));
    e.texto(QStringLiteral("tpAmb"), tpAmb);
    e.texto(QStringLiteral("finNFe"), ou(id({"finNFe"}), "1"));
    e.texto(QStringLiteral("indFinal"), ou(id({"indFinal"}), "1"));
    e.texto(QStringLiteral("indPres"), ou(id({"indPres"}), "1"));
    // The intermediary flag is dropped when the INI's indPres is 0 or 5. An absent indPres,
    // written above as 1, lets it through.
    if (const QString i = id({"indIntermed"}); !i.isEmpty() && id({"indPres"}) != QLatin1String("0") &&
                                               id({"indPres"}) != QLatin1String("5"))
        e.texto(QStringLiteral("indIntermed"), i);
    e.texto(QStringLiteral("procEmi"), QStringLiteral("0"));
    e.texto(QStringLiteral("verProc"), ou(id({"verProc"}), "Quorvel"));
    // A document issued off-line says since when and why.
    const QDateTime contingencia = QDateTime::fromString(id({"dhCont"}).left(19), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    // Date and reason go out together or not at all: a normal emission (1), an unreadable date or
    // an empty reason leaves out both.
    if (tpEmis != QLatin1String("1") && contingencia.isValid() && !id({"xJust"}).isEmpty()) {
        e.texto(QStringLiteral("dhCont"), QDateTime(contingencia.date(), contingencia.time(), QTimeZone(-3 * 3600)).toString(Qt::ISODate));
        e.texto(QStringLiteral("xJust"), id({"xJust"}));
    }
    // Sections are named NFRef001, NFRef002 and so on, and the first one without refNFe ends the
    // list, so entries after a gap aren't read.
    for (int i = 1; i <= 999; ++i) {
        const QString ref = ler(v, QStringLiteral("NFRef%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("refNFe"));
        if (ref.isEmpty()) break;
        e.abrir(QStringLiteral("NFref"));
        e.texto(QStringLiteral("refNFe"), ref);
        e.fechar();
    }
    e.fechar();

    e.abrir(QStringLiteral("emit"));
    // Taken from the key and not from the INI, so the issuer in the document can't differ from the
    // one in the key.
    e.texto(QStringLiteral("CNPJ"), chave.mid(6, 14));
    e.texto(QStringLiteral("xNome"), em({"xNome", "Razao"}));
    e.opcional(QStringLiteral("xFant"), em({"xFant", "Fantasia"}));
    e.abrir(QStringLiteral("enderEmit"));
    e.texto(QStringLiteral("xLgr"), em({"xLgr", "Logradouro"}));
    e.texto(QStringLiteral("nro"), em({"nro", "Numero"}));
    e.opcional(QStringLiteral("xCpl"), em({"xCpl", "Complemento"}));
    e.texto(QStringLiteral("xBairro"), em({"xBairro", "Bairro"}));
    e.texto(QStringLiteral("cMun"), em({"cMun", "CidadeCod"}));
    e.texto(QStringLiteral("xMun"), em({"xMun", "Cidade"}));
    e.texto(QStringLiteral("UF"), em({"UF"}));
    e.texto(QStringLiteral("CEP"), digitos(em({"CEP"})));
    e.opcional(QStringLiteral("fone"), digitos(em({"Fone", "fone"})));
    e.fechar();
    e.texto(QStringLiteral("IE"), em({"IE"}));
    e.texto(QStringLiteral("CRT"), crt);
    e.fechar();

    // A CPF, or a CNPJ with its letters (alphanumeric CNPJ) kept.
    QString destDoc = de({"CNPJCPF", "CNPJ"}).toUpper();
    // The text is already in upper case, so this pattern strips only punctuation and spaces:
    // "12.abc.345/01de-35" becomes the 14 characters "12ABC34501DE35".
    destDoc.remove(QRegularExpression(QStringLiteral("[^0-9A-Z]")));
    const QString indIEDest = ou(de({"indIEDest"}), "9");
    // Without a CPF or CNPJ the whole group is left out, even when the INI has a name, and
    // pdfDanfe then prints the consumer as not identified.
    if (!destDoc.isEmpty()) {
        e.abrir(QStringLiteral("dest"));
        // The length alone decides: 11 characters are a CPF, and any other length is written as a
        // CNPJ.
        e.texto(destDoc.size() == 11 ? QStringLiteral("CPF") : QStringLiteral("CNPJ"), destDoc);
        e.opcional(QStringLiteral("xNome"), de({"xNome", "NomeRazao"}));
        // The street stands for the whole address: without it the group isn't opened, since most
        // of its members are mandatory once it exists.
        if (const QString lgr = de({"xLgr", "Logradouro"}); !lgr.isEmpty()) {
            e.abrir(QStringLiteral("enderDest"));
            e.texto(QStringLiteral("xLgr"), lgr);
            e.texto(QStringLiteral("nro"), ou(de({"nro", "Numero"}), "S/N"));
            e.opcional(QStringLiteral("xCpl"), de({"xCpl", "Complemento"}));
            e.texto(QStringLiteral("xBairro"), de({"xBairro", "Bairro"}));
            e.texto(QStringLiteral("cMun"), de({"cMun", "CidadeCod"}));
            e.texto(QStringLiteral("xMun"), de({"xMun", "Cidade"}));
            e.texto(QStringLiteral("UF"), de({"UF"}));
            e.opcional(QStringLiteral("CEP"), digitos(de({"CEP"})));
            e.opcional(QStringLiteral("cPais"), de({"cPais"}));
            e.opcional(QStringLiteral("xPais"), de({"xPais"}));
            e.opcional(QStringLiteral("fone"), digitos(de({"Fone", "fone"})));
            e.fechar();
        }
        e.texto(QStringLiteral("indIEDest"), indIEDest);
        // With 9, a recipient who isn't an ICMS taxpayer and the default here, the state
        // registration is left out even if the INI has one.
        if (indIEDest != QLatin1String("9")) e.opcional(QStringLiteral("IE"), digitos(de({"IE"})));
        e.opcional(QStringLiteral("email"), de({"Email", "email"}));
        e.fechar();
    }

    // The layout allows up to 990 items. The INI counts them from 001 without gaps, and the loop
    // ends at the first section that has neither a description nor a CFOP.
    for (int i = 1; i <= 990; ++i) {
        // The three-digit number ties an item's sections together: item 7 reads Produto007,
        // ICMS007, IPI007, PIS007, COFINS007, ICMSUFDest007 and IBSCBS007.
        const QString n = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        const QString p = QStringLiteral("Produto") + n;
        auto pr = [&](std::initializer_list<const char*> k) { return primeiro(v, p, k); };
        const QString descricao = pr({"xProd", "Descricao"});
        if (descricao.isEmpty() && pr({"CFOP"}).isEmpty()) break;
        w.writeStartElement(QStringLiteral("det"));
        w.writeAttribute(QStringLiteral("nItem"), QString::number(i));
        e.abrir(QStringLiteral("prod"));
        e.texto(QStringLiteral("cProd"), pr({"cProd", "Codigo"}));
        // The layout wants this literal text for a product without a barcode; an empty element
        // isn't accepted.
        e.texto(QStringLiteral("cEAN"), ou(pr({"cEAN"}), "SEM GTIN"));
        e.texto(QStringLiteral("xProd"), descricao);
        e.texto(QStringLiteral("NCM"), pr({"NCM"}));
        if (const QString cest = digitos(pr({"CEST"})); !cest.isEmpty()) e.texto(QStringLiteral("CEST"), cest);
        e.opcional(QStringLiteral("cBenef"), pr({"cBenef"}));
        e.texto(QStringLiteral("CFOP"), pr({"CFOP"}));
        e.texto(QStringLiteral("uCom"), pr({"uCom", "Unidade"}));
        e.texto(QStringLiteral("qCom"), decimalXML(pr({"qCom", "Quantidade"}), 4));
        // Unit prices keep up to ten places, because quantity times a price rounded to cents may
        // no longer match vProd: "0,12345" stays "0.12345", while "3,5" becomes "3.50".
        e.texto(QStringLiteral("vUnCom"), decimalCasas(pr({"vUnCom", "ValorUnitario"}), 2, 10));
        e.valor(QStringLiteral("vProd"), pr({"vProd", "ValorTotal"}));
        e.texto(QStringLiteral("cEANTrib"), ou(pr({"cEANTrib"}), "SEM GTIN"));
        // Each taxable field falls back to its commercial counterpart on its own, so an INI that
        // gives only uTrib still takes quantity and price from the commercial ones.
        e.texto(QStringLiteral("uTrib"), ou(pr({"uTrib"}), pr({"uCom", "Unidade"})));
        e.texto(QStringLiteral("qTrib"), decimalXML(ou(pr({"qTrib"}), pr({"qCom", "Quantidade"})), 4));
        e.texto(QStringLiteral("vUnTrib"),
                decimalCasas(ou(pr({"vUnTrib"}), pr({"vUnCom", "ValorUnitario"})), 2, 10));
        e.valorSeHouver(QStringLiteral("vFrete"), pr({"vFrete"}));
        e.valorSeHouver(QStringLiteral("vSeg"), pr({"vSeg"}));
        e.valorSeHouver(QStringLiteral("vDesc"), pr({"vDesc", "ValorDesconto"}));
        e.valorSeHouver(QStringLiteral("vOutro"), pr({"vOutro"}));
        e.texto(QStringLiteral("indTot"), ou(pr({"indTot"}), "1"));
        e.fechar();

        e.abrir(QStringLiteral("imposto"));
        const QString s = QStringLiteral("ICMS") + n;
        auto ic = [&](std::initializer_list<const char*> k) { return primeiro(v, s, k); };
        const QString orig = ou(ic({"orig", "Origem"}), "0");
        const QString csosn = ic({"CSOSN"});
        const QString cst = ou(ic({"CST"}), "00");
        const QString modBC = ou(ic({"modBC"}), "3");
        const QString modBCST = ou(ic({"modBCST", "ModalidadeST"}), "4");
        // The issuer's own ICMS, for groups where it is mandatory, so zeros are written too. With
        // reducao the rate of reduction goes between modBC and vBC, the place the CST 20 and 70
        // groups have for it.
        auto proprio = [&](bool reducao) {
            e.texto(QStringLiteral("modBC"), modBC);
            if (reducao) e.taxa(QStringLiteral("pRedBC"), ic({"pRedBC", "PercentualReducao"}));
            e.valor(QStringLiteral("vBC"), ic({"vBC", "ValorBase"}));
            e.taxa(QStringLiteral("pICMS"), ic({"pICMS", "Aliquota"}));
            e.valor(QStringLiteral("vICMS"), ic({"vICMS", "Valor"}));
        };
        // CST 90 and CSOSN 900: the own ICMS only when there is a base, the reduction after it.
        auto proprioSeHouver = [&] {
            // Without a base the group holds no own ICMS at all, instead of a set of zeros.
            if (numeroIni(ic({"vBC", "ValorBase"})) <= 0) return;
            e.texto(QStringLiteral("modBC"), modBC);
            e.valor(QStringLiteral("vBC"), ic({"vBC", "ValorBase"}));
            e.taxaSeHouver(QStringLiteral("pRedBC"), ic({"pRedBC", "PercentualReducao"}));
            e.taxa(QStringLiteral("pICMS"), ic({"pICMS", "Aliquota"}));
            e.valor(QStringLiteral("vICMS"), ic({"vICMS", "Valor"}));
        };
        // The poverty fund's base, rate and amount form one sequence, written whole or left out,
        // with the amount as the deciding value.
        auto fcp = [&] {
            if (numeroIni(ic({"vFCP"})) <= 0) return;
            e.valor(QStringLiteral("vBCFCP"), ic({"vBCFCP"}));
            e.taxa(QStringLiteral("pFCP"), ic({"pFCP"}));
            e.valor(QStringLiteral("vFCP"), ic({"vFCP"}));
        };
        // The tax substitution block. The added margin and the reduction are left out when zero,
        // while base, rate and amount are written even as zeros, so callers decide beforehand
        // whether the block belongs in the group.
        auto st = [&] {
            e.texto(QStringLiteral("modBCST"), modBCST);
            e.taxaSeHouver(QStringLiteral("pMVAST"), ic({"pMVAST"}));
            e.taxaSeHouver(QStringLiteral("pRedBCST"), ic({"pRedBCST"}));
            e.valor(QStringLiteral("vBCST"), ic({"vBCST", "ValorBaseST"}));
            e.taxa(QStringLiteral("pICMSST"), ic({"pICMSST", "AliquotaST"}));
            e.valor(QStringLiteral("vICMSST"), ic({"vICMSST", "ValorST"}));
        };
        auto credito = [&] {
            e.taxa(QStringLiteral("pCredSN"), ic({"pCredSN"}));
            e.valor(QStringLiteral("vCredICMSSN"), ic({"vCredICMSSN"}));
        };
        e.abrir(QStringLiteral("ICMS"));
        if (simples) {
            // An item of the Simples without a CSOSN is taken as 102, taxed without credit, which
            // needs no amounts.
            const QString c = ou(csosn, "102");
            // Several codes share an element: 400 goes into ICMSSN102 and 203 into ICMSSN202,
            // while the CSOSN element inside keeps the item's own code.
            const QString grupo = c == QLatin1String("103") || c == QLatin1String("300") || c == QLatin1String("400") ? QStringLiteral("102")
                                  : c == QLatin1String("203")                                                         ? QStringLiteral("202")
                                                                                                                      : c;
            e.abrir(QStringLiteral("ICMSSN") + grupo);
            e.texto(QStringLiteral("orig"), orig);
            e.texto(QStringLiteral("CSOSN"), c);
            // Groups not named in this chain, such as 102 and 500, end up with just origin and
            // code.
            if (grupo == QLatin1String("101")) credito();
            else if (grupo == QLatin1String("201")) {
                st();
                credito();
            } else if (grupo == QLatin1String("202")) st();
            else if (grupo == QLatin1String("900")) {
                // In 900 own tax, substitution and credit are independent, each tested by its own
                // amount, and their order is fixed by the schema.
                proprioSeHouver();
                if (numeroIni(ic({"vBCST", "ValorBaseST"})) > 0) st();
                if (numeroIni(ic({"vCredICMSSN"})) > 0) credito();
            }
            e.fechar();
        } else {
            // 41 and 50 share the element of 40, with their own code kept in CST. That group has
            // no branch below, so it carries only origin and code.
            const QString grupo = cst == QLatin1String("41") || cst == QLatin1String("50") ? QStringLiteral("40") : cst;
            e.abrir(QStringLiteral("ICMS") + grupo);
            e.texto(QStringLiteral("orig"), orig);
            e.texto(QStringLiteral("CST"), cst);
            if (grupo == QLatin1String("00")) {
                proprio(false);
                // Written in place rather than through fcp because the group of CST 00 has no
                // vBCFCP element.
                if (numeroIni(ic({"vFCP"})) > 0) {
                    e.taxa(QStringLiteral("pFCP"), ic({"pFCP"}));
                    e.valor(QStringLiteral("vFCP"), ic({"vFCP"}));
                }
            } else if (grupo == QLatin1String("10")) {
                proprio(false);
                fcp();
                st();
            } else if (grupo == QLatin1String("20")) {
                proprio(true);
                fcp();
            } else if (grupo == QLatin1String("30")) st();
            else if (grupo == QLatin1String("51")) {
                // Close to proprio(true), but here the reduction is optional and left out when
                // zero.
                e.texto(QStringLiteral("modBC"), modBC);
                e.taxaSeHouver(QStringLiteral("pRedBC"), ic({"pRedBC", "PercentualReducao"}));
                e.valor(QStringLiteral("vBC"), ic({"vBC", "ValorBase"}));
                e.taxa(QStringLiteral("pICMS"), ic({"pICMS", "Aliquota"}));
                e.valor(QStringLiteral("vICMS"), ic({"vICMS", "Valor"}));
            } else if (grupo == QLatin1String("70")) {
                proprio(true);
                fcp();
                st();
            } else if (grupo == QLatin1String("90")) {
                proprioSeHouver();
                if (numeroIni(ic({"vBCST", "ValorBaseST"})) > 0) st();
            }
            e.fechar();
        }
        e.fechar(); // ICMS
        // An NFC-e doesn't carry IPI, and an NF-e gets the group only for an amount above zero.
        if (!nfce && numeroIni(primeiro(v, QStringLiteral("IPI") + n, {"vIPI", "Valor"})) > 0) {
            auto ipi = [&](std::initializer_list<const char*> k) { return primeiro(v, QStringLiteral("IPI") + n, k); };
            e.abrir(QStringLiteral("IPI"));
            e.texto(QStringLiteral("cEnq"), ou(ipi({"cEnq"}), "999"));
            e.abrir(QStringLiteral("IPITrib"));
            e.texto(QStringLiteral("CST"), ou(ipi({"CST"}), "50"));
            e.valor(QStringLiteral("vBC"), ipi({"vBC", "ValorBase"}));
            e.taxa(QStringLiteral("pIPI"), ipi({"pIPI", "Aliquota"}));
            e.valor(QStringLiteral("vIPI"), ipi({"vIPI", "Valor"}));
            e.fechar();
            e.fechar();
        }
        // Both contributions have the same structure, so the name serves as INI section, element,
        // group prefix and end of the rate's name: PIS gives PIS001, PISAliq and pPIS.
        for (const QString& g : {QStringLiteral("PIS"), QStringLiteral("COFINS")}) {
            auto pc = [&](std::initializer_list<const char*> k) { return primeiro(v, g + n, k); };
            const QString c = ou(pc({"CST"}), "99");
            // The number picks the group, so "1" and "01" both lead to Aliq, 6 leads to NT, and 49
            // or 99 to Outr; text that isn't a number gives 0 and also leads to Outr. The CST
            // element still gets the text itself.
            const int codigo = c.toInt();
            const QString grupo = codigo == 1 || codigo == 2 ? QStringLiteral("Aliq")
                                  : codigo == 3              ? QStringLiteral("Qtde")
                                  : codigo >= 4 && codigo <= 9 ? QStringLiteral("NT")
                                                               : QStringLiteral("Outr");
            e.abrir(g);
            e.abrir(g + grupo);
            e.texto(QStringLiteral("CST"), c);
            const QString base = g == QLatin1String("PIS") ? QStringLiteral("vPIS") : QStringLiteral("vCOFINS");
            // Code 3 is charged per unit sold, so quantity and amount per unit replace base and
            // percentage. The NT group skips both branches and has the CST alone.
            if (grupo == QLatin1String("Qtde")) {
                e.texto(QStringLiteral("qBCProd"), decimalXML(pc({"qBCProd"}), 4));
                e.texto(QStringLiteral("vAliqProd"), decimalXML(pc({"vAliqProd"}), 4));
                e.valor(base, primeiro(v, g + n, {"vPIS", "vCOFINS", "Valor"}));
            } else if (grupo != QLatin1String("NT")) {
                e.valor(QStringLiteral("vBC"), pc({"vBC", "ValorBase"}));
                e.taxa(QStringLiteral("p") + g, pc({"pPIS", "pCOFINS", "Aliquota"}));
                e.valor(base, pc({"vPIS", "vCOFINS", "Valor"}));
            }
            e.fechar();
            e.fechar();
        }
        // The share of an interstate sale to a consumer due to the destination state.
        {
            auto uf = [&](std::initializer_list<const char*> k) { return primeiro(v, QStringLiteral("ICMSUFDest") + n, k); };
            // The test is for presence, not for an amount, so a base of "0" still opens the group.
            if (!uf({"vBCUFDest"}).isEmpty()) {
                e.abrir(QStringLiteral("ICMSUFDest"));
                e.valor(QStringLiteral("vBCUFDest"), uf({"vBCUFDest"}));
                if (numeroIni(uf({"vFCPUFDest"})) > 0) {
                    e.valor(QStringLiteral("vBCFCPUFDest"), uf({"vBCFCPUFDest"}));
                    e.taxa(QStringLiteral("pFCPUFDest"), uf({"pFCPUFDest"}));
                }
                e.taxa(QStringLiteral("pICMSUFDest"), uf({"pICMSUFDest"}));
                // The interstate rate has exactly two places in the layout, so it goes through
                // valor although it is a percentage: "12" becomes "12.00".
                e.valor(QStringLiteral("pICMSInter"), uf({"pICMSInter"}));
                e.taxa(QStringLiteral("pICMSInterPart"), ou(uf({"pICMSInterPart"}), "100"));
                // Kept apart from the fund's base and rate above, because the schema puts this
                // amount after the ICMS rates. Both places test the same value, so the parts
                // appear together.
                if (numeroIni(uf({"vFCPUFDest"})) > 0) e.valor(QStringLiteral("vFCPUFDest"), uf({"vFCPUFDest"}));
                e.valor(QStringLiteral("vICMSUFDest"), uf({"vICMSUFDest"}));
                e.valor(QStringLiteral("vICMSUFRemet"), uf({"vICMSUFRemet"}));
                e.fechar();
            }
        }
        // IBS and CBS of the tax reform.
        if (const QString c = ler(v, QStringLiteral("IBSCBS") + n, QStringLiteral("CST")); !c.isEmpty()) {
            // Adds the item's number to the section, so g("gIBSUF", "vIBSUF") reads vIBSUF from
            // gIBSUF001 for the first item.
            auto g = [&](const char* secao, const char* k) { return ler(v, QLatin1String(secao) + n, QLatin1String(k)); };
            e.abrir(QStringLiteral("IBSCBS"));
            e.texto(QStringLiteral("CST"), c);
            e.texto(QStringLiteral("cClassTrib"), g("IBSCBS", "cClassTrib"));
            // A classification that has no amounts ends with CST and cClassTrib; the base decides
            // whether the amounts follow.
            if (!g("gIBSCBS", "vBC").isEmpty()) {
                e.abrir(QStringLiteral("gIBSCBS"));
                e.valor(QStringLiteral("vBC"), g("gIBSCBS", "vBC"));
                e.abrir(QStringLiteral("gIBSUF"));
                e.taxa(QStringLiteral("pIBSUF"), g("gIBSUF", "pIBSUF"));
                e.valor(QStringLiteral("vIBSUF"), g("gIBSUF", "vIBSUF"));
                e.fechar();
                // As the INI has it: a line without the municipal share is refused by the schema.
                if (!g("gIBSMun", "pIBSMun").isEmpty() || !g("gIBSMun", "vIBSMun").isEmpty()) {
                    e.abrir(QStringLiteral("gIBSMun"));
                    e.taxa(QStringLiteral("pIBSMun"), g("gIBSMun", "pIBSMun"));
                    e.valor(QStringLiteral("vIBSMun"), g("gIBSMun", "vIBSMun"));
                    e.fechar();
                }
                e.valor(QStringLiteral("vIBS"), g("gIBSCBS", "vIBS"));
                e.abrir(QStringLiteral("gCBS"));
                e.taxa(QStringLiteral("pCBS"), g("gCBS", "pCBS"));
                e.valor(QStringLiteral("vCBS"), g("gCBS", "vCBS"));
                e.fechar();
                e.fechar();
            }
            e.fechar();
        }
        e.fechar(); // imposto
        w.writeEndElement(); // det
    }

    // The totals are copied from the INI and not added up from the items, so a request whose
    // totals disagree with its items yields a document that disagrees in the same way.
    e.abrir(QStringLiteral("total"));
    e.abrir(QStringLiteral("ICMSTot"));
    e.valor(QStringLiteral("vBC"), tot({"vBC", "BaseICMS"}));
    e.valor(QStringLiteral("vICMS"), tot({"vICMS", "ValorICMS"}));
    e.valor(QStringLiteral("vICMSDeson"), tot({"vICMSDeson"}));
    // The three destination-state totals are written together, decided by the presence of
    // vICMSUFDest, since the schema has them as optional elements in the middle of mandatory ones.
    if (!tot({"vICMSUFDest"}).isEmpty()) {
        e.valor(QStringLiteral("vFCPUFDest"), tot({"vFCPUFDest"}));
        e.valor(QStringLiteral("vICMSUFDest"), tot({"vICMSUFDest"}));
        e.valor(QStringLiteral("vICMSUFRemet"), tot({"vICMSUFRemet"}));
    }
    e.valor(QStringLiteral("vFCP"), tot({"vFCP"}));
    e.valor(QStringLiteral("vBCST"), tot({"vBCST", "BaseICMSSubstituicao"}));
    e.valor(QStringLiteral("vST"), tot({"vST", "ValorICMSSubstituicao"}));
    e.valor(QStringLiteral("vFCPST"), tot({"vFCPST"}));
    e.valor(QStringLiteral("vFCPSTRet"), tot({"vFCPSTRet"}));
    e.valor(QStringLiteral("vProd"), tot({"vProd", "ValorProduto"}));
    e.valor(QStringLiteral("vFrete"), tot({"vFrete", "ValorFrete"}));
    e.valor(QStringLiteral("vSeg"), tot({"vSeg", "ValorSeguro"}));
    e.valor(QStringLiteral("vDesc"), tot({"vDesc", "ValorDesconto"}));
    e.valor(QStringLiteral("vII"), tot({"vII"}));
    e.valor(QStringLiteral("vIPI"), tot({"vIPI", "ValorIPI"}));
    e.valor(QStringLiteral("vIPIDevol"), tot({"vIPIDevol"}));
    e.valor(QStringLiteral("vPIS"), tot({"vPIS", "ValorPIS"}));
    e.valor(QStringLiteral("vCOFINS"), tot({"vCOFINS", "ValorCOFINS"}));
    e.valor(QStringLiteral("vOutro"), tot({"vOutro", "ValorOutrasDespesas"}));
    e.valor(QStringLiteral("vNF"), tot({"vNF", "ValorNota"}));
    e.valorSeHouver(QStringLiteral("vTotTrib"), tot({"vTotTrib"}));
    e.fechar();
    if (const QString bc = ler(v, "IBSCBSTot", "vBCIBSCBS"); !bc.isEmpty()) {
        e.abrir(QStringLiteral("IBSCBSTot"));
        e.valor(QStringLiteral("vBCIBSCBS"), bc);
        e.abrir(QStringLiteral("gIBS"));
        e.abrir(QStringLiteral("gIBSUF"));
        // An empty value makes valor write "0.00"; the INI isn't asked for deferred, returned or
        // presumed credit amounts.
        e.valor(QStringLiteral("vDif"), {});
        e.valor(QStringLiteral("vDevTrib"), {});
        // The totals come from sections with the ending Tot, which keeps them apart from the
        // numbered sections of the items.
        e.valor(QStringLiteral("vIBSUF"), ler(v, "gIBSUFTot", "vIBSUF"));
        e.fechar();
        e.abrir(QStringLiteral("gIBSMun"));
        e.valor(QStringLiteral("vDif"), {});
        e.valor(QStringLiteral("vDevTrib"), {});
        e.valor(QStringLiteral("vIBSMun"), ler(v, "gIBSMunTot", "vIBSMun"));
        e.fechar();
        e.valor(QStringLiteral("vIBS"), ler(v, "gIBS", "vIBS"));
        e.valor(QStringLiteral("vCredPres"), {});
        e.valor(QStringLiteral("vCredPresCondSus"), {});
        e.fechar();
        e.abrir(QStringLiteral("gCBS"));
        e.valor(QStringLiteral("vDif"), {});
        e.valor(QStringLiteral("vDevTrib"), {});
        e.valor(QStringLiteral("vCBS"), ler(v, "gCBSTot", "vCBS"));
        e.valor(QStringLiteral("vCredPres"), {});
        e.valor(QStringLiteral("vCredPresCondSus"), {});
        e.fechar();
        e.fechar();
    }
    e.fechar();

    e.abrir(QStringLiteral("transp"));
    // 9 stands for a sale without transport.
    e.texto(QStringLiteral("modFrete"), ou(primeiro(v, "Transportador", {"modFrete"}), "9"));
    e.fechar();

    // The bill of an NF-e sold on terms: [Fatura] and [Duplicata001] ..., dates as dd/mm/yyyy.
    if (const QString fatura = ler(v, "Fatura", "nFat"); !fatura.isEmpty() && ler(v, "Identificacao", "mod") != QLatin1String("65")) {
        e.abrir(QStringLiteral("cobr"));
        e.abrir(QStringLiteral("fat"));
        e.texto(QStringLiteral("nFat"), fatura);
        e.valor(QStringLiteral("vOrig"), ler(v, "Fatura", "vOrig"));
        e.valor(QStringLiteral("vDesc"), ler(v, "Fatura", "vDesc"));
        e.valor(QStringLiteral("vLiq"), ler(v, "Fatura", "vLiq"));
        e.fechar();
        // The layout allows 120 instalments. Duplicata001 and the following are read until one has
        // no vDup, so a gap ends the list.
        for (int i = 1; i <= 120; ++i) {
            const QString s = QStringLiteral("Duplicata%1").arg(i, 3, 10, QLatin1Char('0'));
            const QString vDup = ler(v, s, QStringLiteral("vDup"));
            if (vDup.isEmpty()) break;
            e.abrir(QStringLiteral("dup"));
            e.texto(QStringLiteral("nDup"), ler(v, s, QStringLiteral("nDup")));
            // The day-first date becomes the ISO form, 05/03/2025 giving 2025-03-05. A date that
            // can't be read gives an empty element.
            e.texto(QStringLiteral("dVenc"),
                    QDate::fromString(ler(v, s, QStringLiteral("dVenc")), QStringLiteral("dd/MM/yyyy")).toString(Qt::ISODate));
            e.valor(QStringLiteral("vDup"), vDup);
            e.fechar();
        }
        e.fechar();
    }

    e.abrir(QStringLiteral("pag"));
    // Change belongs to pag and must come after the last detPag, but the INI gives it inside a
    // payment's section, so it is held here until the loop is over.
    QString troco;
    for (int i = 1; i <= 100; ++i) {
        const QString s = QStringLiteral("pag%1").arg(i, 3, 10, QLatin1Char('0'));
        const QString tPag = ler(v, s, QStringLiteral("tPag"));
        if (tPag.isEmpty()) break;
        e.abrir(QStringLiteral("detPag"));
        e.opcional(QStringLiteral("indPag"), ler(v, s, QStringLiteral("indPag")));
        e.texto(QStringLiteral("tPag"), tPag);
        e.opcional(QStringLiteral("xPag"), ler(v, s, QStringLiteral("xPag")));
        e.valor(QStringLiteral("vPag"), ler(v, s, QStringLiteral("vPag")));
        // The card group is opened only when the brand is given; tpIntegra then defaults to 2, a
        // terminal not integrated with the sales system.
        if (const QString b = ler(v, s, QStringLiteral("tBand")); !b.isEmpty()) {
            e.abrir(QStringLiteral("card"));
            e.texto(QStringLiteral("tpIntegra"), ou(ler(v, s, QStringLiteral("tpIntegra")), "2"));
            e.texto(QStringLiteral("tBand"), b);
            e.fechar();
        }
        e.fechar();
        // A later payment with change above zero replaces an earlier one; the amounts aren't
        // summed.
        if (const QString t = ler(v, s, QStringLiteral("vTroco")); numeroIni(t) > 0) troco = t;
    }
    if (!troco.isEmpty()) e.valor(QStringLiteral("vTroco"), troco);
    e.fechar();

    const QString fisco = primeiro(v, "DadosAdicionais", {"infAdFisco"});
    const QString cpl = primeiro(v, "DadosAdicionais", {"infCpl", "Complemento"});
    if (!fisco.isEmpty() || !cpl.isEmpty()) {
        e.abrir(QStringLiteral("infAdic"));
        e.opcional(QStringLiteral("infAdFisco"), fisco);
        e.opcional(QStringLiteral("infCpl"), cpl);
        e.fechar();
    }
    e.fechar(); // infNFe

    // The signature's place: the digest of the document as written (no key signs it here).
    const QByteArray digest = QCryptographicHash::hash(corpo.toUtf8(), QCryptographicHash::Sha1).toBase64();
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">") + corpo;
    if (nfce) {
        const EnderecosNFCe enderecos = enderecosNFCe(chave.left(2));
        const bool producao = tpAmb == QLatin1String("1");
        // The layout wants the token's number without leading zeros, so "000001" becomes "1".
        const QString token = QString::number(csc.idToken.toInt());
        QString dados;
        // The QR code's parameters are joined by bars, with 2 as the code's version. Issued
        // on-line they are key, version, environment and token. Off-line the authority doesn't
        // know the document yet, so day, total and digest are added; the digest goes in as the
        // hexadecimal of its Base64 text, which makes 28 characters into 56.
        if (tpEmis == QLatin1String("9")) {
            // Off-line: the day of the emission, the total and the digest go into the code.
            dados = chave + QStringLiteral("|2|") + tpAmb + QLatin1Char('|') + emissao.toString(QStringLiteral("dd")) +
                    QLatin1Char('|') + decimalXML(tot({"vNF", "ValorNota"}), 2) + QLatin1Char('|') +
                    QString::fromLatin1(digest.toHex()) + QLatin1Char('|') + token;
        } else {
            dados = chave + QStringLiteral("|2|") + tpAmb + QLatin1Char('|') + token;
        }
        // The taxpayer's code is appended to the data only for hashing and doesn't appear in the
        // address: the authority, which knows it too, can repeat the sum. There is no bar between
        // data and code in the hashed text, but there is one before the hash.
        const QString qr = (producao ? enderecos.qrProducao : enderecos.qrHomologacao) + QStringLiteral("?p=") + dados +
                           QLatin1Char('|') + sha1Hex(dados + csc.csc);
        QString supl;
        QXmlStreamWriter s(&supl);
        s.writeStartElement(QStringLiteral("infNFeSupl"));
        s.writeStartElement(QStringLiteral("qrCode"));
        s.writeCDATA(qr);
        s.writeEndElement();
        s.writeTextElement(QStringLiteral("urlChave"), producao ? enderecos.chaveProducao : enderecos.chaveHomologacao);
        s.writeEndElement();
        // The supplement stands between infNFe and the signature, outside the hashed text, which
        // it has to be since it can contain the digest itself.
        xml += supl;
    }
    xml += assinaturaXML(QStringLiteral("NFe") + chave, digest) + QStringLiteral("</NFe>");
    return xml;
}

// Builds the signature block around a digest already in Base64. The id comes without the "#",
// which the template adds. The signature value is the SHA-1 of the digest text plus a fixed
// ending, so equal documents get equal signatures and tests can compare whole outputs.
QString assinaturaXML(const QString& id, const QByteArray& digest)
{
    return QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
                          "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
                          "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
                          "<Reference URI=\"#%1\"><Transforms>"
                          "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
                          "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
                          "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
                          "<DigestValue>%2</DigestValue></Reference></SignedInfo>"
                          "<SignatureValue>%3</SignatureValue><KeyInfo><X509Data><X509Certificate>%4</X509Certificate>"
                          "</X509Data></KeyInfo></Signature>")
        .arg(id, QString::fromLatin1(digest),
             QString::fromLatin1(QCryptographicHash::hash(digest + "assinatura", QCryptographicHash::Sha1).toBase64()),
             QString::fromLatin1(QByteArray("certificado do emissor de teste").toBase64()));
}

namespace {
// The payment form as the auxiliary document names it: the layout's code table, or the
// description the document carries for "99 - Outros".
QString nomeFormaPagamento(const QString& tPag, const QString& xPag)
{
    static const QMap<QString, QString> nomes{
        {"01", "Dinheiro"},
        {"02", "Cheque"},
        {"03", "Cartão de Crédito"},
        {"04", "Cartão de Débito"},
        {"05", "Crédito Loja"},
        {"10", "Vale Alimentação"},
        {"11", "Vale Refeição"},
        {"12", "Vale Presente"},
        {"13", "Vale Combustível"},
        {"15", "Boleto Bancário"},
        {"16", "Depósito Bancário"},
        {"17", "Pagamento Instantâneo (PIX)"},
        {"18", "Transferência Bancária"},
        {"19", "Programa de Fidelidade"},
        {"20", "Pagamento Instantâneo (PIX)"},
        {"21", "Crédito em Loja"},
        {"22", "Pagamento Eletrônico"},
        {"90", "Sem Pagamento"},
        {"99", "Outros"},
    };
    // The document's own description is used for code 99 only; for the others the table's name
    // wins.
    if (tPag == QLatin1String("99") && !xPag.isEmpty()) return xPag;
    // A code missing from the table is printed as it is, so the payment line isn't left without a
    // name.
    return nomes.value(tPag, tPag);
}
}

// Reads the fields in one pass over the XML, builds an HTML page from them and paints it into a
// PDF held in memory. It accepts a bare NFe as well as one wrapped with its protocol, since
// elements are recognised by name and parent and not by their full path. An XML without a
// 44-character key gives an empty array.
QByteArray pdfDanfe(const QString& xml)
{
    QXmlStreamReader r(xml);
    QString chave, mod, nNF, serie, dhEmi, emitNome, emitCNPJ, destDoc, destNome, vNF, vDesc, vProd, vTroco, qr, nProt, cStat;
    struct Linha
    {
        // Kept as the XML has them, with a point for decimals, and printed that way in the item
        // lines.
        QString descricao, qCom, vUnCom, vProd;
    };
    QList<Linha> linhas;
    struct Pagamento
    {
        QString tPag, xPag, vPag;
    };
    QList<Pagamento> pagamentos;
    // The names of the open elements, the innermost last. The parent is needed because names
    // repeat: xNome occurs in emit and dest, vProd in prod and ICMSTot.
    QStringList pilha;
    // The reader also reports the end after a syntax error, so a broken XML leaves the loop with
    // the fields read so far.
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QString nome = r.name().toString();
            // An item or payment is added to its list when its element starts, so the texts that
            // follow can go to the list's last entry.
            if (nome == QLatin1String("infNFe")) chave = r.attributes().value(QStringLiteral("Id")).toString().mid(3);
            else if (nome == QLatin1String("det")) linhas.append(Linha{});
            else if (nome == QLatin1String("detPag")) pagamentos.append(Pagamento{});
            pilha << nome;
            continue;
        }
        if (r.isEndElement()) {
            if (!pilha.isEmpty()) pilha.removeLast();
            continue;
        }
        // Skips the spacing between elements, and makes sure there is a parent to look up in the
        // next line.
        if (!r.isCharacters() || r.isWhitespace() || pilha.size() < 2) continue;
        const QString nome = pilha.last(), pai = pilha.at(pilha.size() - 2);
        const QString t = r.text().toString().trimmed();
        // Appended and not assigned, so the address comes out whole even if the reader delivers
        // its text in several pieces.
        if (nome == QLatin1String("qrCode")) qr += t;
        else if (pai == QLatin1String("ide")) {
            if (nome == QLatin1String("mod")) mod = t;
            else if (nome == QLatin1String("nNF")) nNF = t;
            else if (nome == QLatin1String("serie")) serie = t;
            else if (nome == QLatin1String("dhEmi")) dhEmi = t;
        } else if (pai == QLatin1String("emit")) {
            if (nome == QLatin1String("xNome")) emitNome = t;
            else if (nome == QLatin1String("CNPJ")) emitCNPJ = t;
        } else if (pai == QLatin1String("dest")) {
            if (nome == QLatin1String("xNome")) destNome = t;
            else if (nome == QLatin1String("CNPJ") || nome == QLatin1String("CPF")) destDoc = t;
        } else if (pai == QLatin1String("prod") && !linhas.isEmpty()) {
            if (nome == QLatin1String("xProd")) linhas.last().descricao = t;
            else if (nome == QLatin1String("qCom")) linhas.last().qCom = t;
            else if (nome == QLatin1String("vUnCom")) linhas.last().vUnCom = t;
            else if (nome == QLatin1String("vProd")) linhas.last().vProd = t;
        } else if (pai == QLatin1String("ICMSTot")) {
            if (nome == QLatin1String("vNF")) vNF = t;
            else if (nome == QLatin1String("vDesc")) vDesc = t;
            else if (nome == QLatin1String("vProd")) vProd = t;
        } else if (pai == QLatin1String("detPag") && !pagamentos.isEmpty()) {
            if (nome == QLatin1String("tPag")) pagamentos.last().tPag = t;
            else if (nome == QLatin1String("xPag")) pagamentos.last().xPag = t;
            else if (nome == QLatin1String("vPag")) pagamentos.last().vPag = t;
        } else if (pai == QLatin1String("pag") && nome == QLatin1String("vTroco")) vTroco = t;
        else if (pai == QLatin1String("infProt")) {
            if (nome == QLatin1String("nProt")) nProt = t;
            else if (nome == QLatin1String("cStat")) cStat = t;
        }
    }
    // Catches an XML without infNFe or cut off before it; the spaced key and the PDF's title below
    // count on the full length.
    if (chave.size() != 44) return {};
    const bool nfce = mod == QLatin1String("65");
    auto moeda = [](const QString& t) {
        return QStringLiteral("R$ ") + QLocale(QLocale::Portuguese, QLocale::Brazil).toString(t.toDouble(), 'f', 2);
    };
    QString chaveEspacada;
    // Splits the 44 characters into 11 groups of four; the space left at the end is trimmed where
    // the key is printed.
    for (int i = 0; i < chave.size(); i += 4) chaveEspacada += chave.mid(i, 4) + QLatin1Char(' ');

    QString html = QStringLiteral("<html><body style='font-family:sans-serif; font-size:9pt'>");
    // Names and descriptions are escaped because they may hold "&" or "<", which the HTML parser
    // would take as markup.
    html += QStringLiteral("<p align='center'><b>%1</b><br>CNPJ: %2</p>").arg(emitNome.toHtmlEscaped(), emitCNPJ);
    html += nfce ? QStringLiteral("<p align='center'><b>DANFE NFC-e - Documento Auxiliar da Nota Fiscal de Consumidor "
                                  "Eletrônica</b></p>")
                 : QStringLiteral("<p align='center'><b>DANFE - Documento Auxiliar da Nota Fiscal Eletrônica</b></p>");
    if (nfce) {
        // A receipt's column is narrow: each item's description on a line of its own, then its
        // quantity, unit price and total.
        for (const Linha& l : linhas)
            html += QStringLiteral("<p>%1<br>%2 x %3 = %4</p>").arg(l.descricao.toHtmlEscaped(), l.qCom, l.vUnCom, l.vProd);
    } else {
        html += QStringLiteral("<table width='100%' cellspacing='0' cellpadding='2'><tr><th align='left'>Descrição</th>"
                               "<th align='right'>Qtde</th><th align='right'>Vl Unit</th><th align='right'>Vl Total</th></tr>");
        for (const Linha& l : linhas)
            html += QStringLiteral("<tr><td>%1</td><td align='right'>%2</td><td align='right'>%3</td><td align='right'>%4</td></tr>")
                        .arg(l.descricao.toHtmlEscaped(), l.qCom, l.vUnCom, l.vProd);
        html += QStringLiteral("</table>");
    }
    // The first arg fills %1 with the number of item lines, not the sum of their quantities: two
    // lines of 3 units print 2. The second fills the remaining three places with money.
    html += QStringLiteral("<p>Qtde. total de itens: %1<br>Valor total: %2<br>Desconto: %3<br>"
                           "<b>Valor a Pagar: %4</b></p>")
                .arg(linhas.size())
                .arg(moeda(vProd), moeda(vDesc), moeda(vNF));
    if (!pagamentos.isEmpty()) html += QStringLiteral("<b>Forma de pagamento</b><br>");
    for (const Pagamento& p : pagamentos)
        html += QStringLiteral("%1: %2<br>").arg(nomeFormaPagamento(p.tPag, p.xPag).toHtmlEscaped(), moeda(p.vPag));
    if (!vTroco.isEmpty()) html += QStringLiteral("Troco: %1<br>").arg(moeda(vTroco));
    html += QStringLiteral("<p>Número %1 Série %2 Emissão %3<br>Chave de acesso:<br>%4</p>")
                .arg(nNF, serie, dhEmi, chaveEspacada.trimmed());
    // 100 is the authority's status for an authorised document. Any other status, or no protocol
    // at all, prints the notice that the paper has no fiscal value.
    html += cStat == QLatin1String("100") ? QStringLiteral("<p>Protocolo de autorização: %1</p>").arg(nProt)
                                          : QStringLiteral("<p><b>SEM VALOR FISCAL</b></p>");
    html += destDoc.isEmpty() ? QStringLiteral("<p>CONSUMIDOR NÃO IDENTIFICADO</p>")
                              : QStringLiteral("<p>CONSUMIDOR %1 %2</p>").arg(destDoc, destNome.toHtmlEscaped());
    QTextDocument doc;
    if (nfce && !qr.isEmpty()) {
        // The picture is registered under the name the img tag uses, before setHtml, so the layout
        // finds it and its place on the page is reserved.
        doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("qr.png")), imagemQR(qr));
        html += QStringLiteral("<p align='center'>Consulta via leitor de QR Code<br><img src='qr.png' width='160' "
                               "height='160'></p><p>QR Code: %1</p>")
                    .arg(qr.toHtmlEscaped());
    }
    html += QStringLiteral("</body></html>");
    doc.setHtml(html);

    // Declared before the PDF writer so that it is destroyed after it, as the writer keeps a
    // pointer to it.
    QBuffer saida;
    saida.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&saida);
    pdf.setTitle((nfce ? QStringLiteral("DANFCe ") : QStringLiteral("DANFE ")) + chave);
    // Laid out on the PDF itself, so the fonts' points and the pictures' sizes are the page's
    // (9 pt prints 9 pt high), not those of a screen page scaled onto the paper; the DANFCe is
    // one receipt of 80 mm wide, as long as its contents.
    constexpr double kMargem = 3; // mm
    // The receipt's 297 mm are provisional: the width already gives the final text column of 80 -
    // 2 * 3 = 74 mm, which is needed to measure how long the contents are.
    pdf.setPageSize(nfce ? QPageSize(QSizeF(80, 297), QPageSize::Millimeter) : QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(kMargem, kMargem, kMargem, kMargem), QPageLayout::Millimeter);
    // Device first, then width, then size: the height read below is only right once the text has
    // been broken into lines with the PDF's own resolution and column.
    doc.documentLayout()->setPaintDevice(&pdf);
    doc.setTextWidth(pdf.width());
    if (nfce) {
        // Turns the height from device dots into millimetres and adds both margins and 1 mm of
        // slack, so that rounding doesn't push the last line onto a second page. At 1200 dots per
        // inch, 6000 dots make 127 mm, and the page gets 127 + 6 + 1 = 134 mm.
        const double altura = doc.size().height() * 25.4 / pdf.resolution() + 2 * kMargem + 1;
        // The exact match keeps Qt from replacing the measured size with a standard one close to
        // it. This has to come before the painter starts, since the first page takes its size
        // then.
        pdf.setPageSize(QPageSize(QSizeF(80, altura), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(kMargem, kMargem, kMargem, kMargem), QPageLayout::Millimeter);
    }
    // Width and height are those of the area inside the margins, so they are read after the last
    // change of size and margins.
    const QSizeF pagina(pdf.width(), pdf.height());
    // Giving the document a page height is what splits it into pages, so pageCount below depends
    // on it.
    doc.setPageSize(pagina);
    QPainter p(&pdf);
    for (int i = 0; i < doc.pageCount(); ++i) {
        // Starting the painter already opened the first page, so only the later ones are added.
        if (i > 0) pdf.newPage();
        p.save();
        // The document is one tall strip: page i starts at i page heights, so the painter is moved
        // up by that much and the rectangle limits drawing to that slice. Save and restore keep
        // the shifts from adding up.
        p.translate(0, -i * pagina.height());
        doc.drawContents(&p, QRectF(0, i * pagina.height(), pagina.width(), pagina.height()));
        p.restore();
    }
    // Ending the painter writes the closing part of the PDF into the buffer; data read before this
    // would be an incomplete file.
    p.end();
    saida.close();
    return saida.data();
}
