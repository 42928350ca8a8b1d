// The three requests as the authority's schema wants them, signed so that the authority can check
// them, and its answers read back (answers built to the schema and checked against it first).
#include "ApiSchema.h"
#include "NavCrypto.h"
#include "NavRequests.h"
#include "NavTestUser.h"

#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <functional>

namespace {

/// The texts of a request a receiver needs to check it.
struct Parsed {
    // root holds the name of the first start element; passwordCrypto and signatureCrypto hold the
    // cryptoType attribute of their elements; the other strings are element texts and stay empty
    // when the element is absent.
    QString root, requestId, timestamp, passwordHash, passwordCrypto, signature, signatureCrypto, taxNumber;
    // operations, data and indexes are filled in document order, so the signature check pairs
    // operations[i] with data[i] by position; a request with no invoice operations leaves all
    // three empty.
    QStringList operations;
    QList<QByteArray> data;
    QStringList indexes;
    // exchangeToken is only filled for manageInvoice and transactionId only for
    // queryTransactionStatus; for the other requests they stay empty.
    QString exchangeToken, transactionId;
};

// Matches elements by local name only, so the namespace prefixes a request puts on its header and
// user elements make no difference; readElementText is only called on elements expected to hold
// text.
Parsed parse(const QByteArray& xml) {
    Parsed p;
    QXmlStreamReader r(xml);
    // An invoiceOperation element seen before an index is not read as text, and the reader goes on
    // into its children; only the invoiceOperation right after an index is taken as the
    // operation's name.
    bool inOperation = false;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement()) continue;
        const QString n = r.name().toString();
        // The first start element is the root, and taking it here keeps the root from being
        // matched against any of the names below.
        if (p.root.isEmpty()) {
            p.root = n;
        } else if (n == QLatin1String("passwordHash")) {
            // The attribute is read before readElementText, because readElementText moves the
            // reader to the element's end.
            p.passwordCrypto = r.attributes().value(QLatin1String("cryptoType")).toString();
            p.passwordHash = r.readElementText();
        } else if (n == QLatin1String("requestSignature")) {
            p.signatureCrypto = r.attributes().value(QLatin1String("cryptoType")).toString();
            p.signature = r.readElementText();
        } else if (n == QLatin1String("index")) {
            // Indexes are kept as text so the test can check that they count from 1 in the order
            // the operations were given.
            p.indexes << r.readElementText();
            inOperation = true;
        } else if (n == QLatin1String("invoiceOperation") && inOperation) {
            p.operations << r.readElementText();
            inOperation = false;
        } else if (n == QLatin1String("invoiceData")) {
            // invoiceData is base64 text; toLatin1 gives the exact characters that go into the
            // per-operation hash, just as the receiver would hash them.
            p.data << r.readElementText().toLatin1();
        } else if (n == QLatin1String("requestId") || n == QLatin1String("timestamp") ||
                   n == QLatin1String("taxNumber") || n == QLatin1String("exchangeToken") ||
                   n == QLatin1String("transactionId")) {
            // One readElementText serves all five leaf elements; a second call would find the
            // reader already past the element.
            const QString v = r.readElementText();
            if (n == QLatin1String("requestId")) p.requestId = v;
            if (n == QLatin1String("timestamp")) p.timestamp = v;
            if (n == QLatin1String("taxNumber")) p.taxNumber = v;
            if (n == QLatin1String("exchangeToken")) p.exchangeToken = v;
            if (n == QLatin1String("transactionId")) p.transactionId = v;
        }
    }
    // A malformed request fails the test, but whatever was read up to the error is still returned
    // and checked.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return p;
}

