/*
 * Sends each API call through libcurl and sorts what happens into one of three outcomes for the
 * caller. post checks the credentials, the software data and the endpoint, then posts the XML. A
 * transport failure becomes an outcome through judgeTransport; an HTTP answer comes back as
 * Success together with its body. The calling operation parses that body and calls judge, which
 * weighs the authority's result block against the HTTP status, and then demands the one field that
 * operation needs, downgrading Success when it is missing. submit chains a token exchange into
 * manageInvoice, and judged answers are logged through logAnswer.
 */
#include "NavClient.h"

#include "NavCrypto.h"

#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace nav {

namespace {

/// An answer larger than this is not the authority's (its answers are a few kilobytes).
constexpr qsizetype kMaxAnswerBytes = 16 * 1024 * 1024;

// Collects the answer body for writeCallback; tooLarge records that the body would have passed
// kMaxAnswerBytes and the transfer was cut.
struct Download {
    QByteArray bytes;
    bool tooLarge = false;
};

// libcurl's write callback: size*count is the chunk length, and returning anything else makes
// curl_easy_perform fail. Example: with exactly 16 MiB already held, a 1-byte chunk is refused and
// bytes stays at the limit.
size_t writeCallback(char* data, size_t size, size_t count, void* user) {
    auto* d = static_cast<Download*>(user);
    const qsizetype n = qsizetype(size * count);
    if (d->bytes.size() + n > kMaxAnswerBytes) {
        d->tooLarge = true;
        return 0; // ends the transfer
    }
    d->bytes.append(data, n);
    return size_t(n);
}

// Error codes after which the same request may succeed later; judge maps these to TemporaryFailure
// and every other refusal code, an empty one included, to BusinessError.
bool temporaryCode(const QString& code) {
    return code == QLatin1String("OPERATION_FAILED") || code == QLatin1String("MAINTENANCE");
}

// Joins the authority's code and message for the user: both present gives "CODE: message", an
// empty message gives the code alone, an empty code gives the message alone, and both empty give
// an empty string.
QString authorityText(const QString& code, const QString& message) {
    if (message.isEmpty()) return code;
    return code.isEmpty() ? message : code + QStringLiteral(": ") + message;
}

/// The outcome of a transfer that did not end in an HTTP answer.
void judgeTransport(CallResult* call, CURLcode rc, const QString& detail) {
    // TemporaryFailure is the default, so any curl code not listed below counts as retryable; only
    // a malformed URL, an unsupported protocol or an unreadable CA file become BusinessError,
    // because resending with the same settings cannot succeed.
    call->outcome = Outcome::TemporaryFailure;
    switch (rc) {
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        call->outcome = Outcome::BusinessError;
        call->message = QStringLiteral("A NAV szerver címe hibás a beállításokban.");
        break;
    case CURLE_SSL_CACERT_BADFILE:
        call->outcome = Outcome::BusinessError;
        call->message = QStringLiteral("A megbízható tanúsítványok fájlja nem olvasható, így a NAV szervere "
                                       "nem ellenőrizhető.");
        break;
    case CURLE_OPERATION_TIMEDOUT:
        call->message = QStringLiteral("A NAV szervere nem válaszolt időben.");
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        call->message = QStringLiteral("A NAV szerverének címe nem található (nincs hálózat?).");
        break;
    case CURLE_COULDNT_CONNECT:
        call->message = QStringLiteral("A NAV szervere nem érhető el.");
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
        call->message = QStringLiteral("A NAV szerverének tanúsítványa nem hiteles; a kérés nem ment el.");
        break;
    default:
        // The generic case keeps libcurl's own text so that the log and the user see the exact
        // transport error.
        call->message = QStringLiteral("Hiba a NAV szerverével folytatott kapcsolatban: %1").arg(detail);
        break;
    }
}

} // namespace

// Nothing is checked here; post validates the credentials, software data and endpoint on every
// call, so bad settings surface as a BusinessError of the first call.
NavClient::NavClient(ClientSettings settings, Credentials credentials, Software software)
    : settings_(std::move(settings)), credentials_(std::move(credentials)), software_(std::move(software)) {}

