/*
 * Builds a MIME message from a Mail and sends it with libcurl's SMTP client, then turns the
 * outcome into an SmtpEvent whose Hungarian text eventMessage gives. sendMail calls buildMessage
 * first, so an unreadable attachment ends the send before any connection is made. It then checks
 * the host and port, configures one curl handle and runs it. During the transfer, debugCallback
 * passes every protocol line to a Conversation, which writes the masked log and records the answer
 * codes, while readCallback streams the message bytes through an Upload cursor. The first refused
 * command, the curl result code and whether the server ever spoke together decide the event.
 */
#include "SmtpClient.h"

#include <curl/curl.h>

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>

#include <cstring>
#include <mutex>

namespace email {

QString eventMessage(SmtpEvent event, const SmtpServer& server, const QString& detail) {
    // The host and port suffix is computed for every event, but only the two connection messages
    // use it.
    const QString where = QStringLiteral("(Host: %1   Port: %2).").arg(server.host).arg(server.port);
    switch (event) {
    case SmtpEvent::None:
        return {};
    case SmtpEvent::ConnectionRequired:
        return QStringLiteral("Nincs megfelelő kapcsolat a levelező szerverrel ") + where;
    case SmtpEvent::ConnectionFailed:
        return QStringLiteral("Nem sikerült kapcsolódni a levelező szerverhez ") + where;
    case SmtpEvent::InvalidHost:
        return QStringLiteral("Érvénytelen host: ") + server.host;
    case SmtpEvent::AuthenticationFailed:
        return QStringLiteral("Nem megfelelő userId: \"%1\"").arg(server.userId);
    case SmtpEvent::RecipientNotFound:
        return QStringLiteral("Címzett ismeretlen!");
    case SmtpEvent::HeaderIncomplete:
        return QStringLiteral("Hibás e-mail fejléc!");
    case SmtpEvent::Failure:
        return QStringLiteral("Hiba az E-mail küldésekor!");
    case SmtpEvent::AttachmentNotFound:
        return QStringLiteral("A csatolt állomány nem található: ") + detail;
    case SmtpEvent::CaBundleUnreadable:
        // When no bundle path could be found, the detail is empty and a phrase naming the system's
        // certificates goes into the message instead.
        return QStringLiteral("A titkosított kapcsolathoz szükséges tanúsítványok (CA) fájlja hiányzik vagy nem "
                              "olvasható: %1\nTelepítse a ca-certificates csomagot, vagy adja meg a helyes "
                              "tanúsítványfájlt. A levél nem ment el.")
            .arg(detail.isEmpty() ? QStringLiteral("(a rendszer tanúsítványai)") : detail);
    }
    // Reached only with a value outside the enumerators, because every enumerator returns inside
    // the switch.
    return {};
}

namespace {

/// A header value on one line: control characters (a line break would start a header of the
/// sender's choosing) become blanks.
QString oneLine(const QString& s) {
    // Every C0 control character and DEL becomes a space and the ends are trimmed, so "Re:
    // x\r\nBcc: y" stays one header line as "Re: x  Bcc: y".
    QString r = s;
    for (QChar& c : r)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = QLatin1Char(' ');
    return r.trimmed();
}

/// A header text as RFC 2047 encoded words where it is not plain ASCII, folded so that no line
/// grows long (each word holds whole UTF-8 characters).
QByteArray encodedText(const QString& text) {
    // Only characters above 0x7e force encoding; text without them is returned as its Latin-1
    // bytes, unchanged.
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() > 0x7e) ascii = false;
    if (ascii) return text.toLatin1();
    QByteArray out;
    QByteArray chunk;
    // Each flushed chunk becomes one encoded word, and every word after the first starts a folded
    // continuation line (CR LF followed by a space).
    auto flush = [&] {
        if (chunk.isEmpty()) return;
        if (!out.isEmpty()) out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate and its partner are taken as one character, so a four-byte UTF-8
        // sequence is never split across two words; a high surrogate at the very end is taken
        // alone.
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size();
        const QByteArray ch = text.mid(i, pair ? 2 : 1).toUtf8();
        if (pair) ++i;
        // At most 45 UTF-8 bytes go into one word: base64 turns them into 60 characters, and with
        // the 12 characters of "=?UTF-8?B?" and "?=" a word is at most 72 characters, within RFC
        // 2047's limit of 75.
        if (chunk.size() + ch.size() > 45) flush();
        chunk += ch;
    }
    flush();
    return out;
}

// Base64 of the data cut into lines of 76 characters, each ending in CR LF; empty data gives no
// line at all. For example, 100 bytes give 136 characters, which become lines of 76 and 60, or 140
// bytes with their line ends, exactly the reserved size.
QByteArray base64Lines(const QByteArray& data) {
    const QByteArray b = data.toBase64();
    QByteArray out;
    out.reserve(b.size() + b.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b.size(); i += 76)
        out += b.mid(i, 76) + "\r\n";
    return out;
}

} // namespace

