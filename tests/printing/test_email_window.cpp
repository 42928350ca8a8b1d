// The e-mail window "Számla küldés E-mail-ben" driven offscreen: its fields from "email.ini" and
// "email.txt", F2, the checks, direct SMTP against real servers started by the test (what failures
// say, and that the window then stays open with its contents), the desktop's mail program, and
// the e-mail step of a print run on an invoice of a company database.
#include "EmailPages.h"
#include "EmailSend.h"
#include "InvoicingFixture.h"
#include "LayoutWriter.h"
#include "PrintRun.h"
#include "Scripted.h"
#include "SmtpTestServer.h"
#include "TfrmEmail.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Drives the e-mail window TfrmEmail offscreen against a two-page copy that the fixture exports
// into a temporary program folder. It covers the fields loaded from email.ini and the body file
// and restored by F2, and the checks for a required sender and recipient. It also covers direct
// SMTP to SmtpTestServer instances started by the test, and the desktop mail program found as
// xdg-email on PATH. Last, it runs emailsend::sendCopy on its own and as the e-mail hook of
// printing::runPrint. Prompts are recorded by ScriptedPrompts, and the tests compare their texts,
// captions and default buttons. Each fixture points XDG_CONFIG_HOME at its own temporary folder,
// and EmailWindow puts PATH back when it ends.
render::Page page(int n) {
    auto p = std::make_shared<QPicture>();
    QPainter painter(p.get());
    painter.drawText(QPoint(200, 300), QStringLiteral("Számla %1. oldal").arg(n));
    return p;
}

std::vector<render::RecordedDocument> copyOf(int pages) {
    // Page 1 is alone in document 1, and the other pages go into document 2. When pages is 1 the
    // loop below does not run, so back() is only used on document 2.
    std::vector<render::RecordedDocument> docs{{1, {page(1)}}};
    if (pages > 1) docs.push_back({2, {}});
    for (int k = 2; k <= pages; ++k)
        docs.back().pages.push_back(page(k));
    return docs;
}

struct EmailWindow : ::testing::Test {
    QTemporaryDir home;
    QTemporaryDir config;
    QString folder = home.path();
    testsupport::ScriptedPrompts prompts;
    email::ExportedCopy copy;
    // PATH is saved when the fixture is built, before DesktopMailProgram replaces it. The
    // destructor restores it so later tests find their programs.
    QByteArray savedPath = qgetenv("PATH");

    EmailWindow() {
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        QString error;
        // Every window opened by this fixture works on these files: LAPOK.HTM, LAP1.PNG, LAP2.PNG
        // and SZAMLA.PDF in the home folder.
        EXPECT_TRUE(email::exportCopy(folder, copyOf(2), QSize(2100, 2970), &copy, &error))
            << error.toStdString();
    }
    ~EmailWindow() override {
        qunsetenv("XDG_CONFIG_HOME");
        qputenv("PATH", savedPath);
    }

    void ini(const QByteArray& keys) {
        // Each call replaces the whole file. The section header and CRLF line ends are added here.
        writeFile(home.filePath(QStringLiteral("email.ini")), "[EMAIL]\r\n" + keys);
    }

    /// "email.ini" for direct SMTP to a test server.
    void smtpIni(const smtptest::SmtpTestServer& s, const QByteArray& user = {}, bool tls = false) {
        QByteArray keys = "FELADO=iroda@ceg.hu\r\nHOST=127.0.0.1\r\nPORT=" + QByteArray::number(s.port()) +
                          "\r\nUSERID=" + user + "\r\nMAPI=N\r\n";
        // CAFILE is written only for the TLS server, and it points at that server's CA file.
        if (tls) keys += "CAFILE=" + s.caFile().toUtf8() + "\r\n";
        ini(keys);
    }

    std::unique_ptr<TfrmEmail> open(const QString& recipient = QStringLiteral("vevo@partner.hu")) {
        // The window is shown so that the isVisible checks mean something. The caller owns it
        // through the unique_ptr.
        auto w = std::make_unique<TfrmEmail>(folder, copy, recipient);
        w->show();
        return w;
    }
};

} // namespace

