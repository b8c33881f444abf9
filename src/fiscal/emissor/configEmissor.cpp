/*
 * Carries the emitter's settings between its INI file and a ConfigEmissor. Reading turns margins
 * into whole hundredths and decrypts the certificate password; writing reverses both. Each save
 * first builds an ordered list of sections with their keys, then hands it to one routine that
 * stops the emitter, restricts the file and writes section by section. The three saves differ only
 * in how much they cover.
 */
#include "fiscal/emissor/configEmissor.h"

#include "core/settings/funcaoConfigINI.h"
#include "core/text/formato/formatoRegional.h"
#include "fiscal/emissor/funcaoACBrCertificadoCriptografiaBruta.h"
#include "fiscal/emissor/funcaoIniciarACBRMonitor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using Valores = QList<QPair<QString, QString>>;

int margem(const ArquivoINI& ini, const QString& secao, const QString& chave, const char* padrao)
{
    return margemDoTexto(ini.lerString(secao, chave, QLatin1String(padrao)));
}

// Blanks around the number are accepted, but "28,5" or an empty text gives false and leaves 0 in
// valor.
bool larguraInteira(const QString& largura, int* valor)
{
    bool ok = false;
    *valor = largura.trimmed().toInt(&ok);
    return ok;
}

// Shared by the three saves, so the certificate keys are the same whichever window wrote them. The
// password enters in clear and is encrypted here; passing one already encrypted would encrypt it
// twice.
Valores chavesCertificado(const QString& arquivoPFX, const QString& senha)
{
    return {{"SSLLib", "4"}, {"CryptLib", "3"}, {"HttpLib", "2"}, {"XmlSignLib", "4"}, {"SSLType", "5"},
            {"ArquivoPFX", arquivoPFX}, {"Senha", criptografarSenhaCertificado(senha)},
            {"ExibeRazaoSocialCertificado", "1"}, {"VerificarValidade", "1"}};
}

// Keeps the emitter exchanging text files instead of TCP, which the ENT.TXT and SAI.TXT traffic
// depends on.
const Valores kChavesModo{{"Modo_TCP", "0"}, {"Modo_TXT", "1"}, {"RetirarAcentosNaResposta", "1"},
                          {"MostraLogEmRespostasEnviadas", "1"}};

// Writes the sections in order, the emitter stopped once before the first.
bool gravarSecoes(const QList<QPair<QString, Valores>>& secoes, QString* erro)
{
    // When the emitter cannot be stopped, nothing is written. The file is restricted before the
    // first section because the certificate password goes into it. A failed section ends the loop,
    // and those already written stay.
    if (!pararACBrMonitor(erro)) return false;
    protegerIniACBrMonitor();
    for (const auto& [secao, valores] : secoes)
        if (!gravarIniACBrMonitor(secao, valores, erro)) return false;
    return true;
}
}

ConfigEmissor lerConfigEmissor()
{
    const auto ini = abrirIniACBrMonitor();
    ConfigEmissor c;
    const QString danfce = QStringLiteral("DANFCe"), danfe = QStringLiteral("DANFE");
    c.largura = QString::number(ini->lerInteger(danfce, QStringLiteral("LarguraBobina"), 280));
    // Defaults are written as the file writes them and take the same conversion: "0,80" becomes 80
    // and "7,00" becomes 700.
    c.nfceInferior = margem(*ini, danfce, QStringLiteral("MargemInf"), "0,80");
    c.nfceSuperior = margem(*ini, danfce, QStringLiteral("MargemSup"), "0,80");
    c.nfceDireita = margem(*ini, danfce, QStringLiteral("MargemDir"), "0,51");
    c.nfceEsquerda = margem(*ini, danfce, QStringLiteral("MargemEsq"), "0,60");
    // In this section the lower margin's key is plain "Margem"; the save uses the same name, so
    // both must change together.
    c.nfeInferior = margem(*ini, danfe, QStringLiteral("Margem"), "7,00");
    c.nfeSuperior = margem(*ini, danfe, QStringLiteral("MargemSup"), "7,00");
    c.nfeDireita = margem(*ini, danfe, QStringLiteral("MargemDir"), "2,00");
    c.nfeEsquerda = margem(*ini, danfe, QStringLiteral("MargemEsq"), "2,00");
    c.mostrarPreview = ini->lerBoolean(danfe, QStringLiteral("MostrarPreview"), true);
    c.logoNFe = ini->lerString(QStringLiteral("Geral"), QStringLiteral("Logomarca"), {});
    c.logoNFCe = ini->lerString(QStringLiteral("Geral"), QStringLiteral("LogoMarcaNFCeSAT"), {});
    c.impressoraNFe = ini->lerString(QStringLiteral("Geral"), QStringLiteral("Impressora"), {});
    c.impressoraNFCe = ini->lerString(QStringLiteral("NFCe"), QStringLiteral("ImpressoraPadrao"), {});
    c.csc = ini->lerString(QStringLiteral("NFCe"), QStringLiteral("Token"), {});
    c.idCSC = ini->lerString(QStringLiteral("NFCe"), QStringLiteral("IdToken"), QStringLiteral("1"));
    c.arquivoPFX = ini->lerString(QStringLiteral("Certificado"), QStringLiteral("ArquivoPFX"), {});
    c.senhaCertificado = descriptografarSenhaCertificado(ini->lerString(QStringLiteral("Certificado"), QStringLiteral("Senha"), {}));
    return c;
}

