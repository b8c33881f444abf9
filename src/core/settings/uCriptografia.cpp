/*
 * Encrypts and decrypts short texts with libsodium's secretbox under one key kept in a file. Both
 * directions start libsodium, fetch the key through obterChave and hold it in a Chave that wipes
 * itself. Only encryption may create the key file; decryption treats a missing one as failure.
 * Most of the code is there so that processes or threads starting together settle on a single key,
 * since a value encrypted under a losing key could not be read again.
 */
#include "core/settings/uCriptografia.h"

#include "platform/pastaPrograma.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <sodium.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
// Marks a value as encrypted: descriptografar returns text without it as it came, so changing it
// would make stored values pass as plain text.
const QString prefixo = QStringLiteral("qv1:");
const char* const nomeChave = "chave-segredos.key";
constexpr size_t tamanhoChave = crypto_secretbox_KEYBYTES;
static_assert(tamanhoChave == 32);

bool iniciarSodium()
{
    // The static runs sodium_init() once, even with several threads arriving together. It returns
    // 0 on success, 1 when already initialised and -1 on failure, hence the >= 0; a failure is
    // remembered for the life of the process.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

// Key bytes wiped when they go out of scope.
struct Chave
{
    unsigned char bytes[tamanhoChave];
    // sodium_memzero is used because a plain memset on memory about to die may be optimised away.
    ~Chave() { sodium_memzero(bytes, sizeof bytes); }
};

// write() may accept fewer bytes than asked or be interrupted by a signal, so this repeats from
// where it stopped until all n are out.
bool escreverTudo(int fd, const unsigned char* dados, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, dados, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        dados += w;
        n -= size_t(w);
    }
    return true;
}

// The difference between the last two matters: only ausente lets obterChave create a key, while
// invalida means something is there that must not be replaced.
enum class Leitura { ok, ausente, invalida };

Leitura lerArquivoChave(const QByteArray& caminho, Chave& chave)
{
    const int fd = ::open(caminho.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? Leitura::ausente : Leitura::invalida;
    size_t lidos = 0;
    unsigned char extra;
    bool ok = true;
    while (lidos < tamanhoChave) {
        const ssize_t r = ::read(fd, chave.bytes + lidos, tamanhoChave - lidos);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            ok = false;
            break;
        }
        lidos += size_t(r);
    }
    if (ok) {
        // Tries to read one byte past the key: a file of exactly 32 bytes gives 0 here, and a
        // longer one is invalid rather than cut short.
        ssize_t r;
        do r = ::read(fd, &extra, 1);
        while (r < 0 && errno == EINTR);
        ok = r == 0;
    }
    ::close(fd);
    return ok ? Leitura::ok : Leitura::invalida;
}

