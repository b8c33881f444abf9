/*
 * Turns passwords into stored hashes and checks typed ones against whichever form a row holds.
 * Both paths normalise the text first; gerarHashSenha picks the cost by the test switch,
 * conferirSenha by the stored prefix, and derivar runs Argon2 with it. Hashing draws on one
 * process-wide semaphore: TurnoHash takes a turn for a single hash unless its thread already holds
 * one through VezSenha, which counts its nesting per thread. When libsodium cannot be initialised,
 * the result is empty or a refusal.
 */
#include "core/access/funcaoSenha.h"

#include "core/settings/uCriptografia.h"

#include <QByteArray>
#include <QSemaphore>
#include <QStringList>

#include <algorithm>
#include <atomic>

#include <sodium.h>

namespace {
bool iniciarSodium() { return sodium_init() >= 0; }

constexpr size_t kBytesSal = crypto_pwhash_SALTBYTES; // 16
constexpr size_t kBytesResumo = 16;
static_assert(kBytesSal == 16);

// The login of a person runs at every shift change, so the interactive limits of libsodium
// (a fraction of a second, 64 MiB) are the right cost.
struct Custo
{
    QLatin1String prefixo;
    unsigned long long operacoes;
    size_t memoria;
};
const Custo kInterativo{QLatin1String("$qv1$"), crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
const Custo kMinimo{QLatin1String("$qv0$"), crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
std::atomic<bool> custoMinimo{false};

// Null means the value is not in our own form. Otherwise the pointer is to one of the two
// constants above, so a caller can tell the cost by comparing addresses.
const Custo* custoDoPrefixo(const QString& armazenada)
{
    if (armazenada.startsWith(kInterativo.prefixo)) return &kInterativo;
    if (armazenada.startsWith(kMinimo.prefixo)) return &kMinimo;
    return nullptr;
}

QSemaphore& vezesHash()
{
    static QSemaphore s(kHashesSimultaneos);
    return s;
}
// Turns this thread holds (a VezSenha around the hashes it runs).
thread_local int vezesDaThread = 0;

// A hash's turn: the one the thread holds, or one waited for now.
class TurnoHash
{
public:
    TurnoHash()
    {
        // Waiting for a second turn here could hang: with two turns in all, two threads each
        // holding one would wait for each other for ever.
        if (vezesDaThread > 0) return;
        vezesHash().acquire();
        m_proprio = true;
    }
    ~TurnoHash()
    {
        if (m_proprio) vezesHash().release();
    }
    TurnoHash(const TurnoHash&) = delete;
    TurnoHash& operator=(const TurnoHash&) = delete;

private:
    bool m_proprio = false;
};

constexpr auto kBase64 = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;

void apagar(QByteArray& b)
{
    if (!b.isEmpty()) sodium_memzero(b.data(), size_t(b.size()));
}

bool derivar(const Custo& c, const QByteArray& claro, const QByteArray& sal, QByteArray& resumo)
{
    resumo = QByteArray(qsizetype(kBytesResumo), Qt::Uninitialized);
    const TurnoHash turno;
    return crypto_pwhash(reinterpret_cast<unsigned char*>(resumo.data()), kBytesResumo, claro.constData(),
                         size_t(claro.size()), reinterpret_cast<const unsigned char*>(sal.constData()), c.operacoes,
                         c.memoria, crypto_pwhash_ALG_ARGON2ID13)
           == 0;
}

bool conferirNossoHash(const Custo& c, const QByteArray& claro, const QString& armazenada)
{
    // After the 5-character prefix come salt and digest, each 16 bytes as 22 base64 characters
    // without padding: 5 + 22 + 1 + 22 = 50. The base64 alphabet has no '$', so a well-formed
    // value splits into exactly two parts.
    const QStringList partes = armazenada.mid(c.prefixo.size()).split(u'$');
    if (partes.size() != 2) return false;
    const auto sal = QByteArray::fromBase64Encoding(partes[0].toLatin1(), kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    const auto esperado = QByteArray::fromBase64Encoding(partes[1].toLatin1(), kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    // The lengths must be exact before going on: derivar reads kBytesSal bytes of salt and the
    // comparison kBytesResumo bytes of digest, whatever the arrays hold.
    if (!sal || !esperado || size_t((*sal).size()) != kBytesSal || size_t((*esperado).size()) != kBytesResumo) return false;
    QByteArray resumo;
    if (!derivar(c, claro, *sal, resumo)) return false;
    return sodium_memcmp(resumo.constData(), (*esperado).constData(), kBytesResumo) == 0;
}
}

VezSenha::VezSenha(int esperaMs)
{
    // A negative wait would make tryAcquire block without limit, so it becomes 0, a single try. A
    // nested turn on the same thread takes nothing from the semaphore and only raises the count.
    if (vezesDaThread > 0 || vezesHash().tryAcquire(1, std::max(0, esperaMs))) {
        m_obtida = true;
        ++vezesDaThread;
    }
}

// Must run on the thread that took the turn, since the count it lowers is that thread's own.
VezSenha::~VezSenha()
{
    if (!m_obtida) return;
    // Only the outermost turn of the thread holds the semaphore.
    if (--vezesDaThread == 0) vezesHash().release();
}

QString normalizarSenha(const QString& senha) { return senha.toLower().trimmed(); }

void usarCustoMinimoSenhaEmTestes(bool minimo) { custoMinimo = minimo; }

QString carimboSenha(const QString& armazenada)
{
    if (armazenada.isEmpty() || !iniciarSodium()) return {};
    // A domain of its own, so the stamp is never the digest of anything else kept.
    const QByteArray texto = "quorvel:carimbo-senha:" + armazenada.toUtf8();
    unsigned char resumo[16];
    crypto_generichash(resumo, sizeof resumo, reinterpret_cast<const unsigned char*>(texto.constData()), size_t(texto.size()),
                       nullptr, 0);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(resumo), sizeof resumo).toHex());
}

bool ehHashSenha(const QString& armazenada)
{
    return custoDoPrefixo(armazenada) || armazenada.startsWith(QLatin1String("$argon2id$"))
           || armazenada.startsWith(QLatin1String("$argon2i$"));
}

QString gerarHashSenha(const QString& senha)
{
    QByteArray claro = normalizarSenha(senha).toUtf8();
    if (claro.isEmpty() || !iniciarSodium()) return QString();
    QByteArray sal(qsizetype(kBytesSal), Qt::Uninitialized);
    randombytes_buf(sal.data(), kBytesSal);
    const Custo& c = custoMinimo ? kMinimo : kInterativo;
    QByteArray resumo;
    const bool ok = derivar(c, claro, sal, resumo);
    // Wiped before the result is tested, so a failed hash leaves no clear text in this buffer
    // either.
    apagar(claro);
    if (!ok) return QString();
    return c.prefixo + QString::fromLatin1(sal.toBase64(kBase64)) + u'$' + QString::fromLatin1(resumo.toBase64(kBase64));
}

bool conferirSenha(const QString& digitada, const QString& armazenada, bool* precisaAtualizar)
{
    if (precisaAtualizar) *precisaAtualizar = false;
    const QString normal = normalizarSenha(digitada);
    if (normal.isEmpty() || armazenada.trimmed().isEmpty() || !iniciarSodium()) return false;
    QByteArray claro = normal.toUtf8();

    // A hash never falls through to the comparison below, where typing the hash's own text would
    // match.
    if (ehHashSenha(armazenada)) {
        bool ok;
        if (const Custo* c = custoDoPrefixo(armazenada)) {
            ok = conferirNossoHash(*c, claro, armazenada);
            // A hash below the current cost is replaced like an older form.
            if (ok && precisaAtualizar && c == &kMinimo && !custoMinimo) *precisaAtualizar = true;
        } else {
            const QByteArray hash = armazenada.toLatin1();
            // This check does not go through derivar, so it takes its turn itself.
            const TurnoHash turno;
            ok = crypto_pwhash_str_verify(hash.constData(), claro.constData(), size_t(claro.size())) == 0;
        }
        apagar(claro);
        return ok;
    }

    // Older forms: the password itself, or the same encrypted. descriptografar gives a plain
    // value back unchanged and an unreadable encrypted one as empty.
    QByteArray antiga = normalizarSenha(descriptografar(armazenada)).toUtf8();
    // Sizes are compared first because sodium_memcmp reads claro.size() bytes from both sides.
    // Both were normalised, so a stored "Abc " matches a typed "aBC".
    const bool ok = !antiga.isEmpty() && antiga.size() == claro.size()
                    && sodium_memcmp(antiga.constData(), claro.constData(), size_t(claro.size())) == 0;
    apagar(antiga);
    apagar(claro);
    if (ok && precisaAtualizar) *precisaAtualizar = true;
    return ok;
}
