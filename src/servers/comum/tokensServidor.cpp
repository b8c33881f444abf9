/*
 * Signs and checks two kinds of credential with one HMAC key: login tokens, which carry their own
 * fields, and the short codes of the tables' QR. Both take the key from segredoTokens, which reads
 * it from the local settings or creates it there, and keeps it in memory under a mutex. A token is
 * checked by its signature first and by its fields afterwards; a QR code holds only a cut
 * signature, so it is checked by computing it again. Without a key nothing is issued and nothing
 * passes.
 */
#include "servers/comum/tokensServidor.h"

#include "core/session/uVariaveisGlobais.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/settings/uCriptografia.h"

#include <QMutex>

#include <sodium.h>

namespace {
const QString kSecao = QStringLiteral("Servidores");
const QString kChave = QStringLiteral("segredotokens");
constexpr QByteArray::Base64Options kBase64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
constexpr char kSeparador = '\x1f';

// Answers empty for every stored value that cannot serve as the key, and segredoTokens takes empty
// as the order to create one.
QByteArray lerSegredoGuardado()
{
    const QString guardado = lerINIString(kSecao, kChave, kArquivoConfigLocal, QString());
    if (guardado.isEmpty()) return {};
    const QString claro = descriptografar(guardado);
    // Only an encrypted value is the secret: one typed in the clear, or damaged, is replaced.
    if (claro.isEmpty() || claro == guardado) return {};
    const QByteArray s = QByteArray::fromBase64(claro.toLatin1());
    // fromBase64 skips characters it does not know, so damaged text may still decode to something;
    // the length decides whether it can be a key.
    return s.size() == crypto_auth_hmacsha256_KEYBYTES ? s : QByteArray();
}

// The HMAC takes no key length and reads crypto_auth_hmacsha256_KEYBYTES from the pointer, so
// segredo must have that size; callers pass what segredoTokens gave, after testing that it is not
// empty.
QByteArray assinatura(const QByteArray& carga, const QByteArray& segredo)
{
    QByteArray mac(crypto_auth_hmacsha256_BYTES, Qt::Uninitialized);
    crypto_auth_hmacsha256(reinterpret_cast<unsigned char*>(mac.data()), reinterpret_cast<const unsigned char*>(carga.constData()),
                           size_t(carga.size()), reinterpret_cast<const unsigned char*>(segredo.constData()));
    return mac;
}
}

QByteArray segredoTokens()
{
    static QMutex trava;
    static QString arquivoDoSegredo;
    static QByteArray segredo;
    // Held through reading, creating and saving, so two threads at first use cannot each make a
    // key.
    QMutexLocker l(&trava);
    // Kept per settings file: tests and tools point the program at other folders.
    const QString arquivo = caminhoArquivoINI(kArquivoConfigLocal);
    if (arquivo == arquivoDoSegredo && !segredo.isEmpty()) return segredo;
    QByteArray s = lerSegredoGuardado();
    if (s.isEmpty()) {
        // Readies libsodium before its random generator is used. It answers 1 when it was already
        // done, so only a negative value is a failure.
        if (sodium_init() < 0) return {};
        QByteArray novo(crypto_auth_hmacsha256_KEYBYTES, Qt::Uninitialized);
        crypto_auth_hmacsha256_keygen(reinterpret_cast<unsigned char*>(novo.data()));
        const QString cifrado = criptografar(QString::fromLatin1(novo.toBase64()));
        // A key that could not be saved is not used: it would be lost with the process, and every
        // token signed with it would stop matching.
        if (cifrado.isEmpty() || !gravarINIString(kSecao, kChave, cifrado, kArquivoConfigLocal)) return {};
        // Read back: when the other server wrote its own at the same moment, both use the one kept.
        s = lerSegredoGuardado();
    }
    if (s.isEmpty()) return {};
    // The cache is filled only on success, so after a failure the next call tries again.
    arquivoDoSegredo = arquivo;
    segredo = s;
    return segredo;
}