// Reads the key; when the file is missing and criar is set, creates it. The new key is
// written in full to a private temporary file and then hard-linked into place, which fails
// when another process or thread got there first: everyone ends up using the one key file.
bool obterChave(Chave& chave, bool criar)
{
    const QString pasta = pastaPrograma();
    const QByteArray caminho = QFile::encodeName(pasta + QLatin1String(nomeChave));

    // A file created through the fallback below may be seen before its bytes are in:
    // give the writer a moment before calling it damaged.
    for (int tentativa = 0; tentativa < 20; ++tentativa) {
        const Leitura l = lerArquivoChave(caminho, chave);
        if (l == Leitura::ok) return true;
        // Only a missing file leads on to creation. One that stays invalid for the 20 tries, about
        // 200 ms, ends in false and is left untouched, because overwriting it would lose the
        // values encrypted under it.
        if (l == Leitura::ausente) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (tentativa == 19) return false;
    }
    if (!criar) return false;

    QDir().mkpath(pasta);
    Chave nova;
    randombytes_buf(nova.bytes, sizeof nova.bytes);

    // Made beside the final file because a hard link cannot cross file systems. mkostemp replaces
    // the X's in this buffer, so modelo then holds the real name.
    QByteArray modelo = caminho + ".tmp-XXXXXX";
    const int fd = ::mkostemp(modelo.data(), O_CLOEXEC); // mode 0600
    if (fd >= 0) {
        ::fchmod(fd, S_IRUSR | S_IWUSR);
        // fsync comes before the link, so the final name does not appear until the bytes have been
        // flushed.
        const bool escrito = escreverTudo(fd, nova.bytes, sizeof nova.bytes) && ::fsync(fd) == 0;
        ::close(fd);
        if (escrito) {
            const int rl = ::link(modelo.constData(), caminho.constData());
            // Saved at once, since the unlink below may change errno.
            const int erroLink = errno;
            ::unlink(modelo.constData());
            if (rl == 0) {
                std::memcpy(chave.bytes, nova.bytes, sizeof nova.bytes);
                return true;
            }
            // Another creator won: its key is read and the one generated here is dropped.
            if (erroLink == EEXIST) return lerArquivoChave(caminho, chave) == Leitura::ok;
            // These errors mean links are not available, so control falls to the exclusive
            // creation below, as it does when the temporary file could not be created. Any other
            // error is final.
            if (erroLink != EPERM && erroLink != EOPNOTSUPP && erroLink != ENOSYS) return false;
        } else {
            ::unlink(modelo.constData());
            return false;
        }
    }

    // File systems without hard links: exclusive creation still lets only one key win.
    const int fx = ::open(caminho.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fx < 0) {
        if (errno != EEXIST) return false;
        // The winner's file exists from the moment it is opened, before its bytes are written, so
        // a short read is retried for up to 20 rounds of 10 ms.
        for (int tentativa = 0; tentativa < 20; ++tentativa) {
            if (lerArquivoChave(caminho, chave) == Leitura::ok) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    ::fchmod(fx, S_IRUSR | S_IWUSR);
    const bool escrito = escreverTudo(fx, nova.bytes, sizeof nova.bytes) && ::fsync(fx) == 0;
    ::close(fx);
    // Removes the partial file; left behind, it would read as invalid and block each later attempt
    // to create a key.
    if (!escrito) {
        ::unlink(caminho.constData());
        return false;
    }
    std::memcpy(chave.bytes, nova.bytes, sizeof nova.bytes);
    return true;
}
}

QString criptografar(const QString& texto)
{
    if (texto.isEmpty()) return QString();
    if (!iniciarSodium()) return QString();
    Chave chave;
    if (!obterChave(chave, true)) {
        qWarning("Quorvel: a chave de segredos (%s) não pôde ser lida nem criada", nomeChave);
        return QString();
    }
    QByteArray claro = texto.toUtf8();
    // Nonce, authentication tag and ciphertext share one buffer. For "abc" that is 24 + 16 + 3 =
    // 43 bytes, which give 60 base64 characters, 64 with the prefix.
    QByteArray saida(qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES
                               + size_t(claro.size())),
                     Qt::Uninitialized);
    auto* nonce = reinterpret_cast<unsigned char*>(saida.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(claro.constData()),
                          size_t(claro.size()), nonce, chave.bytes);
    // Clears the UTF-8 copy made above, which would otherwise linger in freed memory.
    sodium_memzero(claro.data(), size_t(claro.size()));
    return prefixo + QString::fromLatin1(saida.toBase64());
}

QString descriptografar(const QString& texto)
{
    if (texto.isEmpty()) return QString();
    if (!texto.startsWith(prefixo)) return texto;
    if (!iniciarSodium()) return QString();

    // Strict decoding: a stray character makes the whole value fail instead of being skipped.
    const auto decodificado = QByteArray::fromBase64Encoding(
        texto.mid(prefixo.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decodificado) return QString();
    const QByteArray& dados = *decodificado;
    constexpr size_t minimo = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Also keeps the unsigned subtractions below from wrapping. Exactly 40 bytes is allowed and
    // stands for an empty plain text.
    if (size_t(dados.size()) < minimo) return QString();

    // Without a key file no stored value can be read; do not create one just to fail.
    Chave chave;
    if (!obterChave(chave, false)) return QString();
    const auto* nonce = reinterpret_cast<const unsigned char*>(dados.constData());
    QByteArray claro(qsizetype(size_t(dados.size()) - minimo), Qt::Uninitialized);
    // The tag is checked before anything is decrypted, so a wrong key or altered bytes give a
    // non-zero result and no text.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(claro.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   size_t(dados.size()) - crypto_secretbox_NONCEBYTES, nonce,
                                   chave.bytes)
        != 0)
        return QString();
    const QString r = QString::fromUtf8(claro);
    sodium_memzero(claro.data(), size_t(claro.size()));
    return r;
}