TEST_F(EmailWindow, FieldsComeFromTheSettingsAndF2RestoresThem) {
    // The subject is stored as a single byte per accented letter, and the window must read it as
    // "Számla 2026". The body file below is written the same way.
    ini("FELADO=iroda@ceg.hu\r\nTARGY=Sz\xe1"
        "mla 2026\r\nHOST=smtp.ceg.hu\r\nPORT=587\r\nUSERID=iroda\r\nMAPI=I\r\n");
    writeFile(home.filePath(QStringLiteral("EMAIL.TXT")), "Tisztelt \xdc"
                                                          "gyfel\xfc"
                                                          "nk!");
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Számla küldés E-mail-ben"));
    EXPECT_EQ(w->senderEdit()->text(), QStringLiteral("iroda@ceg.hu"));
    EXPECT_EQ(w->recipientEdit()->text(), QStringLiteral("vevo@partner.hu"));
    EXPECT_EQ(w->subjectEdit()->text(), QStringLiteral("Számla 2026"));
    EXPECT_EQ(w->bodyEdit()->toPlainText(), QStringLiteral("Tisztelt Ügyfelünk!"));
    EXPECT_TRUE(w->mailProgramBox()->isChecked());
    EXPECT_FALSE(w->smtpPanel()->isVisible()) << "the SMTP fields only for direct sending";
    w->mailProgramBox()->click();
    EXPECT_TRUE(w->smtpPanel()->isVisible());
    EXPECT_EQ(w->hostEdit()->text(), QStringLiteral("smtp.ceg.hu"));
    EXPECT_EQ(w->portEdit()->text(), QStringLiteral("587"));
    EXPECT_EQ(w->userIdEdit()->text(), QStringLiteral("iroda"));

    w->senderEdit()->setText(QStringLiteral("mas@x.hu"));
    w->hostEdit()->setText(QStringLiteral("mas.x.hu"));
    w->portEdit()->setText(QStringLiteral("2525"));
    w->senderEdit()->setFocus();
    // F2 on the sender field restores that field alone.
    QTest::keyClick(w->senderEdit(), Qt::Key_F2);
    EXPECT_EQ(w->senderEdit()->text(), QStringLiteral("iroda@ceg.hu"));
    EXPECT_EQ(w->hostEdit()->text(), QStringLiteral("mas.x.hu")) << "F2 of the sender fills the sender only";
    w->portEdit()->setFocus();
    // F2 on the port field restores the host and the port together, as the check on the host
    // shows.
    QTest::keyClick(w->portEdit(), Qt::Key_F2);
    EXPECT_EQ(w->hostEdit()->text(), QStringLiteral("smtp.ceg.hu"));
    EXPECT_EQ(w->portEdit()->text(), QStringLiteral("587"));

    // Without "email.ini": the form's defaults.
    QFile::remove(home.filePath(QStringLiteral("email.ini")));
    QFile::remove(home.filePath(QStringLiteral("EMAIL.TXT")));
    // With neither file present, the window falls back to its built-in subject, port 25 and body,
    // and the box stays ticked.
    auto fresh = open();
    EXPECT_EQ(fresh->subjectEdit()->text(), QStringLiteral("Számla"));
    EXPECT_EQ(fresh->portEdit()->text(), QStringLiteral("25"));
    EXPECT_EQ(fresh->bodyEdit()->toPlainText(), QStringLiteral("A számla a levél mellékletében található."));
    EXPECT_TRUE(fresh->mailProgramBox()->isChecked());
}

TEST_F(EmailWindow, SenderAndRecipientAreRequired) {
    // MAPI=N sends the click down the SMTP path. The empty recipient passed to open() lets the
    // second check fire.
    ini("MAPI=N\r\nHOST=127.0.0.1\r\n");
    auto w = open(QString());
    QTest::mouseClick(w->sendButton(), Qt::LeftButton);
    // Only the first missing field is reported on each click, and focus moves to that field.
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("A feladót kötelező megadni!")});
    EXPECT_EQ(w->focusWidget(), w->senderEdit());
    w->senderEdit()->setText(QStringLiteral("iroda@ceg.hu"));
    QTest::mouseClick(w->sendButton(), Qt::LeftButton);
    EXPECT_EQ(prompts.texts().value(1), QStringLiteral("A címzettet kötelező megadni!"));
    EXPECT_EQ(prompts.asked.value(1).caption, QStringLiteral("HIBA!"));
    EXPECT_EQ(w->focusWidget(), w->recipientEdit());
    EXPECT_TRUE(w->isVisible());
    // A result of 0 means the dialog was neither accepted nor rejected.
    EXPECT_EQ(w->result(), 0);
}

