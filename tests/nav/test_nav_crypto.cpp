// The request signature, the password hash and the exchange token against the authority's own
// examples (tests/fixtures/nav: its manageInvoice signature vector and its queryTransactionStatus
// sample, whose comments give the signing key and the intermediate hashes).
#include "NavCrypto.h"

#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

struct SignedRequest {
    QString requestId;
    QDateTime timestamp;
    QString signature;
    QString signKey;
    QStringList indexHashes; ///< the per-operation hashes given in the comments, in order
    QList<nav::SignedOperation> operations;
};

/// The signature inputs of one of the authority's sample requests, read from the file.
SignedRequest readSample(const QString& name) {
    QFile f(QStringLiteral(BILVORA_SOURCE_DIR "/tests/fixtures/nav/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    SignedRequest r;
    QXmlStreamReader xml(&f);
    QString operation;
    bool inOperation = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isComment()) {
            static const QRegularExpression tag(QStringLiteral("<(\\w+)>([^<]*)<"));
            const auto m = tag.match(xml.text());
            if (!m.hasMatch()) continue;
            if (m.captured(1) == QLatin1String("signKey"))
                r.signKey = m.captured(2);
            else if (m.captured(1).endsWith(QLatin1String("IndexHash")))
                r.indexHashes << m.captured(2);
            continue;
        }
        if (!xml.isStartElement()) continue;
        const auto name = xml.name();
        if (name == QLatin1String("requestId")) {
            r.requestId = xml.readElementText();
        } else if (name == QLatin1String("timestamp")) {
            r.timestamp = QDateTime::fromString(xml.readElementText(), Qt::ISODateWithMs);
        } else if (name == QLatin1String("requestSignature")) {
            r.signature = xml.readElementText();
        } else if (name == QLatin1String("index")) {
            inOperation = true; // the operation's name follows its index
        } else if (name == QLatin1String("invoiceOperation") && inOperation) {
            operation = xml.readElementText();
            inOperation = false;
        } else if (name == QLatin1String("invoiceData")) {
            r.operations.append({operation, xml.readElementText().toLatin1()});
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return r;
}

TEST(NavCrypto, RequestSignatureOfTheAuthoritysSamples) {
    const SignedRequest manage = readSample(QStringLiteral("manageInvoice_signature_vector.xml"));
    ASSERT_EQ(manage.operations.size(), 3);
    ASSERT_EQ(manage.indexHashes.size(), 3);
    ASSERT_FALSE(manage.signKey.isEmpty());
    ASSERT_TRUE(manage.timestamp.isValid());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(manage.operations[i].operation, QStringLiteral("CREATE"));
        EXPECT_EQ(nav::sha3_512Hex(manage.operations[i].operation.toLatin1() +
                                   manage.operations[i].invoiceDataBase64),
                  manage.indexHashes[i])
            << "operation " << i + 1;
    }
    EXPECT_EQ(nav::requestSignature(manage.requestId, manage.timestamp, manage.signKey, manage.operations),
              manage.signature);
    // The signature takes the timestamp in UTC, whatever zone the clock gives it in.
    EXPECT_EQ(nav::requestSignature(manage.requestId, manage.timestamp.toTimeZone(QTimeZone("Europe/Budapest")),
                                    manage.signKey, manage.operations),
              manage.signature);
    // The operations count, and in their order.
    QList<nav::SignedOperation> swapped = manage.operations;
    swapped.swapItemsAt(0, 2);
    EXPECT_NE(nav::requestSignature(manage.requestId, manage.timestamp, manage.signKey, swapped),
              manage.signature);

    // Requests other than manageInvoice: requestId + timestamp + signing key only.
    const SignedRequest status = readSample(QStringLiteral("queryTransactionStatus_signature_sample.xml"));
    ASSERT_TRUE(status.operations.isEmpty());
    EXPECT_EQ(nav::requestSignature(status.requestId, status.timestamp, status.signKey), status.signature);
    EXPECT_EQ(nav::signatureTimestamp(status.timestamp), QStringLiteral("20190911105534"));
}

TEST(NavCrypto, PasswordHashIsUpperCaseSha512OfTheUtf8Text) {
    // FIPS 180-2's "abc" and a Hungarian password with accented letters.
    EXPECT_EQ(nav::passwordHash(QStringLiteral("abc")),
              QStringLiteral("DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A"
                             "2192992A274FC1A836BA3C23A3FEEBBD454D4423643CE80E2A9AC94FA54CA49F"));
    EXPECT_EQ(nav::passwordHash(QStringLiteral("Jelszó123")),
              QStringLiteral("CE21AE38F2D2BAFDE262911CB82261ED7005D859047801E5FBFA76767B63AAA1"
                             "25AB2B0C4D8EC2EBE1DC0C60DD09EB3D04683CA2EF9EA1B06FD9464CC045E1CF"));
}

TEST(NavCrypto, ExchangeTokenDecryptsOnlyWithItsKey) {
    const QString key = QStringLiteral("ce-8f5e-215119fa");
    const QByteArray token = "b1aca173-d9e8-4561-9237-0511eed99eaa2P0ZHLXBRI2U";
    const QByteArray encoded = nav::encryptExchangeToken(token, key);
    ASSERT_FALSE(encoded.isEmpty());
    const auto plain = nav::decryptExchangeToken(encoded, key);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(*plain, token);

    // A token of exactly one block gets a whole block of padding.
    const QByteArray block = "0123456789ABCDEF";
    EXPECT_EQ(nav::decryptExchangeToken(nav::encryptExchangeToken(block, key), key).value_or("?"), block);

    struct Case {
        const char* what;
        QByteArray encoded;
        QString key;
    };
    // Ciphertext whose last block decrypts to a wrong padding byte (0x00) under `key`.
    const QByteArray zeroPadded = [&] {
        QByteArray b = nav::encryptExchangeToken(QByteArray(15, 'A') + '\0', key);
        // that was padded with a full block; keep the first block only: its plaintext ends in 0x00
        return QByteArray::fromBase64(b).left(16).toBase64();
    }();
    const Case refused[] = {
        {"another key", encoded, QStringLiteral("0123456789abcdef")},
        {"a key of 15 bytes", encoded, key.left(15)},
        {"a key of 17 bytes", encoded, key + QLatin1Char('x')},
        {"not base64", "b1aca173-%%%", key},
        {"not whole blocks", QByteArray::fromBase64(encoded).left(20).toBase64(), key},
        {"wrong padding", zeroPadded, key},
        {"empty", QByteArray(), key},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(nav::decryptExchangeToken(c.encoded, c.key).has_value()) << c.what;
}

} // namespace
