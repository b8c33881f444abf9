// Stand-in of the fiscal emitter: it watches its folder for the command file ENT.TXT (any
// letter case, Windows-1252, one line ending in CR LF; a line still being written is left until
// it is whole), takes it (removes the file), runs the command and answers the way the emitter
// does: an answer text in SAI.TXT (Windows-1252, INI-like where the program reads it so) and
// the documents and the tax authority's answers as XML files in Logs. An authorised document is
// rewritten with its protocol and archived under <archive>/<CNPJ>/NFe or NFCe/<yyyymm>. Every
// answer file is written aside and renamed, unless the script asks for a torn one.
//
// Options: --pasta DIR (default: the folder of its own executable, as the emitter installed in
// its folder), --arquivos DIR (default <pasta>/Arqs), --controle DIR (script and record;
// default <pasta>), --esquemas DIR (the national schemas, nfe_v4.00.xsd and what it includes;
// default the copy kept beside its source), --sair-com-stdin (ends when its standard input
// closes).
//
// In the control folder:
//   roteiro.json   a JSON array of answers; each command takes the first one whose "comando"
//                  equals its name ignoring case, or that names none:
//                  {"comando", "acao": "responder" | "semResposta" | "rasgado",
//                   "atrasoMs", "cStat", "xMotivo", "nRec", "saida" (the whole SAI.TXT)}
//                  Without one a command succeeds (authorised 100, service 107, event 135 ...).
//                  A cancellation answered 135 or 155 (the default) is remembered: the later
//                  consultations of that key answer 101 in its situation file Logs/<key>-sit.xml,
//                  and a second cancellation of it is answered 573 (duplicate event).
//   autoridade.json how the tax authority behind it answers every send, read at each one:
//                  {"atrasoMs": the time it takes (the emitter holds the command meanwhile),
//                   "reter": true to hold every send until it is written false again,
//                   "duplicidade": false to authorise a key again}. Like the authority, it
//                  answers 204 for a key it already authorised and 539 for a number it
//                  authorised under another key; a consultation of an authorised key answers
//                  100 with its protocol and rewrites Logs/<key>-nfe.xml as the authorised one.
//   registro.jsonl every command taken, one JSON object per line: {"linha", "comando", "argumentos"}
//   autorizadas.jsonl every document the authority authorised: {"chave", "nProt"}
//
// The document it makes is the XML of the national layout (documentoNFe.h); its DANFE print
// goes as a PDF to the print queue of the emitter's settings ([Geral] Impressora for an NF-e,
// [NFCe] ImpressoraPadrao for an NFC-e; the print server's default when empty) through the
// print system's own client, only to the print server CUPS_SERVER names; its PDF command
// writes the same PDF.
//
// Like the tax authority, it refuses what breaks the national rules (validacaoDocumento.h): a
// document INI whose key fields do not fit the layout is refused when created ("ERRO: Rejeicao
// 225"); a key with a state outside the 27, a month outside 1 to 12, a CNPJ or check digit that
// fails, another model, a document that does not validate against the national schema (225
// with the schema's message) and one breaking rule 629, 531 to 534, 564, 602, 603, 610, 865,
// 866, 869 or 904 (a value on a payment made after the emission) are answered with the authority's rejection code when sent, unless the script
// names the cStat. The CNPJ's letters stay in the key.
//
// Like the emitter, it reads its own settings file (ACBrMonitor.ini in its folder): when
// [Certificado] ArquivoPFX names a certificate, the service status opens that PKCS#12 file with
// the password of [Certificado] Senha (undoing the program's scrambling) and answers an error
// instead of 107 when it cannot, or, with VerificarValidade=1, when the certificate has expired;
// a document sent by an issuer whose CNPJ root differs from the certificate's is answered 213.

#include <QBuffer>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QTextDocument>
#include <QProcess>
#include <QDateTime>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTimer>

#include "documentoNFe.h"
#include "fiscal/emissor/funcaoACBrCertificadoCriptografiaBruta.h"
#include "validacaoDocumento.h"

#include <cstdlib>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <unistd.h>

