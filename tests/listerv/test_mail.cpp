// Listerv's e-mail of a report: the panel "Lista küldése E-mail -ben" and the previewer's
// "Küld E-mail-ben" driven offscreen, the mail sent through the server of Bilvora's "email.ini" to
// real SMTP servers started by the test.
#include "Clock.h"
#include "EmailSettings.h"
#include "ReportEmail.h"
#include "ReportEntry.h"
#include "ReportMail.h"
#include "Scripted.h"
#include "SmtpTestServer.h"
#include "TFormEmailLista.h"
#include "TFormPreview.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using testsupport::readFile;
using testsupport::writeFile;
using namespace listerv;

namespace {

// Fixed time handed to clock_::setFixed, so the default mail text ends in a predictable timestamp.
const QDateTime kNow(QDate(2026, 12, 17), QTime(10, 30, 5));

/// A program folder holding three HTM pages of the report "SZLALIST" and an "email.ini" written
/// as Bilvora writes it (the password protected), a user configuration of its own, a fixed clock
/// and the scripted prompts.
struct ListMail : ::testing::Test {
    // The program folder: it holds the pages, email.ini and the email.log checked later.
    QTemporaryDir home;
    // Given as XDG_CONFIG_HOME, so user configuration written while the tests run stays out of the
    // real one.
    QTemporaryDir config;
    QString folder = home.path();
    QStringList pages;
    // The exact page bytes, kept to compare each attachment byte for byte.
    QList<QByteArray> pageBytes;
    // Records each prompt the code under test asks for in asked; wasTold searches it.
    testsupport::ScriptedPrompts prompts;

    ListMail() {
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        clock_::setFixed(kNow);
        for (int k = 0; k < 3; ++k) {
            pages << home.filePath(QStringLiteral("SZLALIST%1.htm").arg(k));
            // The pages are built as raw bytes rather than from QString, so the attachment
            // comparison shows the files are sent unchanged, not re-encoded.
            pageBytes << QByteArray("<HTML><BODY>\r\nSz\xe1mlalista, ") + QByteArray::number(k + 1) +
                             ". oldal\r\n<A HREF=\"SZLALIST1.htm\">K\xf6vetkez\xf5</A>\r\n</BODY></HTML>\r\n";
            writeFile(pages.back(), pageBytes.back());
        }
    }
    // Hands setFixed an invalid QDateTime and unsets XDG_CONFIG_HOME, so later tests do not
    // inherit either setting.
    ~ListMail() override {
        clock_::setFixed(QDateTime());
        qunsetenv("XDG_CONFIG_HOME");
    }

    /// "email.ini" naming the server; `user` empty: no login.
    void settings(int port, const QString& caFile = {}, const QString& user = {}, const QString& password = {},
                  const QString& host = QStringLiteral("127.0.0.1")) {
        // writeSettings stores these in email.ini inside the program folder; an empty user means
        // no login, and an empty host leaves the server unset.
        email::EmailSettings s;
        s.sender = QStringLiteral("iroda@ceg.hu");
        s.host = host;
        s.port = port;
        s.userId = user;
        s.password = password;
        s.caFile = caFile;
        s.useMailProgram = true; // the list is always sent straight to the server
        QString error;
        ASSERT_TRUE(email::writeSettings(folder, s, &error)) << error.toStdString();
    }

    // The panel is shown and waited for until exposed, because the focus checks and simulated
    // clicks need a mapped window.
    std::unique_ptr<TFormEmailLista> panel() {
        auto w = std::make_unique<TFormEmailLista>(folder, QStringLiteral("SZLALIST"), pages);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }

    // Matches only prompts with the "E-mail" caption and exactly this text; prompts under any
    // other caption do not count.
    bool wasTold(const QString& text) const {
        for (const prompt::Request& r : prompts.asked)
            if (r.caption == QStringLiteral("E-mail") && r.text == text) return true;
        return false;
    }
};

} // namespace

