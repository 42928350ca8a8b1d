// The e-mail logic: the exported pages of a copy (images, index, PDF), which copy of a run is
// e-mailed, "email.ini" with its overlays and the protected password, "email.txt", the
// partner's address, and direct SMTP against real servers started by the test.
#include "EmailPages.h"
#include "EmailSettings.h"
#include "InvoicingFixture.h"
#include "RenderDraw.h"
#include "SecretStore.h"
#include "SmtpClient.h"
#include "SmtpTestServer.h"
#include "TestSupport.h"

#include <QImage>
#include <QPainter>
#include <QProcess>

#include <gtest/gtest.h>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

const QString kHungarian = QStringLiteral("Árvíztűrő tükörfúrógép ŐŰ");

/// One recorded page with a line of Hungarian text naming the page.
render::Page page(int n) {
    auto p = std::make_shared<QPicture>();
    QPainter painter(p.get());
    painter.setFont(render::recorderFont(QStringLiteral("Arial"), 0, 12, 1.0));
    painter.drawText(QPoint(200, 300), kHungarian + QStringLiteral(" %1. oldal").arg(n));
    painter.drawRect(100, 100, 1900, 2700);
    return p;
}

/// A copy of `pages` pages as the layout holder hands it over: the first page a document of its
/// own, the others document 2.
std::vector<render::RecordedDocument> copyOf(int pages) {
    std::vector<render::RecordedDocument> docs{{1, {page(1)}}};
    if (pages > 1) {
        docs.push_back({2, {}});
        for (int k = 2; k <= pages; ++k)
            docs.back().pages.push_back(page(k));
    }
    return docs;
}

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

/// A temporary program folder and user configuration (the key of protected passwords).
struct Folders : ::testing::Test {
    QTemporaryDir home;
    QTemporaryDir config;
    QString folder = home.path();
    Folders() { qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); }
    ~Folders() override {
        qunsetenv("XDG_CONFIG_HOME");
        if (qEnvironmentVariableIsSet("EMAIL_TEST_KEEP"))
            QDir().rename(home.path(), qEnvironmentVariable("EMAIL_TEST_KEEP"));
    }
};

} // namespace

// ---- Page export --------------------------------------------------------------------------------

TEST_F(Folders, ExportNumbersThePagesThroughTheCopy) {
    for (int pages : {1, 3}) {
        SCOPED_TRACE(pages);
        email::ExportedCopy copy;
        QString error;
        ASSERT_TRUE(email::exportCopy(folder, copyOf(pages), QSize(2100, 2970), &copy, &error))
            << error.toStdString();
        EXPECT_EQ(copy.pages, pages);
        ASSERT_EQ(copy.images.size(), pages);

        QByteArray index =
            "<HTML>\r\n<HEAD>\r\n<TITLE>\r\nSz\xc3\xa1mla\r\n</TITLE>\r\n</HEAD>\r\n<BODY>\r\n";
        for (int k = 1; k <= pages; ++k)
            index += QStringLiteral("<IMG SRC=\"LAP%1.PNG\" WIDTH=\"100%\">\r\n<br>\r\n").arg(k).toLatin1();
        index += "</BODY>\r\n</HTML>\r\n";
        EXPECT_EQ(readFile(home.filePath(QStringLiteral("LAPOK.HTM"))), index);

        for (int k = 1; k <= pages; ++k) {
            EXPECT_EQ(copy.images.at(k - 1), home.filePath(QStringLiteral("LAP%1.PNG").arg(k)));
            const QImage image(copy.images.at(k - 1));
            ASSERT_FALSE(image.isNull()) << k;
            EXPECT_EQ(image.size(), QSize(1240, 1754)) << "the full A4 page at 150 dpi";
            // The page frame drawn at 100 units from the corner is on the image (page content, not blank).
            EXPECT_LT(qGray(image.pixel(59, 200)), 224) << k;
            EXPECT_EQ(qGray(image.pixel(20, 20)), 255) << "white paper";
        }

        // The PDF holds every page with its Hungarian text as text.
        EXPECT_EQ(copy.pdf, home.filePath(QStringLiteral("SZAMLA.PDF")));
        EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {copy.pdf})
                        .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))));
        const QString text =
            run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), copy.pdf, QStringLiteral("-")});
        for (int k = 1; k <= pages; ++k)
            EXPECT_TRUE(text.contains(kHungarian + QStringLiteral(" %1. oldal").arg(k)))
                << text.toStdString();
    }
}