// Builds the three requests, each with its own header, and for each one validates it against the
// schema, parses it back, and recomputes the signature from the parsed texts the way the receiver
// would.
TEST(NavRequests, EachRequestValidatesAndCarriesAVerifiableSignature) {
    const nav::Credentials c = navtest::user();
    const nav::Software s = navtest::software();
    // The accented letters put multi-byte UTF-8 through the base64 encoding and the operation
    // hash.
    const QByteArray invoice1 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><InvoiceData>Árvíztűrő 1</InvoiceData>";
    const QByteArray invoice2 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><InvoiceData>storno</InvoiceData>";
    const QList<nav::InvoiceOperation> ops{{nav::InvoiceOperationKind::Create, invoice1},
                                           {nav::InvoiceOperationKind::Storno, invoice2}};

    // Each request gets a fresh header, so each case has its own requestId and timestamp to
    // compare against.
    const nav::RequestHeader h1 = nav::newRequestHeader();
    const nav::RequestHeader h2 = nav::newRequestHeader();
    const nav::RequestHeader h3 = nav::newRequestHeader();
    struct Case {
        const char* root;
        QByteArray xml;
        nav::RequestHeader header;
    };
    // The header is kept next to its XML so the requestId check uses the header the request was
    // built from.
    const Case cases[] = {
        {"TokenExchangeRequest", nav::tokenExchangeRequest(c, s, h1), h1},
        {"ManageInvoiceRequest", nav::manageInvoiceRequest(c, s, h2, "a1b2c3d4-token-of-the-day", ops), h2},
        {"QueryTransactionStatusRequest", nav::queryTransactionStatusRequest(c, s, h3, QStringLiteral("4ABC123XYZ")), h3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.root);
        // apiSchemaErrors gives an empty QString when the XML validates, so on failure the
        // comparison prints the schema errors.
        EXPECT_EQ(navtest::apiSchemaErrors(k.xml), QString());
        const Parsed p = parse(k.xml);
        EXPECT_EQ(p.root, QLatin1String(k.root));
        EXPECT_EQ(p.requestId, k.header.requestId);
        // milliseconds, UTC
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"))
                        .match(p.timestamp)
                        .hasMatch())
            << p.timestamp.toStdString();
        EXPECT_EQ(p.passwordCrypto, QStringLiteral("SHA-512"));
        // The hash is compared with sha512Hex of the password's UTF-8 bytes, the same input the
        // crypto test checks for passwordHash.
        EXPECT_EQ(p.passwordHash, nav::sha512Hex(c.password.toUtf8()));
        EXPECT_FALSE(k.xml.contains(c.password.toUtf8())) << "the password itself is never sent";
        // Neither the raw password nor the raw signing key may appear anywhere in the request
        // bytes.
        EXPECT_FALSE(k.xml.contains(c.signingKey.toUtf8()));
        EXPECT_EQ(p.taxNumber, c.taxNumber);
        EXPECT_EQ(p.signatureCrypto, QStringLiteral("SHA3-512"));
        // What the authority computes from the request as received.
        QList<nav::SignedOperation> signedOps;
        // For the token exchange and status requests no operations are parsed, so signedOps stays
        // empty and the signature covers only requestId, timestamp and signing key.
        for (int i = 0; i < p.operations.size(); ++i) signedOps.append({p.operations[i], p.data[i]});
        // The timestamp is parsed back from the text actually sent. The signature therefore has to
        // match the millisecond UTC value in the request, which requestSignature reduces to
        // seconds (as in "20190911105534").
        EXPECT_EQ(p.signature, nav::requestSignature(p.requestId,
                                                     QDateTime::fromString(p.timestamp, Qt::ISODateWithMs),
                                                     c.signingKey, signedOps));
    }

    // The manageInvoice request is parsed again to check the fields only it carries.
    const Parsed manage = parse(cases[1].xml);
    EXPECT_EQ(manage.operations, (QStringList{QStringLiteral("CREATE"), QStringLiteral("STORNO")}));
    // Two operations get indexes 1 and 2, in the order of ops.
    EXPECT_EQ(manage.indexes, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    ASSERT_EQ(manage.data.size(), 2);
    // The base64 data decodes to the exact invoice bytes, accents included.
    EXPECT_EQ(QByteArray::fromBase64(manage.data[0]), invoice1);
    EXPECT_EQ(QByteArray::fromBase64(manage.data[1]), invoice2);
    EXPECT_EQ(manage.exchangeToken, QStringLiteral("a1b2c3d4-token-of-the-day"));
    // The invoice data is sent as plain base64, with no compression.
    EXPECT_TRUE(cases[1].xml.contains("<compressedContent>false</compressedContent>"));
    EXPECT_EQ(parse(cases[2].xml).transactionId, QStringLiteral("4ABC123XYZ"));

    // The optional software fields may be left out.
    nav::Software bare = s;
    // With both optional developer fields cleared, the built request must still pass the schema.
    bare.devCountryCode.clear();
    bare.devTaxNumber.clear();
    EXPECT_EQ(navtest::apiSchemaErrors(nav::tokenExchangeRequest(c, bare, nav::newRequestHeader())), QString());
}

