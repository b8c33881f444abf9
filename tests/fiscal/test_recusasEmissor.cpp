// The emitter stand-in refuses what the tax authority refuses, so that the emission tests see
// a document the authority would reject rejected: a key whose fields or check digit are wrong,
// fields outside the layout, and the rules on lines and totals (629, 531 to 534, 610).
#include "core/settings/funcaoConfigINI.h"
#include "fiscal/certificadosTeste.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "fiscal/emissor/configEmissor.h"
#include "fiscal/emissor/comandosEmissor.h"
#include "fiscal/emissor/esperasEmissor.h"
#include "fiscal/emissor/filaEmissor.h"
#include "fiscal/esquemasNFe.h"
#include "support/fixtures.h"
#include "support/peers/peerEmissor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <functional>

namespace {
using Ini = QMap<QString, QMap<QString, QString>>;

// An NF-e whose every rule holds: CADERNO 2 x 50 with ICMS 12 of 100, TINTA 1 x 200 with ICMS
// 24 of 200 and ST 36 of 300; freight 30; vNF 300 + 36 + 30 = 366.
Ini documentoValido()
{
    // The cases change a copy of this document, so it has to pass every check by itself; otherwise
    // a case could be refused for a reason other than its own.
    Ini d;
    // cNF must differ from nNF, since equal numbers are refused with 897. These fields, with the
    // issuer's state and CNPJ, also form the access key.
    d["Identificacao"] = {{"cNF", "10042"}, {"mod", "55"}, {"serie", "001"}, {"nNF", "42"},
                          {"dhEmi", "17/12/2026 10:00:00"}, {"tpAmb", "2"}, {"tpEmis", "1"}};
    d["Emitente"] = {{"CNPJCPF", "12345678000195"}, {"xNome", "PAPELARIA"}, {"cUF", "35"}, {"UF", "SP"}, {"CRT", "3"},
                     {"IE", "123456789110"}, {"xLgr", "RUA DAS FLORES"}, {"nro", "100"}, {"xBairro", "CENTRO"},
                     {"cMun", "3550308"}, {"xMun", "SAO PAULO"}, {"CEP", "01001000"}};
    d["Produto001"] = {{"cProd", "1"}, {"xProd", "CADERNO"}, {"NCM", "48201000"}, {"CFOP", "5102"}, {"uCom", "UN"},
                       {"qCom", "2"}, {"vUnCom", "50"}, {"vProd", "100"}};
    // The empty ST fields count as zero, so the ST totals come from the second line alone.
    d["ICMS001"] = {{"CST", "00"}, {"pICMS", "12"}, {"vBC", "100"}, {"vICMS", "12"}, {"vBCST", ""}, {"vICMSST", ""}};
    d["Produto002"] = {{"cProd", "2"}, {"xProd", "TINTA"}, {"NCM", "32091010"}, {"CFOP", "5403"}, {"uCom", "LT"},
                       {"qCom", "1"}, {"vUnCom", "200"}, {"vProd", "200"}};
    // The ST amount is 20 % of 300, which is 60, less the line's own ICMS of 24: 36.
    d["ICMS002"] = {{"CST", "10"}, {"pICMS", "12"}, {"vBC", "200"}, {"vICMS", "24"}, {"vBCST", "300"}, {"pICMSST", "20"},
                    {"vICMSST", "36"}};
    // The payment has to equal vNF to the cent: 365,99 is refused with 865, and 400 without change
    // with 866.
    d["pag001"] = {{"tPag", "01"}, {"vPag", "366"}};
    d["Total"] = {{"vBC", "300"}, {"vICMS", "36"}, {"vICMSDeson", "0"}, {"vBCST", "300"}, {"vST", "36"},
                  {"vProd", "300"}, {"vFrete", "30"}, {"vSeg", "0"}, {"vDesc", "0"}, {"vOutro", "0"},
                  {"vNF", "366"}};
    return d;
}

// IBS and CBS on the first line (state 0,1 %, CBS 0,9 %), with or without the municipal share.
void ibsCbs(Ini& d, bool municipal)
{
    // Amounts follow from the line's base of 100: 0,1 % gives 0,1 of IBS and 0,9 % gives 0,9 of
    // CBS. The total sections repeat them, because only the first line carries these taxes.
    d["IBSCBS001"] = {{"CST", "000"}, {"cClassTrib", "000001"}};
    d["gIBSCBS001"] = {{"vBC", "100"}, {"vIBS", "0,1"}};
    d["gIBSUF001"] = {{"pIBSUF", "0,1"}, {"vIBSUF", "0,1"}};
    // Only the group of the line is left out. The municipal total below is written in both forms,
    // so the two cases differ in this group alone, whose rate and amount are zero.
    if (municipal) d["gIBSMun001"] = {{"pIBSMun", "0"}, {"vIBSMun", "0"}};
    d["gCBS001"] = {{"pCBS", "0,9"}, {"vCBS", "0,9"}};
    d["IBSCBSTot"] = {{"vBCIBSCBS", "100"}};
    d["gIBS"] = {{"vIBS", "0,1"}};
    d["gIBSUFTot"] = {{"vIBSUF", "0,1"}};
    d["gIBSMunTot"] = {{"vIBSMun", "0"}};
    d["gCBSTot"] = {{"vCBS", "0,9"}};
}

// Writes the sections and keys in the sorted order of QMap, whatever order they were set in. Lines
// end in CR LF and the text is Latin-1, so a character outside that set would be lost.
QByteArray texto(const Ini& d)
{
    QString t;
    for (auto s = d.cbegin(); s != d.cend(); ++s) {
        t += "[" + s.key() + "]\r\n";
        for (auto k = s->cbegin(); k != s->cend(); ++k) t += k.key() + "=" + k.value() + "\r\n";
    }
    return t.toLatin1();
}

double numeroDe(const QString& t) { return QString(t).replace(',', '.').toDouble(); }

// A file that cannot be opened gives empty text, so the caller's check on its content fails.
QString textoDe(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// What is between <tag> and </tag> (the first), empty when absent.
QString valorEntre(const QString& xml, const QString& tag)
{
    // Only a tag without attributes is found, as the closing bracket is part of the search. In
    // "<nro>20</nro>" a is 0 and b is 7, so the value starts at 0 + 3 + 2 = 5 and has 7 - 0 - 3 -
    // 2 = 2 characters.
    const qsizetype a = xml.indexOf("<" + tag + ">");
    const qsizetype b = xml.indexOf("</" + tag + ">", a);
    return a < 0 || b < 0 ? QString() : xml.mid(a + tag.size() + 2, b - a - tag.size() - 2);
}

// Runs the emitter peer on a temporary folder and talks to it as the program does, by command and
// answer files. A case goes through two steps: criar turns the INI into an XML and returns the
// answer text, and enviarXML sends that XML and returns the authority's code.
class RecusasEmissor : public PastaTesteFixture
{
protected:
    void SetUp() override
    {
        PastaTesteFixture::SetUp();
        p = pastasEmissor();
        // The folders have to exist before the peer starts on the first and criar writes its INI
        // in the second.
        QDir().mkpath(p.emissor);
        QDir().mkpath(p.trabalho + "nfini");
        QString erro;
        ASSERT_TRUE(peer.iniciar(p.emissor, &erro)) << erro.toStdString();
        // The cases send documents under one key again and again: the authority's duplicate
        // answer (204) to a key already authorised is another test's.
        ASSERT_TRUE(peer.autoridade({{"duplicidade", false}}));
        // Allows twenty seconds, given in milliseconds, on the queue of the same folder that
        // enviar uses.
        FilaEmissor::daPasta(p.emissor).definirPrazoTomadaMs(20000);
    }
    void TearDown() override
    {
        // The peer stops before the base fixture is taken down, the reverse of the order in SetUp.
        peer.parar();
        PastaTesteFixture::TearDown();
    }
    ResultadoEnvioEmissor enviar(const ComandoEmissor& c) { return FilaEmissor::daPasta(p.emissor).enviarEEsperar(c); }
    // Creates the document; the answer text of the creation (the XML's path, or the error).
    QString criar(const Ini& d)
    {
        const QString ini = p.trabalho + "nfini/venda.ini";
        QFile f(ini);
        // The checks in this helper are EXPECT because a fatal assertion cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto(d));
        // Closing flushes the text to disk; the emitter must not be told of the file before it is
        // complete.
        f.close();
        // The answer file has the same name for each command. Without this removal, the answer of
        // the previous case could be read as that of this one.
        QFile::remove(procurarArquivo(p.emissor, "SAI.TXT"));
        EXPECT_TRUE(enviar(comandoCriarNFe(ini)).gravado);
        EXPECT_TRUE(esperarGeracao(p.emissor, [](const QString&) {}));
        QString sai;
        lerTextoEmissor(procurarArquivo(p.emissor, "SAI.TXT"), &sai);
        // The answer is trimmed because the callers test how it starts and take the path from its
        // end.
        return sai.trimmed();
    }
    // The tax authority's cStat for the sending of that XML.
    QString enviarXML(const QString& xml)
    {
        // The protocol file also keeps its name from one sending to the next, so the old one goes
        // before the command; otherwise the wait could end on the previous code.
        QFile::remove(p.logs() + "1-pro-lot.xml");
        EXPECT_TRUE(enviar(comandoEnviarNFe(xml, true)).gravado);
        const QString lote = esperarEnvio(p.emissor, true, [](const QString&) {});
        RespostaProtocolo r;
        QString erro;
        // A protocol that cannot be read is reported here with its reason, and the code returned
        // then fails the caller's comparison too.
        EXPECT_TRUE(lerProtocolo(lote, &r, &erro)) << erro.toStdString();
        return r.cStat;
    }
    // Takes what follows the first space: in "OK: x.xml" the space is at 3 and the path starts at
    // 4. Later spaces stay in the path. Callers first check that the answer starts with "OK: ".
    static QString caminhoXML(const QString& resposta) { return resposta.mid(resposta.indexOf(' ') + 1); }

    PastasEmissor p;
    PeerEmissor peer;
};

// Each case changes the valid document in one respect and names the code expected. A document may
// be refused when it is created, when no XML is made, or when it is sent; the cases that expect
// 225 as a code pass creation and fail on sending.
TEST_F(RecusasEmissor, CodigosDaSefazParaChaveLeiauteERegrasDosTotais)
{
    const struct
    {
        const char* caso;
        std::function<void(Ini&)> mudar;
        const char* cStat; // "ERRO": refused when created, outside the layout
    } casos[] = {
        {"documento válido", [](Ini&) {}, "100"},
        {"CNPJ alfanumérico", [](Ini& d) { d["Emitente"]["CNPJCPF"] = "12ABC34501DE35"; }, "100"},
        {"UF 00", [](Ini& d) { d["Emitente"]["cUF"] = "00"; }, "614"},
        {"mês 13", [](Ini& d) { d["Identificacao"]["dhEmi"] = "17/13/2026 10:00:00"; }, "616"},
        {"CNPJ com dígito errado", [](Ini& d) { d["Emitente"]["CNPJCPF"] = "12345678000196"; }, "617"},
        {"modelo 57", [](Ini& d) { d["Identificacao"]["mod"] = "57"; }, "618"},
        {"regra 897: código numérico igual ao número", [](Ini& d) { d["Identificacao"]["cNF"] = "42"; }, "897"},
        {"regra 897: um dígito oito vezes", [](Ini& d) { d["Identificacao"]["cNF"] = "77777777"; }, "897"},
        {"regra 897: dígitos seguidos, o 9 antes do 0", [](Ini& d) { d["Identificacao"]["cNF"] = "90123456"; }, "897"},
        {"código numérico que só desce", [](Ini& d) { d["Identificacao"]["cNF"] = "87654321"; }, "100"},
        {"série acima de 999", [](Ini& d) { d["Identificacao"]["serie"] = "1000"; }, "ERRO"},
        {"número acima de 999.999.999", [](Ini& d) { d["Identificacao"]["nNF"] = "1000000000"; }, "ERRO"},
        {"tipo de emissão acima de 9", [](Ini& d) { d["Identificacao"]["tpEmis"] = "10"; }, "ERRO"},
        {"regra 629: etiqueta de balança", [](Ini& d) {
             // 0,228 x 199,9 is 45,5772, which rounds to 45,58 and not to the 45,67 of the line.
             // The totals are left as they were and no longer match either, yet 629 is expected,
             // so the line is judged before them.
             d["Produto001"]["qCom"] = "0,228";
             d["Produto001"]["vUnCom"] = "199,9";
             d["Produto001"]["vProd"] = "45,67";
         }, "629"},
        {"regra 629: o valor da linha dividido pela quantidade passa", [](Ini& d) {
             // 45,67 / 0,228 gives 200,3070175439, and that price times the quantity returns
             // 45,67. The rest has to follow: ICMS is 12 % of 45,67, which is 5,48, the products
             // add up to 245,67, and vNF is 245,67 + 36 + 30 = 311,67.
             d["Produto001"]["qCom"] = "0,228";
             d["Produto001"]["vUnCom"] = "200,3070175439";
             d["Produto001"]["vProd"] = "45,67";
             d["ICMS001"]["vBC"] = "45,67";
             d["ICMS001"]["vICMS"] = "5,48";
             d["Total"]["vBC"] = "245,67";
             d["Total"]["vICMS"] = "29,48";
             d["Total"]["vProd"] = "245,67";
             d["Total"]["vNF"] = "311,67";
             d["pag001"]["vPag"] = "311,67";
         }, "100"},
        {"regra 531", [](Ini& d) { d["Total"]["vBC"] = "300,01"; }, "531"},
        // Lines written unrounded go out with two decimals each (12,00 + 24,01), the total
        // summed unrounded does not (36,00).
        {"regra 532", [](Ini& d) {
             d["ICMS001"]["vICMS"] = "11,996";
             d["ICMS002"]["vICMS"] = "24,006";
             d["Total"]["vICMS"] = "36,002";
         }, "532"},
        {"regra 533", [](Ini& d) { d["ICMS002"]["vBCST"] = "299,99"; }, "533"},
        {"regra 534", [](Ini& d) { d["Total"]["vST"] = "35,99"; d["Total"]["vNF"] = "365,99"; d["pag001"]["vPag"] = "365,99"; }, "534"},
        {"regra 564", [](Ini& d) { d["Total"]["vProd"] = "300,01"; }, "564"},
        {"regra 564: uma linha fora do total", [](Ini& d) { d["Produto002"]["indTot"] = "0"; }, "564"},
        {"regra 602", [](Ini& d) { d["Total"]["vPIS"] = "1,00"; }, "602"},
        {"regra 603", [](Ini& d) { d["Total"]["vCOFINS"] = "1,00"; }, "603"},
        {"regra 610", [](Ini& d) { d["Total"]["vNF"] = "366,01"; }, "610"},
        {"regra 865: pago a menos", [](Ini& d) { d["pag001"]["vPag"] = "365,99"; }, "865"},
        {"regra 866: pago a mais sem troco", [](Ini& d) { d["pag001"]["vPag"] = "400"; }, "866"},
        {"regra 869: troco errado", [](Ini& d) {
             // Paying 400 for 366 calls for a change of 34, so 30 is refused.
             d["pag001"]["vPag"] = "400";
             d["pag001"]["vTroco"] = "30";
         }, "869"},
        {"troco certo", [](Ini& d) {
             d["pag001"]["vPag"] = "400";
             d["pag001"]["vTroco"] = "34";
         }, "100"},
        {"sem pagamento (90)", [](Ini& d) { d["pag001"] = {{"tPag", "90"}, {"vPag", "0"}}; }, "100"},
        {"a prazo (91)", [](Ini& d) { d["pag001"] = {{"tPag", "91"}, {"vPag", "0"}}; }, "100"},
        {"regra 904: a prazo (91) com valor", [](Ini& d) { d["pag001"] = {{"tPag", "91"}, {"vPag", "366"}}; }, "904"},
        {"parte à vista, o resto a prazo (91)", [](Ini& d) {
             // Only 66 of the 366 is paid, which would be 865 by itself; the second payment, of
             // type 91 and without value, is what makes the rest acceptable.
             d["pag001"]["vPag"] = "66";
             d["pag002"] = {{"tPag", "91"}, {"vPag", "0"}};
         }, "100"},
        // The national layout, checked against its schema.
        {"esquema: CST 20 com redução negativa", [](Ini& d) {
             // The reduction is the point of this case: a negative percentage does not fit the
             // layout, though the emitter still creates the XML.
             d["ICMS001"]["CST"] = "20";
             d["ICMS001"]["pRedBC"] = "-71,4285714285714";
         }, "225"},
        {"esquema: linha sem NCM", [](Ini& d) { d["Produto001"]["NCM"] = ""; }, "225"},
        {"esquema: IBS/CBS sem o grupo municipal", [](Ini& d) { ibsCbs(d, false); }, "225"},
        {"esquema: IBS/CBS com o grupo municipal", [](Ini& d) { ibsCbs(d, true); }, "100"},
        {"esquema: DIFAL com alíquota interestadual 0", [](Ini& d) {
             // With an interstate rate of 0 the difference is the full 20 % of 100, so the amounts
             // agree and only the rate itself can be refused.
             d["ICMSUFDest001"] = {{"vBCUFDest", "100"}, {"pICMSUFDest", "20"}, {"pICMSInter", "0"}, {"pICMSInterPart", "100"},
                                   {"vICMSUFDest", "20"}, {"vICMSUFRemet", "0"}};
         }, "225"},
        {"esquema: DIFAL a 12%", [](Ini& d) {
             // 20 % less 12 % leaves 8 % of 100, which is 8.
             d["ICMSUFDest001"] = {{"vBCUFDest", "100"}, {"pICMSUFDest", "20"}, {"pICMSInter", "12"}, {"pICMSInterPart", "100"},
                                   {"vICMSUFDest", "8"}, {"vICMSUFRemet", "0"}};
         }, "100"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // A new document for each case, so that no change carries over to the next.
        Ini d = documentoValido();
        c.mudar(d);
        const QString resposta = criar(d);
        // The strings are wrapped because comparing two char pointers would compare addresses, not
        // text.
        if (QLatin1String(c.cStat) == QLatin1String("ERRO")) {
            EXPECT_TRUE(resposta.startsWith("ERRO: Rejeicao 225")) << resposta.toStdString();
            // Creation left no XML, so there is nothing to send.
            continue;
        }
        // Fatal, since the sending below needs the path in this answer. The check of the code is
        // not, so a wrong code does not stop the remaining cases.
        ASSERT_TRUE(resposta.startsWith("OK: ")) << resposta.toStdString();
        const QString xml = caminhoXML(resposta);
        EXPECT_EQ(enviarXML(xml), QLatin1String(c.cStat)) << xml.toStdString();
    }
}

// What the authority authorises is archived as it archives it: the document with its protocol
// (nfeProc), whose reception time carries its offset from UTC, valid against the national schema.
TEST_F(RecusasEmissor, DocumentoAutorizadoArquivadoComoNoEsquema)
{
    const struct
    {
        const char* modelo;
        const char* nNF;
    } casos[] = {{"55", "44"}, {"65", "45"}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.modelo);
        Ini d = documentoValido();
        d["Identificacao"]["mod"] = k.modelo;
        d["Identificacao"]["nNF"] = k.nNF;
        // Both models also get the issue date and the issuer under the names dEmi and CNPJ, which
        // every model 65 document in these tests carries.
        d["Identificacao"]["dEmi"] = d["Identificacao"]["dhEmi"];
        d["Emitente"]["CNPJ"] = d["Emitente"]["CNPJCPF"];
        const QString resposta = criar(d);
        ASSERT_TRUE(resposta.startsWith("OK: ")) << resposta.toStdString();
        ASSERT_EQ(enviarXML(caminhoXML(resposta)), "100");
        // The file name is the 44-character key followed by "-nfe.xml".
        const QString chave = QFileInfo(caminhoXML(resposta)).fileName().left(44);
        QString arquivado;
        // The archive is searched with its subfolders, so the test does not depend on how the
        // emitter divides them. Nothing found leaves the path empty and fails the assertion below.
        for (QDirIterator i(p.emissor + "Arqs", {chave + "-nfe.xml"}, QDir::Files, QDirIterator::Subdirectories); i.hasNext();)
            arquivado = i.next();
        ASSERT_FALSE(arquivado.isEmpty());
        const QString xml = textoDe(arquivado);
        EXPECT_TRUE(xml.contains("<nfeProc versao=\"4.00\"")) << xml.toStdString();
        // The offset has to be written as a sign, two digits and ":00"; a time without offset, or
        // one ending in "Z", does not match.
        EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:00$")
                        .match(valorEntre(xml, "dhRecbto"))
                        .hasMatch())
            << valorEntre(xml, "dhRecbto").toStdString();
        // An empty text means the file is valid. Comparing with it, and not with a boolean, prints
        // the schema's complaint on failure.
        EXPECT_EQ(falhaNoEsquema(arquivado, "procNFe_v4.00.xsd").toStdString(), "");
    }
}

// A document is signed with the emitter's certificate: an issuer outside the certificate's CNPJ
// root is refused (213); another branch of the same company is not.
TEST_F(RecusasEmissor, CertificadoDeOutraEmpresaRecusado213)
{
    const QString pfx = criarCertificadoA1(p.trabalho + "certificados", "a1", "segredo");
    ASSERT_FALSE(pfx.isEmpty());
    QString erro;
    // The certificate has to be set before a document is sent, because the sending compares it
    // with the issuer.
    ASSERT_TRUE(gravarCertificadoEmissor(pfx, "segredo", &erro)) << erro.toStdString();
    const struct
    {
        const char* cnpj;
        const char* cStat;
    } casos[] = {{kCNPJCertificado, "100"}, {"12345678000276", "100"}, {"11222333000181", "213"}};
    // The root is the first eight digits. 12345678000276 shares 12345678 with the certificate and
    // passes, while 11222333000181 does not. Both have correct check digits; with a wrong one the
    // answer would be 617 and would prove nothing about the certificate.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cnpj);
        Ini d = documentoValido();
        d["Emitente"]["CNPJCPF"] = c.cnpj;
        const QString resposta = criar(d);
        ASSERT_TRUE(resposta.startsWith("OK: ")) << resposta.toStdString();
        EXPECT_EQ(enviarXML(caminhoXML(resposta)), QLatin1String(c.cStat));
    }
}

