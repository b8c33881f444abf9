/*
 * Opens an A1 certificate file and reduces it to a plain record of state, holder, CNPJ and dates,
 * words that record for the user, keeps the private copy and asks the emitter for the service
 * status. Reading and wording are separate: the reader shows nothing, and the message functions
 * look only at the record, so its estado has to be right on each return path. No certificate or
 * key stays open between calls. The status query uses none of this data; it depends on the
 * emitter's folder, its command queue and its answer file.
 */
#include "fiscal/emissor/certificadoDigital.h"

#include "core/text/formato/formatoRegional.h"
#include "core/text/funcaoCNPJCPF.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "fiscal/emissor/comandosEmissor.h"
#include "fiscal/emissor/esperasEmissor.h"
#include "fiscal/emissor/filaEmissor.h"
#include "platform/arquivos.h"
#include "platform/pastaPrograma.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace {
// The ICP-Brasil field of a company certificate's alternative names that holds its CNPJ.
constexpr const char* kOidCNPJ = "2.16.76.1.3.3";

// Certificates sold for years were sealed with ciphers OpenSSL 3 keeps in its legacy
// provider; loaded once so that such a file opens like a new one.
void carregarProvedores()
{
    // The lock makes a second thread wait until both loads are done instead of parsing too early.
    // The results are ignored, so a machine without the legacy module can still open files sealed
    // with newer ciphers; the final 1 keeps OpenSSL's fallback providers enabled.
    static QMutex m;
    static bool feito = false;
    QMutexLocker l(&m);
    if (feito) return;
    feito = true;
    OSSL_PROVIDER_try_load(nullptr, "legacy", 1);
    OSSL_PROVIDER_try_load(nullptr, "default", 1);
}

// Takes the newest entry of the thread's error queue and empties the queue, so a later call cannot
// report this one's reason. Empty text when nothing was queued.
QString erroOpenSSL()
{
    char b[256] = {};
    const unsigned long e = ERR_peek_last_error();
    ERR_clear_error();
    if (!e) return {};
    ERR_error_string_n(e, b, sizeof b);
    return QString::fromLatin1(b);
}

// A null time is refused first because ASN1_TIME_to_tm would fill in the current time for it.
// struct tm counts years from 1900 and months from 0: tm_year 125 with tm_mon 0 is January 2025.
QDateTime dataASN1(const ASN1_TIME* t)
{
    struct tm tm = {};
    if (!t || ASN1_TIME_to_tm(t, &tm) != 1) return {};
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QTime(tm.tm_hour, tm.tm_min, tm.tm_sec),
                     Qt::UTC);
}

// OpenSSL allocates the UTF-8 buffer and the caller must release it with OPENSSL_free; a negative
// length means failure, with nothing to release.
QString textoASN1(const ASN1_STRING* s)
{
    if (!s) return {};
    unsigned char* utf8 = nullptr;
    const int n = ASN1_STRING_to_UTF8(&utf8, s);
    if (n < 0) return {};
    const QString r = QString::fromUtf8(reinterpret_cast<const char*>(utf8), n);
    OPENSSL_free(utf8);
    return r;
}

// Takes the first common name of the subject. The name, entry and data are borrowed from the
// certificate, so none is freed here.
QString nomeComum(X509* c)
{
    X509_NAME* n = X509_get_subject_name(c);
    const int i = X509_NAME_get_index_by_NID(n, NID_commonName, -1);
    return i < 0 ? QString() : textoASN1(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(n, i)));
}

// The decoded list belongs to this function, hence the smart pointer with OpenSSL's own release
// function. The search goes on past entries of another type or OID and stops at the first one that
// gives text.
QString cnpjAlternativo(X509* c)
{
    std::unique_ptr<GENERAL_NAMES, void (*)(GENERAL_NAMES*)> nomes(
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(c, NID_subject_alt_name, nullptr, nullptr)), GENERAL_NAMES_free);
    if (!nomes) return {};
    ASN1_OBJECT* oid = OBJ_txt2obj(kOidCNPJ, 1);
    QString r;
    for (int i = 0; i < sk_GENERAL_NAME_num(nomes.get()) && r.isEmpty(); ++i) {
        const GENERAL_NAME* g = sk_GENERAL_NAME_value(nomes.get(), i);
        if (g->type != GEN_OTHERNAME || OBJ_cmp(g->d.otherName->type_id, oid) != 0) continue;
        const ASN1_TYPE* v = g->d.otherName->value;
        if (v && (v->type == V_ASN1_OCTET_STRING || v->type == V_ASN1_UTF8STRING || v->type == V_ASN1_PRINTABLESTRING ||
                  v->type == V_ASN1_IA5STRING))
            r = caracteresDocumento(textoASN1(v->value.asn1_string));
    }
    ASN1_OBJECT_free(oid);
    return r;
}
}