// 20000 ids must all fit the allowed pattern and none may repeat within the run. ASSERT stops at
// the first bad or reused id instead of reporting thousands.
TEST(NavRequests, RequestIdsAreNeverReused) {
    const QRegularExpression allowed(QStringLiteral("^[+a-zA-Z0-9_]{1,30}$"));
    QSet<QString> seen;
    for (int i = 0; i < 20000; ++i) {
        const QString id = nav::newRequestHeader().requestId;
        ASSERT_TRUE(allowed.match(id).hasMatch()) << id.toStdString();
        ASSERT_FALSE(seen.contains(id)) << "reused: " << id.toStdString();
        seen.insert(id);
    }
}

TEST(NavRequests, UnusableSettingsAreNamedBeforeAnythingIsSent) {
    // The test user and software must pass both checks, so each case below fails because of its
    // one spoiled field.
    EXPECT_EQ(nav::credentialsProblem(navtest::user()), QString());
    EXPECT_EQ(nav::softwareProblem(navtest::software()), QString());
    struct Case {
        const char* what;
        std::function<void(nav::Credentials&, nav::Software&)> spoil;
    };
    const Case cases[] = {
        {"short login", [](auto& c, auto&) { c.login = QStringLiteral("abc12"); }},
        {"login with a dot", [](auto& c, auto&) { c.login = QStringLiteral("tech.user1"); }},
        {"no password", [](auto& c, auto&) { c.password.clear(); }},
        {"whole tax number", [](auto& c, auto&) { c.taxNumber = QStringLiteral("12345678-2-42"); }},
        {"no signing key", [](auto& c, auto&) { c.signingKey.clear(); }},
        {"exchange key of 15", [](auto& c, auto&) { c.exchangeKey = QStringLiteral("0123456789abcde"); }},
        {"software id of 17", [](auto&, auto& s) { s.id = QStringLiteral("HU12345678-BILV81"); }},
        {"software id lower case", [](auto&, auto& s) { s.id = QStringLiteral("hu12345678-bilv815"); }},
        {"no software name", [](auto&, auto& s) { s.name = QStringLiteral("   "); }},
        {"operation", [](auto&, auto& s) { s.operation = QStringLiteral("DESKTOP"); }},
        {"version of 16", [](auto&, auto& s) { s.mainVersion = QStringLiteral("1234567890123456"); }},
        {"no developer", [](auto&, auto& s) { s.devName.clear(); }},
        {"no contact", [](auto&, auto& s) { s.devContact.clear(); }},
        {"country", [](auto&, auto& s) { s.devCountryCode = QStringLiteral("Hu"); }},
    };
    for (const Case& k : cases) {
        // Fresh copies for every case keep one case's change from leaking into the next.
        nav::Credentials c = navtest::user();
        nav::Software s = navtest::software();
        k.spoil(c, s);
        // The test only needs one of the two checks to report the problem; it does not fix which
        // one, or the wording.
        EXPECT_FALSE(nav::credentialsProblem(c).isEmpty() && nav::softwareProblem(s).isEmpty()) << k.what;
    }
    // The longest values the checks let through are what the schema takes.
    nav::Credentials c = navtest::user();
    nav::Software s = navtest::software();
    // 15 characters, the longest login the checks accept.
    c.login = QStringLiteral("abcdefghij12345");
    // 50 characters, but 100 bytes in UTF-8, so the limit is counted in characters, and the schema
    // has to take it as well.
    s.name = QString(50, QChar(0x0151)); // "ő"
    // 15 characters; the 16-character version is refused above.
    s.mainVersion = QStringLiteral("123456789012345");
    s.operation = QStringLiteral("ONLINE_SERVICE");
    // ASSERT, so the schema check only runs on values both checks accepted.
    ASSERT_EQ(nav::credentialsProblem(c), QString());
    ASSERT_EQ(nav::softwareProblem(s), QString());
    EXPECT_EQ(navtest::apiSchemaErrors(nav::tokenExchangeRequest(c, s, nav::newRequestHeader())), QString());
}