TEST_F(EmailWindow, FailedSendKeepsTheWindowAndItsContents) {
    // In the cases below, refusing gives the login failure and tls, once the login succeeds,
    // rejects the unknown recipient.
    smtptest::SmtpTestServer refusing({false, {}, {}, true});
    smtptest::SmtpTestServer tls({true, QStringLiteral("iroda"), QStringLiteral("Titok-42"), false});
    ASSERT_GT(refusing.port(), 0);
    ASSERT_GT(tls.port(), 0);
    // Nothing listens on this port, so the connection is refused. The expected message carries the
    // host and the port, separated by three spaces.
    const int closed = smtptest::closedPort();
    struct Case {
        const char* what;
        std::function<void()> setup;
        QString recipient;
        QString event;
    } cases[] = {
        {"refused connection",
         [&] {
             ini("FELADO=iroda@ceg.hu\r\nHOST=127.0.0.1\r\nPORT=" + QByteArray::number(closed) +
                 "\r\nMAPI=N\r\n");
         },
         QStringLiteral("vevo@partner.hu"),
         QStringLiteral("Nem sikerült kapcsolódni a levelező szerverhez (Host: 127.0.0.1   Port: %1).")
             .arg(closed)},
        {"wrong login", [&] { smtpIni(refusing, "iroda"); }, QStringLiteral("vevo@partner.hu"),
         QStringLiteral("Nem megfelelő userId: \"iroda\"")},
        {"unknown recipient", [&] { smtpIni(tls, "iroda", true); }, QStringLiteral("ismeretlen@partner.hu"),
         QStringLiteral("Címzett ismeretlen!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setup();
        auto w = open(c.recipient);
        w->subjectEdit()->setText(QStringLiteral("Számla 123"));
        w->bodyEdit()->setPlainText(QStringLiteral("Üdvözlettel"));
        w->passwordEdit()->setText(QStringLiteral("Titok-42"));
        // Prompts from earlier cases are cleared, so each case must produce exactly its own
        // message followed by the general failure message.
        prompts.asked.clear();
        QTest::mouseClick(w->sendButton(), Qt::LeftButton);
        EXPECT_EQ(prompts.texts(), (QStringList{c.event, QStringLiteral("A levél elküldése nem sikerült!")}));
        for (const auto& r : prompts.asked)
            EXPECT_EQ(r.caption, QStringLiteral("HIBA!"));
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->result(), 0);
        EXPECT_EQ(w->recipientEdit()->text(), c.recipient);
        EXPECT_EQ(w->subjectEdit()->text(), QStringLiteral("Számla 123"));
        EXPECT_EQ(w->bodyEdit()->toPlainText(), QStringLiteral("Üdvözlettel"));
        EXPECT_EQ(w->passwordEdit()->text(), QStringLiteral("Titok-42"));
        // Written at the attempt: the fields, the body, the conversation, never the password.
        const QByteArray settings = readFile(home.filePath(QStringLiteral("email.ini")));
        EXPECT_TRUE(settings.contains("TARGY=Sz\xe1mla 123\r\n")) << settings.constData();
        EXPECT_TRUE(settings.contains("PSW=ENC1:"));
        EXPECT_FALSE(settings.contains("Titok"));
        EXPECT_EQ(readFile(home.filePath(QStringLiteral("email.txt"))), QByteArray("\xdc"
                                                                                   "dv\xf6"
                                                                                   "zlettel"));
        // The SMTP conversation is logged, but without the password.
        const QByteArray log = readFile(home.filePath(QStringLiteral("email.log")));
        EXPECT_FALSE(log.isEmpty());
        EXPECT_FALSE(log.contains("Titok"));
    }
    // None of the three failures may let a message reach a server.
    EXPECT_EQ(refusing.received() + tls.received(), 0);
}

TEST_F(EmailWindow, SentMailClosesTheWindow) {
    smtptest::SmtpTestServer tls({true, QStringLiteral("iroda"), QStringLiteral("Titok-42"), false});
    ASSERT_GT(tls.port(), 0);
    smtpIni(tls, "iroda", true);
    auto w = open();
    w->passwordEdit()->setText(QStringLiteral("Titok-42"));
    QTest::mouseClick(w->sendButton(), Qt::LeftButton);
    // A successful send gives a single FIGYELEM! prompt that names the recipient. It accepts and
    // hides the window.
    ASSERT_EQ(prompts.texts(), QStringList{QStringLiteral("Levél elküldve a(z) vevo@partner.hu címre!")});
    EXPECT_EQ(prompts.asked.value(0).caption, QStringLiteral("FIGYELEM!"));
    EXPECT_EQ(w->result(), int(QDialog::Accepted));
    EXPECT_FALSE(w->isVisible());
    ASSERT_EQ(tls.received(), 1);
    QStringList names;
    // The attachments come in this order: the index first, then the images in page order, then the
    // PDF.
    for (const auto& a : tls.message(1).value(QStringLiteral("attachments")).toArray())
        names << a.toObject().value(QStringLiteral("name")).toString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("LAPOK.HTM"), QStringLiteral("LAP1.PNG"),
                                  QStringLiteral("LAP2.PNG"), QStringLiteral("SZAMLA.PDF")}));
    // The attached index shows the attached images: it names them exactly as they are attached.
    const QJsonArray attached = tls.message(1).value(QStringLiteral("attachments")).toArray();
    ASSERT_FALSE(attached.isEmpty());
    // The index is read from the path the test server reports for the first attachment. The
    // regular expression collects the SRC values in document order.
    const QByteArray index = readFile(attached.at(0).toObject().value(QStringLiteral("path")).toString());
    QStringList shown;
    const QRegularExpression img(QStringLiteral("<IMG SRC=\"([^\"]+)\""));
    for (auto it = img.globalMatch(QString::fromUtf8(index)); it.hasNext();) shown << it.next().captured(1);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("LAP1.PNG"), QStringLiteral("LAP2.PNG")})) << index.constData();
    const QByteArray log = readFile(home.filePath(QStringLiteral("email.log")));
    EXPECT_TRUE(log.contains("** FINALHEADER BEGIN **")) << log.constData();
    EXPECT_FALSE(log.contains("Titok"));
    // The password is kept (protected) for the next mail.
    auto next = open();
    EXPECT_EQ(next->passwordEdit()->text(), QStringLiteral("Titok-42"));
}

