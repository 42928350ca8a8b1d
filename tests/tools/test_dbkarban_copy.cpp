// The copy of a backup with its companion ".inf": a plain copy between folders of the hard disk,
// the refused overwrite, a split onto a floppy and the join back from it, the disk questions, the
// wipe of a floppy, and what a failed or cancelled copy leaves behind.
#include "BackupCopy.h"
#include "Prompt.h"
#include "Scripted.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testsupport;
using dbkarban::BackupCopy;

namespace {

/// Archive-like bytes: no two pieces of a split alike.
QByteArray archiveBytes(qint64 n, int seed) {
    // Byte i is the low byte of (i * 7919 + seed * 131) >> 3; e.g. seed 2, i = 0 gives 262 >> 3 =
    // 32, and each seed shifts the pattern so separate tests hold different data.
    QByteArray b(n, Qt::Uninitialized);
    for (qint64 i = 0; i < n; ++i)
        b[i] = char((i * 7919 + seed * 131) >> 3);
    return b;
}

// Hidden files and folders are listed too, so anything a wipe or a failed copy leaves shows up;
// sorting by name keeps comparisons stable.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

/// A hard-disk folder and a folder standing for drive A:.
struct CopyFixture : ::testing::Test {
    QTemporaryDir dir;
    QString hd;
    QString floppyA;
    FloppyDrives drives;
    ScriptedPrompts prompts;
    // One record per disk question: the disk asked for, the total the copy passed, and whether the
    // wipe option was offered.
    struct Disk {
        int disk, count;
        bool wipeOffered;
    };
    QList<Disk> disks;
    // Source and target companion paths of each overwrite question, in order.
    QList<QPair<QString, QString>> overwriteAsked;
    bool allowOverwrite = true;
    // Disk numbers start at 1, so the default 0 never stops a copy.
    int stopAtDisk = 0;     // "Megszakitás" at this disk
    QList<int> wipeAtDisks; // the option left ticked at these disks
    // Runs at each disk question before it is answered, so a test can look at the floppy between
    // disks.
    std::function<void(int disk)> atDisk;

