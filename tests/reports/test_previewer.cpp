// The previewer start: Listerv found in the program folder in any capitalisation, started with the
// data file's name from the program folder and waited for with the application minimised; when it
// is missing or does not start, the message naming it.
#include "Previewer.h"
#include "Scripted.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testsupport::EmptyPath;

struct WaitHook {
    QList<bool> calls;
    WaitHook() { launcher::setWaitHook([this](bool waiting) { calls << waiting; }); }
    ~WaitHook() { launcher::setWaitHook({}); }
};

QString besideExecutable() { return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Listerv")); }

TEST(Previewer, StartsListervFromTheProgramFolderAndWaitsMinimised) {
    EmptyPath path;
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("LISTERV"));
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);

    testsupport::RecordingLauncher launch;
    testsupport::ScriptedPrompts prompts;
    WaitHook hook;
    EXPECT_TRUE(reports::runPreviewer(QStringLiteral("szamla.xml"), folder.path()));
    ASSERT_EQ(launch.calls.size(), 1);
    const auto& call = launch.calls.front();
    EXPECT_TRUE(call.waited);
    // The built previewer beside this program wins over the program folder's.
    EXPECT_EQ(call.command.program, QFile::exists(besideExecutable()) ? besideExecutable() : program);
    EXPECT_EQ(call.command.args, QStringList{QStringLiteral("szamla.xml")});
    EXPECT_EQ(call.command.workingDir, folder.path());
    EXPECT_EQ(hook.calls, (QList<bool>{true, false}));  // minimised for the wait, restored after
    EXPECT_TRUE(prompts.asked.isEmpty());

    // A previewer that does not start: the message names it.
    launch.exitCode = -1;
    EXPECT_FALSE(reports::runPreviewer(QStringLiteral("teljszamla.xml"), folder.path()));
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("HIBA!"));
    EXPECT_TRUE(prompts.asked[0].text.startsWith(QStringLiteral("A Listerv nem indítható: "))) << prompts.asked[0].text.toStdString();
}

TEST(Previewer, MissingListervShowsTheMessageAndStartsNothing) {
    if (QFile::exists(besideExecutable())) GTEST_SKIP() << "a built Listerv stands beside the tests";
    EmptyPath path;
    QTemporaryDir folder;
    testsupport::RecordingLauncher launch;
    testsupport::ScriptedPrompts prompts;
    EXPECT_FALSE(reports::runPreviewer(QStringLiteral("szamla.xml"), folder.path()));
    EXPECT_TRUE(launch.calls.isEmpty());
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("HIBA!"));
    EXPECT_TRUE(prompts.asked[0].text.contains(QStringLiteral("A Listerv nem indítható: nem található"))) << prompts.asked[0].text.toStdString();
}

} // namespace
