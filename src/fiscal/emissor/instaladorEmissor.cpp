/*
 * Downloads the emitter's installer into one file of the program's folder, checks it against the
 * configured SHA-256 digest and installs it according to its content. The digest is checked twice:
 * baixarInstalador compares the received bytes before writing them, and executarInstalador
 * compares the file on disk again, since it may have been left by an earlier run. The first bytes
 * then choose between unpacking a ZIP archive, refusing a Windows program and starting anything
 * else. Failures return false, with the text for the operator in erro when the caller passed one.
 */
#include "fiscal/emissor/instaladorEmissor.h"

#include "core/cloud/httpCliente.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/startup/funcaoVersaoExe.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "platform/pastaPrograma.h"
#include "platform/processos/processos.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSaveFile>
#include <QUrl>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace {
// 512 MiB, or 536870912 bytes. The answer's body is held in memory as a whole, so the limit bounds
// that too.
constexpr qint64 kTamanhoMaximo = 512LL * 1024 * 1024;

QString configuracao(const char* chave)
{
    // A missing key and a value of blanks both come out as empty text, which the callers treat as
    // not configured.
    return lerINIString(QLatin1String(kSecaoEmissor), QLatin1String(chave), QLatin1String(kArquivoEmitente), QString())
        .trimmed();
}

// Lower case to match toHex(), so a digest typed in capitals is accepted too.
QByteArray digestoEsperado() { return configuracao("SHA256Instalador").toLower().toLatin1(); }

bool digestoConfere(const QByteArray& dados, QString* erro)
{
    const QByteArray esperado = digestoEsperado();
    // SHA-256 written in hexadecimal has 64 digits. A missing or cut digest is refused here, so
    // without a configured digest no installer is accepted.
    if (esperado.size() != 64) {
        if (erro) *erro = QStringLiteral("O código de verificação (SHA-256) do instalador não está configurado.");
        return false;
    }
    if (QCryptographicHash::hash(dados, QCryptographicHash::Sha256).toHex() != esperado) {
        if (erro)
            *erro = QStringLiteral("O arquivo baixado não confere com o código de verificação do instalador e não será "
                                   "executado.");
        return false;
    }
    return true;
}

// Encrypted, except a server on this machine (a local mirror, the tests).
bool enderecoAceito(const QUrl& u)
{
    // The host is compared without its port, so plain http to localhost on any port passes, while
    // another machine on the local network needs https.
    if (u.scheme() == QLatin1String("https")) return true;
    return u.scheme() == QLatin1String("http") &&
           (u.host() == QLatin1String("127.0.0.1") || u.host() == QLatin1String("localhost") || u.host() == QLatin1String("::1"));
}
}

QString arquivoInstalador() { return caminhoPrograma(QStringLiteral("instalador_acbr_v") + obterVersaoExe()); }

bool instaladorPresente() { return QFile::exists(arquivoInstalador()); }

QString urlInstalador()
{
    // Trailing slashes are dropped so that the joined path has just one: a base ending in
    // "/files//" gives "/files/download/instalador_acbr.exe".
    QString base = configuracao("EnderecoDownload");
    if (base.isEmpty()) return {};
    while (base.endsWith('/')) base.chop(1);
    return base + QStringLiteral("/download/instalador_acbr.exe");
}