// The parts are built before the header, so a missing attachment returns false with header and
// bytes untouched and only missing set.
bool buildMessage(const Mail& mail, QByteArray* header, QByteArray* bytes, QString* missing) {
    // The boundary is a fixed prefix plus a fresh 128-bit UUID in hex. It begins with "=_", and
    // '_' never occurs in base64 text, so no encoded part body can contain the boundary line.
    const QByteArray boundary = "=_bilvora_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QByteArray parts;
    parts += "--" + boundary + "\r\n";
    parts += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    QString body = mail.body;
    // Line ends are first reduced to LF and then all made CR LF, so mixed "a\r\nb\nc" becomes
    // "a\r\nb\r\nc"; a lone CR is left as it is.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // The body is always base64, so none of its lines can be the lone dot that ends SMTP data, and
    // none can grow too long.
    parts += base64Lines(body.toUtf8());
    for (const Attachment& a : mail.attachments) {
        QFile f(a.path);
        // The first unreadable file ends the build, and the attachments after it are not tried.
        if (!f.open(QIODevice::ReadOnly)) {
            if (missing) *missing = a.name;
            return false;
        }
        // The name is kept to one line, and double quotes become underscores, so the name cannot
        // close the quoted name and filename parameters early.
        const QByteArray name = oneLine(a.name).toLatin1().replace('"', '_');
        parts += "--" + boundary + "\r\n";
        parts += "Content-Type: " + a.contentType + "; name=\"" + name + "\"\r\n";
        parts += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n";
        parts += "Content-Transfer-Encoding: base64\r\n\r\n";
        parts += base64Lines(f.readAll());
    }
    parts += "--" + boundary + "--\r\n";

    // From and Reply-To carry the same one-line sender text as raw UTF-8; only the subject is
    // turned into encoded words.
    const QByteArray sender = oneLine(mail.sender).toUtf8();
    QByteArray h;
    h += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    h += "From: " + sender + "\r\n";
    h += "Reply-To: " + sender + "\r\n";
    h += "To: " + oneLine(mail.recipient).toUtf8() + "\r\n";
    h += "Subject: " + encodedText(oneLine(mail.subject)) + "\r\n";
    h += "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::Id128) + "@bilvora>\r\n";
    h += QByteArray("X-Mailer: ") + kProgramName + "\r\n";
    h += "MIME-Version: 1.0\r\n";
    // The last header line has no CR LF, so header holds exactly the lines the log prints; the
    // whole message adds CR LF twice, which ends that line and leaves the blank line before the
    // body.
    h += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"";
    if (header) *header = h;
    if (bytes) *bytes = h + "\r\n\r\n" + parts;
    return true;
}