// With the limit at 30, a certificate with 30 days left warns and one with 31 does not. An expired
// one is not "soon": valido() already excludes it.
bool InfoCertificado::venceEmBreve() const { return valido() && diasRestantes <= kDiasAvisoVencimento; }

// The record starts as ArquivoInexistente, so a blank path, a folder or a file that cannot be
// opened returns with that state and no OpenSSL detail.
InfoCertificado lerCertificadoA1(const QString& arquivo, const QString& senha, const QDateTime& agora)
{
    InfoCertificado info;
    QFile f(arquivo);
    if (arquivo.trimmed().isEmpty() || !QFileInfo(arquivo).isFile() || !f.open(QIODevice::ReadOnly)) return info;
    const QByteArray dados = f.readAll();
    carregarProvedores();
    // Errors left by earlier OpenSSL calls are dropped, so detalhe can only describe this file.
    ERR_clear_error();
    // The BIO reads straight from the bytes of dados without copying them, so dados must outlive
    // it. The parsed PKCS12 stands on its own, which is why the BIO can go at once.
    BIO* bio = BIO_new_mem_buf(dados.constData(), int(dados.size()));
    PKCS12* p12 = d2i_PKCS12_bio(bio, nullptr);
    BIO_free(bio);
    // Set ahead of both failure returns below; each later outcome overwrites it.
    info.estado = EstadoCertificado::SenhaIncorreta;
    if (!p12) {
        info.detalhe = erroOpenSSL();
        return info;
    }
    EVP_PKEY* chave = nullptr;
    X509* cert = nullptr;
    const QByteArray s = senha.toUtf8();
    // On success the key and certificate become this function's to free, independent of p12. On
    // failure neither is handed over, so the early return frees only p12.
    const bool aberto = PKCS12_parse(p12, s.constData(), &chave, &cert, nullptr) == 1;
    PKCS12_free(p12);
    if (!aberto) {
        info.detalhe = erroOpenSSL();
        return info;
    }
    if (!cert || !chave) {
        info.estado = EstadoCertificado::SemCertificado;
    } else {
        const QString cn = nomeComum(cert);
        // An ICP-Brasil company certificate names itself "RAZAO SOCIAL:CNPJ".
        const int doisPontos = cn.lastIndexOf(QLatin1Char(':'));
        // "LOJA LTDA:12345678000195" has its last colon at 9, giving the holder "LOJA LTDA".
        // Without a colon, or with one at position 0, the whole name is kept.
        info.titular = (doisPontos > 0 ? cn.left(doisPontos) : cn).trimmed();
        info.cnpj = cnpjAlternativo(cert);
        if (info.cnpj.isEmpty() && doisPontos > 0) {
            // What follows the colon can be anything, so it counts as a CNPJ only when it passes
            // validarCNPJ; otherwise cnpj stays empty.
            const QString c = caracteresDocumento(cn.mid(doisPontos + 1));
            if (validarCNPJ(c)) info.cnpj = c;
        }
        info.validoDe = dataASN1(X509_get0_notBefore(cert));
        info.validoAte = dataASN1(X509_get0_notAfter(cert));
        // daysTo counts midnights, not 24-hour spans: from 10 June 23:00 to 11 June 01:00 UTC is 1
        // day, and 0 means the end falls on the same date.
        info.diasRestantes = info.validoAte.isValid() ? int(agora.daysTo(info.validoAte)) : 0;
        // The state compares full moments, so on its last day a certificate stays Valido, with 0
        // days left, until the exact time of its end.
        if (info.validoAte.isValid() && agora > info.validoAte) info.estado = EstadoCertificado::Vencido;
        else if (info.validoDe.isValid() && agora < info.validoDe) info.estado = EstadoCertificado::AindaNaoValido;
        else info.estado = EstadoCertificado::Valido;
    }
    // Reached with either pointer possibly null, which both release functions accept.
    EVP_PKEY_free(chave);
    X509_free(cert);
    return info;
}

