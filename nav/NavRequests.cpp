/*
 * Builds the three request bodies and reads the authority's answers. Each builder signs the header
 * with requestSignature and hands the signature to RequestWriter, which writes the root, header,
 * user and software blocks; the builder then adds its own elements and calls finish. Answers go
 * through readAnswer, which accepts only the expected root or a general error root in the API or
 * common namespace and reads it into a Node tree by local name. readResult extracts the result
 * block, and each parse function adds its own fields. credentialsProblem and softwareProblem check
 * the inputs before sending, and newRequestHeader makes a request's id and timestamp.
 */
#include "NavRequests.h"

#include "Clock.h"
#include "NavCrypto.h"

#include <QAtomicInteger>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <optional>

namespace nav {

using namespace Qt::StringLiterals;

namespace {

// Elements are written in these two namespaces, and readAnswer refuses a root in any other.
const QString kApiNs = QStringLiteral("http://schemas.nav.gov.hu/OSA/3.0/api");
const QString kCommonNs = QStringLiteral("http://schemas.nav.gov.hu/NTCA/1.0/common");

// The pattern is anchored, so the whole text must match; the expression is compiled again on each
// call.
bool matches(const QString& text, const char* pattern) {
    const QRegularExpression re(QRegularExpression::anchoredPattern(QString::fromLatin1(pattern)));
    return re.match(text).hasMatch();
}

/// The schema's "not blank" texts: 1 to `max` characters, not only white space, one line.
bool plainText(const QString& text, int max) {
    // Counts code points, not UTF-16 units: 50 characters outside the BMP pass a max of 50 even
    // though they take 100 units.
    const qsizetype n = text.toUcs4().size();
    return n >= 1 && n <= max && !text.trimmed().isEmpty() && !text.contains(QLatin1Char('\n')) &&
           !text.contains(QLatin1Char('\r'));
}

// UTC with milliseconds and a Z suffix; the signature uses the same timestamp without its
// milliseconds, so both come from h.timestamp.
QString isoTimestamp(const QDateTime& t) {
    return t.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

/// The opening of every request: root element, header, user block and software block.
class RequestWriter {
public:
    // Writes all it is given at once; builders then add elements through text, start and end, and
    // call finish once at the end.
    RequestWriter(const QString& root, const Credentials& c, const Software& s, const RequestHeader& h,
                  const QString& signature)
        : xml_(&out_) {
        xml_.writeStartDocument();
        // API elements go in the default namespace and common ones under the "common" prefix.
        xml_.writeDefaultNamespace(kApiNs);
        xml_.writeNamespace(kCommonNs, QStringLiteral("common"));
        xml_.writeStartElement(kApiNs, root);

        xml_.writeStartElement(kCommonNs, QStringLiteral("header"));
        xml_.writeTextElement(kCommonNs, QStringLiteral("requestId"), h.requestId);
        xml_.writeTextElement(kCommonNs, QStringLiteral("timestamp"), isoTimestamp(h.timestamp));
        xml_.writeTextElement(kCommonNs, QStringLiteral("requestVersion"), QStringLiteral("3.0"));
        xml_.writeTextElement(kCommonNs, QStringLiteral("headerVersion"), QStringLiteral("1.0"));
        xml_.writeEndElement();

        xml_.writeStartElement(kCommonNs, QStringLiteral("user"));
        // Login and tax number are trimmed, as credentialsProblem checked them; only the hash of
        // the password is written.
        xml_.writeTextElement(kCommonNs, QStringLiteral("login"), c.login.trimmed());
        xml_.writeStartElement(kCommonNs, QStringLiteral("passwordHash"));
        xml_.writeAttribute(QStringLiteral("cryptoType"), QStringLiteral("SHA-512"));
        xml_.writeCharacters(passwordHash(c.password));
        xml_.writeEndElement();
        xml_.writeTextElement(kCommonNs, QStringLiteral("taxNumber"), c.taxNumber.trimmed());
        xml_.writeStartElement(kCommonNs, QStringLiteral("requestSignature"));
        xml_.writeAttribute(QStringLiteral("cryptoType"), QStringLiteral("SHA3-512"));
        xml_.writeCharacters(signature);
        xml_.writeEndElement();
        xml_.writeEndElement();

        xml_.writeStartElement(kApiNs, QStringLiteral("software"));
        text(QStringLiteral("softwareId"), s.id.trimmed());
        text(QStringLiteral("softwareName"), s.name.trimmed());
        text(QStringLiteral("softwareOperation"), s.operation.trimmed());
        text(QStringLiteral("softwareMainVersion"), s.mainVersion.trimmed());
        text(QStringLiteral("softwareDevName"), s.devName.trimmed());
        text(QStringLiteral("softwareDevContact"), s.devContact.trimmed());
        // The two developer fields are optional and left out when blank, as softwareProblem also
        // skips them when blank.
        if (!s.devCountryCode.trimmed().isEmpty())
            text(QStringLiteral("softwareDevCountryCode"), s.devCountryCode.trimmed());
        if (!s.devTaxNumber.trimmed().isEmpty())
            text(QStringLiteral("softwareDevTaxNumber"), s.devTaxNumber.trimmed());
        xml_.writeEndElement();
    }

    QXmlStreamWriter& xml() { return xml_; }
    void text(const QString& name, const QString& value) { xml_.writeTextElement(kApiNs, name, value); }
    void start(const QString& name) { xml_.writeStartElement(kApiNs, name); }
    void end() { xml_.writeEndElement(); }

    // writeEndDocument closes every element still open, the root included, before the bytes are
    // returned.
    QByteArray finish() {
        xml_.writeEndDocument();
        return out_;
    }

private:
    QByteArray out_;
    QXmlStreamWriter xml_;
};

// ---- answers ----------------------------------------------------------------------------------

/// A small element tree of an answer: local names, text, children in order.
struct Node {
    QString name;
    QString text;
    QList<Node> children;

    // Returns the first child with that local name, or null.
    const Node* child(QLatin1StringView n) const {
        for (const Node& c : children)
            if (c.name == n) return &c;
        return nullptr;
    }
    // Every child with that local name, in document order.
    QList<const Node*> all(QLatin1StringView n) const {
        QList<const Node*> found;
        for (const Node& c : children)
            if (c.name == n) found << &c;
        return found;
    }
    // Trimmed text of the first such child; a missing element and an empty one both read as an
    // empty string.
    QString value(QLatin1StringView n) const {
        const Node* c = child(n);
        return c ? c->text.trimmed() : QString();
    }
};

/// The authority's answers nest a few levels; anything deeper is not one of them.
constexpr int kMaxDepth = 32;

// Called with the reader on a start element; reads up to its matching end and returns true. A
// node's text is all its character runs joined, those between its children included. Fails when
// nesting passes kMaxDepth or the input ends first.
bool readNode(QXmlStreamReader& xml, Node* node, int depth = 0) {
    if (depth > kMaxDepth) return false;
    node->name = xml.name().toString();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            node->children.append(Node());
            // The pointer to the new last child is used only until this recursive call returns,
            // before the next append could move it.
            if (!readNode(xml, &node->children.last(), depth + 1)) return false;
        } else if (xml.isCharacters()) {
            node->text += xml.text();
        } else if (xml.isEndElement()) {
            return true;
        }
    }
    return false;
}

/// The root of `body` when it is the expected answer or a general error answer of the
/// authority, else nothing.
std::optional<Node> readAnswer(const QByteArray& body, QLatin1StringView expected) {
    QXmlStreamReader xml(body);
    while (!xml.atEnd() && !xml.isStartElement()) xml.readNext();
    // An empty body, or one without any element, is not an answer.
    if (!xml.isStartElement()) return std::nullopt;
    const QStringView ns = xml.namespaceUri();
    // A page without the authority's namespace, such as a proxy's, is refused here, and judge then
    // sees an unparsed result.
    if (ns != kApiNs && ns != kCommonNs) return std::nullopt;
    const QStringView name = xml.name();
    if (name != expected && name != QLatin1String("GeneralErrorResponse") &&
        name != QLatin1String("GeneralErrorHeaderResponse") && name != QLatin1String("GeneralExceptionResponse"))
        return std::nullopt;
    Node root;
    if (!readNode(xml, &root)) return std::nullopt;
    while (!xml.atEnd()) xml.readNext();
    // The rest is read to the end so that malformed XML after the root still makes the whole
    // answer unreadable.
    if (xml.hasError()) return std::nullopt;
    return root;
}

// parsed is set only when funcCode is OK or ERROR; otherwise only rootElement is filled, and judge
// treats the answer by its HTTP status.
ResponseResult readResult(const Node& root) {
    ResponseResult r;
    r.rootElement = root.name;
    // A GeneralExceptionResponse holds the result fields itself.
    const Node* result = root.name == QLatin1String("GeneralExceptionResponse") ? &root : root.child("result"_L1);
    if (!result) return r;
    r.funcCode = result->value("funcCode"_L1);
    // Example: a result block whose funcCode is missing or reads "WARN" stops here, unparsed.
    if (r.funcCode != QLatin1String("OK") && r.funcCode != QLatin1String("ERROR")) return r;
    r.parsed = true;
    r.errorCode = result->value("errorCode"_L1);
    r.message = result->value("message"_L1);
    if (const Node* notes = result->child("notifications"_L1))
        for (const Node* n : notes->all("notification"_L1))
            r.notifications << n->value("notificationCode"_L1) + QStringLiteral(": ") +
                                   n->value("notificationText"_L1);
    // Technical validation messages are read from the root beside the result block, not from
    // inside it.
    for (const Node* m : root.all("technicalValidationMessages"_L1))
        r.technicalMessages << m->value("validationErrorCode"_L1) + QStringLiteral(": ") +
                                   m->value("message"_L1);
    return r;
}

// An empty or unparseable text gives an invalid QDateTime.
QDateTime readTimestamp(const QString& text) {
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    return t.isValid() ? t.toTimeZone(QTimeZone::utc()) : QDateTime();
}

// Pointer children with text become "name=text" joined by ", "; example: children tag and line
// with texts invoiceNumber and 3 give "tag=invoiceNumber, line=3", and blank ones are skipped.
ValidationMessage readValidation(const Node& n, bool business) {
    ValidationMessage m;
    m.business = business;
    m.resultCode = n.value("validationResultCode"_L1);
    m.errorCode = n.value("validationErrorCode"_L1);
    m.message = n.value("message"_L1);
    if (const Node* p = n.child("pointer"_L1)) {
        QStringList parts;
        for (const Node& c : p->children)
            if (!c.text.trimmed().isEmpty()) parts << c.name + QLatin1Char('=') + c.text.trimmed();
        m.pointer = parts.join(QStringLiteral(", "));
    }
    return m;
}

} // namespace

