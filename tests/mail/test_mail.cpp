// Mail: "email.ini" with its overlays and the protected password, "email.txt", and direct SMTP
// against real servers started by the test.
#include "EmailSettings.h"
#include "SmtpClient.h"
#include "SmtpTestServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

/// A temporary program folder and user configuration (the key of protected passwords).
struct Folders : ::testing::Test {
    // The temporary program folder. `folder` holds its path and is what every settings and body
    // function of these tests is given.
    QTemporaryDir home;
    // The directory that XDG_CONFIG_HOME points at during the test. The password test changes this
    // variable to make the stored password unreadable, so the key depends on it; each test gets an
    // empty one.
    QTemporaryDir config;
    // Initialised from home, so it relies on home being declared, and therefore constructed,
    // first.
    QString folder = home.path();
    // The destructor unsets the variable again, so a later test never sees a directory that has
    // already been deleted.
    Folders() { qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); }
    ~Folders() override { qunsetenv("XDG_CONFIG_HOME"); }
};

} // namespace

// ---- Settings, body ---------------------------------------------------------------------------------

TEST_F(Folders, SettingsReadWithOverlaysAndDefaults) {
    // The file name is in capitals, while writeSettings writes "email.ini", yet it is still read.
    // The sender is padded with spaces and expected back trimmed. PORT is no number, and MAPI=N is
    // expected to turn useMailProgram off.
    writeFile(home.filePath(QStringLiteral("EMAIL.INI")),
              "[EMAIL]\r\nFELADO=  iroda@ceg.hu  \r\nPORT=huszon\r\nMAPI=N\r\n");
    writeFile(home.filePath(QStringLiteral("email_upd.ini")),
              "[INIVERSION]\r\nVER=2\r\n[EMAIL]\r\nHOST=smtp.ceg.hu\r\n");
    // The defaults stand for what the form already holds. The port 587 survives because "huszon"
    // cannot be read as a number. The user id survives because neither file sets one. The subject
    // is checked without either file or the defaults setting it.
    email::EmailSettings defaults;
    defaults.port = 587;
    defaults.userId = QStringLiteral("alap");
    const email::EmailSettings s = email::readSettings(folder, defaults);
    EXPECT_EQ(s.sender, QStringLiteral("iroda@ceg.hu"));
    EXPECT_EQ(s.subject, QStringLiteral("Számla"));
    EXPECT_EQ(s.host, QStringLiteral("smtp.ceg.hu")) << "the update overlay applied";
    EXPECT_EQ(s.port, 587) << "an unreadable port keeps the form's value";
    EXPECT_EQ(s.userId, QStringLiteral("alap"));
    EXPECT_FALSE(s.useMailProgram);
    // With a folder that does not exist, no file is read, and useMailProgram still comes out true.
    EXPECT_TRUE(email::readSettings(folder + QStringLiteral("/nincs"), {}).useMailProgram)
        << "MAPI defaults to I";
}

TEST_F(Folders, PasswordIsStoredProtectedOnly) {
    email::EmailSettings s;
    s.sender = QStringLiteral("iroda@ceg.hu");
    s.host = QStringLiteral("smtp.ceg.hu");
    s.userId = QStringLiteral("iroda");
    s.password = QStringLiteral("Titok-Jelszó-42");
    s.useMailProgram = false;
    QString error;
    // The error text is only filled on failure; it is printed so a failed write explains itself.
    ASSERT_TRUE(email::writeSettings(folder, s, &error)) << error.toStdString();
    const QByteArray file = readFile(home.filePath(QStringLiteral("email.ini")));
    // Only the start of the password is searched for, so any plain fragment of it in the file
    // fails the check.
    EXPECT_FALSE(file.contains("Titok")) << file.constData();
    EXPECT_TRUE(file.contains("PSW=ENC1:")) << file.constData();
    EXPECT_TRUE(file.contains("MAPI=N\r\n"));
    // The port was never set on s, yet the written file holds 25. The file uses CRLF line ends, as
    // the MAPI check on the line above shows.
    EXPECT_TRUE(file.contains("PORT=25\r\n"));
    const email::EmailSettings back = email::readSettings(folder, {});
    EXPECT_EQ(back.password, s.password);
    EXPECT_EQ(back.userId, s.userId);

    // Another user's key cannot read it: the stored value is kept, never replaced by an empty one.
    QTemporaryDir otherUser;
    // A second empty directory stands for another user's key. It stays set until the fixture
    // destructor unsets it.
    qputenv("XDG_CONFIG_HOME", otherUser.path().toUtf8());
    email::EmailSettings other = email::readSettings(folder, {});
    EXPECT_TRUE(other.passwordUnreadable);
    EXPECT_TRUE(other.password.isEmpty());
    // Writing back what was read under the wrong key must leave the file byte for byte the same.
    // This means the unreadable encrypted value is carried over, not replaced by an empty
    // password.
    ASSERT_TRUE(email::writeSettings(folder, other, &error));
    EXPECT_EQ(readFile(home.filePath(QStringLiteral("email.ini"))), file);
}