// Each ICMS, PIS and COFINS code goes out in its own group of the layout, with the fields that
// group carries, and the document passes the national schema (the authority authorises it).
TEST_F(RecusasEmissor, GrupoDoLeiautePorCodigo)
{
    using Campos = QMap<QString, QString>;
    // A margin of 40 % on 100 gives the ST base of 140; 18 % of it is 25,2, less the line's own 18
    // leaves 7,2.
    const Campos st{{"modBCST", "4"}, {"pMVAST", "40"}, {"vBCST", "140"}, {"pICMSST", "18"}, {"vICMSST", "7,2"}};
    const Campos proprio{{"modBC", "3"}, {"vBC", "100"}, {"pICMS", "18"}, {"vICMS", "18"}};
    // The base of 100 reduced by 10 % is 90, and 18 % of 90 is 16,2.
    const Campos reduzido{{"modBC", "3"}, {"pRedBC", "10"}, {"vBC", "90"}, {"pICMS", "18"}, {"vICMS", "16,2"}};
    // The first set is taken by value, so the shared constants stay unchanged. On a key present in
    // both, the second one wins.
    auto junto = [](Campos a, const Campos& b) {
        for (auto i = b.cbegin(); i != b.cend(); ++i) a[i.key()] = i.value();
        return a;
    };
    // Several codes share a group: 40, 41 and 50 go out in ICMS40, and 102, 103, 300 and 400 in
    // ICMSSN102. The field lists need not name everything in the group, only what must be there
    // and in which order.
    const struct
    {
        const char* crt;
        const char* codigo;
        Campos icms;
        const char* grupo;
        QStringList campos; // in the group, in this order
    } casos[] = {
        {"3", "00", proprio, "ICMS00", {"modBC", "vBC", "pICMS", "vICMS"}},
        {"3", "10", junto(proprio, st), "ICMS10", {"vICMS", "modBCST", "pMVAST", "vBCST", "pICMSST", "vICMSST"}},
        {"3", "20", reduzido, "ICMS20", {"modBC", "pRedBC", "vBC", "pICMS", "vICMS"}},
        {"3", "30", st, "ICMS30", {"modBCST", "vBCST", "vICMSST"}},
        {"3", "40", {}, "ICMS40", {}},
        {"3", "41", {}, "ICMS40", {}},
        {"3", "50", {}, "ICMS40", {}},
        {"3", "51", proprio, "ICMS51", {"modBC", "vBC", "pICMS", "vICMS"}},
        {"3", "60", {}, "ICMS60", {}},
        {"3", "70", junto(reduzido, st), "ICMS70", {"pRedBC", "vBC", "vICMS", "modBCST", "vBCST", "vICMSST"}},
        {"3", "90", proprio, "ICMS90", {"modBC", "vBC", "pICMS", "vICMS"}},
        {"1", "101", {{"pCredSN", "2,5"}, {"vCredICMSSN", "2,5"}}, "ICMSSN101", {"pCredSN", "vCredICMSSN"}},
        {"1", "102", {}, "ICMSSN102", {}},
        {"1", "103", {}, "ICMSSN102", {}},
        {"1", "300", {}, "ICMSSN102", {}},
        {"1", "400", {}, "ICMSSN102", {}},
        {"1", "201", junto(st, {{"pCredSN", "2,5"}, {"vCredICMSSN", "2,5"}}), "ICMSSN201",
         {"modBCST", "vBCST", "vICMSST", "pCredSN", "vCredICMSSN"}},
        {"1", "202", st, "ICMSSN202", {"modBCST", "vBCST", "vICMSST"}},
        {"1", "500", {}, "ICMSSN500", {}},
        {"1", "900", proprio, "ICMSSN900", {"modBC", "vBC", "pICMS", "vICMS"}},
    };
    // Raised before each use, so the first document is number 42. The count goes on through the
    // PIS and COFINS loop, which gives each document a key, and so a file, of its own.
    int n = 41;
    for (const auto& k : casos) {
        SCOPED_TRACE(QStringLiteral("CRT %1 %2").arg(k.crt, k.codigo).toStdString());
        Ini d = documentoValido();
        d["Identificacao"]["nNF"] = QString::number(++n);
        d["Emitente"]["CRT"] = k.crt;
        // Removing the second line and its ICMS leaves one line of 100, so the totals depend only
        // on the code being tried.
        d.remove("Produto002");
        d.remove("ICMS002");
        d["ICMS001"] = k.icms;
        // Regime 1 names its code CSOSN and regime 3 names it CST. The code is added after the
        // section is replaced, or it would be lost.
        d["ICMS001"][QLatin1String(k.crt) == "1" ? "CSOSN" : "CST"] = k.codigo;
        const double bc = numeroDe(k.icms.value("vBC")), icms = numeroDe(k.icms.value("vICMS"));
        const double bcST = numeroDe(k.icms.value("vBCST")), vST = numeroDe(k.icms.value("vICMSST"));
        // The whole section is replaced, which also drops the freight of the base document. For
        // code 10 the total is 100 + 7,2, written "107.2" by QString::number; the emitter has to
        // read the dot as well as the comma used elsewhere.
        d["Total"] = {{"vBC", QString::number(bc)}, {"vICMS", QString::number(icms)}, {"vBCST", QString::number(bcST)},
                      {"vST", QString::number(vST)}, {"vProd", "100"}, {"vNF", QString::number(100 + vST)}};
        d["pag001"] = {{"tPag", "01"}, {"vPag", QString::number(100 + vST)}};
        const QString resposta = criar(d);
        ASSERT_TRUE(resposta.startsWith("OK: ")) << resposta.toStdString();
        EXPECT_EQ(enviarXML(caminhoXML(resposta)), "100");
        const QString xml = textoDe(caminhoXML(resposta));
        const QString grupo = valorEntre(xml, k.grupo);
        ASSERT_FALSE(grupo.isEmpty()) << xml.toStdString();
        EXPECT_TRUE(grupo.contains(QStringLiteral("<%1>%2</%1>").arg(QLatin1String(k.crt) == "1" ? "CSOSN" : "CST", k.codigo)));
        // Each search starts at the previous field found, so a field that is present but too early
        // counts as missing. A missing one gives -1, and qMax then keeps the old position for the
        // fields that follow.
        qsizetype desde = 0;
        for (const QString& c : k.campos) {
            const qsizetype i = grupo.indexOf("<" + c + ">", desde);
            EXPECT_GE(i, desde) << c.toStdString() << " em " << grupo.toStdString();
            desde = qMax(desde, i);
        }
    }

    // PIS and COFINS by their CST: taxed at a rate, not taxed, other.
    const struct
    {
        // The suffix completes the group name for both taxes: CST 01 is expected in PISAliq and
        // COFINSAliq, CST 04 in PISNT and COFINSNT.
        const char* cst;
        const char* sufixo;
    } pis[] = {{"01", "Aliq"}, {"02", "Aliq"}, {"04", "NT"}, {"07", "NT"}, {"49", "Outr"}, {"99", "Outr"}};
    for (const auto& k : pis) {
        SCOPED_TRACE(k.cst);
        Ini d = documentoValido();
        d["Identificacao"]["nNF"] = QString::number(++n);
        const bool taxado = QLatin1String(k.sufixo) != "NT";
        // Only the first line gets the two taxes: 1 % of 100 is 1. When the code is not taxed, the
        // fields are sent empty.
        for (const QString& g : {QStringLiteral("PIS"), QStringLiteral("COFINS")})
            d[g + "001"] = {{"CST", k.cst}, {"vBC", taxado ? "100" : ""}, {"p" + g, taxado ? "1" : ""}, {"v" + g, taxado ? "1" : ""}};
        // The totals must equal the sum of the lines, or the answer would be 602 or 603. vNF stays
        // at 366, as these taxes are not added to it.
        d["Total"]["vPIS"] = taxado ? "1" : "0";
        d["Total"]["vCOFINS"] = taxado ? "1" : "0";
        const QString resposta = criar(d);
        ASSERT_TRUE(resposta.startsWith("OK: ")) << resposta.toStdString();
        EXPECT_EQ(enviarXML(caminhoXML(resposta)), "100");
        const QString xml = textoDe(caminhoXML(resposta));
        // The CST directly after the opening tag shows that it is the first field of the group.
        EXPECT_TRUE(xml.contains(QStringLiteral("<PIS%1><CST>%2</CST>").arg(k.sufixo, k.cst))) << xml.toStdString();
        EXPECT_TRUE(xml.contains(QStringLiteral("<COFINS%1><CST>%2</CST>").arg(k.sufixo, k.cst)));
    }
}