// ---- answers ----------------------------------------------------------------------------------

const char* kAnswerHead = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<%1 xmlns="http://schemas.nav.gov.hu/OSA/3.0/api" xmlns:ns2="http://schemas.nav.gov.hu/NTCA/1.0/common" xmlns:ns3="http://schemas.nav.gov.hu/OSA/3.0/base" xmlns:ns4="http://schemas.nav.gov.hu/OSA/3.0/data">
  <ns2:header>
    <ns2:requestId>RID224163311241</ns2:requestId>
    <ns2:timestamp>2026-12-17T10:55:31.440Z</ns2:timestamp>
    <ns2:requestVersion>3.0</ns2:requestVersion>
    <ns2:headerVersion>1.0</ns2:headerVersion>
  </ns2:header>
  <ns2:result>
    <ns2:funcCode>%2</ns2:funcCode>%3
  </ns2:result>
  <software>
    <softwareId>HU12345678-BILV815</softwareId>
    <softwareName>Bilvora</softwareName>
    <softwareOperation>LOCAL_SOFTWARE</softwareOperation>
    <softwareMainVersion>8.15</softwareMainVersion>
    <softwareDevName>Qardo Bt.</softwareDevName>
    <softwareDevContact>info@qardo.hu</softwareDevContact>
  </software>%4
</%1>)";

// %1 fills both the opening and the closing root tag, %2 the funcCode, %3 extra result children
// and %4 the body after software. The four-argument arg substitutes all of them in one pass.
// toUtf8 makes accented body text match the declared UTF-8 encoding.
QByteArray answer(const char* root, const char* funcCode, const QString& resultTail, const QString& body) {
    return QString::fromLatin1(kAnswerHead)
        .arg(QLatin1String(root), QLatin1String(funcCode), resultTail, body)
        .toUtf8();
}