// One page gives only name0.htm; n pages give the range name0.htm - name(n-1).htm, so 12 pages end
// at NAPI11.htm. The default text starts with a newline, then the sentence naming the report, an
// empty line and the formatted time.
TEST(ReportMailTexts, AttachmentLineAndText) {
    EXPECT_EQ(reportmail::attachmentLine(QStringLiteral("NAPI"), 1), QStringLiteral("Melléklet: NAPI0.htm"));
    EXPECT_EQ(reportmail::attachmentLine(QStringLiteral("NAPI"), 12),
              QStringLiteral("Melléklet: NAPI0.htm - NAPI11.htm"));
    EXPECT_EQ(reportmail::defaultText(QStringLiteral("NAPI"), kNow),
              QStringLiteral("\nmellékeltem küldöm a(z) NAPI listát.\n\n2026.12.17 10:30:05"));
}

TEST_F(ListMail, PanelSendsEveryPageThroughTheServerOfEmailIni) {
    // The login the server is built with matches the user and password later written to email.ini.
    smtptest::SmtpTestServer server({true, QStringLiteral("iroda"), QStringLiteral("Titok-42"), false});
    ASSERT_GT(server.port(), 0);
    settings(server.port(), server.caFile(), QStringLiteral("iroda"), QStringLiteral("Titok-42"));
    // The password must not be stored as plain text in email.ini.
    ASSERT_FALSE(readFile(home.filePath(QStringLiteral("email.ini"))).contains("Titok"));

    auto w = panel();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Lista küldése E-mail -ben"));
    EXPECT_EQ(QApplication::focusWidget(), w->recipientEdit());
    EXPECT_EQ(w->subjectEdit()->text(), QStringLiteral("Lista küldés"));
    EXPECT_EQ(w->attachmentLabel()->text(), QStringLiteral("Melléklet: SZLALIST0.htm - SZLALIST2.htm"));
    EXPECT_EQ(w->textEdit()->toPlainText(),
              QStringLiteral("\nmellékeltem küldöm a(z) SZLALIST listát.\n\n2026.12.17 10:30:05"));

    QTest::keyClicks(w->recipientEdit(), QStringLiteral("konyveles@partner.hu"));
    w->subjectEdit()->setText(QStringLiteral("Napi számlalista – december"));
    // By the time the click returns, the prompt and the server's record of the message already
    // exist.
    QTest::mouseClick(w->sendButton(), Qt::LeftButton);

    EXPECT_TRUE(wasTold(QStringLiteral("Levél elküldve."))) << prompts.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_FALSE(w->isVisible());
    ASSERT_EQ(server.received(), 1);
    const QJsonObject m = server.message(1);
    EXPECT_TRUE(m.value(QStringLiteral("tls")).toBool());
    EXPECT_TRUE(m.value(QStringLiteral("authenticated")).toBool()) << "the protected password of email.ini";
    EXPECT_EQ(m.value(QStringLiteral("mail_from")).toString(), QStringLiteral("iroda@ceg.hu"));
    EXPECT_EQ(m.value(QStringLiteral("rcpt_tos")).toArray(), QJsonArray{QStringLiteral("konyveles@partner.hu")});
    EXPECT_EQ(m.value(QStringLiteral("subject")).toString(), QStringLiteral("Napi számlalista – december"));
    // The text's "\n" line ends arrive as "\r\n", the line end SMTP requires.
    EXPECT_EQ(m.value(QStringLiteral("body")).toString(),
              QStringLiteral("\r\nmellékeltem küldöm a(z) SZLALIST listát.\r\n\r\n2026.12.17 10:30:05"));
    const QJsonArray att = m.value(QStringLiteral("attachments")).toArray();
    // One attachment per page, in page order, each text/html and byte-identical to its file.
    ASSERT_EQ(att.size(), 3);
    for (int k = 0; k < 3; ++k) {
        const QJsonObject a = att.at(k).toObject();
        EXPECT_EQ(a.value(QStringLiteral("name")).toString(), QStringLiteral("SZLALIST%1.htm").arg(k));
        EXPECT_EQ(a.value(QStringLiteral("type")).toString(), QStringLiteral("text/html"));
        EXPECT_EQ(readFile(a.value(QStringLiteral("path")).toString()), pageBytes.at(k)) << k;
    }
    // The password must not reach the mail log either.
    EXPECT_FALSE(readFile(home.filePath(QStringLiteral("email.log"))).contains("Titok"));
}