namespace {
QString pasta, pastaArquivos, pastaControle, pastaEsquemas;
bool ocupado = false;
int protocolo = 0;
// The keys whose cancellation the tax authority registered, for the later consultations.
QSet<QString> canceladas;
// The tax authority's record: the authorised document of each key (with its protocol) and the
// key each number was authorised under (issuer, model, series and number: key positions 7-34).
QHash<QString, QString> autorizadas;
QHash<QString, QString> numerosAutorizados;
// What the tax authority will answer to the sending of each document created (by its key).
QHash<QString, RejeicaoSefaz> rejeicoes;

QString decodificar(const QByteArray& b)
{
    QStringDecoder d("windows-1252");
    return d.isValid() ? d.decode(b) : QString::fromLatin1(b);
}

QByteArray codificar(const QString& t)
{
    QStringEncoder e("windows-1252");
    return e.isValid() ? QByteArray(e.encode(t)) : t.toLatin1();
}

QString procurar(const QString& dir, const QString& nome)
{
    const QDir d(dir);
    for (const QString& n : d.entryList(QDir::Files))
        if (n.compare(nome, Qt::CaseInsensitive) == 0) return d.filePath(n);
    return {};
}

QString logs() { return QDir(pasta).filePath("Logs"); }

void gravar(const QString& caminho, const QByteArray& dados, bool rasgado = false)
{
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    if (rasgado) {
        QFile f(caminho);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(dados.left(dados.size() / 2));
        return;
    }
    const QString aparte = caminho + ".parcial";
    QFile f(aparte);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    f.write(dados);
    f.close();
    QFile::remove(caminho);
    QFile::rename(aparte, caminho);
}

void responderTexto(const QString& texto, bool rasgado = false)
{
    gravar(QDir(pasta).filePath("SAI.TXT"), codificar(texto), rasgado);
}

QJsonObject proximoRoteiro(const QString& comando)
{
    const QString caminho = QDir(pastaControle).filePath("roteiro.json");
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QJsonArray a = QJsonDocument::fromJson(f.readAll()).array();
    f.close();
    for (int i = 0; i < a.size(); ++i) {
        const QJsonObject o = a.at(i).toObject();
        const QString c = o.value("comando").toString();
        if (c.isEmpty() || c.compare(comando, Qt::CaseInsensitive) == 0) {
            a.removeAt(i);
            gravar(caminho, QJsonDocument(a).toJson());
            return o;
        }
    }
    return {};
}

void registrar(const QString& linha, const QString& comando, const QStringList& args)
{
    QJsonObject o;
    o["linha"] = linha;
    o["comando"] = comando;
    o["argumentos"] = QJsonArray::fromStringList(args);
    QFile f(QDir(pastaControle).filePath("registro.jsonl"));
    if (f.open(QIODevice::Append)) f.write(QJsonDocument(o).toJson(QJsonDocument::Compact) + "\n");
}

// NAME(arg, "text, with comma", , 1)
bool separar(const QString& linha, QString* comando, QStringList* args)
{
    const int ab = linha.indexOf('(');
    if (ab <= 0 || !linha.endsWith(')')) return false;
    *comando = linha.left(ab).trimmed();
    const QString corpo = linha.mid(ab + 1, linha.size() - ab - 2);
    QString atual;
    bool aspas = false;
    for (const QChar c : corpo) {
        if (c == '"') aspas = !aspas;
        else if (c == ',' && !aspas) {
            *args << atual.trimmed();
            atual.clear();
        } else atual += c;
    }
    if (!corpo.trimmed().isEmpty() || !args->isEmpty()) *args << atual.trimmed();
    return true;
}

// The emitter's INI reading: [section] key=value, names without regard to case.
QHash<QString, QString> lerIni(const QString& caminho)
{
    QHash<QString, QString> r;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return r;
    QString secao;
    for (QString l : decodificar(f.readAll()).split('\n')) {
        l = l.trimmed();
        if (l.startsWith('[') && l.endsWith(']')) secao = l.mid(1, l.size() - 2).trimmed().toLower();
        else if (const int i = l.indexOf('='); i > 0) r.insert(secao + "/" + l.left(i).trimmed().toLower(), l.mid(i + 1).trimmed());
    }
    return r;
}

QString elemento(const QString& nome, const QString& valor)
{
    QString v = valor;
    v.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
    return "<" + nome + ">" + v + "</" + nome + ">";
}

QString chaveDoArquivo(const QString& caminho)
{
    // The key's characters: digits, and the capitals of an alphanumeric CNPJ.
    const QString n = QFileInfo(caminho).fileName().left(44);
    static const QRegularExpression chave(QStringLiteral("^[0-9]{6}[0-9A-Z]{12}[0-9]{26}$"));
    return chave.match(n).hasMatch() ? n : QString();
}

// The text between <tag> and </tag> of a document, empty when absent.
QString valorTag(const QString& xml, const QString& tag)
{
    const int a = xml.indexOf("<" + tag + ">");
    const int b = xml.indexOf("</" + tag + ">", a);
    return a < 0 || b < 0 ? QString() : xml.mid(a + tag.size() + 2, b - a - tag.size() - 2);
}

// The certificate of the emitter's settings, as it signs with it: its complaint (empty when it
// can sign) and the CNPJ it was issued to (the subject's "NAME:CNPJ", else the ICP-Brasil
// otherName 2.16.76.1.3.3 of its alternative names). Nothing when no certificate is set.
struct CertificadoEmissor
{
    bool configurado = false;
    QString problema, cnpj;
};

CertificadoEmissor lerCertificado()
{
    CertificadoEmissor r;
    const QString config = procurar(pasta, "ACBrMonitor.ini");
    if (config.isEmpty()) return r;
    const auto v = lerIni(config);
    const QString arquivo = v.value("certificado/arquivopfx");
    if (arquivo.isEmpty()) return r;
    r.configurado = true;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        r.problema = "ERRO: Arquivo do certificado não encontrado: " + arquivo;
        return r;
    }
    const QByteArray dados = f.readAll();
    OSSL_PROVIDER_try_load(nullptr, "legacy", 1);
    OSSL_PROVIDER_try_load(nullptr, "default", 1);
    BIO* bio = BIO_new_mem_buf(dados.constData(), int(dados.size()));
    PKCS12* p12 = d2i_PKCS12_bio(bio, nullptr);
    BIO_free(bio);
    EVP_PKEY* chave = nullptr;
    X509* cert = nullptr;
    const QByteArray senha = descriptografarSenhaCertificado(v.value("certificado/senha")).toUtf8();
    const bool ok = p12 && PKCS12_parse(p12, senha.constData(), &chave, &cert, nullptr) == 1 && cert && chave;
    PKCS12_free(p12);
    ERR_clear_error();
    if (!ok) r.problema = "ERRO: Erro ao carregar o certificado digital: senha inválida ou arquivo PFX corrompido";
    else if (v.value("certificado/verificarvalidade") == "1" && X509_cmp_current_time(X509_get0_notAfter(cert)) < 0)
        r.problema = "ERRO: Certificado digital vencido";
    if (cert) {
        char nome[512] = {};
        X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, nome, sizeof nome - 1);
        const QString cn = QString::fromUtf8(nome);
        if (const int i = cn.lastIndexOf(':'); i >= 0) r.cnpj = cn.mid(i + 1).trimmed().toUpper();
        if (r.cnpj.isEmpty()) {
            auto* nomes = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
            ASN1_OBJECT* oid = OBJ_txt2obj("2.16.76.1.3.3", 1);
            for (int i = 0; nomes && i < sk_GENERAL_NAME_num(nomes) && r.cnpj.isEmpty(); ++i) {
                const GENERAL_NAME* g = sk_GENERAL_NAME_value(nomes, i);
                if (g->type == GEN_OTHERNAME && OBJ_cmp(g->d.otherName->type_id, oid) == 0 && g->d.otherName->value &&
                    g->d.otherName->value->type != V_ASN1_BOOLEAN && g->d.otherName->value->type != V_ASN1_NULL) {
                    const ASN1_STRING* t = g->d.otherName->value->value.asn1_string;
                    r.cnpj = QString::fromLatin1(reinterpret_cast<const char*>(ASN1_STRING_get0_data(t)), ASN1_STRING_length(t))
                                 .trimmed()
                                 .toUpper();
                }
            }
            ASN1_OBJECT_free(oid);
            GENERAL_NAMES_free(nomes);
        }
    }
    EVP_PKEY_free(chave);
    X509_free(cert);
    return r;
}