// Checks in order and returns the first problem as a user message; an empty string means every
// check passed.
QString credentialsProblem(const Credentials& c) {
    if (!matches(c.login.trimmed(), "[a-zA-Z0-9]{6,15}"))
        return QStringLiteral("A technikai felhasználó neve 6–15 betű vagy számjegy lehet.");
    if (c.password.isEmpty()) return QStringLiteral("A technikai felhasználó jelszava nincs megadva.");
    if (!matches(c.taxNumber.trimmed(), "[0-9]{8}"))
        return QStringLiteral("A technikai felhasználóhoz a cég adószámának első 8 számjegye kell.");
    if (c.signingKey.isEmpty()) return QStringLiteral("A technikai felhasználó aláírókulcsa nincs megadva.");
    // Measured in UTF-8 bytes because aes128Ecb needs exactly 16 key bytes; example: 15 ASCII
    // letters plus one accented letter make 17 bytes and are refused.
    if (c.exchangeKey.toUtf8().size() != 16)
        return QStringLiteral("A technikai felhasználó cserekulcsa 16 karakter hosszú.");
    return {};
}

QString softwareProblem(const Software& s) {
    // Exactly 18 characters, each a digit, an upper-case letter or a hyphen.
    if (!matches(s.id.trimmed(), "[0-9A-Z\\-]{18}"))
        return QStringLiteral("A számlázóprogram azonosítója 18 karakter: számjegy, nagybetű vagy kötőjel.");
    if (!plainText(s.name.trimmed(), 50)) return QStringLiteral("A számlázóprogram neve hiányzik vagy túl hosszú.");
    if (s.operation != QLatin1String("LOCAL_SOFTWARE") && s.operation != QLatin1String("ONLINE_SERVICE"))
        return QStringLiteral("A számlázóprogram működési módja LOCAL_SOFTWARE vagy ONLINE_SERVICE lehet.");
    if (!plainText(s.mainVersion.trimmed(), 15))
        return QStringLiteral("A számlázóprogram verziója hiányzik vagy túl hosszú.");
    if (!plainText(s.devName.trimmed(), 512))
        return QStringLiteral("A számlázóprogram fejlesztőjének neve hiányzik vagy túl hosszú.");
    if (!plainText(s.devContact.trimmed(), 200))
        return QStringLiteral("A számlázóprogram fejlesztőjének elérhetősége hiányzik vagy túl hosszú.");
    if (!s.devCountryCode.trimmed().isEmpty() && !matches(s.devCountryCode.trimmed(), "[A-Z]{2}"))
        return QStringLiteral("A fejlesztő országkódja két nagybetű (például HU).");
    if (!s.devTaxNumber.trimmed().isEmpty() && !plainText(s.devTaxNumber.trimmed(), 50))
        return QStringLiteral("A fejlesztő adószáma túl hosszú.");
    return {};
}

