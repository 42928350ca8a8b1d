/*
 * Implements the hashes and the AES the API needs on top of OpenSSL's EVP interface. digestHex
 * backs both hash functions and, through SHA-512, the password hash; requestSignature chains
 * per-operation SHA3-512 hashes into one final SHA3-512. decryptExchangeToken and
 * encryptExchangeToken share aes128Ecb, which returns nothing on a wrong key length or any OpenSSL
 * failure.
 */
#include "NavCrypto.h"

#include <QTimeZone>

#include <openssl/evp.h>

#include <memory>

namespace nav {

namespace {

// Returns an empty string when md is null or the digest fails; otherwise len bytes become 2*len
// upper-case hex characters, 128 for a 512-bit hash.
QString digestHex(const EVP_MD* md, const QByteArray& bytes) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!md || EVP_Digest(bytes.constData(), size_t(bytes.size()), out, &len, md, nullptr) != 1) return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(out), int(len)).toHex().toUpper());
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

/// AES-128-ECB with PKCS#7 padding over `in`; nothing when the key is not 16 bytes or the
/// cipher fails (on decryption: the padding is wrong).
std::optional<QByteArray> aes128Ecb(bool encrypt, const QByteArray& in, const QByteArray& key) {
    if (key.size() != 16) return std::nullopt;
    // The unique_ptr frees the context on every return path.
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx) return std::nullopt;
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, k, nullptr, encrypt ? 1 : 0) != 1)
        return std::nullopt;
    // Room for the input plus one block, since encryption can add up to 16 padding bytes; example:
    // 32 input bytes encrypt to 48, a whole padding block added.
    QByteArray out(in.size() + 16, '\0');
    int n = 0;
    int tail = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &n, reinterpret_cast<const unsigned char*>(in.constData()),
                         int(in.size())) != 1)
        return std::nullopt;
    // On decryption this step checks and strips the PKCS#7 padding and fails when it is wrong,
    // which is where a wrong key usually shows.
    if (EVP_CipherFinal_ex(ctx.get(), o + n, &tail) != 1) return std::nullopt;
    // Shrinks the buffer to the bytes actually written.
    out.resize(n + tail);
    return out;
}

} // namespace

QString sha512Hex(const QByteArray& bytes) { return digestHex(EVP_sha512(), bytes); }

QString sha3_512Hex(const QByteArray& bytes) { return digestHex(EVP_sha3_512(), bytes); }

QString passwordHash(const QString& password) { return sha512Hex(password.toUtf8()); }

QString signatureTimestamp(const QDateTime& timestamp) {
    // Converted to UTC first, so one instant gives the same text whatever the local zone.
    return timestamp.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString requestSignature(const QString& requestId, const QDateTime& timestamp, const QString& signingKey,
                         const QList<SignedOperation>& operations) {
    // Example for two operations: requestId, timestamp and signingKey, then the hex hash of the
    // first operation and then of the second, all joined before the final hash; reordering the
    // operations changes the signature.
    QByteArray text = requestId.toUtf8() + signatureTimestamp(timestamp).toLatin1() + signingKey.toUtf8();
    for (const SignedOperation& op : operations)
        text += sha3_512Hex(op.operation.toLatin1() + op.invoiceDataBase64).toLatin1();
    return sha3_512Hex(text);
}

std::optional<QByteArray> decryptExchangeToken(const QByteArray& encodedToken, const QString& exchangeKey) {
    const auto decoded = QByteArray::fromBase64Encoding(encodedToken.trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Any character that is not base64 fails the decoding; ECB output is whole 16-byte blocks, so
    // an empty result or a length that is not a multiple of 16 cannot be a token.
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() % 16 != 0) return std::nullopt;
    auto plain = aes128Ecb(false, decoded.decoded, exchangeKey.toUtf8());
    // An empty plaintext, a lone padding block, is refused as well.
    if (!plain || plain->isEmpty()) return std::nullopt;
    // A wrong key passes the padding check about once in 256 tries; the token itself is text.
    for (char c : *plain)
        if (c < 0x21 || c > 0x7e) return std::nullopt;
    return plain;
}

QByteArray encryptExchangeToken(const QByteArray& token, const QString& exchangeKey) {
    const auto cipher = aes128Ecb(true, token, exchangeKey.toUtf8());
    // An empty result means the key was not 16 bytes or the cipher failed.
    return cipher ? cipher->toBase64() : QByteArray();
}

} // namespace nav