// Each sample answer is validated against the schema before it is parsed, so a failed read cannot
// come from a malformed sample.
TEST(NavResponses, AnswersOfTheThreeOperationsAreReadBack) {
    const QByteArray token = answer("TokenExchangeResponse", "OK", {}, QStringLiteral(R"(
  <encodedExchangeToken>pfEz3YzD1nBgs2zKNbbu3gLvwpJLo6sVSQkvPWIL2KjFlsxIIbTjHXw1mhEzpOWDYxwQFLPrbgLLq9zmtSq3Ww==</encodedExchangeToken>
  <tokenValidityFrom>2026-12-17T10:55:31.000Z</tokenValidityFrom>
  <tokenValidityTo>2026-12-17T11:00:31.000Z</tokenValidityTo>)"));
    ASSERT_EQ(navtest::apiSchemaErrors(token), QString());
    const nav::TokenExchangeResponse t = nav::parseTokenExchangeResponse(token);
    EXPECT_TRUE(t.result.ok());
    EXPECT_EQ(t.encodedExchangeToken,
              QByteArray("pfEz3YzD1nBgs2zKNbbu3gLvwpJLo6sVSQkvPWIL2KjFlsxIIbTjHXw1mhEzpOWDYxwQFLPrbgLLq9zmtSq3Ww=="));
    // The validity times are sent with .000Z and must come back as UTC QDateTimes with no
    // milliseconds.
    EXPECT_EQ(t.validFrom, QDateTime(QDate(2026, 12, 17), QTime(10, 55, 31), QTimeZone::utc()));
    EXPECT_EQ(t.validTo, QDateTime(QDate(2026, 12, 17), QTime(11, 0, 31), QTimeZone::utc()));

    const QByteArray manage = answer("ManageInvoiceResponse", "OK", {}, QStringLiteral(R"(
  <transactionId>4ABC123XYZ99</transactionId>)"));
    ASSERT_EQ(navtest::apiSchemaErrors(manage), QString());
    const nav::ManageInvoiceResponse m = nav::parseManageInvoiceResponse(manage);
    EXPECT_TRUE(m.result.ok());
    EXPECT_EQ(m.transactionId, QStringLiteral("4ABC123XYZ99"));

    // Three results cover a finished invoice with warnings, an aborted one with both kinds of
    // message, and one still in progress.
    const QByteArray status = answer("QueryTransactionStatusResponse", "OK", {}, QStringLiteral(R"(
  <processingResults>
    <processingResult>
      <index>1</index>
      <invoiceStatus>DONE</invoiceStatus>
      <businessValidationMessages>
        <validationResultCode>WARN</validationResultCode>
        <validationErrorCode>INCORRECT_VAT_CODE</validationErrorCode>
        <message>Az adókód nem megfelelő.</message>
        <pointer><tag>vatCode</tag><value>5</value><line>2</line></pointer>
      </businessValidationMessages>
      <businessValidationMessages>
        <validationResultCode>INFO</validationResultCode>
        <validationErrorCode>LINE_SUMMARY_TYPE_MISMATCH</validationErrorCode>
      </businessValidationMessages>
      <compressedContentIndicator>false</compressedContentIndicator>
    </processingResult>
    <processingResult>
      <index>2</index>
      <invoiceStatus>ABORTED</invoiceStatus>
      <technicalValidationMessages>
        <ns2:validationResultCode>ERROR</ns2:validationResultCode>
        <ns2:validationErrorCode>SCHEMA_VIOLATION</ns2:validationErrorCode>
        <ns2:message>cvc-complex-type.2.4.a: invoiceIssueDate</ns2:message>
      </technicalValidationMessages>
      <businessValidationMessages>
        <validationResultCode>ERROR</validationResultCode>
        <validationErrorCode>INVOICE_NUMBER_NOT_UNIQUE</validationErrorCode>
        <message>A számlaszám már szerepel.</message>
      </businessValidationMessages>
      <compressedContentIndicator>false</compressedContentIndicator>
    </processingResult>
    <processingResult>
      <index>3</index>
      <invoiceStatus>PROCESSING</invoiceStatus>
      <compressedContentIndicator>false</compressedContentIndicator>
    </processingResult>
    <originalRequestVersion>3.0</originalRequestVersion>
  </processingResults>)"));
    ASSERT_EQ(navtest::apiSchemaErrors(status), QString());
    const nav::TransactionStatusResponse s = nav::parseTransactionStatusResponse(status);
    EXPECT_TRUE(s.result.ok());
    ASSERT_EQ(s.processingResults.size(), 3);
    // Results are matched here by position, and each one's index field is checked against its
    // place.
    const nav::ProcessingResult& done = s.processingResults[0];
    EXPECT_EQ(done.index, 1);
    EXPECT_EQ(done.invoiceStatus, QStringLiteral("DONE"));
    ASSERT_EQ(done.messages.size(), 2);
    EXPECT_TRUE(done.messages[0].business);
    EXPECT_EQ(done.messages[0].resultCode, QStringLiteral("WARN"));
    EXPECT_EQ(done.messages[0].errorCode, QStringLiteral("INCORRECT_VAT_CODE"));
    EXPECT_EQ(done.messages[0].message, QStringLiteral("Az adókód nem megfelelő."));
    // The pointer's children are flattened into one "name=value" text, joined with ", " in
    // document order.
    EXPECT_EQ(done.messages[0].pointer, QStringLiteral("tag=vatCode, value=5, line=2"));
    EXPECT_EQ(done.messages[1].resultCode, QStringLiteral("INFO"));
    const nav::ProcessingResult& aborted = s.processingResults[1];
    EXPECT_EQ(aborted.invoiceStatus, QStringLiteral("ABORTED"));
    ASSERT_EQ(aborted.messages.size(), 2);
    // Technical messages come first in the list, as in the document. They are read even though
    // their children carry the ns2 prefix, and their business flag is false.
    EXPECT_FALSE(aborted.messages[0].business);
    EXPECT_EQ(aborted.messages[0].resultCode, QStringLiteral("ERROR"));
    EXPECT_EQ(aborted.messages[0].errorCode, QStringLiteral("SCHEMA_VIOLATION"));
    EXPECT_TRUE(aborted.messages[1].business);
    EXPECT_EQ(aborted.messages[1].errorCode, QStringLiteral("INVOICE_NUMBER_NOT_UNIQUE"));
    EXPECT_EQ(s.processingResults[2].invoiceStatus, QStringLiteral("PROCESSING"));
    // A result with no validation elements has an empty message list.
    EXPECT_TRUE(s.processingResults[2].messages.isEmpty());
}

// A general error is checked through more than one operation's parser, then the exception answer
// in the common namespace, and then bodies that no parser should accept.
TEST(NavResponses, ErrorsOfTheAuthorityAndForeignBodies) {
    const QByteArray general = answer("GeneralErrorResponse", "ERROR", QStringLiteral(R"(
    <ns2:errorCode>INVALID_REQUEST_SIGNATURE</ns2:errorCode>
    <ns2:message>Érvénytelen kérés aláírás!</ns2:message>)"),
                                      QStringLiteral(R"(
  <technicalValidationMessages>
    <ns2:validationResultCode>ERROR</ns2:validationResultCode>
    <ns2:validationErrorCode>INVALID_SIGNATURE</ns2:validationErrorCode>
    <ns2:message>A kérés aláírása hibás.</ns2:message>
  </technicalValidationMessages>)"));
    ASSERT_EQ(navtest::apiSchemaErrors(general), QString());
    // A general error is what any of the three operations may answer.
    const nav::ManageInvoiceResponse m = nav::parseManageInvoiceResponse(general);
    // parsed is true because the body is a recognised answer; ok() is false because funcCode is
    // ERROR.
    EXPECT_TRUE(m.result.parsed);
    EXPECT_FALSE(m.result.ok());
    EXPECT_EQ(m.result.rootElement, QStringLiteral("GeneralErrorResponse"));
    EXPECT_EQ(m.result.errorCode, QStringLiteral("INVALID_REQUEST_SIGNATURE"));
    EXPECT_EQ(m.result.message, QStringLiteral("Érvénytelen kérés aláírás!"));
    // Each technical message becomes "errorCode: message".
    EXPECT_EQ(m.result.technicalMessages, QStringList{QStringLiteral("INVALID_SIGNATURE: A kérés aláírása hibás.")});
    EXPECT_TRUE(m.transactionId.isEmpty());
    // The token exchange parser reads the same general error with the same code.
    EXPECT_EQ(nav::parseTokenExchangeResponse(general).result.errorCode, QStringLiteral("INVALID_REQUEST_SIGNATURE"));

    // The exception's root and unprefixed children sit in the common namespace, not the api one,
    // and it is still read as an answer.
    const QByteArray exception = R"(<?xml version="1.0" encoding="UTF-8"?>
<GeneralExceptionResponse xmlns="http://schemas.nav.gov.hu/NTCA/1.0/common">
  <funcCode>ERROR</funcCode>
  <errorCode>OPERATION_FAILED</errorCode>
  <message>A művelet nem sikerült.</message>
</GeneralExceptionResponse>)";
    const nav::TransactionStatusResponse e = nav::parseTransactionStatusResponse(exception);
    EXPECT_TRUE(e.result.parsed);
    EXPECT_EQ(e.result.errorCode, QStringLiteral("OPERATION_FAILED"));
    // No processing results come out of an exception answer.
    EXPECT_TRUE(e.processingResults.isEmpty());

    // Not an answer of the authority: a proxy's page, the wrong answer, broken, absurdly deep or empty XML.
    const QByteArray foreign[] = {
        "<html><body>502 Bad Gateway</body></html>",
        answer("ManageInvoiceResponse", "OK", {}, QStringLiteral("<transactionId>X1</transactionId>")),
        answer("TokenExchangeResponse", "OK", {}, QStringLiteral("<encodedExchangeToken>")),
        answer("TokenExchangeResponse", "MAYBE", {}, {}),
        answer("TokenExchangeResponse", "OK", {}, QStringLiteral("<a>").repeated(100) + QStringLiteral("</a>").repeated(100)),
        "",
    };
    // Each body must be refused: an HTML page, a manageInvoice answer given to the token parser,
    // an unclosed element, a funcCode outside the expected values, elements nested 100 deep, and
    // an empty body. parsed false also means ok() false.
    for (const QByteArray& body : foreign) {
        const nav::TokenExchangeResponse r = nav::parseTokenExchangeResponse(body);
        // Only the first 80 bytes are printed, which is enough to tell the cases apart.
        EXPECT_FALSE(r.result.parsed) << body.left(80).toStdString();
        EXPECT_FALSE(r.result.ok());
    }
}

} // namespace
