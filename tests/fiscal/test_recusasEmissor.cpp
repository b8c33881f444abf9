// The emitter stand-in refuses what the tax authority refuses, so that the emission tests see
// a document the authority would reject rejected: a key whose fields or check digit are wrong,
// fields outside the layout, and the rules on lines and totals (629, 531 to 534, 610).
#include "fiscal/certificadosTeste.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "fiscal/emissor/configEmissor.h"
#include "fiscal/emissor/comandosEmissor.h"
#include "fiscal/emissor/esperasEmissor.h"
#include "fiscal/emissor/filaEmissor.h"
#include "support/fixtures.h"
#include "support/peers/peerEmissor.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <functional>

namespace {
using Ini = QMap<QString, QMap<QString, QString>>;

// An NF-e whose every rule holds: CADERNO 2 x 50 with ICMS 12 of 100, TINTA 1 x 200 with ICMS
// 24 of 200 and ST 36 of 300; freight 30; vNF 300 + 36 + 30 = 366.
Ini documentoValido()
{
    Ini d;
    d["Identificacao"] = {{"cNF", "10042"}, {"mod", "55"}, {"serie", "001"}, {"nNF", "42"},
                          {"dhEmi", "17/12/2026 10:00:00"}, {"tpAmb", "2"}, {"tpEmis", "1"}};
    d["Emitente"] = {{"CNPJCPF", "12345678000195"}, {"xNome", "PAPELARIA"}, {"cUF", "35"}, {"UF", "SP"}};
    d["Produto001"] = {{"qCom", "2"}, {"vUnCom", "50"}, {"vProd", "100"}};
    d["ICMS001"] = {{"vBC", "100"}, {"vICMS", "12"}, {"vBCST", ""}, {"vICMSST", ""}};
    d["Produto002"] = {{"qCom", "1"}, {"vUnCom", "200"}, {"vProd", "200"}};
    d["ICMS002"] = {{"vBC", "200"}, {"vICMS", "24"}, {"vBCST", "300"}, {"vICMSST", "36"}};
    d["Total"] = {{"vBC", "300"}, {"vICMS", "36"}, {"vICMSDeson", "0"}, {"vBCST", "300"}, {"vST", "36"},
                  {"vProd", "300"}, {"vFrete", "30"}, {"vSeg", "0"}, {"vDesc", "0"}, {"vOutro", "0"},
                  {"vNF", "366"}};
    return d;
}

QByteArray texto(const Ini& d)
{
    QString t;
    for (auto s = d.cbegin(); s != d.cend(); ++s) {
        t += "[" + s.key() + "]\r\n";
        for (auto k = s->cbegin(); k != s->cend(); ++k) t += k.key() + "=" + k.value() + "\r\n";
    }
    return t.toLatin1();
}

class RecusasEmissor : public PastaTesteFixture
{
protected:
    void SetUp() override
    {
        PastaTesteFixture::SetUp();
        p = pastasEmissor();
        QDir().mkpath(p.emissor);
        QDir().mkpath(p.trabalho + "nfini");
        QString erro;
        ASSERT_TRUE(peer.iniciar(p.emissor, &erro)) << erro.toStdString();
        // The cases send documents under one key again and again: the authority's duplicate
        // answer (204) to a key already authorised is another test's.
        ASSERT_TRUE(peer.autoridade({{"duplicidade", false}}));
        FilaEmissor::daPasta(p.emissor).definirPrazoTomadaMs(20000);
    }
    void TearDown() override
    {
        peer.parar();
        PastaTesteFixture::TearDown();
    }
    ResultadoEnvioEmissor enviar(const ComandoEmissor& c) { return FilaEmissor::daPasta(p.emissor).enviarEEsperar(c); }
    // Creates the document; the answer text of the creation (the XML's path, or the error).
    QString criar(const Ini& d)
    {
        const QString ini = p.trabalho + "nfini/venda.ini";
        QFile f(ini);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto(d));
        f.close();
        QFile::remove(procurarArquivo(p.emissor, "SAI.TXT"));
        EXPECT_TRUE(enviar(comandoCriarNFe(ini)).gravado);
        EXPECT_TRUE(esperarGeracao(p.emissor, [](const QString&) {}));
        QString sai;
        lerTextoEmissor(procurarArquivo(p.emissor, "SAI.TXT"), &sai);
        return sai.trimmed();
    }
    // The tax authority's cStat for the sending of that XML.
    QString enviarXML(const QString& xml)
    {
        QFile::remove(p.logs() + "1-pro-lot.xml");
        EXPECT_TRUE(enviar(comandoEnviarNFe(xml, true)).gravado);
        const QString lote = esperarEnvio(p.emissor, true, [](const QString&) {});
        RespostaProtocolo r;
        QString erro;
        EXPECT_TRUE(lerProtocolo(lote, &r, &erro)) << erro.toStdString();
        return r.cStat;
    }
    static QString caminhoXML(const QString& resposta) { return resposta.mid(resposta.indexOf(' ') + 1); }