// Builds the requestId from the UTC time, a process counter and 8 random characters; all
// characters come from digits, so the id is upper-case alphanumeric.
RequestHeader newRequestHeader() {
    // Shared by every thread; each fetchAndAddRelaxed gives a call a value no other call of this
    // process got until it wraps.
    static QAtomicInteger<quint32> counter(0);
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    RequestHeader h;
    h.timestamp = clock_::now().toTimeZone(QTimeZone::utc());
    // "RID", the time to the millisecond (15), a counter of this process (4) and random
    // characters (8) that keep two workstations apart: 30 characters.
    QString id = QStringLiteral("RID") + h.timestamp.toString(QStringLiteral("yyMMddHHmmsszzz"));
    // Kept below 36^4 so it fits four base-36 digits; example: 37 becomes "0011", since 37 = 1*36
    // + 1.
    quint32 n = counter.fetchAndAddRelaxed(1) % (36u * 36u * 36u * 36u);
    QString count(4, QLatin1Char('0'));
    for (int i = 3; i >= 0; --i, n /= 36) count[i] = QLatin1Char(digits[n % 36]);
    id += count;
    // Each of the 8 characters is drawn separately from the system generator, one of 36 values.
    for (int i = 0; i < 8; ++i) id += QLatin1Char(digits[QRandomGenerator::system()->bounded(36)]);
    h.requestId = id;
    return h;
}