    void SetUp() override {
        hd = dir.filePath("hd");
        floppyA = dir.filePath("floppyA");
        QDir().mkpath(hd);
        QDir().mkpath(floppyA);
        drives.setFolder('A', floppyA);
        // B: maps to a folder that SetUp never creates.
        drives.setFolder('B', dir.filePath("floppyB"));
    }
    // The callbacks capture `this`, so they are only valid while the fixture lives; copy() keeps
    // the job local for that reason.
    BackupCopy::Callbacks callbacks() {
        BackupCopy::Callbacks cb;
        cb.confirmOverwrite = [this](const QString& s, const QString& t) {
            overwriteAsked << qMakePair(s, t);
            return allowOverwrite;
        };
        // Records the question, runs the hook, ticks the wipe only for disks listed in
        // `wipeAtDisks`, and returns false (the "Megszakitás" answer) only at `stopAtDisk`.
        cb.needDisk = [this](int disk, int count, bool offered, bool& wipe) {
            disks << Disk{disk, count, offered};
            if (atDisk) atDisk(disk);
            wipe = wipeAtDisks.contains(disk);
            return disk != stopAtDisk;
        };
        return cb;
    }
    // A fresh BackupCopy for each call, so nothing carries between copies except the files on
    // disk.
    BackupCopy::Result copy(const QString& source, const QString& target) {
        BackupCopy job(drives, callbacks());
        return job.copy(source, target);
    }
};

// The companion takes the file name up to its first "." and adds ".inf"; e.g. "/m/ceg.2024.zip"
// gives "/m/ceg.inf", and a name with no "." simply gains ".inf".
TEST(BackupCopyNames, CompanionAndTargetNames) {
    const struct {
        const char* path;
        const char* companion;
    } companions[] = {
        {"/m/MENTES.ZIP", "/m/MENTES.inf"},   {"/m/ceg.2024.zip", "/m/ceg.inf"}, // up to the first "."
        {"/m/mentes", "/m/mentes.inf"},                                          // no "."
        {"/m.v/mentes", "/m.v/mentes.inf"}, // a "." of the folder does not count
        {"A:\\MENTES.SPL", "A:\\MENTES.inf"},
    };
    for (const auto& c : companions)
        EXPECT_EQ(dbkarban::companionName(c.path), QString(c.companion)) << c.path;

    FloppyDrives drives;
    drives.setFolder('A', "/media/fa");
    // Only naming is exercised here, so the job gets empty callbacks.
    BackupCopy job(drives, {});
    const struct {
        const char* source;
        const char* target;
        BackupCopy::Kind kind;
        const char* written;
    } targets[] = {
        {"/m/x.zip", "/n/y", BackupCopy::Kind::Plain, "/n/y.zip"},
        {"/m/x.zip", "/n/y.bak", BackupCopy::Kind::Plain, "/n/y.bak"},
        {"/m/x.zip", "a:\\y", BackupCopy::Kind::Split, "a:\\y.spl"},
        {"/m/x.zip", "B:/y.zip", BackupCopy::Kind::Split, "B:/y.zip"},
        {"/m/x.zip", "/media/fa/y", BackupCopy::Kind::Split, "/media/fa/y.spl"}, // the drive's folder
        {"/m/x.zip", "/n/y.SPL", BackupCopy::Kind::Split, "/n/y.SPL"}, // split form on the hard disk
        {"A:\\x.spl", "/n/_temp", BackupCopy::Kind::Join, "/n/_temp.zip"},
        {"/n/x.spl", "/n/_temp.zip", BackupCopy::Kind::Join, "/n/_temp.zip"},
    };
    for (const auto& c : targets) {
        EXPECT_EQ(job.kindOf(c.source, c.target), c.kind) << c.source << " -> " << c.target;
        EXPECT_EQ(job.targetName(c.source, c.target), QString(c.written)) << c.source << " -> " << c.target;
    }
    // The drive letter matches in either case, and its backslashes become "/" under the mapped
    // folder.
    EXPECT_EQ(drives.resolve("a:\\MENTES\\X.SPL"), QString("/media/fa/MENTES/X.SPL"));
}

TEST_F(CopyFixture, PlainCopyBringsTheArchiveAndItsCompanion) {
    const QByteArray data = archiveBytes(300000, 1);
    writeFile(hd + "/ceg.zip", data);
    writeFile(hd + "/ceg.inf", "2024.05.02 havi zárás");
    QDir().mkpath(hd + "/out");
    // A copy between hard-disk folders asks no disk questions.
    ASSERT_EQ(copy(hd + "/ceg.zip", hd + "/out/masolat"), BackupCopy::Result::Done);
    EXPECT_EQ(readFile(hd + "/out/masolat.zip"), data);
    EXPECT_EQ(readFile(hd + "/out/masolat.inf"), QByteArray("2024.05.02 havi zárás"));
    EXPECT_EQ(filesIn(hd + "/out"), (QStringList{"masolat.inf", "masolat.zip"}));
    EXPECT_TRUE(disks.isEmpty());
    EXPECT_TRUE(prompts.asked.isEmpty());
}

// Refused first, then allowed; all four files are rewritten each pass, so the second pass starts
// from the same state. The question names the companion ".inf" files, not the archives.
TEST_F(CopyFixture, BothCompanionsThereAsksBeforeOverwriting) {
    for (const bool allowed : {false, true}) {
        writeFile(hd + "/uj.zip", "new archive");
        writeFile(hd + "/uj.inf", "new description");
        writeFile(hd + "/regi.zip", "old archive");
        writeFile(hd + "/regi.inf", "old description");
        overwriteAsked.clear();
        allowOverwrite = allowed;
        EXPECT_EQ(copy(hd + "/uj.zip", hd + "/regi.zip"),
                  allowed ? BackupCopy::Result::Done : BackupCopy::Result::Cancelled);
        ASSERT_EQ(overwriteAsked.size(), 1);
        EXPECT_EQ(overwriteAsked[0].first, hd + "/uj.inf");
        EXPECT_EQ(overwriteAsked[0].second, hd + "/regi.inf");
        EXPECT_EQ(readFile(hd + "/regi.zip"), QByteArray(allowed ? "new archive" : "old archive"));
        EXPECT_EQ(readFile(hd + "/regi.inf"), QByteArray(allowed ? "new description" : "old description"));
    }
    EXPECT_TRUE(prompts.asked.isEmpty());
}

// Worked sizes: the first piece holds 1457664 - 100000 - 32 = 1357632 bytes and the second
// 1457664, 2815296 in all, leaving 184704 bytes for MENTES.002.
TEST_F(CopyFixture, SplitOntoFloppyAsksEachDiskAndJoinsBack) {
    // 3 pieces: the first holds 1457664 - 100000 - 32 bytes, the others 1457664.
    const QByteArray data = archiveBytes(3000000, 2);
    writeFile(hd + "/ceg.zip", data);
    writeFile(hd + "/ceg.inf", "leiras");
    bool companionBeforeDisk2 = false;
    // Checked at the second disk question: the companion must already be on the floppy when the
    // first disk is done.
    atDisk = [&](int disk) {
        if (disk == 2) companionBeforeDisk2 = QFile::exists(floppyA + "/MENTES.inf");
    };
    ASSERT_EQ(copy(hd + "/ceg.zip", "A:\\MENTES"), BackupCopy::Result::Done);
    EXPECT_EQ(filesIn(floppyA), (QStringList{"MENTES.001", "MENTES.002", "MENTES.inf", "MENTES.spl"}));
    EXPECT_EQ(QFileInfo(floppyA + "/MENTES.spl").size(),
              BackupCopy::kPieceSize - BackupCopy::kReduceFirstSizeBy);
    EXPECT_EQ(QFileInfo(floppyA + "/MENTES.001").size(), BackupCopy::kPieceSize);
    ASSERT_EQ(disks.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(disks[i].disk, i + 1);
        EXPECT_EQ(disks[i].count, 3);
        EXPECT_TRUE(disks[i].wipeOffered);
    }
    EXPECT_TRUE(companionBeforeDisk2);
    EXPECT_EQ(readFile(floppyA + "/MENTES.inf"), QByteArray("leiras"));

    // A numbered file beyond the header's count is not read.
    writeFile(floppyA + "/MENTES.003", "not a piece of this backup");
    disks.clear();
    atDisk = nullptr;
    // A lower-case drive letter with a forward slash still names drive A.
    ASSERT_EQ(copy("a:/MENTES.spl", hd + "/_temp.zip"), BackupCopy::Result::Done);
    EXPECT_EQ(readFile(hd + "/_temp.zip"), data);
    EXPECT_EQ(readFile(hd + "/_temp.inf"), QByteArray("leiras"));
    ASSERT_EQ(disks.size(), 3);
    EXPECT_EQ(disks[0].count, 0); // not known before the first disk is read
    EXPECT_EQ(disks[1].count, 3);
    EXPECT_EQ(disks[2].disk, 3);
    EXPECT_FALSE(disks[0].wipeOffered); // the target is on the hard disk
    // No temporary join file named after the target may remain once the join has finished.
    EXPECT_FALSE(filesIn(hd).contains("._temp.zip.joining"));
    EXPECT_TRUE(prompts.asked.isEmpty());
}

// The 1000 bytes fit one piece, so only disk 1 is asked for; the wipe must remove old files and
// nested folders alike, leaving only the new piece.
TEST_F(CopyFixture, WipeClearsTheFloppyButNeverTheOneBeingRead) {
    writeFile(hd + "/ceg.zip", archiveBytes(1000, 3));
    writeFile(floppyA + "/regi.txt", "old");
    QDir().mkpath(floppyA + "/konyvtar/al");
    writeFile(floppyA + "/konyvtar/al/x.txt", "old");
    wipeAtDisks = {1};
    ASSERT_EQ(copy(hd + "/ceg.zip", "A:\\MENTES.SPL"), BackupCopy::Result::Done);
    EXPECT_EQ(filesIn(floppyA), (QStringList{"MENTES.SPL"}));

    // Joining from A: onto A: itself: the option is not offered, a ticked one deletes nothing.
    disks.clear();
    ASSERT_EQ(copy("A:\\MENTES.SPL", "A:\\vissza.zip"), BackupCopy::Result::Done);
    ASSERT_FALSE(disks.isEmpty());
    // Both the source and the target are on A:, so the wipe is not offered even at the first disk.
    EXPECT_FALSE(disks[0].wipeOffered);
    EXPECT_EQ(filesIn(floppyA), (QStringList{"MENTES.SPL", "vissza.zip"}));
}

// Covers a split cancelled partway, a join with a piece missing, and a plain copy into a folder
// that does not exist.
TEST_F(CopyFixture, FailedOrCancelledCopyLeavesNoHalfTarget) {
    const QByteArray data = archiveBytes(3000000, 4);
    writeFile(hd + "/ceg.zip", data);

    // "Megszakitás" at the second disk: no incomplete set of pieces stays on the floppy.
    stopAtDisk = 2;
    EXPECT_EQ(copy(hd + "/ceg.zip", "A:\\MENTES"), BackupCopy::Result::Cancelled);
    EXPECT_TRUE(filesIn(floppyA).isEmpty()) << filesIn(floppyA).join(' ').toStdString();
    EXPECT_TRUE(prompts.asked.isEmpty());

    // A piece missing in the middle: the old target stays as it was, nothing else is left.
    stopAtDisk = 0;
    ASSERT_EQ(copy(hd + "/ceg.zip", "A:\\MENTES"), BackupCopy::Result::Done);
    // Removing the middle piece makes the join fail, and the error prompt names the missing file.
    ASSERT_TRUE(QFile::remove(floppyA + "/MENTES.001"));
    writeFile(hd + "/_temp.zip", "previous archive");
    EXPECT_EQ(copy("A:\\MENTES.spl", hd + "/_temp.zip"), BackupCopy::Result::Failed);
    EXPECT_EQ(readFile(hd + "/_temp.zip"), QByteArray("previous archive"));
    // Only the old target and the source remain; no partial join file is left.
    EXPECT_EQ(filesIn(hd), (QStringList{"_temp.zip", "ceg.zip"}));
    EXPECT_TRUE(prompts.wasAsked("MENTES.001' does not exist."));

    // A plain copy into a folder that is not there: "Hiba 02", nothing written.
    prompts.asked.clear();
    // A plain copy that cannot write reports one prompt, captioned "Hiba 02", with the source and
    // target joined by "->".
    EXPECT_EQ(copy(hd + "/ceg.zip", hd + "/nincs/masolat.zip"), BackupCopy::Result::Failed);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, QString("Hiba 02"));
    EXPECT_EQ(prompts.asked[0].text,
              "Fatális hiba másolás közben " + hd + "/ceg.zip->" + hd + "/nincs/masolat.zip");
    EXPECT_FALSE(QFileInfo::exists(hd + "/nincs"));
}