namespace {

/// What the conversation showed, gathered by the debug callback.
struct Conversation {
    // Null means log lines are dropped; add checks for it.
    QStringList* log = nullptr;
    // The header lines printed into the log once the server answers 354 to DATA.
    QByteArray header;
    QByteArray lastCommand;   ///< first word of the last command sent, upper case
    int lastCode = 0;         ///< the code of the last answer
    bool greeted = false;     ///< the server spoke (the connection stood)
    bool inLogin = false;     ///< between AUTH and its final answer: what the client sends is secret
    int dataAnswers = 0;      ///< answers after DATA: 354, then the verdict on the message
    int finalCode = 0;        ///< the answer to the message data
    QByteArray failedCommand; ///< the command of the first refusal (before the QUIT that follows it)
    // The code of that first refusal; it stays 0 while none has come.
    int failedCode = 0;

    void add(const QString& line) {
        if (log) *log << line;
    }

    void serverLine(const QByteArray& line) {
        // Any server line, even one too short to hold a code, shows that the connection stood.
        greeted = true;
        add(QStringLiteral("< ") + QString::fromUtf8(line));
        // Continuation lines ("250-...") carry no verdict of their own.
        if (line.size() < 3 || (line.size() > 3 && line.at(3) == '-')) return;
        const int code = line.left(3).toInt();
        lastCode = code;
        // Only the first 4xx or 5xx answer is kept, together with the command it answered; later
        // refusals do not overwrite it.
        if (code >= 400 && failedCode == 0) {
            failedCode = code;
            failedCommand = lastCommand;
        }
        // 334 is the server's challenge inside AUTH, so masking goes on; any other final code ends
        // the login exchange.
        if (inLogin && code != 334) inLogin = false;
        // Answers after DATA are counted. The first, when it is 354, prints the header block
        // between marker lines; the second is the verdict on the message, kept in finalCode (for
        // example 250 or a 5xx).
        if (lastCommand == "DATA") {
            ++dataAnswers;
            if (dataAnswers == 1 && code == 354) {
                add(QString());
                add(QString());
                add(QStringLiteral("** FINALHEADER BEGIN **"));
                // The header is split on LF and the CR removed, so each header line becomes one
                // log line.
                for (const QByteArray& l : header.split('\n'))
                    add(QString::fromUtf8(l).remove(QLatin1Char('\r')));
                add(QStringLiteral("** FINALHEADER END **"));
                add(QString());
                add(QString());
            } else if (dataAnswers == 2) {
                finalCode = code;
            }
        }
    }

    void clientLine(const QByteArray& line) {
        // During the login, every client line, each answer to a challenge included, appears only
        // as "****".
        if (inLogin) {
            add(QStringLiteral("> ****"));
            return;
        }
        // Only the first word is kept, upper-cased, so "MAIL FROM:<a>" is recorded as "MAIL" and
        // "rcpt to:<b>" as "RCPT".
        const QByteArray verb = line.split(' ').value(0).toUpper();
        lastCommand = verb;
        // "AUTH PLAIN xyz" is logged as "> AUTH PLAIN ****", and "AUTH LOGIN" as it stands.
        if (verb == "AUTH") {
            inLogin = true;
            // The mechanism may be followed by the initial response (credentials).
            add(QStringLiteral("> AUTH ") + QString::fromLatin1(line.split(' ').value(1)) +
                (line.split(' ').size() > 2 ? QStringLiteral(" ****") : QString()));
            return;
        }
        add(QStringLiteral("> ") + QString::fromUtf8(line));
    }
};

// One call may carry several lines. Status text, incoming headers (server answers) and outgoing
// headers (client commands) are routed to the Conversation, and 0 is the return value libcurl
// expects from a debug callback.
int debugCallback(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* c = static_cast<Conversation*>(user);
    const QByteArray chunk(data, qsizetype(size));
    const auto lines = chunk.split('\n');
    for (QByteArray line : lines) {
        // CR LF line ends leave a CR after the split on LF, so it is dropped; empty pieces, such
        // as the one after a final LF, are skipped.
        if (line.endsWith('\r')) line.chop(1);
        if (line.isEmpty()) continue;
        switch (type) {
        case CURLINFO_TEXT:
            c->add(QStringLiteral("* ") + QString::fromUtf8(line));
            break;
        case CURLINFO_HEADER_IN:
            c->serverLine(line);
            break;
        case CURLINFO_HEADER_OUT:
            c->clientLine(line);
            break;
        default:
            return 0; // message data and TLS records stay out of the log
        }
    }
    return 0;
}

// The read cursor over the message for readCallback; bytes must stay alive until curl_easy_perform
// returns.
struct Upload {
    const QByteArray* bytes;
    qsizetype pos = 0;
};

// Copies as much as the buffer holds from pos onward and advances pos. Once pos reaches the end it
// returns 0, which tells libcurl the upload is complete; a 100-byte message with a 64-byte buffer
// goes out as 64, then 36, then 0.
size_t readCallback(char* buffer, size_t size, size_t count, void* user) {
    auto* u = static_cast<Upload*>(user);
    const qsizetype n = std::min<qsizetype>(qsizetype(size * count), u->bytes->size() - u->pos);
    std::memcpy(buffer, u->bytes->constData() + u->pos, size_t(n));
    u->pos += n;
    return size_t(n);
}

// A character check only: letters and digits of any script, dots, hyphens, underscores, and the
// colons and brackets of an IPv6 literal. Whether the name resolves is left to libcurl, and a
// failure there maps to InvalidHost as well.
bool plausibleHost(const QString& host) {
    if (host.isEmpty()) return false;
    for (QChar c : host)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') ||
              c == QLatin1Char(':') || c == QLatin1Char('_') || c == QLatin1Char('[') ||
              c == QLatin1Char(']')))
            return false;
    return true;
}

} // namespace