TEST_F(Folders, ExportFailsWithoutWritableFolderOrPages) {
    QString error;
    writeFile(home.filePath(QStringLiteral("notafolder")), "x");
    EXPECT_FALSE(email::exportCopy(home.filePath(QStringLiteral("notafolder")), copyOf(2), QSize(2100, 2970),
                                   nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(email::exportCopy(folder, {}, QSize(2100, 2970), nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("LAPOK.HTM"))));
}

// ---- Settings, body ---------------------------------------------------------------------------------

TEST_F(Folders, SettingsReadWithOverlaysAndDefaults) {
    writeFile(home.filePath(QStringLiteral("EMAIL.INI")),
              "[EMAIL]\r\nFELADO=  iroda@ceg.hu  \r\nPORT=huszon\r\nMAPI=N\r\n");
    writeFile(home.filePath(QStringLiteral("email_upd.ini")),
              "[INIVERSION]\r\nVER=2\r\n[EMAIL]\r\nHOST=smtp.ceg.hu\r\n");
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
    ASSERT_TRUE(email::writeSettings(folder, s, &error)) << error.toStdString();
    const QByteArray file = readFile(home.filePath(QStringLiteral("email.ini")));
    EXPECT_FALSE(file.contains("Titok")) << file.constData();
    EXPECT_TRUE(file.contains("PSW=ENC1:")) << file.constData();
    EXPECT_TRUE(file.contains("MAPI=N\r\n"));
    EXPECT_TRUE(file.contains("PORT=25\r\n"));
    const email::EmailSettings back = email::readSettings(folder, {});
    EXPECT_EQ(back.password, s.password);
    EXPECT_EQ(back.userId, s.userId);

    // Another user's key cannot read it: the stored value is kept, never replaced by an empty one.
    QTemporaryDir otherUser;
    qputenv("XDG_CONFIG_HOME", otherUser.path().toUtf8());
    email::EmailSettings other = email::readSettings(folder, {});
    EXPECT_TRUE(other.passwordUnreadable);
    EXPECT_TRUE(other.password.isEmpty());
    ASSERT_TRUE(email::writeSettings(folder, other, &error));
    EXPECT_EQ(readFile(home.filePath(QStringLiteral("email.ini"))), file);
}

TEST_F(Folders, BodyKeptInCp1250) {
    EXPECT_EQ(email::readBody(folder, email::defaultBody()),
              QStringLiteral("A számla a levél mellékletében található."));
    ASSERT_TRUE(email::writeBody(folder, QStringLiteral("Tisztelt Ügyfelünk!\nŐszinte üdvözlettel")));
    EXPECT_EQ(readFile(home.filePath(QStringLiteral("email.txt"))), QByteArray("Tisztelt \xdc"
                                                                               "gyfel\xfc"
                                                                               "nk!\r\n\xd5"
                                                                               "szinte \xfc"
                                                                               "dv\xf6"
                                                                               "zlettel"));
    EXPECT_EQ(email::readBody(folder, {}), QStringLiteral("Tisztelt Ügyfelünk!\r\nŐszinte üdvözlettel"));
}

// ---- The partner's address ----------------------------------------------------------------------------

struct PartnerAddress : invtest::InvoicingTest {};

TEST_F(PartnerAddress, FromTheInvoicesPartner) {
    tdb.exec(QStringLiteral(
        "insert into PARTNER (PKOD, PNEV1, EMAIL) values ('P1', 'Kovács Kft.', ' konyveles@kovacs.hu '), "
        "('P2', 'Nincs cím Bt.', '')"));
    tdb.exec(
        QStringLiteral("insert into SZLAFEJ (SZLAJEL, SZLASZAM, PKOD) values (1, 101, 'P1'), (1, 102, ''), "
                       "(1, 103, 'P2'), (1, 104, 'x''#')"));
    EXPECT_EQ(email::partnerAddress(db(), 101), QStringLiteral("konyveles@kovacs.hu"));
    EXPECT_EQ(email::partnerAddress(db(), 102), QString()) << "no partner code";
    EXPECT_EQ(email::partnerAddress(db(), 103), QString());
    EXPECT_EQ(email::partnerAddress(db(), 104), QString()) << "the code is a value, never SQL";
    EXPECT_EQ(email::partnerAddress(db(), 999), QString());
}

// ---- Direct SMTP ------------------------------------------------------------------------------------

email::SmtpServer smtpServer(const QString& host, int port = 25, const QString& user = {},
                             const QString& password = {}, const QString& caFile = {}) {
    email::SmtpServer s;
    s.host = host;
    s.port = port;
    s.userId = user;
    s.password = password;
    s.caFile = caFile;
    return s;
}

struct Smtp : Folders {
    email::ExportedCopy copy;
    Smtp() {
        QString error;
        EXPECT_TRUE(email::exportCopy(folder, copyOf(3), QSize(2100, 2970), &copy, &error))
            << error.toStdString();
    }
    email::Mail mail(const QString& to = QStringLiteral("vevo@partner.hu")) const {
        email::Mail m;
        m.sender = QStringLiteral("iroda@ceg.hu");
        m.recipient = to;
        m.subject = QStringLiteral("Számla 2026/000123 – őszi szállítás");
        m.body = QStringLiteral(
            "Tisztelt Ügyfelünk!\n\nA számla a levél mellékletében található.\n.\nÜdvözlettel");
        m.attachments << email::Attachment{QStringLiteral("LAPOK.HTM"), copy.index, "text/html"};
        for (int k = 1; k <= copy.pages; ++k)
            m.attachments << email::Attachment{email::pageFileName(k), copy.images.at(k - 1),
                                               "image/png"};
        m.attachments << email::Attachment{QStringLiteral("SZAMLA.PDF"), copy.pdf, "application/pdf"};
        return m;
    }
};

TEST_F(Smtp, MessageArrivesWholeOverStartTls) {
    smtptest::SmtpTestServer server({true, QStringLiteral("iroda"), QStringLiteral("Titok-42"), false});
    ASSERT_GT(server.port(), 0);
    const email::SmtpServer s =
        smtpServer(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("iroda"),
                   QStringLiteral("Titok-42"), server.caFile());
    QStringList log;
    const email::SmtpResult r = email::sendMail(s, mail(), &log);
    ASSERT_TRUE(r.accepted) << r.reason.toStdString() << "\n" << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.event, email::SmtpEvent::None);

    ASSERT_EQ(server.received(), 1);
    const QJsonObject m = server.message(1);
    EXPECT_TRUE(m.value(QStringLiteral("tls")).toBool()) << "STARTTLS was used";
    EXPECT_TRUE(m.value(QStringLiteral("authenticated")).toBool());
    EXPECT_EQ(m.value(QStringLiteral("mail_from")).toString(), QStringLiteral("iroda@ceg.hu"));
    EXPECT_EQ(m.value(QStringLiteral("rcpt_tos")).toArray(), QJsonArray{QStringLiteral("vevo@partner.hu")});
    EXPECT_EQ(m.value(QStringLiteral("from")).toString(), QStringLiteral("iroda@ceg.hu"));
    EXPECT_EQ(m.value(QStringLiteral("reply_to")).toString(), QStringLiteral("iroda@ceg.hu"));
    EXPECT_EQ(m.value(QStringLiteral("to")).toString(), QStringLiteral("vevo@partner.hu"));
    EXPECT_EQ(m.value(QStringLiteral("subject")).toString(),
              QStringLiteral("Számla 2026/000123 – őszi szállítás"));
    EXPECT_EQ(m.value(QStringLiteral("mailer")).toString(), QStringLiteral("Qardo Bt. Bilvora"));
    EXPECT_EQ(
        m.value(QStringLiteral("body")).toString(),
        QStringLiteral(
            "Tisztelt Ügyfelünk!\r\n\r\nA számla a levél mellékletében található.\r\n.\r\nÜdvözlettel"));
    const QJsonArray att = m.value(QStringLiteral("attachments")).toArray();
    const QStringList expected{QStringLiteral("LAPOK.HTM"), QStringLiteral("LAP1.PNG"),
                               QStringLiteral("LAP2.PNG"), QStringLiteral("LAP3.PNG"),
                               QStringLiteral("SZAMLA.PDF")};
    const QStringList files{copy.index, copy.images.at(0), copy.images.at(1), copy.images.at(2), copy.pdf};
    ASSERT_EQ(att.size(), expected.size());
    for (int i = 0; i < att.size(); ++i) {
        const QJsonObject a = att.at(i).toObject();
        EXPECT_EQ(a.value(QStringLiteral("name")).toString(), expected.at(i));
        EXPECT_EQ(readFile(a.value(QStringLiteral("path")).toString()), readFile(files.at(i)))
            << expected.at(i).toStdString();
    }

    // The log: the conversation and the final header, never the password nor the login exchange.
    const QString text = log.join(QLatin1Char('\n'));
    const qsizetype begin = log.indexOf(QStringLiteral("** FINALHEADER BEGIN **"));
    ASSERT_GE(begin, 2);
    EXPECT_TRUE(log.at(begin - 1).isEmpty() && log.at(begin - 2).isEmpty());
    const qsizetype end = log.indexOf(QStringLiteral("** FINALHEADER END **"));
    ASSERT_GT(end, begin);
    EXPECT_TRUE(log.at(end + 1).isEmpty() && log.at(end + 2).isEmpty());
    EXPECT_TRUE(log.mid(begin, end - begin).contains(QStringLiteral("To: vevo@partner.hu")));
    EXPECT_TRUE(text.contains(QStringLiteral("STARTTLS")));
    for (const QByteArray& secret :
         {QByteArray("Titok-42"), QByteArray("Titok-42").toBase64(),
          QByteArray("\0iroda\0Titok-42", 15).toBase64(), QByteArray("iroda").toBase64()})
        EXPECT_FALSE(text.contains(QString::fromLatin1(secret))) << secret.constData();
}