TEST_F(EmailWindow, DesktopMailProgram) {
    ini("FELADO=iroda@ceg.hu\r\nMAPI=I\r\n");
    // The launcher records every launch of the mail program. Its exitCode is set below to make a
    // launch fail.
    testsupport::RecordingLauncher launcher;

    // No mail program on this desktop: said so, and direct SMTP offered.
    QTemporaryDir emptyBin;
    // With PATH holding only an empty folder, no xdg-email can be found.
    qputenv("PATH", emptyBin.path().toUtf8());
    auto w = open();
    // The scripted answer is yes to the offer of direct SMTP, even though the prompt's default
    // button is No.
    prompts.yes();
    QTest::mouseClick(w->sendButton(), Qt::LeftButton);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.asked.at(0).text.contains(QStringLiteral("nincs alapértelmezett levelező program")));
    EXPECT_EQ(prompts.asked.at(0).defaultButton, prompt::Button::No);
    EXPECT_FALSE(w->mailProgramBox()->isChecked());
    EXPECT_TRUE(w->smtpPanel()->isVisible());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(launcher.calls.isEmpty());

    // With one: the compose window gets recipient, subject, body and every file; the user sends there.
    QTemporaryDir bin;
    const QString program = bin.filePath(QStringLiteral("xdg-email"));
    // A real executable file is needed for the PATH lookup to find the program. The expected
    // command uses its full path.
    writeFile(program, "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", bin.path().toUtf8());
    // The CC: prefix on the recipient turns into a trailing --cc argument that carries the bare
    // address.
    auto m = open(QStringLiteral("CC:vevo@partner.hu"));
    m->mailProgramBox()->setChecked(true);
    prompts.asked.clear();
    QTest::mouseClick(m->sendButton(), Qt::LeftButton);
    ASSERT_EQ(launcher.calls.size(), 1);
    EXPECT_TRUE(launcher.calls.at(0).waited);
    EXPECT_EQ(launcher.calls.at(0).command.program, program);
    // The arguments come in this order: --utf8, the subject and body, each file in attachment
    // order, then the recipient.
    EXPECT_EQ(
        launcher.calls.at(0).command.args,
        (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("Számla"),
                     QStringLiteral("--body"), QStringLiteral("A számla a levél mellékletében található."),
                     QStringLiteral("--attach"), copy.index, QStringLiteral("--attach"), copy.images.at(0),
                     QStringLiteral("--attach"), copy.images.at(1), QStringLiteral("--attach"), copy.pdf,
                     QStringLiteral("--cc"), QStringLiteral("vevo@partner.hu")}));
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_EQ(m->result(), int(QDialog::Accepted));
    EXPECT_TRUE(readFile(home.filePath(QStringLiteral("email.ini"))).contains("MAPI=I\r\n"));

    // The mail program refuses: said so, the window stays.
    launcher.exitCode = 3;
    auto r = open();
    QTest::mouseClick(r->sendButton(), Qt::LeftButton);
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("A levél nem lett elküldve!")});
    EXPECT_TRUE(r->isVisible());
}