QString problemaCertificado() { return lerCertificado().problema; }

QHash<QString, QString> configuracao()
{
    const QString config = procurar(pasta, "ACBrMonitor.ini");
    return config.isEmpty() ? QHash<QString, QString>() : lerIni(config);
}

DadosCSC dadosCSC()
{
    const auto c = configuracao();
    return {c.value("nfce/idtoken"), c.value("nfce/token")};
}

QJsonObject autoridade()
{
    QFile f(QDir(pastaControle).filePath("autoridade.json"));
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

void criarNFe(const QStringList& args, const QJsonObject& roteiro, bool rasgado)
{
    const QString ini = args.value(0);
    if (!QFileInfo::exists(ini)) {
        responderTexto("ERRO: Arquivo " + ini + " não encontrado.\r\n");
        return;
    }
    const auto v = lerIni(ini);
    auto valor = [&](const QString& s, const QString& k) { return v.value(s.toLower() + "/" + k.toLower()); };
    const QString mod = valor("Identificacao", "mod");
    QString emissao = valor("Identificacao", mod == "65" ? "dEmi" : "dhEmi");
    QDateTime quando = QDateTime::fromString(emissao.left(19), "dd/MM/yyyy HH:mm:ss");
    if (!quando.isValid()) quando = QDateTime::currentDateTime();
    QString tpEmis = valor("Identificacao", "tpEmis");
    if (tpEmis.isEmpty()) tpEmis = "1";
    QString cnpj;
    const QString chave = chaveDoDocumento(v, &cnpj);
    // A field wider than the layout allows makes no key: the emitter's layout check refuses it.
    if (chave.size() != 44) {
        responderTexto("ERRO: Rejeicao 225: Falha no Schema XML do lote de NFe: dados de identificação fora do "
                       "leiaute para a chave de acesso.\r\n");
        return;
    }
    const QString xml = xmlDocumentoNFe(v, chave, quando, tpEmis.left(1), dadosCSC());
    // As the authority: the key, then the schema, then the rules of content.
    RejeicaoSefaz rejeicao = validarChaveAcesso(chave);
    if (!rejeicao.rejeitada()) rejeicao = validarEsquemaNFe(xml, pastaEsquemas);
    if (!rejeicao.rejeitada()) rejeicao = validarDocumentoIni(v);
    rejeicoes.insert(chave, rejeicao);
    const QString destino = QDir(logs()).filePath(chave + "-nfe.xml");
    gravar(destino, xml.toUtf8(), rasgado);
    responderTexto(roteiro.value("saida").toString("OK: " + destino + "\r\n"));
}

// The authority's time stamps carry their offset from UTC (the layout's TDateTimeUTC):
// 2026-12-25T10:47:36-03:00.
QString agoraComFuso()
{
    const QDateTime agora = QDateTime::currentDateTime();
    const int fuso = agora.offsetFromUtc();
    return agora.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QStringLiteral("%1%2:%3")
               .arg(fuso < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(std::abs(fuso) / 3600, 2, 10, QLatin1Char('0'))
               .arg(std::abs(fuso) % 3600 / 60, 2, 10, QLatin1Char('0'));
}

QString protNFe(const QString& chave, const QString& cStat, const QString& xMotivo)
{
    return "<protNFe versao=\"4.00\"><infProt>" + elemento("tpAmb", "2") + elemento("verAplic", "SEFAZ-HOM-4.00") +
           elemento("chNFe", chave) + elemento("dhRecbto", agoraComFuso()) +
           (cStat == "100" ? elemento("nProt", QStringLiteral("1352%1").arg(++protocolo, 11, 10, QChar('0'))) : QString()) +
           elemento("cStat", cStat) + elemento("xMotivo", xMotivo) + "</infProt></protNFe>";
}

QString motivoPadrao(const QString& cStat)
{
    if (cStat == "100") return "Autorizado o uso da NF-e";
    if (cStat == "204") return "Rejeicao: Duplicidade de NF-e";
    if (cStat == "539") return "Rejeicao: Duplicidade de NF-e, com diferenca na Chave de Acesso";
    return "Rejeicao";
}

void arquivar(const QString& chave, const QString& proc);

void autorizar(const QString& xmlPath, const QString& chave, const QString& prot)
{
    QFile f(xmlPath);
    if (!f.open(QIODevice::ReadOnly)) return;
    QString xml = QString::fromUtf8(f.readAll());
    f.close();
    if (xml.contains("<nfeProc")) return;
    xml.remove(QRegularExpression("^<\\?xml[^>]*\\?>"));
    const QString proc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\" "
                         "xmlns=\"http://www.portalfiscal.inf.br/nfe\">" + xml + prot + "</nfeProc>";
    gravar(xmlPath, proc.toUtf8());
    autorizadas.insert(chave, proc);
    numerosAutorizados.insert(chave.mid(6, 28), chave);
    QFile registro(QDir(pastaControle).filePath("autorizadas.jsonl"));
    if (registro.open(QIODevice::Append))
        registro.write(QJsonDocument(QJsonObject{{"chave", chave}, {"nProt", valorTag(prot, "nProt")}}).toJson(QJsonDocument::Compact) +
                       "\n");
    arquivar(chave, proc);
}

// The archive of one document's month: <archive>/<CNPJ>/NFe/<yyyymm>/ (NFCe for model 65); the
// documents in NFe (NFCe) below it, their events in Evento.
QString pastaDoMes(const QString& chave)
{
    const QString tipo = chave.mid(20, 2) == "65" ? "NFCe" : "NFe";
    return QDir(pastaArquivos).filePath(chave.mid(6, 14) + "/" + tipo + "/20" + chave.mid(2, 4) + "/");
}

void arquivar(const QString& chave, const QString& proc)
{
    const QString tipo = chave.mid(20, 2) == "65" ? "NFCe" : "NFe";
    gravar(pastaDoMes(chave) + tipo + "/" + chave + "-nfe.xml", proc.toUtf8());
}

// The condition of use the authority requires in every correction letter, word for word.
const char* const kCondicaoUsoCartaCorrecao =
    "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 de dezembro de 1970 e "
    "pode ser utilizada para regularizacao de erro ocorrido na emissao de documento fiscal, desde que o erro nao "
    "esteja relacionado com: I - as variaveis que determinam o valor do imposto tais como: base de calculo, aliquota, "
    "diferenca de preco, quantidade, valor da operacao ou da prestacao; II - a correcao de dados cadastrais que "
    "implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.";

// A registered event (110111 cancellation, 110110 correction letter) archived with its
// document's month as the authority hands it back: the signed event (a cancellation names the
// document's authorisation protocol, a correction letter carries the condition of use) and the
// authority's registration with its application version and body: <tpEvento><key><nSeqEvento>-
// procEventoNFe.xml. protocoloNota is the authorisation's protocol of the document.
void arquivarEvento(const QString& chave, const QString& tpEvento, int sequencia, const QString& detalhe,
                    const QString& protocoloNota = {})
{
    if (chave.size() != 44) return;
    const bool cancelamento = tpEvento == "110111";
    const QString seq = QStringLiteral("%1").arg(sequencia, 2, 10, QChar('0'));
    // The authority registers events by Brasilia's clock, whatever the zone of this machine: its
    // schema takes the Brazilian zones alone.
    const QString agora =
        QDateTime::currentDateTimeUtc().toOffsetFromUtc(-3 * 3600).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
        QStringLiteral("-03:00");
    const QString id = "ID" + tpEvento + chave + seq;
    const QString protocoloDaNota =
        protocoloNota.isEmpty() ? QStringLiteral("1352%1").arg(++protocolo, 11, 10, QChar('0')) : protocoloNota;
    const QString infEvento =
        "<infEvento Id=\"" + id + "\">" + elemento("cOrgao", chave.left(2)) + elemento("tpAmb", "2") +
        elemento("CNPJ", chave.mid(6, 14)) + elemento("chNFe", chave) + elemento("dhEvento", agora) +
        elemento("tpEvento", tpEvento) + elemento("nSeqEvento", QString::number(sequencia)) + elemento("verEvento", "1.00") +
        "<detEvento versao=\"1.00\">" + elemento("descEvento", cancelamento ? "Cancelamento" : "Carta de Correcao") +
        (cancelamento ? elemento("nProt", protocoloDaNota) + elemento("xJust", detalhe)
                      : elemento("xCorrecao", detalhe) + elemento("xCondUso", QString::fromLatin1(kCondicaoUsoCartaCorrecao))) +
        "</detEvento></infEvento>";
    const QByteArray digest = QCryptographicHash::hash(infEvento.toUtf8(), QCryptographicHash::Sha1).toBase64();
    const QString xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
        "<evento versao=\"1.00\">" + infEvento + assinaturaXML(id, digest) + "</evento><retEvento versao=\"1.00\"><infEvento>" +
        elemento("tpAmb", "2") + elemento("verAplic", "SVRS202612") + elemento("cOrgao", chave.left(2)) +
        elemento("cStat", "135") + elemento("xMotivo", "Evento registrado e vinculado a NF-e") + elemento("chNFe", chave) +
        elemento("tpEvento", tpEvento) + elemento("nSeqEvento", QString::number(sequencia)) + elemento("dhRegEvento", agora) +
        elemento("nProt", QStringLiteral("1352%1").arg(++protocolo, 11, 10, QChar('0'))) +
        "</infEvento></retEvento></procEventoNFe>";
    gravar(pastaDoMes(chave) + "Evento/" + tpEvento + chave + seq + "-procEventoNFe.xml", xml.toUtf8());
}

void enviarNFe(const QStringList& args, const QJsonObject& roteiro, bool rasgado)
{
    const QString xmlPath = args.value(0);
    QFile f(xmlPath);
    if (!f.open(QIODevice::ReadOnly)) {
        responderTexto("ERRO: Arquivo " + xmlPath + " não encontrado.\r\n");
        return;
    }
    const QString xml = QString::fromUtf8(f.readAll());
    f.close();
    QString chave = chaveDoArquivo(xmlPath);
    if (chave.isEmpty()) chave = xml.mid(xml.indexOf("Id=\"NFe") + 7, 44);
    const QString ultimo = args.value(5).toLower();
    const bool sincrono = ultimo == "1" || ultimo == "true";
    // What the tax authority refuses in the key or in the document it was created from, and
    // then a key it authorised before (204) or a number it authorised under another key (539);
    // a scripted answer takes precedence.
    RejeicaoSefaz rejeicao = validarChaveAcesso(chave);
    if (!rejeicao.rejeitada()) rejeicao = rejeicoes.value(chave);
    // The document is signed with the emitter's certificate: the authority wants the issuer's
    // CNPJ root (its first 8 characters) in it.
    if (!rejeicao.rejeitada()) {
        const CertificadoEmissor certificado = lerCertificado();
        if (certificado.configurado && certificado.cnpj.left(8) != chave.mid(6, 8))
            rejeicao = {"213", "Rejeicao: CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital"};
    }
    QString cStat = roteiro.value("cStat").toString(rejeicao.rejeitada() ? rejeicao.cStat : QString());
    if (cStat.isEmpty()) {
        const bool duplicidade = autoridade().value("duplicidade").toBool(true);
        const QString outra = numerosAutorizados.value(chave.mid(6, 28));
        cStat = !duplicidade || outra.isEmpty() ? "100" : outra == chave ? "204" : "539";
    }
    QString xMotivo = roteiro.value("xMotivo").toString(
        rejeicao.rejeitada() && !roteiro.contains("cStat") ? rejeicao.xMotivo : motivoPadrao(cStat));
    if (cStat == "204" && !roteiro.contains("xMotivo"))
        xMotivo += " [nProt:" + valorTag(autorizadas.value(chave), "nProt") + "]";
    const QString prot = protNFe(chave, cStat, xMotivo);
    // The document and the answer text first: the program reads them once the answer file is there.
    if (cStat == "100" && !rasgado) autorizar(xmlPath, chave, prot);
    responderTexto(roteiro.value("saida").toString("[Envio]\r\nCStat=" + cStat + "\r\nXMotivo=" + xMotivo +
                                                   "\r\n[NFe" + chave + "]\r\nChNFe=" + chave + "\r\nCStat=" + cStat +
                                                   "\r\n"));
    if (sincrono) {
        gravar(QDir(logs()).filePath("1-pro-lot.xml"),
               ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><retEnviNFe versao=\"4.00\">" + elemento("tpAmb", "2") +
                elemento("cStat", "104") + elemento("xMotivo", "Lote processado") + prot + "</retEnviNFe>")
                   .toUtf8(),
               rasgado);
    } else {
        const QString nRec = roteiro.value("nRec").toString(QStringLiteral("35%1").arg(++protocolo, 13, 10, QChar('0')));
        gravar(QDir(logs()).filePath(nRec + "-pro-rec.xml"),
               ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><retConsReciNFe versao=\"4.00\">" + elemento("nRec", nRec) +
                elemento("cStat", "104") + elemento("xMotivo", "Lote processado") + prot + "</retConsReciNFe>")
                   .toUtf8(),
               rasgado);
        gravar(QDir(logs()).filePath("1-rec.xml"),
               ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><retEnviNFe versao=\"4.00\">" + elemento("cStat", "103") +
                elemento("xMotivo", "Lote recebido com sucesso") + "<infRec>" + elemento("nRec", nRec) +
                "</infRec></retEnviNFe>")
                   .toUtf8());
    }
}

