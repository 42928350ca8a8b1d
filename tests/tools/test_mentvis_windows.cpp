// Mentvis windows offscreen: started with BACKUP the tool runs the backup window at once and starts
// Bilvora again at the end; started without an argument it shows its two buttons and starts
// nothing. The backup window's step labels and messages after "&Rendben".
#include "CompanyDatabases.h"
#include "ConnectionFile.h"
#include "MentvisJob.h"
#include "Scripted.h"
#include "TFormMentvis.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace testsupport;

namespace {

// Each test gets its own database, made in SetUp with a PARTNER table holding one row and dropped
// in TearDown, and an empty temporary folder used as the program folder.
class MentvisWindows : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip returns before the name is set, so TearDown finds it empty and drops nothing.
        if (!haveServer()) GTEST_SKIP() << "no test server";
        static int counter = 0;
        // With process id 4321 the third test gets "mw4321x2": the counter separates tests in one
        // run and the process id separates parallel runs.
        database = QStringLiteral("mw%1x%2").arg(getpid()).arg(counter++);
        const ServerSettings srv = server();
        settings.beginAbnev = "mw";
        settings.abnev = database;
        settings.host = srv.host;
        settings.port = srv.port;
        settings.user = srv.user;
        settings.password = srv.password;
        // The database is created through a connection of its own, before any Session is made from
        // the settings.
        auto s = makeConnection("mysql");
        s->setConnected(true);
        TUniSQLQuery q;
        q.setDatabase(s.get());
        q.setSQL(QStringList{"create database " + database});
        q.ExecSQL();
        q.setSQL(QStringList{"create table " + database + ".PARTNER (PKOD char(8), PNEV1 varchar(40))"});
        q.ExecSQL();
        // The row's non-ASCII name gives the backup accented text to carry.
        q.setSQL(QStringList{"insert into " + database + ".PARTNER values ('P1', 'Árvíztűrő')"});
        q.ExecSQL();
    }
    void TearDown() override {
        // An empty name means SetUp skipped before creating anything, so there is nothing to drop.
        if (database.isEmpty()) return;
        auto s = makeConnection("mysql");
        s->setConnected(true);
        TUniSQLQuery q;
        q.setDatabase(s.get());
        q.setSQL(QStringList{"drop database if exists " + database});
        q.ExecSQL();
    }
    // Nothing is written into this folder, so it holds no Bilvora of its own and the launcher must
    // find the one beside the test program.
    QTemporaryDir program;
    QString database;
    ConnectionSettings settings;
};

TEST_F(MentvisWindows, ArgumentRunsItsWindowAtOnceAndStartsBilvoraAgain) {
    const struct {
        const char* argument;
        bool startsBilvora;
    } cases[] = {{"BACKUP", true}, {"", false}};
    // Each case builds fresh prompts and launcher, so asked and calls start empty and the checks
    // see only this case's activity.
    for (const auto& c : cases) {
        // No answer is scripted, so the save dialog comes back cancelled in both cases.
        ScriptedPrompts prompts;
        RecordingLauncher launcher;
        mentvis::Session session(program.path(), settings);
        // An empty argument from "" is the case where the window waits for a button.
        TFormMentvis w(session, QString::fromLatin1(c.argument));
        w.show();
        if (!c.startsBilvora) {
            // Without an argument: the two buttons, nothing pressed.
            QTest::qWait(50);
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(w.windowTitle(), QString("Mentés - Töltés"));
            EXPECT_NE(w.findChild<QPushButton*>("BtnMentes"), nullptr);
            EXPECT_NE(w.findChild<QPushButton*>("BtnToltes"), nullptr);
            EXPECT_TRUE(prompts.asked.isEmpty());
            // Cancelling the save dialog of "Mentés" ends the tool without starting Bilvora.
            w.findChild<QPushButton*>("BtnMentes")->click();
        } else {
            // The save dialog (cancelled by the scripted answer) comes up by itself.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 5000));
        }
        EXPECT_FALSE(w.isVisible());
        // In both cases the first prompt is the save dialog, proposing the database name, a dash,
        // today's date as yyyy-MM-dd and ".zip".
        ASSERT_FALSE(prompts.asked.isEmpty());
        EXPECT_EQ(prompts.asked[0].kind, prompt::Kind::SaveFile);
        EXPECT_EQ(prompts.asked[0].caption, QString("Mentés"));
        EXPECT_TRUE(prompts.asked[0].value.endsWith(database + "-" + QDate::currentDate().toString("yyyy-MM-dd") + ".zip"))
            << prompts.asked[0].value.toStdString();
        if (c.startsBilvora) {
            // The program folder holds only data files (as ./run.sh makes it): the Bilvora built
            // beside the running program is started.
            ASSERT_EQ(launcher.calls.size(), 1);
            EXPECT_EQ(launcher.calls[0].command.program, QDir(QCoreApplication::applicationDirPath()).filePath("Bilvora"));
            EXPECT_TRUE(QFileInfo(launcher.calls[0].command.program).isExecutable());
            // A prompt containing "nem indítható" would mean the launch of Bilvora was refused.
            EXPECT_FALSE(prompts.wasAsked("nem indítható")) << prompts.texts().join("|").toStdString();
        } else {
            EXPECT_TRUE(launcher.calls.isEmpty());
        }
    }
}