// ---- The e-mail step on an invoice ---------------------------------------------------------------

struct EmailStep : invtest::InvoicingTest {
    testsupport::ScriptedPrompts prompts;
    QTemporaryDir config;
    EmailStep() { qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); }
    ~EmailStep() override { qunsetenv("XDG_CONFIG_HOME"); }

    /// Runs the step on `number`; `inWindow` sees the window while it is open, then it is closed.
    bool step(qint64 number, const QString& folder, const std::function<void(TfrmEmail&)>& inWindow) {
        // The zero-delay timer fires only once sendCopy enters an event loop, that is, while its
        // window is open. The handler hands the window to inWindow and then rejects it, so
        // sendCopy returns false.
        bool seen = false;
        // A timer of this call only: when no window opens it must not fire in a later test.
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* w = qobject_cast<TfrmEmail*>(top); w && w->isVisible()) {
                    seen = true;
                    inWindow(*w);
                    w->reject();
                }
        });
        timer.start(0);
        // sendCopy exports a three-page copy into the folder and then opens the window on it.
        const bool sent = emailsend::sendCopy(nullptr, db(), folder, number, copyOf(3), QSize(2100, 2970));
        EXPECT_FALSE(sent);
        return seen;
    }
};

TEST_F(EmailStep, RecipientFromThePartnerAndTheCheckWithoutOne) {
    tdb.exec(QStringLiteral(
        "insert into PARTNER (PKOD, PNEV1, EMAIL) values ('P1', 'Kovács Kft.', 'konyv@kovacs.hu')"));
    tdb.exec(
        QStringLiteral("insert into SZLAFEJ (SZLAJEL, SZLASZAM, PKOD) values (1, 101, 'P1'), (1, 102, '')"));
    // The settings go to the folder passed to step, not to the fixture's home folder.
    writeFile(QDir(programFolder).filePath(QStringLiteral("email.ini")),
              "[EMAIL]\r\nFELADO=iroda@ceg.hu\r\nMAPI=N\r\n");

    // The recipient is filled from partner P1 of invoice 101.
    EXPECT_TRUE(step(101, programFolder, [](TfrmEmail& w) {
        EXPECT_EQ(w.recipientEdit()->text(), QStringLiteral("konyv@kovacs.hu"));
    }));
    // The export has to run before the window opens, so all three images and the index naming
    // LAP3.PNG are there.
    for (int k = 1; k <= 3; ++k)
        EXPECT_TRUE(QFile::exists(QDir(programFolder).filePath(QStringLiteral("LAP%1.PNG").arg(k))));
    EXPECT_TRUE(readFile(QDir(programFolder).filePath(QStringLiteral("LAPOK.HTM"))).contains("LAP3.PNG"));

    // Invoice 102 has no partner, so the recipient stays empty, and a click on send is refused
    // inside the window.
    EXPECT_TRUE(step(102, programFolder, [this](TfrmEmail& w) {
        EXPECT_TRUE(w.recipientEdit()->text().isEmpty());
        QTest::mouseClick(w.sendButton(), Qt::LeftButton);
        EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("A címzettet kötelező megadni!")});
        EXPECT_TRUE(w.isVisible());
    }));

    // The files cannot be written: the message, and no window.
    prompts.asked.clear();
    // The folder does not exist, so the export fails and sendCopy shows its message without
    // opening a window. This is why step returns false.
    EXPECT_FALSE(step(101, QDir(programFolder).filePath(QStringLiteral("nincs/ilyen")), [](TfrmEmail&) {}));
    EXPECT_EQ(prompts.texts(),
              QStringList{QStringLiteral("Hiba történt a html-állomány előállítása közben!")});
}

// ---- The e-mail step in a print run -------------------------------------------------------------