// The print and the PDF that follows it draw the same document once.
QByteArray pdfDoArquivo(const QString& xmlPath)
{
    static QString ultimo;
    static QByteArray conteudo, pdf;
    QFile f(xmlPath);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray xml = f.readAll();
    if (xmlPath != ultimo || xml != conteudo) {
        ultimo = xmlPath;
        conteudo = xml;
        pdf = pdfDanfe(QString::fromUtf8(xml));
    }
    return pdf;
}

// The PDF of a file that is no document (an event): its text on pages.
QByteArray pdfTexto(const QString& caminho)
{
    QFile f(caminho);
    QTextDocument doc;
    doc.setPlainText(f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : caminho);
    QBuffer saida;
    saida.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&saida);
    doc.print(&pdf);
    return saida.data();
}

// An archived document's PDF goes into the same sub-tree below the PDF folder ([DANFE] PathPDF,
// else <pasta>/PDF); any other file's PDF straight into <pasta>/PDF.
void gerarPDF(const QString& xmlPath, const QJsonObject& roteiro)
{
    const QString nome = QFileInfo(xmlPath).completeBaseName() + ".pdf";
    QString destino = QDir(pasta).filePath("PDF/" + nome);
    const QString raiz = QDir::cleanPath(pastaArquivos) + "/";
    const QString xml = QDir::cleanPath(QFileInfo(xmlPath).absoluteFilePath());
    if (xml.startsWith(raiz)) {
        const QString config = procurar(pasta, "ACBrMonitor.ini");
        QString pdf = config.isEmpty() ? QString() : lerIni(config).value("danfe/pathpdf");
        if (pdf.isEmpty()) pdf = QDir(pasta).filePath("PDF");
        destino = QDir(pdf).filePath(QFileInfo(xml.mid(raiz.size())).path() + "/" + nome);
    }
    QByteArray dados = pdfDoArquivo(xmlPath);
    if (dados.isEmpty()) dados = pdfTexto(xmlPath);
    gravar(destino, dados);
    responderTexto(roteiro.value("saida").toString("OK: Arquivo criado em: " + destino + "\r\n"));
}