// An NFC-e carries its QR code in the on-line form, or with the day, total and digest when
// issued off-line (tpEmis 9), and the state's consultation address from the same table; the
// recipient its address and registration; the document its signature's place, and the
// authority's protocol the version of its application.
TEST_F(RecusasEmissor, NFCeQRCodePorTipoDeEmissaoEDestinatario)
{
    // Written before the documents are created, because the QR code in the XML depends on this
    // identifier and token. The identifier 000001 appears in the code as 1, without its zeros.
    ASSERT_TRUE(gravarINIValores("NFCe", {{"IdToken", "000001"}, {"Token", "CSC-DE-TESTE"}}, p.emissor + "ACBrMonitor.ini"));
    const struct
    {
        const char* tpEmis;
        // The off-line form adds three parts before the identifier: 17 is the day of issue, 366.00
        // is vNF with a dot and two decimals, and the 56 hexadecimal digits are the digest. Both
        // forms end in a hash of 40 digits in capitals.
        const char* forma; // the QR code after the key
    } casos[] = {{"1", "^\\|2\\|2\\|1\\|[0-9A-F]{40}$"}, {"9", "^\\|2\\|2\\|17\\|366\\.00\\|[0-9a-f]{56}\\|1\\|[0-9A-F]{40}$"}};
    int n = 60;
    for (const auto& k : casos) {
        SCOPED_TRACE(k.tpEmis);
        Ini d = documentoValido();
        d["Identificacao"]["mod"] = "65";
        d["Identificacao"]["nNF"] = QString::number(++n);
        d["Identificacao"]["tpEmis"] = k.tpEmis;
        // Takes the date of the valid document, so the day in the off-line code is its 17.
        d["Identificacao"]["dEmi"] = d["Identificacao"]["dhEmi"];
        d["Emitente"]["CNPJ"] = d["Emitente"]["CNPJCPF"];
        // The state registration is given with indIEDest 1, and the check below expects IE
        // directly after that field.
        d["Destinatario"] = {{"CNPJCPF", "11222333000181"}, {"xNome", "MERCADO SOL"}, {"indIEDest", "1"}, {"IE", "110042490114"},
                             {"xLgr", "RUA B"}, {"nro", "20"}, {"xBairro", "CENTRO"}, {"cMun", "3550308"}, {"xMun", "SAO PAULO"},
                             {"UF", "SP"}, {"CEP", "01002000"}};
        const QString resposta = criar(d);
        ASSERT_TRUE(resposta.startsWith("OK: ")) << resposta.toStdString();
        EXPECT_EQ(enviarXML(caminhoXML(resposta)), "100");
        const QString xml = textoDe(caminhoXML(resposta));
        const QString chave = QFileInfo(caminhoXML(resposta)).fileName().left(44);
        // The address stands in a CDATA section in the XML, and valorEntre returns the raw text,
        // so the markers are taken off before comparing.
        const QString qr = valorEntre(xml, "qrCode").remove("<![CDATA[").remove("]]>");
        const QString prefixo = "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=" + chave;
        // Fatal because the pattern is applied to what follows the prefix; with another prefix the
        // cut would fall in the wrong place.
        ASSERT_TRUE(qr.startsWith(prefixo)) << qr.toStdString();
        EXPECT_TRUE(QRegularExpression(k.forma).match(qr.mid(prefixo.size())).hasMatch()) << qr.toStdString();
        EXPECT_EQ(valorEntre(xml, "urlChave"), "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
        EXPECT_TRUE(xml.contains("<enderDest><xLgr>RUA B</xLgr><nro>20</nro>")) << xml.toStdString();
        EXPECT_TRUE(xml.contains("<indIEDest>1</indIEDest><IE>110042490114</IE>")) << xml.toStdString();
        EXPECT_TRUE(xml.contains("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"));
        // Only the presence of a version is required, not a given value.
        EXPECT_FALSE(valorEntre(xml, "verAplic").isEmpty()) << xml.toStdString();
    }
}

// The key of an alphanumeric CNPJ keeps its letters, and a key whose check digit fails is
// refused when a document under it is sent.
TEST_F(RecusasEmissor, ChaveComLetrasEDigitoVerificador)
{
    Ini d = documentoValido();
    d["Emitente"]["CNPJCPF"] = "12ABC34501DE35";
    d["Identificacao"]["nNF"] = "43";
    d["Identificacao"]["cNF"] = "10043";
    d["Identificacao"]["dhEmi"] = "01/12/2026 09:00:00";
    d["Identificacao"]["mod"] = "65";
    // The issuer is left under CNPJ alone, so the letters in the key can only come from that
    // field.
    d["Emitente"].remove("CNPJCPF");
    d["Emitente"]["CNPJ"] = "12ABC34501DE35";
    d["Identificacao"]["dEmi"] = "01/12/2026 09:00:00";
    const QString resposta = criar(d);
    ASSERT_TRUE(resposta.startsWith("OK: ")) << resposta.toStdString();
    const QString xml = caminhoXML(resposta);
    // The key reads 35 for the state, 2612 for year and month, the 14 characters of the CNPJ, 65
    // for the model, 001 for the series, 000000043 for the number, 1 for the type of emission,
    // 00010043 for cNF and 1 as check digit. Short numbers are filled with zeros on the left.
    EXPECT_TRUE(xml.endsWith("35261212ABC34501DE35650010000000431000100431-nfe.xml")) << xml.toStdString();

    const QString errada = p.logs() + "35261212ABC34501DE35650010000000431000100432-nfe.xml";
    // The copy has the same content and only the last digit of its name changes from 1 to 2, so
    // the 236 must come from the key in the file name.
    ASSERT_TRUE(QFile::copy(xml, errada));
    EXPECT_EQ(enviarXML(errada), "236");
}
}