namespace {

/// Closes every e-mail window as it opens, noting what each was opened on.
struct WindowWatcher {
    // One entry is added per visible window, so the size is the number of windows opened.
    QStringList pdfTexts; ///< the text of "SZAMLA.PDF" when each window was open
    QTimer timer;
    explicit WindowWatcher(const QString& folder) {
        // The PDF is read while the window is still open, because a later copy of the same run
        // would overwrite SZAMLA.PDF in the same folder.
        QObject::connect(&timer, &QTimer::timeout, [this, folder] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* w = qobject_cast<TfrmEmail*>(top); w && w->isVisible()) {
                    QProcess p;
                    p.start(QStringLiteral("pdftotext"),
                            {QDir(folder).filePath(QStringLiteral("SZAMLA.PDF")), QStringLiteral("-")});
                    p.waitForFinished(30000);
                    pdfTexts << QString::fromUtf8(p.readAllStandardOutput());
                    w->reject();
                }
        });
        // The timer repeats every 20 ms, so it catches a window opened at any point of the run. It
        // stops when the watcher goes out of scope at the end of each case.
        timer.start(20);
    }
};

} // namespace

TEST_F(EmailStep, TheChosenCopyOfARunIsSent) {
    // A layout with one field, PLDSTR, in the first of its three sections, so the caption of each
    // copy appears in the PDF.
    layout::Layout l;
    layout::Element caption;
    caption.kind = layout::Kind::Field;
    caption.left = 100;
    caption.top = 100;
    caption.right = 900;
    caption.bottom = 140;
    caption.fontName = QStringLiteral("Arial");
    caption.fontSize = 4;
    caption.name = QStringLiteral("PLDSTR");
    l.sections = {layout::Section{QStringLiteral("Fejléc"), {caption}},
                  layout::Section{QStringLiteral("Tétel"), {}}, layout::Section{QStringLiteral("Záró"), {}}};
    QString error;
    ASSERT_TRUE(layout::save(l, companyFolder + QStringLiteral("/SZLA.FRM"), layout::FontScale{}, &error));
    tdb.exec(QStringLiteral(
        "insert into SZLAFEJ (SZLAJEL, SZLASZAM, PKOD, FIZMOD, SZKAT, PENZNEM, SZLAKELT, SZLATELJ, "
        "SZLAHATI) values (1, 201, '', 2, 0, 'HUF', '2026-03-02', '2026-03-02', '2026-03-10'), "
        "(1, 202, '', 2, 0, 'HUF', '2026-03-02', '2026-03-02', '2026-03-10')"));
    // 202 was printed once: sent without printing, it is the copy as the count stands.
    tdb.exec(QStringLiteral("insert into SZLAPLD (SZMSZAM, PLD) values ('0000000202', 1)"));

    render::LayoutHolder holder;
    printing::PrintContext ctx{db(), ini, *afak, programFolder, companyFolder, holder, {}, {}, {}};
    struct Case {
        const char* what;
        qint64 number;
        bool toPrinter;
        int copies;
        int emailCopy;
        int printedDocuments;
        QString caption; ///< of the copy sent
    } cases[] = {
        {"2 copies, e-mail copy 2 (P 0): the second copy only", 201, true, 2, 2, 2,
         QStringLiteral("2. Példány")},
        {"Nyomtatóra unticked: the one rendered copy, nothing printed", 202, false, 1, 1, 0,
         ini.ELSO_PLD_STR.trimmed()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        printing::PrintPlan plan;
        ASSERT_TRUE(printing::planPrint(db(), {}, c.number, &plan, &error)) << error.toStdString();
        printing::PrintChoice choice;
        choice.toPrinter = c.toPrinter;
        choice.copies = c.copies;
        choice.email = true;
        choice.emailCopy = c.emailCopy;
        printing::RunHooks hooks;
        // Printing always succeeds and waiting does nothing. Only the e-mail hook does real work:
        // it opens the window on the documents of the chosen copy.
        hooks.print = [](const render::RecordedDocument&, int, QString*) { return true; };
        hooks.wait = [](int) {};
        hooks.email = [&](const printing::EmailCopy& copy) {
            emailsend::sendCopy(nullptr, db(), programFolder, copy.number, *copy.documents,
                                QSize(2100, 2970));
        };
        WindowWatcher watcher(programFolder);
        printing::RunResult result;
        ASSERT_TRUE(printing::runPrint(ctx, plan, choice, hooks, &result, &error)) << error.toStdString();
        EXPECT_EQ(result.printedDocuments, c.printedDocuments);
        // Only the copy chosen in emailCopy is sent, so each run must open exactly one window.
        ASSERT_EQ(watcher.pdfTexts.size(), 1) << "one window, for one copy";
        EXPECT_TRUE(watcher.pdfTexts.at(0).contains(c.caption)) << watcher.pdfTexts.at(0).toStdString();
    }
}