TEST_F(Folders, BodyKeptInCp1250) {
    // No email.txt exists yet, so readBody returns the default text it is given.
    EXPECT_EQ(email::readBody(folder, email::defaultBody()),
              QStringLiteral("A számla a levél mellékletében található."));
    ASSERT_TRUE(email::writeBody(folder, QStringLiteral("Tisztelt Ügyfelünk!\nŐszinte üdvözlettel")));
    // The expected file holds each accented letter as a single byte, and the \n written becomes
    // \r\n. The literal is split after each \x escape because an escape takes every following hex
    // digit; without the split, the 'd' of "dv" would join "\xfc".
    EXPECT_EQ(readFile(home.filePath(QStringLiteral("email.txt"))), QByteArray("Tisztelt \xdc"
                                                                               "gyfel\xfc"
                                                                               "nk!\r\n\xd5"
                                                                               "szinte \xfc"
                                                                               "dv\xf6"
                                                                               "zlettel"));
    EXPECT_EQ(email::readBody(folder, {}), QStringLiteral("Tisztelt Ügyfelünk!\r\nŐszinte üdvözlettel"));
}

// ---- Direct SMTP ------------------------------------------------------------------------------------

email::SmtpServer smtpServer(const QString& host, int port = 25, const QString& user = {},
                             const QString& password = {}, const QString& caFile = {}) {
    // Builds the server settings a case needs. User, password and CA file stay empty unless given,
    // and the port defaults to 25.
    email::SmtpServer s;
    s.host = host;
    s.port = port;
    s.userId = user;
    s.password = password;
    s.caFile = caFile;
    return s;
}

/// A mail with attachments of every kind: text, binary (every byte value) and a PDF.
struct Smtp : Folders {
    // One attachment: its file name, its MIME type and the exact bytes. They are written to the
    // program folder and compared later with what the server stored.
    struct File {
        QString name;
        QByteArray type;
        QByteArray bytes;
    };
    QList<File> files;
    Smtp() {
        // 768 bytes where i % 256 gives every value from 0 to 255 three times. NUL, CR, LF and
        // bytes above 127 must all survive the encoding.
        QByteArray binary;
        for (int i = 0; i < 3 * 256; ++i)
            binary += char(i % 256);
        // The HTML part has CRLF lines and bytes above 127. The second PNG is the last 300 bytes
        // of the binary. The PDF starts with lines made of a single dot, with both \r\n and \n
        // endings; a lone dot ends the data in SMTP, so the content must not be cut there.
        files = {{QStringLiteral("LAPOK.HTM"), "text/html", "<HTML>\r\n<BODY>\r\n\xc1rv\xedz\r\n</BODY>\r\n</HTML>\r\n"},
                 {QStringLiteral("LAP1.PNG"), "image/png", binary},
                 {QStringLiteral("LAP2.PNG"), "image/png", binary.right(300)},
                 {QStringLiteral("SZAMLA.PDF"), "application/pdf", "%PDF-1.4\n.\r\n.\n" + binary}};
        // Attachments are sent by path, so each file must exist in the program folder before
        // mail() is called.
        for (const File& f : files)
            writeFile(home.filePath(f.name), f.bytes);
    }
    email::Mail mail(const QString& to = QStringLiteral("vevo@partner.hu")) const {
        email::Mail m;
        m.sender = QStringLiteral("iroda@ceg.hu");
        m.recipient = to;
        m.subject = QStringLiteral("Számla 2026/000123 – őszi szállítás");
        m.body = QStringLiteral(
            "Tisztelt Ügyfelünk!\n\nA számla a levél mellékletében található.\n.\nÜdvözlettel");
        for (const File& f : files)
            m.attachments << email::Attachment{f.name, home.filePath(f.name), f.type};
        return m;
    }
};

