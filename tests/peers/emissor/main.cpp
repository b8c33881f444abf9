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
// default <pasta>), --sair-com-stdin (ends when its standard input closes).
//
// In the control folder:
//   roteiro.json   a JSON array of answers; each command takes the first one whose "comando"
//                  equals its name ignoring case, or that names none:
//                  {"comando", "acao": "responder" | "semResposta" | "rasgado",
//                   "atrasoMs", "cStat", "xMotivo", "nRec", "saida" (the whole SAI.TXT)}
//                  Without one a command succeeds (authorised 100, service 107, event 135 ...).
//                  A cancellation answered 135 or 155 (the default) is remembered: the later
//                  consultations of that key answer 101 in its situation file Logs/<key>-sit.xml.
//   registro.jsonl every command taken, one JSON object per line: {"linha", "comando", "argumentos"}
//
// Like the tax authority, it refuses what breaks the national rules (validacaoDocumento.h): a
// document INI whose key fields do not fit the layout is refused when created ("ERRO: Rejeicao
// 225"); a key with a state outside the 27, a month outside 1 to 12, a CNPJ or check digit that
// fails, another model, and a document breaking rule 629, 531 to 534 or 610 are answered with
// the authority's rejection code when sent, unless the script names the cStat. The CNPJ's
// letters stay in the key.
//
// Like the emitter, it reads its own settings file (ACBrMonitor.ini in its folder): when
// [Certificado] ArquivoPFX names a certificate, the service status opens that PKCS#12 file with
// the password of [Certificado] Senha (undoing the program's scrambling) and answers an error
// instead of 107 when it cannot, or, with VerificarValidade=1, when the certificate has expired.

#include <QCoreApplication>
#include <QDateTime>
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

#include "fiscal/emissor/funcaoACBrCertificadoCriptografiaBruta.h"
#include "validacaoDocumento.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

#include <cstdio>
#include <unistd.h>