bool baixarInstalador(QString* erro)
{
    // Removed before any check that can fail, so an early return leaves no older installer that
    // could be taken for the new one.
    QFile::remove(arquivoInstalador());
    const QString url = urlInstalador();
    if (url.isEmpty()) {
        if (erro) *erro = QStringLiteral("O endereço de download do Emissor Fiscal não está configurado.");
        return false;
    }
    if (!enderecoAceito(QUrl(url))) {
        if (erro) *erro = QStringLiteral("O endereço de download do Emissor Fiscal deve usar conexão segura (https).");
        return false;
    }
    HttpCliente cliente;
    cliente.definirLimiteResposta(kTamanhoMaximo);
    cliente.definirPrazoTotal(30 * 60 * 1000);
    const RespostaHttp r = cliente.get(url);
    if (!r.sucesso()) {
        // A server that answered is reported by its status; with no answer, the client's own error
        // text is passed on.
        if (erro) *erro = r.respondeu() ? QStringLiteral("Resposta %1 do servidor").arg(r.status) : r.erro;
        return false;
    }
    // Checked while still in memory, so content that does not match is never written to disk.
    if (!digestoConfere(r.corpo, erro)) return false;
    // QSaveFile writes aside and renames on commit, so a half-written installer never appears
    // under the final name. The size comparison catches a short write.
    QSaveFile f(arquivoInstalador());
    if (!f.open(QIODevice::WriteOnly) || f.write(r.corpo) != r.corpo.size() || !f.commit()) {
        if (erro) *erro = QStringLiteral("Não foi possível gravar ") + arquivoInstalador();
        QFile::remove(arquivoInstalador());
        return false;
    }
    // The owner needs the execute permission because executarInstalador may start this file
    // directly.
    QFile::setPermissions(arquivoInstalador(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

bool verificarInstalador(QString* erro)
{
    QFile f(arquivoInstalador());
    if (!f.open(QIODevice::ReadOnly)) {
        if (erro) *erro = QStringLiteral("Instalador do Emissor Fiscal não encontrado. Faça o download!");
        return false;
    }
    return digestoConfere(f.readAll(), erro);
}

namespace {
// A ZIP archive's files into pasta. An entry whose name would land outside it (absolute, or
// with "..") refuses the whole archive before anything is written.
bool descompactarZip(const QString& arquivo, const QString& pasta, QString* erro)
{
    QuaZip zip(arquivo);
    if (!zip.open(QuaZip::mdUnzip)) {
        if (erro) *erro = QStringLiteral("O arquivo do Emissor Fiscal não pôde ser aberto.");
        return false;
    }
    // All names are checked in a pass of their own, so a bad last entry is found before the first
    // file is written.
    const QStringList nomes = zip.getFileNameList();
    for (const QString& n : nomes) {
        // Cleaning resolves inner steps first: "a/../b" becomes "b" and is accepted, "a/../../b"
        // becomes "../b" and is refused. A backslash is refused anywhere in the name.
        const QString limpo = QDir::cleanPath(n);
        if (n.startsWith(QLatin1Char('/')) || n.contains(QLatin1Char('\\')) || limpo == QLatin1String("..") ||
            limpo.startsWith(QLatin1String("../"))) {
            if (erro) *erro = QStringLiteral("O arquivo do Emissor Fiscal tem um caminho não permitido: ") + n;
            return false;
        }
    }
    QDir().mkpath(pasta);
    for (bool ha = zip.goToFirstFile(); ha; ha = zip.goToNextFile()) {
        const QString nome = QDir::cleanPath(zip.getCurrentFileName());
        const QString destino = QDir(pasta).filePath(nome);
        // A trailing slash marks a folder entry. The raw name is tested because cleanPath removes
        // that slash.
        if (zip.getCurrentFileName().endsWith(QLatin1Char('/'))) {
            QDir().mkpath(destino);
            continue;
        }
        QuaZipFile entrada(&zip);
        QSaveFile saida(destino);
        // An archive may hold a file without an entry for its folder, so the parent is created
        // before the output is opened.
        QDir().mkpath(QFileInfo(destino).absolutePath());
        // Each file is committed on its own: when a later entry fails, those already unpacked stay
        // in the folder.
        if (!entrada.open(QIODevice::ReadOnly) || !saida.open(QIODevice::WriteOnly) || saida.write(entrada.readAll()) < 0 ||
            !saida.commit()) {
            if (erro) *erro = QStringLiteral("Não foi possível descompactar ") + nome;
            return false;
        }
    }
    return true;
}
}

bool executarInstalador(QString* erro, QString* feito)
{
    if (!verificarInstalador(erro)) return false;
    QFile f(arquivoInstalador());
    // The file has no extension to go by, so its kind is told from its first four bytes.
    const QByteArray inicio = f.open(QIODevice::ReadOnly) ? f.read(4) : QByteArray();
    f.close();
    const QString pasta = pastasEmissor().emissor;
    if (inicio.startsWith("PK\x03\x04")) {
        // An archive of the emitter for this system: unpacked into the emitter's folder.
        if (!descompactarZip(arquivoInstalador(), pasta, erro)) return false;
        // Unpacking can succeed on an archive without the emitter, so success is reported only
        // once the program is found.
        const QString programa = procurarArquivo(pasta, QLatin1String(kExecutavelEmissor));
        if (programa.isEmpty()) {
            if (erro)
                *erro = QStringLiteral("O arquivo foi descompactado em %1, mas não contém o programa %2.")
                            .arg(pasta, QLatin1String(kExecutavelEmissor));
            return false;
        }
        // Unpacking writes contents but not the archive's permissions, so the program could not be
        // started without this. Permissions already set are kept.
        QFile::setPermissions(programa, QFile::permissions(programa) | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
        if (feito) *feito = QStringLiteral("Emissor Fiscal instalado em: ") + pasta;
        return true;
    }
    // Windows executables begin with these two letters.
    if (inicio.startsWith("MZ")) {
        // A Windows installer cannot run here: nothing is installed, and the operator is told.
        if (erro)
            *erro = QStringLiteral("O instalador baixado é um programa para Windows e não pode ser instalado neste "
                                   "computador.\r\rInstale o Emissor Fiscal para Linux na pasta %1 (o programa %2).")
                        .arg(pasta, QLatin1String(kExecutavelEmissor));
        return false;
    }
    // True here means only that the installer was started. feito stays untouched, which lets the
    // caller tell this from a finished unpacking.
    if (!iniciarProcessoDesanexado(arquivoInstalador(), {QStringLiteral("/SILENT")}, pastaPrograma())) {
        if (erro) *erro = QStringLiteral("Não foi possível iniciar o instalador do Emissor Fiscal.");
        return false;
    }
    return true;
}