// Returns an empty string only for a value outside the three enumerators.
QString NavClient::outcomeText(Outcome outcome) {
    switch (outcome) {
    case Outcome::Success:
        return QStringLiteral("sikeres");
    case Outcome::BusinessError:
        return QStringLiteral("elutasítva");
    case Outcome::TemporaryFailure:
        return QStringLiteral("átmeneti hiba");
    }
    return {};
}

// The callback is optional; before setLog is called, lines are dropped.
void NavClient::log(const QString& line) const {
    if (log_) log_(line);
}

// Produces "operation requestId: HTTP status, outcome[ code]extra"; the error code gets its
// leading space only when present, and extra is appended as given, so callers start it with their
// own separator.
void NavClient::logAnswer(const QString& operation, const CallResult& r, const QString& extra) const {
    log(QStringLiteral("%1 %2: HTTP %3, %4%5%6")
            .arg(operation, r.requestId)
            .arg(r.httpStatus)
            .arg(outcomeText(r.outcome), r.errorCode.isEmpty() ? QString() : QStringLiteral(" ") + r.errorCode,
                 extra));
}

NavClient::Exchange NavClient::post(const QString& operation, const QString& requestId, const QByteArray& xml) {
    Exchange ex;
    ex.call.requestId = requestId;
    // Credentials are checked first, then the software data, then the URL; only the first problem
    // found is reported.
    QString problem = credentialsProblem(credentials_);
    if (problem.isEmpty()) problem = softwareProblem(software_);
    // Trimmed and stripped of trailing slashes so that "base/" and "base" both give base/operation
    // without a doubled slash.
    QString endpoint = settings_.endpoint.trimmed();
    while (endpoint.endsWith(QLatin1Char('/'))) endpoint.chop(1);
    // StrictMode makes QUrl mark a URL with invalid characters as invalid, which the check below
    // turns into a settings problem.
    const QUrl url(endpoint + QLatin1Char('/') + operation, QUrl::StrictMode);
    // Only an encrypted, verified connection: the request carries the password hash.
    if (problem.isEmpty() && (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()))
        problem = QStringLiteral("A NAV szerver címe hibás a beállításokban (https://… cím kell).");
    // A settings problem stops the call before libcurl is touched, so sent stays false and
    // httpStatus stays 0.
    if (!problem.isEmpty()) {
        ex.call.outcome = Outcome::BusinessError;
        ex.call.message = problem;
        log(QStringLiteral("%1: nem ment el: %2").arg(operation, problem));
        return ex;
    }

    // curl_global_init must run once before any easy handle is made; call_once guarantees that
    // even when several threads make their first call at the same time.
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    // A null handle leaves the default outcome, TemporaryFailure, with nothing sent; this path
    // writes no log line.
    if (!curl) {
        ex.call.message = QStringLiteral("A hálózati könyvtár nem indult el.");
        return ex;
    }
    // These locals, together with xml, are used by pointer while curl_easy_perform runs, so they
    // must stay alive until it returns.
    const QByteArray urlBytes = url.toEncoded();
    const QByteArray caFile = settings_.caFile.toLocal8Bit();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/xml");
    headers = curl_slist_append(headers, "Accept: application/xml");
    Download answer;

    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps libcurl from using signals for its timeouts, which matters when calls run on threads
    // other than the main one.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Any scheme other than https is refused, and the peer's certificate chain and host name must
    // both verify.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // An empty caFile keeps libcurl's default trust store.
    if (!caFile.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // libcurl does not copy POSTFIELDS, so xml must outlive perform; the explicit size sends
    // exactly its bytes without relying on a terminating zero.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, xml.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(xml.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeCallback);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    // qMax keeps each timeout at no less than 1 second, so a zero or negative setting cannot
    // become libcurl's 0, which means no timeout.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(qMax(1, settings_.connectTimeoutSeconds)));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(qMax(1, settings_.totalTimeoutSeconds)));

    // Only the operation, the requestId and the URL are logged; the body carries the password hash
    // and the signature.
    log(QStringLiteral("%1 %2 -> %3").arg(operation, requestId, QString::fromLatin1(urlBytes)));
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    long requestBytes = 0;
    // status stays 0 when no HTTP answer came; a positive requestBytes means request bytes were
    // issued, which sets sent below.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &requestBytes);
    // Both are freed before the result is judged, so no branch below touches libcurl except
    // curl_easy_strerror.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    ex.call.sent = requestBytes > 0;
    ex.call.httpStatus = int(status);
    // tooLarge is tested before rc because the cut transfer also ends with a curl error, which
    // would otherwise get the generic transport message.
    if (answer.tooLarge) {
        ex.call.outcome = Outcome::TemporaryFailure;
        ex.call.message = QStringLiteral("A NAV szerverének válasza túl nagy, nem az elvárt válasz.");
    } else if (rc != CURLE_OK) {
        // errorBuffer holds libcurl's detailed text when it filled one; otherwise the short text
        // of the code is used.
        judgeTransport(&ex.call, rc, QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc)));
    } else {
        // Any HTTP status reaches this branch, 4xx and 5xx included; judge later combines the
        // status with the parsed body.
        ex.call.outcome = Outcome::Success; // an HTTP answer: judged by the caller
        ex.body = answer.bytes;
        return ex;
    }
    // Only transport failures reach this line; settings problems were logged above, and answers
    // are logged by the calling operation.
    log(QStringLiteral("%1 %2: %3").arg(operation, requestId, ex.call.message));
    return ex;
}