TEST_F(Smtp, MessageArrivesWholeOverStartTls) {
    smtptest::SmtpTestServer server({true, QStringLiteral("iroda"), QStringLiteral("Titok-42"), false});
    // A port of 0 or less means the server could not start, and every later step would fail for
    // that reason.
    ASSERT_GT(server.port(), 0);
    const email::SmtpServer s =
        smtpServer(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("iroda"),
                   QStringLiteral("Titok-42"), server.caFile());
    QStringList log;
    const email::SmtpResult r = email::sendMail(s, mail(), &log);
    // On failure the reason and the whole logged conversation are printed.
    ASSERT_TRUE(r.accepted) << r.reason.toStdString() << "\n" << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.event, email::SmtpEvent::None);

    // received() counts the messages the server stored; message() numbers them from 1.
    ASSERT_EQ(server.received(), 1);
    const QJsonObject m = server.message(1);
    EXPECT_TRUE(m.value(QStringLiteral("tls")).toBool()) << "STARTTLS was used";
    EXPECT_TRUE(m.value(QStringLiteral("authenticated")).toBool());
    EXPECT_EQ(m.value(QStringLiteral("mail_from")).toString(), QStringLiteral("iroda@ceg.hu"));
    EXPECT_EQ(m.value(QStringLiteral("rcpt_tos")).toArray(), QJsonArray{QStringLiteral("vevo@partner.hu")});
    EXPECT_EQ(m.value(QStringLiteral("from")).toString(), QStringLiteral("iroda@ceg.hu"));
    // Reply-To is expected to equal the sender, though mail() sets no such field.
    EXPECT_EQ(m.value(QStringLiteral("reply_to")).toString(), QStringLiteral("iroda@ceg.hu"));
    EXPECT_EQ(m.value(QStringLiteral("to")).toString(), QStringLiteral("vevo@partner.hu"));
    EXPECT_EQ(m.value(QStringLiteral("subject")).toString(),
              QStringLiteral("Számla 2026/000123 – őszi szállítás"));
    EXPECT_EQ(m.value(QStringLiteral("mailer")).toString(), QStringLiteral("Qardo Bt. Bilvora"));
    // Every \n of the body arrives as \r\n, and the line with a single dot arrives intact.
    EXPECT_EQ(
        m.value(QStringLiteral("body")).toString(),
        QStringLiteral(
            "Tisztelt Ügyfelünk!\r\n\r\nA számla a levél mellékletében található.\r\n.\r\nÜdvözlettel"));
    const QJsonArray att = m.value(QStringLiteral("attachments")).toArray();
    ASSERT_EQ(att.size(), files.size());
    for (int i = 0; i < att.size(); ++i) {
        const QJsonObject a = att.at(i).toObject();
        EXPECT_EQ(a.value(QStringLiteral("name")).toString(), files.at(i).name);
        EXPECT_EQ(a.value(QStringLiteral("type")).toString(), QString::fromLatin1(files.at(i).type));
        // The server saves each attachment as a file and reports its path. Reading it back
        // compares the decoded content byte for byte.
        EXPECT_EQ(readFile(a.value(QStringLiteral("path")).toString()), files.at(i).bytes)
            << files.at(i).name.toStdString();
    }

    // The log: the conversation and the final header, never the password nor the login exchange.
    const QString text = log.join(QLatin1Char('\n'));
    // The final header in the log is framed by two marker lines, with two empty lines outside
    // each. begin >= 2 keeps log.at(begin - 2) within the list.
    const qsizetype begin = log.indexOf(QStringLiteral("** FINALHEADER BEGIN **"));
    ASSERT_GE(begin, 2);
    EXPECT_TRUE(log.at(begin - 1).isEmpty() && log.at(begin - 2).isEmpty());
    const qsizetype end = log.indexOf(QStringLiteral("** FINALHEADER END **"));
    ASSERT_GT(end, begin);
    EXPECT_TRUE(log.at(end + 1).isEmpty() && log.at(end + 2).isEmpty());
    // mid(begin, end - begin) covers the begin marker and the header lines up to, but not
    // including, the end marker.
    EXPECT_TRUE(log.mid(begin, end - begin).contains(QStringLiteral("To: vevo@partner.hu")));
    EXPECT_TRUE(text.contains(QStringLiteral("STARTTLS")));
    // Four forms the secrets could take are searched for: the plain password, its base64, the
    // base64 of the AUTH PLAIN string (NUL, user, NUL, password: 1 + 5 + 1 + 8 = 15 bytes), and
    // the base64 of the user name as sent in an AUTH LOGIN exchange.
    for (const QByteArray& secret :
         {QByteArray("Titok-42"), QByteArray("Titok-42").toBase64(),
          QByteArray("\0iroda\0Titok-42", 15).toBase64(), QByteArray("iroda").toBase64()})
        EXPECT_FALSE(text.contains(QString::fromLatin1(secret))) << secret.constData();
}