// Accepts comma or point as the decimal mark. "1.234,5" turns into "1.234.5", which is no number,
// and gives 0 like any other unreadable text.
int margemDoTexto(const QString& texto)
{
    QString t = texto.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    // The parser also accepts words such as "inf" and "nan", which have no integer value.
    if (!ok || !std::isfinite(v)) return 0;
    // Rounding matters because 0.29 * 100 is slightly below 29 in binary and a plain cast would
    // give 28. On an exact tie, "0,125" is 12.5 and becomes 12.
    return int(std::nearbyint(v * 100.0)); // the default rounding mode: ties to even
}

// Trailing zeros are dropped: 80 gives "0,8" and 700 gives "7", which margemDoTexto reads back as
// 80 and 700. The group separator is left out for the same reason: "1.234,56" would read back as
// 0.
QString textoDaMargem(int centesimos)
{
    QLocale l = localeBR();
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(centesimos / 100.0, 'g', 15);
}

void protegerIniACBrMonitor()
{
    const QByteArray caminho = QFile::encodeName(caminhoIniACBrMonitor());
    QDir().mkpath(QFileInfo(caminhoIniACBrMonitor()).absolutePath());
    // The mode given to open counts only when the file is created, so fchmod narrows one that
    // already exists. There is no O_TRUNC, so the present settings are kept. A failure is not
    // reported, and the save goes on.
    const int fd = ::open(caminho.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
}

bool gravarCertificadoEmissor(const QString& arquivoPFX, const QString& senha, QString* erro)
{
    return gravarSecoes({{"Certificado", chavesCertificado(arquivoPFX, senha)}, {"ACBrMonitor", kChavesModo}}, erro);
}

// The full save. A section may appear more than once in the list with different keys, so
// gravarIniACBrMonitor has to leave a section's other keys in place.
bool gravarConfigEmissorEmitente(const ConfigEmissor& c, bool homologacao, const QString& uf, QString* erro)
{
    QList<QPair<QString, Valores>> s{{"Geral", {{"Impressora", c.impressoraNFe}}},
                                     {"NFCe", {{"ImpressoraPadrao", c.impressoraNFCe}}}};
    int largura = 0;
    // The paper width decides for the whole block: when it is not a whole number, the margins of
    // both layouts and the logos are left as they are in the file, while everything outside the
    // block is still written.
    if (larguraInteira(c.largura, &largura)) {
        s << QPair<QString, Valores>{"DANFCe",
                                     {{"LarguraBobina", QString::number(largura)},
                                      {"MargemInf", textoDaMargem(c.nfceInferior)},
                                      {"MargemSup", textoDaMargem(c.nfceSuperior)},
                                      {"MargemDir", textoDaMargem(c.nfceDireita)},
                                      {"MargemEsq", textoDaMargem(c.nfceEsquerda)}}}
          << QPair<QString, Valores>{"DANFE",
                                     {{"Margem", textoDaMargem(c.nfeInferior)},
                                      {"MargemSup", textoDaMargem(c.nfeSuperior)},
                                      {"MargemDir", textoDaMargem(c.nfeDireita)},
                                      {"MargemEsq", textoDaMargem(c.nfeEsquerda)}}}
          << QPair<QString, Valores>{"Geral", {{"Logomarca", c.logoNFe}, {"LogoMarcaNFCeSAT", c.logoNFCe}}};
    }
    // Typed values are tidied on the way out: " sp" is stored as "SP", and the CSC and its
    // identifier lose blanks at the ends.
    s << QPair<QString, Valores>{"NFCe", {{"ModoImpressaoEvento", "1"}, {"IdToken", c.idCSC.trimmed()}, {"Token", c.csc.trimmed()}}}
      << QPair<QString, Valores>{"Certificado", chavesCertificado(c.arquivoPFX, c.senhaCertificado)}
      << QPair<QString, Valores>{"ACBrMonitor", kChavesModo}
      << QPair<QString, Valores>{"WebService",
                                 {{"Ambiente", homologacao ? "1" : "0"}, {"VersaoQRCode", "2"}, {"UF", uf.trimmed().toUpper()}}}
      << QPair<QString, Valores>{"DANFE", {{"MostrarPreview", c.mostrarPreview ? "1" : "0"}}};
    return gravarSecoes(s, erro);
}

// The smaller save: margins, logos, Ambiente and UF are not in its list, so it cannot switch the
// emitter between test and production. An unreadable width leaves out only the width.
bool gravarConfigEmissorCertificado(const ConfigEmissor& c, QString* erro)
{
    QList<QPair<QString, Valores>> s{{"Geral", {{"Impressora", c.impressoraNFe}}},
                                     {"NFCe", {{"ImpressoraPadrao", c.impressoraNFCe}}}};
    int largura = 0;
    if (larguraInteira(c.largura, &largura)) s << QPair<QString, Valores>{"DANFCe", {{"LarguraBobina", QString::number(largura)}}};
    s << QPair<QString, Valores>{"NFCe", {{"ModoImpressaoEvento", "1"}, {"IdToken", c.idCSC.trimmed()}, {"Token", c.csc.trimmed()}}}
      << QPair<QString, Valores>{"Certificado", chavesCertificado(c.arquivoPFX, c.senhaCertificado)}
      << QPair<QString, Valores>{"ACBrMonitor", kChavesModo}
      << QPair<QString, Valores>{"WebService", {{"VersaoQRCode", "2"}}}
      << QPair<QString, Valores>{"DANFCe", {{"MostrarPreview", "1"}}};
    return gravarSecoes(s, erro);
}