// Decides in order: a body that was not read as an answer is judged by its status alone, a refusal
// by its error code, and a well-formed OK answer still needs HTTP 200.
void NavClient::judge(CallResult* call, const ResponseResult& result) const {
    call->errorCode = result.errorCode;
    call->notes = result.notifications + result.technicalMessages;
    const int status = call->httpStatus;
    if (!result.parsed) {
        // Not an answer of the authority (a proxy's page, a fault before its service).
        const bool temporary = status >= 500 || status == 408 || status == 429 || status == 200;
        call->outcome = temporary ? Outcome::TemporaryFailure : Outcome::BusinessError;
        call->message = status == 200
                            ? QStringLiteral("A NAV szerverének válasza nem értelmezhető.")
                            : QStringLiteral("A NAV szervere HTTP %1 hibával válaszolt.").arg(status);
    } else if (!result.ok()) {
        // A read answer that is not ok is a refusal; OPERATION_FAILED and MAINTENANCE mean try
        // again later, any other code means resending unchanged would be refused again.
        const QString text = authorityText(result.errorCode, result.message);
        if (temporaryCode(result.errorCode)) {
            call->outcome = Outcome::TemporaryFailure;
            call->message = QStringLiteral("A NAV átmenetileg nem fogadja a kérést (%1).").arg(text);
        } else {
            call->outcome = Outcome::BusinessError;
            call->message = QStringLiteral("A NAV elutasította a kérést (%1).").arg(text);
        }
    } else if (status != 200) {
        call->outcome = Outcome::TemporaryFailure;
        call->message = QStringLiteral("A NAV szervere HTTP %1 állapottal válaszolt.").arg(status);
    } else {
        call->outcome = Outcome::Success;
        call->message.clear();
    }
}

// Each call gets a fresh header, so a new requestId, timestamp and signature.
TokenResult NavClient::exchangeToken() {
    const RequestHeader header = newRequestHeader();
    const QString op = QStringLiteral("tokenExchange");
    Exchange ex = post(op, header.requestId, tokenExchangeRequest(credentials_, software_, header));
    TokenResult r;
    // Copies the transport result into the CallResult base and leaves the token fields empty; a
    // failed post is returned as it is, already logged by post.
    static_cast<CallResult&>(r) = ex.call;
    if (r.outcome != Outcome::Success) return r;
    const TokenExchangeResponse answer = parseTokenExchangeResponse(ex.body);
    judge(&r, answer.result);
    if (r.outcome == Outcome::Success) {
        // A judged success still needs a token that decrypts: an empty token is retryable, while
        // one that will not decrypt points to a wrong exchange key, which resending cannot change.
        if (answer.encodedExchangeToken.isEmpty()) {
            r.outcome = Outcome::TemporaryFailure;
            r.message = QStringLiteral("A NAV válaszából hiányzik a token.");
        } else if (auto token = decryptExchangeToken(answer.encodedExchangeToken, credentials_.exchangeKey)) {
            r.exchangeToken = *token;
            r.validTo = answer.validTo;
        } else {
            r.outcome = Outcome::BusinessError;
            r.message = QStringLiteral("A NAV által küldött token nem fejthető vissza a megadott cserekulccsal; "
                                       "ellenőrizze a technikai felhasználó cserekulcsát.");
        }
    }
    logAnswer(op, r);
    return r;
}

