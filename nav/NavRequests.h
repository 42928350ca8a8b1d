#pragma once
// The requests of the tax authority's invoice API (tokenExchange, manageInvoice,
// queryTransactionStatus) as the XML its schema (invoiceApi.xsd, version 3.0) wants, and the
// authority's answers read back into plain structs. Nothing here talks to the network.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace nav {

/// The technical user the authority issued for the company. The password stays in memory as
/// text only for hashing; no request and no message carries it.
struct Credentials {
    QString login;       ///< 6 to 15 letters and digits
    QString password;
    QString taxNumber;   ///< the company's tax number: its first 8 digits (taxpayer id)
    QString signingKey;  ///< "aláírókulcs"
    QString exchangeKey; ///< "cserekulcs": 16 characters, decrypts the exchange token
};

/// The invoicing program as the authority registers it (the software block of every request).
struct Software {
    QString id;                ///< 18 characters of 0-9, A-Z and '-'
    QString name;              ///< at most 50 characters
    QString operation = QStringLiteral("LOCAL_SOFTWARE"); ///< or ONLINE_SERVICE
    QString mainVersion;       ///< at most 15 characters
    QString devName;           ///< at most 512 characters
    QString devContact;        ///< at most 200 characters
    QString devCountryCode;    ///< two capital letters, may be empty
    QString devTaxNumber;      ///< may be empty
};

/// What is wrong with the technical user's data for a request, as a Hungarian sentence for the
/// user; empty when every field is usable.
QString credentialsProblem(const Credentials& credentials);
/// The same for the software identification.
QString softwareProblem(const Software& software);

/// The header of one request. Every request gets a new one: the authority refuses a requestId
/// it has seen before, so a request sent again after a failure is built again.
struct RequestHeader {
    QString requestId; ///< at most 30 characters of [+a-zA-Z0-9_]
    QDateTime timestamp; ///< UTC, milliseconds kept
};

/// A fresh header: the clock's time in UTC and a requestId not used before in this process, and
/// with random characters that keep two workstations apart.
RequestHeader newRequestHeader();

enum class InvoiceOperationKind { Create, Modify, Storno };

/// CREATE, MODIFY or STORNO.
QString operationName(InvoiceOperationKind kind);

/// One invoice of a manageInvoice request.
struct InvoiceOperation {
    InvoiceOperationKind kind = InvoiceOperationKind::Create;
    QByteArray invoiceData; ///< the invoiceData XML document (sent base64, uncompressed)
};

/// The most operations one manageInvoice request may carry (the schema's limit).
inline constexpr int kMaxOperationsPerRequest = 100;

QByteArray tokenExchangeRequest(const Credentials& credentials, const Software& software,
                                const RequestHeader& header);
/// `operations` holds 1 to kMaxOperationsPerRequest invoices, indexed from 1 in this order.
QByteArray manageInvoiceRequest(const Credentials& credentials, const Software& software,
                                const RequestHeader& header, const QByteArray& exchangeToken,
                                const QList<InvoiceOperation>& operations);
QByteArray queryTransactionStatusRequest(const Credentials& credentials, const Software& software,
                                         const RequestHeader& header, const QString& transactionId);

/// The result block every answer of the authority carries.
struct ResponseResult {
    bool parsed = false;  ///< the body was an answer of the authority at all
    QString rootElement;  ///< e.g. "ManageInvoiceResponse", "GeneralErrorResponse"
    QString funcCode;     ///< OK or ERROR
    QString errorCode;
    QString message;
    QStringList notifications; ///< "code: text" of each notification
    QStringList technicalMessages; ///< of a GeneralErrorResponse: "code: message"

    bool ok() const { return parsed && funcCode == QLatin1String("OK"); }
};

struct TokenExchangeResponse {
    ResponseResult result;
    QByteArray encodedExchangeToken; ///< base64, encrypted with the exchange key
    QDateTime validFrom;
    QDateTime validTo;
};

struct ManageInvoiceResponse {
    ResponseResult result;
    QString transactionId;
};

/// One validation message of a processed invoice.
struct ValidationMessage {
    bool business = false;  ///< a business validation message, else a technical one
    QString resultCode;     ///< business: ERROR, WARN or INFO; technical: CRITICAL or ERROR
    QString errorCode;      ///< validationErrorCode
    QString message;
    QString pointer;        ///< business: where (tag, value, line), as one text; may be empty
};

struct ProcessingResult {
    int index = 0;          ///< the operation's index in the manageInvoice request
    QString invoiceStatus;  ///< RECEIVED, PROCESSING, SAVED, DONE or ABORTED
    QList<ValidationMessage> messages; ///< technical ones first, then business ones, as sent
};

struct TransactionStatusResponse {
    ResponseResult result;
    QList<ProcessingResult> processingResults;
};

/// The answers read back. `result.parsed` is false when `body` is not XML of the authority
/// whose root is the expected answer or one of its general error answers; a field the answer
/// lacks stays empty.
TokenExchangeResponse parseTokenExchangeResponse(const QByteArray& body);
ManageInvoiceResponse parseManageInvoiceResponse(const QByteArray& body);
TransactionStatusResponse parseTransactionStatusResponse(const QByteArray& body);

} // namespace nav