TEST_F(ListMail, RefusedMailIsNeverReportedAsSent) {
    smtptest::SmtpTestServer server({false, {}, {}, false});
    ASSERT_GT(server.port(), 0);
    settings(server.port());

    // The server takes the recipient but refuses the message data (no 250 after DATA).
    auto w = panel();
    QTest::keyClicks(w->recipientEdit(), QStringLiteral("lista@elutasit.hu"));
    QTest::mouseClick(w->sendButton(), Qt::LeftButton);
    EXPECT_TRUE(wasTold(QStringLiteral("Nem sikerült a levél elküldése!")))
        << prompts.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(wasTold(QStringLiteral("Levél elküldve.")));
    EXPECT_TRUE(w->isVisible()) << "the panel stays with what was typed";
    EXPECT_EQ(w->recipientEdit()->text(), QStringLiteral("lista@elutasit.hu"));
    EXPECT_EQ(server.received(), 0);

    // The logic's verdict on other failures: none counts as sent, each says why.
    reportmail::ReportMail mail;
    mail.recipient = QStringLiteral("konyveles@partner.hu");
    mail.text = QStringLiteral("szöveg");
    mail.pages = pages;
    struct Case {
        const char* what;
        std::function<void()> prepare;
        reportmail::ReportMail mail;
        QString reason;
    } cases[] = {
        {"data refused", [] {}, [&] { auto m = mail; m.recipient = QStringLiteral("x@elutasit.hu"); return m; }(),
         QStringLiteral("Hiba az E-mail küldésekor!")},
        {"unknown recipient", [] {}, [&] { auto m = mail; m.recipient = QStringLiteral("ismeretlen@x.hu"); return m; }(),
         QStringLiteral("Címzett ismeretlen!")},
        {"nothing listens", [&] { settings(smtptest::closedPort()); }, mail,
         QStringLiteral("Nem sikerült kapcsolódni a levelező szerverhez")},
        {"no server in email.ini", [&] { settings(25, {}, {}, {}, QString()); }, mail,
         QStringLiteral("Az \"email.ini\" állományban nincs megadva a levelező szerver (HOST).")},
        {"no email.ini", [&] { QFile::remove(home.filePath(QStringLiteral("email.ini"))); }, mail,
         QStringLiteral("Az \"email.ini\" állományban nincs megadva a levelező szerver (HOST).")},
        {"a page file missing", [&] { settings(server.port()); },
         [&] { auto m = mail; m.pages << home.filePath(QStringLiteral("SZLALIST3.htm")); return m; }(),
         QStringLiteral("A csatolt állomány nem található: SZLALIST3.htm")},
        {"no recipient", [] {}, [&] { auto m = mail; m.recipient = QStringLiteral("  "); return m; }(),
         QStringLiteral("Nincs megadva a címzett.")},
    };
    // Cases run in order and build on each other: "nothing listens" rewrites email.ini to a closed
    // port, the next two empty the host and then delete the file (both give the same reason), and
    // "a page file missing" restores the live server so the missing attachment is what fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        const reportmail::SendResult r = reportmail::send(folder, c.mail);
        EXPECT_FALSE(r.sent);
        EXPECT_TRUE(r.reason.startsWith(c.reason)) << r.reason.toStdString();
    }
    // None of the cases delivered a message to the server.
    EXPECT_EQ(server.received(), 0);
}

TEST_F(ListMail, EmptyRecipientRefusedAndCancelCloses) {
    smtptest::SmtpTestServer server({false, {}, {}, false});
    ASSERT_GT(server.port(), 0);
    settings(server.port());
    auto w = panel();
    w->subjectEdit()->setFocus();
    // Send is clicked while the subject has focus and the recipient is empty.
    QTest::mouseClick(w->sendButton(), Qt::LeftButton);
    // Exactly one prompt: nothing was sent, and the send step asked for nothing more.
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked.at(0).text, QStringLiteral("Adja meg a címzett e-mail címét!"));
    EXPECT_TRUE(w->isVisible());
    // After the prompt, focus goes back to the recipient field.
    EXPECT_EQ(QApplication::focusWidget(), w->recipientEdit());

    // Cancel hides the panel as rejected without contacting the server.
    QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Rejected);
    EXPECT_EQ(server.received(), 0);
}

