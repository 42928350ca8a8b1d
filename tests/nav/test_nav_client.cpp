// The HTTPS client against a local stand-in for the tax authority (nav_test_server.py), which
// checks every request as the authority does (schema, password hash, signature, fresh requestId,
// its own exchange token) and answers as each test sets it: accepted, refused, HTTP 500,
// maintenance, or too late. An invoice is never taken for received without the positive answer.
#include "../mail/SmtpTestServer.h" // closedPort()
#include "NavClient.h"
#include "NavCrypto.h"
#include "NavTestServer.h"
#include "NavTestUser.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace nav {
// Readable failure messages.
void PrintTo(Outcome o, std::ostream* os) { *os << NavClient::outcomeText(o).toStdString(); }
} // namespace nav

namespace {

const QList<nav::InvoiceOperation> kInvoices{
    {nav::InvoiceOperationKind::Create, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><InvoiceData>SZ-2026/0001</InvoiceData>"},
    {nav::InvoiceOperationKind::Storno, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><InvoiceData>SZ-2026/0002</InvoiceData>"},
};

class NavClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The server gets the same credentials the client uses by default, so it can check the
        // password hash and the request signature. A port above 0 shows it started.
        server_ = std::make_unique<navtest::NavTestServer>(navtest::user());
        ASSERT_GT(server_->port(), 0);
    }
    void TearDown() override {
        // The stand-in's own answers keep to the authority's schema, or the tests prove little.
        for (const QJsonObject& r : server_->requests()) {
            // Only requests the server answered with a checked body carry answerSchema, so only
            // those are compared.
            if (r.contains(QStringLiteral("answerSchema"))) {
                EXPECT_EQ(r.value(QStringLiteral("answerSchema")).toString(), QStringLiteral("ok"))
                    << r.value(QStringLiteral("operation")).toString().toStdString();
            }
        }
        server_.reset();
    }

    // The total timeout is a parameter so the failure cases can use 3 seconds and stay well under
    // their 15 s bound. Every log line goes into log_ for the secret check below.
    nav::NavClient client(const nav::Credentials& who = navtest::user(), int totalTimeout = 20) {
        nav::ClientSettings settings;
        settings.endpoint = server_->endpoint();
        settings.caFile = server_->caFile();
        settings.connectTimeoutSeconds = 5;
        settings.totalTimeoutSeconds = totalTimeout;
        nav::NavClient c(settings, who, navtest::software());
        c.setLog([this](const QString& line) { log_ << line; });
        return c;
    }
    /// The operations the server saw and its verdict on each: "tokenExchange:ok", ...
    QStringList seen() const {
        // The entries come in the order the server received the requests, so tests slice them with
        // mid(before) to look at one round.
        QStringList out;
        for (const QJsonObject& r : server_->requests())
            out << r.value(QStringLiteral("operation")).toString() + QLatin1Char(':') +
                       r.value(QStringLiteral("verdict")).toString();
        return out;
    }

    std::unique_ptr<navtest::NavTestServer> server_;
    QStringList log_;
};

TEST_F(NavClientTest, InvoicesAcceptedByTheAuthorityAndTheirStatus) {
    nav::NavClient c = client();
    // submit makes exactly two requests, the token exchange and then manageInvoice. Success means
    // it was sent, got HTTP 200 and has a transaction id.
    const nav::SubmitResult sent = c.submit(kInvoices);
    ASSERT_EQ(sent.outcome, nav::Outcome::Success) << sent.message.toStdString();
    EXPECT_TRUE(sent.sent);
    EXPECT_EQ(sent.httpStatus, 200);
    EXPECT_FALSE(sent.transactionId.isEmpty());
    EXPECT_EQ(seen(), (QStringList{QStringLiteral("tokenExchange:ok"), QStringLiteral("manageInvoice:ok")}));
    const QJsonArray ops = server_->requests().value(1).value(QStringLiteral("operations")).toArray();
    EXPECT_EQ(QJsonDocument(ops).toJson(QJsonDocument::Compact), QByteArray(R"([["1","CREATE"],["2","STORNO"]])"));

    const nav::StatusResult status = c.queryTransactionStatus(sent.transactionId);
    ASSERT_EQ(status.outcome, nav::Outcome::Success) << status.message.toStdString();
    // There is one processing result per submitted operation.
    ASSERT_EQ(status.processingResults.size(), 2);
    for (const nav::ProcessingResult& p : status.processingResults)
        EXPECT_EQ(p.invoiceStatus, QStringLiteral("DONE"));
    EXPECT_EQ(seen().last(), QStringLiteral("queryTransactionStatus:ok"));

    // A token of its own, to see it stays out of the log like every secret.
    const nav::TokenResult token = c.exchangeToken();
    ASSERT_EQ(token.outcome, nav::Outcome::Success) << token.message.toStdString();
    EXPECT_FALSE(token.exchangeToken.isEmpty());
    EXPECT_TRUE(token.validTo.isValid());

    // The log must be non-empty for the absence checks to mean anything. The password, its hash,
    // both keys and the exchange token must be absent, while the transaction id must appear.
    ASSERT_FALSE(log_.isEmpty());
    const QString all = log_.join(QLatin1Char('\n'));
    const nav::Credentials u = navtest::user();
    for (const QString& secret : {u.password, nav::passwordHash(u.password), u.signingKey, u.exchangeKey,
                                  QString::fromLatin1(token.exchangeToken)})
        EXPECT_FALSE(all.contains(secret)) << "logged: " << secret.toStdString();
    EXPECT_TRUE(all.contains(sent.transactionId));

    // Every request had its own requestId (the server refuses one it has seen).
    QSet<QString> ids;
    for (const QJsonObject& r : server_->requests()) ids.insert(r.value(QStringLiteral("requestId")).toString());
    // The number of distinct requestIds equals the number of requests.
    EXPECT_EQ(ids.size(), server_->requests().size());

    // Stopped, the server leaves nothing of its own behind.
    server_->stop();
    EXPECT_FALSE(server_->running());
    // Stopping the server leaves no navtest-* folder in its folder.
    EXPECT_TRUE(QDir(server_->folder()).entryList({QStringLiteral("navtest-*")}, QDir::Dirs).isEmpty());
}

TEST_F(NavClientTest, FailuresAreSortedAndNothingCountsAsReceived) {
    struct Case {
        const char* mode;
        nav::Outcome outcome;
        int http;
        const char* code;
        QStringList seen; ///< the server's verdicts of this case's requests
    };
    const Case cases[] = {
        {"error manageInvoice", nav::Outcome::BusinessError, 400, "INVALID_USER_RELATION",
         {"tokenExchange:ok", "manageInvoice:ok"}},
        {"http500", nav::Outcome::TemporaryFailure, 500, "", {"tokenExchange:ok"}},
        {"http500 manageInvoice", nav::Outcome::TemporaryFailure, 500, "", {"tokenExchange:ok", "manageInvoice:ok"}},
        {"maintenance manageInvoice", nav::Outcome::TemporaryFailure, 503, "MAINTENANCE",
         {"tokenExchange:ok", "manageInvoice:ok"}},
        {"timeout manageInvoice", nav::Outcome::TemporaryFailure, 0, "", {"tokenExchange:ok"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        // Each round sets the server's mode and builds a fresh client with a 3 s total timeout. In
        // every failure, sent is true and the transaction id stays empty, so nothing counts as
        // received.
        server_->setMode(QString::fromLatin1(k.mode));
        const qsizetype before = server_->requests().size();
        nav::NavClient c = client(navtest::user(), 3);
        QElapsedTimer clock;
        clock.start();
        const nav::SubmitResult r = c.submit(kInvoices);
        EXPECT_LT(clock.elapsed(), 15000) << "the total timeout holds";
        EXPECT_EQ(r.outcome, k.outcome) << r.message.toStdString();
        EXPECT_TRUE(r.transactionId.isEmpty());
        EXPECT_TRUE(r.sent);
        // "http500" with no operation name fails the token exchange, so manageInvoice is never
        // sent. The timeout has no HTTP status, so it is 0. Only the refusal carries the
        // authority's message text.
        EXPECT_EQ(r.httpStatus, k.http);
        EXPECT_EQ(r.errorCode, QLatin1String(k.code));
        EXPECT_FALSE(r.message.isEmpty());
        if (k.outcome == nav::Outcome::BusinessError) {
            EXPECT_TRUE(r.message.contains(QStringLiteral("A technikai felhasználó nem jogosult a művelethez.")))
                << r.message.toStdString();
        }
        // Only this round's requests are compared, since earlier rounds' requests remain in the
        // server's list.
        QStringList got = seen().mid(before);
        if (QLatin1String(k.mode).startsWith(QLatin1String("timeout")))
            got = got.mid(0, 1); // the late answer is noted only after the server's sleep
        EXPECT_EQ(got, k.seen);
    }

    // Sent again once the authority answers: new requests, accepted.
    server_->setMode(QStringLiteral("ok"));
    // A new client succeeds after all the failures, so a failed submit leaves nothing that blocks
    // the next one.
    nav::NavClient c = client();
    const nav::SubmitResult again = c.submit(kInvoices);
    EXPECT_EQ(again.outcome, nav::Outcome::Success) << again.message.toStdString();
    EXPECT_FALSE(again.transactionId.isEmpty());
}

TEST_F(NavClientTest, AbortedInvoicesComeBackWithTheAuthoritysMessages) {
    nav::NavClient c = client();
    const nav::SubmitResult sent = c.submit(kInvoices);
    ASSERT_EQ(sent.outcome, nav::Outcome::Success) << sent.message.toStdString();
    // The submit succeeded in ok mode; only the status query runs in aborted mode. Each of the two
    // results comes back ABORTED with one business message.
    server_->setMode(QStringLiteral("aborted"));
    const nav::StatusResult status = c.queryTransactionStatus(sent.transactionId);
    ASSERT_EQ(status.outcome, nav::Outcome::Success) << status.message.toStdString();
    ASSERT_EQ(status.processingResults.size(), 2);
    for (const nav::ProcessingResult& p : status.processingResults) {
        EXPECT_EQ(p.invoiceStatus, QStringLiteral("ABORTED"));
        ASSERT_EQ(p.messages.size(), 1);
        EXPECT_TRUE(p.messages[0].business);
        EXPECT_EQ(p.messages[0].resultCode, QStringLiteral("ERROR"));
        EXPECT_EQ(p.messages[0].errorCode, QStringLiteral("INVOICE_NUMBER_NOT_UNIQUE"));
        EXPECT_EQ(p.messages[0].message, QStringLiteral("A számlaszám már szerepel a rendszerben."));
    }

    // A status the authority cannot give (no result) is no answer yet.
    server_->setMode(QStringLiteral("ok"));
    // An unknown transaction id returns TemporaryFailure, not a result, so the caller keeps
    // asking.
    EXPECT_EQ(c.queryTransactionStatus(QStringLiteral("T0000UNKNOWN")).outcome, nav::Outcome::TemporaryFailure);
}

TEST_F(NavClientTest, WrongTechnicalUserDataIsRefused) {
    struct Case {
        const char* what;
        std::function<void(nav::Credentials&)> spoil;
        const char* code; ///< the authority's refusal; empty: found here
        QStringList seen;
    };
    // A wrong password or signing key makes the server refuse the token exchange with that code;
    // the signing key differs only in its last character. A wrong exchange key passes the
    // exchange, but the client cannot read the token. That gives BusinessError with an empty code,
    // and no manageInvoice is sent.
    const Case cases[] = {
        {"password", [](auto& u) { u.password = QStringLiteral("Másik jelszó"); }, "INVALID_SECURITY_USER",
         {"tokenExchange:INVALID_SECURITY_USER"}},
        {"signing key", [](auto& u) { u.signingKey = QStringLiteral("ab-12cd-34ef56ab78cd9XYQ"); },
         "INVALID_REQUEST_SIGNATURE", {"tokenExchange:INVALID_REQUEST_SIGNATURE"}},
        {"exchange key", [](auto& u) { u.exchangeKey = QStringLiteral("fedcba9876543210"); }, "",
         {"tokenExchange:ok"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const qsizetype before = server_->requests().size();
        nav::Credentials u = navtest::user();
        k.spoil(u);
        nav::NavClient c = client(u);
        const nav::SubmitResult r = c.submit(kInvoices);
        EXPECT_EQ(r.outcome, nav::Outcome::BusinessError) << r.message.toStdString();
        EXPECT_EQ(r.errorCode, QLatin1String(k.code));
        EXPECT_TRUE(r.transactionId.isEmpty());
        EXPECT_EQ(seen().mid(before), k.seen) << "no invoice sent with a token that cannot be read";
    }
}

TEST_F(NavClientTest, NoConnectionNoUntrustedServerNoPlainHttp) {
    struct Case {
        const char* what;
        QString endpoint;
        QString caFile;
        nav::Outcome outcome;
        bool sent;
    };
    const QString path = QStringLiteral("/invoiceService/v3");
    // A closed port and a certificate without its CA file are TemporaryFailure. Plain http and an
    // empty endpoint are refused as BusinessError before any connection is made. In every case
    // sent stays false.
    const Case cases[] = {
        {"nothing listens", QStringLiteral("https://127.0.0.1:%1").arg(smtptest::closedPort()) + path,
         server_->caFile(), nav::Outcome::TemporaryFailure, false},
        {"certificate not trusted", server_->endpoint(), QString(), nav::Outcome::TemporaryFailure, false},
        {"plain http", QStringLiteral("http://127.0.0.1:%1").arg(server_->port()) + path, server_->caFile(),
         nav::Outcome::BusinessError, false},
        {"no address", QString(), server_->caFile(), nav::Outcome::BusinessError, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        nav::ClientSettings settings;
        settings.endpoint = k.endpoint;
        settings.caFile = k.caFile;
        settings.connectTimeoutSeconds = 5;
        settings.totalTimeoutSeconds = 10;
        nav::NavClient c(settings, navtest::user(), navtest::software());
        const nav::SubmitResult r = c.submit(kInvoices);
        EXPECT_EQ(r.outcome, k.outcome) << r.message.toStdString();
        EXPECT_EQ(r.sent, k.sent);
        EXPECT_FALSE(r.message.isEmpty());
    }
    EXPECT_TRUE(server_->requests().isEmpty()) << "nothing reached the server";

    // Settings that cannot make a valid request: nothing leaves the machine.
    nav::Credentials noPassword = navtest::user();
    // An empty password makes submit return BusinessError without sending anything, and the
    // server's list stays empty.
    noPassword.password.clear();
    const nav::SubmitResult r = client(noPassword).submit(kInvoices);
    EXPECT_EQ(r.outcome, nav::Outcome::BusinessError);
    EXPECT_FALSE(r.sent);
    EXPECT_TRUE(server_->requests().isEmpty());
}

} // namespace