    PastasEmissor p;
    PeerEmissor peer;
};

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
        {"série acima de 999", [](Ini& d) { d["Identificacao"]["serie"] = "1000"; }, "ERRO"},
        {"número acima de 999.999.999", [](Ini& d) { d["Identificacao"]["nNF"] = "1000000000"; }, "ERRO"},
        {"tipo de emissão acima de 9", [](Ini& d) { d["Identificacao"]["tpEmis"] = "10"; }, "ERRO"},
        {"regra 629: etiqueta de balança", [](Ini& d) {
             d["Produto001"] = {{"qCom", "0,228"}, {"vUnCom", "199,9"}, {"vProd", "45,67"}};
         }, "629"},
        {"regra 629: o valor da linha dividido pela quantidade passa", [](Ini& d) {
             d["Produto001"] = {{"qCom", "0,228"}, {"vUnCom", "200,3070175439"}, {"vProd", "45,67"}};
             d["ICMS001"]["vBC"] = "45,67";
             d["ICMS001"]["vICMS"] = "5,48";
             d["Total"]["vBC"] = "245,67";
             d["Total"]["vICMS"] = "29,48";
             d["Total"]["vProd"] = "245,67";
             d["Total"]["vNF"] = "311,67";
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
        {"regra 534", [](Ini& d) { d["Total"]["vST"] = "35,99"; d["Total"]["vNF"] = "365,99"; }, "534"},
        {"regra 610", [](Ini& d) { d["Total"]["vNF"] = "366,01"; }, "610"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Ini d = documentoValido();
        c.mudar(d);
        const QString resposta = criar(d);
        if (QLatin1String(c.cStat) == QLatin1String("ERRO")) {
            EXPECT_TRUE(resposta.startsWith("ERRO: Rejeicao 225")) << resposta.toStdString();
            continue;
        }
        ASSERT_TRUE(resposta.startsWith("OK: ")) << resposta.toStdString();
        const QString xml = caminhoXML(resposta);
        EXPECT_EQ(enviarXML(xml), QLatin1String(c.cStat)) << xml.toStdString();
    }
}

// A document is signed with the emitter's certificate: an issuer outside the certificate's CNPJ
// root is refused (213); another branch of the same company is not.
TEST_F(RecusasEmissor, CertificadoDeOutraEmpresaRecusado213)
{
    const QString pfx = criarCertificadoA1(p.trabalho + "certificados", "a1", "segredo");
    ASSERT_FALSE(pfx.isEmpty());
    QString erro;
    ASSERT_TRUE(gravarCertificadoEmissor(pfx, "segredo", &erro)) << erro.toStdString();
    const struct
    {
        const char* cnpj;
        const char* cStat;
    } casos[] = {{kCNPJCertificado, "100"}, {"12345678000276", "100"}, {"11222333000181", "213"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cnpj);
        Ini d = documentoValido();
        d["Emitente"]["CNPJCPF"] = c.cnpj;
        const QString resposta = criar(d);
        ASSERT_TRUE(resposta.startsWith("OK: ")) << resposta.toStdString();
        EXPECT_EQ(enviarXML(caminhoXML(resposta)), QLatin1String(c.cStat));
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
    d["Emitente"].remove("CNPJCPF");
    d["Emitente"]["CNPJ"] = "12ABC34501DE35";
    d["Identificacao"]["dEmi"] = "01/12/2026 09:00:00";
    const QString resposta = criar(d);
    ASSERT_TRUE(resposta.startsWith("OK: ")) << resposta.toStdString();
    const QString xml = caminhoXML(resposta);
    EXPECT_TRUE(xml.endsWith("35261212ABC34501DE35650010000000431000100431-nfe.xml")) << xml.toStdString();

    const QString errada = p.logs() + "35261212ABC34501DE35650010000000431000100432-nfe.xml";
    ASSERT_TRUE(QFile::copy(xml, errada));
    EXPECT_EQ(enviarXML(errada), "236");
}
}