TEST_F(ListMail, PreviewerButtonExportsThePagesAndMailsThemAll) {
    // The report of the fixtures in a folder of its own; this test's program folder holds "email.ini".
    QTemporaryDir reports;
    const QString fixtures = QStringLiteral(BILVORA_SOURCE_DIR "/tests/fixtures/reports/");
    for (const char* ext : {".frm", ".def", ".xml"})
        ASSERT_TRUE(QFile::copy(fixtures + QStringLiteral("Proba") + QLatin1String(ext),
                                reports.filePath(QStringLiteral("Proba") + QLatin1String(ext))));
    const QString data = reports.filePath(QStringLiteral("Proba.xml"));
    ReportLayout layout;
    QString error;
    ASSERT_TRUE(loadReportLayout(reportFilesFor(data, reports.path()), layout, &error)) << error.toStdString();
    smtptest::SmtpTestServer server({false, {}, {}, false});
    ASSERT_GT(server.port(), 0);
    settings(server.port());
    // Points the program-folder environment variable at this test's folder, so the previewer finds
    // email.ini there; the previous value is put back when the scope ends.
    struct ProgramFolderHere {
        QByteArray saved = qgetenv("BILVORA_HOME");
        explicit ProgramFolderHere(const QString& f) { qputenv("BILVORA_HOME", f.toLocal8Bit()); }
        ~ProgramFolderHere() { qputenv("BILVORA_HOME", saved); }
    } here(folder);

    TFormPreview window(layout, data);
    // attachEmail connects the previewer's e-mail button to the data file; render builds the pages
    // whose count sets the expected attachments.
    attachEmail(window, data);
    window.render();
    const int pageCount = window.document().pageCount();
    ASSERT_GT(pageCount, 0);

    QString attachmentLine;
    bool panelOpened = false;
    // The panel runs modally, so code placed after the click would not run until it closed; a zero
    // timer queued beforehand fires inside the modal loop, fills in the recipient, sends, and
    // rejects the panel if it is still open so the click can return.
    QTimer::singleShot(0, [&] {
        auto* panel = qobject_cast<TFormEmailLista*>(QApplication::activeModalWidget());
        if (!panel) return;
        panelOpened = true;
        attachmentLine = panel->attachmentLabel()->text();
        QTest::keyClicks(panel->recipientEdit(), QStringLiteral("konyveles@partner.hu"));
        QTest::mouseClick(panel->sendButton(), Qt::LeftButton);
        if (panel->isVisible()) panel->reject();
    });
    QPushButton* button = window.findChild<QPushButton*>(QStringLiteral("BtnEmail"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);

    ASSERT_TRUE(panelOpened) << prompts.texts().join(QLatin1Char('|')).toStdString();
    // The attachment line uses the data file's base name and the rendered page count.
    EXPECT_EQ(attachmentLine, reportmail::attachmentLine(QStringLiteral("Proba"), pageCount));
    EXPECT_TRUE(wasTold(QStringLiteral("Levél elküldve."))) << prompts.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(server.received(), 1);
    const QJsonObject m = server.message(1);
    EXPECT_EQ(m.value(QStringLiteral("subject")).toString(), QStringLiteral("Lista küldés"));
    EXPECT_TRUE(m.value(QStringLiteral("body")).toString().contains(QStringLiteral("mellékeltem küldöm a(z) Proba listát.")));
    const QJsonArray att = m.value(QStringLiteral("attachments")).toArray();
    ASSERT_EQ(att.size(), pageCount);
    for (int k = 0; k < pageCount; ++k) {
        const QString name = QStringLiteral("Proba%1.htm").arg(k);
        EXPECT_EQ(att.at(k).toObject().value(QStringLiteral("name")).toString(), name);
        // The pages are exported beside the data file, not into the program folder, and each
        // attachment matches its exported file.
        const QByteArray page = readFile(reports.filePath(name));
        EXPECT_FALSE(page.isEmpty()) << "the page exported into the report folder";
        EXPECT_EQ(readFile(att.at(k).toObject().value(QStringLiteral("path")).toString()), page) << k;
    }
}