SubmitResult NavClient::manageInvoice(const QByteArray& exchangeToken, const QList<InvoiceOperation>& operations) {
    // The same call with a header made here, so a new requestId and timestamp.
    return manageInvoice(exchangeToken, operations, newRequestHeader());
}

// The caller's header lets it record the requestId before the request goes.
SubmitResult NavClient::manageInvoice(const QByteArray& exchangeToken, const QList<InvoiceOperation>& operations,
                                      const RequestHeader& header) {
    SubmitResult r;
    const QString op = QStringLiteral("manageInvoice");
    // Checked before anything is sent: an empty list or one longer than kMaxOperationsPerRequest
    // is BusinessError with sent false, and no line is logged.
    if (operations.isEmpty() || operations.size() > kMaxOperationsPerRequest) {
        r.outcome = Outcome::BusinessError;
        r.message = QStringLiteral("Egy beküldésben 1–%1 számla lehet.").arg(kMaxOperationsPerRequest);
        return r;
    }
    Exchange ex = post(op, header.requestId,
                       manageInvoiceRequest(credentials_, software_, header, exchangeToken, operations));
    static_cast<CallResult&>(r) = ex.call;
    if (r.outcome != Outcome::Success) return r;
    const ManageInvoiceResponse answer = parseManageInvoiceResponse(ex.body);
    judge(&r, answer.result);
    // Compiled once for every call; an accepted id is 1 to 30 letters, digits, '+' or '_'.
    // Example: "ABC_123" passes, while an empty id or one with a space fails.
    static const QRegularExpression entityId(QStringLiteral("^[+a-zA-Z0-9_]{1,30}$"));
    if (r.outcome == Outcome::Success) {
        if (entityId.match(answer.transactionId).hasMatch()) {
            r.transactionId = answer.transactionId;
        } else {
            // Without a transaction id nothing shows that the authority took the invoices.
            r.outcome = Outcome::TemporaryFailure;
            r.message = QStringLiteral("A NAV válaszából hiányzik a tranzakcióazonosító.");
        }
    }
    // The transaction id is appended only when one was accepted.
    logAnswer(op, r, r.transactionId.isEmpty() ? QString() : QStringLiteral(", tranzakció ") + r.transactionId);
    return r;
}

// A failed token exchange is returned as a SubmitResult without transactionId, carrying the token
// call's requestId and message; on success manageInvoice makes its own header and requestId.
SubmitResult NavClient::submit(const QList<InvoiceOperation>& operations) {
    const TokenResult token = exchangeToken();
    if (token.outcome != Outcome::Success) {
        SubmitResult r;
        static_cast<CallResult&>(r) = token;
        return r;
    }
    return manageInvoice(token.exchangeToken, operations);
}

// Follows the same path as exchangeToken; an OK answer without any processingResult is treated as
// retryable, not as success.
StatusResult NavClient::queryTransactionStatus(const QString& transactionId) {
    const RequestHeader header = newRequestHeader();
    const QString op = QStringLiteral("queryTransactionStatus");
    Exchange ex = post(op, header.requestId,
                       queryTransactionStatusRequest(credentials_, software_, header, transactionId));
    StatusResult r;
    static_cast<CallResult&>(r) = ex.call;
    if (r.outcome != Outcome::Success) return r;
    const TransactionStatusResponse answer = parseTransactionStatusResponse(ex.body);
    judge(&r, answer.result);
    if (r.outcome == Outcome::Success) {
        if (answer.processingResults.isEmpty()) {
            r.outcome = Outcome::TemporaryFailure;
            r.message = QStringLiteral("A NAV válaszában nincs feldolgozási eredmény.");
        } else {
            r.processingResults = answer.processingResults;
        }
    }
    logAnswer(op, r);
    return r;
}

} // namespace nav