// The situation of a key at the authority: cancelled (101), authorised (100, with its
// protocol; the emitter then holds the authorised document in Logs, as when it sent it) or
// unknown (217).
// The authority's words for the answers a script may give a consultation.
QString motivoConsulta(const QString& cStat)
{
    static const QHash<QString, QString> motivos{
        {"100", "Autorizado o uso da NF-e"},
        {"101", "Cancelamento de NF-e homologado"},
        {"108", "Servico Paralisado Momentaneamente (curto prazo)"},
        {"109", "Servico Paralisado sem Previsao"},
        {"217", "Rejeicao: NF-e nao consta na base de dados da SEFAZ"},
        {"656", "Rejeicao: Consumo Indevido"},
    };
    return motivos.value(cStat, "Rejeicao");
}

void consultarNFe(const QStringList& args, const QJsonObject& roteiro, bool rasgado)
{
    const QString cStatRoteiro = roteiro.value("cStat").toString();
    const QString chave = chaveDoArquivo(args.value(0));
    const QString xmlDoc = QDir(logs()).filePath(chave + "-nfe.xml");
    QString proc = autorizadas.value(chave);
    if (proc.isEmpty()) {
        QFile f(xmlDoc);
        if (f.open(QIODevice::ReadOnly)) {
            const QString t = QString::fromUtf8(f.readAll());
            if (t.contains("<nfeProc") && valorTag(t, "cStat") == "100") proc = t;
        }
    }
    // The authority checks the key it is asked about before it looks it up.
    const RejeicaoSefaz recusa = cStatRoteiro.isEmpty() ? validarChaveAcesso(chave) : RejeicaoSefaz{};
    const QString s = !cStatRoteiro.isEmpty() ? cStatRoteiro
                      : recusa.rejeitada()    ? recusa.cStat
                      : canceladas.contains(chave) ? "101"
                      : !proc.isEmpty()            ? "100"
                                                   : "217";
    const QString motivo = roteiro.contains("xMotivo") ? roteiro.value("xMotivo").toString()
                           : recusa.rejeitada()         ? "Rejeicao: " + recusa.xMotivo
                                                        : motivoConsulta(s);
    QString prot;
    if (!proc.isEmpty() && (s == "100" || s == "101")) {
        const int a = proc.indexOf("<protNFe");
        const int b = proc.indexOf("</protNFe>");
        if (a >= 0 && b > a) prot = proc.mid(a, b - a + 10);
        if (s == "100" && autorizadas.contains(chave)) {
            QFile atual(xmlDoc);
            const bool temProtocolo = atual.open(QIODevice::ReadOnly) && atual.readAll().contains("<nfeProc");
            atual.close();
            if (!temProtocolo) {
                gravar(xmlDoc, proc.toUtf8());
                arquivar(chave, proc);
            }
        }
    }
    gravar(QDir(logs()).filePath(chave + "-sit.xml"),
           ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">" +
            elemento("tpAmb", "2") + elemento("cStat", s) + elemento("xMotivo", motivo) + elemento("cUF", chave.left(2)) +
            elemento("chNFe", chave) + prot + "</retConsSitNFe>")
               .toUtf8(),
           rasgado);
    responderTexto("[Consulta]\r\nCStat=" + s + "\r\nXMotivo=" + motivo + "\r\nChNFe=" + chave + "\r\nNProt=" +
                   valorTag(prot, "nProt") + "\r\n");
}


