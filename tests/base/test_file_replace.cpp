/*
 * Tests for filereplace. copyReplacing copies a source file over a target, keeping the old target
 * whole until the new copy is complete, setting an error text only when it fails, and leaving no
 * other file in the target's folder. copyIfMissing copies only when the target is absent.
 * moveReplacing renames a file over an existing one. Every case builds its files inside
 * QTemporaryDir folders, which are deleted when they go out of scope.
 */
#include "FileReplace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using testsupport::readFile;
using testsupport::writeFile;

// Hidden entries are listed too, sorted by name, so any file left beside the target, hidden or
// not, shows up in the comparison.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(FileReplace, TheOldFileStaysUntilTheNewOneIsComplete) {
    // Folder is a source path that exists but is a directory, so it can't be read as a file.
    enum class Source { File, Missing, Folder };
    const struct {
        const char* what;
        Source source;
        bool targetExists;
        bool ok;
        // The cases take "<missing>" to be what readFile gives for a file that does not exist, and
        // the folder listing below is checked against the same marker.
        QByteArray target; // afterwards
    } cases[] = {
        {"replaces", Source::File, true, true, "new content"},
        {"creates", Source::File, false, true, "new content"},
        {"missing source keeps the old file", Source::Missing, true, false, "old content"},
        {"unreadable source keeps the old file", Source::Folder, true, false, "old content"},
        {"missing source creates nothing", Source::Missing, false, false, "<missing>"},
    };
    for (const auto& c : cases) {
        // Fresh folders for each case, so nothing left by one case can change the next.
        QTemporaryDir from, to;
        const QString source = from.filePath("BLV.INI");
        if (c.source == Source::File) writeFile(source, "new content");
        if (c.source == Source::Folder) {
            ASSERT_TRUE(QDir().mkpath(source));
        }
        const QString target = to.filePath("BLV.INI");
        if (c.targetExists) writeFile(target, "old content");

        QString error;
        EXPECT_EQ(filereplace::copyReplacing(source, target, &error), c.ok) << c.what;
        // An error text is expected exactly when the call fails.
        EXPECT_EQ(error.isEmpty(), c.ok) << c.what;
        EXPECT_EQ(readFile(target), c.target) << c.what;
        // No temporary file is left beside the target, whatever happened.
        EXPECT_EQ(entries(to.path()), c.target == "<missing>" ? QStringList() : QStringList{"BLV.INI"}) << c.what;
    }
}

TEST(FileReplace, CopyTakesTheSourcesPermissionsAndCopyIfMissingKeepsWhatIsThere) {
    QTemporaryDir from, to;
    const QString source = from.filePath("_Newver.exe");
    writeFile(source, "#!/bin/sh\n");
    // Only the owner bits, execute included, are set, so the check below shows that the target
    // takes the source's permissions rather than keeping those of the old target.
    ASSERT_TRUE(QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString target = to.filePath("_Newver.exe");
    writeFile(target, "old");
    ASSERT_TRUE(filereplace::copyReplacing(source, target));
    EXPECT_TRUE(QFile::permissions(target) & QFile::ExeOwner);
    EXPECT_EQ(readFile(target), "#!/bin/sh\n");

    const QString kept = to.filePath("MAGYAR.INI");
    writeFile(kept, "company's own");
    // copyIfMissing returns true even when it leaves an existing file as it is.
    EXPECT_TRUE(filereplace::copyIfMissing(source, kept));
    EXPECT_EQ(readFile(kept), "company's own");
    EXPECT_TRUE(filereplace::copyIfMissing(source, to.filePath("ANGOL.INI")));
    EXPECT_EQ(readFile(to.filePath("ANGOL.INI")), "#!/bin/sh\n");
}

TEST(FileReplace, MoveReplacingSwapsInOneStep) {
    QTemporaryDir dir;
    writeFile(dir.filePath("ujver.ba_"), "new");
    writeFile(dir.filePath("ujver.bat"), "old");
    ASSERT_TRUE(filereplace::moveReplacing(dir.filePath("ujver.ba_"), dir.filePath("ujver.bat")));
    // Both names sit in one folder, and after the move only the target name remains.
    EXPECT_EQ(entries(dir.path()), QStringList{"ujver.bat"});
    EXPECT_EQ(readFile(dir.filePath("ujver.bat")), "new");

    QString error;
    // A missing source fails with an error and leaves the existing target untouched.
    EXPECT_FALSE(filereplace::moveReplacing(dir.filePath("nincs"), dir.filePath("ujver.bat"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(dir.filePath("ujver.bat")), "new");
}