// A "?" source or target is asked for through file dialogs, answered in order: the open dialog
// first, then the save dialog. A start folder of "A:\\" preselects the floppy filter; an empty one
// preselects none.
TEST_F(CopyFixture, QuestionMarkAsksWithTheFileDialogs) {
    writeFile(hd + "/ceg.zip", "archive");
    const struct {
        const char* startFolder;
        const char* selected;
    } cases[] = {{"A:\\", "Floppy-s mentések (*.spl)"}, {"", ""}};
    for (const auto& c : cases) {
        prompts.asked.clear();
        prompts.answer(prompt::Button::Ok, hd + "/ceg.zip");
        prompts.answer(prompt::Button::Ok, hd + "/cel");
        BackupCopy job(drives, callbacks());
        ASSERT_EQ(job.copy("?", "?", c.startFolder), BackupCopy::Result::Done);
        // The saved name "cel" has no extension, so the plain copy writes "cel.zip".
        EXPECT_EQ(job.target(), hd + "/cel.zip");
        EXPECT_EQ(readFile(hd + "/cel.zip"), QByteArray("archive"));
        ASSERT_EQ(prompts.asked.size(), 2);
        const prompt::Request& open = prompts.asked[0];
        EXPECT_EQ(open.kind, prompt::Kind::OpenFile);
        EXPECT_EQ(open.filter,
                  QString("Floppy-s mentések (*.spl);;Merevlemezes mentések (*.zip);;Minden fájl (*.*)"));
        EXPECT_EQ(open.defaultSuffix, QString("spl"));
        EXPECT_EQ(open.selectedFilter, QString::fromUtf8(c.selected));
        EXPECT_EQ(open.folder, drives.resolve(c.startFolder));
        const prompt::Request& save = prompts.asked[1];
        EXPECT_EQ(save.kind, prompt::Kind::SaveFile);
        EXPECT_EQ(save.filter,
                  QString("Floppy Mentések (*.spl);;Merevlemezes mentések (*.zip);;Minden fájl (*.*)"));
        EXPECT_EQ(save.selectedFilter, c.selected[0] ? QString("Floppy Mentések (*.spl)") : QString());
    }
    // A cancelled dialog copies nothing.
    prompts.answer(prompt::Button::Cancel);
    BackupCopy job(drives, callbacks());
    EXPECT_EQ(job.copy("?", hd + "/masik.zip"), BackupCopy::Result::Cancelled);
    EXPECT_FALSE(QFile::exists(hd + "/masik.zip"));
}

} // namespace
