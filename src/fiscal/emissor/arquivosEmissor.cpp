/*
 * Handles the files exchanged with the fiscal emitter. It works out the emitter's folders from the
 * issuer INI, converts text to and from Windows-1252, and finds, deletes, replaces and reads
 * files. Names are looked up without regard to case, and a new file appears under its final name
 * only when complete.
 */
#include "fiscal/emissor/arquivosEmissor.h"

#include "core/settings/funcaoConfigINI.h"
#include "platform/pastaPrograma.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {
// 0x80..0x9F of Windows-1252; 0 where the code page leaves the byte undefined.
constexpr char16_t kFaixa80[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                   0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

QString pastaComBarra(QString p)
{
    // The closing slash lets callers append a file name directly, as pastasEmissor() does with
    // Arqs.
    if (!p.endsWith('/')) p += '/';
    return p;
}

// A blank setting falls back to the default, an absolute path is used as it is, and a relative one
// is resolved by caminhoPrograma().
QString pastaConfigurada(const ArquivoINI& emitente, const char* chave, const QString& padrao)
{
    const QString v = emitente.lerString(QLatin1String(kSecaoEmissor), QLatin1String(chave), QString()).trimmed();
    if (v.isEmpty()) return pastaComBarra(padrao);
    return pastaComBarra(QDir::isAbsolutePath(v) ? v : caminhoPrograma(v));
}
}

PastasEmissor pastasEmissor() { return pastasEmissor(ArquivoINI(QLatin1String(kArquivoEmitente))); }

PastasEmissor pastasEmissor(const ArquivoINI& emitente)
{
    PastasEmissor p;
    p.emissor = pastaConfigurada(emitente, "Pasta", caminhoPrograma(QStringLiteral("ACBrMonitorPLUS")));
    p.trabalho = pastaConfigurada(emitente, "PastaTrabalho", pastaPrograma());
    // The default builds on p.emissor, which must therefore be filled first.
    p.arquivos = pastaConfigurada(emitente, "PastaArquivos", p.emissor + QStringLiteral("Arqs"));
    return p;
}

char byteWindows1252(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<char>(u);
    // U+2019 is at index 18 and becomes 0x92. A zero character has already returned above, so it
    // cannot match the table's gaps.
    for (int i = 0; i < 32; ++i)
        if (kFaixa80[i] == u) return static_cast<char>(0x80 + i);
    return '?';
}

QByteArray paraWindows1252(const QString& texto)
{
    QByteArray r(texto.size(), Qt::Uninitialized);
    char* p = r.data();
    // One byte per UTF-16 unit: a character outside the basic plane is two units and becomes two
    // question marks.
    for (const QChar c : texto) *p++ = byteWindows1252(c.unicode());
    return r;
}

QString deWindows1252(const QByteArray& bytes)
{
    QString r;
    r.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80 && b <= 0x9F) r += QChar(kFaixa80[b - 0x80] ? kFaixa80[b - 0x80] : u'?');
        else r += QChar(b);
    }
    return r;
}

// Resolves each folder of the name in turn, then the file. An exact match wins over one differing
// in case; an empty string means not found.
QString procurarArquivo(const QString& pasta, const QString& nome)
{
    const int barra = nome.indexOf('/');
    if (barra > 0) {
        const QString sub = procurarArquivo(pasta, nome.left(barra));
        if (sub.isEmpty() || !QFileInfo(sub).isDir()) return {};
        return procurarArquivo(sub, nome.mid(barra + 1));
    }
    const QDir d(pasta);
    const QString exato = d.filePath(nome);
    if (QFileInfo::exists(exato)) return exato;
    for (const QString& n : d.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        if (n.compare(nome, Qt::CaseInsensitive) == 0) return d.filePath(n);
    return {};
}

bool apagarArquivo(const QString& pasta, const QString& nome, QString* erro)
{
    // Loops after a success too, so ENT.TXT and ent.txt both go; it ends when no file matches.
    for (;;) {
        const QString c = procurarArquivo(pasta, nome);
        if (c.isEmpty() || !QFileInfo(c).isFile()) return true;
        // Gone meanwhile (the emitter removed it, or wrote it again after): not a failure, it is
        // looked for again. Only a file that could not be removed is.
        if (::unlink(QFile::encodeName(c).constData()) != 0 && errno != ENOENT) {
            // Saved at once, because building the message may change errno.
            const int motivo = errno;
            if (erro) *erro = QStringLiteral("Não foi possível apagar %1: %2").arg(c, QString::fromLocal8Bit(std::strerror(motivo)));
            return false;
        }
    }
}

bool gravarArquivoInteiro(const QString& caminho, const QByteArray& dados, QString* erro)
{
    const QFileInfo info(caminho);
    // A name the emitter never looks for, in the same folder so the rename is atomic.
    const QString aparte = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".gravando");
    QFile f(aparte);
    // flush() brings a buffered write error, such as a full disk, to light before the rename.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(dados) != dados.size() || !f.flush()) {
        if (erro) *erro = QStringLiteral("Não foi possível gravar %1: %2").arg(caminho, f.errorString());
        f.close();
        QFile::remove(aparte);
        return false;
    }
    f.close();
    // The POSIX rename replaces an existing target, which QFile::rename() refuses to do.
    if (::rename(QFile::encodeName(aparte).constData(), QFile::encodeName(caminho).constData()) != 0) {
        if (erro) *erro = QStringLiteral("Não foi possível gravar %1").arg(caminho);
        QFile::remove(aparte);
        return false;
    }
    return true;
}

bool lerTextoEmissor(const QString& caminho, QString* texto)
{
    QFile f(caminho);
    // On failure *texto keeps its old value.
    if (!f.open(QIODevice::ReadOnly)) return false;
    *texto = deWindows1252(f.readAll());
    return true;
}