// The host is trimmed and lower-cased first, so "LOCALHOST " is exempt too. Also exempt are an
// empty user id, "::1" with or without brackets, and dotted four-part addresses beginning with
// 127.
bool loginNeedsTls(const QString& host, const QString& userId) {
    if (userId.isEmpty()) return false;
    const QString h = host.trimmed().toLower();
    if (h == QLatin1String("localhost")) return false;
    if (h == QLatin1String("::1") || h == QLatin1String("[::1]")) return false;
    static const QRegularExpression loopbackV4(QStringLiteral("^127(\\.\\d{1,3}){3}$"));
    return !loopbackV4.match(h).hasMatch();
}

SmtpResult sendMail(const SmtpServer& server, const Mail& mail, QStringList* log) {
    static std::once_flag init;
    // curl_global_init must run once before any handle is created; call_once keeps that true even
    // when two threads send at the same time.
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    SmtpResult result;
    Conversation conv;
    conv.log = log;

    QByteArray message;
    // The message is built before the server settings are checked, so an unreadable attachment is
    // reported even when the host is bad.
    if (!buildMessage(mail, &conv.header, &message, &result.detail)) {
        result.event = SmtpEvent::AttachmentNotFound;
        return result;
    }
    const QString host = server.host.trimmed();
    if (!plausibleHost(host) || server.port <= 0 || server.port > 65535) {
        result.event = SmtpEvent::InvalidHost;
        return result;
    }

    // Port 465 means TLS from the first byte (smtps); any other port starts in plain text and may
    // upgrade with STARTTLS.
    const bool implicitTls = server.port == 465;
    // A bare IPv6 literal such as "::1" must be bracketed in the URL, as "[::1]", so its colons
    // are not read as the port separator; an already bracketed host is left alone.
    const QString hostPart = host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('['))
                                 ? QLatin1Char('[') + host + QLatin1Char(']')
                                 : host;
    const QByteArray url = (QString::fromLatin1(implicitTls ? "smtps://" : "smtp://") + hostPart +
                            QLatin1Char(':') + QString::number(server.port))
                               .toUtf8();
    // The envelope addresses are the same one-line header texts wrapped in angle brackets.
    const QByteArray from = "<" + oneLine(mail.sender).toUtf8() + ">";
    const QByteArray to = "<" + oneLine(mail.recipient).toUtf8() + ">";
    const QByteArray user = server.userId.toUtf8();
    const QByteArray password = server.password.toUtf8();
    const QByteArray caFile = server.caFile.toLocal8Bit();

    CURL* curl = curl_easy_init();
    if (!curl) {
        result.event = SmtpEvent::Failure;
        return result;
    }
    // libcurl writes its error text here during the transfer; the buffer is read only after
    // cleanup, when reason is set.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist* recipients = curl_slist_append(nullptr, to.constData());
    Upload upload{&message};
    const long timeout = server.timeoutSeconds;

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // NOSIGNAL keeps libcurl from using signals for its timeouts, which matters when sending runs
    // outside the main thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // CURLUSESSL_ALL makes the transfer fail when TLS cannot be set up. CURLUSESSL_TRY uses
    // STARTTLS when the server offers it and otherwise goes on in clear, which is chosen only when
    // there is no login or the server is on loopback.
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     long(implicitTls || loginNeedsTls(host, server.userId) ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    if (!caFile.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    // Without a user id no credentials are set, so libcurl does not log in.
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readCallback);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    // One timeout value covers both connecting and waiting for each server answer, 30 seconds by
    // default.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    // A stalled transfer ends after the same time; a large mail on a slow line may take longer.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeout);
    // VERBOSE is what makes libcurl call the debug function. Without it the log would stay empty,
    // finalCode would stay 0 and no mail could count as accepted.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, debugCallback);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &conv);

    const CURLcode rc = curl_easy_perform(curl);
    // The default CA path must be read before curl_easy_cleanup, while the handle still exists.
    if (rc == CURLE_SSL_CACERT_BADFILE) {
        // The bundle the connection tried: the configured file, else the library's default.
        const char* used = nullptr;
        if (caFile.isEmpty() && curl_easy_getinfo(curl, CURLINFO_CAINFO, &used) == CURLE_OK && used)
            result.detail = QString::fromLocal8Bit(used);
        else
            result.detail = server.caFile;
    }
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);

    // The buffer's text is used when libcurl filled it, because it is more specific than the
    // generic text for the code.
    result.reason = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc));
    // A clean curl result is not enough on its own: the server must also have answered 250 to the
    // message data, as the debug callback recorded.
    if (rc == CURLE_OK && conv.finalCode == 250) {
        result.accepted = true;
        conv.add(QStringLiteral("* A levél elküldve."));
        return result;
    }
    conv.add(QStringLiteral("* ") + result.reason);
    // The order of the checks matters. A timeout or receive error counts as ConnectionFailed
    // before the server spoke, but after a greeting with no refused command it ends as
    // ConnectionRequired. A refused AUTH, RCPT or MAIL is checked before the transport errors.
    if (rc == CURLE_SSL_CACERT_BADFILE)
        result.event = SmtpEvent::CaBundleUnreadable;
    else if (rc == CURLE_URL_MALFORMAT || rc == CURLE_COULDNT_RESOLVE_HOST)
        result.event = SmtpEvent::InvalidHost;
    else if (!conv.greeted && (rc == CURLE_COULDNT_CONNECT || rc == CURLE_OPERATION_TIMEDOUT ||
                               rc == CURLE_RECV_ERROR || rc == CURLE_GOT_NOTHING))
        result.event = SmtpEvent::ConnectionFailed;
    else if (rc == CURLE_LOGIN_DENIED || conv.failedCommand == "AUTH")
        result.event = SmtpEvent::AuthenticationFailed;
    else if (conv.failedCommand == "RCPT")
        result.event = SmtpEvent::RecipientNotFound;
    else if (conv.failedCommand == "MAIL")
        result.event = SmtpEvent::HeaderIncomplete;
    else if (rc == CURLE_SSL_CONNECT_ERROR || rc == CURLE_PEER_FAILED_VERIFICATION ||
             rc == CURLE_USE_SSL_FAILED || rc == CURLE_OPERATION_TIMEDOUT || rc == CURLE_SEND_ERROR ||
             rc == CURLE_RECV_ERROR || rc == CURLE_GOT_NOTHING)
        result.event = SmtpEvent::ConnectionRequired;
    else
        result.event = SmtpEvent::Failure;
    return result;
}

} // namespace email