namespace {
QString pasta, pastaArquivos, pastaControle;
bool ocupado = false;
int protocolo = 0;
// The keys whose cancellation the tax authority registered, for the later consultations.
QSet<QString> canceladas;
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

// The emitter's complaint about its certificate, empty when it can sign with it.
QString problemaCertificado()
{
    const QString config = procurar(pasta, "ACBrMonitor.ini");
    if (config.isEmpty()) return {};
    const auto v = lerIni(config);
    const QString arquivo = v.value("certificado/arquivopfx");
    if (arquivo.isEmpty()) return {};
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return "ERRO: Arquivo do certificado não encontrado: " + arquivo;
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
    QString r;
    if (!ok) r = "ERRO: Erro ao carregar o certificado digital: senha inválida ou arquivo PFX corrompido";
    else if (v.value("certificado/verificarvalidade") == "1" && X509_cmp_current_time(X509_get0_notAfter(cert)) < 0)
        r = "ERRO: Certificado digital vencido";
    EVP_PKEY_free(chave);
    X509_free(cert);
    return r;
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
    RejeicaoSefaz rejeicao = validarChaveAcesso(chave);
    if (!rejeicao.rejeitada()) rejeicao = validarDocumentoIni(v);
    rejeicoes.insert(chave, rejeicao);
    QString vnf = valor("Total", "vNF");
    if (vnf.isEmpty()) vnf = valor("Total", "ValorNota");
    const QString nome = valor("Emitente", mod == "65" ? "Razao" : "xNome");
    const QString xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe" +
        chave + "\" versao=\"4.00\"><ide>" + elemento("cUF", chave.left(2)) + elemento("cNF", chave.mid(35, 8)) +
        elemento("natOp", valor("Identificacao", "natOp")) + elemento("mod", mod) +
        elemento("serie", valor("Identificacao", "serie")) + elemento("nNF", valor("Identificacao", "nNF")) +
        elemento("dhEmi", quando.toString(Qt::ISODate)) + elemento("tpEmis", tpEmis) + elemento("cDV", chave.right(1)) +
        elemento("tpAmb", valor("Identificacao", "tpAmb")) + "</ide><emit>" + elemento("CNPJ", cnpj) +
        elemento("xNome", nome) + "</emit><total><ICMSTot>" + elemento("vNF", vnf) +
        "</ICMSTot></total></infNFe></NFe>";
    const QString destino = QDir(logs()).filePath(chave + "-nfe.xml");
    gravar(destino, xml.toUtf8(), rasgado);
    responderTexto(roteiro.value("saida").toString("OK: " + destino + "\r\n"));
}

QString protNFe(const QString& chave, const QString& cStat, const QString& xMotivo)
{
    return "<protNFe versao=\"4.00\"><infProt>" + elemento("tpAmb", "2") + elemento("chNFe", chave) +
           elemento("dhRecbto", QDateTime::currentDateTime().toString(Qt::ISODate)) +
           elemento("nProt", cStat == "100" ? QStringLiteral("1352%1").arg(++protocolo, 11, 10, QChar('0')) : QString()) +
           elemento("cStat", cStat) + elemento("xMotivo", xMotivo) + "</infProt></protNFe>";
}

QString motivoPadrao(const QString& cStat)
{
    if (cStat == "100") return "Autorizado o uso da NF-e";
    if (cStat == "204") return "Rejeicao: Duplicidade de NF-e";
    if (cStat == "539") return "Rejeicao: Duplicidade de NF-e, com diferenca na Chave de Acesso";
    return "Rejeicao";
}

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
    const QString cnpj = valorTag(xml, "CNPJ");
    const QString tipo = chave.mid(20, 2) == "65" ? "NFCe" : "NFe";
    const QString mes = "20" + chave.mid(2, 4);
    gravar(QDir(pastaArquivos).filePath(cnpj + "/" + tipo + "/" + mes + "/" + chave + "-nfe.xml"), proc.toUtf8());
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
    // What the tax authority refuses in the key or in the document it was created from; a
    // scripted answer takes precedence.
    RejeicaoSefaz rejeicao = validarChaveAcesso(chave);
    if (!rejeicao.rejeitada()) rejeicao = rejeicoes.value(chave);
    const QString cStat = roteiro.value("cStat").toString(rejeicao.rejeitada() ? rejeicao.cStat : "100");
    const QString xMotivo = roteiro.value("xMotivo").toString(
        rejeicao.rejeitada() && !roteiro.contains("cStat") ? rejeicao.xMotivo : motivoPadrao(cStat));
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
    gravar(destino, "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Count 0/Kids[]>>endobj\n"
                    "trailer<</Root 1 0 R>>\n%%EOF\n");
    responderTexto(roteiro.value("saida").toString("OK: Arquivo criado em: " + destino + "\r\n"));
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
    else if (c == "nfe.imprimirdanfe") responderTexto(roteiro.value("saida").toString("OK: Impressão enviada\r\n"));
    else if (c == "nfe.imprimirdanfepdf" || c == "nfe.imprimireventopdf") gerarPDF(args.value(0), roteiro);
    else if (c == "nfe.statusservico") {
        const QString problema = problemaCertificado();
        if (!problema.isEmpty() && cStat.isEmpty()) responderTexto(roteiro.value("saida").toString(problema + "\r\n"));
        else ini("Status", "107", "Servico em Operacao");
    }
    else if (c == "nfe.cancelarnfe") {
        const QString s = cStat.isEmpty() ? "135" : cStat;
        if (s == "135" || s == "155") canceladas.insert(chaveDoArquivo(args.value(0).trimmed()));
        gravar(QDir(pasta).filePath("LOG.TXT"),
               codificar(QDateTime::currentDateTime().toString("dd/MM/yyyy HH:mm:ss") + " - Cancelamento: CStat=" + s + "\r\n"));
        ini("Cancelamento", s, s == "135" ? "Evento registrado e vinculado a NF-e" : "Rejeicao: Prazo de Cancelamento superior ao previsto na Legislacao");
    }
    else if (c == "nfe.enviarevento") {
        gravar(QDir(logs()).filePath("1-ped-eve.xml"),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><envEvento versao=\"1.00\"><idLote>1</idLote></envEvento>");
        ini("Evento001", "135", "Evento registrado e vinculado a NF-e");
    } else if (c == "nfe.inutilizarnfe") ini("Inutilizacao", "102", "Inutilizacao de numero homologado");
    else if (c == "nfe.consultarnfe") {
        const QString chave = chaveDoArquivo(args.value(0));
        const QString xmlDoc = QDir(logs()).filePath(chave + "-nfe.xml");
        QFile f(xmlDoc);
        const bool autorizado = f.open(QIODevice::ReadOnly) && f.readAll().contains("<nfeProc");
        const QString s = !cStat.isEmpty() ? cStat : canceladas.contains(chave) ? "101" : autorizado ? "100" : "217";
        const QString motivo = s == "100"   ? "Autorizado o uso da NF-e"
                               : s == "101" ? "Cancelamento de NF-e homologado"
                                            : "Rejeicao: NF-e nao consta na base de dados da SEFAZ";
        gravar(QDir(logs()).filePath(chave + "-sit.xml"),
               ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><retConsSitNFe versao=\"4.00\">" + elemento("cStat", s) +
                elemento("xMotivo", motivo) + elemento("chNFe", chave) + "</retConsSitNFe>")
                   .toUtf8());
        ini("Consulta", s, motivo);
    } else responderTexto("ERRO: Comando não reconhecido: " + comando + "\r\n");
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
    const int atraso = roteiro.value("atrasoMs").toInt(0);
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
    QCoreApplication app(argc, argv);
    bool sairComStdin = false;
    const QStringList a = app.arguments();
    for (int i = 1; i < a.size(); ++i) {
        if (a[i] == "--pasta" && i + 1 < a.size()) pasta = a[++i];
        else if (a[i] == "--arquivos" && i + 1 < a.size()) pastaArquivos = a[++i];
        else if (a[i] == "--controle" && i + 1 < a.size()) pastaControle = a[++i];
        else if (a[i] == "--sair-com-stdin") sairComStdin = true;
        else {
            std::fprintf(stderr, "uso: %s [--pasta DIR] [--arquivos DIR] [--controle DIR] [--sair-com-stdin]\n", argv[0]);
            return 2;
        }
    }
    if (pasta.isEmpty()) pasta = QCoreApplication::applicationDirPath();
    if (pastaArquivos.isEmpty()) pastaArquivos = QDir(pasta).filePath("Arqs");
    if (pastaControle.isEmpty()) pastaControle = pasta;
    QDir().mkpath(pasta);
    QDir().mkpath(logs());
    QDir().mkpath(pastaControle);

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