QString gerarTokenLogin(const DadosToken& dados)
{
    const QByteArray segredo = segredoTokens();
    if (segredo.isEmpty()) return {};
    const QString empresa = dados.empresa.isEmpty() ? lerSessao(&TSessaoGlobal::empresaId) : dados.empresa;
    // conferirTokenLogin reads these six fields by position, so order and number must change in
    // both places. A field that held the separator itself would give more than six parts and the
    // token would be refused.
    const QByteArray carga = (dados.conta + kSeparador + dados.pessoa + kSeparador + dados.perfil + kSeparador
                              + QString::number(dados.validade.toSecsSinceEpoch()) + kSeparador + empresa + kSeparador + dados.carimbo)
                                 .toUtf8();
    return QString::fromLatin1(carga.toBase64(kBase64) + '.' + assinatura(carga, segredo).toBase64(kBase64));
}

std::optional<DadosToken> conferirTokenLogin(const QString& token, const QString& conta)
{
    return conferirTokenLogin(token, conta, lerSessao(&TSessaoGlobal::empresaId));
}

std::optional<DadosToken> conferirTokenLogin(const QString& token, const QString& conta, const QString& empresa)
{
    if (token.size() > 2048) return std::nullopt;
    const qsizetype ponto = token.indexOf('.');
    // Refuses both a token without a dot (-1) and one with nothing before it (0).
    if (ponto <= 0) return std::nullopt;
    const auto carga = QByteArray::fromBase64Encoding(token.left(ponto).toLatin1(), kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    const auto mac = QByteArray::fromBase64Encoding(token.mid(ponto + 1).toLatin1(), kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!carga || !mac || mac.decoded.size() != crypto_auth_hmacsha256_BYTES) return std::nullopt;
    const QByteArray segredo = segredoTokens();
    if (segredo.isEmpty()) return std::nullopt;
    // The signature covers the decoded bytes and is compared in constant time. Nothing in the
    // payload is read before it matches.
    if (crypto_auth_hmacsha256_verify(reinterpret_cast<const unsigned char*>(mac.decoded.constData()),
                                      reinterpret_cast<const unsigned char*>(carga.decoded.constData()),
                                      size_t(carga.decoded.size()), reinterpret_cast<const unsigned char*>(segredo.constData()))
        != 0)
        return std::nullopt;
    const QStringList partes = QString::fromUtf8(carga.decoded).split(kSeparador);
    if (partes.size() != 6) return std::nullopt;
    bool ok = false;
    const qint64 expira = partes[3].toLongLong(&ok);
    if (!ok) return std::nullopt;
    DadosToken d{partes[0], partes[1], partes[2], QDateTime::fromSecsSinceEpoch(expira), partes[4], partes[5]};
    if (d.conta != conta || d.pessoa.isEmpty() || d.perfil.isEmpty()) return std::nullopt;
    if (d.empresa.isEmpty() || d.empresa != empresa) return std::nullopt;
    // The moment of expiry is already too late: with validade at second 1000, the token passes
    // until just before 1000.
    if (QDateTime::currentDateTimeUtc() >= d.validade) return std::nullopt;
    return d;
}

namespace {
constexpr int kBytesCodigoQr = 12;
QByteArray cargaQrComanda(const QString& conta, const QString& empresaId, int comanda)
{
    // Four fields opened by a fixed word, against the six of a token, keep the two signed texts
    // apart under the shared key.
    return (QStringLiteral("mesa") + kSeparador + conta + kSeparador + empresaId + kSeparador + QString::number(comanda)).toUtf8();
}
}

QString codigoQrComanda(const QString& conta, const QString& empresaId, int comanda)
{
    const QByteArray segredo = segredoTokens();
    if (segredo.isEmpty() || conta.isEmpty() || empresaId.isEmpty() || comanda <= 0) return {};
    return QString::fromLatin1(assinatura(cargaQrComanda(conta, empresaId, comanda), segredo).left(kBytesCodigoQr).toBase64(kBase64));
}

bool conferirCodigoQrComanda(const QString& codigo, const QString& conta, const QString& empresaId, int comanda)
{
    if (codigo.size() != 16) return false;
    const auto lido = QByteArray::fromBase64Encoding(codigo.toLatin1(), kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    // The comparison below reads exactly kBytesCodigoQr bytes from both sides, so the decoded
    // length must be certain first.
    if (!lido || lido.decoded.size() != kBytesCodigoQr) return false;
    const QString esperado = codigoQrComanda(conta, empresaId, comanda);
    if (esperado.isEmpty()) return false;
    const QByteArray e = QByteArray::fromBase64(esperado.toLatin1(), kBase64);
    return sodium_memcmp(e.constData(), lido.decoded.constData(), size_t(kBytesCodigoQr)) == 0;
}
