#include "documentoNFe.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QList>
#include <QLocale>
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
QString ler(const ValoresIni& v, const QString& secao, const QString& chave)
{
    return v.value(secao.toLower() + QLatin1Char('/') + chave.toLower()).trimmed();
}

QString primeiro(const ValoresIni& v, const QString& secao, std::initializer_list<const char*> chaves)
{
    for (const char* c : chaves) {
        const QString t = ler(v, secao, QLatin1String(c));
        if (!t.isEmpty()) return t;
    }
    return {};
}


double numeroIni(const QString& valor)
{
    QString t = valor.trimmed();
    // "1.234,50": the point groups thousands; "15,1" and "15.1" are the same value.
    if (t.contains(QLatin1Char(','))) t = t.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

// The QR code's address of the consultation (v2, on-line): key, version, environment, CSC id
// and the SHA-1 of those followed by the CSC.
QString qrCodeNFCe(const QString& chave, const QString& tpAmb, const DadosCSC& csc)
{
    const QString id = QString::number(csc.idToken.toInt());
    const QString dados = chave + QStringLiteral("|2|") + tpAmb + QLatin1Char('|') + id;
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash((dados + csc.csc).toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
    return QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=") + dados + QLatin1Char('|') + hash;
}

QImage imagemQR(const QString& texto)
{
    QRcode* qr = QRcode_encodeString(texto.toUtf8().constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!qr) return {};
    const int borda = 2, lado = qr->width + 2 * borda, escala = 6;
    QImage img(lado * escala, lado * escala, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (int y = 0; y < qr->width; ++y)
        for (int x = 0; x < qr->width; ++x)
            if (qr->data[y * qr->width + x] & 1)
                p.fillRect((x + borda) * escala, (y + borda) * escala, escala, escala, Qt::black);
    p.end();
    QRcode_free(qr);
    return img;
}
}

QString digitos(const QString& t)
{
    QString r;
    for (const QChar c : t)
        if (c.isDigit()) r += c;
    return r;
}

QString decimalXML(const QString& valor, int casas)
{
    const QString t = valor.trimmed();
    if (casas >= 0) return QString::number(numeroIni(t), 'f', casas);
    QString n = t.contains(QLatin1Char(',')) ? QString(t).remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.')) : t;
    const int ponto = n.indexOf(QLatin1Char('.'));
    const int dadas = ponto < 0 ? 0 : int(n.size()) - ponto - 1;
    return QString::number(n.toDouble(), 'f', qBound(2, dadas, 10));
}

QString xmlDocumentoNFe(const ValoresIni& v, const QString& chave, const QDateTime& emissao, const QString& tpEmis,
                        const DadosCSC& csc)
{
    const QString mod = ler(v, "Identificacao", "mod");
    const bool nfce = mod == QLatin1String("65");
    auto id = [&](const char* k) { return ler(v, "Identificacao", QLatin1String(k)); };
    auto em = [&](std::initializer_list<const char*> k) { return primeiro(v, "Emitente", k); };
    auto tot = [&](std::initializer_list<const char*> k) { return decimalXML(primeiro(v, "Total", k), 2); };
    QString tpAmb = id("tpAmb");
    if (tpAmb.isEmpty()) tpAmb = QStringLiteral("2");

    QString xml;
    QXmlStreamWriter w(&xml);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("NFe"));
    w.writeDefaultNamespace(QStringLiteral("http://www.portalfiscal.inf.br/nfe"));
    w.writeStartElement(QStringLiteral("infNFe"));
    w.writeAttribute(QStringLiteral("Id"), QStringLiteral("NFe") + chave);
    w.writeAttribute(QStringLiteral("versao"), QStringLiteral("4.00"));

    w.writeStartElement(QStringLiteral("ide"));
    w.writeTextElement(QStringLiteral("cUF"), chave.left(2));
    w.writeTextElement(QStringLiteral("cNF"), chave.mid(35, 8));
    w.writeTextElement(QStringLiteral("natOp"), id("natOp").isEmpty() ? QStringLiteral("VENDA") : id("natOp"));
    w.writeTextElement(QStringLiteral("mod"), mod);
    w.writeTextElement(QStringLiteral("serie"), QString::number(id("serie").toInt()));
    w.writeTextElement(QStringLiteral("nNF"), QString::number(id("nNF").toLongLong()));
    w.writeTextElement(QStringLiteral("dhEmi"), QDateTime(emissao.date(), emissao.time(), QTimeZone(-3 * 3600)).toString(Qt::ISODate));
    w.writeTextElement(QStringLiteral("tpNF"), id("tpNF").isEmpty() ? QStringLiteral("1") : id("tpNF"));
    w.writeTextElement(QStringLiteral("idDest"), id("idDest").isEmpty() ? QStringLiteral("1") : id("idDest"));
    w.writeTextElement(QStringLiteral("cMunFG"), em({"cMunFG", "cMun", "CidadeCod"}));
    w.writeTextElement(QStringLiteral("tpImp"), nfce ? QStringLiteral("4") : QStringLiteral("1"));
    w.writeTextElement(QStringLiteral("tpEmis"), tpEmis);
    w.writeTextElement(QStringLiteral("cDV"), chave.right(1));
    w.writeTextElement(QStringLiteral("tpAmb"), tpAmb);
    w.writeTextElement(QStringLiteral("finNFe"), id("finNFe").isEmpty() ? QStringLiteral("1") : id("finNFe"));
    w.writeTextElement(QStringLiteral("indFinal"), id("indFinal").isEmpty() ? QStringLiteral("1") : id("indFinal"));
    w.writeTextElement(QStringLiteral("indPres"), id("indPres").isEmpty() ? QStringLiteral("1") : id("indPres"));
    w.writeTextElement(QStringLiteral("procEmi"), QStringLiteral("0"));
    w.writeTextElement(QStringLiteral("verProc"), QStringLiteral("Quorvel"));
    w.writeEndElement();

    w.writeStartElement(QStringLiteral("emit"));
    w.writeTextElement(QStringLiteral("CNPJ"), chave.mid(6, 14));
    w.writeTextElement(QStringLiteral("xNome"), em({"xNome", "Razao"}));
    if (const QString f = em({"xFant", "Fantasia"}); !f.isEmpty()) w.writeTextElement(QStringLiteral("xFant"), f);
    w.writeStartElement(QStringLiteral("enderEmit"));
    w.writeTextElement(QStringLiteral("xLgr"), em({"xLgr", "Logradouro"}));
    w.writeTextElement(QStringLiteral("nro"), em({"nro", "Numero"}));
    w.writeTextElement(QStringLiteral("xBairro"), em({"xBairro", "Bairro"}));
    w.writeTextElement(QStringLiteral("cMun"), em({"cMun", "CidadeCod"}));
    w.writeTextElement(QStringLiteral("xMun"), em({"xMun", "Cidade"}));
    w.writeTextElement(QStringLiteral("UF"), em({"UF"}));
    w.writeTextElement(QStringLiteral("CEP"), digitos(em({"CEP"})));
    w.writeEndElement();
    w.writeTextElement(QStringLiteral("IE"), em({"IE"}));
    w.writeTextElement(QStringLiteral("CRT"), em({"CRT"}));
    w.writeEndElement();

    // A CPF, or a CNPJ with its letters (alphanumeric CNPJ) kept.
    QString destDoc = primeiro(v, "Destinatario", {"CNPJCPF", "CNPJ"}).toUpper();
    destDoc.remove(QRegularExpression(QStringLiteral("[^0-9A-Z]")));
    if (!destDoc.isEmpty()) {
        w.writeStartElement(QStringLiteral("dest"));
        w.writeTextElement(destDoc.size() == 11 ? QStringLiteral("CPF") : QStringLiteral("CNPJ"), destDoc);
        if (const QString n = primeiro(v, "Destinatario", {"xNome", "NomeRazao"}); !n.isEmpty())
            w.writeTextElement(QStringLiteral("xNome"), n);
        w.writeTextElement(QStringLiteral("indIEDest"), primeiro(v, "Destinatario", {"indIEDest"}).isEmpty()
                                                            ? QStringLiteral("9")
                                                            : primeiro(v, "Destinatario", {"indIEDest"}));
        w.writeEndElement();
    }

    for (int i = 1; i <= 990; ++i) {
        const QString n = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        const QString p = QStringLiteral("Produto") + n;
        auto pr = [&](std::initializer_list<const char*> k) { return primeiro(v, p, k); };
        const QString descricao = pr({"xProd", "Descricao"});
        if (descricao.isEmpty() && pr({"CFOP"}).isEmpty()) break;
        w.writeStartElement(QStringLiteral("det"));
        w.writeAttribute(QStringLiteral("nItem"), QString::number(i));
        w.writeStartElement(QStringLiteral("prod"));
        w.writeTextElement(QStringLiteral("cProd"), pr({"cProd", "Codigo"}));
        w.writeTextElement(QStringLiteral("cEAN"), pr({"cEAN"}).isEmpty() ? QStringLiteral("SEM GTIN") : pr({"cEAN"}));
        w.writeTextElement(QStringLiteral("xProd"), descricao);
        w.writeTextElement(QStringLiteral("NCM"), pr({"NCM"}));
        w.writeTextElement(QStringLiteral("CFOP"), pr({"CFOP"}));
        w.writeTextElement(QStringLiteral("uCom"), pr({"uCom", "Unidade"}));
        w.writeTextElement(QStringLiteral("qCom"), decimalXML(pr({"qCom", "Quantidade"}), 4));
        w.writeTextElement(QStringLiteral("vUnCom"), decimalXML(pr({"vUnCom", "ValorUnitario"}), -1));
        w.writeTextElement(QStringLiteral("vProd"), decimalXML(pr({"vProd", "ValorTotal"}), 2));
        w.writeTextElement(QStringLiteral("cEANTrib"), pr({"cEANTrib"}).isEmpty() ? QStringLiteral("SEM GTIN") : pr({"cEANTrib"}));
        w.writeTextElement(QStringLiteral("uTrib"), pr({"uTrib", "uCom", "Unidade"}));
        w.writeTextElement(QStringLiteral("qTrib"), decimalXML(pr({"qTrib", "qCom", "Quantidade"}), 4));
        w.writeTextElement(QStringLiteral("vUnTrib"), decimalXML(pr({"vUnTrib", "vUnCom", "ValorUnitario"}), -1));
        for (const auto& [tag, chaves] : QList<QPair<QString, std::initializer_list<const char*>>>{
                 {QStringLiteral("vFrete"), {"vFrete"}},
                 {QStringLiteral("vSeg"), {"vSeg"}},
                 {QStringLiteral("vDesc"), {"vDesc", "ValorDesconto"}},
                 {QStringLiteral("vOutro"), {"vOutro"}}})
            if (const QString t = pr(chaves); !t.isEmpty() && numeroIni(t) != 0) w.writeTextElement(tag, decimalXML(t, 2));
        w.writeTextElement(QStringLiteral("indTot"), QStringLiteral("1"));
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("imposto"));
        w.writeStartElement(QStringLiteral("ICMS"));
        const QString icms = QStringLiteral("ICMS") + n;
        const QString csosn = primeiro(v, icms, {"CSOSN"});
        const QString cst = primeiro(v, icms, {"CST"});
        const bool simples = !csosn.isEmpty() && (em({"CRT"}) == QLatin1String("1") || em({"CRT"}) == QLatin1String("4") || cst.isEmpty());
        w.writeStartElement(simples ? QStringLiteral("ICMSSN102") : QStringLiteral("ICMS00"));
        w.writeTextElement(QStringLiteral("orig"), primeiro(v, icms, {"orig", "Origem"}).isEmpty() ? QStringLiteral("0")
                                                                                             : primeiro(v, icms, {"orig", "Origem"}));
        if (simples) w.writeTextElement(QStringLiteral("CSOSN"), csosn);
        else {
            w.writeTextElement(QStringLiteral("CST"), cst.isEmpty() ? QStringLiteral("00") : cst);
            w.writeTextElement(QStringLiteral("modBC"), QStringLiteral("0"));
            w.writeTextElement(QStringLiteral("vBC"), decimalXML(primeiro(v, icms, {"vBC", "ValorBase"}), 2));
            w.writeTextElement(QStringLiteral("pICMS"), decimalXML(primeiro(v, icms, {"pICMS", "Aliquota"}), 2));
            w.writeTextElement(QStringLiteral("vICMS"), decimalXML(primeiro(v, icms, {"vICMS", "Valor"}), 2));
        }
        w.writeEndElement();
        w.writeEndElement();
        for (const QString& grupo : {QStringLiteral("PIS"), QStringLiteral("COFINS")}) {
            w.writeStartElement(grupo);
            w.writeStartElement(grupo + QStringLiteral("Outr"));
            const QString c = primeiro(v, grupo + n, {"CST"});
            w.writeTextElement(QStringLiteral("CST"), c.isEmpty() ? QStringLiteral("99") : c);
            w.writeTextElement(QStringLiteral("vBC"), decimalXML(primeiro(v, grupo + n, {"vBC", "ValorBase"}), 2));
            w.writeTextElement(QStringLiteral("p") + grupo, decimalXML(primeiro(v, grupo + n, {"pPIS", "pCOFINS", "Aliquota"}), 2));
            w.writeTextElement(QStringLiteral("v") + grupo, decimalXML(primeiro(v, grupo + n, {"vPIS", "vCOFINS", "Valor"}), 2));
            w.writeEndElement();
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeEndElement();
    }

    w.writeStartElement(QStringLiteral("total"));
    w.writeStartElement(QStringLiteral("ICMSTot"));
    w.writeTextElement(QStringLiteral("vBC"), tot({"vBC", "BaseICMS"}));
    w.writeTextElement(QStringLiteral("vICMS"), tot({"vICMS", "ValorICMS"}));
    w.writeTextElement(QStringLiteral("vICMSDeson"), tot({"vICMSDeson"}));
    w.writeTextElement(QStringLiteral("vFCP"), tot({"vFCP"}));
    w.writeTextElement(QStringLiteral("vBCST"), tot({"vBCST", "BaseICMSSubstituicao"}));
    w.writeTextElement(QStringLiteral("vST"), tot({"vST", "ValorICMSSubstituicao"}));
    w.writeTextElement(QStringLiteral("vFCPST"), tot({"vFCPST"}));
    w.writeTextElement(QStringLiteral("vFCPSTRet"), tot({"vFCPSTRet"}));
    w.writeTextElement(QStringLiteral("vProd"), tot({"vProd", "ValorProduto"}));
    w.writeTextElement(QStringLiteral("vFrete"), tot({"vFrete", "ValorFrete"}));
    w.writeTextElement(QStringLiteral("vSeg"), tot({"vSeg", "ValorSeguro"}));
    w.writeTextElement(QStringLiteral("vDesc"), tot({"vDesc", "ValorDesconto"}));
    w.writeTextElement(QStringLiteral("vII"), tot({"vII"}));
    w.writeTextElement(QStringLiteral("vIPI"), tot({"vIPI", "ValorIPI"}));
    w.writeTextElement(QStringLiteral("vIPIDevol"), tot({"vIPIDevol"}));
    w.writeTextElement(QStringLiteral("vPIS"), tot({"vPIS", "ValorPIS"}));
    w.writeTextElement(QStringLiteral("vCOFINS"), tot({"vCOFINS", "ValorCOFINS"}));
    w.writeTextElement(QStringLiteral("vOutro"), tot({"vOutro", "ValorOutrasDespesas"}));
    w.writeTextElement(QStringLiteral("vNF"), tot({"vNF", "ValorNota"}));
    w.writeTextElement(QStringLiteral("vTotTrib"), tot({"vTotTrib"}));
    w.writeEndElement();
    w.writeEndElement();

    w.writeStartElement(QStringLiteral("transp"));
    w.writeTextElement(QStringLiteral("modFrete"), QStringLiteral("9"));
    w.writeEndElement();

    w.writeStartElement(QStringLiteral("pag"));
    for (int i = 1; i <= 100; ++i) {
        const QString s = QStringLiteral("pag%1").arg(i, 3, 10, QLatin1Char('0'));
        const QString tPag = ler(v, s, QStringLiteral("tPag"));
        if (tPag.isEmpty()) break;
        w.writeStartElement(QStringLiteral("detPag"));
        w.writeTextElement(QStringLiteral("indPag"), ler(v, s, QStringLiteral("indPag")).isEmpty() ? QStringLiteral("0")
                                                                                            : ler(v, s, QStringLiteral("indPag")));
        w.writeTextElement(QStringLiteral("tPag"), tPag);
        if (const QString x = ler(v, s, QStringLiteral("xPag")); !x.isEmpty()) w.writeTextElement(QStringLiteral("xPag"), x);
        w.writeTextElement(QStringLiteral("vPag"), decimalXML(ler(v, s, QStringLiteral("vPag")), 2));
        if (const QString b = ler(v, s, QStringLiteral("tBand")); !b.isEmpty()) {
            w.writeStartElement(QStringLiteral("card"));
            w.writeTextElement(QStringLiteral("tpIntegra"), ler(v, s, QStringLiteral("tpIntegra")).isEmpty()
                                                                ? QStringLiteral("2")
                                                                : ler(v, s, QStringLiteral("tpIntegra")));
            w.writeTextElement(QStringLiteral("tBand"), b);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    if (const QString troco = ler(v, "pag001", "vTroco"); !troco.isEmpty() && numeroIni(troco) != 0)
        w.writeTextElement(QStringLiteral("vTroco"), decimalXML(troco, 2));
    w.writeEndElement();

    const QString fisco = primeiro(v, "DadosAdicionais", {"infAdFisco"});
    const QString cpl = primeiro(v, "DadosAdicionais", {"infCpl", "Complemento"});
    if (!fisco.isEmpty() || !cpl.isEmpty()) {
        w.writeStartElement(QStringLiteral("infAdic"));
        if (!fisco.isEmpty()) w.writeTextElement(QStringLiteral("infAdFisco"), fisco);
        if (!cpl.isEmpty()) w.writeTextElement(QStringLiteral("infCpl"), cpl);
        w.writeEndElement();
    }
    w.writeEndElement(); // infNFe

    if (nfce) {
        w.writeStartElement(QStringLiteral("infNFeSupl"));
        w.writeStartElement(QStringLiteral("qrCode"));
        w.writeCDATA(qrCodeNFCe(chave, tpAmb, csc));
        w.writeEndElement();
        w.writeTextElement(QStringLiteral("urlChave"), QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/consulta"));
        w.writeEndElement();
    }
    w.writeEndElement(); // NFe
    w.writeEndDocument();
    return xml;
}

QByteArray pdfDanfe(const QString& xml)
{
    QXmlStreamReader r(xml);
    QString chave, mod, nNF, serie, dhEmi, emitNome, emitCNPJ, destDoc, destNome, vNF, vDesc, vProd, vTroco, qr, nProt, cStat;
    struct Linha
    {
        QString descricao, qCom, vUnCom, vProd;
    };
    QList<Linha> linhas;
    QList<QPair<QString, QString>> pagamentos;
    QStringList pilha;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QString nome = r.name().toString();
            if (nome == QLatin1String("infNFe")) chave = r.attributes().value(QStringLiteral("Id")).toString().mid(3);
            else if (nome == QLatin1String("det")) linhas.append(Linha{});
            else if (nome == QLatin1String("detPag")) pagamentos.append(QPair<QString, QString>{});
            pilha << nome;
            continue;
        }
        if (r.isEndElement()) {
            if (!pilha.isEmpty()) pilha.removeLast();
            continue;
        }
        if (!r.isCharacters() || r.isWhitespace() || pilha.size() < 2) continue;
        const QString nome = pilha.last(), pai = pilha.at(pilha.size() - 2);
        const QString t = r.text().toString().trimmed();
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
            if (nome == QLatin1String("tPag")) pagamentos.last().first = t;
            else if (nome == QLatin1String("vPag")) pagamentos.last().second = t;
        } else if (pai == QLatin1String("pag") && nome == QLatin1String("vTroco")) vTroco = t;
        else if (pai == QLatin1String("infProt")) {
            if (nome == QLatin1String("nProt")) nProt = t;
            else if (nome == QLatin1String("cStat")) cStat = t;
        }
    }
    if (chave.size() != 44) return {};
    const bool nfce = mod == QLatin1String("65");
    auto moeda = [](const QString& t) {
        return QStringLiteral("R$ ") + QLocale(QLocale::Portuguese, QLocale::Brazil).toString(t.toDouble(), 'f', 2);
    };
    QString chaveEspacada;
    for (int i = 0; i < chave.size(); i += 4) chaveEspacada += chave.mid(i, 4) + QLatin1Char(' ');

    QString html = QStringLiteral("<html><body style='font-family:sans-serif; font-size:9pt'>");
    html += QStringLiteral("<p align='center'><b>%1</b><br>CNPJ: %2</p>").arg(emitNome.toHtmlEscaped(), emitCNPJ);
    html += nfce ? QStringLiteral("<p align='center'><b>DANFE NFC-e - Documento Auxiliar da Nota Fiscal de Consumidor "
                                  "Eletrônica</b></p>")
                 : QStringLiteral("<p align='center'><b>DANFE - Documento Auxiliar da Nota Fiscal Eletrônica</b></p>");
    html += QStringLiteral("<table width='100%' cellspacing='0' cellpadding='2'><tr><th align='left'>Descrição</th>"
                           "<th align='right'>Qtde</th><th align='right'>Vl Unit</th><th align='right'>Vl Total</th></tr>");
    for (const Linha& l : linhas)
        html += QStringLiteral("<tr><td>%1</td><td align='right'>%2</td><td align='right'>%3</td><td align='right'>%4</td></tr>")
                    .arg(l.descricao.toHtmlEscaped(), l.qCom, l.vUnCom, l.vProd);
    html += QStringLiteral("</table><p>Qtde. total de itens: %1<br>Valor total: %2<br>Desconto: %3<br>"
                           "<b>Valor a Pagar: %4</b></p>")
                .arg(linhas.size())
                .arg(moeda(vProd), moeda(vDesc), moeda(vNF));
    for (const auto& [forma, valor] : pagamentos) html += QStringLiteral("Forma de pagamento %1: %2<br>").arg(forma, moeda(valor));
    if (!vTroco.isEmpty()) html += QStringLiteral("Troco: %1<br>").arg(moeda(vTroco));
    html += QStringLiteral("<p>Número %1 Série %2 Emissão %3<br>Chave de acesso:<br>%4</p>")
                .arg(nNF, serie, dhEmi, chaveEspacada.trimmed());
    html += cStat == QLatin1String("100") ? QStringLiteral("<p>Protocolo de autorização: %1</p>").arg(nProt)
                                          : QStringLiteral("<p><b>SEM VALOR FISCAL</b></p>");
    html += destDoc.isEmpty() ? QStringLiteral("<p>CONSUMIDOR NÃO IDENTIFICADO</p>")
                              : QStringLiteral("<p>CONSUMIDOR %1 %2</p>").arg(destDoc, destNome.toHtmlEscaped());
    QTextDocument doc;
    if (nfce && !qr.isEmpty()) {
        doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("qr.png")), imagemQR(qr));
        html += QStringLiteral("<p align='center'>Consulta via leitor de QR Code<br><img src='qr.png' width='160' "
                               "height='160'></p><p>QR Code: %1</p>")
                    .arg(qr.toHtmlEscaped());
    }
    html += QStringLiteral("</body></html>");
    doc.setHtml(html);

    QBuffer saida;
    saida.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&saida);
    pdf.setTitle((nfce ? QStringLiteral("DANFCe ") : QStringLiteral("DANFE ")) + chave);
    pdf.setPageSize(nfce ? QPageSize(QSizeF(80, 297), QPageSize::Millimeter) : QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(4, 4, 4, 4), QPageLayout::Millimeter);
    doc.setPageSize(QSizeF(pdf.width(), pdf.height()));
    doc.print(&pdf);
    saida.close();
    return saida.data();
}