// An empty string comes back only for a value outside the three enumerators.
QString operationName(InvoiceOperationKind kind) {
    switch (kind) {
    case InvoiceOperationKind::Create:
        return QStringLiteral("CREATE");
    case InvoiceOperationKind::Modify:
        return QStringLiteral("MODIFY");
    case InvoiceOperationKind::Storno:
        return QStringLiteral("STORNO");
    }
    return {};
}

QByteArray tokenExchangeRequest(const Credentials& c, const Software& s, const RequestHeader& h) {
    RequestWriter w(QStringLiteral("TokenExchangeRequest"), c, s, h,
                    requestSignature(h.requestId, h.timestamp, c.signingKey));
    return w.finish();
}

QByteArray manageInvoiceRequest(const Credentials& c, const Software& s, const RequestHeader& h,
                                const QByteArray& exchangeToken, const QList<InvoiceOperation>& operations) {
    // The base64 text is made once and used both for the signature and for the invoiceData
    // element, so the signed text is exactly the text sent.
    QList<SignedOperation> signedOps;
    for (const InvoiceOperation& op : operations)
        signedOps.append({operationName(op.kind), op.invoiceData.toBase64()});
    RequestWriter w(QStringLiteral("ManageInvoiceRequest"), c, s, h,
                    requestSignature(h.requestId, h.timestamp, c.signingKey, signedOps));
    // The token is written as decrypted, as Latin-1 text.
    w.text(QStringLiteral("exchangeToken"), QString::fromLatin1(exchangeToken));
    w.start(QStringLiteral("invoiceOperations"));
    // Invoice data is sent uncompressed.
    w.text(QStringLiteral("compressedContent"), QStringLiteral("false"));
    for (int i = 0; i < signedOps.size(); ++i) {
        w.start(QStringLiteral("invoiceOperation"));
        // Indexes count from 1 in list order.
        w.text(QStringLiteral("index"), QString::number(i + 1));
        w.text(QStringLiteral("invoiceOperation"), signedOps[i].operation);
        w.text(QStringLiteral("invoiceData"), QString::fromLatin1(signedOps[i].invoiceDataBase64));
        w.end();
    }
    w.end();
    return w.finish();
}