TEST_F(Smtp, FailuresAreReportedAndNothingCountsAsSent) {
    smtptest::SmtpTestServer tls({true, QStringLiteral("iroda"), QStringLiteral("Titok-42"), false});
    smtptest::SmtpTestServer refusing({false, {}, {}, true});
    ASSERT_GT(tls.port(), 0);
    ASSERT_GT(refusing.port(), 0);
    email::Mail missing = mail();
    missing.attachments << email::Attachment{QStringLiteral("LAP9.PNG"),
                                             home.filePath(QStringLiteral("Lap9.png"))};
    const QString notCertificates = home.filePath(QStringLiteral("nem-tanusitvany.crt"));
    writeFile(notCertificates, "ez nem tanúsítvány\n");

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
        {"invalid host", smtpServer(QStringLiteral("smtp ceg.hu")), mail(), email::SmtpEvent::InvalidHost,
         QStringLiteral("Érvénytelen host: smtp ceg.hu")},
        {"missing attachment", smtpServer(QStringLiteral("127.0.0.1"), tls.port()), missing,
         email::SmtpEvent::AttachmentNotFound, QStringLiteral("A csatolt állomány nem található: LAP9.PNG")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList log;
        const email::SmtpResult r = email::sendMail(c.server, c.mail, &log);
        EXPECT_FALSE(r.accepted);
        EXPECT_EQ(r.event, c.event) << log.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(email::eventMessage(r.event, c.server, r.detail).startsWith(c.message))
            << email::eventMessage(r.event, c.server, r.detail).toStdString();
        EXPECT_FALSE(log.join(QLatin1Char('\n')).contains(QStringLiteral("Titok")))
            << log.join(QLatin1Char('\n')).toStdString();
    }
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
