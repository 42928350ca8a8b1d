#pragma once
// Talking to the tax authority's invoice API over HTTPS (libcurl): each call posts one request
// built by NavRequests to <endpoint>/<operation> and sorts the outcome into what the caller
// must do next. An invoice counts as received only when the authority answered funcCode OK with
// a transaction id; everything else is either the authority's refusal (its code and message;
// sending it again unchanged would be refused again) or a temporary failure (no answer, a
// server fault, maintenance: try again later). The log never holds the password, its hash, the
// keys, the exchange token or a request body.
#include "NavRequests.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace nav {

/// The authority's test system, where a new company starts.
inline constexpr const char* kTestEndpoint = "https://api-test.onlineszamla.nav.gov.hu/invoiceService/v3";
/// The live system; invoices reported here count for tax.
inline constexpr const char* kProductionEndpoint = "https://api.onlineszamla.nav.gov.hu/invoiceService/v3";

struct ClientSettings {
    QString endpoint = QString::fromLatin1(kTestEndpoint); ///< https only, without the operation
    QString caFile; ///< certificates to trust instead of the system's; empty: the system's
    int connectTimeoutSeconds = 20;
    int totalTimeoutSeconds = 60; ///< the whole call, the answer included
};

enum class Outcome {
    Success,          ///< the authority answered funcCode OK with everything the call needs
    BusinessError,    ///< refused (by the authority, or before sending: unusable settings)
    TemporaryFailure, ///< no usable answer; the same data may be sent again later
};

struct CallResult {
    Outcome outcome = Outcome::TemporaryFailure;
    bool sent = false;      ///< the request left this machine (a connection was made)
    int httpStatus = 0;     ///< 0: no HTTP answer
    QString requestId;      ///< of the request sent
    QString errorCode;      ///< the authority's code, when it gave one
    QString message;        ///< for the user, Hungarian (with the authority's own text)
    QStringList notes;      ///< the authority's notifications and technical messages
};

struct TokenResult : CallResult {
    QByteArray exchangeToken; ///< decrypted, ready for manageInvoice
    QDateTime validTo;
};

struct SubmitResult : CallResult {
    QString transactionId;
};

struct StatusResult : CallResult {
    QList<ProcessingResult> processingResults;
};

class NavClient {
public:
    NavClient(ClientSettings settings, Credentials credentials, Software software);

    /// Receives one line per step (operation, requestId, HTTP status, the authority's code).
    void setLog(std::function<void(const QString&)> log) { log_ = std::move(log); }

    /// tokenExchange: a new exchange token, decrypted with the exchange key.
    TokenResult exchangeToken();
    /// manageInvoice with a token from exchangeToken (1 to kMaxOperationsPerRequest operations).
    SubmitResult manageInvoice(const QByteArray& exchangeToken, const QList<InvoiceOperation>& operations);
    /// The same with the caller's request header (its requestId recorded before the request goes).
    SubmitResult manageInvoice(const QByteArray& exchangeToken, const QList<InvoiceOperation>& operations,
                               const RequestHeader& header);
    /// exchangeToken, then manageInvoice with its token: what sending invoices takes.
    SubmitResult submit(const QList<InvoiceOperation>& operations);
    /// queryTransactionStatus: how far the authority got with each invoice of a transaction.
    StatusResult queryTransactionStatus(const QString& transactionId);

    /// The Hungarian name of an outcome, for lists and logs.
    static QString outcomeText(Outcome outcome);

private:
    struct Exchange {
        CallResult call;
        QByteArray body;
    };
    /// Checks the settings, posts `xml` to <endpoint>/<operation> and fills the transport part
    /// of the result; `call.outcome` is final unless it is Success (the body still to judge).
    Exchange post(const QString& operation, const QString& requestId, const QByteArray& xml);
    /// Judges an answer of the authority that was read: its result block and the HTTP status.
    void judge(CallResult* call, const ResponseResult& result) const;
    void log(const QString& line) const;
    /// One line on an answer judged: operation, requestId, HTTP status, outcome, the code.
    void logAnswer(const QString& operation, const CallResult& r, const QString& extra = {}) const;

    ClientSettings settings_;
    Credentials credentials_;
    Software software_;
    std::function<void(const QString&)> log_;
};

} // namespace nav