// The DANFE to the queue the emitter's settings name for the model, through the print
// system's client (lp), as the emitter prints to a printer of the system.
void imprimirDanfe(const QString& xmlPath, const QJsonObject& roteiro)
{
    const QByteArray pdf = pdfDoArquivo(xmlPath);
    if (pdf.isEmpty()) {
        responderTexto("ERRO: Arquivo XML inválido ou não encontrado: " + xmlPath + "\r\n");
        return;
    }
    // Only a print server named for it (the tests' and the demo's own), never the machine's.
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER")) {
        responderTexto("ERRO: Nenhum servidor de impressão configurado (CUPS_SERVER).\r\n");
        return;
    }
    const QString chave = chaveDoArquivo(xmlPath);
    const auto c = configuracao();
    const QString fila = chave.mid(20, 2) == "65" ? c.value("nfce/impressorapadrao") : c.value("geral/impressora");
    const QString arquivo = QDir(pastaControle).filePath("danfe-" + chave + ".pdf");
    gravar(arquivo, pdf);
    QStringList a{"-t", "DANFE " + chave};
    if (!fila.isEmpty()) a << "-d" << fila;
    a << arquivo;
    QProcess lp;
    lp.start("lp", a);
    const bool ok = lp.waitForFinished(15000) && lp.exitStatus() == QProcess::NormalExit && lp.exitCode() == 0;
    QFile::remove(arquivo);
    if (!ok) {
        responderTexto("ERRO: Impressora " + fila + ": " + QString::fromLocal8Bit(lp.readAllStandardError()).trimmed() +
                       lp.errorString() + "\r\n");
        return;
    }
    responderTexto(roteiro.value("saida").toString("OK: Impressão enviada\r\n"));
}