TEST_F(Smtp, FailuresAreReportedAndNothingCountsAsSent) {
    // The first server accepts the user and password used below. The second is started with other
    // settings and serves the "login refused" case.
    smtptest::SmtpTestServer tls({true, QStringLiteral("iroda"), QStringLiteral("Titok-42"), false});
    smtptest::SmtpTestServer refusing({false, {}, {}, true});
    ASSERT_GT(tls.port(), 0);
    ASSERT_GT(refusing.port(), 0);
    // This attachment's path names "Lap9.png", a file never written; the missing-attachment case
    // expects it reported under its name "LAP9.PNG". Its type is left empty.
    email::Mail missing = mail();
    missing.attachments << email::Attachment{QStringLiteral("LAP9.PNG"),
                                             home.filePath(QStringLiteral("Lap9.png"))};
    // This file exists but holds plain text, not certificates, so it can be read but gives no
    // usable CA.
    const QString notCertificates = home.filePath(QStringLiteral("nem-tanusitvany.crt"));
    writeFile(notCertificates, "ez nem tanúsítvány\n");

    // Each case gives the server and mail to send, the expected event, and the start of the
    // message eventMessage must build.
    struct Case {
        const char* what;
        email::SmtpServer server;
        email::Mail mail;
        email::SmtpEvent event;
        QString message;
    } cases[] = {
        {"nothing listens", smtpServer(QStringLiteral("127.0.0.1"), smtptest::closedPort()), mail(),
         email::SmtpEvent::ConnectionFailed,
         QStringLiteral("Nem sikerült kapcsolódni a levelező szerverhez (Host: 127.0.0.1   Port: ")},
        {"login refused",
         smtpServer(QStringLiteral("127.0.0.1"), refusing.port(), QStringLiteral("iroda"),
                    QStringLiteral("rossz")),
         mail(), email::SmtpEvent::AuthenticationFailed, QStringLiteral("Nem megfelelő userId: \"iroda\"")},
        {"wrong password",
         smtpServer(QStringLiteral("127.0.0.1"), tls.port(), QStringLiteral("iroda"), QStringLiteral("rossz"),
                    tls.caFile()),
         mail(), email::SmtpEvent::AuthenticationFailed, QStringLiteral("Nem megfelelő userId: \"iroda\"")},
        {"unknown recipient",
         smtpServer(QStringLiteral("127.0.0.1"), tls.port(), QStringLiteral("iroda"),
                    QStringLiteral("Titok-42"), tls.caFile()),
         mail(QStringLiteral("ismeretlen@partner.hu")), email::SmtpEvent::RecipientNotFound,
         QStringLiteral("Címzett ismeretlen!")},
        // The certificate is checked: an unknown one is no secure connection, and no login is sent.
        {"untrusted certificate",
         smtpServer(QStringLiteral("127.0.0.1"), tls.port(), QStringLiteral("iroda"),
                    QStringLiteral("Titok-42")),
         mail(), email::SmtpEvent::ConnectionRequired,
         QStringLiteral("Nincs megfelelő kapcsolat a levelező szerverrel (Host: 127.0.0.1")},
        // Without the trusted certificates no encrypted connection can be made: the message says
        // so and names the file, instead of a general sending error.
        {"missing certificate bundle",
         smtpServer(QStringLiteral("127.0.0.1"), tls.port(), QStringLiteral("iroda"), QStringLiteral("Titok-42"),
                    home.filePath(QStringLiteral("nincs/ca-certificates.crt"))),
         mail(), email::SmtpEvent::CaBundleUnreadable,
         QStringLiteral("A titkosított kapcsolathoz szükséges tanúsítványok (CA) fájlja hiányzik vagy nem olvasható: ") +
             home.filePath(QStringLiteral("nincs/ca-certificates.crt"))},
        {"unreadable certificate bundle",
         smtpServer(QStringLiteral("127.0.0.1"), tls.port(), QStringLiteral("iroda"), QStringLiteral("Titok-42"),
                    notCertificates),
         mail(), email::SmtpEvent::CaBundleUnreadable,
         QStringLiteral("A titkosított kapcsolathoz szükséges tanúsítványok (CA) fájlja hiányzik vagy nem olvasható: ") +
             notCertificates},
        // Everything up to the data went, but the data was refused: no 250, so nothing was sent.
        {"message data refused",
         smtpServer(QStringLiteral("127.0.0.1"), tls.port(), QStringLiteral("iroda"),
                    QStringLiteral("Titok-42"), tls.caFile()),
         mail(QStringLiteral("vevo@elutasit.hu")), email::SmtpEvent::Failure,
         QStringLiteral("Hiba az E-mail küldésekor!")},
        {"invalid host", smtpServer(QStringLiteral("smtp ceg.hu")), mail(), email::SmtpEvent::InvalidHost,
         QStringLiteral("Érvénytelen host: smtp ceg.hu")},
        {"missing attachment", smtpServer(QStringLiteral("127.0.0.1"), tls.port()), missing,
         email::SmtpEvent::AttachmentNotFound, QStringLiteral("A csatolt állomány nem található: LAP9.PNG")},
    };
    for (const Case& c : cases) {
        // Labels every failure inside the loop with the case's name.
        SCOPED_TRACE(c.what);
        QStringList log;
        const email::SmtpResult r = email::sendMail(c.server, c.mail, &log);
        EXPECT_FALSE(r.accepted);
        EXPECT_EQ(r.event, c.event) << log.join(QLatin1Char('\n')).toStdString();
        // Only the start of the text is compared, because some messages continue with details such
        // as the port or the file name.
        EXPECT_TRUE(email::eventMessage(r.event, c.server, r.detail).startsWith(c.message))
            << email::eventMessage(r.event, c.server, r.detail).toStdString();
        // Even on failure paths, including the one where the untrusted certificate stops the
        // login, no part of the password may reach the log.
        EXPECT_FALSE(log.join(QLatin1Char('\n')).contains(QStringLiteral("Titok")))
            << log.join(QLatin1Char('\n')).toStdString();
    }
    // After all cases neither server has stored a message. This includes the case whose DATA was
    // refused, which shows a refused message is never counted as sent.
    EXPECT_EQ(tls.received(), 0);
    EXPECT_EQ(refusing.received(), 0);
}

TEST(SmtpLogin, PasswordOnlyOverAnEncryptedConnectionExceptToThisMachine) {
    const struct {
        const char* host;
        const char* user;
        bool tls;
    } cases[] = {
        {"smtp.partner.hu", "iroda", true}, {"192.168.1.10", "iroda", true}, {"smtp.partner.hu", "", false},
        {"127.0.0.1", "iroda", false},      {"127.8.0.1", "iroda", false},   {"localhost", "iroda", false},
        {"::1", "iroda", false},            {"127.0.0.1.example.hu", "iroda", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(email::loginNeedsTls(QString::fromLatin1(c.host), QString::fromLatin1(c.user)), c.tls) << c.host;
}