// Answers the save dialog with a path in a temporary folder, then polls the top-level windows
// every 20 ms until the backup window shows up.
TEST_F(MentvisWindows, BackupWindowMarksItsStepsAndSaysWhenDone) {
    ScriptedPrompts prompts;
    RecordingLauncher launcher;
    QTemporaryDir out;
    const QString archive = out.filePath("ment.zip");
    prompts.answer(prompt::Button::Ok, archive);
    mentvis::Session session(program.path(), settings);
    TFormMentvis w(session, "BACKUP");
    QStringList steps;
    bool pressed = false;
    // Once the backup window is up: press "&Rendben" and read the step labels afterwards.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            // The pressed flag makes the timer act only once, though it keeps firing until the
            // test ends.
            if (top->objectName() != "TFormMentes" || !top->isVisible() || pressed) continue;
            pressed = true;
            EXPECT_EQ(top->windowTitle(), QString("Adatbázis mentés"));
            top->findChild<QPushButton*>("BitBtnOK")->click();
            // The labels are read as soon as click returns, so the test expects all four steps
            // marked done by then.
            for (int i = 1; i <= 4; ++i) steps << top->findChild<QLabel*>(QString("LabelLepes%1").arg(i))->text();
        }
    });
    poll.start(20);
    w.show();
    // The wait is long enough for the whole backup and the archive copy to finish.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 60000));
    EXPECT_TRUE(pressed);
    EXPECT_EQ(steps, (QStringList{"✔  Elõkészités", "✔  Tömörités -> work.zip", "✔  Táblák felszabadítása",
                                  "✔  Tömöritett fájl másolása"}));
    EXPECT_TRUE(prompts.wasAsked("Mentés elkészült.")) << prompts.texts().join("|").toStdString();
    EXPECT_TRUE(QFile::exists(archive));
    // The single launch is Bilvora started again after the backup.
    EXPECT_EQ(launcher.calls.size(), 1);
}

// Makes a real backup first, then opens the tool with RESTORE and checks that the open dialog
// proposes that archive and its folder.
TEST_F(MentvisWindows, RestoreDialogProposesTheLastBackup) {
    ScriptedPrompts prompts;
    RecordingLauncher launcher;
    QTemporaryDir out;
    const QString archive = out.filePath("hetfo.zip");
    {
        mentvis::Session session(program.path(), settings);
        session.prepareWorkFolder();
        mentvis::Backup job(session, {});
        ASSERT_EQ(job.run(archive, "hétfő"), mentvis::Backup::Result::Done);
    }
    mentvis::Session session(program.path(), settings);
    TFormMentvis w(session, "RESTORE");
    w.show();
    // With no scripted answer the open dialog is cancelled, and the window then closes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 10000));
    ASSERT_FALSE(prompts.asked.isEmpty());
    EXPECT_EQ(prompts.asked[0].kind, prompt::Kind::OpenFile);
    EXPECT_EQ(prompts.asked[0].caption, QString("Töltés"));
    EXPECT_EQ(prompts.asked[0].value, archive);
    EXPECT_EQ(prompts.asked[0].folder, out.path());
}

} // namespace
