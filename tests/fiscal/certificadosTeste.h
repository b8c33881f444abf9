#pragma once
// A1 certificates made for a test with the OpenSSL command line: a self-signed certificate
// whose subject names a company and its CNPJ as ICP-Brasil certificates do, sealed with its key
// into a PKCS#12 file under a password. Nothing is kept between runs.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

inline constexpr const char* kCNPJCertificado = "12345678000195";
inline constexpr const char* kTitularCertificado = "PADARIA SAO JOAO LTDA";

inline bool rodarOpenSSL(const QStringList& argumentos, const QString& pasta)
{
    QProcess p;
    p.setWorkingDirectory(pasta);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), argumentos);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// dias: how long it is valid from now; -1 makes one that ended yesterday. Answers the .pfx path,
// empty when OpenSSL failed.
inline QString criarCertificadoA1(const QString& pasta, const QString& nome, const QString& senha, int dias = 365)
{
    QDir().mkpath(pasta);
    const QString chave = nome + ".key", csr = nome + ".csr", cert = nome + ".crt", pfx = nome + ".pfx";
    const QString assunto = QStringLiteral("/C=BR/O=ICP-Brasil/CN=%1:%2").arg(kTitularCertificado, kCNPJCertificado);
    if (!rodarOpenSSL({"req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", chave, "-out", csr, "-subj", assunto}, pasta) ||
        !rodarOpenSSL({"x509", "-req", "-in", csr, "-signkey", chave, "-days", QString::number(dias), "-out", cert}, pasta) ||
        !rodarOpenSSL({"pkcs12", "-export", "-inkey", chave, "-in", cert, "-out", pfx, "-passout", "pass:" + senha}, pasta))
        return {};
    QFile::remove(QDir(pasta).filePath(chave));
    return QDir(pasta).filePath(pfx);
}