QString mensagemCertificado(const InfoCertificado& info)
{
    // The UTC moment becomes local time before its date is taken: an end at 01:00 UTC on 11 June
    // is shown as 10/06 on a workstation at UTC-3.
    const QString ate = info.validoAte.isValid() ? localeBR().toString(info.validoAte.toLocalTime().date(), QStringLiteral("dd/MM/yyyy"))
                                                 : QString();
    switch (info.estado) {
    case EstadoCertificado::ArquivoInexistente: return QStringLiteral("O arquivo não existe no caminho informado.");
    case EstadoCertificado::SenhaIncorreta:
        return QStringLiteral("Não foi possível abrir o certificado digital: a senha está incorreta ou o arquivo não é um "
                              "certificado A1 (.pfx).");
    case EstadoCertificado::SemCertificado:
        return QStringLiteral("O arquivo escolhido não contém um certificado digital com a sua chave.");
    case EstadoCertificado::Vencido:
        return QStringLiteral("O certificado digital venceu em %1. Adquira um novo certificado para emitir notas fiscais.").arg(ate);
    case EstadoCertificado::AindaNaoValido: return QStringLiteral("O certificado digital ainda não está em sua validade.");
    case EstadoCertificado::Valido: break;
    }
    // Only Valido gets this far, since the other states returned inside the switch.
    if (!info.venceEmBreve()) return {};
    if (info.diasRestantes <= 0) return QStringLiteral("Atenção: o certificado digital vence hoje (%1). Providencie a renovação!").arg(ate);
    return QStringLiteral("Atenção: o certificado digital vence em %1 dia(s), em %2. Providencie a renovação!")
        .arg(info.diasRestantes)
        .arg(ate);
}

// Needs only a readable end date, so an expired certificate still gets its summary. The texts go
// into one arg() call, which fills the markers in a single pass; a "%2" inside the holder's name
// is therefore not taken for a marker.
QString resumoCertificado(const InfoCertificado& info)
{
    if (!info.validoAte.isValid()) return {};
    return QStringLiteral("Titular: %1\nCNPJ: %2\nValidade: %3 a %4")
        .arg(info.titular, info.cnpj.isEmpty() ? QStringLiteral("não informado") : formatarCNPJCPF(info.cnpj),
             localeBR().toString(info.validoDe.toLocalTime().date(), QStringLiteral("dd/MM/yyyy")),
             localeBR().toString(info.validoAte.toLocalTime().date(), QStringLiteral("dd/MM/yyyy")));
}

QString caminhoCertificadoPrivado() { return caminhoPrograma(QStringLiteral("certificado/certificado.pfx")); }

bool copiarCertificadoPrivado(const QString& origem, QString* erro)
{
    const QString destino = caminhoCertificadoPrivado();
    const QFileInfo o(origem);
    // canonicalFilePath resolves links but is empty for a missing file. Without exists(), a
    // missing source and a missing copy would compare equal and be reported as success.
    if (o.canonicalFilePath() == QFileInfo(destino).canonicalFilePath() && o.exists()) {
        QFile::setPermissions(destino, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return true;
    }
    const QString pasta = QFileInfo(destino).absolutePath();
    // The mode is set on each call, so a folder that already existed with wider rights is narrowed
    // too.
    if (!QDir().mkpath(pasta) || ::chmod(QFile::encodeName(pasta).constData(), 0700) != 0) {
        if (erro) *erro = QStringLiteral("Não foi possível preparar a pasta do certificado: ") + pasta;
        return false;
    }
    // Beside the copy (same folder, owner only) and renamed over it once whole.
    const QString novo = pasta + QStringLiteral("/.certificado.pfx.novo");
    QFile::remove(novo);
    if (!copiarArquivoDuravel(origem, novo, erro)) return false;
    // Rights are narrowed before the rename, so the file never stands under its final name with
    // wider ones.
    QFile::setPermissions(novo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The system's rename replaces an existing destination in one step, while QFile::rename
    // refuses when the target exists.
    if (::rename(QFile::encodeName(novo).constData(), QFile::encodeName(destino).constData()) != 0) {
        QFile::remove(novo);
        if (erro) *erro = QStringLiteral("Não foi possível gravar o certificado em ") + destino;
        return false;
    }
    sincronizarPasta(pasta);
    return true;
}

// One deadline covers sending and waiting: if sending takes 3000 of 14000 ms, 11000 remain for the
// answer, and never less than 0. respondeu stays false when the command was not written or no
// answer came; it can be true with cStat empty, and then ok() is false.
ResultadoStatusServico consultarStatusServico(int prazoMs)
{
    QElapsedTimer t;
    t.start();
    ResultadoStatusServico r;
    const QString pasta = pastasEmissor().emissor;
    QDir().mkpath(pasta);
    if (!filaEmissor().enviarEEsperar(comandoStatusServico()).gravado) return r;
    const QString sai =
        esperarRespostaEmissor(pasta, {QLatin1String(kArquivoResposta)}, int(qMax<qint64>(0, prazoMs - t.elapsed())));
    if (sai.isEmpty()) return r;
    r.respondeu = true;
    r.cStat = lerRespostaINI(pasta, QStringLiteral("Status"), QStringLiteral("CStat"));
    // An answer still being written: read once more when it changes.
    if (r.cStat.isEmpty() && esperarMudanca(sai, 1000))
        r.cStat = lerRespostaINI(pasta, QStringLiteral("Status"), QStringLiteral("CStat"));
    // Read after the possible second look, so the text kept is the later one.
    lerTextoEmissor(sai, &r.resposta);
    return r;
}