QByteArray queryTransactionStatusRequest(const Credentials& c, const Software& s, const RequestHeader& h,
                                         const QString& transactionId) {
    RequestWriter w(QStringLiteral("QueryTransactionStatusRequest"), c, s, h,
                    requestSignature(h.requestId, h.timestamp, c.signingKey));
    w.text(QStringLiteral("transactionId"), transactionId);
    // The status answer is asked not to carry the original request.
    w.text(QStringLiteral("returnOriginalRequest"), QStringLiteral("false"));
    return w.finish();
}

// A body that readAnswer refuses leaves a default-constructed response, whose result judge then
// reads.
TokenExchangeResponse parseTokenExchangeResponse(const QByteArray& body) {
    TokenExchangeResponse r;
    const auto root = readAnswer(body, "TokenExchangeResponse"_L1);
    if (!root) return r;
    r.result = readResult(*root);
    // The token stays encoded here; decryptExchangeToken handles it in the client.
    r.encodedExchangeToken = root->value("encodedExchangeToken"_L1).toLatin1();
    r.validFrom = readTimestamp(root->value("tokenValidityFrom"_L1));
    r.validTo = readTimestamp(root->value("tokenValidityTo"_L1));
    return r;
}

ManageInvoiceResponse parseManageInvoiceResponse(const QByteArray& body) {
    ManageInvoiceResponse r;
    const auto root = readAnswer(body, "ManageInvoiceResponse"_L1);
    if (!root) return r;
    r.result = readResult(*root);
    r.transactionId = root->value("transactionId"_L1);
    return r;
}

TransactionStatusResponse parseTransactionStatusResponse(const QByteArray& body) {
    TransactionStatusResponse r;
    const auto root = readAnswer(body, "QueryTransactionStatusResponse"_L1);
    if (!root) return r;
    r.result = readResult(*root);
    const Node* list = root->child("processingResults"_L1);
    if (!list) return r;
    for (const Node* n : list->all("processingResult"_L1)) {
        ProcessingResult p;
        // toInt gives 0 for a missing or non-numeric index.
        p.index = n->value("index"_L1).toInt();
        p.invoiceStatus = n->value("invoiceStatus"_L1);
        // Technical messages are listed before business ones, each kind in document order.
        for (const Node* m : n->all("technicalValidationMessages"_L1)) p.messages << readValidation(*m, false);
        for (const Node* m : n->all("businessValidationMessages"_L1)) p.messages << readValidation(*m, true);
        r.processingResults << p;
    }
    return r;
}

} // namespace nav
