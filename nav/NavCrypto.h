#pragma once
// The cryptography of the tax authority's invoice API: the password hash and the request
// signature every request carries, and the exchange token the authority sends encrypted with
// the technical user's exchange key. Hashes are upper-case hexadecimal, as the API writes them.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace nav {

/// SHA-512 of `bytes`, upper-case hex (128 characters).
QString sha512Hex(const QByteArray& bytes);
/// SHA3-512 of `bytes`, upper-case hex (128 characters).
QString sha3_512Hex(const QByteArray& bytes);

/// The technical user's password as the API sends it: SHA-512 of its UTF-8 bytes.
QString passwordHash(const QString& password);

/// One invoice operation of a manageInvoice request as the signature sees it.
struct SignedOperation {
    QString operation;            ///< CREATE, MODIFY or STORNO
    QByteArray invoiceDataBase64; ///< the invoiceData element's text exactly as sent
};

/// The request timestamp in the form the signature uses: yyyyMMddHHmmss in UTC (the
/// milliseconds of the header's timestamp are left out).
QString signatureTimestamp(const QDateTime& timestamp);

/// The request signature: SHA3-512 of requestId + signatureTimestamp(timestamp) + signingKey,
/// followed for a manageInvoice request by, for each operation in order, the upper-case hex
/// SHA3-512 of its operation name + its base64 invoice data. The other operations pass no
/// operations.
QString requestSignature(const QString& requestId, const QDateTime& timestamp, const QString& signingKey,
                         const QList<SignedOperation>& operations = {});

/// The exchange token from the tokenExchange answer: `encodedToken` (base64) decrypted with
/// AES-128-ECB under the 16-byte `exchangeKey`, PKCS#7 padding checked. Nothing when the text is
/// not base64, the key is not 16 bytes, the padding is wrong or the result is not a printable
/// ASCII text (both mean another key), so a wrong key is found here and not by the authority.
std::optional<QByteArray> decryptExchangeToken(const QByteArray& encodedToken, const QString& exchangeKey);

/// The reverse of decryptExchangeToken (base64 of AES-128-ECB with PKCS#7 padding), as the
/// authority encrypts a token; empty when the key is not 16 bytes.
QByteArray encryptExchangeToken(const QByteArray& token, const QString& exchangeKey);

} // namespace nav