void executar(const QString& comando, const QStringList& args, const QJsonObject& roteiro)
{
    const bool rasgado = roteiro.value("acao").toString() == QLatin1String("rasgado");
    const QString c = comando.toLower();
    const QString cStat = roteiro.value("cStat").toString();
    auto ini = [&](const QString& secao, const QString& padrao, const QString& motivo) {
        const QString s = cStat.isEmpty() ? padrao : cStat;
        responderTexto(roteiro.value("saida").toString("[" + secao + "]\r\nCStat=" + s + "\r\nXMotivo=" +
                                                       roteiro.value("xMotivo").toString(motivo) + "\r\n"),
                       rasgado);
    };
    if (c == "nfe.criarnfe") criarNFe(args, roteiro, rasgado);
    else if (c == "nfe.enviarnfe") enviarNFe(args, roteiro, rasgado);
    else if (c == "nfe.imprimirdanfepdf" || c == "nfe.imprimireventopdf") gerarPDF(args.value(0), roteiro);
    else if (c == "nfe.statusservico") {
        const QString problema = problemaCertificado();
        if (!problema.isEmpty() && cStat.isEmpty()) responderTexto(roteiro.value("saida").toString(problema + "\r\n"));
        else ini("Status", "107", "Servico em Operacao");
    }
    else if (c == "nfe.cancelarnfe") {
        const QString cancelada = chaveDoArquivo(args.value(0).trimmed());
        // A key whose cancellation the authority registered has that event already.
        const QString s = !cStat.isEmpty() ? cStat : canceladas.contains(cancelada) ? "573" : "135";
        if (s == "135" || s == "155") {
            canceladas.insert(cancelada);
            // The event names the document's authorisation: the one this authority gave, else
            // the one the document carries, named by the command or kept with the emitter's.
            QString protocoloNota = valorTag(autorizadas.value(cancelada), "nProt");
            for (const QString& caminho : {args.value(0).trimmed(), QDir(logs()).filePath(cancelada + "-nfe.xml")}) {
                QFile nota(caminho);
                if (protocoloNota.isEmpty() && nota.open(QIODevice::ReadOnly))
                    protocoloNota = valorTag(QString::fromUtf8(nota.readAll()), "nProt");
            }
            arquivarEvento(cancelada, "110111", 1, args.value(1), protocoloNota);
        }
        gravar(QDir(pasta).filePath("LOG.TXT"),
               codificar(QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss") + " - Cancelamento: CStat=" + s + "\r\n"));
        ini("Cancelamento", s,
            s == "135"   ? "Evento registrado e vinculado a NF-e"
            : s == "573" ? "Rejeicao: Duplicidade de Evento"
                         : "Rejeicao: Prazo de Cancelamento superior ao previsto na Legislacao");
    }
    else if (c == "nfe.enviarevento") {
        gravar(QDir(logs()).filePath("1-ped-eve.xml"),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><envEvento versao=\"1.00\"><idLote>1</idLote></envEvento>");
        const auto e = lerIni(args.value(0));
        if (cStat.isEmpty() || cStat == "135")
            arquivarEvento(e.value("evento001/chnfe").trimmed(), e.value("evento001/tpevento", "110110"),
                           qMax(1, e.value("evento001/nseqevento").toInt()), e.value("evento001/xcorrecao"));
        ini("Evento001", "135", "Evento registrado e vinculado a NF-e");
    } else if (c == "nfe.inutilizarnfe") ini("Inutilizacao", "102", "Inutilizacao de numero homologado");
    else if (c == "nfe.consultarnfe") consultarNFe(args, roteiro, rasgado);
    else if (c == "nfe.imprimirdanfe") imprimirDanfe(args.value(0), roteiro);
    else responderTexto("ERRO: Comando não reconhecido: " + comando + "\r\n");
}

void verificar()
{
    if (ocupado) return;
    const QString caminho = procurar(pasta, "ENT.TXT");
    if (caminho.isEmpty()) return;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QByteArray conteudo = f.readAll();
    f.close();
    // A command still being written is taken once its line is whole.
    if (!conteudo.endsWith('\n')) return;
    QFile::remove(caminho);
    const QString linha = decodificar(conteudo).trimmed();
    QString comando;
    QStringList args;
    if (!separar(linha, &comando, &args)) {
        registrar(linha, {}, {});
        responderTexto("ERRO: Comando inválido: " + linha + "\r\n");
        return;
    }
    registrar(linha, comando, args);
    const QJsonObject roteiro = proximoRoteiro(comando);
    const QString acao = roteiro.value("acao").toString("responder");
    if (acao == QLatin1String("semResposta")) return;
    const bool envio = comando.compare("NFE.ENVIARNFE", Qt::CaseInsensitive) == 0;
    if (envio && !roteiro.contains("atrasoMs") && autoridade().value("reter").toBool()) {
        // The authority holds the send until it is released; the emitter waits with it.
        ocupado = true;
        auto* espera = new QTimer;
        espera->setInterval(20);
        QObject::connect(espera, &QTimer::timeout, [espera, comando, args, roteiro] {
            if (autoridade().value("reter").toBool()) return;
            espera->stop();
            espera->deleteLater();
            executar(comando, args, roteiro);
            ocupado = false;
            verificar();
        });
        espera->start();
        return;
    }
    const int atraso = roteiro.contains("atrasoMs") || !envio ? roteiro.value("atrasoMs").toInt(0)
                                                              : autoridade().value("atrasoMs").toInt(0);
    if (atraso <= 0) {
        executar(comando, args, roteiro);
        return;
    }
    // Busy with this command: the next one waits in ENT.TXT, as with the emitter.
    ocupado = true;
    QTimer::singleShot(atraso, [comando, args, roteiro] {
        executar(comando, args, roteiro);
        ocupado = false;
        verificar();
    });
}
}

int main(int argc, char** argv)
{
    // Its documents are drawn (the PDF of the DANFE) without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bool sairComStdin = false;
    const QStringList a = app.arguments();
    for (int i = 1; i < a.size(); ++i) {
        if (a[i] == "--pasta" && i + 1 < a.size()) pasta = a[++i];
        else if (a[i] == "--arquivos" && i + 1 < a.size()) pastaArquivos = a[++i];
        else if (a[i] == "--controle" && i + 1 < a.size()) pastaControle = a[++i];
        else if (a[i] == "--esquemas" && i + 1 < a.size()) pastaEsquemas = a[++i];
        else if (a[i] == "--sair-com-stdin") sairComStdin = true;
        else {
            std::fprintf(stderr, "uso: %s [--pasta DIR] [--arquivos DIR] [--controle DIR] [--esquemas DIR] [--sair-com-stdin]\n", argv[0]);
            return 2;
        }
    }
    if (pasta.isEmpty()) pasta = QGuiApplication::applicationDirPath();
    if (pastaArquivos.isEmpty()) pastaArquivos = QDir(pasta).filePath("Arqs");
    if (pastaControle.isEmpty()) pastaControle = pasta;
    if (pastaEsquemas.isEmpty()) pastaEsquemas = QStringLiteral(QV_ESQUEMAS_NFE);
    QDir().mkpath(pasta);
    QDir().mkpath(logs());
    QDir().mkpath(pastaControle);

    // The schema is read before the first command, as the emitter loads its own at start.
    if (!prepararEsquemaNFe(pastaEsquemas)) std::fprintf(stderr, "esquema ilegível em %s\n", qPrintable(pastaEsquemas));

    QFileSystemWatcher vigia({pasta});
    QObject::connect(&vigia, &QFileSystemWatcher::directoryChanged, [] { verificar(); });
    QTimer relogio;
    QObject::connect(&relogio, &QTimer::timeout, &verificar);
    relogio.start(250);
    std::unique_ptr<QSocketNotifier> entrada;
    if (sairComStdin) {
        entrada = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(entrada.get(), &QSocketNotifier::activated, [&] {
            char b[256];
            if (::read(STDIN_FILENO, b, sizeof b) <= 0) app.quit();
        });
    }
    QTimer::singleShot(0, &verificar);
    std::printf("pronto\n");
    std::fflush(stdout);
    return app.exec();
}
